/*
 * Turns the objects a scope query reports into numbered update packets, and turns such packets
 * back into ghosts on the peer. Sending runs from writePackets: old packets expire, doScopeQuery
 * marks slots and starts kills, and writeEntry fills the packet while a SentPacket records what
 * each slot put in it. That record waits in m_InFlight until takeNotice or expireInFlight settles
 * it through delivered or lost, which free indexes or hand back mask bits. Receiving checks a
 * whole packet in readUpdatePacket before applying its entries. Calls into objects can end the
 * connection and so empty the tables, which is why m_State is tested again along the way.
 */
#include "platform/net/GhostConnection.h"

#include <algorithm>
#include <unordered_map>

#include "platform/net/BitStream.h"
#include "platform/net/NetLog.h"

namespace net {

GhostConnection::GhostConnection() = default;

GhostConnection::~GhostConnection() { clearAll(); }

// Has no effect unless setGhostFrom(true) came first.
void GhostConnection::activateGhosting() {
    if (!m_GhostFrom) return;
    m_Ghosting = true;
    // The table is sized only when empty: a restart after resetGhosting must keep the slots whose
    // kills the peer has not confirmed yet.
    if (m_Slots.empty()) m_Slots.resize(kMaxGhosts);
}

// The slots stay in the table with their kills pending, and writePackets goes on sending those
// although m_Ghosting is off. Clearing the table here would leave the peer with ghosts that no
// kill removes.
void GhostConnection::resetGhosting() {
    for (uint32_t i = 0; i < m_Slots.size(); ++i) {
        if (m_Slots[i].used && !m_Slots[i].killing) startKill(i);
    }
    m_Ghosting = false;
}

void GhostConnection::objectInScope(NetObject* object) {
    if (!m_Ghosting || !object || !object->isGhostable() || object->isGhost()) return;
    // An object that already has an index here only gets its slot marked. The reference cannot
    // lead to a slot being killed, because startKill takes the reference away.
    for (const NetObject::GhostRef& ref : object->m_Ghosts) {
        if (ref.connection == this) {
            m_Slots[ref.index].inScope = true;
            return;
        }
    }
    // Taking the lowest free index keeps m_SlotsReached low, and with it the walks over the slots
    // short.
    uint32_t index = 0;
    while (index < m_Slots.size() && m_Slots[index].used) ++index;
    if (index == m_Slots.size()) {
        // Nothing is stored for the object itself; it gets its next chance when a later scope
        // query names it again.
        ++m_Waiting;
        if (!m_SaidFull) {
            m_SaidFull = true;
            Log("Network: " + getNetAddress().toString() + " holds " + std::to_string(kMaxGhosts) +
                " ghosts; further objects in scope wait for a free index");
        }
        return;
    }
    Slot& slot = m_Slots[index];
    slot = Slot();
    slot.object = object;
    // The generation tells this use of the index from earlier ones, so that a verdict on an old
    // packet does not touch the new object; delivered and lost compare it.
    slot.generation = m_NextGeneration++;
    slot.classId = object->getClassRep()->getClassId();
    slot.mask = kAllBits;
    slot.used = true;
    slot.inScope = true;
    m_SlotsReached = std::max(m_SlotsReached, index + 1);
    // slot.object and this reference are two halves of one link: getGhostIndex finds the slot by
    // the reference, and startKill must undo both.
    object->m_Ghosts.push_back({this, index});
}

void GhostConnection::doScopeQuery() {
    NetObject* scope = m_ScopeObject.get();
    if (!m_Ghosting || !scope) return;
    // Mark and sweep: every mark is cleared, the query sets it again through objectInScope, and
    // slots left unmarked are killed below. Without a scope object the function has returned
    // already, so existing ghosts stay.
    for (uint32_t i = 0; i < m_SlotsReached; ++i) m_Slots[i].inScope = false;
    m_Waiting = 0;
    scope->performScopeQuery(this);
    if (m_State != State::Established) return;
    for (uint32_t i = 0; i < m_SlotsReached; ++i) {
        if (m_Slots[i].used && m_Slots[i].object && !m_Slots[i].inScope) startKill(i);
    }
}

// Cuts the object loose at once but keeps the index used until delivered sees a kill arrive; a new
// object given the index earlier could clash with the old ghost on the peer. An object that comes
// back into scope meanwhile gets another index, as its reference is gone. A second call finds no
// object and merely marks the kill to be sent again.
void GhostConnection::startKill(uint32_t index) {
    Slot& slot = m_Slots[index];
    if (NetObject* object = slot.object) {
        auto& refs = object->m_Ghosts;
        refs.erase(std::remove_if(refs.begin(), refs.end(),
                                  [&](const NetObject::GhostRef& r) { return r.connection == this && r.index == index; }),
                   refs.end());
    }
    slot.object = nullptr;
    slot.killing = true;
    slot.killPending = true;
    slot.mask = 0;
}

// An object about to be destroyed has to be detached, or its slot would go on pointing at it.
void GhostConnection::detachObject(uint32_t index) {
    if (index < m_Slots.size() && m_Slots[index].used) startKill(index);
}

void GhostConnection::ghostDestroyed(NetObject* ghost, uint32_t index) {
    // A kept ghost is off its index, which may hold a newer one.
    if (index < m_Ghosts.size() && m_Ghosts[index] == ghost) m_Ghosts[index] = nullptr;
    m_Kept.erase(std::remove_if(m_Kept.begin(), m_Kept.end(), [&](const KeptGhost& k) { return k.ghost == ghost; }),
                 m_Kept.end());
}

int32_t GhostConnection::getGhostIndex(NetObject* object) const {
    if (!object) return -1;
    for (const NetObject::GhostRef& ref : object->m_Ghosts) {
        // Only an index whose ghost is known to have arrived is given out; before that the answer
        // is -1, and isGhostOnItsWay tells the two cases apart.
        if (ref.connection == this && m_Slots[ref.index].created) return int32_t(ref.index);
    }
    return -1;
}

bool GhostConnection::isGhostOnItsWay(NetObject* object) const {
    if (!object) return false;
    for (const NetObject::GhostRef& ref : object->m_Ghosts) {
        if (ref.connection != this) continue;
        const Slot& slot = m_Slots[ref.index];
        return slot.used && !slot.created && !slot.killing;
    }
    return false;
}

NetObject* GhostConnection::resolveGhost(uint32_t index) const {
    return index < m_Ghosts.size() ? m_Ghosts[index] : nullptr;
}

NetObject* GhostConnection::resolveEventGhost(uint32_t index) const {
    // The first kept ghost of the index whose kill came after this event was written: the
    // kills of one index come in the order they went, so earlier ones stand for older ghosts.
    const uint32_t sequence = readingEventSequence();
    // Say index 5 has kept ghosts until 12 and until 20. Event 11 gets the first, event 15 the
    // second, and event 20 whatever holds index 5 now. The signed difference keeps the comparison
    // right when the numbers wrap.
    for (const KeptGhost& kept : m_Kept)
        if (kept.index == index && int32_t(kept.until - sequence) > 0) return kept.ghost;
    return resolveGhost(index);
}

NetObject* GhostConnection::resolveGhostParent(uint32_t index) const {
    // A slot being killed still counts as used, but its object is null, so the result is null as
    // well.
    return index < m_Slots.size() && m_Slots[index].used ? m_Slots[index].object : nullptr;
}

size_t GhostConnection::ghostCount() const {
    size_t n = 0;
    // Slots that only wait for their kill to arrive hold no object and are not counted.
    for (const Slot& slot : m_Slots) n += slot.used && slot.object ? 1 : 0;
    for (NetObject* ghost : m_Ghosts) n += ghost ? 1 : 0;
    return n + m_Kept.size();
}

// ---- sending ---------------------------------------------------------------------------------

bool GhostConnection::writeEntry(BitStream& s, uint32_t index, SentPacket& record) {
    Slot& slot = m_Slots[index];
    const size_t start = s.getBitPosition();
    s.writeFlag(true);
    s.writeInt(index, kGhostIndexBits);
    if (s.writeFlag(slot.killPending)) {
        // Every event naming the ghost was written before its kill started; a resent kill
        // carries a later number, which holds the ghost no longer than the events between.
        s.writeU32(nextSendSequence());
        // One bit must stay free for the false flag with which writePackets ends the list of
        // entries.
        if (!s.isValid() || s.getBitPosition() + 1 > s.getBitCapacity()) {
            s.restore(start);
            return false;
        }
        slot.killPending = false;
        record.entries.push_back({index, slot.generation, 0, SentEntry::Kill});
        return true;
    }
    const bool isNew = !slot.created;
    s.writeFlag(isNew);
    if (isNew) s.writeInt(slot.classId, m_ObjectIdBits);
    // A creation carries the full state even when it is repeated, because the peer may hold
    // nothing yet.
    const uint32_t mask = isNew ? kAllBits : slot.mask;
    // The update goes straight into the packet behind a short length (a flag and 7 bits), which
    // is filled in afterwards; an update of 128 bits or more is moved behind a long one (a flag
    // and 14 bits).
    const size_t lengthAt = s.getBitPosition();
    s.writeInt(0, 8);
    const size_t dataAt = s.getBitPosition();
    const uint32_t retained = slot.object->packUpdate(this, mask, &s);
    const size_t length = s.getBitPosition() - dataAt;
    if (!s.isValid()) {
        // No room left, or an update no packet can hold: an empty packet tells which.
        BitStream& scratch = m_Scratch;
        scratch.clear();
        // packUpdate runs a second time for the same mask here and the first output is thrown
        // away, so an object's packUpdate has to bear being repeated.
        slot.object->packUpdate(this, mask, &scratch);
        s.restore(start);
        if (scratch.isValid()) return false;
        Log(std::string("Network: an update of ") + slot.object->getClassName() +
            " does not fit a packet; it is not sent");
        slot.mask = 0;
        return true;
    }
    if (length < 128) {
        s.setBitPosition(lengthAt);
        // Shifting left by one leaves the lowest bit 0, which the reader takes as the flag for the
        // short form. A length of 100 is written as 200 in 8 bits and read back as flag 0, then
        // 100.
        s.writeInt(uint32_t(length) << 1, 8);
        s.setBitPosition(dataAt + length);
    } else {
        BitStream& scratch = m_Scratch;
        scratch.clear();
        // The long length needs 15 bits where 8 were set aside, so the update is copied out before
        // its place is overwritten and then written back behind the longer header.
        scratch.writeBitsFrom(s, dataAt, length);
        s.restore(lengthAt);
        s.writeFlag(true);
        s.writeInt(uint32_t(length), 14);
        s.writeBitsFrom(scratch, 0, length);
    }
    if (!s.isValid() || s.getBitPosition() + 1 > s.getBitCapacity()) {
        s.restore(start);
        return false;
    }
    // Bits the object retained stay due, and so do bits set in the slot that this update did not
    // cover. With mask 0110 and retained 0100, the slot keeps 0100 and the record notes 0010, the
    // part to give back if the packet is lost.
    slot.mask = retained | (slot.mask & ~mask);
    if (isNew) slot.newInFlight = true;
    record.entries.push_back({index, slot.generation, mask & ~retained, isNew ? SentEntry::New : SentEntry::Update});
    return true;
}

void GhostConnection::writePackets(uint32_t nowMs) {
    NetConnection::writePackets(nowMs);
    if (m_State != State::Established || (!m_GhostFrom && !m_GhostTo)) return;
    // Expiry comes before the writing so that mask bits and kills recovered from lost packets can
    // go out in this very packet.
    expireInFlight(nowMs);
    // The reader works out the same width from its own class list, so both ends need equal lists.
    m_ObjectIdBits = NetClassRep::idBits(NetClassType::Object);
    if (m_GhostFrom) doScopeQuery();
    if (m_State != State::Established) return;

    BitStream s(kMaxUpdatePacket);
    if (s.writeFlag(m_NoticeDue)) {
        s.writeU32(m_HighestReceived);
        s.writeU32(m_ReceivedMask);
    }
    const size_t entriesAt = s.getBitPosition();
    bool wrote = false;
    if (!m_Slots.empty()) {
        // Makes room for one more record by giving up on the oldest packet. If it did arrive after
        // all, its contents are merely sent again.
        while (m_InFlight.size() >= kMaxUpdatesInFlight) {
            ++m_UpdatePacketsLost;
            lost(m_InFlight.front());
            m_InFlight.pop_front();
        }
        SentPacket record;
        // The number is used up only when the packet gets an entry, at the assignment to
        // m_LastSentSequence below; an empty round leaves no gap.
        record.sequence = m_LastSentSequence + 1;
        record.sentAt = nowMs;
        record.entries.reserve(128);
        s.writeFlag(true);
        s.writeU32(record.sequence);
        bool room = true;
        const uint32_t reached = m_SlotsReached;
        // Kills go before updates, so a full load of updates cannot keep indexes from being freed.
        for (uint32_t i = 0; i < reached && room; ++i) {
            if (m_Slots[i].killPending) room = writeEntry(s, i, record);
        }
        // Round from the slot after the last packet's end to the last slot, then on from the
        // first: no slot from `reached` on wants an update.
        const uint32_t start = m_RoundRobin % uint32_t(m_Slots.size());
        // The slot that did not fit becomes the start of the next round, so high indexes are not
        // starved by low ones. With 10 slots reached and a start of 7, the order is 7 to 9, then 0
        // to 6.
        const auto visit = [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to && room; ++i) {
                if (!wantsUpdate(m_Slots[i])) continue;
                room = writeEntry(s, i, record);
                if (!room) m_RoundRobin = i;
            }
        };
        visit(start, std::max(start, reached));
        visit(0, std::min(start, reached));
        if (!record.entries.empty()) {
            s.writeFlag(false);
            wrote = true;
            m_LastSentSequence = record.sequence;
            m_InFlight.push_back(std::move(record));
        } else {
            s.restore(entriesAt);
        }
    }
    if (!wrote) s.writeFlag(false);
    // An end with nothing to send still answers with a bare notice. Such a packet has no number
    // and makes no notice due on the peer, so two idle ends do not keep answering each other.
    if (wrote || m_NoticeDue) {
        sendUpdates(s);
        m_NoticeDue = false;
        if (wrote) ++m_UpdatePacketsSent;
    }
}

