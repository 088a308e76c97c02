// Shared pieces of the session tests: a stopwatch the test moves by hand, a fixture that
// makes a fresh session on it and clears every program-wide manager afterwards, and a
// recorder of the session's step trace.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AttachedSoundManager.h"
#include "audio/AudioManager.h"
#include "audio/BugStampedeRumble.h"
#include "audio/MusicManager.h"
#include "audio/SpeechQueueManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/objects/EventQueue.h"
#include "game/objects/PackageManager.h"
#include "objectives/ObjectiveManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "render/screen/TextElement.h"
#include "ui/TextBox.h"
#include "ui/hud/HUDManager.h"
#include "ui/UIManager.h"

namespace session_test {

inline long double g_Now = 0.0L;
inline long double Stopwatch() {
    return g_Now;
}

inline std::vector<std::string> g_Steps;
inline void RecordStep(const char* step) {
    g_Steps.emplace_back(step);
}

inline std::string Joined(const std::vector<std::string>& parts, const char* separator = ", ") {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

// The program-wide managers a session makes or uses, so that the next test starts without them.
inline void DestroySessionManagers() {
    EventQueue::DestroyInstance();
    TuningDataManager::DestroyInstance();
    PackageManager::DestroyInstance();
    AudioManager::DestroyInstance();
    MusicManager::DestroyInstance();
    SpeechQueueManager::DestroyInstance();
    AttachedSoundManager::DestroyInstance();
    BugStampedeRumble::DestroyInstance();
    ObjectiveManager::DestroyInstance();
    UIManager::DestroyInstance();
    HUDManager::DestroyInstance();
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Now = 100.0L;
        g_Steps.clear();
        GameTime::SetRealTimeSource(&Stopwatch);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    void TearDown() override {
        GameSession::SetStepObserver(nullptr);
        GameSession::DestroyCurrent();
        GameSession::SetHost(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        DestroySessionManagers();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    // A new current session, running.
    GameSession& Start() {
        auto* session = new GameSession;
        session->GetClock().SetPaused(false);
        return *session;
    }
    static GameSession& Session() { return *GameSession::GetCurrent(); }
    // One update of the current session, 1/60 s of real time after the last.
    static void Frame() {
        g_Now += 1.0L / 60.0L;
        Session().Update();
    }
    static void Record() {
        g_Steps.clear();
        GameSession::SetStepObserver(&RecordStep);
    }
};

}  // namespace session_test
