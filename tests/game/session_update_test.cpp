// One frame of the session's update: the order of its calls, what still runs while paused,
// where the finished flag stops it, the quick-save requests and the stress test.
#include "audio/APPooledStreamingManager.h"
#include "audio/AudioHost.h"
#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioTweaks.h"
#include "audio/TweakerManager.h"
#include "audio/Tweakers.h"
#include "render/screen/OverlayText.h"
#include "ai/RegisterManager.h"
#include "core/GameMode.h"
#include "objectives/Objective.h"
#include "platform/math/Math.h"
#include "session_support.h"
#include "tests/ui/UITestSupport.h"
#include "world/WorldObject.h"

namespace {

using session_test::g_Steps;
using session_test::Joined;
using session_test::RecordStep;
using session_test::SessionTest;

// A host with devices, players and a stress-test switch, logging what the session asks.
class RecordingHost : public GameSessionHost {
public:
    bool AreInputDevicesAcquired() override { return m_Devices; }
    void ReadInputDevices() override { RecordStep("host: read devices"); }
    void HandleQuickSaveKeys(GameSession& session) override {
        if (m_RequestSave) session.RequestQuickSave();
        m_RequestSave = false;
    }
    void UpdateConsole() override { RecordStep("host: console"); }
    void UpdatePlayers() override { RecordStep("host: players"); }
    bool IsFreeCameraMode() override { return m_FreeCamera; }
    bool IsStressTest() override { return m_StressTest; }
    void SetGamePaused(GameSession& session, bool pause, bool thumbnail) override {
        RecordStep(pause ? (thumbnail ? "host: pause for thumbnail" : "host: pause")
                         : "host: resume");
        GameSessionHost::SetGamePaused(session, pause, thumbnail);
    }
    int SaveQuick() override {
        RecordStep(AudioManager::Instance().IsGroupMuted(AudioManager::kGroupMusic) ? "host: save, muted"
                                                           : "host: save, loud");
        m_ClockAtSave = GameSession::GetCurrent()->GetClock().GetFrameCount();
        return 1;  // not written
    }
    bool LoadLatestSave() override {
        RecordStep("host: load");
        return false;
    }

    bool m_Devices = true;
    bool m_FreeCamera = false;
    bool m_StressTest = false;
    bool m_RequestSave = false;
    uint64_t m_ClockAtSave = 0;
};

class SessionUpdateTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        GameSession::SetHost(&m_Host);
        Start();
    }
    void TearDown() override {
        SetGameMode(GAMEMODE_CAMPAIGN);
        SessionTest::TearDown();
    }
    RecordingHost m_Host;
};

TEST_F(SessionUpdateTest, ARunningFrameCallsEveryServiceInOrder) {
    auto* entity = new WorldObject;
    entity->SetWorldMatrix(MatrixTranslation(1, 2, 3));
    Session().SetListenerEntity(entity);
    const unsigned commits = APPooledStreamingManager::Instance().GetCommitCount();
    Record();
    Frame();
    EXPECT_EQ(Joined(g_Steps),
              "clock, input devices, host: read devices, quick-save keys, console, "
              "host: console, performance overlay, listener placement, audio, music, speech, "
              "objectives, events, processables, renderer, rag-dolls, post-animation updaters, players, host: players, "
              "attached sounds, stampede rumble, "
              "listener commit");
    // Placed at the entity, then committed with the tweaks' factors.
    const AudioListenerDirectSound3D& listener = *Session().GetAudioListener();
    EXPECT_EQ(listener.GetPosition(), (Vec3{1, 2, 3}));
    Vec3 front, top;
    listener.GetOrientation(front, top);
    EXPECT_EQ(front, (Vec3{0, 0, 1}));
    EXPECT_EQ(top, (Vec3{0, 1, 0}));
    EXPECT_EQ(listener.GetRolloffFactor(), 1.0f);
    EXPECT_EQ(APPooledStreamingManager::Instance().GetCommitCount(), commits + 1);
    EXPECT_EQ(ObjectiveManager::Instance().GetProcessCount(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(ObjectiveManager::Instance().GetProcessedTime()),
                    static_cast<float>(Session().GetClock().GetStep()));

    // A listener entity that went is no longer followed.
    delete entity;
    Record();
    Frame();
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "listener placement"), 0);
}

