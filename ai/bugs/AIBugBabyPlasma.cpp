/*
 * Carries one kind of bug from construction to death: shared class data, saved state, set-up for
 * play, damage, and its answers to other entities. The constructor puts on the shared live model
 * and then counts a class user, and the first such user looks up the animation sets on that model.
 * BuildCollidables later adds collision, foot effects, the attack table, planner values and the
 * spray, with guards that let it run again. Hits go through ApplyDamage, which turns them into
 * losses for LoseHealth; the loss that empties the health sets the dying mode and runs Decide.
 * Quick saves store the same state by name, and reading one starts saved death blasts again.
 */
#include "ai/bugs/AIBugBabyPlasma.h"

#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIGroup.h"
#include "ai/AIRules.h"
#include "ai/bugs/SurfaceEffects.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/ResourceObjectRocketTarget.h"
#include "models/animation/AnimationRegistry.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/effects/ResourceObjectSFXBabyPlasma.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

// Built by name; the flag keeps it out of the editor's list of things to place by hand.
PQ_REGISTER_BUILDER(AIBugBabyPlasma, 0);

namespace {

// The property that sets the special mode from level data. It is separate from kPBSpecialMode,
// which holds the mode inside the quick-save group, so a restored game overrides the level's
// value.
const char* const kSpecialMode = "Special_Mode";
// Indexed by the ANIM_ values, so a new entry must take the same place here and in the enum. The
// text is what LoadClassData looks up on the model.
const char* const kAnimNames[AIBugBabyPlasma::ANIM_COUNT] = {
    "StaticIdle",          "StaticAlert",        "StaticAlertRotLeft",  "StaticAlertRotRight",
    "AttackShortBarge",    "AttackShortLeftLeg", "AttackShortRightLeg", "AttackMedium",
    "AttackLong",          "StaticAlertRot15Left", "StaticAlertRot15Right", "OutOfGround",
    "WalkSlow",            "StepForward",        "StepBackward",        "StepLeft",
    "StepRight",           "Dying"};
// Indexed by slot: the position in this list is the slot number passed to AddPartSlot, with the
// head at 6 and the abdomen last at 7. Reordering it would silently move every slot to another
// bone.
const char* const kSlotNames[] = {"FRLeg2_A_Child", "FLLeg2_A_Child", "LTentacle3_A_Child",
                                  "RTentacle3_A_Child", "MRLeg2_A_Child", "MLLeg2_A_Child",
                                  "Head_A_Child", "ExpandableAss_A_Child"};
const char* const kDeadSlotName = "Body_A_Child";

// Quick-save member names, in their order.
const char* const kAnimType = "m_AnimType";
const char* const kAnim = "m_pAnim";
const char* const kAnimTime0 = "m_AIAnimTime_0_";
const char* const kAnimTime1 = "m_AIAnimTime_1_";
const char* const kFightStrike = "m_bFightStrike";
const char* const kLaunchedFireball = "m_LaunchedFireball";
const char* const kPBSpecialMode = "m_PBSpecialMode";
const char* const kMinMoveTime = "m_minMoveTime";
const char* const kCanIncreaseAccuracy = "m_canIncreaseAccuracy";
const char* const kDeltaHealth = "m_multiWPDeltaHealth";
const char* const kSpray = "m_pSpray";
const char* const kHeadElevation = "m_headElevation";
const char* const kBlast1 = "m_pNucBlastEffect1";
const char* const kBlast2 = "m_pNucBlastEffect2";

// The data every baby plasma bug shares.
struct ClassData {
    // Living bugs of this kind. The step from 0 to 1 loads the animation sets and the step back to
    // 0 frees the shared data.
    int users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceObjectModel> deadModel;
    ResourcePtr<ResourceObjectRocketTargetInfo> rocketTargets;
    // Found on the model, not owned here. Read them through GetAnimSet, which checks the index and
    // asks the registry whether the set is still alive.
    ResourceObjectAnimationSet* anims[AIBugBabyPlasma::ANIM_COUNT] = {};
    // Filled by BuildCloseAttackTable when a bug is set up for play, not when the class data is
    // loaded.
    std::vector<AIBugBabyPlasma::CloseAttack> closeAttacks;
    // Doubles as the sign that the attack table exists: BuildCollidables builds the table only
    // while this list is empty.
    std::vector<int> strikeSlots;
    // Outlives the class data: FreeClassData leaves it alone, so the count goes on after the last
    // bug is gone.
    uint64_t kills = 0;
};

ClassData& Data() {
    // Never destroyed: the references outlive every bug, and the program's end lets them go.
    static ClassData* data = new ClassData;
    return *data;
}

// The named effects of the death.
struct DeathEffects {
    ResourcePtr<ResourceParticleNuclearBlastControl> control[2];
    // The first blast uses all four stages and the second only three, so stages[1][3] stays
    // unnamed and must not be handed to a blast.
    ResourcePtr<ResourceParticleNuclearBlast> stages[2][4];
};

DeathEffects& Effects() {
    // Built at the first death blast, not with the first bug, and kept until the program ends. The
    // lambda runs once, and later calls only return the pointer. Stage numbers in the names start
    // at 1: stage 0 of the first blast is "NBR_BabyPlasmaDeath1_p1".
    static DeathEffects* effects = [] {
        auto* made = new DeathEffects;
        made->control[0].SetByName("NBRControl_BabyPlasmaDeath1");
        made->control[1].SetByName("NBRControl_BabyPlasmaDeath2");
        for (int stage = 0; stage < 4; ++stage)
            made->stages[0][stage].SetByName("NBR_BabyPlasmaDeath1_p" + std::to_string(stage + 1));
        for (int stage = 0; stage < 3; ++stage)
            made->stages[1][stage].SetByName("NBR_BabyPlasmaDeath2_p" + std::to_string(stage + 1));
        return made;
    }();
    return *effects;
}

}  // namespace

