/*
 * Runs a bug that stays where it stands and fights by spitting: each move is an idle, a turn on
 * the spot or a spit, timed between two keys. Process poses the bug every frame and, once game
 * time passes key 1, calls Decide, which refreshes the target and starts the next move by giving
 * key 1 a new time. A spit only raises m_canFire; FireStep launches the missile later in the same
 * move, with the damage factor the decision left behind. Names, models, animation sets and counts
 * sit in one class data object that the whole kind shares. Quick saves carry the keys, the move
 * and the aiming state.
 */
#include "ai/bugs/AIBugCliffMite.h"

#include <iterator>

#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "ai/bugs/AIMissileCliffMite.h"
#include "ai/bugs/BugKindData.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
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

PQ_REGISTER_BUILDER(AIBugCliffMite, 0);

namespace {

const char* const kCliffMiteSpecialMode = "Special_Mode";
// Indexed by the animation enum, so the order must match it. The array is sized by ANIM_COUNT: a
// surplus name fails to compile, but a new enum value without a name compiles and leaves a null
// pointer at the end.
const char* const kCliffMiteAnimNames[AIBugCliffMite::ANIM_COUNT] = {
    "Idle", "Alert", "FightSpitForward", "FightSpitLeft", "FightSpitRight", "FightSpitUp", "OutOfGround", "Dead"};
const char* const kCliffMiteChildNames[] = {"Cliff_TJaw_Child", "Cliff_Back_Child"};
constexpr float kHalfPi = 1.5707964f;
constexpr float kArcTolerance = 1e-4f;  // degrees

// Quick-save member names, in their order after the animation members.
const char* const kCanFire = "m_canFire";
const char* const kDamageFactor = "m_missileDamageFactor";
const char* const kCliffMiteCanIncrease = "m_canIncreaseAccuracy";

using aigeometry::Row;

struct CliffMiteClassData : BugKindData {
    CliffMiteClassData()
        : BugKindData({std::begin(kCliffMiteAnimNames), std::end(kCliffMiteAnimNames)}, AIBugCliffMite::ANIM_DEAD,
                      {std::begin(kCliffMiteChildNames), std::end(kCliffMiteChildNames)}) {}
    // True while the kind holds its one use of the missile class; it pairs AddUser with RemoveUser
    // however often class data is loaded or freed.
    bool missileUser = false;
};

CliffMiteClassData& CliffMiteData() {
    // Never destroyed: the references outlive every bug, and the program's end lets them go.
    static CliffMiteClassData* data = new CliffMiteClassData;
    return *data;
}

}  // namespace

const char* AIBugCliffMite::GetAnimName(int anim) {
    return CliffMiteData().AnimName(anim);
}

ResourceObjectAnimationSet* AIBugCliffMite::GetAnimSet(int anim) {
    return CliffMiteData().AnimSet(anim);
}

BugKindData* AIBugCliffMite::GetKindData() const {
    return &CliffMiteData();
}

int AIBugCliffMite::GetClassUserCount() {
    return CliffMiteData().users;
}

uint64_t AIBugCliffMite::GetKillCount() {
    return CliffMiteData().kills;
}

// ---- The rules of a fight ---------------------------------------------------------------------

AIBugCliffMite::SpitChoice AIBugCliffMite::ChooseSpit(float distance, int roll, float nearRange, float farRange,
                                                      float nearChance, float farChance, float minFactor) {
    // Three bands by distance, with the roll and both chances in percent. Nearer than nearRange
    // the near chance applies with the minimum damage factor; beyond farRange the far chance
    // applies at full factor 1. A distance exactly on either range belongs to the middle band.
    SpitChoice choice;
    choice.factor = minFactor;
    if (distance < nearRange) {
        choice.spit = float(roll) <= nearChance;
    } else if (distance > farRange) {
        choice.spit = float(roll) <= farChance;
        choice.factor = 1.0f;
    } else {
        const float span = farRange - nearRange;
        // Equal ranges leave no band between them to spit from.
        if (!(span > 0.0f)) return choice;
        // Falls linearly from the near chance to the far one. With ranges 10 and 30 and chances 80
        // and 20, a target at 20 is halfway, so the chance is 80 - 0.5 * 60 = 50.
        const float chance = nearChance - (distance - nearRange) / span * (nearChance - farChance);
        choice.spit = float(roll) < chance;
        choice.factor = distance / span;
    }
    return choice;
}

