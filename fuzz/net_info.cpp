// Datagrams of the game's info packets (types 8 to 15, and any other byte) into a hosting
// server game with one connected player and into a client game that has picked a server. The
// input is records: a byte whose bit 0 picks the source (the known peer or a stranger), then a
// 16-bit little-endian length, then the datagram.
//
// Promises: nothing crashes; the server list never holds two entries of one address; the host
// keeps slot 0 with flags 0x15; a stranger's packet changes no slot's ping, queues no raw
// message and lists nothing unless it is a well-formed record; the queue never holds more than
// its 200 slots.
#include <cstring>
#include <set>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetClass.h"

namespace {

class FuzzLink : public net::NetConnection {
    NET_DECLARE_CLASS(FuzzLink)
};
NET_IMPLEMENT_NETCONNECTION(FuzzLink);

const net::Address kServer("IP:127.0.0.2:3307");
const net::Address kClient("IP:127.0.0.3:3307");
const net::Address kStranger("IP:127.0.0.9:3307");

struct Datagram {
    bool known;
    std::vector<uint8_t> bytes;
};

std::vector<Datagram> Decode(const uint8_t* data, size_t size) {
    std::vector<Datagram> out;
    size_t at = 0;
    while (at + 3 <= size && out.size() < 64) {
        Datagram d;
        d.known = (data[at] & 1) == 0;
        size_t n = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (n > size - at) n = size - at;
        d.bytes.assign(data + at, data + at + n);
        at += n;
        out.push_back(std::move(d));
    }
    return out;
}

void CheckList(const MultiplayerNetInterface& in) {
    std::set<net::Address> seen;
    for (const ServerRecord& r : in.GetServerList()) FUZZ_CHECK(seen.insert(r.address).second);
    FUZZ_CHECK(in.GetMessageQueue().GetFilledCount() <= MultiplayerNetInterface::kRawSlots);
}

void Inject(net::FakeTransport* transport, const net::Address& from, const std::vector<uint8_t>& bytes) {
    net::TransportEvent e;
    e.kind = net::TransportEvent::Kind::Connectionless;
    e.address = from;
    e.data = bytes;
    transport->inject(std::move(e));
}

void RunServer(const std::vector<Datagram>& input) {
    net::FakeNetwork network;
    auto serverTransport = network.makeTransport();
    net::FakeTransport* injectInto = serverTransport.get();
    auto* game = new MultiplayerServerGame;
    game->StartHosting(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kServer,
                                                                 std::move(serverTransport), kServer));
    MultiplayerNetInterface client(MultiplayerNetInterface::kClient, network.makeTransport(), kClient);
    client.RequestJoin(kServer);
    plat::Ref<FuzzLink> link(new FuzzLink);
    link->connect(&client, kServer);
    for (int i = 0; i < 50 && game->GetNetInterface()->getConnections().empty(); ++i) {
        client.Tick();
        game->Update();
        network.advance(10);
    }
    for (const auto& c : game->GetNetInterface()->getConnections()) game->BindLinkToSlot(c.Get(), "Fenn");
    for (const Datagram& d : input) {
        const int32_t before = game->FindPlayerSlot(2) ? game->FindPlayerSlot(2)->ping : -1;
        const size_t queued = game->GetNetInterface()->GetMessageQueue().GetFilledCount();
        Inject(injectInto, d.known ? kClient : kStranger, d.bytes);
        game->Update();
        client.Tick();
        network.advance(10);
        FUZZ_CHECK(game->GetPlayerSlot(0).flags == PlayerSlot::kHostFlags);
        if (!d.known) {
            FUZZ_CHECK((game->FindPlayerSlot(2) ? game->FindPlayerSlot(2)->ping : -1) == before);
            FUZZ_CHECK(game->GetNetInterface()->GetMessageQueue().GetFilledCount() == queued);
        }
        CheckList(*game->GetNetInterface());
    }
    link = nullptr;
    DestroyMultiplayerGames();
}

void RunClient(const std::vector<Datagram>& input) {
    net::FakeNetwork network;
    auto clientTransport = network.makeTransport();
    net::FakeTransport* injectInto = clientTransport.get();
    auto* game = new MultiplayerClientGame;
    game->Connect(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kClient,
                                                            std::move(clientTransport), kClient));
    game->GetNetInterface()->RequestJoin(kServer);
    for (const Datagram& d : input) {
        const size_t listed = game->GetNetInterface()->GetServerCount();
        const size_t queued = game->GetNetInterface()->GetMessageQueue().GetFilledCount();
        Inject(injectInto, d.known ? kServer : kStranger, d.bytes);
        game->Update();
        network.advance(10);
        if (!d.known) {
            FUZZ_CHECK(game->GetNetInterface()->GetMessageQueue().GetFilledCount() == queued);
            const bool record = d.bytes.size() == ServerRecord::kSize && d.bytes[0] == 12;
            if (!record) FUZZ_CHECK(game->GetNetInterface()->GetServerCount() == listed);
        }
        CheckList(*game->GetNetInterface());
    }
    DestroyMultiplayerGames();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Datagram> input = Decode(data, size);
    RunServer(input);
    RunClient(input);
    return 0;
}
