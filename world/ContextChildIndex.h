// The children of a context by their boxes. Placement asks for the first child, in the order
// the children joined, whose box contains a box; with the index it looks only at children
// whose box can contain it, however many children the context has.
//
// Entries live in a few blocks whose sizes fall by more than half from one to the next (so there
// are about log2(n) of them); each block is a box tree laid out in walk order. A new entry is a
// block of its own, merged with the blocks before it while they are not much larger, so every
// entry is rebuilt into a larger block a logarithmic number of times. A removed entry is only
// emptied; once most entries are empty the blocks are built again from the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/MathTypes.h"

class WorldObjectContext;

class ContextChildIndex {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    // Where a child's entry lies. The child keeps it; the index moves it with the entry.
    struct Slot {
        uint32_t block = kNone;
        uint32_t position = 0;
    };

    ContextChildIndex() = default;
    ContextChildIndex(const ContextChildIndex&) = delete;
    ContextChildIndex& operator=(const ContextChildIndex&) = delete;

    // Lists the child with its box; a lower order means earlier in the child list. A box with a
    // coordinate that is not a number contains nothing and is not listed (the slot stays empty).
    void Insert(WorldObjectContext* child, Slot& slot, const Vec3& min, const Vec3& max,
                uint64_t order);
    // Takes the child's entry out; nothing for an empty slot.
    void Remove(Slot& slot);
    // True when the slot's entry holds exactly this box (an unlisted child holds none).
    bool Holds(const Slot& slot, const Vec3& min, const Vec3& max) const;
    // Forgets every entry without touching the slots that refer to them.
    void Clear();
    size_t GetCount() const { return m_Live; }

    // The child of lowest order, other than the one to skip, whose box contains the box
    // (faces included); none when no child does.
    WorldObjectContext* FindFirstContaining(const Vec3& min, const Vec3& max,
                                            const WorldObjectContext* skip) const;

private:
    struct Entry {
        Vec3 min, max;
        uint64_t order;
        WorldObjectContext* child;  // null once removed
        Slot* slot;
    };
    // A node of a block's tree, in walk order: its subtree's entries lie in [first, end) and
    // the next node outside its subtree is at `next`. A leaf node has `leaf` set.
    struct Node {
        Vec3 min, max;
        uint64_t minOrder;
        uint32_t first, end, next;
        bool leaf;
    };
    struct Block {
        std::vector<Entry> entries;
        std::vector<Node> nodes;
        size_t dead = 0;  // removed entries still in the block
    };

    void Build(uint32_t blockIndex);
    uint32_t BuildRange(Block& block, uint32_t first, uint32_t end);
    void Rebuild();

    std::vector<Block> m_Blocks;  // sizes falling by more than half from one to the next
    size_t m_Live = 0;
    size_t m_Dead = 0;
};