std::array<float, 4> AIBugCliffMite::SpitWeights(const Vec3& D, float yawDegrees, float maxArc) {
    // The four blend weights sum to 1: up takes its share first, the side takes its part of what
    // remains and forward gets the rest. For a level target at yaw -22.5 with an arc of 45, s is
    // -0.5, which gives left 0.5 and forward 0.5. If the up share were 0.5 at the same yaw, left
    // and forward would get 0.25 each.
    std::array<float, 4> w{0, 0, 0, 0};  // forward, left, right, up
    w[3] = std::max(0.0f, std::atan2(D.y, D.z) * kRadiansToDegrees / 90.0f);
    // A zero arc would divide by zero; it counts as no sideways turn instead.
    const float s = maxArc != 0.0f ? yawDegrees / maxArc : 0.0f;
    if (yawDegrees < 0.0f)
        w[1] = -s * (1.0f - w[3]);
    else
        w[2] = s * (1.0f - w[3]);
    w[0] = 1.0f - w[1] - w[2] - w[3];
    return w;
}

// ---- Life ---------------------------------------------------------------------------------------

void AIBugCliffMite::SetLocalBox(AIBugCliffMite& bug) {
    // The box stands on the origin, 2.5 wide, 1.5 high and 2.25 long, and reaches twice as far
    // forward as back.
    AABoundingBox box;
    box.Set({-1.25f, 0, -0.75f}, {1.25f, 1.5f, 1.5f});
    bug.SetModelBox(box);
}

AIBugCliffMite::AIBugCliffMite() {
    Init();
    m_AIAnimTime_0_ = 0.0f;
    m_AIAnimTime_1_ = 1.0f;
    SetUpKindModels(kModelName, kDeadModelName, kRocketTargetsName);
    SetLocalBox(*this);
    AddClassUser();
    SetOwner(this);
    SetMode(AIMODE_STILL);
}

AIBugCliffMite::~AIBugCliffMite() {
    StopDeathSound();
    RemoveClassUser();
}

void AIBugCliffMite::LoadClassData() {
    CliffMiteClassData& data = CliffMiteData();
    // Class data may be loaded more than once, yet the whole kind counts as a single user of the
    // missile class. The flag lives in the shared data, not in the bug, for that reason.
    if (!data.missileUser) {
        AIMissileCliffMite::AddUser();
        data.missileUser = true;
    }
    AIBug::LoadClassData();
}

void AIBugCliffMite::FreeClassData() {
    CliffMiteClassData& data = CliffMiteData();
    // Gives back the missile use only if LoadClassData took one, so a second call cannot drop the
    // count twice. A later load takes a new one.
    if (data.missileUser) {
        AIMissileCliffMite::RemoveUser();
        data.missileUser = false;
    }
    AIBug::FreeClassData();
}

// ---- Properties -----------------------------------------------------------------------------------

void AIBugCliffMite::DeclareVariables() {
    AIBug::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIBugSpecialMode>(kCliffMiteSpecialMode, m_SpecialMode));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set->Add(group);
    AITwoStateMatrix::DeclareQuickSave(group);
    DeclareAnimQuickSave(group, 0.0f, 1.0f);
    group->Add(new PQVariableBool(kCanFire));
    group->Add(new PQVariableTemplate<float>(kDamageFactor, 0.0f));
    group->Add(new PQVariableBool(kCliffMiteCanIncrease));
    m_Targetting.DeclareQuickSave(group);
    // Locked from the moment it is declared; WriteQuickSave lifts the lock just for its own
    // writing.
    group->SetLocked(kVariableValueLocked);
}

