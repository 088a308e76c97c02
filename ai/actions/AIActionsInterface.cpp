/*
 * Puts two interface effects in reach of level scripts: switching the HUD and ending play on a
 * result screen. The HUD flag is tied to its property by address, while the menu name is copied
 * between member and property in the read and write steps. At a run the menu name is sorted into
 * an outcome, the outcome is recorded in the register manager, and only then is the screen for the
 * game mode shown.
 */
#include "ai/actions/AIActionsInterface.h"

#include "Multiplayer/MultiplayerGame.h"
#include "core/GameMode.h"
#include "core/PQVariableTemplate.h"
#include "core/StringUtil.h"
#include "core/BoundVariable.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"

namespace {

const char* const kShow = "Show";
const char* const kMenuName = "MenuName";

}  // namespace

// ---- AIA_HUDDisplay ---------------------------------------------------------------------------

AIA_HUDDisplay::AIA_HUDDisplay() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_HUDDisplay::DeclareVariables() {
    AIAction::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kShow, &m_Show);
}

void AIA_HUDDisplay::Execute(Abstract*) {
    HUDManager::Instance().SetEnabled(m_Show, true, kFadeStep);
}

// ---- AIA_LaunchMenu ---------------------------------------------------------------------------

AIA_LaunchMenu::AIA_LaunchMenu() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_LaunchMenu::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableString(kMenuName, m_MenuName));
}

void AIA_LaunchMenu::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Without the property the name held so far stays.
    if (PQVariable* name = set->Find(kMenuName)) m_MenuName = name->ToString();
}

void AIA_LaunchMenu::WriteVariables() {
    AIAction::WriteVariables();
    if (auto* name = GetVariableSet()->FindAs<PQVariableString>(kMenuName)) name->SetValue(m_MenuName);
}

void AIA_LaunchMenu::Execute(Abstract*) {
    UIManager& ui = UIManager::Instance();
    if (ui.IsVisible() && !IsMultiplayerJoined()) return;
    // At most one of the three flags is true. Any other name leaves all three false: campaign and
    // level attack then show their screen with the recorded results untouched, and multiplayer
    // does nothing.
    const bool success = EqualsNoCase(m_MenuName, kSuccess);
    const bool death = !success && EqualsNoCase(m_MenuName, kDeath);
    const bool failure = !success && !death && EqualsNoCase(m_MenuName, kFailure);
    RegisterManager& results = *RegisterManager::Instance();
    switch (GetGameMode()) {
        case GAMEMODE_CAMPAIGN:
            if (success || death || failure) {
                // Both flags are written for a recognised outcome, so an older result cannot
                // linger: a death stores false and false, a failure false and true.
                results.SetCampaignWon(success);
                results.SetFailed(failure);
            }
            ui.ShowScreen(UIManager::kMissionEndScreen);
            break;
        case GAMEMODE_MULTIPLAYER:  // only a win or a loss ends it
            if (!success && !failure) break;
            results.SetModeWon(success);
            ui.ShowScreen(UIManager::kCoopResultsScreen);
            break;
        case GAMEMODE_LEVELATTACK:
            if (success) results.SetModeWon(true);
            if (death || failure) {
                results.SetModeWon(false);
                results.SetFailed(failure);
            }
            ui.ShowScreen(UIManager::kLevelAttackScoreScreen);
            break;
        default:
            break;
    }
}
