#include "platform/net/EnetTransport.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/net/NetConfig.h"
#include "platform/net/NetLog.h"
#include "platform/os/Os.h"

namespace net {

namespace {

std::mutex g_InitMutex;
// Live transports: the first starts ENet and the last stops it, under g_InitMutex.
int g_InitCount = 0;
// The transport whose host is being serviced on this thread: the intercept hook is a plain
// function and the host has no field of ours.
thread_local EnetTransport* g_Servicing = nullptr;

// A graceful close carries this; ENet gives 0 for a peer that timed out.
constexpr enet_uint32 kCloseData = 1;

// ENet wants the host in network byte order but the port in host order, so only the host is
// swapped.
ENetAddress ToEnet(const Address& a) {
    ENetAddress e;
    e.host = htonl(a.netNum);
    e.port = a.port;
    return e;
}

Address FromEnet(const ENetAddress& e) { return Address(ntohl(e.host), e.port); }

}  // namespace

uint32_t ToNetworkOrder(uint32_t host) { return htonl(host); }

EnetTransport::EnetTransport() {
    std::lock_guard lock(g_InitMutex);
    if (g_InitCount++ == 0 && enet_initialize() != 0) Log("Network: ENet could not start");
}

EnetTransport::~EnetTransport() {
    if (m_Host) enet_host_destroy(m_Host);
    for (StandIn& s : m_StandIns) ::close(s.fd);
    std::lock_guard lock(g_InitMutex);
    if (--g_InitCount == 0) enet_deinitialize();
}

bool EnetTransport::open(const Address& bind) {
    if (m_Host) return true;
    ENetAddress address = ToEnet(bind);
    m_Host = enet_host_create(&address, kMaxPeers, kChannelCount, 0, 0);
    if (!m_Host) {
        Log("Network: cannot bind " + bind.toString());
        return false;
    }
    m_Host->mtu = kTransportMtu;
    m_Host->intercept = &EnetTransport::Intercept;
    m_Host->compressor.context = nullptr;
    enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress actual;
    // With port 0 the system picks the port and only the socket knows it; DrainIncomingQueue needs
    // the real one to reach ENet.
    if (enet_socket_get_address(m_Host->socket, &actual) == 0) {
        m_Bound = FromEnet(actual);
    } else {
        m_Bound = bind;
    }
    return true;
}

PeerId EnetTransport::Adopt(ENetPeer* peer) {
    const PeerId id = m_NextId++;
    // kNoPeer is not given out, because poll reads it in peer->data as a peer without an owner.
    if (m_NextId == kNoPeer) m_NextId = 1;
    peer->data = reinterpret_cast<void*>(uintptr_t(id));
    enet_peer_timeout(peer, kTimeoutLimit, m_TimeoutMinMs, m_TimeoutMaxMs);
    enet_peer_ping_interval(peer, kPingIntervalMs);
    m_Peers[id] = peer;
    return id;
}

void EnetTransport::setPeerTimeouts(uint32_t minMs, uint32_t maxMs) {
    m_TimeoutMinMs = minMs;
    // A maximum below the minimum is raised to it. Present peers get the values here, later ones
    // in Adopt.
    m_TimeoutMaxMs = maxMs < minMs ? minMs : maxMs;
    for (auto& [id, peer] : m_Peers) enet_peer_timeout(peer, kTimeoutLimit, m_TimeoutMinMs, m_TimeoutMaxMs);
}

ENetPeer* EnetTransport::Find(PeerId id) const {
    auto it = m_Peers.find(id);
    return it == m_Peers.end() ? nullptr : it->second;
}

// Holds down ENet's resend intervals, which double each time a reliable message goes unanswered.
// It runs before each service call, since servicing can raise them again.
void EnetTransport::BoundResendIntervals() {
    const enet_uint32 now = enet_time_get();
    for (auto& [id, peer] : m_Peers) {
        if (enet_list_empty(&peer->sentReliableCommands)) continue;
        const enet_uint32 estimate = peer->roundTripTime + 4 * peer->roundTripTimeVariance;
        // A round trip of 50 ms with variance 5 gives an estimate of 70 and a bound of 140, if the
        // two limits allow it. An interval grown to 560 is then cut to 140, and a message sent at
        // 1000 is due at 1140.
        const enet_uint32 bound = std::clamp<enet_uint32>(2 * estimate, kMinResendBoundMs, kMaxResendBoundMs);
        enet_uint32 next = peer->nextTimeout;
        for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
             it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
            // The list node is the first member of ENet's command, which is what makes this cast
            // work.
            auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
            if (command->roundTripTimeout <= bound) continue;
            command->roundTripTimeout = bound;
            // ENet gives a silent peer up once a message's interval reaches its limit (a multiple
            // of its first interval), which the bounded interval may never do. The limit is
            // brought down to it once the message has waited as long as the doubling would have
            // taken to get there (about twice the limit), so a peer is kept about as long as
            // before: briefly on a quick link, long where the first estimate was long, as on a
            // starved machine.
            if (peer->earliestTimeout != 0 && now - peer->earliestTimeout >= 2 * command->roundTripTimeoutLimit)
                command->roundTripTimeoutLimit = std::min(command->roundTripTimeoutLimit, bound);
            const enet_uint32 due = command->sentTime + bound;
            // The signed difference keeps the order right when the millisecond clock wraps; 0
            // stands for no time set.
            if (next == 0 || int32_t(due - next) < 0) next = due;
        }
        // The host looks at the resend timers only once the earliest of them is due.
        if (next != peer->nextTimeout) peer->nextTimeout = int32_t(next - now) < 0 ? now : next;
    }
}

