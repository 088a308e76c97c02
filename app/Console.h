// The developer's command line laid over a running level. Opened with the grave-accent key
// (only in a single-player level of a program started with "-devuser"), it reads keys from the
// polled keyboard, one character per key that went down, and runs the typed line on Return as a
// command line: "HELP" lists the commands, any other line runs the first command (in list
// order) whose name or alias stands in it as an option word, and the reply is added above the
// input line. Replies stack upwards from the bottom-left corner and stay for the whole run.
//
// While it is open the session clock stands still in the play phase and the music, effects and
// speech are held. It has no window of its own: every text it shows is an OverlayText
// registered with the overlay text manager, which draws the visible ones each frame.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "core/ProgramSingleton.h"
#include "game/objects/GameTime.h"

class DIDevice;
class OverlayText;

class Console : public ProgramSingleton<Console> {
public:
    static constexpr int32_t kLineHeight = 16;  // the default font's height
    static constexpr uint32_t kColour = 0xFFFFFFFF;
    // One line, vertically centred, not clipped, left-aligned.
    static constexpr uint32_t kFormat = 0x124;
    static constexpr int32_t kLeftMargin = 20;
    static constexpr int32_t kBottomMargin = 20;
    static constexpr double kBlinkSeconds = 0.3;
    // The typed line holds at most this many characters; further keys are not entered.
    static constexpr size_t kMaxInputLength = 128;
    static constexpr const char* kBanner =
        "Pellucor Command Line Console. Type HELP for command list.";

    // DirectInput scan codes the console reads.
    static constexpr int kKeyGraveAccent = 41;
    static constexpr int kKeyReturn = 28;
    static constexpr int kKeyBackspace = 14;
    static constexpr int kKeySpace = 57;
    static constexpr int kKeyComma = 51;
    static constexpr int kKeyMinus = 12;
    static constexpr int kKeyFullStop = 52;
    static constexpr int kKeyLeftShift = 42;
    static constexpr int kKeyRightShift = 54;

    // Console::Instance makes it on first use (the render device's current display mode gives
    // the bottom line); DestroyInstance deletes it and its texts (shut-down, before the command
    // list is cleared); FindInstance answers none before.

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool IsOpen() const { return m_Open; }
    // The session's per-frame key step: opens the console when the keyboard and the mouse are
    // there and acquired, the program runs with "-devuser" in game mode 0, the console is
    // closed, the grave accent went down at this poll and the user interface is not active.
    // True when it opened.
    bool OpenOnKey();
    void Open();
    void Close();
    // The per-frame step; nothing while closed.
    void Update();
    // Runs the input line (with its leading dash) and answers the reply.
    std::string Execute();

    // Every output line deleted, then a new banner, hidden until the console next opens.
    void Clear();
    // Every output line deleted; no banner comes back.
    void DeleteLines();

    // Newest first; the banner is the oldest.
    const std::list<std::unique_ptr<OverlayText>>& GetOutputLines() const { return m_Output; }
    const OverlayText& GetInputLine() const { return *m_Input; }
    const OverlayText& GetPrompt() const { return *m_Prompt; }
    int32_t GetBottomLine() const { return m_BottomLine; }

private:
    friend class ProgramSingleton<Console>;
    Console();
    ~Console();

    void AddBanner();
    void AddLine(const std::string& text);
    void AppendChar(char capital, bool shift);
    void DeleteLastChar();
    void HandleKeys(DIDevice& keyboard);
    void ListCommands();
    void Submit();
    void SubmitLine();
    // A registered, hidden text in the console's font, colour and format.
    static std::unique_ptr<OverlayText> MakeText(const std::string& text, int32_t left, int32_t top,
                                                 int32_t right, int32_t bottom);
    // A new output line of the text at the newest line's place.
    std::unique_ptr<OverlayText> MakeNewestLine(const std::string& text) const;

    bool m_Open = false;
    std::list<std::unique_ptr<OverlayText>> m_Output;
    std::unique_ptr<OverlayText> m_Input;
    std::unique_ptr<OverlayText> m_Prompt;
    GameTime m_BlinkClock{false};
    int32_t m_LeftMargin = kLeftMargin;
    int32_t m_BottomLine;
    bool m_SkipKeysOnce = true;
    bool m_SavedSessionPause = false;
};
