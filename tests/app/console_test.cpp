// The console through the headless keyboard: when it opens, the keys it reads and their order,
// the typed line read as a command line, the replies stacking upwards, the blinking prompt, the
// held clock and audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/ConsoleTestSupport.h"
#include "tests/ui/UITestSupport.h"

namespace {

const std::vector<std::string> kHelpLines = {
    "SETSPEED (SPEED)<N> Set the game speed to N times normal, defaults to 1",
    "EVILEYE (EVILEYE)Allows player to kill bugs just by looking at them)",
    "BANZAI: Ninja mode! Combines godmode, evil eye and speed 3. Get some.",
    "RENDERMODE (RM)<STANDARD/STANDARDANDLINES/LINES/LINESHIDDEN/NORMALS/NORMALSANDLINES>\n"
    "Set the render method to type specified\nSpecify non for default (STANDARD)",
    "SETSHAKE (SHAKE)<ON/OFF> Turn all camera shaking on or off",
    "INEEDAMMO (AMMO)Give player more ammo",
    "GODMODE (GOD) <ON/OFF>. Toggle godmode on/off.",
};

}  // namespace

TEST_F(ConsoleTest, OpensOnlyAsTheDeveloperInASinglePlayerLevel) {
    struct Case {
        const char* what;
        bool devUser;
        eGameMode gameMode;
        bool userInterface;
        bool opens;
    } cases[] = {
        {"developer, campaign", true, GAMEMODE_CAMPAIGN, false, true},
        {"started without -devuser", false, GAMEMODE_CAMPAIGN, false, false},
        {"multiplayer", true, GAMEMODE_MULTIPLAYER, false, false},
        {"level attack", true, GAMEMODE_LEVELATTACK, false, false},
        {"the menus take the input", true, GAMEMODE_CAMPAIGN, true, false},
    };
    for (const Case& c : cases) {
        Console::DestroyInstance();
        AppGame::Instance()->SetDevUser(c.devUser);
        SetGameMode(c.gameMode);
        if (c.userInterface)
            uitest::ShowPlainScreen(2);
        else
            uitest::CloseInterface();
        Tap(kGrave);
        EXPECT_EQ(TheConsole().IsOpen(), c.opens) << c.what;
    }
    // Another key does not open it.
    Console::DestroyInstance();
    AppGame::Instance()->SetDevUser(true);
    SetGameMode(GAMEMODE_CAMPAIGN);
    uitest::CloseInterface();
    Tap(ScanCodeOf('g'));
    EXPECT_FALSE(TheConsole().IsOpen());
}

TEST_F(ConsoleTest, ThePressThatOpensItDoesNotCloseItAndTheNextOneDoes) {
    Frame(Key(kGrave, true));
    EXPECT_TRUE(TheConsole().IsOpen());
    Frame();  // still held: no new press
    Frame(Key(kGrave, false));
    EXPECT_TRUE(TheConsole().IsOpen());
    Tap(kGrave);
    EXPECT_FALSE(TheConsole().IsOpen());
    for (const auto& line : TheConsole().GetOutputLines()) EXPECT_FALSE(line->visible);
    EXPECT_FALSE(TheConsole().GetInputLine().visible);
    EXPECT_FALSE(TheConsole().GetPrompt().visible);
    // Closed, keys type nothing.
    Tap(ScanCodeOf('x'));
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), "");
    // Opened again, the opening press is again not seen as a key of the console.
    Tap(kGrave);
    EXPECT_TRUE(TheConsole().IsOpen());
}

TEST_F(ConsoleTest, KeysEnterInTheConsolesOrderOncePerPress) {
    OpenConsole();
    // Struck B before A within one poll: the letters still enter alphabetically.
    Frame(Key(ScanCodeOf('b'), true) + Key(ScanCodeOf('a'), true));
    Frame();
    Frame();  // held: nothing more
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), "ab");
    Frame(Key(ScanCodeOf('b'), false) + Key(ScanCodeOf('a'), false));
    // Digits, blank, comma, full stop, minus and, with Shift, underscore and a capital.
    Type("09 ,.-_Q");
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), "ab09 ,.-_Q");
    Tap(kBackspace);
    Tap(kBackspace);
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), "ab09 ,.-");
    for (int i = 0; i < 12; ++i) Tap(kBackspace);  // past the start: nothing more to remove
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), "");
    // Keys the console does not read.
    Tap(1);   // Escape
    Tap(53);  // slash
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), "");
}

