/*
 * Fills a list with levels and keeps the info panel, the profile and the application's current
 * level in step with the selected row. The base class builds the shared widgets and turns a row's
 * key back into a level; each derived Enter copies the levels into m_Levels, adds the rows that
 * qualify and shows the first selection. After that Update checks the buttons and hands the rest
 * to ListChanges, which calls the derived ShowSelectedLevel. A row's key is its position in
 * m_Levels, so that vector must not be reordered during a visit.
 */
#include "ui/screens/UIScreenLevelLists.h"

#include <sstream>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "core/StringUtil.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// The middle of the info panel, which runs from 530 to 860.
constexpr float kInfoX = 695.0f;

}  // namespace

// ---- Shared ---------------------------------------------------------------------------------

void UIScreenLevelList::Forget() {
    // Clears borrowed widget pointers and leaves m_Levels alone. Overrides call this one first and
    // then clear their own, and Leave reaches them through the virtual call.
    m_List = nullptr;
    m_LevelName = nullptr;
    m_Preview = nullptr;
    m_Load = m_Back = nullptr;
    m_ListPanel = m_InfoPanel = nullptr;
}

// Leaves the name as "UI_UNAVAILABLE" and the preview without a picture; the first
// ShowSelectedLevel or ShowLevel fills them in, so it has to run after this.
void UIScreenLevelList::BuildPanels(int32_t& id) {
    m_ListPanel = Add(uiscreens::MakePanel(id++, 150.0f, 150.0f, 480.0f, 650.0f));
    Add(uiscreens::MakeLabel(id++, "UI_LABEL_LEVEL_LIST", 315.0f, 170.0f));
    auto list = std::make_unique<UIWidgetVScrollList>(id++);
    list->SetLayout(170.0f, 200.0f, 0.0f, 255.0f, 20.0f, kVisibleRows);
    list->FinishSetup();
    m_List = Add(std::move(list));
    m_InfoPanel = Add(uiscreens::MakePanel(id++, 530.0f, 150.0f, 860.0f, 650.0f));
    Add(uiscreens::MakeLabel(id++, "UI_LEVELNAME", kInfoX, 170.0f));
    m_LevelName = Add(uiscreens::MakeText(id++, GetUIText("UI_UNAVAILABLE"), kInfoX, 190.0f, 0.75f));
    auto preview = std::make_unique<UIWidgetTexturedQuad>(id++);
    preview->GetQuad().SetRect(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom, 0.0f);
    preview->GetQuad().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    preview->GetQuad().SetTexCoordsFromPixels(0, 0, 256, 192);
    preview->FinishSetup();
    m_Preview = Add(std::move(preview));
}

void UIScreenLevelList::BuildButtons(int32_t& id, float x) {
    m_Load = Add(uiscreens::MakeButton(id++, "UI_LOAD_LEVEL", "UI_TT_LOAD_SELECTED_LEVEL", x, 570.0f,
                                       kDifficultyScreen, uiscreens::kCentredText, 0.75f));
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_RETURN_MAINMENU", x, 600.0f, 0,
                                       uiscreens::kCentredText, 0.75f));
}

GameInfo* UIScreenLevelList::LevelAt(int32_t key) const {
    // The sign is tested before the cast, which would turn -1 into a huge position. A key in range
    // may still belong to a level that is gone, hence the live lookup.
    if (key < 0 || static_cast<size_t>(key) >= m_Levels.size()) return nullptr;
    return uiscreens::LiveGameInfo(m_Levels[static_cast<size_t>(key)]);
}

GameInfo* UIScreenLevelList::SelectedLevel() const {
    // The row count is checked first, so an empty list gives no level whatever key it reports.
    return m_List && m_List->GetRowCount() > 0 ? LevelAt(m_List->GetSelectedKey()) : nullptr;
}

void UIScreenLevelList::ShowPreview(const GameInfo& level) {
    if (!m_Preview) return;
    UIQuad& quad = m_Preview->GetQuad();
    quad.SetTextureByName(UserInterfaceFolderPath() + level.GetPreviewImage());
    // Takes 256 by 192 pixels of the picture, the size of the preview rectangle (823 - 567 by 402
    // - 210), so it is shown one to one.
    quad.SetTexCoordsFromPixels(0, 0, 256, 192);
}

// Passes `result` through unless the list changed in this update. A chosen row replaces it with
// the load button's target, the same way out as the button itself.
int32_t UIScreenLevelList::ListChanges(int32_t result) {
    if (!m_List || !(m_List->flags & UIWidget::kChanged)) return result;
    // Comes before the test for a chosen row: it makes the new row the current level and sets
    // whether the load button is disabled, and both must be settled before leaving for the next
    // screen.
    ShowSelectedLevel();
    if (m_List->chosen && m_Load && !m_Load->disabled) return m_Load->GetTargetScreen();
    return result;
}

