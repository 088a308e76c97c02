// The game's side of the matchmaking kit, over one datagram socket: start and quit, the network
// layer (status 1 starting, 2 ready, -3 lost; pump, receive-and-dispatch, send-all, stop),
// anonymous authentication, the lobby (connect, status 2 once connected, disconnect), sessions
// (create, find by game type, delete, each a remote task with status 2 once done), the security
// key map, the connection store with its listener, the socket router with its packet
// interceptor and the NAT-traversal registration. Peer connections are opened by the lobby
// service's introduction and punch datagrams between the two peers. Not thread-safe: its user
// calls it from one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/matchmaking/DatagramSocket.h"
#include "platform/matchmaking/LobbyProtocol.h"
#include "platform/matchmaking/MatchMakingInfo.h"

namespace mm {

struct NetStartParams {
    uint16_t localPort = kKitPort;
    Address bind;  // completed by PlatformInit
    std::array<std::string, kStunHosts> stunHosts;
    uint16_t stunPort = kStunPort;
    uint8_t leadingFlag = 0;
};
// Completes the parameters from the settings: the bind address (TOLVENAR_LOBBY_BIND; its port
// is the local port when the setting is not given) and the address services' host names (the
// lobby service's host, which answers each client with the address it sees).
void PlatformInit(NetStartParams& params);

struct AuthInfo {
    std::string user;
    std::string password;
    uint32_t ticket = 0;
    bool valid = false;
};

struct CreateResult {
    SessionId id{};
    SessionKey key{};
};

class RemoteTask {
public:
    static constexpr int kPending = 1;
    // Answered, refused or never answered: every task ends here; only an accepted one has a
    // result to read.
    static constexpr int kDone = 2;

    int getStatus() const { return m_Status; }
    // False unless the task is done and the service accepted it.
    bool getResult(CreateResult& out) const;
    // The sessions into the given descriptions (at most `capacity`, the rest ignored); false
    // when any description is refused (then `count` is 0).
    bool getResult(MatchMakingInfo* const* slots, size_t capacity, size_t& count) const;

private:
    friend class Kit;
    Kind m_Kind = Kind::Auth;
    uint32_t m_Request = 0;
    std::vector<uint8_t> m_Sent;
    uint32_t m_NextSend = 0;
    int m_TriesLeft = 0;
    int m_Status = kPending;
    bool m_Accepted = false;
    CreateResult m_Created;
    std::vector<std::vector<uint8_t>> m_Parts;  // of a found answer, by part
    size_t m_PartsGot = 0;
};
using TaskRef = std::shared_ptr<RemoteTask>;

class Connection {
public:
    enum State { kIdle, kAsking, kPunching, kConnected, kFailed };
    Address getAddress() const { return m_Peer; }
    const SessionId& getSessionId() const { return m_Session; }
    State getState() const { return m_State; }

private:
    friend class Kit;
    Address m_Peer;
    SessionId m_Session{};
    State m_State = kIdle;
    uint32_t m_JoinRequest = 0;
    uint32_t m_NextPunch = 0;
    int m_PunchesLeft = 0;
    bool m_Told = false;
};
using ConnectionRef = std::shared_ptr<Connection>;

class ConnectionListener {
public:
    virtual ~ConnectionListener() = default;
    virtual void onConnection(const ConnectionRef& connection) = 0;
};

class PacketInterceptor {
public:
    virtual ~PacketInterceptor() = default;
    // Every datagram arriving on the kit's socket; true when it took it.
    virtual bool interceptPacket(const Address& from, const uint8_t* data, size_t size) = 0;
};

class Kit {
public:
    static constexpr int kNetIdle = 0;
    static constexpr int kNetStarting = 1;
    static constexpr int kNetReady = 2;
    static constexpr int kNetLost = -3;
    static constexpr int kLobbyDisconnected = 0;
    static constexpr int kLobbyConnecting = 1;
    static constexpr int kLobbyConnected = 2;

    // The socket maker (default: UDP) and the clock in milliseconds (default: monotonic).
    explicit Kit(std::function<std::unique_ptr<DatagramSocket>()> makeSocket = {},
                 std::function<uint32_t()> nowMs = {});
    ~Kit();

    // ---- Start and quit -------------------------------------------------------------------
    bool init(bool verbose);
    void quit();
    bool isInitialised() const { return m_Init; }

