// The session's saved state: a save, changes to the world and a quick load give back the saved
// world; the registry phases, the storage classes, the "DELETEME" package, a state file that
// does not check out, the start of a level from a save, and the quick-save keys.
#include <map>

#include <functional>

#include "app/input/DirectInput.h"
#include "audio/MusicManager.h"
#include "core/ByteOrder.h"
#include "game/QuickSaveData.h"
#include "game/objects/Event.h"
#include "game/objects/Package.h"
#include "packages/CompressedScript.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/input/HeadlessInput.h"
#include "player/AIPlayer.h"
#include "render/device/RenderDevice.h"
#include "render/scene/Viewport.h"
#include "save_support.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/ui/UITestSupport.h"
#include "world/WorldObjectContext.h"
#include "ui/hud/ObjectiveMarker.h"

// ---- Object kinds with run-time members -------------------------------------------------------

namespace {

// The registry phase each kind saw in its saved-state calls, in order.
std::vector<std::string> g_PhaseLog;
void LogPhase(const std::string& what) {
    g_PhaseLog.push_back(what + " " + std::to_string(ObjectRegistry::Instance().GetPhase()));
}

int Phase() {
    return ObjectRegistry::Instance().GetPhase();
}

bool InStatePhase() {
    return Phase() == PHASE_QUICKSAVE_WRITE || Phase() == PHASE_QUICKSAVE_READ;
}

}  // namespace

// A level object of storage class 2 with two run-time members in its saved group.
class SavedCrate : public GameObject {
    PQ_DECLARE_CLASS(SavedCrate)
public:
    SavedCrate() = default;
    ~SavedCrate() override { LogPhase("crate gone"); }
    void DeclareVariables() override {
        GameObject::DeclareVariables();
        auto* group = new PQVariableSet("QUICKSAVE_SavedCrate");
        group->Add(new PQVariableFloat("m_Health"));
        group->Add(new PQVariableInt("m_Rounds"));
        GetVariableSet()->Add(group);
    }
    void WriteVariables() override {
        GameObject::WriteVariables();
        if (Phase() != PHASE_QUICKSAVE_WRITE) return;
        LogPhase("crate write");
        auto* group = GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_SavedCrate");
        group->FindAs<PQVariableFloat>("m_Health")->SetValue(health);
        group->FindAs<PQVariableInt>("m_Rounds")->SetValue(rounds);
    }
    void ReadVariables() override {
        GameObject::ReadVariables();
        if (Phase() != PHASE_QUICKSAVE_READ) return;
        LogPhase("crate read");
        auto* group = GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_SavedCrate");
        health = group->FindAs<PQVariableFloat>("m_Health")->Get();
        rounds = group->FindAs<PQVariableInt>("m_Rounds")->Get();
    }
    float health = 1.0f;
    int32_t rounds = 0;
};
PQ_REGISTER_BUILDER(SavedCrate);

// A world object of storage class 2 that keeps its place: read back, it joins the root context.
class SavedBeacon : public WorldObject {
    PQ_DECLARE_CLASS(SavedBeacon)
public:
    SavedBeacon() = default;
    void DeclareVariables() override {
        WorldObject::DeclareVariables();
        GetVariableSet()->Add(new PQVariableFloat("m_Height"));
    }
    void WriteVariables() override {
        WorldObject::WriteVariables();
        if (InStatePhase()) GetVariableSet()->FindAs<PQVariableFloat>("m_Height")->SetValue(height);
    }
    void ReadVariables() override {
        WorldObject::ReadVariables();
        if (Phase() != PHASE_QUICKSAVE_READ) return;
        height = GetVariableSet()->FindAs<PQVariableFloat>("m_Height")->Get();
        if (!GetContext()) AddToContext(GameSession::GetCurrent()->GetRootContext());
    }
    void BuildCollidables() override { ++collidableBuilds; }
    void StartInPlay() override { ++startPlays; }
    float height = 0.0f;
    int collidableBuilds = 0;
    int startPlays = 0;
};
PQ_REGISTER_BUILDER(SavedBeacon);

// An object of any storage class that counts its reads and writes.
class SavedProbe : public WorldObject {
    PQ_DECLARE_CLASS(SavedProbe)
public:
    SavedProbe() = default;
    void ReadVariables() override {
        WorldObject::ReadVariables();
        if (InStatePhase()) ++reads;
    }
    void WriteVariables() override {
        WorldObject::WriteVariables();
        if (InStatePhase()) ++writes;
    }
    void BuildCollidables() override { ++collidableBuilds; }
    void StartInPlay() override { ++startPlays; }
    int reads = 0;
    int writes = 0;
    int collidableBuilds = 0;
    int startPlays = 0;
};
PQ_REGISTER_BUILDER(SavedProbe);

