// The menus' way into a network game, as input-script lines: the profile made at the first
// start, the main menu's multiplayer entry, the create-server and join screens, the lobby.
// The points are the interface's (1024 x 768 units); the waits are on the program's screens.
#pragma once

#include <cctype>
#include <string>

#include "tests/entry/InputScript.h"

namespace mpscript {

constexpr float kMenuX = 512.0f;
// The profile list's new button and a one-line dialog's continue (as the front-end runs).
constexpr float kListMiddle = 314.5f, kNewButtonY = 448.0f + 2 * 24.0f + 1.5f * 24.0f, kDialogButtonY = 315.0f;
// The connection choices' right arrows: the create screen's and the join screen's.
constexpr float kCreateInternetX = 900.0f, kCreateInternetY = 235.0f;
constexpr float kJoinInternetX = 592.0f, kJoinInternetY = 520.0f;
// The co-operative results screen's continue.
constexpr float kContinueX = 901.6f, kContinueY = 632.8f;
// A wait on a peer: generous, since the peers start and load at their own pace.
constexpr const char* kNetworkWait = " within 60000";
// The script line that waits for `what` on a peer, within that bound.
inline std::string Wait(const std::string& what) { return "wait " + what + kNetworkWait; }

// One machine of a run: its profile's name and its address.
struct Player {
    const char* name;
    const char* address;
};

// The keyboard's scan code of a capital letter.
inline int LetterKey(char letter) {
    static const char* const kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int kFirst[] = {16, 30, 44};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; kRows[row][i]; ++i)
            if (kRows[row][i] == std::toupper(static_cast<unsigned char>(letter))) return kFirst[row] + i;
    return 57;  // the space bar
}

// Typed a key each 100 ms from `at`; the time after the last key.
inline int Type(InputScript& script, int at, const std::string& text) {
    for (char c : text) {
        script.Key(at, LetterKey(c));
        at += 100;
    }
    return at;
}

// From the start-up movies to the multiplayer menu, with a new profile of that name.
inline InputScript& ToMultiplayerMenu(InputScript& script, const std::string& name) {
    for (int i = 1; i <= 5; ++i) script.Key(300 * i, 28);
    script.Key(4000, 28).ClickAt(5000, kListMiddle, kNewButtonY).ClickAt(6500, 300.0f, 230.0f);
    Type(script, 7000, name);
    return script.Key(8000, 28)
        .ClickAt(8300, 440.0f, 270.0f)
        .ClickAt(9500, kMenuX, kDialogButtonY)
        .Line(10500, "wait screen 7")
        .ClickAt(11000, kMenuX, 285.0f)  // multiplayer
        .Line(11500, "wait screen 9");
}

// The game type's right arrow on the create screen: deathmatch → team deathmatch → co-operative.
constexpr float kGameTypeX = 900.0f, kGameTypeY = 210.0f;

// Multiplayer menu → create server → the lobby, hosting the first level of the game type
// (`gameTypeSteps` right of deathmatch, the one the screen starts on), over the local network
// or the internet.
inline InputScript& CreateServer(InputScript& script, bool internet, int gameTypeSteps = 0) {
    script.ClickAt(12000, kMenuX, 320.0f).Line(12500, "wait screen 15");
    for (int i = 0; i < gameTypeSteps; ++i) script.ClickAt(12550 + 150 * i, kGameTypeX, kGameTypeY);
    if (internet) script.ClickAt(12700, kCreateInternetX, kCreateInternetY);
    return script.ClickAt(13000, 880.0f, 500.0f).Line(13500, Wait("screen 12"));
}

// Multiplayer menu → join → refreshed until the host is listed → joined → the lobby.
inline InputScript& JoinServer(InputScript& script, bool internet) {
    script.ClickAt(12000, kMenuX, 285.0f).Line(12500, "wait screen 14");
    if (internet) script.ClickAt(12700, kJoinInternetX, kJoinInternetY);
    return script.ClickAt(13000, 890.0f, 480.0f)  // refresh
        .Line(13500, Wait("servers 1"))
        .ClickAt(14000, 895.0f, 630.0f)  // the first server
        .Line(14500, Wait("screen 12"));
}

// The lobby's chat line: a line typed and sent.
inline int SayInLobby(InputScript& script, int at, const std::string& text) {
    script.ClickAt(at, kMenuX, 722.0f);
    at = Type(script, at + 400, text);
    script.Key(at, 28);
    return at + 200;
}

// The lobby's join button: the host starts the round, a client enters the host's.
inline InputScript& JoinFromLobby(InputScript& script, int at) { return script.ClickAt(at, 920.0f, 729.0f); }

// The lobby's team choice in a team deathmatch, laid out on the local player's row (the rows
// follow the slots from the top, 185 and a row step of 16 units on): its right arrow picks the
// second team.
constexpr float kLobbyTeamArrowX = 566.4f, kLobbyFirstRowY = 185.0f, kLobbyRowStep = 16.0f;
inline InputScript& PickSecondTeam(InputScript& script, int at, int row) {
    return script.ClickAt(at, kLobbyTeamArrowX, kLobbyFirstRowY + kLobbyRowStep * float(row - 1));
}

// A key held from `at` until the condition holds (a walk or a side step to a place), then let
// go at once; the time after it.
inline int HoldKeyUntil(InputScript& script, int at, int key, const std::string& condition) {
    script.Line(at, "keyboard " + std::to_string(key) + " press")
        .Line(at + 100, Wait(condition))
        .Line(at + 101, "keyboard " + std::to_string(key) + " release");
    return at + 300;
}

// Into the round from the lobby: the join button, then the level playing and all `players` of
// the round entered in this machine's table; with `bodies`, every other player also seen as a
// body standing in the arena (a machine that counts them entered may not have placed them yet).
inline InputScript& IntoTheRound(InputScript& script, int at, int players, bool bodies = true) {
    JoinFromLobby(script, at)
        .Line(at + 500, Wait("playing"))
        .Line(at + 600, Wait("entered " + std::to_string(players)));
    if (bodies) script.Line(at + 700, Wait("bodies " + std::to_string(players - 1)));
    return script;
}

// A line said in the round's chat (T opens it, Enter sends it); the time after it.
inline int SayInRound(InputScript& script, int at, const std::string& text) {
    script.Key(at, LetterKey('T'));
    const int end = Type(script, at + 300, text);
    script.Key(end + 200, 28);
    return end + 400;
}

// A chat line as every machine shows it: the sender's name in brackets before the text.
inline std::string ChatOf(const std::string& name, const std::string& text) { return "(" + name + ") " + text; }

}  // namespace mpscript
