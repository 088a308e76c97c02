// A seeded UDP forwarder between two endpoints that loses, reorders, duplicates and delays
// datagrams: a client talks to the relay's front address, the relay to the target. The first
// source that is not the target is the client; the target's datagrams go back to it. The same
// seed and the same datagrams give the same decisions (the trace).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/net/Address.h"
#include "platform/net/NetSettings.h"

namespace net {

class FaultRelay {
public:
    struct Decision {
        uint64_t index = 0;         // the datagram's place in what the relay read
        bool towardTarget = false;  // client to target, or back
        bool lost = false;
        bool duplicated = false;
        bool reordered = false;     // held back behind the next datagram of its direction
        uint32_t delayMs = 0;
        bool operator==(const Decision& o) const {
            return index == o.index && towardTarget == o.towardTarget && lost == o.lost &&
                   duplicated == o.duplicated && reordered == o.reordered && delayMs == o.delayMs;
        }
    };

    // Binds the front address (port 0: the system picks one); `isOpen` says whether it could.
    FaultRelay(const FaultSettings& faults, const Address& front, const Address& target);
    ~FaultRelay();
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    // New faults from now on (the numbers drawn go on from where they were).
    void setFaults(const FaultSettings& faults) { m_Faults = faults; }
    bool isOpen() const { return m_Socket >= 0; }
    Address frontAddress() const { return m_Front; }
    Address targetAddress() const { return m_Target; }
    // Reads every waiting datagram, decides its fate and sends whatever is due by `nowMs`.
    void Pump(uint32_t nowMs);
    // Pump on the system's monotonic clock.
    void Pump();
    // Datagrams still held (delayed or reordered).
    size_t heldCount() const { return m_Held.size() + (m_Behind[0].used ? 1 : 0) + (m_Behind[1].used ? 1 : 0); }

    const std::vector<Decision>& trace() const { return m_Trace; }
    // Keep at most this many decisions (the oldest go first); 0 keeps none.
    void setTraceLimit(size_t limit) { m_TraceLimit = limit; }

private:
    struct Held {
        uint32_t due;
        uint64_t order;
        bool towardTarget;
        std::vector<uint8_t> bytes;
    };
    struct Behind {
        bool used = false;
        uint32_t since = 0;
        Held held;
    };
    double Next();
    void Schedule(uint32_t now, bool towardTarget, const std::vector<uint8_t>& bytes);
    void Send(bool towardTarget, const std::vector<uint8_t>& bytes);

    FaultSettings m_Faults;
    Address m_Front, m_Target, m_Client;
    int m_Socket = -1;
    uint64_t m_State;
    uint64_t m_Read = 0;
    uint64_t m_Order = 0;
    std::deque<Held> m_Held;
    Behind m_Behind[2];
    std::vector<Decision> m_Trace;
    size_t m_TraceLimit = 1u << 20;
};

}  // namespace net