// A storage-class-2 object whose destructor takes another listed object with it.
class SavedOwner : public GameObject {
    PQ_DECLARE_CLASS(SavedOwner)
public:
    SavedOwner() = default;
    ~SavedOwner() override {
        if (part != this) delete ObjectRegistry::Instance().FindLive(part);
    }
    void DeclareVariables() override {
        GameObject::DeclareVariables();
        GetVariableSet()->Add(new PQVariableString("m_PartName"));
    }
    void WriteVariables() override {
        GameObject::WriteVariables();
        if (Abstract* live = ObjectRegistry::Instance().FindLive(part))
            GetVariableSet()->FindAs<PQVariableString>("m_PartName")->SetValue(live->GetName());
    }
    void ReadVariables() override {
        GameObject::ReadVariables();
        const std::string name = GetVariableSet()->FindAs<PQVariableString>("m_PartName")->Get();
        part = ObjectRegistry::Instance().FindByName(name);
    }
    Abstract* part = nullptr;
};
PQ_REGISTER_BUILDER(SavedOwner);

// A pending timed event: a real kind of saved object, rescheduled when it is read.
class SavedAlarm : public Event {
    PQ_DECLARE_CLASS(SavedAlarm)
public:
    SavedAlarm() = default;
    void Execute() override {}
};
PQ_REGISTER_BUILDER(SavedAlarm);

namespace {

using save_test::SaveTest;
namespace fs = std::filesystem;

template <class T>
T* Named(const std::string& name) {
    return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
}

template <class T>
T* Make(const std::string& name, int32_t storageClass = GameObject::STORAGE_INSTANCE) {
    auto* object = new T;
    object->SetName(name);
    object->SetStorageClass(storageClass);
    return object;
}

// Every listed object of a kind, by name, with the values that matter.
std::map<std::string, std::pair<float, int>> Crates() {
    std::map<std::string, std::pair<float, int>> crates;
    for (GameObject* object : GameSession::GetCurrent()->GetObjectList())
        if (auto* crate = dynamic_cast<SavedCrate*>(object))
            crates[crate->GetName()] = {crate->health, crate->rounds};
    return crates;
}

class SessionSaveTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        g_PhaseLog.clear();
        Session().CreateRootContext();
        m_State = m_Saves + "/State";
    }
    void TearDown() override {
        AIPlayer::ms_bTorchEnabled = false;
        SaveTest::TearDown();
    }
    // Runs the clock to that many frames of 1/60 s.
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            session_test::g_Now += 1.0L / 60.0L;
            Session().GetClock().Advance();
        }
    }
    std::string m_State;
};

