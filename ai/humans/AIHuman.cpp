/*
 * Runs the soldier entity: its saved properties, character and model, placement, collision setup,
 * animation slots and weapons. The constructor sets a type, which chooses character, model and
 * animation row; ReadVariables() can replace that choice from a file. BuildCollidables()
 * configures the movement planner and makes the start weapons, while StartInPlay() resets timers
 * and motion keys. The animation table and dead-body model are shared, and the last soldier's
 * destructor frees them. One member table drives declaring, writing and reading of quick saves.
 * Scripted animations and mounted guns both set m_HumanSpecialMode, which GetPosition() and
 * UpdateBounds() consult.
 */
#include "ai/humans/AIHuman.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

#include "ai/AIAnimation.h"
#include "ai/AIMovementPlanner.h"
#include "ai/AIRules.h"
#include "ai/AvoidanceVolume.h"
#include "ai/humans/AISquad.h"
#include "ai/humans/PsiOpsBeam.h"
#include "audio/AudioPlayable.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "core/PQVariableLock.h"
#include "ui/hud/HUDManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "Multiplayer/MultiplayerGame.h"
#include "ai/humans/HumanHooks.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/animation/AnimationRegistry.h"
#include "packages/tuning/TuningDataManager.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "particles/effects/ResourceObjectSFXHuman.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIHuman);

uint16_t AIHuman::s_nHumansProcessed = 0;
uint16_t AIHuman::s_nHumansAnimated = 0;

namespace {

// Radians in one degree. The tuned turn and gradient limits are in degrees and are multiplied by
// this before the movement planner gets them.
constexpr float kDegrees = 0.017453292f;

const char* const kHumanHumanType = "Human_Type";
const char* const kCharacter = "Character";
const char* const kWeaponActive = "Weapon_Active";
const char* const kWeaponStowed = "Weapon_Stowed";
const char* const kCanBreakIgnore = "CanBreakIgnore";
const char* const kHumanGrenadeChance = "PersonalGrenadeChance";
const char* const kHumanAttractTurnChance = "PersonalAttractTurnChance";
const char* const kHumanKneelChance = "PersonalKneelChance";
const char* const kStartWeapons = "StartWeapons";
const char* const kStartSlot[AIHuman::kStartWeaponSlots] = {"StartWeapon_Slot_1", "StartWeapon_Slot_2",
                                                           "StartWeapon_Slot_3"};
const char* const kDeath = "Death";
const char* const kGibNotLaunch = "GibNotLaunch";
const char* const kGibForce = "GibForce";
const char* const kGunVisible = "GunVisible";
const char* const kDropToGround = "DropToGround";
const char* const kDoSalute = "DoSalute";
const char* const kSaluteRadius = "SaluteRadius";
const char* const kQuickSave = "QUICKSAVE_AIHuman";
const char* const kOldShaderOverrides = "Shader Overrides";
const char* const kHumanShaderOverrides = "ShaderOverrides";
const char* const kDeadBodyModel = "AIModel_Human_Dead";
const char* const kHitSoundName = "SoundRandomised_Impact_Player_Armour";
const char* const kFireImpactSoundName = "SndTankerFireImpactPlayer";

// Tuning values of the soldiers' script.
enum : int {
    kTuneSaluteRadius = 907,
    kTuneSizeX = 908,
    kTuneSizeY = 909,
    kTuneSizeZ = 910,
    kTuneCapsuleRadius = 911,
    kTuneMaxGradient = 912,
    kTuneBaseSizeX = 913,
    kTuneBaseSizeY = 914,
    kTuneBaseSizeZ = 915,
    kTuneSpeed0 = 917,  // step length, step time, maximum turn; three per speed
    kTuneLookPlayerPersonal = 901,
    kTuneLowHealthPersonal = 976,
    kTuneManDownPersonal = 983,
    kTuneThankPlayerPersonal = 990,
    kTuneGreatShotPersonal = 986,
    kTuneBlindedPersonal = 992,
    kTuneMinTimeSinceHurt = 980,
    kTuneMinTimeSinceAttack = 979,
};

using airules::Now;
using airules::Tuning;

int Phase() {
    return ObjectRegistry::Instance().GetPhase();
}

// "Weapon_Stowed1" and on, one a carried-weapon slot counted from 1, made once: every write and
// read of a soldier's properties asks for each of them.
const std::string& StowedName(int slot) {
    // Entry 0 stays an empty string so that a slot number can index the array directly. The slot
    // is not range-checked: callers pass 1 to kCarriedWeapons.
    static const auto names = [] {
        std::array<std::string, AIHuman::kCarriedWeapons + 1> out;
        for (int i = 1; i <= AIHuman::kCarriedWeapons; ++i) out[size_t(i)] = kWeaponStowed + std::to_string(i);
        return out;
    }();
    return names[size_t(slot)];
}

// The default start weapon of each type, from no type to the multiplayer soldier.
const eAIWeaponType kDefaultStartWeapon[AIHUMAN_MAX_TYPES__DO_NOT_USE] = {
    AIWT_NONE,                 // no type
    AIWT_MORITIA_MK4,          // the player
    AIWT_MORITIA_MK2_SHOTGUN,  // grunt
    AIWT_MORITIA_MK4,          // marauder
    AIWT_MORITIA_MK2_SHOTGUN,  // medic
    AIWT_MORITIA_MK2_SHOTGUN,  // mechanic
    AIWT_MORITIA_MK2_SHOTGUN,  // sergeant
    AIWT_PSIOP_FAKE,           // psi-ops
    AIWT_MORITIA_MK2_SHOTGUN,  // comms
    AIWT_NONE,                 // pilot
    AIWT_NONE,                 // actor
    AIWT_MORITIA_MK2_SHOTGUN,  // multiplayer
};

// Class-wide data.
int g_ClassUsers = 0;
// Made by the first constructor, before any type is set, and freed in FreeClassData(). Each row
// belongs to a soldier type, so soldiers of one type share their animation sets. Code that can run
// without soldiers has to test it for null, as SlotSet() does.
std::unique_ptr<AIHumanAnimationTable> g_AnimationTable;
// Held by plain pointer so that its lifetime follows the user count: made when the first soldier
// registers, deleted when the last one goes. Readers test both the pointer and the model it refers
// to, since the name may not have resolved yet.
ResourcePtr<ResourceObjectModel>* g_DeadBody = nullptr;

}  // namespace

// ---- Quick-save members -------------------------------------------------------------------------

// One member of the group: how its variable is made, written from the field and read into it.
struct AIHumanQuickSave {
    const char* name;
    // Returns a newly allocated variable; DeclareQuickSave() adds it to the quick-save group and
    // keeps a second, plain pointer to it in m_QuickSaveVariables.
    PQVariable* (*make)(const char* name);
    void (*write)(AIHuman& h, PQVariable& v);
    void (*read)(AIHuman& h, PQVariable& v);

    static const std::vector<AIHumanQuickSave>& Members();
    // The member's place in Members(); size_t(-1) for a name that is none.
    static size_t IndexOf(const std::string& name);
};

namespace {

PQVariable* MakeBool(const char* name) { return new PQVariableBool(name, false); }
PQVariable* MakeInt(const char* name) { return new PQVariableInt(name, 0); }
PQVariable* MakeFloat(const char* name) { return new PQVariableFloat(name, 0.0f); }
PQVariable* MakeDouble(const char* name) { return new PQVariableDouble(name, 0.0); }
PQVariable* MakeVector(const char* name) { return new PQVariableSetVector3(name); }
PQVariable* MakeMatrix(const char* name) { return new PQVariableSetMatrix(name); }
PQVariable* MakeRef(const char* name) { return new PQVariableAbstractRef(name); }
PQVariable* MakeList(const char* name) { return new PQVariableListAbstractRef(name); }
template <class E>
PQVariable* MakeEnum(const char* name) {
    return new PQVariableEnum<E>(name);
}

// The variable as its member's type; a save that gave the member another type changes
// nothing (the reader may have replaced the variable the soldier made).
template <class T>
T* As(PQVariable& v) {
    return dynamic_cast<T*>(&v);
}

}  // namespace

// #field turns the C++ field name into the name of the saved variable. Renaming a field therefore
// changes the save format: an older save's entry would no longer match by name, and the field
// would keep its present value.
#define QS_BOOL(field)                                                                          \
    {#field, MakeBool, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableBool>(v)) x->SetValue(h.field); }, \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableBool>(v)) h.field = x->Get(); }}
#define QS_INT(name, field)                                                                    \
    {name, MakeInt, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableInt>(v)) x->SetValue(h.field); }, \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableInt>(v)) h.field = x->Get(); }}
#define QS_FLOAT(field)                                                                           \
    {#field, MakeFloat, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableFloat>(v)) x->SetValue(h.field); }, \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableFloat>(v)) h.field = x->Get(); }}
// A double field carried through a float variable.
#define QS_TIME(field)                                                                       \
    {#field, MakeFloat,                                                                      \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableFloat>(v)) x->SetValue(float(h.field)); },     \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableFloat>(v)) h.field = double(x->Get()); }}
#define QS_DOUBLE(field)                                                                            \
    {#field, MakeDouble, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableDouble>(v)) x->SetValue(h.field); }, \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableDouble>(v)) h.field = x->Get(); }}
#define QS_VECTOR(name, field)                                                                       \
    {name, MakeVector, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableSetVector3>(v)) x->SetValue(h.field); }, \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableSetVector3>(v)) h.field = x->GetValue(); }}
#define QS_MATRIX(field)                                                                               \
    {#field, MakeMatrix, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableSetMatrix>(v)) x->SetValue(h.field); }, \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableSetMatrix>(v)) h.field = x->GetValue(); }}
// Reading checks the variable's index against the enum's count first, so an entry that matched no
// enum text leaves the field as it was instead of storing a value outside the enum.
#define QS_ENUM(field, E)                                                                          \
    {#field, MakeEnum<E>, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableEnum<E>>(v)) x->Set(h.field); }, \
     [](AIHuman& h, PQVariable& v) {                                                               \
         auto* x = As<PQVariableEnum<E>>(v);                                                       \
         if (x && x->GetIndex() >= 0 && x->GetIndex() < x->GetCount()) h.field = x->Get();         \
     }}
// Only the reference is saved, not the object behind it. On reading, a target that is missing or
// is not a T gives a null pointer, so users of these fields must test them.
#define QS_REF(field, T)                                                                                     \
    {#field, MakeRef, [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableAbstractRef>(v)) x->Set(h.field.Get(), true); }, \
     [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableAbstractRef>(v)) h.field.Set(x->GetTargetAs<T>()); }}

