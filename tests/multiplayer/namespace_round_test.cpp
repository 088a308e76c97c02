// The four-process game again, each process in a network namespace of its own, joined by veth
// pairs to a bridge in a namespace of the test's: every process binds any:3307 and the clients
// find the host by a real broadcast. Namespaces need `ip netns` to work (CI runs as root); when
// it does not, the test says why in one line and is skipped (the loopback runs always play).
// Faults between the namespaces would need the system's own tools (nftables, vde_switch with
// wirefilter); without them that part is skipped with a line too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kRunLimitSeconds = 240;
constexpr int kPlayers = 4;
const char* const kNames[kPlayers] = {"HELIA", "ORVEN", "BRESK", "TULMA"};

// A shell command's success, its output dropped.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The namespaces of one run, made and removed by it; their names carry the test's process id.
class Namespaces {
public:
    Namespaces() : m_Tag("tv" + std::to_string(getpid() % 100000)) {}
    ~Namespaces() {
        for (const std::string& name : m_Made) Shell("ip netns del " + name);
    }
    std::string Bridge() const { return m_Tag + "br"; }
    std::string Of(int i) const { return m_Tag + "p" + std::to_string(i); }
    std::string Address(int i) const { return "10.77.0." + std::to_string(2 + i); }
    // The bridge's namespace and one namespace per process, each with a veth pair to the bridge.
    bool Make(std::string& why) {
        if (!Add(Bridge()) || !Shell("ip -n " + Bridge() + " link add br0 type bridge") ||
            !Shell("ip -n " + Bridge() + " link set br0 up")) {
            why = "ip netns does not work here (no permission to make namespaces)";
            return false;
        }
        for (int i = 0; i < kPlayers; ++i) {
            const std::string ns = Of(i), veth = "v" + std::to_string(i);
            if (!Add(ns) || !Shell("ip -n " + ns + " link set lo up") ||
                !Shell("ip -n " + ns + " link add eth0 type veth peer name " + veth + " netns " + Bridge()) ||
                !Shell("ip -n " + ns + " addr add " + Address(i) + "/24 brd 10.77.0.255 dev eth0") ||
                !Shell("ip -n " + ns + " link set eth0 up") ||
                !Shell("ip -n " + ns + " route add 255.255.255.255/32 dev eth0") ||
                !Shell("ip -n " + Bridge() + " link set " + veth + " master br0") ||
                !Shell("ip -n " + Bridge() + " link set " + veth + " up")) {
                why = "the namespaces' links could not be made";
                return false;
            }
        }
        return true;
    }

private:
    bool Add(const std::string& name) {
        if (!Shell("ip netns add " + name)) return false;
        m_Made.push_back(name);
        return true;
    }
    std::string m_Tag;
    std::vector<std::string> m_Made;
};

std::string Wait(const std::string& what) { return "wait " + what + kNetworkWait; }

std::string Found(mptest::GameMachine& machine, const std::string& wait) {
    for (const std::string& line : machine.LinesStartingWith("Input script: " + wait + " at "))
        return line.substr(line.find(" ms") + 3);
    return "(" + wait + " not met)";
}

}  // namespace

TEST(MultiplayerNamespaceTest, FourProcessesInNamespacesOfTheirOwnFindEachOtherByBroadcastAndPlay) {
    Namespaces spaces;
    std::string why;
    if (!spaces.Make(why)) {
        std::printf("Network namespaces: skipped: %s\n", why.c_str());
        GTEST_SKIP() << why;
    }
    if (!Shell("command -v nft") || !Shell("command -v wirefilter"))
        std::printf("Network namespaces: faults between them skipped: nftables and wirefilter are not installed\n");
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kNames[0]), false).Line(14000, Wait("players 4"));
    JoinFromLobby(host, 14500).Line(15000, "wait playing").Line(15500, Wait("entered 4"));
    host.Key(16000, LetterKey('T'));
    const int end = Type(host, 16300, "GG");
    host.Key(end + 200, 28).Key(end + 1500, 57);
    mptest::MultiplayerRun run;
    for (int i = 0; i < kPlayers; ++i) {
        mptest::GameMachine& machine = run.Add(kNames[i], spaces.Address(i));
        machine.SetNamespace(spaces.Of(i));
    }
    run[0].Start(host, {}, kRunLimitSeconds);
    for (int i = 1; i < kPlayers; ++i) {
        InputScript client;
        JoinServer(ToMultiplayerMenu(client, kNames[i]), false).Line(15000, Wait("players 4"));
        JoinFromLobby(client, 15500)
            .Line(16000, Wait("playing"))
            .Line(16500, Wait("chat (HELIA) GG"))
            .Key(17000, 57);
        run[size_t(i)].Start(client, {}, kRunLimitSeconds);
    }
    run.WaitAll();
    const std::string report = run.Report();
    for (size_t i = 0; i < run.Size(); ++i) ASSERT_EQ(run[i].Wait(), 0) << run[i].Name() << report;
    EXPECT_TRUE(run[0].Said("Network: hosting on IP:0.0.0.0:3307") || run[0].Said("Network: hosting on IP:any:3307"))
        << report;
    for (size_t i = 1; i < run.Size(); ++i)
        EXPECT_EQ(Found(run[i], "players 4"), Found(run[0], "players 4")) << run[i].Name() << report;
}