TEST_F(SessionSaveTest, AQuickLoadGivesBackTheSavedWorld) {
    auto* first = Make<SavedCrate>("Crate_First");
    first->health = 0.5f;
    first->rounds = 12;
    Make<SavedCrate>("Crate_Second")->rounds = 3;
    auto* beacon = Make<SavedBeacon>("Beacon_North");
    beacon->height = 42.5f;
    beacon->AddToContext(Session().GetRootContext());
    Make<SavedAlarm>("Alarm_Siren")->Schedule(75.0);
    auto* kept = Make<SavedProbe>("Probe_Kept", GameObject::STORAGE_STATIC_KEPT);
    auto* track = Make<ResourceSound>("Music_Ridge", GameObject::STORAGE_STATIC_KEPT);
    auto* camera = Make<SavedProbe>("Camera_Cutscene", GameObject::STORAGE_STATIC_KEPT);
    // The count lives for the whole program: earlier tests may have left some behind.
    const uint32_t destroyedBefore = RegisterManager::Instance()->GetNumDestroyedObjects();
    for (int i = 0; i < 5; ++i) RegisterManager::Instance()->AddDestroyedObject();
    RunFrames(90);
    const float savedTime = static_cast<float>(Session().GetClock().GetGameTime());
    AIPlayer::ms_bTorchEnabled = true;
    MusicManager::Instance().PlayTrack(MusicTrack(track, true));
    Session().SetMasterViewportOwner(camera);
    const auto savedCrates = Crates();
    HUDManager::Instance().SetProgressState(HUD_PROGRESS_PAUSED);
    HUDManager::Instance().ShowObjectiveTimer(true);
    ASSERT_TRUE(Session().SaveState(m_State));
    // Only the session data of the save ever lives, and only while it is written.
    EXPECT_EQ(QuickSaveData::FindInstance(), nullptr);

    // The world moves on.
    first->health = 0.1f;
    delete Named<SavedCrate>("Crate_Second");
    Make<SavedCrate>("Crate_Late")->rounds = 99;
    beacon->height = -1.0f;
    delete Named<SavedAlarm>("Alarm_Siren");
    for (int i = 0; i < 3; ++i) RegisterManager::Instance()->AddDestroyedObject();
    RunFrames(200);
    AIPlayer::ms_bTorchEnabled = false;
    MusicManager::Instance().PlayTrack(MusicTrack());
    Session().GetMasterViewport()->SetOwner(nullptr);
    HUDManager::Instance().SetEnabled(true, false, 1.0f);
    HUDManager::Instance().SetProgressState(HUD_PROGRESS_OFF);
    HUDManager::Instance().ShowObjectiveTimer(false);
    const unsigned speechClears = SpeechQueueManager::Instance().GetClearCount();
    AttachedSoundManager::Instance();

    ASSERT_TRUE(Session().ReadStateFile(m_State));
    EXPECT_EQ(Crates(), savedCrates);
    auto* restored = Named<SavedBeacon>("Beacon_North");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->height, 42.5f);
    EXPECT_EQ(restored->GetContext(), Session().GetRootContext());
    EXPECT_EQ(restored->collidableBuilds, 1);
    EXPECT_EQ(restored->startPlays, 0);
    auto* alarm = Named<SavedAlarm>("Alarm_Siren");
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->IsWaiting());
    EXPECT_EQ(alarm->GetFireTime(), 75.0);
    // The storage-class-0 objects are the same objects, untouched.
    EXPECT_EQ(Named<SavedProbe>("Probe_Kept"), kept);
    EXPECT_EQ(kept->reads, 0);
    // The session-wide values.
    EXPECT_EQ(Session().GetClock().GetGameTime(), static_cast<double>(savedTime));
    EXPECT_FALSE(Session().GetClock().IsPaused());
    EXPECT_EQ(RegisterManager::Instance()->GetNumDestroyedObjects(), destroyedBefore + 5u);
    EXPECT_TRUE(AIPlayer::ms_bTorchEnabled);
    EXPECT_EQ(MusicManager::Instance().GetTrack(), track);
    EXPECT_TRUE(MusicManager::Instance().IsTrackLooping());
    EXPECT_EQ(MusicManager::Instance().GetStoredTrack().track.Get(), track);
    EXPECT_TRUE(MusicManager::Instance().GetStoredTrack().loop);
    EXPECT_EQ(Session().GetMasterViewportOwner(), camera);
    EXPECT_TRUE(Session().GetMasterViewport()->IsActive());
    EXPECT_FALSE(HUDManager::Instance().IsEnabled());
    EXPECT_EQ(HUDManager::Instance().GetProgressState(), HUD_PROGRESS_PAUSED);
    EXPECT_TRUE(HUDManager::Instance().IsObjectiveTimerShown());
    EXPECT_EQ(SpeechQueueManager::Instance().GetClearCount(), speechClears + 1);
    EXPECT_EQ(AttachedSoundManager::FindInstance(), nullptr);
    EXPECT_EQ(QuickSaveData::FindInstance(), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_RUNNING);
}

TEST_F(SessionSaveTest, TheStateFileHoldsOnlyStorageClassTwoAndOneSessionDataCompressed) {
    Make<SavedCrate>("Crate_In");
    Make<SavedProbe>("Probe_Zero", GameObject::STORAGE_STATIC_KEPT);
    Make<SavedProbe>("Probe_One", GameObject::STORAGE_STATIC_REREAD);
    Make<SavedProbe>("Probe_Three", GameObject::STORAGE_TRANSIENT);
    ASSERT_TRUE(Session().SaveState(m_State));

    std::ifstream in(m_State, std::ios::binary);
    uint8_t header[CompressedScriptFormat::kHeaderSize] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(GetLE32(header), CompressedScriptFormat::kVersion);
    EXPECT_EQ(GetLE32(header + 4), CompressedScriptFormat::kMagic);
    const std::string text = m_State + ".txt";
    ASSERT_TRUE(DecompressScriptFile(m_State, text));
    std::ifstream plain(text);
    const std::string content((std::istreambuf_iterator<char>(plain)), {});
    EXPECT_NE(content.find("Crate_In"), std::string::npos);
    for (const char* absent : {"Probe_Zero", "Probe_One", "Probe_Three"})
        EXPECT_EQ(content.find(absent), std::string::npos) << absent;
    size_t sessionData = 0;
    for (size_t at = content.find("class_QuickSaveData:"); at != std::string::npos;
         at = content.find("class_QuickSaveData:", at + 1))
        ++sessionData;
    EXPECT_EQ(sessionData, 1u);
    for (const char* group : {"GameTime", "MasterViewportOwner", "ms_bTorchEnabled",
                              "CurrentlyPlayingMusic", "CurrentlyPlayingMusicLooped",
                              "\tObjectiveManager:", "RegisterManager", "QUICKSAVE_HUDManager"})
        EXPECT_NE(content.find(group), std::string::npos) << group;
    // The objective manager's older group is read from older saves, never written.
    EXPECT_EQ(content.find("QUICKSAVE_ObjectiveManager"), std::string::npos);
}

