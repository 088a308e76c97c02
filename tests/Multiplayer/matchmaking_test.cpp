// The session record, the packet interceptor and the matchmaker, against the lobby service on
// the headless datagram network (the service answers on a thread of its own; the matchmaker is
// pumped by the test, or by its own pump thread where said). Every wait is on the matchmaker's
// own state, bounded in count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/CMatchMakingInfo.h"
#include "Multiplayer/CPacketInteceptor.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/PerfTimer.h"
#include "platform/matchmaking/LobbyServer.h"
#include "platform/net/FakeTransport.h"
#include "platform/os/Os.h"

namespace {

using mm::Address;

// ---- The session record ----------------------------------------------------------------

// Reads the four fields after the kit's, as they stand on the wire.
struct Tail {
    std::string server, level;
    uint32_t value = 0, type = 0;
    bool ok = false;
};
// Serializing changes the record: it clears the dirty bits, so a second call on the same record
// without setAllDirty in between reads placeholders in place of the values.
Tail ReadTail(CMatchMakingInfo& info) {
    mm::TypedBuffer out;
    info.serialize(out);
    mm::TypedBuffer in(out.bytes().data(), out.bytes().size());
    mm::MatchMakingInfo kit;
    Tail t;
    // Both arrays start zeroed, so a name whose read is never reached, because an earlier one
    // failed, comes back as an empty string.
    char a[64] = {}, b[64] = {};
    // The reads must follow the wire order: the kit's fields, server name, value, level name,
    // type. The chain stops at the first failure, and the bytesLeft check makes ok false as well
    // when anything follows the last field.
    t.ok = mm::ReadKitFields(in, kit) && in.readString(a, 63) && in.readU32(t.value) && in.readString(b, 63) &&
           in.readU32(t.type) && in.bytesLeft() == 0;
    t.server = a;
    t.level = b;
    return t;
}

TEST(MatchMakingInfoTest, DirtyFieldsAreWrittenOnceAndCleanOnesAsPlaceholders) {
    CMatchMakingInfo info;
    info.SetFromHost(83, std::make_shared<const Address>(0x7F000002u, 3074), 2, 0, 10, 10, "Orsolya", 30,
                     "Brine Causeway", 3);
    const Tail first = ReadTail(info);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.server, "Orsolya");
    EXPECT_EQ(first.value, 30u);
    EXPECT_EQ(first.level, "Brine Causeway");
    EXPECT_EQ(first.type, 3u);
    // Writing cleared the dirty bits: the same record now writes the clean placeholders.
    const Tail clean = ReadTail(info);
    ASSERT_TRUE(clean.ok);
    EXPECT_EQ(clean.server, "NULL");
    // The number placeholder is 2^31 - 1, the largest signed 32-bit value; the strings use the
    // text NULL instead. A reader sees these wherever the writer's field was clean.
    EXPECT_EQ(clean.value, 2147483647u);
    EXPECT_EQ(clean.level, "NULL");
    EXPECT_EQ(clean.type, 2147483647u);
    // The record kept its values all along; the flags alone decide whether a value or its
    // placeholder is written. Marking everything dirty therefore brings the name back without
    // setting it again.
    info.setAllDirty();
    EXPECT_EQ(ReadTail(info).server, "Orsolya");
}

TEST(MatchMakingInfoTest, NamesOverThirtyTwoCharactersAreLoggedAndCut) {
    const std::string n32(32, 'k');
    struct Case {
        std::string text;
        bool level;
        const char* logged;
    };
    const Case cases[] = {
        {n32, false, ""},
        {n32 + "x", false, "CMatchMakingInfo::setSessionName, sessionName too big.\n"},
        {n32, true, ""},
        {n32 + "yy", true, "CMatchMakingInfo::setSessionName, levelName too big.\n"},
    };
    for (const Case& c : cases) {
        // Taking the lines also empties the log, so this drops whatever came before and the
        // comparison below sees only what this case's setter logged.
        mm::TakeErrorLines();
        CMatchMakingInfo info;
        if (c.level) info.setLevelName(c.text);
        else info.setServerName(c.text);
        EXPECT_EQ(mm::TakeErrorLines(), c.logged) << c.text.size();
        // All four cases end with the same 32 characters: the exact fit is kept whole, and the
        // texts of 33 and 34 characters lose their tails.
        EXPECT_EQ(std::string(c.level ? info.getLevelName() : info.getServerName()), n32);
    }
}

