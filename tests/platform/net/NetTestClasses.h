// Registered classes of the network kit's tests and fuzz targets: a connection that records its
// handshake and callbacks, a ghosted object with a name and a position, its scope object, a
// guaranteed event carrying a number and an object event carrying one to a ghost or a parent.
// One source that includes this defines NET_TEST_CLASSES_HERE first (the class records).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/net/BitStream.h"
#include "platform/net/GhostConnection.h"
#include "platform/net/NetEvent.h"
#include "platform/net/NetObject.h"

namespace nettest {

// Index, id, name and position of every ghost a connection holds (0 and "?" for other classes).
using GhostStates = std::vector<std::tuple<uint32_t, uint32_t, std::string, float, float, float>>;
GhostStates StatesOf(const net::GhostConnection& c);

struct Record {
    GhostStates ghostsAtEnd;  // as they were when the connection ended, before they went
    std::vector<std::string> calls;  // the callbacks in the order they ran
    std::vector<uint32_t> numbers;   // the numbers of the events received, in order
    std::vector<std::pair<uint32_t, int32_t>> objectCalls;  // (object id, value) of object events
};

// Whatever the next connection made on either side does; tests set it.
struct Script {
    std::string requestName = "Tamsin Vell";
    std::string refuseWith;       // the server refuses with this text when set
    std::string clientRefuseWith; // the client refuses the accept with this when set
    uint32_t acceptedId = 7;
    bool ghostFromServer = true;
    std::function<void(net::GhostConnection*)> onServerEstablished;
};
inline Script g_Script;
inline net::NetObject* g_Scope = nullptr;  // the server connections' scope object
inline uint64_t g_Unpacks = 0;              // updates the test classes have read

class TestConnection : public net::GhostConnection {
    NET_DECLARE_CLASS(TestConnection)
public:
    Record record;
    std::string receivedName;
    uint32_t receivedId = 0;

    void writeConnectRequest(net::BitStream* s) override {
        record.calls.push_back("writeRequest");
        s->writeString(g_Script.requestName);
    }
    bool readConnectRequest(net::BitStream* s, std::string& reason) override {
        receivedName = s->readString();
        record.calls.push_back("readRequest:" + receivedName);
        if (!g_Script.refuseWith.empty()) {
            reason = g_Script.refuseWith;
            return false;
        }
        return true;
    }
    void writeConnectAccept(net::BitStream* s) override {
        record.calls.push_back("writeAccept");
        s->writeU32(g_Script.acceptedId);
    }
    bool readConnectAccept(net::BitStream* s, std::string& reason) override {
        receivedId = s->readU32();
        record.calls.push_back("readAccept:" + std::to_string(receivedId));
        if (!g_Script.clientRefuseWith.empty()) {
            reason = g_Script.clientRefuseWith;
            return false;
        }
        return true;
    }
    void onConnectionEstablished() override {
        record.calls.push_back("established");
        if (isInitiator()) {
            setGhostTo(true);
        } else if (g_Script.ghostFromServer) {
            setGhostFrom(true);
            setScopeObject(g_Scope);
            activateGhosting();
            if (g_Script.onServerEstablished) g_Script.onServerEstablished(this);
        }
    }
    void onConnectionTerminated(net::TerminationReason, const std::string& text) override {
        record.ghostsAtEnd = StatesOf(*this);
        record.calls.push_back("terminated:" + text);
    }
    void onConnectTerminated(net::TerminationReason, const std::string& text) override {
        record.calls.push_back("connectTerminated:" + text);
    }
    bool onServerFull(const std::string& reason) override {
        record.calls.push_back("serverFull:" + reason);
        return true;
    }
};

// A ghosted object: bit 0 its id and name (the first update), bit 1 its position.
class TestObject : public net::NetObject {
    NET_DECLARE_CLASS(TestObject)
public:
    static constexpr uint32_t kInitialBit = 1, kPositionBit = 2;
    uint32_t id = 0;
    std::string name;
    float x = 0, y = 0, z = 0;
    uint32_t updatesRead = 0;
    uint32_t lastMaskRead = 0;
    static inline int s_GhostsAdded = 0, s_GhostsRemoved = 0;