const char* AIBugBabyPlasma::GetAnimName(int anim) {
    // An index outside the table gives an empty string, so callers can use the result without a
    // null test.
    return anim >= 0 && anim < ANIM_COUNT ? kAnimNames[anim] : "";
}

ResourceObjectAnimationSet* AIBugBabyPlasma::GetAnimSet(int anim) {
    // The index -1, which stands for no move, ends here as well, so GetAnimType can pass
    // m_AnimType on unchecked. Callers must be ready for null in any case, since a set may be
    // missing from the model or no longer alive.
    if (anim < 0 || anim >= ANIM_COUNT) return nullptr;
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimationSet>(Data().anims[anim]);
}

const std::vector<AIBugBabyPlasma::CloseAttack>& AIBugBabyPlasma::GetCloseAttacks() {
    return Data().closeAttacks;
}

const std::vector<int>& AIBugBabyPlasma::GetStrikeSlots() {
    return Data().strikeSlots;
}

int AIBugBabyPlasma::GetClassUserCount() {
    return Data().users;
}

uint64_t AIBugBabyPlasma::GetKillCount() {
    return Data().kills;
}

ResourceObjectModel* AIBugBabyPlasma::GetDeadModel() {
    return Data().deadModel.Get();
}

void AIBugBabyPlasma::CountKindKill() {
    ++Data().kills;
}

void AIBugBabyPlasma::TriggerDeathBlast(ParticleSystemNuclearBlast& blast, int index) {
    DeathEffects& effects = Effects();
    // Index 0 is the first blast and any other value the second. The loop bound below must match
    // the number of stages Effects() names: four for the first, three for the second.
    const int which = index == 0 ? 0 : 1;
    blast.SetControlResource(effects.control[which].Get());
    for (int stage = 0; stage < (which == 0 ? 4 : 3); ++stage)
        blast.SetStageResource(stage, effects.stages[which][stage].Get());
    // The blasts follow the dead body's bone, the bug's own matrix without one.
    if (!SlotMatrix(kSlotDeadBody, m_DeathBlastFrame)) m_DeathBlastFrame = GetMatrix();
    // The blast receives the address of the member matrix, not of a local one, so the frame stays
    // valid after this call returns. The frame has to be filled before this line.
    blast.Trigger(nullptr, {0, 0, 5}, {0, 1, 0}, &m_DeathBlastFrame, false);
    // Tells the blast which member of the bug points at it. The destructor withdraws this address
    // again, so the two places must stay paired.
    blast.SetCreatorSlot(which == 0 ? &m_pNucBlastEffect1 : &m_pNucBlastEffect2);
}

double AIBugBabyPlasma::Now() {
    return StateMatrixGameTime();
}

double AIBugBabyPlasma::FrameStep() {
    return StateMatrixFrameStep();
}

// ---- Life ---------------------------------------------------------------------------------------

AIBugBabyPlasma::AIBugBabyPlasma() {
    Init();
    ClassData& data = Data();
    // The references are shared, so only a bug that finds one unresolved names it. This also
    // covers the first bug made after FreeClassData released them.
    if (!data.model.Get()) data.model.SetByName(kModelName);
    if (!data.deadModel.Get()) data.deadModel.SetByName(kDeadModelName);
    if (!data.rocketTargets.Get()) {
        data.rocketTargets.SetByName(kRocketTargetsName);
        // Bones are resolved against the live model, which is why the model is named before the
        // rocket targets.
        if (ResourceObjectRocketTargetInfo* targets = data.rocketTargets.Get(); targets && data.model.Get())
            targets->ResolveBones(*data.model.Get());
    }
    // The part slots belong to the shared model and not to the bug. The row count keeps a second
    // bug from adding the same slots again.
    if (ResourceObjectModel* model = data.model.Get(); model && model->GetPartRowCount() == 0) {
        // Slot 7 first, as the model's part table was always laid out.
        model->AddPartSlot(kSlotAbdomen, kSlotNames[kSlotAbdomen]);
        for (int slot = 0; slot < kSlotAbdomen; ++slot) model->AddPartSlot(slot, kSlotNames[slot]);
    }
    if (ResourceObjectModel* dead = data.deadModel.Get(); dead && dead->GetPartRowCount() == 0)
        dead->AddPartSlot(kSlotDeadBody, kDeadSlotName);
    if (ResourceObjectModel* model = data.model.Get()) {
        if (GetModel() != model) SetModel(model);
        GetRenderInstance()->SetModel(model->GetRenderModel());
        GetRenderInstance()->SetVisible(true);
        if (model->GetRenderModel()) {
            AABoundingBox box;
            box.Set({-6, 0, -6}, {6, 6, 6});
            SetModelBox(box);
        }
    }
    // Must follow SetModel, because LoadClassData searches the model this bug wears. Counted
    // earlier, the first bug would find no model and leave every animation set null.
    AddClassUser();
    SetOwner(this);
    SetMode(AIMODE_STILL);
}

