/*
 * Turns stopwatch readings into bounded steps of game time. Advance measures from m_LastRealTime,
 * which construction, Reset and resuming also set, and limits the step before adding it.
 */
#include "game/objects/GameTime.h"

#include "core/Timer.h"

namespace {

// Until the application hands over its own stopwatch: one started on first reading.
long double CounterSeconds() {
    static const Timer* stopwatch = new Timer;
    return stopwatch->GetElapsedSeconds();
}

GameTime::RealTimeSource& Source() {
    static GameTime::RealTimeSource source = &CounterSeconds;
    return source;
}

}  // namespace

void GameTime::SetRealTimeSource(RealTimeSource source) {
    Source() = source ? source : &CounterSeconds;
}

long double GameTime::ReadRealTime() {
    return Source()();
}

void GameTime::SetSessionClock(GameTime* clock) {
    s_SessionClock = clock;
}

GameTime::~GameTime() {
    // Another clock may be the session's by now; that one stays.
    if (s_SessionClock == this) s_SessionClock = nullptr;
}

GameTime::GameTime(bool fixedStep)
    : m_LastRealTime(static_cast<double>(ReadRealTime())), m_FixedStepMode(fixedStep) {}

void GameTime::Advance() {
    if (m_Paused) return;
    m_PreviousGameTime = m_GameTime;
    ++m_FrameCount;
    const double now = static_cast<double>(ReadRealTime() * m_Scale);
    m_RawStep = m_FixedStepMode ? m_FixedStep : now - m_LastRealTime;
    // At scale 1.0, a frame of 0.25 s advances the game by 0.1 s; the other 0.15 s is dropped,
    // because m_LastRealTime still takes the full reading.
    if (m_RawStep > m_MaximumStep) {
        m_RawStep = m_MaximumStep;
    } else if (m_RawStep < m_MinimumStep) {
        m_RawStep = m_MinimumStep;
    }
    m_Step = m_RawStep;
    m_GameTime += m_Step;
    m_LastRealTime = now;
}

void GameTime::SetPaused(bool paused) {
    // Unpausing a running clock must not re-base it, or the time since its last step would be
    // lost.
    if (!paused && m_Paused) m_LastRealTime = static_cast<double>(ReadRealTime());
    m_Paused = paused;
}

void GameTime::Reset(double time) {
    m_GameTime = m_PreviousGameTime = time;
    m_FrameCount = 0;
    m_LastRealTime = static_cast<double>(ReadRealTime());
    m_RawStep = m_Step = 0.0;
}

