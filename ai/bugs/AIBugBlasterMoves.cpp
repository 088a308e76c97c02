// The blaster from frame to frame: its decisions, its jumps, turns and spit hops, the fireballs
// it launches in mid-hop and the strike of its legs.
#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIJumpPlanner.h"
#include "ai/AIRules.h"
#include "ai/AIStateMatrix.h"
#include "ai/AvoidanceVolume.h"
#include "ai/bugs/AIBugBlaster.h"
#include "ai/bugs/AIMissileTigerSpit.h"
#include "core/Geometry.h"
#include "core/RandomR250.h"
#include "game/objects/EntityFrameCounters.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemDustEx.h"
#include "particles/resources/ResourceParticleDustEx.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "player/AIPlayer.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

namespace {

// DecideFighting keeps turning the bug until the target lies within this angle to either side, and
// only then tries the spit hop.
constexpr float kFiveDegrees = 0.0872665f;
// StrikeOrTurn strikes inside this angle and turns outside it, so a leg strike asks for half the
// precision of a spit hop.
constexpr float kTenDegrees = 0.174533f;
// Heights this close to a bound in HopWeights count as lying on it, which also keeps the divisors
// there above zero.
constexpr float kWeightTolerance = 0.001f;

using aigeometry::Row;

// Writes the three axis elements and leaves the fourth column alone, so the matrix passed in must
// already be complete, such as a copy of a key's.
void BlasterMovesSetRow(Matrix44& m, int row, const Vec3& v) {
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
}

Vec3 Position(const Matrix44& m) {
    return Row(m, 3);
}

// The references to the named effects, made on first use and kept to the program's end.
ResourcePtr<ResourceParticleDustEx>& FireBall() {
    static auto* made = [] {
        auto* reference = new ResourcePtr<ResourceParticleDustEx>;
        reference->SetByName(AIBugBlaster::kFireballName);
        return reference;
    }();
    return *made;
}

ResourcePtr<ResourceParticleSmokeTrail>& SmokeTrail() {
    static auto* made = [] {
        auto* reference = new ResourcePtr<ResourceParticleSmokeTrail>;
        reference->SetByName(AIBugBlaster::kSmokeTrailName);
        return reference;
    }();
    return *made;
}

}  // namespace

// ---- The rules of a move ------------------------------------------------------------------------

float AIBugBlaster::UprightWeight(float s) {
    // A parabola that is 0 at both ends of the move and 1 in the middle: s = 0.25 gives 4 * 0.25 *
    // 0.75 = 0.75. The zero ends let UpdateMatrix leave and reach the key poses without a sudden
    // change of tilt.
    return 4.0f * s * (1.0f - s);
}

// Spreads the clip lengths linearly over the grid's distances. With lengths 0.5 and 1.0 and a grid
// from 2 to 6, a distance of 4 gives 0.75. The distance isn't clamped: 1 gives 0.375 and 10 gives
// 1.5.
double AIBugBlaster::JumpDuration(float smallLength, float bigLength, float distance, float gridMin, float gridMax) {
    const float span = gridMax - gridMin;
    // Equal bounds leave no span to spread the lengths over: the small hop's length.
    if (!(span > 0.0f)) return double(smallLength);
    return double(smallLength) + double(bigLength - smallLength) * double(distance - gridMin) / double(span);
}

// Picks one hop or mixes two neighbours, with weights that add up to 1. With bounds 1, 3 and 5, a
// height of 2 gives half small and half big, and 4 gives half big and half spit hop. If two bounds
// coincide, the tolerance bands meet and the mixing branch between them is never entered, so
// nothing divides by zero.
std::array<float, 3> AIBugBlaster::HopWeights(float h, float jumpMin, float jumpMax, float extraMax) {
    std::array<float, 3> w{0, 0, 0};  // small, big forward, spit hop
    if (h < jumpMin + kWeightTolerance) {
        w[0] = 1.0f;
    } else if (h < jumpMax - kWeightTolerance) {
        const float f = (h - jumpMin) / (jumpMax - jumpMin);
        w[1] = f;
        w[0] = 1.0f - f;
    } else if (h < jumpMax + kWeightTolerance) {
        w[1] = 1.0f;
    } else if (h < extraMax - kWeightTolerance) {
        const float f = (h - jumpMax) / (extraMax - jumpMax);
        w[2] = f;
        w[1] = 1.0f - f;
    } else {
        w[2] = 1.0f;
    }
    return w;
}

