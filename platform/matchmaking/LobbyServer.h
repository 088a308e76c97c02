// The lobby service: the game's stand-in for an online matchmaking service, run on this machine
// (`tolvenar --lobby-service`). It authenticates addresses anonymously, keeps the sessions hosts
// register with their descriptions and a lease the host's pump renews, answers searches (at most
// 20 sessions a result), and introduces a joining client and the session's host to each other
// (each is told the other's address as the service sees it). Every request is checked whole
// before it changes anything; an address holds at most 20 sessions; a join introduction is given
// only for a session the client's last search returned.
#pragma once

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/matchmaking/DatagramSocket.h"
#include "platform/matchmaking/LobbyProtocol.h"

namespace mm {

class LobbyServer {
public:
    // The clock in milliseconds (default: the system's monotonic clock).
    explicit LobbyServer(std::unique_ptr<DatagramSocket> socket, std::function<uint32_t()> nowMs = {});
    bool open(const Address& listen);
    Address address() const { return m_Socket->localAddress(); }

    // Answers every waiting datagram (at most the given number) and ends the leases that ran
    // out; the number handled.
    size_t pump(size_t maxDatagrams = 4096);
    // One datagram from the address.
    void handle(const Address& from, const uint8_t* data, size_t size);
    void expire();

    size_t sessionCount() const { return m_Sessions.size(); }
    size_t clientCount() const { return m_Clients.size(); }
    uint64_t refusedCount() const { return m_Refused; }
    // Ids, keys and tickets come from this seed from now on (the fuzz target's runs repeat).
    void seedRandom(uint64_t seed) { m_Random.seed(seed); }
    // Answers go here instead of the socket when set (the fuzz target and the benchmark).
    void setSendHook(std::function<void(const Address&, const std::vector<uint8_t>&)> hook) {
        m_SendHook = std::move(hook);
    }

private:
    struct Session {
        SessionKey key{};
        Address host;
        uint32_t number = 0;
        uint8_t bytes[4] = {};
        std::vector<uint8_t> tail;  // the subclass's fields, as they came
        uint32_t leaseEnd = 0;
        uint64_t serial = 0;        // creation order: searches list sessions in it
    };
    struct Client {
        uint32_t ticket = 0;
        bool connected = false;
        uint32_t lastSeen = 0;
        size_t sessions = 0;
        std::vector<SessionId> found;  // the last search's sessions
        std::deque<std::pair<uint32_t, std::vector<std::vector<uint8_t>>>> answers;  // by request id
    };

    void send(const Address& to, const std::vector<uint8_t>& bytes);
    void answer(const Address& to, Client& client, uint32_t request, std::vector<std::vector<uint8_t>> messages);
    void refuse(const Address& to, uint32_t request);
    void endSession(std::map<SessionId, Session>::iterator it);
    void forget(const Address& address);
    std::vector<uint8_t> describe(const SessionId& id, const Session& session) const;
    bool due(uint32_t end) const { return int32_t(m_Now - end) >= 0; }

    std::unique_ptr<DatagramSocket> m_Socket;
    std::function<uint32_t()> m_Clock;
    std::function<void(const Address&, const std::vector<uint8_t>&)> m_SendHook;
    std::map<Address, Client> m_Clients;
    std::map<SessionId, Session> m_Sessions;
    std::map<uint64_t, SessionId> m_Order;
    uint64_t m_NextSerial = 1;
    uint64_t m_Refused = 0;
    uint32_t m_Now = 0;
    std::mt19937_64 m_Random;
};

// The service's process: listens on TOLVENAR_LOBBY, says so in one line on standard output,
// and serves until the flag is set (the process's signal handler). 0 on a normal end, 1 when
// the address cannot be bound.
int RunLobbyService(volatile std::sig_atomic_t* stop);

}  // namespace mm
