/*
 * Gives the hopper, a flying bug, its data and its two ways of fighting on top of the legs the
 * base flies. PlanFightLeg chooses when a leg ends: with a next waypoint, AttackRun steps through
 * approach, pre-strike, strike and return along the path; otherwise FlyOverLeg plans a pass over a
 * target inside a flyer zone. ProcessFightFrame moves a fighting bug each frame, and in a zone
 * FightThink bends the leg towards the target and strikes once past its middle. Both ways share
 * the target, m_pAnim and the animation times. The phase, the aim and two flags go into quick
 * saves.
 */
#include "ai/bugs/AIBugHopper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ai/AIAnimation.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIRules.h"
#include "ai/AIWaypoint.h"
#include "ai/bugs/BugKindData.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIBugHopper, 0);

namespace {

using aigeometry::Row;

// The position in this table is the eAnim value, so "StaticIdle" belongs at 0, "FightStrike" at 13
// and "DeadShape" at 17. An entry added or dropped in the middle would shift every later animation
// to another name.
const char* const kHopperAnimNames[AIBugFlyerBase::ANIM_TABLE_SIZE] = {
    "StaticIdle", "StaticAlert", "StaticAttack", "StaticTurnRight90", "StaticTurnLeft90", "FlyingUnladenFlap",
    "FlyingUnladenGlide", "", "", "FlutterLeft", "FlutterRight", "", "FightPreStrike", "FightStrike", "", "",
    "TempDying", "DeadShape"};
// Rows 0 to 9 of the part table: the body, the head (1, 2), the body again (3 to 9).
const char* const kPartNames[AIBugFlyerBase::kHitZoneRows] = {
    "Object24_Child",        "Object01_Child",        "Object02_Child",        "Object24_Child",
    "Object03_Child_Bone23", "Object03_Child_Bone24", "Object03_Child_Bone25", "Object03_Child_Bone26",
    "Object03_Child_Bone27", "Object03_Child_Bone28"};
// DeclareVariables, ReadVariables and WriteVariables must agree on these names: members are looked
// up by name, and one that is not found is skipped without an error.
const char* const kPhase = "m_FightPhase";
const char* const kFlyOver = "m_flyOverTarget";
const char* const kCached = "m_cacheAITargetPos";
const char* const kStrikeReady = "m_bStrikeReady";
// The path check's steps along the rest of the leg, and the most it takes.
constexpr double kPathStep = 0.25;
// With steps of 0.25 seconds, 64 of them look 16 seconds ahead at the most; the part of a longer
// leg beyond that is not tested.
constexpr int kMaxPathSteps = 64;
// The most fillers queued before a strike (a set of tiny clips cannot queue without end).
constexpr int kMaxFillers = 64;
// The bent path is tested this far below the body.
constexpr float kPathDrop = 1.5f;

// The dead shape is the dead model's; every other set is the live model's.
struct HopperClassData : BugKindData {
    HopperClassData()
        : BugKindData({std::begin(kHopperAnimNames), std::end(kHopperAnimNames)}, AIBugFlyerBase::ANIM_DEAD_POSE,
                      {std::begin(kPartNames), std::end(kPartNames)}) {}
};

// Built at the first call and then shared by all hoppers: the animation sets, the part names, the
// user count and the kill count live here, not in the single bug.
HopperClassData& HopperData() {
    // Never destroyed: the references outlive every bug.
    static HopperClassData* data = new HopperClassData;
    return *data;
}

}  // namespace

const char* AIBugHopper::GetAnimName(int anim) {
    return HopperData().AnimName(anim);
}

ResourceObjectAnimationSet* AIBugHopper::GetAnimSet(int anim) {
    return HopperData().AnimSet(anim);
}

int AIBugHopper::GetClassUserCount() {
    return HopperData().users;
}

uint64_t AIBugHopper::GetKillCount() {
    return HopperData().kills;
}

BugKindData* AIBugHopper::GetKindData() const {
    return &HopperData();
}

