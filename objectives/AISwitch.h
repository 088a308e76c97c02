// AISwitch: a lever or button placed in a level that the player uses. While the player looks
// along its facing axis at it from close by (within about 45 degrees, the view's unit reach
// touching its box), the HUD shows the use icon and the shared use prompt; a use flips it on or
// off with its clip, plays its sound and runs the level's actions for the state it enters,
// which is how levels wire switches to doors, lifts and objectives. "NumTimesUseOn" and
// "NumTimesUseOff" limit the player's uses (negative: no limit; 0: never), "AutoReset" sends it
// back off as soon as it is on, and a locked switch cannot be used, though scripts still move
// it. Uses closer than a quarter second to the last one are ignored.
//
// States (`eSwitchState`, "SwitchState"): OFF, SWITCHINGON, ON, SWITCHINGOFF. Storage class 2:
// a quick save keeps the state, the lock, the counts, the processing flag, the position factor
// and the time of the last use ("QUICKSAVE_AISwitch").
#pragma once

#include "ai/AISwitchOnOffable.h"
#include "ai/AIUsable.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "objectives/AIMechanism.h"
#include "objectives/ObjectiveStates.h"
#include "resources/ResourceStringTable.h"

class AISwitch : public WorldObjectModel, public Processable, public AISwitchOnOffable, public AIUsable {
    PQ_DECLARE_CLASS(AISwitch)
public:
    enum Sound : size_t { SOUND_UNLOCK, SOUND_LOCK, SOUND_USE_ON, SOUND_USE_OFF };
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AISwitch";
    static constexpr const char* kDefaultModel = "AIModel_Switch";
    static constexpr const char* kDefaultAnimation = "AIModel_Switch_Anim";
    static constexpr const char* kUseTable = "GlobalUseStringTable";
    static constexpr const char* kUseKey = "USEGENERIC";
    // The least time between two uses the player makes, in seconds.
    static constexpr double kUseInterval = 0.25;
    // How long one showing of the prompt lasts: the player asks again every frame it looks.
    static constexpr double kPromptSeconds = 0.1;
    // The cosine of the widest angle between the view and the switch's facing axis.
    static constexpr float kFacingCosine = 0.707f;

    // Off, unlocked, factor 0, processing on, storage class 2; the model "AIModel_Switch",
    // shown, and as its switching-off clip the first of that model's "Custom" set.
    AISwitch();
    ~AISwitch() override;

    // The world model's properties ("ResourceRef" "AIModel_Switch" unless the level names
    // another), then "AnimSwitchingOn", "AnimSwitchingOff" ("AIModel_Switch_Anim"),
    // "SoundEffects", "StateActions", "AutoReset", "NumTimesUseOn" (-1), "NumTimesUseOff" (0),
    // "SwitchedOn", "SwitchState" and the quick-save group; ends by writing the fields.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The world model's bounds, then the pose of the state (in every phase).
    void UpdateBounds() override;
    // The world model's shapes, the shared prompt, the travel times, the playables (at the centre
    // of the bounds); while a quick save is read, the pose of the saved factor.
    void BuildCollidables() override;
    void Process() override;
    // "Unlock" when unlocked, "Lock" when locked.
    void OnSwitchedChanged() override;

    // Unlocked, a use left that way, the user looking along the facing axis with its reach on the
    // box: the use icon and the prompt are shown and the answer is true.
    bool IsUsable(AIEntity* user) override;
    // Switches on from OFF, off from ON (counting the use), unless the last use was under a
    // quarter second ago; a moving switch ignores it.
    void Use(AIEntity* user) override;

    // True when the request started a move: OFF (ON for SwitchOff). Neither the lock nor the
    // counts are asked.
    bool SwitchOn();
    bool SwitchOff();
    // The state change: state actions and the use sounds. Nothing for the current state.
    void SetState(eSwitchState state);

    eSwitchState GetState() const { return eSwitchState(m_State); }
    float GetPosFactor() const { return m_PosFactor; }
    float GetOnTime() const { return m_Travel.GetForwardTime(); }
    float GetOffTime() const { return m_Travel.GetBackwardTime(); }
    int32_t GetNumTimesUseOn() const { return m_NumTimesUseOn; }
    int32_t GetNumTimesUseOff() const { return m_NumTimesUseOff; }
    double GetLastSwitchTime() const { return m_LastSwitchTime; }
    bool IsAutoReset() const { return m_AutoReset; }
    const mechanism::MechanismSounds& GetSounds() const { return m_Sounds; }
    const mechanism::MechanismTravel& GetTravel() const { return m_Travel; }

    // The prompt every switch shows, made once for the program.
    static ResourcePtr<ResourceStringTable>& GetUsePrompt();

private:
    mechanism::MechanismTravel m_Travel{"AnimSwitchingOn", "AnimSwitchingOff"};
    mechanism::MechanismSounds m_Sounds{"Unlock", "Lock", "UseOn", "UseOff"};
    mechanism::MechanismStateActions m_StateActions{{"OFF", "SWITCHING_ON", "ON", "SWITCHING_OFF"}};
    mechanism::MechanismQuickSave m_QuickSave{kQuickSaveGroup, "m_PosFactor"};
    int32_t m_State = SWITCHSTATE_OFF;
    float m_PosFactor = 0.0f;
    double m_LastSwitchTime = 0.0;
    bool m_AutoReset = false;
    int32_t m_NumTimesUseOn = -1;
    int32_t m_NumTimesUseOff = 0;
    bool m_SwitchedOnField = true;  // what "SwitchedOn" reads and writes
};