// The moment of the blow as a share of the move's length: a leg attack with variant 0 lasting from
// 10 to 12 strikes at 10.8. A variant of -1, which StrikeStep passes when it can't identify the
// clip, takes the 0.5 of the other variants.
float AIBugBlaster::StrikeFraction(int animType, int variant) {
    if (animType != ANIM_ATTACK_LEG) return 0.89f;
    return variant == 0 ? 0.4f : 0.5f;
}

// ---- Frames -------------------------------------------------------------------------------------

void AIBugBlaster::StartInPlay() {
    AIBug::StartInPlay();
    const Matrix44 here = GroundedMatrix();
    SetMatrix(here);
    const double now = StateMatrixGameTime();
    const float length = PickStartLength(ANIM_STATIC_IDLE, kMissingHold);
    // Both keys hold the same pose, so the bug stands still for the picked length. They must be
    // set before Decide, which reads their times and starts its move from key 0.
    SetKey(0, now, here, false);
    SetKey(1, now + double(length), here, false);
    if (IsActive()) Decide();
}

void AIBugBlaster::Process() {
    ++EntityFrameCounters::Get().processed[EntityFrameCounters::BLASTER_BUGS];
    // A move runs until key 1's time has passed. A dying bug is finished then instead of deciding
    // again, and nothing below touches it in that frame.
    if (StateMatrixGameTime() > GetKeyTime(1)) {
        if (GetMode() == AIMODE_DYING) {
            FinishDying();
            return;
        }
        // A launch request belongs to a single move. It is cleared before Decide, because the new
        // move may raise it again.
        m_reqLaunchProjectile = false;
        Decide();
    }
    switch (GetMode()) {
        case AIMODE_STILL:
        case AIMODE_DYING:
            UpdateMatrix();
            break;
        case AIMODE_MOVING: {
            UpdateMatrix();
            const Vec3 here = GetPosition();
            PassWaypoints(&here);
            break;
        }
        case AIMODE_FIGHTING:
            UpdateMatrix();
            // Both steps come after UpdateMatrix, since they measure angles and slot positions
            // from this frame's pose.
            if (m_reqLaunchProjectile) LaunchStep();
            if (m_bFightStrike) StrikeStep();
            break;
        default:
            break;
    }
}

// Takes the pose between the keys and leans it towards upright, most strongly in mid-move. Only
// the orientation is blended; the position stays on the path that the keys give.
void AIBugBlaster::UpdateMatrix() {
    const double now = StateMatrixGameTime();
    Matrix44 pose;
    Evaluate(pose, now);
    if (m_bUprightMatrix) {
        const double t0 = GetKeyTime(0);
        const double t1 = GetKeyTime(1);
        // Keys with equal times would divide by zero; they count as the start of the move, where
        // the lean is nil.
        const float s = t1 > t0 ? float(std::clamp((now - t0) / (t1 - t0), 0.0, 1.0)) : 0.0f;
        const float w = UprightWeight(s);
        const Vec3 up{0, 1, 0};
        const Vec3 right = Vec3Cross(up, Row(pose, 2));
        // A bug facing straight up or down has no upright pose to lean to.
        if (w > 0.0f && Vec3LengthSq(right) > 1e-8f) {
            // The upright pose keeps the bug's heading: its right axis is level, its up axis is
            // the world's, and forward follows from the two.
            Matrix44 upright = pose;
            const Vec3 r = Vec3Normalize(right);
            BlasterMovesSetRow(upright, 0, r);
            BlasterMovesSetRow(upright, 1, up);
            BlasterMovesSetRow(upright, 2, Vec3Cross(r, up));
            Matrix44 blended;
            // Mixing two rotations element by element can leave axes that are neither of unit
            // length nor square to each other, so the result has to be orthogonalised before use.
            statematrix::BlendElements(pose, upright, w, blended);
            MatrixSetTranslation(blended, Position(pose));
            MatrixOrthogonalise(blended);
            pose = blended;
        }
    }
    SetMatrix(pose);
}

