// The session's saved state: writing the dynamic part of a running level to a state file and
// restoring it without reloading the level, the quick-save and quick-load keys, and what the
// default host does for them.
#include <sstream>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "ai/CombatEntity.h"
#include "ai/AttachedSoundManager.h"
#include "audio/SpeechQueueManager.h"
#include "core/GameMode.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/StringUtil.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/PlayerProfile.h"
#include "game/QuickSaveData.h"
#include "game/SaveGameManager.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"
#include "objectives/ObjectiveManager.h"
#include "packages/CompressedScript.h"
#include "packages/ScriptLoader.h"
#include "particles/materials/MaterialManager.h"
#include "platform/os/Os.h"
#include "render/scene/View.h"
#include "render/scene/Viewport.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"
#include "world/WorldObject.h"

namespace {

// The grave accent key opens the console in developer-user mode.
constexpr int kConsoleKey = 41;
// Keyboard codes run from 1 to 255; larger binding values name mouse buttons.
constexpr int kLastKeyCode = 255;
const char* const kInterfaceLevel = "Level_UserInterface";
const char* const kDeleteNamePrefix = "DELETEME_";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The live objects of the list now: a deletion or a reflection may change the list itself.
std::vector<GameObject*> Snapshot(const GameObjectList& list) {
    return std::vector<GameObject*>(list.begin(), list.end());
}

GameObject* GameSessionSaveLive(GameObject* object) {
    return ObjectRegistry::Instance().FindLiveAs<GameObject>(object);
}

// The "DELETEME" package takes the objects just built that are meant for it: those named for
// it and those the file placed in it. Their packages are otherwise read only later.
void MoveBuiltObjectsToDeletePackage(const std::vector<Abstract*>& built) {
    PackageManager& packages = PackageManager::Instance();
    for (Abstract* object : built) {
        auto* gameObject = ObjectRegistry::Instance().FindLiveAs<GameObject>(object);
        if (!gameObject) continue;
        bool meant = StartsWith(gameObject->GetName(), kDeleteNamePrefix);
        if (PQVariableSet* set = gameObject->FindVariableSet())
            if (auto* package = set->FindAs<PQVariableString>("Package"))
                meant = meant || EqualsNoCase(package->Get(), PackageManager::kDeleteName);
        if (meant) gameObject->SetPackage(packages.GetPackage(PackageManager::kDeleteName));
    }
}

bool KeyOfBindingPressed(GameSessionHost& host, int32_t binding) {
    return binding > 0 && binding <= kLastKeyCode && host.KeyPressed(binding);
}

void ShowWaitMessage(const char* key) {
    HUDManager::Instance().AddSessionMessage(GetHUDText(key), 255, 255, 0, 255, 1.0);
}

}  // namespace

// ---- Writing ------------------------------------------------------------------------------

bool GameSession::WriteStateFile(const std::string& path) {
    Trace("state: write");
    ObjectRegistry& registry = ObjectRegistry::Instance();
    registry.SetPhase(PHASE_QUICKSAVE_WRITE);
    QuickSaveData::Create();
    ObjectSet objects;
    for (GameObject* object : m_Objects)
        if (object->GetStorageClass() == GameObject::STORAGE_INSTANCE) objects.Add(object);
    // Compressed in memory and written whole: a crash or a full disk leaves the state that was
    // there before, never a cut one.
    std::ostringstream text;
    WriteObjectsText(text, objects);
    const bool written = CompressScriptText(text.str(), path);
    objects.Clear();
    QuickSaveData::DeleteInstance();
    registry.FreeAllVariableSets();
    registry.SetPhase(PHASE_RUNNING);
    return written;
}

// ---- Reading ------------------------------------------------------------------------------

