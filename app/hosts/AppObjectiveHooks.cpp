// What the objectives read of the application and the session.

#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "objectives/ObjectiveHooks.h"
#include "world/WorldObject.h"

namespace {

ObjectiveHooks MakeObjectiveHooks() {
    ObjectiveHooks hooks;
    hooks.firstPlayerEntity = [] {
        return ObjectRegistry::Instance().FindLiveAs<WorldObject>(GameSession::GetHost().GetFirstPlayerEntity());
    };
    return hooks;
}

}  // namespace

std::span<const AppHook> apphooks::Objectives() {
    static const AppHook hooks[] = {
        {[](AppGame&) { SetObjectiveHooks(MakeObjectiveHooks()); }, [](AppGame&) { SetObjectiveHooks({}); }},
    };
    return hooks;
}