TEST_F(SessionSaveTest, TheRegistryPhasesOfASaveAndAQuickLoad) {
    Make<SavedCrate>("Crate_Phase");
    ASSERT_TRUE(Session().SaveState(m_State));
    EXPECT_EQ(Phase(), PHASE_RUNNING);
    ASSERT_TRUE(Session().ReadStateFile(m_State));
    EXPECT_EQ(Phase(), PHASE_RUNNING);
    // Written in 4; destroyed in 4, read back in 5.
    EXPECT_EQ(session_test::Joined(g_PhaseLog), "crate write 4, crate gone 4, crate read 5");
}

TEST_F(SessionSaveTest, StorageClassesDecideWhatAQuickLoadDoes) {
    auto* zero = Make<SavedProbe>("Probe_Zero", GameObject::STORAGE_STATIC_KEPT);
    auto* one = Make<SavedProbe>("Probe_One", GameObject::STORAGE_STATIC_REREAD);
    Make<SavedProbe>("Probe_Three", GameObject::STORAGE_TRANSIENT);
    auto* global = Make<SavedProbe>("Probe_Global", GameObject::STORAGE_STATIC_REREAD);
    global->SetPackageByName("global_weapons");
    for (SavedProbe* probe : {zero, one, global}) probe->AddToContext(Session().GetRootContext());
    ASSERT_TRUE(Session().SaveState(m_State));
    HUDManager::Instance().CreateMarkers();
    const int marker = HUDManager::Instance().AddMarker(Vec3{1, 2, 3}, Vec3{});
    ASSERT_EQ(marker, 0);
    ASSERT_TRUE(Session().ReadStateFile(m_State));

    EXPECT_EQ(Named<SavedProbe>("Probe_Three"), nullptr);  // gone and not brought back
    ASSERT_EQ(Named<SavedProbe>("Probe_Zero"), zero);
    ASSERT_EQ(Named<SavedProbe>("Probe_One"), one);
    EXPECT_EQ(zero->reads, 0);
    EXPECT_EQ(one->writes, 1);  // its values taken before the level is cleared...
    EXPECT_EQ(one->reads, 1);   // ...and read back after
    EXPECT_EQ(global->reads, 0);  // global packages are not read
    // Only storage-class-2 world objects rebuild their shapes in a quick load.
    EXPECT_EQ(zero->collidableBuilds + one->collidableBuilds, 0);
    EXPECT_EQ(zero->startPlays + one->startPlays, 0);
    EXPECT_EQ(ObjectiveManager::Instance().GetClearCount(), 1u);
    EXPECT_EQ(ObjectiveManager::Instance().GetUsedAndCollectedClearCount(), 1u);
    // Every marker is freed.
    EXPECT_TRUE(HUDManager::Instance().GetMarker(marker)->free);
}

TEST_F(SessionSaveTest, ADestructorThatDeletesAnotherListedObjectIsSafe) {
    auto* owner = Make<SavedOwner>("Owner_Turret");
    owner->part = Make<SavedCrate>("Crate_Barrel");
    ASSERT_TRUE(Session().SaveState(m_State));
    // The owner is listed first and takes its part with it while the level is cleared.
    ASSERT_TRUE(Session().ReadStateFile(m_State));
    auto* back = Named<SavedOwner>("Owner_Turret");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->part, Named<SavedCrate>("Crate_Barrel"));
    EXPECT_NE(back->part, nullptr);
}

TEST_F(SessionSaveTest, TheDeletePackageIsClearedAfterTheLoad) {
    Package* doomed = PackageManager::Instance().GetPackage(PackageManager::kDeleteName);
    // A part thrown away before the save travels in the file and is destroyed again.
    auto* arm = Make<SavedCrate>("DELETEME_Arm_0001");
    arm->SetPackage(doomed);
    Make<SavedCrate>("Crate_Whole");
    ASSERT_TRUE(Session().SaveState(m_State));
    // An object placed in the package after the save goes too.
    auto* scrap = Make<SavedProbe>("Probe_Scrap", GameObject::STORAGE_STATIC_KEPT);
    scrap->SetPackage(doomed);
    ASSERT_TRUE(Session().ReadStateFile(m_State));
    EXPECT_EQ(Named<SavedCrate>("DELETEME_Arm_0001"), nullptr);
    EXPECT_EQ(Named<SavedProbe>("Probe_Scrap"), nullptr);
    EXPECT_NE(Named<SavedCrate>("Crate_Whole"), nullptr);
}