void AIBugCliffMite::ReadVariables() {
    AIBug::ReadVariables();
    // Only a bug that came out of the base class without a model gets the class-wide live one; a
    // model already worn stays.
    if (!GetModel()) WearModel(CliffMiteData().model.Get());
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* mode = FindMember<PQVariableEnum<eAIBugSpecialMode>>(set, kCliffMiteSpecialMode))
        m_SpecialMode = mode->Get();
    SetLocalBox(*this);
    UpdateBounds();
    // The group holds meaningful values only in a quick save, so an ordinary load leaves the state
    // from construction alone. Dummies neither read nor write it.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && !IsDummy())
        ReadQuickSave(FindMember<PQVariableSet>(set, kQuickSaveGroup));
}

void AIBugCliffMite::WriteVariables() {
    AIBug::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* mode = FindMember<PQVariableEnum<eAIBugSpecialMode>>(set, kCliffMiteSpecialMode))
        mode->Set(m_SpecialMode);
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && !IsDummy())
        WriteQuickSave(FindMember<PQVariableSet>(set, kQuickSaveGroup));
}

void AIBugCliffMite::WriteQuickSave(PQVariableSet* group) {
    if (!group) return;
    // The lock must be off while the members are set and back on afterwards. A member added here
    // needs its counterpart in DeclareVariables and in ReadQuickSave, or FindMember will not find
    // it and its value is silently skipped.
    group->SetLocked(0);
    AITwoStateMatrix::WriteQuickSave(group);
    WriteMoveQuickSave(group);
    if (auto* v = FindMember<PQVariableBool>(group, kCanFire)) v->SetValue(m_canFire);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDamageFactor))
        v->SetValue(m_missileDamageFactor);
    if (auto* v = FindMember<PQVariableBool>(group, kCliffMiteCanIncrease))
        v->SetValue(m_canIncreaseAccuracy);
    m_Targetting.WriteQuickSave(group);
    group->SetLocked(kVariableValueLocked);
}

void AIBugCliffMite::ReadQuickSave(PQVariableSet* group) {
    if (!group) return;
    AITwoStateMatrix::ReadQuickSave(group);
    ReadMoveQuickSave(group);
    if (auto* v = FindMember<PQVariableBool>(group, kCanFire)) m_canFire = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDamageFactor))
        m_missileDamageFactor = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kCliffMiteCanIncrease)) m_canIncreaseAccuracy = v->Get();
    m_Targetting.ReadQuickSave(group);
}

// ---- The world object -------------------------------------------------------------------------

void AIBugCliffMite::UpdateBounds() {
    // The fallback set serves a bug that has no move to be posed by: the emerging set while it
    // comes out of the ground, otherwise the idle set on the live model. The dead model has none.
    const bool live = WearsLiveModel();
    ResourceObjectAnimationSet* fallback = m_SpecialMode == AIBUGSM_OUTOFGROUND ? GetAnimSet(ANIM_OUT_OF_GROUND)
                                           : live                               ? GetAnimSet(ANIM_IDLE)
                                                                                : nullptr;
    if (!PoseForBounds(EntityFrameCounters::CLIFF_MITE_BUGS, fallback)) return;
    Vec3 c;
    // The back child is looked up only on the live model. Without its centre FitWorldBox gets null
    // and has to do with the extents alone.
    const bool back = live && SlotCentre(kChildBack, c);
    FitWorldBox(back ? &c : nullptr, {1.25f, 1.4f, 1.75f}, {1.25f, 1.2f, 1.5f});
}

