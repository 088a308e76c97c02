/*
 * Runs a text console drawn over the game, with one input row at the bottom and the replies
 * stacked above it, newest lowest. A key press opens it, which mutes the sound and holds the play
 * clock; from then on Update turns key presses into edits of the input text. Return sends that
 * text through the command list, and the reply is added as a new line. The input overlay itself
 * holds the text being typed, so editing and execution both read it from there. Closing hides the
 * overlays but keeps the lines for the next opening.
 */
#include "app/Console.h"

#include <algorithm>
#include <iterator>

#include "app/AppGame.h"
#include "app/ConsoleCommand.h"
#include "app/input/DirectInput.h"
#include "audio/AudioManager.h"
#include "core/CommandLine.h"
#include "core/GameMode.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "game/GameSession.h"
#include "render/device/RenderDevice.h"
#include "render/screen/OverlayText.h"
#include "ui/UIManager.h"

namespace {

// The letter keys in alphabetical order: A to Z.
constexpr int kLetterKeys[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// The digit keys: 0, then 1 to 9.
constexpr int kDigitKeys[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

DIDevice* ApplicationKeyboard() {
    AppGame* app = AppGame::FindInstance();
    return app ? app->GetKeyboard() : nullptr;
}

// With no session at all this is false, so Close then turns the sound back on.
bool SessionFinished() {
    const GameSession* session = GameSession::GetCurrent();
    return session && session->IsFinished();
}

// A screen of the user interface takes the input.
bool UserInterfaceActive() {
    const UIManager* ui = UIManager::FindInstance();
    return ui && ui->IsVisible();
}

// The session clock, when a session runs in the play phase: the only time the console stops it.
GameTime* PlayPhaseClock() {
    // Callers must test for null: outside the running phase there is no clock to hold or release.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return nullptr;
    return GameTime::GetSessionClock();
}

// ASCII case mapping, character by character; other bytes stay as they are.
std::string AsciiCase(const std::string& text, bool upper) {
    std::string out = text;
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

Console::Console()
    : m_BottomLine(static_cast<int32_t>(RenderDevice::Instance().GetCurrentMode().height) -
                   kBottomMargin) {
    // Rows are measured up from the bottom line, fixed here from the current display mode, so the
    // render device must have its mode by now. The input and the prompt share the lowest row;
    // output starts one row higher.
    AddBanner();
    const int32_t l = m_LeftMargin, b = m_BottomLine, h = kLineHeight;
    m_Input = MakeText("", l, b - h, l + 10, b);
    m_Prompt = MakeText(">", l - h, b - h, l + h, b);
}

Console::~Console() = default;

std::unique_ptr<OverlayText> Console::MakeText(const std::string& text, int32_t left, int32_t top,
                                               int32_t right, int32_t bottom) {
    auto overlay =
        std::make_unique<OverlayText>(text, left, top, right, bottom, kColour,
                                      OverlayTextManager::Instance().DefaultFont(), true);
    overlay->format = kFormat;
    return overlay;
}

std::unique_ptr<OverlayText> Console::MakeNewestLine(const std::string& text) const {
    const int32_t l = m_LeftMargin, b = m_BottomLine, h = kLineHeight;
    // Replies are short; the width is kept in range all the same.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), 1u << 20));
    // Each character is allowed half a line height of width: with a height of 20, a reply of 30
    // characters gets a box 300 wide. The cap on the count keeps this product from overflowing.
    return MakeText(text, l, b - 2 * h, l + (h / 2) * n, b - h);
}

void Console::AddBanner() {
    // Hidden: Open shows it.
    m_Output.push_front(MakeNewestLine(kBanner));
}

void Console::Clear() {
    // The old lines must go first, because AddBanner puts the banner in the newest row without
    // moving other lines up.
    DeleteLines();
    AddBanner();
}

void Console::DeleteLines() {
    m_Output.clear();
}

// ---- Opening and closing -----------------------------------------------------------------------

bool Console::OpenOnKey() {
    AppGame* app = AppGame::FindInstance();
    if (!app) return false;
    DIDevice* keyboard = app->GetKeyboard();
    DIDevice* mouse = app->GetMouse();
    // Both devices must be acquired, though only the keyboard is read here.
    if (!keyboard || !mouse || !keyboard->IsAcquired() || !mouse->IsAcquired()) return false;
    if (!app->IsDevUser() || GetGameMode() != GAMEMODE_CAMPAIGN || m_Open) return false;
    if (!keyboard->KeyPressed(kKeyGraveAccent) || UserInterfaceActive()) return false;
    Open();
    return true;
}

// Expects a closed console, which OpenOnKey checks: a second call would store the console's own
// pause as the state to restore.
void Console::Open() {
    // These two overlays live as long as the console, so they take the default font afresh at each
    // opening; output lines keep the font they were made with.
    m_Input->font = OverlayTextManager::Instance().DefaultFont();
    m_Prompt->font = OverlayTextManager::Instance().DefaultFont();
    AudioManager::Instance().SetMusicMuted(true);
    AudioManager::Instance().SetEffectsMuted(true);
    m_Open = true;
    // The key that opens the console also closes it. Without this flag, an Update on the same poll
    // would see that press again and close it at once.
    m_SkipKeysOnce = true;
    if (GameTime* clock = PlayPhaseClock()) {
        // The earlier state is kept so that a clock already paused stays paused after Close.
        m_SavedSessionPause = clock->IsPaused();
        clock->SetPaused(true);
    }
    for (auto& line : m_Output) line->visible = true;
    m_Input->SetText("");
    m_Input->visible = true;
    m_BlinkClock.Reset(0.0);
    m_BlinkClock.SetPaused(false);
    m_Prompt->visible = true;
}

void Console::Close() {
    // A finished session keeps its sound muted.
    if (!SessionFinished()) {
        AudioManager::Instance().SetMusicMuted(false);
        AudioManager::Instance().SetEffectsMuted(false);
    }
    m_Open = false;
    for (auto& line : m_Output) line->visible = false;
    m_Input->visible = false;
    m_Prompt->visible = false;
    if (GameTime* clock = PlayPhaseClock()) clock->SetPaused(m_SavedSessionPause);
}

// ---- The frame ---------------------------------------------------------------------------------

void Console::Update() {
    if (!m_Open) return;
    if (!m_SkipKeysOnce)
        if (DIDevice* keyboard = ApplicationKeyboard()) HandleKeys(*keyboard);
    // HandleKeys may have closed the console. Going on would let the blink below show the prompt
    // again over the game.
    if (!m_Open) return;
    m_SkipKeysOnce = false;
    m_BlinkClock.Advance();
    // The prompt changes state once the time is passed, and the clock restarts from zero, dropping
    // any excess.
    if (m_BlinkClock.GetGameTime() > kBlinkSeconds) {
        m_Prompt->visible = !m_Prompt->visible;
        m_BlinkClock.Reset(0.0);
    }
}

void Console::HandleKeys(DIDevice& keyboard) {
    // Shift affects only letters and the minus key; digits and the other signs come out the same
    // with it.
    const bool shift = keyboard.KeyDown(kKeyLeftShift) || keyboard.KeyDown(kKeyRightShift);
    // Keys of one poll enter in this fixed order, whatever order they were struck in.
    for (int i = 0; i < 26; ++i)
        if (keyboard.KeyPressed(kLetterKeys[i])) AppendChar(static_cast<char>('A' + i), shift);
    for (int i = 0; i < 10; ++i)
        if (keyboard.KeyPressed(kDigitKeys[i])) AppendChar(static_cast<char>('0' + i), false);
    if (keyboard.KeyPressed(kKeySpace)) AppendChar(' ', false);
    if (keyboard.KeyPressed(kKeyComma)) AppendChar(',', false);
    if (keyboard.KeyPressed(kKeyMinus)) AppendChar(shift ? '_' : '-', false);
    if (keyboard.KeyPressed(kKeyFullStop)) AppendChar('.', false);
    if (keyboard.KeyPressed(kKeyBackspace)) DeleteLastChar();
    if (keyboard.KeyPressed(kKeyGraveAccent)) Close();
    // Return is read last, so characters struck in the same poll are already in the text that is
    // submitted.
    if (keyboard.KeyPressed(kKeyReturn)) Submit();
}

void Console::AppendChar(char capital, bool shift) {
    std::string text = m_Input->GetText();
    // A full line drops further characters silently.
    if (text.size() >= kMaxInputLength) return;
    const bool letter = capital >= 'A' && capital <= 'Z';
    // Letters arrive as capitals and are lowered unless shift is held: 'C' gives 'c'. Digits and
    // signs lie outside A to Z and pass unchanged.
    text += letter && !shift ? static_cast<char>(capital - 'A' + 'a') : capital;
    m_Input->SetText(text);
}

void Console::DeleteLastChar() {
    std::string text = m_Input->GetText();
    if (text.empty()) return;
    text.pop_back();
    m_Input->SetText(text);
}

// ---- Lines -------------------------------------------------------------------------------------

void Console::Submit() {
    const std::string text = m_Input->GetText();
    // HELP in any case is answered here and never reaches the command search.
    if (CompareNoCase(text, "HELP") == 0) {
        ListCommands();
        m_Input->SetText("");
        return;
    }
    if (text.empty()) return;
    // The dash makes the typed word an option for the command-line parser, so "help2 x" becomes
    // "-help2 x"; Execute looks names up with the same dash.
    m_Input->SetText("-" + text);
    SubmitLine();
}

void Console::SubmitLine() {
    // Execute reads the input overlay, so the text may be cleared only after it returns.
    AddLine(Execute());
    m_Input->SetText("");
    // The command just run may have ended the session.
    if (SessionFinished()) Close();
}

void Console::ListCommands() {
    // Each help text becomes the newest line, so the list reads downwards in the commands' order.
    for (const auto& command : ConsoleCommandList::Instance().GetCommands())
        if (!command->IsDisabled()) AddLine(command->GetHelp());
}

std::string Console::Execute() {
    const std::string text = m_Input->GetText();
    auto line = std::make_unique<CommandLine>();  // large: kept off the stack
    line->Parse(text.c_str());
    line->BuildOptionMap();
    auto findKey = [&line](const std::string& word) {
        const std::string lower = "-" + AsciiCase(word, false);
        const std::string upper = "-" + AsciiCase(word, true);
        std::string key;
        if (line->HasOption(lower)) key = lower;
        // The word is tried in all lower and all upper case; where both are present, the
        // upper-case key wins.
        if (line->HasOption(upper)) key = upper;
        return key;
    };
    for (const auto& command : ConsoleCommandList::Instance().GetCommands()) {
        std::string key = findKey(command->GetName());
        if (key.empty()) key = findKey(command->GetAlias());
        // A disabled command is passed over like one that does not match, so alone it ends in the
        // error reply. The first enabled match in list order is the one run.
        if (key.empty() || command->IsDisabled()) continue;
        std::string arguments = line->GetOptionValue(key, 0, "");
        // At most four values are joined, stopping at the first empty one: "a", "b", "" gives "a
        // b".
        for (int i = 1; i <= 3; ++i) {
            const std::string value = line->GetOptionValue(key, i, "");
            if (value.empty()) break;
            arguments += " " + value;
        }
        return command->Execute(arguments);
    }
    return "Error: Command '" + text + "' not recognised";
}

void Console::AddLine(const std::string& text) {
    std::unique_ptr<OverlayText> newest = MakeNewestLine(text);
    newest->visible = true;
    m_Output.push_front(std::move(newest));
    // Every older line moves up by its own height.
    for (auto it = std::next(m_Output.begin()); it != m_Output.end(); ++it) {
        OverlayText& line = **it;
        const int32_t height = line.bottom - line.top;
        // The bottom takes the old top before the top moves: a line from 660 to 680 goes to 640 to
        // 660.
        line.bottom = line.top;
        line.top -= height;
    }
}