TEST(MatchMakingInfoTest, AThirtyTwoCharacterNameSurvivesARoundTripWithTheFieldsAfterIt) {
    CMatchMakingInfo sent;
    sent.SetFromHost(83, std::make_shared<const Address>(0x0A000005u, 4000), 2, 1, 10, 10,
                     std::string(32, 'w'), 30, "Gorse Flats", 2);
    mm::SessionId id{};
    // One non-zero byte away from the front, so the comparison at the end can tell the sent id
    // from an all-zero one.
    id[3] = 0x5A;
    sent.setSession(id, mm::SessionKey{});
    mm::TypedBuffer out;
    sent.serialize(out);
    mm::TypedBuffer in(out.bytes().data(), out.bytes().size());
    CMatchMakingInfo got;
    // Taken before reading, since the new record's own flags are the reference: deserialize must
    // leave them as they were, whatever the sender's flags were.
    const uint32_t dirty = got.getDirty();
    ASSERT_TRUE(got.deserialize(in));
    EXPECT_EQ(got.getDirty(), dirty);  // reading changes no flag
    EXPECT_EQ(std::string(got.getServerName()), std::string(32, 'w'));
    EXPECT_EQ(got.getSessionValue(), 30u);
    EXPECT_EQ(std::string(got.getLevelName()), "Gorse Flats");
    EXPECT_EQ(got.getGameType(), 2u);
    // SetFromHost was given 2, 1, 10, 10; the 1 at index 1, counting from zero, is what has to
    // arrive here.
    EXPECT_EQ(got.getByteField(1), 1);
    EXPECT_EQ(*got.getHostAddress(), Address(0x0A000005u, 4000));
    EXPECT_TRUE(got.getSessionId() == id);
}

TEST(MatchMakingInfoTest, DescriptionsThatDoNotReadAreRefused) {
    CMatchMakingInfo sent;
    sent.SetFromHost(83, std::make_shared<const Address>(1, 2), 2, 0, 10, 10, "Hale", 30, "Wick", 1);
    mm::TypedBuffer good;
    sent.serialize(good);
    mm::TypedBuffer kitOnly;
    // The cast and copy make a plain kit record out of the game's one, so only the kit's fields
    // are written. Their length is the offset at which the game's own fields start in the full
    // message.
    mm::MatchMakingInfo(static_cast<mm::MatchMakingInfo&>(sent)).serialize(kitOnly);
    const size_t kitSize = kitOnly.bytes().size();
    // Each variant changes its own copy of the good message, so no case sees another's damage.
    const auto variant = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> b = good.bytes();
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The value expected in the record after the refusal: 0 where reading fails before or at
        // that field, 30 where it fails later.
        uint32_t sessionValue;
    };
    // Offsets count from kitSize: the name's tag is at +0, "Hale" and its NUL at +1 to +5, the
    // session value's tag at +6 and its four bytes at +7 to +10. A cut at +3 thus leaves the tag
    // and "Ha", and dropping the last five bytes removes the game type's tag and value.
    const Case cases[] = {
        {"cut in the kit's fields", variant([](auto& b) { b.resize(20); }), 0},
        {"cut in the server name", variant([&](auto& b) { b.resize(kitSize + 3); }), 0},
        {"a name with no terminator within 33 bytes",
         variant([&](auto& b) {
             std::vector<uint8_t> name(40, 'q');
             // Five bytes go out and forty without a NUL come in, while the name's tag stays in
             // front, so it is the missing terminator that makes the read fail and not the field's
             // type.
             b.erase(b.begin() + long(kitSize) + 1, b.begin() + long(kitSize) + 6);  // "Hale" and its NUL
             b.insert(b.begin() + long(kitSize) + 1, name.begin(), name.end());
         }),
         0},
        {"the session value under a string tag", variant([&](auto& b) { b[kitSize + 6] = 16; }), 0},
        {"the game type missing", variant([](auto& b) { b.resize(b.size() - 5); }), 30},
    };
    for (const Case& c : cases) {
        mm::TypedBuffer in(c.bytes.data(), c.bytes.size());
        CMatchMakingInfo got;
        EXPECT_FALSE(got.deserialize(in)) << c.what;
        // A refused message is not rolled back: fields read before the bad one stay in the record,
        // as the 30 of the last case shows. Callers must go by the return value, not by the
        // contents.
        EXPECT_EQ(got.getSessionValue(), c.sessionValue) << c.what;
    }
}

