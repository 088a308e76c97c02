// Every terrain collision cell of a game session, with the collision kit's query objects the
// cells run their tests through. The session owns one store.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math/MathTypes.h"
#include "world/PQColCell.h"

class CollisionQuery;

class CollisionCellStore {
public:
    // Starts the kit and configures the queries: no first contact on any; the sphere and ray
    // read a material's collision-type flags at the given offset; the ray keeps the nearest
    // front face only.
    explicit CollisionCellStore(size_t materialFlagOffset = GetMaterialFlagOffset());
    ~CollisionCellStore();
    CollisionCellStore(const CollisionCellStore&) = delete;
    CollisionCellStore& operator=(const CollisionCellStore&) = delete;

    // A new empty cell at the end of the list.
    PQColCell* AddCell(const Vec3* minimum = nullptr, const Vec3* maximum = nullptr);
    // Deletes the cell and takes it out of the list; a cell not in the list is ignored.
    void RemoveCell(PQColCell* cell);
    void DeleteAllCells();
    bool HoldsCell(const PQColCell* cell) const;

    // The store of the running session, where terrain shapes keep their cells; the session
    // sets it when it makes its store. A store that is destroyed is forgotten.
    static void SetCurrent(CollisionCellStore* store);
    static CollisionCellStore* GetCurrent();

    // Update, then every cell in list order; true when any cell hit.
    bool TestAllCells(CollisionQuery& query, bool decalMode);
    // A static sphere of every type at the point, run in decal mode: the touched triangles go
    // to the current decal sink.
    bool CollectDecalTriangles(const Vec3& point, float radius);

    // In the order they were added.
    const std::vector<std::unique_ptr<PQColCell>>& GetCells() const;
    const CellQueries& GetQueries() const { return m_Queries; }

    // Where a material keeps its collision-type flags; the material class sets it once.
    static void SetMaterialFlagOffset(size_t offset);
    static size_t GetMaterialFlagOffset();

private:
    // Closes the gaps removed cells left, keeping the order.
    void Compact() const;

    // The cells in the order they were added, with an empty entry where one was removed since
    // the last compaction (a level start removes its terrain's cells one by one), and where
    // each cell is: removing one neither searches the list nor moves the rest.
    mutable std::vector<std::unique_ptr<PQColCell>> m_Cells;
    mutable std::unordered_map<const PQColCell*, size_t> m_Positions;
    mutable size_t m_Gaps = 0;
    CellQueries m_Queries;
};
