// The program's stopwatch over the high-resolution counter; reports seconds. A timer runs from
// the moment it exists.
#pragma once

#include <cstdint>

class Timer {
public:
    Timer();
    void Start();
    // Seconds since construction or the last Start; does not restart.
    long double GetElapsedSeconds() const;

    // Counts per second, read once by the first timer constructed (0 before).
    static double GetCounterFrequency() { return s_Frequency; }
    // How many times the frequency has been asked of the system.
    static int GetFrequencyQueryCount() { return s_FrequencyQueries; }

    // Where every timer reads the counter; nullptr gives back the system counter. Lets tests
    // step time exactly instead of sleeping.
    using CounterSource = int64_t (*)();
    static void SetCounterSource(CounterSource source) { s_Counter = source; }

private:
    friend class WallTimer;
    static int64_t ReadCounter();
    // The system's own counter, unless a test gives its own source.
    static int64_t ReadWallCounter();

    int64_t m_Start = 0;
    static inline CounterSource s_Counter = nullptr;
    static inline double s_Frequency = 0.0;
    static inline int s_FrequencyQueries = 0;
};

// A stopwatch on the system's own clock, also in a run whose clock follows its frames
// (plat::StartFrameClock): for what measures the machine itself, as the report's times and the
// loading screen's pace. A test's counter source (Timer::SetCounterSource) drives it too.
class WallTimer {
public:
    WallTimer() { Start(); }
    void Start();
    long double GetElapsedSeconds() const;

private:
    int64_t m_Start = 0;
};

// Seconds to whole milliseconds, truncated toward zero.
int64_t SecondsToMilliseconds(double seconds);

// A timer with a millisecond base that the caller moves.
class MillisecondTimer : public Timer {
public:
    MillisecondTimer();
    int64_t GetElapsedMilliseconds() const;
    int32_t GetMillisecondsSinceBase() const;
    // base = elapsed milliseconds; returns it.
    int32_t SetMillisecondBase();
    // base = elapsed milliseconds - base; returns it.
    int32_t FlipMillisecondBase();

private:
    int32_t m_MillisecondBase = 0;
};