    TestObject() { setGhostable(true); }
    void move(float nx, float ny, float nz) {
        x = nx, y = ny, z = nz;
        setMaskBits(kPositionBit);
    }
    uint32_t packUpdate(net::GhostConnection*, uint32_t mask, net::BitStream* s) override {
        if (s->writeFlag(mask & kInitialBit)) {
            s->writeU32(id);
            s->writeString(name);
        }
        if (s->writeFlag(mask & kPositionBit)) {
            s->writeFloat(x);
            s->writeFloat(y);
            s->writeFloat(z);
        }
        return 0;
    }
    void unpackUpdate(net::GhostConnection*, net::BitStream* s) override {
        ++g_Unpacks;
        ++updatesRead;
        lastMaskRead = 0;
        if (s->readFlag()) {
            lastMaskRead |= kInitialBit;
            id = s->readU32();
            name = s->readString();
        }
        if (s->readFlag()) {
            lastMaskRead |= kPositionBit;
            x = s->readFloat();
            y = s->readFloat();
            z = s->readFloat();
        }
    }
    bool onGhostAdd(net::GhostConnection*) override {
        ++s_GhostsAdded;
        return true;
    }
    void onGhostRemove() override { ++s_GhostsRemoved; }
};

// The scope object: places itself and every object of its list in scope.
class TestScope : public net::NetObject {
    NET_DECLARE_CLASS(TestScope)
public:
    std::vector<net::NetObject*> inScope;
    TestScope() { setGhostable(true); }
    void performScopeQuery(net::GhostConnection* c) override {
        c->objectInScope(this);
        for (net::NetObject* o : inScope) c->objectInScope(o);
    }
    uint32_t packUpdate(net::GhostConnection*, uint32_t, net::BitStream* s) override {
        s->writeFlag(true);
        return 0;
    }
    void unpackUpdate(net::GhostConnection*, net::BitStream* s) override {
        ++g_Unpacks;
        s->readFlag();
    }
};

// A guaranteed event with a number; the receiver's connection records it.
class NumberEvent : public net::NetEvent {
    NET_DECLARE_CLASS(NumberEvent)
public:
    uint32_t number = 0;
    std::string text;
    NumberEvent() = default;
    explicit NumberEvent(uint32_t n, std::string t = {}) : number(n), text(std::move(t)) {}
    void pack(net::NetConnection*, net::BitStream* s) override {
        s->writeU32(number);
        s->writeString(text);
    }
    void unpack(net::NetConnection*, net::BitStream* s) override {
        number = s->readU32();
        text = s->readString();
    }
    void process(net::NetConnection* c) override {
        if (auto* t = dynamic_cast<TestConnection*>(c)) t->record.numbers.push_back(number);
    }
};

// An object event with one value, to ghosts (direction 1) or to the parent (direction 2).
class ValueEvent : public net::NetObjectEvent {
    NET_DECLARE_CLASS(ValueEvent)
public:
    int32_t value = 0;
    ValueEvent() : net::NetObjectEvent(net::ObjectDirection::ToGhost) {}
    ValueEvent(net::ObjectDirection d, net::NetObject* to, int32_t v) : net::NetObjectEvent(d, to), value(v) {}
    void packArguments(net::BitStream* s) override { s->writeSignedInt(value, 32); }
    void unpackArguments(net::BitStream* s) override { value = s->readSignedInt(32); }
    bool checkClass(net::NetObject* o) const override { return dynamic_cast<TestObject*>(o) != nullptr; }
    void processOn(net::NetObject* o, net::NetConnection* c) override {
        if (auto* t = dynamic_cast<TestConnection*>(c))
            t->record.objectCalls.push_back({static_cast<TestObject*>(o)->id, value});
    }
};

// The same to the parent; a separate class so that its direction travels with it.
class ParentValueEvent : public ValueEvent {
    NET_DECLARE_CLASS(ParentValueEvent)
public:
    ParentValueEvent() : ValueEvent(net::ObjectDirection::ToGhostParent, nullptr, 0) {}
    ParentValueEvent(net::NetObject* to, int32_t v) : ValueEvent(net::ObjectDirection::ToGhostParent, to, v) {}
};

inline GhostStates StatesOf(const net::GhostConnection& c) {
    GhostStates out;
    for (uint32_t i = 0; i < net::kMaxGhosts; ++i) {
        net::NetObject* g = c.resolveGhost(i);
        if (auto* t = dynamic_cast<TestObject*>(g)) {
            out.emplace_back(i, t->id, t->name, t->x, t->y, t->z);
        } else if (g) {
            out.emplace_back(i, 0, "?", 0.f, 0.f, 0.f);
        }
    }
    return out;
}

}  // namespace nettest

#ifdef NET_TEST_CLASSES_HERE
NET_IMPLEMENT_NETCONNECTION(nettest::TestConnection);
NET_IMPLEMENT_NETOBJECT(nettest::TestObject);
NET_IMPLEMENT_NETOBJECT(nettest::TestScope);
NET_IMPLEMENT_NETEVENT(nettest::NumberEvent);
NET_IMPLEMENT_NETEVENT(nettest::ValueEvent);
NET_IMPLEMENT_NETEVENT(nettest::ParentValueEvent);
#endif
