// GameSessionHost: what the session asks of the application above it (the console, the input
// devices, the settings, the save games, the player records). The application installs its
// own; until it does, a host without console, devices or players answers.
#pragma once

#include <string>
#include <vector>

class Abstract;
class GameSession;
class Player;
class PlayerProfile;

class GameSessionHost {
public:
    virtual ~GameSessionHost() = default;

    // ---- Console and run mode -------------------------------------------------------------
    virtual bool IsConsoleOpen() { return false; }
    virtual void UpdateConsole() {}
    // The "-stresstest" option.
    virtual bool IsStressTest() { return false; }
    // The level being played, when the application has one.
    virtual bool GetCurrentLevelName(std::string& name) {
        (void)name;
        return false;
    }
    virtual void SetCurrentLevelName(const std::string&) {}
    // The folder the session's own logs go to.
    virtual std::string GetUserFolder();

    // ---- Input ----------------------------------------------------------------------------
    // True when the keyboard and the mouse both exist and are acquired.
    virtual bool AreInputDevicesAcquired() { return false; }
    // Reads the mouse, then the keyboard.
    virtual void ReadInputDevices() {}
    // The quick-save keys of this frame; they may ask for a save or a load next frame. The
    // default runs GameSession::HandleQuickSaveKeys.
    virtual void HandleQuickSaveKeys(GameSession& session);
    // The keyboard key of that code went down at this update.
    virtual bool KeyPressed(int code) {
        (void)code;
        return false;
    }
    virtual bool IsFreeCameraMode() { return false; }

    // ---- Settings -------------------------------------------------------------------------
    virtual int GetEffectQuality() { return 2; }
    virtual bool GetAdaptivePerformance() { return false; }
    // The renderer's adaptive detail factor (0 to 1) while adaptive performance is on.
    virtual float GetAdaptiveFactor() { return 0.0f; }
    virtual int GetAudioQuality() { return 0; }
    // "Shadows" (0 off) and "ShadowDependencies" (1: draw the contexts that shadow a visible
    // one).
    virtual int GetShadows() { return 1; }
    virtual int GetShadowDependencies() { return 1; }

    // ---- Saves and players ----------------------------------------------------------------
    // Pauses or resumes the session clock; pausing with the thumbnail flag renders the frame
    // into the save's picture source, resuming deletes that file.
    virtual void SetGamePaused(GameSession& session, bool pause, bool thumbnail);
    // Writes a save with an empty name (named after the level and the time); what the save
    // answered (SaveGameManager::SAVE_OK and its other codes).
    virtual int SaveQuick();
    // Restores the newest save of the current level and difficulty; false when none was.
    virtual bool LoadLatestSave();
    // The current player profile (entry 0 of the profile list); none without one.
    virtual PlayerProfile* GetCurrentProfile() { return nullptr; }
    // The "-devuser" and "-d" options.
    virtual bool IsDeveloperUser() { return false; }
    virtual bool IsDemoMode() { return false; }
    virtual void OpenConsole() {}
    // Set to 1 by the multiplayer screen, to 0 or 2 by the single-player screen.
    virtual int GetSessionKind() { return 0; }
    // True while a multiplayer server or client game exists.
    virtual bool HasMultiplayerGame() { return false; }
    // The game view's camera follows that object (none: the player's own view).
    virtual void SetGameViewSubject(Abstract* object) { (void)object; }
    // True when the player record of that number (1 to 32) exists and has an entity.
    virtual bool PlayerHasEntity(int playerNumber) {
        (void)playerNumber;
        return false;
    }
    // The local player's entity (player 1 in single player), or none.
    virtual Abstract* GetLocalPlayerEntity() { return nullptr; }
    // The entity of the first player record, or none.
    virtual Abstract* GetFirstPlayerEntity() { return nullptr; }
    // Every player record's per-frame update, in list order.
    virtual void UpdatePlayers() {}
    // The application's player records, in list order (player 1 first); none without any.
    virtual std::vector<Player*> GetPlayerRecords() { return {}; }
    // Sets the damage multiplier of the object named "AIPlayer_0001" when it is a player.
    virtual void ProtectStressTestPlayer() {}
    // ---- Levels ---------------------------------------------------------------------------
    // The folder tree of the installation (defaults below the data root: "OV\<level>\" and
    // "OV\Globals\"); each ends in a backslash.
    virtual std::string GetLevelFolder(const std::string& level);
    virtual std::string GetGlobalFolder();
    // The setting "DisplayTimer".
    virtual int GetDisplayTimer() { return 0; }
    // The names of the global ".instances" files the application's levels include; a level
    // reloaded in place reads them again.
    virtual std::vector<std::string> GetGlobalInstanceScripts() { return {}; }
    // Steps of the start of play that belong to subsystems above the session: the pool of
    // generic particle systems and the order of the animation registry.
    virtual void PrepareStartOfPlay(GameSession&) {}
    // Resets every material before the terrain is cut.
    virtual void ResetMaterials() {}
};
