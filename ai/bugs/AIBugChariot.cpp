/*
 * Drives a ground bug that mills about a centre, follows waypoints and scurries away from its
 * target when fighting. Each frame Process poses it between timed keys, and once key 1 has passed,
 * Decide shifts the keys, searches for a target and starts the next idle or step. That move fills
 * keys 0 to 2, and two avoidance volumes are then laid along them, so they must be placed last.
 * Models, clip names and capsule sizes sit in one record shared by the whole class. Death puts on
 * the dead model, hands its pose to a ragdoll and drops the volumes.
 */
#include "ai/bugs/AIBugChariot.h"

#include <iterator>

#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "ai/AvoidanceVolume.h"
#include "ai/bugs/BugKindData.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/RandomR250.h"
#include "game/objects/EntityFrameCounters.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/ResourceObjectRocketTarget.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"

PQ_REGISTER_BUILDER(AIBugChariot, 0);

namespace {

// A name's place in the list is the animation number passed to GetAnimName and GetAnimSet, so the
// order must match the enum. A name too few would leave a null pointer at the end.
const char* const kChariotAnimNames[AIBugChariot::ANIM_COUNT] = {"StaticIdle", "StaticAlert", "Moving", "Dying", "Ragdoll"};
const char* const kChildName = "Chariot_Body_Child";
// Declaring, writing and reading the quick save all find the value by this name. If a group lacks
// it, ReadQuickSave keeps the centre the bug already has.
const char* const kMillingCentre = "m_millingCentre";

using aigeometry::Row;

struct ChariotClassData : BugKindData {
    ChariotClassData() : BugKindData({std::begin(kChariotAnimNames), std::end(kChariotAnimNames)}, AIBugChariot::ANIM_DYING, {kChildName}) {}
    // A negative radius means that the capsule has not been read from the tuning yet;
    // BuildCollidables tests for it.
    float capsuleRadius = -1.0f;
    Vec3 capsuleOffset{1, 1, 1};
};

ChariotClassData& ChariotData() {
    // Never destroyed: the references outlive every bug, and the program's end lets them go.
    static ChariotClassData* data = new ChariotClassData;
    return *data;
}

}  // namespace

const char* AIBugChariot::GetAnimName(int anim) {
    return ChariotData().AnimName(anim);
}

ResourceObjectAnimationSet* AIBugChariot::GetAnimSet(int anim) {
    return ChariotData().AnimSet(anim);
}

BugKindData* AIBugChariot::GetKindData() const {
    return &ChariotData();
}

int AIBugChariot::GetClassUserCount() {
    return ChariotData().users;
}

uint64_t AIBugChariot::GetKillCount() {
    return ChariotData().kills;
}

float AIBugChariot::GetCapsuleRadius() {
    return ChariotData().capsuleRadius;
}

// Goes straight away from the given point: at (3, 0, 0), fleeing (1, 0, 0) by 10 leads to (13, 0,
// 0).
Vec3 AIBugChariot::ScurryGoal(const Vec3& position, const Vec3& from, float distance) {
    Vec3 goal = position + Vec3Normalize(position - from) * distance;
    // A threat higher up makes the direction slope downwards, which could put the goal below
    // height zero.
    if (goal.y < 0.0f) goal.y = 0.0f;
    return goal;
}

AvoidanceVolume* AIBugChariot::GetAvoidanceVolume(int index) const {
    // Other indices give null, and so do these two until BuildCollidables has made the volumes and
    // again after death.
    return index == 0 || index == 1 ? m_pAvoidance[index].get() : nullptr;
}

// ---- Life ---------------------------------------------------------------------------------------

void AIBugChariot::SetLocalBox(AIBugChariot& bug) {
    AABoundingBox box;
    box.Set({-0.6f, 0, -1.0f}, {0.6f, 0.5f, 0.6f});
    bug.SetModelBox(box);
}

AIBugChariot::AIBugChariot() {
    Init();
    SetUpKindModels(kModelName, kDeadModelName, kRocketTargetsName);
    SetLocalBox(*this);
    AddClassUser();
    SetOwner(this);
    SetMode(AIMODE_STILL);
}

AIBugChariot::~AIBugChariot() {
    // The volumes were made with a pointer to this bug, so they go first, while the bug is still
    // whole.
    for (auto& volume : m_pAvoidance) volume.reset();
    StopDeathSound();
    RemoveClassUser();
}