void AIBugCliffMite::BuildCollidables() {
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        collision.SetCollidable(level, COLLIDABLE_BONEBOXES, 0.6f);
    collision.SetAutoRanges();
    collision.SetFlags(COLTYPE_BULLET);
    // A bug that is dying or dead stays solid to bullets only. Its glow is given a time window
    // that has already ended, so a corpse set up again does not replay it from the start. The
    // early return also spares it the child points and the aiming table.
    if (GetMode() >= AIMODE_DYING) {
        const double now = StateMatrixGameTime();
        CreateGlowControllers(now - 1.0, now, 0.0f, 1.0f, 0.0f, 1.0f);
        return;
    }
    collision.SetFlags(COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_PLAYER | COLTYPE_EFENCE);
    AddKindChildPoints();
    // Fills the table only when it is empty, so building the collidables again keeps the aiming
    // state the bug already has.
    if (m_Targetting.GetTableSize() == 0)
        m_Targetting.Setup(airules::Tuning(TUNE_MIN_VARIANCE), airules::Tuning(TUNE_MAX_VARIANCE),
                           int32_t(airules::Tuning(TUNE_INTERVALS)));
}

// ---- Damage --------------------------------------------------------------------------------------

void AIBugCliffMite::ApplyDamage(DamageInfo& info) {
    // Heat hurts like the rest but never sets a cliff mite on fire.
    HitRule rule;
    rule.strengthBase = TUNE_STRENGTH;
    rule.nonPlayerFactor = airules::Tuning(TUNE_NON_PLAYER_FACTOR);
    // A hit that TakeHit turns down shows no damage effect.
    if (!TakeHit(info, rule)) return;
    if (ResourceObjectSFXCliffMite* effects = ResourceObjectSFXCliffMite::GetInstance())
        ShowDamage(effects->GetMaterial(), info);
}

void AIBugCliffMite::StartGib(float force) {
    StartRagDollPose(&AIBugCliffMite::PoseAt, GetWorldBox(), 0.0f, force);
}

Matrix44 AIBugCliffMite::PoseAt(const AIBug& bug, double time) {
    Matrix44 pose;
    // The cast holds because StartGib and StartDying, which hand this function over, pass it on
    // behalf of a cliff mite. It must never be given for another kind of bug.
    static_cast<const AIBugCliffMite&>(bug).Evaluate(pose, time);
    return pose;
}

void AIBugCliffMite::StartDying() {
    // Box and matrix are taken before the model changes, since the blast, the sound and the rag
    // doll must start from where the live bug stood. The matrix is put back once the dead model
    // has been posed.
    const AABoundingBox box = GetWorldBox();
    const Matrix44 here = GetMatrix();
    m_AnimType = ANIM_DEAD;
    WearModel(CliffMiteData().deadModel.Get());
    const double now = StateMatrixGameTime();
    // The dead model must be posed for the present moment before the rag doll starts: advance the
    // blends, drop the part matrices left from before, then animate.
    GetAnimationBlendSet().Advance(now);
    GetRenderInstance()->MarkPartMatricesStale();
    GetAnimationBlendSet().Animate(*GetRenderInstance());
    SetMatrix(here);
    StartRagDollPose(&AIBugCliffMite::PoseAt, box, 0.1f, 60.0f);
    AABoundingBox kept = box;
    if (ResourceObjectSFXCliffMite* effects = ResourceObjectSFXCliffMite::GetInstance()) {
        ShowDeathBlast(effects->GetMaterial(), box);
        PlayDeathSound(effects->GetSoundDeath(), kept.GetCentre());
    }
    FinishDeath();
    // The glow window opens 2 seconds after death and lasts 6.
    CreateGlowControllers(now + 2.0, now + 8.0, 0.5f, 1.0f, 0.0f, 1.0f);
}

// ---- The entity ------------------------------------------------------------------------------------

Matrix44 AIBugCliffMite::GetViewMatrix(bool chase) const {
    // Rows 1, 2 and 3 of the matrix are up, forward and position. The chase view sits 4 above and
    // 4 behind the bug; the other sits 0.75 up and 0.75 ahead of its origin.
    Matrix44 view = GetMatrix();
    const Vec3 position = Row(view, 3);
    const Vec3 up = Row(view, 1);
    const Vec3 forward = Row(view, 2);
    MatrixSetTranslation(view, chase ? position + up * 4.0f - forward * 4.0f : position + (up + forward) * 0.75f);
    return view;
}