// Moves the aim towards the target by at most kAimFollowSpeed times the step. If that limit is 2,
// a target 5 away draws the aim 2 nearer, while one 1.5 away is reached exactly. A target already
// on the aim takes the last return, so no zero vector is normalised.
Vec3 AIBugHopper::FollowAim(const Vec3& cached, const Vec3& target, double step) {
    const float most = kAimFollowSpeed * float(step);
    const Vec3 toward = target - cached;
    if (Vec3Length(toward) > most) return cached + Vec3Normalize(toward) * most;
    return target;
}

// Rates a strike clip for a flight to the target that must fit into the clip's first half. r is
// the flight over half the clip, and r - r * r peaks at 0.25 when r is 0.5. For a clip of 2
// seconds, a flight of 0.5 scores 0.25, one of 0.9 scores 0.09, and one of 1 or more scores 0,
// which Approach takes as unusable.
float AIBugHopper::StrikeFit(float flightTime, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float r = flightTime / (length / 2.0f);
    return r > 0.0f && r < 1.0f ? r - r * r : 0.0f;
}

// ---- Life ---------------------------------------------------------------------------------------

AIBugHopper::AIBugHopper() {
    // The box is the bug's local one, 8 by 4 by 4 round its origin. Each hopper also counts itself
    // as a user of the shared data, and starts out hovering.
    SetUpKindModels(kModelName, kDeadModelName, kRocketTargetsName);
    AABoundingBox box;
    box.Set({-4, -2, -2}, {4, 2, 2});
    SetModelBox(box);
    AddClassUser();
    SetMode(AIMODE_STILL);
}

AIBugHopper::~AIBugHopper() {
    // Pairs with AddClassUser in the constructor; without it GetClassUserCount would go on
    // counting bugs that are gone.
    RemoveClassUser();
}

bool AIBugHopper::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGHOPPER || AIBugFlyerBase::IsA(type);
}

// The copy is built by the normal constructor, so it counts as a class user of its own. The
// hopper's fight phase, aim and flags are not handed over here.
AIEntity* AIBugHopper::Clone() {
    auto* copy = new AIBugHopper;
    CopyStateTo(copy);
    return copy;
}

float AIBugHopper::GetSightRangeFactor() {
    return airules::Tuning(TUNE_SIGHT_FACTOR);
}

ResourceMaterial* AIBugHopper::GetDamageMaterial() {
    ResourceObjectSFXHopper* effects = ResourceObjectSFXHopper::GetInstance();
    return effects ? effects->GetMaterial() : nullptr;
}

// The hit-zone table is shared and filled once from a bug's own model, so a dead hopper, which has
// a different model, must not be the one to fill it.
void AIBugHopper::BuildCollidables() {
    AIBugFlyerBase::BuildCollidables();
    if (IsAlive()) FillHitZoneTable();
}

// ---- Properties -----------------------------------------------------------------------------------

void AIBugHopper::DeclareVariables() {
    AIBugFlyerBase::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    GetVariableSet()->Add(group);
    group->Add(new PQVariableTemplate<int32_t>(kPhase, 0));
    group->Add(new PQVariableBool(kFlyOver));
    group->Add(new PQVariableSetVector3(kCached));
    group->Add(new PQVariableBool(kStrikeReady));
    group->SetLocked(kVariableValueLocked);
}

void AIBugHopper::ReadVariables() {
    AIBugFlyerBase::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Outside a quick load, and for a dummy, the fight state stays as it is. The same holds below
    // for a missing group or member, each of which is skipped by itself.
    if (!set || ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || IsDummy()) return;
    auto* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kPhase))
        m_FightPhase = std::clamp(int(v->Get()), int(PHASE_APPROACH), int(PHASE_RETURN));
    if (auto* v = FindMember<PQVariableBool>(group, kFlyOver)) m_flyOverTarget = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kCached)) m_cacheAITargetPos = v->GetValue();
    if (auto* v = FindMember<PQVariableBool>(group, kStrikeReady)) m_bStrikeReady = v->Get();
}

void AIBugHopper::WriteVariables() {
    AIBugFlyerBase::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || IsDummy()) return;
    auto* group = FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup);
    if (!group) return;
    // The group stays locked except while these values are written, so each path past this point
    // has to reach the SetLocked at the end.
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kPhase)) v->SetValue(m_FightPhase);
    if (auto* v = FindMember<PQVariableBool>(group, kFlyOver)) v->SetValue(m_flyOverTarget);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kCached)) v->SetValue(m_cacheAITargetPos);
    if (auto* v = FindMember<PQVariableBool>(group, kStrikeReady)) v->SetValue(m_bStrikeReady);
    group->SetLocked(kVariableValueLocked);
}

