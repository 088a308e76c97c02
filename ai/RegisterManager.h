// The register of the level being played: how many bugs of each kind, soldiers and
// destructible objects died, the time played and health left, the difficulty and par time, and
// how the level ended. Every dying bug and soldier reports here; the result screens read it to
// compute the scores; its counters travel inside quick saves and save games.
//
// What a death touches outside the statistics (objectives, dead-body clean-up, the HUD, the
// multiplayer and game modes, the players) is reached through RegisterServices, which the
// layers that own those install. Without one the register behaves as in single-player
// campaign play with no HUD.
#pragma once

#include <cstdint>

#include "core/GameMode.h"
#include "platform/math/MathTypes.h"
#include "world/AITypeID.h"

class CombatEntity;
class PQVariableSet;

class RegisterServices {
public:
    virtual ~RegisterServices() = default;

    // Hands the death to the objective manager, which passes it on to the kill tallies while an
    // objective is current.
    virtual void PassDeathToObjectives(CombatEntity* /*entity*/, CombatEntity* /*killer*/) {}
    // The AI manager decides whether the body goes now or later.
    virtual void ClearUpDeadBody(CombatEntity* /*entity*/) {}
    // 0 single player, 1 a multiplayer server game exists, 2 a client game exists.
    virtual int GetMultiplayerMode() const { return 0; }
    // The entity of the application's first player record; none when there is none.
    virtual CombatEntity* GetFirstPlayerEntity() const { return nullptr; }
    // The AI manager's first player entity; none when there is none.
    virtual CombatEntity* GetAIPlayerEntity() const { return nullptr; }

    // The running session's game time and level-attack par time; false when no session runs.
    virtual bool GetSessionTimes(double& /*gameTime*/, float& /*levelAttackParTime*/) const {
        return false;
    }

    // The HUD of a level-attack game.
    virtual void SetHUDKillCount(uint32_t /*kills*/) {}
    virtual void SetHUDScore(uint32_t /*score*/) {}
    virtual void ShowHUDScorePopup(uint32_t /*value*/, const Vec3& /*position*/) {}

    // The tuning values that allow a soldier to thank the player.
    struct ThankTuning {
        float radius = 20.0f;               // "ThankPlayerRadius"
        float maxHealth = 0.5f;             // "ThankPlayerMaxHealth"
        float minInterval = 20.0f;          // "ThankPlayerMinInterval"
        float personalInterval = 300.0f;    // "ThankPlayerPersonalInterval"
    };
    virtual ThankTuning GetThankTuning() const { return ThankTuning(); }
};

class RegisterManager {
public:
    // The 19 bug kill counters, in member order.
    enum eKillCounter {
        KILLS_WARRIOR, KILLS_TIGER, KILLS_TIGERSHARD, KILLS_TIGERSPIT, KILLS_HOPPER,
        KILLS_RIPPLER, KILLS_FIREFLY, KILLS_PLASMA, KILLS_BABYPLASMA, KILLS_TANKER,
        KILLS_BABYTANKER, KILLS_RHINO, KILLS_CHARIOT, KILLS_SENTINEL, KILLS_CLIFFMITE,
        KILLS_BLASTER, KILLS_MIND, KILLS_ROYAL, KILLS_ROYALX,
        KILL_COUNTER_COUNT
    };
    // The speech event of a soldier thanking the player.
    static constexpr int kThanksSpeechEvent = 19;
    static constexpr const char* kVariableGroup = "RegisterManager";

    // The application's register, made on first use and never deleted.
    static RegisterManager* Instance();

    RegisterManager() = default;  // everything zero
    RegisterManager(const RegisterManager&) = delete;
    RegisterManager& operator=(const RegisterManager&) = delete;

    // Not owned; null puts back the single-player defaults.
    void SetServices(RegisterServices* services) { m_Services = services; }
    bool HasServices() const { return m_Services != nullptr; }

