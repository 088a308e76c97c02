// A connection that ghosts objects: the sending end scopes objects through its scope object and
// sends their updates on the unsequenced channel; the receiving end keeps the ghosts.
//
// An update packet carries its number and the notice of the peer's packets (the highest number
// taken and a mask of the 32 before it); the receiving end takes only packets newer than the
// last it took. A packet the notice shows lost (or whose notice does not come in time) gives its
// ghosts their mask bits back, so the next update carries the present state instead of a stale
// copy. A ghost is created by its first update, which carries every mask bit, and is sent as new
// until a notice shows it arrived; a ghost that leaves scope is removed by a kill that is sent
// until it arrives. The ghost index has 10 bits: at most 1024 ghosts per connection.
//
// Events ride the ordered channel and kills the unsequenced one, so a kill can arrive before an
// event the sender wrote for that ghost while it lived (the event's first send lost, resent
// later). A kill therefore carries the number of events its sender had written when it went:
// the receiving end keeps a killed ghost, off its index, until it has run every event before
// that number, and an event names the ghost its sender meant, not one made since at the same
// index.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/net/BitStream.h"
#include "platform/net/NetConfig.h"
#include "platform/net/NetConnection.h"
#include "platform/net/NetObject.h"

namespace net {

class GhostConnection : public NetConnection {
public:
    GhostConnection();
    ~GhostConnection() override;

    // This end sends ghosts (server) / receives them (client).
    void setGhostFrom(bool on) { m_GhostFrom = on; }
    void setGhostTo(bool on) { m_GhostTo = on; }
    bool doesGhostFrom() const { return m_GhostFrom; }
    bool doesGhostTo() const { return m_GhostTo; }
    void activateGhosting();
    // Removes every ghost and stops ghosting.
    void resetGhosting();
    bool isGhosting() const { return m_Ghosting; }

    void setScopeObject(NetObject* object) { m_ScopeObject = object; }
    NetObject* getScopeObject() const { return m_ScopeObject.get(); }
    // Inside the scope object's performScopeQuery: the object is to be ghosted on this
    // connection. With every index taken the object waits (said once).
    void objectInScope(NetObject* object);

    // Sending end: the index of a complete ghost of the object, or -1.
    int32_t getGhostIndex(NetObject* object) const;
    bool isGhostAvailable(NetObject* object) const { return getGhostIndex(object) >= 0; }
    // Sending end: the object has an index here but the peer is not yet known to hold its ghost.
    bool isGhostOnItsWay(NetObject* object) const;
    // Receiving end: the ghost at an index.
    NetObject* resolveGhost(uint32_t index) const;
    // Receiving end, inside an event's unpack: the ghost the event's sender meant by the index,
    // a killed one kept for the events written before its kill, or the one at the index.
    NetObject* resolveEventGhost(uint32_t index) const;
    // Sending end: the parent whose ghost has the index on the peer.
    NetObject* resolveGhostParent(uint32_t index) const;

    // Counts for tests and the benchmark.
    size_t ghostCount() const;               // ghosts held (receiving) or slots in use (sending)
    size_t waitingObjectCount() const { return m_Waiting; }
    uint64_t updatePacketsSent() const { return m_UpdatePacketsSent; }
    uint64_t updatePacketsLost() const { return m_UpdatePacketsLost; }

protected:
    void writePackets(uint32_t nowMs) override;
    void readUpdatePacket(BitStream& stream, uint32_t nowMs) override;
    void onEnded() override;
    void onEventsRun() override;

private:
    friend class NetObject;
    static constexpr uint32_t kAllBits = 0xFFFFFFFFu;

    struct Slot {
        NetObject* object = nullptr;
        uint32_t generation = 0;
        uint32_t classId = 0;
        uint32_t mask = 0;
        bool used = false;         // the index is taken (a live ghost or a kill not yet known)
        bool created = false;      // a notice showed the ghost arrived
        bool newInFlight = false;  // an update creating the ghost is on its way
        bool killing = false;      // the object left; its kill is on its way
        bool killPending = false;  // the kill is to be (re)sent
        bool inScope = false;
    };
    struct SentEntry {
        uint32_t index;
        uint32_t generation;
        uint32_t mask;
        enum Kind : uint8_t { Update, New, Kill } kind;
    };
    struct SentPacket {
        uint32_t sequence;
        uint32_t sentAt;
        std::vector<SentEntry> entries;
    };

    void doScopeQuery();
    void startKill(uint32_t index);
    void detachObject(uint32_t index);  // the parent is being destroyed
    void ghostDestroyed(NetObject* ghost, uint32_t index);
    void delivered(const SentPacket& packet);
    void lost(const SentPacket& packet);
    void takeNotice(uint32_t highest, uint32_t mask);
    void expireInFlight(uint32_t nowMs);
    bool writeEntry(BitStream& s, uint32_t index, SentPacket& record);
    void removeGhost(uint32_t index);
    void removeGhost(NetObject* ghost);
    // Removes the kept ghosts whose events have all run.
    void releaseKeptGhosts();
    // Before a new ghost is made: the kept ones and the live ones stay within kMaxGhosts.
    void makeRoomForGhost();
    static bool wantsUpdate(const Slot& slot) {
        return slot.used && slot.object && !slot.killing && (slot.mask || (!slot.created && !slot.newInFlight));
    }
    void clearAll();

    bool m_GhostFrom = false;
    bool m_GhostTo = false;
    bool m_Ghosting = false;
    SafePtr<NetObject> m_ScopeObject;

    // Sending end.
    std::vector<Slot> m_Slots;
    uint32_t m_NextGeneration = 1;
    uint32_t m_RoundRobin = 0;
    // One past the highest slot used since the slots were made: every slot from there on has
    // never been used, so the walks over the slots stop there.
    uint32_t m_SlotsReached = 0;
    size_t m_Waiting = 0;
    bool m_SaidFull = false;
    std::deque<SentPacket> m_InFlight;
    uint32_t m_LastSentSequence = 0;
    uint32_t m_LastNotice = 0;

    // Receiving end.
    std::vector<NetObject*> m_Ghosts;
    // Killed ghosts that events written before their kill may still name: each until the event
    // numbered `until` is due, in the order their kills came.
    struct KeptGhost {
        NetObject* ghost;
        uint32_t index;
        uint32_t until;
    };
    std::vector<KeptGhost> m_Kept;
    uint32_t m_HighestReceived = 0;
    uint32_t m_ReceivedMask = 0;  // bit i: packet highest - 1 - i was taken
    bool m_NoticeDue = false;

    BitStream m_Scratch{kMaxUpdatePacket};  // one object's update, before it is framed
    uint32_t m_ObjectIdBits = 1;
    uint64_t m_UpdatePacketsSent = 0;
    uint64_t m_UpdatePacketsLost = 0;
};

}  // namespace net
