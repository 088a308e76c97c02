// A connection between two interfaces: ENet's connection underneath (its handshake, keep-alives,
// time-outs and reliable channel), the kit's handshake on top, in which the game writes and
// reads fields of its own after the kit's, and the guaranteed-ordered events.
//
// The handshake, in the first reliable message each way: the client sends the request (the
// kit's magic, version, class-list digest and the connection's class name, then the game's
// fields); the server answers with the accept (the kit's magic and digest, then the game's
// fields) or a refusal with its text. The server's connection is established, and its
// established callback runs, before its accept is written; the client's once it has read it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/net/Address.h"
#include "platform/net/NetClass.h"
#include "platform/net/NetEvent.h"
#include "platform/net/NetTransport.h"
#include "platform/os/RefCounted.h"

namespace net {

class BitStream;
class NetInterface;

enum class TerminationReason {
    SelfDisconnect,    // this end called disconnect
    RemoteDisconnect,  // the peer disconnected, with its text
    TimedOut,          // the peer went silent (or never answered the connect)
    Refused,           // the server refused the connect request, with its text
    InvalidPacket,     // the peer sent something the kit could not take
};

// The text every unreadable packet drops its connection with.
inline constexpr char kInvalidPacketText[] = "Invalid Packet.";
// The refusal text that runs the connection's server-full hook.
inline constexpr char kServerFullText[] = "SERVER_FULL";

class NetConnection : public NetClassObject, public plat::RefCounted {
public:
    enum class State {
        NotConnected,
        AwaitingTransport,  // client: ENet is connecting
        AwaitingAccept,     // client: the request is sent
        Established,
        Refused,
        Disconnected,
        TimedOut,
    };

    NetConnection();
    ~NetConnection() override;

    // Client: starts connecting to the address through the interface.
    bool connect(NetInterface* netInterface, const Address& address);
    // Closes the connection, telling the peer the reason. The terminated callback runs here.
    void disconnect(const std::string& reason);

    const Address& getNetAddress() const { return m_Address; }
    State getState() const { return m_State; }
    bool isEstablished() const { return m_State == State::Established; }
    // True on the end that started the connection (the client).
    bool isInitiator() const { return m_Initiator; }
    NetInterface* getInterface() const { return m_Interface; }

    // Posts one guaranteed-ordered event on this connection. False when the connection is not
    // established (the event is not kept).
    bool postNetEvent(NetEvent* event);
    uint32_t eventsPosted() const { return m_EventsPosted; }
    uint32_t eventsReceived() const { return m_EventsReceived; }
    size_t pendingEventCount() const { return m_PendingEvents.size(); }

    // ---- the game's part of the handshake ---------------------------------------------------
    virtual void writeConnectRequest(BitStream* stream);
    // False refuses the request; the reason reaches the client.
    virtual bool readConnectRequest(BitStream* stream, std::string& reason);
    virtual void writeConnectAccept(BitStream* stream);
    virtual bool readConnectAccept(BitStream* stream, std::string& reason);
    virtual void onConnectionEstablished();
    // An established connection ended; runs once.
    virtual void onConnectionTerminated(TerminationReason reason, const std::string& text);
    // A connection that never became established ended (refused, timed out); runs once.
    virtual void onConnectTerminated(TerminationReason reason, const std::string& text);
    // The server refused with "SERVER_FULL"; runs before the connection counts as refused.
    virtual bool onServerFull(const std::string& reason);

protected:
    friend class NetInterface;

    // The kit's message kinds on the ordered channel.
    enum MessageType : uint32_t { kRequest = 0, kAccept = 1, kReject = 2, kDisconnect = 3, kEvents = 4 };
    static constexpr uint32_t kMessageTypeBits = 3;

    // Per tick, while established: what the connection has to send.
    virtual void writePackets(uint32_t nowMs);
    // A message of the unsequenced channel.
    virtual void readUpdatePacket(BitStream& stream, uint32_t nowMs);
    // The connection ended (after its callback): what it holds is let go.
    virtual void onEnded();

    // Drops the connection for a packet the kit could not take.
    void refusePacket();
    void sendOrdered(const BitStream& stream);
    void sendUpdates(const BitStream& stream);

    // Called by the interface.
    void readOrderedMessage(BitStream& stream);
    void startAsClient(NetInterface* netInterface, PeerId peer, const Address& address);
    void onTransportConnected();
    void onTransportClosed(TerminationReason reason);
    bool acceptRequest(NetInterface* netInterface, PeerId peer, const Address& address, BitStream& request,
                       std::string& refusal);
    void end(State state, TerminationReason reason, const std::string& text, bool tellPeer);

    void writeEvents(uint32_t nowMs);
    bool readEvents(BitStream& stream);
    // The number of the event being read (inside an event's unpack), and how many events this
    // end has written so far (the number the next one gets).
    uint32_t readingEventSequence() const { return m_ReadingSequence; }
    uint32_t nextSendSequence() const { return m_NextSendSequence; }
    uint32_t nextReceiveSequence() const { return m_NextReceiveSequence; }
    // A message's events have run.
    virtual void onEventsRun() {}

    NetInterface* m_Interface = nullptr;
    PeerId m_Peer = kNoPeer;
    Address m_Address;
    State m_State = State::NotConnected;
    bool m_Initiator = false;
    bool m_Ended = false;

    std::deque<plat::Ref<NetEvent>> m_PendingEvents;
    uint32_t m_NextSendSequence = 1;
    uint32_t m_NextReceiveSequence = 1;
    uint32_t m_ReadingSequence = 0;
    uint32_t m_EventsPosted = 0;
    uint32_t m_EventsReceived = 0;
    // Since when the first pending event has waited to be written (its ghost on its way).
    bool m_EventWaiting = false;
    uint32_t m_EventWaitingSince = 0;
};

}  // namespace net