// ---- Fighting -----------------------------------------------------------------------------------

void AIBugHopper::Spot() {
    SpotTarget(TUNE_RANGE_MIN, TUNE_RANGE_MAX, TUNE_CHANCE, TUNE_CONE);
}

// Strikes the target if a short line through the pose meets it: from one forward vector behind the
// position to one ahead of it. Only the target is tested, so nothing standing in between stops the
// strike. The damage carries the contact point and normal the test left in the query. False
// without a target or on a miss.
bool AIBugHopper::StrikeTest(const Matrix44& matrix) {
    AIEntity* target = GetTarget();
    if (!target) return false;
    const Vec3 p = Row(matrix, 3);
    const Vec3 f = Row(matrix, 2);
    Collider line;
    line.m_Query.Set(p - f, p + f, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!target->TestCollider(line)) return false;
    DamageInfo damage(line.m_Query.m_Contact, line.m_Query.m_Normal, line.m_Query.m_Start, this, 1.0f);
    damage.m_Intensity[DAMAGETYPE_PIERCEHARD] = airules::Tuning(TUNE_STRIKE);
    target->ApplyDamage(damage);
    return true;
}

// Outside the fighting mode this returns false and leaves the motion to the base. While fighting,
// a finished animation is replaced first, then the zone or the plain leg moves the bug, and true
// tells the base that the frame is done.
bool AIBugHopper::ProcessFightFrame() {
    if (GetMode() != AIMODE_FIGHTING) return false;
    if (airules::Now() > m_AnimTime1) NextFlightAnimation();
    if (GetFlyerZone())
        FightThink();
    else
        ApplyFlightMatrix();
    return true;
}

// A next waypoint takes precedence over a zone. False, when there is neither, hands the planning
// back to the base's mode.
bool AIBugHopper::PlanFightLeg() {
    if (GetMode() != AIMODE_FIGHTING) return false;
    if (GetNextWaypoint()) {
        // Approach and StrikeLeg end their animation exactly at key 1. One that lasts beyond it
        // comes from other flight, so the run starts afresh with no target.
        if (m_AnimTime1 > GetKeyTime(1)) {
            SetTarget(nullptr, false);
            m_FightPhase = PHASE_APPROACH;
        }
        AttackRun();
        return true;
    }
    if (!FindFlyerZone()) return false;
    FlyOverLeg();
    return true;
}

// Picks where the next zone leg leads: past a target inside the zone if one is found, else the
// base's random point. On the way it sets the aim, the strike flag and m_flyOverTarget for
// FlyOverLeg and FightThink. When no target is found m_flyOverTarget keeps its old value, so those
// two must test the target as well.
Vec3 AIBugHopper::ComputeSteerTarget() {
    AIMarkerBox* zone = GetFlyerZone();
    if (!zone) return AIBugFlyerBase::ComputeSteerTarget();
    const AABoundingBox box = zone->GetWorldBox();
    auto inZone = [&box](AIEntity* target) { return target && InBox(box, target->GetPosition(), true); };
    Spot();
    if (!inZone(GetTarget())) {
        // A look to the side away from the zone's centre.
        const Matrix44 m = GetMatrix();
        AABoundingBox copy = box;
        const Vec3 d = GetPosition() - copy.GetCentre();
        const Vec3 right = Row(m, 0);
        const Vec3 forward = Row(m, 2);
        Matrix44 turned = m;
        const float sign = Vec3Dot(right, d) > 0.0f ? 1.0f : -1.0f;
        turned.m[0][0] = sign * forward.x;
        turned.m[0][2] = sign * forward.z;
        turned.m[2][0] = -sign * right.x;
        turned.m[2][2] = -sign * right.z;
        SetMatrix(turned);
        Spot();
        // The turned matrix serves only the second search; the real pose goes back before the base
        // computes its point or anything is drawn from it.
        SetMatrix(m);
        if (!inZone(GetTarget())) {
            SetTarget(nullptr, false);
            return AIBugFlyerBase::ComputeSteerTarget();
        }
    }
    AIEntity* target = GetTarget();
    m_cacheAITargetPos = target->GetTargetPoint(0.0f);
    // Arms one strike for this leg; FightThink clears the flag when it uses it.
    m_bStrikeReady = true;
    Vec3 beyond;
    // With no room in the zone beyond the target, the leg goes to the base's point instead. The
    // target is kept, but FightThink then neither bends the leg nor strikes.
    m_flyOverTarget = PointBeyondTarget(box, *target, beyond);
    return m_flyOverTarget ? beyond : AIBugFlyerBase::ComputeSteerTarget();
}

