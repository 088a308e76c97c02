/*
 * Drives a usable switch through its four states. IsUsable answers whether a user can work it at
 * this moment, and Use turns an accepted use into SwitchOn or SwitchOff; both go through SetState,
 * which runs the level's actions and plays the sound, and then wake processing. Process moves the
 * shared position factor between 0 and 1, poses the model from it and enters the rest state on
 * arrival. Properties pass between the variable set and the fields in ReadVariables and
 * WriteVariables, while BuildCollidables prepares the travel times and playables that the moves
 * rely on.
 */
#include "objectives/AISwitch.h"

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "platform/math/Math.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"
#include "world/CollisionQuery.h"

PQ_REGISTER_BUILDER(AISwitch);

namespace {

using namespace mechanism;

const char* const kResourceRef = "ResourceRef";
const char* const kAnimSwitchingOff = "AnimSwitchingOff";
const char* const kAutoReset = "AutoReset";
const char* const kNumTimesUseOn = "NumTimesUseOn";
const char* const kNumTimesUseOff = "NumTimesUseOff";
const char* const kSwitchSwitchedOn = "SwitchedOn";
const char* const kSwitchState = "SwitchState";
const char* const kLastSwitchTime = "m_lastSwitchTime";
const char* const kCustomSet = "Custom";
// The HUD's standard white, on the 0 to 255 scale of its text lines.
constexpr float kSwitchWhite = 255.0f;

using airules::Now;
using aigeometry::Row;

}  // namespace

ResourcePtr<ResourceStringTable>& AISwitch::GetUsePrompt() {
    // Made once and never destroyed: switches of every level share it, and no exit order can
    // leave it holding a count on a table already gone.
    static auto* prompt = new ResourcePtr<ResourceStringTable>();
    return *prompt;
}

AISwitch::AISwitch() {
    SetStorageClass(STORAGE_INSTANCE);
    auto* model = dynamic_cast<ResourceObjectModel*>(ObjectRegistry::Instance().FindByName(kDefaultModel));
    if (model) {
        // With no switching-on clip, this one serves both directions: the travel plays it
        // reversed. For a clip of 2 seconds, factor 0.25 on the way on shows it at (1 - 0.25) × 2
        // = 1.5 seconds.
        SetModel(model);
        if (ResourceObjectAnimationSet* set = model->FindAnimationSet(InternedName(kCustomSet));
            set && set->GetAnimationCount() > 0)
            m_Travel.SetBackward(set->GetAnimation(0));
    }
    SetRender(true);
}

AISwitch::~AISwitch() = default;

// ---- Properties -------------------------------------------------------------------------------

void AISwitch::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Travel.Declare(*set);
    m_Sounds.Declare(*set);
    m_StateActions.Declare(*set);
    AddBool(*set, kAutoReset, &m_AutoReset);
    AddInt(*set, kNumTimesUseOn, &m_NumTimesUseOn);
    AddInt(*set, kNumTimesUseOff, &m_NumTimesUseOff);
    AddBool(*set, kSwitchSwitchedOn, &m_SwitchedOnField);
    set->Add(new PQVariableEnum<eSwitchState>(kSwitchState, eSwitchState(m_State)));
    m_QuickSave.Declare(*set, IsActive(), m_PosFactor, {new PQVariableFloat(kLastSwitchTime, float(m_LastSwitchTime))});
    // Must come before the defaults below: a model or clip already held fills its reference here,
    // and a default name goes only into a reference that is still empty.
    WriteVariables();
    // What a level that names neither takes.
    if (auto* model = set->FindAs<PQVariableAbstractRef>(kResourceRef); model && model->ToString().empty())
        model->FromString(kDefaultModel, true);
    if (auto* clip = set->FindAs<PQVariableAbstractRef>(kAnimSwitchingOff); clip && clip->ToString().empty())
        clip->FromString(kDefaultAnimation, true);
}

