#include "world/ContextChildIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// Entries per leaf node of a block's tree.
constexpr uint32_t kLeafEntries = 4;

bool HasNaN(const Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// The same test as AABoundingBox::Contains: the inner box lies inside, faces touching included.
bool Contains(const Vec3& outerMin, const Vec3& outerMax, const Vec3& min, const Vec3& max) {
    return min.x >= outerMin.x && min.y >= outerMin.y && min.z >= outerMin.z &&
           max.x <= outerMax.x && max.y <= outerMax.y && max.z <= outerMax.z;
}

bool SameVec(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float Component(const Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Where an entry sorts along an axis: its box's middle, or 0 where that is no number (a box
// from minus to plus infinity), so that the sort's order stays strict.
float SortKey(const Vec3& min, const Vec3& max, int axis) {
    const float middle = Component(min, axis) * 0.5f + Component(max, axis) * 0.5f;
    return std::isnan(middle) ? 0.0f : middle;
}

}  // namespace

void ContextChildIndex::Insert(WorldObjectContext* child, Slot& slot, const Vec3& min,
                               const Vec3& max, uint64_t order) {
    slot = {};
    if (HasNaN(min) || HasNaN(max)) return;
    Block block;
    block.entries.push_back({min, max, order, child, &slot});
    m_Blocks.push_back(std::move(block));
    ++m_Live;
    // Merge while the block before the last is not more than twice as large; removed entries
    // are left behind.
    while (m_Blocks.size() >= 2 &&
           m_Blocks[m_Blocks.size() - 2].entries.size() <= 2 * m_Blocks.back().entries.size()) {
        Block last = std::move(m_Blocks.back());
        m_Blocks.pop_back();
        Block& into = m_Blocks.back();
        m_Dead -= into.dead + last.dead;
        into.dead = 0;
        std::erase_if(into.entries, [](const Entry& e) { return e.child == nullptr; });
        for (const Entry& e : last.entries)
            if (e.child) into.entries.push_back(e);
    }
    Build(uint32_t(m_Blocks.size() - 1));
}

void ContextChildIndex::Remove(Slot& slot) {
    if (slot.block == kNone) return;
    Block& block = m_Blocks[slot.block];
    Entry& entry = block.entries[slot.position];
    ++block.dead;
    entry.child = nullptr;
    entry.slot = nullptr;
    slot = {};
    --m_Live;
    ++m_Dead;
    if (m_Dead > m_Live + 16) Rebuild();
}

bool ContextChildIndex::Holds(const Slot& slot, const Vec3& min, const Vec3& max) const {
    if (slot.block == kNone) return false;
    const Entry& entry = m_Blocks[slot.block].entries[slot.position];
    return SameVec(entry.min, min) && SameVec(entry.max, max);
}

void ContextChildIndex::Clear() {
    m_Blocks.clear();
    m_Live = m_Dead = 0;
}

WorldObjectContext* ContextChildIndex::FindFirstContaining(const Vec3& min, const Vec3& max,
                                                           const WorldObjectContext* skip) const {
    WorldObjectContext* best = nullptr;
    uint64_t bestOrder = UINT64_MAX;
    for (const Block& block : m_Blocks) {
        const Node* nodes = block.nodes.data();
        const uint32_t count = uint32_t(block.nodes.size());
        for (uint32_t i = 0; i < count;) {
            const Node& node = nodes[i];
            // A subtree is looked into only when its box can hold the box and it holds an
            // entry listed before the best found so far.
            if (node.minOrder >= bestOrder || !Contains(node.min, node.max, min, max)) {
                i = node.next;
                continue;
            }
            if (node.leaf) {
                for (uint32_t e = node.first; e < node.end; ++e) {
                    const Entry& entry = block.entries[e];
                    if (entry.child && entry.child != skip && entry.order < bestOrder &&
                        Contains(entry.min, entry.max, min, max)) {
                        best = entry.child;
                        bestOrder = entry.order;
                    }
                }
                i = node.next;
            } else {
                ++i;
            }
        }
    }
    return best;
}

void ContextChildIndex::Build(uint32_t blockIndex) {
    Block& block = m_Blocks[blockIndex];
    block.nodes.clear();
    if (!block.entries.empty()) BuildRange(block, 0, uint32_t(block.entries.size()));
    for (uint32_t i = 0; i < block.entries.size(); ++i)
        if (Slot* slot = block.entries[i].slot) *slot = {blockIndex, i};
}

// Makes the subtree over entries [first, end) in walk order and gives its node's index.
uint32_t ContextChildIndex::BuildRange(Block& block, uint32_t first, uint32_t end) {
    const uint32_t index = uint32_t(block.nodes.size());
    block.nodes.push_back({});
    Node node{};
    node.first = first;
    node.end = end;
    node.minOrder = UINT64_MAX;
    node.min = block.entries[first].min;
    node.max = block.entries[first].max;
    for (uint32_t i = first; i < end; ++i) {
        const Entry& e = block.entries[i];
        node.min = {std::min(node.min.x, e.min.x), std::min(node.min.y, e.min.y),
                    std::min(node.min.z, e.min.z)};
        node.max = {std::max(node.max.x, e.max.x), std::max(node.max.y, e.max.y),
                    std::max(node.max.z, e.max.z)};
        node.minOrder = std::min(node.minOrder, e.order);
    }
    node.leaf = end - first <= kLeafEntries;
    if (!node.leaf) {
        // Split at the median along the axis where the boxes' middles spread most.
        int axis = 0;
        float widest = -1;
        for (int a = 0; a < 3; ++a) {
            float lo = SortKey(block.entries[first].min, block.entries[first].max, a), hi = lo;
            for (uint32_t i = first + 1; i < end; ++i) {
                const float k = SortKey(block.entries[i].min, block.entries[i].max, a);
                lo = std::min(lo, k);
                hi = std::max(hi, k);
            }
            if (hi - lo > widest) {
                widest = hi - lo;
                axis = a;
            }
        }
        const uint32_t middle = first + (end - first) / 2;
        std::nth_element(block.entries.begin() + first, block.entries.begin() + middle,
                         block.entries.begin() + end, [axis](const Entry& a, const Entry& b) {
                             return SortKey(a.min, a.max, axis) < SortKey(b.min, b.max, axis);
                         });
        BuildRange(block, first, middle);
        BuildRange(block, middle, end);
    }
    node.next = uint32_t(block.nodes.size());
    block.nodes[index] = node;
    return index;
}

void ContextChildIndex::Rebuild() {
    Block all;
    for (Block& block : m_Blocks)
        for (const Entry& e : block.entries)
            if (e.child) all.entries.push_back(e);
    m_Blocks.clear();
    m_Dead = 0;
    if (all.entries.empty()) return;
    m_Blocks.push_back(std::move(all));
    Build(0);
}
