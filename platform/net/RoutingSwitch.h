// The routing switch: while it is on, the kit's datagrams do not use its own socket. Each one
// it sends goes, behind the prefix 0x3D 0x2D, into the first free slot of the outgoing queue
// (under that queue's lock; dropped when every slot is filled), for another socket to send; and
// its receive takes the first filled slot of the incoming queue, which that socket's side fills,
// and delivers the datagram without its first two bytes from the slot's address (a slot under 2
// bytes delivers nothing). The receive runs with the incoming queue's lock held by its caller.
// Switching on frees every slot of both queues; switching off leaves them as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/net/Address.h"
#include "platform/net/NetConfig.h"

namespace net {

class PacketQueue {
public:
    struct Slot {
        uint8_t data[kMaxDatagram];
        Address address;
        size_t length = 0;
        bool filled = false;
    };

    PacketQueue() : m_Slots(new Slot[kRouteSlots]) {}
    std::mutex& mutex() { return m_Mutex; }

    // Under the lock, by whoever holds it: the slots, first to last.
    Slot& slot(int i) { return m_Slots[i]; }
    static constexpr int size() { return kRouteSlots; }
    // The first free slot takes the bytes; false when none is free or they are too long.
    bool put(const Address& address, const uint8_t* data, size_t length);
    // The first filled slot's bytes and address; the slot is freed. False when none is filled.
    bool take(Address& address, std::vector<uint8_t>& out);
    void clear();
    int filledCount() const;

private:
    std::mutex m_Mutex;
    std::unique_ptr<Slot[]> m_Slots;  // allocated once, reused
};

class RoutingSwitch {
public:
    void setOn(bool on);
    bool isOn() const { return m_On; }
    PacketQueue& outgoing() { return m_Outgoing; }
    PacketQueue& incoming() { return m_Incoming; }

    // The kit's send: the prefix and the datagram into the outgoing queue, under its lock.
    // False (dropped) when the datagram is longer than 1498 bytes or the queue is full.
    bool send(const Address& to, const uint8_t* data, size_t length);
    // The kit's receive, with the incoming lock held by the caller: the first filled slot.
    // False when none is filled; true with `out` empty for a slot under 2 bytes.
    bool receive(Address& from, std::vector<uint8_t>& out);

private:
    bool m_On = false;
    PacketQueue m_Outgoing;
    PacketQueue m_Incoming;
};

}  // namespace net
