// A level's files. A small valid level lies in a scratch data root (its folders in lower case,
// some file names in other cases, as an installation copied from elsewhere may have them). The
// first input byte chooses which of its files the rest of the input becomes, and at which
// difficulty the level is loaded; the other files stay as they are. Then the level is loaded in
// stages and started, or, for a ".gameinfo", the level list is built and searched.
//
// Promises:
// - A level file that is refused stops the load: not loaded, an error naming that file, no
//   current session, nothing left half-built. A global file never stops the load; when it is
//   refused it is named among the skipped files.
// - A loaded level leaves a current, started session running the requested level, whose chat
//   scripts hold only live lines and number them in order when started; the compiled terrain
//   file then matches the level's terrain (it was current, or it was written again).
// - Loading never changes the user's files (the documents folder, byte for byte; the session's
//   par-time log may only gain its own lines) nor any installation file but the compiled
//   terrain.
// - Once the session is destroyed, the live objects and the waiting references are what they
//   were before the input, and the next input starts from the same state.
// - The level list holds each number once, in ascending order in the list of its kind, finds
//   every game info by number and by directory, and leaves nothing behind when cleared.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/SpeechQueueManager.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "core/TextObjectGrammar.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/ChatLine.h"
#include "game/ChatScript.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/LevelLoader.h"
#include "game/LevelStats.h"
#include "ai/ScoreValues.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "models/CompiledTerrain.h"
#include "packages/FileSystem.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningDataScript.h"
#include "platform/os/Os.h"
#include "player/WeaponRegistrations.h"
#include "core/Builder.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "particles/systems/ParticleSystemDustEx.h"
#include "particles/systems/ParticleSystemDustRing.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "particles/systems/ParticleSystemShimmer.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"
#include "render/scene/RenLight.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectPortal.h"

namespace fs = std::filesystem;

namespace {

const char* const kLevel = "Level_Fenmoor";
const char* const kOtherLevel = "Level_Brackwater";
const char* const kParTimeLog = "LevelParTimes.csv";

// The files the first byte chooses from; the difficulty variants take the chosen difficulty's
// word, so that they are read.
enum Kind {
    KIND_LEVEL,
    KIND_STATS,
    KIND_RESOURCES,
    KIND_STATIC,
    KIND_INSTANCES,
    KIND_RESOURCES_DIFFICULTY,
    KIND_STATIC_DIFFICULTY,
    KIND_INSTANCES_DIFFICULTY,
    KIND_CHAT,
    KIND_GLOBAL_RESOURCES,
    KIND_GLOBAL_INSTANCES,
    KIND_GLOBAL_TUNING,
    KIND_GAME_INFO,
    KIND_COMPILED_TERRAIN,
    KIND_COUNT
};

const char* const kScripts = "ov/level_fenmoor/scripts/";
// The signature the level's start writes beside the compiled terrain (in the folder the input's
// compiled terrain file made, under the name the game gives it).
const char* const kSignature = "ov/level_fenmoor/compiledassets/Level_Fenmoor_CompiledTerrain_Signature.qmt";
const char* const kGlobals = "ov/globals/scripts/";
const char* const kDifficultyWords[] = {"easydiff", "mediumdiff", "harddiff"};

// The file of a kind, relative to the data root, with '/'.
std::string KindFile(int kind, int difficulty) {
    const std::string word = kDifficultyWords[difficulty];
    switch (kind) {
        case KIND_LEVEL: return std::string(kScripts) + "Level_Fenmoor.level";
        case KIND_STATS: return std::string(kScripts) + "LEVEL_FENMOOR.STATS";
        case KIND_RESOURCES: return std::string(kScripts) + "Level_Fenmoor.resources";
        case KIND_STATIC: return std::string(kScripts) + "Level_Fenmoor.instancesstatic";
        case KIND_INSTANCES: return std::string(kScripts) + "Level_Fenmoor.Instances";
        case KIND_RESOURCES_DIFFICULTY:
            return std::string(kScripts) + "Level_Fenmoor.resources" + word;
        case KIND_STATIC_DIFFICULTY:
            return std::string(kScripts) + "Level_Fenmoor.instancesstatic" + word;
        case KIND_INSTANCES_DIFFICULTY:
            return std::string(kScripts) + "Level_Fenmoor.instances" + word;
        case KIND_CHAT: return std::string(kScripts) + "Fenmoor_Talk.instances";
        case KIND_GLOBAL_RESOURCES: return std::string(kGlobals) + "Global_Fenmoor.resources";
        case KIND_GLOBAL_INSTANCES: return std::string(kGlobals) + "Global_Fenmoor.instances";
        case KIND_GLOBAL_TUNING: return std::string(kGlobals) + "Misc_global_tds.instances";
        case KIND_GAME_INFO: return std::string(kScripts) + "Level_Fenmoor.gameinfo";
        default: return "ov/level_fenmoor/compiledassets/Level_Fenmoor_CompiledTerrain.qmt";
    }
}

std::string Object(const std::string& className, const std::string& name,
                   const std::string& lines = "") {
    return "class_" + className + ":\n{\n\t__GUID: { \"" + name + "\" }\n" + lines + "}\n";
}

std::string ContextText(const std::string& name, bool inheritLights, bool transition) {
    return Object("WorldObjectContext", name,
                  std::string("\tInheritLights: { \"") + (inheritLights ? "1" : "0") +
                      "\" }\n\tTransition: { \"" + (transition ? "1" : "0") + "\" }\n");
}

std::string PortalText(const std::string& name, const std::string& observer,
                       const std::string& destination) {
    return Object("WorldObjectPortal", name,
                  "\tActive: { \"1\" }\n\tPortalVertices:\n\t{\n\t\tv1:\n\t\t{\n"
                  "\t\t\tx: { \"-1\" }\n\t\t\ty: { \"4\" }\n\t\t\tz: { \"0\" }\n\t\t}\n\t}\n"
                  "\tObserverContextRef: { \"" + observer + "\" }\n\tDestinationContextRef: { \"" +
                      destination + "\" }\n\tPropagateVisibility: { \"1\" }\n");
}

std::string ChatLineText(const std::string& name, const char* key, int order) {
    return Object("ChatLine", name,
                  "\tString: { \"Fenmoor_Strings:" + std::string(key) +
                      "\" }\n\tAIEntity: { \"\" }\n\tDelay: { \"0.5\" }\n"
                      "\tPriority: { \"High Priority\" }\n\tOrder: { \"" +
                      std::to_string(order) + "\" }\n\tSubtitled: { \"1\" }\n");
}

std::string GameInfoText(const std::string& name, int id, const std::string& level) {
    return "// The level list's entry.\n" +
           Object("GameInfo", name,
                  "\tGameInfoType: { \"GITYPE_SINGLEPLAYER\" }\n\tID: { \"" + std::to_string(id) +
                      "\" }\n\tMULTIPLAYERGAMETYPE: { \"0\" }\n\tDisplayString: { \"\" }\n"
                      "\tAllowedInLevelAttack: { \"1\" }\n\tPlayableInDemo: { \"0\" }\n"
                      "\tFilesDirs:\n\t{\n\t\tDirectory: { \"OV\\" +
                      level + "\" }\n\t\tPreviewImage: { \"levels\\\\preview.tga\" }\n\t}\n");
}

std::string StringFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string bytes = "\xff\xfe";
    for (const auto& [key, text] : entries) {
        for (char c : key + "\t" + text + "\r\n") {
            bytes += c;
            bytes += '\0';
        }
    }
    return bytes;
}

