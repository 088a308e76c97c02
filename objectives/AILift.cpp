/*
 * Carries a model between two rest states by moving a position factor from 0 at the bottom to 1 at
 * the top, one step per processed frame. GoUp and GoDown only change the state and switch
 * processing on; Process then steps the factor, poses the model from it, and switches processing
 * off once a frame finds the lift at rest with no request. ReadVariables has to run before
 * BuildCollidables, which takes clip lengths and playables from what was read.
 */
#include "objectives/AILift.h"

#include "core/Builder.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "world/CollisionInfo.h"

PQ_REGISTER_BUILDER(AILift);

namespace {

using namespace mechanism;

const char* const kLiftSwitchedOn = "SwitchedOn";
const char* const kLiftState = "LiftState";
const char* const kSoundBone = "SoundEffect_BoneNumber";
const char* const kRequestedUp = "m_bRequestedUp";
const char* const kRequestedDown = "m_bRequestedDown";

}  // namespace

AILift::AILift() {
    SetStorageClass(STORAGE_INSTANCE);
    m_Movable = false;
}

AILift::~AILift() = default;

// ---- Properties -------------------------------------------------------------------------------

void AILift::DeclareVariables() {
    // The dynamic model's own properties are not a lift's.
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Travel.Declare(*set);
    m_StateActions.Declare(*set);
    AddBool(*set, kLiftSwitchedOn, &m_SwitchedOnField);
    set->Add(new PQVariableEnum<eLiftState>(kLiftState, eLiftState(m_State)));
    // Bound inside the sounds' own group, so the set's Store and Fetch carry it and neither
    // ReadVariables nor WriteVariables names it.
    AddInt(*m_Sounds.Declare(*set), kSoundBone, &m_SoundBone);
    m_QuickSave.Declare(*set, IsActive(), m_PosFactor,
                        {new PQVariableBool(kRequestedUp, m_RequestedUp), new PQVariableBool(kRequestedDown, m_RequestedDown)});
    WriteVariables();
}

void AILift::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Store();
    WorldObjectModel::ReadVariables();
    m_Movable = false;
    m_Travel.Read(*set);
    m_StateActions.Read(*set);
    StoreSwitchedOn(m_SwitchedOnField);
    OnSwitchedChanged();
    if (auto* state = set->FindAs<PQVariableEnum<eLiftState>>(kLiftState))
        m_State = CheckedState(state->GetIndex(), m_State);
    UpdateBounds();
    // A move starts from the end it leaves, so GOING_DOWN gives 1 and GOING_UP gives 0. This must
    // come before the quick-save read, whose factor, say 0.4 in mid-move, replaces it.
    m_PosFactor = m_State == LIFTSTATE_AT_TOP || m_State == LIFTSTATE_GOING_DOWN ? 1.0f : 0.0f;
    m_Sounds.Read(*set);
    if (const PQVariableSet* group = m_QuickSave.Read(*set, *this, m_PosFactor)) {
        if (auto* up = group->FindAs<PQVariableBool>(kRequestedUp)) m_RequestedUp = up->Get();
        if (auto* down = group->FindAs<PQVariableBool>(kRequestedDown)) m_RequestedDown = down->Get();
    }
}

void AILift::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    // Copied before Fetch, which takes the bound field into the property; the other order would
    // write the previous lock.
    m_SwitchedOnField = IsSwitchedOn();
    set->Fetch();
    WorldObjectModel::WriteVariables();
    m_Travel.Write(*set);
    m_StateActions.Write(*set);
    if (auto* state = set->FindAs<PQVariableEnum<eLiftState>>(kLiftState)) state->Set(eLiftState(m_State));
    m_Sounds.Write(*set);
    m_QuickSave.Write(*set, *this, m_PosFactor, [this](PQVariableSet& group) {
        if (auto* up = group.FindAs<PQVariableBool>(kRequestedUp)) up->SetValue(m_RequestedUp);
        if (auto* down = group.FindAs<PQVariableBool>(kRequestedDown)) down->SetValue(m_RequestedDown);
    });
}

// ---- Bounds and level start -------------------------------------------------------------------

Vec3 AILift::SoundPosition() const {
    const AABoundingBox& box = GetWorldBox();
    const Vec3 centre = (box.GetMin() + box.GetMax()) * 0.5f;
    // The default -1 and part 0 both mean the centre.
    if (m_SoundBone < 1) return centre;
    const RenModelInstance& instance = *GetRenderInstance();
    const RenModel* model = instance.GetModel();
    if (!model) return centre;
    const std::vector<RenBounds>& boxes = model->GetBounds();
    const std::vector<Matrix44>& matrices = instance.GetMatrices();
    // A number that names no part of the model is heard at the centre.
    const size_t bone = size_t(m_SoundBone);
    if (bone >= boxes.size() || bone >= matrices.size()) return centre;
    // The middle is taken in the part's own space, so corners (0,0,0) and (2,4,2) give (1,2,1),
    // and the matrix then carries it along with the pose.
    return Vec3TransformCoord((boxes[bone].minimum + boxes[bone].maximum) * 0.5f, matrices[bone]);
}

