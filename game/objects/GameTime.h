// GameTime: the game clock. It turns the application's real-time stopwatch into game time that
// advances by one bounded step per frame (0.001 to 0.1 s, or a fixed 1/30 s), can be paused,
// scaled and reset, and counts frames. Every session embeds one; the console keeps its own.
//
// The scale multiplies the absolute stopwatch reading, while construction, Reset and resuming
// store the unscaled reading; the first step after such a re-base with a scale other than 1.0
// (and the first after the scale changes) is therefore far off and gets clamped.
#pragma once

#include <cstdint>

class GameTime {
public:
    // Seconds of real time since the application's stopwatch started.
    using RealTimeSource = long double (*)();

    // Starts paused, at game time 0.0, with scale 1.0.
    explicit GameTime(bool fixedStep = false);
    // A clock that goes stops being the session's clock: nothing reads a dead one.
    virtual ~GameTime();

    // One step; nothing while paused.
    void Advance();
    // Resuming a paused clock first re-bases on the stopwatch, so a pause is no step.
    void SetPaused(bool paused);
    // Game time and previous game time to time, frame count and steps to zero, re-based on the
    // stopwatch; the paused flag stays.
    void Reset(double time);

    double GetGameTime() const { return m_GameTime; }
    double GetPreviousGameTime() const { return m_PreviousGameTime; }
    double GetStep() const { return m_Step; }  // the applied step of the last Advance
    double GetRawStep() const { return m_RawStep; }
    uint64_t GetFrameCount() const { return m_FrameCount; }
    bool IsPaused() const { return m_Paused; }
    bool IsFixedStep() const { return m_FixedStepMode; }
    double GetScale() const { return m_Scale; }
    void SetScale(double scale) { m_Scale = scale; }  // callers keep it in range

    static constexpr double kMaximumStep = 0.1;
    static constexpr double kMinimumStep = 0.001;
    static constexpr double kFixedStep = 1.0 / 30.0;

    // The stopwatch every clock reads; the application installs its own. None restores the
    // default, a Timer started at its first reading.
    static void SetRealTimeSource(RealTimeSource source);
    static long double ReadRealTime();

    // The clock of the current session, which the event queue and the game's timers read;
    // none when no session is current. Set by the session. Read inline: every placed sound and
    // timer asks it each frame, and a call into this library would cost them more than their
    // own work on a frame with nothing due.
    static GameTime* GetSessionClock() { return s_SessionClock; }
    static void SetSessionClock(GameTime* clock);
    // The current session's game time; 0 when no session is current.
    static double GetSessionGameTime() { return s_SessionClock ? s_SessionClock->m_GameTime : 0.0; }
    // The current session's step of its last frame; 0 when no session is current.
    static double GetSessionStep() { return s_SessionClock ? s_SessionClock->m_Step : 0.0; }

private:
    // Constant-initialised, so it is null before any static constructor runs.
    inline static GameTime* s_SessionClock = nullptr;

    uint64_t m_FrameCount = 0;
    double m_LastRealTime = 0.0;
    double m_RawStep = 0.0;
    double m_GameTime = 0.0;
    double m_PreviousGameTime = 0.0;
    double m_Step = 0.0;
    double m_Scale = 1.0;
    double m_MaximumStep = kMaximumStep;
    double m_MinimumStep = kMinimumStep;
    bool m_Paused = true;
    bool m_FixedStepMode;
    double m_FixedStep = kFixedStep;
};
