// The baby plasma bug from frame to frame: its steps, attacks, network wandering and death.
#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIGroup.h"
#include "ai/AIRules.h"
#include "ai/AIWaypoint.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/AIMissileBabyPlasmaBolt.h"
#include "ai/bugs/SurfaceEffects.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemDustEx.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "player/AIPlayer.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

namespace {

// At float precision this is the largest half turn that Turn() leaves unwrapped: a backwards turn
// from yaw 0 gives exactly this value, which is not above itself, so it stays positive and goes
// right.
constexpr float kPiF = 3.14159265f;  // single precision, as the turns are
constexpr float kMinTurn = 0.2617994f;      // 15 degrees
// Maps a turn of 15 to 90 degrees, in radians, onto a blend of 0 to 1 between the small and the
// large turning sets.
constexpr float kTurnBlend = 0.7639437f;    // 1 / (75 degrees)
// Compared with squared distances, so a change of range has to be squared too.
constexpr float kCloseRangeSq = 196.0f;     // 14 units
// In squared units, like the distances it is added to, so its effect in plain units shrinks as the
// target gets farther off.
constexpr float kJitter = 144.0f;
// In degrees of yaw either side of straight ahead: beyond 170 the target lies within 10 degrees of
// straight behind, where the abdomen points.
constexpr float kBehindYaw = 170.0f;
constexpr float kAheadYaw = 10.0f;
// A step whose set the model lacks holds the pose this long before the next decision.
constexpr float kMissingStepHold = 1.0f;

using aigeometry::Row;

// Whether the frame that ended now passed the time.
bool Passed(double now, double step, double time) {
    // True in the frame that steps over the time, which lets a per-frame update fire an event once
    // without a flag. For a time of 10.00 and a step of 0.03, a frame at 10.02 passes (9.99 is
    // before it) and the next, at 10.05, does not (10.02 is after it).
    return now > time && now - step < time;
}

// A reference to a named resource, made on first use and kept to the program's end.
template <class T>
ResourcePtr<T>* NamedResource(const char* name) {
    // Never deleted, so no destructor runs at program exit and nothing depends on the order in
    // which statics are torn down.
    auto* made = new ResourcePtr<T>;
    made->SetByName(name);
    return made;
}

ResourcePtr<ResourceParticleDustEx>& FireBallResource() {
    static auto* resource = NamedResource<ResourceParticleDustEx>("DustEx_Resource_PlasmaBaby_FireBall");
    return *resource;
}

ResourcePtr<ResourceParticleDustEx>& EmbersResource() {
    static auto* resource = NamedResource<ResourceParticleDustEx>("DustEx_Resource_PlasmaBaby_Embers");
    return *resource;
}

ResourcePtr<ResourceParticleGeneric>& HeadSprayResource() {
    static auto* resource = NamedResource<ResourceParticleGeneric>("ParticleGeneric_Resource_BabyPlasma_HeadSpray");
    return *resource;
}

}  // namespace

// ---- Steps ----------------------------------------------------------------------------------------

bool AIBugBabyPlasma::PickVariant(int anim, bool first, float& length) {
    ResourceObjectAnimationSet* set = GetAnimSet(anim);
    const size_t count = set ? set->GetAnimationCount() : 0;
    if (count == 0) return false;
    // With 3 clips a draw of 0.7 gives index 2. A draw of exactly 1.0 would give 3, one past the
    // end, hence the clamp that follows.
    size_t index = first ? 0 : size_t(RandomUnitR250() * float(count));
    index = std::min(index, count - 1);
    ResourceObjectAnimation* clip = set->GetAnimation(index);
    auto* animation = clip ? dynamic_cast<AIAnimation*>(&clip->GetPlayback()) : nullptr;
    // Every failure leaves before an output is written, so a caller's preset length, such as
    // kMissingStepHold, survives as the fallback.
    if (!animation) return false;
    m_pAnim = animation;
    m_AnimType = anim;
    length = animation->GetLength();
    return true;
}

void AIBugBabyPlasma::PlayStep() {
    // Reads both key times, so the keys of the step must be laid before this is called.
    PlayMove(GetKeyTime(0), GetKeyTime(1));
}

void AIBugBabyPlasma::HoldStep(float length) {
    SetKeyTime(1, GetKeyTime(0) + double(length));
}