const std::vector<AIHumanQuickSave>& AIHumanQuickSave::Members() {
    // The order here is the order in which a new soldier's variables are created, and
    // VisitQuickSave() counts along it. Entries can be moved or inserted freely as long as their
    // names stay, because a variable that is not the expected one is looked up by name.
    static const std::vector<AIHumanQuickSave> members = {
        QS_REF(m_pSwitchWeapon, AIWeapon),
        QS_VECTOR("m_vLastAim", m_vLastAim),
        QS_MATRIX(m_mWorldEndAnim),
        QS_TIME(m_dLastSpottingTime),
        QS_TIME(m_dNextAttractTime),
        QS_BOOL(m_bJustTurned),
        QS_BOOL(m_bTargetDied),
        QS_TIME(m_dLastPlayerLookTime),
        QS_VECTOR("m_vBonePos", m_vBonePos),
        QS_BOOL(m_bThrowingGrenade),
        QS_TIME(m_dLastGrenadeTime),
        QS_TIME(m_dLastFireTime),
        QS_ENUM(m_HumanSpecialMode, eAIHumanSpecialMode),
        QS_INT("m_nSquadMemberID", m_nSquadMemberID),
        QS_FLOAT(m_fPreviousGradient),
        QS_INT("m_nPreviousSpeed", m_nPreviousSpeed),
        QS_ENUM(m_ePrevMode, eAIMode),
        {"m_pLoopAnim", MakeInt,
         [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableInt>(v)) x->SetValue(h.m_pLoopAnim ? h.m_pLoopAnim->GetId() : -1); },
         [](AIHuman& h, PQVariable& v) {
             // The animation is saved by its registry number, with -1 for none. Any negative
             // number reads back as no animation, and so does a number whose registry entry is not
             // an AIAnimation, since the cast then gives null.
             auto* x = As<PQVariableInt>(v);
             if (!x) return;
             const int32_t id = x->Get();
             h.m_pLoopAnim = id < 0 ? nullptr : dynamic_cast<AIAnimation*>(AnimationRegistry::Instance().Get(id));
         }},
        QS_REF(m_pLoopAnimSet, Abstract),
        QS_TIME(m_dLoopAnimMaxTime),
        QS_INT("m_nLoopAnimReps", m_nLoopAnimReps),
        QS_INT("m_nLoopAnimMaxReps", m_nLoopAnimMaxReps),
        QS_TIME(m_dLoopAnimTimeStart),
        QS_ENUM(m_eLoopAnimStandardPose, eAIHumanStandardPose),
        QS_INT("m_nSquadPathSegment", m_nSquadPathSegment),
        QS_INT("m_nStuckTimer", m_nStuckTimer),
        QS_REF(m_pAttachMatrixObject, Abstract),
        QS_VECTOR("m_pPQVV_m_vAttachOffset", m_vAttachOffset),
        QS_INT("m_nDropShipStage", m_nDropShipStage),
        QS_INT("m_nDropShipSide", m_nDropShipSide),
        QS_BOOL(m_bKneeling),
        QS_FLOAT(m_fKneelTimer),
        QS_BOOL(m_bAccuratePoints),
        QS_FLOAT(m_fAccuratePointHeading),
        QS_INT("m_nAccuratePointWait", m_nAccuratePointWait),
        QS_REF(m_pHotSpot, Abstract),
        QS_FLOAT(m_fBlindTime),
        QS_REF(m_pBreakIgnoreTarget, AIEntity),
        QS_BOOL(m_bBreakIgnore),
        QS_BOOL(m_bGunState),
        QS_FLOAT(m_fPersonalGrenadeChance),
        QS_FLOAT(m_fPersonalAttractTurnChance),
        QS_FLOAT(m_fPersonalKneelChance),
        QS_BOOL(m_bBypassSeuquencerAdvance),
        QS_BOOL(m_bForceToSpot),
        QS_REF(m_pTurnToFaceObject, Abstract),
        QS_FLOAT(m_fTurnToFaceAngle),
        {"m_pTurnToFaceActionList", MakeList,
         [](AIHuman& h, PQVariable& v) {
             // The actions are saved by name. Clearing first keeps entries of an earlier write
             // from piling up, and an action that has died since it was queued is left out.
             auto* list = As<PQVariableListAbstractRef>(v);
             if (!list) return;
             list->Clear();
             for (const SerialPointer<Abstract>& action : h.m_pTurnToFaceActionList)
                 if (Abstract* live = action.Get()) list->AppendFromString(std::string(), live->GetName(), true);
         },
         [](AIHuman& h, PQVariable& v) {
             // The soldier's list is emptied before the saved one is taken over. Names that
             // resolve to no object are dropped, so the list can come back shorter than it was
             // saved, but its order is kept.
             auto* list = As<PQVariableListAbstractRef>(v);
             if (!list) return;
             h.m_pTurnToFaceActionList.clear();
             for (const PQVariableAbstractRef& element : list->GetElements())
                 if (Abstract* action = element.GetTargetAs<Abstract>()) h.m_pTurnToFaceActionList.emplace_back(action);
         }},
        QS_FLOAT(m_fBackupVulnerability),
        QS_REF(m_DelayedSFX_Resource, Abstract),
        QS_INT("m_DelayedSFX_Rank", m_DelayedSFX_Rank),
        QS_DOUBLE(m_DelayedSFX_Time),
        QS_INT("m_nSaluteStage", m_nSaluteStage),
        QS_FLOAT(m_fSaluteAngle),
        QS_FLOAT(m_fSalutePrevAngle),
        QS_BOOL(m_bWasSentry),
        QS_ENUM(m_eBackupAlertState, eAIAlert),
        QS_DOUBLE(m_dTemporaryIgnoreTime),
        {"nMaxSpeed", MakeInt,
         [](AIHuman& h, PQVariable& v) {
             // This value lives in the movement planner and not in a field of the soldier. A
             // soldier without a planner saves 0, and on reading the value is dropped if there is
             // no planner to receive it.
             if (auto* x = As<PQVariableInt>(v)) x->SetValue(h.m_pMovementPlanner ? h.m_pMovementPlanner->GetChosenSpeed() : 0);
         },
         [](AIHuman& h, PQVariable& v) {
             if (auto* x = As<PQVariableInt>(v); x && h.m_pMovementPlanner) h.m_pMovementPlanner->SetChosenSpeed(x->Get());
         }},
        {"m_pPQVB_m_bShouldUsePelvisPos", MakeBool,
         [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableBool>(v)) x->SetValue(h.m_bShouldUsePelvisPos); },
         [](AIHuman& h, PQVariable& v) { if (auto* x = As<PQVariableBool>(v)) h.m_bShouldUsePelvisPos = x->Get(); }},
    };
    return members;
}

size_t AIHumanQuickSave::IndexOf(const std::string& name) {
    // Built on the first lookup and kept for the life of the program, as the member table never
    // changes. With a duplicated name emplace() would keep the first entry, so the second member
    // could not be found by name; names must stay unique.
    static const std::unordered_map<std::string, size_t> index = [] {
        std::unordered_map<std::string, size_t> out;
        const auto& members = Members();
        for (size_t i = 0; i < members.size(); ++i) out.emplace(members[i].name, i);
        return out;
    }();
    const auto it = index.find(name);
    return it == index.end() ? size_t(-1) : it->second;
}

template <class F>
void AIHuman::VisitQuickSave(PQVariableSet* group, F visit) {
    // Example: the group starts with the variables of AIThreeStateMatrix. They are not the
    // expected m_QuickSaveVariables[0] and their names are not in the table, so they are passed
    // over with next still 0. The soldier's own variables then match one after another without a
    // lookup. If the one for member 5 was replaced, it is found by name, and next becomes 6, so
    // the quick path goes on from there.
    const auto& members = AIHumanQuickSave::Members();
    // The variables this soldier made follow one another in member order and are taken as they
    // come; any other (a reader may have replaced one) is matched by its name.
    size_t next = 0;
    for (PQVariable* variable : group->GetMembers()) {
        size_t index = next;
        // The pointer comparison is valid only for the group this soldier declared itself. For any
        // other group, or once the expected variables run out, each entry is matched by name.
        if (group != m_QuickSaveSet || next >= m_QuickSaveVariables.size() ||
            variable != m_QuickSaveVariables[next]) {
            index = AIHumanQuickSave::IndexOf(variable->GetName());
            if (index >= members.size()) continue;
        }
        next = index + 1;
        visit(members[index], *variable);
    }
}

// ---- Construction --------------------------------------------------------------------------------

AIHuman::AIHuman() {
    AIThreeStateMatrix::SetOwner(this);
    // Starts from the default name; ReadCharacterName() can replace it when properties are read.
    m_CharacterNames.SetKey(InternedName(kDefaultCharacterName));
    SetImpactSound(0, kHitSoundName);
    SetImpactSound(1, kFireImpactSoundName);
    // Must come before SetHumanType() below: BuildAnimationTable() returns at once without a
    // table, and the row for this type would stay unfilled.
    if (!g_AnimationTable)
        g_AnimationTable = std::make_unique<AIHumanAnimationTable>(kTableRows, AIHUMAN_ANIM_SLOT_COUNT);
    // The queue works on the entity's own blend set, the same one UpdateBounds() advances and
    // hands to the render instance, so pushing an animation is enough to have it shown.
    m_pAnimationQueue = std::make_unique<AIAnimationQueue>(&GetAnimationBlendSet());
    m_vSize = {Tuning(kTuneSizeX), Tuning(kTuneSizeY), Tuning(kTuneSizeZ)};
    // The grunt's start weapon, also when no character of any type exists.
    ResetStartWeaponFlags();
    SetHumanType(AIHUMAN_KELTAN_GRUNT);
    SetRender(true);
    AIEntity::SetMode(AIMODE_STILL);
    SetAlertState(AIALERT_IDLE);
    // The shared tree exists before any soldier thinks.
    AIHumanStateRoot::Instance();
    m_pMovementPlanner = std::make_unique<AIMovementPlanner>();
    m_pMovementPlanner->SetOwner(this);
    m_pMovementPlanner->SetUpright(true);
    for (auto& volume : m_apAvoidance) volume = std::make_unique<AvoidanceVolume>(this);
    m_fSaluteRadius = Tuning(kTuneSaluteRadius);
    // The sound is looked up once, here. BuildCollidables() later makes this soldier's own
    // playable from it; with no effects resource both stay empty and the hit is silent.
    if (ResourceSound* sound = EffectsHitSound()) m_HitSoundResource.Set(sound);
    AddClassUser();
    if (AISquad* squad = GetSquad()) squad->OnMemberAlertChanged(m_nSquadMemberID, GetAlertState());
}

AIHuman::~AIHuman() {
    // Weapons are deleted with their soldier only while the game is running. In other phases the
    // soldier leaves them alone, so code that relies on the weapons going with him must check the
    // phase.
    if (Phase() == PHASE_RUNNING) DeleteAllWeapons();
    if (m_pHitSound) {
        // A playable is destroyed through the resource that created it. If that resource has gone
        // already, only the pointer is dropped.
        if (ResourceSound* sound = m_HitSoundResource.Get()) sound->DestroyPlayable(m_pHitSound);
        m_pHitSound = nullptr;
    }
    m_pMovementPlanner.reset();
    m_pAnimationQueue.reset();
    for (auto& volume : m_apAvoidance) volume.reset();
    m_FlightPath.clear();
    ReleaseEffectSound();
    // Comes last because it may free the shared animation table and the dead-body reference, which
    // the steps above must still find in place.
    RemoveClassUser();
}

ResourceSound* AIHuman::GetHitSoundResource() const {
    return m_HitSoundResource.Get();
}

