/*
 * Supplies the screens with configured widgets and with short helpers for texts, fades, pausing
 * and live objects. Most makers take the same path: create the widget, set its text, place and
 * colour, call FinishSetup and return it, with ownership passing to the caller. Nothing is kept
 * between calls; texts, fonts and the session are fetched anew each time, and a fade reads its
 * progress from the quad it changes.
 */
#include "ui/screens/UIScreenParts.h"

#include "core/ObjectRegistry.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/objects/GameTime.h"
#include "ai/AIEntity.h"
#include "ui/screens/UIScreenSaveTexts.h"
#include "resources/ResourceStringTable.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/widgets/UIWidgetRadioButton.h"

namespace uiscreens {

namespace {

constexpr int32_t kPanelAtlas[4] = {1, 1, 14, 14};
// The text box is given its colour with 255 as the full value, whereas the quads in this namespace
// use 1.0.
constexpr float kOpaque = 255.0f;
constexpr double kInfoSeconds = 10.0;
constexpr float kRowHeight = 20.0f;

}  // namespace

// A null widget counts as not activated, so a screen may ask about a button it has not built.
bool Activated(const UIWidget* widget) {
    return widget && (widget->flags & UIWidget::kActivated);
}

// The tooltip key may be null, which leaves the tooltip unset. UIScreenOptionsPlayer passes 0 as
// target and handles the press in its own Update.
std::unique_ptr<UIWidgetTextButton> MakeButton(int32_t id, const char* key, const char* tooltipKey, float x, float y,
                                               int32_t target, uint32_t flags, float scale) {
    auto button = std::make_unique<UIWidgetTextButton>(id, GetUIText(key), flags);
    button->label.SetPosition(x, y, 0.0f);
    button->label.scale = scale;
    button->SetTargetScreen(target);
    if (tooltipKey) button->tooltip = GetUIText(tooltipKey);
    button->FinishSetup();
    return button;
}

// Both bounds are included and the number serves as key and text: 1 and 10 give ten options, "1"
// to "10". If first is above last, the list is empty.
RowOptions NumberOptions(int32_t first, int32_t last) {
    RowOptions options;
    for (int32_t value = first; value <= last; ++value) options.emplace_back(value, std::to_wstring(value));
    return options;
}

RowOptions OffOnOptions() {
    return {{0, GetUIText("UI_OFF")}, {1, GetUIText("UI_ON")}};
}

// The bottom edge follows from the top, so a row at 405 ends at 425. The options are added before
// the layout is set and FinishSetup is called.
std::unique_ptr<UIWidgetRadioButton> MakeOptionRow(int32_t id, const char* labelKey, float top, float gap,
                                                   const RowOptions& options, float left, float right) {
    auto row = std::make_unique<UIWidgetRadioButton>(id, GetUIText(labelKey), kLeftText);
    for (const auto& [key, text] : options) row->AddOption(key, text);
    row->SetLayout(left, top, right, top + kRowHeight, 0.0f, gap);
    row->FinishSetup();
    return row;
}

bool Changed(const UIWidget* widget) {
    return widget && (widget->flags & UIWidget::kChanged);
}

std::unique_ptr<UIWidgetStaticText> MakeText(int32_t id, const std::wstring& text, float x, float y, float scale,
                                             bool firstFont, uint32_t flags) {
    auto widget = std::make_unique<UIWidgetStaticText>(id, text, flags);
    widget->text.SetPosition(x, y, 0.0f);
    widget->text.scale = scale;
    widget->firstFont = firstFont;
    widget->FinishSetup();
    return widget;
}

std::unique_ptr<UIWidgetStaticText> MakeLabel(int32_t id, const char* key, float x, float y) {
    auto label = MakeText(id, GetUIText(key), x, y, 0.6f);
    label->text.SetColour(kLabelRed, kLabelGreen, kLabelBlue, 0.0f);
    return label;
}

// The caller chooses the two result codes, so a screen with several dialogs can give each answer
// its own number.
void AskAreYouSure(const char* captionKey, int32_t yes, int32_t no) {
    auto* dialog = new UIDialogYesNo(GetUIText(captionKey), yes, no);
    UIManager::Instance().SetDialog(dialog);
    // Added after SetDialog has taken the pointer, so the dialog has to be still alive at this
    // point.
    dialog->AddLine(GetUIText("UI_ARE_YOU_SURE"));
}

std::unique_ptr<UIWidgetTexturedQuad> MakeBackdrop(int32_t id, int kind) {
    auto backdrop = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = backdrop->GetQuad();
    quad.SetTextureByName(GetBackdropTextureName(kind));
    // One unit beyond a 1024 x 768 area on every side, so the picture covers the edges completely.
    quad.SetRect(-1.0f, -1.0f, 1025.0f, 769.0f, 0.0f);
    quad.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    // The picture's 4:3 part, the top three quarters of its texture.
    quad.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, 0.0f, 0.75f);
    backdrop->FinishSetup();
    return backdrop;
}