bool GameSession::ReadStateFile(const std::string& path) {
    // Opening checks and inflates the whole file: nothing is touched unless it is sound.
    FileDataRef file = OpenCompressedScript(path);
    if (!file) return false;
    ObjectRegistry& registry = ObjectRegistry::Instance();

    Trace("state: screen effect");
    if (View* view = View::Current()) view->SetScreenEffect(nullptr);
    Trace("state: attached sounds");
    AttachedSoundManager::Destroy();
    const std::vector<GameObject*> before = Snapshot(m_Objects);

    // Phase 5 on entry: the level is starting from a save, and its objects are all new.
    const bool starting = registry.GetPhase() == PHASE_QUICKSAVE_READ;
    if (!starting) {
        Trace("state: clear level");
        registry.SetPhase(PHASE_QUICKSAVE_WRITE);
        for (GameObject* object : before)
            if (GameObject* live = GameSessionSaveLive(object);
                live && live->GetStorageClass() == GameObject::STORAGE_STATIC_REREAD)
                live->WriteVariables();
        for (GameObject* object : before) {
            // A destructor may delete other listed objects: each is checked before its turn.
            GameObject* live = GameSessionSaveLive(object);
            if (!live) continue;
            const int32_t storage = live->GetStorageClass();
            if (storage == GameObject::STORAGE_INSTANCE || storage == GameObject::STORAGE_TRANSIENT)
                delete live;
        }
        HUDManager::Instance().HideAllMarkers();
        HUDManager::Instance().SetBannerVisible(false);
        ObjectiveManager::Instance().Clear();
        ObjectiveManager::Instance().ClearUsedAndCollected();
    }

    Trace("state: load");
    // A parse error keeps the objects built so far; the reflection runs as usual.
    const GameSession* self = this;
    LoadScript(file);
    const std::vector<Abstract*> built = LoadedObjectList();
    LoadedObjectList().clear();
    if (GameSession::GetCurrent() != self) {
        // The file built a session, which retired this one: nothing of it may be touched.
        registry.SetPhase(PHASE_RUNNING);
        return false;
    }
    Trace("state: delete package");
    MoveBuiltObjectsToDeletePackage(built);
    if (PackageManager* packages = PackageManager::FindInstance();
        packages && packages->HasPackage(PackageManager::kDeleteName))
        packages->GetPackage(PackageManager::kDeleteName)->Clear();

    registry.SetPhase(PHASE_QUICKSAVE_READ);
    QuickSaveData* data = QuickSaveData::Instance();
    Trace("state: reflect");
    for (GameObject* object : Snapshot(m_Objects)) {
        GameObject* live = GameSessionSaveLive(object);
        if (!live || dynamic_cast<QuickSaveData*>(live)) continue;
        const int32_t storage = live->GetStorageClass();
        const bool reads = storage == GameObject::STORAGE_STATIC_REREAD ||
                           storage == GameObject::STORAGE_INSTANCE ||
                           (starting && storage == GameObject::STORAGE_STATIC_KEPT);
        if (reads && live->GetPackageName().find(PackageManager::kGlobalName) == std::string::npos)
            live->ReadVariables();
    }
    Trace("state: session data");
    if (registry.FindLive(data)) data->ReadVariables();

    Trace("state: world objects");
    std::vector<WorldObject*> worldObjects;
    CollectWorldObjects(worldObjects, false);
    auto liveWorldObject = [&registry](WorldObject* object) {
        return registry.FindLiveAs<WorldObject>(object);
    };
    if (starting) {
        for (WorldObject* object : worldObjects)
            if (WorldObject* live = liveWorldObject(object)) live->BuildCollidables();
        for (WorldObject* object : worldObjects)
            if (WorldObject* live = liveWorldObject(object);
                live && live->GetStorageClass() != GameObject::STORAGE_INSTANCE)
                live->StartInPlay();
    } else {
        for (WorldObject* object : worldObjects)
            if (WorldObject* live = liveWorldObject(object);
                live && live->GetStorageClass() == GameObject::STORAGE_INSTANCE)
                live->BuildCollidables();
    }

    Trace("state: objectives");
    ObjectiveManager& objectives = ObjectiveManager::Instance();
    objectives.OrderObjectives();
    objectives.ResumeCurrentObjective();
    objectives.RebuildGlobalObjectives();
    // The saved state deleted the old pooled systems with the other transient objects.
    MaterialManager::Instance().CreateParticlePool();

    // A file may hold more than one; none stays in the level.
    QuickSaveData::DeleteInstance();
    for (GameObject* object : Snapshot(m_Objects))
        if (auto* extra = dynamic_cast<QuickSaveData*>(GameSessionSaveLive(object))) delete extra;
    registry.FreeAllVariableSets();
    registry.SetPhase(PHASE_RUNNING);
    Trace("state: speech");
    SpeechQueueManager::Instance().Clear();
    return true;
}

// ---- Master viewport ----------------------------------------------------------------------