bool AIBugBabyPlasma::PlayInPlace(int anim) {
    // The preset length stands when no variant is found, so key 1 still moves on and the bug does
    // not decide again each frame.
    float length = kMissingStepHold;
    const bool found = PickVariant(anim, false, length);
    HoldStep(length);
    if (found) PlayStep();
    return found;
}

bool AIBugBabyPlasma::StartStandingAttack(int anim, float& length) {
    if (!PickVariant(anim, true, length)) {
        HoldStep(kMissingStepHold);
        return false;
    }
    // Read before key 0 is laid anew: the step ends on the old schedule, one clip length after the
    // previous key time, although it starts now. If the old key 0 is 10.00, now is 10.02 and the
    // clip lasts 2 seconds, the step runs from 10.02 to 12.00 and the frame's delay does not add
    // up over many steps.
    const double t0 = GetKeyTime(0);
    const Matrix44 here = GetMatrix();
    SetKey(0, Now(), here, false);
    SetKey(1, t0 + double(length), here, false);
    SetKey(2, t0 + double(length) + 1.0, here, false);
    PlayStep();
    return true;
}

void AIBugBabyPlasma::StartInPlay() {
    AIBugWalker::StartInPlay();
    const double now = Now();
    const Matrix44 here = GetMatrix();
    float length = kMissingStepHold;
    PickVariant(ANIM_STATIC_IDLE, false, length);
    SetKey(0, now, here, false);
    SetKey(1, now + double(length), here, false);
    SetKey(2, now + double(length) + 1.0, here, false);
    // Key 1 normally lies ahead here, so Decide() does not shift the keys just laid. The call
    // comes straight here and not through Process(), so a special mode such as OUTOFGROUND is
    // still set when the first step is chosen.
    if (IsActive()) Decide();
}

void AIBugBabyPlasma::Process() {
    const double now = Now();
    // Strictly later than key 1: the step in progress is never cut short from here, and a dying
    // bug gets no further decision, only its end.
    if (now > GetKeyTime(1)) {
        if (GetMode() == AIMODE_DYING) {
            FinishDying();
            return;
        }
        // Bursting out of the ground lasts a single step. Its mode is dropped before Decide(),
        // which then picks an ordinary step, while the network mode stays for as long as the bug
        // wanders.
        if (m_PBSpecialMode != AIBPBSM_MULTIWAYPOINT_NETWORK) m_PBSpecialMode = AIBPBSM_NONE;
        Decide();
    }
    const eAIMode mode = GetMode();
    // Told apart by the set last chosen and not by the mode, so on the network a walking or
    // turning step runs neither attack.
    auto attackUpdate = [this] {
        if (m_AnimType == ANIM_LONG)
            UpdateLongAttack();
        else if (m_AnimType == ANIM_MEDIUM)
            UpdateMediumAttack();
    };
    switch (m_PBSpecialMode) {
        case AIBPBSM_NONE:
            if (mode == AIMODE_STILL || mode == AIMODE_DYING) {
                ApplyAtGameTime();
            } else if (mode == AIMODE_MOVING) {
                ApplyAtGameTime();
                PassWaypoints();
            } else if (mode == AIMODE_FIGHTING) {
                ApplyAtGameTime();
                attackUpdate();
                if (m_bFightStrike) UpdateStrike();
                UpdateNozzle();
            }
            break;
        case AIBPBSM_OUTOFGROUND:
            ApplyAtGameTime();
            break;
        case AIBPBSM_MULTIWAYPOINT_NETWORK:
            ApplyAtGameTime();
            // Runs for any mode on the network: the animation type and the strike flag alone say
            // whether an attack is in progress.
            attackUpdate();
            UpdateNozzle();
            if (m_bFightStrike) UpdateStrike();
            break;
    }
    // The dying body strikes no more footfalls.
    if (m_pSurfaceEffects && GetMode() < AIMODE_DYING) m_pSurfaceEffects->CheckFootfalls();
}