// Plans a zone leg and times the strike animation so that its middle falls on the leg's middle,
// where FightThink strikes. A leg that turns, or has no target to pass over, keeps its normal
// animation.
void AIBugHopper::FlyOverLeg() {
    StartZoneLeg();
    if (IsTurningInFlyerZone() || !m_flyOverTarget || !GetTarget()) return;
    const double t0 = GetKeyTime(0);
    const double t1 = GetKeyTime(1);
    const double mid = (t0 + t1) / 2.0;
    Matrix44 atMid;
    Evaluate(atMid, mid, false);
    // The aim starts on the leg's own middle point, not on the target. FightThink then draws it
    // over at a limited speed, so the path bends by degrees instead of jumping.
    m_cacheAITargetPos = Row(atMid, 3);
    float length = 0.0f;
    AIAnimation* strike = PickVariant(KindAnimSet(ANIM_STRIKE), VARIANT_UNIT, length);
    if (!strike) return;
    // For keys at 10 and 16 and a strike of 2 seconds, the middle is 13 and the window runs from
    // 12 to 14.
    double windowStart = mid - double(length) / 2.0;
    double windowEnd = mid + double(length) / 2.0;
    bool widened = false;
    // A clip longer than the whole leg is squeezed into it: the window becomes key 0 to key 1.
    if (windowEnd - windowStart > t1 - t0) {
        windowStart = t0;
        windowEnd = t1;
        widened = true;
    }
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    if (m_AnimTime1 <= windowStart && !widened) {
        // The gap up to the strike: glides, then pre-strikes, each while it still fits.
        double t = m_AnimTime1;
        // Continuing the example, a current animation ending at 10.5 leaves a gap of 1.5. A glide
        // of 1 second fits once, giving t 11.5 and gap 0.5, and a pre-strike of 1 second no longer
        // fits.
        double gap = windowStart - t;
        float glideLength = 0.0f;
        AIAnimation* glide = VariantAt(KindAnimSet(ANIM_GLIDE), 0, glideLength);
        for (int i = 0; i < kMaxFillers && glide && glideLength > 0.0f && gap > double(glideLength); ++i) {
            blends.QueueAnimation(glide, t, t + double(glideLength), 0.0f, 1.0f, 1.0f, 1.0f);
            t += double(glideLength);
            gap -= double(glideLength);
        }
        float preLength = 0.0f;
        AIAnimation* pre = PickVariant(KindAnimSet(ANIM_PRE_STRIKE), VARIANT_UNIT, preLength);
        for (int i = 0; i < kMaxFillers && pre && preLength > 0.0f && gap > double(preLength); ++i) {
            blends.QueueAnimation(pre, t, t + double(preLength), 0.0f, 1.0f, 1.0f, 1.0f);
            t += double(preLength);
            gap -= double(preLength);
            pre = PickVariant(KindAnimSet(ANIM_PRE_STRIKE), VARIANT_UNIT, preLength);
        }
        // The strike takes up what is left of the gap at both ends, so it stays centred: in the
        // example it runs from 11.5 to 14.5, still round 13.
        blends.QueueAnimation(strike, t, windowEnd + gap, 0.0f, 1.0f, 1.0f, 1.0f);
    } else {
        const double quarter = double(length) / 4.0;
        // Here the current animation reaches into the window, or the window is the whole leg, so
        // there is nothing to fill. The strike's first quarter is a transition from what is
        // playing, and the rest follows from 0.25 on.
        blends.QueueTransition(strike, windowStart, windowStart + quarter, 0.0f, 0.25f, 1.0f, 1.0f);
        blends.QueueTransition(strike, windowStart + quarter, windowEnd, 0.25f, 1.0f, 1.0f, 1.0f);
    }
    m_pAnim = strike;
    m_AnimTime1 = windowEnd;
    Screech(airules::Tuning(TUNE_SCREECH));
}

