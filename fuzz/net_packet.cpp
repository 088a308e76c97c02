// Datagrams from a peer into a connected connection, on either end of a session of the kit's
// in-process fake: ordered messages (events, handshake and disconnect kinds) and update packets
// (notices, ghost creations, updates and kills of registered test classes). The input is records
// of datagrams (see NetFuzzSession.h).
//
// Promises: nothing crashes; a packet the connection refuses drops the connection and applies
// no event, and when no object read any of it, makes or changes no ghost of the test classes; a packet
// taken runs each event it carried once (the connection's count of received events grows by as
// many as ran); no end ever holds more than 1024 ghosts.
#define NET_TEST_CLASSES_HERE
#include "fuzz/NetFuzzSession.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/net/NetConfig.h"

namespace {

// The same ghost, left as it was: its position compared bit for bit, since a packet may have
// given it one that is not a number, which equals nothing, itself included.
bool SameGhostState(const nettest::GhostStates::value_type& a, const nettest::GhostStates::value_type& b) {
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) && std::get<2>(a) == std::get<2>(b) &&
           bits(std::get<3>(a)) == bits(std::get<3>(b)) && bits(std::get<4>(a)) == bits(std::get<4>(b)) &&
           bits(std::get<5>(a)) == bits(std::get<5>(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    netfuzz::Session session;
    if (!session.Start(false)) return 0;
    for (const netfuzz::Captured& record : netfuzz::Decode(data, size)) {
        nettest::TestConnection& c = record.toServer ? *session.serverSide : *session.clientSide;
        net::FakeTransport& t = record.toServer ? *session.serverTransport : *session.clientTransport;
        net::NetInterface& in = record.toServer ? *session.server : *session.client;
        in.checkIncomingPackets();  // the peer's own traffic first: the record is then alone
        if (!c.isEstablished()) continue;
        const uint32_t received = c.eventsReceived();
        const size_t numbers = c.record.numbers.size();
        const size_t calls = c.record.objectCalls.size();
        const nettest::GhostStates before = nettest::StatesOf(c);
        const uint64_t unpacks = nettest::g_Unpacks;

        net::TransportEvent e;
        e.kind = net::TransportEvent::Kind::Message;
        e.peer = netfuzz::kSessionPeer;
        e.address = record.toServer ? netfuzz::kClientAddress : netfuzz::kServerAddress;
        e.channel = record.channel;
        e.data = record.bytes;
        t.inject(std::move(e));
        in.checkIncomingPackets();

        const uint32_t ran = c.eventsReceived() - received;
        FUZZ_CHECK(c.record.numbers.size() - numbers + (c.record.objectCalls.size() - calls) <= ran);
        if (!c.isEstablished() && c.record.calls.back() == "terminated:Invalid Packet.") {
            FUZZ_CHECK(ran == 0);
            FUZZ_CHECK(c.record.numbers.size() == numbers);
            if (nettest::g_Unpacks == unpacks) {
                // The count of reads is the test classes' own: a ghost of one of the engine's
                // classes linked into this program (shown as "?") is made and read without it,
                // so a new one of those is no change the packet's refusal should have undone.
                // A kill read before the fault may have removed a ghost: the refusal drops the
                // connection with all its ghosts at once, so that leaves nothing behind. What
                // must not happen is a test class's ghost made or changed by the refused packet.
                for (const auto& ghost : c.record.ghostsAtEnd)
                    if (std::get<2>(ghost) != "?")
                        FUZZ_CHECK(std::any_of(before.begin(), before.end(),
                                               [&](const auto& was) { return SameGhostState(was, ghost); }));
            }
        }
        FUZZ_CHECK(c.ghostCount() <= net::kMaxGhosts);
        session.Tick(1);
    }
    return 0;
}