void AIBugBabyPlasma::Decide() {
    const double now = Now();
    // Decide() is also reached from StartInPlay(), before key 1 has passed. Shifting then would
    // throw away the step just laid, so the shift waits for the time.
    if (now > GetKeyTime(1)) {
        m_AIAnimTime_0_ = m_AIAnimTime_1_;
        ShiftKeys();
        // A strike's hit test belongs to its own step.
        m_bFightStrike = false;
    }
    // The network does its own search in DecideNetwork(), and a bug coming out of the ground looks
    // for nobody until that step is over.
    if (m_PBSpecialMode == AIBPBSM_NONE && GetMode() < AIMODE_DYING && GetAlertState() < AIALERT_IGNORE) {
        Spot();
        // Without a group there is nothing to take from it.
        if (AIGroup* group = GetGroup()) {
            // The group can only raise the alert and the mode, never lower them. Both tests rely
            // on the order of the enum values, and they come after Spot() so that the higher of
            // the two results wins.
            if (group->GetDesiredAlert() > GetAlertState()) SetAlertState(group->GetDesiredAlert());
            if (group->GetDesiredMode() > GetMode()) SetMode(group->GetDesiredMode());
        }
    }
    switch (m_PBSpecialMode) {
        case AIBPBSM_OUTOFGROUND:
            StartOutOfGround();
            return;
        case AIBPBSM_MULTIWAYPOINT_NETWORK:
            DecideNetwork();
            return;
        case AIBPBSM_NONE:
            break;
    }
    switch (GetMode()) {
        case AIMODE_STILL:
            StartIdle();
            break;
        case AIMODE_MOVING:
            WalkToWaypoint();
            break;
        case AIMODE_FIGHTING:
            DecideFighting(false);
            break;
        case AIMODE_DYING:
            StartDying();
            // Overwrites the time window that a medium attack may have given the spray before the
            // bug died.
            if (ParticleSystemFireflySpray* spray = GetSpray()) spray->SetSprayTimes(0.0, 0.0);
            break;
        default:
            // Immobile: the step is not renewed and the decision comes again next frame.
            break;
    }
}

bool AIBugBabyPlasma::Spot() {
    // A forced target skips the search, with its ranges, chance and cone, and also the test for
    // AIALERT_IGNORE.
    if (!GetForcedTarget()) {
        if (GetAlertState() == AIALERT_IGNORE) return false;
        const bool idle = GetAlertState() == AIALERT_IDLE;
        AIEntity* found =
            FindTarget(airules::Tuning(idle ? TUNE_IDLE_RANGE_MIN : TUNE_ALERT_RANGE_MIN),
                       airules::Tuning(idle ? TUNE_IDLE_RANGE_MAX : TUNE_ALERT_RANGE_MAX),
                       airules::Tuning(idle ? TUNE_IDLE_CHANCE : TUNE_ALERT_CHANCE),
                       int32_t(airules::Tuning(idle ? TUNE_IDLE_CONE : TUNE_ALERT_CONE)), true);
        SetTarget(found, found != nullptr);
    }
    AIEntity* target = GetTarget();
    if (!target) return false;
    SetAlertState(AIALERT_ATTACK);
    SetMode(AIMODE_FIGHTING);
    // The same target as the last sighting narrows the aim after a bolt; any other (found or
    // handed over by a script) starts from the widest.
    if (target == m_SpottedTarget) {
        if (m_canIncreaseAccuracy) {
            // The index is a step in the variance table: 0 is the narrowest and the last entry the
            // widest. With 4 entries a new target starts at 3, and bolts at it bring the index to
            // 2, 1 and then 0, where it stays. The flag is set by UpdateLongAttack() when a bolt
            // leaves, so sightings without a bolt in between change nothing.
            if (m_Targetting.m_currentVarianceIndex > 0) --m_Targetting.m_currentVarianceIndex;
            m_canIncreaseAccuracy = false;
        }
    } else {
        m_Targetting.m_currentVarianceIndex = int32_t(m_Targetting.GetTableSize()) - 1;
        m_SpottedTarget = target;
    }
    return true;
}

void AIBugBabyPlasma::StartIdle() {
    PlayInPlace(ANIM_STATIC_IDLE);
    if (m_pSurfaceEffects)
        m_pSurfaceEffects->SetKickupRate(double(airules::Tuning(TUNE_DUST_RATE)));
}

void AIBugBabyPlasma::StartOutOfGround() {
    PlayInPlace(ANIM_OUT_OF_GROUND);
    if (m_pSurfaceEffects) m_pSurfaceEffects->KickUpBurst(80, 4.0f);
}