ResourceSound* AIHuman::EffectsHitSound() {
    // Soldiers made before any effects resource keep no hit sound.
    ResourceObjectSFXHuman* effects = ResourceObjectSFXHuman::GetInstance();
    return effects ? effects->GetGibBounceSound() : nullptr;
}

// ---- Class data -----------------------------------------------------------------------------------

void AIHuman::AddClassUser() {
    // The count is raised by every soldier but only the step from 0 to 1 loads anything. With
    // three soldiers the count runs 1, 2, 3 and the class data is loaded once.
    if (g_ClassUsers++ != 0) return;
    // Named once while soldiers exist: a name nothing holds yet waits in the registry, and a
    // reference named again each time would leave its earlier wait behind.
    if (!g_DeadBody) {
        g_DeadBody = new ResourcePtr<ResourceObjectModel>;
        g_DeadBody->SetByName(kDeadBodyModel);
    }
    PsiOpsBeam::NameResources();
    LoadClassData();
}

void AIHuman::RemoveClassUser() {
    // Only the step from 1 to 0 frees the shared data. The test for a positive count comes first,
    // so a surplus call cannot push the count below zero and break the next load.
    if (g_ClassUsers > 0 && --g_ClassUsers == 0) FreeClassData();
}

void AIHuman::FreeClassData() {
    // SlotSet(), SlotPose() and SlotFlags() check for this table and return null or 0 once it is
    // gone. The next soldier's constructor makes a new, empty one.
    g_AnimationTable.reset();
    // The grenade user the first soldier added goes with the last, so that a level without
    // soldiers leaves the grenade's names released.
    AIMissileHandGrenade::RemoveClassUser();
    // The reference goes with the last soldier, and with it any wait for its model's name.
    delete g_DeadBody;
    g_DeadBody = nullptr;
    PsiOpsBeam::ReleaseResources();
}

int AIHuman::GetClassUsers() {
    return g_ClassUsers;
}

AIHumanAnimationTable* AIHuman::GetAnimationTable() {
    return g_AnimationTable.get();
}

// ---- Properties ------------------------------------------------------------------------------------

void AIHuman::DeclareVariables() {
    AIEntity::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIHumanType>(kHumanHumanType));
    set->Add(new PQVariableAbstractRef(kCharacter));
    set->Add(new PQVariableAbstractRef(kWeaponActive));
    // One reference for each carried-weapon type, numbered from 1. The names must come from
    // StowedName(), since reading and writing look the variables up through it.
    for (int i = 1; i <= kCarriedWeapons; ++i)
        set->Add(new PQVariableAbstractRef(StowedName(i)));
    set->Add(new PQVariableBool(kCanBreakIgnore, m_bBreakIgnore));
    set->Add(new PQVariableFloat(kHumanGrenadeChance, m_fPersonalGrenadeChance));
    set->Add(new PQVariableFloat(kHumanAttractTurnChance, m_fPersonalAttractTurnChance));
    set->Add(new PQVariableFloat(kHumanKneelChance, m_fPersonalKneelChance));

    auto* start = new PQVariableSet(kStartWeapons);
    set->Add(start);
    // The slots are locked at once because they serve only as input: ReadVariables() turns what a
    // slot holds into a flag and puts the slot back to "AIWT_NONE". Any code that sets one has to
    // lift the lock first and restore it afterwards.
    for (const char* slot : kStartSlot) {
        auto* variable = new PQVariableEnum<eAIWeaponType>(slot);
        start->Add(variable);
        variable->SetLockState(kVariableValueLocked);
    }
    // One flag for each weapon type, named with the enum's own text. That text is the key when
    // reading and writing, so changing an enum text also changes what property files have to
    // contain.
    for (int t = 0; t < kCarriedWeapons; ++t)
        start->Add(new PQVariableBool(EnumTableOf<eAIWeaponType>().GetText(t), false));

    auto* death = new PQVariableSet(kDeath);
    set->Add(death);
    death->Add(new PQVariableBool(kGibNotLaunch, m_bGibNotLaunch));
    death->Add(new PQVariableFloat(kGibForce, m_fGibForce));

    DeclareCharacterName(set, m_CharacterNames);
    set->Add(new PQVariableBool(kGunVisible, m_bGunState));
    auto* drop = new PQVariableBool(kDropToGround, m_bDropToGround);
    // This variable, the salute switch and the salute radius are bound to their fields. They move
    // through Store() and Fetch() in ReadVariables() and WriteVariables(), where the other
    // properties are copied by hand.
    drop->Bind(&m_bDropToGround);
    set->Add(drop);
    auto* salute = new PQVariableBool(kDoSalute, m_bDoSalute);
    salute->Bind(&m_bDoSalute);
    set->Add(salute);
    auto* radius = new PQVariableFloat(kSaluteRadius, m_fSaluteRadius);
    radius->Bind(&m_fSaluteRadius);
    set->Add(radius);

    DeclareQuickSave(set);
}

void AIHuman::DeclareQuickSave(PQVariableSet* set) {
    auto* quickSave = new PQVariableSet(kQuickSave);
    set->Add(quickSave);
    // The base part's variables go in first, into the same group. That is why the group's members
    // do not line up with m_QuickSaveVariables from the start, and VisitQuickSave() has to skip
    // entries it does not know.
    AIThreeStateMatrix::DeclareQuickSave(quickSave);
    // Emptied so that declaring again does not leave pointers to the variables of an earlier group
    // in front of the new ones, which would spoil the order the quick path of VisitQuickSave()
    // depends on.
    m_QuickSaveVariables.clear();
    for (const AIHumanQuickSave& member : AIHumanQuickSave::Members()) {
        PQVariable* variable = member.make(member.name);
        quickSave->Add(variable);
        m_QuickSaveVariables.push_back(variable);
    }
    // Locked between saves. WriteQuickSave() opens the group for as long as it fills it; reading
    // needs no change of the lock.
    quickSave->SetLocked(kVariableValueLocked);
    m_QuickSaveSet = quickSave;
}

void AIHuman::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) {
        AIEntity::ReadVariables();
        return;
    }
    // Older files named the overrides with a blank; a soldier's overrides come only from its
    // character, so the ones a file lists are let go.
    set->RemoveByName(kOldShaderOverrides);
    ReleaseShaderOverrides();
    if (auto* listed = FindMember<PQVariableListAbstractRef>(set, kHumanShaderOverrides)) {
        // The overrides are gathered before the list is cleared, because its entries are the way
        // to them. Each is then looked up in the registry again just before use, as one may have
        // gone by the time its turn comes. Those this soldier owns are left alone; the others lose
        // their owner and are discarded.
        std::vector<ShaderParams*> overrides;
        for (const PQVariableAbstractRef& entry : listed->GetElements())
            if (auto* params = entry.GetTargetAs<ShaderParams>()) overrides.push_back(params);
        listed->Clear();
        for (ShaderParams* params : overrides)
            if (ObjectRegistry::Instance().FindLiveAs<ShaderParams>(params) && params->GetOwner() != this) {
                params->SetOwner(nullptr);
                DiscardOverride(params);
            }
    }
    AIEntity::ReadVariables();

    if (auto* active = FindMember<PQVariableAbstractRef>(set, kWeaponActive))
        m_pActiveWeapon.Set(active->GetTargetAs<AIWeapon>());
    // Names count from 1 and types from 0: "Weapon_Stowed3" fills m_apCarriedWeapons[2] and is
    // accepted only if its weapon reports type 2. A weapon of another type leaves the slot empty,
    // which keeps the array usable as a lookup by type.
    for (int i = 1; i <= kCarriedWeapons; ++i)
        if (auto* stowed = FindMember<PQVariableAbstractRef>(set, StowedName(i))) {
            // A slot holds only a weapon of its own type.
            AIWeapon* weapon = stowed->GetTargetAs<AIWeapon>();
            if (weapon && weapon->GetWeaponType() != i - 1) weapon = nullptr;
            m_apCarriedWeapons[size_t(i - 1)].Set(weapon);
        }

    eAIHumanType type = m_eHumanType;
    if (auto* variable = FindMember<PQVariableEnum<eAIHumanType>>(set, kHumanHumanType)) type = variable->Get();
    // No type, and anything past the last type, is a grunt.
    if (type <= AIHUMAN_NOTYPE || type >= AIHUMAN_MAX_TYPES__DO_NOT_USE) type = AIHUMAN_KELTAN_GRUNT;
    // The character named in the file is tried first. The type has the last word: if the file says
    // medic but names a grunt's character, the next step looks for a medic's character to replace
    // it, and keeps the named one if there is none.
    if (auto* character = FindMember<PQVariableAbstractRef>(set, kCharacter)) {
        m_Character.SetByName(character->ToString());
        if (GetCharacter()) ApplyCharacterOverrides();
    }
    if (!GetCharacter() || GetCharacter()->GetHumanType() != type) PickCharacter(type);
    // Must run before the start weapons are read further down, because it ends by putting the
    // flags back to the default of the type and would wipe out what the file lists.
    SetHumanType(type);

    if (auto* v = FindMember<PQVariableBool>(set, kCanBreakIgnore)) m_bBreakIgnore = v->Get();
    if (!m_bBreakIgnore) m_pBreakIgnoreTarget.Set(nullptr);
    if (auto* v = FindMember<PQVariableFloat>(set, kHumanGrenadeChance)) m_fPersonalGrenadeChance = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kHumanAttractTurnChance)) m_fPersonalAttractTurnChance = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kHumanKneelChance)) m_fPersonalKneelChance = v->Get();

    if (auto* start = FindMember<PQVariableSet>(set, kStartWeapons)) {
        // Slots are turned into flags first, and the flags are then copied to the soldier as a
        // whole. Example: a file whose first slot holds weapon type 1 sets the flag named after
        // type 1, the slot returns to "AIWT_NONE", and the loop below stores true in
        // m_abStartWeapons[1]. Every flag found replaces the type's default, false as well as
        // true.
        for (const char* name : kStartSlot) {
            auto* slot = FindMember<PQVariableEnum<eAIWeaponType>>(start, name);
            if (!slot) continue;
            const int type = slot->GetIndex();
            if (type >= 0 && type < kCarriedWeapons)
                if (auto* flag = FindMember<PQVariableBool>(start, EnumTableOf<eAIWeaponType>().GetText(type)))
                    flag->SetValue(true);
            // Whatever a slot held, it reads "AIWT_NONE" afterwards.
            slot->SetLockState(0);
            slot->Set(AIWT_NONE);
            slot->SetLockState(kVariableValueLocked);
        }
        for (int t = 0; t < kCarriedWeapons; ++t)
            if (auto* flag = FindMember<PQVariableBool>(start, EnumTableOf<eAIWeaponType>().GetText(t)))
                m_abStartWeapons[size_t(t)] = flag->Get();
    }
    if (auto* death = FindMember<PQVariableSet>(set, kDeath)) {
        if (auto* v = FindMember<PQVariableBool>(death, kGibNotLaunch)) m_bGibNotLaunch = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(death, kGibForce)) m_fGibForce = v->Get();
    }
    ReadCharacterName(set, m_CharacterNames);
    if (auto* v = FindMember<PQVariableBool>(set, kGunVisible)) {
        // Takes effect at once for a weapon already in hand. A weapon made later by
        // CreateStartWeapons() picks up the same state there.
        m_bGunState = v->Get();
        if (AIWeapon* weapon = m_pActiveWeapon.Get()) weapon->SetRender(m_bGunState);
    }
    for (const char* bound : {kDropToGround, kDoSalute, kSaluteRadius})
        if (PQVariable* variable = set->Find(bound)) variable->Store();
    // The type, model and position may all have changed by now, so the world box is rebuilt before
    // anything queries it.
    UpdateBounds();

    // Comes last so that the saved play state wins: fields such as m_bBreakIgnore and
    // m_fPersonalKneelChance exist both as properties and as quick-save members, and the latter
    // must overwrite what was just read above.
    if (Phase() == PHASE_QUICKSAVE_READ && !IsDummy()) ReadQuickSave();
}

