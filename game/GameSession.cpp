#include "game/GameSession.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "ai/AIManager.h"
#include "ai/AttachedSoundManager.h"
#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/BugStampedeRumble.h"
#include "audio/MusicManager.h"
#include "audio/ResourceSpeechBank.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/PQVariableList.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "game/GameInfo.h"
#include "game/GameSessionHost.h"
#include "game/LevelStats.h"
#include "game/Player.h"
#include "game/SaveGameManager.h"
#include "ai/RegisterManager.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObject.h"
#include "game/objects/PackageManager.h"
#include "models/ModelDetailDynamicLists.h"
#include "objectives/ObjectiveManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "player/AIPlayer.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "platform/math/Math.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"
#include "render/scene/RenCamera.h"
#include "render/scene/View.h"
#include "render/scene/Viewport.h"
#include "render/screen/OverlayText.h"
#include "render/textures/TextureManager.h"
#include "ui/hud/HUDManager.h"
#include "ui/UIManager.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"

namespace {

int& FileSessionBlocks() {
    static int blocks = 0;
    return blocks;
}

// Makes no session while a block lives (see FileSessionBlock).
class SessionBuilder : public BuilderClassTemplate<GameSession> {
public:
    Abstract* Create() const override {
        if (FileSessionBlocks() > 0) {
            std::fprintf(stderr, "A session object outside a level's \".level\" file is left out\n");
            return nullptr;
        }
        return BuilderClassTemplate<GameSession>::Create();
    }
};
const SessionBuilder s_SessionBuilder;

GameSession*& Current() {
    static GameSession* session = nullptr;
    return session;
}

GameSessionHost& DefaultHost() {
    static auto* host = new GameSessionHost;
    return *host;
}

GameSessionHost*& InstalledHost() {
    static GameSessionHost* host = nullptr;
    return host;
}

// Counted where the host is handed out.
const HookUseCounter kSessionHostHook("game/GameSession.h:SetHost", [] { return InstalledHost() != nullptr; });

// A game info written while a level runs names that level.
[[maybe_unused]] const bool s_RunningLevelNameInstalled =
    (GameInfo::SetRunningLevelNameSource([] {
         const GameSession* session = GameSession::GetCurrent();
         return session ? session->GetLevelName() : std::string();
     }),
     true);

GameSession::StepObserver& Observer() {
    static GameSession::StepObserver observer = nullptr;
    return observer;
}

const char* const kExcludedScripts = "Global_Scripts_Excluded";
const char* const kExcludedElement = "Script";
const char* const kParTimeLog = "LevelParTimes.csv";

// Level-attack par times in seconds, by exact level name.
const std::map<std::string, float>& BuiltInParTimes() {
    static const auto* table = new std::map<std::string, float>{
        {"Level_CommandShip", 346},     {"Level_Compound", 542},    {"Level_Redoubt29", 732},
        {"Level_PlasmaMountain", 1430}, {"Level_Stronghold", 1229}, {"Level_LostMarauder", 1292},
        {"Level_TwoBridges", 1230},     {"Level_Psi-Ops", 922},     {"Level_Bait", 1051},
        {"Level_BugHives", 1801},       {"Level_Offensive", 1560},  {"Level_MindBug", 2955},
    };
    return *table;
}

// The property names of the level strings, in field order, with the group holding each.
struct LevelStringProperty {
    const char* group;
    const char* name;
    GameSession::eLevelString field;
    bool isFile;
};
const LevelStringProperty kStringProperties[] = {
    {"FilesDirs", "LevelMovie", GameSession::LEVEL_MOVIE, true},
    {"FilesDirs", "LevelBriefingImage", GameSession::LEVEL_BRIEFING_IMAGE, true},
    {"FilesDirs", "MissionSuccessImage", GameSession::MISSION_SUCCESS_IMAGE, true},
    {"FilesDirs", "MissionFailImage", GameSession::MISSION_FAIL_IMAGE, true},
    {"FilesDirs", "MissionCourtMarshallImage", GameSession::MISSION_COURT_MARSHALL_IMAGE, true},
    {"FilesDirs", "InterMissionImage1", GameSession::INTER_MISSION_IMAGE_1, true},
    {"FilesDirs", "InterMissionImage2", GameSession::INTER_MISSION_IMAGE_2, true},
    {"FilesDirs", "MissionSuccessMovie", GameSession::MISSION_SUCCESS_MOVIE, true},
    {"FilesDirs", "MissionFailMovie", GameSession::MISSION_FAIL_MOVIE, true},
    {"FilesDirs", "MissionFailCourtMarshallMovie", GameSession::MISSION_FAIL_COURT_MARSHALL_MOVIE,
     true},
    {"Resources", "BriefingSpeechResourceName", GameSession::BRIEFING_SPEECH, false},
    {"Resources", "SuccessSpeechResourceName", GameSession::SUCCESS_SPEECH, false},
    {"Resources", "FailureSpeechResourceName", GameSession::FAILURE_SPEECH, false},
    {"Resources", "CourtMarshallSpeechResourceName", GameSession::COURT_MARSHALL_SPEECH, false},
};
const char* const kTextProperties[GameSession::LEVEL_TEXT_COUNT] = {
    "BriefingText", "ObjectivesText", "SuccessText", "FailureText", "CourtMarshallText"};

PQVariableSet* FindGroup(PQVariableSet* set, const char* name) {
    return set ? set->FindAs<PQVariableSet>(name) : nullptr;
}

}  // namespace