AIBugBabyPlasma::~AIBugBabyPlasma() {
    m_pSurfaceEffects.reset();
    RemoveClassUser();
    // The spray belongs to the bug and goes with it, but only while the registry is in its running
    // phase; in other phases the bug leaves it alone. GetSpray gives null for one that is already
    // gone, and deleting null does nothing.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) delete GetSpray();
    // A blast that outlives the bug must not clear a member of it.
    for (ParticleSystemNuclearBlast* blast : {GetDeathBlast(0), GetDeathBlast(1)})
        if (blast) blast->SetCreatorSlot(nullptr);
}

void AIBugBabyPlasma::AddClassUser() {
    // This kind keeps its own count in ClassData instead of a BugKindData. With two bugs the count
    // goes 1 (load), 2, then 1, 0 (free) as they die, and the next bug loads again. Calls must
    // pair up with RemoveClassUser: one too many here and the data is never freed, one too few and
    // it goes while bugs still use it.
    if (++Data().users == 1) LoadClassData();
}

void AIBugBabyPlasma::RemoveClassUser() {
    if (--Data().users == 0) FreeClassData();
}

void AIBugBabyPlasma::LoadClassData() {
    const ResourceObjectModel* model = GetModel();
    if (!model) return;
    // A set the model does not have is kept as null, and GetAnimSet passes that on to the caller.
    for (int i = 0; i < ANIM_COUNT; ++i) Data().anims[i] = model->FindAnimationSet(InternedName(kAnimNames[i]));
}

void AIBugBabyPlasma::FreeClassData() {
    ClassData& data = Data();
    // Released with their names: an empty Set keeps a name whose resource never came waiting.
    data.model.Release();
    data.deadModel.Release();
    data.rocketTargets.Release();
    // The sets were found on the model released above, so the pointers are dropped with it.
    // Clearing the two tables makes the next BuildCollidables compute them afresh.
    for (ResourceObjectAnimationSet*& set : data.anims) set = nullptr;
    data.closeAttacks.clear();
    data.strikeSlots.clear();
}

ParticleSystemFireflySpray* AIBugBabyPlasma::GetSpray() const {
    // Goes through the registry because the particle system is an object of its own and may be
    // gone before the bug. Use this getter rather than the raw member, and test the result.
    return ObjectRegistry::Instance().FindLiveAs<ParticleSystemFireflySpray>(m_pSpray);
}

ParticleSystemNuclearBlast* AIBugBabyPlasma::GetDeathBlast(int index) const {
    return ObjectRegistry::Instance().FindLiveAs<ParticleSystemNuclearBlast>(index == 0 ? m_pNucBlastEffect1
                                                                                       : m_pNucBlastEffect2);
}

ResourceObjectAnimationSet* AIBugBabyPlasma::GetAnimType() const {
    return GetAnimSet(m_AnimType);
}

// ---- Properties -----------------------------------------------------------------------------------

void AIBugBabyPlasma::DeclareVariables() {
    AIBugWalker::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIBabyPlasmaBugSpecialMode>(kSpecialMode, m_PBSpecialMode));
    // Every member added here must keep the name and the type that WriteQuickSave and
    // ReadQuickSave ask for. Both skip a member they do not find, so a mismatch raises no error:
    // the value is just not saved or restored.
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set->Add(group);
    AIThreeStateMatrix::DeclareQuickSave(group);
    group->Add(new PQVariableAbstractRef(kAnimType));
    // The animation is saved as its registry id, with -1 for none, whereas the set above is saved
    // as an object reference.
    group->Add(new PQVariableTemplate<int32_t>(kAnim, -1));
    group->Add(new PQVariableTemplate<float>(kAnimTime0, m_AIAnimTime_0_));
    group->Add(new PQVariableTemplate<float>(kAnimTime1, m_AIAnimTime_1_));
    group->Add(new PQVariableBool(kFightStrike));
    group->Add(new PQVariableBool(kLaunchedFireball));
    group->Add(new PQVariableEnum<eAIBabyPlasmaBugSpecialMode>(kPBSpecialMode, m_PBSpecialMode));
    group->Add(new PQVariableTemplate<float>(kMinMoveTime, 0.0f));
    group->Add(new PQVariableBool(kCanIncreaseAccuracy));
    group->Add(new PQVariableTemplate<float>(kDeltaHealth, 0.0f));
    m_Targetting.DeclareQuickSave(group);
    group->Add(new PQVariableAbstractRef(kSpray));
    group->Add(new PQVariableTemplate<int32_t>(kHeadElevation, 0));
    group->Add(new PQVariableAbstractRef(kBlast1));
    group->Add(new PQVariableAbstractRef(kBlast2));
    // The group stays locked outside a save; WriteQuickSave lifts the lock while it fills in the
    // values and puts it back.
    group->SetLocked(kVariableValueLocked);
}

