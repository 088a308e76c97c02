/*
 * Moves the game's connectionless datagrams in both directions, with the role fixed at
 * construction choosing the branch taken. Discovery is a chain: Tick broadcasts a query,
 * handleInfoPacket answers each step by type, and OnServerRecord turns the final reply into a list
 * entry with a ping. Raw messages are checked on arrival, wait in m_Queue and leave through
 * PopRawMessage. The list and join methods lock m_Lock themselves and the mutex is not recursive,
 * so code that holds it must not call them. Until SetGame supplies a game, ping queries,
 * acknowledgements and player values have no effect.
 */
#include "Multiplayer/MultiplayerNetInterface.h"

#include <cstring>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/PerfTimer.h"
#include "platform/net/BitStream.h"
#include "platform/net/NetConfig.h"

namespace {

double ClockSeconds() {
    return static_cast<double>(PerfCounterNow()) / static_cast<double>(PerfCounterFrequency());
}

// Writes the low byte first whatever the machine's byte order, so 0x01020304 goes out as 04 03 02
// 01. GetU32 is its inverse.
void MultiplayerNetInterfacePutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The rest of the datagram after its type byte, whole bytes.
size_t ReadRest(net::BitStream* stream, uint8_t* out, size_t capacity) {
    // Bits beyond the last whole byte are dropped, and a datagram longer than the room given is
    // cut rather than refused.
    size_t n = stream->bitsLeft() / 8;
    if (n > capacity) n = capacity;
    stream->readBytes(out, n);
    return n;
}

}  // namespace

MultiplayerNetInterface::MultiplayerNetInterface(uint32_t role, const net::Address& bind)
    : net::NetInterface(bind), m_Role(role) {
    setAllowsConnections(role == kServer);
    // The largest message SendRawTo builds is 12 + 1488 = 1500 bytes, which fits a slot of 1512.
    m_Queue.Init(kRawSlots, kRawSlotSize);
}

MultiplayerNetInterface::MultiplayerNetInterface(uint32_t role,
                                                 std::unique_ptr<net::NetTransport> transport,
                                                 const net::Address& bind)
    : net::NetInterface(std::move(transport), bind), m_Role(role) {
    setAllowsConnections(role == kServer);
    m_Queue.Init(kRawSlots, kRawSlotSize);
}

MultiplayerNetInterface::~MultiplayerNetInterface() = default;

void MultiplayerNetInterface::Tick() {
    if (m_LanBrowsing) {
        const double now = ClockSeconds();
        // Zero means nothing has been broadcast yet, so the first query goes out at once even if
        // the clock itself still reads under a second.
        if (now - m_LastBroadcast > 1.0 || m_LastBroadcast == 0.0) {
            m_LastBroadcast = now;
            const uint8_t query = kLanQuery;
            sendto(net::Address(net::Address::kBroadcast, kPort), &query, 1);
        }
    }
    // The kit's step runs whether or not browsing is on; connections and received packets depend
    // on it.
    net::NetInterface::Tick();
}

void MultiplayerNetInterface::ClearServerList() {
    std::lock_guard<std::mutex> hold(m_Lock);
    // The index holds plain pointers to records that m_Servers owns, so both are emptied under the
    // same lock; clearing the list alone would leave the index dangling.
    m_ByAddress.clear();
    m_Servers.clear();
}

void MultiplayerNetInterface::AddServerRecord(std::unique_ptr<ServerRecord> record) {
    if (!record) return;
    std::lock_guard<std::mutex> hold(m_Lock);
    // Indexed before the move, because afterwards `record` is empty. The pointer stays good when
    // the vector grows, since only the unique_ptr moves and not the record. Addresses are not
    // checked for duplicates: two entries may share one.
    m_ByAddress.emplace(record->address, record.get());
    m_Servers.push_back(std::move(record));
}

void MultiplayerNetInterface::ReplaceServerList(std::vector<std::unique_ptr<ServerRecord>> records) {
    // Clearing and refilling under one lock keeps another thread from seeing an empty or
    // half-filled list.
    std::lock_guard<std::mutex> hold(m_Lock);
    m_ByAddress.clear();
    m_Servers.clear();
    for (auto& record : records) {
        if (!record) continue;
        m_ByAddress.emplace(record->address, record.get());
        m_Servers.push_back(std::move(record));
    }
}