// The valid level, by file (relative to the data root). It has no global tuning script: one
// that takes the place of a default makes the defaults be built again after the input, which
// is slow, so only the inputs that are one pay for it.
std::map<std::string, std::string> ValidFiles() {
    std::map<std::string, std::string> files;
    files[KindFile(KIND_LEVEL, 0)] = Object(
        "GameSession", "Session_Fenmoor",
        "\tGlobal_Scripts_Excluded: { [ \"Unused_global_tds.instances\" ] }\n"
        "\tFilesDirs:\n\t{\n\t\tLevelBriefingImage: { \"levels\\\\fenmoor_briefing.tga\" }\n\t}\n"
        "\tResources:\n\t{\n\t\tBriefingText: { \"Fenmoor_Strings:FENMOOR_BRIEFING\" }\n\t}\n"
        "\tCampaign:\n\t{\n\t\tParTime: { \"720\" }\n\t\tPQBestTime: { \"240\" }\n\t}\n");
    files[KindFile(KIND_STATS, 0)] =
        Object("LevelStats", "Stats_Fenmoor",
               "\tLoadingImage: { \"fenmoor_loading.tga\" }\n\tNumObjects: { \"321\" }\n");
    files[KindFile(KIND_RESOURCES, 0)] =
        Object("ResourceStringTable", "Fenmoor_Strings", "\tFilename: { \"fenmoor.txt\" }\n");
    files[KindFile(KIND_RESOURCES_DIFFICULTY, 2)] = Object(
        "ResourceStringTable", "Fenmoor_HardStrings", "\tFilename: { \"fenmoor_hard.txt\" }\n");
    files[KindFile(KIND_STATIC, 0)] =
        ContextText("Fenmoor_Marsh", true, false) + ContextText("Fenmoor_Boathouse", false, true) +
        PortalText("Fenmoor_Door", "Fenmoor_Marsh", "Fenmoor_Boathouse") +
        Object("WorldObjectLight", "Fenmoor_Lamp",
               "\tType: { \"LIGHT_POINT\" }\n\tDiffuse: { \"4294950520\" }\n"
               "\tRange: { \"12\" }\n\tPosition:\n\t{\n\t\tx: { \"1\" }\n\t\ty: { \"2\" }\n"
               "\t\tz: { \"-3\" }\n\t}\n\tModifiers: { [ \"Fenmoor_Nothing\" ] }\n"
               "\tContextOverrides_New:\n\t{\n\t\tFenmoor_Boathouse: { \"0\" }\n\t}\n") +
        Object("ModelTerrain", "Fenmoor_Causeway") +
        Object("AIEntityNonPhysicalPresence", ChatLine::NarratorObjectName()) +
        ChatLineText("Fenmoor_Talk_Warning", "FENMOOR_WARNING", 2) +
        ChatLineText("Fenmoor_Talk_Briefing", "FENMOOR_BRIEFING", 1);
    files[KindFile(KIND_STATIC_DIFFICULTY, 2)] = ContextText("Fenmoor_HardDyke", true, false);
    files[KindFile(KIND_INSTANCES, 0)] =
        Object("WorldObject", "Fenmoor_Sluice") + Object("WorldObject", "Fenmoor_Barge");
    files[KindFile(KIND_INSTANCES_DIFFICULTY, 2)] = Object("WorldObject", "Fenmoor_HardPatrol");
    // The level's first objective starts with the level: a wait for the talk, then a script
    // action (naming an action the level lacks), and the talk is spoken again once the Preamble
    // is over.
    files[KindFile(KIND_CHAT, 0)] =
        Object("ChatScript", "Fenmoor_Talk",
               "\tLines: { [ \"Fenmoor_Talk_Warning\" , \"Fenmoor_Talk_Briefing\" ] }\n"
               "\tActions: { [ ] }\n") +
        Object("ObjectiveActionAIAction", "Fenmoor_RaiseSignal",
               "\tOrder: { \"2\" }\n\tActions: { [ \"Fenmoor_Signal\" ] }\n") +
        Object("ObjectiveActionWaitTillChatScriptFinished", "Fenmoor_AwaitTalk",
               "\tOrder: { \"1\" }\n\tScript: { \"Fenmoor_Talk\" }\n\tTimeoutPeriod: { \"3\" }\n") +
        Object("Objective", "Fenmoor_HoldCauseway",
               "\tNumber: { \"1\" }\n\tSpokenObjective: { \"Fenmoor_Talk\" }\n"
               "\tPreamble:\n\t{\n\t\tActions: { [ \"Fenmoor_RaiseSignal\" , \"Fenmoor_AwaitTalk\" ] }\n\t}\n");
    files[KindFile(KIND_GLOBAL_RESOURCES, 0)] =
        Object("ResourceStringTable", "Global_FenmoorStrings",
               "\tPackage: { \"Global_Fenmoor\" }\n\tFilename: { \"fenmoor.txt\" }\n");
    files[KindFile(KIND_GLOBAL_INSTANCES, 0)] =
        Object("WorldObject", "Global_Beacon", "\tPackage: { \"Global_Fenmoor\" }\n");
    files[KindFile(KIND_GAME_INFO, 0)] = GameInfoText("GameInfo_Fenmoor", 7, kLevel);
    files["ov/level_brackwater/scripts/Level_Brackwater.gameinfo"] =
        GameInfoText("GameInfo_Brackwater", 2, kOtherLevel);
    files["strings/lang_english/fenmoor.txt"] =
        StringFile({{"FENMOOR_BRIEFING", "Hold the causeway until the barges are through."},
                    {"FENMOOR_WARNING", "The water is rising."}});
    files["strings/lang_english/fenmoor_hard.txt"] =
        StringFile({{"FENMOOR_FLOOD", "The sluice has given way."}});
    // Stale: the first start cuts the terrain and writes it again.
    files[KindFile(KIND_COMPILED_TERRAIN, 0)] = "CompiledTerrain 1 0\n";
    return files;
}