void AIBugBabyPlasma::ReadVariables() {
    AIBugWalker::ReadVariables();
    // Reading can leave the bug without a model. The class model goes back on before the bounds
    // are computed below, since the fallback pose and the box both come from the model.
    if (!GetModel()) WearModel(Data().model.Get());
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* mode = FindMember<PQVariableEnum<eAIBabyPlasmaBugSpecialMode>>(set, kSpecialMode))
        m_PBSpecialMode = mode->Get();
    AABoundingBox box;
    box.Set({-6, 0, -6}, {6, 6, 6});
    SetModelBox(box);
    UpdateBounds();
    // The group counts only when a quick save is being read. In an ordinary level load the
    // declared defaults in it are ignored, and a dummy has no run-time state to restore.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && !IsDummy())
        ReadQuickSave(FindMember<PQVariableSet>(set, kQuickSaveGroup));
}

void AIBugBabyPlasma::WriteVariables() {
    AIBugWalker::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* mode = FindMember<PQVariableEnum<eAIBabyPlasmaBugSpecialMode>>(set, kSpecialMode)) mode->Set(m_PBSpecialMode);
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && !IsDummy())
        WriteQuickSave(FindMember<PQVariableSet>(set, kQuickSaveGroup));
}

void AIBugBabyPlasma::WriteQuickSave(PQVariableSet* group) {
    if (!group) return;
    // Unlocked for the writes below and locked again at the end. An early return added in between
    // would leave the group open.
    group->SetLocked(0);
    AIThreeStateMatrix::WriteQuickSave(group);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kAnimType)) v->Set(GetAnimType(), true);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAnim)) v->SetValue(m_pAnim ? m_pAnim->GetId() : -1);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime0)) v->SetValue(m_AIAnimTime_0_);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime1)) v->SetValue(m_AIAnimTime_1_);
    if (auto* v = FindMember<PQVariableBool>(group, kFightStrike)) v->SetValue(m_bFightStrike);
    if (auto* v = FindMember<PQVariableBool>(group, kLaunchedFireball)) v->SetValue(m_LaunchedFireball);
    if (auto* v = FindMember<PQVariableEnum<eAIBabyPlasmaBugSpecialMode>>(group, kPBSpecialMode)) v->Set(m_PBSpecialMode);
    // Stored as a float although the member is a double, so large values are rounded: 100000.01
    // comes back as about 100000.0078.
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kMinMoveTime)) v->SetValue(float(m_minMoveTime));
    if (auto* v = FindMember<PQVariableBool>(group, kCanIncreaseAccuracy)) v->SetValue(m_canIncreaseAccuracy);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDeltaHealth)) v->SetValue(m_multiWPDeltaHealth);
    m_Targetting.WriteQuickSave(group);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kSpray)) v->Set(GetSpray(), true);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kHeadElevation)) v->SetValue(m_headElevation);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kBlast1)) v->Set(GetDeathBlast(0), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kBlast2)) v->Set(GetDeathBlast(1), true);
    group->SetLocked(kVariableValueLocked);
}

