// Every terrain collision cell of a game session, with the collision kit's query objects the
// cells run their tests through. The session owns one store.
#pragma once

#include <cstddef>
#include <memory>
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

    const std::vector<std::unique_ptr<PQColCell>>& GetCells() const { return m_Cells; }
    const CellQueries& GetQueries() const { return m_Queries; }

    // Where a material keeps its collision-type flags; the material class sets it once.
    static void SetMaterialFlagOffset(size_t offset);
    static size_t GetMaterialFlagOffset();

private:
    std::vector<std::unique_ptr<PQColCell>> m_Cells;
    CellQueries m_Queries;
};
