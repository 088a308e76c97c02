// What the level's statistics register asks of the objectives and the session when a bug or a
// soldier dies, and the deaths of the AI's entities counted in it.

#include <memory>

#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "ai/CombatEntity.h"
#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "objectives/ObjectiveManager.h"

namespace {

// An AI entity as the level's register and the kill tallies see it. What the dead was fighting
// is not passed on: it only lets a soldier thank the player, which a bug's death does not ask.
class EntityCombatant : public CombatEntity {
public:
    explicit EntityCombatant(AIEntity* entity = nullptr) : m_Entity(entity) {}
    AIEntity* GetEntity() const { return m_Entity; }
    bool IsA(eAITypeID type) const override { return m_Entity->IsA(type); }
    std::string GetObjectName() const override { return m_Entity->GetName(); }
    const AIGroup* GetGroup() const override { return m_Entity->GetGroup(); }
    Vec3 GetPosition() const override { return m_Entity->GetPosition(); }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return m_Entity->GetMode(); }
    float GetHealth() const override { return m_Entity->GetHealth(); }

private:
    AIEntity* m_Entity;
};

// The register's host. The players, the multiplayer games and the level-attack HUD are not built: their
// questions keep the register's single-player answers.
class RegisterHost : public RegisterServices {
public:
    explicit RegisterHost(AppGame& app) : m_App(app) {}
    // The running session's AI manager fades and caps the bodies of the bugs.
    void ClearUpDeadBody(CombatEntity* entity) override {
        GameSession* session = m_App.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        auto* dead = dynamic_cast<AIEntity*>(entity);
        if (auto* view = dynamic_cast<EntityCombatant*>(entity)) dead = view->GetEntity();
        if (ai && dead) ai->ClearUpDeadBodies(dead);
    }
    // The first player record's entity, else the AI manager's local player: the register counts
    // the kills made by its name.
    CombatEntity* GetFirstPlayerEntity() const override {
        GameSession* session = m_App.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        auto* player = ObjectRegistry::Instance().FindLiveAs<AIEntity>(GameSession::GetHost().GetFirstPlayerEntity());
        if (!player && ai) player = dynamic_cast<AIEntity*>(ai->GetPlayer(0));
        if (!player) return nullptr;
        m_Player = EntityCombatant(player);
        return &m_Player;
    }
    // The kill tallies count only while an objective is current.
    void PassDeathToObjectives(CombatEntity* entity, CombatEntity* killer) override {
        ObjectiveManager::Instance().RegisterDeath(entity, killer);
    }
    int GetGameMode() const override { return m_App.GetGameMode(); }
    bool GetSessionTimes(double& gameTime, float& levelAttackParTime) const override {
        GameSession* session = m_App.GetSession();
        if (!session) return false;
        gameTime = session->GetClock().GetGameTime();
        levelAttackParTime = session->GetLevelAttackParTime();
        return true;
    }

private:
    AppGame& m_App;
    mutable EntityCombatant m_Player;
};

std::unique_ptr<RegisterHost> s_Host;

}  // namespace

void apphooks::RegisterKill(AIEntity* dead, AIEntity* killer) {
    EntityCombatant entity(dead);
    EntityCombatant by(killer);
    RegisterManager::Instance()->RegisterDeath(&entity, killer ? &by : nullptr);
}

std::span<const AppHook> apphooks::Register() {
    static const AppHook hooks[] = {
        {[](AppGame& app) {
             s_Host = std::make_unique<RegisterHost>(app);
             RegisterManager::Instance()->SetServices(s_Host.get());
         },
         [](AppGame&) {
             RegisterManager::Instance()->SetServices(nullptr);
             s_Host.reset();
         }},
    };
    return hooks;
}
