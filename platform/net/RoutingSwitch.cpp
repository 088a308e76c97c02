/*
 * Carries datagrams through two fixed slot arrays instead of a socket. The queue methods take no
 * lock themselves: send locks the outgoing queue, setOn locks both when switching on, and receive
 * relies on its caller's lock.
 */
#include "platform/net/RoutingSwitch.h"

#include <cstring>

namespace net {

bool PacketQueue::put(const Address& address, const uint8_t* data, size_t length) {
    if (length > kMaxDatagram) return false;
    for (int i = 0; i < kRouteSlots; ++i) {
        Slot& s = m_Slots[i];
        if (s.filled) continue;
        std::memcpy(s.data, data, length);
        s.length = length;
        s.address = address;
        s.filled = true;
        return true;
    }
    return false;
}

// Scans from slot 0, as put does, so order of arrival is not kept: with slots 0 and 1 filled,
// taking 0 and then putting a new datagram there delivers the new one before the older one in slot
// 1.
bool PacketQueue::take(Address& address, std::vector<uint8_t>& out) {
    for (int i = 0; i < kRouteSlots; ++i) {
        Slot& s = m_Slots[i];
        if (!s.filled) continue;
        address = s.address;
        out.assign(s.data, s.data + s.length);
        s.filled = false;
        s.length = 0;
        return true;
    }
    return false;
}

void PacketQueue::clear() {
    for (int i = 0; i < kRouteSlots; ++i) {
        m_Slots[i].filled = false;
        m_Slots[i].length = 0;
    }
}

int PacketQueue::filledCount() const {
    int n = 0;
    for (int i = 0; i < kRouteSlots; ++i) n += m_Slots[i].filled ? 1 : 0;
    return n;
}

void RoutingSwitch::setOn(bool on) {
    if (on) {
        // scoped_lock takes both mutexes without risk of deadlock, whichever order another thread
        // uses.
        std::scoped_lock lock(m_Outgoing.mutex(), m_Incoming.mutex());
        m_Outgoing.clear();
        m_Incoming.clear();
    }
    m_On = on;
}

bool RoutingSwitch::send(const Address& to, const uint8_t* data, size_t length) {
    if (length > kMaxRoutedDatagram) return false;
    uint8_t buffer[kMaxDatagram];
    std::memcpy(buffer, kRoutePrefix, kRoutePrefixSize);
    std::memcpy(buffer + kRoutePrefixSize, data, length);
    std::lock_guard lock(m_Outgoing.mutex());
    return m_Outgoing.put(to, buffer, length + kRoutePrefixSize);
}

bool RoutingSwitch::receive(Address& from, std::vector<uint8_t>& out) {
    if (!m_Incoming.take(from, out)) return false;
    // Erasing two bytes from a shorter vector would run past its end.
    if (out.size() < kRoutePrefixSize) {
        out.clear();
    } else {
        out.erase(out.begin(), out.begin() + kRoutePrefixSize);
    }
    return true;
}

}  // namespace net