void AIHuman::ReadQuickSave() {
    PQVariableSet* quickSave = FindMember<PQVariableSet>(FindVariableSet(), kQuickSave);
    if (!quickSave) return;
    AIThreeStateMatrix::ReadQuickSave(quickSave);
    VisitQuickSave(quickSave, [this](const AIHumanQuickSave& member, PQVariable& variable) {
        member.read(*this, variable);
    });
    // A soldier saved as a rag doll shows the dead-body model instead of the one his character
    // gave him while the properties were read. If that model is not loaded, he keeps the
    // character's model.
    if (GetRagDoll() && g_DeadBody && g_DeadBody->Get()) {
        SetModel(g_DeadBody->Get());
        GetRenderInstance()->SetVisible(true);
    }
}

// The counterpart of ReadVariables(): a property added to one needs its line in the other and its
// declaration in DeclareVariables(). Variables that cannot be found are skipped, so a reduced set
// is written without harm.
void AIHuman::WriteVariables() {
    AIEntity::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* type = FindMember<PQVariableEnum<eAIHumanType>>(set, kHumanHumanType)) type->Set(m_eHumanType);
    if (auto* character = FindMember<PQVariableAbstractRef>(set, kCharacter)) character->Set(GetCharacter(), true);
    if (auto* active = FindMember<PQVariableAbstractRef>(set, kWeaponActive)) active->Set(m_pActiveWeapon.Get(), true);
    for (int i = 1; i <= kCarriedWeapons; ++i)
        if (auto* stowed = FindMember<PQVariableAbstractRef>(set, StowedName(i)))
            stowed->Set(m_apCarriedWeapons[size_t(i - 1)].Get(), true);
    if (auto* v = FindMember<PQVariableBool>(set, kCanBreakIgnore)) v->SetValue(m_bBreakIgnore);
    if (auto* v = FindMember<PQVariableFloat>(set, kHumanGrenadeChance)) v->SetValue(m_fPersonalGrenadeChance);
    if (auto* v = FindMember<PQVariableFloat>(set, kHumanAttractTurnChance)) v->SetValue(m_fPersonalAttractTurnChance);
    if (auto* v = FindMember<PQVariableFloat>(set, kHumanKneelChance)) v->SetValue(m_fPersonalKneelChance);
    if (auto* start = FindMember<PQVariableSet>(set, kStartWeapons)) {
        for (int t = 0; t < kCarriedWeapons; ++t)
            if (auto* flag = FindMember<PQVariableBool>(start, EnumTableOf<eAIWeaponType>().GetText(t)))
                flag->SetValue(m_abStartWeapons[size_t(t)]);
        // Files carry the start weapons in the flags; the slots always read "AIWT_NONE".
        for (const char* name : kStartSlot)
            if (auto* slot = FindMember<PQVariableEnum<eAIWeaponType>>(start, name)) {
                slot->SetLockState(0);
                slot->Set(AIWT_NONE);
                slot->SetLockState(kVariableValueLocked);
            }
    }
    if (auto* death = FindMember<PQVariableSet>(set, kDeath)) {
        if (auto* v = FindMember<PQVariableBool>(death, kGibNotLaunch)) v->SetValue(m_bGibNotLaunch);
        if (auto* v = FindMember<PQVariableFloat>(death, kGibForce)) v->SetValue(m_fGibForce);
    }
    WriteCharacterName(set, m_CharacterNames);
    if (auto* v = FindMember<PQVariableBool>(set, kGunVisible)) v->SetValue(m_bGunState);
    for (const char* bound : {kDropToGround, kDoSalute, kSaluteRadius})
        if (PQVariable* variable = set->Find(bound)) variable->Fetch();
    if (Phase() == PHASE_QUICKSAVE_WRITE && !IsDummy()) WriteQuickSave();
}

void AIHuman::WriteQuickSave() {
    PQVariableSet* quickSave = FindMember<PQVariableSet>(GetVariableSet(), kQuickSave);
    if (!quickSave) return;
    // The group is locked from its declaration on and has to be opened for the base part and the
    // members alike. Nothing between here and the lock below may return early, or the group would
    // stay open.
    quickSave->SetLocked(0);
    AIThreeStateMatrix::WriteQuickSave(quickSave);
    VisitQuickSave(quickSave, [this](const AIHumanQuickSave& member, PQVariable& variable) {
        member.write(*this, variable);
    });
    quickSave->SetLocked(kVariableValueLocked);
}

void AIHuman::OnVariablesRead() {
    AIGroup* group = GetGroup();
    // A group that is not a squad gives a null squad here, while the member number is taken from
    // the group either way. Callers of CheckSquad() must therefore expect null even for a grouped
    // soldier.
    m_pSquad.Set(dynamic_cast<AISquad*>(group));
    m_nSquadMemberID = GetMemberId();
}

AISquad* AIHuman::CheckSquad() const {
    return m_pSquad.Get();
}

ResourceObjectModel* AIHuman::DeadBodyModel() {
    return g_DeadBody ? g_DeadBody->Get() : nullptr;
}

AvoidanceVolume* AIHuman::GetAvoidance(int index) const {
    return index >= 0 && index < 2 ? m_apAvoidance[size_t(index)].get() : nullptr;
}

// ---- Type and character ----------------------------------------------------------------------------

eAIWeaponType AIHuman::GetDefaultStartWeapon(eAIHumanType type) {
    // A type outside the table gives no weapon instead of reading past the array. The table is
    // indexed by the type itself, so its order must follow eAIHumanType.
    return type >= 0 && type < AIHUMAN_MAX_TYPES__DO_NOT_USE ? kDefaultStartWeapon[type] : AIWT_NONE;
}

void AIHuman::ResetStartWeaponFlags() {
    m_abStartWeapons.fill(false);
    // In any multiplayer mode every soldier starts with the same weapon, whatever his type. In
    // single play one flag at most is set, and a default outside the carried range, as for types
    // that start unarmed, leaves all of them false.
    if (GetMultiplayerMode() != MULTIPLAYER_NONE) {
        m_abStartWeapons[AIWT_MORITIA_MK4] = true;
        return;
    }
    const eAIWeaponType weapon = GetDefaultStartWeapon(m_eHumanType);
    if (weapon >= 0 && weapon < kCarriedWeapons) m_abStartWeapons[size_t(weapon)] = true;
}

bool AIHuman::GetStartWeapon(eAIWeaponType type) const {
    return type >= 0 && type < kCarriedWeapons && m_abStartWeapons[size_t(type)];
}

bool AIHuman::IsOwnedWeapon(eAIWeaponType type) const {
    return type >= 0 && type < kCarriedWeapons && m_abOwnedWeapons[size_t(type)];
}

void AIHuman::PickCharacter(eAIHumanType type) {
    std::vector<ResourceHumanCharacter*> candidates;
    for (ResourceHumanCharacter* character : ResourceHumanCharacter::GetAll())
        if (character->GetHumanType() == type) candidates.push_back(character);
    // With no character of this type the present one stays, even if it belongs to another type.
    // SetHumanType() therefore tests GetCharacter() after this call and not the success of the
    // pick.
    if (candidates.empty()) return;
    const size_t index = static_cast<size_t>((uint64_t{RandomR250()} * (candidates.size() - 1)) >> 32);
    m_Character.Set(candidates[index]);
    ApplyCharacterOverrides();
}

// Sets the type and everything that hangs on it: character, model, animation row, bone names and
// start weapons. The grunt's character steps in only when the soldier has none at all. If there is
// none for the grunt either, the method returns with the type stored and the rest untouched.
void AIHuman::SetHumanType(eAIHumanType type) {
    m_eHumanType = type;
    if (!GetCharacter() || GetCharacter()->GetHumanType() != type) PickCharacter(type);
    if (!GetCharacter()) {
        PickCharacter(AIHUMAN_KELTAN_GRUNT);
        type = AIHUMAN_KELTAN_GRUNT;
    }
    ResourceHumanCharacter* character = GetCharacter();
    if (!character) return;
    RenModelInstance* instance = GetRenderInstance();
    // Remembered before the model changes, so that a hidden soldier stays hidden with his new
    // model. An instance that has no model yet counts as visible, otherwise a new soldier would
    // never appear.
    const bool visible = !instance->GetModel() || instance->IsVisible();
    ResourceObjectModel* model = character->GetModel();
    if (model && model != GetModel()) SetModel(model);
    if (GetModel()) {
        SetRender(visible);
        // Multiplayer soldiers fill no row in the shared table here. For the others the call costs
        // little after the first soldier of a type, since a filled row is kept.
        if (type != AIHUMAN_MULTIPLAYER__DO_NOT_USE) BuildAnimationTable(type);
        const bool named = type >= AIHUMAN_PLAYER && type <= AIHUMAN_MULTIPLAYER__DO_NOT_USE;
        m_SpineBoneName = named ? "Grunt_skin_Child_Bip01_Spine" : "";
        m_GunBoneName = named ? "mortia_gun_Child" : "";
        m_LeftHandBoneName = named ? "Grunt_skin_Child_Bip01_L_Hand" : "";
        m_LeftHandBoneName2 = named ? "LHand_Child" : "";
        m_pBodyModel = instance->GetModel();
        RebindBones();
        auto component = [this](const std::string& name) {
            return m_pBodyModel && !name.empty() ? int32_t(m_pBodyModel->FindBone(name)) : 0;
        };
        m_nSpineBone = component(m_SpineBoneName);
        m_nGunBone = component(m_GunBoneName);
        m_nLeftHandBone = component(m_LeftHandBoneName);
    }
    ResetStartWeaponFlags();
}

// Puts the character's shader overrides on this soldier. It has to follow each change of
// character, or the new body would wear the overrides of the previous one.
void AIHuman::ApplyCharacterOverrides() {
    if (ResourceHumanCharacter* character = GetCharacter()) ApplyShaderOverrides(character->GetShaderOverrides());
}

bool AIHuman::Say(int32_t speechSet) {
    ResourceHumanCharacter* character = GetCharacter();
    return character && character->Say(speechSet, this);
}

// ---- Placement ----------------------------------------------------------------------------------------