// The user's files, which no load may change.
const std::map<std::string, std::string> kUserFiles = {
    {"Tolvenar/OVS/Settings/global.settings", "class_Settings:\n{\n}\n"},
    {"Tolvenar/OVS/Profiles/Ysolde/profile.dat", std::string("\x01\x02\x00\x7f", 4)},
    {"Tolvenar/OVS/Saves/Fenmoor_0001.SAV", std::string(160, '\x05')},
};

// Every file below a folder, by path relative to it.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).generic_string()] =
                fuzz::ReadFile(it->path().string());
    }
    return files;
}

int g_Difficulty = 1;
int Difficulty() {
    return g_Difficulty;
}

// The application's answers: the level being loaded, and a user folder in the documents.
class FuzzHost : public GameSessionHost {
public:
    bool GetCurrentLevelName(std::string& name) override {
        name = kLevel;
        return true;
    }
    std::string GetUserFolder() override { return userFolder; }
    std::string userFolder;
};

struct World {
    fs::path data, documents, userFolder;
    std::map<std::string, std::string> valid;  // the installation as it stands between inputs
    std::map<std::string, std::string> documentFiles;
    // Resources live outside every session, from their load until the application's package
    // switch deletes them. The program's own are the tuning manager's scripts; those of the
    // level set are made again at the end of every session, the others stay.
    std::vector<TuningDataScript*> programScripts;
    size_t resourceCount = 0;
    size_t liveCount = 0;
    size_t pendingCount = 0;
    size_t packageCount = 0;
    std::set<const Abstract*> scoreTables;  // the live score tables, current or not
};

