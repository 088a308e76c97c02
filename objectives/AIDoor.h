// AIDoor: an animated door placed in a level. It opens by playing "AnimOpening" and closes by
// "AnimClosing" (either one alone serves both ways, played backwards), can open by itself when
// entities of a kind come within "AutoOpenRadius" of its centre and close again once none is
// within "AutoCloseRadius", lets the view through its two portals from the moment it starts
// opening until it has shut, and keeps the AI's paths out of it with an avoidance box while it
// is not fully open. Level scripts open, close, lock and unlock it; a locked door refuses them
// and its automatic rules, though a move under way completes. Entering a state runs the level's
// actions for that state and plays the door's sounds; objects around a moving door are told
// before and after each move.
//
// States (`eDoorState`, "DoorState"): CLOSED, OPENING, OPENED, CLOSING. Storage class 2: a quick
// save keeps the state, the lock, the processing flag, the open factor, the avoidance box and
// the centre ("QUICKSAVE_AIDoor"), and a quick load poses the door from the saved factor.
#pragma once

#include <vector>

#include "ai/AISwitchOnOffable.h"
#include "models/ModelDetailDynamic.h"
#include "objectives/AIMechanism.h"
#include "objectives/ObjectiveStates.h"
#include "world/AITypeID.h"

class AIMarkerBox;
class WorldObjectPortal;

class AIDoor : public ModelDetailDynamic, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(AIDoor)
public:
    enum Sound : size_t { SOUND_UNLOCK, SOUND_LOCK, SOUND_OPEN, SOUND_CLOSE, SOUND_LOOP, SOUND_END };
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIDoor";

    // Closed, unlocked, factor 0, no avoidance box, not Movable, storage class 2, processed.
    AIDoor();
    // Gives back its playables; the avoidance box is a level object and stays.
    ~AIDoor() override;

    // The world model's properties (not the dynamic model's), then "AnimOpening", "AnimClosing",
    // "AutoOpen", "AutoClose", "AllowInterrupting", "AutoOpenRadius", "AutoCloseRadius",
    // "AutoAIType", "SoundEffects", "StateActions", "Portal_0", "Portal_1", "SwitchedOn",
    // "DoorState" and the quick-save group; ends by writing the fields.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Outside play the pose of the state; the bounds of the posed parts; the avoidance box takes
    // them and is on unless the door is fully open.
    void UpdateBounds() override;
    // The world model's shapes, the travel times and the playables (placed at the centre of the
    // bounds); while a quick save is read, the pose of the saved factor.
    void BuildCollidables() override;
    // Level start (not after a quick load): the avoidance box, the bounds and the centre.
    void StartInPlay() override;
    // Moves, the automatic rules, and the objects around told of the move.
    void Process() override;
    // "Unlock" when unlocked, "Lock" when locked.
    void OnSwitchedChanged() override;

    // True when the request started a move, or the door already moves that way: unlocked and not
    // already OPENED (CLOSED for Close). Opening a closing door reverses it whatever
    // "AllowInterrupting" says.
    bool Open();
    bool Close();
    // The state change: portals, state actions, sounds. Nothing for the current state.
    void SetState(eDoorState state);

    eDoorState GetState() const { return eDoorState(m_State); }
    float GetOpenFactor() const { return m_OpenFactor; }
    float GetOpenTime() const { return m_Travel.GetForwardTime(); }
    float GetCloseTime() const { return m_Travel.GetBackwardTime(); }
    const Vec3& GetCentre() const { return m_Centre; }
    // The avoidance box while it lives; none otherwise.
    AIMarkerBox* GetAvoidanceBox() const;
    WorldObjectPortal* GetPortal(int index) const;
    const mechanism::MechanismSounds& GetSounds() const { return m_Sounds; }
    const mechanism::MechanismTravel& GetTravel() const { return m_Travel; }
    const mechanism::MechanismNearby& GetNearby() const { return m_Nearby; }

    void SetAutoOpen(bool on) { m_AutoOpen = on; }
    void SetAutoClose(bool on) { m_AutoClose = on; }
    void SetAllowInterrupting(bool on) { m_AllowInterrupting = on; }

private:
    void SetPortalsActive(bool active) const;
    void ApplyAutomaticRules();
    Vec3 BoundsCentre() const;

    mechanism::MechanismTravel m_Travel{"AnimOpening", "AnimClosing"};
    mechanism::MechanismSounds m_Sounds{"Unlock", "Lock", "Open", "Close", "InMotionLooping", "EndMotion"};
    mechanism::MechanismStateActions m_StateActions{{"CLOSED", "OPENING", "OPENED", "CLOSING"}};
    mechanism::MechanismNearby m_Nearby;
    mechanism::MechanismQuickSave m_QuickSave{kQuickSaveGroup, "m_OpenFactor"};
    bool m_AutoOpen = false;
    bool m_AutoClose = false;
    bool m_AllowInterrupting = true;
    float m_AutoOpenRadius = 5.0f;
    float m_AutoCloseRadius = 6.0f;
    int32_t m_AutoAIType = AITYPEID_HUMAN;
    WorldObjectPortal* m_Portals[2] = {nullptr, nullptr};  // checked live before use
    AIMarkerBox* m_AvoidanceBox = nullptr;                  // checked live before use
    int32_t m_State = DOORSTATE_CLOSED;
    float m_OpenFactor = 0.0f;
    Vec3 m_Centre{0, 0, 0};
    bool m_SwitchedOnField = true;  // what "SwitchedOn" reads and writes
    std::vector<WorldObject*> m_Found;  // the automatic rules' query, kept for its capacity
};