void AIHuman::MakeUpright(const Matrix44& in, Matrix44& out) {
    out = in;
    // While a quick save is read the saved matrix is taken as it is, so a body that was lying or
    // tilted when saved does not stand up on loading.
    if (Phase() == PHASE_QUICKSAVE_READ) return;
    const Vec3 up{0, 1, 0};
    const Vec3 forward{in.m[2][0], in.m[2][1], in.m[2][2]};
    const Vec3 side = Vec3Cross(up, forward);
    // A forward straight up or down gives no heading: the matrix stays as it is.
    if (Vec3LengthSq(side) <= 0.0f) return;
    const Vec3 level = Vec3Cross(side, up);
    const Vec3 rows[3] = {side, up, level};
    for (int r = 0; r < 3; ++r) {
        out.m[r][0] = rows[r].x;
        out.m[r][1] = rows[r].y;
        out.m[r][2] = rows[r].z;
    }
}

Vec3 AIHuman::GetPosition() const {
    const int phase = Phase();
    // During a scripted animation the body moves away from its matrix, which stays fixed until the
    // animation ends, so the spine position stored by UpdateBounds() is the one to report. A quick
    // save is the exception: it needs the matrix position, the one that can be set again on
    // loading.
    if (phase != PHASE_QUICKSAVE_WRITE &&
        (m_HumanSpecialMode == AIHSM_PLAYANIM || m_HumanSpecialMode == AIHSM_PLAYANIMLOOP))
        return m_vBonePos;
    // A flying soldier is saved at the first point of his flight path, not at the place he has
    // reached along it.
    if (phase == PHASE_QUICKSAVE_WRITE && m_HumanSpecialMode == AIHSM_FLYING && !m_FlightPath.empty()) {
        const Matrix44& first = m_FlightPath.front().matrix;
        return {first.m[3][0], first.m[3][1], first.m[3][2]};
    }
    return GetMatrixPosition();
}

void AIHuman::SetPosition(const Vec3& position) {
    // From the dying mode on, a soldier can no longer be moved this way. SetPositionAndKeys() has
    // no such check and is the way to place a body regardless of its mode.
    if (GetMode() >= AIMODE_DYING) return;
    SetPositionAndKeys(position);
}

void AIHuman::SetPositionAndKeys(const Vec3& position) {
    SetMatrixPosition(position);
    Matrix44 upright;
    MakeUpright(GetMatrix(), upright);
    SetMatrix(upright);
    // All keys get the new place, because movement is worked out between them: a key left at the
    // old spot would draw the soldier back on the next evaluation. Only the matrices change; each
    // key keeps its time and its moving flag.
    for (int i = 0; i < kKeyCount; ++i) SetKeyMatrix(i, upright, IsKeyMoving(i));
}

void AIHuman::SetHeading(float radians) {
    if (GetMode() >= AIMODE_DYING) return;
    // The matrix is built anew from the angle with only the translation carried over, so any tilt
    // or scale the body had is gone afterwards. The keys follow for the same reason as in
    // SetPositionAndKeys().
    Matrix44 m = MatrixRotationY(radians);
    const Matrix44& world = GetMatrix();
    for (int c = 0; c < 3; ++c) m.m[3][c] = world.m[3][c];
    SetMatrix(m);
    for (int i = 0; i < kKeyCount; ++i) SetKeyMatrix(i, m, IsKeyMoving(i));
}

// ---- Start and first initialisation -------------------------------------------------------------------

void AIHuman::StartInPlay() {
    // Runs once in a soldier's life; later calls and dummies return without touching the timers.
    if (m_bStartedInPlay || IsDummy()) return;
    m_bStartedInPlay = true;
    const double now = Now();
    // Keys one second in the past count as finished, so the first animation or move can start at
    // once without waiting for an earlier one.
    for (int i = 0; i < kKeyCount; ++i) SetKeyTime(i, now - 1.0);
    m_vLastAim = {0, 0, 1};
    m_ePrevMode = GetMode();
    m_dNextAttractTime = m_dLastFriendlyFireTime = m_dLastGrenadeTime = m_dLastFireTime = now;
    m_dLastSpottingTime = -1.0;
    m_bThrowingGrenade = m_bJustTurned = m_bTargetDied = false;
    // The last times below are set back by their tuned intervals, so each interval has just run
    // out. With a time of 100 and a tuned value of 30 the stored time is 70, and the elapsed time
    // is 30 from the first moment. Storing the present time instead would make a soldier wait
    // through every interval first.
    m_dLastPlayerLookTime = now - Tuning(kTuneLookPlayerPersonal);
    m_dLastLowHealthTime = now - Tuning(kTuneLowHealthPersonal);
    m_dLastManDownTime = now - Tuning(kTuneManDownPersonal);
    m_dLastThankPlayerTime = now - Tuning(kTuneThankPlayerPersonal);
    m_dLastGreatShotTime = now - Tuning(kTuneGreatShotPersonal);
    m_dLastBlindedTime = now - Tuning(kTuneBlindedPersonal);
    m_dLastHurtTime = now - Tuning(kTuneMinTimeSinceHurt);
    m_dLastAttackTime = now - Tuning(kTuneMinTimeSinceAttack);
    m_nSquadPathSegment = m_nStuckTimer = 0;
    m_bAccuratePoints = false;
    m_fKneelTimer = -1.0f;
    m_pHotSpot.Set(nullptr);
    m_fBlindTime = 0.0f;
    // The drop to the ground comes before the matrix is read below, since the keys and the eye
    // matrix are derived from the final position. Done later, they would still hold the height
    // from before the drop.
    if (m_bDropToGround) DropToGround();
    Matrix44 upright;
    MakeUpright(GetMatrix(), upright);
    SetMatrix(upright);
    for (int i = 0; i < kKeyCount; ++i) SetKeyMatrix(i, upright, false);
    m_mEyeMatrix = upright;
    // The eyes lie kEyeHeight along the body's own up row, from the position at the feet.
    for (int c = 0; c < 3; ++c) m_mEyeMatrix.m[3][c] += upright.m[1][c] * kEyeHeight;
    m_fPreviousGradient = 0.0f;
    UpdateContext();
}

void AIHuman::DropToGround() {
    const Vec3 at = GetMatrixPosition();
    Collider collider;
    collider.m_Query.m_TypeMask = COLTYPE_AIWALK;
    // Probes straight down from one unit above the position to two below it, against walkable
    // surfaces only. A soldier placed at height 5 is tested from 6 to 3; a hit at 4.2 sets his
    // height to 4.2 and leaves x and z alone. Starting above lets one placed slightly inside the
    // floor come up onto it. Without a hit nothing changes.
    collider.m_Query.Set(at + Vec3{0, 1, 0}, at - Vec3{0, 2, 0}, 0.0f, 1, 1, 1);
    if (!WorldQueryManager::Instance().Collide(collider, this)) return;
    SetMatrixPosition({at.x, collider.m_Query.m_Contact.y, at.z});
    UpdateContext();
}

float AIHuman::AvoidanceVolumeRadius(int) const { return Tuning(kTuneCapsuleRadius); }

void AIHuman::BuildCollidables() {
    // Safe to call again: the flag is set before any work is done, so neither the start weapons
    // nor the hit sound are made twice through this method.
    if (m_bInitialised || IsDummy()) return;
    m_bInitialised = true;
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < 4; ++level) collision.SetCollidable(level, 2, 1.0f);
    collision.SetAutoRanges();
    collision.SetFlags(COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_PLAYER | COLTYPE_EFENCE);
    ModelDetailDynamic::BuildCollidables();
    // A soldier who is already dead returns here and therefore gets no planner setup, no hit sound
    // and no start weapons. His world box is refreshed only when no rag doll governs it.
    if (GetMode() >= AIMODE_DEAD) {
        // A body keeps only what bullets strike.
        collision.SetFlags(COLTYPE_BULLET);
        if (!GetRagDoll()) UpdateBounds();
        return;
    }
    AIMovementPlanner& planner = *m_pMovementPlanner;
    planner.SetCapsuleOffset({0, m_vSize.y * 0.5f, 0});
    const float radius = Tuning(kTuneCapsuleRadius);
    planner.SetAvoidanceRadius(radius);
    for (int i = 0; i < 2; ++i) m_apAvoidance[size_t(i)]->SetRadius(AvoidanceVolumeRadius(i));
    planner.SetIgnoreRadius(0.0f);
    planner.SetBaseSize(Tuning(kTuneBaseSizeX), Tuning(kTuneBaseSizeY), Tuning(kTuneBaseSizeZ));
    // Three tuning values for each speed, counted from kTuneSpeed0 = 917: speed 0 reads 917 to
    // 919, speed 1 reads 920 to 922 and speed 2 reads 923 to 925. The third of each is an angle in
    // degrees, turned into radians here.
    for (int speed = 0; speed < 3; ++speed)
        planner.SetSpeedData(speed, Tuning(kTuneSpeed0 + 3 * speed), Tuning(kTuneSpeed0 + 3 * speed + 1),
                             Tuning(kTuneSpeed0 + 3 * speed + 2) * kDegrees);
    planner.SetMaxGradient(Tuning(kTuneMaxGradient) * kDegrees);
    // An earlier playable is given back before a new one is made, so that a soldier holds one at
    // most.
    if (m_pHitSound) {
        if (ResourceSound* sound = m_HitSoundResource.Get()) sound->DestroyPlayable(m_pHitSound);
        m_pHitSound = nullptr;
    }
    if (ResourceSound* sound = m_HitSoundResource.Get()) m_pHitSound = sound->CreatePlayable();
    CreateStartWeapons();
}

// ---- Copies ----------------------------------------------------------------------------------------------

AIEntity* AIHuman::Clone() {
    // The copy goes through the full constructor, so it has its own planner, queue and avoidance
    // volumes and counts as a class user. Only then is the state copied over it.
    auto* copy = new AIHuman;
    CopyHumanStateTo(copy);
    return copy;
}

void AIHuman::CopyHumanStateTo(AIHuman* target) {
    if (!target) return;
    CopyStateTo(target);
    // The copy draws a character of its own for the same type, so its look need not match that of
    // the source. SetHumanType() then brings model, bones and start weapons into line with that
    // character.
    target->PickCharacter(m_eHumanType);
    target->SetHumanType(m_eHumanType);
    // Set directly on the field, without SetSpecialMode(). A target already flying keeps flying,
    // the same rule PlayScriptedAnimation() and LeaveStaticGun() follow.
    if (target->m_HumanSpecialMode != AIHSM_FLYING) target->m_HumanSpecialMode = m_HumanSpecialMode;
}

// ---- Body and bones ---------------------------------------------------------------------------------

void AIHuman::SetRender(bool render) {
    // The body and the weapon in hand change together, but the weapon appears only if m_bGunState
    // allows it as well. Hiding always hides a carried weapon.
    WorldObjectModel::SetRender(render);
    RenderWeaponInHand(render);
}

void AIHuman::RebindBones() {
    // Bone number 0 stands for none throughout this class, and users test for a number above 0.
    // Resetting first makes sure that no number of a former model survives when the new one lacks
    // the bone or when there is no model.
    m_nSpineBone = m_nGunBone = m_nLeftHandBone = 0;
    if (!m_pBodyModel) return;
    auto find = [this](const std::string& name) {
        return name.empty() ? 0 : int32_t(m_pBodyModel->FindBone(name));
    };
    if (m_eHumanType != AIHUMAN_MULTIPLAYER__DO_NOT_USE) m_nSpineBone = find(m_SpineBoneName);
    m_nGunBone = find(m_GunBoneName);
    if (m_eHumanType != AIHUMAN_KELTAN_PSYOP && m_eHumanType != AIHUMAN_MULTIPLAYER__DO_NOT_USE) {
        m_nLeftHandBone = find(m_LeftHandBoneName);
        if (!m_nLeftHandBone) m_nLeftHandBone = find(m_LeftHandBoneName2);
    }
}