TEST_F(ConsoleTest, TheInputLineHasALengthLimit) {
    OpenConsole();
    Type(std::string(Console::kMaxInputLength + 20, 'k'));
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), std::string(Console::kMaxInputLength, 'k'));
    Tap(kReturn);
    EXPECT_EQ(LastReply(), "Error: Command '-" + std::string(Console::kMaxInputLength, 'k') +
                               "' not recognised");
}

TEST_F(ConsoleTest, HelpListsTheCommandsWhateverItsCase) {
    for (const char* help : {"help", "HELP", "Help"}) {
        Console::DestroyInstance();
        OpenConsole();
        Enter(help);
        std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), 8u) << help;
        lines.pop_back();  // the banner
        EXPECT_EQ(lines, kHelpLines) << help;
        EXPECT_EQ(TheConsole().GetInputLine().GetText(), "");
    }
    EXPECT_EQ(Reply("help me"), "Error: Command '-help me' not recognised");
}

TEST_F(ConsoleTest, ALineRunsTheFirstCommandItNames) {
    OpenConsole();
    // Name or alias, in lower or upper case, but not mixed.
    EXPECT_EQ(Reply("shake off"), "Shaking off");
    EXPECT_EQ(Reply("SHAKE on"), "Shaking on");
    EXPECT_EQ(Reply("setshake ON"), "Shaking on");
    EXPECT_EQ(Reply("Shake on"), "Error: Command '-Shake on' not recognised");
    // AMMO comes before SPEED in the list: only AMMO runs.
    sessionClock.SetScale(1.0);
    EXPECT_EQ(Reply("ammo -speed 2"), "No player - command failed");
    EXPECT_EQ(sessionClock.GetScale(), 1.0);
    // A command's name anywhere in the line, as an option word.
    EXPECT_EQ(Reply("xyz -shake off"), "Shaking off");
    // Further values go along with the first; the speed reads its number from the front.
    EXPECT_EQ(Reply("speed 2 3 4 5 6"), "Speed set to 2");
    EXPECT_EQ(sessionClock.GetScale(), 2.0);
}

TEST_F(ConsoleTest, RepliesStackUpwardsAndReturnOnAnEmptyLineAddsNothing) {
    OpenConsole();
    const int32_t b = TheConsole().GetBottomLine();
    EXPECT_EQ(b, 580);
    EXPECT_EQ(RectOf(TheConsole().GetInputLine()), (TextRect{20, b - 16, 30, b}));
    EXPECT_EQ(RectOf(TheConsole().GetPrompt()), (TextRect{4, b - 16, 36, b}));
    const size_t banner = std::string(Console::kBanner).size();
    ASSERT_EQ(Lines(), (std::vector<std::string>{Console::kBanner}));
    EXPECT_EQ(RectOf(*TheConsole().GetOutputLines().front()),
              (TextRect{20, b - 32, 20 + 8 * static_cast<int32_t>(banner), b - 16}));

    Tap(kReturn);
    EXPECT_EQ(Lines().size(), 1u);

    Enter("shake on");
    Enter("nothing");
    const auto& lines = TheConsole().GetOutputLines();
    ASSERT_EQ(lines.size(), 3u);
    auto it = lines.begin();
    const std::string error = "Error: Command '-nothing' not recognised";
    EXPECT_EQ(RectOf(**it),
              (TextRect{20, b - 32, 20 + 8 * static_cast<int32_t>(error.size()), b - 16}));
    EXPECT_TRUE((*it)->visible);
    ++it;
    EXPECT_EQ((*it)->GetText(), "Shaking on");
    EXPECT_EQ(RectOf(**it), (TextRect{20, b - 48, 20 + 8 * 10, b - 32}));
    ++it;
    EXPECT_EQ(RectOf(**it), (TextRect{20, b - 64, 20 + 8 * static_cast<int32_t>(banner), b - 48}));
    // The typed line is not echoed.
    EXPECT_EQ(TheConsole().GetInputLine().GetText(), "");
    // Every text is a registered overlay text in white, the default font and the console's format.
    std::vector<const OverlayText*> texts = {&TheConsole().GetInputLine(),
                                             &TheConsole().GetPrompt()};
    for (const auto& line : lines) texts.push_back(line.get());
    const auto& registered = OverlayTextManager::Instance().GetTexts();
    for (const OverlayText* text : texts) {
        EXPECT_TRUE(text->IsRegistered());
        EXPECT_NE(std::find(registered.begin(), registered.end(), text), registered.end());
        EXPECT_EQ(text->format, 0x124u);
        EXPECT_EQ(text->colour, 0xFFFFFFFFu);
        EXPECT_EQ(text->font, OverlayTextManager::Instance().DefaultFont());
    }

    // Closing hides the lines; opening shows every one again.
    Tap(kGrave);
    Tap(kGrave);
    for (const auto& line : lines) EXPECT_TRUE(line->visible);
}

