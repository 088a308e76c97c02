// What the level's statistics register asks of the objectives and the session when a bug or a
// soldier dies.

#include <memory>

#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "ai/EntityCombatant.h"
#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "objectives/ObjectiveManager.h"

namespace {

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

std::unique_ptr<RegisterHost> s_AppRegisterHostHost;

}  // namespace

std::span<const AppHook> apphooks::Register() {
    static const AppHook hooks[] = {
        {[](AppGame& app) {
             s_AppRegisterHostHost = std::make_unique<RegisterHost>(app);
             RegisterManager::Instance()->SetServices(s_AppRegisterHostHost.get());
         },
         [](AppGame&) {
             RegisterManager::Instance()->SetServices(nullptr);
             s_AppRegisterHostHost.reset();
         }},
    };
    return hooks;
}
