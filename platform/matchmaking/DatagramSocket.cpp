/*
 * Carries datagrams either over a non-blocking UDP socket or between sockets of one process,
 * behind the same calls. The in-process network maps each bound address to a queue: sending copies
 * the bytes into the receiver's queue, and receiving takes the oldest entry from the socket's own,
 * both under the network's one lock. Until open succeeds, sending and receiving return false on
 * either kind.
 */
#include "platform/matchmaking/DatagramSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/matchmaking/MatchConfig.h"

namespace mm {

namespace {

// Address keeps ip and port in host order and the kernel wants network order: port 40000 (0x9C40)
// is stored as the bytes 9C 40.
sockaddr_in ToSockaddr(const Address& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a.ip);
    s.sin_port = htons(a.port);
    return s;
}

}  // namespace

UdpSocket::~UdpSocket() {
    if (m_Fd >= 0) ::close(m_Fd);
}

bool UdpSocket::open(const Address& bind) {
    // The old socket goes first, which frees its port in case the same one is bound again.
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_Fd < 0) return false;
    sockaddr_in s = ToSockaddr(bind);
    if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
        ::close(m_Fd);
        m_Fd = -1;
        return false;
    }
    // For port 0 the kernel picks the port, so the real one is read back into m_Local.
    socklen_t length = sizeof s;
    ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&s), &length);
    m_Local = Address(ntohl(s.sin_addr.s_addr), ntohs(s.sin_port));
    m_Lost = false;
    return true;
}

bool UdpSocket::sendTo(const Address& to, const uint8_t* data, size_t size) {
    if (m_Fd < 0 || size > kMaxDatagram) return false;
    sockaddr_in s = ToSockaddr(to);
    const ssize_t sent = ::sendto(m_Fd, data, size, 0, reinterpret_cast<sockaddr*>(&s), sizeof s);
    // Other errors, such as a full send buffer, lose this datagram but leave the socket usable.
    if (sent < 0 && (errno == EBADF || errno == ENOTSOCK)) m_Lost = true;
    return sent == ssize_t(size);
}

bool UdpSocket::receive(Address& from, uint8_t* data, size_t capacity, size_t& size) {
    if (m_Fd < 0) return false;
    sockaddr_in s{};
    socklen_t length = sizeof s;
    // MSG_TRUNC returns the datagram's full length: 2000 bytes sent into a 1500-byte buffer give
    // 2000, with 1500 written.
    const ssize_t got = ::recvfrom(m_Fd, data, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &length);
    if (got < 0) {
        if (errno == EBADF || errno == ENOTSOCK) m_Lost = true;
        return false;
    }
    from = Address(ntohl(s.sin_addr.s_addr), ntohs(s.sin_port));
    // A datagram longer than the buffer reads as longer than it: the readers refuse it.
    size = size_t(got);
    return true;
}

std::shared_ptr<HeadlessNetwork::Queue> HeadlessNetwork::bind(Address& address) {
    std::lock_guard hold(m_Lock);
    if (address.port == 0) {
        for (int i = 0; i < 65536; ++i) {
            const uint16_t port = m_NextPort++;
            // Past 65535 the counter wraps to 0, which means "any port", so it restarts at 40000.
            if (m_NextPort == 0) m_NextPort = 40000;
            if (!m_Bound.count(Address(address.ip, port))) {
                address.port = port;
                break;
            }
        }
    }
    // The port is still 0 if the search found none free.
    if (address.port == 0 || m_Bound.count(address)) return nullptr;
    auto queue = std::make_shared<Queue>();
    m_Bound[address] = queue;
    return queue;
}

void HeadlessNetwork::unbind(const Address& address) {
    std::lock_guard hold(m_Lock);
    m_Bound.erase(address);
}

bool HeadlessNetwork::deliver(const Address& from, const Address& to, const uint8_t* data, size_t size) {
    std::lock_guard hold(m_Lock);
    const auto it = m_Bound.find(to);
    // An unbound address or a full queue drops the datagram, yet the sender sees success, as with
    // UDP.
    if (it == m_Bound.end() || it->second->datagrams.size() >= 4096) return true;  // lost on the way
    it->second->datagrams.emplace_back(from, std::vector<uint8_t>(data, data + size));
    return true;
}

HeadlessSocket::~HeadlessSocket() {
    if (m_Queue) m_Network->unbind(m_Local);
}

bool HeadlessSocket::open(const Address& bind) {
    if (m_Queue) m_Network->unbind(m_Local);
    Address address = bind;
    // If this fails, m_Queue is null: the old address is already given up and the destructor has
    // nothing to unbind.
    m_Queue = m_Network->bind(address);
    if (!m_Queue) return false;
    m_Local = address;
    return true;
}

bool HeadlessSocket::sendTo(const Address& to, const uint8_t* data, size_t size) {
    if (!m_Queue || size > kMaxDatagram) return false;
    return m_Network->deliver(m_Local, to, data, size);
}

bool HeadlessSocket::receive(Address& from, uint8_t* data, size_t capacity, size_t& size) {
    if (!m_Queue) return false;
    // deliver fills this queue under the same lock. The mutex is not recursive, so no network
    // method that locks may be called from here on.
    std::lock_guard hold(m_Network->mutex());
    if (m_Queue->datagrams.empty()) return false;
    auto& front = m_Queue->datagrams.front();
    from = front.first;
    size = front.second.size();
    std::memcpy(data, front.second.data(), std::min(size, capacity));
    m_Queue->datagrams.pop_front();
    return true;
}

}  // namespace mm
