// A deathmatch on Vessrigg played by four processes of the game. The host sets the frag limit to 5;
// the clients join one after another, so that each has a known number and so a known first place on
// the deck. In the round every machine shows the other three players as bodies standing where their
// own machines put them. The host steps off its spawn point onto the beacon (a pickup taken, and
// seen taken on every machine), the second joiner steps aft off its spawn point, the third steps
// off to the other side, and the last joiner looks at them. The third then walks aft to the grenade
// launcher's rack, takes the launcher and steps back out of its reach; every machine sees each
// weapon taken come back the round's weapon time later. The host falls by its own hand grenades
// (the beacon it carried comes back on every machine), comes back on its feet once it has lain long
// enough, and steps off the line of fire; the last joiner, having seen it up, fires at the second
// joiner until it is downed, five times, the downed player asking to come back each time and
// standing again on a spawn point: three times with the carbine from the deck's forward end; then
// it fetches the shotgun and the rocket launcher from their racks along the port wall, downs the
// target with the shotgun's blast, walking up to it, and last with rockets from the forward end
// again.
// The fifth kill reaches the frag limit: the kill and suicide lines show on every machine, every
// machine has the same table of scores, no projectile left, and is back in the lobby.
//
// The round is played on a clean loopback, with every process behind a fault relay of its own,
// with a hostile peer throwing mutated packets at the host and a client, and with every process
// in a network namespace of its own with the same faults between the namespaces; the outcome must
// be the same each time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"
#include "tests/multiplayer/NetworkNamespaces.h"