void Write(const World& world, const std::string& relative, const std::string& bytes) {
    const fs::path path = world.data / relative;
    fs::create_directories(path.parent_path());
    fuzz::WriteFile(path.string(), bytes);
}

LevelLoadRequest Request(int& afterLoadCalls) {
    LevelLoadRequest request;
    request.level = kLevel;
    // The application's lists name the global files in a case of their own.
    request.globalResources = {"GLOBAL_FENMOOR.resources"};
    request.globalInstances = {"global_fenmoor.Instances"};
    request.afterLoad = [&afterLoadCalls](GameSession&) { ++afterLoadCalls; };
    return request;
}

bool Has(const std::string& name) {
    return ObjectRegistry::Instance().FindByName(name) != nullptr;
}

// The tuning manager's scripts outside the level set, cell by cell.
std::vector<TuningDataScript*> ProgramScripts() {
    std::vector<TuningDataScript*> scripts;
    TuningDataManager* manager = TuningDataManager::Instance();
    for (int set = 0; set < TuningDataManager::kSetCount; ++set)
        if (set != TDSTYPE_LEVEL)
            for (int slot = 0; slot < TuningDataManager::kSlotCount; ++slot)
                scripts.push_back(manager->GetScript(set, slot));
    return scripts;
}

// Every resource but the tuning manager's.
std::vector<ResourceObject*> UnheldResources() {
    std::set<ResourceObject*> held;
    TuningDataManager* manager = TuningDataManager::Instance();
    for (int set = 0; set < TuningDataManager::kSetCount; ++set)
        for (int slot = 0; slot < TuningDataManager::kSlotCount; ++slot)
            held.insert(manager->GetScript(set, slot));
    std::vector<ResourceObject*> unheld;
    for (ResourceObject* resource : ResourceManager::Instance().GetResources())
        if (!held.count(resource)) unheld.push_back(resource);
    return unheld;
}

// As the package switch before the next level: the resources the load made are deleted, those
// no other resource holds first.
void DeleteUnheldResources() {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (;;) {
        const std::vector<ResourceObject*> made = UnheldResources();
        if (made.empty()) return;
        ResourceObject* victim = made.front();
        for (ResourceObject* resource : made)
            if (resource->GetRefCount() == 0) {
                victim = resource;
                break;
            }
        delete registry.FindLiveAs<ResourceObject>(victim);
    }
}

// Every live score table. The table's rule keeps them all: destroying the current one leaves
// none current, and the next use builds a default beside the older ones.
std::set<const Abstract*> ScoreTables() {
    std::set<const Abstract*> tables;
    for (const Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (dynamic_cast<const ScoreValues*>(object)) tables.insert(object);
    return tables;
}

// How many score tables a text can declare at most: one per mention of the class.
size_t ScoreTableMentions(const std::string& text) {
    const std::string lower = LowercaseAscii(text), name = "scorevalues";
    size_t count = 0;
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1))
        ++count;
    return count;
}

// What the program holds between inputs, taken as the state every input must come back to.
void TakeBaseline(World& world) {
    DeleteUnheldResources();
    PackageManager::PurgeIfAny();
    world.programScripts = ProgramScripts();
    world.resourceCount = ResourceManager::Instance().GetResourceCount();
    world.liveCount = ObjectRegistry::Instance().GetLiveCount();
    world.pendingCount = ObjectRegistry::Instance().GetPendingCount();
    world.packageCount = PackageManager::Instance().GetPackages().size();
    world.scoreTables = ScoreTables();
}

// The tuning defaults built again after a script took the place of one: slow, so only then.
void ResetPrograms(World& world) {
    TuningDataManager::DestroyInstance();
    ResourceManager::DestroyInstance();
    TakeBaseline(world);
}

