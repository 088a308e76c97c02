// Which of the program's registered classes and hooks its runs reach: the campaign played
// through, Cinderholt lost and retried, the extra level Velloran, the front end's screens walked
// through, a network round (a host and a client, two processes), and three rounds the multiplayer
// tests play (a co-operative fight, a co-operative pair of levels, a client's use of an object on
// the host), each run of the game executable writing its reach report (app/AppReachReport.h).
// The campaign, the retry, the extra level and the three rounds are the runs other tests play:
// when those passed before this test in the same build, their reports are read and the runs are
// not played a second time. Every class is made by some run or
// listed, with its reason, in unreached.txt beside this test; a listed class a run makes is an
// error too, so the list only ever holds what no run can make. Every hook counts its calls and
// is called by some run or listed there the same way.
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"
#include "tests/support/TempFolder.h"

using namespace playthrough;

namespace {

// What the runs reached, together.
struct Reach {
    std::set<std::string> classes;    // every registered class, by name
    std::set<std::string> made;       // those any run made
    std::map<std::string, long long> hookCalls;  // -1: the hook cannot count its calls
    int reports = 0;
};

// "class_AIHotspot" → "AIHotspot".
std::string ClassName(const std::string& key) { return key.rfind("class_", 0) == 0 ? key.substr(6) : key; }

// Adds one run's report.
void AddReportLines(Reach& reach, std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "class") {
            std::string key;
            unsigned long long made = 0;
            int seen = 0;
            words >> key >> made >> seen;
            reach.classes.insert(ClassName(key));
            if (made > 0 || seen) reach.made.insert(ClassName(key));
        } else if (kind == "hook") {
            // The name may hold blanks: the count is the line's last word.
            const size_t callsAt = line.rfind(' ');
            if (callsAt == std::string::npos || callsAt < 5) continue;
            const std::string name = line.substr(5, callsAt - 5);
            const long long calls = std::stoll(line.substr(callsAt + 1));
            auto [entry, fresh] = reach.hookCalls.try_emplace(name, calls);
            if (!fresh && calls > 0) entry->second = std::max(entry->second, 0LL) + calls;
        }
    }
    ++reach.reports;
}

// Adds the report of a file; false when it is missing.
bool AddReport(Reach& reach, const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    AddReportLines(reach, in);
    return true;
}

// unreached.txt: one class a line, its name, ": " and why no run can make it, or "hook ", a
// hook's name, ": " and why no run calls it; blank lines and lines starting with '#' say nothing.
struct Unreached {
    std::map<std::string, std::string> classes, hooks;
};
Unreached ReadUnreached(std::string& errors) {
    Unreached listed;
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/tests/playthrough/unreached.txt");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(": ");
        const bool hook = line.rfind("hook ", 0) == 0;
        const std::string name = line.substr(hook ? 5 : 0, colon == std::string::npos ? colon : colon - (hook ? 5 : 0));
        if (colon == std::string::npos || line.find_first_not_of(' ', colon + 1) == std::string::npos)
            errors += "line " + std::to_string(number) + " gives no reason: " + line + "\n";
        else if (!(hook ? listed.hooks : listed.classes).emplace(name, line.substr(colon + 2)).second)
            errors += "line " + std::to_string(number) + " lists " + name + " again\n";
    }
    return listed;
}

void PlayAndAdd(Reach& reach, const std::string& name, const Script& script, std::vector<std::string> arguments) {
    PlayRun run(name);
    TempFolder folder(name + "reach");
    const std::string report = folder.Path() + "/reach.txt";
    const GameRun game = run.Play(script, {{"TOLVENAR_REACH_REPORT", report}}, std::move(arguments));
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(game.output.find("Input script: stopped"), std::string::npos) << game.output;
    ASSERT_TRUE(AddReport(reach, report)) << name << ": no reach report\n" << game.output;
}

// A run another test of this program plays as well: its report when that test passed in this
// build, else the run played here.
void TakeOrPlayAndAdd(Reach& reach, const std::string& shared, const std::string& name, const Script& script,
                      std::vector<std::string> arguments) {
    if (const std::optional<std::string> taken = SharedReachReport::Take(shared)) {
        std::istringstream in(*taken);
        AddReportLines(reach, in);
        return;
    }
    PlayAndAdd(reach, name, script, std::move(arguments));
}

