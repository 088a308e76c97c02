// The session as a level object: its properties, the built-in par times and their log, the
// excluded global scripts, and the order of its construction and destruction.
#include <fstream>
#include <sstream>

#include "audio/AudioListenerDirectSound3D.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObject.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "player/AIPlayer.h"
#include "render/textures/TextureManager.h"
#include "session_support.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using session_test::g_Steps;
using session_test::Joined;
using session_test::SessionTest;

// A host that plays a named level and keeps its logs in a temporary folder.
class LevelHost : public GameSessionHost {
public:
    bool GetCurrentLevelName(std::string& name) override {
        name = m_Level;
        return !m_Level.empty();
    }
    std::string GetUserFolder() override { return m_Folder.Path(); }
    std::string ReadLog() const {
        std::ifstream in(m_Folder.Path() + "/LevelParTimes.csv");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_Level;
    TempFolder m_Folder;
};

using ScriptList = PQVariableListTemplate<PQVariableString>;

class SessionLevelTest : public SessionTest {
protected:
    static PQVariableSet& Group(GameSession& session, const char* name) {
        return *session.GetVariableSet()->FindAs<PQVariableSet>(name);
    }
};

TEST_F(SessionLevelTest, ASessionWithoutLevelFileHasTheDefaults) {
    GameSession& session = Start();
    EXPECT_EQ(session.GetCampaignParTime(), 600.0f);
    EXPECT_EQ(session.GetCampaignBestTime(), 120.0f);
    EXPECT_EQ(session.GetLevelAttackParTime(), 600.0f);
    EXPECT_EQ(session.GetLevelAttackBestTime(), 120.0f);
    EXPECT_TRUE(session.GetExcludedScripts().empty());
    for (int i = 0; i < GameSession::LEVEL_STRING_COUNT; ++i)
        EXPECT_EQ(session.GetLevelString(static_cast<GameSession::eLevelString>(i)), "");
    EXPECT_FALSE(session.IsFinished());
    EXPECT_FALSE(session.IsInterfaceOnly());
    EXPECT_EQ(session.GetDebugDisplayFlags(), 0u);
    // The variables start from the fields.
    EXPECT_EQ(Group(session, "Campaign").FindAs<PQVariableFloat>("ParTime")->Get(), 600.0f);
}

TEST_F(SessionLevelTest, ANewSessionSwitchesThePlayersTorchOn) {
    AIPlayer::ms_bTorchEnabled = false;
    Start();
    EXPECT_TRUE(AIPlayer::ms_bTorchEnabled);
    AIPlayer::ms_bTorchEnabled = false;
}

TEST_F(SessionLevelTest, ExcludedScriptsCompareWithoutRegardToCase) {
    GameSession& session = Start();
    auto* list = session.GetVariableSet()->FindAs<ScriptList>("Global_Scripts_Excluded");
    ASSERT_NE(list, nullptr);
    list->AppendFromString("Script", "Foo.instances", true);
    list->AppendFromString("Script", "foo.INSTANCES", true);
    list->AppendFromString("Script", "bar.resources", true);
    session.ReadVariables();
    EXPECT_EQ(session.GetExcludedScripts().size(), 2u);
    EXPECT_TRUE(session.IsScriptExcluded("FOO.Instances"));

    session.AddExcludedScript("Mixed.Resources");
    EXPECT_TRUE(session.IsScriptExcluded("MIXED.RESOURCES"));
    EXPECT_EQ(session.GetExcludedScripts().count("mixed.resources"), 1u);
    session.AddExcludedScript("");
    EXPECT_EQ(session.GetExcludedScripts().size(), 3u);
    session.RemoveExcludedScript("BAR.RESOURCES");
    EXPECT_FALSE(session.IsScriptExcluded("bar.resources"));

    // One "Script" element per name, in the set's order.
    session.WriteVariables();
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetElementName(0), "Script");
    EXPECT_EQ(list->GetElementText(0), "Foo.instances");
    EXPECT_EQ(list->GetElementText(1), "mixed.resources");
}

TEST_F(SessionLevelTest, PropertiesReachTheirFields) {
    GameSession& session = Start();
    Group(session, "FilesDirs").Find("LevelMovie")->FromString("movies\\intro.avi", true);
    Group(session, "Resources").Find("SuccessSpeechResourceName")->FromString("Cheer", true);
    Group(session, "Campaign").Find("ParTime")->FromString("250.5", true);
    Group(session, "LevelAttack").Find("PQBestTime")->FromString("99", true);
    session.ReadVariables();
    EXPECT_NE(session.GetLevelString(GameSession::LEVEL_MOVIE).find("intro.avi"),
              std::string::npos);
    EXPECT_EQ(session.GetLevelString(GameSession::SUCCESS_SPEECH), "Cheer");
    EXPECT_EQ(session.GetCampaignParTime(), 250.5f);
    EXPECT_EQ(session.GetLevelAttackBestTime(), 99.0f);
}

