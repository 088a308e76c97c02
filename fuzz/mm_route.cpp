// Datagrams through the routing layer: into the packet interceptor as the matchmaking socket
// delivers them, into the routing switch as the network kit sends them, out of it as the network
// kit receives, and out through the interceptor's flush to a peer. Each record is an operation
// byte, a 16-bit little-endian length and the bytes.
//
// Promises: nothing crashes; the interceptor takes exactly the datagrams that begin 0x3D 0x2D
// and queues only those of at most 1500 bytes; the network kit receives every queued datagram
// without its two prefix bytes; no queue holds more than its 200 slots; everything flushed to
// the peer begins with the prefix and fits 1500 bytes.
#include <cstring>
#include <memory>
#include <vector>

#include "Multiplayer/CPacketInteceptor.h"
#include "fuzz/FuzzSupport.h"
#include "platform/matchmaking/DatagramSocket.h"
#include "platform/matchmaking/MatchKit.h"
#include "platform/net/NetConfig.h"
#include "platform/net/RoutingSwitch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto network = std::make_shared<mm::HeadlessNetwork>();
    mm::Kit kit([network] { return std::make_unique<mm::HeadlessSocket>(network); }, [] { return 1u; });
    kit.init(true);
    mm::NetStartParams params;
    params.bind = mm::Address(0x7F000002u, 3074);
    kit.netStart(params);
    kit.netPump();
    mm::HeadlessSocket peer(network);
    FUZZ_CHECK(peer.open(mm::Address(0x7F000003u, 5000)));
    net::RoutingSwitch routing;
    routing.setOn(true);
    CPacketInteceptor interceptor;
    interceptor.SetQueues(&routing.outgoing(), &routing.incoming());
    interceptor.SetKit(&kit);

    size_t at = 0;
    int records = 0;
    std::vector<uint8_t> got;
    while (at + 3 <= size && records++ < 256) {
        const uint8_t op = data[at];
        size_t n = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (n > size - at) n = size - at;
        const uint8_t* bytes = data + at;
        at += n;
        switch (op % 5) {
            case 0: {
                std::lock_guard hold(routing.incoming().mutex());
                const int before = routing.incoming().filledCount();
                const bool prefixed = n >= 2 && bytes[0] == 0x3D && bytes[1] == 0x2D;
                FUZZ_CHECK(interceptor.interceptPacket(mm::Address(0xC0A80005u, uint16_t(op)), bytes, n) == prefixed);
                const int after = routing.incoming().filledCount();
                if (!prefixed || n > net::kMaxDatagram) FUZZ_CHECK(after == before);
                break;
            }
            case 1:
                routing.send(net::Address(0x7F000003u, 5000), bytes, n);
                break;
            case 2: {
                std::lock_guard hold(routing.incoming().mutex());
                net::Address from;
                for (int i = 0; i < net::kRouteSlots; ++i) {
                    int queuedLength = -1;
                    for (int s = 0; s < net::PacketQueue::size(); ++s) {
                        if (!routing.incoming().slot(s).filled) continue;
                        queuedLength = int(routing.incoming().slot(s).length);
                        break;
                    }
                    if (!routing.receive(from, got)) break;
                    FUZZ_CHECK(queuedLength >= 2 && got.size() == size_t(queuedLength) - 2);
                    FUZZ_CHECK(from.netNum == 0xC0A80005u);
                }
                break;
            }
            case 3:
                routing.setOn(!routing.isOn());
                break;
            default: {
                interceptor.FlushOutgoing();
                uint8_t buffer[2048];
                size_t length = 0;
                mm::Address from;
                while (peer.receive(from, buffer, sizeof buffer, length)) {
                    FUZZ_CHECK(length >= 2 && length <= net::kMaxDatagram);
                    FUZZ_CHECK(buffer[0] == 0x3D && buffer[1] == 0x2D);
                }
                break;
            }
        }
        FUZZ_CHECK(routing.incoming().filledCount() <= net::kRouteSlots);
        FUZZ_CHECK(routing.outgoing().filledCount() <= net::kRouteSlots);
    }
    return 0;
}