void AIBugBabyPlasma::WalkToWaypoint() {
    AIWaypoint* next = GetNextWaypoint();
    if (!next) {
        SetMode(AIMODE_STILL);
        StartIdle();
        return;
    }
    AIMovementPlanner& planner = GetPlanner();
    // On its network the bug keeps to the link it walks, arrives on the waypoint to fight, and
    // stands a while before it may move again.
    const bool network = m_PBSpecialMode == AIBPBSM_MULTIWAYPOINT_NETWORK;
    // The plan starts from the keys as Decide() shifted them, so the new step joins on where the
    // last one ended.
    const bool arrived =
        network ? planner.PlanAlongPath(GetKeyMatrix(0), GetKeyMatrix(1), GetKeyTime(0), next->GetPosition())
                : planner.PlanStep(GetKeyMatrix(0), GetKeyMatrix(1), GetKeyTime(0), next->GetPosition());
    if (arrived) {
        if (network) {
            // Both values restart at each arrival: the earliest time for a move by chance, and the
            // health allowance that DecideNetwork() tests.
            m_minMoveTime = Now() + double(airules::Tuning(TUNE_MIN_TIME_BEFORE_MOVE));
            m_multiWPDeltaHealth = airules::Tuning(TUNE_WP_DELTA_HEALTH);
        }
        AdvanceWaypoint();
        // Takes effect at the next decision. The last walking step planned above is still laid and
        // played below, with the fighting mode already set.
        if (network) SetMode(AIMODE_FIGHTING);
    }
    float length = 0.0f;
    if (!PickVariant(ANIM_WALK_SLOW, false, length)) {
        HoldStep(kMissingStepHold);
        return;
    }
    const double t0 = GetKeyTime(0);
    SetKey(1, t0 + double(length), planner.GetStepMatrix(), true);
    // Key 1 ends this step and key 2 the one after it, each a clip length apart: for a clip of 1.5
    // seconds from 10.0 they lie at 11.5 and 13.0.
    SetKey(2, t0 + 2.0 * double(length), planner.GetSecondStepMatrix(), false);
    PlayStep();
}

void AIBugBabyPlasma::DecideFighting(bool mayMove) {
    AIEntity* target = GetTarget();
    if (!target) {
        SetMode(AIMODE_STILL);
        StartIdle();
        return;
    }
    const Vec3 P = GetPosition();
    // The lead time in seconds: a quarter more than the straight flight, plus one. At 80 units and
    // a bolt speed of 50 it is 1.25 * 1.6 + 1 = 3 seconds. The speed divides, so its tuning value
    // must not be 0.
    const float flight =
        1.25f * Vec3Length(target->GetPosition() - P) / airules::Tuning(TUNE_BOLT_SPEED) + 1.0f;
    const Vec3 aim = target->GetTargetPoint(flight);
    const float distanceSq = Vec3LengthSq(aim - P);
    // Measured to the predicted point and not to where the target stands now. It comes before the
    // chance to move, so a target at close quarters keeps the bug in place.
    if (distanceSq < kCloseRangeSq) {
        StartCloseAttack();
        return;
    }
    // SetOffOnNetwork() must stay last in the test, because it changes the waypoint, the mode and
    // the step when it succeeds. When it finds no way on, the ranged choice below still gives the
    // bug a step.
    if (mayMove && Now() > m_minMoveTime &&
        100.0f * RandomUnitR250() < airules::Tuning(TUNE_MOVE_CHANCE) && SetOffOnNetwork())
        return;
    ChooseRangedStep(aim, distanceSq, flight);
}

