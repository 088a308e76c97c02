// The pieces the front end's screens build from: a menu button, a line of text, the plain
// backdrop picture, the translucent panels behind lists and texts, and the information box; and
// the pause of a running game's clock as a menu fades in. Each widget comes back configured and
// set up (FinishSetup), for the screen to add.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GameInfo;
class UIWidget;
class UIWidgetStaticText;
class UIWidgetTextBox;
class UIWidgetTextButton;
class UIWidgetRadioButton;
class UIWidgetTexturedQuad;
class UIQuad;

namespace uiscreens {

// Centred both ways and shadowed; left-aligned and right-aligned, centred on y, shadowed.
constexpr uint32_t kCentredText = 0x52;
constexpr uint32_t kLeftText = 0x51;
constexpr uint32_t kRightText = 0x54;
// The screen's horizontal centre, where the menus' columns of buttons stand.
constexpr float kMenuX = 512.0f;
// The labels over the lists and the infos.
constexpr float kLabelRed = 0.71f, kLabelGreen = 0.79f, kLabelBlue = 0.83f;

// One button of a menu's column: its text key, the y of its text, the screen it leads to (0:
// none) and the key of its help line.
struct MenuRow {
    const char* key;
    float y;
    int32_t target;
    const char* tooltip;
};
// The widget was chosen in this frame (none: never).
bool Activated(const UIWidget* widget);

// A button of the text of the key, its text at (x, y), leading to the target (0: none), with
// the text of the tooltip key as its help line (none without a key).
std::unique_ptr<UIWidgetTextButton> MakeButton(int32_t id, const char* key, const char* tooltipKey, float x, float y,
                                               int32_t target, uint32_t flags = kCentredText, float scale = 1.0f);
// A line of text at (x, y) in white, or in the labels' colour.
std::unique_ptr<UIWidgetStaticText> MakeText(int32_t id, const std::wstring& text, float x, float y, float scale,
                                             bool firstFont = true, uint32_t flags = kCentredText);
std::unique_ptr<UIWidgetStaticText> MakeLabel(int32_t id, const char* key, float x, float y);
// The option screens' rows: the options of a row (key and text), the numbers first to last
// (the text is the number) and off/on (keys 0 and 1, texts "UI_OFF" and "UI_ON").
using RowOptions = std::vector<std::pair<int32_t, std::wstring>>;
RowOptions NumberOptions(int32_t first, int32_t last);
RowOptions OffOnOptions();
// A row of the label key's text and those options over (left, top)-(right, top + 20), its
// arrows `gap` apart; it shows its first option.
std::unique_ptr<UIWidgetRadioButton> MakeOptionRow(int32_t id, const char* labelKey, float top, float gap,
                                                   const RowOptions& options, float left = 200.0f,
                                                   float right = 850.0f);
// The row's option changed in this frame (none: never).
bool Changed(const UIWidget* widget);

// The manager's modal question of the caption key's text and the line "UI_ARE_YOU_SURE",
// answering yes or no.
void AskAreYouSure(const char* captionKey, int32_t yes, int32_t no);

// The backdrop picture of that kind (GetBackdropTextureName; 0 the plain one) over the whole
// screen (added at the front of the list).
std::unique_ptr<UIWidgetTexturedQuad> MakeBackdrop(int32_t id, int kind = 0);
// A box of the atlas's plain texels, black at half opacity.
std::unique_ptr<UIWidgetTexturedQuad> MakePanel(int32_t id, float x0, float y0, float x1, float y1);
// The profile screens' box of the interface's text "UI_PLAYER_PROFILE_TB1_INFO".
std::unique_ptr<UIWidgetTextBox> MakeProfileInfoBox(int32_t id);

// "UI_DIFFICULTY", a blank and the difficulty's name (nothing after the blank for a difficulty
// other than 0, 1 or 2); "UI_HEALTH", a blank, the whole per cent of the fraction and "%".
std::wstring DifficultyText(int32_t difficulty);
std::wstring HealthText(float health);
// The unlock message's text with its "%d" made the count.
std::wstring UnlockedMessage(std::wstring text, int32_t count);
// The first player's health fraction, 0 without a live player.
float FirstPlayerHealth();
// A quad over the whole screen in white of that opacity, showing the top three quarters of
// its texture (the screen's 4:3), none given yet, not set up.
std::unique_ptr<UIWidgetTexturedQuad> MakeFullScreenQuad(int32_t id, float alpha);
// The save screens' picture: 256 x 192 centred on (695, 320), white, the whole texture, none
// given yet.
std::unique_ptr<UIWidgetTexturedQuad> MakeSavePicture(int32_t id);

// Pauses the running session's clock when it runs (a menu shown over a game).
void PauseRunningClock();
// The current session's game paused or run again through its host, keeping no picture of the
// frame (nothing without a session).
void SetSessionPaused(bool pause);
// One frame of a results screen's backdrop coming in: black over the level first, then the
// picture brightening, each by `step`; true once the picture is at full brightness.
bool FadeBackdropIn(UIQuad& quad, float step);
// One frame of it going: the picture darkens to black, then the black goes, each by `step`;
// true once it is gone.
bool FadeBackdropOut(UIQuad& quad, float step);
// The game info while it is alive, else none: the screens keep the level list's pointers only
// for a visit, and a list rebuilt behind them must not be followed.
GameInfo* LiveGameInfo(GameInfo* info);

}  // namespace uiscreens