void AIBugBabyPlasma::ReadQuickSave(PQVariableSet* group) {
    if (!group) return;
    AIThreeStateMatrix::ReadQuickSave(group);
    // The saved reference is turned back into an index by comparing it with this kind's sets, and
    // stays -1 when none matches. The null test in the loop matters: without it, an empty
    // reference would match any set the model lacks.
    m_AnimType = -1;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kAnimType))
        for (int i = 0; i < ANIM_COUNT; ++i)
            if (Abstract* target = v->GetTarget(); target && target == GetAnimSet(i)) m_AnimType = i;
    // Stays null when the id is -1, when there is no registry yet, or when the id leads to
    // something that is not an AIAnimation.
    m_pAnim = nullptr;
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAnim); v && v->Get() >= 0)
        if (AnimationRegistry* registry = AnimationRegistry::Existing())
            m_pAnim = dynamic_cast<AIAnimation*>(registry->Get(v->Get()));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime0)) m_AIAnimTime_0_ = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime1)) m_AIAnimTime_1_ = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kFightStrike)) m_bFightStrike = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kLaunchedFireball)) m_LaunchedFireball = v->Get();
    if (auto* v = FindMember<PQVariableEnum<eAIBabyPlasmaBugSpecialMode>>(group, kPBSpecialMode)) m_PBSpecialMode = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kMinMoveTime)) m_minMoveTime = double(v->Get());
    if (auto* v = FindMember<PQVariableBool>(group, kCanIncreaseAccuracy)) m_canIncreaseAccuracy = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDeltaHealth)) m_multiWPDeltaHealth = v->Get();
    m_Targetting.ReadQuickSave(group);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kSpray)) m_pSpray = v->GetTargetAs<ParticleSystemFireflySpray>();
    // Any value but 0 is read as 1, so the member holds only 0 or 1 after a restore.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kHeadElevation)) m_headElevation = v->Get() ? 1 : 0;
    // Cleared first so that a member missing from the group cannot leave a pointer from before the
    // read.
    m_pNucBlastEffect1 = m_pNucBlastEffect2 = nullptr;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kBlast1))
        m_pNucBlastEffect1 = v->GetTargetAs<ParticleSystemNuclearBlast>();
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kBlast2))
        m_pNucBlastEffect2 = v->GetTargetAs<ParticleSystemNuclearBlast>();
    // The restored blasts start again at the dead body.
    for (int i = 0; i < 2; ++i)
        if (ParticleSystemNuclearBlast* blast = GetDeathBlast(i)) TriggerDeathBlast(*blast, i);
    // A bug that was already dead is posed here straight away. Advance takes a game time, and one
    // this far ahead lies well beyond a normal move, so the body is not shown part-way through its
    // fall.
    if (GetMode() >= AIMODE_DEAD) {
        UpdateContext();
        AIAnimationBlendSet& blends = GetAnimationBlendSet();
        if (!blends.GetBlends().empty()) {
            blends.Advance(1000000.0);
            GetRenderInstance()->MarkPartMatricesStale();
            blends.Animate(*GetRenderInstance());
        }
    }
}

// ---- The world object -------------------------------------------------------------------------

void AIBugBabyPlasma::UpdateBounds() {
    // A rag doll keeps its own bounds, and posing from the blend set here would fight the physics
    // for the body.
    if (GetRagDoll()) return;
    RenModelInstance& instance = *GetRenderInstance();
    if (!IsDummy()) {
        AIAnimationBlendSet& blends = GetAnimationBlendSet();
        // The old part matrices are declared out of date before the new pose is worked out; the
        // box below is then taken from that pose.
        instance.MarkPartMatricesStale();
        if (!blends.GetBlends().empty()) {
            blends.Advance(Now());
            blends.Animate(instance);
        } else {
            // Interned once: a bug standing without blends asks for its pose every frame, and
            // interning is a search of the program's table by text.
            static const InternedName kOutOfGround(kAnimNames[ANIM_OUT_OF_GROUND]);
            static const InternedName kStaticIdle(kAnimNames[ANIM_STATIC_IDLE]);
            const ResourceObjectModel* model = GetModel();
            // Without blends the mode decides first: a bug in the out-of-ground mode takes the
            // first frame of that set whichever model it wears. Otherwise the idle pose is used
            // only on the live model. The dead model gets no pose, since the idle clip is meant
            // for the live one.
            const InternedName* pose = m_PBSpecialMode == AIBPBSM_OUTOFGROUND    ? &kOutOfGround
                                       : model && model == Data().model.Get() ? &kStaticIdle
                                                                              : nullptr;
            ResourceObjectAnimationSet* set = pose && model ? model->FindAnimationSet(*pose) : nullptr;
            ResourceObjectAnimation* clip = set ? set->GetAnimation(0) : nullptr;
            if (clip) clip->GetPlayback().Evaluate(instance, 0.0f);
        }
        if (m_pSurfaceEffects) m_pSurfaceEffects->SetPosition(GetPosition());
    }
    AABoundingBox box;
    box.Reset();
    GetWorldBounds(box);
    // The box starts out reset, so a model that adds nothing to it fails this test and the bug
    // keeps its last good world box.
    if (box.IsBounded() && box.GetMin().x <= box.GetMax().x) GetWorldBox() = box;
    // The caller re-places the bug (UpdateContext asks for the bounds first).
    SyncRenderBounds();
}

void AIBugBabyPlasma::BuildCloseAttackTable() {
    ClassData& data = Data();
    // Emptied first, so a second call replaces the table instead of doubling it.
    data.closeAttacks.clear();
    const struct {
        int anim;
        Vec3 direction;
    } entries[] = {
        {ANIM_SHORT_LEFT_LEG, {-9.5f, 0, 6.5f}}, {ANIM_SHORT_RIGHT_LEG, {9.5f, 0, 6.5f}},
        {ANIM_SHORT_BARGE, {0, 0, 12}},         {ANIM_ROT_LEFT, {-9.5f, 0, 0}},
        {ANIM_ROT_RIGHT, {9, 0, 0}},
    };
    for (const auto& entry : entries) {
        CloseAttack attack;
        attack.anim = entry.anim;
        // Only the heading of the entry counts, because its length is normalised to 12 on the
        // ground. The height is set afterwards and so does not shorten that reach. The right
        // turn's {9, 0, 0} becomes {12, 1.5, 0}, and the left leg's {-9.5, 0, 6.5} becomes about
        // {-9.9, 1.5, 6.8}.
        attack.direction = Vec3Normalize(entry.direction) * 12.0f;
        attack.direction.y = 1.5f;
        attack.weight = 1.0f;
        data.closeAttacks.push_back(attack);
    }
    data.strikeSlots.clear();
    for (int slot = 0; slot < kStrikeSlotCount; ++slot) data.strikeSlots.push_back(slot);
}

