/*
 * Maps a screen's id to a newly made screen object and hands that mapping to the interface manager
 * as a function pointer. The caller owns what comes back; nothing is kept here between calls. The
 * demonstration's offer tries its own screens first and calls this one for the rest, so a screen
 * added here is offered in both builds unless the demonstration answers its id itself.
 */
#include "ui/screens/UIScreens.h"

#include "ui/UIManager.h"
#include "ui/UIScreen.h"
#include "ui/screens/UIScreenBriefing.h"
#include "ui/screens/UIScreenCampaignScore.h"
#include "ui/screens/UIScreenCreateServer.h"
#include "ui/screens/UIScreenCredits.h"
#include "ui/screens/UIScreenDifficultySelect.h"
#include "ui/screens/UIScreenExtras.h"
#include "ui/screens/UIScreenLevelAttackScore.h"
#include "ui/screens/UIScreenJoinGame.h"
#include "ui/screens/UIScreenLevelLists.h"
#include "ui/screens/UIScreenLoadGame.h"
#include "ui/screens/UIScreenLobby.h"
#include "ui/screens/UIScreenMainMenu.h"
#include "ui/screens/UIScreenMissionEnd.h"
#include "ui/screens/UIScreenMultiplayer.h"
#include "ui/screens/UIScreenNetworkResults.h"
#include "ui/screens/UIScreenOptions.h"
#include "ui/screens/UIScreenOptionsAudio.h"
#include "ui/screens/UIScreenOptionsGame.h"
#include "ui/screens/UIScreenOptionsGraphics.h"
#include "ui/screens/UIScreenOptionsPlayer.h"
#include "ui/screens/UIScreenPause.h"
#include "ui/screens/UIScreenProfiles.h"
#include "ui/screens/UIScreenSaveGame.h"
#include "ui/screens/UIScreenSingleplayer.h"
#include "ui/screens/UIScreenStart.h"

// The flag is unnamed because the answer does not depend on it, but it has to stay in the
// signature, which must match the type SetScreenOffer takes and which OfferDemoUIScreen also has.
// Only the constructor runs here; the start and single player screens, for instance, make their
// widgets later, in Enter.
std::unique_ptr<UIScreen> OfferUIScreen(int32_t id, bool) {
    // The labels are the classes' own constants, so two screens given the same id would not
    // compile. Id 2 gives the title screen, 8 the single player menu and 28 the save screen.
    switch (id) {
        // The demonstration build's own screens are offered above this folder
        // (ui/screens/demo); these are the full game's.
        case UIScreenStart::kScreenId:
            return std::make_unique<UIScreenStart>();
        case UIScreenBriefing::kScreenId:
            return std::make_unique<UIScreenBriefing>();
        case UIScreenDifficultySelect::kScreenId:
            return std::make_unique<UIScreenDifficultySelect>();
        case UIScreenMainMenu::kScreenId:
            return std::make_unique<UIScreenMainMenu>();
        case UIScreenSingleplayer::kScreenId:
            return std::make_unique<UIScreenSingleplayer>();
        case UIScreenOptions::kScreenId:
            return std::make_unique<UIScreenOptions>();
        case UIScreenOptionsAudio::kScreenId:
            return std::make_unique<UIScreenOptionsAudio>();
        case UIScreenOptionsPlayer::kScreenId:
            return std::make_unique<UIScreenOptionsPlayer>();
        case UIScreenOptionsGame::kScreenId:
            return std::make_unique<UIScreenOptionsGame>();
        case UIScreenOptionsGraphics::kScreenId:
            return std::make_unique<UIScreenOptionsGraphics>();
        case UIScreenLevelSelect::kScreenId:
            return std::make_unique<UIScreenLevelSelect>();
        case UIScreenLevelAttackSelect::kScreenId:
            return std::make_unique<UIScreenLevelAttackSelect>();
        case UIScreenProfileSelect::kScreenId:
            return std::make_unique<UIScreenProfileSelect>();
        case UIScreenProfileSettings::kScreenId:
            return std::make_unique<UIScreenProfileSettings>();
        case UIScreenCampaignScore::kScreenId:
            return std::make_unique<UIScreenCampaignScore>();
        case UIScreenPause::kScreenId:
            return std::make_unique<UIScreenPause>();
        case UIScreenExtras::kScreenId:
            return std::make_unique<UIScreenExtras>();
        case UIScreenCredits::kScreenId:
            return std::make_unique<UIScreenCredits>();
        case UIScreenLevelAttackScore::kScreenId:
            return std::make_unique<UIScreenLevelAttackScore>();
        case UIScreenLoadGame::kScreenId:
            return std::make_unique<UIScreenLoadGame>();
        case UIScreenSaveGame::kScreenId:
            return std::make_unique<UIScreenSaveGame>();
        case UIScreenMissionEnd::kScreenId:
            return std::make_unique<UIScreenMissionEnd>();
        case UIScreenMultiplayer::kScreenId:
            return std::make_unique<UIScreenMultiplayer>();
        case UIScreenServerFull::kScreenId:
            return std::make_unique<UIScreenServerFull>();
        case UIScreenCreateServer::kScreenId:
            return std::make_unique<UIScreenCreateServer>();
        case UIScreenJoinGame::kScreenId:
            return std::make_unique<UIScreenJoinGame>();
        case UIScreenLobby::kScreenId:
            return std::make_unique<UIScreenLobby>();
        case UIScreenConnectionError::kScreenId:
            return std::make_unique<UIScreenConnectionError>();
        case UIScreenCOOPResults::kScreenId:
            return std::make_unique<UIScreenCOOPResults>();
        default:
            // An id without a screen is an ordinary answer, not an error: the caller gets an empty
            // pointer and has to test it before use.
            return nullptr;
    }
}

// Needed only where the full game's screens are offered alone; InstallDemoUIScreens installs a
// function that already falls back on OfferUIScreen.
void InstallUIScreens() {
    UIManager::SetScreenOffer(&OfferUIScreen);
}