// The front end walked as a player would: a game setting changed and saved, a key bound anew,
// a spare profile made and deleted, the extras and the credits looked at; then the command ship
// played for a moment, its objectives panel held up, the game saved under a name, and out
// through the pause screen and the main menu's exit.
Script FrontEndScript() {
    constexpr int kOptions = 16, kGraphicsOptions = 19, kGameOptions = 21, kControls = 22, kExtras = 17,
                  kCredits = 18, kSaveScreen = 28;
    constexpr int kLookUpRowY = 260, kShowInfo = 15, kBindKey = 37;  // the look-up row; Tab; K
    // A game option row's right arrow (rows 200 to 850 across, 20 high): auto-reload's.
    constexpr float kRightArrowX = 830.0f, kAutoReloadY = 260.0f;
    // The profile list's buttons, under the list, 36 apart: load, new, delete.
    constexpr float kLoadProfileY = kNewProfileY - 36.0f, kDeleteProfileY = kNewProfileY + 36.0f;
    constexpr float kFirstListRowY = 210.0f;
    // The save screen's name field and its save button, under its list.
    constexpr float kSaveNameY = 508.0f, kSaveButtonY = 556.0f;
    // The pause screen's save.
    constexpr float kPauseSaveY = 285.0f;

    Script script;
    NewProfileToMainMenu(script, [](Script& s) { s.Type("VARNO"); });
    // Options → game: auto-reload stepped (a setting set), saved as the screen is left.
    script.Click(kMenuX, 320.0f).WaitScreen(kOptions).Click(kMenuX, 355.0f).WaitScreen(kGameOptions);
    script.Click(kRightArrowX, kAutoReloadY).Pause(200).Key(kEscape).WaitScreen(kOptions);
    // Graphics, looked at and left.
    script.Click(kMenuX, 285.0f).WaitScreen(kGraphicsOptions).Key(kEscape).WaitScreen(kOptions);
    // Controls: look up bound to K, which no other action holds.
    script.Click(kMenuX, 390.0f).WaitScreen(kControls).Click(600.0f, kLookUpRowY).Pause(300).Key(kBindKey);
    script.Pause(300).Key(kEscape).WaitScreen(kOptions);
    // A spare profile made, then deleted from the list, and the first one loaded again.
    script.Click(kMenuX, 250.0f).WaitScreen(kProfiles).Click(kNewProfileX, kNewProfileY).WaitScreen(kNewProfile);
    script.Click(kNameFieldX, kNameFieldY).Type("SPARE").Key(kReturn).Click(kCreateX, kCreateY);
    script.Wait("dialog").Click(kMenuX, kDialogY).WaitScreen(kMainMenu);
    script.Click(kMenuX, 320.0f).WaitScreen(kOptions).Click(kMenuX, 250.0f).WaitScreen(kProfiles);
    script.Click(kNewProfileX, kDeleteProfileY).Wait("dialog").Click(kYesX, kDialogY).WaitScreen(kProfiles);
    script.Click(kNewProfileX, kFirstListRowY).Click(kNewProfileX, kLoadProfileY).WaitScreen(kMainMenu);
    // The extras and the credits.
    script.Click(kMenuX, 355.0f).WaitScreen(kExtras).Key(kEscape).WaitScreen(kMainMenu);
    script.Click(kMenuX, 390.0f).WaitScreen(kCredits).Pause(500).Key(kEscape).WaitScreen(kMainMenu);
    // The command ship: its objectives panel held up, then saved by name from the pause screen.
    NewCampaign(script).Wait("level Level_CommandShip").WaitScreen(kBriefing).Click(kBriefingStartX, kBriefingStartY);
    script.Wait("playing").Wait("hud").Hold(kShowInfo, 1000);
    script.Key(kEscape).WaitScreen(kPause).Click(kMenuX, kPauseSaveY).WaitScreen(kSaveScreen);
    script.Click(kNameFieldX, kSaveNameY).Type("ASHFALL").Key(kReturn).Click(kNewProfileX, kSaveButtonY);
    script.Wait("dialog").Click(kMenuX, kDialogY).WaitScreen(kPause);  // saved: back to the pause screen
    script.Click(kMenuX, kExitRow).Wait("dialog").Click(kYesX, kDialogY);
    script.Wait("level Level_UserInterface").WaitScreen(kMainMenu).Click(kMenuX, kExitRow);
    // The exit asks the application to quit as the interface closes: the script runs on past it.
    return script.Wait("dialog").Click(kYesX, kDialogY).Pause(3000).Line("keyboard 57 press");
}

