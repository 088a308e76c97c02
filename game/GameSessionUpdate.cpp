// The session's per-frame update.
#include <cstdio>

#include "ai/AttachedSoundManager.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/BugStampedeRumble.h"
#include "audio/MusicManager.h"
#include "audio/SpeechQueueManager.h"
#include "core/FrameProfile.h"
#include "core/GameMode.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GameSessionNetwork.h"
#include "Multiplayer/MultiplayerGame.h"
#include "game/RagDollList.h"
#include "game/SaveGameManager.h"
#include "ai/RegisterManager.h"
#include "game/objects/EventQueue.h"
#include "models/PostAnimUpdater.h"
#include "objectives/ObjectiveManager.h"
#include "render/models/RenModel.h"
#include "ui/hud/HUDManager.h"
#include "ui/UIManager.h"
#include "world/WorldObject.h"

namespace {

// The stress test's countdown runs over the whole program, not per session.
int& StressTestCountdown() {
    static int frames = 1000;
    return frames;
}

// One line on the error output for each quick save, as a load from the menus says its own.
void SayQuickSave(int result) {
    const std::string& name = SaveGameManager::Instance()->GetLastFileName();
    if (result != SaveGameManager::SAVE_OK && name.empty()) {
        std::fprintf(stderr, "Quick save: not saved\n");
        return;
    }
    switch (result) {
        case SaveGameManager::SAVE_OK:
            std::fprintf(stderr, "Quick save: saved as \"%s\"\n", name.c_str());
            break;
        case SaveGameManager::SAVE_EXISTS:
            std::fprintf(stderr, "Quick save: a save named \"%s\" exists already\n", name.c_str());
            break;
        default:
            std::fprintf(stderr, "Quick save: \"%s\" could not be written\n", name.c_str());
            break;
    }
}

}  // namespace

void GameSession::HandleQuickRequests() {
    GameSessionHost& host = GetHost();
    AudioManager& audio = AudioManager::Instance();
    if (m_QuickSaveRequested) {
        Trace("quick save");
        host.SetGamePaused(*this, true, true);
        audio.SetMusicMuted(true);
        audio.SetEffectsMuted(true);
        SayQuickSave(host.SaveQuick());
        HUDManager::Instance().SetStatusLine(false, std::wstring());
        host.SetGamePaused(*this, false, false);
        audio.SetEffectsMuted(false);
        audio.SetMusicMuted(false);
    } else if (m_QuickLoadRequested) {
        Trace("quick load");
        audio.SetMusicMuted(true);
        audio.SetEffectsMuted(true);
        HUDManager::Instance().UpdateEffects();
        // A load refused is said by the saves themselves, in its own line.
        if (host.LoadLatestSave())
            std::fprintf(stderr, "Quick load: restored from the saved game \"%s\"\n",
                         SaveGameManager::Instance()->GetLastFileName().c_str());
        m_Clock.Advance();
        HUDManager::Instance().SetStatusLine(false, std::wstring());
        audio.SetEffectsMuted(false);
        audio.SetMusicMuted(false);
    }
    m_QuickSaveRequested = false;
    m_QuickLoadRequested = false;
}

void GameSession::Update() {
    GameSessionHost& host = GetHost();
    UIManager& ui = UIManager::Instance();

    if (host.IsStressTest() && !m_Clock.IsPaused() && !ui.IsVisible()) {
        Trace("stress test");
        host.ProtectStressTestPlayer();
        if (--StressTestCountdown() <= 0) {
            StressTestCountdown() = 1000;
            RegisterManager::Instance()->SetCampaignWon(true);
            RegisterManager::Instance()->SetFailed(false);
            ui.ShowScreen(UIManager::kMissionEndScreen);
        }
    }
    if (!m_Clock.IsPaused()) {
        Trace("clock");
        m_Clock.Advance();
    }
    HandleQuickRequests();
    // The step of the last running frame while paused; the services using it are skipped then.
    m_FrameDelta = static_cast<float>(m_Clock.GetStep());
    if (host.AreInputDevicesAcquired()) {
        Trace("input devices");
        host.ReadInputDevices();
    }
    Trace("quick-save keys");
    host.HandleQuickSaveKeys(*this);
    Trace("console");
    host.UpdateConsole();
    if (m_Finished) return;
    Trace("performance overlay");
    UpdatePerformanceOverlay();

    AudioManager& audio = AudioManager::Instance();
    AudioListener* listener = audio.GetListener();
    if (WorldObject* entity = GetListenerEntity(); entity && listener) {
        Trace("listener placement");
        Matrix44 world;
        entity->GetTransform(world);
        listener->SetPosition({world.m[3][0], world.m[3][1], world.m[3][2]});
        listener->SetOrientation({world.m[2][0], world.m[2][1], world.m[2][2]},
                                 {world.m[1][0], world.m[1][1], world.m[1][2]});
    }
    Trace("audio");
    {
        const frameprofile::Scope sound(frameprofile::kAudio);
        audio.Update();
        Trace("music");
        MusicManager::Instance().Update();
    }

    if (!m_Clock.IsPaused()) {
        Trace("speech");
        {
            const frameprofile::Scope sound(frameprofile::kAudio);
            SpeechQueueManager::Instance().UpdateAll();
        }
        Trace("objectives");
        ObjectiveManager::Instance().Process(m_FrameDelta);
        Trace("events");
        EventQueue::Instance().Process();
        Trace("processables");
        m_ProcessLists.ProcessAll();
        // The renderer's per-frame work: the animated model instances compute this frame's
        // poses, after the objects that move them and before the rag-dolls and the updaters
        // that read them.
        Trace("renderer");
        RenModel::UpdateAnimations();
        Trace("rag-dolls");
        RagDollList::Instance()->UpdateAll(m_FrameDelta);
        Trace("post-animation updaters");
        PostAnimUpdater::UpdateAll();
        if (host.AreInputDevicesAcquired() && !host.IsFreeCameraMode()) {
            Trace("players");
            const frameprofile::Scope players(frameprofile::kPlayer);
            UpdatePlayers();
        }
        Trace("attached sounds");
        {
            const frameprofile::Scope sound(frameprofile::kAudio);
            AttachedSoundManager::Instance().Update();
            Trace("stampede rumble");
            BugStampedeRumble::Instance().Update();
        }
        if (m_SingleStepRequested) {
            m_SingleStepRequested = false;
            m_Clock.SetPaused(true);
        }
    }
    // The listener is heard where this frame put it, with the tweaks' factors.
    if (audio.GetListener()) Trace("listener commit");
    {
        const frameprofile::Scope sound(frameprofile::kAudio);
        audio.ApplyListenerTweaks();
    }
    // The multiplayer games: the client's update first, then the server's.
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) client->Update();
    if (MultiplayerServerGame* server = MultiplayerServerGame::Get()) server->Update();
    if (GetGameMode() == GAMEMODE_MULTIPLAYER) {
        Trace("statistics reset");
        RegisterManager::Instance()->Reset();
    }
    // The raw network messages waiting at the running game go to their handlers.
    ProcessNetworkMessages();
}
