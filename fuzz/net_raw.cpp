// Raw network messages, as the session takes them off the queue, into a hosting server game
// with two players and into a client game that asked to enter the round. The input is records:
// a byte whose bit 0 picks the game, a 16-bit little-endian length, then the message (its
// 12-byte header with kind, length and sender, then the body).
//
// Promises: nothing crashes; the host keeps slot 0 with flags 0x15; no slot is taken or freed;
// every player in the round is on team 0 or 1; a message naming another player than its sender
// changes nothing of that other player.
#include <cstring>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameSessionNetwork.h"
#include "platform/net/FakeTransport.h"

namespace {

const net::Address kServer("IP:127.0.0.2:3307");
const net::Address kClient("IP:127.0.0.3:3307");

struct Message {
    bool toServer;
    std::vector<uint8_t> bytes;
};

std::vector<Message> Decode(const uint8_t* data, size_t size) {
    std::vector<Message> out;
    size_t at = 0;
    while (at + 3 <= size && out.size() < 64) {
        Message m;
        m.toServer = (data[at] & 1) == 0;
        size_t n = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (n > size - at) n = size - at;
        m.bytes.assign(data + at, data + at + n);
        at += n;
        out.push_back(std::move(m));
    }
    return out;
}

void CheckSlots(MultiplayerGame& game, int32_t inUse) {
    int32_t count = 0;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& slot = game.GetPlayerSlot(i);
        count += (slot.flags & PlayerSlot::kInUse) != 0;
        if (i > 0 && (slot.flags & PlayerSlot::kInRound)) FUZZ_CHECK(slot.team == 0 || slot.team == 1);
    }
    FUZZ_CHECK(count == inUse);
}

int32_t SenderOf(const std::vector<uint8_t>& m) {
    if (m.size() < 12) return 0;
    int32_t id;
    std::memcpy(&id, m.data() + 8, 4);
    return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Message> input = Decode(data, size);
    {
        net::FakeNetwork network;
        auto* server = new MultiplayerServerGame;
        server->StartHosting(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kServer, network.makeTransport(), kServer));
        server->BindLinkToSlot(nullptr, "Haskel");
        server->BindLinkToSlot(nullptr, "Ember");
        server->BeginAckWait();
        for (const Message& m : input) {
            if (!m.toServer) continue;
            const int32_t sender = SenderOf(m.bytes);
            const uint8_t other = sender == 2 ? 3 : 2;
            const PlayerSlot before = *server->FindPlayerSlot(other);
            HandleNetworkMessage(m.bytes.data(), m.bytes.size());
            FUZZ_CHECK(server->GetPlayerSlot(0).flags == PlayerSlot::kHostFlags);
            CheckSlots(*server, 3);
            const PlayerSlot& after = *server->FindPlayerSlot(other);
            FUZZ_CHECK(after.flags == before.flags && after.team == before.team);
        }
        DestroyMultiplayerGames();
    }
    {
        net::FakeNetwork network;
        auto* client = new MultiplayerClientGame;
        client->Connect(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kClient, network.makeTransport(), kClient));
        client->GetNetInterface()->RequestJoin(kServer);
        client->SetEnterRoundRequest(true);
        for (const Message& m : input) {
            if (m.toServer) continue;
            HandleNetworkMessage(m.bytes.data(), m.bytes.size());
            CheckSlots(*client, 0);
        }
        DestroyMultiplayerGames();
    }
    return 0;
}
