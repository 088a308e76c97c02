/*
 * Lists the extras the current profile has unlocked and opens the selected one as a picture or a
 * movie. RebuildList fills the list widget and m_Shown side by side, and ViewSelected uses the
 * row's key to get from one to the other. The screen has two modes, browsing and viewing a
 * picture, told apart only by whether the viewer quad is visible. Update handles the widgets in
 * the first mode and waits for select or back in the second. A developer's code field can change
 * the profile or its saves.
 */
#include "ui/screens/UIScreenExtras.h"

#include "core/Language.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "packages/FileSystem.h"
#include "platform/os/Os.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// The content margins: 10 % and 90 % of the width, 15 % and 85 % of the height.
constexpr float kX0 = 102.4f, kX1 = 921.6f, kY0 = 115.2f, kY1 = 652.8f;
constexpr uint32_t kExtrasLeftShadowed = 0x49, kCorner = 0x64;
constexpr int32_t kDifficulties = 3;

// The interface folder's folder of the language.
std::string LocalisedFolder(const char* name) {
    // The trailing separator matters: FindFile appends the file name directly to the folder.
    return UserInterfaceFolderPath() + Language::Instance().GetName() + "\\" + name + "\\";
}

// Labels and buttons are centred on a widget through this, so the widget must be laid out first.
// The code field, from 614.4 to 819.2, has its centre at 716.8.
float CentreX(const UIWidget& widget) {
    FloatRect bounds;
    widget.GetBounds(bounds);
    return (bounds.left + bounds.right) / 2.0f;
}

}  // namespace

UIScreenExtras::UIScreenExtras() : UIScreen(kScreenId) {}

// Drops borrowed pointers only: the widgets were handed to the screen by Add, and m_Shown does not
// own its extras.
void UIScreenExtras::Forget() {
    m_Backdrop = m_Viewer = nullptr;
    m_List = nullptr;
    m_View = m_Back = nullptr;
    m_Cheat = nullptr;
    m_Shown.clear();
}

void UIScreenExtras::Enter() {
    Forget();
    UIScreen::Enter();
    auto backdrop = uiscreens::MakeFullScreenQuad(1001, 1.0f);
    backdrop->GetQuad().SetTextureByName(GetBackdropTextureName(1));
    backdrop->FinishSetup();
    m_Backdrop = Add(std::move(backdrop), true);
    // Both full-screen quads carry the first id.
    auto viewer = uiscreens::MakeFullScreenQuad(1001, 1.0f);
    viewer->FinishSetup();
    viewer->SetDisabled(true);
    // A visible viewer means a picture is being viewed, so it has to start hidden.
    viewer->visible = false;
    m_Viewer = Add(std::move(viewer));

    int32_t id = 1002;
    Add(uiscreens::MakeText(id++, GetUIText("UI_EXTRAS"), kX0 + 20.0f, kY0 + 20.0f, 1.0f, true, kExtrasLeftShadowed));
    auto list = std::make_unique<UIWidgetVScrollList>(id++);
    list->SetLayout(kX0 + 40.0f, kY0 + 100.0f, 0.0f, 250.0f, 20.0f, 16);
    list->FinishSetup();
    m_List = Add(std::move(list));
    FloatRect bounds;
    m_List->GetBounds(bounds);
    Add(uiscreens::MakeLabel(id++, "UI_EXTRAS_LABELUNLOCKEDITEMS", CentreX(*m_List), kY0 + 80.0f));
    m_View = Add(uiscreens::MakeButton(id++, "UI_EXTRAS_VIEW", "UI_EXTRAS_VIEW_TT", CentreX(*m_List),
                                       bounds.bottom + 40.0f, 0));
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", kX1 - 20.0f, kY1 - 20.0f, 0,
                                       kCorner));
    // For other users m_Cheat stays null, which is why Update tests it before use.
    if (uiscreens::DevUser()) {
        auto field = std::make_unique<UIWidgetTextEdit>(id++, std::wstring(), uiscreens::kLeftText);
        field->SetLayout(614.4f, kY0 + 100.0f, 819.2f, kY0 + 130.0f, 0.0f);
        field->label.scale = 0.6f;
        field->text.scale = 0.6f;
        field->text.masked = true;
        field->maximumLength = kCodeLength;
        field->FinishSetup();
        m_Cheat = Add(std::move(field));
        Add(uiscreens::MakeLabel(id++, "UI_EXTRAS_ENTERCHEATCODE", CentreX(*m_Cheat), kY0 + 80.0f));
    }
    RebuildList();
    UpdateViewButton();
}

