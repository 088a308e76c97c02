#include "ui/screens/UIScreens.h"

#include <memory>

#include "ui/UIManager.h"
#include "ui/screens/UIScreenBriefing.h"

void OfferUIScreens(UIManager& ui) {
    ui.AddScreen(std::make_unique<UIScreenBriefing>());
}

void InstallUIScreens() {
    UIManager::SetScreenOffer(&OfferUIScreens);
}