// Tries the leg with the given midpoint offset and tells whether the remaining flight meets an
// obstacle. The offset is set only for the trial: the old one is put back on the single way out,
// so the caller's leg is unchanged.
bool AIBugHopper::BentPathClear(const Vec3& offset) {
    const Vec3 kept = GetMidpointOffset();
    SetMidpointOffset(offset);
    const Vec3 drop{0, kPathDrop, 0};
    const double now = airules::Now();
    const double end = GetKeyTime(1);
    Vec3 from = GetPosition() - drop;
    bool clear = true;
    // The leg is bent to fly through its target: the target's own body is no obstacle, only
    // what stands before or beyond it (a segment that meets the target goes on from there).
    WorldObject* target = GetTarget();
    for (int i = 1; i <= kMaxPathSteps && clear; ++i) {
        // The last step is cut to the leg's end: with 0.6 seconds left the segments end 0.25, 0.5
        // and 0.6 seconds from now.
        const double t = std::min(end, now + kPathStep * double(i));
        Matrix44 at;
        Evaluate(at, t, false);
        const Vec3 to = Row(at, 3) - drop;
        Collider segment;
        segment.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
        WorldObject* hit = WorldQueryManager::Instance().Collide(segment, this);
        if (hit && hit == target) {
            Collider beyond;
            beyond.m_Query.Set(segment.m_Query.m_Contact, to, 0.0f, 1.0f, 1.0f, 1.0f);
            // This second query leaves out the target instead of the bug, so it can report the bug
            // itself, which does not count as an obstacle.
            hit = WorldQueryManager::Instance().Collide(beyond, target);
            if (hit == this) hit = nullptr;
        }
        if (hit) clear = false;
        from = to;
        if (t >= end) break;
    }
    SetMidpointOffset(kept);
    return clear;
}

// Flies one frame of a pass. The leg is bent so that its middle goes through the aim, and the aim
// follows the target as it moves; a turning leg or one without a pass is flown as planned.
void AIBugHopper::FightThink() {
    AIEntity* target = GetTarget();
    if (IsTurningInFlyerZone() || !m_flyOverTarget || !target) {
        ApplyAtGameTime();
        return;
    }
    // The bend of the last frame must go first: pm has to be the middle of the unbent leg, since
    // the offsets below are measured from it.
    SetMidpointOffset({0, 0, 0});
    const double mid = (GetKeyTime(0) + GetKeyTime(1)) / 2.0;
    Matrix44 atMid;
    Evaluate(atMid, mid, false);
    const Vec3 pm = Row(atMid, 3);
    const Vec3 candidate = FollowAim(m_cacheAITargetPos, target->GetTargetPoint(0.0f), GameTime::GetSessionStep());
    // The aim does not follow its target through the world.
    if (BentPathClear(candidate - pm)) m_cacheAITargetPos = candidate;
    // Set even when the candidate was refused, because the offset was cleared above; the leg then
    // keeps to the last aim that was clear.
    SetMidpointOffset(m_cacheAITargetPos - pm);
    ApplyAtGameTime();
    // Tested after the bug has been moved, so the strike uses this frame's pose. The flag allows
    // one try per leg, whether it hits or misses.
    if (airules::Now() > mid && m_bStrikeReady) {
        m_bStrikeReady = false;
        StrikeTest(GetMatrix());
    }
}

// ---- Attack runs along a path -------------------------------------------------------------------

