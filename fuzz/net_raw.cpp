// Raw network messages, as the session takes them off the queue, into a hosting server game
// with two players and into a client game that asked to enter the round. The input is records:
// a byte whose bit 0 picks the game, a 16-bit little-endian length, then the message (its
// 12-byte header with kind, length and sender, then the body).
//
// Promises: nothing crashes; the host keeps slot 0 with flags 0x15; no slot is taken or freed;
// every player in the round is on team 0 or 1; a message naming another player than its sender
// changes nothing of that other player.
//
// The projectile messages (kinds 28 and 29) only name entries of the projectile table: against a
// model of the table taken before each message (every entry's use, value and kind, each
// player's count and cursor), no message changes it, unless it clears it whole.
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Abstract.h"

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

// The projectile table as the model sees it.
struct TableModel {
    struct Entry {
        bool used;
        int32_t value, kind;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    std::vector<int32_t> counts, cursors;
    bool operator==(const TableModel&) const = default;
    // A round's start clears the whole table: the one change a message may make.
    bool Empty() const {
        for (const Entry& e : entries)
            if (e.used || e.value != 0) return false;
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] != 0 || cursors[i] != 0) return false;
        return true;
    }
};

bool Unchanged(const TableModel& before, const TableModel& after) {
    return after == before || after.Empty();
}

TableModel ModelOf(ProjectileTable& table) {
    TableModel model;
    for (int32_t id = 1; id <= ProjectileTable::kPlayers; ++id) {
        model.counts.push_back(table.GetCount(id));
        model.cursors.push_back(table.GetCursor(id));
        for (int32_t i = 0; i < ProjectileTable::kEntries; ++i)
            model.entries.push_back({table.IsInUse(id, i), table.GetValue(id, i), table.GetKind(id, i)});
    }
    return model;
}

class Shell : public Abstract {
    PQ_DECLARE_CLASS(Shell)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

// A few projectiles in flight: player 2's missiles at 0 and 1, player 3's reserved grenade at 0
// and a stored missile at 149.
void FillTable(ProjectileTable& table, std::array<std::unique_ptr<Shell>, 4>& shells) {
    for (auto& shell : shells) shell = std::make_unique<Shell>();
    table.Add(2, 5, shells[0].get(), 1);
    table.Add(2, 5, shells[1].get(), 1);
    table.Add(3, 0, shells[2].get(), 2);
    table.AddAt(3, 5, 149, shells[3].get(), 1);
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
        std::array<std::unique_ptr<Shell>, 4> shells;
        FillTable(server->GetProjectileTable(), shells);
        for (const Message& m : input) {
            if (!m.toServer) continue;
            const int32_t sender = SenderOf(m.bytes);
            const uint8_t other = sender == 2 ? 3 : 2;
            const PlayerSlot before = *server->FindPlayerSlot(other);
            const TableModel table = ModelOf(server->GetProjectileTable());
            HandleNetworkMessage(m.bytes.data(), m.bytes.size());
            FUZZ_CHECK(Unchanged(table, ModelOf(server->GetProjectileTable())));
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
        std::array<std::unique_ptr<Shell>, 4> shells;
        FillTable(client->GetProjectileTable(), shells);
        for (const Message& m : input) {
            if (m.toServer) continue;
            const TableModel table = ModelOf(client->GetProjectileTable());
            HandleNetworkMessage(m.bytes.data(), m.bytes.size());
            FUZZ_CHECK(Unchanged(table, ModelOf(client->GetProjectileTable())));
            CheckSlots(*client, 0);
        }
        DestroyMultiplayerGames();
    }
    return 0;
}