TEST_F(SessionSaveTest, AStateFileThatDoesNotCheckOutLeavesTheSessionUntouched) {
    auto* crate = Make<SavedCrate>("Crate_Stays");
    crate->rounds = 8;
    Make<SavedProbe>("Probe_Three", GameObject::STORAGE_TRANSIENT);
    AttachedSoundManager::Instance();
    ASSERT_TRUE(Session().SaveState(m_State));
    std::string good;
    {
        std::ifstream in(m_State, std::ios::binary);
        good.assign((std::istreambuf_iterator<char>(in)), {});
    }
    std::string flipped = good;
    flipped[good.size() - 3] ^= 0x55;
    const std::string cases[] = {"", "short", good.substr(0, 20), good.substr(0, good.size() - 1),
                                 flipped};
    for (const std::string& bytes : cases) {
        std::ofstream(m_State, std::ios::binary | std::ios::trunc) << bytes;
        const unsigned speechClears = SpeechQueueManager::Instance().GetClearCount();
        EXPECT_FALSE(Session().ReadStateFile(m_State)) << bytes.size();
        EXPECT_EQ(Named<SavedCrate>("Crate_Stays"), crate);
        EXPECT_EQ(crate->rounds, 8);
        EXPECT_NE(Named<SavedProbe>("Probe_Three"), nullptr);
        EXPECT_NE(AttachedSoundManager::FindInstance(), nullptr);
        EXPECT_EQ(SpeechQueueManager::Instance().GetClearCount(), speechClears);
        EXPECT_EQ(Phase(), PHASE_RUNNING);
        EXPECT_TRUE(g_PhaseLog.size() == 1u);  // only the save's write
    }
    EXPECT_FALSE(Session().ReadStateFile(m_Saves + "/Missing"));
}

TEST_F(SessionSaveTest, AStateFileCannotReplaceTheSessionItIsReadInto) {
    const std::string text = m_Saves + "/Hostile.txt";
    std::ofstream(text, std::ios::binary)
        << "class_QuickSaveData:\n{\n\t__GUID: { \"Odd\" }\n\tGameTime: { \"nan\" }\n}\n"
           "class_GameSession:\n{\n\t__GUID: { \"Intruder\" }\n}\n";
    ASSERT_TRUE(CompressScriptFile(text, m_State));
    GameSession* before = &Session();
    EXPECT_FALSE(before->ReadStateFile(m_State));
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
    EXPECT_EQ(Phase(), PHASE_RUNNING);
}

TEST_F(SessionSaveTest, AStateThatCannotBeWrittenIsNotReportedAsWritten) {
    Make<SavedCrate>("Crate_Any");
    fs::create_directories(m_State);  // a folder where the file should go
    EXPECT_FALSE(Session().SaveState(m_State));
    EXPECT_FALSE(Session().SaveState(m_Saves + "/NoSuchFolder/State"));
    EXPECT_FALSE(fs::exists(m_Saves + "/NoSuchFolder/State"));
    EXPECT_EQ(Phase(), PHASE_RUNNING);
    EXPECT_EQ(QuickSaveData::FindInstance(), nullptr);
}

TEST_F(SessionSaveTest, StartingALevelFromASaveReadsEveryObjectAndStartsPlay) {
    Make<SavedBeacon>("Beacon_Saved");
    ASSERT_TRUE(Session().SaveState(m_State));
    delete Named<SavedBeacon>("Beacon_Saved");
    // The level as loaded without its instances: a static object in the world.
    auto* statue = Make<SavedProbe>("Probe_Statue", GameObject::STORAGE_STATIC_KEPT);
    statue->AddToContext(Session().GetRootContext());

    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    ASSERT_TRUE(Session().LoadState(m_State));
    EXPECT_EQ(Phase(), PHASE_RUNNING);
    EXPECT_EQ(Named<SavedProbe>("Probe_Statue"), statue);
    EXPECT_EQ(statue->reads, 1);  // storage class 0 is read when the level starts
    EXPECT_EQ(statue->collidableBuilds, 1);
    EXPECT_EQ(statue->startPlays, 1);
    auto* beacon = Named<SavedBeacon>("Beacon_Saved");
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(beacon->collidableBuilds, 1);
    EXPECT_EQ(beacon->startPlays, 0);  // saved objects are already playing
    EXPECT_EQ(ObjectiveManager::Instance().GetClearCount(), 0u);
}

