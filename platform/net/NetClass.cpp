/*
 * Collects the class records in one registry and derives from them, on demand, the ids and the
 * digest that both ends must share. Constructors and destructors only change the raw list and
 * clear the sorted flag; each query locks the mutex and calls Sort, which rebuilds the lists if
 * needed. Ids therefore hold only as long as no record comes or goes.
 */
#include "platform/net/NetClass.h"

#include <algorithm>
#include <mutex>

namespace net {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<NetClassRep*> all;
    std::vector<const NetClassRep*> byType[kNetClassTypeCount];
    bool sorted = false;
    uint32_t digest = 0;
};

Registry& GetRegistry() {
    // Built on first use, so records that are static objects in other source files can register
    // whatever the order of their initialization.
    static Registry r;
    return r;
}

}  // namespace

const char* NetClassObject::getClassName() const { return getClassRep()->getName().c_str(); }

NetClassRep::NetClassRep(const char* name, uint32_t groupMask, NetClassType type, int32_t version)
    : m_Name(name), m_GroupMask(groupMask), m_Type(type), m_Version(version) {
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    r.all.push_back(this);
    r.sorted = false;
}

NetClassRep::~NetClassRep() {
    Registry& r = GetRegistry();
    std::lock_guard lock(r.mutex);
    r.all.erase(std::remove(r.all.begin(), r.all.end(), this), r.all.end());
    // The sorted lists still point at this record until the next Sort, which each query runs
    // before reading them.
    r.sorted = false;
}

// The caller must hold the mutex. Sort does not lock it, since std::mutex cannot be locked twice
// by one thread.
void NetClassRep::Sort() {
    Registry& r = GetRegistry();
    if (r.sorted) return;
    for (auto& list : r.byType) list.clear();
    std::vector<NetClassRep*> all = r.all;
    std::sort(all.begin(), all.end(),
              [](const NetClassRep* a, const NetClassRep* b) { return a->m_Name < b->m_Name; });
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) {
        // Takes the bytes from the lowest up by shifting, so the digest does not depend on the
        // machine's byte order.
        for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 255)) * 16777619u;
    };
    for (NetClassRep* rep : all) {
        if (!(rep->m_GroupMask & kGameGroupMask)) continue;
        auto& list = r.byType[uint32_t(rep->m_Type)];
        // Ids count separately for each type: objects Crate and Door get 0 and 1, and an event
        // Bolt gets 0 too.
        rep->m_Id = uint32_t(list.size());
        list.push_back(rep);
        for (char c : rep->m_Name) mix(uint8_t(c));
        mix(uint32_t(rep->m_Type));
        mix(uint32_t(rep->m_Version));
    }
    r.digest = h;
    r.sorted = true;
}

uint32_t NetClassRep::getClassId() const {
    std::lock_guard lock(GetRegistry().mutex);
    Sort();
    return m_Id;
}

uint32_t NetClassRep::count(NetClassType type) {
    std::lock_guard lock(GetRegistry().mutex);
    Sort();
    return uint32_t(GetRegistry().byType[uint32_t(type)].size());
}

// Five classes need 3 bits, since 4 < 5 <= 8. The lock is left to count.
uint32_t NetClassRep::idBits(NetClassType type) {
    const uint32_t n = count(type);
    uint32_t bits = 1;
    while ((1u << bits) < n) ++bits;
    return bits;
}

const NetClassRep* NetClassRep::find(NetClassType type, uint32_t id) {
    std::lock_guard lock(GetRegistry().mutex);
    Sort();
    const auto& list = GetRegistry().byType[uint32_t(type)];
    // An id past the end gives null, so callers must check before creating.
    return id < list.size() ? list[id] : nullptr;
}

const NetClassRep* NetClassRep::findByName(const std::string& name) {
    std::lock_guard lock(GetRegistry().mutex);
    Sort();
    for (const auto& list : GetRegistry().byType) {
        for (const NetClassRep* rep : list) {
            if (rep->m_Name == name) return rep;
        }
    }
    return nullptr;
}

uint32_t NetClassRep::digest() {
    std::lock_guard lock(GetRegistry().mutex);
    Sort();
    return GetRegistry().digest;
}

}  // namespace net