namespace {

using namespace mpscript;

constexpr unsigned kPlayedRoundRunLimitSeconds = 480;
constexpr int kPlayedRoundPlayers = 4;

// In join order: the host, the target, the bystander, the shooter.
constexpr const char* kPlayedRoundNames[kPlayedRoundPlayers] = {"HELIA", "ORVEN", "BRESK", "TULMA"};
enum { kPlayedRoundHost, kTarget, kPlayedRoundBystander, kShooter };

constexpr const char* kFaults = "loss=0.1,reorder=0.1,dup=0.02,delay=10-80ms";
// In the namespaces: percent lost, percent doubled, and the delay's span in ms.
constexpr int kLossPercent = 10, kDupPercent = 2, kDelayMinMs = 10, kDelayMaxMs = 80;

// Each variant its own addresses: ctest may run them at once.
struct PlayedRoundVariant {
    const char* what;
    const char* addresses[kPlayedRoundPlayers];
    const char* faults;       // every process's fault relay, seeded apart; null: none
    const char* hostile;      // a hostile peer's address, throwing mutated packets in the round; null: none
    bool namespaces = false;  // each process in a network namespace of its own, found by broadcast;
                              // the faults then come between the namespaces, not from a relay
};
constexpr PlayedRoundVariant kPlayedRoundVariants[] = {
    {"clean", {"127.0.0.110", "127.0.0.111", "127.0.0.112", "127.0.0.113"}, nullptr, nullptr},
    {"faults", {"127.0.0.230", "127.0.0.231", "127.0.0.232", "127.0.0.233"}, kFaults, nullptr},
    {"hostile", {"127.0.0.214", "127.0.0.215", "127.0.0.216", "127.0.0.217"}, nullptr, "127.0.0.218"},
    {"namespaces", {}, kFaults, nullptr, true}};
constexpr size_t kPlayedRoundHostilePackets = 3000;
void PrintTo(const PlayedRoundVariant& v, std::ostream* os) { *os << v.what; }

// The frag limit's left arrow on the create screen: 20 (where it starts) → 15 → 10 → 5. The time
// limit stays off: the round ends on the shooter's fifth kill, and that takes every machine back
// to the lobby. The weapon time stays at the screen's 10 seconds.
constexpr float kFragLeftX = 730.0f, kFragY = 260.0f;
constexpr int kFragSteps = 3;
constexpr int kFragLimit = 5;
constexpr double kWeaponSeconds = 10.0;
constexpr const char* kRoundOver = "wait screen 12 within 180000";
// Each machine's own player is the level's first.
constexpr const char* kPlayedRoundOwnPlayer = "AIPlayer_0001";
// The first three spawn points stand down the middle at x 6, 10 and 14, the fourth at 8, all
// facing aft; the beacon lies 3 to port of the first.
constexpr const char* kOnBeacon = " 6 3 0.6";
// The target's place, aft of its spawn point and halfway to the next: still on the line of fire,
// and out of the way of a comeback on either point.
constexpr const char* kTargetStep = " 12 0 0.6";
constexpr const char* kStarboardStep = " 14 -3 0.6";
// Aft along the starboard wall from there, until within reach of the grenade launcher on its
// rack (x 18) and short of the carbine's (x 21).
constexpr const char* kPastTheLauncher = " 17 0 90";
// Back fore from there, out of the launcher's reach (2 from it).
constexpr const char* kOutOfItsReach = " 15 0 270";
constexpr const char* kLauncher = "Vessrigg_RackLauncher";
constexpr const char* kBeacon = "Vessrigg_Beacon";
// The shooter's way to the port racks after the carbine's kills, while the target lies: a step
// to port, onto a lane halfway between the middle (where the target comes back) and the host,
// up again off a spawn point to port; aft along it past the last spawn point; to the wall and
// aft over the shotgun's rack (x 17) and the rocket launcher's (x 20), short of the missile
// launcher's (x 23: 2 from it, out of its reach); back fore, onto the lane, along it to the
// forward end and onto the middle again. A key let go runs a player on about 0.6 (its release
// lands a few frames late), a walk's about 1.1: each mark is set that much short.
constexpr const char* kOntoTheLane = " 0 1 0";
constexpr const char* kPastThePoints = " 16 0 90";
constexpr const char* kPortWall = " 0 3 0";
constexpr const char* kOverTheRockets = " 20 0 90";
constexpr const char* kBackPastTheRacks = " 17 0 270";
constexpr const char* kBackOnTheLane = " 0 2 180";
constexpr const char* kOnTheMiddle = " 0 0.6 180";
constexpr const char* kLineToPort = " 0 0.25 180";
constexpr const char* kLineToStarboard = " 0 -0.25 0";
// How near the target the shotgun starts firing: every pellet of a blast within reach of its body.
constexpr const char* kBlastReach = " 2";
constexpr const char* kShotgun = "Vessrigg_RackShotgun";
constexpr const char* kRockets = "Vessrigg_RackRockets";
// What the shooter downs the target with each time: from the firing place the carbine it started
// with, three times; the shotgun's blast (its secondary fire), walking up to the target, as its
// pellets spread; a rocket. Each weapon's key (the number row's scan code: the weapon's type plus
// two) and the kind the "holding" wait names.
struct Shot {
    int key;  // 0: the weapon already in hand
    const char* kind;
    const char* trigger;
};
constexpr Shot kShots[kFragLimit] = {{0, "MORITIA_MK2_CARBINE", "mouse 0"},
                                     {0, "MORITIA_MK2_CARBINE", "mouse 0"},
                                     {0, "MORITIA_MK2_CARBINE", "mouse 0"},
                                     {3, "MORITIA_MK2_SHOTGUN", "mouse 1"},
                                     {8, "ROCKET_LAUNCHER", "mouse 0"}};
constexpr int kShotgunKill = 4;
// Back from the beacon to the deck's forward end, more than a grenade's reach from every spawn
// point and from where the others stand.
constexpr const char* kForeEnd = " 0 3 0.6";
// Off a spawn point to port, clear of the line of fire down the middle.
constexpr const char* kOffTheLine = " 0 2 0";
// The shooter's firing place, straight back down the middle from its spawn point: every point a
// comeback picks lies ahead of it on its line of fire. A body is narrow and the carbine's rounds
// spread: only a shooter that never stepped sideways stands on the line exactly. The rocket is
// fired from as far back (its blast reaches 5 round where it strikes).
constexpr const char* kFiringPlace = " 2 0 0.6";
constexpr const char* kRocketPlace = " 2 0 270";
// The lines every machine shows when the shooter downs the target and when the host downs itself.
constexpr const char* kKillLine = "TULMA downed ORVEN";
constexpr const char* kSuicideLine = "HELIA fell to their own hand";
// The keys: forward (aft here), back, strafe to port and to starboard; a hand grenade; reload.
constexpr int kPlayedRoundForwardKey = 17, kBackKey = 31, kPlayedRoundPortKey = 30, kPlayedRoundStarboardKey = 32, kPlayedRoundGrenadeKey = 34;
constexpr int kReloadKey = 19;

std::string Heard(int player, const std::string& text) { return Wait("chat " + ChatOf(kPlayedRoundNames[player], text)); }
std::string Back(int kill) { return "BACK" + std::string(1, char('A' + kill - 1)); }
std::string ShooterFrags(int n) { return Wait("frags " + std::to_string(kShooter + 1) + " " + std::to_string(n)); }
std::string Key(int key, const char* how) { return "keyboard " + std::to_string(key) + " " + how; }

// Holds a movement key until the own player has got to a place; the time after.
int Walk(InputScript& script, int at, int key, const std::string& until) {
    script.Line(at, Key(key, "press")).Line(at + 100, Wait(until)).Line(at + 200, Key(key, "release"));
    return at + 300;
}
std::string Near(const char* place) { return std::string("near ") + kPlayedRoundOwnPlayer + place; }
std::string Past(const char* line) { return std::string("past ") + kPlayedRoundOwnPlayer + line; }

// The round over (the frag limit) and back in the lobby, every weapon taken and the beacon back,
// every projectile ended, the scores read, and away. The five kills take longer than one network
// wait's bound; so does, on a slow machine, the way from a player's last step to the shotgun's
// return, which comes only after the shooter's third kill: the round's end is waited for first,
// and each return (counted whenever it came) after it. The lobby is waited for at once, before
// the checks; and the host goes away only once every client has: a client that hears of the
// round's end late (on a lossy line) would otherwise be taken from the lobby to the lost
// connection's screen before it has got through them.
InputScript& AfterTheRound(InputScript& script, int at, bool host) {
    script.Line(at += 100, "wait frags " + std::to_string(kShooter + 1) + " " + std::to_string(kFragLimit) + " within 180000");
    script.Line(at += 100, kRoundOver);
    for (const char* item : {kLauncher, kBeacon, kShotgun, kRockets})
        script.Line(at += 100, Wait(std::string("returned ") + item + " 1"));
    script.Line(at + 150, Wait("projectiles 0")).Line(at + 200, Wait("scores " + std::to_string(kPlayedRoundPlayers)));
    if (host) script.Line(at + 300, "wait alone within 180000");
    return script.Key(at + 1300, 57);
}

InputScript PlayedRoundHostScript() {
    InputScript host;
    ToMultiplayerMenu(host, kPlayedRoundNames[kPlayedRoundHost]);
    host.ClickAt(12000, kMenuX, 320.0f).Line(12500, "wait screen 15");
    for (int i = 0; i < kFragSteps; ++i) host.ClickAt(12550 + 150 * i, kFragLeftX, kFragY);
    host.ClickAt(13100, 880.0f, 500.0f).Line(13600, Wait("screen 12"));
    host.Line(14000, Wait("players " + std::to_string(kPlayedRoundPlayers)));
    IntoTheRound(host, 15000, kPlayedRoundPlayers);
    // Nobody steps off a spawn point before every machine has shown the others standing on
    // theirs: a joiner's third body can come in late over a lossy network, and the first places
    // are checked from that first look.
    host.Line(15800, Heard(kTarget, "SEEN")).Line(15900, Heard(kPlayedRoundBystander, "SEEN")).Line(16000, Heard(kShooter, "SEEN"));
    // Off the first spawn point to port, onto the beacon.
    int at = Walk(host, 16100, kPlayedRoundPortKey, Near(kOnBeacon));
    host.Line(at, Wait("taken 1"));
    at = SayInRound(host, at + 100, "ON");
    // Once the shooter has looked, the host falls by its own hand: back to the deck's forward
    // end, well away from the others, the eye turned down, three hand grenades at its feet, each
    // thrown before the last went off (the shield takes the first two whole, and it grows back
    // only a while after its last loss).
    host.Line(at, Heard(kShooter, "LOOKED"));
    at = Walk(host, at + 100, kBackKey, Near(kForeEnd));
    host.Line(at, "mouse y 500").Line(at + 100, "mouse y 500");
    for (int i = 0; i < 3; ++i)
        host.Line(at + 600 + 2000 * i, Key(kPlayedRoundGrenadeKey, "press")).Line(at + 700 + 2000 * i, Key(kPlayedRoundGrenadeKey, "release"));
    at += 5600;
    // Its comeback: the fire control held while it lies, which the host's own game grants only
    // once it has lain three seconds; then off the line of fire, and it says so.
    host.Line(at, "wait fallen within 15000")
        .Line(at + 100, "mouse 0 press")
        .Line(at + 200, Wait("standing"))
        .Line(at + 300, "mouse 0 release");
    at = Walk(host, at + 400, kPlayedRoundPortKey, Past(kOffTheLine));
    at = SayInRound(host, at, "UP");
    // Where the target came back the first time is looked at.
    host.Line(at, Heard(kTarget, Back(1))).Line(at + 100, Wait("bodies " + std::to_string(kPlayedRoundPlayers - 1)));
    return AfterTheRound(host, at + 200, true);
}

InputScript PlayedRoundClientScript(int me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kPlayedRoundNames[me]), false).Line(15000, Wait("players " + std::to_string(kPlayedRoundPlayers)));
    // Having shown the others where they stand, it says so (the host waits for that before it
    // moves); the host's beacon is seen taken on every machine.
    IntoTheRound(client, 15500, kPlayedRoundPlayers);
    int at = SayInRound(client, 16300, "SEEN");
    client.Line(at, Wait("taken 1"));
    at += 200;
    if (me == kShooter) {
        // Once the others are off their points it looks at them; once the host has fallen it
        // steps straight back to its firing place, and once the host is up again and off the
        // line it looks again and fires at the target until it is downed, again each time the
        // target is back, until the fifth kill ends the round.
        client.Line(at, Heard(kPlayedRoundBystander, "OFF")).Line(at + 100, Heard(kPlayedRoundHost, "ON")).Line(at + 200, Heard(kTarget, "IN"));
        client.Line(at + 300, Wait("bodies " + std::to_string(kPlayedRoundPlayers - 1)));
        at = SayInRound(client, at + 400, "LOOKED");
        client.Line(at, Wait(std::string("chat ") + kSuicideLine));
        at = Walk(client, at + 100, kBackKey, Near(kFiringPlace));
        client.Line(at, Heard(kPlayedRoundHost, "UP")).Line(at + 100, Wait("bodies " + std::to_string(kPlayedRoundPlayers - 1)));
        at += 200;
        // From the lane to the forward end and onto the middle; then it stands within a quarter
        // of the line on either side, or the script stops here saying so.
        const auto forwardEndOnTheLine = [&client](int from) {
            from = Walk(client, from, kBackKey, Past(kRocketPlace));
            from = HoldKeyUntil(client, from, kPlayedRoundStarboardKey, Past(kOnTheMiddle));
            client.Line(from, Wait(Past(kLineToPort))).Line(from + 100, Wait(Past(kLineToStarboard)));
            return from + 200;
        };
        // Each time the weapon of that kill in hand before it fires, and said again after it
        // while the round goes on.
        for (int kill = 1; kill <= kFragLimit; ++kill) {
            const Shot& shot = kShots[kill - 1];
            const std::string trigger = shot.trigger, holding = Wait(std::string("holding ") + shot.kind);
            const bool walkingUp = kill == kShotgunKill;
            if (walkingUp) {
                // While the target lies, the racks.
                at = HoldKeyUntil(client, at, kPlayedRoundPortKey, Past(kOntoTheLane));
                at = Walk(client, at, kPlayedRoundForwardKey, Past(kPastThePoints));
                at = HoldKeyUntil(client, at, kPlayedRoundPortKey, Past(kPortWall));
                at = Walk(client, at, kPlayedRoundForwardKey, Past(kOverTheRockets));
                client.Line(at, Wait(std::string("gone ") + kShotgun)).Line(at + 100, Wait(std::string("gone ") + kRockets));
                at = Walk(client, at + 200, kBackKey, Past(kBackPastTheRacks));
                at = forwardEndOnTheLine(HoldKeyUntil(client, at, kPlayedRoundStarboardKey, Past(kBackOnTheLane)));
            }
            if (shot.key) client.Key(at, shot.key);
            client.Line(at + 100, holding);
            if (kill > 1) client.Line(at + 150, Heard(kTarget, Back(kill - 1)));
            // The shotgun's blasts are fired walking up to the target, wherever it came back, from
            // close by on: up against its body at the latest, none can miss. From where the
            // target may come back, up to twelve away, most pellets of a blast miss, and the
            // magazine's ten blasts are not many more than the kill takes: besides the pellets
            // that empty the shield and the health, a blast fired before the host's emptied
            // shield has come back to this machine is spent on the shield, and those fired while
            // the frag is on its way back are lost.
            if (walkingUp)
                client.Line(at + 175, Key(kPlayedRoundForwardKey, "press"))
                    .Line(at + 185, Wait("beside " + std::to_string(kTarget + 1) + kBlastReach));
            client.Line(at + 200, trigger + " press").Line(at + 300, ShooterFrags(kill)).Line(at + 400, trigger + " release");
            if (walkingUp) client.Line(at + 450, Key(kPlayedRoundForwardKey, "release"));
            if (kill < kFragLimit) client.Line(at + 500, holding);
            // The carbine's magazine does not last three kills: the hits that empty the shield
            // and the health take about fifty rounds, and the rounds fired while the frag is on
            // its way back to this machine are lost. It is filled from the rounds carried while
            // the target lies; a shot asked for during the reload waits for its end.
            if (kill < kFragLimit && kShots[kill].key == 0) client.Key(at + 550, kReloadKey);
            at += 700;
            // Back to the forward end while the target lies, along the lane: it may come back on
            // a point on the way.
            if (walkingUp) at = forwardEndOnTheLine(HoldKeyUntil(client, at, kPlayedRoundPortKey, Past(kOntoTheLane)));
        }
    } else if (me == kTarget) {
        at = Walk(client, at, kPlayedRoundForwardKey, Near(kTargetStep));
        at = SayInRound(client, at, "IN");
        // Downed, it asks to come back with the fire control, held: the host takes the request
        // only once its copy has fallen and lies waiting, which this machine cannot see. It says
        // so once it stands again; the fifth time the round is over.
        for (int kill = 1; kill < kFragLimit; ++kill) {
            client.Line(at, ShooterFrags(kill))
                .Line(at + 100, Wait("fallen"))
                .Line(at + 200, "mouse 0 press")
                .Line(at + 300, Wait("standing"))
                .Line(at + 400, "mouse 0 release");
            at = SayInRound(client, at + 500, Back(kill));
        }
    } else if (me == kPlayedRoundBystander) {
        at = Walk(client, at, kPlayedRoundStarboardKey, Near(kStarboardStep));
        at = SayInRound(client, at, "OFF");
        // Once the shooter has looked, aft along the wall to the launcher, which it takes, and
        // back out of its reach, so that it is not taken again when it comes back.
        client.Line(at, Heard(kShooter, "LOOKED"));
        at = Walk(client, at + 100, kPlayedRoundForwardKey, Past(kPastTheLauncher));
        client.Line(at, Wait(std::string("gone ") + kLauncher));
        at = Walk(client, at + 100, kBackKey, Past(kOutOfItsReach));
        // Where the target came back each time, as this machine sees it, for the record.
        for (int kill = 1; kill < kFragLimit; ++kill, at += 200)
            client.Line(at + 100, Heard(kTarget, Back(kill))).Line(at + 200, Wait("bodies " + std::to_string(kPlayedRoundPlayers - 1)));
    }
    return AfterTheRound(client, at, false);
}

