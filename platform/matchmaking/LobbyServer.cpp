/*
 * Runs the lobby: it keeps hosts' sessions in memory and answers requests to create, find, join
 * and delete them. pump takes the waiting datagrams, handle decodes and acts on each, and expire
 * then drops sessions and clients whose time is up. A client is known by the address its datagrams
 * come from; it must Auth and return the ticket with Connect before any other request is served.
 * m_Sessions, m_Order and each host's session count describe the same sessions, so Create and
 * endSession change them together.
 */
#include "platform/matchmaking/LobbyServer.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace mm {

namespace {

// Steady, so that setting the system clock cannot end leases. Cut to 32 bits, it wraps about every
// 49.7 days, and times computed from it wrap too.
uint32_t SteadyMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Answers remembered per client for resent requests. With ids 1 to 8 stored, the answer to 9
// pushes out that of 1.
constexpr size_t kAnswersKept = 8;
// A found answer's part stays below this, so that it is never fragmented.
constexpr size_t kMaxPart = 1400;

}  // namespace

// An empty nowMs falls back to SteadyMs.
LobbyServer::LobbyServer(std::unique_ptr<DatagramSocket> socket, std::function<uint32_t()> nowMs)
    : m_Socket(std::move(socket)), m_Clock(nowMs ? std::move(nowMs) : SteadyMs), m_Random(std::random_device{}()) {}

bool LobbyServer::open(const Address& listen) { return m_Socket->open(listen); }

size_t LobbyServer::pump(size_t maxDatagrams) {
    uint8_t buffer[kMaxDatagram];
    size_t handled = 0;
    Address from;
    size_t size = 0;
    // The limit makes a busy socket give way to expire and to the caller's loop.
    while (handled < maxDatagrams && m_Socket->receive(from, buffer, sizeof buffer, size)) {
        ++handled;
        // A larger size means the buffer holds only the datagram's beginning, so it is counted and
        // not parsed.
        if (size <= sizeof buffer) handle(from, buffer, size);
        else ++m_Refused;
    }
    // Runs even when nothing arrived, so leases end on a silent network too.
    expire();
    return handled;
}

// A hook replaces the socket entirely. The send result is ignored, since a client that gets no
// answer asks again.
void LobbyServer::send(const Address& to, const std::vector<uint8_t>& bytes) {
    if (m_SendHook) m_SendHook(to, bytes);
    else m_Socket->sendTo(to, bytes.data(), bytes.size());
}

// Sends the messages and keeps them under the request id, for handle to repeat. They are sent
// first because storing moves them away.
void LobbyServer::answer(const Address& to, Client& client, uint32_t request, std::vector<std::vector<uint8_t>> messages) {
    for (const auto& m : messages) send(to, m);
    if (client.answers.size() >= kAnswersKept) client.answers.pop_front();
    client.answers.emplace_back(request, std::move(messages));
}

// Refusals are not stored, so the same request sent again is judged afresh.
void LobbyServer::refuse(const Address& to, uint32_t request) {
    ++m_Refused;
    send(to, Writer(Kind::Refused, request).bytes);
}

// Invalidates the iterator, so loops over m_Sessions take the next one before calling this.
void LobbyServer::endSession(std::map<SessionId, Session>::iterator it) {
    const auto client = m_Clients.find(it->second.host);
    if (client != m_Clients.end() && client->second.sessions > 0) --client->second.sessions;
    // Must go along with the session: Find looks up each id in m_Order with at(), which throws for
    // a missing one.
    m_Order.erase(it->second.serial);
    m_Sessions.erase(it);
}

// Ends the address's sessions first, while the client whose count they lower still exists.
void LobbyServer::forget(const Address& address) {
    for (auto it = m_Sessions.begin(); it != m_Sessions.end();) {
        const auto next = std::next(it);
        if (it->second.host == address) endSession(it);
        it = next;
    }
    m_Clients.erase(address);
}

void LobbyServer::expire() {
    m_Now = m_Clock();
    for (auto it = m_Sessions.begin(); it != m_Sessions.end();) {
        const auto next = std::next(it);
        if (due(it->second.leaseEnd)) endSession(it);
        it = next;
    }
    for (auto it = m_Clients.begin(); it != m_Clients.end();) {
        const auto next = std::next(it);
        // An idle client takes its sessions with it, whatever is left of their leases.
        if (due(it->second.lastSeen + kClientIdleMs)) forget(it->first);
        it = next;
    }
}

// Rebuilds a description for Find: the kit fields with the host address the service saw, then the
// session's id and key, then the host's remaining bytes unchanged.
std::vector<uint8_t> LobbyServer::describe(const SessionId& id, const Session& session) const {
    MatchMakingInfo kit;
    kit.setKitPart(session.number, std::make_shared<const Address>(session.host), session.bytes);
    kit.setSession(id, session.key);
    TypedBuffer out;
    kit.serialize(out);
    out.append(session.tail.data(), session.tail.size());
    return out.bytes();
}