// ---- Decisions ----------------------------------------------------------------------------------

void AIBugBlaster::Decide() {
    // StartInPlay also calls this with fresh keys whose end is still ahead, and those must not be
    // shifted. After a finished move, the shift makes its end the start of the next.
    if (StateMatrixGameTime() > GetKeyTime(1)) {
        m_AIAnimTime_0_ = m_AIAnimTime_1_;
        ShiftKeys();
    }
    // The target is looked for before the switch below, because finding one changes the mode to
    // fighting and with it the move chosen in this same decision.
    if (IsAlive() && GetAlertState() < AIALERT_IGNORE) {
        UpdateTarget();
        FollowGroupDesires();
    }
    // Leaning is the default for a move. It is set before the switch so that StartIdle and the leg
    // strike can turn it off for theirs.
    m_bUprightMatrix = true;
    switch (GetMode()) {
        case AIMODE_STILL:
            StartIdle();
            break;
        case AIMODE_MOVING:
            DecideMoving();
            break;
        case AIMODE_FIGHTING:
            DecideFighting();
            break;
        case AIMODE_DYING:
            StartDying();
            break;
        default:
            break;
    }
    // Comes last because it reads the key 1 that the chosen move has just written.
    PlaceAvoidance();
}

void AIBugBlaster::PlaceAvoidance() {
    if (!m_pAvoidance) return;
    // The move's end, held over the whole move: others keep clear of where the bug lands.
    const Matrix44& end = GetKeyMatrix(1);
    m_pAvoidance->SetPathFromMatrices(GetJumpTuning().capsuleOffset, end, GetKeyTime(0), end, GetKeyTime(1));
}

void AIBugBlaster::UpdateTarget() {
    // Remembered before the search replaces it: the aim spread is told whether the bug still has
    // the same target, and a new or lost one counts as a change.
    AIEntity* before = GetTarget();
    // A forced target is kept and no search is made. Otherwise each decision searches afresh, and
    // finding nothing clears the target while leaving the mode to DecideFighting.
    if (!GetForcedTarget()) {
        AIEntity* found = nullptr;
        if (GetAlertState() == AIALERT_IDLE)
            found = FindTarget(
                airules::Tuning(TUNE_IDLE_RANGE_MIN), airules::Tuning(TUNE_IDLE_RANGE_MAX),
                airules::Tuning(TUNE_IDLE_CHANCE), int32_t(airules::Tuning(TUNE_IDLE_CONE)), true);
        else if (GetAlertState() != AIALERT_IGNORE)
            found = FindTarget(airules::Tuning(TUNE_ALERT_RANGE_MIN),
                               airules::Tuning(TUNE_ALERT_RANGE_MAX),
                               airules::Tuning(TUNE_ALERT_CHANCE),
                               int32_t(airules::Tuning(TUNE_ALERT_CONE)), true);
        SetTarget(found, found != nullptr);
    }
    AIEntity* target = GetTarget();
    if (target) {
        if (GetAlertState() != AIALERT_ATTACK) {
            SetAlertState(AIALERT_ATTACK);
            OnAlertChanged(AIALERT_ATTACK);
        }
        SetMode(AIMODE_FIGHTING);
    }
    UpdateAimSpread(m_Targetting, target && target == before, m_canIncreaseAccuracy);
}

void AIBugBlaster::StartIdle() {
    m_bUprightMatrix = false;
    const double t0 = GetKeyTime(0);
    float length = 0.0f;
    // Without a clip the bug still gets an end time, so that it waits a while instead of deciding
    // again in the next frame.
    if (!Pick(ANIM_STATIC_IDLE, VARIANT_UNIT, length)) {
        SetKeyTime(1, t0 + double(kMissingHold));
        return;
    }
    // The clip's length is varied between 0.75 and 1.25 times, so 2 seconds become 1.5 to 2.5 and
    // bugs that start together drift out of step.
    SetKeyTime(1, t0 + double(length * (0.75f + 0.5f * RandomUnitR250())));
    PlayMove();
}