void AIBugBabyPlasma::ChooseRangedStep(const Vec3& aim, float distanceSq, float flight) {
    Vec3 local;
    InverseTransformPoint(aim, GetMatrix(), local);
    const float yaw = std::atan2(local.x, local.z) * kRadiansToDegrees;
    // Blurs the border between spray and bolt by about -143 to +145 in squared units. With a
    // minimum of 40 (1600 squared), a target at 39 (1521) may still count as far and one at 41
    // (1681) as near. Targets under 196 were taken by the close attack, so the sum stays positive.
    const float jittered = distanceSq + 1.0f + kJitter * (1.0f - 2.0f * RandomUnitR250());
    const float minimum = airules::Tuning(TUNE_BOLT_MIN_DISTANCE);
    if (jittered > minimum * minimum) {
        if (yaw < -kBehindYaw || yaw > kBehindYaw) {
            StartLongAttack();
            return;
        }
        Vec3 ahead = aim;
        // Looks two seconds further ahead than the aim, since the turn has to be played before the
        // bolt step can start.
        if (AIEntity* target = GetTarget()) ahead = target->GetTargetPoint(flight + 2.0f);
        Vec3 aheadLocal;
        InverseTransformPoint(ahead, GetMatrix(), aheadLocal);
        Turn(std::atan2(aheadLocal.x, aheadLocal.z), true);
    } else if (yaw > -kAheadYaw && yaw < kAheadYaw) {
        StartMediumAttack(local);
    } else {
        Turn(std::atan2(local.x, local.z), false);
    }
}

void AIBugBabyPlasma::Turn(float yaw, bool backwards) {
    if (backwards) {
        // Half a turn is added and wrapped back into -180 to 180 degrees. A target at 100 degrees
        // gives 280, then -80: the bug turns 80 degrees left and ends with the target straight
        // behind it.
        yaw += kPiF;
        if (yaw > kPiF) yaw -= 2.0f * kPiF;
    }
    int a, b;
    float blend;
    if (yaw < 0.0f) {
        // One step turns at least 15 and at most 90 degrees. A larger yaw takes several decisions,
        // and a yaw just outside the 10-degree band is overshot slightly: 12 becomes 15 and leaves
        // the target 3 degrees off, inside the band.
        yaw = std::clamp(yaw, -kPiF * 0.5f, -kMinTurn);
        blend = (yaw + kMinTurn) * -kTurnBlend;
        a = ANIM_ROT15_LEFT;
        b = ANIM_ROT_LEFT;
    } else {
        yaw = std::clamp(yaw, kMinTurn, kPiF * 0.5f);
        // For 60 degrees the blend is (60 - 15) / 75 = 0.6: the 90-degree clip weighs 0.6, the
        // 15-degree one 0.4, and the step lasts the same mix of their lengths.
        blend = (yaw - kMinTurn) * kTurnBlend;
        a = ANIM_ROT15_RIGHT;
        b = ANIM_ROT_RIGHT;
    }
    m_AnimType = blend > 0.5f ? b : a;
    auto first = [](int anim) -> AIAnimation* {
        ResourceObjectAnimationSet* set = GetAnimSet(anim);
        ResourceObjectAnimation* clip = set ? set->GetAnimation(0) : nullptr;
        return clip ? dynamic_cast<AIAnimation*>(&clip->GetPlayback()) : nullptr;
    };
    AIAnimation* small = first(a);
    AIAnimation* large = first(b);
    const float lengthA = small ? small->GetLength() : 0.0f;
    const float lengthB = large ? large->GetLength() : 0.0f;
    float duration = lengthA * (1.0f - blend) + lengthB * blend;
    // Without either set the turn still happens, over the time a missing step holds.
    if (!small && !large) duration = kMissingStepHold;

    // The rotation stands on the left, so it acts in the bug's own frame before the key's
    // placement: the bug turns about its own origin and does not swing around the world's.
    const Matrix44 turned = MatrixMultiply(MatrixRotationY(yaw), GetKeyMatrix(1));
    const double t0 = GetKeyTime(0);
    SetKey(1, t0 + double(duration), turned, false);
    SetKey(2, t0 + double(duration) + 1.0, turned, false);
    m_AIAnimTime_0_ = 0.0f;
    m_AIAnimTime_1_ = 1.0f;

    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    blends.Clear();
    const double t1 = GetKeyTime(1);
    // A clip of zero weight is not queued, so at exactly 15 or 90 degrees a single clip plays.
    // Both clips run from 0 to 1 over the same key times, whatever their own lengths, which keeps
    // their feet in phase.
    if (1.0f - blend > 0.0f && small) blends.QueueAnimation(small, t0, t1, 0.0f, 1.0f, 1.0f - blend, 1.0f - blend);
    if (blend > 0.0f && large) blends.QueueAnimation(large, t0, t1, 0.0f, 1.0f, blend, blend);
}

