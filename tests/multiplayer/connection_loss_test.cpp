// A client whose host goes away mid-round: the host leaves once the client is in its round, the
// client shows the connection-error screen, whose one way out takes it back to the front end's
// main menu, and both processes end cleanly.
#include <gtest/gtest.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kRunLimitSeconds = 240;
constexpr const char* kHostAddress = "127.0.0.74";
constexpr const char* kClientAddress = "127.0.0.75";

}  // namespace

TEST(MultiplayerConnectionLossTest, AClientWhoseHostLeavesShowsTheConnectionErrorAndGoesBackToTheMenus) {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, "SELVA"), false).Line(14000, Wait("players 2"));
    IntoTheRound(host, 14500, 2, false);
    host.Key(16000, 57);  // the script ends here, and the host with it
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, "DORRIK"), false);
    JoinFromLobby(client, 15000)
        .Line(15500, Wait("playing"))
        .Line(16000, Wait("screen 10"))
        .ClickAt(16500, kMenuX, 384.0f)  // the only way out
        .Line(17000, Wait("screen 7"))
        .Key(17500, 57);

    mptest::MultiplayerRun run;
    mptest::GameMachine& hosting = run.Add("SELVA", kHostAddress);
    mptest::GameMachine& joining = run.Add("DORRIK", kClientAddress);
    hosting.Start(host, {}, kRunLimitSeconds);
    joining.Start(client, {{"TOLVENAR_NET_DISCOVERY", std::string(kHostAddress) + ":3307"}}, kRunLimitSeconds);
    run.WaitAll();
    const std::string report = run.Report();
    ASSERT_EQ(hosting.Wait(), 0) << report;
    ASSERT_EQ(joining.Wait(), 0) << report;
    const std::string out = joining.Output();
    const size_t error = out.find("Input script: screen 10 at ");
    const size_t menu = out.find("Input script: screen 7 at ", error == std::string::npos ? 0 : error);
    ASSERT_NE(error, std::string::npos) << report;
    EXPECT_NE(menu, std::string::npos) << report;
    EXPECT_NE(out.find("Level Level_UserInterface", error), std::string::npos) << report;
}
