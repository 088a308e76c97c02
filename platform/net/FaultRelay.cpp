/*
 * Reads datagrams from one non-blocking UDP socket, decides their fate from a seeded number
 * sequence and sends them on when they are due. Pump drives it all: it reads and passes each
 * accepted datagram to Schedule, which drops it, queues it in `m_Held` or parks it in its
 * direction's `m_Behind` slot. Pump then frees parked datagrams that waited too long, sorts the
 * queue and sends what is due. Nothing moves between calls, so the owner has to keep pumping.
 */
#include "platform/net/FaultRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "platform/net/NetConfig.h"
#include "platform/net/NetLog.h"
#include "platform/os/Os.h"

namespace net {

namespace {

sockaddr_in ToSockaddr(const Address& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a.netNum);
    s.sin_port = htons(a.port);
    return s;
}

// A datagram held for reordering goes out at the latest after this long.
constexpr uint32_t kMaxHoldBackMs = 50;
// One pump reads at most this many datagrams.
constexpr int kMaxReadsPerPump = 4096;

}  // namespace

FaultRelay::FaultRelay(const FaultSettings& faults, const Address& front, const Address& target)
    : m_Faults(faults), m_Target(target), m_State(uint64_t(faults.seed) * 0x9E3779B97F4A7C15ull + 1) {
    m_Socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_Socket < 0) return;
    sockaddr_in s = ToSockaddr(front);
    socklen_t len = sizeof s;
    // With port 0 the system picks the port, so the bound address is read back for `m_Front`.
    if (::bind(m_Socket, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0 ||
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&s), &len) != 0) {
        Log("Network: the fault relay cannot bind " + front.toString());
        ::close(m_Socket);
        m_Socket = -1;
        return;
    }
    ::fcntl(m_Socket, F_SETFL, ::fcntl(m_Socket, F_GETFL) | O_NONBLOCK);
    m_Front = Address(ntohl(s.sin_addr.s_addr), ntohs(s.sin_port));
}

FaultRelay::~FaultRelay() {
    if (m_Socket >= 0) ::close(m_Socket);
}

double FaultRelay::Next() {
    // splitmix64: the same seed gives the same numbers on every machine.
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1, so a rate of
    // 0 never strikes and a rate of 1 always does.
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

void FaultRelay::Send(bool towardTarget, const std::vector<uint8_t>& bytes) {
    const Address& to = towardTarget ? m_Target : m_Client;
    // Until a client has sent something there is no address to return the target's datagrams to,
    // and they are discarded.
    if (!to.isValid()) return;
    sockaddr_in s = ToSockaddr(to);
    ::sendto(m_Socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&s), sizeof s);
}

void FaultRelay::Schedule(uint32_t now, bool towardTarget, const std::vector<uint8_t>& bytes) {
    Decision d;
    d.index = m_Read++;
    d.towardTarget = towardTarget;
    // Every datagram draws the same numbers whatever it becomes, so one decision never shifts
    // the ones after it.
    const double lose = Next(), dup = Next(), reorder = Next(), delay = Next();
    d.lost = lose < m_Faults.loss;
    d.duplicated = !d.lost && dup < m_Faults.duplicate;
    d.reordered = !d.lost && reorder < m_Faults.reorder;
    const uint32_t span = m_Faults.delayMaxMs - m_Faults.delayMinMs;
    // Both limits can occur: with 20 and 30 the span is 10, and a draw of 0.5 gives 20 + int(5.5)
    // = 25.
    d.delayMs = m_Faults.delayMinMs + std::min(span, uint32_t(delay * (double(span) + 1.0)));
    if (m_TraceLimit > 0) {
        if (m_Trace.size() >= m_TraceLimit) m_Trace.erase(m_Trace.begin());
        m_Trace.push_back(d);
    }
    if (d.lost) return;
    Behind& behind = m_Behind[towardTarget ? 1 : 0];
    for (int copy = 0; copy < (d.duplicated ? 2 : 1); ++copy) {
        Held h{now + d.delayMs, m_Order++, towardTarget, bytes};
        // A direction has one slot; while it is taken, a further datagram drawn for reordering is
        // queued normally and frees the one waiting.
        if (d.reordered && copy == 0 && !behind.used) {
            behind.used = true;
            behind.since = now;
            behind.held = std::move(h);
            continue;
        }
        m_Held.push_back(std::move(h));
        if (behind.used) {
            // The held-back datagram follows the one that overtook it.
            behind.used = false;
            // If the parked one was due at 100 and its overtaker at 120, it moves to 120, and the
            // new order number puts it second in the tie.
            behind.held.due = std::max(behind.held.due, now + d.delayMs);
            behind.held.order = m_Order++;
            m_Held.push_back(std::move(behind.held));
        }
    }
}

void FaultRelay::Pump(uint32_t now) {
    if (m_Socket < 0) return;
    // recvfrom cuts a datagram to the buffer's size, so the one spare byte is what reveals an
    // oversized one.
    uint8_t buffer[kMaxDatagram + 1];
    for (int i = 0; i < kMaxReadsPerPump; ++i) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_Socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        if (size_t(n) > kMaxDatagram) continue;  // longer than any datagram of the kit's: refused
        const Address source(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        const bool towardTarget = source != m_Target;
        // The latest source that is not the target counts as the client, so replies follow a
        // client that changes its port.
        if (towardTarget) m_Client = source;
        Schedule(now, towardTarget, std::vector<uint8_t>(buffer, buffer + n));
    }
    for (Behind& behind : m_Behind) {
        if (behind.used && now - behind.since >= kMaxHoldBackMs) {
            behind.used = false;
            behind.held.order = m_Order++;
            m_Held.push_back(std::move(behind.held));
        }
    }
    std::stable_sort(m_Held.begin(), m_Held.end(), [](const Held& a, const Held& b) {
        // The signed difference keeps the order right when the 32-bit clock wraps: 0xFFFFFFF0
        // minus 0x10 is -32, so the time before the wrap sorts first.
        return a.due != b.due ? int32_t(a.due - b.due) < 0 : a.order < b.order;
    });
    while (!m_Held.empty() && int32_t(now - m_Held.front().due) >= 0) {
        Send(m_Held.front().towardTarget, m_Held.front().bytes);
        m_Held.pop_front();
    }
}

// Due times are kept on the clock of the `now` they were scheduled with, so one relay should not
// mix this with Pump(now) on another clock.
void FaultRelay::Pump() { Pump(uint32_t(plat::QueryWallCounter() * 1000 / plat::CounterFrequency())); }

}  // namespace net
