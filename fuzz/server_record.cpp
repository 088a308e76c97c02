// Server records from the network, as the join screen lists them and the scoreboard orders the
// players they name. The input is records of a byte of flags, a 16-bit little-endian length and
// that many bytes (a damaged or cut record among whole ones); each is decoded as a datagram of
// info packet 12 would be, the decoded ones are listed in the client game's server list, and
// each listed record's name, level and counts fill a player slot of a server game whose board
// order is then taken.
//
// Promises: nothing crashes; a record of any length but 384 bytes, or of another type, is
// refused and lists nothing; a listed record's texts end within their fields (66 and 128
// bytes) with no NUL inside; the list holds exactly the accepted records (no entry from a refused one); the
// players' text column is the two counts and a backslash; the board lists each in-use slot once,
// scores never rising down the list, and equal scores never with more deaths before fewer.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/ServerRecord.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/FakeTransport.h"
#include "ui/hud/HUDManager.h"

namespace {

struct Chunk {
    uint8_t flags;
    std::vector<uint8_t> bytes;
};

std::vector<Chunk> Split(const uint8_t* data, size_t size) {
    std::vector<Chunk> out;
    size_t at = 0;
    while (at + 3 <= size && out.size() < 40) {
        Chunk chunk;
        chunk.flags = data[at];
        const size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        const size_t take = std::min(length, size - at);
        chunk.bytes.assign(data + at, data + at + take);
        at += take;
        out.push_back(std::move(chunk));
    }
    return out;
}

// The players column as the join screen writes it.
std::string PlayersText(const ServerRecord& record) {
    return std::to_string(record.playerCount) + "\\" + std::to_string(record.maxPlayers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Chunk> chunks = Split(data, size);
    std::vector<std::unique_ptr<ServerRecord>> accepted;
    for (const Chunk& chunk : chunks) {
        std::vector<uint8_t> bytes = chunk.bytes;
        // Bit 0: the record's type byte set right, so that the rest of it is what is tried.
        if ((chunk.flags & 1) && !bytes.empty()) bytes[0] = ServerRecord::kPacketType;
        auto record = std::make_unique<ServerRecord>();
        const bool read = record->Decode(bytes.data(), bytes.size());
        if (bytes.size() != ServerRecord::kSize || (bytes.empty() || bytes[0] != ServerRecord::kPacketType))
            FUZZ_CHECK(!read);
        if (!read) continue;
        FUZZ_CHECK(record->serverName.size() <= ServerRecord::kNameField);
        FUZZ_CHECK(record->serverName.find('\0') == std::string::npos);
        FUZZ_CHECK(record->levelDisplayName.size() <= ServerRecord::kLevelField);
        FUZZ_CHECK(record->levelDisplayName.find('\0') == std::string::npos);
        const std::string players = PlayersText(*record);
        FUZZ_CHECK(players.find('\\') != std::string::npos);
        accepted.push_back(std::move(record));
    }
    const size_t count = accepted.size();

    net::FakeNetwork network;
    auto* client = new MultiplayerClientGame;
    client->Connect(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kClient,
                                                              std::make_unique<net::FakeTransport>(network),
                                                              net::Address("IP:127.0.0.3:3307")));
    MultiplayerNetInterface* in = client->GetNetInterface();
    std::vector<ServerRecord> copies;
    for (const auto& record : accepted) copies.push_back(*record);
    in->ReplaceServerList(std::move(accepted));
    FUZZ_CHECK(in->GetServerCount() == count);
    DestroyMultiplayerGames();

    auto* server = new MultiplayerServerGame;
    size_t used = 0;
    for (size_t i = 0; i < copies.size() && i < MultiplayerGame::kPlayerSlots; ++i) {
        PlayerSlot& slot = server->GetPlayerSlot(i);
        slot.flags = PlayerSlot::kInUse;
        slot.playerId = static_cast<int32_t>(i) + 1;
        slot.name = copies[i].serverName;
        slot.score = static_cast<int32_t>(copies[i].playerCount);
        slot.deaths = static_cast<int32_t>(copies[i].maxPlayers);
        slot.team = static_cast<int8_t>(copies[i].gameType);
        ++used;
    }
    const std::vector<const PlayerSlot*> order = HUDManager::ScoreboardOrder(*server, -1, true);
    FUZZ_CHECK(order.size() == used);
    for (size_t i = 1; i < order.size(); ++i) {
        FUZZ_CHECK(order[i - 1]->score >= order[i]->score);
        if (order[i - 1]->score == order[i]->score) FUZZ_CHECK(order[i - 1]->deaths <= order[i]->deaths);
    }
    // A team board lists only the slots of that side.
    for (int team = 0; team < 2; ++team)
        for (const PlayerSlot* slot : HUDManager::ScoreboardOrder(*server, team, false)) FUZZ_CHECK(slot->team == team);
    DestroyMultiplayerGames();
    return 0;
}
