// What the kit needs of a transport: connections with a reliable ordered channel and an
// unsequenced one, keep-alives and time-outs, and connectionless datagrams beside them. The
// real one is ENet over UDP (EnetTransport); the layers above are tested on an in-process fake
// with a clock the test moves (FakeNetwork).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net/Address.h"
#include "platform/net/RoutingSwitch.h"

namespace net {

using PeerId = uint32_t;
inline constexpr PeerId kNoPeer = 0;

struct TransportEvent {
    enum class Kind {
        Connected,       // a connection we started, or one a stranger started, is up
        Disconnected,    // the peer closed it
        TimedOut,        // the peer went silent, or never answered our connect
        Message,         // bytes on a channel of a connection
        Connectionless,  // a datagram outside every connection (the mark byte taken off)
    };
    Kind kind = Kind::Message;
    PeerId peer = kNoPeer;
    Address address;
    uint8_t channel = 0;
    std::vector<uint8_t> data;
};

class NetTransport {
public:
    virtual ~NetTransport() = default;

    // Binds the address (any host or port 0 let the system choose). False when it cannot.
    virtual bool open(const Address& bind) = 0;
    virtual Address boundAddress() const = 0;
    // Starts a connection; kNoPeer when none can be started.
    virtual PeerId connect(const Address& to) = 0;
    // Closes after what was queued has been delivered; the peer is told.
    virtual void disconnect(PeerId peer) = 0;
    // Forgets the connection at once; the peer is not told (it times out).
    virtual void reset(PeerId peer) = 0;
    // Queues bytes on a channel: kChannelOrdered is reliable and ordered, kChannelUpdates
    // unsequenced and unreliable.
    virtual bool send(PeerId peer, uint8_t channel, const uint8_t* data, size_t size) = 0;
    // Sends a connectionless datagram (at most kMaxDatagram - 1 bytes; the mark byte goes first).
    virtual bool sendConnectionless(const Address& to, const uint8_t* data, size_t size) = 0;
    // The next event, or false when nothing is waiting.
    virtual bool poll(TransportEvent& out) = 0;
    // Puts what was queued on the wire.
    virtual void flush() = 0;
    virtual Address peerAddress(PeerId peer) const = 0;
    // Milliseconds of the transport's clock.
    virtual uint32_t nowMs() const = 0;
    // The routing switch of a transport that has one.
    virtual RoutingSwitch* routing() { return nullptr; }
};

}  // namespace net