// The built-in par time replaces the file's for the levels it knows; every read of a played
// level records it in the log, which lives in the user's folder and holds each level once.
TEST_F(SessionLevelTest, BuiltInParTimesAndTheirLog) {
    LevelHost host;
    GameSession::SetHost(&host);
    struct Row {
        const char* level;
        float parTime;
        const char* line;
    };
    const Row rows[] = {
        {"Level_Bait", 1051.0f, "Level_Bait, 1051, 1\n"},
        {"Level_Test", 777.0f, "Level_Test, 777, 0\n"},
        {"level_bait", 777.0f, "level_bait, 777, 0\n"},  // the names match exactly
    };
    std::string expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        host.m_Level = row.level;
        GameSession& session = Start();
        Group(session, "LevelAttack").Find("ParTime")->FromString("777", true);
        session.ReadVariables();
        EXPECT_EQ(session.GetLevelAttackParTime(), row.parTime);
        expected += row.line;
        EXPECT_EQ(host.ReadLog(), expected);
    }
    host.m_Level.clear();
    Start().ReadVariables();  // no level played: no line
    EXPECT_EQ(host.ReadLog(), expected);

    // A log that cannot grow (a full disk, a size limit) is said, and the old one stays whole.
    host.m_Level = "Level_Grown";
    testing::internal::CaptureStderr();
    {
        const FileSizeLimit full(expected.size() + 4);
        GameSession& session = Start();
        Group(session, "LevelAttack").Find("ParTime")->FromString("777", true);
        session.ReadVariables();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("LevelParTimes.csv"), std::string::npos) << said;
    EXPECT_EQ(host.ReadLog(), expected);

    // Read again (every start reads the menus' level twice): the same lines, each once; a level
    // whose par time changed has its line replaced where it stood.
    for (const char* level : {"Level_Bait", "Level_Test", "Level_Bait"}) {
        host.m_Level = level;
        Start().ReadVariables();
    }
    EXPECT_EQ(host.ReadLog(), expected);
    host.m_Level = "Level_Test";
    GameSession& session = Start();
    Group(session, "LevelAttack").Find("ParTime")->FromString("640", true);
    session.ReadVariables();
    EXPECT_EQ(host.ReadLog(), "Level_Bait, 1051, 1\nLevel_Test, 640, 0\nlevel_bait, 777, 0\n");
}

// Construction retires the old session before anything else; destruction clears the storm,
// the rumble and the level's objects before the managers and the event queue go.
TEST_F(SessionLevelTest, ConstructionAndDestructionRunInOrder) {
    Start();
    ParticleSystemDustStorm::SetStormActive(true);
    AudioListenerDirectSound3D* oldListener = Session().GetAudioListener();
    EXPECT_EQ(AudioManager::Instance().GetListener(), oldListener);
    BugStampedeRumble::Instance();
    ObjectiveManager::Instance();
    TuningDataManager::Instance();
    Record();
    new GameSession;
    EXPECT_EQ(Joined(g_Steps),
              "retire, dust storm, stampede rumble, frustums, world objects, objects, "
              "managers, event queue, cameras, objectives, performance overlay, "
              "managers, pause, listener, level statistics, master viewport, performance overlay, "
              "current");
    EXPECT_FALSE(ParticleSystemDustStorm::IsStormActive());
    EXPECT_FALSE(ParticleSystemDustStorm::IsAtmosphereChangeAsked());
    EXPECT_EQ(ParticleSystemDustStorm::FindInstance(), nullptr) << "the end only switches the storm off";
    EXPECT_EQ(BugStampedeRumble::FindInstance(), nullptr);
    EXPECT_EQ(ObjectiveManager::FindInstance(), nullptr);
    EXPECT_EQ(SpeechQueueManager::Instance().GetClearCount(), 1u);
    EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_SESSION);

    GameSession& session = Session();
    EXPECT_TRUE(session.GetClock().IsPaused());
    EXPECT_NE(session.GetAIManager(), nullptr);
    EXPECT_NE(session.GetCollisionCellStore(), nullptr);
    ASSERT_NE(session.GetAudioListener(), nullptr);
    EXPECT_EQ(AudioManager::Instance().GetListener(), session.GetAudioListener());
    // The session asks for environmental effects, which no device offers: refused.
    EXPECT_NE(AudioManager::Instance().GetEaxLevel(), 3);
    EXPECT_EQ(session.GetListenerEntity(), nullptr);
}