// Settles what a packet carried once it is known to have arrived. An arrived kill frees the index;
// later verdicts on other copies of that kill then fail the generation test. Plain updates need
// nothing, as their bits left the slot's mask when written.
void GhostConnection::delivered(const SentPacket& packet) {
    for (const SentEntry& e : packet.entries) {
        Slot& slot = m_Slots[e.index];
        if (slot.generation != e.generation || !slot.used) continue;
        if (e.kind == SentEntry::Kill) {
            if (slot.killing) slot = Slot();
        } else if (e.kind == SentEntry::New && !slot.killing && !slot.created) {
            slot.created = true;
            slot.object->onGhostAvailable(this);
        }
    }
}

// Puts the contents of a lost packet back in line. For a slot that is being killed only a lost
// kill matters; its lost updates are dropped, since the object is gone.
void GhostConnection::lost(const SentPacket& packet) {
    for (const SentEntry& e : packet.entries) {
        Slot& slot = m_Slots[e.index];
        if (slot.generation != e.generation || !slot.used) continue;
        if (e.kind == SentEntry::Kill) {
            if (slot.killing) slot.killPending = true;
        } else if (!slot.killing) {
            if (e.kind == SentEntry::New && !slot.created) slot.newInFlight = false;
            slot.mask |= e.mask;
        }
    }
}