EnetTransport::ResendState EnetTransport::resendState() const {
    ResendState state;
    for (const auto& [id, peer] : m_Peers) {
        for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
             it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
            const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(it);
            state.longestIntervalMs = std::max<uint32_t>(state.longestIntervalMs, command->roundTripTimeout);
            state.mostSends = std::max<uint32_t>(state.mostSends, command->sendAttempts);
        }
    }
    return state;
}

PeerId EnetTransport::connect(const Address& to) {
    if (!m_Host) return kNoPeer;
    Address target = to;
    if (m_Routing.isOn()) {
        StandIn* standIn = StandInFor(to);
        if (!standIn) return kNoPeer;
        target = standIn->local;
    }
    ENetAddress address = ToEnet(target);
    ENetPeer* peer = enet_host_connect(m_Host, &address, kChannelCount, 0);
    if (!peer) return kNoPeer;
    return Adopt(peer);
}

void EnetTransport::disconnect(PeerId id) {
    if (ENetPeer* peer = Find(id)) {
        // Messages already queued still go out before the close. With data cleared, poll swallows
        // ENet's later event for this peer, so the caller hears no more of the id.
        enet_peer_disconnect_later(peer, kCloseData);
        peer->data = nullptr;
        m_Peers.erase(id);
    }
}

void EnetTransport::reset(PeerId id) {
    if (ENetPeer* peer = Find(id)) {
        // Ends the connection at once, without an event here or word to the other end, which has
        // to time out. A leftover id would be taken by poll for that of the next peer to connect
        // in this slot.
        peer->data = nullptr;
        enet_peer_reset(peer);
        m_Peers.erase(id);
    }
}