void AIBugChariot::FreeClassData() {
    AIBug::FreeClassData();
    // Makes the next living bug that builds its collidables read the capsule from the tuning
    // again.
    ChariotData().capsuleRadius = -1.0f;
}

// The copy is built by the ordinary constructor, so it counts as a class user of its own, matched
// by its own destructor. The caller receives the new object.
AIEntity* AIBugChariot::Clone() {
    auto* copy = new AIBugChariot;
    CopyStateTo(copy);
    return copy;
}

// ---- Properties -----------------------------------------------------------------------------------

void AIBugChariot::DeclareVariables() {
    AIBugWalker::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    GetVariableSet()->Add(group);
    AIThreeStateMatrix::DeclareQuickSave(group);
    DeclareAnimQuickSave(group, -1.0f, -1.0f);
    group->Add(new PQVariableSetVector3(kMillingCentre));
    group->SetLocked(kVariableValueLocked);
}

void AIBugChariot::ReadVariables() {
    AIBugWalker::ReadVariables();
    // Only a bug without a model is given the live one, so a model it already wears is not
    // replaced.
    if (!GetModel()) WearModel(ChariotData().model.Get());
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    SetLocalBox(*this);
    UpdateBounds();
    // The saved keys and animation are taken up only while a quick save is being read; in other
    // phases the bug keeps the state it has.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && !IsDummy())
        ReadQuickSave(FindMember<PQVariableSet>(set, kQuickSaveGroup));
}

void AIBugChariot::WriteVariables() {
    AIBugWalker::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && !IsDummy())
        WriteQuickSave(FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup));
}

void AIBugChariot::WriteQuickSave(PQVariableSet* group) {
    if (!group) return;
    // Opened for the writes below and locked again at the end. The early return above comes before
    // the unlocking, so no path leaves the group open.
    group->SetLocked(0);
    AIThreeStateMatrix::WriteQuickSave(group);
    WriteMoveQuickSave(group);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kMillingCentre))
        v->SetValue(m_millingCentre);
    group->SetLocked(kVariableValueLocked);
}

void AIBugChariot::ReadQuickSave(PQVariableSet* group) {
    if (!group) return;
    AIThreeStateMatrix::ReadQuickSave(group);
    ReadMoveQuickSave(group);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kMillingCentre))
        m_millingCentre = v->GetValue();
}

// ---- The world object -------------------------------------------------------------------------

void AIBugChariot::UpdateBounds() {
    const bool live = WearsLiveModel();
    if (!PoseForBounds(EntityFrameCounters::CHARIOT_BUGS, live ? GetAnimSet(ANIM_STATIC_IDLE) : nullptr)) return;
    Vec3 c;
    const bool body = live && SlotCentre(kChildBody, c);
    FitWorldBox(body ? &c : nullptr, {1.0f, 0.5f, 0.8f}, {1.0f, 0.5f, 1.0f});
}