const std::array<AIBugBabyPlasma::Foot, 6>& AIBugBabyPlasma::GetFeet() {
    // Each entry holds a bone index, an offset and the tuning value for the strength. The last is
    // a key, not a strength: BuildCollidables looks it up when it adds the emitter. The feet come
    // in front, middle and rear pairs, and both feet of a pair share one key.
    static const std::array<Foot, 6> feet = {{
        {11, {5.25f, 2.0f, 0}, TUNE_FRONT_LEG},         {1, {5.25f, 2.0f, 0}, TUNE_FRONT_LEG},
        {8, {1.75f, 4.75f, -0.125f}, TUNE_MIDDLE_LEG},  {17, {1.75f, 4.75f, -0.125f}, TUNE_MIDDLE_LEG},
        {4, {-4.5f, 2.375f, 0.125f}, TUNE_REAR_LEG},    {20, {-4.5f, 2.375f, -0.125f}, TUNE_REAR_LEG},
    }};
    return feet;
}

void AIBugBabyPlasma::BuildCollidables() {
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        collision.SetCollidable(level, COLLIDABLE_POLYGON, 0.6f);
    collision.SetAutoRanges();
    collision.SetFlags(kCollisionFlags);

    // A dying or dead bug needs only its collision, its glow state and the health value, and
    // leaves before the foot effects, planner and spray are made.
    if (GetMode() >= AIMODE_DYING) {
        // The glow went with the death: a restored dead bug shows none.
        const double now = Now();
        // The pulse runs from one second ago to now, so it is already over when it is created and
        // the glow is at nothing from the first frame.
        CreateGlowControllers(now - 1.0, now, 0.0f, 1.0f, 0.0f, 1.0f);
        m_multiWPDeltaHealth = airules::Tuning(TUNE_WP_DELTA_HEALTH);
        return;
    }

    if (!m_pSurfaceEffects) m_pSurfaceEffects = std::make_unique<SurfaceEffects>(this);
    // Emitters only once: a second activation must not double every strike.
    if (!m_pSurfaceEffects->HasEmitters()) {
        const size_t bones = GetRenderInstance()->GetMatrices().size();
        // A bone the model lacks carries no foot.
        for (const Foot& foot : GetFeet())
            if (size_t(foot.bone) < bones)
                m_pSurfaceEffects->AddEmitter(foot.bone, foot.offset,
                                              airules::Tuning(foot.strength));
    }
    m_pSurfaceEffects->UpdateEmitters();
    m_pSurfaceEffects->SetupDust({5, 0, 5}, {0, 1, 0}, 1.0f);

    // The table is shared by the class, so the first bug set up for play builds it for the others.
    if (Data().strikeSlots.empty()) BuildCloseAttackTable();

    AIMovementPlanner& planner = GetPlanner();
    // The planner values are simply set again on every run, so they need no guard, unlike the
    // emitters, the targeting table and the spray, which would be added twice.
    planner.SetCapsuleOffset({airules::Tuning(TUNE_CAPSULE_X), airules::Tuning(TUNE_CAPSULE_Y),
                              airules::Tuning(TUNE_CAPSULE_Z)});
    planner.SetAvoidanceRadius(airules::Tuning(TUNE_CAPSULE_RADIUS));
    planner.SetIgnoreRadius(airules::Tuning(TUNE_CAPSULE_IGNORE));
    planner.SetBaseSize(airules::Tuning(TUNE_BASE_X), airules::Tuning(TUNE_BASE_Y),
                        airules::Tuning(TUNE_BASE_Z));
    planner.SetMaxGradient(airules::Tuning(TUNE_MAX_GRADIENT) * kDegrees);
    planner.SetSpeedData(0, airules::Tuning(TUNE_SPEED0_STEP),
                         double(airules::Tuning(TUNE_SPEED0_TIME)),
                         airules::Tuning(TUNE_SPEED0_TURN) * kDegrees);
    planner.SetSpeedData(1, airules::Tuning(TUNE_SPEED1_STEP),
                         double(airules::Tuning(TUNE_SPEED1_TIME)),
                         airules::Tuning(TUNE_SPEED1_TURN) * kDegrees);

    // The table is built once: a second run would append a second one after it.
    if (m_Targetting.GetTableSize() == 0)
        m_Targetting.Setup(airules::Tuning(TUNE_MIN_VARIANCE), airules::Tuning(TUNE_MAX_VARIANCE),
                           int32_t(airules::Tuning(TUNE_INTERVALS)));

    // Made only when no live spray is found, which also keeps one restored from a quick save.
    if (!GetSpray()) {
        auto* spray = new ParticleSystemFireflySpray(kSprayResourceName);
        spray->SetStorageClass(STORAGE_TRANSIENT);
        m_pSpray = spray;
    }
    // Set on every run and not just for a new spray, because a restored one also needs this bug as
    // its owner and the address of this bug's matrix.
    GetSpray()->m_pOwner = this;
    GetSpray()->m_pEmitterMatrix = &m_SprayMatrix;

    m_multiWPDeltaHealth = airules::Tuning(TUNE_WP_DELTA_HEALTH);
}

