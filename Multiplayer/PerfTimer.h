// A stopwatch and period timer over the high-resolution counter. The counter can be replaced
// (tests drive the timers of the multiplayer games with a counter of their own).
#pragma once

#include <cstdint>

// The counter's value now and its ticks per second.
uint64_t PerfCounterNow();
uint64_t PerfCounterFrequency();
// Replaces the counter; null restores the steady clock (nanoseconds). The frequency must not be
// 0 (0 is taken as 1).
void SetPerfCounterSource(uint64_t (*now)(), uint64_t frequency);

class PerfTimer {
public:
    PerfTimer() { Init(); }
    explicit PerfTimer(double period) : m_Period(period) { Init(); }

    void Init();
    void Start();
    void Stop();
    void Sample();
    double ElapsedSeconds();
    // The elapsed time becomes `seconds` now.
    void Rebase(double seconds);
    // True once a period has passed since the start, restarting the timer; never for period 0.
    bool HasElapsed();

    bool IsRunning() const { return m_Running; }
    void SetPeriod(double seconds) { m_Period = seconds; }
    double GetPeriod() const { return m_Period; }

private:
    uint64_t m_Start = 0;
    uint64_t m_Sample = 0;
    uint64_t m_Frequency = 1;
    bool m_Running = false;
    double m_Period = 0.0;
};
