// What the session asks of the application, and the level list the scores of the profiles are
// kept against.

#include <memory>

#include "Multiplayer/MultiplayerGame.h"
#include "app/AppGame.h"
#include "app/AppServices.h"
#include "app/Console.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "app/input/DirectInput.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GameView.h"
#include "game/Player.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "models/animation/AnimationRegistry.h"
#include "particles/materials/MaterialManager.h"
#include "platform/os/Os.h"
#include "player/AIPlayer.h"
#include "render/scene/RenderManager.h"

namespace {

class SessionHost : public GameSessionHost {
public:
    explicit SessionHost(AppGame& app) : m_App(app) {}

    bool IsConsoleOpen() override { return m_App.GetServices().IsConsoleOpen(); }
    // The key step (the console opens on its key), then the console's own step.
    void UpdateConsole() override {
        Console::Instance().OpenOnKey();
        Console::Instance().Update();
    }
    bool IsStressTest() override { return m_App.IsStressTest(); }
    bool GetCurrentLevelName(std::string& name) override {
        name = m_App.GetLevelName();
        return true;
    }
    void SetCurrentLevelName(const std::string& name) override { m_App.SetLevelName(name); }
    // The session's own logs go to the game's user folder.
    std::string GetUserFolder() override {
        return plat::ResolvePath(m_App.GetUserFolderPath(m_App.GetUserProductFolder()));
    }
    bool AreInputDevicesAcquired() override {
        DIDevice* mouse = m_App.GetMouse();
        DIDevice* keyboard = m_App.GetKeyboard();
        return mouse && keyboard && mouse->IsAcquired() && keyboard->IsAcquired();
    }
    void ReadInputDevices() override {
        if (DIDevice* mouse = m_App.GetMouse()) mouse->Update();
        if (DIDevice* keyboard = m_App.GetKeyboard()) keyboard->Update();
    }
    std::string GetLevelFolder(const std::string& level) override {
        return m_App.GetProductFolder().GetFullPath() + level + "\\";
    }
    std::string GetGlobalFolder() override { return m_App.GetGlobalsFolder().GetFullPath(); }
    int GetDisplayTimer() override { return Settings::Instance()->GetDisplayTimer(); }
    std::vector<std::string> GetGlobalInstanceScripts() override {
        const NoCaseNameSet& names = *m_App.GetGlobalScriptFiles();
        return std::vector<std::string>(names.begin(), names.end());
    }

    // ---- Keys and modes
    bool KeyPressed(int code) override {
        DIDevice* keyboard = m_App.GetKeyboard();
        return keyboard && keyboard->KeyPressed(code);
    }
    bool IsFreeCameraMode() override {
        const GameView* view = m_App.GetGameView();
        return view && view->GetFreeCameraMode() != 0;
    }
    bool IsDeveloperUser() override { return m_App.IsDevUser(); }
    bool IsDemoMode() override { return m_App.IsDemoMode(); }
    void OpenConsole() override { Console::Instance().Open(); }
    int GetSessionKind() override { return m_App.GetLevelListKind(); }
    void SetGameViewSubject(Abstract* object) override {
        if (GameView* view = m_App.GetGameView()) view->SetSubject(object);
    }

    // ---- Player records
    bool PlayerHasEntity(int playerNumber) override {
        const Player* record = m_App.FindPlayer(playerNumber);
        return record && record->GetEntity();
    }
    // Player 1's soldier outside a network game, the local record's in one.
    Abstract* GetLocalPlayerEntity() override {
        const MultiplayerGame* game = MultiplayerGame::GetRunning();
        const int32_t local = game ? game->GetLocalPlayerNumber() : 1;
        const Player* record = m_App.FindPlayer(PlayerRecordOf(local, local));
        return record ? record->GetEntity() : nullptr;
    }
    Abstract* GetFirstPlayerEntity() override {
        const Player* record = m_App.FindPlayer(1);
        return record ? record->GetEntity() : nullptr;
    }
    void UpdatePlayers() override {
        for (Player* record : m_App.GetPlayers()) record->Update();
    }
    std::vector<Player*> GetPlayerRecords() override {
        return std::vector<Player*>(m_App.GetPlayers().begin(), m_App.GetPlayers().end());
    }

    // ---- Settings
    int GetEffectQuality() override { return Settings::Instance()->GetEffectQuality(); }
    bool GetAdaptivePerformance() override {
        return Settings::Instance()->GetAdaptivePerformance() != 0;
    }
    float GetAdaptiveFactor() override {
        return RenderManager::Instance().GetStatistics().adaptiveFactor;
    }
    int GetAudioQuality() override { return Settings::Instance()->GetAudioQuality(); }
    int GetShadows() override { return Settings::Instance()->GetShadows(); }
    int GetShadowDependencies() override { return Settings::Instance()->GetShadowDependencies(); }

    // ---- Saves
    void SetGamePaused(GameSession&, bool pause, bool thumbnail) override {
        m_App.SetGamePaused(pause, thumbnail);
    }
    // A quick save is an ordinary save without a name, made the way the save screen makes one.
    int SaveQuick() override { return m_App.SaveGameByName(std::string()); }
    bool LoadLatestSave() override { return SaveGameManager::Instance()->LoadLatestSave(); }
    PlayerProfile* GetCurrentProfile() override { return Settings::Instance()->GetProfile(0); }

    // ---- Levels
    // The hit effects of every material share a new pool of generic particle systems; the
    // animations the level loaded are put in the registry's order once.
    void PrepareStartOfPlay(GameSession&) override {
        MaterialManager::Instance().CreateParticlePool();
        AnimationRegistry::Instance().Sort();
    }
    // The compiled terrain gives the materials their pieces anew.
    void ResetMaterials() override { MaterialManager::Instance().ResetMaterials(); }

private:
    AppGame& m_App;
};

// The single-player levels and their extras, in the level list's order: each profile keeps one
// level record per level.
std::vector<std::string> SinglePlayerLevels() {
    std::vector<std::string> names;
    for (int type : {GITYPE_SINGLEPLAYER, GITYPE_SINGLEPLAYER_EXTRAS})
        for (const GameInfo* level : GameInfoManager::Instance()->GetList(type))
            names.push_back(level->GetDirectory());
    return names;
}

std::unique_ptr<SessionHost> s_AppSessionHostHost;

}  // namespace

std::span<const AppHook> apphooks::Session() {
    static const AppHook hooks[] = {
        {[](AppGame&) { PlayerScore::SetLevelListProvider(&SinglePlayerLevels); },
         [](AppGame&) { PlayerScore::SetLevelListProvider(nullptr); }},
        {[](AppGame& app) {
             s_AppSessionHostHost = std::make_unique<SessionHost>(app);
             GameSession::SetHost(s_AppSessionHostHost.get());
         },
         [](AppGame&) {
             GameSession::SetHost(nullptr);
             s_AppSessionHostHost.reset();
         }},
    };
    return hooks;
}
