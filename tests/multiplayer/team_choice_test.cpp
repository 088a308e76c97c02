// Team choice in a team deathmatch played by three processes of the game: the first client to
// join picks the second team in the lobby, and every machine's player table and scoreboard in
// the round put that player on the second team and everyone else on the first.
#include <gtest/gtest.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kTeamChoiceRunLimitSeconds = 240;
constexpr int kTeamDeathmatch = 1;
// The lobby's team choice on the second row of the table (player 2's: the rows follow the slots
// from the top, 185 and one row step of about 16 units on): its right arrow.
constexpr float kTeamArrowX = 566.4f, kSecondRowY = 201.0f;

constexpr Player kTeamChoiceHost = {"SOLVEY", "127.0.0.160"};
constexpr Player kChooser = {"KERVISH", "127.0.0.161"};
constexpr Player kOther = {"AMBRET", "127.0.0.162"};

// Holds the scoreboard up (Tab) until it lists everyone with player 2 on the second team and
// players 1 and 3 on the first.
InputScript& ReadBoard(InputScript& script, int at) {
    return script.Line(at, "keyboard 15 press")
        .Line(at + 100, Wait("board 3"))
        .Line(at + 200, Wait("team 2 2"))
        .Line(at + 300, Wait("team 1 1"))
        .Line(at + 400, Wait("team 3 1"))
        .Line(at + 800, "keyboard 15 release");
}

std::string TeamChoiceChatOf(const Player& who, const std::string& text) { return mpscript::ChatOf(who.name, text); }

// The host reads its board, waits for both clients' "OK" in the round's chat, then says "GG",
// which lets the clients go: a client that left at once could go before the host heard that it
// entered.
InputScript TeamChoiceHostScript() {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kTeamChoiceHost.name), false, kTeamDeathmatch).Line(14000, Wait("players 3"));
    IntoTheRound(host, 15000, 3, false);
    ReadBoard(host, 16500);
    host.Line(18000, Wait("chat " + TeamChoiceChatOf(kChooser, "OK"))).Line(18100, Wait("chat " + TeamChoiceChatOf(kOther, "OK")));
    const int end = SayInRound(host, 18500, "GG");
    return host.Key(end + 1500, 57);
}

// A client reads its board (the chooser picks the second team in the lobby first), says "OK"
// and leaves on the host's "GG".
InputScript TeamChoiceClientScript(const Player& me, bool choose) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, me.name), false).Line(15000, Wait("players 3"));
    if (choose) client.ClickAt(15100, kTeamArrowX, kSecondRowY).Line(15400, Wait("team 2 2"));
    IntoTheRound(client, 15500, 3, false);
    ReadBoard(client, 17000);
    const int end = SayInRound(client, 18500, "OK");
    return client.Line(end + 200, Wait("chat " + TeamChoiceChatOf(kTeamChoiceHost, "GG"))).Key(end + 1000, 57);
}

}  // namespace

TEST(MultiplayerTeamChoiceTest, AClientsTeamPickedInTheLobbyIsTheOneEveryMachineShows) {
    mptest::MultiplayerRun run;
    mptest::GameMachine& host = run.Add(kTeamChoiceHost.name, kTeamChoiceHost.address);
    mptest::GameMachine& chooser = run.Add(kChooser.name, kChooser.address);
    mptest::GameMachine& other = run.Add(kOther.name, kOther.address);
    const mptest::Settings discovery = {{"TOLVENAR_NET_DISCOVERY", std::string(kTeamChoiceHost.address) + ":3307"}};
    host.Start(TeamChoiceHostScript(), {}, kTeamChoiceRunLimitSeconds);
    chooser.Start(TeamChoiceClientScript(kChooser, true), discovery, kTeamChoiceRunLimitSeconds);
    // The other client joins once the chooser has: the chooser is player 2, on the second row.
    if (host.WaitForLine("Network: player 2 is " + std::string(kChooser.name)))
        other.Start(TeamChoiceClientScript(kOther, false), discovery, kTeamChoiceRunLimitSeconds);
    std::string report;
    ASSERT_TRUE(run.PlayedThrough(report));
    // Every machine played a team deathmatch and met each team wait with the board up.
    for (size_t i = 0; i < run.Size(); ++i) {
        EXPECT_TRUE(run[i].Said(std::string("Level MP_Vessrigg: the lobby as the ") + (i ? "client" : "host") +
                                " of a team deathmatch"))
            << run[i].Name() << report;
        for (const char* wait : {"team 2 2", "team 1 1", "team 3 1"})
            EXPECT_TRUE(run[i].Said(std::string("Input script: ") + wait + " at ")) << run[i].Name() << " " << wait;
    }
}