// Where a "bodies" line puts a player: its x and z (true), or false when the line does not name it.
bool PlaceOf(const std::string& line, const std::string& name, float& x, float& z) {
    const size_t at = line.find(" " + name + " at ");
    float y = 0.0f;
    return at != std::string::npos && std::sscanf(line.c_str() + at + name.size() + 5, "%f %f %f", &x, &y, &z) == 3;
}

// Whether x is on one of the spawn points a comeback picks (a little off it).
bool OnAComebackPoint(float x) {
    return std::abs(x - 6.0f) < 0.5f || std::abs(x - 10.0f) < 0.5f || std::abs(x - 14.0f) < 0.5f;
}

}  // namespace

class MultiplayerPlayedRoundTest : public ::testing::TestWithParam<PlayedRoundVariant> {};

TEST_P(MultiplayerPlayedRoundTest, EveryMachineShowsTheOthersWhereTheyStandAndEveryPickupTaken) {
    const PlayedRoundVariant& v = GetParam();
    mptest::Namespaces spaces;
    if (v.namespaces) {
        std::string why;
        if (!spaces.Make(kPlayedRoundPlayers, why)) {
            std::printf("Network namespaces: skipped: %s\n", why.c_str());
            GTEST_SKIP() << why;
        }
        if (v.faults && !mptest::Namespaces::FaultTools(why)) {
            std::printf("Network namespaces: faults between them skipped: %s\n", why.c_str());
        } else if (v.faults) {
            ASSERT_TRUE(spaces.AddFaults(kLossPercent, kDupPercent, kDelayMinMs, kDelayMaxMs, why)) << why;
        }
    }
    mptest::MultiplayerRun run;
    for (int i = 0; i < kPlayedRoundPlayers; ++i) {
        mptest::GameMachine& machine = run.Add(kPlayedRoundNames[i], v.namespaces ? spaces.Address(i) : v.addresses[i]);
        if (v.namespaces) machine.SetNamespace(spaces.Of(i));
    }
    const auto settings = [&](int i) {
        mptest::Settings more;
        if (v.faults && !v.namespaces) more.emplace_back("TOLVENAR_NET_FAULTS", "seed=" + std::to_string(31 + i) + "," + v.faults);
        return more;
    };
    // One joiner at a time: each one's number, and so its first place, is its place in line.
    run.StartJoinersInTurn(PlayedRoundHostScript(), PlayedRoundClientScript, kPlayedRoundRunLimitSeconds, settings);
    if (v.hostile) {
        // Into the round: the host and the target get the packets while all four play.
        mptest::HostilePeer peer(v.hostile, 37);
        ASSERT_TRUE(peer.IsOpen());
        ASSERT_GT(peer.LoadSeeds(mptest::HostileSeedTargets()), 0u);
        if (run[kPlayedRoundHost].WaitForLine("Input script: entered 4")) {
            EXPECT_GT(peer.Throw({{v.addresses[kPlayedRoundHost], 3307}, {v.addresses[kTarget], 3307}}, kPlayedRoundHostilePackets), 0u);
        }
    }
    std::string report;
    ASSERT_TRUE(run.PlayedThrough(report));

    // Entering the round, each machine shows each other player on its own spawn point: the
    // first three down the middle of the deck, the fourth just short of the target.
    const char* const kFirstPlaces[kPlayedRoundPlayers] = {" at 6 ", " at 10 ", " at 14 ", " at 8 "};
    for (size_t i = 0; i < run.Size(); ++i) {
        const std::string bodies = Found(run[i], "bodies 3");
        for (int j = 0; j < kPlayedRoundPlayers; ++j)
            if (size_t(j) != i) {
                const std::string entry = std::to_string(j + 1) + " " + kPlayedRoundNames[j] + kFirstPlaces[j];
                EXPECT_NE(bodies.find(entry), std::string::npos) << run[i].Name() << ": " << entry << " in" << bodies;
            }
    }
    // The shooter, looking again before it fires, sees the others where their own machines
    // moved them: the host and the bystander off the line of fire to either side, the target
    // aft on it.
    const std::vector<std::string> looks = run[kShooter].LinesStartingWith("Input script: bodies 3 at ");
    ASSERT_EQ(looks.size(), 3u) << report;
    const struct {
        int player;
        float x, z;
    } kMoved[] = {{kPlayedRoundHost, 6.0f, 3.0f}, {kPlayedRoundBystander, 14.0f, -3.0f}, {kTarget, 12.0f, 0.0f}};
    for (const auto& moved : kMoved) {
        float x = 0.0f, z = 0.0f;
        ASSERT_TRUE(PlaceOf(looks[1], kPlayedRoundNames[moved.player], x, z)) << looks[1];
        EXPECT_NEAR(x, moved.x, 1.0f) << looks[1];
        EXPECT_NEAR(z, moved.z, 1.0f) << looks[1];
    }
    // The host came back: the shooter sees it off a spawn point a comeback picks, to port of the
    // line, no longer lying at the forward end where it fell.
    {
        float x = 0.0f, z = 0.0f;
        ASSERT_TRUE(PlaceOf(looks[2], kPlayedRoundNames[kPlayedRoundHost], x, z)) << looks[2];
        EXPECT_TRUE(OnAComebackPoint(x)) << looks[2];
        EXPECT_GT(z, 1.0f) << looks[2];
    }
    EXPECT_TRUE(run[kPlayedRoundHost].Said("Input script: fallen at ")) << report;
    EXPECT_TRUE(run[kPlayedRoundHost].Said("Input script: standing at ")) << report;
    // The host went away last, its clients gone from its table.
    EXPECT_TRUE(run[kPlayedRoundHost].Said("Input script: alone at ")) << report;
    // The target came back on one of the spawn points a comeback picks (a little off it), as
    // the host, up again and off the line, sees it the first time.
    const std::vector<std::string> again = run[kPlayedRoundHost].LinesStartingWith("Input script: bodies 3 at ");
    ASSERT_EQ(again.size(), 2u) << report;
    float backX = 0.0f, backZ = 0.0f;
    ASSERT_TRUE(PlaceOf(again[1], kPlayedRoundNames[kTarget], backX, backZ)) << again[1];
    EXPECT_TRUE(OnAComebackPoint(backX)) << again[1];
    EXPECT_NEAR(backZ, 0.1f, 0.5f) << again[1];
    // The launcher the bystander took was away on the host for the round's weapon time, by the
    // host's own clock, and came back on the first frame after it.
    {
        const std::string back = Found(run[kPlayedRoundHost], std::string("returned ") + kLauncher + " 1");
        double away = 0.0;
        ASSERT_EQ(std::sscanf(back.c_str(), " (1, last away %lf s)", &away), 1) << back << report;
        EXPECT_GE(away, kWeaponSeconds) << back;
        EXPECT_LT(away, kWeaponSeconds + 1.0) << back;
    }
    EXPECT_TRUE(run[kPlayedRoundBystander].Said(std::string("Input script: gone ") + kLauncher + " at ")) << report;
    // The shooter took the shotgun and the rocket launcher from their racks. Its first kill was
    // the shotgun's: in hand before and after it, its blasts having emptied part of the magazine.
    for (const char* rack : {kShotgun, kRockets})
        EXPECT_TRUE(run[kShooter].Said(std::string("Input script: gone ") + rack + " at ")) << rack << report;
    {
        const std::string wait = std::string("holding ") + kShots[kShotgunKill - 1].kind;
        const std::string before = Found(run[kShooter], wait), after = Found(run[kShooter], wait, 1);
        int rounds[2] = {-1, -1}, blasts[2] = {-1, -1};
        ASSERT_EQ(std::sscanf(before.c_str(), " (%d and %d in the magazine)", &rounds[0], &blasts[0]), 2) << before << report;
        ASSERT_EQ(std::sscanf(after.c_str(), " (%d and %d in the magazine)", &rounds[1], &blasts[1]), 2) << after << report;
        EXPECT_LT(blasts[1], blasts[0]) << before << " then" << after;
        EXPECT_LT(rounds[1], rounds[0]) << before << " then" << after;
    }
    // Its fifth kill was a rocket's, the first weapon it fired that is not hit scan: announced on
    // its machine, a copy made on each other machine.
    const std::string rocketOfTheShooter = " rocket of player " + std::to_string(kShooter + 1) + " ";
    EXPECT_TRUE(run[kShooter].Said("Network: announced a" + rocketOfTheShooter)) << report;
    for (size_t i = 0; i < run.Size(); ++i) {
        if (i == size_t(kShooter)) continue;
        EXPECT_TRUE(run[i].Said("Network: made a" + rocketOfTheShooter + "here")) << run[i].Name() << report;
    }
    for (size_t i = 0; i < run.Size(); ++i) {
        // One table of scores on every machine: the host's suicide (a frag off, a death on), the
        // shooter's five kills and the target's five deaths.
        EXPECT_EQ(Found(run[i], "scores 4"), " (4: 1 HELIA -1/1, 2 ORVEN 0/5, 3 BRESK 0/0, 4 TULMA 5/0)")
            << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Network: ") + kKillLine)) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Network: ") + kSuicideLine)) << run[i].Name() << report;
        // The fifth kill reached the frag limit: every machine was back in the lobby.
        EXPECT_EQ(run[i].LinesStartingWith("Input script: screen 12 at ").size(), 2u) << run[i].Name() << report;
        // The beacon the host picked up was taken on every machine, and came back on every
        // machine when the host fell; the launcher came back once on every machine.
        EXPECT_NE(Found(run[i], "taken 1").find(kBeacon), std::string::npos) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Input script: returned ") + kBeacon + " 1 at ")) << run[i].Name() << report;
        EXPECT_EQ(Found(run[i], std::string("returned ") + kLauncher + " 1").rfind(" (1, ", 0), 0u)
            << run[i].Name() << report;
        for (const char* rack : {kShotgun, kRockets})
            EXPECT_TRUE(run[i].Said(std::string("Input script: returned ") + rack + " 1 at ")) << run[i].Name() << report;
        // No projectile was left in any table, the rocket's copies ended with it.
        EXPECT_EQ(Found(run[i], "projectiles 0"), " (0)") << run[i].Name() << report;
        EXPECT_FALSE(run[i].Said("Input script: stopped")) << run[i].Name() << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, MultiplayerPlayedRoundTest, ::testing::ValuesIn(kPlayedRoundVariants),
                         [](const ::testing::TestParamInfo<PlayedRoundVariant>& info) { return std::string(info.param.what); });