void AIBugBlaster::DecideMoving() {
    if (!GetNextWaypoint()) {
        SetMode(AIMODE_STILL);
        StartIdle();
        return;
    }
    const Vec3 steer = GetWaypointSteerPoint(GetJumpTuning().gridLengthMax, GetStickToWaypoints());
    // The planner's answer only settles whether the next waypoint is taken up; the planned jump is
    // carried out either way.
    if (m_pPlanner->Plan(GetKeyMatrix(0), GetKeyTime(0), steer)) AdvanceWaypoint();
    ExecuteJump();
}

// Turns the planner's latest result into key 1 and a blend of hop clips, so Plan must have run
// just before for this same start. The time comes from the straight distance and the lengths of
// the small and big hops; the spit hop's length plays no part.
void AIBugBlaster::ExecuteJump() {
    const JumpTuning& jump = GetJumpTuning();
    const int sets[3] = {ANIM_SMALL_HOP, ANIM_BIG_HOP, ANIM_SPIT_HOP};
    float lengths[3] = {0, 0, 0};
    AIAnimation* firsts[3] = {};
    for (int i = 0; i < 3; ++i) firsts[i] = VariantAt(GetAnimSet(sets[i]), 0, lengths[i]);
    const double t0 = GetKeyTime(0);
    const Matrix44& landing = m_pPlanner->GetResultMatrix();
    const float distance = Vec3Length(Position(landing) - Position(GetKeyMatrix(0)));
    double duration = JumpDuration(lengths[0], lengths[1], distance, jump.gridLengthMin, jump.gridLengthMax);
    // Without the hop sets the jump has no length: it takes a hold's time instead.
    if (!(duration > 0.0)) duration = double(kMissingHold);
    SetKey(1, t0 + duration, landing, false);

    const std::array<float, 3> weights =
        HopWeights(m_pPlanner->GetJumpHeight(), jump.jumpMin, jump.jumpMax, jump.extraJumpMax);
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    blends.Clear();
    m_AIAnimTime_0_ = 0.0f;
    m_AIAnimTime_1_ = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (weights[i] <= 0.0f || !firsts[i]) continue;
        // Each clip runs from its start to its end over the whole jump, whatever its own length,
        // so the blended hops leave the ground and land together.
        blends.QueueAnimation(firsts[i], t0, t0 + duration, 0.0f, 1.0f, weights[i], weights[i]);
        // The heavier clip stands for the whole blend as the current animation. At exactly half
        // and half both pass the test and the later one, the higher hop, stays.
        if (weights[i] >= 0.5f) {
            m_AnimType = sets[i];
            m_pAnim = firsts[i];
        }
    }
}

// Inside melee range the bug strikes or turns. Farther out, m_FightState carries a cycle from one
// decision to the next: choose, hop near the target, turn until facing it, spit, and choose again,
// with a jump towards the target as the alternative.
void AIBugBlaster::DecideFighting() {
    AIEntity* target = GetTarget();
    if (!target) {
        SetMode(AIMODE_STILL);
        SetAlertState(AIALERT_IDLE);
        OnAlertChanged(AIALERT_IDLE);
        StartIdle();
        return;
    }
    const Vec3 P = target->GetTargetPoint(0.5f);
    const Vec3 D = P - GetPosition();
    const float distanceSq = Vec3LengthSq(D);
    Vec3 local;
    InverseTransformPoint(P, GetMatrix(), local);
    // Zero is straight ahead and positive angles lie towards the bug's own x axis: a local point
    // with x = 1 and z = 1 gives 45 degrees.
    const float angle = std::atan2(local.x, local.z);
    const float melee = airules::Tuning(TUNE_MELEE_DIST);
    if (distanceSq < melee * melee) {
        StrikeOrTurn(angle);
        return;
    }
    const Vec3 n = Vec3Normalize(D);
    // One unit short of the target along the line to it, so that closing in doesn't aim the
    // landing at the target itself.
    const Vec3 approach = P - n;
    const float gridMax = GetJumpTuning().gridLengthMax;
    // A target beyond the longest jump overrides whatever the cycle was about to do, even a spit
    // that was already prepared.
    if (distanceSq > gridMax * gridMax) m_FightState = FIGHT_CLOSE_IN;
    switch (m_FightState) {
        case FIGHT_CHOOSE:
            // The tuning is a percentage: at 30, random draws below 0.3 close in and the rest hop
            // near the target.
            if (RandomUnitR250() * 100.0f < airules::Tuning(TUNE_CLOSE_ON_TARGET_CHANCE)) {
                CloseIn(approach, distanceSq, angle);
            } else {
                m_FightState = FIGHT_HOP_NEAR;
                HopNearTarget(P);
                m_FightState = FIGHT_FACE_AND_SPIT;
            }
            break;
        case FIGHT_CLOSE_IN:
            m_FightState = FIGHT_CHOOSE;
            CloseIn(approach, distanceSq, angle);
            break;
        case FIGHT_FACE_AND_SPIT:
            // The state stays as it is while turning, so the next decision measures the angle
            // again and turns once more if the target has moved on.
            if (angle < -kFiveDegrees || angle > kFiveDegrees) {
                TurnTowards(n);
            } else {
                const bool possible = SpitHop(n);
                m_FightState = FIGHT_CHOOSE;
                // Under a low ceiling SpitHop starts no move, so one has to be started here or the
                // bug would be left without a new end time.
                if (!possible) CloseIn(approach, distanceSq, angle);
            }
            break;
        case FIGHT_HOP_NEAR:
        default:
            HopNearTarget(P);
            m_FightState = FIGHT_FACE_AND_SPIT;
            break;
    }
}

