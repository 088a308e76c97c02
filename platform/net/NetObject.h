// An object whose state is ghosted: the parent lives on the side that sends, its ghosts on the
// connections that receive. The kit keeps one update mask per ghost; a ghost's first update
// carries every bit, later ones the bits set since.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/net/NetClass.h"

namespace net {

class BitStream;
class GhostConnection;
class NetEvent;

class NetObject : public NetClassObject {
public:
    NetObject();
    ~NetObject() override;
    NetObject(const NetObject&) = delete;
    NetObject& operator=(const NetObject&) = delete;

    bool isGhostable() const { return m_Ghostable; }
    void setGhostable(bool on) { m_Ghostable = on; }
    bool isGhost() const { return m_IsGhost; }

    // Marks state to send on every connection that ghosts this object.
    void setMaskBits(uint32_t bits);
    // Takes bits off every ghost's mask.
    void clearMaskBits(uint32_t bits);

    // Writes the state the mask names; gives the bits still to send later.
    virtual uint32_t packUpdate(GhostConnection* connection, uint32_t mask, BitStream* stream);
    virtual void unpackUpdate(GhostConnection* connection, BitStream* stream);
    // On a scope object: calls objectInScope for every object the connection is to see.
    virtual void performScopeQuery(GhostConnection* connection);
    // A new ghost; false refuses it (the connection is dropped).
    virtual bool onGhostAdd(GhostConnection* connection);
    // The ghost is about to go.
    virtual void onGhostRemove();
    // The receiving end holds this parent's ghost.
    virtual void onGhostAvailable(GhostConnection* connection);

    // From a ghost: to the connection it came from. From a parent: to every connection that
    // holds a complete ghost of it. An event nobody takes is freed.
    void postNetEvent(NetEvent* event);

    // A ghost's connection and its index there.
    GhostConnection* getOwningConnection() const { return m_OwningConnection; }
    uint32_t getGhostIndex() const { return m_GhostIndex; }
    // How many connections ghost this parent.
    size_t ghostingConnectionCount() const { return m_Ghosts.size(); }

    // A handle that reads null once the object is gone.
    std::shared_ptr<NetObject*> handle() const { return m_Handle; }

private:
    friend class GhostConnection;
    struct GhostRef {
        GhostConnection* connection;
        uint32_t index;
    };
    std::vector<GhostRef> m_Ghosts;
    GhostConnection* m_OwningConnection = nullptr;
    uint32_t m_GhostIndex = 0;
    bool m_Ghostable = false;
    bool m_IsGhost = false;
    std::shared_ptr<NetObject*> m_Handle;
};

// A pointer to an object that may go: reads null afterwards.
template <class T>
class SafePtr {
public:
    SafePtr() = default;
    SafePtr(T* object) : m_Handle(object ? object->handle() : nullptr) {}
    T* get() const { return m_Handle && *m_Handle ? static_cast<T*>(*m_Handle) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::shared_ptr<NetObject*> m_Handle;
};

}  // namespace net
