// Connect traffic from strangers: requests (and anything else) from a peer a server has not
// answered yet, and accepts, refusals and anything else to a client waiting for its accept. The
// first byte picks the end (even: the server, odd: the client); records of datagrams follow (see
// NetFuzzSession.h; the direction bit is ignored).
//
// Promises: nothing crashes; the server makes at most one connection of the stranger, only of a
// registered connection class, and only after reading a request; the client's connection is
// established exactly when its accept was read, and its end callback runs at most once.
#define NET_TEST_CLASSES_HERE
#include "fuzz/NetFuzzSession.h"

#include <algorithm>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    nettest::g_Script = nettest::Script();
    nettest::TestScope scope;
    nettest::g_Scope = &scope;
    net::FakeNetwork network;
    const auto records = netfuzz::Decode(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        auto transport = network.makeTransport();
        net::FakeTransport* raw = transport.get();
        net::NetInterface server(std::move(transport), netfuzz::kServerAddress);
        server.setAllowsConnections(true);
        constexpr net::PeerId kStranger = 77;
        net::TransportEvent up;
        up.kind = net::TransportEvent::Kind::Connected;
        up.peer = kStranger;
        up.address = netfuzz::kClientAddress;
        raw->inject(up);
        for (const netfuzz::Captured& r : records) {
            net::TransportEvent e;
            e.kind = net::TransportEvent::Kind::Message;
            e.peer = kStranger;
            e.address = netfuzz::kClientAddress;
            e.channel = r.channel;
            e.data = r.bytes;
            raw->inject(std::move(e));
            server.Tick();
            FUZZ_CHECK(server.getConnections().size() <= 1);
            for (const auto& c : server.getConnections()) {
                auto* t = dynamic_cast<nettest::TestConnection*>(c.Get());
                FUZZ_CHECK(t != nullptr);
                FUZZ_CHECK(!t->record.calls.empty() && t->record.calls[0].rfind("readRequest:", 0) == 0);
                FUZZ_CHECK(t->isEstablished());
            }
        }
    } else {
        auto serverEnd = network.makeTransport();  // a bare endpoint: the stranger
        serverEnd->open(netfuzz::kServerAddress);
        auto transport = network.makeTransport();
        net::FakeTransport* raw = transport.get();
        net::NetInterface client(std::move(transport), netfuzz::kClientAddress);
        plat::Ref<nettest::TestConnection> c(new nettest::TestConnection());
        c->connect(&client, netfuzz::kServerAddress);
        client.Tick();  // the request goes out
        for (const netfuzz::Captured& r : records) {
            net::TransportEvent e;
            e.kind = net::TransportEvent::Kind::Message;
            e.peer = netfuzz::kSessionPeer;
            e.address = netfuzz::kServerAddress;
            e.channel = r.channel;
            e.data = r.bytes;
            raw->inject(std::move(e));
            client.Tick();
            const auto& calls = c->record.calls;
            const bool established = std::find(calls.begin(), calls.end(), "established") != calls.end();
            const bool readAccept = std::any_of(calls.begin(), calls.end(),
                                                [](const std::string& s) { return s.rfind("readAccept:", 0) == 0; });
            FUZZ_CHECK(!established || readAccept);
            if (c->isEstablished()) FUZZ_CHECK(established);
            const auto ends = std::count_if(calls.begin(), calls.end(), [](const std::string& s) {
                return s.rfind("terminated:", 0) == 0 || s.rfind("connectTerminated:", 0) == 0;
            });
            FUZZ_CHECK(ends <= 1);
        }
    }
    nettest::g_Scope = nullptr;
    return 0;
}