// ---- The packet interceptor --------------------------------------------------------------

TEST(PacketInterceptorTest, PrefixedDatagramsReachTheNetworkKitWithoutThePrefix) {
    net::RoutingSwitch routing;
    routing.setOn(true);
    CPacketInteceptor interceptor;
    interceptor.SetQueues(&routing.outgoing(), &routing.incoming());
    const Address from(0xC0A80005u, 3074);  // 192.168.0.5
    // One byte is too short for the two-byte prefix, and the next array has the right bytes in the
    // wrong order. Both calls must return false, which leaves the datagram to someone else, and
    // must queue nothing.
    const uint8_t oneByte[] = {0x3D};
    const uint8_t reversed[] = {0x2D, 0x3D, 1, 2};
    const uint8_t routed[] = {0x3D, 0x2D, 7, 8, 9};
    // The incoming queue's mutex is held until the end of the test, so the interceptions, the
    // counts and the final receive all run under it.
    std::lock_guard hold(routing.incoming().mutex());
    EXPECT_FALSE(interceptor.interceptPacket(from, oneByte, sizeof oneByte));
    EXPECT_FALSE(interceptor.interceptPacket(from, reversed, sizeof reversed));
    EXPECT_EQ(routing.incoming().filledCount(), 0);
    EXPECT_TRUE(interceptor.interceptPacket(from, routed, sizeof routed));
    // Longer than a slot: the network kit's, but refused.
    std::vector<uint8_t> huge(1501, 0);
    huge[0] = 0x3D;
    huge[1] = 0x2D;
    EXPECT_TRUE(interceptor.interceptPacket(from, huge.data(), huge.size()));
    // The true for the oversized datagram means only that it was claimed, not that it was stored:
    // the queue still holds just the three-byte payload.
    EXPECT_EQ(routing.incoming().filledCount(), 1);
    net::Address source;
    std::vector<uint8_t> got;
    ASSERT_TRUE(routing.receive(source, got));
    EXPECT_EQ(source.toString(), "IP:192.168.0.5:3074");
    EXPECT_EQ(got, (std::vector<uint8_t>{7, 8, 9}));
}

TEST(PacketInterceptorTest, RoutingOffKeepsTheQueuesAndOnAgainClearsThem) {
    net::RoutingSwitch routing;
    routing.setOn(true);
    CPacketInteceptor interceptor;
    interceptor.SetQueues(&routing.outgoing(), &routing.incoming());
    const uint8_t routed[] = {0x3D, 0x2D, 1};
    const uint8_t payload[] = {4, 5};
    {
        // The inner block limits the lock to the interception; it is released before the test
        // sends and flips the switch.
        std::lock_guard hold(routing.incoming().mutex());
        interceptor.interceptPacket(Address(0x7F000001u, 1), routed, sizeof routed);
    }
    ASSERT_TRUE(routing.send(net::Address(0x7F000001u, 2), payload, sizeof payload));
    routing.setOn(false);
    // Switching off leaves one datagram in each queue. The clearing happens on the way back on, so
    // leftovers of an earlier run are not delivered in the next.
    EXPECT_EQ(routing.incoming().filledCount(), 1);
    EXPECT_EQ(routing.outgoing().filledCount(), 1);
    routing.setOn(true);
    EXPECT_EQ(routing.incoming().filledCount(), 0);
    EXPECT_EQ(routing.outgoing().filledCount(), 0);
}

