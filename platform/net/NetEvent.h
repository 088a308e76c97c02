// Guaranteed-ordered events: posted on a connection, they arrive once each, in posting order,
// on the reliable ordered channel. The receiving copy is made through the class registry.
#pragma once

#include <cstdint>

#include "platform/net/NetClass.h"
#include "platform/net/NetObject.h"
#include "platform/os/RefCounted.h"

namespace net {

class BitStream;
class NetConnection;

enum class GuaranteeType : uint8_t { GuaranteedOrdered = 0 };
// Which end may send the event: a received event whose direction does not fit is refused.
enum class EventDirection : uint8_t { Unset = 0, Any = 1, ServerToClient = 2, ClientToServer = 3 };

class NetEvent : public NetClassObject, public plat::RefCounted {
public:
    explicit NetEvent(EventDirection direction = EventDirection::Any) : m_Direction(direction) {}

    virtual void pack(NetConnection* connection, BitStream* stream) = 0;
    virtual void unpack(NetConnection* connection, BitStream* stream) = 0;
    virtual void process(NetConnection* connection) = 0;
    // False while the event cannot be written yet on the connection: it and every event posted
    // after it wait, in order.
    virtual bool readyToSend(NetConnection*) { return true; }
    virtual void notifyPosted(NetConnection*) {}
    virtual void notifySent(NetConnection*) {}

    GuaranteeType getGuaranteeType() const { return GuaranteeType::GuaranteedOrdered; }
    EventDirection getEventDirection() const { return m_Direction; }

private:
    EventDirection m_Direction;
};

// Which object an object event goes to: the parent's ghosts, or a ghost's parent.
enum class ObjectDirection : uint8_t { ToGhost = 1, ToGhostParent = 2 };

// An event addressed to a ghosted object: it travels with the object's ghost index and runs on
// the receiving end's copy, after a class check. To a ghost that is on its way (its first update
// sent, not yet known to have arrived) it waits for the ghost; sent on a connection that holds no
// ghost of the object, it carries no arguments and runs nothing.
class NetObjectEvent : public NetEvent {
public:
    NetObjectEvent(ObjectDirection direction, NetObject* destination = nullptr)
        : NetEvent(EventDirection::Any), m_ObjectDirection(direction), m_Destination(destination) {}

    bool readyToSend(NetConnection* connection) final;
    void pack(NetConnection* connection, BitStream* stream) final;
    void unpack(NetConnection* connection, BitStream* stream) final;
    void process(NetConnection* connection) final;

    virtual void packArguments(BitStream* stream) = 0;
    virtual void unpackArguments(BitStream* stream) = 0;
    // True when the destination is of the class the handler expects.
    virtual bool checkClass(NetObject* destination) const = 0;
    virtual void processOn(NetObject* destination, NetConnection* connection) = 0;

    ObjectDirection getObjectDirection() const { return m_ObjectDirection; }
    NetObject* getDestination() const { return m_Destination.get(); }
    void setDestination(NetObject* object) { m_Destination = object; }

private:
    ObjectDirection m_ObjectDirection;
    SafePtr<NetObject> m_Destination;
};

}  // namespace net
