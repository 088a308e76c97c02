/*
 * Runs one end of matchmaking over a single UDP socket: login, the lobby connection, session
 * requests and punched connections to other players. Requests that expect an answer become shared
 * RemoteTasks in m_Tasks, which sendAll resends until onMessage matches an answer to their id or
 * their tries run out. No thread or timer runs here, so the caller must keep pumping. The working
 * order is init, netStart, netPump until ready, authenticateAnonymous, lobbyConnect, then sessions
 * and joins. m_Renewals marks the sessions hosted here, and m_Keys holds the keys that punches are
 * proved with.
 */
#include "platform/matchmaking/MatchKit.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace mm {

namespace {

uint32_t MatchKitSteadyMs() {
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps about every 49.7 days, so times must be compared through Due
    // and not with a plain less-than.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The signed difference survives the clock's wrap: with at = 0xFFFFFFF0 and now = 5 the difference
// is 21, so it is due, though now is the smaller number. It holds while the two times are less
// than 2^31 ms (about 24 days) apart.
bool Due(uint32_t now, uint32_t at) { return int32_t(now - at) >= 0; }

}  // namespace

void PlatformInit(NetStartParams& params) {
    const char* bind = std::getenv(kLobbyBindVariable);
    params.bind = LobbyBindSetting();
    // Tests the raw variable because LobbyBindSetting cannot tell "unset" from "set to the
    // default". Without a setting the caller's localPort replaces the default port; a setting that
    // is present but malformed keeps the default port.
    if (!bind || !*bind) params.bind.port = params.localPort;
    const std::string host = LobbyHostSetting();
    for (std::string& name : params.stunHosts) name = host;
}

bool RemoteTask::getResult(CreateResult& out) const {
    if (m_Status != kDone || !m_Accepted || m_Kind != Kind::Create) return false;
    out = m_Created;
    return true;
}

// Decodes the stored parts on each call: a part is a count byte, then for each entry a u16 length
// and that many bytes. Any malformed part gives false with count 0, though slots filled before the
// fault keep their new contents.
bool RemoteTask::getResult(MatchMakingInfo* const* slots, size_t capacity, size_t& count) const {
    count = 0;
    if (m_Status != kDone || !m_Accepted || m_Kind != Kind::Find) return false;
    size_t filled = 0;
    for (const auto& part : m_Parts) {
        Reader in(part.data(), part.size());
        const size_t entries = in.u8();
        for (size_t i = 0; i < entries; ++i) {
            const uint16_t length = in.u16();
            if (!in.ok() || in.left() < length) return false;
            // Entries beyond the capacity are still measured and skipped, so the whole answer is
            // checked even when the caller has few slots.
            if (filled < capacity) {
                TypedBuffer description(in.here(), length);
                if (!slots[filled]->deserialize(description)) return false;
                ++filled;
            }
            // Moves by the stated length, not by what deserialize consumed, so the next entry
            // starts at the right byte either way.
            in.skip(length);
        }
        if (!in.ok() || in.left() != 0) return false;
    }
    count = filled;
    return true;
}

// An empty function selects the real UDP socket or the steady clock; passing others lets the kit
// run without network or real time.
Kit::Kit(std::function<std::unique_ptr<DatagramSocket>()> makeSocket, std::function<uint32_t()> nowMs)
    : m_MakeSocket(makeSocket ? std::move(makeSocket) : [] { return std::unique_ptr<DatagramSocket>(new UdpSocket); }),
      m_Clock(nowMs ? std::move(nowMs) : MatchKitSteadyMs) {}

Kit::~Kit() { quit(); }

bool Kit::init(bool) {
    m_Init = true;
    return true;
}

void Kit::quit() {
    netStop();
    m_Init = false;
}

// Only records the parameters; the first netPump opens the socket, so the status stays
// kNetStarting until then. Refused before init and while already started.
bool Kit::netStart(const NetStartParams& params) {
    if (!m_Init || m_Started) return false;
    m_Params = params;
    m_Started = true;
    m_Open = false;
    m_Lost = false;
    return true;
}

int Kit::netStatus() const {
    if (!m_Started) return kNetIdle;
    if (m_Lost) return kNetLost;
    return m_Open ? kNetReady : kNetStarting;
}

// The call that opens the socket returns straight after; later calls watch for its loss. Once
// lost, the kit does nothing here until netStop and a new netStart.
void Kit::netPump() {
    if (!m_Started || m_Lost) return;
    if (!m_Open) {
        m_Socket = m_MakeSocket();
        if (m_Socket->open(m_Params.bind)) {
            m_Open = true;
        } else {
            // The port is taken (another game on this machine): any free one of the same address.
            Address any = m_Params.bind;
            // Port 0 lets the system choose, which is why the log line asks the socket for its
            // actual address.
            any.port = 0;
            if (m_Socket->open(any)) {
                LogError("port " + std::to_string(m_Params.bind.port) + " is taken; the kit uses " +
                         m_Socket->localAddress().toString());
                m_Open = true;
            } else {
                LogError("cannot open the kit's socket on " + m_Params.bind.toString());
                m_Lost = true;
            }
        }
        return;
    }
    if (m_Socket->lost()) m_Lost = true;
}

// Also clears the lost flag, so netStart can be called again without a new init.
void Kit::netStop() {
    m_Tasks.clear();
    m_AuthTask.reset();
    m_ConnectTask.reset();
    m_Connections.clear();
    m_Renewals.clear();
    m_LobbyStatus = kLobbyDisconnected;
    m_Socket.reset();
    m_Started = false;
    m_Open = false;
    m_Lost = false;
}

std::shared_ptr<const Address> Kit::getLocalCommonAddress() const {
    // The address from the last login answer goes first; before one arrives, the socket's own
    // address stands in, or an empty one without a socket.
    if (m_Common) return m_Common;
    return std::make_shared<const Address>(m_Socket ? m_Socket->localAddress() : Address());
}

bool Kit::sendRaw(const Address& to, const uint8_t* data, size_t size) {
    if (!m_Open || !m_Socket) return false;
    return m_Socket->sendTo(to, data, size);
}

// Queues a finished message and makes its first send before returning. With 20 tries and 250 ms
// between them, sends go out at 0 to 4750 ms and the task ends unanswered at the first pump from
// 5000 ms on.
TaskRef Kit::request(Kind kind, Writer&& message, int tries) {
    auto task = std::make_shared<RemoteTask>();
    task->m_Kind = kind;
    // Reads the id back from the header, low byte first, after the mark and kind bytes: 05 01 00
    // 00 gives 261. This must happen before the bytes are moved into the task.
    task->m_Request = uint32_t(message.bytes[2]) | uint32_t(message.bytes[3]) << 8 |
                      uint32_t(message.bytes[4]) << 16 | uint32_t(message.bytes[5]) << 24;
    task->m_Sent = std::move(message.bytes);
    task->m_TriesLeft = tries;
    task->m_NextSend = m_Clock();
    if (!m_Open) {
        task->m_Status = RemoteTask::kDone;  // never sent: done, nothing to read
        return task;
    }
    m_Tasks.push_back(task);
    sendAll();
    return task;
}

TaskRef Kit::findTask(uint32_t requestId) const {
    for (const TaskRef& t : m_Tasks)
        if (t->m_Request == requestId) return t;
    return nullptr;
}

// Keeps a pointer to the caller's AuthInfo, which must therefore live until the task ends. The
// socket must already be open, or the task comes back done without a send.
void Kit::authenticateAnonymous(const Address& host, uint32_t number, AuthInfo& into) {
    m_AuthHost = host;
    m_AuthInto = &into;
    into.valid = false;
    Writer message(Kind::Auth, m_NextRequest++);
    message.u32(number);
    m_AuthTask = request(Kind::Auth, std::move(message), kAuthTries);
}

void Kit::authPump() {
    netPump();
    // Receiving before sending lets an answer that is already waiting retire its task, so it is
    // not sent once more.
    receiveAndDispatchAll();
    sendAll();
}

void Kit::lobbyConnect(const Address& lobby, const AuthInfo& auth) {
    m_Lobby = lobby;
    m_LobbyStatus = kLobbyConnecting;
    Writer message(Kind::Connect, m_NextRequest++);
    message.u32(auth.ticket);
    // Asked again until the lobby answers, however long (the matchmaker shows the wait).
    m_ConnectTask = request(Kind::Connect, std::move(message), 1 << 30);
    // request returns a finished task when the socket is not open; without this the status would
    // stay at connecting for good.
    if (m_ConnectTask->m_Status == RemoteTask::kDone) m_LobbyStatus = kLobbyDisconnected;
}

void Kit::lobbyDisconnect() {
    if (m_LobbyStatus == kLobbyDisconnected) return;
    // Leave is sent once and not tracked as a task, so nothing waits for an answer or resends it.
    const Writer message(Kind::Leave, m_NextRequest++);
    sendRaw(m_Lobby, message.bytes.data(), message.bytes.size());
    m_LobbyStatus = kLobbyDisconnected;
    m_ConnectTask.reset();
    // Ends renewal of every hosted session, and with it this end's acceptance of introductions for
    // them.
    m_Renewals.clear();
}

TaskRef Kit::createSession(MatchMakingInfo& info) {
    TypedBuffer description;
    info.serialize(description);
    Writer message(Kind::Create, m_NextRequest++);
    // The size limit also keeps the u16 length below from being cut. A failure here is a task that
    // is done from the start and never enters m_Tasks, so callers poll it like any other.
    if (description.bytes().size() > kMaxDescription || m_LobbyStatus != kLobbyConnected) {
        auto failed = std::make_shared<RemoteTask>();
        failed->m_Kind = Kind::Create;
        failed->m_Status = RemoteTask::kDone;
        return failed;
    }
    message.u16(uint16_t(description.bytes().size()));
    message.raw(description.bytes().data(), description.bytes().size());
    return request(Kind::Create, std::move(message), kRequestTries);
}

TaskRef Kit::findSessionsByGameType(uint32_t wanted, uint32_t page) {
    Writer message(Kind::Find, m_NextRequest++);
    message.u32(wanted);
    message.u32(page);
    return request(Kind::Find, std::move(message), kRequestTries);
}

TaskRef Kit::deleteSession(const SessionId& id) {
    // Dropped before the request so the send inside it cannot renew the session being deleted. It
    // stays dropped even if the delete goes unanswered.
    m_Renewals.erase(id);
    Writer message(Kind::Delete, m_NextRequest++);
    message.raw(id.data(), id.size());
    return request(Kind::Delete, std::move(message), kRequestTries);
}

// Returns the existing connection for the same peer and session, else makes one. At the cap of 64
// the earliest failed or connected entry makes room; if all are still in progress the result is
// null, which callers must check. An evicted connection lives on for whoever holds it, but the kit
// no longer finds it.
ConnectionRef Kit::getConnection(const Address& host, const SessionId& id) {
    for (const ConnectionRef& c : m_Connections)
        if (c->m_Peer == host && c->m_Session == id) return c;
    if (m_Connections.size() >= kMaxConnections) {
        const auto done = std::find_if(m_Connections.begin(), m_Connections.end(), [](const ConnectionRef& c) {
            return c->m_State == Connection::kFailed || c->m_State == Connection::kConnected;
        });
        if (done == m_Connections.end()) return nullptr;
        m_Connections.erase(done);
    }
    auto connection = std::make_shared<Connection>();
    connection->m_Peer = host;
    connection->m_Session = id;
    m_Connections.push_back(connection);
    return connection;
}

// True means the join request has been started, not that the peers are connected; the outcome
// shows in the connection's state and through the listener. The session's key must be in m_Keys
// first, since punches cannot be proved without it.
bool Kit::connect(const ConnectionRef& connection) {
    if (!connection || !m_Open || m_LobbyStatus != kLobbyConnected) return false;
    if (!m_Keys.count(connection->m_Session)) return false;
    Writer message(Kind::Join, m_NextRequest++);
    message.raw(connection->m_Session.data(), connection->m_Session.size());
    connection->m_State = Connection::kAsking;
    // This id is how an answer, a refusal or a timeout finds its connection again.
    connection->m_JoinRequest = request(Kind::Join, std::move(message), kRequestTries)->m_Request;
    return true;
}

void Kit::receiveAndDispatchAll() {
    if (!m_Open) return;
    uint8_t buffer[kMaxDatagram];
    Address from;
    size_t size = 0;
    // Bounded: a flood cannot keep the pump here.
    for (int i = 0; i < 4096 && m_Socket->receive(from, buffer, sizeof buffer, size); ++i) {
        // An oversized datagram is counted and dropped; passing its size on would let the parser
        // read beyond the buffer.
        if (size > sizeof buffer) {
            ++m_Refused;
            continue;
        }
        dispatch(from, buffer, size);
    }
    if (m_Socket->lost()) m_Lost = true;
}

void Kit::dispatch(const Address& from, const uint8_t* data, size_t size) {
    // The interceptor sees each datagram first, and returning true keeps it from the kit's own
    // parsing.
    if (m_Interceptor && m_Interceptor->interceptPacket(from, data, size)) return;
    onMessage(from, data, size);
}

void Kit::sendPunch(Connection& connection, bool answer) {
    const auto key = m_Keys.find(connection.m_Session);
    if (key == m_Keys.end()) return;
    // Request id 0 is used because punches belong to no task; the proof ties them to the session,
    // and the key itself is not written into the message.
    Writer message(Kind::Punch, 0);
    message.raw(connection.m_Session.data(), connection.m_Session.size());
    message.u64(PunchProof(connection.m_Session, key->second));
    message.u8(answer ? 1 : 0);
    sendRaw(connection.m_Peer, message.bytes.data(), message.bytes.size());
}

void Kit::established(const ConnectionRef& connection) {
    if (connection->m_State == Connection::kConnected) return;
    connection->m_State = Connection::kConnected;
    if (m_Listener && !connection->m_Told) {
        // Set before the callback, so a nested call cannot announce twice. The flag outlasts the
        // state: a connection that is joined again later does not announce again.
        connection->m_Told = true;
        m_Listener->onConnection(connection);
    }
}

// Handles one datagram: punches come from peers, introductions and answers from the services.
// Malformed or unexpected messages are counted in m_Refused and dropped; fields are read first and
// the reader's ok() is tested once afterwards, before they are used.
void Kit::onMessage(const Address& from, const uint8_t* data, size_t size) {
    Reader in(data, size);
    Kind kind{};
    uint32_t requestId = 0;
    if (!ReadHeader(in, kind, requestId)) return void(++m_Refused);
    SessionId id{};
    if (kind == Kind::Punch) {
        in.raw(id.data(), id.size());
        const uint64_t proof = in.u64();
        const uint8_t answer = in.u8();
        if (!in.ok() || in.left() != 0) return void(++m_Refused);
        const auto key = m_Keys.find(id);
        // The proof is checked before any connection is looked up or created, so a wrong one costs
        // no slot in the list.
        if (key == m_Keys.end() || proof != PunchProof(id, key->second)) return void(++m_Refused);
        // A host takes punches from any holder of its session's key; a joining end only from the
        // host it asked the lobby for.
        ConnectionRef connection;
        // kAsking counts too: the host may hear of the join first, and its punch can arrive ahead
        // of the lobby's reply to this end.
        for (const ConnectionRef& c : m_Connections)
            if (c->m_Peer == from && c->m_Session == id && c->m_State != Connection::kIdle &&
                c->m_State != Connection::kFailed)
                connection = c;
        // An entry in m_Renewals means this end hosts the session, so a punch that outruns the
        // lobby's introduction creates the connection itself.
        if (!connection && m_Renewals.count(id)) connection = getConnection(from, id);
        if (!connection) return void(++m_Refused);
        // Only punches marked 0 are answered, otherwise two ends would answer each other
        // endlessly. A connected end still replies, so a peer whose answer was lost can finish.
        if (!answer) sendPunch(*connection, true);
        established(connection);
        return;
    }
    if (kind == Kind::Introduce) {
        // Only from the lobby, about a session this end hosts.
        in.raw(id.data(), id.size());
        // Read into a local first because C++ leaves the order of evaluating arguments open; two
        // reads inside one call could take the port before the address.
        const uint32_t peerIp = in.u32();
        const Address peer(peerIp, in.u16());
        if (!in.ok() || in.left() != 0 || from != m_Lobby || !m_Keys.count(id) || !m_Renewals.count(id))
            return void(++m_Refused);
        ConnectionRef connection = getConnection(peer, id);
        // A repeated introduction must not push a working connection back to punching.
        if (!connection || connection->m_State == Connection::kConnected) return;
        connection->m_State = Connection::kPunching;
        connection->m_PunchesLeft = kPunchTries;
        // Due at once, so the sendAll below sends the first punch without waiting for the next
        // pump.
        connection->m_NextPunch = m_Clock();
        sendAll();
        return;
    }
    // Answers: from the service the request went to, for a request still waiting.
    const TaskRef task = findTask(requestId);
    const Address expected = task && task->m_Kind == Kind::Auth ? m_AuthHost : m_Lobby;
    // A finished task has left m_Tasks, so a late or duplicate answer finds none and is refused
    // here.
    if (!task || from != expected) return void(++m_Refused);
    // Ends the task and stops its resends. The local TaskRef keeps the task alive after it leaves
    // the list, and getResult yields data only when accepted is true.
    const auto finish = [&](bool accepted) {
        task->m_Accepted = accepted;
        task->m_Status = RemoteTask::kDone;
        m_Tasks.erase(std::remove(m_Tasks.begin(), m_Tasks.end(), task), m_Tasks.end());
    };
    if (kind == Kind::Refused) {
        if (in.left() != 0) return void(++m_Refused);
        // Compared with the current connect task, so a refusal of any other request leaves the
        // lobby status alone.
        if (task == m_ConnectTask) m_LobbyStatus = kLobbyDisconnected;
        for (const ConnectionRef& c : m_Connections)
            if (c->m_JoinRequest == requestId && c->m_State == Connection::kAsking) c->m_State = Connection::kFailed;
        finish(false);
        return;
    }
    switch (kind) {
        case Kind::AuthReply: {
            const uint32_t ticket = in.u32();
            const uint32_t seenIp = in.u32();
            const Address seen(seenIp, in.u16());
            if (task->m_Kind != Kind::Auth || !in.ok() || in.left() != 0) return void(++m_Refused);
            // The answer to a login that a newer one has replaced still updates m_Common below,
            // but must not fill the newer caller's AuthInfo.
            if (m_AuthInto && task == m_AuthTask) {
                m_AuthInto->ticket = ticket;
                m_AuthInto->valid = true;
            }
            m_Common = std::make_shared<const Address>(seen);
            finish(true);
            return;
        }
        case Kind::Connected:
            if (task->m_Kind != Kind::Connect || in.left() != 0) return void(++m_Refused);
            m_LobbyStatus = kLobbyConnected;
            finish(true);
            return;
        case Kind::Created: {
            const uint8_t ok = in.u8();
            CreateResult result;
            in.raw(result.id.data(), result.id.size());
            in.raw(result.key.data(), result.key.size());
            if (task->m_Kind != Kind::Create || !in.ok() || in.left() != 0) return void(++m_Refused);
            task->m_Created = result;
            // Besides scheduling the first renewal in 2000 ms, this entry marks the session as
            // hosted here, which introductions and unexpected punches are checked against.
            if (ok) m_Renewals[result.id] = m_Clock() + kRenewIntervalMs;
            finish(ok != 0);
            return;
        }
        // A result may span several datagrams in any order. With parts = 3 and arrivals 2, 0, 1,
        // the first sizes the list to 3 and the last brings the count to 3 and finishes the task.
        // The bytes stay undecoded until getResult.
        case Kind::Found: {
            const uint8_t ok = in.u8();
            const uint8_t part = in.u8();
            const uint8_t parts = in.u8();
            if (task->m_Kind != Kind::Find || !in.ok() || parts == 0 || part >= parts) return void(++m_Refused);
            if (task->m_Parts.empty()) task->m_Parts.resize(parts);
            if (task->m_Parts.size() != parts) return void(++m_Refused);
            if (!ok) {
                finish(false);
                return;
            }
            // A resent search can bring the same part again; counting it twice would finish the
            // task while another part is still absent.
            if (task->m_Parts[part].empty()) {
                task->m_Parts[part].assign(in.here(), in.here() + in.left());
                ++task->m_PartsGot;
            }
            if (task->m_PartsGot == parts) finish(true);
            return;
        }
        case Kind::Deleted:
            // Read only so that the length check works out; its value does not affect the outcome.
            in.u8();
            if (task->m_Kind != Kind::Delete || !in.ok() || in.left() != 0) return void(++m_Refused);
            finish(true);
            return;
        case Kind::JoinReply: {
            const uint8_t ok = in.u8();
            const uint32_t hostIp = in.u32();
            const Address host(hostIp, in.u16());
            if (task->m_Kind != Kind::Join || !in.ok() || in.left() != 0) return void(++m_Refused);
            for (const ConnectionRef& c : m_Connections) {
                // A connection already completed by an early punch is no longer kAsking and is
                // left as it is.
                if (c->m_JoinRequest != requestId || c->m_State != Connection::kAsking) continue;
                if (!ok) {
                    c->m_State = Connection::kFailed;
                    continue;
                }
                // The service's view of the host's address wins over the registered one.
                c->m_Peer = host;
                c->m_State = Connection::kPunching;
                c->m_PunchesLeft = kPunchTries;
                c->m_NextPunch = m_Clock();
            }
            // The task must leave the list before sendAll runs, or the answered join could be sent
            // once more.
            finish(ok != 0);
            sendAll();
            return;
        }
        default:
            ++m_Refused;
            return;
    }
}

// Does the timed sending in three passes: waiting requests, lease renewals, then punches. It runs
// from the pump and also directly after a new request or introduction, so an item goes out only
// when its own time has come.
void Kit::sendAll() {
    if (!m_Open) return;
    const uint32_t now = m_Clock();
    for (size_t i = 0; i < m_Tasks.size();) {
        // A copy, not a reference: the erase below would otherwise leave it pointing at a
        // different task or past the end.
        const TaskRef task = m_Tasks[i];
        if (!Due(now, task->m_NextSend)) {
            ++i;
            continue;
        }
        if (task->m_TriesLeft-- <= 0) {
            task->m_Status = RemoteTask::kDone;  // unanswered: done, nothing to read
            if (task == m_ConnectTask) m_LobbyStatus = kLobbyDisconnected;
            for (const ConnectionRef& c : m_Connections)
                if (c->m_JoinRequest == task->m_Request && c->m_State == Connection::kAsking)
                    c->m_State = Connection::kFailed;
            // The index stays put because the next task moves into this place.
            m_Tasks.erase(m_Tasks.begin() + long(i));
            continue;
        }
        const Address to = task->m_Kind == Kind::Auth ? m_AuthHost : m_Lobby;
        sendRaw(to, task->m_Sent.data(), task->m_Sent.size());
        // Counted from now rather than from the missed time, so a stalled pump sends one copy when
        // it resumes, not a burst.
        task->m_NextSend = now + kResendMs;
        ++i;
    }
    if (m_LobbyStatus == kLobbyConnected) {
        // Renewals are sent without a task, so a lost one is simply followed by the next. The
        // 10000 ms lease spans five intervals, which leaves room for a few losses.
        for (auto& [id, at] : m_Renewals) {
            if (!Due(now, at)) continue;
            Writer message(Kind::Renew, m_NextRequest++);
            message.raw(id.data(), id.size());
            sendRaw(m_Lobby, message.bytes.data(), message.bytes.size());
            at = now + kRenewIntervalMs;
        }
    }
    for (const ConnectionRef& c : m_Connections) {
        if (c->m_State != Connection::kPunching || !Due(now, c->m_NextPunch)) continue;
        // After 50 punches 100 ms apart, about five seconds, the connection fails at the next due
        // time.
        if (c->m_PunchesLeft-- <= 0) {
            c->m_State = Connection::kFailed;
            continue;
        }
        sendPunch(*c, false);
        c->m_NextPunch = now + kPunchIntervalMs;
    }
}

}  // namespace mm