// The start of play hands the level's tweaks to the listener and commits them, before any frame.
TEST_F(SessionUpdateTest, StartOfPlayAppliesTheAudioTweaks) {
    auto* tweaks = new AudioTweaks;
    tweaks->SetRolloff(0.5f);
    tweaks->SetDistanceFactor(2.0f);
    const unsigned commits = APPooledStreamingManager::Instance().GetCommitCount();
    Session().CreateRootContext(true);
    Session().StartLevel();
    const AudioListenerDirectSound3D& listener = *Session().GetAudioListener();
    EXPECT_EQ(listener.GetRolloffFactor(), 0.5f);
    EXPECT_EQ(listener.GetDistanceFactor(), 2.0f);
    EXPECT_EQ(APPooledStreamingManager::Instance().GetCommitCount(), commits + 1);
    delete tweaks;
}

// The start of play, at game time 0, orders the level's objectives and triggers the first.
TEST_F(SessionUpdateTest, StartOfPlayTriggersTheFirstObjective) {
    auto* later = new Objective;
    later->SetNumber(2);
    auto* first = new Objective;
    first->SetNumber(1);
    Session().CreateRootContext(true);
    Session().StartLevel();
    ObjectiveManager& objectives = ObjectiveManager::Instance();
    EXPECT_EQ(objectives.GetCurrentObjective(), first);
    // Without Preamble actions the trigger has already entered Main and announced it.
    EXPECT_EQ(first->GetState(), ObjectiveState_Main::Instance());
    EXPECT_EQ(later->GetState(), ObjectiveState_Preamble::Instance());
    EXPECT_EQ(objectives.GetAnnouncementCount(), 1u);
    delete first;
    delete later;
}

TEST_F(SessionUpdateTest, APausedFrameRunsOnlyThePartsThatDoNotAdvance) {
    Session().GetClock().SetPaused(true);
    Record();
    Frame();
    EXPECT_EQ(Joined(g_Steps),
              "input devices, host: read devices, quick-save keys, console, host: console, "
              "performance overlay, audio, music, listener commit");
    EXPECT_EQ(ObjectiveManager::FindInstance(), nullptr);
    EXPECT_EQ(APPooledStreamingManager::Instance().GetUpdateCount(), 1u);
}

// Nothing in the game drives the audio tweakers: with their setting on, the keys pressed and the
// sound device up, a session's frames show none of them.
TEST_F(SessionUpdateTest, TheAudioTweakersStayHiddenInPlayWhateverTheSetting) {
    AudioHost host;
    host.tweakerMenus = [] { return 1; };
    host.keyPressed = [](int) { return true; };
    SetAudioHost(host);
    TweakerManager& tweakers = TweakerManager::Instance();
    ASSERT_EQ(tweakers.GetTweakerCount(), 2u);  // set up with the session's listener
    for (int frame = 0; frame < 3; ++frame) Frame();
    for (size_t i = 0; i < tweakers.GetTweakerCount(); ++i) {
        ASSERT_NE(tweakers.GetTweaker(i)->GetOverlay(), nullptr);
        EXPECT_FALSE(tweakers.GetTweaker(i)->GetOverlay()->visible);
    }
    EXPECT_FALSE(tweakers.IsShown());
    SetAudioHost(AudioHost());
}

TEST_F(SessionUpdateTest, WithoutDevicesOrInFreeCameraThePlayersWait) {
    m_Host.m_Devices = false;
    Record();
    Frame();
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "players"), 0);
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "input devices"), 0);
    m_Host.m_Devices = true;
    m_Host.m_FreeCamera = true;
    Record();
    Frame();
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "players"), 0);
}