void AISwitch::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Store();
    WorldObjectModel::ReadVariables();
    m_Travel.Read(*set);
    m_Sounds.Read(*set);
    m_StateActions.Read(*set);
    StoreSwitchedOn(m_SwitchedOnField);
    // Called whether or not the lock changed. Before BuildCollidables has made the playables it is
    // silent, because a missing playable is skipped.
    OnSwitchedChanged();
    if (auto* state = set->FindAs<PQVariableEnum<eSwitchState>>(kSwitchState))
        m_State = CheckedState(state->GetIndex(), m_State);
    UpdateBounds();
    // The factor follows from the state: a switch that is on, or just starting back, stands at the
    // end of its travel, the other two at the start. This has to precede the quick-save read,
    // which replaces it with the exact point of an interrupted move.
    m_PosFactor = m_State == SWITCHSTATE_ON || m_State == SWITCHSTATE_SWITCHINGOFF ? 1.0f : 0.0f;
    if (const PQVariableSet* group = m_QuickSave.Read(*set, *this, m_PosFactor))
        if (auto* last = group->FindAs<PQVariableFloat>(kLastSwitchTime)) m_LastSwitchTime = double(last->Get());
}

void AISwitch::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    // The lock is held outside this field, so the field is refreshed before Fetch carries the
    // bound fields into the set.
    m_SwitchedOnField = IsSwitchedOn();
    set->Fetch();
    WorldObjectModel::WriteVariables();
    m_Travel.Write(*set);
    m_Sounds.Write(*set);
    m_StateActions.Write(*set);
    if (auto* state = set->FindAs<PQVariableEnum<eSwitchState>>(kSwitchState)) state->Set(eSwitchState(m_State));
    m_QuickSave.Write(*set, *this, m_PosFactor, [this](PQVariableSet& group) {
        if (auto* last = group.FindAs<PQVariableFloat>(kLastSwitchTime)) last->SetValue(float(m_LastSwitchTime));
    });
}

// ---- Bounds and level start -------------------------------------------------------------------

void AISwitch::UpdateBounds() {
    WorldObjectModel::UpdateBounds();
    // Outside a quick-save read, every state but OFF takes the pose at the end of the travel,
    // moving states included; Process then poses a moving switch from its factor.
    m_Travel.PoseStanding(*GetRenderInstance(), m_PosFactor, m_State != SWITCHSTATE_OFF, true);
}

void AISwitch::BuildCollidables() {
    WorldObjectModel::BuildCollidables();
    // The shared prompt finds its table at the first level start that has it: a level without
    // the table leaves it to be looked up again at the next one.
    ResourcePtr<ResourceStringTable>& prompt = GetUsePrompt();
    if (!prompt.Get()) {
        prompt.Set(dynamic_cast<ResourceStringTable*>(ObjectRegistry::Instance().FindByName(kUseTable)));
        prompt.SetKey(InternedName(kUseKey));
    }
    m_Travel.ComputeTimes();
    const AABoundingBox& box = GetWorldBox();
    m_Sounds.MakePlayables((box.GetMin() + box.GetMax()) * 0.5f);
    // ReadVariables updates the bounds before it has read the saved factor, so the pose is set
    // again here with the final value.
    if (m_Travel.PoseSaved(*GetRenderInstance(), m_PosFactor)) UpdateContext();
}

// ---- Operation --------------------------------------------------------------------------------

void AISwitch::OnSwitchedChanged() {
    m_Sounds.Play(IsSwitchedOn() ? SOUND_UNLOCK : SOUND_LOCK, kPlayOnce);
}

bool AISwitch::SwitchOn() {
    if (m_State != SWITCHSTATE_OFF) return false;
    SetState(SWITCHSTATE_SWITCHINGON);
    // Process turns processing off in the rest states, so without this the state would change but
    // the factor would never advance.
    SetActive(true);
    return true;
}

bool AISwitch::SwitchOff() {
    if (m_State != SWITCHSTATE_ON) return false;
    SetState(SWITCHSTATE_SWITCHINGOFF);
    SetActive(true);
    return true;
}