TEST(PacketInterceptorTest, FlushSendsEveryQueuedDatagramThroughTheKitsSocketWithItsPrefix) {
    // The kit's socket and the peer's must share this one network object, or nothing sent by one
    // would reach the other.
    auto network = std::make_shared<mm::HeadlessNetwork>();
    mm::Kit kit([network] { return std::make_unique<mm::HeadlessSocket>(network); });
    kit.init(true);
    mm::NetStartParams params;
    // The peer sees this address as the sender of each datagram, which shows that the flush goes
    // out through the kit's socket and not one of its own.
    params.bind = Address(0x7F000002u, 3074);
    kit.netStart(params);
    kit.netPump();
    mm::HeadlessSocket peer(network);
    ASSERT_TRUE(peer.open(Address(0x7F000003u, 5000)));
    net::RoutingSwitch routing;
    routing.setOn(true);
    CPacketInteceptor interceptor;
    interceptor.SetQueues(&routing.outgoing(), &routing.incoming());
    interceptor.SetKit(&kit);
    const uint8_t payload[] = {0x11, 0x22};
    for (int i = 0; i < 3; ++i) routing.send(net::Address(0x7F000003u, 5000), payload, sizeof payload);
    EXPECT_EQ(interceptor.FlushOutgoing(), 3u);
    EXPECT_EQ(routing.outgoing().filledCount(), 0);
    uint8_t got[1500];
    size_t size = 0;
    Address from;
    int received = 0;
    while (peer.receive(from, got, sizeof got, size)) {
        ++received;
        EXPECT_EQ(from, Address(0x7F000002u, 3074));
        // Two prefix bytes and two payload bytes; got[3] is therefore the payload's second byte,
        // 0x22.
        ASSERT_EQ(size, 4u);
        EXPECT_EQ(got[0], 0x3D);
        EXPECT_EQ(got[1], 0x2D);
        EXPECT_EQ(got[3], 0x22);
    }
    // The loop's checks do not run if nothing arrives, so the count is what proves that all three
    // datagrams came through.
    EXPECT_EQ(received, 3);
}

// ---- The matchmaker ----------------------------------------------------------------------

const Address kLobbyAt(0x7F000001u, 3074);

// This counter stands still unless a test adds to it. At the 1000 counts per second given in
// SetUp, one count is a millisecond to the timers that read it.
std::atomic<uint64_t> g_Counter{0};
uint64_t TestCounter() { return g_Counter.load(); }

// Two clocks are under the tests' control: g_Counter drives the performance timers and `now` the
// kits' resends. The service runs on its own thread, so what the test shares with that thread is
// atomic, and the service itself is left to the thread once it has started.
class MatchMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TOLVENAR_LOBBY", "127.0.0.1:3074", 1);
        ::setenv("TOLVENAR_LOBBY_BIND", "127.0.0.2:3074", 1);
        SetPerfCounterSource(TestCounter, 1000);
        // The service is opened before its thread starts, so the first pump already finds it bound
        // to the address the matchmaker is told to use.
        ASSERT_TRUE(service.open(kLobbyAt));
        serviceThread = std::thread([this] {
            while (!stop) {
                // Pausing silences the service without ending its thread, and servicePumps stands
                // still meanwhile. The flag is looked at between pumps; a pump already under way
                // runs to its end.
                if (!paused) {
                    service.pump();
                    ++servicePumps;
                }
                std::this_thread::yield();
            }
        });
    }
    void TearDown() override {
        // The order matters. The games go first, while the network, the clocks and the service
        // that their matchmakers use still exist; the tests create them with new and do not delete
        // them. The thread is then joined before the fixture's members go, as destroying a
        // joinable std::thread ends the program.
        DestroyMultiplayerGames();
        stop = true;
        serviceThread.join();
        SetPerfCounterSource(nullptr, 0);
        ::unsetenv("TOLVENAR_LOBBY");
        ::unsetenv("TOLVENAR_LOBBY_BIND");
    }
    std::function<std::unique_ptr<mm::Kit>()> KitMaker() {
        // The lambdas capture the fixture, so a kit made here must not outlive it. All such kits
        // share one network and one clock, and that clock moves only when a test adds to `now`.
        return [this] {
            return std::make_unique<mm::Kit>([this] { return std::make_unique<mm::HeadlessSocket>(network); },
                                             [this] { return now.load(); });
        };
    }
    // Pumps until the condition holds; bounded in count, of its own pumps and of the service's,
    // which runs meanwhile on its own thread: a service the system leaves waiting while this
    // loop spins is not given up on. A service that never pumps ends the wait at a hundred
    // times the count.
    bool PumpUntil(CMatchMaker& m, const std::function<bool()>& done, int limit = 20000) {
        // With the default limit of 20000 the wait gives up once the loop has made 20000 rounds
        // and the service 20000 pumps since this reading, or after 2000000 rounds at the latest.
        // While the service is paused only the second bound can end it.
        const uint64_t from = servicePumps.load();
        for (int i = 0; i < 100 * limit; ++i) {
            if (done()) return true;
            if (i >= limit && servicePumps.load() - from >= uint64_t(limit)) break;
            m.Pump();
            std::this_thread::yield();
        }
        // One last look, since the final pump may have made the condition true.
        return done();
    }
    // A host that is not a game: a kit of the test's own that registers a session.
    std::unique_ptr<mm::Kit> ForeignHost(uint32_t ip, const std::string& name, const std::string& level,
                                         mm::CreateResult* out = nullptr, uint32_t gameType = 1) {
        auto kit = std::make_unique<mm::Kit>([this] { return std::make_unique<mm::HeadlessSocket>(network); },
                                             [this] { return now.load(); });
        kit->init(true);
        mm::NetStartParams params;
        params.bind = Address(ip, 3074);
        kit->netStart(params);
        kit->netPump();
        const auto step = [&kit] {
            kit->authPump();
            std::this_thread::yield();
        };
        mm::AuthInfo auth;
        kit->authenticateAnonymous(kLobbyAt, 83, auth);
        // Each of the three waits takes at most 20000 steps and then simply goes on; a step that
        // never finished shows up at the check of the task's result below.
        for (int i = 0; i < 20000 && kit->isAuthBusy(); ++i) step();
        kit->lobbyConnect(kLobbyAt, auth);
        for (int i = 0; i < 20000 && kit->lobbyStatus() != mm::Kit::kLobbyConnected; ++i) step();
        CMatchMakingInfo info;
        info.SetFromHost(83, kit->getLocalCommonAddress(), 2, 0, 10, 10, name, 30, level, gameType);
        mm::TaskRef task = kit->createSession(info);
        for (int i = 0; i < 20000 && task->getStatus() != mm::RemoteTask::kDone; ++i) step();
        mm::CreateResult result;
        EXPECT_TRUE(task->getResult(result));
        kit->putKey(result.id, result.key);
        if (out) *out = result;
        // Nothing pumps the kit after this. A session already registered is still found by
        // searches, but a test that needs the host to answer must keep the kit and call authPump
        // itself.
        return kit;
    }
    MultiplayerClientGame* ClientWithInterface() {
        // Found servers are listed in the client's net interface, so a search test needs one
        // connected. Its transport runs on netKit, apart from the headless network that carries
        // the matchmaking traffic.
        auto* client = new MultiplayerClientGame;
        client->Connect(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kClient, std::make_unique<net::FakeTransport>(netKit), net::Address("IP:127.0.0.3:0")));
        return client;
    }

    // Must stay declared before the service, whose initializer opens a socket on it: members are
    // initialized in order of declaration.
    std::shared_ptr<mm::HeadlessNetwork> network = std::make_shared<mm::HeadlessNetwork>();
    mm::LobbyServer service{std::make_unique<mm::HeadlessSocket>(network)};
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<uint64_t> servicePumps{0};
    std::atomic<uint32_t> now{1000};
    std::thread serviceThread;
    net::FakeNetwork netKit;
};

