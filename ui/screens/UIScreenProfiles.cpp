/*
 * Runs two screens that share a panel layout: one picks, loads or deletes a profile from a list,
 * the other creates one from a typed name. Both build their widgets in Enter, keep plain pointers
 * to them until Leave, and poll them in Update, which returns the id of the screen to show next.
 * Questions do not block: Update opens a dialog and the answer comes later to OnDialogResult. A
 * profile becomes current by the same two steps on either screen, ClearProfiles and then
 * LoadProfile, so one loaded before does not remain beside it.
 */
#include "ui/screens/UIScreenProfiles.h"

#include "platform/os/Os.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIDialog.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// The left panel and its heading, the right panel with the information box: both profile
// screens share them.
constexpr float kLeftPanel[4] = {150.0f, 150.0f, 480.0f, 650.0f};
// Each panel is left, top, right, bottom, in the order MakePanel takes them.
constexpr float kRightPanel[4] = {530.0f, 150.0f, 860.0f, 650.0f};
// The x is the middle of the left panel: (150 + 480) / 2 = 315.
constexpr float kHeadingX = 315.0f, kHeadingY = 170.0f;

}  // namespace

// ---- Profile selection ----------------------------------------------------------------------

UIScreenProfileSelect::UIScreenProfileSelect() : UIScreen(kScreenId) {}

// The screen owns the widgets; these are only references for one visit. The methods below test
// them for null because of this state.
void UIScreenProfileSelect::Forget() {
    m_List = nullptr;
    m_New = m_Back = m_Load = m_Delete = nullptr;
    m_LeftPanel = m_RightPanel = nullptr;
    m_Info = nullptr;
}

void UIScreenProfileSelect::Enter() {
    Forget();
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    int32_t id = 1001;
    Add(uiscreens::MakeBackdrop(id++), true);
    m_LeftPanel = Add(uiscreens::MakePanel(id++, kLeftPanel[0], kLeftPanel[1], kLeftPanel[2], kLeftPanel[3]));
    auto heading = uiscreens::MakeText(id++, GetUIText("UI_PLAYER_PROFILE_LIST"), kHeadingX, kHeadingY, 0.6f);
    Add(std::move(heading));
    m_RightPanel = Add(uiscreens::MakePanel(id++, kRightPanel[0], kRightPanel[1], kRightPanel[2], kRightPanel[3]));
    m_Info = Add(uiscreens::MakeProfileInfoBox(id++));
    auto list = std::make_unique<UIWidgetVScrollList>(id++);
    list->SetLayout(170.0f, 200.0f, 0.0f, 255.0f, 20.0f, kVisibleRows);
    list->FinishSetup();
    m_List = Add(std::move(list));

    FloatRect bounds;
    // The buttons are placed from the list's real bounds, so the list must have its layout and be
    // set up before this point.
    m_List->GetBounds(bounds);
    const float x = (bounds.left + bounds.right) / 2.0f;
    const RenFont* font = ui.GetFont(UIManager::kSecondFont);
    // The factor is the scale the buttons' text is drawn at, so h is the height of one of their
    // lines. With a line height of 20, h is 15 and the four buttons stand 30, 52.5, 75 and 97.5
    // below the list.
    const float h = 0.75f * (font ? font->GetLineHeight() : 0.0f);
    float y = bounds.bottom + 2.0f * h;
    // Each call takes the next id and moves y down for the following one, so the order of the
    // calls is the order on the screen.
    const auto button = [&](const char* key, const char* tooltip, int32_t target) {
        auto made = uiscreens::MakeButton(id++, key, tooltip, x, y, target, uiscreens::kCentredText, 0.75f);
        y += 1.5f * h;
        return Add(std::move(made));
    };
    m_Load = button("UI_LOAD", "UI_LOAD_PROFILE", kMainMenuScreen);
    m_New = button("UI_NEW", "UI_CREATE_NEW_PROFILE", kNewProfileScreen);
    m_Delete = button("UI_DELETE", "UI_DELETE_PROFILE", 0);
    m_Back = button("UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", 0);
    const std::wstring title = GetUIText("UI_SELECT_PLAYER_PROFILE");
    AddScreenDecor(id, &title, true, true, true);

    // From the start screen or the main menu there is nothing to go back to: a profile must be
    // chosen first.
    const bool canGoBack = ui.GetPreviousScreen() != kMainMenuScreen && !ui.GetScreenHistory().empty();
    // The button is made in either case and only hidden, so m_Back can be used without a special
    // case for a visit that has no way back.
    m_Back->visible = canGoBack;
    if (!canGoBack) ui.ClearScreenHistory();
    // The list comes first, since the state of Load and Delete follows from its selection.
    FillList();
    UpdateButtons();
}

