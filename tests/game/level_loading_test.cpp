// Loading a level in stages: the order of the stages and of the loading screen's progress, the
// rules for global scripts, the difficulty variants, the root context, the start of play, the
// sample installation from disk and a level served from a pack, and the way back from a damaged
// level file.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "ai/AIUsable.h"
#include "ai/humans/ResourceHumanCharacter.h"
#include "audio/AudioPlayableFolio.h"
#include "audio/AudioPlayableManager.h"
#include "audio/MusicManager.h"
#include "audio/ResourceSoundFolio.h"
#include "audio/StreamDataVorbisFile.h"
#include "audio/AudioTweaks.h"
#include "audio/ResourceSpeechType.h"
#include "core/Builder.h"
#include "models/WorldObjectModel.h"
#include "core/RandomR250.h"
#include "game/ChatLine.h"
#include "game/ChatScript.h"
#include "game/LevelLoader.h"
#include "game/PackFileSet.h"
#include "level_support.h"
#include "models/ModelDetailDynamicLists.h"
#include "objectives/WorldObjectUsableAABB.h"
#include "packages/CompiledAsset.h"
#include "packages/PackBuilder.h"
#include "player/ResourceObjectDropPod.h"
#include "tests/app/AppHooksSupport.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "world/Atmospherics.h"
#include "world/LightModifierFlicker.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectPortal.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

using level_test::g_Progress;
using level_test::LevelTest;
using level_test::Progress;

std::vector<std::string> g_Trace;

// Notes its name the first time its variables are read, that is when its batch is finished.
class StageProbe : public GameObject {
    PQ_DECLARE_CLASS(StageProbe)
public:
    void ReadVariables() override {
        GameObject::ReadVariables();
        if (!m_Seen) g_Trace.push_back(GetName());
        m_Seen = true;
    }

private:
    bool m_Seen = false;
};
PQ_REGISTER_BUILDER(StageProbe);

// A host whose settings and level folders the tests choose.
class TestHost : public GameSessionHost {
public:
    int GetDisplayTimer() override { return displayTimer; }
    void PrepareStartOfPlay(GameSession&) override { g_Trace.push_back("prepare play"); }
    int displayTimer = 0;
};

class LevelLoadingTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        g_Trace.clear();
        GameSession::SetHost(&m_Host);
    }

    std::string Probe(const std::string& name, const std::string& package = "") {
        return Object("StageProbe", name, package);
    }
    static bool Has(const std::string& name) {
        return ObjectRegistry::Instance().FindByName(name) != nullptr;
    }
    // The progress of the loading screen's sections (kinds 6 and 7, and the redraws without
    // text that follow them) among every report.
    static std::vector<std::string> Sections() {
        std::vector<std::string> out;
        for (const Progress& p : g_Progress)
            if (p.text.empty())
                out.push_back(std::to_string(p.kind) + "/" + std::to_string(p.value));
        return out;
    }

    LevelLoadRequest Request(const std::string& level) {
        LevelLoadRequest request;
        request.level = level;
        request.switchPackages = [] { g_Trace.push_back("switch packages"); };
        request.afterLoad = [](GameSession&) { g_Trace.push_back("after load"); };
        request.startPlay = [](GameSession& session) {
            g_Trace.push_back("play");
            session.StartLevel();
        };
        return request;
    }

    TestHost m_Host;
};

TEST_F(LevelLoadingTest, StagesRunInOrderWithTheirProgress) {
    WriteGlobalScript("Shared.resources", Probe("Global_Resource", "global_shared"));
    WriteGlobalScript("Shared.instances", Probe("Global_Instance", "global_shared"));
    const std::string level = "Level_Quarry";
    WriteLevelScript(level, "Level_Quarry.resources", Probe("Level_Resource"));
    WriteLevelScript(level, "Level_Quarry.resourcesmediumdiff", Probe("Level_ResourceMedium"));
    WriteLevelScript(level, "Level_Quarry.instancesstatic", Probe("Level_Static"));
    WriteLevelScript(level, "Level_Quarry.instancesstaticmediumdiff", Probe("Level_StaticMedium"));
    WriteLevelScript(level, "Level_Quarry.instances", Probe("Level_Instance"));
    WriteLevelScript(level, "Level_Quarry.instancesmediumdiff", Probe("Level_InstanceMedium"));

    LevelLoadRequest request = Request(level);
    request.globalResources = {"shared.RESOURCES"};
    request.globalInstances = {"Shared.instances"};
    const LevelLoadResult result = LoadLevelInStages(request);
    ASSERT_TRUE(result.loaded) << result.error;
    EXPECT_EQ(result.runningLevel, level);

    EXPECT_EQ(g_Trace,
              (std::vector<std::string>{
                  "switch packages", "Global_Resource", "Global_Instance", "Level_Resource",
                  "Level_ResourceMedium", "Level_Static", "Level_StaticMedium", "Level_Instance",
                  "Level_InstanceMedium", "after load", "play", "prepare play"}));
    EXPECT_EQ(Sections(), (std::vector<std::string>{"6/10", "7/4", "1/0", "6/99", "7/10", "1/0",
                                                    "6/100", "7/99", "1/0"}));
    GameSession& session = Session();
    EXPECT_EQ(session.GetLevelName(), level);
    EXPECT_EQ(session.GetLoadingScreenValue(), 25000);  // no ".stats" file
    ASSERT_NE(session.GetRootContext(), nullptr);
    EXPECT_EQ(session.GetRootContext()->GetName(), "RootWorldObjectContext");
}