// ---- Damage --------------------------------------------------------------------------------------

void AIBugBabyPlasma::ApplyDamage(DamageInfo& info) {
    // A bug out of play ignores hits while it has health. One without health goes on, so a corpse
    // still shows the effects of a hit, but the IsAlive test further down keeps it from losing
    // more.
    if (!IsActive() && GetHealth() > 0.0f) return;
    // Has to come before any loss, as LoseHealth asks GetAggressor whether a player did the
    // damage.
    SetAggressor(ObjectRegistry::Instance().FindLiveAs<AIEntity>(info.m_pAggressor));

    const int part = GetCollisionInfo().GetHitPart();
    const bool head = part == kHeadPart;
    const bool abdomen = part == kAbdomenPart;
    bool counts = head || abdomen;
    int divisors = abdomen ? TUNE_ABDOMEN_STRENGTH : TUNE_HEAD_STRENGTH;
    // Shown before it is decided whether the hit counts, so a shot at the body leaves its mark
    // even when it takes no health.
    if (ResourceObjectSFXBabyPlasma* effects = ResourceObjectSFXBabyPlasma::GetInstance()) {
        const int shown = head ? ResourceObjectSFXBabyPlasma::PART_HEAD
                          : abdomen ? ResourceObjectSFXBabyPlasma::PART_REAR
                                    : ResourceObjectSFXBabyPlasma::PART_BODY;
        if (const ResourceMaterial* material = effects->GetMaterial(shown)) material->ApplyDamageEffects(info);
    }
    // Head and abdomen hits count at any strength, while a hit elsewhere must be heavy. Only
    // piercing and blast add up here: soft 10, hard 0 and blast 30 at a scale of 2 make 80. That
    // has to be above the threshold, as a sum equal to it does nothing, and the loss is then
    // worked out with the head's strengths.
    const float heavy = (info.m_Intensity[DAMAGETYPE_PIERCESOFT] + info.m_Intensity[DAMAGETYPE_PIERCEHARD] +
                         info.m_Intensity[DAMAGETYPE_BLAST]) *
                        info.m_fDamage;
    if (heavy > airules::Tuning(TUNE_BODY_THRESHOLD)) {
        counts = true;
        divisors = TUNE_HEAD_STRENGTH;
    }
    if (!counts || !IsAlive()) return;
    // The order the kinds are applied in; each divisor sits at its damage type's offset.
    const eDamageType order[] = {DAMAGETYPE_PIERCESOFT, DAMAGETYPE_PIERCEHARD, DAMAGETYPE_BLAST,
                                 DAMAGETYPE_SLASH,      DAMAGETYPE_PUNCH,      DAMAGETYPE_HEAT,
                                 DAMAGETYPE_CORROSIVE,  DAMAGETYPE_ELECTRICITY, DAMAGETYPE_PSIOPS};
    // Each kind takes its own loss: intensity 20 at a scale of 1.5 against a strength of 10 costs
    // 3 health before LoseHealth scales it. A strength of 0 or less means the kind does no harm,
    // which also avoids dividing by zero. The loop ends at the loss that kills, so later kinds do
    // not hit a bug whose death has begun.
    for (eDamageType type : order) {
        const float intensity = info.m_Intensity[type];
        if (intensity <= 0.0f) continue;
        const float divisor = airules::Tuning(divisors + int(type));
        if (divisor <= 0.0f) continue;
        LoseHealth(intensity * info.m_fDamage / divisor);
        if (!IsAlive()) return;
    }
}

void AIBugBabyPlasma::LoseHealth(float amount) {
    // No aggressor counts as not a player, so damage without a known source gets the non-player
    // factor too.
    AIEntity* aggressor = GetAggressor();
    if (!aggressor || !aggressor->IsA(AITYPEID_PLAYER))
        amount *= airules::Tuning(TUNE_NON_PLAYER_FACTOR);
    // Both factors multiply: a loss of 10 from another bug, with a non-player factor of 0.5 and a
    // vulnerability of 0.5, takes 2.5.
    amount *= GetVulnerability();
    SubtractHealth(amount);
    // Uses up the allowance by the scaled loss, the same amount that left the health, and only in
    // this mode.
    if (m_PBSpecialMode == AIBPBSM_MULTIWAYPOINT_NETWORK) m_multiWPDeltaHealth -= amount;
    // The mode test lets the death start once, however many losses follow. The special mode is
    // cleared and the dying mode set before Decide, so that the decision is made for a dying bug
    // and not for the mode it was in.
    if (GetHealth() <= 0.0f && GetMode() < AIMODE_DYING) {
        m_PBSpecialMode = AIBPBSM_NONE;
        SetMode(AIMODE_DYING);
        Decide();
    }
}

