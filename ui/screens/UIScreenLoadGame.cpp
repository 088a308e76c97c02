/*
 * Builds the saved-game screen and carries out loading and deleting. Enter creates the widgets,
 * fills the list from the save manager's records and shows the first row's details; from then on
 * Update turns button presses and list changes into a load, a delete question or a refresh. A
 * row's key is an index into the manager's record vector and serves the details, while load and
 * delete find their record again by the row's text. The widgets belong to the screen once passed
 * to Add, so the member pointers count only between Enter and Leave.
 */
#include "ui/screens/UIScreenLoadGame.h"

#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "platform/os/Os.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/screens/UIScreenSaveTexts.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

constexpr uint32_t kVisibleRows = 16;
// Results of SelectSaveGame that LoadSelectedSave tells apart. Any other value, its own -1
// included, ends in the generic error text.
constexpr int32_t kLoaded = 0, kNotFound = 3, kOtherProfile = 4;
// A save made with the save screen has its own picture; a level-start record has none.
constexpr int32_t kWithPicture = 1;

}  // namespace

UIScreenLoadGame::UIScreenLoadGame() : UIScreen(kScreenId) {}

// Drops the pointers without deleting, since the widgets were handed over through Add. The getters
// and the null tests in the other methods rely on this to see that no visit is running.
void UIScreenLoadGame::Forget() {
    m_List = nullptr;
    m_Back = m_Load = m_Delete = nullptr;
    m_Backdrop = m_Thumbnail = nullptr;
    for (UIWidgetStaticText*& text : m_Texts) text = nullptr;
}

void UIScreenLoadGame::Enter() {
    Forget();
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    // Ids are handed out in building order, so a widget inserted here shifts the ids of those
    // after it. The button lambda advances the same counter by reference.
    int32_t id = 1001;
    using uiscreens::MakeText;
    m_Backdrop = Add(uiscreens::MakeBackdrop(id++), true);
    Add(uiscreens::MakePanel(id++, 130.0f, 150.0f, 500.0f, 650.0f));
    Add(MakeText(id++, GetUIText("UI_LOAD_GAME_LIST"), 315.0f, 170.0f, 0.6f));
    Add(uiscreens::MakePanel(id++, 510.0f, 150.0f, 880.0f, 650.0f));
    Add(MakeText(id++, GetUIText("UI_LOAD_GAME_INFO"), 695.0f, 170.0f, 0.6f));
    m_Thumbnail = Add(uiscreens::MakeSavePicture(id++));
    m_Texts[kLevel] = Add(MakeText(id++, std::wstring(), 695.0f, 480.0f, 0.75f));
    float y = 515.0f;
    // Starting at 515, the four lines sit at y 515, 540, 565 and 590. They stay empty until
    // ShowSelectedSave fills them.
    for (Text text : {kName, kDifficulty, kHealth, kDate}) {
        m_Texts[text] = Add(MakeText(id++, std::wstring(), 695.0f, y, 0.6f, false));
        y += 25.0f;
    }
    auto list = std::make_unique<UIWidgetVScrollList>(id++);
    list->SetLayout(150.0f, 200.0f, 0.0f, 295.0f, 20.0f, kVisibleRows);
    list->FinishSetup();
    m_List = Add(std::move(list));

    FloatRect bounds;
    m_List->GetBounds(bounds);
    const float x = (bounds.left + bounds.right) / 2.0f;
    const RenFont* font = ui.GetFont(UIManager::kSecondFont);
    const float h = 0.75f * (font ? font->GetLineHeight() : 0.0f);
    y = bounds.bottom;
    // y carries over from call to call: gaps of 1, 1.5 and 1.5 put the buttons 1, 2.5 and 4 scaled
    // text lines below the list. The order of the calls is therefore the order on screen.
    const auto button = [&](const char* key, const char* tooltip, float gap) {
        y += gap * h;
        return Add(uiscreens::MakeButton(id++, key, tooltip, x, y, 0, uiscreens::kCentredText, 0.75f));
    };
    m_Load = button("UI_LOAD", "UI_LOAD_GAME", 1.0f);
    m_Delete = button("UI_DELETE", "UI_TT_DELETE_SELECTED_SAVE_GAME", 1.5f);
    m_Back = button("UI_BACK", "UI_TT_RETURN_MAINMENU", 1.5f);
    const std::wstring title = GetUIText("UI_LOAD_GAME");
    AddScreenDecor(id, &title, true, true, true);
    // Last, because both work on the widgets made above; the fill goes first since the details
    // come from its selection.
    FillSaveList();
    ShowSelectedSave();
}

