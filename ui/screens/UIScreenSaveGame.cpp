/*
 * Lets the player save the running game under a typed name, or delete a save picked from the
 * current profile's list. Enter lays out the list, the name field, the buttons and the information
 * on the game, then fills them through FillList and UpdateInformation. Update polls the buttons,
 * refreshes the information each frame it stays on the screen, and asks before a typed name is
 * abandoned. The answers to both questions arrive in OnDialogResult. The list's rows and the save
 * manager's records belong together: a deletion finds its file by matching a row's text against
 * those records.
 */
#include "ui/screens/UIScreenSaveGame.h"

#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "platform/os/Os.h"
#include "render/screen/RenFont.h"
#include "ui/UIDialog.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/screens/UIScreenSaveTexts.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// The results of SaveGameByName that Update tells apart; any other value is reported as a general
// error.
constexpr int32_t kSaved = 0, kNameTaken = 2;
constexpr uint32_t kSaveGameVisibleRows = 12;

}  // namespace

UIScreenSaveGame::UIScreenSaveGame() : UIScreen(kScreenId) {}

// The widgets belong to the screen, so these pointers hold only from Enter to Leave.
void UIScreenSaveGame::Forget() {
    m_List = nullptr;
    m_Name = nullptr;
    m_Back = m_Save = m_Delete = nullptr;
    m_Picture = nullptr;
    m_LevelText = m_DifficultyText = m_HealthText = nullptr;
}

void UIScreenSaveGame::Enter() {
    Forget();
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    int32_t id = 1001;
    using uiscreens::MakeText;
    Add(uiscreens::MakeBackdrop(id++), true);
    Add(uiscreens::MakePanel(id++, 130.0f, 150.0f, 500.0f, 650.0f));
    Add(MakeText(id++, GetUIText("UI_SAVE_GAME_LIST"), 315.0f, 170.0f, 0.6f));
    Add(uiscreens::MakePanel(id++, 510.0f, 150.0f, 880.0f, 650.0f));
    Add(MakeText(id++, GetUIText("UI_SAVE_GAME_INFO"), 695.0f, 170.0f, 0.6f));
    // The frame the pause screen kept of the game; none when it could not write one.
    m_Picture = Add(uiscreens::MakeSavePicture(id++));
    const std::string picture = SaveGameManager::Instance()->GetThumbnailSourcePath();
    // The picture's widget is added in either case; only its texture depends on the file being
    // there.
    if (!picture.empty() && plat::FileExists(picture)) m_Picture->GetQuad().SetTexture(picture);
    // These three lines start empty and get their text from UpdateInformation at the end of Enter.
    // They describe the game about to be saved, not the row selected in the list.
    m_LevelText = Add(MakeText(id++, std::wstring(), 695.0f, 480.0f, 0.75f));
    m_DifficultyText = Add(MakeText(id++, std::wstring(), 695.0f, 515.0f, 0.6f, false));
    m_HealthText = Add(MakeText(id++, std::wstring(), 695.0f, 540.0f, 0.6f, false));

    auto list = std::make_unique<UIWidgetVScrollList>(id++);
    list->SetLayout(150.0f, 200.0f, 0.0f, 295.0f, 20.0f, kSaveGameVisibleRows);
    list->FinishSetup();
    m_List = Add(std::move(list));
    FloatRect bounds;
    m_List->GetBounds(bounds);
    const float x = (bounds.left + bounds.right) / 2.0f;
    const RenFont* font = ui.GetFont(UIManager::kSecondFont);
    const float h = 0.75f * (font ? font->GetLineHeight() : 0.0f);
    // y runs down from the bottom of the list in steps of h, the height of a line at scale 0.75.
    // With a line height of 20, h is 15: the label stands 15 below the list, the field's middle
    // 37.5, and the buttons 67.5, 90 and 112.5.
    float y = bounds.bottom + h;
    Add(MakeText(id++, GetUIText("UI_SAVE_AS"), x, y, 0.6f));
    y += 1.5f * h;
    auto name = std::make_unique<UIWidgetTextEdit>(id++, std::wstring(), uiscreens::kLeftText);
    name->SetLayout(170.0f, y - 15.0f, 460.0f, y + 15.0f, 0.0f);
    name->maximumLength = kMaximumNameLength;
    name->FinishSetup();
    m_Name = Add(std::move(name));
    // The gap is added before the button is placed, so it is the distance from the item above: 2
    // lines below the field, then 1.5 between buttons.
    const auto button = [&](const char* key, const char* tooltip, float gap) {
        y += gap * h;
        return Add(uiscreens::MakeButton(id++, key, tooltip, x, y, 0, uiscreens::kCentredText, 0.75f));
    };
    m_Save = button("UI_SAVE", "UI_SAVE_GAME", 2.0f);
    m_Delete = button("UI_DELETE", "UI_TT_DELETE_SELECTED_SAVE_GAME", 1.5f);
    m_Back = button("UI_BACK", "UI_TT_RETURN_MAINMENU", 1.5f);
    const std::wstring title = GetUIText("UI_SAVE_GAME");
    AddScreenDecor(id, &title, true, true, true);
    // UpdateInformation reads the list's selection for the Delete button, so the list is filled
    // first.
    FillList();
    UpdateInformation();
}

void UIScreenSaveGame::Leave() {
    Forget();
    UIScreen::Leave();
}