TEST_F(LevelLoadingTest, GlobalScriptsFollowTheExcludeTuningAndIncludeRules) {
    WriteGlobalScript("Misc_global_tds.instances", Probe("Tuning"));
    WriteGlobalScript("Excluded_global_tds.instances", Probe("ExcludedTuning"));
    WriteGlobalScript("Weapons_Global_TDS.instances", Probe("UpperCaseTuning"));
    WriteGlobalScript("Old_global_tuningdatascript.instances", Probe("LongTuning"));
    WriteGlobalScript("WEAPONS.instances", Probe("Included"));
    WriteGlobalScript("Other.instances", Probe("NotIncluded"));
    GameSession& session = Start();
    session.SetLevelName("Level_Quarry");
    session.AddExcludedScript("EXCLUDED_global_tds.instances");

    EXPECT_TRUE(session.LoadGlobalInstances({"weapons.instances"}));
    EXPECT_TRUE(Has("Tuning"));
    EXPECT_FALSE(Has("ExcludedTuning"));   // excluded even though it is a tuning script
    EXPECT_FALSE(Has("UpperCaseTuning"));  // the tuning test minds case
    EXPECT_TRUE(Has("LongTuning"));
    EXPECT_TRUE(Has("Included"));  // the include test does not
    EXPECT_FALSE(Has("NotIncluded"));
}

// A damaged global file (a material file cut in half, say) costs only the objects from its damage
// on: those declared whole before it and the files after it are still read, and what was read is
// reflected.
TEST_F(LevelLoadingTest, AFailedGlobalScriptIsNotedAndTheOthersStillLoad) {
    WriteGlobalScript("A.instances", Probe("First"));
    WriteGlobalScript("B.instances", Probe("Second") + "class_StageProbe:\n{\n" + Probe("AfterTheCut"));
    WriteGlobalScript("C.instances", Probe("Third"));
    GameSession& session = Start();
    session.SetLevelName("Level_Quarry");

    EXPECT_FALSE(session.LoadGlobalInstances({"a.instances", "b.instances", "c.instances"}));
    EXPECT_TRUE(Has("First"));
    EXPECT_TRUE(Has("Second"));
    EXPECT_FALSE(Has("AfterTheCut"));
    EXPECT_TRUE(Has("Third"));
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"First", "Second", "Third"}));
    ASSERT_EQ(session.GetFailedFiles().size(), 1u);
    std::string failed = session.GetFailedFiles()[0];
    std::transform(failed.begin(), failed.end(), failed.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(failed.ends_with("b.instances")) << failed;
}