bool AIBugCliffMite::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGCLIFFMITE || AIBug::IsA(type);
}

Vec3 AIBugCliffMite::GetTargetPoint(float /*time*/) {
    // The time is ignored: the moves turn the bug but never carry it elsewhere, so the box centre
    // now serves for any moment.
    AABoundingBox box = GetWorldBox();
    return box.GetCentre();
}

float AIBugCliffMite::GetTargetPriority(AIEntity* other) {
    return BiasedPriority(other, TUNE_BIAS_PLAYER, TUNE_BIAS_HUMAN, TUNE_BIAS_VEHICLE);
}

float AIBugCliffMite::GetSightRangeFactor() {
    return airules::Tuning(TUNE_SIGHT_FACTOR);
}

// ---- Frames and decisions -----------------------------------------------------------------------

void AIBugCliffMite::HoldMove() {
    // Used when a move has no animation. Key 1 still has to go past key 0, because Process decides
    // again on every frame that finds key 1 expired.
    SetKeyTime(1, GetKeyTime(0) + double(kMissingHold));
}

void AIBugCliffMite::StartInPlay() {
    AIBug::StartInPlay();
    const Matrix44 here = GroundedMatrix();
    SetMatrix(here);
    const double now = StateMatrixGameTime();
    const float length = PickStartLength(ANIM_IDLE, kMissingHold);
    // Both keys get the same grounded matrix, so the bug stands still for the first move. They
    // must be set before Decide, which reads their times.
    SetKey(0, now, here, false);
    SetKey(1, now + double(length), here, false);
    if (IsActive()) Decide();
}

void AIBugCliffMite::Process() {
    ++EntityFrameCounters::Get().processed[EntityFrameCounters::CLIFF_MITE_BUGS];
    if (StateMatrixGameTime() > GetKeyTime(1)) {
        // A special mode lasts one move. It is cleared before Decide, so a bug that has finished
        // emerging goes straight on to idling or fighting.
        m_SpecialMode = AIBUGSM_NONE;
        Decide();
    }
    switch (m_SpecialMode) {
        case AIBUGSM_NONE:
            switch (GetMode()) {
                case AIMODE_STILL:
                case AIMODE_DYING:
                case AIMODE_DEAD:
                case AIMODE_DESTROYED:
                    ApplyAtGameTime();
                    break;
                case AIMODE_FIGHTING:
                    ApplyAtGameTime();
                    // The pose is applied first, so the jaw the missile leaves from is placed for
                    // this frame.
                    if (m_canFire) FireStep();
                    break;
                default:
                    break;
            }
            break;
        case AIBUGSM_JUMP:
            break;
        default:
            ApplyAtGameTime();
            break;
    }
}