Matrix44 AIHuman::SpineMatrix() const {
    const std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    // Without a spine bone, or before the instance has matrices for it, the entity's own matrix
    // stands in, so callers get a usable place in every case.
    if (m_nSpineBone > 0 && size_t(m_nSpineBone) < matrices.size()) return matrices[size_t(m_nSpineBone)];
    return GetMatrix();
}

Vec3 AIHuman::SpineCentre() const {
    const RenModel* model = GetRenderInstance()->GetModel();
    // The result is in the spine part's own space and becomes a world point only through
    // SpineMatrix(). With no usable bone it is the origin, which SpineMatrix() then maps to the
    // position of the matrix it returns.
    if (!model || m_nSpineBone <= 0 || size_t(m_nSpineBone) >= model->GetBounds().size()) return {0, 0, 0};
    const RenBounds& box = model->GetBounds()[size_t(m_nSpineBone)];
    return (box.minimum + box.maximum) * 0.5f;
}

float AIHuman::LowestBodyPoint() const {
    AABoundingBox bounds;
    GetWorldBounds(bounds);
    // Used to keep the feet, or whatever lies lowest, at the same height when a scripted animation
    // starts. Without bounds the position serves as the lowest point.
    return bounds.IsBounded() ? bounds.GetMin().y : GetMatrixPosition().y;
}

void AIHuman::PoseAt(AIAnimation* animation, float time) {
    RenModelInstance& instance = *GetRenderInstance();
    // The part matrices are marked stale so that SpineMatrix() and LowestBodyPoint(), called right
    // after posing, work from the new pose. PlayScriptedAnimation() measures one pose after
    // another this way.
    instance.MarkPartMatricesStale();
    animation->Evaluate(instance, time);
}

void AIHuman::UpdateBounds() {
    if (IsDummy() || GetRagDoll()) {
        ModelDetailDynamic::UpdateBounds();
        return;
    }
    // There are two kinds of box. Normally the position is at the feet: size (1, 2, 1) at (10, 0,
    // 5) gives a box from (9.5, 0, 4.5) to (10.5, 2, 5.5). When the spine is followed, the box is
    // centred on it: the same size with the spine at (10, 1, 5) gives the same box. Using one rule
    // for the other case would shift the box by half the height.
    const Vec3 half = m_vSize * 0.5f;
    if (m_bShouldUsePelvisPos && m_nSpineBone > 0) {
        const Vec3 p = Vec3TransformCoord(SpineCentre(), SpineMatrix());
        // GetPosition() reports this point while a scripted animation plays, so it is only as
        // fresh as the last bounds update.
        m_vBonePos = p;
        GetWorldBox().Set(p - half, p + half);
    } else {
        const Vec3 p = GetMatrixPosition();
        GetWorldBox().Set({p.x - half.x, p.y, p.z - half.z}, {p.x + half.x, p.y + m_vSize.y, p.z + half.z});
    }
    RenModelInstance& instance = *GetRenderInstance();
    if (m_HumanSpecialMode == AIHSM_MANSTATICGUN) {
        // The gun moves the body: nothing animates it, and the body shows its look at a gun
        // (its model's first component set, when it has one).
        instance.SetAnimator(nullptr);
        instance.SelectComponentSet(0, true);
        instance.SetUseAlternateComponents(true);
    } else {
        const double now = Now();
        m_dLastAnimUpdateTime = now;
        AIAnimationBlendSet& blends = GetAnimationBlendSet();
        if (!blends.GetBlends().empty()) {
            // Counts every bounds update that advances a blend, not distinct soldiers.
            ++s_nHumansAnimated;
            blends.Advance(now);
            instance.SetAnimator(&blends);
        } else if (AIAnimation* idle = AIAnimationQueue::PickVariant(SlotSet(AIHUMAN_ANIM_IDLE_BASIC), 0)) {
            // Without animations the body stands in its idle pose.
            instance.SetAnimator(nullptr);
            PoseAt(idle, 0.0f);
        }
    }
    instance.MarkPartMatricesStale();
    SyncRenderBounds();
    InvalidateRender();
}

void AIHuman::PostAnimUpdate() {
    // A mounted gun stands in the world and the soldier is placed behind it, so it must not be
    // pulled to his hand bone.
    if (m_HumanSpecialMode != AIHSM_MANSTATICGUN) PlaceWeaponAtGunBone();
}

Matrix44 AIHuman::GetViewMatrix(bool chase) const {
    Matrix44 view = m_mEyeMatrix;
    if (chase)
        for (int c = 0; c < 3; ++c) view.m[3][c] += view.m[1][c] - view.m[2][c] * 4.0f;
    return view;
}

// ---- Animation -------------------------------------------------------------------------------------

ResourceObjectAnimationSet* AIHuman::SlotSet(int slot) const {
    // Null means there is nothing to play: the table is gone, or the soldier's type has no set in
    // this slot. PlayAnimSlot() and PlayAnimSlotNow() return on it without touching the queue or
    // the keys.
    return g_AnimationTable ? g_AnimationTable->GetAnimationSet(m_eHumanType, slot) : nullptr;
}

int32_t AIHuman::SlotPose(int slot) const {
    return g_AnimationTable ? g_AnimationTable->GetPose(m_eHumanType, slot) : 0;
}

int32_t AIHuman::SlotFlags(int slot) const {
    return g_AnimationTable ? g_AnimationTable->GetFlags(m_eHumanType, slot) : 0;
}

void AIHuman::BuildAnimationTable(eAIHumanType type) {
    if (!g_AnimationTable) return;
    ResourceObjectModel* model = GetModel();
    // Without a model there is nothing to look animation sets up in, so the soldier is hidden.
    // Clearing the cells affects the shared table, and with it other soldiers, not just this one.
    if (!model) {
        SetRender(false);
        g_AnimationTable->ClearCells();
        return;
    }
    // The first soldier of a type fills the row from his own model, and later ones of that type
    // use it as it is. Their models therefore have to offer the same animation sets.
    if (g_AnimationTable->IsRowFilled(type)) return;
    for (int slot = 0; slot < AIHUMAN_ANIM_SLOT_COUNT; ++slot) {
        const AIHumanAnimationSlot& s = kHumanAnimationSlots[slot];
        // For the psi-ops type only the slots marked for it are filled; the others are not
        // touched, and SlotSet() finds nothing new in them.
        if (type == AIHUMAN_KELTAN_PSYOP && !s.psiOps) continue;
        g_AnimationTable->SetCell(type, slot, model->FindAnimationSet(InternedName(s.name)), s.pose, s.flags);
    }
    g_AnimationTable->SetRowFilled(type, true);
}