// ---- Host ---------------------------------------------------------------------------------

std::string GameSessionHost::GetUserFolder() {
    return plat::DocumentsFolder();
}



void GameSession::SetHost(GameSessionHost* host) {
    InstalledHost() = host;
}

GameSessionHost& GameSession::GetHost() {
    if (!InstalledHost()) return DefaultHost();
    kSessionHostHook.Count();
    return *InstalledHost();
}

void GameSession::SetStepObserver(StepObserver observer) {
    Observer() = observer;
}

void GameSession::Trace(const char* step) {
    if (StepObserver observer = Observer()) observer(step);
}

// ---- Construction and destruction -----------------------------------------------------------

GameSession::FileSessionBlock::FileSessionBlock() {
    ++FileSessionBlocks();
}

GameSession::FileSessionBlock::~FileSessionBlock() {
    --FileSessionBlocks();
}

GameSession* GameSession::GetCurrent() {
    return Current();
}

void GameSession::DestroyCurrent() {
    delete Current();
}

GameSession::GameSession() : Abstract(false) {
    Trace("retire");
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    DestroyCurrent();
    Trace("managers");
    CreateCollisionCellStore();
    CreateAIManager();
    Trace("pause");
    m_Clock.SetPaused(true);
    Trace("listener");
    CreateAudioListener();
    Trace("level statistics");
    CreateLevelStats();
    // The destroyed objects count those of this level only (Reset leaves them, and the register
    // outlives the levels): a level's tally of destroyed objects must not start with the last
    // level's. A save read after this restores its own count.
    RegisterManager::Instance()->SetNumDestroyedObjects(0);
    Trace("master viewport");
    CreateMasterViewport();
    Trace("performance overlay");
    CreatePerformanceOverlay();
    InstallSceneRenderer();
    // Every new game starts with the player's torch allowed and the soldiers' speech on.
    AIPlayer::ms_bTorchEnabled = true;
    ResourceSpeechBank::SetSpeechBanksEnabled(true);
    Trace("current");
    MakeCurrent();
}