void UIScreenLevelList::Leave() {
    // Swapping with an empty vector also gives back the memory, which clear() would normally keep
    // for reuse.
    std::vector<GameInfo*>().swap(m_Levels);
    Forget();
    UIScreen::Leave();
}

// ---- Level selection ------------------------------------------------------------------------

UIScreenLevelSelect::UIScreenLevelSelect() : UIScreenLevelList(kScreenId) {}

void UIScreenLevelSelect::Forget() {
    UIScreenLevelList::Forget();
    m_Backdrop = nullptr;
}

void UIScreenLevelSelect::Enter() {
    Forget();
    m_Levels.clear();
    UIScreen::Enter();
    int32_t id = 1001;
    m_Backdrop = Add(uiscreens::MakeBackdrop(id++), true);
    BuildPanels(id);
    FloatRect bounds;
    m_List->GetBounds(bounds);
    // Centres both buttons under the list as it was actually laid out, so the list must have been
    // built by then.
    BuildButtons(id, (bounds.left + bounds.right) / 2.0f);
    // In any other game mode the list stays empty, and ShowSelectedLevel then disables the load
    // button and says that no levels are available.
    if (GetGameMode() == GAMEMODE_CAMPAIGN) {
        m_Levels = GameInfoManager::Instance()->GetList(uiscreens::LevelListKind());
        const PlayerProfile* profile = uiscreens::CurrentProfile();
        const std::string last = profile ? profile->GetLastLevelPlayed() : std::string();
        int32_t remembered = 0;
        for (size_t i = 0; i < m_Levels.size(); ++i) {
            const GameInfo* level = uiscreens::LiveGameInfo(m_Levels[i]);
            if (!level) continue;
            // The key is the position in m_Levels, not the row number. If the second of three
            // levels is gone, the two rows carry the keys 0 and 2, and LevelAt still finds the
            // right one.
            m_List->AddItem(static_cast<int32_t>(i), level->GetDisplayString());
            if (!last.empty() && EqualsNoCase(last, level->GetDirectory())) remembered = static_cast<int32_t>(i);
        }
        // Falls back to key 0 when the profile remembers no level or the remembered one is not in
        // the list.
        m_List->SelectByKey(remembered);
    }
    const std::wstring title = GetUIText("UI_LEVEL_SELECT");
    AddScreenDecor(id, &title, true, true, true);
    // Last, because it needs the rows, the selection and the widgets. It also writes the shown
    // level to the profile and makes it current, so merely opening the screen counts as choosing.
    ShowSelectedLevel();
}

// Without a level nothing is stored, so the current level and the remembered one stay as they
// were.
void UIScreenLevelSelect::ShowSelectedLevel() {
    GameInfo* level = SelectedLevel();
    if (!level) {
        if (m_Load) m_Load->SetDisabled(true);
        if (m_LevelName) m_LevelName->SetText(GetUIText("UI_NO_LEVELS_AVAILABLE"));
        return;
    }
    m_Load->SetDisabled(false);
    uiscreens::SetCurrentGameInfo(level);
    if (PlayerProfile* profile = uiscreens::CurrentProfile()) profile->SetLastLevelPlayed(level->GetDirectory());
    m_LevelName->SetText(level->GetDisplayString());
    ShowPreview(*level);
}

int32_t UIScreenLevelSelect::Update() {
    const int32_t result = UIScreen::Update();
    // The buttons come before the list: when one was activated, a row change in the same update is
    // not handled.
    if (uiscreens::Activated(m_Load)) return m_Load->GetTargetScreen();
    if (uiscreens::Activated(m_Back)) {
        UIManager::Instance().GoBack();
        return result;
    }
    return ListChanges(result);
}

// ---- Level-attack selection -----------------------------------------------------------------

UIScreenLevelAttackSelect::UIScreenLevelAttackSelect() : UIScreenLevelList(kScreenId) {}

void UIScreenLevelAttackSelect::Forget() {
    UIScreenLevelList::Forget();
    m_BestScore = m_BestTime = nullptr;
}