void AIBugChariot::BuildCollidables() {
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        collision.SetCollidable(level, COLLIDABLE_BONEBOXES, 0.6f);
    collision.SetAutoRanges();
    // What a dead bug keeps: only bullets meet it. The branch below replaces these flags with the
    // wider set for a living one.
    collision.SetFlags(COLTYPE_BULLET);
    if (GetMode() < AIMODE_DYING) {
        collision.SetFlags(COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_PLAYER | COLTYPE_EFENCE);
        ChariotClassData& data = ChariotData();
        AddKindChildPoints();
        // The first living bug reads the tuning for the whole class and later ones share the
        // result, so a changed capsule tuning takes effect only after FreeClassData. The
        // comparison stays clear of testing a float for equality with -1.
        if (data.capsuleRadius < -0.999f) {
            data.capsuleRadius = airules::Tuning(TUNE_CAPSULE_RADIUS);
            data.capsuleOffset = {airules::Tuning(TUNE_CAPSULE_X), airules::Tuning(TUNE_CAPSULE_Y),
                                  airules::Tuning(TUNE_CAPSULE_Z)};
        }
        AIMovementPlanner& planner = GetPlanner();
        planner.SetMaxGradient(airules::Tuning(TUNE_MAX_GRADIENT) * kDegrees);
        planner.SetAvoidanceRadius(data.capsuleRadius);
        planner.SetCapsuleOffset(data.capsuleOffset);
        planner.SetIgnoreRadius(airules::Tuning(TUNE_CAPSULE_IGNORE));
        planner.SetBaseSize(airules::Tuning(TUNE_BASE_X), airules::Tuning(TUNE_BASE_Y),
                            airules::Tuning(TUNE_BASE_Z));
        // Speeds 0 and 1 each have a step length, a time and a turning limit. The time given here
        // for speed 1 is replaced in PlannedStep by one taken from the walking clip.
        planner.SetSpeedData(0, airules::Tuning(TUNE_SPEED0_STEP),
                             double(airules::Tuning(TUNE_SPEED0_TIME)),
                             airules::Tuning(TUNE_SPEED0_TURN) * kDegrees);
        planner.SetSpeedData(1, airules::Tuning(TUNE_SPEED1_STEP),
                             double(airules::Tuning(TUNE_SPEED1_TIME)),
                             airules::Tuning(TUNE_SPEED1_TURN) * kDegrees);
        for (auto& volume : m_pAvoidance) {
            // Building again keeps the existing volumes and only refreshes their radius, so
            // pointers handed out by GetAvoidanceVolume stay valid.
            if (!volume) volume = std::make_unique<AvoidanceVolume>(this);
            volume->SetRadius(data.capsuleRadius);
        }
    }
    // Runs for living and dead alike: each build moves the centre of the milling to where the bug
    // now stands.
    m_millingCentre = GetPosition();
}

// The keys are tied to the carrier before it moves, so that OnMoverPostMove can take the bug along
// by the same movement. The crush test comes after that, with both in their new places.
void AIBugChariot::OnMoverPreMove(WorldObject* carrier) {
    AttachKeysToObject(carrier, 0.25f);
}

void AIBugChariot::OnMoverPostMove(WorldObject* carrier) {
    FollowAttachedObject(carrier);
    CrushTest(carrier);
}

// ---- Damage --------------------------------------------------------------------------------------

void AIBugChariot::ApplyDamage(DamageInfo& info) {
    HitRule rule;
    // This field takes the number of the tuning entry, while the ones below take values already
    // looked up.
    rule.strengthBase = TUNE_STRENGTH;
    rule.nonPlayerFactor = airules::Tuning(TUNE_NON_PLAYER_FACTOR);
    rule.burnAbove = airules::Tuning(TUNE_RESISTANCE_THRESHOLD);
    rule.electricityOnlyInPlay = true;
    // A hit that TakeHit turns down has no further effect, neither a push on the ragdoll nor
    // visible damage.
    if (!TakeHit(info, rule)) return;
    if (RagDoll* ragDoll = GetRagDoll()) ragDoll->ApplyBlast(info);
    if (ResourceObjectSFXChariot* effects = ResourceObjectSFXChariot::GetInstance())
        ShowDamage(effects->GetMaterial(), info);
}

void AIBugChariot::StartGib(float force) {
    // Copied before the dead model is put on, so the ragdoll gets the box of the bug as it was
    // when hit.
    const AABoundingBox box = GetWorldBox();
    WearModel(ChariotData().deadModel.Get());
    StartRagDollPose(&AIBugChariot::PoseAt, box, 0.0f, force);
    FinishDying();
}

// A plain function of the shape StartRagDollPose asks for. The cast holds because this class
// passes it only for its own bugs. The pose comes from the keys, which must therefore still
// describe the last move.
Matrix44 AIBugChariot::PoseAt(const AIBug& bug, double time) {
    Matrix44 pose;
    static_cast<const AIBugChariot&>(bug).Evaluate(pose, time);
    return pose;
}

