/*
 * Owns the terrain cells of a session in insertion order and runs a collision query through them.
 * The list and the map describe the same cells, one by ownership and one by place, so adding,
 * removing and compacting must keep both in step. A removal leaves an empty entry, which walks
 * skip until Compact closes it.
 */
#include "world/CollisionCellStore.h"

#include <algorithm>

#include "world/CollisionQuery.h"

namespace {
// Read when a store is constructed without an argument; a store already built keeps the offset it
// was given.
size_t g_MaterialFlagOffset = 0;
}

void CollisionCellStore::SetMaterialFlagOffset(size_t offset) {
    g_MaterialFlagOffset = offset;
}

size_t CollisionCellStore::GetMaterialFlagOffset() {
    return g_MaterialFlagOffset;
}

CollisionCellStore::CollisionCellStore(size_t materialFlagOffset) {
    ckit::Init();
    m_Queries.sphere.SetFirstContact(false);
    m_Queries.ray.SetFirstContact(false);
    m_Queries.capsule.SetFirstContact(false);
    m_Queries.sphere.SetMaterialFlagOffset(materialFlagOffset);
    m_Queries.ray.SetMaterialFlagOffset(materialFlagOffset);
    m_Queries.ray.SetClosestHit(true);
    m_Queries.ray.SetCulling(true);
}

namespace {
CollisionCellStore* g_CurrentStore = nullptr;
}

CollisionCellStore::~CollisionCellStore() {
    // A store that has been replaced as the current one must leave its successor's pointer alone.
    if (g_CurrentStore == this) g_CurrentStore = nullptr;
    DeleteAllCells();
}

void CollisionCellStore::SetCurrent(CollisionCellStore* store) {
    g_CurrentStore = store;
}

CollisionCellStore* CollisionCellStore::GetCurrent() {
    return g_CurrentStore;
}

bool CollisionCellStore::HoldsCell(const PQColCell* cell) const {
    return cell && m_Positions.count(cell) != 0;
}

PQColCell* CollisionCellStore::AddCell(const Vec3* minimum, const Vec3* maximum) {
    m_Cells.push_back(std::make_unique<PQColCell>(minimum, maximum));
    PQColCell* cell = m_Cells.back().get();
    m_Positions[cell] = m_Cells.size() - 1;
    return cell;
}

// With 5 entries, the second removal leaves the gaps (4 > 5 fails) and the third compacts (6 > 5).
void CollisionCellStore::RemoveCell(PQColCell* cell) {
    const auto found = m_Positions.find(cell);
    if (found == m_Positions.end()) return;
    const size_t position = found->second;
    m_Positions.erase(found);
    m_Cells[position].reset();
    // Compacted once more than half the entries are gaps: the list stays within twice its size.
    if (++m_Gaps * 2 > m_Cells.size()) Compact();
}

void CollisionCellStore::Compact() const {
    if (m_Gaps == 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_Cells.size(); ++i) {
        if (!m_Cells[i]) continue;
        if (kept != i) {
            // Only the owning pointer moves. The cell keeps its address, so pointers returned by
            // AddCell stay good.
            m_Cells[kept] = std::move(m_Cells[i]);
            m_Positions[m_Cells[kept].get()] = kept;
        }
        ++kept;
    }
    m_Cells.resize(kept);
    m_Gaps = 0;
}

const std::vector<std::unique_ptr<PQColCell>>& CollisionCellStore::GetCells() const {
    Compact();
    return m_Cells;
}

void CollisionCellStore::DeleteAllCells() {
    m_Cells.clear();
    m_Positions.clear();
    m_Gaps = 0;
}

bool CollisionCellStore::TestAllCells(CollisionQuery& query, bool decalMode) {
    query.Update();
    // No early exit on a hit: in decal mode each cell contributes its own touched triangles.
    bool hit = false;
    for (const auto& cell : m_Cells)
        if (cell && cell->Test(query, decalMode, m_Queries)) hit = true;
    return hit;
}

bool CollisionCellStore::CollectDecalTriangles(const Vec3& point, float radius) {
    CollisionQuery query(point, point, radius, {1, 1, 1});
    query.m_TypeMask = kCollisionTypeAll;
    return TestAllCells(query, true);
}
