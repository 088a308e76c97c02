// A script that names what is not there stops its own process with a line naming it, and the
// harness ends the other processes at once: the host, whose script waits for a player who is
// not coming, neither hangs nor sits out its wait. So does a process that cannot bind its
// address, held by another run.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kScriptFaultRunLimitSeconds = 240;

}  // namespace

TEST(MultiplayerScriptFaultTest, AWaitNamingWhatIsNotThereStopsThatProcessAndTheHarnessEndsTheOthers) {
    const struct {
        const char* wait;
        const char* said;
        const char* hostAddress;
        const char* clientAddress;
    } cases[] = {{"wait screen 99", "(wait screen 99): there is no screen 99", "127.0.0.90", "127.0.0.91"},
                 {"wait widget 14 4242", "(wait widget 14 4242): screen 14 has no widget 4242", "127.0.0.92",
                  "127.0.0.93"}};
    for (const auto& c : cases) {
        InputScript host;
        CreateServer(ToMultiplayerMenu(host, "SELVA"), false).Line(14000, Wait("players 2"));
        InputScript client;
        ToMultiplayerMenu(client, "DORRIK").ClickAt(12000, kMenuX, 285.0f).Line(12500, "wait screen 14");
        client.Line(13000, c.wait).Key(13500, 57);
        mptest::MultiplayerRun run;
        mptest::GameMachine& hosting = run.Add("SELVA", c.hostAddress);
        mptest::GameMachine& joining = run.Add("DORRIK", c.clientAddress);
        hosting.Start(host, {}, kScriptFaultRunLimitSeconds);
        joining.Start(client, {{"TOLVENAR_NET_DISCOVERY", std::string(c.hostAddress) + ":3307"}}, kScriptFaultRunLimitSeconds);
        run.WaitAll();
        const std::string report = run.Report();
        EXPECT_NE(joining.Wait(), 0) << c.wait << report;
        EXPECT_TRUE(joining.Said("Input script: stopped at line ")) << c.wait << report;
        EXPECT_TRUE(joining.Said(c.said)) << c.wait << report;
        // Ended by the harness, before its own wait ran out.
        EXPECT_EQ(hosting.Wait(), -1) << c.wait << report;
        EXPECT_FALSE(hosting.Said("not met within")) << c.wait << report;
    }
}

// The game's port on the host's address is held (as by another run given the same address): the
// host cannot bind, and stays on its create-server screen, its level never loaded, hosting nothing
// its joiner could find. The harness ends the run at once, the line saying why in the host's
// report.
TEST(MultiplayerScriptFaultTest, AnAddressAlreadyHeldEndsTheRunAtOnce) {
    constexpr const char* kHeldAddress = "127.0.0.94";
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(3307);
    inet_pton(AF_INET, kHeldAddress, &at.sin_addr);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);

    InputScript host;
    CreateServer(ToMultiplayerMenu(host, "SELVA"), false).Line(14000, Wait("players 2"));
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, "DORRIK"), false).Key(15000, 57);
    mptest::MultiplayerRun run;
    mptest::GameMachine& hosting = run.Add("SELVA", kHeldAddress);
    mptest::GameMachine& joining = run.Add("DORRIK", "127.0.0.95");
    run.StartJoinersInTurn(host, [&](int) { return client; }, kScriptFaultRunLimitSeconds);
    run.WaitAll();
    close(holder);
    const std::string report = run.Report();
    EXPECT_TRUE(hosting.Said(std::string("Network: cannot bind IP:") + kHeldAddress + ":3307")) << report;
    // The create-server screen found the address held before it started the level.
    EXPECT_FALSE(hosting.Said("Level MP_Vessrigg")) << report;
    // Both ended by the harness, before their own waits ran out.
    EXPECT_EQ(hosting.Wait(), -1) << report;
    EXPECT_EQ(joining.Wait(), -1) << report;
    EXPECT_FALSE(hosting.Said("not met within")) << report;
    EXPECT_FALSE(joining.Said("not met within")) << report;
}
