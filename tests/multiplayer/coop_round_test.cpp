// A co-operative game of the Quellmoor pair played by three processes of the game: one hosts
// the first level from the create-server screen, two find it on the join screen and join; all
// three enter the round, and when the outpost has been held the mission is won on every machine.
// The host's continue takes everyone to the second level, where the lobby readies it again and
// all three enter its round with the same table of players.
#include <gtest/gtest.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kCoopRoundRunLimitSeconds = 240;
constexpr int kCoopRoundPlayers = 3;
// The create screen's game type, two steps right of deathmatch.
constexpr int kCoopRoundCooperative = 2;

constexpr Player kCoopRoundHost = {"MARVETH", "127.0.0.140"};
constexpr Player kClients[] = {{"IDVARO", "127.0.0.141"}, {"FENWALD", "127.0.0.142"}};

std::string Count(const char* what) { return Wait(std::string(what) + " " + std::to_string(kCoopRoundPlayers)); }

// The host: the first level's lobby until both clients are listed, its round until the mission
// is won, the results screen's continue (pressed again a moment later: each press starts the
// clients' acknowledgements over, so a second press is harmless), then the second level's lobby
// and round.
InputScript CoopRoundHostScript() {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kCoopRoundHost.name), false, kCoopRoundCooperative).Line(14000, Count("players"));
    IntoTheRound(host, 15000, kCoopRoundPlayers, false);
    host.Line(16500, Wait("screen 13"))
        .ClickAt(18500, kContinueX, kContinueY)
        .ClickAt(19000, kContinueX, kContinueY)
        .Line(19500, Wait("level MP_Quellmoor_2"))
        .Line(20000, Wait("screen 12"))
        .Line(20500, Count("players"));
    IntoTheRound(host, 21500, kCoopRoundPlayers, false);
    return host.Key(23500, 57);
}

// A client: joins, enters the first level's round, follows the host's continue to the second
// level, enters its round and leaves once the host's table lists everyone there.
InputScript CoopRoundClientScript(const Player& me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, me.name), false).Line(15000, Count("players"));
    IntoTheRound(client, 15500, kCoopRoundPlayers, false);
    client.Line(17000, Wait("screen 13"))
        .Line(17500, Wait("level MP_Quellmoor_2"))
        .Line(18000, Wait("screen 12"))
        .Line(18500, Count("players"));
    IntoTheRound(client, 19500, kCoopRoundPlayers, false);
    return client.Key(23000, 57);
}

}  // namespace

TEST(MultiplayerCoopTest, AWonLevelTakesTheHostAndEveryClientToTheNextLevelOfThePair) {
    mptest::MultiplayerRun run;
    mptest::GameMachine& host = run.Add(kCoopRoundHost.name, kCoopRoundHost.address);
    for (const Player& client : kClients) run.Add(client.name, client.address);
    run.ShareReach("cooplevels");
    host.Start(CoopRoundHostScript(), {}, kCoopRoundRunLimitSeconds);
    for (size_t i = 1; i < run.Size(); ++i)
        run[i].Start(CoopRoundClientScript(kClients[i - 1]),
                     {{"TOLVENAR_NET_DISCOVERY", std::string(kCoopRoundHost.address) + ":3307"}}, kCoopRoundRunLimitSeconds);
    std::string report;
    ASSERT_TRUE(run.PlayedThrough(report));
    for (size_t i = 0; i < run.Size(); ++i) {
        const std::string role = i ? "client" : "host";
        // Both levels open their lobby as a co-operative game, the first before the second.
        const std::string out = run[i].Output();
        const size_t first = out.find("Level MP_Quellmoor_1: the lobby as the " + role + " of a co-operative game");
        const size_t second = out.find("Level MP_Quellmoor_2: the lobby as the " + role + " of a co-operative game");
        ASSERT_NE(first, std::string::npos) << run[i].Name() << report;
        ASSERT_NE(second, std::string::npos) << run[i].Name() << report;
        EXPECT_LT(first, second) << run[i].Name();
        // The second level's lobby readied it for network play as the first's did: the warrior
        // and the crate networked on the host, the spawner registered everywhere.
        EXPECT_EQ(run[i].LinesStartingWith("Network: level readied").size(), 2u) << run[i].Name() << report;
    }
    EXPECT_EQ(host.LinesStartingWith("Network: level readied: 2 networked objects, 1 spawners").size(), 2u) << report;
    // Every machine's table holds the same players under the same ids in both levels' rounds.
    for (size_t i = 1; i < run.Size(); ++i)
        for (size_t n = 0; n < 2; ++n) {
            EXPECT_EQ(Found(run[i], "entered 3", n), Found(host, "entered 3", n)) << run[i].Name() << " level " << n + 1 << report;
            EXPECT_EQ(Found(run[i], "players 3", n), Found(host, "players 3", n)) << run[i].Name() << " level " << n + 1 << report;
        }
}