void UIScreenLoadGame::Leave() {
    Forget();
    UIScreen::Leave();
}

// Clears before anything can return early, so a missing profile or a profile without saves leaves
// an empty list and not the rows of the previous fill.
void UIScreenLoadGame::FillSaveList() {
    if (!m_List) return;
    m_List->Clear();
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    if (!profile) return;
    SaveGameManager* saves = SaveGameManager::Instance();
    if (saves->EnumerateSaves(profile->GetName()) == 0) return;
    int32_t key = 0;
    // Keys count from 0 in record order: the third record gets key 2, which SelectedRecord uses as
    // its index.
    for (const SaveGameInfo& record : saves->GetRecords()) m_List->AddItem(key++, uiscreens::SaveListName(record));
    m_List->SetSelection(0);
}

const SaveGameInfo* UIScreenLoadGame::SelectedRecord() const {
    if (!m_List || m_List->GetRowCount() == 0) return nullptr;
    const int32_t key = m_List->GetSelectedKey();
    const std::vector<SaveGameInfo>& records = SaveGameManager::Instance()->GetRecords();
    // The keys are places of the list read at the last fill; the manager's list may have been
    // read again since by another screen.
    if (key < 0 || static_cast<size_t>(key) >= records.size()) return nullptr;
    // Points into the manager's vector, so use it at once and don't keep it across another
    // enumeration.
    return &records[static_cast<size_t>(key)];
}

// Compares the displayed text, with both sides narrowed the same way, so the result doesn't depend
// on the key still matching the manager's order. Where several records share a text, the first one
// is taken.
const SaveGameInfo* UIScreenLoadGame::FirstNamedLikeSelection() const {
    if (!m_List) return nullptr;
    const std::string name = plat::WideToNarrow1252(m_List->GetSelectedText());
    for (const SaveGameInfo& record : SaveGameManager::Instance()->GetRecords())
        if (plat::WideToNarrow1252(uiscreens::SaveListName(record)) == name) return &record;
    return nullptr;
}

// Tries the save's own picture, then the level's preview, then shows none. m_Thumbnail is used
// unchecked: a record can be selected only while m_List is set, and Enter sets the thumbnail
// before the list.
void UIScreenLoadGame::ShowThumbnail(const SaveGameInfo& record) {
    UIQuad& quad = m_Thumbnail->GetQuad();
    const GameInfo* level = GameInfoManager::Instance()->FindByID(record.levelId);
    const std::string preview = level ? UserInterfaceFolderPath() + level->GetPreviewImage() : std::string();
    std::string own;
    if (record.kind == kWithPicture &&
        SaveGameManager::Instance()->SavesPath(record.fileName + SaveGameManager::kThumbnailExtension, own) &&
        plat::FileExists(own)) {
        quad.SetTexture(own);
        // The quad is reused from row to row, so each picture sets its own coordinates; those left
        // by a level preview would otherwise apply to the save's picture.
        quad.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
        return;
    }
    if (!level) {
        // No level to show the preview of: the picture stays blank.
        quad.ReleaseTexture();
        return;
    }
    quad.SetTextureByName(preview);
    quad.SetTexCoordsFromPixels(0, 0, 256, 192);
}