void AILift::UpdateBounds() {
    RenModelInstance& instance = *GetRenderInstance();
    if (!InPlay()) {
        WorldObjectModel::UpdateBounds();
        m_Travel.PoseStanding(instance, m_PosFactor, m_State == LIFTSTATE_AT_TOP, true);
    }
    AABoundingBox& box = GetWorldBox();
    GetWorldBounds(box);
    box.Set(box.GetMin(), box.GetMax());
    InvalidateRender();
    // Comes last because SoundPosition reads the box just measured.
    m_Sounds.Place(SoundPosition());
}

void AILift::BuildCollidables() {
    WorldObjectModel::BuildCollidables();
    CollisionInfo& collision = GetCollisionInfo();
    collision.SetFlags(collision.GetFlags() | kRideFlag);
    // The times must be known before PoseSaved, which multiplies the saved factor by them; with a
    // time still at 0 the factor would have no effect on the pose.
    m_Travel.ComputeTimes();
    m_Sounds.MakePlayables(SoundPosition());
    if (m_Travel.PoseSaved(*GetRenderInstance(), m_PosFactor)) UpdateContext();
}

// ---- Operation --------------------------------------------------------------------------------

bool AILift::GoUp() {
    if (!IsSwitchedOn() || m_State != LIFTSTATE_AT_BOTTOM) return false;
    SetState(LIFTSTATE_GOING_UP);
    // Process switches itself off at rest, so without this the state would change but the lift
    // would not move.
    SetActive(true);
    return true;
}

bool AILift::GoDown() {
    if (!IsSwitchedOn() || m_State != LIFTSTATE_AT_TOP) return false;
    SetState(LIFTSTATE_GOING_DOWN);
    SetActive(true);
    return true;
}

void AILift::SetState(eLiftState state) {
    if (state == m_State || state < LIFTSTATE_AT_BOTTOM || state >= LIFTSTATE_NUM) return;
    // Set before the actions run, so whatever they ask or start sees the new state.
    m_State = state;
    m_StateActions.Run(state);
    // Arriving at an end plays nothing here: Process stops the loop and plays the stop sound.
    if (state == LIFTSTATE_GOING_UP) {
        m_Sounds.Play(SOUND_UP_START, kPlayOnce);
        m_Sounds.Play(SOUND_UP_LOOP, kPlayRepeating);
    } else if (state == LIFTSTATE_GOING_DOWN) {
        m_Sounds.Play(SOUND_DOWN_START, kPlayOnce);
        m_Sounds.Play(SOUND_DOWN_LOOP, kPlayRepeating);
    }
}

void AILift::Process() {
    m_Nearby.BeforeMove(*this);
    const double step = FrameStep();
    switch (m_State) {
        case LIFTSTATE_AT_BOTTOM:
        case LIFTSTATE_AT_TOP: {
            const bool top = m_State == LIFTSTATE_AT_TOP;
            // Only the request that leads away from this end counts; the other one is kept until
            // the lift rests at the other end.
            bool& requested = top ? m_RequestedDown : m_RequestedUp;
            if (requested) {
                if (IsSwitchedOn()) SetState(top ? LIFTSTATE_GOING_DOWN : LIFTSTATE_GOING_UP);
                // Cleared even when the lock refused the start, so a locked lift drops the request
                // and goes idle in the next frame instead of starting once unlocked.
                requested = false;
            } else {
                SetActive(false);
            }
            break;
        }
        case LIFTSTATE_GOING_UP:
            // The step has already clamped the factor when it reports arrival, so the pose below
            // is exactly the end of the travel.
            if (MechanismTravel::StepForward(m_PosFactor, step, GetUpTime())) {
                SetState(LIFTSTATE_AT_TOP);
                m_Sounds.Stop(SOUND_UP_LOOP);
                m_Sounds.Play(SOUND_UP_STOP, kPlayOnce);
            }
            m_Travel.PoseForward(*GetRenderInstance(), m_PosFactor);
            UpdateContext();
            break;
        case LIFTSTATE_GOING_DOWN:
            if (MechanismTravel::StepBackward(m_PosFactor, step, GetDownTime())) {
                SetState(LIFTSTATE_AT_BOTTOM);
                m_Sounds.Stop(SOUND_DOWN_LOOP);
                m_Sounds.Play(SOUND_DOWN_STOP, kPlayOnce);
            }
            m_Travel.PoseBackward(*GetRenderInstance(), m_PosFactor);
            UpdateContext();
            break;
        default:
            break;
    }
    m_Nearby.AfterMove(*this);
}