// What every input starts from, and what it must come back to.
void CheckStartingState(const World& world) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    FUZZ_CHECK(GameSession::GetCurrent() == nullptr);
    FUZZ_CHECK(LoadedObjectList().empty());
    FUZZ_CHECK(registry.GetPhase() == PHASE_RUNNING);
    if (registry.GetLiveCount() != world.liveCount)
        std::fprintf(stderr, "live objects: %zu, before the input: %zu\n", registry.GetLiveCount(),
                     world.liveCount);
    FUZZ_CHECK(registry.GetLiveCount() == world.liveCount);
    FUZZ_CHECK(registry.GetPendingCount() == world.pendingCount);
    FUZZ_CHECK(PackageManager::Instance().GetPackages().size() == world.packageCount);
    FUZZ_CHECK(ResourceManager::Instance().GetResourceCount() == world.resourceCount);
    FUZZ_CHECK(ProgramScripts() == world.programScripts);
}

World& GetWorld() {
    static World* made = [] {
        auto* world = new World;
        world->data = fs::path(fuzz::Scratch()) / "Data";
        world->documents = fs::path(fuzz::Scratch()) / "Documents";
        world->userFolder = world->documents / "Tolvenar" / "OVS";
        static FuzzHost host;
        host.userFolder = world->userFolder.string();
        GameSession::SetHost(&host);
        DataRootNode().SetName(world->data.string());
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
        TuningDataManager::SetDifficultyProvider(&Difficulty);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        // The weapons' start-up references, named as the program names them before its first
        // script: they wait for their resources for the program's life, not a level's.
        NameStartUpWeaponReferences();
        // The particle systems that share one resource by name make that reference on their
        // first use, and it waits for its resource for the program's life: made here, so that a
        // level placing the first of them leaves no more pending names than before it.
        for (Abstract* system : {BuilderRegistry::Instance().CreateByType<ParticleSystemBloodSpurt>(),
                                 BuilderRegistry::Instance().CreateByType<ParticleSystemDustEx>(),
                                 BuilderRegistry::Instance().CreateByType<ParticleSystemDustRing>(),
                                 BuilderRegistry::Instance().CreateByType<ParticleSystemGeneric>(),
                                 BuilderRegistry::Instance().CreateByType<ParticleSystemDustStorm>(),
                                 BuilderRegistry::Instance().CreateByType<ParticleSystemShimmer>()})
            delete system;
        for (const auto& [relative, bytes] : kUserFiles) {
            fs::create_directories((world->documents / relative).parent_path());
            fuzz::WriteFile((world->documents / relative).string(), bytes);
        }
        world->documentFiles = Snapshot(world->documents);
        world->valid = ValidFiles();
        for (const auto& [relative, bytes] : world->valid) Write(*world, relative, bytes);

        // The valid level loads whole at hard, where every variant is read; its first start
        // cuts the terrain and writes the compiled terrain file that the later loads find
        // current.
        g_Difficulty = 2;
        for (int round = 0; round < 2; ++round) {
            int afterLoad = 0;
            const LevelLoadResult result = LoadLevelInStages(Request(afterLoad));
            if (!result.loaded) std::fprintf(stderr, "valid level: %s\n", result.error.c_str());
            FUZZ_CHECK(result.loaded && result.skippedGlobalFiles.empty());
            for (const char* name :
                 {"Session_Fenmoor", "Stats_Fenmoor", "Fenmoor_Strings", "Fenmoor_HardStrings",
                  "Fenmoor_Marsh", "Fenmoor_HardDyke", "Fenmoor_Sluice", "Fenmoor_HardPatrol",
                  "Fenmoor_Talk", "Global_FenmoorStrings", "Global_Beacon"}) {
                if (!Has(name)) std::fprintf(stderr, "valid level: %s is missing\n", name);
                FUZZ_CHECK(Has(name));
            }
            FUZZ_CHECK(GameSession::GetCurrent()->GetLoadingScreenValue() == 321);
            GameSession::DestroyCurrent();
        }
        const std::string compiled = KindFile(KIND_COMPILED_TERRAIN, 0);
        world->valid[compiled] = fuzz::ReadFile((world->data / compiled).string());
        FUZZ_CHECK(world->valid[compiled] != "CompiledTerrain 1 0\n");
        world->valid[kSignature] = fuzz::ReadFile((world->data / kSignature).string());
        FUZZ_CHECK(!world->valid[kSignature].empty());
        for (const std::string& record : {compiled + ".rec", std::string(kSignature) + ".rec"})
            if (fs::exists(world->data / record))
                world->valid[record] = fuzz::ReadFile((world->data / record).string());
        GameInfoManager::Instance()->BuildLevelList(DataRootNode().GetFullPath() + "OV\\",
                                                    {kLevel, kOtherLevel});
        FUZZ_CHECK(GameInfoManager::Instance()->FindByName(kLevel) != nullptr);
        GameInfoManager::DestroyInstance();
        LoadedObjectList().clear();
        fs::remove(world->userFolder / kParTimeLog);

        ScoreValues::Instance();  // made with any first profile and kept
        ResetPrograms(*world);
        return world;
    }();
    return *made;
}