// Hands out copies, so the caller keeps no pointer to a record that another thread may replace
// once the lock is released.
std::vector<ServerRecord> MultiplayerNetInterface::GetServerList() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    std::vector<ServerRecord> out;
    out.reserve(m_Servers.size());
    for (const auto& record : m_Servers) out.push_back(*record);
    return out;
}

size_t MultiplayerNetInterface::GetServerCount() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Servers.size();
}

void MultiplayerNetInterface::SetLanTarget(const net::Address& address) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_LanTarget = address;
}

void MultiplayerNetInterface::RequestJoin(const net::Address& address) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_JoinAddress = address;
    m_JoinRequested = true;
}

// Copies the target under its own lock instead of calling RequestJoin, which would lock m_Lock a
// second time and deadlock.
void MultiplayerNetInterface::RequestJoinLanTarget() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_JoinAddress = m_LanTarget;
    m_JoinRequested = true;
}

bool MultiplayerNetInterface::GetJoinAddress(net::Address& out) const {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_JoinRequested) return false;
    out = m_JoinAddress;
    return true;
}

// A client's peer for its own messages: the front of the fault relay its connection to the
// server goes through, else the address it joined.
bool MultiplayerNetInterface::GetServerAddress(net::Address& out) const {
    // GetJoinAddress has released the lock by the time it returns, so PathTo runs without it.
    // Before a join `out` is left untouched.
    if (!GetJoinAddress(out)) return false;
    out = PathTo(out);
    return true;
}

bool MultiplayerNetInterface::SendRawTo(uint8_t kind, uint32_t length, const uint8_t* bytes,
                                        const net::Address& address) {
    // An empty body may come with a null pointer; a body with a length may not.
    if (length > kMaxRawBody || (length && !bytes)) return false;
    net::Address target = address;
    if (m_Role == kClient && !GetServerAddress(target)) return false;
    // Zeroed so that the header bytes not set below go out as 0. Bytes 8 to 11 are filled in by
    // the receiver.
    uint8_t packet[kRawHeader + kMaxRawBody] = {};
    packet[0] = kRawMessage;
    packet[1] = kind;
    MultiplayerNetInterfacePutU32(packet + 4, length);
    if (length) std::memcpy(packet + kRawHeader, bytes, length);
    return sendto(target, packet, kRawHeader + length);
}

void MultiplayerNetInterface::SendRawToAll(uint8_t kind, uint32_t length, const uint8_t* bytes) {
    if (m_Role == kClient) {
        SendRawTo(kind, length, bytes, net::Address());
        return;
    }
    // Connections still being set up are passed over, and a failed send to one does not stop the
    // others.
    for (const auto& connection : getConnections())
        if (connection && connection->isEstablished())
            SendRawTo(kind, length, bytes, connection->getNetAddress());
}

bool MultiplayerNetInterface::PopRawMessage(uint8_t* buffer, size_t capacity, size_t* size) {
    size_t length = 0;
    const uint8_t* bytes = m_Queue.Pop(&length);
    if (!bytes || !buffer) return false;
    // Every stored message was checked whole on arrival; the copy is bounded all the same.
    if (length > capacity) length = capacity;
    std::memcpy(buffer, bytes, length);
    // Reports the bytes copied, which is less than the message's length when the buffer was too
    // small.
    if (size) *size = length;
    return true;
}

void MultiplayerNetInterface::SendPing(const net::Address& address) {
    uint8_t packet[9] = {kPingQuery};
    // The stamp is in this machine's own counter ticks. The server returns it unchanged in its
    // record, so the round trip is measured without comparing two clocks.
    const uint64_t stamp = PerfCounterNow();
    for (int i = 0; i < 8; ++i) packet[1 + i] = uint8_t(stamp >> (8 * i));
    sendto(address, packet, sizeof packet);
}

void MultiplayerNetInterface::SendEchoRequest(const net::Address& address) {
    const uint8_t packet = kEchoRequest;
    sendto(address, &packet, 1);
}

void MultiplayerNetInterface::SendPlayerValue(uint32_t ping, uint8_t playerId, const net::Address& address) {
    // Six bytes in all: type, player id, then the ping from byte 2. The receiver drops any other
    // size.
    uint8_t packet[6] = {kPlayerValue, playerId};
    MultiplayerNetInterfacePutU32(packet + 2, ping);
    sendto(address, packet, sizeof packet);
}