std::unique_ptr<UIWidgetTexturedQuad> MakePanel(int32_t id, float x0, float y0, float x1, float y1) {
    auto panel = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = panel->GetQuad();
    quad.SetAtlasRect(kPanelAtlas);
    quad.SetRect(x0, y0, x1, y1, 0.0f);
    quad.SetColour(0.0f, 0.0f, 0.0f, 0.5f);
    panel->FinishSetup();
    return panel;
}

std::unique_ptr<UIWidgetTextBox> MakeProfileInfoBox(int32_t id) {
    UIManager& ui = UIManager::Instance();
    auto box = std::make_unique<UIWidgetTextBox>(id, 550, 170, 840, 620, ui.GetFont(UIManager::kSecondFont), 0.6f);
    // The box receives the string table and the entry's name, not a finished string as the other
    // makers do.
    box->AddText(ResourcePtr<ResourceStringTable>(ui.GetStringTable(), InternedName("UI_PLAYER_PROFILE_TB1_INFO")),
                 kOpaque, kOpaque, kOpaque, kOpaque, kInfoSeconds);
    box->FinishSetup();
    return box;
}

std::wstring DifficultyText(int32_t difficulty) {
    const char* key = DifficultyKey(difficulty);
    // A difficulty without a key leaves the label and its trailing space.
    return GetUIText("UI_DIFFICULTY") + L" " + (key ? GetUIText(key) : std::wstring());
}

std::wstring HealthText(float health) {
    return GetUIText("UI_HEALTH") + L" " + std::to_wstring(HealthPercent(health)) + L"%";
}

// Replaces the first %d only: "%d levels" with 3 becomes "3 levels". A text without it comes back
// unchanged, and other percent signs are left alone because no formatting function is involved.
std::wstring UnlockedMessage(std::wstring text, int32_t count) {
    const size_t at = text.find(L"%d");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(count));
    return text;
}

// The entity is looked up in the registry as a live AIEntity before it is used. With none found
// the result is 0, the same as for a health of zero.
float FirstPlayerHealth() {
    Abstract* entity = GameSession::GetHost().GetFirstPlayerEntity();
    auto* combatant = ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity);
    return combatant ? combatant->GetHealth() : 0.0f;
}

// Unlike MakeBackdrop, this sets no texture and doesn't call FinishSetup; both are left to the
// caller.
std::unique_ptr<UIWidgetTexturedQuad> MakeFullScreenQuad(int32_t id, float alpha) {
    auto widget = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = widget->GetQuad();
    quad.SetRect(-1.0f, -1.0f, 1025.0f, 769.0f, 0.0f);
    quad.SetColour(1.0f, 1.0f, 1.0f, alpha);
    quad.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, 0.0f, 0.75f);
    return widget;
}

std::unique_ptr<UIWidgetTexturedQuad> MakeSavePicture(int32_t id) {
    auto picture = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = picture->GetQuad();
    // 256 by 192 units, a 4:3 picture. The texture coordinates run to 1, so the whole texture is
    // shown, not three quarters of it as in the backdrop.
    quad.SetRect(567.0f, 224.0f, 823.0f, 416.0f, 0.0f);
    quad.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    quad.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    picture->FinishSetup();
    return picture;
}

void PauseRunningClock() {
    if (GameTime* clock = GameTime::GetSessionClock(); clock && !clock->IsPaused()) clock->SetPaused(true);
}

// Works in two phases: a black quad gains alpha, then the picture brightens. With step 0.5 from
// zero, the first call gives alpha 0.5, the second alpha 1 and brightness 0.5, and the third
// reaches full brightness and returns true. The call that completes the alpha already begins the
// brightening.
bool FadeBackdropIn(UIQuad& quad, float step) {
    float alpha = quad.alpha[0] + step;
    float brightness = 0.0f;
    bool full = false;
    if (alpha >= 1.0f) {
        alpha = 1.0f;
        brightness = quad.red[0] + step;
        if (brightness >= 1.0f) {
            brightness = 1.0f;
            full = true;
        }
    }
    quad.SetColour(brightness, brightness, brightness, alpha);
    return full;
}

// The reverse order: darken at full alpha, then let the black fade. From full brightness with step
// 0.5, the calls give brightness 0.5, then black at alpha 0.5, then alpha 0 and true. Further
// calls keep returning true.
bool FadeBackdropOut(UIQuad& quad, float step) {
    const float brightness = quad.red[0] - step;
    if (brightness > 0.0f) {
        quad.SetColour(brightness, brightness, brightness, 1.0f);
        return false;
    }
    const float alpha = quad.alpha[0] - step;
    const bool gone = alpha <= 0.0f;
    quad.SetColour(0.0f, 0.0f, 0.0f, gone ? 0.0f : alpha);
    return gone;
}

void SetSessionPaused(bool pause) {
    if (GameSession* session = GameSession::GetCurrent()) GameSession::GetHost().SetGamePaused(*session, pause, false);
}

// For a pointer kept over time: the result is null unless the registry finds a live GameInfo, so
// callers must test it before use.
GameInfo* LiveGameInfo(GameInfo* info) {
    return ObjectRegistry::Instance().FindLiveAs<GameInfo>(info);
}

}  // namespace uiscreens