void AISwitch::SetState(eSwitchState state) {
    if (state == m_State || state < SWITCHSTATE_OFF || state >= SWITCHSTATE_NUM) return;
    // Stored before the actions run, so that a list which calls back into this switch finds the
    // state being entered. The sound tests below use the parameter, so they hold even if such a
    // call has moved the state on.
    m_State = state;
    m_StateActions.Run(state);
    if (state == SWITCHSTATE_SWITCHINGON) m_Sounds.Play(SOUND_USE_ON, kPlayOnce);
    if (state == SWITCHSTATE_SWITCHINGOFF) m_Sounds.Play(SOUND_USE_OFF, kPlayOnce);
}

void AISwitch::Process() {
    const double step = FrameStep();
    RenModelInstance& instance = *GetRenderInstance();
    switch (m_State) {
        case SWITCHSTATE_OFF:
            SetActive(false);
            break;
        case SWITCHSTATE_SWITCHINGON:
            // With an on time of 2 seconds and steps of 0.5, the factor grows by 0.25 a frame: the
            // fourth step lands exactly on 1, and the fifth passes it, is held at 1 and enters ON.
            // Posing after the step lets the arriving frame show the end of the travel.
            if (MechanismTravel::StepForward(m_PosFactor, step, GetOnTime())) SetState(SWITCHSTATE_ON);
            m_Travel.PoseForward(instance, m_PosFactor);
            InvalidateRender();
            break;
        case SWITCHSTATE_ON:
            // Reached on the frame after arrival, as processing is still on. The factor is 1 by
            // then, so the way back starts from the full travel.
            if (m_AutoReset)
                SetState(SWITCHSTATE_SWITCHINGOFF);
            else
                SetActive(false);
            break;
        case SWITCHSTATE_SWITCHINGOFF:
            if (MechanismTravel::StepBackward(m_PosFactor, step, GetOffTime())) SetState(SWITCHSTATE_OFF);
            m_Travel.PoseBackward(instance, m_PosFactor);
            InvalidateRender();
            break;
        default:
            break;
    }
}

bool AISwitch::IsUsable(AIEntity* user) {
    if (!user || !IsSwitchedOn()) return false;
    // Zero is the one count that refuses; negative counts pass and are never lowered. Both moving
    // states fail the two tests, so a switch in motion offers no prompt.
    const bool usesLeft = (m_State == SWITCHSTATE_OFF && m_NumTimesUseOn != 0) ||
                          (m_State == SWITCHSTATE_ON && m_NumTimesUseOff != 0);
    if (!usesLeft) return false;
    const Matrix44 view = user->GetViewMatrix(false);
    const Vec3 direction = Row(view, 2);
    const Vec3 eye = Row(view, 3);
    const Vec3 facing = Row(GetMatrix(), 2);
    // The view must point the same way as the facing axis, not against it: 30 degrees apart gives
    // about 0.87 and passes, 60 degrees gives 0.5 and fails. The negated form also turns away a
    // result that is not a number.
    if (!(Vec3Dot(direction, facing) > kFacingCosine)) return false;
    CollisionQuery reach;
    reach.Init();
    reach.Set(eye, eye + direction, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!reach.TestAABB(GetWorldBox(), false)) return false;
    HUDManager& hud = HUDManager::Instance();
    hud.SetUseIconVisible(true);
    hud.SetUserInfoText(TextLine(GetUsePrompt(), kSwitchWhite, kSwitchWhite, kSwitchWhite, kSwitchWhite, kPromptSeconds));
    return true;
}

void AISwitch::Use(AIEntity*) {
    const double now = Now();
    // After a use at 10.0, one at 10.2 is dropped and one at 10.25 is taken. The lock and the
    // counts are not tested here but in IsUsable.
    if (m_LastSwitchTime + kUseInterval > now) return;
    if (m_State == SWITCHSTATE_OFF) {
        SwitchOn();
        if (m_NumTimesUseOn > 0) --m_NumTimesUseOn;
        m_LastSwitchTime = now;
    }
    // SwitchOn itself leaves the state at SWITCHINGON rather than ON, so a use that starts the way
    // on does not also start the way back.
    if (m_State == SWITCHSTATE_ON) {
        SwitchOff();
        if (m_NumTimesUseOff > 0) --m_NumTimesUseOff;
        m_LastSwitchTime = now;
    }
}