void MultiplayerNetInterface::SendPunch(const net::Address& address) {
    // An empty datagram: the kit sends none of no bytes, so the transport gets it straight.
    static const uint8_t kNone = 0;
    getTransport().sendConnectionless(address, &kNone, 0);
}

bool MultiplayerNetInterface::IsKnownPeer(const net::Address& address) const {
    if (m_Role == kClient) {
        net::Address join, server;
        // With a relay in the path, packets may carry its front as their source instead of the
        // joined address, so either one counts. Before a join no source is known.
        return GetJoinAddress(join) && (join == address || (GetServerAddress(server) && server == address));
    }
    for (const auto& connection : getConnections())
        if (connection && connection->isEstablished() && connection->getNetAddress() == address)
            return true;
    return false;
}

int32_t MultiplayerNetInterface::PlayerIdOfSource(const net::Address& address) const {
    if (!m_Game) return 0;
    // Slot 0 is not searched, so an address matching only that slot yields 0, the same as no
    // match.
    for (size_t i = 1; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& slot = m_Game->GetPlayerSlot(i);
        if ((slot.flags & PlayerSlot::kInUse) && slot.connection &&
            slot.connection->getNetAddress() == address)
            return slot.playerId;
    }
    return 0;
}

bool MultiplayerNetInterface::AllowQuery(const net::Address& source) {
    const double now = ClockSeconds();
    // Forget old windows before the map could grow without bound under a flood of sources.
    if (m_Queries.size() > 1024) {
        for (auto it = m_Queries.begin(); it != m_Queries.end();)
            it = now - it->second.start >= 1.0 ? m_Queries.erase(it) : std::next(it);
        if (m_Queries.size() > 1024) return false;
    }
    QueryWindow& window = m_Queries[source];
    // A source seen for the first time gets a count of 0 and starts its window here. With a window
    // begun at 10.0 s, four queries pass, a fifth at 10.9 is refused, and one at 11.0 opens a new
    // window. Refused queries do not lengthen the wait.
    if (window.count == 0 || now - window.start >= 1.0) {
        window.start = now;
        window.count = 0;
    }
    if (window.count >= kQueriesPerSecond) return false;
    ++window.count;
    return true;
}

void MultiplayerNetInterface::handleInfoPacket(const net::Address& address, uint8_t packetType,
                                               net::BitStream* stream) {
    if (!stream) return;
    uint8_t packet[net::kMaxDatagram] = {};
    // The type byte is put back in front so that offsets and `size` match the whole datagram as
    // the sender laid it out.
    packet[0] = packetType;
    const size_t size = 1 + ReadRest(stream, packet + 1, sizeof packet - 1);
    const bool server = m_Role == kServer;
    switch (packetType) {
        case kLanQuery: {
            if (!server) return;
            const uint8_t answer = kLanAnswer;
            sendto(address, &answer, 1);
            return;
        }
        case kLanAnswer:
            if (!server) SendPing(address);
            return;
        case kRawMessage: {
            if (size < kRawHeader || !IsKnownPeer(address)) return;
            // A length that claims more than arrived drops the message.
            if (kRawHeader + static_cast<size_t>(GetU32(packet + 4)) > size) return;
            // The last reserved word carries the sender's player id as this end knows it (the
            // server: the slot of the source connection, 0 for none; a client: the host, 1), so
            // that a message naming another player can be told.
            MultiplayerNetInterfacePutU32(packet + 8, static_cast<uint32_t>(server ? PlayerIdOfSource(address) : 1));
            m_Queue.Push(packet, static_cast<int64_t>(size));
            return;
        }
        case kPingQuery: {
            // AllowQuery comes last because it counts the query: a malformed one, or one that
            // arrives without a game, uses up none of the source's allowance.
            if (!server || size != 9 || !m_Game || !AllowQuery(address)) return;
            ServerRecord record;
            if (!m_Game->FillServerRecord(record)) return;
            // The bytes are OR-ed in below, so the stamp must start at zero.
            record.stamp = 0;
            for (int i = 0; i < 8; ++i) record.stamp |= uint64_t(packet[1 + i]) << (8 * i);
            const auto bytes = record.Encode();
            sendto(address, bytes.data(), bytes.size());
            return;
        }
        case kServerRecord:
            if (!server) OnServerRecord(address, packet, size);
            return;
        case kAddressAck:
            if (!m_Game || !IsKnownPeer(address)) return;
            m_Game->RemovePendingAddress(address);
            if (!server) m_Game->SetLinkEstablished(true);
            return;
        case kPlayerValue: {
            if (size != 6 || !IsKnownPeer(address)) return;
            net::BitStream body(packet + 1, size - 1);
            OnPlayerValue(address, &body);
            return;
        }
        case kEchoRequest:
            if (size != 1 || !IsKnownPeer(address)) return;
            // Only the server sends the byte back. The client takes it as the reply, which ends
            // the exchange after one round trip.
            if (server) {
                SendEchoRequest(address);
            } else if (m_Game) {
                m_Game->OnPingReply();
            }
            return;
        default:
            return;
    }
}