bool EnetTransport::send(PeerId id, uint8_t channel, const uint8_t* data, size_t size) {
    ENetPeer* peer = Find(id);
    if (!peer || channel >= kChannelCount) return false;
    // Only kChannelOrdered is resent and kept in order; messages on the other channels may be lost
    // or overtake each other.
    const enet_uint32 flags =
        channel == kChannelOrdered ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* packet = enet_packet_create(data, size, flags);
    if (!packet) return false;
    if (enet_peer_send(peer, channel, packet) != 0) {
        // ENet takes the packet over only when the send succeeds; otherwise it is still ours to
        // free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

bool EnetTransport::sendRaw(const Address& to, const uint8_t* data, size_t size) {
    if (!m_Host || size > kMaxDatagram) return false;
    ENetAddress address = ToEnet(to);
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(data);
    buffer.dataLength = size;
    return enet_socket_send(m_Host->socket, &address, &buffer, 1) == int(size);
}

bool EnetTransport::sendConnectionless(const Address& to, const uint8_t* data, size_t size) {
    // The mark takes one byte, so the payload can be kMaxDatagram - 1 bytes at most.
    if (size + 1 > kMaxDatagram) return false;
    uint8_t buffer[kMaxDatagram];
    buffer[0] = kConnectionlessMark;
    std::memcpy(buffer + 1, data, size);
    if (m_Routing.isOn()) return m_Routing.send(to, buffer, size + 1);
    return sendRaw(to, buffer, size + 1);
}

// ENet calls this for a received datagram before reading it as its own protocol: 1 means taken, 0
// leaves it to ENet. A marked datagram loses its first byte and waits in m_Waiting for poll.
int EnetTransport::Intercept(ENetHost* host, ENetEvent*) {
    EnetTransport* self = g_Servicing;
    if (!self || self->m_Host != host) return 0;
    const uint8_t* data = host->receivedData;
    const size_t size = host->receivedDataLength;
    if (size > kMaxDatagram) return 1;  // longer than any datagram of ours: refused
    if (size == 0 || data[0] != kConnectionlessMark) return 0;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Connectionless;
    e.address = FromEnet(host->receivedAddress);
    e.data.assign(data + 1, data + size);
    self->m_Waiting.push_back(std::move(e));
    return 1;
}

bool EnetTransport::poll(TransportEvent& out) {
    if (!m_Host) return false;
    if (m_Routing.isOn()) DrainIncomingQueue();
    for (;;) {
        if (!m_Waiting.empty()) {
            out = std::move(m_Waiting.front());
            m_Waiting.pop_front();
            return true;
        }
        ENetEvent event;
        BoundResendIntervals();
        g_Servicing = this;
        // The zero timeout makes this return at once. Intercept runs inside it and finds this
        // transport through g_Servicing.
        const int got = enet_host_service(m_Host, &event, 0);
        g_Servicing = nullptr;
        if (!m_StandIns.empty()) DrainStandIns();
        if (got <= 0) {
            // Without an ENet event, Intercept may still have queued datagrams during the call;
            // the loop then goes round to give them out.
            if (m_Waiting.empty()) return false;
            continue;
        }
        out = TransportEvent();
        out.address = Remote(FromEnet(event.peer->address));
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                PeerId id = PeerId(uintptr_t(event.peer->data));
                // A peer that connect started already has its id; one that came from outside gets
                // it here.
                if (id == kNoPeer) id = Adopt(event.peer);
                out.kind = TransportEvent::Kind::Connected;
                out.peer = id;
                return true;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const PeerId id = PeerId(uintptr_t(event.peer->data));
                event.peer->data = nullptr;
                if (id == kNoPeer) continue;  // one we closed or forgot ourselves
                m_Peers.erase(id);
                // disconnect sends kCloseData. Any other value counts as timed out, such as the 0
                // of a connection attempt that was never answered.
                out.kind = event.data == kCloseData ? TransportEvent::Kind::Disconnected
                                                    : TransportEvent::Kind::TimedOut;
                out.peer = id;
                return true;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const PeerId id = PeerId(uintptr_t(event.peer->data));
                if (id == kNoPeer || event.packet->dataLength > kMaxMessage) {
                    enet_packet_destroy(event.packet);
                    continue;
                }
                out.kind = TransportEvent::Kind::Message;
                out.peer = id;
                out.channel = event.channelID;
                // The bytes are copied because the packet is ours to free once ENet has handed it
                // over.
                out.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                return true;
            }
            default:
                continue;
        }
    }
}