TEST_F(LevelLoadingTest, DifficultyVariantsLoadOnlyAtTheirDifficulty) {
    struct Case {
        int difficulty;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {2, {"Plain", "Hard"}},
        {0, {"Plain", "Easy"}},
        {1, {"Plain"}},
        {3, {"Plain"}},
    };
    WriteLevelScript("Level_Quarry", "A.instances", Probe("Plain"));
    WriteLevelScript("Level_Quarry", "A.instancesharddiff", Probe("Hard"));
    WriteLevelScript("Level_Quarry", "A.instanceseasydiff", Probe("Easy"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        level_test::g_Difficulty = c.difficulty;
        g_Trace.clear();
        GameSession& session = Start();
        session.SetLevelName("Level_Quarry");
        session.LoadInstances("");
        session.LoadInstancesForDifficulty("");
        GameSession::FinishBatch(true);
        EXPECT_EQ(g_Trace, c.loaded);
        GameSession::DestroyCurrent();
    }
}

TEST_F(LevelLoadingTest, RootContextIsInfiniteInNoContextAndUnlisted) {
    GameSession& session = Start();
    const size_t before = session.GetObjectList().GetCount();
    WorldObjectContext* root = session.CreateRootContext(true);
    EXPECT_EQ(session.GetObjectList().GetCount(), before);
    EXPECT_FALSE(root->IsListed());
    EXPECT_EQ(root->GetName(), "RootWorldObjectContext");
    EXPECT_EQ(root->GetContext(), nullptr);
    EXPECT_LT(root->GetWorldBox().GetMin().x, -1e37f);
    EXPECT_GT(root->GetWorldBox().GetMax().z, 1e37f);

    WorldObjectContext* listed = session.CreateRootContext(false);
    EXPECT_EQ(session.GetObjectList().GetCount(), before + 1);
    EXPECT_TRUE(listed->IsListed());
    delete root;  // the session deletes only its current root
}

TEST_F(LevelLoadingTest, StartLevelLeavesTheClockAtZeroAndPaused) {
    for (int displayTimer : {0, 1}) {
        SCOPED_TRACE(displayTimer);
        m_Host.displayTimer = displayTimer;
        GameSession& session = *new GameSession;
        session.SetLevelName("Level_Quarry");
        session.CreateRootContext(true);
        session_test::g_Now += 5.0L;
        HUDManager::Instance().SetEnabled(false, false, 1.0f);
        session.StartLevel();
        EXPECT_EQ(session.GetClock().GetGameTime(), 0.0);
        EXPECT_TRUE(session.GetClock().IsPaused());
        EXPECT_TRUE(HUDManager::Instance().IsEnabled());
        EXPECT_EQ((session.GetDebugDisplayFlags() & GameSession::DEBUG_GAME_TIME) != 0,
                  displayTimer == 1);
    }
}

// The sample level's two zones, the shaft inside the town and closed to its light, joined by
// the portals at the shaft's mouth; the lights reach the zones the level means them to.
void CheckSampleZonesAndLights(GameSession& session) {
    auto find = [](const char* name) { return ObjectRegistry::Instance().FindByName(name); };
    auto* town = dynamic_cast<WorldObjectContext*>(find("Cinderholt_Town"));
    auto* shaft = dynamic_cast<WorldObjectContext*>(find("Cinderholt_MineShaft"));
    ASSERT_NE(town, nullptr);
    ASSERT_NE(shaft, nullptr);
    EXPECT_EQ(shaft->GetParent(), town);
    EXPECT_EQ(town->GetWorldBox().GetMax().x, 400.0f);
    EXPECT_FALSE(shaft->GetInheritLights());
    auto* mouth = dynamic_cast<WorldObjectPortal*>(find("Cinderholt_ShaftMouth"));
    auto* out = dynamic_cast<WorldObjectPortal*>(find("Cinderholt_ShaftMouthOut"));
    ASSERT_NE(mouth, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(mouth->GetObserver(), town);
    EXPECT_EQ(mouth->GetDestination(), shaft);
    EXPECT_TRUE(mouth->IsPassable());
    EXPECT_EQ(out->GetObserver(), shaft);
    EXPECT_FALSE(out->GetPropagateVisibility());
    auto lit = [](const char* light, WorldObjectContext* zone) {
        auto* object = dynamic_cast<WorldObjectLight*>(ObjectRegistry::Instance().FindByName(light));
        if (!object) return false;
        const auto& scenes = object->GetRenLight()->GetScenes();
        return std::find(scenes.begin(), scenes.end(), &zone->GetRenderScene()) != scenes.end();
    };
    EXPECT_TRUE(lit("Cinderholt_Sun", town));
    EXPECT_TRUE(lit("Cinderholt_Sun", shaft));
    EXPECT_TRUE(lit("Cinderholt_Lantern", town));
    EXPECT_TRUE(lit("Cinderholt_Lantern", shaft));  // through the mouth
    EXPECT_TRUE(lit("Cinderholt_ShaftLamp", shaft));
    EXPECT_FALSE(lit("Cinderholt_ShaftLamp", town));  // too far down to reach the mouth
    // The level's atmosphere reaches the renderer: its haze, its named sun, its wind; and the
    // lantern flickers.
    ASSERT_NE(Atmospherics::Existing(), nullptr);
    const RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    EXPECT_FLOAT_EQ(atmosphere.m_ViewingDistance, 2400.0f);
    EXPECT_NEAR(atmosphere.m_MieCoefficient, 0.6f / (180.0f * 180.0f), 1e-9f);
    auto* sun = dynamic_cast<WorldObjectLight*>(find("Cinderholt_Sun"));
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(atmosphere.m_MainLight, sun->GetRenLight());
    EXPECT_EQ(Atmospherics::Existing()->GetSunLight(), sun);
    EXPECT_FLOAT_EQ(Atmospherics::Existing()->GetWind().m_BandHalfHeight, 12.0f);
    auto* lantern = dynamic_cast<WorldObjectLight*>(find("Cinderholt_Lantern"));
    ASSERT_NE(lantern, nullptr);
    ASSERT_EQ(lantern->GetModifiers().size(), 1u);
    auto* flicker = dynamic_cast<LightModifierFlicker*>(lantern->GetModifiers()[0]);
    ASSERT_NE(flicker, nullptr);
    EXPECT_TRUE(flicker->IsActive());
    EXPECT_EQ(flicker->GetLight(), lantern);
    // From the town, looking at the mouth, the shaft is seen through it; from the side of the
    // town turned away from it, it is not.
    const Matrix44 projection = MatrixPerspectiveFovLH(1.2f, 1.33f, 0.5f, 3000.0f);
    const Vec3 eye{70, -10, 0};
    session.FindVisibleContexts(eye, MatrixLookAtLH(eye, {70, -10, 100}, {0, 1, 0}), projection);
    EXPECT_EQ(session.GetCameraContext(), town);
    EXPECT_EQ(session.GetVisibleContextCount(), 3u);  // the root, the town and the shaft
    session.FindVisibleContexts(eye, MatrixLookAtLH(eye, {70, -10, -100}, {0, 1, 0}), projection);
    EXPECT_EQ(session.GetVisibleContextCount(), 2u);
}


// The sample installation in data/ loads through every stage and starts, at each difficulty
// that has a variant, and the level carrying the menus loads after it. It loads from a copy:
// loading writes the compiled terrain when its signature does not match.
TEST_F(LevelLoadingTest, SampleInstallationLoadsAndStarts) {
    SampleDataCopy copy;
    DataRootGuard sample(copy.Path());
    for (int difficulty : {1, 2}) {
        SCOPED_TRACE(difficulty);
        level_test::g_Difficulty = difficulty;
        LevelLoadRequest request = Request("Level_Cinderholt");
        request.globalResources = {"Global_Interface.resources"};
        // Read once: the application reads a global package's script only while the package
        // is not loaded.
        if (difficulty == 1)
            for (const char* name : {"global_aidroppod.resources", "Global_CollidableInfo.resources"})
                request.globalResources.push_back(name);
        request.globalInstances = {"Global_Markers.instances"};
        const LevelLoadResult result = LoadLevelInStages(request);
        ASSERT_TRUE(result.loaded) << result.error;
        EXPECT_TRUE(result.skippedGlobalFiles.empty());
        GameSession& session = Session();
        EXPECT_EQ(session.GetLoadingScreenValue(), 1200);
        EXPECT_EQ(session.GetLevelStats()->GetLoadingImage(), "cinderholt_loading.tga");
        EXPECT_TRUE(session.GetFailedFiles().empty());
        // The ridge, a terrain model, stood in the town: the compiled terrain now carries it
        // and its source object is gone.
        EXPECT_FALSE(Has("Cinderholt_Ridge"));
        EXPECT_TRUE(Has("Cinderholt_Gate"));
        // The gate and the crate (an ammunition box on the model every box looks for) are world
        // models standing in the town's zone.
        for (auto [name, modelName] : {std::pair{"Cinderholt_Gate", "Cinderholt_Gate_Model"},
                                       std::pair{"Cinderholt_SupplyCrate", "AIModel_AmmoBox"}}) {
            auto* model = dynamic_cast<WorldObjectModel*>(ObjectRegistry::Instance().FindByName(name));
            ASSERT_NE(model, nullptr) << name;
            ASSERT_NE(model->GetContext(), nullptr) << name;
            EXPECT_EQ(model->GetContext()->GetName(), "Cinderholt_Town") << name;
            ASSERT_NE(model->GetModel(), nullptr) << name;
            EXPECT_EQ(model->GetModel()->GetName(), modelName);
        }
        // The zones' reverberation, by the names the level gives.
        for (auto [zone, preset] : {std::pair{"Cinderholt_Town", ENVFX_CITY},
                                    std::pair{"Cinderholt_MineShaft", ENVFX_STONECORRIDOR}}) {
            auto* context =
                dynamic_cast<WorldObjectContext*>(ObjectRegistry::Instance().FindByName(zone));
            ASSERT_NE(context, nullptr) << zone;
            EXPECT_EQ(context->GetEnvironmentalFX(), preset) << zone;
        }
        CheckSampleZonesAndLights(session);
        EXPECT_EQ(Has("Cinderholt_HardOutpost"), difficulty == 2);
        EXPECT_EQ(Has("Cinderholt_HardPatrol"), difficulty == 2);
        for (const char* table : {"Global_InterfaceStrings", "Cinderholt_Strings"}) {
            auto* resource =
                dynamic_cast<ResourceObject*>(ObjectRegistry::Instance().FindByName(table));
            ASSERT_NE(resource, nullptr) << table;
            EXPECT_TRUE(resource->IsLoaded()) << table;  // preloaded with its strings
        }
        EXPECT_EQ(Has("Cinderholt_HardStrings"), difficulty == 2);
        // The global drop pod, with its track, overridden for this level.
        ResourceObjectDropPod* pod = ResourceObjectDropPod::GetCurrent();
        ASSERT_NE(pod, nullptr);
        EXPECT_EQ(pod->GetKeys().size(), 4u);
        EXPECT_EQ(pod->GetBlastVal(), 14.0f);
        EXPECT_TRUE(Has("CollidableInfo_DEFAULT"));
        EXPECT_EQ(session.GetLevelString(GameSession::LEVEL_BRIEFING_IMAGE),
                  "levels\\cinderholt_briefing.tga");
        EXPECT_TRUE(Has("Global_RallyPoint"));
        // The level's audio tweaks are in force, the older ungrouped rolloff read into its group.
        ASSERT_NE(AudioTweaks::FindInstance(), nullptr);
        EXPECT_EQ(AudioTweaks::FindInstance()->GetName(), "Cinderholt_AudioTweaks");
        EXPECT_EQ(AudioTweaks::FindInstance()->GetRolloff(), 0.6f);
        EXPECT_EQ(AudioTweaks::FindInstance()->GetBulletRicochetSoundProbability(), 0.5f);
        EXPECT_EQ(session.GetClock().GetGameTime(), 0.0);
        EXPECT_TRUE(session.GetClock().IsPaused());

        // The soldiers' voice: the grunt bank binds the contact call's type, which holds the
        // line that names it; the character speaks through the bank while speech is on.
        auto* contact = dynamic_cast<ResourceSpeechType*>(
            ObjectRegistry::Instance().FindByName("Cinderholt_Speech_Contact"));
        auto* bank = dynamic_cast<ResourceSpeechBankGrunt*>(
            ObjectRegistry::Instance().FindByName("Cinderholt_GruntSpeechBank"));
        auto* ossler = dynamic_cast<ResourceHumanCharacter*>(
            ObjectRegistry::Instance().FindByName("Cinderholt_Ossler"));
        ASSERT_NE(contact, nullptr);
        ASSERT_NE(bank, nullptr);
        ASSERT_NE(ossler, nullptr);
        EXPECT_EQ(bank->GetSlot(SPEECHSET_GRUNT_CONTACT), contact);
        ASSERT_EQ(contact->GetLines().size(), 1u);
        EXPECT_EQ(contact->GetLines()[0], ObjectRegistry::Instance().FindByName("Cinderholt_Contact_Call"));
        EXPECT_EQ(ossler->GetSpeechBank(), bank);
        EXPECT_TRUE(ResourceHumanCharacter::IsSpeechEnabled());

        // The shaft's winch: a usable box in the session's list of usable objects, waiting
        // for an objective to allow it, with its prompt from the level's strings.
        auto* winch = dynamic_cast<WorldObjectUsableAABB*>(ObjectRegistry::Instance().FindByName("Cinderholt_ShaftWinch"));
        ASSERT_NE(winch, nullptr);
        const AIManager::UsableList& usables = session.GetAIManager()->GetUsables();
        EXPECT_NE(std::find(usables.begin(), usables.end(), static_cast<AIUsable*>(winch)), usables.end());
        EXPECT_FALSE(winch->GetUsableFlag());
        EXPECT_EQ(winch->GetActiveArea(), 1.5f);
        EXPECT_EQ(winch->GetBox().GetMax(), Vec3(64, 2, 40));
        EXPECT_EQ(std::wstring(winch->GetUsePrompt().GetText()), L"Work the winch to raise the mine cage.");

        // The opening conversation, in order, spoken by the narrator with its strings.
        auto* opening =
            dynamic_cast<ChatScript*>(ObjectRegistry::Instance().FindByName("Cinderholt_Opening"));
        ASSERT_NE(opening, nullptr);
        const std::vector<ChatLine*> lines = opening->GetLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->GetName(), "ChatLine_Cinderholt_Briefing_Speech");  // its sound's
        ASSERT_NE(lines[0]->GetSpeaker(), nullptr);
        EXPECT_EQ(lines[0]->GetSpeaker()->GetName(), ChatLine::NarratorObjectName());
        ASSERT_NE(lines[0]->GetText(), nullptr);
        EXPECT_EQ(std::wstring(lines[0]->GetText()), L"Hold the town until the miners are out.");
        // Their sounds: the Ogg Vorbis files in place of the WAV files they name, at the files'
        // own rate, in the speech group; each line holds a playable its sound made.
        for (ChatLine* line : lines) {
            SCOPED_TRACE(line->GetName());
            ResourceSound* sound = line->GetSound();
            ASSERT_NE(sound, nullptr);
            EXPECT_EQ(sound->GetGroup(), SOUNDGROUP_SPEECH);
            ASSERT_NE(dynamic_cast<StreamDataVorbisFile*>(sound->GetStream().get()), nullptr);
            EXPECT_EQ(sound->GetStream()->GetFrequency(), 22050);
            AudioPlayable* playable = line->GetPlayable();
            ASSERT_NE(playable, nullptr);
            EXPECT_EQ(playable->GetCreator(), sound);
            EXPECT_EQ(sound->GetPlayableCount(), 1u);
            EXPECT_EQ(AudioPlayableManager::Instance().Play(playable, play_flags::kPlayBeside, nullptr, 0),
                      kAudioOk);
        }
        EXPECT_EQ(lines[0]->GetPlayable()->GetDurationSeconds(), 2.0f);
        EXPECT_EQ(lines[1]->GetPlayable()->GetDurationSeconds(), 1.0f);  // 1.5 s, whole seconds
        EXPECT_FLOAT_EQ(opening->GetEstimatedDuration(), 3.0f);
        opening->Start();
        EXPECT_TRUE(opening->GetLines().back()->IsLast());

        // The town's ash: a folio of two crackles read into memory, placed where they sound.
        auto* ash = dynamic_cast<ResourceSoundFolio*>(ObjectRegistry::Instance().FindByName("Cinderholt_AshAmbience"));
        ASSERT_NE(ash, nullptr);
        SeedRandomR250();  // as the program's entry does: draws of 0 would pick no crackle
        AudioPlayable* crackles = ash->CreatePlayable();
        ASSERT_EQ(AudioPlayableManager::Instance().Play(crackles, play_flags::kPlayBeside, nullptr, 0), kAudioOk);
        AudioPlayable* crackle = dynamic_cast<AudioPlayableFolio*>(crackles)->GetVoice();
        ASSERT_NE(crackle, nullptr);
        EXPECT_EQ(crackle->GetKind(), 4);
        EXPECT_EQ(crackle->GetInterface3D()->GetMaxDistance(), 40.0f);
        EXPECT_EQ(crackle->GetFrequency(), 44100);
        ash->DestroyPlayable(crackles);
        // The mine's wind, streamed from its file in two channels.
        auto* wind = dynamic_cast<ResourceSound*>(ObjectRegistry::Instance().FindByName("Cinderholt_MineWind"));
        ASSERT_NE(wind, nullptr);
        ASSERT_NE(dynamic_cast<StreamDataDisc*>(wind->GetStream().get()), nullptr);
        EXPECT_EQ(wind->GetStream()->GetChannels(), 2);
        EXPECT_EQ(wind->GetStream()->GetFrequency(), 22050);
    }
    const LevelLoadResult menus = LoadLevelInStages(Request("Level_UserInterface"));
    ASSERT_TRUE(menus.loaded) << menus.error;
    EXPECT_EQ(Session().GetLevelName(), "Level_UserInterface");
    EXPECT_EQ(Session().GetLoadingScreenValue(), 40);
    EXPECT_TRUE(Session().IsScriptExcluded("Misc_global_tds.instances"));
    EXPECT_TRUE(Has("UserInterface_Backdrop"));
    EXPECT_FALSE(Has("Cinderholt_Ridge"));  // the previous level went with its session
    // ... and with it the chat lines, which gave their playables back.
    for (const char* name : {"Cinderholt_Briefing_Speech", "Cinderholt_Objective_Speech"}) {
        auto* sound = dynamic_cast<ResourceSound*>(ObjectRegistry::Instance().FindByName(name));
        ASSERT_NE(sound, nullptr) << name;  // its package was not switched here
        EXPECT_EQ(sound->GetPlayableCount(), 0u) << name;
    }
    // Only the music plays on: the application's level end stops it with every other sound.
    EXPECT_EQ(AudioPlayableManager::Instance().GetSoundingCount(), MusicManager::Instance().GetCurrentPlayable() ? 1u : 0u);
    // The menus' level has no tweaks of its own: its start of play is heard with the defaults.
    ASSERT_NE(AudioTweaks::FindInstance(), nullptr);
    EXPECT_NE(AudioTweaks::FindInstance()->GetName(), "Cinderholt_AudioTweaks");
    EXPECT_EQ(AudioTweaks::FindInstance()->GetRolloff(), 1.0f);
    // ... and with it the override of the pod, which has its own value back.
    ASSERT_NE(ResourceObjectDropPod::GetCurrent(), nullptr);
    EXPECT_EQ(ResourceObjectDropPod::GetCurrent()->GetBlastVal(), 10.0f);
}

// The same stages read a level whose files are served by a pack made by the pack builder.
TEST_F(LevelLoadingTest, LevelFilesAreServedFromAPack) {
    const std::pair<const char*, std::string> files[] = {
        {"OV\\Level_Packed\\Scripts\\Level_Packed.stats",
         Object("LevelStats", "Stats_Packed", "", "\tNumObjects: { \"77\" }\n")},
        {"OV\\Level_Packed\\Scripts\\Level_Packed.instancesstatic", Probe("Packed_Static")},
        {"OV\\Level_Packed\\Scripts\\Level_Packed.instances", Probe("Packed_Instance")},
    };
    CompiledAssetList assets;
    for (const auto& [name, text] : files) {
        auto* block = new uint8_t[text.size()];
        std::memcpy(block, text.data(), text.size());
        assets.push_back(new CompiledAssetMemory(m_Root.Path() + "\\" + name, block,
                                                 uint32_t(text.size()), 0, 0, 0));
    }
    // The level's pack set: its main pack, mounted at the data root.
    const std::string base = m_Root.Path() + "\\Level_Packed";
    ASSERT_TRUE(WritePackFile(PackFileNameOfKind(base, PackFileSet::kMainKind),
                              m_Root.Path() + "\\", assets, nullptr));
    for (CompiledAsset* asset : assets) delete asset;
    std::unique_ptr<PackFileSet> packs(OpenPackFileSet(base, m_Root.Path() + "\\", true));
    ASSERT_NE(packs, nullptr);
    EXPECT_FALSE(Exists("OV/Level_Packed"));  // nothing of the level on disk

    const LevelLoadResult result = LoadLevelInStages(Request("Level_Packed"));
    packs.reset();
    ASSERT_TRUE(result.loaded) << result.error;
    EXPECT_EQ(Session().GetLoadingScreenValue(), 77);
    EXPECT_EQ(g_Trace,
              (std::vector<std::string>{"switch packages", "Packed_Static", "Packed_Instance",
                                        "after load", "play", "prepare play"}));
}

// A damaged level file stops the level's load with a message naming it; the program goes back
// to the level carrying the menus and the files are left as they were.
TEST_F(LevelLoadingTest, DamagedLevelFileGoesBackAndTouchesNoFile) {
    WriteLevelScript("Level_UserInterface", "Level_UserInterface.instancesstatic",
                     Probe("Menu_Context"));
    const std::string damaged = "class_StageProbe:\n{\n\t__GUID: { \"Broken\" \n";
    WriteLevelScript("Level_Quarry", "Level_Quarry.instancesstatic", Probe("Quarry_Static"));
    WriteLevelScript("Level_Quarry", "Level_Quarry.instances", damaged);
    const std::string staticBefore = Read("OV/Level_Quarry/Scripts/Level_Quarry.instancesstatic");

    const LevelLoadResult result =
        LoadLevelOrGoBack(Request("Level_Quarry"), "Level_UserInterface");
    EXPECT_FALSE(result.loaded);
    EXPECT_NE(result.error.find("Level_Quarry.instances"), std::string::npos) << result.error;
    EXPECT_EQ(result.runningLevel, "Level_UserInterface");
    ASSERT_NE(GameSession::GetCurrent(), nullptr);
    EXPECT_EQ(Session().GetLevelName(), "Level_UserInterface");
    EXPECT_TRUE(Has("Menu_Context"));
    EXPECT_FALSE(Has("Quarry_Static"));
    EXPECT_EQ(Read("OV/Level_Quarry/Scripts/Level_Quarry.instances"), damaged);
    EXPECT_EQ(Read("OV/Level_Quarry/Scripts/Level_Quarry.instancesstatic"), staticBefore);
}

// Only the ".level" file may make the session: a session object in any other file of the level
// would retire the session being loaded, with everything built so far. It is left out.
TEST_F(LevelLoadingTest, NoOtherFileCanReplaceTheSessionBeingLoaded) {
    const std::string files[] = {"OV/Level_Quarry/Scripts/Level_Quarry.stats",
                                 "OV/Level_Quarry/Scripts/Level_Quarry.resources",
                                 "OV/Level_Quarry/Scripts/Level_Quarry.instancesstatic",
                                 "OV/Level_Quarry/Scripts/Level_Quarry.instancesmediumdiff",
                                 "OV/Globals/Scripts/Shared.instances"};
    WriteLevelScript("Level_Quarry", "Level_Quarry.level",
                     Object("GameSession", "Session_Quarry"));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string path =
            Write(file, Object("GameSession", "Intruder") + Probe("Beside_Intruder"));
        LevelLoadRequest request = Request("Level_Quarry");
        request.globalInstances = {"Shared.instances"};
        const LevelLoadResult result = LoadLevelInStages(request);
        ASSERT_TRUE(result.loaded) << result.error;
        ASSERT_NE(GameSession::GetCurrent(), nullptr);
        EXPECT_EQ(Session().GetName(), "Session_Quarry");
        EXPECT_EQ(Session().GetLevelName(), "Level_Quarry");
        EXPECT_FALSE(Has("Intruder"));
        EXPECT_TRUE(Has("Beside_Intruder"));
        GameSession::DestroyCurrent();
        std::filesystem::remove(path);
    }
}

