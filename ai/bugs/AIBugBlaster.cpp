/*
 * Gives the blaster its shared class data, saved properties, bounds, collision set-up, damage
 * response and death. One data block, made on first use, holds the models, animation sets and jump
 * values for the whole class, while each bug owns its planner and avoidance volume. Construction
 * puts on the live model, reading the variables restores saved state, and the collision set-up
 * then hands the tuning values to the planner. Death swaps in the dead model, starts the ragdoll
 * from the last pose and drops the avoidance volume, after which the collision set-up takes a
 * shorter path.
 */
#include "ai/bugs/AIBugBlaster.h"

#include <iterator>

#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIJumpPlanner.h"
#include "ai/AIRules.h"
#include "ai/AvoidanceVolume.h"
#include "ai/bugs/BugKindData.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EntityFrameCounters.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/ResourceObjectRocketTarget.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"

PQ_REGISTER_BUILDER(AIBugBlaster, 0);

namespace {

const char* const kUseExtraJump = "UseExtraJump";
// The order must match eAnim, since callers ask by index: ANIM_SPIT_HOP is 4 and so means
// "FightingBigHopSpit". A surplus name fails to compile, but a forgotten one leaves a null pointer
// at the end without any error.
const char* const kBlasterAnimNames[AIBugBlaster::ANIM_COUNT] = {
    "StaticIdle",         "StaticAlertQTurnLeft",       "StaticAlertQTurnRight",
    "StaticAttackLeg",    "FightingBigHopSpit",         "MovingAttackBigHopForward",
    "MovingAlertSmallHopForward", "Defend",             "Dying"};
// The order is fixed by kChildMouth and kChildLegs: the first name is the mouth, the other two are
// the striking legs.
const char* const kChildNames[] = {"Object13_Child", "Object17_Child", "Object21_Child"};

// Quick-save member names, in their order after the animation members.
const char* const kLaunchPos = "m_projectileLaunchPos";
const char* const kReqLaunch = "m_reqLaunchProjectile";
const char* const kNextStrike = "m_nextStrikeTime";
const char* const kBlasterFightStrike = "m_bFightStrike";
const char* const kLaunchToggle = "m_launchToggle";
const char* const kCanIncrease = "m_canIncreaseAccuracy";
const char* const kUpright = "m_bUprightMatrix";

// Every set is the live model's, the dying hop too.
struct BlasterClassData : BugKindData {
    BlasterClassData()
        : BugKindData({std::begin(kBlasterAnimNames), std::end(kBlasterAnimNames)}, AIBugBlaster::ANIM_COUNT,
                      {std::begin(kChildNames), std::end(kChildNames)}) {}
    // Shared by the whole class and refilled by BuildCollidables whenever a bug that is not dying
    // is set up; until then the defaults of JumpTuning stand.
    AIBugBlaster::JumpTuning jump;
};

// Building the data at the first call, not at program start, keeps it free of the initialisation
// order of other files' globals.
BlasterClassData& BlasterData() {
    // Never destroyed: the references outlive every bug, and the program's end lets them go.
    static BlasterClassData* data = new BlasterClassData;
    return *data;
}

}  // namespace

const char* AIBugBlaster::GetAnimName(int anim) {
    return BlasterData().AnimName(anim);
}

ResourceObjectAnimationSet* AIBugBlaster::GetAnimSet(int anim) {
    return BlasterData().AnimSet(anim);
}

BugKindData* AIBugBlaster::GetKindData() const {
    return &BlasterData();
}

const AIBugBlaster::JumpTuning& AIBugBlaster::GetJumpTuning() {
    return BlasterData().jump;
}

int AIBugBlaster::GetClassUserCount() {
    return BlasterData().users;
}

uint64_t AIBugBlaster::GetKillCount() {
    return BlasterData().kills;
}

// ---- Life ---------------------------------------------------------------------------------------

void AIBugBlaster::SetLocalBox(AIBugBlaster& bug) {
    AABoundingBox box;
    box.Set({-0.5f, 0, -0.5f}, {0.5f, 0.75f, 0.5f});
    bug.SetModelBox(box);
}

// The planner is made before the body runs, because SetUseExtraJump and BuildCollidables
// dereference it without a check.
AIBugBlaster::AIBugBlaster() : m_pPlanner(std::make_unique<AIJumpPlanner>()) {
    Init();
    SetUpKindModels(kModelName, kDeadModelName, kRocketTargetsName);
    SetLocalBox(*this);
    AddClassUser();
    SetOwner(this);
}

AIBugBlaster::~AIBugBlaster() {
    // Both helpers go while the bug is still whole. Left to the members' own destruction they
    // would outlast the body of this destructor, including RemoveClassUser, and would go in the
    // opposite order.
    m_pAvoidance.reset();
    m_pPlanner.reset();
    StopDeathSound();
    RemoveClassUser();
}

