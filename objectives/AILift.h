// AILift: an animated lift placed in a level. Level scripts send it up or down; it plays its
// going-up or going-down clip (either alone serves both ways, played backwards), plays start,
// loop and stop sounds that ride with it (at the centre of its bounds, or of one part of its
// model), runs the level's actions for each state it enters, tells the objects around it of
// every processed frame's move (the player stands on it through this, and through the collision
// bit it sets), and stops being processed once it rests at either end. A moving lift cannot be
// turned back; a locked one refuses to start but finishes a move under way.
//
// States (`eLiftState`, "LiftState"): AT_BOTTOM, GOING_UP, AT_TOP, GOING_DOWN. Storage class 2:
// a quick save keeps the state, the lock, the processing flag, the position factor and the
// two requests ("QUICKSAVE_AILift"); a request restored from a save starts the lift in its
// first processed frame.
#pragma once

#include "ai/AISwitchOnOffable.h"
#include "models/ModelDetailDynamic.h"
#include "objectives/AIMechanism.h"
#include "objectives/ObjectiveStates.h"

class AILift : public ModelDetailDynamic, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(AILift)
public:
    enum Sound : size_t { SOUND_UP_START, SOUND_UP_LOOP, SOUND_UP_STOP, SOUND_DOWN_START, SOUND_DOWN_LOOP, SOUND_DOWN_STOP };
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AILift";
    // The collision-type bit that tells the player's movement it stands on a moving floor.
    static constexpr uint32_t kRideFlag = 32;

    // At the bottom, unlocked, factor 0, no requests, not Movable, storage class 2, processed.
    AILift();
    ~AILift() override;

    // The world model's properties (not the dynamic model's), then "AnimGoingUp",
    // "AnimGoingDown", "StateActions", "SwitchedOn", "LiftState", "SoundEffects" (six sounds and
    // "SoundEffect_BoneNumber") and the quick-save group; ends by writing the fields.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Outside play the pose of the state; the bounds of the posed parts; the sounds to where
    // they are heard.
    void UpdateBounds() override;
    // The world model's shapes with the ride bit, the travel times, the playables; while a quick
    // save is read, the pose of the saved factor.
    void BuildCollidables() override;
    void StartInPlay() override {}
    void Process() override;

    // True when the request started a move: unlocked and at the bottom (the top for GoDown).
    bool GoUp();
    bool GoDown();
    // The state change: state actions, start and loop sounds. Nothing for the current state.
    void SetState(eLiftState state);

    eLiftState GetState() const { return eLiftState(m_State); }
    float GetPosFactor() const { return m_PosFactor; }
    float GetUpTime() const { return m_Travel.GetForwardTime(); }
    float GetDownTime() const { return m_Travel.GetBackwardTime(); }
    bool IsRequestedUp() const { return m_RequestedUp; }
    bool IsRequestedDown() const { return m_RequestedDown; }
    // Where the sounds are heard: the centre of the bounds, or of the numbered part's box
    // through its matrix when "SoundEffect_BoneNumber" names a part of the model (1 or more).
    Vec3 SoundPosition() const;
    const mechanism::MechanismSounds& GetSounds() const { return m_Sounds; }
    const mechanism::MechanismTravel& GetTravel() const { return m_Travel; }

private:
    mechanism::MechanismTravel m_Travel{"AnimGoingUp", "AnimGoingDown"};
    mechanism::MechanismSounds m_Sounds{"GoingUp_Start",   "GoingUp_Loop",   "GoingUp_Stop",
                                        "GoingDown_Start", "GoingDown_Loop", "GoingDown_Stop"};
    mechanism::MechanismStateActions m_StateActions{{"AT_BOTTOM", "GOING_UP", "AT_TOP", "GOING_DOWN"}};
    mechanism::MechanismNearby m_Nearby;
    mechanism::MechanismQuickSave m_QuickSave{kQuickSaveGroup, "m_PosFactor"};
    int32_t m_SoundBone = -1;
    int32_t m_State = LIFTSTATE_AT_BOTTOM;
    float m_PosFactor = 0.0f;
    bool m_RequestedUp = false;
    bool m_RequestedDown = false;
    bool m_SwitchedOnField = true;  // what "SwitchedOn" reads and writes
};