void AIBugBabyPlasma::StartMediumAttack(const Vec3& localAim) {
    // Chosen once for the whole step and read by UpdateNozzle() every frame. The high nozzle needs
    // a slope above 0.25, about 14 degrees. The test for 0 guards the division for a target
    // straight overhead, which gets the low one.
    m_headElevation = localAim.z != 0.0f && localAim.y / localAim.z > 0.25f ? 1 : 0;
    float length = 0.0f;
    if (!StartStandingAttack(ANIM_MEDIUM, length)) return;
    if (ParticleSystemFireflySpray* spray = GetSpray())
        spray->SetSprayTimes(GetKeyTime(0) + 0.55 * double(length), GetKeyTime(1) + 0.58 * double(length));
}

void AIBugBabyPlasma::UpdateMediumAttack() {
    const double middle = (GetKeyTime(0) + GetKeyTime(1)) * 0.5;
    if (!Passed(Now(), FrameStep(), middle)) return;
    // The spray follows the head's spray matrix, along its z axis, for the effect's life; the
    // bug is watched, so a bug deleted meanwhile takes the matrix with it.
    const Vec3 at{0, 0, 0};
    // Row 2 of the matrix is its z axis. UpdateNozzle() runs after this in the frame, so the
    // direction here comes from the matrix as it was last written.
    const Vec3 along = Vec3Normalize(Row(m_SprayMatrix, 2));
    auto* spray = new ParticleSystemGeneric(HeadSprayResource(), &at, &along, &m_SprayMatrix, true, this);
    spray->SetStorageClass(STORAGE_TRANSIENT);
}

void AIBugBabyPlasma::StartLongAttack() {
    float length = 0.0f;
    StartStandingAttack(ANIM_LONG, length);
}

void AIBugBabyPlasma::UpdateLongAttack() {
    AIEntity* target = GetTarget();
    // Without a target nothing more happens in this step: no flash and no bolt, while the
    // animation plays on.
    if (!target) return;
    const Vec3 P = GetPosition();
    // Recomputed each frame, so the bolt is aimed by where the target is heading when it leaves
    // and not when the step began.
    const float flight = Vec3Length(target->GetPosition() - P) *
                         airules::Tuning(TUNE_FIRE_PREDICTION) / airules::Tuning(TUNE_BOLT_SPEED);
    Vec3 aimed;
    m_Targetting.GetAimPoint(target->GetTargetPoint(flight), aimed);

    const double now = Now();
    const double middle = (GetKeyTime(0) + GetKeyTime(1)) * 0.5;
    const Matrix44& world = GetMatrix();
    Vec3 up;
    // Up and backwards at 45 degrees in the bug's frame, turned into the world: the abdomen is at
    // the rear, so the bolt is lobbed away from the head.
    TransformVector({0.0f, 0.707f, -0.707f}, world, up);
    // The flag holds the flash to one per bolt through the many frames of the first half. It is
    // cleared when the bolt leaves at the middle, ready for the next attack.
    if (now < middle && !m_LaunchedFireball) {
        m_LaunchedFireball = true;
        const struct {
            ResourcePtr<ResourceParticleDustEx>* resource;
            Vec3 offset;
        } flashes[] = {{&FireBallResource(), {-1, 0, 4}}, {&EmbersResource(), {-3, 0, 5.5f}}};
        for (const auto& flash : flashes) {
            auto* dust = new ParticleSystemDustEx(*flash.resource, this, 0);
            dust->SetStorageClass(STORAGE_TRANSIENT);
            // The bug's own matrix, dropped by the burst when the bug goes.
            dust->Start(&world, flash.offset, up, &world);
            dust->SetDeleteWhenDone(true);
        }
    }
    if (Passed(now, FrameStep(), middle)) {
        Vec3 start;
        // A model without the abdomen part still fires, from the bug's own position.
        if (!PartCentre(kAbdomenPart, start)) start = P;
        auto* bolt = new AIMissileBabyPlasmaBolt;
        bolt->Launch(start, up, aimed, this);
        m_LaunchedFireball = false;
        m_canIncreaseAccuracy = true;
    }
}

