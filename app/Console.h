// The developer's command line laid over a running level. Opened with the grave-accent key
// (only in a single-player level of a program started with "-devuser"), it reads keys from the
// polled keyboard, one character per key that went down, and runs the typed line on Return as a
// command line: "HELP" lists the commands, any other line runs the first command (in list
// order) whose name or alias stands in it as an option word, and the reply is added above the
// input line. Replies stack upwards from the bottom-left corner and stay for the whole run.
//
// While it is open the session clock stands still in the play phase and the music, effects and
// speech are held. Every text it shows is a ConsoleText that its host makes: the renderer's
// overlay texts once the application installs a host that makes them.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "game/objects/GameTime.h"

class DIDevice;

struct ConsoleRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ConsoleRect&) const = default;
};

// One line of text the console shows: its text, rectangle and visibility. The console sets
// them; a host's kind draws them.
class ConsoleText {
public:
    static constexpr uint32_t kColour = 0xFFFFFFFF;
    // One line, vertically centred, not clipped, left-aligned.
    static constexpr uint32_t kFormat = 0x124;

    ConsoleText(std::string text, const ConsoleRect& rect) : m_Text(std::move(text)), m_Rect(rect) {}
    virtual ~ConsoleText() = default;
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

    virtual void SetText(const std::string& text) { m_Text = text; }
    virtual void SetVisible(bool visible) { m_Visible = visible; }
    virtual void SetRect(const ConsoleRect& rect) { m_Rect = rect; }
    // Back to the shared default font (the console's input line and prompt on opening).
    virtual void UseDefaultFont() {}

    const std::string& GetText() const { return m_Text; }
    bool IsVisible() const { return m_Visible; }
    const ConsoleRect& GetRect() const { return m_Rect; }

private:
    std::string m_Text;
    ConsoleRect m_Rect;
    bool m_Visible = false;
};

// What the console asks of the layers around it that it cannot reach itself.
class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;
    // A new hidden text in white, the default font and the console's format; the default keeps
    // it in memory only.
    virtual std::unique_ptr<ConsoleText> CreateText(const std::string& text, const ConsoleRect& rect);
    // The height in pixels of the display mode in use; the default is the settings' mode.
    virtual int32_t GetDisplayHeight();
    virtual bool IsSessionFinished() { return false; }
    // The user interface takes the input: the console does not open.
    virtual bool IsUserInterfaceActive() { return false; }
    // True holds the music, or the sound effects and speech; false plays them again.
    virtual void SetMusicMuted(bool /*muted*/) {}
    virtual void SetEffectsMuted(bool /*muted*/) {}
};

class Console {
public:
    static constexpr int32_t kLineHeight = 16;  // the default font's height
    static constexpr int32_t kLeftMargin = 20;
    static constexpr int32_t kBottomMargin = 20;
    static constexpr double kBlinkSeconds = 0.3;
    // The typed line holds at most this many characters; further keys are not entered.
    static constexpr size_t kMaxInputLength = 128;
    static constexpr const char* kBanner = "Pellucor Command Line Console. Type HELP for command list.";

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

    // Made on first use with the host installed at that time.
    static Console& Instance();
    static Console* Existing();
    // Deletes the console and its texts (shut-down, before the command list is cleared).
    static void DestroyInstance();
    // The host stays the caller's; none puts back the default host. Takes effect for the
    // console made next.
    static void SetHost(ConsoleHost* host);

    ~Console();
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
    const std::list<std::unique_ptr<ConsoleText>>& GetOutputLines() const { return m_Output; }
    const ConsoleText& GetInputLine() const { return *m_Input; }
    const ConsoleText& GetPrompt() const { return *m_Prompt; }
    int32_t GetBottomLine() const { return m_BottomLine; }

private:
    explicit Console(ConsoleHost& host);

    void AddBanner();
    void AddLine(const std::string& text);
    void AppendChar(char capital, bool shift);
    void DeleteLastChar();
    void HandleKeys(DIDevice& keyboard);
    void ListCommands();
    void Submit();
    void SubmitLine();
    // The rectangle of the newest output line of n characters.
    ConsoleRect NewestLineRect(size_t length) const;

    ConsoleHost& m_Host;
    bool m_Open = false;
    std::list<std::unique_ptr<ConsoleText>> m_Output;
    std::unique_ptr<ConsoleText> m_Input;
    std::unique_ptr<ConsoleText> m_Prompt;
    GameTime m_BlinkClock{false};
    int32_t m_LeftMargin = kLeftMargin;
    int32_t m_BottomLine;
    bool m_SkipKeysOnce = true;
    bool m_SavedSessionPause = false;
};