void UIScreenProfileSelect::Leave() {
    Forget();
    UIScreen::Leave();
}

// The keys merely number the rows. A profile is identified by the row's text, which LoadSelected
// and OnDialogResult turn back into a narrow name with the reverse of the conversion used here.
// The profile used last is selected when there is one on record, else the first row.
void UIScreenProfileSelect::FillList() {
    if (!m_List) return;
    m_List->Clear();
    int32_t key = 0;
    for (const std::string& name : uiscreens::ListProfileNames()) m_List->AddItem(key++, plat::NarrowToWide1252(name));
    const std::string last = uiscreens::LastUsedProfile();
    if (!last.empty())
        m_List->SelectByText(plat::NarrowToWide1252(last));
    else
        m_List->SetSelection(0);
}

// An empty selected text stands for no selection, which is also how an empty list shows itself.
// Must run again after anything that changes the list or its selection.
void UIScreenProfileSelect::UpdateButtons() {
    const bool none = !m_List || m_List->GetSelectedText().empty();
    if (m_Load) m_Load->SetDisabled(none);
    if (m_Delete) m_Delete->SetDisabled(none);
}

void UIScreenProfileSelect::LoadSelected() {
    if (!m_List) return;
    // The name is taken from the list before the loaded profiles are cleared.
    const std::string name = plat::WideToNarrow1252(m_List->GetSelectedText());
    uiscreens::ClearProfiles();
    uiscreens::LoadProfile(name);
}

// The buttons are tested in a fixed order and the first one activated ends the frame's work, so
// the list's own events count only in a frame without a button.
int32_t UIScreenProfileSelect::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    if (uiscreens::Activated(m_Back)) {
        ui.GoBack();
        return m_Back->GetTargetScreen();
    }
    if (uiscreens::Activated(m_New)) return m_New->GetTargetScreen();
    if (uiscreens::Activated(m_Load)) {
        ui.StopSounds(false);
        ui.keepGameAudio = true;
        LoadSelected();
        return m_Load->GetTargetScreen();
    }
    if (uiscreens::Activated(m_Delete)) {
        // Nothing is deleted yet: the row is read again when the answer arrives. The dialog is
        // still filled after SetDialog has received it.
        auto* dialog = new UIDialogYesNo(GetUIText("UI_DELETE_PROFILE"), kDeleteYes, kDeleteNo);
        ui.SetDialog(dialog);
        dialog->AddLine(GetUIText("UI_ARE_YOU_SURE"));
        return result;
    }
    // The flag covers a moved selection as well as a chosen row. A move only refreshes the
    // buttons; a chosen row with a name loads at once, as the Load button does.
    if (m_List && (m_List->flags & UIWidget::kChanged)) {
        UpdateButtons();
        if (m_List->chosen && !m_List->GetSelectedText().empty()) {
            LoadSelected();
            return m_Load ? m_Load->GetTargetScreen() : kMainMenuScreen;
        }
    }
    return result;
}

// Any answer but yes leaves the list and the buttons untouched. After a yes the list is read anew
// from the profiles that exist, whether or not the deletion worked, so a profile that could not be
// deleted shows up again.
void UIScreenProfileSelect::OnDialogResult(int32_t result) {
    if (result != kDeleteYes || !m_List) return;
    const std::string name = plat::WideToNarrow1252(m_List->GetSelectedText());
    if (!uiscreens::DeleteProfile(name)) {
        auto* notice = new UIDialogContinue(GetUIText("UI_DELETE_PROFILE"));
        UIManager::Instance().SetDialog(notice);
        notice->AddLine(GetUIText("UI_DLG_PROFILEDELETEERROR"));
    }
    FillList();
    UpdateButtons();
    // The current profile may be gone: one must be loaded or made before going anywhere.
    if (m_Back) m_Back->SetDisabled(true);
}

// ---- New profile ----------------------------------------------------------------------------

UIScreenProfileSettings::UIScreenProfileSettings() : UIScreen(kScreenId) {}

void UIScreenProfileSettings::Forget() {
    m_Name = nullptr;
    m_Back = m_Create = nullptr;
}