void MultiplayerNetInterface::OnServerRecord(const net::Address& source, const uint8_t* bytes, size_t size) {
    ServerRecord record;
    if (!record.Decode(bytes, size)) return;
    const uint64_t now = PerfCounterNow();
    // A stamp later than the present counts as no delay; the unsigned subtraction would otherwise
    // wrap to a huge value. For example, 25,000 ticks at 1,000,000 per second give 25 ms.
    const uint64_t ticks = now >= record.stamp ? now - record.stamp : 0;
    const double ms = static_cast<double>(ticks) / static_cast<double>(PerfCounterFrequency()) * 1000.0;
    // Converting a double outside the range of int32_t is undefined, so the ping is capped first.
    record.ping = ms >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(ms);
    // The datagram's source replaces any address decoded from the record, and the lookups below
    // rely on it.
    record.address = source;
    // A server of another version is still listed, with the mismatch shown in place of its names.
    if (record.version != ServerRecord::kProtocolVersion) {
        record.serverName = "WRONG VERSION";
        record.levelDisplayName = record.version < ServerRecord::kProtocolVersion ? "OLDER" : "NEWER";
    }
    auto* client = dynamic_cast<MultiplayerClientGame*>(m_Game);
    if (client && client->HasJoinTarget() && client->GetJoinTarget().address == source) client->SetJoinReply();
    bool matched = false;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        auto [first, last] = m_ByAddress.equal_range(source);
        // Entries are overwritten in place, so duplicates of an address are all refreshed while
        // the list's order and the index pointers stay as they are.
        for (auto it = first; it != last; ++it) {
            if (it->second->address != source) continue;
            *it->second = record;
            matched = true;
        }
        if (!matched) {
            m_Servers.push_back(std::make_unique<ServerRecord>(record));
            m_ByAddress.emplace(source, m_Servers.back().get());
        }
    }
    // Runs after the lock is released, since RequestJoin takes it. Only a server new to the list
    // triggers a join; a repeated answer from a listed one does not.
    if (!matched && client && client->IsMatchmaking()) RequestJoin(source);
}

void MultiplayerNetInterface::OnPlayerValue(const net::Address& source, net::BitStream* stream) {
    // The byte is read as signed, so 0xFF becomes -1 and not 255.
    const int32_t id = static_cast<int8_t>(stream->readInt(8));
    const uint32_t ping = stream->readU32();
    if (!m_Game) return;
    if (m_Role == kServer) {
        // The sender reports only its own ping.
        if (PlayerIdOfSource(source) != id) return;
        if (PlayerSlot* slot = m_Game->FindPlayerSlot(id)) slot->ping = static_cast<int32_t>(ping);
        for (size_t i = 1; i < MultiplayerGame::kPlayerSlots; ++i) {
            const PlayerSlot& slot = m_Game->GetPlayerSlot(i);
            // Passes the value on to players 2 to 32 who have a connection, leaving out the one
            // who reported it.
            if (!(slot.flags & PlayerSlot::kInUse) || slot.playerId < 2 || slot.playerId > 32 ||
                slot.playerId == id || !slot.connection)
                continue;
            SendPlayerValue(ping, static_cast<uint8_t>(id), slot.connection->getNetAddress());
        }
        return;
    }
    // On a client the value may concern any player; handleInfoPacket has already checked that it
    // came from the server's address.
    if (PlayerSlot* slot = m_Game->FindPlayerSlot(id)) slot->ping = static_cast<int32_t>(ping);
}
