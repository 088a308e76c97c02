/*
 * Turns one button press into a level start at a chosen difficulty. Enter builds the buttons and
 * disables those that cannot be used, Update acts on the press, and Leave adds what belongs to the
 * departure. The two static flags carry the decision from Update to Leave; Enter clears them, so
 * leaving by back stops no sounds and plays no movie.
 */
#include "ui/screens/UIScreenDifficultySelect.h"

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

bool UIScreenDifficultySelect::s_DifficultyChosen = false;
bool UIScreenDifficultySelect::s_CampaignStarted = false;

namespace {


}  // namespace

UIScreenDifficultySelect::UIScreenDifficultySelect() : UIScreen(kScreenId) {}

void UIScreenDifficultySelect::Enter() {
    m_Backdrop = nullptr;
    m_Easy = m_Normal = m_Hard = m_Back = nullptr;
    s_DifficultyChosen = false;
    s_CampaignStarted = false;
    UIScreen::Enter();
    const bool demo = uihost::DemoMode();
    int32_t id = 1001;
    const float x = uiscreens::kMenuX;
    m_Backdrop = Add(uiscreens::MakeBackdrop(id++), true);
    m_Easy = Add(uiscreens::MakeButton(id++, "UI_DIFFICULTY_EASY", "UI_TT_SELECT_EASY", x, 250.0f, 0));
    // The rows close up when normal is left out: hard is at 320 and back at 370 with it, at 285
    // and 335 without.
    float y = 285.0f;
    if (!demo) {
        m_Normal = Add(uiscreens::MakeButton(id++, "UI_DIFFICULTY_NORMAL", "UI_TT_SELECT_NORMAL", x, y, 0));
        y += 35.0f;
    }
    m_Hard = Add(uiscreens::MakeButton(id++, "UI_DIFFICULTY_HARD", "UI_TT_SELECT_HARD", x, y, 0));
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", x, y + 50.0f, 0));
    const std::wstring title = GetUIText("UI_DIFFICULTY_SELECT");
    AddScreenDecor(id, &title, true, true, true);

    GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    if (!level) {
        // No level to start: only back leads anywhere.
        for (UIWidgetTextButton* button : {m_Easy, m_Normal, m_Hard})
            if (button) button->SetDisabled(true);
        return;
    }
    // The demonstration build must return here, because m_Normal is null there and is used without
    // a check below.
    if (demo || GetGameMode() != GAMEMODE_LEVELATTACK) return;
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    const PlayerScore* score = profile ? profile->GetScore() : nullptr;
    // Without a profile, a score or a record of this level, all three buttons stay enabled.
    if (const LevelRecord* record = score ? score->FindLevelRecord(level->GetDirectory()) : nullptr) {
        m_Easy->SetDisabled(!record->m_LevelAttackEasyAvailable);
        m_Normal->SetDisabled(!record->m_LevelAttackNormalAvailable);
        m_Hard->SetDisabled(!record->m_LevelAttackHardAvailable);
    }
}

int32_t UIScreenDifficultySelect::Update() {
    PlayerProfile* profile = uiscreens::CurrentProfile();
    int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    // Stays -1 when no difficulty was picked, back included, and the test below then ends the
    // update without starting anything.
    int32_t difficulty = -1;
    // The stress test takes the first difficulty there is.
    if (uiscreens::Activated(m_Easy) || (uihost::StressTest() && m_Easy && !m_Easy->disabled))
        difficulty = PlayerProfile::DIFFICULTY_EASY;
    else if (uiscreens::Activated(m_Normal))
        difficulty = PlayerProfile::DIFFICULTY_NORMAL;
    else if (uiscreens::Activated(m_Hard))
        difficulty = PlayerProfile::DIFFICULTY_HARD;
    else if (uiscreens::Activated(m_Back)) {
        ui.GoBack();
        result = m_Back->GetTargetScreen();
    }
    if (difficulty < 0 || !level) return result;
    s_DifficultyChosen = true;
    // This alone does not write the profile; only the new campaign branch below saves it.
    if (profile) profile->SetDifficulty(difficulty);
    ui.StopSounds(false);
    const std::string levelName = level->GetDirectory();
    if (uiscreens::NewCampaign()) {
        s_CampaignStarted = true;
        if (profile) {
            if (PlayerScore* score = profile->GetScore()) {
                // The totals are zeroed before SaveProfile so that the written profile already
                // holds the fresh campaign.
                score->m_TotalCampaignScore = 0;
                score->m_TotalCampaignBugsKilled = 0;
            }
            uiscreens::SaveProfile(profile);
            SaveGameManager::Instance()->CreateLevelStartSave(profile->GetName(), level->GetID(), 0, 0, difficulty);
        }
        uiscreens::SetLevelStartRecord(level->GetID(), difficulty, 0, 0);
        // Uses up the request; otherwise the next level started from this screen would reset the
        // campaign totals again.
        uiscreens::SetNewCampaign(false);
    }
    ui.ClearScreenHistory();
    ui.mode = UIManager::kModeInGame;
    ui.StartLevel(levelName, 0);
    return result;
}

void UIScreenDifficultySelect::Leave() {
    UIManager& ui = UIManager::Instance();
    if (s_DifficultyChosen) ui.StopSounds(true);
    if (s_CampaignStarted && GetGameMode() != GAMEMODE_LEVELATTACK) {
        const std::string folder = uihost::LocalisedMoviesFolder();
        // The folder and the file name are joined as they are, so the folder must end with a
        // separator.
        if (!folder.empty() && !uihost::SkipMovies()) ui.PlayMovies({folder + kIntroMovie});
    }
    m_Backdrop = nullptr;
    m_Easy = m_Normal = m_Hard = m_Back = nullptr;
    UIScreen::Leave();
}