void UIScreenProfileSettings::Enter() {
    Forget();
    UIScreen::Enter();
    int32_t id = 1001;
    Add(uiscreens::MakeBackdrop(id++), true);
    Add(uiscreens::MakePanel(id++, kLeftPanel[0], kLeftPanel[1], kLeftPanel[2], kLeftPanel[3]));
    Add(uiscreens::MakeText(id++, GetUIText("UI_CREATE_NEW_PROFILE"), kHeadingX, kHeadingY, 0.6f));
    Add(uiscreens::MakeText(id++, GetUIText("UI_NAME_AS"), kHeadingX, 200.0f, 0.6f));
    auto name = std::make_unique<UIWidgetTextEdit>(id++, std::wstring(), uiscreens::kLeftText);
    // The field spans x 170 to 460 inside the left panel; Back starts at its left edge and Create
    // ends at its right edge, hence their left and right alignment.
    name->SetLayout(170.0f, 215.0f, 460.0f, 245.0f, 0.0f);
    // The limit is set before FinishSetup, with the rest of the field's configuration.
    name->maximumLength = kMaximumNameLength;
    name->FinishSetup();
    m_Name = Add(std::move(name));
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", 170.0f, 270.0f, 0,
                                       uiscreens::kLeftText, 0.75f));
    m_Create = Add(uiscreens::MakeButton(id++, "UI_CREATE", "UI_CREATE_NEW_PROFILE", 460.0f, 270.0f, kMainMenuScreen,
                                         uiscreens::kRightText, 0.75f));
    Add(uiscreens::MakePanel(id++, kRightPanel[0], kRightPanel[1], kRightPanel[2], kRightPanel[3]));
    Add(uiscreens::MakeProfileInfoBox(id++));
    const std::wstring title = GetUIText("UI_PROFILE_SETTINGS");
    AddScreenDecor(id, &title, true, true, true);
    // The field starts empty, so Create starts disabled.
    UpdateCreateButton();
}

void UIScreenProfileSettings::Leave() {
    Forget();
    UIScreen::Leave();
}

// True also guarantees that m_Name is not null, which Update relies on when it reads the text. The
// text is not trimmed: a single blank counts as a name.
bool UIScreenProfileSettings::NameTyped() const {
    return m_Name && !m_Name->text.text.empty();
}

void UIScreenProfileSettings::UpdateCreateButton() {
    if (m_Create) m_Create->SetDisabled(!NameTyped());
}

// Back and Escape both end in the same question when a name is typed; `pending` collects the two
// so that it is asked once. With an empty field Back leaves directly, and Escape is left for the
// manager to handle.
int32_t UIScreenProfileSettings::Update() {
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
    } else if (uiscreens::Activated(m_Create) && NameTyped()) {
        const std::string name = plat::WideToNarrow1252(m_Name->text.text);
        auto* notice = new UIDialogContinue(GetUIText("UI_CREATE_NEW_PROFILE"));
        // The notice is put up before the outcome is known and gets its lines afterwards: one for
        // success, two for a taken name or any other failure.
        ui.SetDialog(notice);
        // The list checks the name before any file is made: a name that cannot be a plain file
        // of the profiles' folder is refused.
        const int32_t created = uiscreens::CreateProfile(name);
        if (created == kCreated) {
            // The new profile is loaded by the name just created, replacing the one that was
            // current.
            uiscreens::ClearProfiles();
            uiscreens::LoadProfile(name);
            notice->AddLine(GetUIText("UI_DLG_PROFILESUCCESSFULLYCREATED"));
            result = m_Create->GetTargetScreen();
        } else if (created == kNameTaken) {
            notice->AddLine(GetUIText("UI_DLG_PROFILEALREADYEXISTS"));
            notice->AddLine(GetUIText("UI_DLG_GENERIC_PLEASETRYAGAIN"));
        } else {
            notice->AddLine(GetUIText("UI_DLG_PROFILEGENERICERROR"));
            notice->AddLine(GetUIText("UI_DLG_GENERIC_PLEASETRYAGAIN"));
        }
        // The field is emptied after success and failure alike. NameTyped is then false, so an
        // Escape in this same frame does not put the question below in place of the notice.
        m_Name->text.SetText(std::wstring());
        UpdateCreateButton();
    } else {
        // Every frame, not only when the field reports an ended edit: letters typed and left by
        // moving the pointer away count as typed.
        UpdateCreateButton();
    }
    UIInput* input = ui.GetInput();
    if (input && input->back && NameTyped()) {
        // The manager must not go back by itself: the player is asked first.
        input->back = false;
        pending = true;
    }
    if (pending) {
        // The caption is the typed name itself, not an interface text.
        auto* question = new UIDialogYesNo(m_Name->text.text, kLeaveYes, kLeaveNo);
        ui.SetDialog(question);
        question->AddLine(GetUIText("UI_DLG_PROFILENOTYETCREATED"));
        question->AddLine(GetUIText("UI_DLG_PROFILERETURNNOCREATE"));
    }
    return result;
}

// Any other answer changes nothing here, so the player returns to the field with the name still in
// it.
void UIScreenProfileSettings::OnDialogResult(int32_t result) {
    if (result == kLeaveYes) UIManager::Instance().GoBack();
}