// The list is cleared before the early returns, so without a profile or without saves it ends up
// empty and Delete is disabled. EnumerateSaves must come before GetRecords, which is read here for
// the rows and again when a save is deleted.
void UIScreenSaveGame::FillList() {
    if (!m_List) return;
    m_List->Clear();
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    if (!profile) return;
    SaveGameManager* saves = SaveGameManager::Instance();
    if (saves->EnumerateSaves(profile->GetName()) == 0) return;
    int32_t key = 0;
    for (const SaveGameInfo& record : saves->GetRecords()) m_List->AddItem(key++, uiscreens::SaveListName(record));
    m_List->SetSelection(0);
}

bool UIScreenSaveGame::NameTyped() const {
    return m_Name && !m_Name->text.text.empty();
}

void UIScreenSaveGame::UpdateInformation() {
    const GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    if (m_LevelText) m_LevelText->text.SetText(level ? level->GetDisplayString() : std::wstring());
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    // Without a profile the difficulty is passed as -1, which gives the label with nothing after
    // it.
    if (m_DifficultyText) m_DifficultyText->text.SetText(uiscreens::DifficultyText(profile ? profile->GetDifficulty() : -1));
    if (m_HealthText) m_HealthText->text.SetText(uiscreens::HealthText(uiscreens::FirstPlayerHealth()));
    if (m_Save) m_Save->SetDisabled(!NameTyped());
    if (m_Delete) m_Delete->SetDisabled(!m_List || m_List->GetSelectedText().empty());
}

// An activated Back with an empty field, or a successful save, returns at once and skips the
// refresh. Everything else runs on to the Escape test and the common question at the end.
int32_t UIScreenSaveGame::Update() {
    int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    bool pending = false;
    if (uiscreens::Activated(m_Back)) {
        if (NameTyped()) {
            pending = true;
        } else {
            ui.GoBack();
            return m_Back->GetTargetScreen();
        }
    } else if (uiscreens::Activated(m_Save) && NameTyped()) {
        ui.StopSounds(false);
        auto* notice = new UIDialogContinue(GetUIText("UI_SAVE_GAME"));
        // The notice is set before the save is tried, and its lines then depend on the result.
        ui.SetDialog(notice);
        const int32_t saved = uiscreens::SaveGameByName(plat::WideToNarrow1252(m_Name->text.text));
        if (saved == kSaved) {
            notice->AddLine(GetUIText("UI_DLG_SAVEGAMESUCCESSFUL"));
            ui.GoBack();
            return m_Save->GetTargetScreen();
        }
        // After a failure the typed name stays in the field, so it can be altered and tried again.
        notice->AddLine(GetUIText(saved == kNameTaken ? "UI_DLG_SAVEGAMEALREADYEXISTS" : "UI_DLG_SAVEGAMEGENERICERROR"));
        notice->AddLine(GetUIText("UI_DLG_GENERIC_PLEASETRYAGAIN"));
    } else if (uiscreens::Activated(m_Delete)) {
        auto* question = new UIDialogYesNo(GetUIText("UI_DELETE_SAVE_GAME"), kDeleteYes, kDeleteNo);
        ui.SetDialog(question);
        question->AddLine(GetUIText("UI_ARE_YOU_SURE"));
    }
    // Every frame, not only on an ended edit: letters typed and left by moving the pointer away
    // count as typed.
    UpdateInformation();
    UIInput* input = ui.GetInput();
    // Only a typed name holds Escape back; with an empty field the input is left for the manager.
    if (input && input->back && NameTyped()) {
        // The manager must not go back by itself: the player is asked first.
        input->back = false;
        pending = true;
    }
    if (pending) {
        auto* question = new UIDialogYesNo(GetUIText("UI_SAVE_GAME"), kLeaveYes, kLeaveNo);
        ui.SetDialog(question);
        question->AddLine(GetUIText("UI_DLG_SAVEGAMENOTYETSAVED"));
        question->AddLine(GetUIText("UI_DLG_SAVEGAMERETURNNOSAVE"));
    }
    return result;
}

// Both questions of this screen answer here, so their yes values must differ. Leaving needs no
// list and is handled first; a No to either question does nothing.
void UIScreenSaveGame::OnDialogResult(int32_t result) {
    if (result == kLeaveYes) {
        UIManager::Instance().GoBack();
        return;
    }
    if (result != kDeleteYes || !m_List) return;
    const std::string name = plat::WideToNarrow1252(m_List->GetSelectedText());
    SaveGameManager* saves = SaveGameManager::Instance();
    bool deleted = false;
    // A row keeps no file name, so each record's list text is built again and compared with the
    // selected one, both in the same narrow form. The first match is deleted and ends the search;
    // without a match `deleted` stays false and the error is shown.
    for (const SaveGameInfo& record : saves->GetRecords())
        if (plat::WideToNarrow1252(uiscreens::SaveListName(record)) == name) {
            deleted = saves->DeleteSaveFiles(record.fileName);
            break;
        }
    if (!deleted) {
        auto* notice = new UIDialogContinue(GetUIText("UI_DELETE_SAVE_GAME"));
        UIManager::Instance().SetDialog(notice);
        notice->AddLine(GetUIText("UI_DLG_SAVEGAMEDELETEERROR"));
    }
    // Done after failure too, so the rows and the Delete button follow the saves that are really
    // there.
    FillList();
    UpdateInformation();
}
