// A usable object in a network game: on Vessrigg the last of three players to join walks aft
// from its spawn point to the hatch control and uses it. Its machine asks the host, the host
// grants the use and tells every client, and every machine (the host, the user's and the third
// player's) counts the hatch control used once.
#include <gtest/gtest.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kHatchRoundRunLimitSeconds = 240;
constexpr int kHatchRoundPlayers = 3;

// In join order: the host, a witness, the user.
constexpr const char* kHatchRoundNames[kHatchRoundPlayers] = {"VEDRA", "PALMIK", "SOLUNE"};
constexpr const char* kHatchRoundAddresses[kHatchRoundPlayers] = {"127.0.0.185", "127.0.0.186", "127.0.0.187"};
enum { kHatchRoundHost, kWitness, kUser };

constexpr const char* kHatch = "Vessrigg_HatchControl";
constexpr const char* kHatchRoundOwnPlayer = "AIPlayer_0001";
// The third player starts at x 14 down the middle, facing aft; the hatch control's box stands
// from x 24.5 on, and it can be used from 1.5 short of it.
constexpr const char* kAtTheHatch = " 23.5 0 0.5";
constexpr int kForwardKey = 17, kUseKey = 18;

std::string UsedOnce() { return Wait(std::string("used ") + kHatch + " 1"); }

// The host sees the use, waits for both clients to say they saw it, and lets them go.
InputScript HatchRoundHostScript() {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kHatchRoundNames[kHatchRoundHost]), false).Line(14000, Wait("players 3"));
    IntoTheRound(host, 15000, kHatchRoundPlayers).Line(16000, UsedOnce());
    int at = 16100;
    for (int i : {kWitness, kUser}) host.Line(at += 100, Wait("chat " + ChatOf(kHatchRoundNames[i], "SEEN")));
    const int end = SayInRound(host, at + 500, "BYE");
    return host.Key(end + 1500, 57);
}

InputScript HatchRoundClientScript(int me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kHatchRoundNames[me]), false).Line(15000, Wait("players 3"));
    IntoTheRound(client, 15500, kHatchRoundPlayers);
    int at = 16500;
    if (me == kUser) {
        client.Line(at, "keyboard " + std::to_string(kForwardKey) + " press")
            .Line(at + 100, Wait(std::string("near ") + kHatchRoundOwnPlayer + kAtTheHatch))
            .Line(at + 200, "keyboard " + std::to_string(kForwardKey) + " release")
            .Line(at + 400, "keyboard " + std::to_string(kUseKey) + " press")
            .Line(at + 500, "keyboard " + std::to_string(kUseKey) + " release");
        at += 700;
    }
    client.Line(at, UsedOnce());
    at = SayInRound(client, at + 200, "SEEN");
    client.Line(at, Wait("chat " + ChatOf(kHatchRoundNames[kHatchRoundHost], "BYE")));
    return client.Key(at + 1000, 57);
}

}  // namespace

TEST(MultiplayerHatchTest, AClientUsesTheHatchControlTheHostGrantsItAndEveryMachineCountsItUsed) {
    mptest::MultiplayerRun run;
    for (int i = 0; i < kHatchRoundPlayers; ++i) run.Add(kHatchRoundNames[i], kHatchRoundAddresses[i]);
    run.ShareReach("hatch");
    // One joiner at a time: the user is player 3, on the third spawn point.
    std::string report;
    ASSERT_TRUE(run.PlayJoinersInTurn(HatchRoundHostScript(), HatchRoundClientScript, kHatchRoundRunLimitSeconds, report));
    // One use, granted once: no machine counts it twice.
    for (size_t i = 0; i < run.Size(); ++i)
        EXPECT_EQ(Found(run[i], std::string("used ") + kHatch + " 1"), " (1)") << run[i].Name() << report;
}