void AIHuman::PlayAnimSlot(int slot, int variant) {
    PlayAnimSlot(slot, variant, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
}

void AIHuman::PlayAnimSlot(int slot, int variant, float weightStart, float weightEnd) {
    PlayAnimSlot(slot, variant, weightStart, weightEnd, 0.0f, 1.0f, 0.0);
}

void AIHuman::PlayAnimSlot(int slot, int variant, float weightStart, float weightEnd, float phaseStart,
                           float phaseEnd, double duration) {
    ResourceObjectAnimationSet* set = SlotSet(slot);
    if (!set) return;
    m_pAnimationQueue->Push(set, variant, SlotPose(slot), SlotFlags(slot), weightStart, weightEnd, phaseStart,
                            phaseEnd, duration);
}

void AIHuman::PlayAnimSlotByChance(int slotA, int slotB, float chance) {
    // The divisor is 2 to the power of 32, so r lies from 0 up to, but not including, 1. With a
    // chance of 0.25 a draw of 1073741824 gives exactly 0.25 and still picks slotA; anything above
    // picks slotB. A chance of 1 always picks slotA.
    const double r = double(RandomR250()) / 4294967296.0;
    PlayAnimSlot(r <= double(chance) ? slotA : slotB, -1);
}

void AIHuman::PlayAnimSlotNow(int slot, int variant, float transition) {
    ResourceObjectAnimationSet* set = SlotSet(slot);
    if (!set) return;
    const double t = Now();
    // If the current move is over, the keys are shifted on. If it is still under way, key 0 is set
    // to where the soldier is at this moment, so that the new animation starts from there and he
    // does not jump.
    if (t > GetKeyTime(1)) {
        ShiftKeys();
    } else {
        Matrix44 at;
        Evaluate(at, t);
        SetKey(0, t, at, IsKeyMoving(1));
    }
    const double end = m_pAnimationQueue->PlayNowVariant(set, variant, SlotPose(slot), SlotFlags(slot), transition,
                                                         0.0f, 1.0f, 0.0);
    SetKeyTime(1, end);
    // Keeps the key times in order. With key 1 at 10.4, key 2 at 10.9 and an animation that ends
    // at 11.2, both end up at 11.2; a key 2 that is already later stays where it is.
    if (GetKeyTime(2) < end) SetKeyTime(2, end);
}

namespace {

// Upright with the forward row levelled and normalised, the side row up x forward; the
// translation kept. A forward with no horizontal part keeps the matrix.
Matrix44 LevelUpright(const Matrix44& in) {
    Matrix44 out = in;
    Vec3 forward{in.m[2][0], 0.0f, in.m[2][2]};
    if (Vec3LengthSq(forward) <= 0.0f) return out;
    forward = Vec3Normalize(forward);
    const Vec3 up{0, 1, 0};
    const Vec3 side = Vec3Cross(up, forward);
    const Vec3 rows[3] = {side, up, forward};
    for (int r = 0; r < 3; ++r) {
        out.m[r][0] = rows[r].x;
        out.m[r][1] = rows[r].y;
        out.m[r][2] = rows[r].z;
    }
    return out;
}

Matrix44 Inverse(const Matrix44& m) {
    Matrix44 out;
    // A matrix that cannot be inverted gives the identity, so the callers go on with finite
    // numbers instead of undefined ones.
    if (!MatrixInverse(out, nullptr, m)) return MatrixIdentity();
    return out;
}

void Translate(Matrix44& m, const Vec3& by) {
    m.m[3][0] += by.x;
    m.m[3][1] += by.y;
    m.m[3][2] += by.z;
}

}  // namespace

void AIHuman::PlayScriptedAnimation(AIAnimation* animation, bool keepOrientation) {
    if (!animation || GetMode() >= AIMODE_DYING) return;
    const double now = Now();
    // Must happen before anything is measured: leaving the gun changes the active weapon, the keys
    // and the special mode, which this method then sets for itself.
    if (m_HumanSpecialMode == AIHSM_MANSTATICGUN) LeaveStaticGun();
    m_bShouldUsePelvisPos = true;
    RenModelInstance& instance = *GetRenderInstance();
    // The animator is taken off so that the poses set below by hand are what the instance shows
    // while they are being measured.
    instance.SetAnimator(nullptr);

    const Matrix44 W = GetMatrix();
    Matrix44 S = W;
    if (m_nSpineBone > 0) {
        const Vec3 c = SpineCentre();
        // Present state, before any pose is changed: B0 is the spine's matrix, s0 its centre in
        // the world, q that same point in the body's own space and b0 the lowest point. Everything
        // below is matched against these.
        const Matrix44 B0 = SpineMatrix();
        const Vec3 s0 = Vec3TransformCoord(c, B0);
        const Vec3 q = Vec3TransformCoord(s0, Inverse(W));
        const float b0 = LowestBodyPoint();
        if (!keepOrientation) {
            PoseAt(animation, 0.0f);
            // F0 is the first frame's spine with the body at W, so Inverse(F0) leads from that
            // spine back to the body and B0 puts the result on the present spine. S is thus the
            // body matrix at which the animation starts with the spine turned as it is now, and it
            // is then made upright. With keepOrientation this step is skipped and S stays W.
            const Matrix44 F0 = SpineMatrix();
            S = LevelUpright(W * Inverse(F0) * B0);
        }
        // The first frame's spine lies on the present spine; the lowest point keeps its height.
        SetMatrix(S);
        PoseAt(animation, 0.0f);
        const Vec3 p1 = Vec3TransformCoord(c, SpineMatrix());
        const float b1 = LowestBodyPoint();
        // m is how much higher the spine stands above the lowest point now than in the first
        // frame. Example: spine 1.0 and lowest point 0 now, 0.6 and 0.1 in the first frame, give m
        // = 0.5. The height shift is then 0.4 - 0.5 = -0.1, which brings the lowest point from 0.1
        // to 0, where it was.
        const float m = (s0.y - b0) - (p1.y - b1);
        Translate(S, {s0.x - p1.x, (s0.y - p1.y) - m, s0.z - p1.z});
        SetMatrix(S);
        // Where the body stands when the animation ends.
        PoseAt(animation, animation->GetLength());
        const Matrix44 F1 = SpineMatrix();
        const Vec3 p2 = Vec3TransformCoord(c, F1);
        // E is the body matrix under which the pose held before the animation would have its spine
        // where the last frame leaves it. Its height takes m back in: in the example a last frame
        // like the first has its spine at 0.5, and 0.5 + 0.5 gives the earlier standing height of
        // 1.0.
        Matrix44 E = LevelUpright(W * Inverse(B0) * F1);
        const Vec3 r = Vec3TransformCoord(q, E);
        Translate(E, {p2.x - r.x, p2.y - r.y + m, p2.z - r.z});
        m_mWorldEndAnim = E;
        // The measuring left the body in its last frame. It goes back to the start matrix and the
        // first frame; the end matrix is only stored in m_mWorldEndAnim and not applied here.
        SetMatrix(S);
        PoseAt(animation, 0.0f);
    } else {
        // Without a spine the body cannot be followed: it stays where it is.
        m_mWorldEndAnim = W;
    }

    // All three keys hold the same matrix and none is moving, so the body's matrix stands still
    // while the animation plays and the animation alone carries the motion. Key 0 lies just before
    // the present, and keys 1 and 2 lie at the end time that the queue returns.
    SetKey(0, now - 0.001, S, false);
    const double end = m_pAnimationQueue->PlayNow(animation, STANDARD_POSE_OUTOFPLACE_DO_NOT_USE, 0, 0.25f, 0.0f,
                                                  1.0f, 0.0);
    SetKey(1, end, S, false);
    SetKey(2, end, S, false);
    if (m_HumanSpecialMode != AIHSM_FLYING) m_HumanSpecialMode = AIHSM_PLAYANIM;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // The blend is advanced and the bounds are rebuilt at once, so that GetPosition(), which now
    // reports m_vBonePos, does not return a value from before the animation.
    if (!blends.GetBlends().empty()) {
        blends.Advance(now);
        instance.SetAnimator(&blends);
        UpdateBounds();
    }
    HoldWeaponForScript();
    const HumanHooks& hooks = GetHumanHooks();
    // Without a hook the level is -1, which equals neither number in the test below, so the alert
    // state is left alone.
    const int32_t level = hooks.levelId ? hooks.levelId() : -1;
    const bool demonstration = hooks.isDemonstration && hooks.isDemonstration();
    if (level == (demonstration ? 29 : 2)) SetAlertState(AIALERT_ALERT);
}

// ---- Weapon in hand --------------------------------------------------------------------------------

void AIHuman::RenderWeaponInHand(bool render) {
    AIWeapon* weapon = m_pActiveWeapon.Get();
    if (!weapon) return;
    // A mounted gun in hand is not carried: the body leaves it alone.
    for (const SerialPointer<AIWeapon>& carried : m_apCarriedWeapons)
        if (carried.Get() == weapon) weapon->SetRender(m_bGunState && render);
}

void AIHuman::PlaceWeaponAtGunBone() {
    AIWeapon* weapon = m_pActiveWeapon.Get();
    if (!weapon) return;
    const std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    // Bone 0 means none; in that case, or before the matrices exist, the weapon stays where it
    // was.
    if (m_nGunBone <= 0 || size_t(m_nGunBone) >= matrices.size()) return;
    // The grip: the weapon's own axes turned into the hand bone's.
    Matrix44 grip;
    const float rows[4][4] = {{-0.003f, -0.996f, 0.085f, 0}, {0, 0.084f, 0.996f, 0}, {-1, 0.003f, 0, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) grip.m[r][c] = rows[r][c];
    Matrix44 m = grip * matrices[size_t(m_nGunBone)];
    // The offset is given along the weapon's own axes, so it has to go through the combined
    // matrix. With an identity bone matrix it comes out at about (0.55, -0.06, -0.095). The result
    // replaces the translation; the rotation is kept.
    const Vec3 at = Vec3TransformCoord({0.05f, -0.1f, -0.55f}, m);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    weapon->SetMatrix(m);
}

// ---- Weapons and ammunition --------------------------------------------------------------------

namespace {

// The class of each carried weapon type. The classes live in the weapon library and are made
// through their builders, so that a type whose class is not built yet makes nothing.
const char* const kWeaponClass[AIHuman::kCarriedWeapons] = {
    "AIWeaponMoritiaMk4",  "AIWeaponMoritiaMk2Shotgun", "AIWeaponMoritiaMk2Grenade", "AIWeaponShotgun",
    "AIWeaponMoritiaMk2Zoom", "AIWeaponMoritiaMk2Carbine", "AIWeaponRocket",          "AIWeaponRailgun",
    "AIWeaponMissile",     "AIWeaponPsiOpsFake",
};
// Pending weapons are made for the first eight types only.
constexpr int kPendingTypes = 8;

bool ValidKind(int32_t kind) {
    return kind >= 0 && kind < AIHuman::kAmmoKinds;
}

bool Carried(int type) {
    return type >= 0 && type < AIHuman::kCarriedWeapons;
}

}  // namespace

AIWeapon* AIHuman::MakeWeapon(eAIWeaponType type) {
    if (!Carried(type)) return nullptr;
    Abstract* made =
        BuilderRegistry::Instance().CreateByName(InternedName(std::string("class_") + kWeaponClass[type]));
    auto* weapon = dynamic_cast<AIWeapon*>(made);
    if (!weapon) delete made;
    return weapon;
}

AIWeapon* AIHuman::GetCarriedWeapon(eAIWeaponType type) const {
    return Carried(type) ? m_apCarriedWeapons[size_t(type)].Get() : nullptr;
}

AIWeapon* AIHuman::GetPendingWeapon(eAIWeaponType type) const {
    return Carried(type) ? m_apPendingWeapons[size_t(type)].Get() : nullptr;
}

void AIHuman::CreateStartWeapons() {
    const bool bodyVisible = GetRenderInstance()->IsVisible();
    if (Phase() == PHASE_QUICKSAVE_READ) {
        // The weapons came back as objects of the save: they are owned again, nothing is made.
        for (const SerialPointer<AIWeapon>& carried : m_apCarriedWeapons)
            if (AIWeapon* weapon = carried.Get()) weapon->SetOwner(this, false);
        if (AIWeapon* active = m_pActiveWeapon.Get()) {
            // A mounted gun is not simply owned again: the soldier has to be put behind it and
            // into the special mode, which ManStaticGun() does, and only for an active soldier.
            if (active->GetWeaponType() == AIWT_STATIC_DOUBLE) {
                if (IsActive()) ManStaticGun(active);
            } else {
                active->SetOwner(this, false);
                active->SetRender(m_bGunState && bodyVisible);
            }
        }
        return;
    }
    // Making and equipping are separate loops because the carried array may already hold weapons
    // read from a file. The second loop sets up those as well as the ones just made.
    for (int t = 0; t < kCarriedWeapons; ++t)
        if (m_abStartWeapons[size_t(t)])
            if (AIWeapon* weapon = MakeWeapon(eAIWeaponType(t))) m_apCarriedWeapons[size_t(t)].Set(weapon);
    for (int t = 0; t < kCarriedWeapons; ++t) {
        AIWeapon* weapon = m_apCarriedWeapons[size_t(t)].Get();
        m_abOwnedWeapons[size_t(t)] = weapon != nullptr;
        // The flags are used up here. Code that asks GetStartWeapon() afterwards gets false for
        // each type; m_abOwnedWeapons tells what the soldier really received.
        m_abStartWeapons[size_t(t)] = false;
        if (!weapon) continue;
        weapon->SetMode(AIWEAPMODE_STOWED);
        weapon->BuildCollidables();
        weapon->SetOwner(this, false);
        weapon->SetRender(false);
        // Weapons are visited by rising type, so with no active weapon from a file the lowest type
        // goes into the hand. With types 1 and 4 carried, type 1 is in hand and type 4 stays
        // stowed and hidden.
        if (!m_pActiveWeapon.Get()) {
            m_pActiveWeapon.Set(weapon);
            weapon->SetMode(AIWEAPMODE_INHAND);
            weapon->SetDesiredMode(AIWEAPMODE_INHAND);
            weapon->SetActive(true);
            weapon->SetRender(bodyVisible);
            PlaceWeaponAtGunBone();
        }
    }
    if (AIWeapon* active = m_pActiveWeapon.Get()) {
        if (active->GetWeaponType() == AIWT_STATIC_DOUBLE)
            ManStaticGun(active);
        else
            active->SetRender(m_bGunState && bodyVisible);
    } else {
        // With an empty hand the gun state is switched off too, so that a soldier without weapons
        // does not claim a visible one when his properties are written.
        m_bGunState = false;
    }
}

int32_t AIHuman::GetAmmo(int32_t kind) const {
    return ValidKind(kind) ? m_anAmmo[size_t(kind)] : 0;
}

int32_t AIHuman::GetMaxAmmo(int32_t kind) const {
    return ValidKind(kind) ? m_anMaxAmmo[size_t(kind)] : 0;
}

void AIHuman::SetMaxAmmo(int32_t kind, int32_t maximum) {
    // A negative maximum becomes 0. Ammunition already held is not cut down to a lower maximum;
    // AddAmmo() just adds nothing until the count has dropped below it.
    if (ValidKind(kind)) m_anMaxAmmo[size_t(kind)] = std::max(maximum, 0);
}

int32_t AIHuman::TakeAmmo(int32_t kind, int32_t amount) {
    if (!ValidKind(kind) || amount <= 0) return 0;
    // Gives what there is: asked for 8 with 5 left, it returns 5 and leaves 0. Callers must use
    // the returned amount and not the one they asked for, and the count never goes negative.
    const int32_t taken = std::min(amount, m_anAmmo[size_t(kind)]);
    m_anAmmo[size_t(kind)] -= taken;
    return taken;
}

int32_t AIHuman::AddAmmo(int32_t kind, int32_t amount) {
    if (!ValidKind(kind) || amount < 0) return 0;
    int32_t& count = m_anAmmo[size_t(kind)];
    // Fills up to the maximum at most: 90 held, 100 allowed and 30 offered adds 10. The outer
    // max() covers a count already above the maximum, where the difference is negative and would
    // otherwise take ammunition away.
    const int32_t added = std::max(0, std::min(amount, m_anMaxAmmo[size_t(kind)] - count));
    count += added;
    // Only the local player hears and sees a pickup.
    const bool player = IsA(AITYPEID_PLAYER);
    if (IsMultiplayerJoined() && player && !IsLocalPlayerEntity(this, true)) return added;
    if (player) {
        if (added > 0) PlayPickupSound();
        // Kind 0 shows no notice, and the others are passed on counted from 0. The notice appears
        // even when nothing was added, with the amount 0, while the sound plays only for a real
        // gain.
        if (kind >= 1)
            if (HUDManager* hud = HUDManager::FindInstance()) hud->AddPickupNotice(kind - 1, added);
    }
    return added;
}

void AIHuman::AddWeapon(AIWeapon* weapon) {
    if (!weapon) return;
    const eAIWeaponType type = weapon->GetWeaponType();
    if (!Carried(type)) return;
    const bool player = IsA(AITYPEID_PLAYER);
    m_apCarriedWeapons[size_t(type)].Set(weapon);
    weapon->SetOwner(this, player);
    weapon->SetMode(AIWEAPMODE_STOWED);
    weapon->SetRender(false);
    if (!m_pActiveWeapon.Get()) {
        weapon->SetMode(AIWEAPMODE_NOOWNER);
        weapon->SetRender(true);
        SwitchToWeapon(weapon);
    }
    if (player) PlayPickupSound();
}

void AIHuman::OnNetPickedUp(int32_t index, int32_t kind, bool apply, bool request) {
    // Kind 0 is handled by the weapon code with this soldier as the one who picks up; every other
    // kind takes the entity's general path.
    if (kind == 0)
        AIWeapon::ReceivePlayerPickedUp(this, index, kind, apply, request);
    else
        AIEntity::OnNetPickedUp(index, kind, apply, request);
}

void AIHuman::TakePendingWeapon(eAIWeaponType type) {
    if (!Carried(type) || m_apCarriedWeapons[size_t(type)].Get()) return;
    AIWeapon* pending = m_apPendingWeapons[size_t(type)].Get();
    if (!pending) return;
    // The pending slot is emptied before the weapon is handed on. If both arrays held it, the next
    // CreatePendingWeapons() would delete a weapon the soldier is carrying.
    m_apPendingWeapons[size_t(type)].Set(nullptr);
    AddWeapon(pending);
}

void AIHuman::CreatePendingWeapons(bool playerHeld) {
    // The present ammunition is put aside in m_anSavedAmmo before anything else, and pending
    // weapons of an earlier call are deleted, so calling this again does not pile them up.
    m_anSavedAmmo = m_anAmmo;
    for (SerialPointer<AIWeapon>& pending : m_apPendingWeapons) {
        delete pending.Get();
        pending.Set(nullptr);
    }
    for (int t = 0; t < kPendingTypes; ++t)
        if (!m_abStartWeapons[size_t(t)]) m_apPendingWeapons[size_t(t)].Set(MakeWeapon(eAIWeaponType(t)));
    for (const SerialPointer<AIWeapon>& pending : m_apPendingWeapons) {
        AIWeapon* weapon = pending.Get();
        if (!weapon) continue;
        weapon->BuildCollidables();
        weapon->SetOwner(this, playerHeld);
        if (weapon->GetMode() == AIWEAPMODE_NOOWNER) weapon->SetMode(AIWEAPMODE_STOWED);
        weapon->SetRender(false);
    }
}

void AIHuman::SwitchToWeapon(AIWeapon* weapon) {
    // Only a mounted gun is taken up here; null or any other weapon leaves the soldier as he is.
    if (weapon && weapon->GetWeaponType() == AIWT_STATIC_DOUBLE) ManStaticGun(weapon);
}

void AIHuman::ManStaticGun(AIWeapon* gun) {
    // Psi-ops soldiers cannot man a gun, so callers must not take it for granted that the special
    // mode is set afterwards.
    if (!gun || m_eHumanType == AIHUMAN_KELTAN_PSYOP) return;
    AIWeapon* held = m_pActiveWeapon.Get();
    // The weapon held so far is hidden and told to stow, but it stays in the carried array.
    // LeaveStaticGun() can therefore find it again through GetBestCarriedWeapon().
    if (held && held != gun) {
        held->SetRender(false);
        held->SetDesiredMode(AIWEAPMODE_STOWED);
    }
    m_pActiveWeapon.Set(gun);
    gun->SetOwner(this, false);
    SetSpecialMode(AIHSM_MANSTATICGUN);
    // One unit behind the gun, facing as it does.
    Matrix44 at = gun->GetMatrix();
    for (int c = 0; c < 3; ++c) at.m[3][c] -= at.m[2][c];
    SetMatrix(at);
    gun->SetActive(true);
    gun->SetDesiredMode(AIWEAPMODE_INHAND);
}

void AIHuman::LeaveStaticGun() {
    const double now = Now();
    // Whatever is in hand is treated as the mounted gun and loses its owner, so this may be called
    // only while a gun is manned. Called with a carried weapon in hand, it would disown that
    // weapon.
    if (AIWeapon* gun = m_pActiveWeapon.Get()) {
        gun->SetDesiredMode(AIWEAPMODE_INHAND);
        gun->SetActive(false);
        gun->SetOwner(nullptr, false);
    }
    // Without a carried weapon the hand stays empty.
    AIWeapon* best = GetBestCarriedWeapon();
    m_pActiveWeapon.Set(best);
    if (best) {
        best->SetDesiredMode(AIWEAPMODE_INHAND);
        best->SetRender(true);
    }
    // All keys are set to the present matrix and time, so the soldier stands where the gun had
    // placed him and no older move resumes.
    for (int i = 0; i < kKeyCount; ++i) SetKey(i, now, GetMatrix(), false);
    // After the context's update: its bounds update, seeing the gun still manned, would put the
    // look at a gun on again.
    UpdateContext();
    GetRenderInstance()->SetUseAlternateComponents(false);
    if (m_HumanSpecialMode != AIHSM_FLYING) m_HumanSpecialMode = AIHSM_NONE;
}

AIWeapon* AIHuman::GetBestCarriedWeapon() const {
    AIWeapon* first = nullptr;
    for (const SerialPointer<AIWeapon>& carried : m_apCarriedWeapons) {
        AIWeapon* weapon = carried.Get();
        if (!weapon) continue;
        // The first carried weapon by type whose ammunition count is not zero wins. With types 0
        // and 3 carried and type 0 empty, type 3 is returned; if both are empty, it is type 0.
        // Null comes back only when nothing is carried.
        if (weapon->GetAmmo(0) != 0) return weapon;
        if (!first) first = weapon;
    }
    return first;
}

void AIHuman::SetSwitchWeapon(AIWeapon* weapon) {
    // Null is not stored as no wish: it asks for the best carried weapon, and the result is null
    // only if there is none.
    m_pSwitchWeapon.Set(weapon ? weapon : GetBestCarriedWeapon());
}

void AIHuman::DropActiveWeapon() {
    AIWeapon* weapon = m_pActiveWeapon.Get();
    if (!weapon) return;
    // Every pointer the soldier has to the weapon is cleared before it is deleted or thrown, so
    // that later code cannot find it in his hands. A mounted gun is not in the array, and only the
    // active pointer is cleared for it.
    for (SerialPointer<AIWeapon>& carried : m_apCarriedWeapons)
        if (carried.Get() == weapon) carried.Set(nullptr);
    m_pActiveWeapon.Set(nullptr);
    // The fake weapon of a psi-ops soldier is nothing anyone could pick up.
    if (m_eHumanType == AIHUMAN_KELTAN_PSYOP) {
        delete weapon;
        return;
    }
    weapon->SetRandomAmmo();
    weapon->ThrowAway();
}

void AIHuman::DeleteAllWeapons() {
    for (SerialPointer<AIWeapon>& carried : m_apCarriedWeapons) {
        delete carried.Get();
        carried.Set(nullptr);
    }
    // A mounted gun in hand is only let go and not deleted, because it is never part of the
    // carried array.
    m_pActiveWeapon.Set(nullptr);
}

bool AIHuman::IsRemoteCopy() const {
    // True for everything in multiplayer that is not the local player, which includes soldiers
    // that are no players at all. In single play it is always false.
    return GetMultiplayerMode() != MULTIPLAYER_NONE && !IsLocalPlayerEntity(this, false);
}

bool AIHuman::IsLocalPlayerInMultiplayer() const {
    return GetMultiplayerMode() != MULTIPLAYER_NONE && IsA(AITYPEID_PLAYER) && IsLocalPlayerEntity(this, false);
}

void AIHuman::BuildStaticGunAimBlend(const float weights[9], float timeScale, AnimationBlendSet& out) const {
    out.ClearEntries();
    for (int i = 0; i < 9; ++i) {
        // The nine slots follow one another from AIHUMAN_ANIM_STATICGUN_FIRST, and weights[i]
        // belongs to slot i of them. An aim without an animation is left out and the other weights
        // are not adjusted, so the sum can be smaller than the one passed in. With a time scale of
        // 0.5 an animation of 2 seconds is entered with 1 second.
        AIAnimation* aim = AIAnimationQueue::PickVariant(SlotSet(AIHUMAN_ANIM_STATICGUN_FIRST + i), 0);
        if (aim) out.AddEntry(aim, aim->GetLength() * timeScale, weights[i]);
    }
}

void AIHuman::BlendStaticGunAim(const float weights[9], float timeScale) {
    AnimationBlendSet blend;
    BuildStaticGunAimBlend(weights, timeScale, blend);
    // An empty blend or an instance without a model is skipped, so the body keeps the pose it has.
    if (blend.GetEntryCount() > 0 && GetRenderInstance()->GetModel()) blend.Animate(*GetRenderInstance());
}

void AIHuman::HoldWeaponForScript() {
    if (AIWeapon* weapon = m_pActiveWeapon.Get()) {
        // For the length of a script the weapon stays in the hand but aims at nothing; clearing
        // the target keeps it from following the last one while the animation moves the body.
        weapon->SetDesiredMode(AIWEAPMODE_INHAND);
        weapon->SetTarget(nullptr);
    }
}

