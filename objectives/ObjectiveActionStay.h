// The objective actions about a place. ObjectiveActionStayInVicinity makes an entity (the first
// player unless "Entity" names another) hold an area for "TimeRequired" seconds, through five
// phases that drive the HUD's upload bar and play one sound each: Reset (the first), Init, Main
// (the time counts while the subject is in the active area; leaving pauses it, or, with
// "ResetOnAreaLeave" and outside the pause area too, resets it), Paused and Finished.
// ObjectiveActionTimedStay gives the first player "Time" seconds, shown on the HUD's objective
// timer, to reach a safe area, and fails the objective when the time runs out.
//
// Without a subject (no player, no entity) nobody is inside any area: a stay pauses and a timed
// stay counts down.
#pragma once

#include <array>

#include "audio/ResourceSound.h"
#include "audio/WatchedPlayable.h"
#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveStates.h"
#include "objectives/WatchedEntity.h"
#include "platform/math/MathTypes.h"
#include "ui/hud/HUDManager.h"

class AIMarkerBox;
class WorldObject;

// Whether the subject's box touches the sphere; false without a subject.
bool IsInSphere(const Vec3& centre, float radius, const WorldObject* subject);

class ObjectiveActionStayInVicinity : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionStayInVicinity)
public:
    static constexpr int kPhaseCount = HUD_PROGRESS_MAXREALSTATES;
    // An "InitialiseTime" of exactly this lasts as long as the Init sound plays.
    static constexpr double kInitWhileSoundPlays = -1.0;

    ObjectiveActionStayInVicinity() = default;
    // The playables go back to their sounds.
    ~ObjectiveActionStayInVicinity() override;

    // "InitialiseTime", "TimeRequired", "EndPhaseTime", "ResetTime", "ResetOnAreaLeave",
    // "Position", "ActiveArea", "PauseArea", "ActiveMarkerBox", "PauseMarkerBox", a sound per
    // phase ("HUD_PROGRESS_INITIALISE_Sound" ...), "Entity", "ShowBar", then the saved
    // "CurrentState", "CurrentPhaseTime" and "ContinueTime". Every read makes the phases'
    // playables afresh, giving the old ones back.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Unless complete: the Main sound is to repeat; the first trigger enters the current phase
    // (Reset unless a quick load restored another) with the kept progress cleared.
    void Trigger() override;
    bool Process() override;

    // Leaves the phase (its sound stops) and enters the new one: its sound plays at the
    // position, the HUD shows it, Main resumes the kept progress and Reset clears it.
    void SetPhase(int phase);
    int GetPhase() const { return m_CurrentState; }
    double GetPhaseTime() const { return m_CurrentPhaseTime; }
    double GetContinueTime() const { return m_ContinueTime; }

    // The marker box (when it lives) overlapping the subject's box, else the sphere around the
    // position touching it.
    bool IsInActiveArea() const;
    bool IsInPauseArea() const;
    // The entity, or the first player's entity without one.
    WorldObject* GetSubject() const;

    // An entity that goes leaves the first player as the subject.
    void SetEntity(AIEntity* entity) { m_Entity.Set(entity); }
    AIEntity* GetEntity() const { return m_Entity.Get(); }
    // The phase's playable; none without a sound.
    AudioPlayable* GetPlayable(int phase) const;

    double m_InitialiseTime = 2.0;
    double m_TimeRequired = 10.0;
    double m_EndPhaseTime = 2.0;
    double m_ResetTime = 2.0;
    bool m_ResetOnAreaLeave = false;
    Vec3 m_Position{0.0f, 0.0f, 0.0f};
    float m_ActiveArea = 5.0f;
    float m_PauseArea = 10.0f;
    bool m_ShowBar = true;

private:
    struct PhaseSound {
        ResourcePtr<ResourceSound> sound;
        WatchedPlayable playable;
        bool repeat = false;  // played with the loop flag
    };
    bool IsInArea(const AIMarkerBox* box, float radius) const;
    // Gives the phase's playable back to the sound that made it.
    void ReleasePlayable(PhaseSound& phase);

    AIMarkerBox* m_ActiveMarkerBox = nullptr;  // checked alive before use
    AIMarkerBox* m_PauseMarkerBox = nullptr;   // checked alive before use
    std::array<PhaseSound, kPhaseCount> m_Sounds;
    WatchedEntity m_Entity;
    int m_CurrentState = HUD_PROGRESS_RESET;
    double m_CurrentPhaseTime = 0.0;
    double m_ContinueTime = 0.0;
};

class ObjectiveActionTimedStay : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionTimedStay)
public:
    ObjectiveActionTimedStay() = default;
    ~ObjectiveActionTimedStay() override = default;

    // "Time" (10 s), "FailState" (a total failure), "Position", "SafeArea" (5), saved
    // "m_TimeLeft".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // First trigger: the whole time is left.
    void Trigger() override;
    // The time left on the HUD; the player in the safe area ends the action (not complete);
    // otherwise the time runs, and once it is 0 or less the objective enters the phase of
    // "FailState" and the action runs on.
    bool Process() override;

    bool IsPlayerInSafeArea() const;

    double m_Time = 10.0;
    eObjectiveState m_FailState = OBJECTIVESTATE_TOTALFAILURE;
    Vec3 m_Position{0.0f, 0.0f, 0.0f};
    float m_SafeArea = 5.0f;
    double m_TimeLeft = 0.0;
};