// The copy gets its own planner from the constructor, so the two bugs share no planning state. The
// extra-jump flag is set on the member alone here; BuildCollidables passes it on to the copy's
// planner.
AIEntity* AIBugBlaster::Clone() {
    auto* copy = new AIBugBlaster;
    CopyStateTo(copy);
    copy->SetModelBox(GetModelBox());
    copy->m_UseExtraJump = m_UseExtraJump;
    return copy;
}

// The flag lives in two places: the member is what gets saved and cloned, the planner's copy is
// what planning uses. Changing one at run time without the other would make them disagree until
// the next BuildCollidables.
void AIBugBlaster::SetUseExtraJump(bool use) {
    m_UseExtraJump = use;
    *m_pPlanner->GetUseExtraHeights() = use;
}

// ---- Properties -----------------------------------------------------------------------------------

void AIBugBlaster::DeclareVariables() {
    AIBug::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kUseExtraJump, m_UseExtraJump));
    // Members are found again by name in WriteQuickSave and ReadQuickSave, so a new saved value
    // needs an entry in all three methods. The group is locked once it is complete.
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set->Add(group);
    AITwoStateMatrix::DeclareQuickSave(group);
    DeclareAnimQuickSave(group, -1.0f, -1.0f);
    group->Add(new PQVariableSetVector3(kLaunchPos));
    group->Add(new PQVariableBool(kReqLaunch));
    group->Add(new PQVariableTemplate<double>(kNextStrike, 0.0));
    group->Add(new PQVariableBool(kBlasterFightStrike));
    // Starts as true, like the member's own initial value; the upright flag below does the same.
    group->Add(new PQVariableBool(kLaunchToggle, true));
    group->Add(new PQVariableBool(kCanIncrease));
    group->Add(new PQVariableBool(kUpright, true));
    m_Targetting.DeclareQuickSave(group);
    group->SetLocked(kVariableValueLocked);
}

void AIBugBlaster::ReadVariables() {
    AIBug::ReadVariables();
    if (!GetModel()) WearModel(BlasterData().model.Get());
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Goes through the setter so that the planner hears of the loaded value too. A set without
    // this member leaves the flag as it is.
    if (auto* use = FindMember<PQVariableBool>(set, kUseExtraJump)) SetUseExtraJump(use->Get());
    SetLocalBox(*this);
    UpdateBounds();
    // Run-time state is restored in the quick-save phase alone; an ordinary load leaves the group
    // unread, and dummies skip it in every phase.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && !IsDummy())
        ReadQuickSave(FindMember<PQVariableSet>(set, kQuickSaveGroup));
}

void AIBugBlaster::WriteVariables() {
    AIBug::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* use = FindMember<PQVariableBool>(set, kUseExtraJump)) use->SetValue(m_UseExtraJump);
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && !IsDummy())
        WriteQuickSave(FindMember<PQVariableSet>(set, kQuickSaveGroup));
}

void AIBugBlaster::WriteQuickSave(PQVariableSet* group) {
    if (!group) return;
    // The lock is lifted for the writing and put back at the end, so an early return added in
    // between would leave the group unlocked.
    group->SetLocked(0);
    AITwoStateMatrix::WriteQuickSave(group);
    WriteMoveQuickSave(group);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kLaunchPos))
        v->SetValue(m_projectileLaunchPos);
    if (auto* v = FindMember<PQVariableBool>(group, kReqLaunch)) v->SetValue(m_reqLaunchProjectile);
    if (auto* v = FindMember<PQVariableTemplate<double>>(group, kNextStrike))
        v->SetValue(m_nextStrikeTime);
    if (auto* v = FindMember<PQVariableBool>(group, kBlasterFightStrike)) v->SetValue(m_bFightStrike);
    if (auto* v = FindMember<PQVariableBool>(group, kLaunchToggle)) v->SetValue(m_launchToggle);
    if (auto* v = FindMember<PQVariableBool>(group, kCanIncrease))
        v->SetValue(m_canIncreaseAccuracy);
    if (auto* v = FindMember<PQVariableBool>(group, kUpright)) v->SetValue(m_bUprightMatrix);
    m_Targetting.WriteQuickSave(group);
    group->SetLocked(kVariableValueLocked);
}