    // ---- Network layer --------------------------------------------------------------------
    // Accepts the parameters (status 1); the pump opens the socket (status 2, or -3).
    bool netStart(const NetStartParams& params);
    int netStatus() const;
    void netPump();
    // Reads every waiting datagram: the interceptor first, then the kit's own.
    void receiveAndDispatchAll();
    // Resends, renewals and punches that are due.
    void sendAll();
    void netStop();
    // The address the lobby service sees this socket at, once authenticated; else the socket's.
    std::shared_ptr<const Address> getLocalCommonAddress() const;
    DatagramSocket* getSocket() const { return m_Socket.get(); }
    bool sendRaw(const Address& to, const uint8_t* data, size_t size);

    // ---- Authentication -------------------------------------------------------------------
    void authenticateAnonymous(const Address& host, uint32_t number, AuthInfo& into);
    bool isAuthBusy() const { return m_AuthTask && m_AuthTask->m_Status == RemoteTask::kPending; }
    void authPump();

    // ---- Lobby ----------------------------------------------------------------------------
    void lobbyConnect(const Address& lobby, const AuthInfo& auth);
    int lobbyStatus() const { return m_LobbyStatus; }
    // Present once the lobby is connected.
    bool hasMatchMaking() const { return m_LobbyStatus == kLobbyConnected; }
    void lobbyDisconnect();

    // ---- Sessions -------------------------------------------------------------------------
    TaskRef createSession(MatchMakingInfo& info);
    TaskRef findSessionsByGameType(uint32_t wanted, uint32_t page);
    TaskRef deleteSession(const SessionId& id);

    // ---- Security key map -----------------------------------------------------------------
    void putKey(const SessionId& id, const SessionKey& key) { m_Keys[id] = key; }
    void removeKey(const SessionId& id) { m_Keys.erase(id); }
    bool hasKey(const SessionId& id) const { return m_Keys.count(id) != 0; }

    // ---- Connection store, socket router, NAT traversal -------------------------------------
    bool hasConnectionStore() const { return m_Init && m_Socket != nullptr; }
    void registerListener(ConnectionListener* listener) { m_Listener = listener; }
    void registerInterceptor(PacketInterceptor* interceptor) { m_Interceptor = interceptor; }
    void registerHost(const Address& host, const SessionId& id) { m_NatHosts[id] = host; }
    ConnectionRef getConnection(const Address& host, const SessionId& id);
    // Asks the lobby to introduce this end to the session's host; true when asked.
    bool connect(const ConnectionRef& connection);

    // What the kit refused on its socket (not its own, or malformed).
    uint64_t refusedCount() const { return m_Refused; }
    // One datagram as the receive step treats it (the fuzz target's entry).
    void dispatch(const Address& from, const uint8_t* data, size_t size);

private:
    TaskRef request(Kind kind, Writer&& message, int tries);
    void onMessage(const Address& from, const uint8_t* data, size_t size);
    void sendPunch(Connection& connection, bool answer);
    void established(const ConnectionRef& connection);
    TaskRef findTask(uint32_t request) const;

    std::function<std::unique_ptr<DatagramSocket>()> m_MakeSocket;
    std::function<uint32_t()> m_Clock;
    std::unique_ptr<DatagramSocket> m_Socket;
    NetStartParams m_Params;
    bool m_Init = false;
    bool m_Started = false;
    bool m_Open = false;
    bool m_Lost = false;
    uint32_t m_NextRequest = 1;
    std::vector<TaskRef> m_Tasks;  // waiting for their answers
    TaskRef m_AuthTask;
    AuthInfo* m_AuthInto = nullptr;
    Address m_AuthHost;
    Address m_Lobby;
    int m_LobbyStatus = kLobbyDisconnected;
    TaskRef m_ConnectTask;
    std::shared_ptr<const Address> m_Common;
    std::map<SessionId, SessionKey> m_Keys;
    std::map<SessionId, Address> m_NatHosts;
    std::map<SessionId, uint32_t> m_Renewals;  // hosted sessions: when each is renewed next
    std::vector<ConnectionRef> m_Connections;
    ConnectionListener* m_Listener = nullptr;
    PacketInterceptor* m_Interceptor = nullptr;
    uint64_t m_Refused = 0;
};

}  // namespace mm
