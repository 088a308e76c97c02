// The screens shown in and at the end of a level, on the recording device: the front end's
// fixture with a running session behind the menus, a session host that notes the pauses asked
// of it, can run the stress test and names a first player, and plain stand-ins for the screens
// these lead to that are not under test (loading, saving, options, level attack).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/PQVariable.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ui/screens/FrontEndFixture.h"

class LevelSessionHost : public GameSessionHost {
public:
    bool IsStressTest() override { return stressTest; }
    Abstract* GetFirstPlayerEntity() override { return player; }
    void SetGamePaused(GameSession& session, bool pause, bool thumbnail) override {
        pauses.push_back(std::string(pause ? "pause" : "resume") + (thumbnail ? " with picture" : ""));
        GameSessionHost::SetGamePaused(session, pause, thumbnail);
    }
    bool stressTest = false;
    Abstract* player = nullptr;
    std::vector<std::string> pauses;
};

class LevelScreensFixture : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        for (int id : {6, 27, 28, 16, 33})
            if (!UI().FindScreen(id)) UI().AddScreen(std::make_unique<UIScreen>(id));
        GameSession::SetHost(&sessionHost);
        session = new GameSession;
        session->SetLevelName("Level_Emberfall");
        session->GetClock().SetPaused(false);
        UI().mode = UIManager::kModeInGame;
        // As in the program, the interface's pause is the session's.
        host.setGamePaused = [this](bool pause, bool picture) {
            calls.push_back(std::string(pause ? "pause" : "resume") + (picture ? " with picture" : ""));
            if (GameSession* current = GameSession::GetCurrent()) sessionHost.SetGamePaused(*current, pause, picture);
        };
        SetUIHost(host);
        RegisterManager::Instance()->Reset();
    }
    void TearDown() override {
        // The extras are global objects the session's end would delete under the test.
        extras.clear();
        GameSession::DestroyCurrent();
        GameSession::SetHost(nullptr);
        RegisterManager::Instance()->SetCampaignWon(false);
        RegisterManager::Instance()->SetFailed(false);
        FrontEndFixture::TearDown();
    }
    // One of the level's names, as its file would give it.
    void SetLevelString(const char* group, const char* name, const std::string& value) {
        auto* set = session->GetVariableSet()->FindAs<PQVariableSet>(group);
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->Find(name), nullptr);
        set->Find(name)->FromString(value, true);
        session->ReadVariables();
    }
    // What the interface asked of the level loop since the last take: the level handed over and
    // the session ended.
    std::vector<std::string> TakeLevelCalls() {
        std::vector<std::string> level;
        for (const std::string& call : TakeCalls())
            if (call.rfind("level", 0) == 0 || call == "finish session") level.push_back(call);
        return level;
    }
    bool Paused() const { return session->GetClock().IsPaused(); }
    static bool GroupMuted(int kind) { return AudioManager::Instance().IsGroupMuted(kind); }
    // The frames of the interface's closing fade; true once it has closed.
    static bool FramesUntilClosed() {
        for (int i = 0; i < 40 && UI().IsVisible(); ++i) Frame(0.1f);
        return !UI().IsVisible();
    }
    // The y of each made button's text, in the order given, -1 for one not made.
    template <class S, size_t N>
    static std::vector<float> ButtonRows(const S& screen, const typename S::Button (&buttons)[N]) {
        std::vector<float> rows;
        for (const auto button : buttons) rows.push_back(screen.GetButton(button) ? screen.GetButton(button)->label.y : -1.0f);
        return rows;
    }

    LevelSessionHost sessionHost;
    GameSession* session = nullptr;
};