void AIBugChariot::StartDying() {
    // The box and matrix are taken while the live model is still worn; both are needed after the
    // change below.
    const AABoundingBox box = GetWorldBox();
    const Matrix44 here = GetMatrix();
    WearModel(ChariotData().deadModel.Get());
    m_AnimType = ANIM_RAGDOLL;
    const double now = StateMatrixGameTime();
    // Brings the clips up to this moment and applies them to the dead model, so that the ragdoll
    // starts from the pose the bug died in. The part matrices are marked stale first, so that old
    // ones are not reused.
    GetAnimationBlendSet().Advance(now);
    GetRenderInstance()->MarkPartMatricesStale();
    GetAnimationBlendSet().Animate(*GetRenderInstance());
    SetMatrix(here);
    SetDensity(5.0f);
    StartRagDollPose(&AIBugChariot::PoseAt, box, 0.1f, 1.0f);
    AABoundingBox kept = box;
    // Without the effects resource the bug dies the same way, only without blast and sound.
    if (ResourceObjectSFXChariot* effects = ResourceObjectSFXChariot::GetInstance()) {
        ShowDeathBlast(effects->GetMaterial(), box);
        PlayDeathSound(effects->GetSoundDeath(), kept.GetCentre());
    }
    FinishDying();
}

void AIBugChariot::FinishDying() {
    FinishDeath();
    // Several paths lead here: StartDying, StartGib and Process. Resetting an empty pointer does
    // nothing, so a second call does no harm to the volumes, and PlaceAvoidance skips the missing
    // ones.
    for (auto& volume : m_pAvoidance) volume.reset();
}

// ---- The entity ------------------------------------------------------------------------------------

Matrix44 AIBugChariot::GetViewMatrix(bool chase) const {
    Matrix44 view = GetMatrix();
    const Vec3 position = Row(view, 3);
    const Vec3 up = Row(view, 1);
    const Vec3 forward = Row(view, 2);
    // The offsets follow the bug's own axes, so the camera tilts with it on a slope: 4 up and 4
    // back for the chase view, otherwise 2 up and 2 forward.
    MatrixSetTranslation(view, chase ? position + up * 4.0f - forward * 4.0f : position + up * 2.0f + forward * 2.0f);
    return view;
}

bool AIBugChariot::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGCHARIOT || AIBugWalker::IsA(type);
}

// For a later time, the box centre is expressed in the present frame and carried through the pose
// the keys give for that time. A bug that will have moved 3 units without turning has its point 3
// units farther on.
Vec3 AIBugChariot::GetTargetPoint(float time) {
    AABoundingBox box = GetWorldBox();
    const Vec3 centre = box.GetCentre();
    if (time <= 0.0f) return centre;
    Vec3 local;
    InverseTransformPoint(centre, GetMatrix(), local);
    Matrix44 ahead;
    Evaluate(ahead, StateMatrixGameTime() + double(time));
    Vec3 point;
    TransformPoint(local, ahead, point);
    return point;
}

float AIBugChariot::GetSightRangeFactor() {
    return airules::Tuning(TUNE_SIGHT_FACTOR);
}

// ---- Frames and decisions -----------------------------------------------------------------------

void AIBugChariot::StartInPlay() {
    AIBugWalker::StartInPlay();
    const Matrix44 here = GroundedMatrix();
    SetMatrix(here);
    const double now = StateMatrixGameTime();
    const float length = PickStartLength(ANIM_STATIC_IDLE, kMissingHold);
    SetKey(0, now, here, false);
    SetKey(1, now + double(length), here, false);
    // The third key holds the same pose one second later, so that the second avoidance volume also
    // has a stretch of time to cover.
    SetKey(2, now + double(length) + 1.0, here, false);
    if (IsActive()) Decide();
}

void AIBugChariot::Process() {
    ++EntityFrameCounters::Get().processed[EntityFrameCounters::CHARIOT_BUGS];
    if (StateMatrixGameTime() > GetKeyTime(1)) {
        if (GetMode() == AIMODE_DYING) {
            FinishDying();
            return;
        }
        Decide();
    }
    switch (GetMode()) {
        case AIMODE_STILL:
        case AIMODE_FIGHTING:
            ApplyAtGameTime();
            break;
        case AIMODE_MOVING: {
            ApplyAtGameTime();
            const Vec3 here = GetPosition();
            PassWaypoints(&here);
            break;
        }
        case AIMODE_DYING:
            // The ragdoll now moves the parts and the keys no longer apply, so only the box has to
            // be fitted again.
            UpdateBounds();
            break;
        default:
            break;
    }
}

