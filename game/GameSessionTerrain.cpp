// The session's terrain passes: loading or cutting the compiled terrain before play, and
// rebuilding the terrain's collision data.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/TerrainCollision.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "resources/ResourceHooks.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectContext.h"

namespace {

const char* const kCutting = "Cutting terrain...";
const char* const kGenerating = "Generating Collision Data...";
const char* const kGenerated = "Finished Collision Generation...";

std::vector<ModelTerrain*> TerrainAmong(const std::vector<WorldObject*>& objects) {
    std::vector<ModelTerrain*> terrain;
    // Every terrain piece says it is one: the cast is left for those that do.
    for (WorldObject* object : objects)
        if (object->IsTerrainModel())
            if (auto* model = dynamic_cast<ModelTerrain*>(object)) terrain.push_back(model);
    return terrain;
}

}  // namespace

void GameSession::PrepareCompiledTerrain() {
    // Light from straight above until the level's atmosphere gives the sun's direction.
    BuildShadowDependencies(Vec3{0.0f, -1.0f, 0.0f});

    CompiledTerrain& compiled = CompiledTerrain::Instance();
    compiled.SetFile(GetHost().GetCompiledTerrainFile(GetLevelName()));
    std::vector<WorldObject*> objects;
    CollectWorldObjects(objects, false);
    compiled.SetSource(TerrainAmong(objects));
    if (compiled.IsSignatureCurrent() && compiled.Load()) return;

    ReportLoadingProgress(kCutting, 0, 0);
    ReportLoadingProgress(kCutting, 1, 0);
    compiled.BeginBuild();

    // Terrain outside the box of its context (or in none) is cut from the root instead.
    WorldObjectContext* root =
        ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(GetRootContext());
    CollectWorldObjects(objects, false);
    for (ModelTerrain* terrain : TerrainAmong(objects)) {
        WorldObjectContext* context = terrain->GetContext();
        if (context && context->GetWorldBox().Contains(terrain->GetWorldBox())) continue;
        terrain->RemoveFromContext();
        if (root) terrain->AddToContext(root);
    }

    GetHost().ResetMaterials();
    if (root) new ModelTerrainCompiled(root);

    std::vector<ModelTerrainCompiled*> built;
    CollectWorldObjects(objects, false);
    uint32_t pieces = 0;
    for (WorldObject* object : objects) {
        auto* piece =
            object->IsTerrainModel() ? dynamic_cast<ModelTerrainCompiled*>(object) : nullptr;
        if (piece) {
            piece->BuildRenderGeometry();
            pieces += uint32_t(piece->GetPieces().size());
            built.push_back(piece);
        }
        ReportLoadingProgress(kCutting, 1, 0);
    }
    compiled.Write(pieces);
    for (ModelTerrainCompiled* piece : built)
        if (ObjectRegistry::Instance().FindLiveAs<ModelTerrainCompiled>(piece)) delete piece;
    // Not reported when it fails: the level plays on without compiled terrain.
    CollectWorldObjects(objects, false);
    compiled.SetSource(TerrainAmong(objects));
    compiled.Load();
}

void GameSession::RebuildTerrainCollision() {
    std::vector<WorldObject*> objects;
    CollectWorldObjects(objects, false);
    for (ModelTerrain* terrain : TerrainAmong(objects))
        terrain->RebuildCollisionCell(dynamic_cast<ModelTerrainCompiled*>(terrain) != nullptr);
}

void GameSession::GenerateCollisionData() {
    ReportLoadingProgress(kGenerating, 0, 0);
    ReportLoadingProgress(kGenerating, 1, 0);
    std::vector<WorldObject*> objects;
    CollectWorldObjects(objects, false);
    const std::vector<ModelTerrain*> terrain = TerrainAmong(objects);
    // Sized in 64 bits: the counts of many large terrain objects may not fit in 32.
    uint64_t triangleCount = 0, vertexCount = 0;
    for (ModelTerrain* object : terrain) {
        triangleCount += object->GetCollisionTriangleCount();
        vertexCount += object->GetCollisionVertexCount();
    }
    TerrainCollisionData& data = m_TerrainCollision;
    data = TerrainCollisionData();
    if (vertexCount <= TerrainCollisionData::kMaxVertices &&
        triangleCount <= TerrainCollisionData::kMaxTriangles) {
        data.vertices.resize(size_t(vertexCount) * 3);
        data.triangles.resize(size_t(triangleCount) * 3);
        data.materials.resize(size_t(triangleCount));
        uint32_t vertexBase = 0;
        size_t triangleBase = 0;
        for (ModelTerrain* object : terrain) {
            object->FillCollisionData(data.triangles.data() + triangleBase * 3,
                                      data.vertices.data() + size_t(vertexBase) * 3,
                                      data.materials.data() + triangleBase, vertexBase);
            ReportLoadingProgress(kGenerating, 1, 0);
            triangleBase += object->GetCollisionTriangleCount();
            vertexBase += object->GetCollisionVertexCount();
        }
    }
    if (CollisionCellStore* store = GetCollisionCellStore()) {
        // The cell takes arrays of its own; the session keeps its copy for inspection.
        auto triangles = std::make_unique<uint32_t[]>(data.triangles.size());
        std::copy(data.triangles.begin(), data.triangles.end(), triangles.get());
        auto vertices = std::make_unique<float[]>(data.vertices.size());
        std::copy(data.vertices.begin(), data.vertices.end(), vertices.get());
        auto materials = std::make_unique<const ResourceMaterial*[]>(data.materials.size());
        std::copy(data.materials.begin(), data.materials.end(), materials.get());
        PQColCell* cell = store->AddCell();
        cell->SetMesh(std::move(triangles), data.GetTriangleCount(), std::move(vertices),
                      data.GetVertexCount(), std::move(materials));
        cell->BuildMeshModel();
    }
    ReportLoadingProgress(kGenerated, 1, 0);
}