// A deathmatch on Vessrigg between two processes on their own loopback addresses, a minute
// long: the host creates it with that time limit, the client finds and joins it, both enter the
// round, read the scoreboard and trade a chat line, and once the minute is up and the round's end
// has brought both back to the lobby, they leave. Each process writes its own report.
void PlayNetworkRoundAndAdd(Reach& reach) {
    using namespace mpscript;
    constexpr const char* kHost = "ESKARI";
    constexpr const char* kClient = "TOMBREL";
    constexpr const char* kHostAddress = "127.0.0.200";
    constexpr const char* kClientAddress = "127.0.0.201";
    // The create screen's time limit, its right arrow: no limit → one minute.
    constexpr float kTimeLimitX = 900.0f, kTimeLimitY = 385.0f;
    constexpr unsigned kLimitSeconds = 300;
    const auto wait = [](const std::string& what) { return "wait " + what + kNetworkWait; };
    const auto say = [](InputScript& script, int at, const std::string& text) {
        script.Key(at, LetterKey('T'));
        const int end = Type(script, at + 300, text);
        script.Key(end + 200, 28);
        return end + 400;
    };
    // The round's end shows the lobby again; the round lasts a minute of the host's clock.
    const std::string roundOver = "wait screen 12 within 180000";

    InputScript host;
    ToMultiplayerMenu(host, kHost)
        .ClickAt(12000, mpscript::kMenuX, 320.0f)  // create server
        .Line(12500, "wait screen 15")
        .ClickAt(12700, kTimeLimitX, kTimeLimitY)
        .ClickAt(13000, 880.0f, 500.0f)  // create
        .Line(13500, wait("screen 12"))
        .Line(14000, wait("players 2"));
    JoinFromLobby(host, 15000).Line(15500, "wait playing").Line(16000, wait("entered 2"));
    host.Line(16500, "keyboard 15 press").Line(16600, wait("board 2")).Line(17000, "keyboard 15 release");
    host.Line(17200, wait("chat (" + std::string(kClient) + ") HI"));
    const int hostSaid = say(host, 17500, "GG");
    host.Line(hostSaid + 100, roundOver).Key(hostSaid + 1500, 57);

    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kClient), false).Line(15000, wait("players 2"));
    JoinFromLobby(client, 15500).Line(16000, wait("playing")).Line(16500, wait("entered 2"));
    client.Line(17000, "keyboard 15 press").Line(17100, wait("board 2")).Line(17500, "keyboard 15 release");
    const int clientSaid = say(client, 18000, "HI");
    client.Line(clientSaid + 100, wait("chat (" + std::string(kHost) + ") GG"))
        .Line(clientSaid + 200, roundOver)
        .Key(clientSaid + 700, 57);

    TempFolder folder("reachround");
    mptest::MultiplayerRun run;
    mptest::GameMachine& hosting = run.Add(kHost, kHostAddress);
    mptest::GameMachine& joining = run.Add(kClient, kClientAddress);
    hosting.Start(host, {{"TOLVENAR_REACH_REPORT", folder.Path() + "/host.txt"}}, kLimitSeconds);
    joining.Start(client,
                  {{"TOLVENAR_REACH_REPORT", folder.Path() + "/client.txt"},
                   {"TOLVENAR_NET_DISCOVERY", std::string(kHostAddress) + ":3307"}},
                  kLimitSeconds);
    run.WaitAll();
    const std::string report = run.Report();
    ASSERT_EQ(hosting.Wait(), 0) << report;
    ASSERT_EQ(joining.Wait(), 0) << report;
    ASSERT_TRUE(AddReport(reach, folder.Path() + "/host.txt")) << "the host wrote no reach report" << report;
    ASSERT_TRUE(AddReport(reach, folder.Path() + "/client.txt")) << "the client wrote no reach report" << report;
}

// The rounds the multiplayer tests play and hand their machines' reports over from: a
// co-operative fight (projectiles and a spawned warrior across machines), a co-operative pair of
// levels (the results screen's continue to the next) and a client's use of the hatch control.
struct SharedRound {
    const char* run;
    int machines;
    const char* test;
};
constexpr SharedRound kSharedRounds[] = {
    {"coopfight", 2, "MultiplayerCoopFightTest.*"},
    {"cooplevels", 3, "MultiplayerCoopTest.*"},
    {"hatch", 3, "MultiplayerHatchTest.*"},
};