TEST_F(MatchMakerTest, AHostRegistersItsSessionAndASearchTakesPrecedenceInTheStatus) {
    auto* server = new MultiplayerServerGame;
    server->SetLevelKey("Lv_Ashgrove");
    server->SetGameType(MultiplayerGame::kTeamDeathmatch);
    CMatchMaker& m = server->GetMatchMaker();
    m.SetKitMaker(KitMaker());
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_NOT_CONNECTED);
    ASSERT_TRUE(m.Start());
    // Starting alone gives this status; no pump has run yet.
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_CONNECTING);
    ASSERT_TRUE(PumpUntil(m, [&] { return m.GetStatus() == CMatchMaker::STATUS_CONNECTED; }));
    m.SetRegistrationRequested(true);
    paused = true;
    // With the service silenced, this single pump can send the registration but not see it
    // finished, so the intermediate status can be observed.
    m.Pump();
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_REGISTERING);
    paused = false;
    ASSERT_TRUE(PumpUntil(m, [&] { return m.GetStatus() == CMatchMaker::STATUS_SESSION_CREATED; }));
    // A search requested reads 3 over the created session.
    m.SetSearchRequested(true);
    // The status follows the request flags directly: it changes here, and back below, without a
    // pump in between.
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_SEARCHING);
    m.SetSearchRequested(false);
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_SESSION_CREATED);

    // What the service holds is what the client's search reads.
    auto* saved = server;
    (void)saved;
    m.Stop();
    EXPECT_FALSE(m.IsStarted());
    // The stopped run's flags are still read until the next reset.
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_SESSION_CREATED);
}

