#include "ui/screens/UIScreens.h"

#include "ui/UIManager.h"
#include "ui/UIScreen.h"
#include "ui/screens/UIScreenBriefing.h"

std::unique_ptr<UIScreen> OfferUIScreen(int32_t id, bool) {
    switch (id) {
        case UIScreenBriefing::kScreenId:
            return std::make_unique<UIScreenBriefing>();
        default:
            return nullptr;
    }
}

void InstallUIScreens() {
    UIManager::SetScreenOffer(&OfferUIScreen);
}