    // The bug counters, soldiers killed, player deaths, time played and health left to 0.
    void Reset();
    void SetLevelResult(float timePlayed, float healthLeft, float parTime, int32_t difficulty);
    RegisterManager* GetStatistics() { return this; }
    void AddDestroyedObject() { ++m_NumDestroyedObjects; }
    void SetNumDestroyedObjects(uint32_t count) { m_NumDestroyedObjects = count; }

    // A bug or soldier died; the killer may be null.
    void RegisterDeath(CombatEntity* entity, CombatEntity* killer);

    // ---- Scoring -----------------------------------------------------------------------------
    // Unsigned 32-bit arithmetic throughout, wrapping on overflow.
    uint32_t GetTotalKills() const;
    uint32_t ComputeScore(bool applyTimePenalty) const;
    uint32_t GetCompletionBonus() const;
    uint32_t GetParTimeBonus() const;
    uint32_t ComputeTotalScore(bool applyTimePenalty) const;

    // ---- Quick-save values -------------------------------------------------------------------
    // Adds the "RegisterManager" group of 24 values to the set.
    void DeclareVariables(PQVariableSet* set);
    // The group's values into the register, or the register into them; nothing when the set
    // holds no such group.
    void ReadVariables(PQVariableSet* set);
    void WriteVariables(PQVariableSet* set);

    // ---- Values ------------------------------------------------------------------------------
    uint32_t GetKills(eKillCounter counter) const { return m_Kills[counter]; }
    void SetKills(eKillCounter counter, uint32_t value) { m_Kills[counter] = value; }
    uint32_t GetNumKeltansKilled() const { return m_NumKeltansKilled; }
    uint32_t GetNumPlayerDeaths() const { return m_NumPlayerDeaths; }
    void AddPlayerDeath() { ++m_NumPlayerDeaths; }
    float GetTimePlayed() const { return m_TimePlayed; }
    float GetHealthLeft() const { return m_HealthLeft; }
    uint32_t GetNumDestroyedObjects() const { return m_NumDestroyedObjects; }
    int32_t GetDifficulty() const { return m_Difficulty; }
    float GetParTime() const { return m_ParTime; }

    // The end-of-level flags, written by the game-over menus, failed objectives, the player's
    // death and the stress test; read by the result screens.
    bool GetCampaignWon() const { return m_CampaignWon; }
    void SetCampaignWon(bool won) { m_CampaignWon = won; }
    bool GetModeWon() const { return m_ModeWon; }
    void SetModeWon(bool won) { m_ModeWon = won; }
    bool GetFailed() const { return m_Failed; }
    void SetFailed(bool failed) { m_Failed = failed; }
    // The player's death ends a campaign or a level attack unresolved: neither won nor failed
    // until the game-over menu says which. A multiplayer game keeps its flags.
    void ClearResultOnDeath(int gameMode) {
        if (gameMode == GAMEMODE_CAMPAIGN) m_CampaignWon = false;
        if (gameMode == GAMEMODE_LEVELATTACK) m_ModeWon = false;
        if (gameMode == GAMEMODE_CAMPAIGN || gameMode == GAMEMODE_LEVELATTACK) m_Failed = false;
    }

    // The game time of the last thanks any soldier spoke.
    double GetLastCommentTime() const { return m_LastCommentTime; }
    void SetLastCommentTime(double time) { m_LastCommentTime = time; }

private:
    const RegisterServices& Services() const;
    RegisterServices& Services();
    void MaybeThankPlayer(CombatEntity* entity, const RegisterServices& services);

    uint32_t m_Kills[KILL_COUNTER_COUNT] = {};
    uint32_t m_NumKeltansKilled = 0;
    uint32_t m_NumPlayerDeaths = 0;
    float m_TimePlayed = 0.0f;
    float m_HealthLeft = 0.0f;
    uint32_t m_NumDestroyedObjects = 0;
    int32_t m_Difficulty = 0;
    float m_ParTime = 0.0f;
    bool m_CampaignWon = false;
    bool m_ModeWon = false;
    bool m_Failed = false;
    double m_LastCommentTime = 0.0;
    RegisterServices* m_Services = nullptr;  // not owned
};