// Looks along a line from the move's start to the target. Hitting nothing counts as seeing, and so
// does hitting the target itself.
bool AIBugBlaster::CanSeeFromKey0(AIEntity* target) {
    Collider sight;
    sight.m_Query.Set(Position(GetKeyMatrix(0)), target->GetTargetPoint(0.0f), 0.0f, 1.0f, 1.0f, 1.0f);
    sight.m_Query.m_TypeMask = COLTYPE_SIGHT;
    WorldObject* hit = WorldQueryManager::Instance().Collide(sight, this);
    return !hit || hit == static_cast<WorldObject*>(target);
}

// Opens the launch window at the middle of the move, so both keys must already be set: a move from
// 10 to 12 may launch from 11 onwards.
void AIBugBlaster::RequestLaunches() {
    m_reqLaunchProjectile = true;
    const double t0 = GetKeyTime(0);
    m_nextStrikeTime = t0 + 0.5 * (GetKeyTime(1) - t0);
}

void AIBugBlaster::CloseIn(const Vec3& approach, float distanceSq, float angle) {
    m_pPlanner->Plan(GetKeyMatrix(0), GetKeyTime(0), approach);
    ExecuteJump();
    const float range = airules::Tuning(TUNE_MAX_FIRING_RANGE);
    const float facing = airules::Tuning(TUNE_FACING_ANGLE) * kDegrees;
    AIEntity* target = GetTarget();
    // Low hops throw nothing: the jump must rise at least 0.1 above the smallest one. The distance
    // and angle are those from before the jump, and the sight query runs only once the cheaper
    // tests have passed.
    if (target && m_pPlanner->GetJumpHeight() >= GetJumpTuning().jumpMin + 0.1f && distanceSq < range * range &&
        angle > -facing && angle < facing && CanSeeFromKey0(target))
        RequestLaunches();
}

void AIBugBlaster::HopNearTarget(const Vec3& P) {
    const float R = airules::Tuning(TUNE_ATTACK_RADIUS);
    // The offset is centred one unit off the target on both axes: with R = 5 it falls between -4
    // and 6.
    const float ox = 1.0f + R * (1.0f - 2.0f * RandomUnitR250());
    const float oz = 1.0f + R * (1.0f - 2.0f * RandomUnitR250());
    m_pPlanner->Plan(GetKeyMatrix(0), GetKeyTime(0), {P.x + ox, P.y, P.z + oz});
    ExecuteJump();
}

void AIBugBlaster::TurnBySmallHop(float angle) {
    ResourceObjectAnimationSet* set = GetAnimSet(ANIM_SMALL_HOP);
    float length = 0.0f;
    AIAnimation* first = VariantAt(set, 0, length);
    if (!first) {
        StartIdle();
        return;
    }
    m_AnimType = ANIM_SMALL_HOP;
    m_pAnim = first;
    // The turn is taken in the bug's own frame.
    const Matrix44 turned = MatrixMultiply(MatrixRotationY(angle), GetKeyMatrix(1));
    const float u1 = RandomUnitR250();
    const float u2 = RandomUnitR250();
    // Two draws vary the time: a clip of length 1 gives between 0.75 * 0.75 = 0.5625 and 1.25 *
    // 1.25 = 1.5625.
    const double duration = double((0.75f + 0.5f * u2) * (0.75f * length + 0.5f * u1));
    const double t0 = GetKeyTime(0);
    SetKey(0, t0, GetKeyMatrix(0), false);
    SetKey(1, t0 + duration, turned, false);
    PlayMove();
}

