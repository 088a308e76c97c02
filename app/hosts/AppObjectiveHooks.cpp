// What the objectives read of the application and the session.

#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "objectives/ObjectiveHooks.h"

namespace {

ObjectiveHooks MakeObjectiveHooks() {
    ObjectiveHooks hooks;
    // Unchecked: the objectives check it alive and a world object themselves, and only when it
    // changes or something has died, where every sub-objective's frame asked the registry here.
    hooks.firstPlayerEntity = []() -> const void* {
        return GameSession::GetHost().GetFirstPlayerEntity();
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