GameSession::~GameSession() {
    Trace("dust storm");
    // Only the class-wide switch: the level's storm, if it has one, goes with its objects.
    ParticleSystemDustStorm::SetStormActive(false);
    Trace("stampede rumble");
    DeleteStampedeRumble();
    // Still current while its objects go, so objects made by their destructors are listed
    // here and go too.
    DestroyLevelObjects();
    Trace("objectives");
    ObjectiveManager::DestroyInstance();
    SpeechQueueManager::Instance().Clear();
    // Every level multiplier is 1.0 after a session.
    TuningDataManager::Instance()->ResetLevelValues();
    Trace("performance overlay");
    delete m_PerformanceOverlay;
    m_PerformanceOverlay = nullptr;
    if (Current() == this) Current() = nullptr;
    if (GameObjectList::GetCurrent() == &m_Objects) GameObjectList::SetCurrent(nullptr);
    if (ProcessLists::GetCurrent() == &m_ProcessLists) ProcessLists::SetCurrent(nullptr);
    if (GameTime::GetSessionClock() == &m_Clock) GameTime::SetSessionClock(nullptr);
    // A level left while paused for a save (exited, restarted, or replaced by a load from the
    // pause screen) is never resumed, so the pause's picture would stay in the folder.
    if (SaveGameManager* saves = SaveGameManager::Existing()) saves->DeleteThumbnailSource();
}

void GameSession::MakeCurrent() {
    if (Current() && Current() != this) delete Current();
    Current() = this;
    GameObjectList::SetCurrent(&m_Objects);
    ProcessLists::SetCurrent(&m_ProcessLists);
    GameTime::SetSessionClock(&m_Clock);
    AIManager::SetCurrent(m_AIManager);
}

void GameSession::CreateCollisionCellStore() {
    m_CollisionCellStore = new CollisionCellStore;
    // Terrain shapes keep their cells in the running session's store.
    CollisionCellStore::SetCurrent(m_CollisionCellStore);
}

void GameSession::CreateAIManager() {
    m_AIManager = new AIManager;
    // The level's usable objects enter its list as they are made.
    if (Current() == this || !Current()) AIManager::SetCurrent(m_AIManager);
}

void GameSession::CreateLevelStats() {
    m_LevelStats = new LevelStats;
}

void GameSession::CreateAudioListener() {
    AudioManager& audio = AudioManager::Instance();
    audio.PooledStreamingCall(GetHost().GetAudioQuality());
    m_Listener = new AudioListenerDirectSound3D;
    audio.SetListener(m_Listener);
    audio.PauseAll();
    m_Listener->SetPosition({0, 0, 0});
    audio.SetEaxLevel(3);
    m_ListenerEntity = nullptr;
}

WorldObject* GameSession::GetListenerEntity() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObject>(m_ListenerEntity);
}

void GameSession::DeleteWorldObjects(WorldObjectContext* context) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // A deletion may delete other objects, even contexts: every pointer is checked live
    // before use, and every list is read again after each deletion.
    std::vector<WorldObjectContext*> children(context->GetChildren().begin(),
                                              context->GetChildren().end());
    for (WorldObjectContext* child : children) {
        if (!registry.FindLiveAs<WorldObjectContext>(child)) continue;
        if (!registry.FindLiveAs<WorldObjectContext>(context)) return;
        DeleteWorldObjects(child);
    }
    while (registry.FindLiveAs<WorldObjectContext>(context) && !context->GetObjects().empty())
        delete context->GetObjects().front();
}

void GameSession::DestroyLevelObjects() {
    // The view must not keep following an object that is about to go.
    if (View* view = View::Current()) view->SetSubject(nullptr);
    // The records give their soldiers back with the level, their viewports out of the camera
    // map (the records own them).
    std::vector<Player*> records;
    for (auto& [name, camera] : m_Cameras)
        if (Player* record = Player::FindByViewport(camera)) records.push_back(record);
    for (Player* record : records) record->SetEntity(nullptr);
    Trace("frustums");
    m_Frustums.clear();
    m_VisibleContexts.clear();
    m_CameraContext = nullptr;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    Trace("world objects");
    if (registry.FindLiveAs<WorldObjectContext>(m_RootContext)) DeleteWorldObjects(m_RootContext);
    Trace("objects");
    m_Objects.DestroyAll();
    Trace("managers");
    if (m_CollisionCellStore) m_CollisionCellStore->DeleteAllCells();
    if (auto* root = registry.FindLiveAs<WorldObjectContext>(m_RootContext)) delete root;
    m_RootContext = nullptr;
    delete m_CollisionCellStore;
    m_CollisionCellStore = nullptr;
    delete m_AIManager;
    m_AIManager = nullptr;
    delete registry.FindLiveAs<LevelStats>(m_LevelStats);
    m_LevelStats = nullptr;
    // The listener takes itself out of the audio manager as it goes.
    delete m_Listener;
    m_Listener = nullptr;
    m_ListenerEntity = nullptr;
    Trace("event queue");
    DeleteEventQueue();
    Trace("cameras");
    DeleteCameras();
}