void UIScreenLoadGame::ShowSelectedSave() {
    // A record implies a filled list, and Enter makes the texts before the list, so this branch
    // needs no null tests. The other branch also runs without widgets and does test.
    if (const SaveGameInfo* record = SelectedRecord()) {
        const GameInfo* level = GameInfoManager::Instance()->FindByID(record->levelId);
        m_Texts[kLevel]->text.SetText(level ? level->GetDisplayString() : std::wstring());
        m_Texts[kName]->text.SetText(m_List->GetSelectedText());
        m_Texts[kDifficulty]->text.SetText(uiscreens::DifficultyText(record->difficulty));
        m_Texts[kHealth]->text.SetText(uiscreens::HealthText(record->health));
        m_Texts[kDate]->text.SetText(GetUIText("UI_DATETIME") + L" " + uiscreens::SaveDateText(*record));
        ShowThumbnail(*record);
    } else {
        for (UIWidgetStaticText* text : m_Texts)
            if (text) text->text.SetText(std::wstring());
        if (m_Thumbnail) m_Thumbnail->GetQuad().ReleaseTexture();
    }
    // Tests the row's text and not the record, because load and delete look their save up by that
    // text.
    const bool none = !m_List || m_List->GetSelectedText().empty();
    if (m_Load) m_Load->SetDisabled(none);
    if (m_Delete) m_Delete->SetDisabled(none);
}

void UIScreenLoadGame::LoadSelectedSave() {
    const SaveGameInfo* record = FirstNamedLikeSelection();
    const std::string fileName = record ? record->fileName : std::string();
    int32_t loaded = uiscreens::SelectSaveGame(fileName);
    // Read after SelectSaveGame, so that the level checked is the one current once the save has
    // been selected.
    const GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    // A save whose level is unknown has nothing to start.
    if (loaded == kLoaded && !level) loaded = -1;
    UIManager& ui = UIManager::Instance();
    if (loaded == kLoaded) {
        ui.ClearScreenHistory();
        ui.mode = UIManager::kModeInGame;
        ui.StartLevel(level->GetDirectory(), 0);
        return;
    }
    // The dialog is handed to the manager and not deleted here; the lines are added through the
    // same pointer afterwards.
    auto* notice = new UIDialogContinue(GetUIText("UI_SAVE_GAME"));
    ui.SetDialog(notice);
    notice->AddLine(GetUIText(loaded == kNotFound       ? "UI_DLG_SAVEGAMENOTFOUND"
                              : loaded == kOtherProfile ? "UI_DLG_SAVEGAMEMISMATCHEDPROFILE"
                                                        : "UI_DLG_SAVEGAMEGENERICERROR"));
    notice->AddLine(GetUIText("UI_DLG_GENERIC_PLEASETRYAGAIN"));
}

int32_t UIScreenLoadGame::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    if (uiscreens::Activated(m_Back)) {
        ui.GoBack();
        return m_Back->GetTargetScreen();
    }
    // One action a frame: Load comes before Delete, and a list change is looked at only when
    // neither button was activated.
    if (uiscreens::Activated(m_Load)) {
        ui.StopSounds(true);
        LoadSelectedSave();
    } else if (uiscreens::Activated(m_Delete)) {
        ui.StopSounds(false);
        // Nothing is deleted yet. The answer arrives in OnDialogResult, which looks the record up
        // again.
        auto* question = new UIDialogYesNo(GetUIText("UI_DELETE_SAVE_GAME"), kDeleteYes, kDeleteNo);
        ui.SetDialog(question);
        question->AddLine(GetUIText("UI_ARE_YOU_SURE"));
    } else if (m_List && (m_List->flags & UIWidget::kChanged)) {
        ShowSelectedSave();
        // Choosing a row loads it as the Load button would, after the details have been brought up
        // to date.
        if (m_List->chosen && !m_List->GetSelectedText().empty()) LoadSelectedSave();
    }
    return result;
}

void UIScreenLoadGame::OnDialogResult(int32_t result) {
    if (result != kDeleteYes) return;
    const SaveGameInfo* record = FirstNamedLikeSelection();
    // A record that can't be found and a failed deletion give the same notice.
    if (!record || !SaveGameManager::Instance()->DeleteSaveFiles(record->fileName)) {
        auto* notice = new UIDialogContinue(GetUIText("UI_DELETE_SAVE_GAME"));
        UIManager::Instance().SetDialog(notice);
        notice->AddLine(GetUIText("UI_DLG_SAVEGAMEDELETEERROR"));
    }
    // Done after a failure too, so that rows and keys match the records again. The selection goes
    // back to the first row.
    FillSaveList();
    ShowSelectedSave();
}
