// A session of the network kit on its in-process fake, shared by the network fuzz targets and
// the seed writer: a server ghosting four test objects to one client, events both ways. The
// source that includes it defines NET_TEST_CLASSES_HERE first.
#pragma once

#include <memory>
#include <vector>

#include "platform/net/FakeTransport.h"
#include "platform/net/NetInterface.h"
#include "tests/platform/net/NetTestClasses.h"

namespace netfuzz {

inline const net::Address kServerAddress("IP:127.0.0.2:3307");
inline const net::Address kClientAddress("IP:127.0.0.3:3307");
// Both ends' first link on the fake: the one the session's connection rides.
inline constexpr net::PeerId kSessionPeer = 1;

struct Captured {
    bool toServer;
    uint8_t channel;
    std::vector<uint8_t> bytes;
};

struct Session {
    net::FakeNetwork network;
    nettest::TestScope scope;
    std::vector<std::unique_ptr<nettest::TestObject>> objects;
    net::FakeTransport* serverTransport = nullptr;
    net::FakeTransport* clientTransport = nullptr;
    std::unique_ptr<net::NetInterface> server, client;
    plat::Ref<nettest::TestConnection> clientSide, serverSide;
    std::vector<Captured> captured;

    ~Session() {
        // The interfaces go before the objects they ghost and the scope object.
        clientSide = nullptr;
        serverSide = nullptr;
        client.reset();
        server.reset();
        nettest::g_Scope = nullptr;
    }

    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            client->Tick();
            server->Tick();
            network.advance(10);
        }
    }

    bool Start(bool capture) {
        nettest::g_Script = nettest::Script();
        nettest::g_Scope = &scope;
        if (capture) {
            network.setTap([this](const net::Address&, const net::Address& to, uint8_t channel,
                                  const std::vector<uint8_t>& data) {
                if (channel != 0xFF) captured.push_back({to == kServerAddress, channel, data});
            });
        }
        auto st = network.makeTransport();
        auto ct = network.makeTransport();
        serverTransport = st.get();
        clientTransport = ct.get();
        server = std::make_unique<net::NetInterface>(std::move(st), kServerAddress);
        client = std::make_unique<net::NetInterface>(std::move(ct), kClientAddress);
        server->setAllowsConnections(true);
        for (uint32_t i = 0; i < 4; ++i) {
            objects.push_back(std::make_unique<nettest::TestObject>());
            objects.back()->id = i + 1;
            objects.back()->name = "post" + std::to_string(i + 1);
            scope.inScope.push_back(objects.back().get());
        }
        clientSide = plat::Ref<nettest::TestConnection>(new nettest::TestConnection());
        clientSide->connect(client.get(), kServerAddress);
        for (int i = 0; i < 20 && !clientSide->isEstablished(); ++i) Tick(1);
        if (!clientSide->isEstablished() || server->getConnections().empty()) return false;
        serverSide = plat::Ref<nettest::TestConnection>(
            static_cast<nettest::TestConnection*>(server->getConnections()[0].Get()));
        Tick(3);
        for (uint32_t i = 0; i < 3; ++i) {
            clientSide->postNetEvent(new nettest::NumberEvent(i, "up"));
            serverSide->postNetEvent(new nettest::NumberEvent(100 + i, "down"));
        }
        objects[1]->move(1, 2, 3);
        objects[2]->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, objects[2].get(), 9));
        Tick(3);
        if (net::NetObject* ghost = clientSide->resolveGhost(1))
            ghost->postNetEvent(new nettest::ParentValueEvent(ghost, 4));
        Tick(3);
        return clientSide->isEstablished() && serverSide->isEstablished();
    }
};

// The fuzz targets' input: records of one flags byte (bit 0: to the server, else to the client;
// bit 1: the unsequenced channel, else the ordered one), a 16-bit little-endian length and the
// bytes.
inline std::vector<uint8_t> Encode(const std::vector<Captured>& records) {
    std::vector<uint8_t> out;
    for (const Captured& c : records) {
        out.push_back(uint8_t((c.toServer ? 1 : 0) | (c.channel ? 2 : 0)));
        out.push_back(uint8_t(c.bytes.size()));
        out.push_back(uint8_t(c.bytes.size() >> 8));
        out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    }
    return out;
}

inline std::vector<Captured> Decode(const uint8_t* data, size_t size) {
    std::vector<Captured> out;
    size_t at = 0;
    while (at + 3 <= size && out.size() < 64) {
        Captured c;
        c.toServer = data[at] & 1;
        c.channel = (data[at] & 2) ? 1 : 0;
        size_t n = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (n > size - at) n = size - at;
        c.bytes.assign(data + at, data + at + n);
        at += n;
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace netfuzz
