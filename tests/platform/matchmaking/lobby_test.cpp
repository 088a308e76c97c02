// The matchmaking kit and the lobby service on the headless datagram network, with a clock of
// the test's own: a host registers, a client finds and joins it; the service's rules on what it
// takes; leases; and the kit's refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/matchmaking/LobbyServer.h"
#include "platform/matchmaking/MatchKit.h"

namespace {

using namespace mm;

// Runs the lobby service and one or more kits against each other over one shared HeadlessNetwork,
// where traffic moves when a test pumps it. World owns the clock, the network and the service, and
// hands out kits bound to addresses of their own. A kit authenticates and connects to the lobby
// before it creates, finds or joins sessions, and the helpers step both sides until an answer
// arrives or ten rounds are over. Time stands still unless a test moves the clock, so leases and
// resends can be checked to the millisecond.
const Address kServiceAt(0x7F000001u, 3074);

struct Clock {
    uint32_t now = 1000;
};

struct Listener : ConnectionListener {
    std::vector<Address> peers;
    void onConnection(const ConnectionRef& c) override { peers.push_back(c->getAddress()); }
};

class World {
public:
    // The lambda keeps the World's address in order to read the clock, so a World must stay where
    // it was built.
    World() : service(std::make_unique<HeadlessSocket>(network), [this] { return clock.now; }) {
        EXPECT_TRUE(service.open(kServiceAt));
    }
    std::unique_ptr<Kit> MakeKit(uint32_t ip) {
        // A kit gets a function that makes sockets, where the service got a finished one. Both
        // functions refer back to the World, so a kit must not outlive it; the tests declare the
        // World first.
        auto kit = std::make_unique<Kit>([this] { return std::make_unique<HeadlessSocket>(network); },
                                         [this] { return clock.now; });
        kit->init(true);
        NetStartParams params;
        // The port is the same for each kit, so kits in one World need different ip values to be
        // told apart.
        params.bind = Address(ip, 3074);
        kit->netStart(params);
        kit->netPump();
        return kit;
    }
    // Authenticates and connects the kit to the lobby; false when it does not get there.
    bool Connect(Kit& kit, AuthInfo& auth) {
        // The call starts the exchange, and auth is filled in through the reference while the loop
        // below steps. The limit of ten rounds keeps a missing answer from hanging the test.
        kit.authenticateAnonymous(kServiceAt, 83, auth);
        for (int i = 0; i < 10 && kit.isAuthBusy(); ++i) Step(kit);
        if (!auth.valid) return false;
        kit.lobbyConnect(kServiceAt, auth);
        for (int i = 0; i < 10 && kit.lobbyStatus() != Kit::kLobbyConnected; ++i) Step(kit);
        return kit.lobbyStatus() == Kit::kLobbyConnected;
    }
    // The order decides how long an answer takes: what a kit sends at the end of one step is read
    // by the service at the start of the next, and the kit can read the answer later in that same
    // step. One step is therefore not enough for a request and its answer.
    void Step(Kit& kit) {
        service.pump();
        kit.receiveAndDispatchAll();
        kit.sendAll();
    }
    // The service is pumped before each kit's turn, so two kits and 6 rounds make 12 pumps of the
    // service.
    void Steps(std::initializer_list<Kit*> kits, int n) {
        for (int i = 0; i < n; ++i)
            for (Kit* k : kits) Step(*k);
    }
    Clock clock;
    // Must stay declared before service. Members are built in this order, and the service's socket
    // is made from the network.
    std::shared_ptr<HeadlessNetwork> network = std::make_shared<HeadlessNetwork>();
    LobbyServer service;
};

class Description : public MatchMakingInfo {
public:
    // The base part is written first and the name after it; deserialize has to read them in the
    // same order.
    void serialize(TypedBuffer& out) override {
        MatchMakingInfo::serialize(out);
        out.writeString(name);
    }
    bool deserialize(TypedBuffer& in) override {
        // Room for 32 characters and a terminator. The name is assigned after both reads have
        // succeeded, so a failed read leaves it as it was.
        char text[33] = {};
        if (!MatchMakingInfo::deserialize(in) || !in.readString(text, 32)) return false;
        name = text;
        return true;
    }
    std::string name;
};

// The address given here belongs to none of the kits. The join test relies on that to show that a
// search result carries the address the service saw. The four bytes come back through
// getByteField: index 0 gives 2 and index 3 gives 10.
Description Hosted(const std::string& name) {
    Description d;
    const uint8_t bytes[4] = {2, 0, 10, 10};
    d.setKitPart(83, std::make_shared<const Address>(0x0A000001u, 9), bytes);
    d.name = name;
    return d;
}

// May return a task that is still pending after ten steps, so callers check the status or the
// result. Just the one kit is stepped; traffic of other kits waits.
TaskRef Wait(World& w, Kit& kit, TaskRef task) {
    for (int i = 0; i < 10 && task->getStatus() == RemoteTask::kPending; ++i) w.Step(kit);
    return task;
}

std::vector<Description> Find(World& w, Kit& kit, uint32_t wanted, uint32_t page, bool* ok = nullptr) {
    TaskRef task = Wait(w, kit, kit.findSessionsByGameType(wanted, page));
    std::vector<Description> found(kMaxResults);
    MatchMakingInfo* slots[kMaxResults];
    // The results are read into these elements through pointers, so the vector must keep its size
    // until getResult is done. It is cut to the real count afterwards.
    for (size_t i = 0; i < kMaxResults; ++i) slots[i] = &found[i];
    size_t count = 0;
    // When the search has not finished or cannot be read, an empty list comes back, just as for a
    // search without matches; ok tells the two apart.
    const bool read = task->getStatus() == RemoteTask::kDone && task->getResult(slots, kMaxResults, count);
    if (ok) *ok = read;
    found.resize(count);
    return found;
}

TEST(LobbyTest, AHostRegistersAClientFindsItJoinsAndBothEndsConnect) {
    World w;
    auto host = w.MakeKit(0x7F000002u);
    auto client = w.MakeKit(0x7F000003u);
    AuthInfo hostAuth, clientAuth;
    ASSERT_TRUE(w.Connect(*host, hostAuth));
    ASSERT_TRUE(w.Connect(*client, clientAuth));
    EXPECT_EQ(*host->getLocalCommonAddress(), Address(0x7F000002u, 3074));

    Description mine = Hosted("Quarry Bend");
    TaskRef created = Wait(w, *host, host->createSession(mine));
    CreateResult result;
    ASSERT_EQ(created->getStatus(), RemoteTask::kDone);
    ASSERT_TRUE(created->getResult(result));
    // The host needs the key in its own map before a client's punch arrives, since a punch for a
    // session without a key is refused.
    host->putKey(result.id, result.key);
    EXPECT_EQ(w.service.sessionCount(), 1u);

    const std::vector<Description> found = Find(w, *client, 25, 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Quarry Bend");
    EXPECT_EQ(found[0].getNumber(), 83u);
    EXPECT_EQ(found[0].getByteField(0), 2);
    EXPECT_EQ(found[0].getByteField(3), 10);
    EXPECT_TRUE(found[0].getSessionId() == result.id);
    // The host's address as the service sees it, not as the host described it.
    EXPECT_EQ(*found[0].getHostAddress(), Address(0x7F000002u, 3074));

    Listener hostSide, clientSide;
    host->registerListener(&hostSide);
    client->registerListener(&clientSide);
    // The client learned the key from the search result. With the same key on both sides, each can
    // check the other's proof.
    client->putKey(found[0].getSessionId(), found[0].getSessionKey());
    client->registerHost(*found[0].getHostAddress(), found[0].getSessionId());
    ConnectionRef toHost = client->getConnection(*found[0].getHostAddress(), found[0].getSessionId());
    ASSERT_TRUE(client->connect(toHost));
    // Both kits have to be stepped, because the connection needs the service's introduction and
    // then traffic between the two.
    w.Steps({client.get(), host.get()}, 6);
    ASSERT_EQ(clientSide.peers.size(), 1u);
    ASSERT_EQ(hostSide.peers.size(), 1u);
    EXPECT_EQ(clientSide.peers[0], Address(0x7F000002u, 3074));
    EXPECT_EQ(hostSide.peers[0], Address(0x7F000003u, 3074));
    EXPECT_EQ(toHost->getState(), Connection::kConnected);

    // Deleting ends the session; the next search finds nothing.
    Wait(w, *host, host->deleteSession(result.id));
    EXPECT_EQ(w.service.sessionCount(), 0u);
    EXPECT_TRUE(Find(w, *client, 25, 1).empty());
}

TEST(LobbyTest, TheServiceCapsSessionsAndResultsAndIntroducesOnlyFoundSessions) {
    World w;
    auto host = w.MakeKit(0x7F000002u);
    auto other = w.MakeKit(0x7F000004u);
    auto client = w.MakeKit(0x7F000003u);
    AuthInfo a, b, c;
    ASSERT_TRUE(w.Connect(*host, a));
    ASSERT_TRUE(w.Connect(*other, b));
    ASSERT_TRUE(w.Connect(*client, c));
    // One address holds 20 sessions; the 21st is refused (done, nothing to read).
    for (int i = 0; i < 21; ++i) {
        // The number in the name shows the order in the search results further down.
        Description d = Hosted("Slate Hollow " + std::to_string(i));
        TaskRef t = Wait(w, *host, host->createSession(d));
        CreateResult r;
        EXPECT_EQ(t->getStatus(), RemoteTask::kDone) << i;
        EXPECT_EQ(t->getResult(r), i < 20) << i;
    }
    Description late = Hosted("Fennick Reach");
    CreateResult lateResult;
    ASSERT_TRUE(Wait(w, *other, other->createSession(late))->getResult(lateResult));
    // The limit counts per address, not for the whole service: 20 from the first host and 1 from
    // the other make 21.
    EXPECT_EQ(w.service.sessionCount(), 21u);

    // At most 20 a search, over several datagrams; the next page holds the rest.
    const std::vector<Description> first = Find(w, *client, 25, 1);
    ASSERT_EQ(first.size(), 20u);
    // Results come in the order of registration, 20 a page, so page 1 holds numbers 0 to 19 and
    // page 2 starts with the session of the other host.
    EXPECT_EQ(first[0].name, "Slate Hollow 0");
    EXPECT_EQ(first[19].name, "Slate Hollow 19");
    const std::vector<Description> second = Find(w, *client, 25, 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].name, "Fennick Reach");

    // Only a session of the client's last search is introduced: page 2 replaced page 1.
    Listener hostSide;
    host->registerListener(&hostSide);
    // The key is the right one, so the failure below comes from the missing introduction and not
    // from a wrong proof.
    client->putKey(first[0].getSessionId(), first[0].getSessionKey());
    ConnectionRef refused = client->getConnection(*first[0].getHostAddress(), first[0].getSessionId());
    ASSERT_TRUE(client->connect(refused));
    w.Steps({client.get(), host.get()}, 6);
    // The clock does not move during the six rounds, so the connection fails without any time
    // running out.
    EXPECT_EQ(refused->getState(), Connection::kFailed);
    EXPECT_TRUE(hostSide.peers.empty());
}

TEST(LobbyTest, ASessionEndsWhenItsHostStopsRenewingIt) {
    World w;
    auto host = w.MakeKit(0x7F000002u);
    AuthInfo a;
    ASSERT_TRUE(w.Connect(*host, a));
    Description d = Hosted("Marl Steps");
    ASSERT_EQ(Wait(w, *host, host->createSession(d))->getStatus(), RemoteTask::kDone);
    // The host's pump renews it every 2 s: 30 s later it is still there.
    for (int i = 0; i < 30; ++i) {
        // The time goes by in steps of one second with a pump after each. A single jump of 30
        // seconds would give the host no chance to renew in between.
        w.clock.now += 1000;
        w.Step(*host);
    }
    EXPECT_EQ(w.service.sessionCount(), 1u);
    // A host that stops pumping loses it once the lease runs out (its last renewal read first).
    w.service.pump();
    // The host is no longer stepped from here on. The lease holds up to kLeaseMs - 1 after the
    // last renewal was read and ends at exactly kLeaseMs.
    w.clock.now += kLeaseMs - 1;
    w.service.pump();
    EXPECT_EQ(w.service.sessionCount(), 1u);
    w.clock.now += 1;
    w.service.pump();
    EXPECT_EQ(w.service.sessionCount(), 0u);
}

// Requests the service must refuse, each changing no session.
TEST(LobbyTest, MalformedAndUnconnectedRequestsAreRefusedAndChangeNothing) {
    World w;
    auto host = w.MakeKit(0x7F000002u);
    AuthInfo a;
    ASSERT_TRUE(w.Connect(*host, a));
    Description d = Hosted("Tarrow Fold");
    ASSERT_EQ(Wait(w, *host, host->createSession(d))->getStatus(), RemoteTask::kDone);
    TypedBuffer good;
    d.serialize(good);
    // The length written and the bytes given are set apart from each other. One more or one less
    // than the real size breaks the length check; 10 and 10 agree, so there the cut description
    // itself must be refused. The min keeps the copy inside the good bytes.
    const auto create = [&](size_t claimed, size_t given) {
        Writer m(Kind::Create, 900);
        m.u16(uint16_t(claimed));
        m.raw(good.bytes().data(), std::min(given, good.bytes().size()));
        return m.bytes;
    };
    const Address hostAt(0x7F000002u, 3074);
    // The stranger sends a complete and correct request, so the address is the one thing left to
    // refuse.
    const Address stranger(0x7F000009u, 5000);
    struct Case {
        const char* what;
        Address from;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", hostAt, {}},
        {"not the mark", hostAt, {0x3D, 0x2D, 3, 0, 0, 0}},
        {"header cut", hostAt, {kLobbyMark, 3, 1}},
        {"length longer than the bytes", hostAt, create(good.bytes().size() + 1, good.bytes().size())},
        {"length shorter than the bytes", hostAt, create(good.bytes().size() - 1, good.bytes().size())},
        {"description cut", hostAt, create(10, 10)},
        {"from an address that never connected", stranger, create(good.bytes().size(), good.bytes().size())},
        {"unknown kind", hostAt, Writer(Kind(77), 901).bytes},
        {"renew with trailing bytes", hostAt, [] {
             Writer m(Kind::Renew, 902);
             m.raw(std::vector<uint8_t>(9).data(), 9);
             return m.bytes;
         }()},
    };
    for (const Case& c : cases) {
        // Read afresh for each case because the count keeps growing from case to case.
        const uint64_t refused = w.service.refusedCount();
        // Calling handle directly skips the socket, so a case can claim whatever sender it needs.
        w.service.handle(c.from, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(w.service.sessionCount(), 1u) << c.what;
        EXPECT_GT(w.service.refusedCount(), refused) << c.what;
    }
}

TEST(LobbyTest, TheKitRefusesStrayAnswersAndPunchesWithoutTheKey) {
    World w;
    auto kit = w.MakeKit(0x7F000002u);
    AuthInfo a;
    ASSERT_TRUE(w.Connect(*kit, a));
    Listener side;
    kit->registerListener(&side);
    SessionId id{};
    id[0] = 7;
    SessionKey key{};
    key[0] = 9;
    Writer punch(Kind::Punch, 0);
    punch.raw(id.data(), id.size());
    // The punch carries a proof worked out from the id and the key, not the key itself. The
    // receiver has to hold the same key to accept it.
    punch.u64(PunchProof(id, key));
    punch.u8(0);
    const Address peer(0x7F000005u, 4000);
    // Without the key in the map, and with a wrong proof, no connection is made.
    uint64_t refused = kit->refusedCount();
    kit->dispatch(peer, punch.bytes.data(), punch.bytes.size());
    EXPECT_GT(kit->refusedCount(), refused);
    SessionKey other = key;
    // One differing byte is enough for the proof to fail.
    other[1] = 1;
    kit->putKey(id, other);
    refused = kit->refusedCount();
    kit->dispatch(peer, punch.bytes.data(), punch.bytes.size());
    EXPECT_GT(kit->refusedCount(), refused);
    EXPECT_TRUE(side.peers.empty());
    // The right key replaces the wrong one under the same id. The punch bytes are the same in all
    // three attempts, so the key map alone decides the outcome.
    kit->putKey(id, key);
    kit->dispatch(peer, punch.bytes.data(), punch.bytes.size());
    ASSERT_EQ(side.peers.size(), 1u);
    // An answer to no waiting request, and one from an address that is not the lobby.
    const Writer stray(Kind::Connected, 4242);
    refused = kit->refusedCount();
    kit->dispatch(kServiceAt, stray.bytes.data(), stray.bytes.size());
    kit->dispatch(peer, stray.bytes.data(), stray.bytes.size());
    EXPECT_EQ(kit->refusedCount(), refused + 2);
}

TEST(LobbyTest, AuthenticationWithNoServiceEndsAfterItsTries) {
    World w;
    auto kit = w.MakeKit(0x7F000002u);
    AuthInfo a;
    // Nothing is bound to this port, so no answer can come.
    kit->authenticateAnonymous(Address(0x7F000001u, 1), 83, a);
    int pumps = 0;
    for (; pumps < 100 && kit->isAuthBusy(); ++pumps) {
        // Each turn moves the clock by a full resend interval, so that the next try is due at each
        // pump. The limit of 100 merely stops the loop should the kit not give up.
        w.clock.now += kResendMs;
        kit->authPump();
    }
    EXPECT_FALSE(kit->isAuthBusy());
    EXPECT_FALSE(a.valid);
    // The one pump beyond kAuthTries leaves room for noticing that the last try went unanswered.
    EXPECT_LE(pumps, kAuthTries + 1);
}

}  // namespace
