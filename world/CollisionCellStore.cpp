#include "world/CollisionCellStore.h"

#include <algorithm>

#include "world/CollisionQuery.h"

namespace {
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
    return cell && std::any_of(m_Cells.begin(), m_Cells.end(),
                               [cell](const std::unique_ptr<PQColCell>& c) { return c.get() == cell; });
}

PQColCell* CollisionCellStore::AddCell(const Vec3* minimum, const Vec3* maximum) {
    m_Cells.push_back(std::make_unique<PQColCell>(minimum, maximum));
    return m_Cells.back().get();
}

void CollisionCellStore::RemoveCell(PQColCell* cell) {
    auto it = std::find_if(m_Cells.begin(), m_Cells.end(),
                           [cell](const std::unique_ptr<PQColCell>& c) { return c.get() == cell; });
    if (it != m_Cells.end()) m_Cells.erase(it);
}

void CollisionCellStore::DeleteAllCells() {
    m_Cells.clear();
}

bool CollisionCellStore::TestAllCells(CollisionQuery& query, bool decalMode) {
    query.Update();
    bool hit = false;
    for (const auto& cell : m_Cells)
        if (cell->Test(query, decalMode, m_Queries)) hit = true;
    return hit;
}

bool CollisionCellStore::CollectDecalTriangles(const Vec3& point, float radius) {
    CollisionQuery query(point, point, radius, {1, 1, 1});
    query.m_TypeMask = kCollisionTypeAll;
    return TestAllCells(query, true);
}
