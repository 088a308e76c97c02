// What the objectives read and set of the application, the session and the register.

#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "objectives/ObjectiveHooks.h"
#include "world/WorldObject.h"

namespace {

ObjectiveHooks MakeObjectiveHooks(AppGame& app) {
    ObjectiveHooks hooks;
    hooks.gameMode = [&app] { return app.GetGameMode(); };
    hooks.firstPlayerEntity = [] {
        return ObjectRegistry::Instance().FindLiveAs<WorldObject>(GameSession::GetHost().GetFirstPlayerEntity());
    };
    hooks.setCampaignWon = [](bool won) { RegisterManager::Instance()->SetCampaignWon(won); };
    hooks.setModeWon = [](bool won) { RegisterManager::Instance()->SetModeWon(won); };
    hooks.setFailed = [](bool failed) { RegisterManager::Instance()->SetFailed(failed); };
    hooks.numDestroyedObjects = [] { return RegisterManager::Instance()->GetNumDestroyedObjects(); };
    return hooks;
}

}  // namespace

std::span<const AppHook> apphooks::Objectives() {
    static const AppHook hooks[] = {
        {[](AppGame& app) { SetObjectiveHooks(MakeObjectiveHooks(app)); }, [](AppGame&) { SetObjectiveHooks({}); }},
    };
    return hooks;
}