void AIBugCliffMite::Decide() {
    // Decide can also run while a move is under way, as from StartInPlay; the keys shift only when
    // key 1 has really passed.
    if (StateMatrixGameTime() > GetKeyTime(1)) ShiftKeys();
    if (m_SpecialMode == AIBUGSM_NONE && IsAlive() && GetAlertState() < AIALERT_IGNORE) {
        // This comes before the switch on the mode because it can change the mode: whatever it
        // sets is acted on in this same call.
        UpdateTarget();
        FollowGroupDesires();
    }
    if (m_SpecialMode == AIBUGSM_OUTOFGROUND) {
        Emerge();
        return;
    }
    if (m_SpecialMode != AIBUGSM_NONE) return;
    switch (GetMode()) {
        case AIMODE_STILL:
            StartIdle();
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
}

void AIBugCliffMite::UpdateTarget() {
    // Remembered before SetTarget replaces it, so that UpdateAimSpread can be told whether the bug
    // is still on the same target.
    AIEntity* before = GetTarget();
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
    if (target) {
        // Compared as squares, which saves the root. A target within range wakes the group at
        // once; a farther one raises the alert one step per decision, from idle to alert and then
        // from alert to attack.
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
    UpdateAimSpread(m_Targetting, target && target == before, m_canIncreaseAccuracy);
}

void AIBugCliffMite::StartIdle() {
    float length = 0.0f;
    if (!Pick(GetAlertState() == AIALERT_ALERT ? ANIM_ALERT : ANIM_IDLE, VARIANT_UNIT, length)) {
        HoldMove();
        return;
    }
    // Stretches the move by a random 0.75 to 1.25, so a clip of 2 seconds takes 1.5 to 2.5. Bugs
    // that start the same clip together drift out of step.
    SetKeyTime(1, GetKeyTime(0) + double(length * (0.75f + 0.5f * RandomUnitR250())));
    PlayMove();
}

void AIBugCliffMite::Emerge() {
    float length = 0.0f;
    if (!Pick(ANIM_OUT_OF_GROUND, VARIANT_UNIT, length)) {
        HoldMove();
        return;
    }
    const float u1 = RandomUnitR250();
    const float u2 = RandomUnitR250();
    // Two independent stretches multiply, for a range of about 0.56 to 1.56 times the clip: 2
    // seconds become 1.125 to 3.125.
    SetKeyTime(1, GetKeyTime(0) + double(length * (0.75f + 0.5f * u1) * (0.75f + 0.5f * u2)));
    PlayMove();
}

void AIBugCliffMite::DecideFighting() {
    AIEntity* target = GetTarget();
    if (!target) {
        // Losing the target ends the fight. The idle move starts in this same call, so key 1 gets
        // a new time and the bug does not wait for another decision.
        SetMode(AIMODE_STILL);
        SetAlertState(AIALERT_IDLE);
        OnAlertChanged(AIALERT_IDLE);
        StartIdle();
        return;
    }
    // Aims the decision at where the target is expected in one second. The yaw is measured in the
    // bug's own frame, 0 straight ahead and positive towards its +X side.
    const Vec3 P = target->GetTargetPoint(1.0f);
    const Vec3 D = P - GetPosition();
    Vec3 local;
    InverseTransformPoint(P, GetMatrix(), local);
    const float yaw = std::atan2(local.x, local.z);
    const float arc = airules::Tuning(TUNE_MAX_FIRING_ARC);
    const float yawDegrees = yaw * kRadiansToDegrees;
    // A target on the arc's very edge is within it: the tolerance covers the rounding of the
    // angle, which would otherwise put an exact 45 degrees just outside.
    if (yawDegrees > arc + kArcTolerance || yawDegrees < -arc - kArcTolerance) {
        Turn(yaw);
        return;
    }
    const int roll = int(RandomUnitR250() * 100.0f);
    const SpitChoice choice =
        ChooseSpit(Vec3Length(D), roll, airules::Tuning(TUNE_NEAR_RANGE),
                   airules::Tuning(TUNE_FAR_RANGE), airules::Tuning(TUNE_NEAR_CHANCE),
                   airules::Tuning(TUNE_FAR_CHANCE), airules::Tuning(TUNE_MIN_DAMAGE_FACTOR));
    // Kept on the bug because the missile is made later, by FireStep, when this choice is gone.
    m_missileDamageFactor = choice.factor;
    if (choice.spit)
        Spit(D, yawDegrees);
    else
        StartIdle();
}

void AIBugCliffMite::Turn(float yaw) {
    // One move turns at most 90 degrees. A target at 150 degrees takes two: the first turn leaves
    // 60, and the next decision turns again if that is still outside the arc.
    yaw = std::clamp(yaw, -kHalfPi, kHalfPi);
    ResourceObjectAnimationSet* idle = GetAnimSet(ANIM_IDLE);
    const size_t count = idle ? idle->GetAnimationCount() : 0;
    float length = 0.0f;
    // The turn is the second idle variant; with only one, the last there is.
    AIAnimation* turn = count > 0 ? VariantAt(idle, std::min<size_t>(1, count - 1), length) : nullptr;
    if (!turn) {
        HoldMove();
        return;
    }
    m_AnimType = ANIM_IDLE;
    m_pAnim = turn;
    // The rotation stands on the left, so it acts in the bug's own frame: the bug spins about its
    // own up axis and its position does not change.
    const Matrix44 turned = MatrixMultiply(MatrixRotationY(yaw), GetKeyMatrix(1));
    SetKey(1, GetKeyTime(0) + 0.75 + 0.5 * double(RandomUnitR250()), turned, false);
    PlayMove();
}

void AIBugCliffMite::Spit(const Vec3& D, float yawDegrees) {
    const std::array<float, 4> weights =
        SpitWeights(D, yawDegrees, airules::Tuning(TUNE_MAX_FIRING_ARC));
    const int sets[4] = {ANIM_SPIT_FORWARD, ANIM_SPIT_LEFT, ANIM_SPIT_RIGHT, ANIM_SPIT_UP};
    AIAnimation* firsts[4] = {};
    float total = 0.0f;
    for (int i = 0; i < 4; ++i) {
        float length = 0.0f;
        firsts[i] = VariantAt(GetAnimSet(sets[i]), 0, length);
        total += length;
    }
    m_AnimType = ANIM_SPIT_FORWARD;
    m_pAnim = firsts[0];
    const double t0 = GetKeyTime(0);
    // The four clips play blended over one span, so the span comes from their average length. Four
    // clips of 2 seconds total 8, average 2 and give 1.5 to 2.5 after the random stretch.
    double span = double((0.75f + 0.5f * RandomUnitR250()) * total / 4.0f);
    // Without the spit sets the spit takes a hold's time.
    if (!(span > 0.0)) span = double(kMissingHold);
    SetKey(1, t0 + span, GetKeyMatrix(1), false);
    m_AIAnimTime_0_ = 0.0f;
    m_AIAnimTime_1_ = 1.0f;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // The spit queues its own blends instead of calling PlayMove, so the previous move's must be
    // cleared first. Directions with no weight or no clip are left out.
    blends.Clear();
    for (int i = 0; i < 4; ++i)
        if (weights[i] > 0.0f && firsts[i])
            blends.QueueAnimation(firsts[i], t0, t0 + span, 0.0f, 1.0f, weights[i], weights[i]);
    m_canFire = true;
}

void AIBugCliffMite::FireStep() {
    const double t0 = GetKeyTime(0);
    // The missile leaves once 40 percent of the move has passed: in a spit from 10 to 12 seconds,
    // on the first frame after 10.8.
    if (!(StateMatrixGameTime() > t0 + 0.4 * (GetKeyTime(1) - t0))) return;
    AIEntity* target = GetTarget();
    // Without a target the flag stays up, so the next frame tries again.
    if (!target) return;
    Vec3 aim;
    m_Targetting.GetAimPoint(target->GetTargetPoint(airules::Tuning(TUNE_FIRE_PREDICTION)), aim);
    Vec3 jaw;
    // A model without the jaw child still fires, from the bug's origin.
    if (!SlotCentre(kChildJaw, jaw)) jaw = GetPosition();
    // Aimed from the jaw it leaves: a line from the feet, flown from the jaw, passes the jaw's
    // height above the aim point and over the head of a target standing level with it.
    const Vec3 direction = Vec3Normalize(aim - jaw);
    auto* shard = new AIMissileCliffMite(m_missileDamageFactor);
    shard->Launch(jaw, direction, this);
    // Lowered so that one spit sends one missile, although this runs every frame of the fight. The
    // accuracy flag raised with it is passed to UpdateAimSpread at the next target update.
    m_canFire = false;
    m_canIncreaseAccuracy = true;
}