void UIScreenLevelAttackSelect::Enter() {
    Forget();
    m_Levels.clear();
    UIScreen::Enter();
    int32_t id = 1001;
    BuildPanels(id);
    // 315 is the middle of the list panel, which runs from 150 to 480.
    BuildButtons(id, 315.0f);
    GameInfoManager& levels = *GameInfoManager::Instance();
    // Joins both kinds in one vector, so their keys do not clash: after ten campaign levels the
    // first extra has key 10.
    for (int type : {GITYPE_SINGLEPLAYER, GITYPE_SINGLEPLAYER_EXTRAS})
        for (GameInfo* level : levels.GetList(type)) m_Levels.push_back(level);
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    const PlayerScore* score = profile ? profile->GetScore() : nullptr;
    const std::string last = profile ? profile->GetLastLevelAttackLevelPlayed() : std::string();
    // The records by level name for this visit, the first of a name as the score's own search
    // finds it: a long campaign must not search every record once per level. The index is one
    // flat table: a table of a node per record cost an allocation, a release and a line of
    // its own to read for every level, most of the cost of a long list.
    const LevelRecordIndex records = score ? score->IndexLevelRecords() : LevelRecordIndex();
    int32_t remembered = 0;
    // Without a score there are no records to prove an unlock, so no row is added at all.
    for (size_t i = 0; i < m_Levels.size() && score; ++i) {
        const GameInfo* level = uiscreens::LiveGameInfo(m_Levels[i]);
        if (!level) continue;
        const LevelRecord* record = records.Find(level->GetDirectory());
        // A level needs both a record and its unlock flag; one the profile has no record of is
        // left out.
        if (!record || !record->m_UnlockedForLevelAttack) continue;
        m_List->AddItem(static_cast<int32_t>(i), level->GetDisplayString());
        if (!last.empty() && EqualsNoCase(last, level->GetDirectory())) remembered = static_cast<int32_t>(i);
    }
    m_List->SelectByKey(remembered);
    const std::wstring unavailable = GetUIText("UI_UNAVAILABLE");
    Add(uiscreens::MakeLabel(id++, "UI_BESTSCORE", kInfoX, 442.0f));
    m_BestScore = Add(uiscreens::MakeText(id++, unavailable, kInfoX, 462.0f, 0.75f));
    Add(uiscreens::MakeLabel(id++, "UI_BESTCOMPLETIONTIME", kInfoX, 502.0f));
    m_BestTime = Add(uiscreens::MakeText(id++, unavailable, kInfoX, 522.0f, 0.75f));
    const std::wstring title = GetUIText("UI_LEVEL_SELECT");
    AddScreenDecor(id, &title, true, true, true);
    SetGameMode(GAMEMODE_LEVELATTACK);
    GameInfo* selected = SelectedLevel();
    // Uses the index built above instead of another search. `known` is true even when the lookup
    // gives null, which tells ShowLevel to accept that answer. The best score and time widgets
    // must exist by now.
    ShowLevel(selected, selected ? records.Find(selected->GetDirectory()) : nullptr, true);
}

void UIScreenLevelAttackSelect::ShowSelectedLevel() {
    ShowLevel(SelectedLevel(), nullptr, false);
}

void UIScreenLevelAttackSelect::ShowLevel(GameInfo* level, const LevelRecord* record, bool known) {
    if (!level) {
        if (m_Load) m_Load->SetDisabled(true);
        const std::wstring unavailable = GetUIText("UI_UNAVAILABLE");
        // The null test lets this run before all the widgets are built.
        for (UIWidgetStaticText* text : {m_LevelName, m_BestScore, m_BestTime})
            if (text) text->SetText(unavailable);
        return;
    }
    m_Load->SetDisabled(false);
    uiscreens::SetCurrentGameInfo(level);
    PlayerProfile* profile = uiscreens::CurrentProfile();
    if (profile) profile->SetLastLevelAttackLevelPlayed(level->GetDirectory());
    m_LevelName->SetText(level->GetDisplayString());
    // A change of row comes here without a record, as the index lasted only for Enter; one search
    // per change is enough.
    if (!known) {
        const PlayerScore* score = profile ? profile->GetScore() : nullptr;
        record = score ? score->FindLevelRecord(level->GetDirectory()) : nullptr;
    }
    if (record) {
        m_BestScore->SetText(std::to_wstring(record->GetBestScore()));
        // A time below a hundredth of a second is read as none set, so a stored 0 shows the text
        // and not a time of zero.
        if (record->GetBestTime() < 0.01f) {
            m_BestTime->SetText(GetUIText("UI_LEVELATTACK_LABELNOTIMESET"));
        } else {
            std::wostringstream time;
            FormatHoursMinutesSeconds(time, record->GetBestTime());
            m_BestTime->SetText(time.str());
        }
    }
    ShowPreview(*level);
}

int32_t UIScreenLevelAttackSelect::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    const UIInput* input = ui.GetInput();
    if (uiscreens::Activated(m_Back) || (input && input->back)) {
        // Goes straight to the main menu instead of one step back, so the history is emptied to
        // keep the screens before this one from being returned to.
        ui.ClearScreenHistory();
        return kMainMenuScreen;
    }
    if (uiscreens::Activated(m_Load)) return m_Load->GetTargetScreen();
    return ListChanges(result);
}
