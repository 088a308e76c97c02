// The four-process game again, each process in a network namespace of its own, joined by veth
// pairs to a bridge in a namespace of the test's: every process binds any:3307 and the clients
// find the host by a real broadcast. Namespaces need `ip netns` to work (CI runs as root); when
// it does not, the test says why in one line and is skipped (the loopback runs always play).
// Between the namespaces the system's own tools lose, reorder, duplicate and delay the datagrams
// as the fault relay does on loopback; without the tools the game is played clean, with a line
// saying why.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"
#include "tests/multiplayer/NetworkNamespaces.h"

namespace {

using namespace mpscript;

constexpr unsigned kNamespaceRoundRunLimitSeconds = 240;
constexpr int kNamespaceRoundPlayers = 4;
const char* const kNamespaceRoundNames[kNamespaceRoundPlayers] = {"HELIA", "ORVEN", "BRESK", "TULMA"};

}  // namespace

TEST(MultiplayerNamespaceTest, FourProcessesInNamespacesOfTheirOwnFindEachOtherByBroadcastAndPlay) {
    mptest::Namespaces spaces;
    std::string why;
    if (!spaces.Make(kNamespaceRoundPlayers, why)) {
        std::printf("Network namespaces: skipped: %s\n", why.c_str());
        GTEST_SKIP() << why;
    }
    if (!mptest::Namespaces::FaultTools(why)) {
        std::printf("Network namespaces: faults between them skipped: %s\n", why.c_str());
    } else {
        ASSERT_TRUE(spaces.AddFaults(10, 2, 10, 80, why)) << why;
    }
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kNamespaceRoundNames[0]), false).Line(14000, Wait("players 4"));
    IntoTheRound(host, 14500, kNamespaceRoundPlayers, false);
    host.Key(SayInRound(host, 16000, "GG") + 1100, 57);
    mptest::MultiplayerRun run;
    for (int i = 0; i < kNamespaceRoundPlayers; ++i) {
        mptest::GameMachine& machine = run.Add(kNamespaceRoundNames[i], spaces.Address(i));
        machine.SetNamespace(spaces.Of(i));
    }
    run[0].Start(host, {}, kNamespaceRoundRunLimitSeconds);
    for (int i = 1; i < kNamespaceRoundPlayers; ++i) {
        InputScript client;
        JoinServer(ToMultiplayerMenu(client, kNamespaceRoundNames[i]), false).Line(15000, Wait("players 4"));
        JoinFromLobby(client, 15500)
            .Line(16000, Wait("playing"))
            .Line(16500, Wait("chat (HELIA) GG"))
            .Key(17000, 57);
        run[size_t(i)].Start(client, {}, kNamespaceRoundRunLimitSeconds);
    }
    std::string report;
    ASSERT_TRUE(run.PlayedThrough(report));
    EXPECT_TRUE(run[0].Said("Network: hosting on IP:0.0.0.0:3307") || run[0].Said("Network: hosting on IP:any:3307"))
        << report;
    for (size_t i = 1; i < run.Size(); ++i)
        EXPECT_EQ(Found(run[i], "players 4"), Found(run[0], "players 4")) << run[i].Name() << report;
}
