/*
 * Builds the menu for playing alone and turns a pressed button into the next screen's id. Enter
 * makes the buttons anew and decides from the profile, its saves and the installed levels which of
 * them are made or greyed; Update then reads those same buttons. Before a screen is left for a
 * level or a list, the kind of list is stored through the uiscreens setters, since the next screen
 * is reached by its id alone.
 */
#include "ui/screens/UIScreenSingleplayer.h"

#include "core/GameMode.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "ui/UIHost.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

namespace {

// A static inside the function is built on the first call, so the name can be set or read at any
// moment of start-up.
std::string& FirstLevel() {
    static std::string level = UIScreenSingleplayer::kFirstCampaignLevel;
    return level;
}

}  // namespace

UIScreenSingleplayer::UIScreenSingleplayer() : UIScreen(kScreenId) {
    showVideo = true;
}

void UIScreenSingleplayer::SetFirstCampaignLevel(const std::string& level) {
    FirstLevel() = level.empty() ? std::string(kFirstCampaignLevel) : level;
}

const std::string& UIScreenSingleplayer::GetFirstCampaignLevel() {
    return FirstLevel();
}

void UIScreenSingleplayer::Enter() {
    // The extra levels button is not made on some visits, so its pointer from an earlier visit has
    // to be cleared here.
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    UIScreen::Enter();
    int32_t id = 1001;
    const float x = uiscreens::kMenuX;
    m_Buttons[kNewCampaign] =
        Add(uiscreens::MakeButton(id++, "UI_MENU_NEWCAMPAIGN", "UI_MENU_TT_NEWCAMPAIGN", x, 250.0f, 4));
    m_Buttons[kContinueCampaign] =
        Add(uiscreens::MakeButton(id++, "UI_MENU_CONTINUECAMPAIGN", "UI_MENU_TT_CONTINUECAMPAIGN", x, 285.0f, 27));
    // With extra levels the rows after continue stand at 320, 355 and 400; without them level
    // attack moves up to 320 and back to 365.
    float y = 285.0f;
    if (!GameInfoManager::Instance()->GetList(GITYPE_SINGLEPLAYER_EXTRAS).empty()) {
        y += 35.0f;
        m_Buttons[kExtraLevels] =
            Add(uiscreens::MakeButton(id++, "UI_MENU_EXTRALEVELS", "UI_MENU_TT_EXTRALEVELS", x, y, 23));
    }
    y += 35.0f;
    m_Buttons[kLevelAttack] =
        Add(uiscreens::MakeButton(id++, "UI_MENU_LEVELATTACK", "UI_MENU_TT_LEVELATTACK", x, y, 33));
    y += 45.0f;
    m_Buttons[kBack] = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_RETURN_MAINMENU", x, y, 0));
    const std::wstring title = GetUIText("UI_SINGLE_PLAYER");
    AddScreenDecor(id, &title, true, true, true);
    SetGameMode(GAMEMODE_CAMPAIGN);

    PlayerProfile* profile = uiscreens::CurrentProfile();
    const PlayerScore* score = profile ? profile->GetScore() : nullptr;
    m_Buttons[kLevelAttack]->SetDisabled(!score || !score->AnyUnlockedForLevelAttack());
    const size_t saves = profile ? SaveGameManager::Instance()->EnumerateSaves(profile->GetName()) : 0;
    m_Buttons[kContinueCampaign]->SetDisabled(saves == 0);
    // Without the campaign's first level there is no campaign to start: the difficulty screen
    // would have no level to play.
    m_Buttons[kNewCampaign]->SetDisabled(!GameInfoManager::Instance()->FindByName(FirstLevel()));
}

int32_t UIScreenSingleplayer::Update() {
    const int32_t result = UIScreen::Update();
    UIWidgetTextButton* newCampaign = m_Buttons[kNewCampaign];
    // A stress run presses the button by itself, but not when Enter has greyed it for want of the
    // first level.
    const bool stressStart = uihost::StressTest() && newCampaign && !newCampaign->disabled;
    if (uiscreens::Activated(newCampaign) || stressStart) {
        // The new campaign flag is set only once the level is selected; if that fails, the base
        // class's result is returned instead.
        if (uiscreens::SelectLevel(FirstLevel())) {
            uiscreens::SetNewCampaign(true);
            uiscreens::SetLevelListKind(0);
            return newCampaign->GetTargetScreen();
        }
        return result;
    }
    if (uiscreens::Activated(m_Buttons[kContinueCampaign])) {
        uiscreens::SetLevelListKind(0);
        return m_Buttons[kContinueCampaign]->GetTargetScreen();
    }
    if (uiscreens::Activated(m_Buttons[kExtraLevels])) {
        uiscreens::SetLevelListKind(2);
        return m_Buttons[kExtraLevels]->GetTargetScreen();
    }
    if (uiscreens::Activated(m_Buttons[kLevelAttack])) {
        uiscreens::SetLevelListKind(0);
        return m_Buttons[kLevelAttack]->GetTargetScreen();
    }
    if (uiscreens::Activated(m_Buttons[kBack])) {
        const int32_t target = m_Buttons[kBack]->GetTargetScreen();
        UIManager::Instance().GoBack();
        return target;
    }
    return result;
}