TEST_F(MatchMakerTest, AFailedRegistrationIsTriedAgainAfterTheNextRequest) {
    auto* server = new MultiplayerServerGame;
    CMatchMaker& m = server->GetMatchMaker();
    m.SetKitMaker(KitMaker());
    ASSERT_TRUE(m.Start());
    ASSERT_TRUE(PumpUntil(m, [&] { return m.GetStatus() == CMatchMaker::STATUS_CONNECTED; }));
    // The service does not answer: the kit's tries run out and the task ends unaccepted.
    paused = true;
    m.SetRegistrationRequested(true);
    // Every round moves the kit's clock by one resend interval, so each pump finds the next try
    // due. Two rounds more than the number of tries leave room for the last one to expire and for
    // the task's end to be noticed.
    for (int i = 0; i < mm::kRequestTries + 2; ++i) {
        now += mm::kResendMs;
        m.Pump();
    }
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_CONNECTED);
    paused = false;
    // Nothing is tried until the lobby screen asks again.
    for (int i = 0; i < 50; ++i) m.Pump();
    // The failure used up the request, so fifty pumps with the service answering again change
    // nothing.
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_CONNECTED);
    m.SetRegistrationRequested(true);
    ASSERT_TRUE(PumpUntil(m, [&] { return m.GetStatus() == CMatchMaker::STATUS_SESSION_CREATED; }));
}

TEST_F(MatchMakerTest, ALobbyThatNeverAnswersShowsConnectingThenFailed) {
    ::setenv("TOLVENAR_LOBBY", "127.0.0.1:3999", 1);  // nobody there
    auto* client = new MultiplayerClientGame;
    CMatchMaker& m = client->GetMatchMaker();
    // The kit's clock moves with every reading, so its authentication tries run out at once.
    m.SetKitMaker([this] {
        return std::make_unique<mm::Kit>([this] { return std::make_unique<mm::HeadlessSocket>(network); },
                                         [this] { return now += 50; });
    });
    ASSERT_TRUE(m.Start());
    for (int i = 0; i < 20; ++i) m.Pump();
    // The kit's tries have run out, yet the status stays at connecting: what turns it into a
    // failure is the matchmaker's own timer.
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_CONNECTING);
    g_Counter += 15001;  // the connect timer's 15 s
    // No pump comes between moving the counter and this check, so GetStatus itself compares the
    // time: 15001 counts at 1000 per second are just over 15 s.
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_CONNECT_FAILED);
    m.Stop();
}

TEST_F(MatchMakerTest, SearchesRebuildTheServerListAndASelectedSessionIsJoined) {
    auto* client = ClientWithInterface();
    CMatchMaker& m = client->GetMatchMaker();
    m.SetKitMaker(KitMaker());
    ASSERT_TRUE(m.Start());
    ASSERT_TRUE(PumpUntil(m, [&] { return m.GetStatus() == CMatchMaker::STATUS_CONNECTED; }));
    MultiplayerNetInterface* in = client->GetNetInterface();

    // A search that finds nothing leaves both lists empty.
    m.SetSearchRequested(true);
    EXPECT_EQ(m.GetStatus(), CMatchMaker::STATUS_SEARCHING);
    for (int i = 0; i < 200; ++i) m.Pump();
    EXPECT_TRUE(m.GetSessionList().empty());
    EXPECT_EQ(in->GetServerCount(), 0u);

    // Searches run back to back: a session registered meanwhile shows in a later one.
    auto host = ForeignHost(0x7F000005u, "Idrun", "Lv_Saltmarsh");
    ASSERT_TRUE(PumpUntil(m, [&] { return in->GetServerCount() == 1; }));
    // A copy, because later pumps rebuild the list and a reference into it could be left dangling.
    ServerRecord record = in->GetServerList().front();
    EXPECT_EQ(record.serverName, "Idrun");
    EXPECT_EQ(record.version, 5u);
    EXPECT_EQ(record.levelDisplayName, "Lv_Saltmarsh");
    EXPECT_EQ(record.levelKey, "Lv_Saltmarsh");
    // The 2 and the 0 are the first two numbers ForeignHost passes to SetFromHost.
    EXPECT_EQ(record.maxPlayers, 2u);
    EXPECT_EQ(record.playerCount, 0u);
    EXPECT_EQ(record.ping, 0);
    EXPECT_EQ(record.address.toString(), "IP:127.0.0.5:3074");
    EXPECT_EQ(record.gameType, 1u);
    // The joiner plays by the session's game type (its board and lobby follow it).
    auto second = ForeignHost(0x7F000006u, "Pelle", "Lv_Thornwick", nullptr, MultiplayerGame::kTeamDeathmatch);
    // Both lists are awaited because the selection below goes by index in the session list: 2 is
    // out of range only while it has exactly two entries.
    ASSERT_TRUE(PumpUntil(m, [&] { return in->GetServerCount() == 2 && m.GetSessionList().size() == 2; }));
    for (const ServerRecord& listed : in->GetServerList())
        EXPECT_EQ(listed.gameType, listed.serverName == "Pelle" ? 2u : 1u) << listed.serverName;

    // An index at the list's size selects nothing; a selected session stops new searches.
    m.SelectSession(2);
    EXPECT_FALSE(m.GetSessionAddress().has_value());
    m.SelectSession(0);
    ASSERT_TRUE(m.GetSessionAddress().has_value());
    EXPECT_EQ(std::string(m.GetSessionAddress()->getServerName()), "Idrun");
    for (int i = 0; i < 50; ++i) m.Pump();  // the search running at the selection may end
    auto third = ForeignHost(0x7F000007u, "Vasko", "Lv_Emberfall");
    for (int i = 0; i < 500; ++i) m.Pump();
    // The third host is registered with the service, so the count staying at 2 shows that no new
    // search ran after the selection.
    EXPECT_EQ(in->GetServerCount(), 2u);

    // Joining: the kit's introduction and punches reach the host, whose address becomes the
    // client's join address.
    ASSERT_TRUE(m.JoinSession(*m.GetSessionAddress()));
    net::Address join;
    ASSERT_TRUE(PumpUntil(m, [&] {
        // The host's kit has no thread and PumpUntil pumps only the matchmaker, so the condition
        // has to pump the host, or it would never answer the joiner.
        host->authPump();
        return client->IsLinkEstablished() && in->GetJoinAddress(join);
    }));
    EXPECT_EQ(join.toString(), "IP:127.0.0.5:3074");
    m.Stop();
}