TEST_F(SessionSaveTest, WithoutAViewportOwnerThePlayersViewStays) {
    HUDManager::Instance().SetEnabled(true, false, 1.0f);
    ASSERT_TRUE(Session().SaveState(m_State));
    ASSERT_TRUE(Session().ReadStateFile(m_State));
    EXPECT_EQ(Session().GetMasterViewportOwner(), nullptr);
    EXPECT_FALSE(Session().GetMasterViewport()->IsActive());
    EXPECT_TRUE(HUDManager::Instance().IsEnabled());
    EXPECT_EQ(MusicManager::Instance().GetTrack(), nullptr);
}

TEST_F(SessionSaveTest, AQuickSaveAndAQuickLoadRunThroughTheFrame) {
    // A headless render device gives the frame the thumbnail is taken from.
    gfx::SetSystemFactory(nullptr);
    ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
    RenderDevice::Instance().CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x77));
    ASSERT_NE(RenderDevice::Instance().GetDevice(), nullptr);

    auto* crate = Make<SavedCrate>("Crate_Frame");
    crate->rounds = 4;
    Session().RequestQuickSave();
    Frame();
    const std::string file = "[Fenmoor Ridge] 07_05_03 09_04_2026";
    EXPECT_TRUE(Exists(file + ".SAV"));
    EXPECT_TRUE(Exists(file));
    ASSERT_TRUE(Exists(file + ".DDS"));
    EXPECT_EQ(fs::file_size(m_Saves + "/" + file + ".DDS"), 128u + 512u * 256u * 4u);
    // The picture source is gone again once the game resumed.
    EXPECT_FALSE(Exists(SaveGameManager::kThumbnailSource));
    EXPECT_FALSE(Session().GetClock().IsPaused());

    Named<SavedCrate>("Crate_Frame")->rounds = 40;
    Session().RequestQuickLoad();
    Frame();
    EXPECT_EQ(Named<SavedCrate>("Crate_Frame")->rounds, 4);
    EXPECT_FALSE(Session().IsQuickLoadRequested());
    RenderDevice::DestroyInstance();
}

TEST_F(SessionSaveTest, AQuickLoadWithoutASaveChangesNothingButOneClockStep) {
    auto* crate = Make<SavedCrate>("Crate_Alone");
    crate->rounds = 6;
    const uint64_t frames = Session().GetClock().GetFrameCount();
    Session().RequestQuickLoad();
    Frame();
    EXPECT_EQ(Named<SavedCrate>("Crate_Alone"), crate);
    EXPECT_EQ(crate->rounds, 6);
    EXPECT_TRUE(g_PhaseLog.empty());
    // The frame's own step and the one the quick load takes.
    EXPECT_EQ(Session().GetClock().GetFrameCount(), frames + 2);
    EXPECT_FALSE(Session().IsQuickLoadRequested());
}

// Each quick save and quick load says what became of it in one line, as a load from the menus
// does: the name written or restored, or why nothing was.
TEST_F(SessionSaveTest, EachQuickSaveAndQuickLoadSaysOneLine) {
    // A headless render device gives the pause its picture.
    gfx::SetSystemFactory(nullptr);
    ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
    RenderDevice::Instance().CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x77));
    const std::string file = "[Fenmoor Ridge] 07_05_03 09_04_2026";
    // A folder stands where the third save of that second would write its state.
    fs::create_directories(m_Saves + "/" + file + " 3");
    struct Case {
        const char* what;
        bool save;
        std::string said;
    } cases[] = {
        {"a load with no save", false, "Quick load: no saved game of this level at this difficulty to load\n"},
        {"a save", true, "Quick save: saved as \"" + file + "\"\n"},
        {"another within the same second", true, "Quick save: saved as \"" + file + " 2\"\n"},
        {"a save that cannot be written", true, "Quick save: \"" + file + " 3\" could not be written\n"},
        {"a load", false, "Quick load: restored from the saved game \"" + file + " 2\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.save)
            Session().RequestQuickSave();
        else
            Session().RequestQuickLoad();
        ::testing::internal::CaptureStderr();
        Frame();
        // A write refused says its own cause before it.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.substr(said.size() - std::min(said.size(), c.said.size())), c.said) << said;
        EXPECT_EQ(said.find("Quick "), said.rfind("Quick ")) << said;
    }
    RenderDevice::DestroyInstance();
}

// ---- Quick-save keys ----------------------------------------------------------------------------