TEST_F(SessionLevelTest, StepOneFrameRunsExactlyOneFrame) {
    GameSession& session = Start();
    session.GetClock().SetPaused(true);
    session.StepOneFrame();
    EXPECT_FALSE(session.GetClock().IsPaused());
    Frame();
    EXPECT_TRUE(session.GetClock().IsPaused());
    EXPECT_EQ(session.GetClock().GetFrameCount(), 1u);
    Frame();
    EXPECT_EQ(session.GetClock().GetFrameCount(), 1u);
}

TEST_F(SessionLevelTest, TheHUDFollowsOnlyAPlayerWithAnEntity) {
    class Players : public GameSessionHost {
    public:
        bool PlayerHasEntity(int number) override { return number == 2; }
    } host;
    GameSession::SetHost(&host);
    GameSession& session = Start();
    HUDManager& hud = HUDManager::Instance();
    hud.SetEnabled(true, false, 1.0f);  // as the level's start leaves it
    session.SetHUDForPlayer(false, 1);
    session.SetHUDForPlayer(false, 40);
    EXPECT_TRUE(hud.IsEnabled());
    session.SetHUDForPlayer(false, 2);
    EXPECT_FALSE(hud.IsEnabled());
}

TEST(SessionFrameRate, ClassesByThreshold) {
    const std::pair<unsigned, int> rows[] = {{0, 0},  {20, 0}, {21, 1}, {30, 1}, {31, 2},
                                             {45, 2}, {46, 3}, {60, 3}, {61, 4}, {500, 4}};
    for (auto [fps, expected] : rows) EXPECT_EQ(GameSession::FrameRateClass(fps), expected) << fps;
}

}  // namespace

// ---- Reloading in place, through the application ------------------------------------------------

// The sample level loaded as the application loads it, then reloaded in place: every object
// goes and comes back from the level's files and the application's global scripts, the
// managers are new, the texture cache purges again, and the level is left finished.
TEST(SessionReloadWiring, TheSampleLevelReloadsInPlace) {
    AppHooks hooks;
    AppGame& app = hooks.Get();
    app.ScanGlobalScripts();
    const LevelLoadResult loaded = app.LoadLevel("Level_Cinderholt");
    ASSERT_TRUE(loaded.loaded) << loaded.error;
    GameSession& session = *app.GetSession();
    ObjectRegistry& registry = ObjectRegistry::Instance();
    ASSERT_NE(registry.FindByName("Cinderholt_Gate"), nullptr);
    ASSERT_NE(registry.FindByName("Global_RallyPoint"), nullptr);
    delete registry.FindLiveAs<GameObject>(registry.FindByName("Cinderholt_Gate"));
    BugStampedeRumble::Instance();
    session.GetClock().SetPaused(false);
    ::testing::internal::CaptureStderr();

    session.ReloadLevel();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(registry.FindByName("Cinderholt_Gate"), nullptr);
    EXPECT_NE(registry.FindByName("Global_RallyPoint"), nullptr);
    EXPECT_NE(registry.FindByName("Cinderholt_Town"), nullptr);
    EXPECT_EQ(session.GetLevelName(), "Level_Cinderholt");
    EXPECT_TRUE(session.IsFinished());
    EXPECT_TRUE(session.GetClock().IsPaused());
    EXPECT_NE(session.GetRootContext(), nullptr);
    EXPECT_NE(session.GetAIManager(), nullptr);
    EXPECT_NE(session.GetLevelStats(), nullptr);
    EXPECT_NE(session.GetAudioListener(), nullptr);
    EXPECT_TRUE(TextureManager::Instance().IsPurgeUnreferenced());
    EXPECT_EQ(registry.GetPhase(), PHASE_RUNNING);

    // The level's other tear-down steps, one by one.
    DeleteStampedeRumble();
    EXPECT_EQ(BugStampedeRumble::FindInstance(), nullptr);
    EventQueue::Instance();
    DeleteEventQueue();
    EXPECT_EQ(EventQueue::FindInstance(), nullptr);
    SetTexturePurge(false);
    EXPECT_FALSE(TextureManager::Instance().IsPurgeUnreferenced());
    SetTexturePurge(true);
    TextureManager::DestroyInstance();
}