// Each value is looked up separately, so a member absent from the group keeps its present value
// instead of being reset.
void AIBugBlaster::ReadQuickSave(PQVariableSet* group) {
    if (!group) return;
    AITwoStateMatrix::ReadQuickSave(group);
    ReadMoveQuickSave(group);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kLaunchPos))
        m_projectileLaunchPos = v->GetValue();
    if (auto* v = FindMember<PQVariableBool>(group, kReqLaunch)) m_reqLaunchProjectile = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<double>>(group, kNextStrike))
        m_nextStrikeTime = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kBlasterFightStrike)) m_bFightStrike = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kLaunchToggle)) m_launchToggle = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kCanIncrease)) m_canIncreaseAccuracy = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kUpright)) m_bUprightMatrix = v->Get();
    m_Targetting.ReadQuickSave(group);
}

// ---- The world object -------------------------------------------------------------------------

void AIBugBlaster::UpdateBounds() {
    // The idle set belongs to the live model, so a bug wearing the dead one passes null. When no
    // pose is made, the old bounds stay.
    if (!PoseForBounds(EntityFrameCounters::BLASTER_BUGS, WearsLiveModel() ? GetAnimSet(ANIM_STATIC_IDLE) : nullptr))
        return;
    // A model without the body keeps the box around its parts.
    Vec3 centre;
    const bool body = PartCentre(kBodyComponent, centre);
    FitWorldBox(body ? &centre : nullptr, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f});
}

void AIBugBlaster::BuildCollidables() {
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        collision.SetCollidable(level, COLLIDABLE_BONEBOXES, 0.6f);
    collision.SetAutoRanges();
    collision.SetFlags(COLTYPE_BULLET);
    // Relies on the mode order: dying and every later mode count as dead. Such a bug keeps the
    // bullet flag alone and returns before any planner or avoidance volume is set up, so the
    // volume dropped by FinishDying is not made again.
    if (GetMode() >= AIMODE_DYING) {
        const double now = StateMatrixGameTime();
        CreateGlowControllers(now - 1.0, now, 0.0f, 1.0f, 0.0f, 1.0f);
        return;
    }
    collision.SetFlags(COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_EFENCE);
    AddKindChildPoints();

    JumpTuning& jump = BlasterData().jump;
    jump.gridLengthMin = airules::Tuning(TUNE_GRID_LENGTH_MIN);
    jump.gridLengthMax = airules::Tuning(TUNE_GRID_LENGTH_MAX);
    jump.jumpMin = airules::Tuning(TUNE_JUMP_MIN);
    jump.jumpMax = airules::Tuning(TUNE_JUMP_MAX);
    jump.extraJumpMax = airules::Tuning(TUNE_EXTRA_JUMP_MAX);
    jump.capsuleRadius = airules::Tuning(TUNE_CAPSULE_RADIUS);
    jump.capsuleOffset = {airules::Tuning(TUNE_CAPSULE_X), airules::Tuning(TUNE_CAPSULE_Y),
                          airules::Tuning(TUNE_CAPSULE_Z)};

    AIJumpPlanner& planner = *m_pPlanner;
    planner.SetOwner(this);
    planner.SetGrid(jump.gridLengthMin, jump.gridLengthMax, airules::Tuning(TUNE_GRID_WIDTH),
                    airules::Tuning(TUNE_RESOLUTION_X), airules::Tuning(TUNE_RESOLUTION_Z));
    planner.SetJumpHeights(jump.jumpMin, jump.jumpMax, airules::Tuning(TUNE_JUMP_RESOLUTION));
    planner.SetExtraJumpHeights(jump.extraJumpMax, airules::Tuning(TUNE_EXTRA_JUMP_RESOLUTION));
    *planner.GetUseExtraHeights() = m_UseExtraJump;
    planner.SetCapsuleOffset(jump.capsuleOffset);
    planner.SetAvoidanceRadius(jump.capsuleRadius);
    planner.SetIgnoreRadius(airules::Tuning(TUNE_CAPSULE_IGNORE));
    planner.SetBaseSize(airules::Tuning(TUNE_BASE_X), airules::Tuning(TUNE_BASE_Y),
                        airules::Tuning(TUNE_BASE_Z));
    // Tuning gives the gradient in degrees and the planner takes radians: 30 becomes about 0.524.
    planner.SetMaxGradient(airules::Tuning(TUNE_MAX_GRADIENT) * kDegrees);

    // A repeated set-up keeps the existing volume and refreshes its radius, the same one given to
    // the planner above.
    if (!m_pAvoidance) m_pAvoidance = std::make_unique<AvoidanceVolume>(this);
    m_pAvoidance->SetRadius(jump.capsuleRadius);
    // The table is built once: a second activation would append a second one after it.
    if (m_Targetting.GetTableSize() == 0)
        m_Targetting.Setup(airules::Tuning(TUNE_MIN_VARIANCE), airules::Tuning(TUNE_MAX_VARIANCE),
                           int32_t(airules::Tuning(TUNE_INTERVALS)));
}

void AIBugBlaster::OnMoverPreMove(WorldObject* carrier) {
    AttachKeysToObject(carrier, 0.25f);
}

