/*
 * Measures time as the distance between two readings of one replaceable tick counter, divided by
 * the frequency each timer keeps from Init. While a timer runs, asking for its elapsed time takes
 * a fresh reading; once stopped, the last reading stays and the result is frozen. Replace the
 * counter before making timers, since an existing one keeps its old frequency until Init runs
 * again.
 */
#include "Multiplayer/PerfTimer.h"

#include <chrono>

namespace {

uint64_t SteadyNow() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

uint64_t (*s_Now)() = SteadyNow;
uint64_t s_Frequency = 1000000000ull;

}  // namespace

uint64_t PerfCounterNow() { return s_Now(); }
uint64_t PerfCounterFrequency() { return s_Frequency; }

void SetPerfCounterSource(uint64_t (*now)(), uint64_t frequency) {
    s_Now = now ? now : SteadyNow;
    s_Frequency = now ? (frequency ? frequency : 1) : 1000000000ull;
}

void PerfTimer::Init() {
    m_Frequency = PerfCounterFrequency();
    m_Running = false;
}

void PerfTimer::Start() {
    m_Running = true;
    m_Start = PerfCounterNow();
    m_Sample = m_Start;
}

void PerfTimer::Stop() {
    if (!m_Running) return;
    m_Running = false;
    m_Sample = PerfCounterNow();
}

void PerfTimer::Sample() {
    if (m_Running) m_Sample = PerfCounterNow();
}

double PerfTimer::ElapsedSeconds() {
    if (m_Running) m_Sample = PerfCounterNow();
    // A counter that stepped back (a replaced source) reads as no time.
    const uint64_t ticks = m_Sample >= m_Start ? m_Sample - m_Start : 0;
    return static_cast<double>(ticks) / static_cast<double>(m_Frequency);
}

void PerfTimer::Rebase(double seconds) {
    if (m_Running) m_Sample = PerfCounterNow();
    // Seconds may come from the network: anything not below the counter's value starts at 0.
    const double ticks = seconds * static_cast<double>(m_Frequency);
    // Written as a negated test so that NaN, like zero and negative values, gives an elapsed time
    // of 0.
    if (!(ticks > 0.0)) {
        m_Start = m_Sample;
    } else if (ticks >= static_cast<double>(m_Sample)) {
        m_Start = 0;
    } else {
        // With 1000 ticks a second and a sample of 5000, 2 seconds put the start at 3000. The cast
        // fits because ticks is below m_Sample here.
        m_Start = m_Sample - static_cast<uint64_t>(ticks);
    }
}

bool PerfTimer::HasElapsed() {
    if (!m_Running) return false;
    m_Sample = PerfCounterNow();
    if (m_Period == 0.0) return false;
    const uint64_t ticks = m_Sample >= m_Start ? m_Sample - m_Start : 0;
    if (m_Period <= static_cast<double>(ticks) / static_cast<double>(m_Frequency)) {
        // The restart counts from now, so lateness is not made up: a 1 s period noticed at 1.3 s
        // is next due at 2.3 s.
        Start();
        return true;
    }
    return false;
}