class QuickKeysTest : public SessionSaveTest {
protected:
    static constexpr int kSaveKey = 63;
    static constexpr int kLoadKey = 67;
    void SetUp() override {
        SessionSaveTest::SetUp();
        m_Profile->SetBindQuicksave(0, kSaveKey);
        m_Profile->SetBindQuickload(1234, kLoadKey);  // a mouse button first, then a key
        Session().SetMasterViewportOwner(m_Player);
        // The notices go to the HUD's status box.
        HUDManager::Instance().CreateLevelElements();
    }
    // The request the keys make in one update: "save", "load" or "".
    std::string Press(std::set<int> keys) {
        m_Host.pressed = std::move(keys);
        Session().HandleQuickSaveKeys();
        return Session().IsQuickLoadRequested()   ? "load"
               : Session().IsQuickSaveRequested() ? "save"
                                                  : "";
    }
};

TEST_F(QuickKeysTest, TheKeysAskForASaveOrALoad) {
    EXPECT_EQ(Press({kSaveKey}), "save");
    const TextBoxUserInfo* status = HUDManager::Instance().GetElements().statusBox;
    ASSERT_EQ(status->GetLines().size(), 1u);
    EXPECT_EQ(status->GetLines().back()->GetElement()->text, L"[HUD_QUICKSAVE_WAIT]");
    EXPECT_EQ(status->GetLines().back()->green, 255);
    EXPECT_EQ(status->GetLines().back()->blue, 0);
    EXPECT_EQ(Press({kSaveKey, kLoadKey}), "load");  // the load wins
    EXPECT_FALSE(Session().IsQuickSaveRequested());
    EXPECT_EQ(status->GetLines().back()->GetElement()->text, L"[HUD_QUICKLOAD_WAIT]");
}

