/*
 * Plays one looping rumble whose loudness follows a factor asked of the host at intervals. Update
 * starts a timed fade towards each new factor, advances it by the session clock and applies every
 * step through FadeVolume with zero seconds. That immediate form also starts the loop at a
 * non-zero level and stops it at exactly 0.
 */
#include "audio/BugStampedeRumble.h"

#include <cmath>

#include "audio/AudioHost.h"
#include "audio/AudioPlayableManager.h"
#include "game/objects/GameTime.h"

BugStampedeRumble::BugStampedeRumble() : m_Sound(std::string(kSoundName)) {}

BugStampedeRumble::~BugStampedeRumble() {
    ResourceSound::GiveBack(m_Playable.Take());
}

float BugStampedeRumble::SanitiseFactor(float factor) {
    // The test is negated because a NaN fails every comparison and so ends up here as well.
    if (!(factor > 0.0f)) return 0.0f;  // negative, 0 or not a number
    return factor > 1.0f ? 1.0f : factor;
}

void BugStampedeRumble::SetActive(bool on) {
    if (on) {
        m_Active = true;
        m_FadeTimeLeft = 0.0f;
        m_FadeRate = 0.0f;
        // m_Active has to be set by now, as FadeVolume returns at once when inactive. The rumble
        // resumes at its last volume.
        FadeVolume(m_Volume, 0.0f);
        return;
    }
    m_Active = false;
    m_Playing = false;
    if (AudioPlayable* playable = m_Playable.Get()) AudioPlayableManager::Instance().Stop(playable);
}

void BugStampedeRumble::FadeVolume(float target, float seconds) {
    if (!m_Active) return;
    if (!m_Playable.Get()) {
        ResourceSound* sound = m_Sound.Get();
        if (!sound) return;
        m_Playable.Set(sound->CreatePlayable());
    }
    AudioPlayable* playable = m_Playable.Get();
    // Zero seconds, or a target already reached, takes effect now; otherwise only the fade is
    // recorded and Update carries it out.
    if (seconds == 0.0f || target == CurrentLevel()) {
        m_Volume = target;
        if (target == 0.0f) {
            m_Playing = false;
            if (playable) {
                AudioPlayableManager::Instance().Stop(playable);
                playable->SetVolume(0.0f);
            }
            return;
        }
        if (playable) playable->SetVolume(target);
        // Update comes through here on each fade step, so this check keeps the loop from being
        // started again every time.
        if (!m_Playing) {
            AudioPlayableManager::Instance().Play(
                playable, play_flags::kPlayBeside | play_flags::kLoop, nullptr, kPlayPriority);
            m_Playing = true;
        }
        return;
    }
    m_FadeTimeLeft = seconds;
    m_FadeTarget = target;
    // Signed change per second: from 0.2 to 0.8 in 2 seconds is 0.3, and the way back is -0.3.
    m_FadeRate = (target - CurrentLevel()) / seconds;
}

void BugStampedeRumble::Update() {
    ++m_UpdateCount;
    if (!m_Active) return;
    const GameTime* clock = GameTime::GetSessionClock();
    // Without a session clock the step is 0, so neither the interval nor a fade advances.
    const float dt = clock ? float(clock->GetStep()) : 0.0f;
    m_SinceEvaluation += dt;
    if (m_SinceEvaluation > kEvaluationInterval) {
        m_SinceEvaluation = 0.0f;
        FadeVolume(SanitiseFactor(AudioRumbleVolumeFactor()), kFadeSeconds);
    }
    if (m_FadeTimeLeft > 0.0f) {
        // The step that ends the fade lands on its target: a whole frame's step past it would
        // overshoot, and a fade down would pass 0 without ever setting exactly 0, which is
        // what stops the loop.
        if (dt >= m_FadeTimeLeft) {
            m_Volume = m_FadeTarget;
            m_FadeTimeLeft = 0.0f;
        } else {
            m_Volume += dt * m_FadeRate;
            m_FadeTimeLeft -= dt;
        }
        // Zero seconds leaves the remaining time and the rate untouched, so the running fade
        // continues next frame.
        FadeVolume(m_Volume, 0.0f);
    }
    if (m_FadeTimeLeft <= 0.0f && m_FadeRate != 0.0f) {
        m_FadeRate = 0.0f;
        m_FadeTimeLeft = 0.0f;
    }
}