void LobbyServer::handle(const Address& from, const uint8_t* data, size_t size) {
    m_Now = m_Clock();
    Reader in(data, size);
    Kind kind{};
    uint32_t request = 0;
    if (!ReadHeader(in, kind, request)) {
        ++m_Refused;
        return;
    }
    const auto known = m_Clients.find(from);
    if (kind == Kind::Auth) {
        in.u32();  // the caller's number: kept by nobody
        if (!in.ok() || in.left() != 0) return void(++m_Refused);
        if (known == m_Clients.end() && m_Clients.size() >= kMaxClients) {
            // Full for a newcomer: idle clients are cleared at once, and the limit tested again,
            // before refusing. Known addresses skip this and can always repeat Auth.
            expire();
            if (m_Clients.size() >= kMaxClients) return refuse(from, request);
        }
        Client& client = m_Clients[from];
        // 0 marks a ticket not yet issued, so the low bit is forced on. A repeated Auth gets the
        // same ticket, which is why its reply needs no storing.
        if (client.ticket == 0) client.ticket = uint32_t(m_Random()) | 1u;
        client.lastSeen = m_Now;
        Writer reply(Kind::AuthReply, request);
        reply.u32(client.ticket);
        reply.u32(from.ip);
        reply.u16(from.port);
        send(from, reply.bytes);
        return;
    }
    if (known == m_Clients.end()) return refuse(from, request);
    Client& client = known->second;
    client.lastSeen = m_Now;
    // A resent request gets its stored answer and is not run again; otherwise a repeated Create
    // would open a second session. The match is by id alone, so a client needs a new id for each
    // new request. Renew and Leave have no answer to repeat.
    for (const auto& [id, messages] : client.answers) {
        if (id != request || kind == Kind::Renew || kind == Kind::Leave) continue;
        for (const auto& m : messages) send(from, m);
        return;
    }
    if (kind == Kind::Connect) {
        const uint32_t ticket = in.u32();
        if (!in.ok() || in.left() != 0 || ticket != client.ticket) return refuse(from, request);
        client.connected = true;
        answer(from, client, request, {Writer(Kind::Connected, request).bytes});
        return;
    }
    if (!client.connected) return refuse(from, request);
    SessionId id{};
    switch (kind) {
        case Kind::Create: {
            const uint16_t length = in.u16();
            // The description must fill the rest of the datagram exactly.
            if (!in.ok() || length > kMaxDescription || in.left() != length) return refuse(from, request);
            TypedBuffer description(in.here(), length);
            MatchMakingInfo kit;
            if (!ReadKitFields(description, kit)) return refuse(from, request);
            Writer reply(Kind::Created, request);
            // At a limit the answer keeps its usual layout, with ok 0 and a zero id and key.
            // Unlike a refusal it is stored.
            if (client.sessions >= kMaxSessionsPerHost || m_Sessions.size() >= kMaxSessions) {
                reply.u8(0);
                SessionKey none{};
                reply.raw(id.data(), id.size());
                reply.raw(none.data(), none.size());
                answer(from, client, request, {reply.bytes});
                return;
            }
            Session session;
            // Draws again until the id is unused, as it is the key of m_Sessions.
            do {
                const uint64_t r = m_Random();
                for (size_t i = 0; i < id.size(); ++i) id[i] = uint8_t(r >> (8 * i));
            } while (m_Sessions.count(id));
            // Each draw fills eight bytes, so the key's size must be a multiple of 8; 16 bytes
            // take two draws.
            for (size_t i = 0; i < session.key.size(); i += 8) {
                const uint64_t r = m_Random();
                for (size_t j = 0; j < 8; ++j) session.key[i + j] = uint8_t(r >> (8 * j));
            }
            session.host = from;  // as the service sees it: what a joining client must reach
            session.number = kit.getNumber();
            for (int i = 0; i < 4; ++i) session.bytes[i] = kit.getByteField(i);
            const size_t read = description.readPosition();
            // What follows the kit fields is kept as it came. in has not moved since the length
            // was read, so here() is still the description's first byte.
            session.tail.assign(in.here() + read, in.here() + length);
            session.leaseEnd = m_Now + kLeaseMs;
            session.serial = m_NextSerial++;
            m_Order[session.serial] = id;
            reply.u8(1);
            reply.raw(id.data(), id.size());
            reply.raw(session.key.data(), session.key.size());
            m_Sessions.emplace(id, std::move(session));
            ++client.sessions;
            answer(from, client, request, {reply.bytes});
            return;
        }
        case Kind::Renew: {
            in.raw(id.data(), id.size());
            if (!in.ok() || in.left() != 0) return void(++m_Refused);
            const auto it = m_Sessions.find(id);
            // An unknown id, or another host's, is ignored without an answer.
            if (it != m_Sessions.end() && it->second.host == from) it->second.leaseEnd = m_Now + kLeaseMs;
            return;
        }
        case Kind::Find: {
            const uint32_t wanted = in.u32();
            const uint32_t page = in.u32();
            if (!in.ok() || in.left() != 0) return refuse(from, request);
            const size_t count = std::min<size_t>(wanted, kMaxResults);
            // Pages count from 1, and 0 reads as 1: wanted 10, page 3 skips 20 sessions. The
            // product is 64-bit, so a huge page number finds nothing and does not wrap.
            const uint64_t skip = uint64_t(page > 0 ? page - 1 : 0) * count;
            std::vector<std::vector<uint8_t>> entries;
            // Only the sessions of the latest Find can be joined; Join checks this list.
            client.found.clear();
            uint64_t seen = 0;
            for (const auto& [serial, sid] : m_Order) {
                if (entries.size() >= count) break;
                if (seen++ < skip) continue;
                entries.push_back(describe(sid, m_Sessions.at(sid)));
                client.found.push_back(sid);
            }
            // Parts of at most kMaxPart bytes, each entry whole in one part.
            std::vector<std::vector<std::vector<uint8_t>>> parts(1);
            // The 4 bytes are ok, part, parts and count; each entry adds 2 for its length.
            size_t partBytes = kHeaderSize + 4;
            for (auto& e : entries) {
                // Two entries of 700 bytes need 1404 with their lengths, so the second starts a
                // new part. The empty() test keeps an oversized first entry from leaving an empty
                // part before it.
                if (partBytes + 2 + e.size() > kMaxPart && !parts.back().empty()) {
                    parts.emplace_back();
                    partBytes = kHeaderSize + 4;
                }
                partBytes += 2 + e.size();
                parts.back().push_back(std::move(e));
            }
            std::vector<std::vector<uint8_t>> messages;
            // No results still give one part with count 0, so the client gets an answer.
            for (size_t p = 0; p < parts.size(); ++p) {
                Writer reply(Kind::Found, request);
                reply.u8(1);
                reply.u8(uint8_t(p));
                reply.u8(uint8_t(parts.size()));
                reply.u8(uint8_t(parts[p].size()));
                for (const auto& e : parts[p]) {
                    reply.u16(uint16_t(e.size()));
                    reply.raw(e.data(), e.size());
                }
                messages.push_back(std::move(reply.bytes));
            }
            answer(from, client, request, std::move(messages));
            return;
        }
        case Kind::Delete: {
            in.raw(id.data(), id.size());
            if (!in.ok() || in.left() != 0) return refuse(from, request);
            const auto it = m_Sessions.find(id);
            // Only the host's own address may delete. The stored answer matters here: a resent
            // Delete would otherwise find the session gone and report 0.
            const bool mine = it != m_Sessions.end() && it->second.host == from;
            if (mine) endSession(it);
            Writer reply(Kind::Deleted, request);
            reply.u8(mine ? 1 : 0);
            answer(from, client, request, {reply.bytes});
            return;
        }
        case Kind::Join: {
            in.raw(id.data(), id.size());
            if (!in.ok() || in.left() != 0) return refuse(from, request);
            const auto it = m_Sessions.find(id);
            bool found = false;
            for (const SessionId& f : client.found) found = found || f == id;
            Writer reply(Kind::JoinReply, request);
            // Covers both an id the client was not shown and a session that has ended since.
            if (!found || it == m_Sessions.end()) {
                reply.u8(0);
                reply.u32(0);
                reply.u16(0);
                answer(from, client, request, {reply.bytes});
                return;
            }
            reply.u8(1);
            reply.u32(it->second.host.ip);
            reply.u16(it->second.host.port);
            answer(from, client, request, {reply.bytes});
            // Sent outside answer, so a resent Join repeats the reply but not the introduction.
            // Request id 0, as it answers nothing the host asked.
            Writer introduce(Kind::Introduce, 0);
            introduce.raw(id.data(), id.size());
            introduce.u32(from.ip);
            introduce.u16(from.port);
            send(it->second.host, introduce.bytes);
            return;
        }
        case Kind::Leave:
            if (in.left() != 0) return void(++m_Refused);
            // Destroys the record that client refers to, so nothing may use it afterwards.
            forget(from);
            return;
        default:
            return refuse(from, request);
    }
}

// Polls *stop between pumps, so a signal handler can set it. Returns 1 if the address cannot be
// opened, 0 after a normal stop.
int RunLobbyService(volatile std::sig_atomic_t* stop) {
    const Address listen = LobbyAddressSetting();
    LobbyServer server(std::make_unique<UdpSocket>());
    if (!server.open(listen)) {
        std::fprintf(stderr, "Lobby service: cannot listen on %s\n", listen.toString().c_str());
        return 1;
    }
    std::printf("Lobby service: listening on %s\n", server.address().toString().c_str());
    std::fflush(stdout);
    while (!*stop) {
        // Sleeps only when nothing was waiting, so a backlog is worked off without pauses and an
        // idle service does not spin.
        if (server.pump() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("Lobby service: stopped with %zu sessions\n", server.sessionCount());
    return 0;
}

}  // namespace mm