void AIBugBabyPlasma::Kill(bool setOnFire, bool gib, float gibForce) {
    // A bug that is already dying, or cannot be harmed, ignores the kill entirely, including the
    // request to set it on fire.
    if (GetMode() >= AIMODE_DYING || GetVulnerability() <= 0.0f) return;
    // No one gets the credit: an aggressor left over from an earlier hit would otherwise still be
    // named.
    SetAggressor(nullptr);
    SetHealth(-1.0f);
    SetMode(AIMODE_DYING);
    if (!gib) {
        Decide();
    } else if (!GetRagDoll()) {
        // The box is copied now and put back after the activation, so the world box stays that of
        // the living bug. Its centre is also where the push is applied.
        const AABoundingBox box = GetWorldBox();
        const double now = Now();
        Matrix44 pose;
        // The bug is posed at the present moment before StartRagDoll and a tenth of a second later
        // after it. The order gives the body two poses to take its motion from.
        SetMatrix(Evaluate(pose, now));
        GetAnimationBlendSet().Advance(now);
        GetRenderInstance()->MarkPartMatricesStale();
        GetAnimationBlendSet().Animate(*GetRenderInstance());
        StartRagDoll();
        // The pose a tenth of a second on gives the body its first motion.
        SetMatrix(Evaluate(pose, now + 0.1));
        GetAnimationBlendSet().Advance(now + 0.1);
        GetAnimationBlendSet().Animate(*GetRenderInstance());
        if (RagDoll* ragDoll = GetRagDoll()) {
            ragDoll->Activate(0.1f);
            GetWorldBox() = box;
            UpdateContext();
            AABoundingBox centred = box;
            const Vec3 centre = centred.GetCentre();
            // An upward blast from the box centre with no aggressor and a scale of 1, so gibForce
            // alone sets its strength.
            DamageInfo push(centre, {0, 1, 0}, centre, nullptr, 1.0f);
            push.m_Intensity[DAMAGETYPE_BLAST] = gibForce;
            ragDoll->ApplyBlast(push);
        }
    }
    if (setOnFire) UpdateAttachedParticles(1, 1.0f, 1.0f);
}

// ---- The entity ------------------------------------------------------------------------------------

Matrix44 AIBugBabyPlasma::GetViewMatrix(bool chase) const {
    Matrix44 view = GetMatrix();
    const Vec3 position{view.m[3][0], view.m[3][1], view.m[3][2]};
    const Vec3 up{view.m[1][0], view.m[1][1], view.m[1][2]};
    const Vec3 forward{view.m[2][0], view.m[2][1], view.m[2][2]};
    // The eye keeps the bug's orientation and only moves. For a bug at the origin with unturned
    // axes, the chase view sits at (0, 4, -12), behind and above, and the other at (0, 2, 10), in
    // front of the body.
    const Vec3 eye = chase ? position + up * 4.0f - forward * 12.0f : position + forward * 10.0f + up * 2.0f;
    MatrixSetTranslation(view, eye);
    return view;
}

bool AIBugBabyPlasma::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGBABYPLASMA || AIBugWalker::IsA(type);
}

Vec3 AIBugBabyPlasma::GetTargetPoint(float time) {
    Vec3 point;
    // Aims at the centre of part 0, or at the bug's position when the model has no such part.
    if (!PartCentre(0, point)) point = GetPosition();
    if (time <= 0.0f) return point;
    Vec3 local;
    // The point is carried along with the predicted matrix: taken into the bug's space now, then
    // out again through the matrix for the later time. With the bug unturned at the origin, a
    // point at (0, 3, 1) and a predicted position of (5, 0, 0) give (5, 3, 1). Movement of the
    // part within the body during that time is not included.
    InverseTransformPoint(point, GetMatrix(), local);
    Matrix44 ahead;
    Evaluate(ahead, Now() + double(time));
    TransformPoint(local, ahead, point);
    return point;
}

float AIBugBabyPlasma::GetTargetPriority(AIEntity* other) {
    if (!other) return 0.0f;
    // The player must be tested before the human, since a player answers to both and would
    // otherwise get the human value.
    if (other->IsA(AITYPEID_PLAYER)) return airules::Tuning(TUNE_BIAS_PLAYER);
    if (other->IsA(AITYPEID_HUMAN)) return airules::Tuning(TUNE_BIAS_HUMAN);
    if (other->IsA(AITYPEID_BOMBER) || other->IsA(AITYPEID_DROPSHIP))
        return airules::Tuning(TUNE_BIAS_VEHICLE);
    return 0.0f;
}

ResourceObjectRocketTargetInfo* AIBugBabyPlasma::GetRocketTargetInfo() {
    return Data().rocketTargets.Get();
}

float AIBugBabyPlasma::GetSightRangeFactor() {
    return airules::Tuning(TUNE_SIGHT_FACTOR);
}
