/*
 * Stopwatches that keep a start count and divide the counts since then by the counter's frequency.
 * Timer and WallTimer read different system counters, but a source set with SetCounterSource
 * replaces both.
 */
#include "core/Timer.h"

#include "platform/os/Os.h"

Timer::Timer() {
    if (s_Frequency == 0.0) {
        s_Frequency = static_cast<double>(plat::CounterFrequency());
        ++s_FrequencyQueries;
    }
    Start();
}

int64_t Timer::ReadCounter() {
    return s_Counter ? s_Counter() : plat::QueryCounter();
}

void Timer::Start() {
    m_Start = ReadCounter();
}

long double Timer::GetElapsedSeconds() const {
    int64_t counts = ReadCounter() - m_Start;
    return static_cast<long double>(counts) / s_Frequency;
}

int64_t Timer::ReadWallCounter() {
    return s_Counter ? s_Counter() : plat::QueryWallCounter();
}

void WallTimer::Start() { m_Start = Timer::ReadWallCounter(); }

// Asks for the frequency itself, because s_Frequency stays 0 until a Timer has been constructed.
long double WallTimer::GetElapsedSeconds() const {
    return static_cast<long double>(Timer::ReadWallCounter() - m_Start) /
           static_cast<long double>(plat::CounterFrequency());
}

int64_t SecondsToMilliseconds(double seconds) {
    return static_cast<int64_t>(seconds * 1000.0);
}

MillisecondTimer::MillisecondTimer() {
    m_MillisecondBase = static_cast<int32_t>(GetElapsedMilliseconds());
}

int64_t MillisecondTimer::GetElapsedMilliseconds() const {
    return static_cast<int64_t>(GetElapsedSeconds() * 1000);
}

int32_t MillisecondTimer::GetMillisecondsSinceBase() const {
    // The base may have wrapped when narrowed to 32 bits; the narrowed difference is still right
    // while the true one fits in int32_t.
    return static_cast<int32_t>(GetElapsedMilliseconds() - m_MillisecondBase);
}

int32_t MillisecondTimer::SetMillisecondBase() {
    m_MillisecondBase = static_cast<int32_t>(GetElapsedMilliseconds());
    return m_MillisecondBase;
}

int32_t MillisecondTimer::FlipMillisecondBase() {
    // With base 1000 at 1500 ms elapsed the base becomes 500; flipped again at 1700 it becomes
    // 1200.
    m_MillisecondBase = static_cast<int32_t>(GetElapsedMilliseconds() - m_MillisecondBase);
    return m_MillisecondBase;
}