void EnetTransport::flush() {
    if (!m_Host) return;
    enet_host_flush(m_Host);
    if (!m_StandIns.empty()) DrainStandIns();
}

Address EnetTransport::peerAddress(PeerId id) const {
    ENetPeer* peer = Find(id);
    return peer ? Remote(FromEnet(peer->address)) : Address();
}

uint64_t EnetTransport::datagramsSent() const { return m_Host ? m_Host->totalSentPackets : 0; }
uint64_t EnetTransport::bytesSent() const { return m_Host ? m_Host->totalSentData : 0; }
uint64_t EnetTransport::datagramsReceived() const { return m_Host ? m_Host->totalReceivedPackets : 0; }
uint64_t EnetTransport::bytesReceived() const { return m_Host ? m_Host->totalReceivedData : 0; }

Address EnetTransport::EnetSocketAddress() const {
    Address a = m_Bound;
    if (a.netNum == Address::kAny) a.netNum = 0x7F000001u;
    return a;
}

// Finds or makes the loopback socket that plays `remote` towards ENet. Null when kMaxPeers of them
// exist or a socket call fails; connect then gives kNoPeer, and DrainIncomingQueue drops the
// datagram.
EnetTransport::StandIn* EnetTransport::StandInFor(const Address& remote) {
    for (StandIn& s : m_StandIns) {
        if (s.remote == remote) return &s;
    }
    if (m_StandIns.size() >= kMaxPeers) return nullptr;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return nullptr;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000001u);
    socklen_t len = sizeof local;
    // sin_port is 0, so the system picks a free port; getsockname reads it back for Remote to
    // match.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_StandIns.push_back({fd, Address(ntohl(local.sin_addr.s_addr), ntohs(local.sin_port)), remote});
    return &m_StandIns.back();
}

Address EnetTransport::Remote(const Address& seen) const {
    for (const StandIn& s : m_StandIns) {
        if (s.local == seen) return s.remote;
    }
    return seen;
}

void EnetTransport::DrainIncomingQueue() {
    // The caller holds the incoming queue's lock.
    Address from;
    std::vector<uint8_t> bytes;
    const Address enet = EnetSocketAddress();
    for (int i = 0; i < kRouteSlots && m_Routing.receive(from, bytes); ++i) {
        if (bytes.empty() || bytes.size() > kMaxRoutedDatagram) continue;
        if (bytes[0] == kConnectionlessMark) {
            TransportEvent e;
            e.kind = TransportEvent::Kind::Connectionless;
            e.address = from;
            e.data.assign(bytes.begin() + 1, bytes.end());
            m_Waiting.push_back(std::move(e));
            continue;
        }
        StandIn* standIn = StandInFor(from);
        if (!standIn) continue;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(enet.netNum);
        to.sin_port = htons(enet.port);
        ::sendto(standIn->fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
}

void EnetTransport::DrainStandIns() {
    // One spare byte: recv cuts a longer datagram to the buffer, so a result of kMaxDatagram + 1
    // shows that it was too long.
    uint8_t buffer[kMaxDatagram + 1];
    for (StandIn& s : m_StandIns) {
        for (int i = 0; i < 4 * kRouteSlots; ++i) {
            const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
            if (n < 0) break;
            if (size_t(n) > kMaxDatagram) continue;
            if (m_Routing.isOn()) {
                m_Routing.send(s.remote, buffer, size_t(n));  // dropped when too long or full
            } else {
                sendRaw(s.remote, buffer, size_t(n));
            }
        }
    }
}

uint32_t EnetTransport::nowMs() const {
    // Multiplying first keeps the milliseconds: 3,000,500 ticks at 1,000,000 a second give 3000.
    // The result wraps after about 49.7 days, so times are to be compared by their difference.
    return uint32_t(plat::QueryWallCounter() * 1000 / plat::CounterFrequency());
}

}  // namespace net