void AIBugChariot::Decide() {
    if (StateMatrixGameTime() > GetKeyTime(1)) {
        // The next move starts its animation time where the last one ended.
        m_AIAnimTime_0_ = m_AIAnimTime_1_;
        ShiftKeys();
    }
    if (IsAlive() && GetAlertState() < AIALERT_IGNORE) {
        // Must come before the switch, since it can change the mode that the switch reads.
        UpdateTarget();
        FollowGroupDesires();
    }
    switch (GetMode()) {
        case AIMODE_STILL:
            MillOrIdle();
            break;
        case AIMODE_MOVING:
            Move();
            break;
        case AIMODE_FIGHTING:
            Scurry();
            break;
        case AIMODE_DYING:
            StartDying();
            break;
        default:
            break;
    }
    PlaceAvoidance();
}

// Volume 0 covers the step from key 0 to key 1 and volume 1 the one foreseen after it, from key 1
// to key 2.
void AIBugChariot::PlaceAvoidance() {
    const Vec3& offset = ChariotData().capsuleOffset;
    for (int i = 0; i < 2; ++i)
        if (m_pAvoidance[i])
            m_pAvoidance[i]->SetPathFromMatrices(offset, GetKeyMatrix(i), GetKeyTime(i), GetKeyMatrix(i + 1),
                                                 GetKeyTime(i + 1));
}

void AIBugChariot::UpdateTarget() {
    // The old target is dropped before each search, so the bug keeps one only as long as it goes
    // on finding it.
    SetTarget(nullptr, true);
    AIEntity* found = nullptr;
    if (GetAlertState() == AIALERT_IDLE)
        found = FindTarget(airules::Tuning(TUNE_IDLE_RANGE_MIN),
                           airules::Tuning(TUNE_IDLE_RANGE_MAX), airules::Tuning(TUNE_IDLE_CHANCE),
                           int32_t(airules::Tuning(TUNE_IDLE_CONE)), true);
    else if (GetAlertState() != AIALERT_IGNORE)
        found = FindTarget(
            airules::Tuning(TUNE_ALERT_RANGE_MIN), airules::Tuning(TUNE_ALERT_RANGE_MAX),
            airules::Tuning(TUNE_ALERT_CHANCE), int32_t(airules::Tuning(TUNE_ALERT_CONE)), true);
    SetTarget(found, found != nullptr);
    AIEntity* target = GetTarget();
    if (!target) {
        // Move is then chosen in the same decision, unless the group's wishes change the mode.
        // With no target it falls back to standing still.
        if (GetMode() == AIMODE_FIGHTING) SetMode(AIMODE_MOVING);
        return;
    }
    // A target close by wakes the whole group at once. One farther off raises the alert by a
    // single stage per decision: from idle to alert, and from alert to attack next time.
    if (Vec3LengthSq(target->GetPosition() - GetPosition()) < kWakeRangeSq) {
        WakeGroup();
    } else if (GetAlertState() == AIALERT_IDLE) {
        SetAlertState(AIALERT_ALERT);
        OnAlertChanged(AIALERT_ALERT);
    } else if (GetAlertState() == AIALERT_ALERT) {
        SetAlertState(AIALERT_ATTACK);
        SetMode(AIMODE_STILL);
    }
}

void AIBugChariot::MillOrIdle() {
    // The tuning is a percentage: at 40, random draws below 0.4 mill and the others idle.
    if (RandomUnitR250() * 100.0f < airules::Tuning(TUNE_MILLING_CHANCE))
        Mill();
    else
        StartIdle();
}

void AIBugChariot::StartIdle() {
    // Starts from the present time and pose rather than from the shifted key 0, so the bug rests
    // exactly where it stands.
    const double now = StateMatrixGameTime();
    const Matrix44 here = GetMatrix();
    float length = kMissingHold;
    AIAnimation* idle = PickVariant(GetAnimSet(ANIM_STATIC_IDLE), VARIANT_UNIT, length);
    SetKey(0, now, here, false);
    SetKey(1, now + double(length), here, false);
    SetKey(2, now + double(length) + 1.0, here, false);
    // The keys are already set by now, so without a clip the bug simply holds its place until the
    // next decision.
    if (!idle) return;
    m_pAnim = idle;
    m_AnimType = ANIM_STATIC_IDLE;
    PlayMove(GetKeyTime(0), GetKeyTime(1));
}

