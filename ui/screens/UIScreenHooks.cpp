#include "ui/screens/UIScreenHooks.h"

#include "core/HookRegistry.h"

namespace {

UIScreenHooks& Slot() {
    static UIScreenHooks hooks;
    return hooks;
}

const HookDeclaration kGameInfoHook{"ui/screens/UIScreenHooks.h:SetUIScreenHooks.currentGameInfo",
                                    [] { return static_cast<bool>(Slot().currentGameInfo); }};

}  // namespace

void SetUIScreenHooks(UIScreenHooks hooks) {
    Slot() = std::move(hooks);
}

const UIScreenHooks& GetUIScreenHooks() {
    return Slot();
}

GameInfo* CurrentGameInfo() {
    return Slot().currentGameInfo ? Slot().currentGameInfo() : nullptr;
}