void GhostConnection::takeNotice(uint32_t highest, uint32_t mask) {
    if (highest <= m_LastNotice) return;  // an older notice than one already taken
    m_LastNotice = highest;
    while (!m_InFlight.empty() && m_InFlight.front().sequence <= highest) {
        // With highest 10, packet 7 has d = 3 and is looked up in bit 2. The peer refuses entries
        // older than its highest, so a clear bit means the packet will not be taken later either.
        // Packets above highest stay in flight.
        const uint32_t d = highest - m_InFlight.front().sequence;
        const bool arrived = d == 0 || (d <= kUpdateNoticeWindow && (mask >> (d - 1) & 1));
        if (arrived) {
            delivered(m_InFlight.front());
        } else {
            ++m_UpdatePacketsLost;
            lost(m_InFlight.front());
        }
        m_InFlight.pop_front();
    }
}

void GhostConnection::expireInFlight(uint32_t nowMs) {
    // Packets are queued in the order sent, so the first one young enough ends the search. The
    // unsigned subtraction stays right when the clock wraps.
    while (!m_InFlight.empty() && nowMs - m_InFlight.front().sentAt >= kUpdateLostAfterMs) {
        ++m_UpdatePacketsLost;
        lost(m_InFlight.front());
        m_InFlight.pop_front();
    }
}