void GameSession::ReloadLevel() {
    Trace("reload");
    if (RenCamera* camera = RenCamera::Current()) {
        camera->SetView(MatrixIdentity());
        camera->SetProjection(MatrixIdentity());
    }
    // Textures released with the old objects stay cached for the same level's new ones.
    SetTexturePurge(false);
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    const std::string level = m_LevelName;
    DestroyLevelObjects();
    SetTexturePurge(true);
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    m_Clock.SetPaused(true);
    m_LevelName = level;
    CreateCollisionCellStore();
    CreateRootContext(true);
    CreateAIManager();
    CreateAudioListener();
    CreateLevelStats();
    LoadGlobalInstances(GetHost().GetGlobalInstanceScripts());
    LoadStaticInstances("");
    LoadStaticInstancesForDifficulty("");
    LoadInstances("");
    LoadInstancesForDifficulty("");
    FinishBatch(true);
    StartLevel();
    m_Finished = true;
}

void ClearDynamicModelLists() {
    ModelDetailDynamicLists::ClearAll();
}

void DeleteEventQueue() {
    EventQueue::DestroyInstance();
}

void DeleteStampedeRumble() {
    BugStampedeRumble::DestroyInstance();
}

void SetTexturePurge(bool purge) {
    TextureManager::Instance().SetPurgeUnreferenced(purge);
}

// ---- Properties ---------------------------------------------------------------------------

void GameSession::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableListTemplate<PQVariableString>(kExcludedScripts));
    auto* files = new PQVariableSet("FilesDirs");
    auto* resources = new PQVariableSet("Resources");
    set->Add(files);
    set->Add(resources);
    for (const LevelStringProperty& property : kStringProperties) {
        if (property.isFile) {
            auto* variable = new PQVariableFileName(property.name);
            variable->Bind(&m_Strings[property.field]);
            files->Add(variable);
        } else {
            auto* variable = new PQVariableString(property.name);
            variable->Bind(&m_Strings[property.field]);
            resources->Add(variable);
        }
    }
    for (const char* name : kTextProperties) resources->Add(new PQVariableStringTableEntry(name));
    auto addTimes = [set](const char* group, float* parTime, float* bestTime) {
        auto* times = new PQVariableSet(group);
        auto* par = new PQVariableFloat("ParTime");
        par->Bind(parTime);
        auto* best = new PQVariableFloat("PQBestTime");
        best->Bind(bestTime);
        times->Add(par);
        times->Add(best);
        set->Add(times);
    };
    addTimes("Campaign", &m_CampaignParTime, &m_CampaignBestTime);
    addTimes("LevelAttack", &m_LevelAttackParTime, &m_LevelAttackBestTime);
    // The variables start from the fields.
    set->Fetch();
}