// In multiplayer the statistics are reset at the end of every frame, paused or not.
TEST_F(SessionUpdateTest, MultiplayerFramesResetTheStatistics) {
    SetGameMode(GAMEMODE_MULTIPLAYER);
    RegisterManager::Instance()->SetFailed(true);
    Session().GetClock().SetPaused(true);
    Record();
    Frame();
    EXPECT_EQ(g_Steps.back(), "statistics reset");
    EXPECT_EQ(g_Steps[g_Steps.size() - 2], "listener commit");
    EXPECT_EQ(RegisterManager::Instance()->GetTotalKills(), 0u);
}

TEST_F(SessionUpdateTest, TheFinishedFlagStopsAfterTheConsole) {
    Session().SetFinished(true);
    Record();
    Frame();
    EXPECT_EQ(Joined(g_Steps),
              "clock, input devices, host: read devices, quick-save keys, console, host: console");
}

// The key seen in frame n saves at the start of frame n + 1, after that frame's clock step,
// with the sound muted and the clock paused around it.
TEST_F(SessionUpdateTest, AQuickSaveHappensAtTheStartOfTheNextFrame) {
    m_Host.m_RequestSave = true;
    Frame();
    EXPECT_TRUE(Session().IsQuickSaveRequested());
    Record();
    Frame();
    EXPECT_EQ(Joined(std::vector<std::string>(g_Steps.begin(), g_Steps.begin() + 6)),
              "clock, quick save, host: pause for thumbnail, host: save, muted, "
              "host: resume, input devices");
    EXPECT_EQ(m_Host.m_ClockAtSave, 2u);
    EXPECT_FALSE(Session().IsQuickSaveRequested());
    EXPECT_EQ(AudioManager::Instance().GetGroupMutes(), 0u);
    EXPECT_FALSE(Session().GetClock().IsPaused());

    Session().RequestQuickLoad();
    Record();
    Frame();
    EXPECT_EQ(Joined(std::vector<std::string>(g_Steps.begin(), g_Steps.begin() + 3)),
              "clock, quick load, host: load");
    EXPECT_EQ(Session().GetClock().GetFrameCount(), 4u);  // one more step after the load
    EXPECT_EQ(HUDManager::Instance().GetEffectUpdateCount(), 1u);
}

// The countdown counts only running frames without a screen, over the whole program.
TEST_F(SessionUpdateTest, TheStressTestEndsAMissionEvery1000Frames) {
    m_Host.m_StressTest = true;
    UIManager& ui = UIManager::Instance();
    ui.AddScreen(std::make_unique<UIScreen>(UIManager::kMissionEndScreen));
    RegisterManager& statistics = *RegisterManager::Instance();
    statistics.SetFailed(true);
    int frame = 0;
    for (; frame < 999; ++frame) Frame();
    Session().GetClock().SetPaused(true);
    Frame();  // paused: does not count
    Session().GetClock().SetPaused(false);
    EXPECT_FALSE(statistics.GetCampaignWon());
    Frame();
    EXPECT_TRUE(statistics.GetCampaignWon());
    EXPECT_FALSE(statistics.GetFailed());
    EXPECT_EQ(ui.GetCurrentScreenId(), UIManager::kMissionEndScreen);
    ui.Update(0.0f);
    EXPECT_TRUE(ui.IsVisible());
    for (int i = 0; i < 10; ++i) Frame();  // the screen shows: no count
    uitest::CloseInterface();
    statistics.SetCampaignWon(false);
    for (int i = 0; i < 999; ++i) Frame();
    EXPECT_FALSE(statistics.GetCampaignWon());
    Frame();
    EXPECT_TRUE(statistics.GetCampaignWon());
}

}  // namespace