void AIBugBlaster::TurnTowards(const Vec3& direction) {
    float length = 0.0f;
    if (!Pick(ANIM_SMALL_HOP, VARIANT_MODULO, length)) {
        StartIdle();
        return;
    }
    const Matrix44& from = GetKeyMatrix(0);
    const Vec3 up = Vec3Normalize(Row(from, 1));
    // Removes the part of the direction along the bug's up axis, so the bug turns on the slope it
    // stands on instead of tilting towards a higher or lower target.
    Vec3 forward = direction - up * Vec3Dot(direction, up);
    // A direction along the up axis gives no heading: the bug keeps its own.
    if (Vec3LengthSq(forward) < 1e-8f) forward = Row(from, 2);
    forward = Vec3Normalize(forward);
    Matrix44 facing = from;
    const Vec3 right = Vec3Normalize(Vec3Cross(up, forward));
    BlasterMovesSetRow(facing, 0, right);
    BlasterMovesSetRow(facing, 1, up);
    BlasterMovesSetRow(facing, 2, Vec3Cross(right, up));
    const double t0 = GetKeyTime(0);
    SetKey(1, t0 + double(length), facing, false);
    PlayMove();
}

// Returns false only when terrain blocks the space overhead. A missing clip returns true, because
// the idle started in its place is already a move and the caller must not start another.
bool AIBugBlaster::SpitHop(const Vec3& /*direction*/) {
    const Vec3 from = Position(GetKeyMatrix(0));
    Collider ceiling;
    ceiling.m_Query.Set(from, from + Vec3{0, airules::Tuning(TUNE_EXTRA_JUMP_MAX), 0}, 0.0f, 1.0f,
                        1.0f, 1.0f);
    ceiling.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    if (WorldQueryManager::Instance().Collide(ceiling, this)) return false;
    float length = 0.0f;
    if (!Pick(ANIM_SPIT_HOP, VARIANT_MODULO, length)) {
        StartIdle();
        return true;
    }
    // The keys keep their matrices: the bug hops on the spot.
    SetKeyTime(1, GetKeyTime(0) + double(length));
    PlayMove();
    // Has to follow the new end time above, from which the middle of the hop is worked out.
    if (AIEntity* target = GetTarget(); target && CanSeeFromKey0(target)) RequestLaunches();
    return true;
}

void AIBugBlaster::StrikeOrTurn(float angle) {
    if (angle > -kTenDegrees && angle < kTenDegrees) {
        float length = 0.0f;
        if (!Pick(ANIM_ATTACK_LEG, VARIANT_UNIT, length)) {
            StartIdle();
            return;
        }
        SetKey(1, GetKeyTime(1) + double(length), GetMatrix(), false);
        PlayMove();
        m_bFightStrike = true;
        // Overrules the default set in Decide: the bug strikes in the pose it stands in, without
        // leaning upright in the middle.
        m_bUprightMatrix = false;
        return;
    }
    // Drops a strike still pending from before, so that StrikeStep can't land it during the turn.
    m_bFightStrike = false;
    TurnBySmallHop(angle);
}

// ---- Attacks ------------------------------------------------------------------------------------

