// "Internet" chosen on the create-server screen when the lobby service does not answer: the
// login fails (its wait shortened by the setting, the default left alone), the screen says
// "UI_MP_LOGFAIL" in a dialog and falls back to the local network, and the next create hosts
// the level there.
#include <gtest/gtest.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kLobbyFallbackRunLimitSeconds = 240;
constexpr const char* kLobbyFallbackHostAddress = "127.0.0.76";
// Nothing listens here: the login is never answered.
constexpr const char* kSilentLobby = "127.0.0.77:3074";

}  // namespace

TEST(MultiplayerLobbyFallbackTest, AFailedLoginFallsBackToTheLocalNetworkAndTheNextCreateHostsThere) {
    InputScript host;
    ToMultiplayerMenu(host, "WENNA")
        .ClickAt(12000, kMenuX, 320.0f)  // create server
        .Line(12500, "wait screen 15")
        .ClickAt(12700, kCreateInternetX, kCreateInternetY)
        .ClickAt(13000, 880.0f, 500.0f)  // create: the login starts
        .Line(13500, Wait("dialog"))
        .ClickAt(14000, kMenuX, 280.0f)  // the failure's continue, under its caption alone
        .Line(14500, "wait screen 15")
        .ClickAt(15000, 880.0f, 500.0f)  // create again: over the local network now
        .Line(15500, Wait("screen 12"))
        .Key(16000, 57);
    mptest::MultiplayerRun run;
    mptest::GameMachine& hosting = run.Add("WENNA", kLobbyFallbackHostAddress);
    hosting.Start(host,
                  {{"TOLVENAR_LOBBY", kSilentLobby},
                   {"TOLVENAR_LOBBY_BIND", std::string(kLobbyFallbackHostAddress) + ":0"},
                   {"TOLVENAR_LOBBY_LOGIN_SECONDS", "1"}},
                  kLobbyFallbackRunLimitSeconds);
    run.WaitAll();
    const std::string report = run.Report();
    ASSERT_EQ(hosting.Wait(), 0) << report;
    EXPECT_TRUE(hosting.Said("Input script: dialog at ")) << report;
    EXPECT_TRUE(hosting.Said("Network: hosting on IP:127.0.0.76:3307")) << report;
    EXPECT_FALSE(hosting.Said("Network: matchmaking status 2")) << report;
}