// The par-time log may only hold the session's own lines: "<level>, <seconds>, <0 or 1>".
void CheckParTimeLog(const World& world) {
    const fs::path log = world.userFolder / kParTimeLog;
    if (!fs::exists(log)) return;
    const std::string text = fuzz::ReadFile(log.string());
    const std::string prefix = std::string(kLevel) + ", ";
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        FUZZ_CHECK(end != std::string::npos);
        const std::string line = text.substr(start, end - start);
        FUZZ_CHECK(line.compare(0, prefix.size(), prefix) == 0);
        FUZZ_CHECK(line.size() > prefix.size() + 3);
        FUZZ_CHECK(line.compare(line.size() - 3, 3, ", 0") == 0 ||
                   line.compare(line.size() - 3, 3, ", 1") == 0);
        start = end + 1;
    }
    fs::remove(log);
}

// Whatever the text said, portals and lights hold only live contexts, planes without NaN, and
// lights are registered only with the scenes of live contexts.
void CheckPortalsAndLights() {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (WorldObjectPortal* portal : WorldObjectPortal::GetAll()) {
        if (portal->GetObserver())
            FUZZ_CHECK(registry.FindLiveAs<WorldObjectContext>(portal->GetObserver()) != nullptr);
        if (portal->GetDestination())
            FUZZ_CHECK(registry.FindLiveAs<WorldObjectContext>(portal->GetDestination()) != nullptr);
        const Vec3& n = portal->GetPlane().normal;
        FUZZ_CHECK(!portal->HasPlane() || (std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)));
        FUZZ_CHECK(portal->HasPlane() || !portal->IsPassable());
    }
    std::set<const RenderScene*> scenes;
    for (WorldObjectContext* context : WorldObjectContext::GetAllContexts())
        scenes.insert(&context->GetRenderScene());
    for (WorldObjectLight* light : WorldObjectLight::GetAll()) {
        for (WorldObjectContext* c : light->GetCandidateContexts())
            FUZZ_CHECK(registry.FindLiveAs<WorldObjectContext>(c) != nullptr);
        for (WorldObjectContext* c : light->GetExcludedContexts())
            FUZZ_CHECK(registry.FindLiveAs<WorldObjectContext>(c) != nullptr);
        for (const RenderScene* scene : light->GetRenLight()->GetScenes())
            FUZZ_CHECK(scenes.count(scene) == 1);
    }
}

void CheckChatScripts(GameSession& session) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    std::vector<GameObject*> objects;
    session.CopyObjectList(objects);
    for (GameObject* object : objects) {
        auto* script = registry.FindLiveAs<ChatScript>(object);
        if (!script) continue;
        for (ChatLine* line : script->GetLines()) FUZZ_CHECK(registry.FindLive(line) == line);
        const float seconds = script->GetEstimatedDuration();
        FUZZ_CHECK(!(seconds < 0.0f));
        script->Start();
        const std::vector<ChatLine*> lines = script->GetLines();
        for (size_t i = 0; i < lines.size(); ++i) {
            FUZZ_CHECK(lines[i]->GetOrder() == float(i + 1));
            FUZZ_CHECK(lines[i]->IsLast() == (i + 1 == lines.size()));
        }
    }
    // The speakers' queues pace the started scripts for four seconds of fixed steps: delays,
    // priorities and interruptions from the level's data, every line still alive after.
    GameTime pacing(true);
    pacing.SetPaused(false);
    GameTime* sessionClock = GameTime::GetSessionClock();
    GameTime::SetSessionClock(&pacing);
    for (int frame = 0; frame < 120; ++frame) {
        pacing.Advance();
        SpeechQueueManager::Instance().UpdateAll();
    }
    GameTime::SetSessionClock(sessionClock);
    for (GameObject* object : objects) {
        auto* script = registry.FindLiveAs<ChatScript>(object);
        if (!script) continue;
        FUZZ_CHECK(script->GetState() == ChatScript::STATE_NOT_FINISHED ||
                   script->GetState() == ChatScript::STATE_FINISHED);
        for (ChatLine* line : script->GetLines()) {
            FUZZ_CHECK(registry.FindLive(line) == line);
            FUZZ_CHECK(line->GetStatus() >= ChatLine::STATUS_NOT_PLAYED &&
                       line->GetStatus() <= ChatLine::STATUS_FINISHED);
        }
    }
}

// Whether the reader takes the text (its objects aside).
bool Parses(const std::string& text) {
    ScriptContext context;
    context.m_Text = text;
    return ParseScript(context);
}