void UIScreenExtras::Leave() {
    Forget();
    UIScreen::Leave();
}

bool UIScreenExtras::IsViewing() const {
    return m_Viewer && m_Viewer->visible;
}

// Rebuilds the rows and m_Shown together, since a row's key is its index in m_Shown. Without a
// profile both end up empty.
void UIScreenExtras::RebuildList() {
    m_Shown.clear();
    if (!m_List) return;
    m_List->Clear();
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    if (!profile) return;
    const UIManager& ui = UIManager::Instance();
    for (int32_t id : profile->GetUnlockedItemIDs()) {
        UIUnlockableExtra* extra = ui.FindUnlockableExtra(id);
        // An id with no matching extra takes up no key: for ids 3, 7 and 9 with 7 not found, the
        // rows for 3 and 9 get keys 0 and 1.
        if (!extra) continue;
        m_List->AddItem(static_cast<int32_t>(m_Shown.size()), extra->GetDisplayText());
        m_Shown.push_back(extra);
    }
    if (m_List->GetRowCount() > 0) m_List->SetSelection(0);
}

// Has to run again after anything that changes the rows or enables all widgets, or the button
// could be live over an empty list.
void UIScreenExtras::UpdateViewButton() {
    if (m_View) m_View->SetDisabled(!m_List || m_List->GetRowCount() == 0);
}

void UIScreenExtras::ViewSelected() {
    if (!m_List || m_List->GetRowCount() == 0) return;
    // The viewing mode closes on select or back, so the press that opens a picture must not linger
    // into the next frame.
    if (UIInput* input = UIManager::Instance().GetInput()) input->Reset();
    const int32_t key = m_List->GetSelectedKey();
    if (key < 0 || static_cast<size_t>(key) >= m_Shown.size()) return;
    // An extra is deleted with its data (a level's end): a row of one that went shows nothing.
    const auto* extra = ObjectRegistry::Instance().FindLiveAs<UIUnlockableExtra>(m_Shown[static_cast<size_t>(key)]);
    if (!extra) return;
    if (extra->GetType() == UIUNLOCKABLE_TYPE_IMAGE)
        ShowPicture(extra->GetFileName());
    else if (extra->GetType() == UIUNLOCKABLE_TYPE_MOVIE)
        PlayMovie(extra->GetFileName());
}

// The order of the folders is the priority: the first one holding the file wins. An empty result
// means there was no name or no match.
std::string UIScreenExtras::FindFile(const std::string& fileName, const std::vector<std::string>& folders) {
    if (fileName.empty()) return std::string();
    for (const std::string& folder : folders)
        if (FileSystem::HasFile(folder + fileName)) return folder + fileName;
    return std::string();
}

void UIScreenExtras::ShowPicture(const std::string& fileName) {
    const std::string found =
        FindFile(fileName, {UserInterfaceFolderPath(), LocalisedFolder("levels"), LocalisedFolder("loading")});
    // Checked before any widget is hidden, so a missing picture leaves the list on screen as it
    // was.
    if (found.empty() || !m_Viewer) return;
    // This hides the viewer along with the rest, so the viewer has to be turned on afterwards.
    SetAllWidgetsEnabled(false);
    SetAllWidgetsVisible(false);
    m_Viewer->GetQuad().SetTexture(found);
    m_Viewer->SetDisabled(false);
    m_Viewer->visible = true;
}