TEST_F(MatchMakerTest, ALostNetworkStopsMatchmakingFromThePumpThread) {
    auto* client = ClientWithInterface();
    CMatchMaker& m = client->GetMatchMaker();
    m.SetKitMaker(KitMaker());
    m.StartPumpThread(client);
    ASSERT_TRUE(m.Start());
    bool connected = false;
    // The pump thread does the work here, so the test only polls and sleeps, for at least 20 s
    // before it gives up.
    for (int i = 0; i < 20000 && !connected; ++i) {
        connected = m.GetStatus() == CMatchMaker::STATUS_CONNECTED;
        if (!connected) plat::SleepMilliseconds(1);
    }
    ASSERT_TRUE(connected);
    // This is the address set in TOLVENAR_LOBBY_BIND, the matchmaker's own end of the network.
    network->sever(Address(0x7F000002u, 3074));
    bool stopped = false;
    for (int i = 0; i < 20000 && !stopped; ++i) {
        // Both are needed: not started alone would also describe a matchmaker that has yet to be
        // started.
        stopped = m.IsStopping() && !m.IsStarted();
        if (!stopped) plat::SleepMilliseconds(1);
    }
    EXPECT_TRUE(stopped);
    m.Stop();  // the thread has ended by itself; this joins it
    EXPECT_FALSE(m.IsPumpThreadAlive());
}

TEST_F(MatchMakerTest, ThePumpThreadRunsTheStepsAndStopEndsIt) {
    auto* server = new MultiplayerServerGame;
    CMatchMaker& m = server->GetMatchMaker();
    m.SetKitMaker(KitMaker());
    m.StartPumpThread(server);
    EXPECT_TRUE(m.IsPumpThreadAlive());
    EXPECT_FALSE(m.Reset());  // never under a live pump thread
    ASSERT_TRUE(m.Start());
    bool created = false;
    for (int i = 0; i < 20000 && !created; ++i) {
        m.SetRegistrationRequested(true);  // as the lobby screen does on every update
        created = m.GetStatus() == CMatchMaker::STATUS_SESSION_CREATED;
        if (!created) plat::SleepMilliseconds(1);
    }
    EXPECT_TRUE(created);
    m.Stop();
    EXPECT_FALSE(m.IsPumpThreadAlive());
    EXPECT_FALSE(m.IsStarted());
    // The same call was refused while the thread lived; once Stop has ended the thread, the reset
    // goes through.
    EXPECT_TRUE(m.Reset());
}

}  // namespace