// A level's files hold its session (the ".level" file nothing else), its statistics and game
// objects. Objects of other classes are left out, and statistics no session took are deleted,
// so that nothing built from the files outlives the level, whether it loads or not.
TEST_F(LevelLoadingTest, NothingBuiltFromTheFilesOutlivesTheLevel) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool loads;
    };
    const std::string stray = "class_GameInfo:\n{\n\t__GUID: { \"Stray_Info\" }\n}\n" +
                              Object("PlayerScore", "Stray_Score");
    const Case cases[] = {
        {"statistics and a game object in the level file, with no session to take them",
         {{"Level_Quarry.level", Object("LevelStats", "Stats_InLevel") + Probe("InLevel") +
                                     Object("GameSession", "Session_Quarry")}},
         true},
        {"statistics and strays among the instances",
         {{"Level_Quarry.stats", Object("LevelStats", "Stats_First")},
          {"Level_Quarry.instances",
           stray + Object("LevelStats", "Stats_Second", "", "\tNumObjects: { \"20\" }\n")}},
         true},
        {"statistics never reflected: a later file is damaged",
         {{"Level_Quarry.instancesstatic", stray + Object("LevelStats", "Stats_Unread")},
          {"Level_Quarry.instances", "class_StageProbe:\n{\n"}},
         false},
    };
    TuningDataManager::Instance();  // the program's, made once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (const auto& [file, text] : c.files)
            paths.push_back(WriteLevelScript("Level_Quarry", file, text));
        const size_t live = ObjectRegistry::Instance().GetLiveCount();
        const LevelLoadResult result = LoadLevelInStages(Request("Level_Quarry"));
        EXPECT_EQ(result.loaded, c.loads) << result.error;
        EXPECT_FALSE(Has("Stray_Info"));
        EXPECT_FALSE(Has("Stray_Score"));
        EXPECT_FALSE(Has("InLevel"));
        if (c.loads) {
            EXPECT_FALSE(Has("Stats_First"));
            EXPECT_EQ(Session().GetLoadingScreenValue(), Has("Stats_Second") ? 20 : 25000);
        }
        GameSession::DestroyCurrent();
        EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), live);
        for (const std::string& path : paths) std::filesystem::remove(path);
    }
}

