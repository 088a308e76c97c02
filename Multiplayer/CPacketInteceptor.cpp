/*
 * Lets two network layers share one socket by way of queues: interceptPacket claims arriving
 * datagrams by their first two bytes, and FlushOutgoing empties the filled outgoing slots. Without
 * the queue or kit it needs, each of them queues or sends nothing.
 */
#include "Multiplayer/CPacketInteceptor.h"

#include <cstdio>
#include <cstring>

#include "platform/net/NetConfig.h"

bool CPacketInteceptor::interceptPacket(const mm::Address& from, const uint8_t* data, size_t size) {
    if (size < net::kRoutePrefixSize || data[0] != net::kRoutePrefix[0] || data[1] != net::kRoutePrefix[1])
        return false;
    // Ours from here on: a datagram that cannot be queued is dropped, as a full queue drops it.
    if (size > net::kMaxDatagram || !m_Incoming) return true;
    char text[40];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d:%d\n", int((from.ip >> 24) & 0xFF), int((from.ip >> 16) & 0xFF),
                  int((from.ip >> 8) & 0xFF), int(from.ip & 0xFF), int(from.port));
    const net::Address source{std::string(text)};
    if (!source.isValid()) return true;
    m_Incoming->put(source, data, size);
    return true;
}

size_t CPacketInteceptor::FlushOutgoing() {
    if (!m_Outgoing || !m_Kit) return 0;
    size_t sent = 0;
    uint8_t bytes[net::kMaxDatagram];
    std::lock_guard hold(m_Outgoing->mutex());
    for (int i = 0; i < net::PacketQueue::size(); ++i) {
        net::PacketQueue::Slot& slot = m_Outgoing->slot(i);
        if (!slot.filled) continue;
        const size_t length = std::min(slot.length, sizeof bytes);
        std::memcpy(bytes, slot.data, length);
        const net::Address to = slot.address;
        // Freed before the send, so a datagram the kit fails to send is not tried again and is
        // missing from the count.
        slot.filled = false;
        slot.length = 0;
        if (m_Kit->sendRaw(mm::Address(to.netNum, to.port), bytes, length)) ++sent;
    }
    return sent;
}
