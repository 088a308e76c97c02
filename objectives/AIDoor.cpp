/*
 * Runs a door as a state machine with an open factor that goes from 0, closed, to 1, open. Open,
 * Close and the automatic rules ask for a movement through SetState, which switches the portals,
 * runs the state's actions and plays its sounds. Process then advances the factor, poses the parts
 * and enters the end state on arrival. Portals and avoidance box are looked up in the object
 * registry at each use, so callers must expect null. Reading and writing variables carries the
 * same state to and from the properties.
 */
#include "objectives/AIDoor.h"

#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIMarkerBox.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "world/WorldObjectPortal.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIDoor);

namespace {

using namespace mechanism;

const char* const kAutoOpen = "AutoOpen";
const char* const kAutoClose = "AutoClose";
const char* const kAllowInterrupting = "AllowInterrupting";
const char* const kAutoOpenRadius = "AutoOpenRadius";
const char* const kAutoCloseRadius = "AutoCloseRadius";
const char* const kAutoAIType = "AutoAIType";
const char* const kPortals[2] = {"Portal_0", "Portal_1"};
const char* const kSwitchedOn = "SwitchedOn";
const char* const kDoorState = "DoorState";
const char* const kAvoidanceBox = "m_pAvoidanceBox";
const char* const kPosCentre = "m_PosCentre";

}  // namespace

AIDoor::AIDoor() {
    SetStorageClass(STORAGE_INSTANCE);
    m_Movable = false;
}

AIDoor::~AIDoor() = default;

// ---- Properties -------------------------------------------------------------------------------

void AIDoor::DeclareVariables() {
    // The dynamic model's own properties are not a door's.
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Travel.Declare(*set);
    AddBool(*set, kAutoOpen, &m_AutoOpen);
    AddBool(*set, kAutoClose, &m_AutoClose);
    AddBool(*set, kAllowInterrupting, &m_AllowInterrupting);
    AddFloat(*set, kAutoOpenRadius, &m_AutoOpenRadius);
    AddFloat(*set, kAutoCloseRadius, &m_AutoCloseRadius);
    set->Add(new PQVariableEnum<eAITypeID>(kAutoAIType, eAITypeID(m_AutoAIType)));
    m_Sounds.Declare(*set);
    m_StateActions.Declare(*set);
    for (const char* portal : kPortals) set->Add(new PQVariableAbstractRef(portal));
    AddBool(*set, kSwitchedOn, &m_SwitchedOnField);
    set->Add(new PQVariableEnum<eDoorState>(kDoorState, eDoorState(m_State)));
    m_QuickSave.Declare(*set, IsActive(), m_OpenFactor,
                        {new PQVariableAbstractRef(kAvoidanceBox), new PQVariableSetVector3(kPosCentre)});
    // Gives the properties just added the values the members hold now.
    WriteVariables();
}

void AIDoor::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    // Bound properties must reach their members first; the switched-on field, for one, is used
    // further down.
    set->Store();
    WorldObjectModel::ReadVariables();
    // Set again after the base class has read its properties, so the door stays unmovable whatever
    // that read left.
    m_Movable = false;
    m_Travel.Read(*set);
    if (auto* type = set->FindAs<PQVariableEnum<eAITypeID>>(kAutoAIType)) {
        // The count of the kinds names no kind: the kind held stays.
        if (type->GetIndex() > AITYPEID_NULL && type->GetIndex() < AITYPEID_NUM) m_AutoAIType = type->GetIndex();
    }
    m_Sounds.Read(*set);
    m_StateActions.Read(*set);
    for (int i = 0; i < 2; ++i) {
        auto* reference = set->FindAs<PQVariableAbstractRef>(kPortals[i]);
        m_Portals[i] = reference ? reference->GetTargetAs<WorldObjectPortal>() : nullptr;
    }
    StoreSwitchedOn(m_SwitchedOnField);
    OnSwitchedChanged();
    if (auto* state = set->FindAs<PQVariableEnum<eDoorState>>(kDoorState))
        m_State = CheckedState(state->GetIndex(), m_State);
    UpdateBounds();
    // A movement starts from the end it leaves: closing from 1, opening from 0. This comes before
    // the quick save is read, which is handed the factor and may hold one from the middle of a
    // movement.
    m_OpenFactor = m_State == DOORSTATE_OPENED || m_State == DOORSTATE_CLOSING ? 1.0f : 0.0f;
    SetPortalsActive(m_State != DOORSTATE_CLOSED);
    if (const PQVariableSet* group = m_QuickSave.Read(*set, *this, m_OpenFactor)) {
        if (auto* box = group->FindAs<PQVariableAbstractRef>(kAvoidanceBox))
            m_AvoidanceBox = box->GetTargetAs<AIMarkerBox>();
        if (auto* centre = group->FindAs<PQVariableSetVector3>(kPosCentre)) {
            const Vec3 saved = centre->GetValue();
            // A centre that is no point is taken from the bounds again.
            m_Centre = std::isfinite(saved.x) && std::isfinite(saved.y) && std::isfinite(saved.z) ? saved : BoundsCentre();
        }
    }
}

