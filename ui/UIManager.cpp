#include "ui/UIManager.h"

namespace {

UIManager*& TheUI() {
    static UIManager* ui = nullptr;
    return ui;
}

}  // namespace

UIManager& UIManager::Instance() {
    if (!TheUI()) TheUI() = new UIManager;
    return *TheUI();
}

void UIManager::DestroyInstance() {
    delete TheUI();
    TheUI() = nullptr;
}
