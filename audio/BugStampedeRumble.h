// BugStampedeRumble: the looping rumble heard while a horde of bugs charges. A level script
// switches it on and off; while it is on the session updates it every frame, and four times a
// second it takes the AI manager's rumble volume factor (at most 1) as its new level, fading to
// it over a quarter of a second. The loop starts at the first level above 0 and stops when a
// level of exactly 0 is set. Made on first use; deleted when a session ends.
#pragma once

#include "audio/ResourceSound.h"
#include "audio/WatchedPlayable.h"
#include "core/ProgramSingleton.h"
#include "resources/ResourcePtr.h"

class BugStampedeRumble : public ProgramSingleton<BugStampedeRumble> {
public:
    static constexpr const char* kSoundName = "SndBugStampedeRumble";
    // Seconds of game time between two looks at the AI manager's factor, and the fade to it.
    static constexpr float kEvaluationInterval = 0.25f;
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr int32_t kPlayPriority = 5;

    BugStampedeRumble(const BugStampedeRumble&) = delete;
    BugStampedeRumble& operator=(const BugStampedeRumble&) = delete;

    // On: the level starts again from where it stands. Off: the loop stops at once.
    void SetActive(bool on);
    // Once per running frame, from the session.
    void Update();
    // To the target over that many seconds; at once (0 seconds, or a target equal to the level
    // now). Nothing while inactive or without the rumble's sound.
    void FadeVolume(float target, float seconds);

    bool IsActive() const { return m_Active; }
    bool IsPlaying() const { return m_Playing; }
    float GetVolume() const { return m_Volume; }
    float GetFadeRate() const { return m_FadeRate; }
    float GetFadeTimeLeft() const { return m_FadeTimeLeft; }
    AudioPlayable* GetPlayable() const { return m_Playable.Get(); }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

    // The AI manager's factor as the rumble takes it: 0 when negative or not a number, at most 1.
    static float SanitiseFactor(float factor);

private:
    friend class ProgramSingleton<BugStampedeRumble>;
    BugStampedeRumble();
    // Gives the playable back to its resource.
    ~BugStampedeRumble();

    // The level the fades start from: the stored one while playing, else 0.
    float CurrentLevel() const { return m_Playing ? m_Volume : 0.0f; }

    ResourcePtr<ResourceSound> m_Sound;
    WatchedPlayable m_Playable;  // forgotten when its group deletes it at a level's end
    bool m_Playing = false;
    float m_Volume = 0.0f;
    float m_FadeRate = 0.0f;
    float m_FadeTimeLeft = 0.0f;
    float m_FadeTarget = 0.0f;
    float m_SinceEvaluation = 0.0f;
    bool m_Active = false;
    unsigned m_UpdateCount = 0;
};