void LoadLevel(int kind, const std::string& fileName, const std::string& text) {
    int afterLoad = 0;
    const LevelLoadResult result = LoadLevelInStages(Request(afterLoad));
    ObjectRegistry& registry = ObjectRegistry::Instance();
    FUZZ_CHECK(LoadedObjectList().empty());
    FUZZ_CHECK(registry.GetPhase() == PHASE_RUNNING);
    const bool global = kind == KIND_GLOBAL_RESOURCES || kind == KIND_GLOBAL_INSTANCES ||
                        kind == KIND_GLOBAL_TUNING;
    for (const std::string& skipped : result.skippedGlobalFiles) {
        FUZZ_CHECK(global);
        FUZZ_CHECK(EqualsNoCase(plat::ResolvePath(skipped),
                                plat::ResolvePath(DataRootNode().GetFullPath() + fileName)));
    }
    // Every file of the level is read: one whose text the reader refuses stops the load (a
    // global one is skipped), and only such a file does. A blank session or statistics file is
    // refused too: it would pass for a level without one; and a blank objects file of the
    // level's own name, which would pass for a level without its player and objectives.
    const bool blank = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const bool parses = Parses(text) && !((kind == KIND_LEVEL || kind == KIND_STATS || kind == KIND_INSTANCES) && blank);
    // Files that read may still make a level that cannot be won (objective actions without an
    // objective) or played (a player whose place did not read): it is refused, and says so.
    const bool unwinnable = !result.loaded && (result.error.ends_with("; it cannot be won") ||
                                               result.error.ends_with("; the level cannot be played"));
    if (kind != KIND_COMPILED_TERRAIN) {
        FUZZ_CHECK(global ? result.skippedGlobalFiles.empty() == parses
                          : result.loaded == (parses && !unwinnable));
        FUZZ_CHECK(global || !unwinnable || parses);
    }
    if (!result.loaded) {
        if (result.error.empty()) std::fprintf(stderr, "no error for a refused level\n");
        FUZZ_CHECK(!result.error.empty());
        const std::string name = fs::path(fileName).filename().string();
        if (LowercaseAscii(result.error).find(LowercaseAscii(name)) == std::string::npos)
            std::fprintf(stderr, "error: %s\n", result.error.c_str());
        FUZZ_CHECK(LowercaseAscii(result.error).find(LowercaseAscii(name)) != std::string::npos);
        FUZZ_CHECK(GameSession::GetCurrent() == nullptr);
        FUZZ_CHECK(result.runningLevel.empty());
        FUZZ_CHECK(afterLoad == 0);
        return;
    }
    GameSession* session = GameSession::GetCurrent();
    FUZZ_CHECK(session != nullptr);
    FUZZ_CHECK(session->GetLevelName() == kLevel);
    FUZZ_CHECK(result.runningLevel == kLevel);
    FUZZ_CHECK(result.error.empty());
    FUZZ_CHECK(session->GetFailedFiles().empty());
    FUZZ_CHECK(afterLoad == 1);
    FUZZ_CHECK(session->GetClock().GetGameTime() == 0.0 && session->GetClock().IsPaused());
    FUZZ_CHECK(registry.FindLiveAs<WorldObjectContext>(session->GetRootContext()) != nullptr);
    // The session owns one live statistics object, whichever file gave it.
    LevelStats* stats = registry.FindLiveAs<LevelStats>(session->GetLevelStats());
    FUZZ_CHECK(stats != nullptr);
    FUZZ_CHECK(session->GetLoadingScreenValue() == stats->GetObjectCount());
    if (kind == KIND_COMPILED_TERRAIN) FUZZ_CHECK(stats->GetObjectCount() == 321);
    FUZZ_CHECK(CompiledTerrain::Instance().IsSignatureCurrent());
    CheckChatScripts(*session);
    CheckPortalsAndLights();
    GameSession::DestroyCurrent();
}