void AIBugBlaster::LaunchStep() {
    const double now = StateMatrixGameTime();
    const double t0 = GetKeyTime(0);
    const double t1 = GetKeyTime(1);
    // Launches stop at 80 per cent of the move: from 10 to 12 the window runs from 11 to 11.6. The
    // refusals below leave m_nextStrikeTime alone, so a shot that was out of angle is tried again
    // in the next frame.
    if (!(now > m_nextStrikeTime && now < t0 + 0.8 * (t1 - t0))) return;
    AIEntity* target = GetTarget();
    if (!target) return;
    Vec3 aim;
    m_Targetting.GetAimPoint(target->GetTargetPoint(0.5f), aim);
    const Matrix44& world = GetMatrix();
    Vec3 local;
    InverseTransformPoint(aim, world, local);
    const float yaw = std::atan2(local.x, local.z);
    const float horizontal = airules::Tuning(TUNE_HORIZONTAL_ANGLE) * kDegrees;
    if (yaw < -horizontal || yaw > horizontal) return;
    // The pitch is measured from the middle of the box rather than the bug's origin, with the same
    // axes. Dividing by the level distance keeps it independent of the yaw tested above.
    Matrix44 centred = world;
    AABoundingBox box = GetWorldBox();
    MatrixSetTranslation(centred, box.GetCentre());
    InverseTransformPoint(aim, centred, local);
    const float pitch = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z));
    const float vertical = airules::Tuning(TUNE_VERTICAL_ANGLE) * kDegrees;
    if (pitch < -vertical || pitch > vertical) return;

    Matrix44 mouth;
    if (!SlotMatrix(kChildMouth, mouth)) mouth = world;
    // Successive fireballs leave from two points a little apart. The toggle flips only once the
    // angle tests have passed, so refused shots don't disturb the alternation.
    const Vec3 offset = m_launchToggle ? Vec3{-0.25f, -0.03f, 0.09f} : Vec3{-0.25f, 0.03f, 0.09f};
    m_launchToggle = !m_launchToggle;
    TransformPoint(offset, mouth, m_projectileLaunchPos);

    auto* spit = new AIMissileTigerSpit(FireBall(), SmokeTrail());
    spit->SetBlast(airules::Tuning(TUNE_PROJECTILE_FORCE), airules::Tuning(TUNE_PROJECTILE_HOTSPOT),
                   airules::Tuning(TUNE_PROJECTILE_FALLOFF));
    spit->Launch(m_projectileLaunchPos, aim, this);
    // The tuning counts frame steps: 5 at a step of 0.02 sets the next launch 0.1 later. Adding to
    // the planned time rather than to the present keeps a late frame from stretching the interval.
    m_nextStrikeTime += double(airules::Tuning(TUNE_FIRE_RATE)) * StateMatrixFrameStep();

    if (FireBall().Get()) {
        auto* dust = new ParticleSystemDustEx(FireBall(), this, 0);
        dust->SetStorageClass(STORAGE_TRANSIENT);
        // A puff at the mouth, left where it was thrown: the mouth's matrix is a copy made for this
        // frame, so the burst sits on a fixed base rather than following it.
        dust->SetCentre(m_projectileLaunchPos);
        dust->Start(nullptr, {0, 0, 0}, {-0.5f, 0, 0}, nullptr);
        dust->SetDeleteWhenDone(true);
    }
}

void AIBugBlaster::StrikeStep() {
    AIEntity* target = GetTarget();
    if (!target) return;
    const double t0 = GetKeyTime(0);
    // The clip is recognised by the address of its playback, since the fight keeps only that
    // pointer and not the variant's number.
    int variant = -1;
    if (ResourceObjectAnimationSet* set = GetAnimSet(m_AnimType); set && m_pAnim)
        for (size_t i = 0; i < set->GetAnimationCount(); ++i)
            if (ResourceObjectAnimation* clip = set->GetAnimation(i); clip && &clip->GetPlayback() == m_pAnim)
                variant = int(i);
    const double strike = t0 + double(StrikeFraction(m_AnimType, variant)) * (GetKeyTime(1) - t0);
    const double now = StateMatrixGameTime();
    // True in the one frame that steps over the moment of the blow. With the blow at 10.8 and a
    // step of 0.05, it holds at 10.82 but no longer at 10.87.
    if (!(now > strike && now - StateMatrixFrameStep() < strike)) return;
    // The strike has had its moment, whether a leg touched or not.
    m_bFightStrike = false;
    for (int child : kChildLegs) {
        Vec3 centre, size;
        // The first leg to strike home ends the loop, so one attack can't hit the target once per
        // leg. The reach is the diagonal of the leg's box.
        if (SlotCentre(child, centre, &size) && Strike(*target, centre, Vec3Length(size), airules::Tuning(TUNE_BARGE_PUNCH))) return;
    }
}