void AIBugHopper::AttackRun() {
    AIWaypoint* next = GetNextWaypoint();
    AIWaypoint* prev = GetPrevWaypoint();
    const Vec3 p0 = Row(GetKeyMatrix(0), 3);
    m_AnimTime0 = GetKeyTime(0);
    const int startPhase = m_FightPhase;
    // A run begins only while enough of the segment is left. On a segment of 40, at 31 along it
    // the next waypoint is 9 away and a third of 31 is about 10.3, so the hopper returns; at 29 it
    // is 11 against about 9.7, and the run goes on. A strike already under way is not broken off.
    if (m_FightPhase <= PHASE_PRE_STRIKE) {
        const Vec3 w = next->GetPosition();
        // Without a segment behind it (no previous waypoint, or one on the next) there is no
        // side to run at: the hopper goes back to its path.
        if (!prev || Vec3LengthSq(w - prev->GetPosition()) <= 0.0f)
            m_FightPhase = PHASE_RETURN;
        else if (Vec3Length(p0 - w) < Vec3Length(p0 - prev->GetPosition()) / 3.0f)
            m_FightPhase = PHASE_RETURN;
    }
    switch (m_FightPhase) {
        case PHASE_APPROACH:
        case PHASE_PRE_STRIKE:
            // The previous waypoint exists and lies apart from the next one here, since the test
            // above turned other cases into a return. Approach relies on this when it divides by
            // the segment's length.
            Approach(startPhase, next->GetPosition(), prev->GetPosition());
            break;
        case PHASE_STRIKE:
            StrikeLeg(next->GetPosition());
            break;
        default:
            ReturnToPath();
            break;
    }
    // ReturnToPath has already switched to MOVING. For the other legs, one whose end passes the
    // waypoint ends the run at once and gives up the target.
    if (GetMode() != AIMODE_MOVING) {
        const Vec3 end = Row(GetKeyMatrix(1), 3);
        if (PassWaypoints(&end)) {
            SetTarget(nullptr, false);
            m_FightPhase = PHASE_APPROACH;
            SetMode(AIMODE_MOVING);
        }
    }
}

// Plans one leg of the approach. If a strike clip fits the flight time, the leg ends at the
// target; if not, it flies towards the target for one pre-strike clip and the phase brings the
// next leg back here. Without a target it follows the path for the length of such a clip.
void AIBugHopper::Approach(int startPhase, const Vec3& w, const Vec3& v) {
    const Vec3 p0 = Row(GetKeyMatrix(0), 3);
    const double t0 = GetKeyTime(0);
    const float speed0 = Vec3Length(GetKeyVelocity(0));
    const float desired = GetFlightSpeed();
    m_pAnim = nullptr;
    AIEntity* before = GetTarget();
    // A target from the last leg is kept and only checked again; the search runs when there is
    // none.
    if (!before) Spot();
    AIEntity* target = GetTarget();
    const Vec3 seg = w - v;
    const float h = Vec3Length(seg);
    const Vec3 dn = seg / h;
    if (target) {
        const Vec3 t = target->GetPosition();
        // The target's distance along the segment, counted from the previous waypoint. On a
        // segment of 40, values from 10 to 30 are accepted.
        const float along = Vec3Dot(t - v, dn);
        // Only a target beside the middle half of the segment, ahead of the bug.
        if (!(along >= 0.25f * h && along <= 0.75f * h && Vec3Dot(t - p0, dn) >= 0.0f)) {
            SetTarget(nullptr, false);
            target = nullptr;
        }
    }
    double end = t0;
    Matrix44 key1;
    Vec3 forward;
    float blend = 1.0f;
    if (target) {
        const Vec3 a = target->GetTargetPoint(1.0f);
        const float mean = (speed0 + desired) / 2.0f;
        // The time to cover the distance while the speed changes evenly: 30 units from speed 10 to
        // speed 20 take 2 seconds. If both speeds are 0 the flight is 0, no clip fits, and the
        // pre-strike branch is taken.
        const float flight = mean > 0.0f ? Vec3Length(a - p0) / mean : 0.0f;
        ResourceObjectAnimationSet* strikes = KindAnimSet(ANIM_STRIKE);
        const size_t count = strikes ? strikes->GetAnimationCount() : 0;
        AIAnimation* best = nullptr;
        float bestScore = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            float length = 0.0f;
            AIAnimation* variant = VariantAt(strikes, i, length);
            const float fit = StrikeFit(flight, length);
            if (!variant || !(fit > 0.0f)) continue;
            // The random factor varies the choice among clips that fit about equally well, while a
            // clip with no fit has been left out already.
            const float score = (0.75f + 0.5f * RandomUnitR250()) * fit;
            if (score > bestScore) {
                bestScore = score;
                best = variant;
            }
        }
        if (best) {
            m_pAnim = best;
            end = t0 + double(flight);
            forward = dn;
            key1 = HeadingMatrix(dn, a);
            // Only the clip's first half plays on this leg, so its middle falls on the arrival at
            // the target; StrikeLeg plays the second half.
            blend = 0.5f;
            m_FightPhase = PHASE_STRIKE;
            Screech(airules::Tuning(TUNE_SCREECH));
        } else {
            float length = 1.0f;
            m_pAnim = PickOtherVariant(ANIM_PRE_STRIKE, length);
            if (!(length > 0.0f)) length = 1.0f;
            end = t0 + double(length);
            if (!aigeometry::Normalised(a - p0, forward)) forward = dn;
            // The leg is as long as the present speed covers during the clip: speed 10 and a clip
            // of 1.5 seconds give 15 units.
            key1 = HeadingMatrix(forward, p0 + forward * (speed0 * length));
            m_FightPhase = PHASE_PRE_STRIKE;
        }
        // Someone it makes for may duck; the player decides for itself.
        if (target != before && !target->IsA(AITYPEID_PLAYER)) target->OnEntityNear(this);
    } else {
        StartWaypointLeg();
        float length = 1.0f;
        m_pAnim = PickOtherVariant(ANIM_PRE_STRIKE, length);
        if (!(length > 0.0f)) length = 1.0f;
        end = m_AnimTime0 + double(length);
        // The waypoint leg is cut short: its pose at the clip's end becomes the new key 1, so the
        // hopper looks for a target again before it reaches the waypoint.
        Evaluate(key1, end, false);
        forward = Row(key1, 2);
        m_FightPhase = PHASE_PRE_STRIKE;
    }
    // A leg of no time would be planned again at once.
    if (!(end > t0)) end = t0 + 1.0;
    SetKey(1, end, key1, forward * desired);
    m_AnimTime0 = t0;
    m_AnimTime1 = end;
    if (!m_pAnim) return;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // The first leg of a run blends in from the flight animation; later ones drop what is queued
    // and start their clip at key 0.
    if (startPhase == PHASE_APPROACH) {
        blends.QueueTransition(m_pAnim, t0, end, 0.0f, blend, 1.0f, 1.0f);
    } else {
        blends.Clear();
        blends.QueueAnimation(m_pAnim, t0, end, 0.0f, blend, 1.0f, 1.0f);
    }
}