TEST_F(ConsoleTest, ClearPutsBackAHiddenBannerAndDeleteLinesDoesNot) {
    OpenConsole();
    Enter("shake on");
    TheConsole().Clear();
    ASSERT_EQ(Lines(), (std::vector<std::string>{Console::kBanner}));
    EXPECT_FALSE(TheConsole().GetOutputLines().front()->visible);
    TheConsole().DeleteLines();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ConsoleTest, ThePromptBlinksEveryThirdOfASecond) {
    OpenConsole();
    std::vector<bool> shown;
    for (int frame = 0; frame < 40; ++frame) {
        Frame();
        shown.push_back(TheConsole().GetPrompt().visible);
    }
    // Flips when more than 0.3 s have gathered: every 15th frame of 21 ms.
    std::vector<int> flips;
    for (size_t i = 1; i < shown.size(); ++i)
        if (shown[i] != shown[i - 1]) flips.push_back(static_cast<int>(i));
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(flips[1] - flips[0], 15);
}

TEST_F(ConsoleTest, TheSessionClockAndTheAudioWaitWhileItIsOpen) {
    AudioManager& audio = AudioManager::Instance();
    OpenConsole();
    EXPECT_TRUE(sessionClock.IsPaused());
    EXPECT_EQ(audio.GetGroupMutes(), 0x7u);  // effects, music and speech
    Tap(kGrave);
    EXPECT_FALSE(sessionClock.IsPaused());
    EXPECT_EQ(audio.GetGroupMutes(), 0u);

    // A clock already paused stays paused.
    sessionClock.SetPaused(true);
    OpenConsole();
    Tap(kGrave);
    EXPECT_TRUE(sessionClock.IsPaused());

    // Outside the play phase the clock is left alone both ways.
    sessionClock.SetPaused(false);
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    OpenConsole();
    EXPECT_FALSE(sessionClock.IsPaused());
    sessionClock.SetPaused(true);
    Tap(kGrave);
    EXPECT_TRUE(sessionClock.IsPaused());
}

TEST_F(ConsoleTest, ACommandThatFinishesTheSessionClosesTheConsoleWithoutReleasingTheAudio) {
    OpenConsole();
    auto* session = new GameSession;  // current from now on; the fixture deletes it
    session->SetFinished(true);
    Enter("shake on");
    EXPECT_FALSE(TheConsole().IsOpen());
    EXPECT_EQ(AudioManager::Instance().GetGroupMutes(), 0x7u);
    EXPECT_EQ(LastReply(), "Shaking on");
    // Not finished, closing releases the audio.
    session->SetFinished(false);
    OpenConsole();
    Tap(kGrave);
    EXPECT_EQ(AudioManager::Instance().GetGroupMutes(), 0u);
}