void AIDoor::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    // Must come before Fetch, which copies bound members into the properties; afterwards the
    // property would keep the old value.
    m_SwitchedOnField = IsSwitchedOn();
    set->Fetch();
    WorldObjectModel::WriteVariables();
    m_Travel.Write(*set);
    if (auto* type = set->FindAs<PQVariableEnum<eAITypeID>>(kAutoAIType)) type->Set(eAITypeID(m_AutoAIType));
    m_Sounds.Write(*set);
    m_StateActions.Write(*set);
    for (int i = 0; i < 2; ++i)
        if (WorldObjectPortal* portal = GetPortal(i))
            if (auto* reference = set->FindAs<PQVariableAbstractRef>(kPortals[i])) reference->Set(portal, true);
    if (auto* state = set->FindAs<PQVariableEnum<eDoorState>>(kDoorState)) state->Set(eDoorState(m_State));
    m_QuickSave.Write(*set, *this, m_OpenFactor, [this](PQVariableSet& group) {
        if (auto* box = group.FindAs<PQVariableAbstractRef>(kAvoidanceBox)) box->Set(GetAvoidanceBox(), true);
        if (auto* centre = group.FindAs<PQVariableSetVector3>(kPosCentre)) centre->SetValue(m_Centre);
    });
}

// ---- Parts ------------------------------------------------------------------------------------

AIMarkerBox* AIDoor::GetAvoidanceBox() const {
    return ObjectRegistry::Instance().FindLiveAs<AIMarkerBox>(m_AvoidanceBox);
}

WorldObjectPortal* AIDoor::GetPortal(int index) const {
    // There are two portals, and another index gives null instead of reading past the array.
    if (index < 0 || index > 1) return nullptr;
    return ObjectRegistry::Instance().FindLiveAs<WorldObjectPortal>(m_Portals[index]);
}

void AIDoor::SetPortalsActive(bool active) const {
    for (int i = 0; i < 2; ++i)
        if (WorldObjectPortal* portal = GetPortal(i)) portal->SetActive(active);
}

