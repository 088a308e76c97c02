/*
 * Builds the rows of all groups at once in Enter and afterwards only switches their visibility, so
 * an edit made in one group stays in its widget while another is shown. The table kBindings drives
 * the work: its order is the order of m_BindingRows, and both the loading in Enter and the writing
 * back in Leave match the two by index. The widgets are handed to the screen through Add, and the
 * members keep plain pointers to them. Update lets the base screen run first and then acts on the
 * buttons' activation flags.
 */
#include "ui/screens/UIScreenOptionsPlayer.h"

#include "game/PlayerProfile.h"
#include "render/screen/RenFont.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetRadioButton.h"

namespace {

constexpr float kOptionsPlayerRowLeft = 340.0f, kOptionsPlayerRowRight = 900.0f, kOptionsPlayerRowHeight = 20.0f, kOptionGap = 100.0f;
// kButtonTop lies one step above the first button: Enter adds the line height h before it places
// each one, so the first stands at 250 + h and the fourth at 250 + 4h.
constexpr float kOptionsPlayerButtonX = 260.0f, kOptionsPlayerButtonScale = 0.85f, kButtonTop = 250.0f;
constexpr uint32_t kGroupTitleFlags = 73;
constexpr int32_t kPanelAtlas[4] = {2, 2, 12, 12};
constexpr float kPanelRed = 0.31f, kPanelGreen = 0.39f, kPanelBlue = 0.43f;

struct GroupSpec {
    const char* key;
    const char* tooltip;
};
constexpr GroupSpec kGroups[UIScreenOptionsPlayer::kGroupCount] = {
    {"UI_LOOK", "UI_TT_CONFIGURE_LOOK"},
    {"UI_MOVE", "UI_TT_CONFIGURE_MOVE"},
    {"UI_SHOOT", "UI_TT_CONFIGURE_SHOOT"},
    {"UI_INTERACT", "UI_TT_CONFIGURE_INTERACT"},
};

// The tops start again at 250 in each group. Rows of different groups share the same places, which
// works because only one group is visible at a time.
struct BindingSpec {
    int group;
    const char* key;
    float top;
    PlayerProfile::eBindingPair pair;
};
// The look rows are paired crosswise with the profile (up shows the look-down pair, left the
// look-right pair): the profile files written so far rely on it.
constexpr BindingSpec kBindings[] = {
    {UIScreenOptionsPlayer::kLook, "UI_LOOK_UP", 250.0f, PlayerProfile::BIND_LOOKDOWN},
    {UIScreenOptionsPlayer::kLook, "UI_LOOK_DOWN", 275.0f, PlayerProfile::BIND_LOOKUP},
    {UIScreenOptionsPlayer::kLook, "UI_LOOK_LEFT", 300.0f, PlayerProfile::BIND_LOOKRIGHT},
    {UIScreenOptionsPlayer::kLook, "UI_LOOK_RIGHT", 325.0f, PlayerProfile::BIND_LOOKLEFT},
    {UIScreenOptionsPlayer::kMove, "UI_MOVE_FORWARD", 250.0f, PlayerProfile::BIND_MOVEFORWARD},
    {UIScreenOptionsPlayer::kMove, "UI_MOVE_BACKWARD", 275.0f, PlayerProfile::BIND_MOVEBACKWARD},
    {UIScreenOptionsPlayer::kMove, "UI_STRAFE_LEFT", 300.0f, PlayerProfile::BIND_STRAFELEFT},
    {UIScreenOptionsPlayer::kMove, "UI_STRAFE_RIGHT", 325.0f, PlayerProfile::BIND_STRAFERIGHT},
    {UIScreenOptionsPlayer::kMove, "UI_JUMP", 350.0f, PlayerProfile::BIND_JUMP},
    {UIScreenOptionsPlayer::kMove, "UI_CROUCH", 375.0f, PlayerProfile::BIND_CROUCH},
    {UIScreenOptionsPlayer::kShoot, "UI_PRIMARY_FIRE", 250.0f, PlayerProfile::BIND_FIREPRIMARY},
    {UIScreenOptionsPlayer::kShoot, "UI_SECONDARY_FIRE", 275.0f, PlayerProfile::BIND_FIRESECONDARY},
    {UIScreenOptionsPlayer::kShoot, "UI_RELOAD", 300.0f, PlayerProfile::BIND_RELOAD},
    {UIScreenOptionsPlayer::kShoot, "UI_GRENADE", 325.0f, PlayerProfile::BIND_GRENADE},
    {UIScreenOptionsPlayer::kShoot, "UI_NEXT_WEAPON", 350.0f, PlayerProfile::BIND_NEXTWEAPON},
    {UIScreenOptionsPlayer::kShoot, "UI_PREV_WEAPON", 375.0f, PlayerProfile::BIND_PREVWEAPON},
    {UIScreenOptionsPlayer::kInteract, "UI_TORCH", 250.0f, PlayerProfile::BIND_TORCH},
    {UIScreenOptionsPlayer::kInteract, "UI_USE", 275.0f, PlayerProfile::BIND_USE},
    {UIScreenOptionsPlayer::kInteract, "UI_SHOW_OBJECTIVES", 300.0f, PlayerProfile::BIND_SHOWINFO},
    {UIScreenOptionsPlayer::kInteract, "UI_QUICKLOAD", 325.0f, PlayerProfile::BIND_QUICKLOAD},
    {UIScreenOptionsPlayer::kInteract, "UI_QUICKSAVE", 350.0f, PlayerProfile::BIND_QUICKSAVE},
    {UIScreenOptionsPlayer::kInteract, "UI_MPCHAT", 375.0f, PlayerProfile::BIND_MPCHAT},
    {UIScreenOptionsPlayer::kInteract, "UI_MPTEAMCHAT", 400.0f, PlayerProfile::BIND_MPTEAMCHAT},
    {UIScreenOptionsPlayer::kInteract, "UI_TAKE_SCREENSHOT", 425.0f, PlayerProfile::BIND_TAKESCREENSHOT},
};
// Taken from the table, 24 rows at present, so a new entry is built, loaded and saved without
// further change. A new look row also needs kLookBindings raised and the note and options moved
// down.
constexpr size_t kBindingCount = sizeof(kBindings) / sizeof(kBindings[0]);
// Where the look group's note and option rows stand, after its four binding rows.
constexpr size_t kLookBindings = 4;
constexpr float kNoteX = 340.0f, kNoteY = 365.0f, kNoteScale = 0.65f;
// Indexed by OptionRow, as kOptionKeys is, so both must follow the order of that enum. The last
// look binding ends at 345 and the note stands at 365, which leaves 405 free for the first option.
constexpr float kOptionTops[UIScreenOptionsPlayer::kOptionRowCount] = {405.0f, 430.0f, 455.0f};
constexpr const char* kOptionKeys[UIScreenOptionsPlayer::kOptionRowCount] = {"UI_INVERT_MOUSE", "UI_CAMERA_SHAKE",
                                                                              "UI_MOUSE_SENSITIVITY"};

// The strip runs from -2 to 770, slightly past the -1 to 769 of the full-screen quads in
// uiscreens, so it leaves no gap at the top or bottom.
std::unique_ptr<UIWidgetTexturedQuad> MakeStrip(int32_t id, float x0, float x1, float alpha) {
    auto strip = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = strip->GetQuad();
    quad.SetAtlasRect(kPanelAtlas);
    quad.SetRect(x0, -2.0f, x1, 770.0f, 0.0f);
    quad.SetColour(kPanelRed, kPanelGreen, kPanelBlue, alpha);
    strip->FinishSetup();
    return strip;
}

// The value returned is used as an option key, so it has to be one the row offers: 0 or 1 for the
// first two rows, 1 to 10 for the sensitivity. A further option row needs its own case here and in
// SetOptionValue, or it would share the sensitivity through the default.
int32_t OptionValue(const PlayerProfile& profile, int row) {
    switch (row) {
        case UIScreenOptionsPlayer::kInvertMouse:
            return profile.GetInvertMouse();
        case UIScreenOptionsPlayer::kCameraShake:
            return profile.GetCameraShake();
        default:
            return profile.GetMouseSensitivity();
    }
}

// The counterpart of OptionValue for Leave; the two switches must map each row to the same
// setting.
void SetOptionValue(PlayerProfile& profile, int row, int32_t value) {
    switch (row) {
        case UIScreenOptionsPlayer::kInvertMouse:
            profile.SetInvertMouse(value);
            break;
        case UIScreenOptionsPlayer::kCameraShake:
            profile.SetCameraShake(value);
            break;
        default:
            profile.SetMouseSensitivity(value);
            break;
    }
}

}  // namespace