// Flies on after the target has been reached: strikes from the pose at key 0, then heads for the
// waypoint while the second half of the clip plays. For a clip of 2 seconds and speed 12 the leg
// takes 1 second and covers 12 units. Without a clip it takes half a second.
void AIBugHopper::StrikeLeg(const Vec3& w) {
    if (GetTarget()) StrikeTest(GetKeyMatrix(0));
    const Vec3 p0 = Row(GetKeyMatrix(0), 3);
    const double t0 = GetKeyTime(0);
    const float speed0 = Vec3Length(GetKeyVelocity(0));
    float half = m_pAnim ? m_pAnim->GetLength() / 2.0f : 0.5f;
    if (!(half > 0.0f)) half = 0.5f;
    Vec3 d;
    if (!aigeometry::Normalised(w - p0, d)) d = Row(GetKeyMatrix(0), 2);
    const double end = t0 + double(half);
    SetKey(1, end, HeadingMatrix(d, p0 + d * (speed0 * half)), d * GetFlightSpeed());
    m_AnimTime0 = t0;
    m_AnimTime1 = end;
    if (m_pAnim) {
        AIAnimationBlendSet& blends = GetAnimationBlendSet();
        blends.Clear();
        blends.QueueAnimation(m_pAnim, t0, end, 0.5f, 1.0f, 1.0f, 1.0f);
    }
    // Set whether or not the strike hit, so the next plan goes back to the path.
    m_FightPhase = PHASE_RETURN;
}

// Ends the run with the phase at its start again, so that the next fight begins with an approach,
// then resumes the waypoint leg and the normal flight animation.
void AIBugHopper::ReturnToPath() {
    SetTarget(nullptr, false);
    m_FightPhase = PHASE_APPROACH;
    SetMode(AIMODE_MOVING);
    StartWaypointLeg();
    NextFlightAnimation();
}
