#include "ui/screens/UIScreenHooks.h"

#include "core/HookRegistry.h"

namespace {

UIScreenHooks& Slot() {
    static UIScreenHooks hooks;
    return hooks;
}

const HookTableDeclaration<UIScreenHooks> kScreenHooks("ui/screens/UIScreenHooks.h:SetUIScreenHooks", &Slot,
                                                      {
                                                          {"currentGameInfo", &UIScreenHooks::currentGameInfo},
                                                      });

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