// A saved state's own data in a level file would set the clock going (and the music, the
// objectives) before play starts: it is left out. A saved game's state, read by the
// application's step, still brings it.
TEST_F(LevelLoadingTest, SavedStateDataComesOnlyFromASavedGame) {
    const std::string saved = "class_QuickSaveData:\n{\n\t__GUID: { \"Saved_Data\" }\n"
                              "\tGameTime: { \"50\" }\n}\n";
    WriteLevelScript("Level_Quarry", "Level_Quarry.instances", saved + Probe("Quarry_Crate"));
    ASSERT_TRUE(LoadLevelInStages(Request("Level_Quarry")).loaded);
    EXPECT_TRUE(Has("Quarry_Crate"));
    EXPECT_FALSE(Has("Saved_Data"));
    EXPECT_EQ(Session().GetClock().GetGameTime(), 0.0);
    EXPECT_TRUE(Session().GetClock().IsPaused());

    LevelLoadRequest request = Request("Level_Quarry");
    request.fromSave = true;
    request.loadSavedState = [&saved](GameSession&) {
        const bool read = LoadScriptText("state", saved);
        GameSession::FinishBatch(true);
        return read;
    };
    ASSERT_TRUE(LoadLevelInStages(request).loaded);
    EXPECT_TRUE(Has("Saved_Data"));
    EXPECT_FALSE(Session().GetClock().IsPaused());
}