// ---- receiving -------------------------------------------------------------------------------

void GhostConnection::readUpdatePacket(BitStream& s, uint32_t) {
    uint32_t highest = 0, noticeMask = 0, sequence = 0;
    const bool hasNotice = s.readFlag();
    if (hasNotice) {
        highest = s.readU32();
        noticeMask = s.readU32();
    }
    const bool hasEntries = s.readFlag();
    if (hasEntries) sequence = s.readU32();
    if (!s.isValid()) return refusePacket();
    // Numbers start at 1, and a notice cannot name a packet this end has not sent yet.
    if (hasNotice && (highest == 0 || highest > m_LastSentSequence)) return refusePacket();

    struct Planned {
        uint32_t index;
        bool kill;
        uint32_t until;  // a kill: the number of events its sender had written
        uint32_t classId;
        size_t start, length;
    };
    std::vector<Planned> plan;
    bool late = false;
    if (hasEntries) {
        // Numbers only grow; one far beyond the last taken is no packet of the peer's.
        if (!m_GhostTo || sequence == 0) return refusePacket();
        // A repeated or overtaken packet has its entries skipped, but its notice is still used
        // below.
        late = sequence <= m_HighestReceived;
        if (!late && sequence - m_HighestReceived > kMaxSequenceJump) return refusePacket();
    }
    if (hasEntries && !late) {
        if (m_Ghosts.empty()) m_Ghosts.resize(kMaxGhosts, nullptr);
        const uint32_t idBits = NetClassRep::idBits(NetClassType::Object);
        const uint32_t classCount = NetClassRep::count(NetClassType::Object);
        // What each index holds as the packet goes on: -1 empty, else its class.
        std::unordered_map<uint32_t, int64_t> holds;
        // Looks at the entries planned so far before the real table, so a kill of index 5 followed
        // by a new ghost of another class at 5 in the same packet is accepted.
        auto heldAt = [&](uint32_t index) -> int64_t {
            auto it = holds.find(index);
            if (it != holds.end()) return it->second;
            NetObject* ghost = m_Ghosts[index];
            return ghost ? int64_t(ghost->getClassRep()->getClassId()) : -1;
        };
        while (s.readFlag()) {
            Planned p{};
            p.index = s.readInt(kGhostIndexBits);
            p.kill = s.readFlag();
            if (!s.isValid()) return refusePacket();
            if (p.kill) {
                p.until = s.readU32();
                // Its sender cannot be that far ahead of the events taken here.
                if (!s.isValid() || int32_t(p.until - nextReceiveSequence()) > int32_t(kMaxSequenceJump))
                    return refusePacket();
                holds[p.index] = -1;
                plan.push_back(p);
                continue;
            }
            const bool isNew = s.readFlag();
            const int64_t held = heldAt(p.index);
            if (isNew) {
                p.classId = s.readInt(idBits);
                if (!s.isValid() || p.classId >= classCount) return refusePacket();
                // A creation for an index already held is normal when the sender has not learned
                // that the first one arrived; it is then applied as an update, which works only
                // for the same class.
                if (held >= 0 && held != int64_t(p.classId)) return refusePacket();
                holds[p.index] = p.classId;
            } else {
                if (held < 0) return refusePacket();
                p.classId = uint32_t(held);
            }
            p.length = s.readFlag() ? s.readInt(14) : s.readInt(7);
            if (!s.isValid() || p.length > s.bitsLeft()) return refusePacket();
            p.start = s.getBitPosition();
            s.setBitPosition(p.start + p.length);
            plan.push_back(p);
        }
        // Fewer than 8 bits may remain, the padding up to a whole byte.
        if (!s.isValid() || s.bitsLeft() >= 8) return refusePacket();
    }

    // Everything the kit reads is read; now it is applied.
    if (hasNotice) takeNotice(highest, noticeMask);
    if (!hasEntries || late) return;
    const uint32_t shift = sequence - m_HighestReceived;
    if (m_HighestReceived == 0) {
        m_ReceivedMask = 0;
    } else if (shift > 32) {
        m_ReceivedMask = 0;
    } else {
        // Moves the mask along and sets the bit of the former highest. From highest 10 with mask
        // 001 to packet 12, the shift is 2 and the mask becomes 110: 11 is missing, 10 and 9 were
        // taken. A shift of 32 is treated apart because shifting a 32-bit value that far is
        // undefined.
        m_ReceivedMask = (shift == 32 ? 0 : m_ReceivedMask << shift) | (1u << (shift - 1));
    }
    m_HighestReceived = sequence;
    m_NoticeDue = true;

    for (const Planned& p : plan) {
        // An earlier entry may have ended the connection; m_Ghosts is then empty and indexing it
        // would go out of bounds.
        if (m_State != State::Established) return;
        if (p.kill) {
            // A kill for an empty index is ignored: the first copy may have done the work, or the
            // ghost never arrived.
            if (NetObject* ghost = m_Ghosts[p.index]) {
                // With until 12 and event 9 due next, events 9 to 11 can still name the ghost, so
                // it is kept.
                if (int32_t(p.until - nextReceiveSequence()) > 0) {
                    // Events written while it lived are still to come: kept for them.
                    m_Ghosts[p.index] = nullptr;
                    m_Kept.push_back({ghost, p.index, p.until});
                } else {
                    removeGhost(p.index);
                }
            }
            continue;
        }
        // The part ends where the entry ends, so an object cannot read into the next entry, and
        // the checks below require that it used up every bit.
        BitStream part = BitStream::fromBits(s, p.start, p.length);
        NetObject* ghost = m_Ghosts[p.index];
        if (!ghost) {
            makeRoomForGhost();
            const NetClassRep* rep = NetClassRep::find(NetClassType::Object, p.classId);
            NetClassObject* made = rep ? rep->create() : nullptr;
            ghost = dynamic_cast<NetObject*>(made);
            if (!ghost) {
                delete made;
                return refusePacket();
            }
            ghost->m_IsGhost = true;
            ghost->m_OwningConnection = this;
            ghost->m_GhostIndex = p.index;
            // The ghost is entered before its first update is read, so when that update is refused
            // the table still owns it and clearAll can remove it.
            m_Ghosts[p.index] = ghost;
            ghost->unpackUpdate(this, &part);
            if (!part.isValid() || part.bitsLeft() != 0 || !ghost->onGhostAdd(this)) return refusePacket();
        } else {
            ghost->unpackUpdate(this, &part);
            if (!part.isValid() || part.bitsLeft() != 0) return refusePacket();
        }
    }
}