void AIBugBlaster::OnMoverPostMove(WorldObject* carrier) {
    FollowAttachedObject(carrier);
    // Tested after the follow, so that the bug is judged where the carrier has taken it.
    CrushTest(carrier);
}

// ---- Damage --------------------------------------------------------------------------------------

void AIBugBlaster::ApplyDamage(DamageInfo& info) {
    HitRule rule;
    // This is the index of the first of nine strength values, 700 to 708, not a value itself; the
    // two fields below hold values already looked up.
    rule.strengthBase = TUNE_STRENGTH;
    rule.nonPlayerFactor = airules::Tuning(TUNE_NON_PLAYER_FACTOR);
    rule.burnAbove = airules::Tuning(TUNE_RESISTANCE_THRESHOLD);
    if (!TakeHit(info, rule)) return;
    if (ResourceObjectSFXBlaster* effects = ResourceObjectSFXBlaster::GetInstance())
        ShowDamage(effects->GetMaterial(), info);
}

// Unlike StartDying, this keeps the model and passes on the caller's force with the current box.
void AIBugBlaster::StartGib(float force) {
    StartRagDollPose(&AIBugBlaster::PoseAt, GetWorldBox(), 0.0f, force);
}

Matrix44 AIBugBlaster::PoseAt(const AIBug& bug, double time) {
    Matrix44 pose;
    // The cast holds because this class passes the function along with its own bugs; handing it to
    // another kind of bug would be undefined behaviour.
    static_cast<const AIBugBlaster&>(bug).Evaluate(pose, time);
    return pose;
}

void AIBugBlaster::StartDying() {
    // Box and matrix are taken before the model swap, so the ragdoll, the sound and the restored
    // matrix all use the place where the live bug stood.
    const AABoundingBox box = GetWorldBox();
    const Matrix44 here = GetMatrix();
    WearModel(BlasterData().deadModel.Get());
    const double now = StateMatrixGameTime();
    GetAnimationBlendSet().Advance(now);
    // The swapped model needs its parts posed for the present time before the ragdoll starts;
    // marking the matrices stale first keeps old ones from being reused.
    GetRenderInstance()->MarkPartMatricesStale();
    GetAnimationBlendSet().Animate(*GetRenderInstance());
    SetMatrix(here);
    SetDensity(5.0f);
    StartRagDollPose(&AIBugBlaster::PoseAt, box, 0.1f, 3.0f);
    CreateGlowControllers(now + 1.0, now + 5.0, 0.4f, 1.0f, 0.0f, 1.0f);
    AABoundingBox kept = box;
    if (ResourceObjectSFXBlaster* effects = ResourceObjectSFXBlaster::GetInstance())
        PlayDeathSound(effects->GetSoundDeath(), kept.GetCentre());
    FinishDying();
}

void AIBugBlaster::FinishDying() {
    FinishDeath();
    m_pAvoidance.reset();
}

// ---- The entity ------------------------------------------------------------------------------------

Matrix44 AIBugBlaster::GetViewMatrix(bool chase) const {
    Matrix44 view = GetMatrix();
    AABoundingBox box = GetWorldBox();
    Vec3 eye = box.GetCentre();
    // Rotation comes from the bug's matrix, but the eye sits above the box centre: with the centre
    // at height 1.0 it is at 1.5 for the chase view and 1.6 otherwise.
    eye.y += chase ? 0.5f : 0.6f;
    MatrixSetTranslation(view, eye);
    return view;
}

bool AIBugBlaster::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGBLASTER || AIBug::IsA(type);
}

Vec3 AIBugBlaster::GetTargetPoint(float fraction) {
    // The sign of the fraction alone matters: 0.1 and 1.0 give the same landing point. The model
    // box centre is (0, 0.375, 0), so an unrotated key 1 at (10, 2, 5) gives (10, 2.375, 5).
    if (fraction > 0.0f) {
        AABoundingBox local = GetModelBox();
        Vec3 point;
        TransformPoint(local.GetCentre(), GetKeyMatrix(1), point);
        return point;
    }
    Vec3 centre;
    // Uses the same body part as UpdateBounds; a model without it falls back to the centre of the
    // world box.
    if (PartCentre(kBodyComponent, centre)) return centre;
    AABoundingBox box = GetWorldBox();
    return box.GetCentre();
}

float AIBugBlaster::GetTargetPriority(AIEntity* other) {
    // Passes the indices of the three bias values, not the values themselves.
    return BiasedPriority(other, TUNE_BIAS_PLAYER, TUNE_BIAS_HUMAN, TUNE_BIAS_VEHICLE);
}

float AIBugBlaster::GetSightRangeFactor() {
    return airules::Tuning(TUNE_SIGHT_FACTOR);
}