// Every machine's report of the round, taken; false (and none added) when one is missing.
bool TakeRound(Reach& reach, const SharedRound& round) {
    std::vector<std::string> taken;
    for (int i = 0; i < round.machines; ++i)
        if (std::optional<std::string> report = SharedReachReport::Take(std::string(round.run) + "-" + std::to_string(i)))
            taken.push_back(std::move(*report));
    if (int(taken.size()) != round.machines) return false;
    for (const std::string& text : taken) {
        std::istringstream in(text);
        AddReportLines(reach, in);
    }
    return true;
}

// The shared rounds' reports; the rounds whose tests left none are played here by their tests.
void TakeOrPlayRoundsAndAdd(Reach& reach) {
    std::vector<const SharedRound*> missing;
    std::string filter;
    for (const SharedRound& round : kSharedRounds) {
        if (TakeRound(reach, round)) continue;
        missing.push_back(&round);
        filter += std::string(filter.empty() ? "" : ":") + round.test;
    }
    if (missing.empty()) return;
    const GameRun rounds = RunProcess(MULTIPLAYER_TEST_PROGRAM, ".", {"--gtest_filter=" + filter}, {});
    ASSERT_EQ(rounds.exitCode, 0) << "the rounds " << filter << " failed:\n" << rounds.output;
    for (const SharedRound* round : missing)
        ASSERT_TRUE(TakeRound(reach, *round)) << round->run << ": its machines handed no reach report over\n"
                                              << rounds.output;
}

}  // namespace

TEST(ReachTest, EveryClassIsMadeByARunOrListedWithItsReasonAndEveryHookIsCalled) {
    Reach reach;
    TakeOrPlayAndAdd(reach, "campaign", "reachcampaign", WholeCampaignScript(), {});
    TakeOrPlayAndAdd(reach, "failure", "reachfailure", FailurePathScript(), {"-l", "Level_Cinderholt"});
    TakeOrPlayAndAdd(reach, "extras", "reachextras", ExtraLevelsScript(), {});
    PlayAndAdd(reach, "reachfrontend", FrontEndScript(), {});
    PlayNetworkRoundAndAdd(reach);
    if (HasFatalFailure()) return;
    TakeOrPlayRoundsAndAdd(reach);
    if (HasFatalFailure()) return;
    ASSERT_EQ(reach.reports, 14);
    ASSERT_FALSE(reach.classes.empty());

    std::string errors;
    const Unreached listed = ReadUnreached(errors);
    EXPECT_EQ(errors, "");
    std::string neither, madeAnyway, notAClass;
    for (const std::string& name : reach.classes)
        if (!reach.made.count(name) && !listed.classes.count(name)) neither += "  " + name + "\n";
    for (const auto& [name, reason] : listed.classes) {
        if (!reach.classes.count(name)) notAClass += "  " + name + "\n";
        else if (reach.made.count(name)) madeAnyway += "  " + name + "\n";
    }
    EXPECT_EQ(neither, "") << "no run makes these classes, and unreached.txt does not list them";
    EXPECT_EQ(madeAnyway, "") << "unreached.txt lists these classes, and a run makes them";
    EXPECT_EQ(notAClass, "") << "unreached.txt lists these, which are no registered class";

    // Every hook counts its calls: a std::function through a wrapper, a plain function pointer
    // through a trampoline, an interface by its storage's reads. One that cannot (-1) was
    // declared without saying how.
    std::string uncalled, calledAnyway, notAHook, uncountable;
    int counted = 0;
    for (const auto& [name, calls] : reach.hookCalls) {
        if (calls < 0) {
            uncountable += "  " + name + "\n";
            continue;
        }
        ++counted;
        if (calls == 0 && !listed.hooks.count(name)) uncalled += "  " + name + "\n";
    }
    EXPECT_EQ(uncountable, "") << "these hooks cannot count their calls: declare them with a counter";
    for (const auto& [name, reason] : listed.hooks) {
        const auto found = reach.hookCalls.find(name);
        if (found == reach.hookCalls.end()) notAHook += "  " + name + "\n";
        else if (found->second != 0) calledAnyway += "  " + name + "\n";
    }
    EXPECT_GT(counted, 0);
    EXPECT_EQ(uncalled, "") << "no run calls these hooks, and unreached.txt does not list them";
    EXPECT_EQ(calledAnyway, "") << "unreached.txt lists these hooks, and a run calls them";
    EXPECT_EQ(notAHook, "") << "unreached.txt lists these, which are no declared hook";
}
