/*
 * Reads the given bytes twice as a cell record, first plain and then with a material list, and
 * runs a static sphere, a ray and a swept sphere round the first vertex of each accepted cell.
 * Both passes share one store, so later queries also cover the earlier cell.
 */
#include "tests/world/collision_cell_fuzz.h"

#include <vector>

#include "core/FileReader.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionQuery.h"

void CollisionCellFuzzOne(const uint8_t* data, size_t size) {
    static const uint32_t materialFlags[2] = {1, 2};
    const std::vector<const ResourceMaterial*> list = {
        reinterpret_cast<const ResourceMaterial*>(&materialFlags[0]),
        reinterpret_cast<const ResourceMaterial*>(&materialFlags[1])};
    CollisionCellStore store(0);
    for (int withMaterials = 0; withMaterials < 2; ++withMaterials) {
        FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(data, data + size));
        PQColCell* cell = store.AddCell();
        const bool ok = withMaterials ? cell->ReadWithMaterials(reader, list) : cell->Read(reader);
        if (!ok) continue;
        const Vec3 c = cell->GetMesh().vertexCount ? cell->GetMesh().Vertex(0) : Vec3{};
        CollisionQuery sphere(c, c, 1.0f, {1, 1, 1});
        store.TestAllCells(sphere, false);
        CollisionQuery ray({c.x, c.y + 5, c.z}, {c.x, c.y - 5, c.z}, 0, {1, 1, 1});
        store.TestAllCells(ray, false);
        CollisionQuery swept({c.x - 3, c.y, c.z}, {c.x + 3, c.y, c.z}, 0.5f, {1, 1, 1});
        store.TestAllCells(swept, false);
    }
}