void GameSession::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    m_Excluded.clear();
    if (auto* list = set->FindAs<PQVariableListTemplate<PQVariableString>>(kExcludedScripts))
        for (const PQVariableString& element : list->GetElements())
            m_Excluded.insert(element.Get());
    set->Store();
    if (PQVariableSet* resources = FindGroup(set, "Resources")) {
        for (int i = 0; i < LEVEL_TEXT_COUNT; ++i)
            if (auto* entry = resources->FindAs<PQVariableStringTableEntry>(kTextProperties[i]))
                m_Texts[i].SetFromEntry(*entry);
    }
    std::string level;
    if (GetHost().GetCurrentLevelName(level)) {
        float parTime = 0.0f;
        const bool found = FindBuiltInParTime(level, parTime);
        if (found) m_LevelAttackParTime = parTime;
        AppendParTimeLog(level, m_LevelAttackParTime, found);
    }
}

void GameSession::AppendParTimeLog(const std::string& level, float parTime, bool found) {
    // Kept in the user's folder: the program has no business writing to a drive's root.
    const std::string folder = GetHost().GetUserFolder();
    if (folder.empty()) return;
    const char* separator = folder.back() == '/' ? "" : "/";
    const std::string path = folder + separator + kParTimeLog;
    std::ostringstream record;
    record << level << ", " << parTime << ", " << (found ? 1 : 0);
    // The file holds one line per level, the latest, in the order the levels were first played:
    // every read of a level's session would otherwise add a line, every start two more. It is
    // written whole: a full disk says so in one line and leaves the old file as it was, never a
    // cut line.
    std::string old, updated;
    bool placed = false;
    if (std::ifstream log(path, std::ios::binary); log) {
        old.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        const std::string prefix = level + ", ";
        std::istringstream lines(old);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            if (line.compare(0, prefix.size(), prefix) != 0) {
                updated += line + '\n';
            } else if (!placed) {
                updated += record.str() + '\n';
                placed = true;
            }
        }
    }
    if (!placed) updated += record.str() + '\n';
    if (updated != old) plat::WriteFileAtomically(path, updated);
}

void GameSession::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* list = set->FindAs<PQVariableListTemplate<PQVariableString>>(kExcludedScripts)) {
        list->Clear();
        for (const std::string& name : m_Excluded)
            list->AppendFromString(kExcludedElement, name, true);
    }
    set->Fetch();
}

bool GameSession::FindBuiltInParTime(const std::string& level, float& parTime) {
    auto found = BuiltInParTimes().find(level);
    if (found == BuiltInParTimes().end()) return false;
    parTime = found->second;
    return true;
}

void GameSession::SetLevelName(const std::string& name) {
    m_LevelName = name;
    GetHost().SetCurrentLevelName(name);
    PackageManager::Instance().SetAllChanged(true, false);
}

void GameSession::SetHUDForPlayer(bool on, int playerNumber) {
    if (!GetHost().PlayerHasEntity(playerNumber)) return;
    HUDManager::Instance().SetEnabled(on, false, 1.0f);
}

void GameSession::UpdatePlayers() {
    GetHost().UpdatePlayers();
}

// ---- Excluded scripts ---------------------------------------------------------------------

void GameSession::AddExcludedScript(const std::string& name) {
    if (name.empty() || IsScriptExcluded(name)) return;
    m_Excluded.insert(LowercaseAscii(name));
}

void GameSession::SetExcludedScripts(const ScriptSet& scripts) {
    if (&scripts != &m_Excluded) m_Excluded = scripts;
    WriteVariables();
}

// ---- Process lists and clock ----------------------------------------------------------------

ProcessLists::Position GameSession::AddProcessable(Processable* processable) {
    return m_ProcessLists.Add(processable);
}

void GameSession::RemoveProcessable(Processable* processable, ProcessLists::Position position) {
    m_ProcessLists.Remove(processable, position);
}

void GameSession::StepOneFrame() {
    if (!m_Clock.IsPaused()) return;
    m_Clock.SetPaused(false);
    m_SingleStepRequested = true;
}

int GameSession::FrameRateClass(unsigned framesPerSecond) {
    if (framesPerSecond <= 20) return 0;
    if (framesPerSecond <= 30) return 1;
    if (framesPerSecond <= 45) return 2;
    if (framesPerSecond <= 60) return 3;
    return 4;
}