Vec3 AIDoor::BoundsCentre() const {
    const AABoundingBox& box = GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

// ---- Bounds and level start -------------------------------------------------------------------

void AIDoor::UpdateBounds() {
    RenModelInstance& instance = *GetRenderInstance();
    // In play the parts keep the pose that Process gave them, and just the boxes are brought up to
    // date.
    if (!InPlay()) {
        // The parts at rest under the world matrix, then the state's pose over them.
        WorldObjectModel::UpdateBounds();
        m_Travel.PoseStanding(instance, m_OpenFactor, m_State == DOORSTATE_OPENED, false);
    }
    AABoundingBox& box = GetWorldBox();
    GetWorldBounds(box);
    box.Set(box.GetMin(), box.GetMax());
    InvalidateRender();
    if (AIMarkerBox* avoidance = GetAvoidanceBox()) {
        avoidance->GetWorldBox().Set(box.GetMin(), box.GetMax());
        avoidance->UpdateContext();
        // The avoidance box goes off only when the door is fully open, so it still stands in the
        // way while the door is opening or closing.
        avoidance->SetSwitchedOn(m_State != DOORSTATE_OPENED);
    }
}

void AIDoor::BuildCollidables() {
    WorldObjectModel::BuildCollidables();
    m_Travel.ComputeTimes();
    m_Sounds.MakePlayables(BoundsCentre());
    if (m_Travel.PoseSaved(*GetRenderInstance(), m_OpenFactor)) UpdateContext();
}

void AIDoor::StartInPlay() {
    // A box restored from saved variables is kept and no second one is made. It has to exist
    // before UpdateBounds, which gives it its size and switches it.
    if (!GetAvoidanceBox()) {
        auto* box = new AIMarkerBox;
        box->SetName(GetName() + "_Avoidance");
        box->SetType(AIMBT_AVOIDANCE);
        m_AvoidanceBox = box;
    }
    UpdateBounds();
    // Taken here and not renewed as the parts move, so the automatic radii are measured from a
    // fixed point and not from a swinging panel.
    m_Centre = BoundsCentre();
}

// ---- Operation --------------------------------------------------------------------------------

void AIDoor::OnSwitchedChanged() {
    m_Sounds.Play(IsSwitchedOn() ? SOUND_UNLOCK : SOUND_LOCK, kPlayOnce);
}

bool AIDoor::Open() {
    // A door that is already opening still answers true, though SetState then does nothing. A
    // closing door turns round from where it stands; AllowInterrupting limits the automatic rules,
    // not this call.
    if (!IsSwitchedOn() || m_State == DOORSTATE_OPENED) return false;
    SetState(DOORSTATE_OPENING);
    return true;
}

bool AIDoor::Close() {
    if (!IsSwitchedOn() || m_State == DOORSTATE_CLOSED) return false;
    SetState(DOORSTATE_CLOSING);
    return true;
}

void AIDoor::SetState(eDoorState state) {
    // A repeated state is ignored, so actions and sounds do not start over.
    if (state == m_State || state < DOORSTATE_CLOSED || state >= DOORSTATE_NUM) return;
    // Stored before the actions run, so that whatever they call sees the new state.
    m_State = state;
    // Portals go on as opening begins and off only once the door is shut, so they stay active
    // through the whole movement in both directions.
    if (state == DOORSTATE_OPENING) SetPortalsActive(true);
    if (state == DOORSTATE_CLOSED) SetPortalsActive(false);
    m_StateActions.Run(state);
    if (state == DOORSTATE_OPENING) m_Sounds.Play(SOUND_OPEN, kPlayOnce);
    if (state == DOORSTATE_CLOSING) m_Sounds.Play(SOUND_CLOSE, kPlayOnce);
    // The end sound belongs to the loop: without a loop sound, arriving plays neither. Turning
    // round in mid-movement starts the loop again.
    if (m_Sounds.HasPlayable(SOUND_LOOP)) {
        if (state == DOORSTATE_OPENING || state == DOORSTATE_CLOSING) {
            m_Sounds.Play(SOUND_LOOP, kPlayRepeating);
        } else {
            m_Sounds.Stop(SOUND_LOOP);
            m_Sounds.Play(SOUND_END, kPlayOnce);
        }
    }
}

void AIDoor::Process() {
    // Remembered from before the step because arriving changes the state. It keeps BeforeMove and
    // AfterMove paired, also when the rules below start a new movement.
    const bool moving = m_State == DOORSTATE_OPENING || m_State == DOORSTATE_CLOSING;
    if (moving) m_Nearby.BeforeMove(*this);
    const double step = FrameStep();
    if (m_State == DOORSTATE_OPENING) {
        // The factor is advanced first and the parts are posed from the result, so the frame of
        // arrival shows the end position.
        if (MechanismTravel::StepForward(m_OpenFactor, step, GetOpenTime())) SetState(DOORSTATE_OPENED);
        m_Travel.PoseForward(*GetRenderInstance(), m_OpenFactor);
        UpdateContext();
    } else if (m_State == DOORSTATE_CLOSING) {
        if (MechanismTravel::StepBackward(m_OpenFactor, step, GetCloseTime())) SetState(DOORSTATE_CLOSED);
        m_Travel.PoseBackward(*GetRenderInstance(), m_OpenFactor);
        UpdateContext();
    }
    // A door switched off in mid-movement still finishes it; only the automatic rules stop.
    if (IsSwitchedOn()) ApplyAutomaticRules();
    if (moving) m_Nearby.AfterMove(*this);
}

void AIDoor::ApplyAutomaticRules() {
    // The two permissions need different states, so at most one of them holds and a single radius
    // is enough for the search.
    const bool mayOpen = m_AutoOpen && (m_State == DOORSTATE_CLOSED || (m_State == DOORSTATE_CLOSING && m_AllowInterrupting));
    const bool mayClose = m_AutoClose && (m_State == DOORSTATE_OPENED || (m_State == DOORSTATE_OPENING && m_AllowInterrupting));
    // With nothing to decide, the world search is saved.
    if (!mayOpen && !mayClose) return;
    float radius = 0.0f;
    if (mayOpen && m_AutoOpenRadius > 0.0f) radius = m_AutoOpenRadius;
    if (mayClose && radius < m_AutoCloseRadius) radius = m_AutoCloseRadius;
    bool opener = false;
    bool keepOpen = false;
    // A radius that is no number searches nothing.
    if (radius > 0.0f) {
        // The search covers a cube, and the squared distances below narrow it to a sphere. With
        // radius 5, an object offset by (4, 4, 0) is found but does not count, as 32 is more than
        // 25.
        const Vec3 reach{radius, radius, radius};
        AABoundingBox area;
        area.Set(m_Centre - reach, m_Centre + reach);
        WorldQueryManager::Instance().GenerateObjectList(m_Found, area, m_AutoAIType);
        const float openSquared = m_AutoOpenRadius * m_AutoOpenRadius;
        const float closeSquared = m_AutoCloseRadius * m_AutoCloseRadius;
        for (WorldObject* object : m_Found) {
            const AABoundingBox& bounds = object->GetWorldBox();
            // An object is measured by the centre of its box, so a large one may touch the door's
            // radius and still not count.
            const Vec3 offset = (bounds.GetMin() + bounds.GetMax()) * 0.5f - m_Centre;
            const float distance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
            if (mayOpen && distance < openSquared) opener = true;
            if (mayClose && distance < closeSquared) keepOpen = true;
        }
        // Emptied so that no object pointers are held over to the next frame, when they may be
        // gone.
        m_Found.clear();
    }
    // With an open radius of 0 nothing can become an opener. With a close radius of 0 nothing can
    // keep the door open, so it starts to close in the same pass in which it arrives.
    if (opener)
        SetState(DOORSTATE_OPENING);
    else if (mayClose && !keepOpen)
        SetState(DOORSTATE_CLOSING);
}