void BuildLevelList(const std::string& text) {
    GameInfoManager& manager = *GameInfoManager::Instance();
    manager.BuildLevelList(DataRootNode().GetFullPath() + "OV\\",
                           {kLevel, kOtherLevel, "Level_Nowhere"});
    FUZZ_CHECK(LoadedObjectList().empty());
    // A file the reader refuses offers nothing: only the other level's file names a directory.
    if (!Parses(text)) {
        FUZZ_CHECK(manager.FindByName(kLevel) == nullptr);
        FUZZ_CHECK(manager.FindByName(kOtherLevel) != nullptr);
    }
    ObjectRegistry& registry = ObjectRegistry::Instance();
    size_t count = 0;
    for (int type = 0; type < GITYPE_NUM_TYPES; ++type) {
        const std::vector<GameInfo*>& list = manager.GetList(type);
        for (size_t i = 0; i < list.size(); ++i) {
            GameInfo* info = registry.FindLiveAs<GameInfo>(list[i]);
            FUZZ_CHECK(info != nullptr);
            FUZZ_CHECK(info->GetType() == type);
            if (i) FUZZ_CHECK(list[i - 1]->GetID() < info->GetID());
            FUZZ_CHECK(manager.FindByID(info->GetID()) == info);
            GameInfo* named = manager.FindByName(info->GetDirectory());
            FUZZ_CHECK(named != nullptr && EqualsNoCase(named->GetDirectory(), info->GetDirectory()));
            FUZZ_CHECK(info->GetDirectory().find_first_of("\\/") == std::string::npos);
            (void)info->GetDisplayString();
            ++count;
        }
    }
    FUZZ_CHECK(manager.GetList(-1).empty() && manager.GetList(GITYPE_NUM_TYPES).empty());
    // The other level's number is taken, by its own game info or by one that came first.
    FUZZ_CHECK(manager.FindByID(2) != nullptr);
    FUZZ_CHECK(count >= 1);
    GameInfoManager::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    World& world = GetWorld();
    CheckStartingState(world);
    const int kind = data[0] % KIND_COUNT;
    const int difficulty = (data[0] / KIND_COUNT) % 3;
    const std::string file = KindFile(kind, difficulty);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    std::map<std::string, std::string> expected = world.valid;
    expected[file] = input;
    Write(world, file, input);
    g_Difficulty = difficulty;

    if (kind == KIND_GAME_INFO)
        BuildLevelList(input);
    else
        LoadLevel(kind, file, input);
    LoadedObjectList().clear();

    // With the session gone (or the list cleared), only resources outlive the input, and the
    // score tables the table's rule keeps: a table the input declares replaces the current one
    // and, refused or gone with the session, leaves none current; a profile made after it
    // builds a default table that stays. So no more tables are left than the input declares.
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const size_t resources = ResourceManager::Instance().GetResourceCount();
    size_t tablesLeft = 0;
    for (const Abstract* table : ScoreTables()) {
        FUZZ_CHECK(!table->IsUntracked());
        if (!world.scoreTables.count(table)) ++tablesLeft;
    }
    FUZZ_CHECK(tablesLeft <= ScoreTableMentions(input));
    world.liveCount += tablesLeft;
    if (registry.GetLiveCount() - resources != world.liveCount - world.resourceCount)
        std::fprintf(stderr, "live objects: %zu, %zu of them resources; before: %zu, %zu\n",
                     registry.GetLiveCount(), resources, world.liveCount, world.resourceCount);
    FUZZ_CHECK(registry.GetLiveCount() - resources == world.liveCount - world.resourceCount);
    if (ProgramScripts() != world.programScripts)
        ResetPrograms(world);
    else
        DeleteUnheldResources();
    // Packages go when their last object has gone, at the next load's end; every object of
    // the input's has gone, so none is left over then.
    PackageManager::PurgeIfAny();
    // A level may carry its own score table, which goes with the session and leaves none
    // current; the next use makes a default one, and the older table stays alive (the table's
    // own rule, not the input's doing).
    const size_t beforeTable = registry.GetLiveCount();
    ScoreValues::Instance();
    world.liveCount += registry.GetLiveCount() - beforeTable;
    world.scoreTables = ScoreTables();

    // Only the compiled terrain may have been written, and nothing of the user's.
    std::map<std::string, std::string> now = Snapshot(world.data);
    const std::string compiled = KindFile(KIND_COMPILED_TERRAIN, 0);
    if (kind != KIND_COMPILED_TERRAIN || now.count(compiled)) expected[compiled] = now[compiled];
    // The signature is written again with the compiled terrain, whatever the input held, and
    // each of the two has the record of its bytes written beside it.
    for (const std::string& written : {std::string(kSignature), compiled + ".rec",
                                       std::string(kSignature) + ".rec"}) {
        if (now.count(written))
            expected[written] = now[written];
        else
            expected.erase(written);
    }
    FUZZ_CHECK(now == expected);
    CheckParTimeLog(world);
    FUZZ_CHECK(Snapshot(world.documents) == world.documentFiles);

    // The installation as it was, for the next input.
    auto valid = world.valid.find(file);
    if (valid != world.valid.end())
        Write(world, file, valid->second);
    else
        fs::remove(world.data / file);
    Write(world, compiled, world.valid.at(compiled));
    Write(world, kSignature, world.valid.at(kSignature));
    for (const std::string& record : {compiled + ".rec", std::string(kSignature) + ".rec"}) {
        if (auto kept = world.valid.find(record); kept != world.valid.end())
            Write(world, record, kept->second);
        else
            fs::remove(world.data / record);
    }
    g_Difficulty = 1;
    CheckStartingState(world);
    return 0;
}