// A damaged ".level" file builds no session: the running level is never left.
TEST_F(LevelLoadingTest, DamagedSessionFileKeepsTheRunningLevel) {
    ASSERT_TRUE(LoadLevelInStages(Request("Level_UserInterface")).loaded);
    GameSession* running = GameSession::GetCurrent();
    WriteLevelScript("Level_Quarry", "Level_Quarry.level", "class_GameSession:\n{\n");

    const LevelLoadResult result =
        LoadLevelOrGoBack(Request("Level_Quarry"), "Level_UserInterface");
    EXPECT_FALSE(result.loaded);
    EXPECT_NE(result.error.find("Level_Quarry.level"), std::string::npos) << result.error;
    EXPECT_EQ(GameSession::GetCurrent(), running);
    EXPECT_EQ(result.runningLevel, "Level_UserInterface");
}

}  // namespace

namespace {

// A placed object that notes the start of play's two calls, in order.
struct StartProbe : WorldObject {
    void BuildCollidables() override { calls += "build "; }
    void StartInPlay() override { calls += "start"; }
    std::string calls;
};

}  // namespace

// The program's start of play, as the application's level loader runs it once the level's
// files are read: the HUD on with its markers and banner hidden, the dynamic-model lists
// emptied, the clock at 0 and paused, every placed object's shapes built and its play begun.
TEST(LevelLoadingWiring, TheApplicationsStartOfPlay) {
    AppHooks hooks;
    auto* session = new GameSession;
    hooks.Get().SetSession(session);
    session->SetLevelName("Level_Cinderholt");
    session->CreateRootContext();
    auto* probe = new StartProbe;
    probe->UpdateContext();  // placed in the level's zones, as a loaded object places itself
    HUDManager& hud = HUDManager::Instance();
    hud.CreateMarkers();
    hud.CreateLevelElements();
    hud.SetEnabled(false, false, 1.0f);
    hud.SetBannerVisible(true);
    const int marker = hud.AddMarker(Vec3{1, 2, 3}, Vec3{});
    WorldObject leftOver;
    ModelDetailDynamicLists::Get(2)->push_back(&leftOver);

    hooks.Get().FinishLevelStart();
    EXPECT_TRUE(hud.IsEnabled());
    EXPECT_FALSE(hud.IsBannerVisible());
    EXPECT_TRUE(hud.GetMarker(marker)->free);
    EXPECT_EQ(ModelDetailDynamicLists::GetTotalCount(), 0u);
    EXPECT_DOUBLE_EQ(session->GetClock().GetGameTime(), 0.0);
    EXPECT_TRUE(session->GetClock().IsPaused());
    EXPECT_EQ(probe->calls, "build start");
    EXPECT_EQ(ModelDetailDynamicLists::Get(4), nullptr);
    EXPECT_EQ(ModelDetailDynamicLists::Get(-1), nullptr);
}