// Plans one step towards the goal and starts it. Returns the planner's answer on whether the goal
// was reached, which Move uses to go on to the next waypoint; without a walking clip the bug idles
// and the answer is false.
bool AIBugChariot::PlannedStep(const Vec3& goal, bool alongPath) {
    float length = 0.0f;
    AIAnimation* walk = PickVariant(GetAnimSet(ANIM_MOVING), VARIANT_UNIT, length);
    if (!walk) {
        StartIdle();
        return false;
    }
    m_pAnim = walk;
    m_AnimType = ANIM_MOVING;
    AIMovementPlanner& planner = GetPlanner();
    // Ties the time of a step at speed 1 to the clip, varied by a quarter either way: 0.8 seconds
    // become 0.6 to 1.0. It has to be set before planning and before the chosen speed's time is
    // read back.
    planner.SetStepTime(1, double(length * (0.75f + 0.5f * RandomUnitR250())));
    const double t0 = GetKeyTime(0);
    // Both keys go to the planner as the shift left them, so this must happen before key 1 is
    // overwritten below.
    const bool reached = alongPath ? planner.PlanAlongPath(GetKeyMatrix(0), GetKeyMatrix(1), t0, goal)
                                  : planner.PlanStep(GetKeyMatrix(0), GetKeyMatrix(1), t0, goal);
    double d = planner.GetStepTime(planner.GetChosenSpeed());
    // A step of no time would be decided again every frame.
    if (!(d > 0.0)) d = double(kMissingHold);
    SetKey(1, t0 + d, planner.GetStepMatrix(), true);
    // The foreseen second step takes as long as the first: with a start at 10 and d = 0.8, the
    // keys lie at 10.8 and 11.6.
    SetKey(2, t0 + 2.0 * d, planner.GetSecondStepMatrix(), false);
    PlayMove(t0, t0 + d);
    return reached;
}

void AIBugChariot::Mill() {
    const Matrix44& base = GetKeyMatrix(0);
    Vec3 local;
    // The scatter is added in the bug's own frame, so the goals lie in the plane it stands on. A
    // radius of 5 shifts x and z by -5 to 5 each, around a centre that stays put, so milling
    // doesn't wander off.
    InverseTransformPoint(m_millingCentre, base, local);
    const float radius = airules::Tuning(TUNE_MILLING_RADIUS);
    local.x += (1.0f - 2.0f * RandomUnitR250()) * radius;
    local.z += (1.0f - 2.0f * RandomUnitR250()) * radius;
    Vec3 goal;
    TransformPoint(local, base, goal);
    PlannedStep(goal, false);
}

void AIBugChariot::Move() {
    const bool ignoring = GetAlertState() == AIALERT_IGNORE;
    // Walking goes on for a target while the bug isn't ignoring things, or for a waypoint while it
    // is. In other cases it stops and idles.
    if (!((GetTarget() && !ignoring) || (ignoring && GetNextWaypoint()))) {
        SetMode(AIMODE_STILL);
        StartIdle();
        return;
    }
    const bool stick = GetStickToWaypoints();
    // The steer point is asked for with one and a half tuned steps: a step of 2 gives 3.
    const Vec3 goal = GetWaypointSteerPoint(airules::Tuning(TUNE_SPEED1_STEP) * 1.5f, stick);
    if (PlannedStep(goal, stick)) AdvanceWaypoint();
}

void AIBugChariot::Scurry() {
    AIEntity* target = GetTarget();
    if (!target) {
        SetMode(AIMODE_STILL);
        MillOrIdle();
        return;
    }
    const Vec3 here = GetPosition();
    // Aims away from where the target is expected half a second ahead. Each decision works out a
    // new goal, so whether this one was reached doesn't matter.
    PlannedStep(
        ScurryGoal(here, target->GetTargetPoint(0.5f), airules::Tuning(TUNE_SCURRY_DISTANCE)),
        false);
    // A step that got somewhere takes the milling centre along.
    const Vec3 stepped = Row(GetPlanner().GetStepMatrix(), 3);
    // Later milling then happens where the flight ended instead of drawing the bug back. The limit
    // is a squared length, so steps shorter than 0.001 leave the centre alone.
    if (Vec3LengthSq(stepped - Row(GetKeyMatrix(0), 3)) > 1e-6f) m_millingCentre = stepped;
}