void GhostConnection::removeGhost(uint32_t index) {
    // The index is emptied first, so resolveGhost no longer finds the ghost while onGhostRemove
    // runs.
    NetObject* ghost = m_Ghosts[index];
    m_Ghosts[index] = nullptr;
    removeGhost(ghost);
}

void GhostConnection::removeGhost(NetObject* ghost) {
    if (!ghost) return;
    ghost->onGhostRemove();
    ghost->m_OwningConnection = nullptr;
    delete ghost;
}

void GhostConnection::releaseKeptGhosts() {
    // Taken off the list before removal: a ghost's removal runs the game's code.
    for (size_t i = 0; i < m_Kept.size();) {
        if (int32_t(m_Kept[i].until - nextReceiveSequence()) > 0) {
            ++i;
            continue;
        }
        NetObject* ghost = m_Kept[i].ghost;
        // The erase moves the next entry to position i, so i stays. The size is read afresh each
        // round because the removal may take further entries off the list.
        m_Kept.erase(m_Kept.begin() + std::ptrdiff_t(i));
        removeGhost(ghost);
    }
}

void GhostConnection::makeRoomForGhost() {
    // The kept ghosts count against the 1024 an end holds: when they would take it past that, the
    // oldest goes now (a call to it still on its way then runs nothing, as without keeping).
    if (m_Kept.empty()) return;
    size_t live = 0;
    for (NetObject* held : m_Ghosts) live += held ? 1 : 0;
    // Stops one below the limit to leave a place for the new ghost: 1000 live and 24 kept lose one
    // kept ghost, and the new one brings the total back to 1024.
    while (!m_Kept.empty() && live + m_Kept.size() >= kMaxGhosts) {
        NetObject* oldest = m_Kept.front().ghost;
        m_Kept.erase(m_Kept.begin());
        removeGhost(oldest);
    }
}

void GhostConnection::onEventsRun() {
    releaseKeptGhosts();
}

// Called both when the connection ends and from the destructor; a second run finds everything
// empty.
void GhostConnection::clearAll() {
    for (uint32_t i = 0; i < m_Slots.size(); ++i) {
        // Used here only to take the references out of the objects, which would otherwise point at
        // slots that no longer exist. The kills it marks vanish with the table.
        if (m_Slots[i].object) startKill(i);
    }
    m_Slots.clear();
    m_SlotsReached = 0;
    for (uint32_t i = 0; i < m_Ghosts.size(); ++i) removeGhost(i);
    m_Ghosts.clear();
    while (!m_Kept.empty()) {
        NetObject* ghost = m_Kept.back().ghost;
        m_Kept.pop_back();
        removeGhost(ghost);
    }
    m_InFlight.clear();
    m_Ghosting = false;
}

void GhostConnection::onEnded() {
    NetConnection::onEnded();
    clearAll();
}

}  // namespace net
