// A set of pointers in one flat table (open addressing, linear probing): a membership test is
// one hashed probe and usually one cache line, and entering or leaving allocates nothing until
// the table grows. Each entry carries one flag bit of its own (kept in the pointer's low bit,
// so the pointed-to type must be at least 2-byte aligned).
//
// The table has no useful order: a caller that walks the members in an order that others can
// see (one that decides what happens first) walks Sorted(), which gives them in ascending
// address order, as an ordered set of pointers would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class PointerSet {
public:
    // Enters the pointer (non-null) with its flag; false, with nothing changed, when it is in.
    bool Insert(T* pointer, bool flag = false) {
        if ((m_Count + 1) * 2 > m_Slots.size()) Grow();
        const uintptr_t key = Key(pointer);
        for (size_t i = Home(key);; i = (i + 1) & m_Mask) {
            if (m_Slots[i] == 0) {
                m_Slots[i] = key | uintptr_t(flag);
                ++m_Count;
                return true;
            }
            if ((m_Slots[i] & ~uintptr_t(1)) == key) return false;
        }
    }

    // Takes the pointer out; false when it was not in.
    bool Erase(const void* pointer) {
        if (m_Count == 0) return false;
        const uintptr_t key = Key(pointer);
        size_t i = Home(key);
        while (true) {
            if (m_Slots[i] == 0) return false;
            if ((m_Slots[i] & ~uintptr_t(1)) == key) break;
            i = (i + 1) & m_Mask;
        }
        // Backward shift: each later entry of the run that may live in the hole moves into it,
        // so that no probe ever stops early at an emptied slot.
        for (size_t j = (i + 1) & m_Mask;; j = (j + 1) & m_Mask) {
            if (m_Slots[j] == 0) break;
            const size_t home = Home(m_Slots[j] & ~uintptr_t(1));
            // The entry at j may move to i when its home is not cyclically within (i, j].
            const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!between) {
                m_Slots[i] = m_Slots[j];
                i = j;
            }
        }
        m_Slots[i] = 0;
        --m_Count;
        return true;
    }

    // -1 when the pointer is not in, otherwise its flag (0 or 1).
    int Find(const void* pointer) const {
        if (m_Count == 0) return -1;
        const uintptr_t key = Key(pointer);
        for (size_t i = Home(key);; i = (i + 1) & m_Mask) {
            const uintptr_t slot = m_Slots[i];
            if (slot == 0) return -1;
            if ((slot & ~uintptr_t(1)) == key) return int(slot & 1);
        }
    }
    bool Contains(const void* pointer) const { return Find(pointer) >= 0; }
    // Asks for the line where a look-up of the pointer starts, for a look-up soon after.
    void Prefetch(const void* pointer) const {
        if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[Home(Key(pointer))]);
    }
    size_t count(const void* pointer) const { return Contains(pointer) ? 1 : 0; }
    // How many slots a look-up of the pointer reads, its own (or the free one that ends the
    // search) included: near 1 for most members while the hash spreads the keys.
    size_t ProbeLength(const void* pointer) const {
        if (m_Slots.empty()) return 0;
        const uintptr_t key = Key(pointer);
        size_t length = 1;
        for (size_t i = Home(key); m_Slots[i] != 0 && (m_Slots[i] & ~uintptr_t(1)) != key;
             i = (i + 1) & m_Mask)
            ++length;
        return length;
    }

    size_t Size() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }
    void Clear() {
        m_Slots.clear();
        m_Mask = 0;
        m_Count = 0;
    }

    // The members in ascending address order.
    std::vector<T*> Sorted() const {
        std::vector<T*> members;
        members.reserve(m_Count);
        for (uintptr_t slot : m_Slots)
            if (slot) members.push_back(reinterpret_cast<T*>(slot & ~uintptr_t(1)));
        std::sort(members.begin(), members.end(),
                  [](T* a, T* b) { return uintptr_t(a) < uintptr_t(b); });
        return members;
    }

private:
    static uintptr_t Key(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }
    // Every bit of the address mixed into every bit of the hash, whose top bits pick the slot.
    // One multiply alone (h = key * odd constant) is not enough: it maps a run of objects of
    // one size (a pool's, or an allocator's consecutive blocks) to homes an even step apart
    // around the table, and for some sizes that step comes round again just beside where it
    // started, so that thousands of objects fill a few long runs of neighbouring slots and a
    // look-up walks dozens of them (objects of 288 bytes gave runs of a hundred slots in a
    // table of 65,536 holding 20,000). The shifts between the multiplies break that up; a last
    // shift would not reach the top bits.
    size_t Home(uintptr_t key) const {
        uint64_t hash = uint64_t(key);
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 33;
        hash *= 0xC4CEB9FE1A85EC53ull;
        return size_t(hash >> m_Shift) & m_Mask;
    }
    void Grow() {
        const size_t size = m_Slots.empty() ? 64 : m_Slots.size() * 2;
        std::vector<uintptr_t> old;
        old.swap(m_Slots);
        m_Slots.assign(size, 0);
        m_Mask = size - 1;
        m_Shift = 64;
        for (size_t s = size; s > 1; s >>= 1) --m_Shift;
        for (uintptr_t slot : old) {
            if (slot == 0) continue;
            size_t i = Home(slot & ~uintptr_t(1));
            while (m_Slots[i] != 0) i = (i + 1) & m_Mask;
            m_Slots[i] = slot;
        }
    }

    std::vector<uintptr_t> m_Slots;
    size_t m_Mask = 0;
    unsigned m_Shift = 64;
    size_t m_Count = 0;
};