UIScreenOptionsPlayer::UIScreenOptionsPlayer() : UIScreen(kScreenId) {}

// Searches by the profile's pair, not by the label: BIND_LOOKDOWN gives row 0, which is labelled
// UI_LOOK_UP. The check against the row list makes the answer null while no rows are built.
UIWidgetBindController* UIScreenOptionsPlayer::GetBindingRow(int pair) const {
    for (size_t i = 0; i < m_BindingRows.size() && i < kBindingCount; ++i)
        if (kBindings[i].pair == pair) return m_BindingRows[i];
    return nullptr;
}

void UIScreenOptionsPlayer::Enter() {
    // Pointers from an earlier visit are dropped before the base screen enters. The lists must be
    // empty as well, since the rows below are appended and an old entry would shift the match with
    // kBindings.
    for (UIWidgetTextButton*& button : m_GroupButtons) button = nullptr;
    m_Back = nullptr;
    m_GroupTitle = nullptr;
    for (std::vector<UIWidget*>& rows : m_Groups) rows.clear();
    m_BindingRows.clear();
    for (UIWidgetRadioButton*& row : m_OptionRows) row = nullptr;
    UIScreen::Enter();

    Add(MakeStrip(8001, -2.0f, 280.0f, 0.35f));
    // Lies over the last ten units of the first strip, 270 to 280, and gives the panel a denser
    // right edge.
    Add(MakeStrip(8002, 270.0f, 280.0f, 0.75f));
    // UI_CONFIGURE is only a first text; SetGroupVisible replaces it before Enter ends.
    m_GroupTitle = Add(uiscreens::MakeText(1000, GetUIText("UI_CONFIGURE"), 320.0f, 200.0f, 0.5f, true,
                                           kGroupTitleFlags));
    const RenFont* font = UIManager::Instance().GetFont(UIManager::kSecondFont);
    const float h = kOptionsPlayerButtonScale * (font ? font->GetLineHeight() : 0.0f);
    // Ids are handed out in building order: 1001 to 1004 for the groups, 1005 for back, 1006 to
    // 1009 for the look bindings, 1010 for the note, 1011 to 1013 for the options and 1014 to 1033
    // for the other bindings. AddScreenDecor goes on from 1034.
    int32_t id = 1001;
    float y = kButtonTop;
    for (int group = 0; group < kGroupCount; ++group) {
        y += h;
        m_GroupButtons[group] = Add(uiscreens::MakeButton(id++, kGroups[group].key, kGroups[group].tooltip, kOptionsPlayerButtonX,
                                                          y, 0, uiscreens::kRightText, kOptionsPlayerButtonScale));
    }
    // Two steps below the last group button, which leaves one line empty between them.
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", kOptionsPlayerButtonX, y + 2.0f * h, 0,
                                       uiscreens::kRightText, kOptionsPlayerButtonScale));

    for (size_t i = 0; i < kBindingCount; ++i) {
        const BindingSpec& spec = kBindings[i];
        auto row = std::make_unique<UIWidgetBindController>(id++, GetUIText(spec.key), uiscreens::kLeftText);
        row->SetLayout(kOptionsPlayerRowLeft, spec.top, kOptionsPlayerRowRight, spec.top + kOptionsPlayerRowHeight, 0.0f);
        row->FinishSetup();
        m_BindingRows.push_back(Add(std::move(row)));
        // Each row is listed twice: by table order for the exchange with the profile, and by group
        // for showing and hiding.
        m_Groups[spec.group].push_back(m_BindingRows.back());
        // True for every index but 3, so the part below runs once, after the fourth look row.
        if (i + 1 != kLookBindings) continue;
        // The look group's note and its three mouse options follow its binding rows.
        m_Groups[kLook].push_back(Add(uiscreens::MakeText(id++, GetUIText("UI_NOTE_ALWAYSMOUSELOOK"), kNoteX, kNoteY,
                                                          kNoteScale, true, uiscreens::kLeftText)));
        for (int option = 0; option < kOptionRowCount; ++option) {
            m_OptionRows[option] = Add(uiscreens::MakeOptionRow(
                id++, kOptionKeys[option], kOptionTops[option], kOptionGap,
                option == kMouseSensitivity ? uiscreens::NumberOptions(1, 10) : uiscreens::OffOnOptions(), kOptionsPlayerRowLeft,
                kOptionsPlayerRowRight));
            m_Groups[kLook].push_back(m_OptionRows[option]);
        }
    }
    for (int group = 0; group < kGroupCount; ++group) SetGroupVisible(group, false);

    const std::wstring title = GetUIText("UI_OPTIONS_PLAYER");
    AddScreenDecor(id, &title, true, true, true);
    // Has to name the group that is visible, because ShowGroup hides this one alone.
    m_CurrentGroup = kLook;
    SetGroupVisible(kLook, true);

    // Without a current profile the rows stay as they were built.
    if (const PlayerProfile* profile = uiscreens::CurrentProfile()) {
        for (size_t i = 0; i < kBindingCount; ++i)
            m_BindingRows[i]->SetBindings(profile->GetBind(kBindings[i].pair, 0), profile->GetBind(kBindings[i].pair, 1));
        for (int option = 0; option < kOptionRowCount; ++option)
            m_OptionRows[option]->SelectByKey(OptionValue(*profile, option));
    }
}