void UIScreenExtras::PlayMovie(const std::string& fileName) {
    const std::string found = FindFile(fileName, {UserInterfaceFolderPath(), LocalisedFolder("movies")});
    if (!found.empty()) UIManager::Instance().PlayMovies({found});
}

// Codes match whatever their case. Text that matches none, or a missing profile, changes nothing.
void UIScreenExtras::ApplyCheatCode(const std::string& text) {
    PlayerProfile* profile = uiscreens::CurrentProfile();
    if (!profile) return;
    SaveGameManager* saves = SaveGameManager::Instance();
    if (EqualsNoCase(text, "GLIMBURX")) {
        // The profile's existing saves are lost here; the loops then create three for each level
        // from 0 up to and including kLastCodeLevel.
        saves->DeleteAllSaves(profile->GetName());
        for (int32_t level = 0; level <= kLastCodeLevel; ++level)
            for (int32_t difficulty = 0; difficulty < kDifficulties; ++difficulty)
                saves->CreateLevelStartSave(profile->GetName(), level, 0, 0, difficulty);
    } else if (EqualsNoCase(text, "QUILMBERTZ")) {
        PlayerScore* score = profile->GetScore();
        for (int32_t id = 0; id <= kLastCodeLevel; ++id) {
            const GameInfo* level = GameInfoManager::Instance()->FindByID(id);
            LevelRecord* record = level && score ? score->FindLevelRecord(level->GetDirectory()) : nullptr;
            // Ids without a level, or levels the score has no record of, are passed over and the
            // loop goes on.
            if (!record) continue;
            // The reset comes first so that it cannot undo the flags set below it.
            record->ResetLevelAttack();
            record->m_UnlockedForLevelAttack = true;
            record->m_LevelAttackEasyAvailable = true;
            record->m_LevelAttackNormalAvailable = true;
            record->m_LevelAttackHardAvailable = true;
        }
        uiscreens::SaveProfile(profile);
    } else if (EqualsNoCase(text, "FROSTWILDY")) {
        // Starting from an empty set keeps extras that were already unlocked from being added
        // twice.
        profile->ClearUnlockedItems();
        for (const UIUnlockableExtra* extra : UIManager::Instance().GetExtras()) profile->UnlockItem(extra->GetExtraId());
        uiscreens::SaveProfile(profile);
        // The rows were built from the old set of unlocked items, so the list and then its button
        // are brought up to date at once.
        RebuildList();
        UpdateViewButton();
    }
}

// The base update runs first, and the widget states are read after it. While browsing, the chain
// of tests carries out at most one action a frame.
int32_t UIScreenExtras::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    UIInput* input = ui.GetInput();
    if (!IsViewing()) {
        if (uiscreens::Activated(m_Back)) {
            ui.GoBack();
            return m_Back->GetTargetScreen();
        }
        if (uiscreens::Activated(m_View)) {
            ViewSelected();
        } else if (m_Cheat && uiscreens::Changed(m_Cheat)) {
            ApplyCheatCode(plat::WideToNarrow1252(m_Cheat->text.text));
            // The field is emptied after every entry, matched or not, ready for another code.
            m_Cheat->text.SetText(std::wstring());
        } else if (m_List && uiscreens::Changed(m_List)) {
            UpdateViewButton();
            // Moving the selection only refreshes the button; a row also marked as chosen opens
            // just as the view button would.
            if (m_List->chosen) ViewSelected();
        }
    } else if (input && (input->select || input->back)) {
        // Enabling and showing everything includes the viewer and the view button, so the viewer
        // is switched off again below and UpdateViewButton runs last.
        SetAllWidgetsEnabled(true);
        SetAllWidgetsVisible(true);
        m_Viewer->GetQuad().ReleaseTexture();
        m_Viewer->SetDisabled(true);
        m_Viewer->visible = false;
        // Keeps the press that closed the picture from also acting on the list or the buttons in
        // the next frame.
        input->Reset();
        UpdateViewButton();
    }
    return result;
}