void AIBugBabyPlasma::StartCloseAttack() {
    AIEntity* target = GetTarget();
    if (!target) {
        HoldStep(kMissingStepHold);
        return;
    }
    Vec3 local;
    InverseTransformPoint(target->GetTargetPoint(0.5f), GetMatrix(), local);
    const std::vector<CloseAttack>& table = GetCloseAttacks();
    int best = -1;
    float bestScore = 0.0f;
    for (size_t i = 0; i < table.size(); ++i) {
        const float distanceSq = Vec3LengthSq(local - table[i].direction);
        const float u = RandomUnitR250();
        // Nearer directions and heavier weights score higher, and the draw scales a score by 0.75
        // to 1. With weight 1, a squared distance of 4 scores 0.1875 to 0.25 and one of 5 scores
        // 0.15 to 0.2, so either may win, but one of 6 reaches 0.167 at most and always loses to
        // the first. A distance of 0 would divide by zero and gets a huge score instead.
        const float score = distanceSq > 0.0f ? table[i].weight / distanceSq * (0.75f + 0.25f * u) : 1e30f;
        if (best < 0 || score > bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    if (best < 0) {
        HoldStep(kMissingStepHold);
        return;
    }
    const int winner = table[size_t(best)].anim;
    if (winner == ANIM_ROT_LEFT || winner == ANIM_ROT_RIGHT) {
        // The winning entry only says that a turn is wanted. Its side and size come from the real
        // yaw, whichever of the two turning entries won.
        Turn(std::atan2(local.x, local.z), false);
        m_bFightStrike = false;
        return;
    }
    // The flag is raised only if the animation was found, so a pose held for a missing set deals
    // no blow.
    if (PlayInPlace(winner)) m_bFightStrike = true;
}

void AIBugBabyPlasma::UpdateStrike() {
    AIEntity* target = GetTarget();
    if (!target) return;
    const double t0 = GetKeyTime(0);
    // The blow lands at 40 percent of the step: for one from 10 to 12 seconds, in the frame that
    // passes 10.8.
    const double hit = t0 + 0.4 * (GetKeyTime(1) - t0);
    if (!Passed(Now(), FrameStep(), hit)) return;
    for (int slot : GetStrikeSlots()) {
        Vec3 centre, size;
        if (!SlotCentre(slot, centre, &size)) continue;
        // The radius is half the diagonal of the part's box, and the head reaches three times as
        // far: a size of 2 by 2 by 1 gives 1.5, or 4.5 for the head.
        if (slot == kSlotHead) size = size * 3.0f;
        // The first slot that hits ends the loop, so one strike punches the target once, however
        // many legs touch it.
        if (Strike(*target, centre, 0.5f * Vec3Length(size), airules::Tuning(TUNE_BARGE_PUNCH))) return;
    }
}

void AIBugBabyPlasma::UpdateNozzle() {
    Matrix44 head;
    // Without the head bone the spray matrix keeps its last value.
    if (!SlotMatrix(kSlotHead, head)) return;
    Matrix44 nozzle;
    // Rows are the nozzle's axes in the head bone's frame, the last one its position. The two
    // differ by 30 degrees in the direction of the z row, along which the spray leaves.
    const float low[4][4] = {{0, 1, 0, 0}, {0.5f, 0, 0.866f, 0}, {0.866f, 0, -0.5f, 0}, {3.75f, 0, 4.5f, 1}};
    const float high[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {3.75f, 0, 4.5f, 1}};
    const float (&rows)[4][4] = m_headElevation ? high : low;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) nozzle.m[r][c] = rows[r][c];
    m_SprayMatrix = MatrixMultiply(nozzle, head);
}

// ---- The network -------------------------------------------------------------------------------

bool AIBugBabyPlasma::SetOffOnNetwork() {
    AIWaypoint* previous = GetPrevWaypoint();
    AIWaypoint* next = previous ? previous->GetRandomLinkedWaypoint() : nullptr;
    // A waypoint that offers no way on keeps the bug fighting where it stands.
    if (!next) return false;
    SetNextWaypoint(next);
    SetMode(AIMODE_MOVING);
    Vec3 local;
    InverseTransformPoint(next->GetPosition(), GetMatrix(), local);
    const float yaw = std::atan2(local.x, local.z) * kRadiansToDegrees;
    const float limit = airules::Tuning(TUNE_SPEED1_TURN);
    // Within the walking turn limit the bug sets off at once. Otherwise it first turns in place,
    // by 90 degrees at most, and since the mode is already MOVING the next decision starts the
    // walk.
    if (yaw > -limit && yaw < limit)
        WalkToWaypoint();
    else
        Turn(yaw * kDegrees, false);
    return true;
}

void AIBugBabyPlasma::DecideNetwork() {
    if (GetMode() == AIMODE_MOVING) {
        WalkToWaypoint();
        return;
    }
    if (!Spot()) {
        SetMode(AIMODE_STILL);
        StartIdle();
        return;
    }
    // This way out ignores m_minMoveTime, unlike the move by chance. A failed roll leaves the
    // allowance below 0, so the roll is repeated at each decision. A won roll refills it even if
    // no waypoint was offered.
    if (m_multiWPDeltaHealth < 0.0f &&
        100.0f * RandomUnitR250() < airules::Tuning(TUNE_DELTA_HEALTH_MOVE_CHANCE)) {
        const bool moved = SetOffOnNetwork();
        m_multiWPDeltaHealth = airules::Tuning(TUNE_WP_DELTA_HEALTH);
        if (moved) return;
    }
    DecideFighting(true);
}

// ---- The death ----------------------------------------------------------------------------------

void AIBugBabyPlasma::StartDying() {
    const Matrix44 here = GetMatrix();
    ResourceObjectModel* dead = GetDeadModel();
    if (dead && GetModel() != dead) {
        SetModel(dead);
        GetRenderInstance()->SetModel(dead->GetRenderModel());
        GetRenderInstance()->SetVisible(true);
    }
    UpdateBounds();
    SetMatrix(here);

    const double now = Now();
    float length = 0.0f;
    // With no dying set the length stays 0 and key 1 is now, so Process() finishes the death as
    // soon as the time moves on.
    const bool found = PickVariant(ANIM_DYING, false, length);
    SetKey(0, now, here, IsKeyMoving(0));
    SetKey(1, now + double(length), here, false);
    SetKey(2, now + double(length) + 1.0, here, false);
    m_AIAnimTime_0_ = 0.0f;
    m_AIAnimTime_1_ = 1.0f;
    if (found) {
        AIAnimationBlendSet& blends = GetAnimationBlendSet();
        const double quarter = now + 0.25 * double(length);
        // The blend set is not cleared, so the dying clip comes in over what was playing. For a
        // clip of 4 seconds the first second is the transition, through the clip's first quarter,
        // and the other three play the rest at full weight.
        blends.QueueTransition(m_pAnim, now, quarter, 0.0f, 0.25f, 1.0f, 1.0f);
        blends.QueueAnimation(m_pAnim, quarter, now + double(length), 0.25f, 1.0f, 1.0f, 1.0f);
    }
    // The glow runs from 1 to 4 seconds after the death starts, whatever the length of the dying
    // step.
    CreateGlowControllers(now + 1.0, now + 4.0, 0.0f, 1.0f, 0.0f, 1.0f);
    TriggerDeathBlasts();
}

void AIBugBabyPlasma::TriggerDeathBlasts() {
    for (int i = 0; i < 2; ++i) {
        auto* blast = new ParticleSystemNuclearBlast(this);
        (i == 0 ? m_pNucBlastEffect1 : m_pNucBlastEffect2) = blast;
        // Called after the member has been set, because the blast is told which member to clear
        // when it ends.
        TriggerDeathBlast(*blast, i);
    }
}

void AIBugBabyPlasma::FinishDying() {
    std::vector<WorldObject*> inside;
    // Every entity in the box, the kind tested here: the test needs no collider host.
    WorldQueryManager::Instance().GenerateObjectList(inside, GetWorldBox(), AITYPEID_ENTITY);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (WorldObject* object : inside) {
        // A gibbing may end others: each is checked alive at its turn.
        auto* soldier = registry.FindLiveAs<AIEntity>(object);
        if (!soldier || soldier == this || !soldier->IsA(AITYPEID_HUMAN) || soldier->IsA(AITYPEID_PLAYER) ||
            soldier->GetVulnerability() <= 0.0f)
            continue;
        soldier->Kill(false, true, 1.0f);
    }
    EndLife();
    m_pSurfaceEffects.reset();
}