void UIScreenOptionsPlayer::SetGroupVisible(int group, bool visible) {
    if (group < 0 || group >= kGroupCount) return;
    for (UIWidget* row : m_Groups[group]) row->visible = visible;
    // The title changes on hiding too. Callers therefore hide first and show last, so that the
    // visible group's name is the one that remains.
    if (m_GroupTitle) m_GroupTitle->SetText(GetUIText("UI_CONTROL_OPTIONS") + GetUIText(kGroups[group].key));
}

void UIScreenOptionsPlayer::ShowGroup(int group) {
    // An empty row list means the screen isn't built; the current group then stays unchanged.
    if (group < 0 || group >= kGroupCount || m_BindingRows.empty()) return;
    SetGroupVisible(m_CurrentGroup, false);
    m_CurrentGroup = group;
    SetGroupVisible(group, true);
}

int32_t UIScreenOptionsPlayer::Update() {
    const int32_t result = UIScreen::Update();
    if (uiscreens::Activated(m_Back)) {
        // Returns straight after GoBack, so no group is switched on a screen that is being left.
        UIManager::Instance().GoBack();
        return result;
    }
    for (int group = 0; group < kGroupCount; ++group)
        if (uiscreens::Activated(m_GroupButtons[group])) {
            ShowGroup(group);
            break;
        }
    return result;
}

void UIScreenOptionsPlayer::Leave() {
    // The values live in the widgets, so they are read before the lists are cleared and the base
    // screen leaves. The size check skips the write when the rows were not all built, which keeps
    // the index into m_BindingRows within bounds.
    if (PlayerProfile* profile = uiscreens::CurrentProfile(); profile && m_BindingRows.size() == kBindingCount) {
        for (size_t i = 0; i < kBindingCount; ++i)
            profile->SetBind(kBindings[i].pair, m_BindingRows[i]->firstBinding, m_BindingRows[i]->secondBinding);
        for (int option = 0; option < kOptionRowCount; ++option)
            SetOptionValue(*profile, option, m_OptionRows[option]->GetSelectedKey());
        uiscreens::SaveProfile(profile);
    }
    for (std::vector<UIWidget*>& rows : m_Groups) rows.clear();
    m_BindingRows.clear();
    for (UIWidgetRadioButton*& row : m_OptionRows) row = nullptr;
    UIScreen::Leave();
}