TEST_F(QuickKeysTest, TheKeysDoNothingWhereSavingIsNotAllowed) {
    using save_test::SaveHost;
    struct Case {
        const char* name;
        std::function<void(SaveHost&, GameSession&)> set;
    };
    const Case cases[] = {
        {"no devices", [](SaveHost& h, GameSession&) { h.devices = false; }},
        {"demonstration", [](SaveHost& h, GameSession&) { h.demo = true; }},
        {"console open", [](SaveHost& h, GameSession&) { h.consoleOpen = true; }},
        {"screen shown", [](SaveHost&, GameSession&) { uitest::ShowPlainScreen(3); }},
        {"interface level",
         [](SaveHost&, GameSession& s) { s.SetLevelName("Level_UserInterface"); }},
        {"multiplayer mode", [](SaveHost&, GameSession&) { SetGameMode(GAMEMODE_MULTIPLAYER); }},
        {"multiplayer screen", [](SaveHost& h, GameSession&) { h.sessionKind = 1; }},
        {"multiplayer game", [](SaveHost& h, GameSession&) { h.multiplayer = true; }},
        {"no profile", [](SaveHost& h, GameSession&) { h.profile = nullptr; }},
        {"loading",
         [](SaveHost&, GameSession&) { ObjectRegistry::Instance().SetPhase(PHASE_SESSION); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(Session().CanQuickSave(true) && Session().CanQuickLoad());
        c.set(m_Host, Session());
        EXPECT_EQ(Press({kSaveKey}), "");
        EXPECT_EQ(Press({kLoadKey}), "");
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
}

TEST_F(QuickKeysTest, SavingNeedsALivingPlayerWhoseViewIsShown) {
    // A cut-scene camera owns the view: loading is allowed, saving is not.
    auto* camera = Make<SavedProbe>("Camera_Flyby", GameObject::STORAGE_STATIC_KEPT);
    Session().SetMasterViewportOwner(camera);
    EXPECT_EQ(Press({kSaveKey}), "");
    EXPECT_EQ(Press({kLoadKey}), "load");
    // The player's own camera, first by name, shows the player: saving is allowed again.
    auto* own = new Viewport;
    own->SetOwner(m_Player);
    own->SetActive(true);
    Session().AddCamera(own);
    EXPECT_TRUE(Session().CanQuickSave(true));
    own->SetActive(false);
    EXPECT_FALSE(Session().CanQuickSave(true));
    Session().SetMasterViewportOwner(m_Player);
    EXPECT_TRUE(Session().CanQuickSave(true));
    m_Player->mode = AIMODE_DEAD;
    EXPECT_TRUE(Session().CanQuickSave(true));
    m_Player->mode = AIMODE_DESTROYED;
    EXPECT_FALSE(Session().CanQuickSave(true));
    m_Player->mode = AIMODE_STILL;
    // The pause screen asks without the screen test.
    uitest::ShowPlainScreen(5);
    EXPECT_TRUE(Session().CanQuickSave(false));
    EXPECT_FALSE(Session().CanQuickSave(true));
}

TEST_F(QuickKeysTest, TheConsoleKeyOpensTheConsoleForDevelopers) {
    Press({41});
    EXPECT_FALSE(m_Host.consoleOpen);
    m_Host.developer = true;
    Press({41});
    EXPECT_TRUE(m_Host.consoleOpen);
}

}  // namespace

// ---- Through the application's own host ---------------------------------------------------------

namespace {

// A running session of the sample level on the application's services, with the
// application's keyboard and mouse opened on the game view's window and a render device for
// the save's picture.
class SessionHostWiring : public ::testing::Test {
protected:
    void SetUp() override {
        m_Hooks = std::make_unique<AppHooks>();
        m_Hooks->BuildLevelList();
        gfx::SetSystemFactory(nullptr);
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x77));
        AppGame& app = m_Hooks->Get();
        app.CreateGameWindow();
        const AppWindowHandle window = app.GetServices().GetViewWindow(app.GetGameView());
        ASSERT_NE(app.GetKeyboard(window), nullptr);
        ASSERT_NE(app.GetMouse(window), nullptr);
        plat::headless_input::Reset();
        plat::headless_input::SetManualClock(1000);
        auto* session = new GameSession;
        app.SetSession(session);
        session->SetLevelName("Level_Cinderholt");
        session->CreateRootContext();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    void TearDown() override {
        m_Hooks->Get().GetServices().ReleaseInputSystem();
        m_Hooks.reset();
        session_test::DestroySessionManagers();
        gfx::SetSystemFactory(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    static GameSession& Session() { return *GameSession::GetCurrent(); }
    std::string Saves() const { return AppHooks::Path(m_Hooks->Get().GetSavesFolder()); }

    std::unique_ptr<AppHooks> m_Hooks;
};

}  // namespace

// The program's own path: a quick save asked for is written by the application with the
// current profile and listed for it; F9, the profile's quick-load key read from the
// application's keyboard, brings it back a frame later.
TEST_F(SessionHostWiring, TheApplicationSavesAndItsQuickLoadKeyRestores) {
    m_Hooks->SelectNewProfile("Tamsin Orle");
    auto* crate = new SavedCrate;
    crate->SetName("Crate_Wired");
    crate->rounds = 4;
    Session().RequestQuickSave();
    Session().Update();

    SaveGameManager* saves = SaveGameManager::Instance();
    ASSERT_EQ(saves->EnumerateSaves("Tamsin Orle"), 1u);
    const SaveGameInfo record = saves->GetRecords().front();
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.levelId, 1);
    EXPECT_EQ(record.profileName, "Tamsin Orle");
    EXPECT_TRUE(fs::exists(Saves() + "/" + record.fileName));
    EXPECT_EQ(fs::file_size(Saves() + "/" + record.fileName + ".DDS"), 128u + 512u * 256u * 4u);
    EXPECT_FALSE(fs::exists(Saves() + "/" + SaveGameManager::kThumbnailSource));
    SaveGameInfo read;
    EXPECT_EQ(saves->GetSaveInfo(record.fileName, read), SaveGameManager::INFO_OK);

    ObjectRegistry& registry = ObjectRegistry::Instance();
    registry.FindLiveAs<SavedCrate>(registry.FindByName("Crate_Wired"))->rounds = 40;
    ASSERT_TRUE(plat::headless_input::LoadScriptText("0 keyboard 67 press\n"));
    plat::headless_input::AdvanceClock(10);
    Session().Update();
    EXPECT_TRUE(Session().IsQuickLoadRequested());
    Session().Update();
    auto* restored = registry.FindLiveAs<SavedCrate>(registry.FindByName("Crate_Wired"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->rounds, 4);
}

// Without a current profile, saving and quick loading through the application say so, each
// once, instead of failing with a code nobody reads; a profile made current resets that.
TEST_F(SessionHostWiring, WithoutAProfileEachOperationSaysSoOnce) {
    Settings::Instance()->ClearProfiles();
    ResetNoProfileMessages();
    GameSessionHost& host = GameSession::GetHost();
    ::testing::internal::CaptureStderr();
    host.SaveQuick();
    host.SaveQuick();
    host.LoadLatestSave();
    host.LoadLatestSave();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Saving the game: no player profile is selected\n"
              "Loading the latest saved game: no player profile is selected\n");
    EXPECT_EQ(SaveGameManager::Instance()->EnumerateSaves(""), 0u);

    m_Hooks->SelectNewProfile("Ivo Carrack");
    Settings::Instance()->ClearProfiles();
    ::testing::internal::CaptureStderr();
    host.SaveQuick();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Saving the game: no player profile is selected\n");
}