Abstract* GameSession::GetMasterViewportOwner() const {
    return m_MasterViewport ? ObjectRegistry::Instance().FindLive(m_MasterViewport->GetOwner())
                            : nullptr;
}

// ---- Quick-save keys ----------------------------------------------------------------------

bool GameSession::CanQuickLoad() {
    GameSessionHost& host = GetHost();
    return !host.HasMultiplayerGame() && GetGameMode() == GAMEMODE_CAMPAIGN && host.GetSessionKind() == 0 &&
           m_LevelName != kInterfaceLevel && !UIManager::Instance().IsVisible() &&
           !host.IsConsoleOpen();
}

bool GameSession::CanQuickSave(bool refuseWhileScreenShows) {
    GameSessionHost& host = GetHost();
    if (host.HasMultiplayerGame() || GetGameMode() != GAMEMODE_CAMPAIGN || host.GetSessionKind() != 0 ||
        m_LevelName == kInterfaceLevel || host.IsConsoleOpen())
        return false;
    Abstract* player = m_AIManager ? m_AIManager->GetPlayer(0) : nullptr;
    // The player soldier is an AI entity; a stand-in may answer the statistics' interface.
    eAIMode mode = AIMODE_DESTROYED;
    if (auto* soldier = dynamic_cast<AIEntity*>(player))
        mode = soldier->GetMode();
    else if (auto* entity = dynamic_cast<CombatEntity*>(player))
        mode = entity->GetMovementMode();
    else
        return false;
    // Every mode before "destroyed" can be saved; a destroyed player cannot.
    if (mode > AIMODE_DEAD) return false;
    // The player's own view shows: through the master viewport or the first camera by name.
    const bool masterShowsPlayer =
        m_MasterViewport && m_MasterViewport->IsActive() && GetMasterViewportOwner() == player;
    const bool cameraShowsPlayer = !m_Cameras.empty() && m_Cameras.begin()->second->IsActive() &&
                                   m_Cameras.begin()->second->GetOwner() == player;
    if (!masterShowsPlayer && !cameraShowsPlayer) return false;
    return !(refuseWhileScreenShows && UIManager::Instance().IsVisible());
}

void GameSession::HandleQuickSaveKeys() {
    GameSessionHost& host = GetHost();
    if (!host.AreInputDevicesAcquired()) return;
    UIManager& ui = UIManager::Instance();
    if (host.IsDeveloperUser() && GetGameMode() == GAMEMODE_CAMPAIGN && !host.IsConsoleOpen() &&
        !ui.IsVisible() && host.KeyPressed(kConsoleKey))
        host.OpenConsole();
    if (host.IsDemoMode() || ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    PlayerProfile* profile = host.GetCurrentProfile();
    if (!profile) return;
    if ((KeyOfBindingPressed(host, profile->GetBindQuicksave(0)) ||
         KeyOfBindingPressed(host, profile->GetBindQuicksave(1))) &&
        CanQuickSave(true)) {
        ShowWaitMessage("HUD_QUICKSAVE_WAIT");
        m_QuickSaveRequested = true;
        m_QuickLoadRequested = false;
    }
    // Asked after the save, so a load pressed in the same frame wins.
    if ((KeyOfBindingPressed(host, profile->GetBindQuickload(0)) ||
         KeyOfBindingPressed(host, profile->GetBindQuickload(1))) &&
        CanQuickLoad()) {
        ShowWaitMessage("HUD_QUICKLOAD_WAIT");
        m_QuickSaveRequested = false;
        m_QuickLoadRequested = true;
    }
}

// ---- The default host ----------------------------------------------------------------------

void GameSessionHost::HandleQuickSaveKeys(GameSession& session) {
    session.HandleQuickSaveKeys();
}

void GameSessionHost::SetGamePaused(GameSession& session, bool pause, bool thumbnail) {
    session.GetClock().SetPaused(pause);
    if (pause && thumbnail)
        SaveGameManager::Instance()->WriteThumbnailSource();
    else if (!pause)
        SaveGameManager::Instance()->DeleteThumbnailSource();
}

int GameSessionHost::SaveQuick() {
    return SaveGameManager::Instance()->Save(std::string());
}

bool GameSessionHost::LoadLatestSave() {
    return SaveGameManager::Instance()->LoadLatestSave();
}
