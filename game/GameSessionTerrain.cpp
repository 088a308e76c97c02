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

    CompiledTerrain::SetLevel(GetLevelName(), GetHost().GetLevelFolder(GetLevelName()));
    CompiledTerrain& compiled = CompiledTerrain::Instance();
    if (compiled.IsSignatureCurrent() && compiled.Load()) return;

    ReportLoadingProgress(kCutting, 0, 0);
    ReportLoadingProgress(kCutting, 1, 0);
    compiled.BuildSignature();

    // Terrain outside the box of its context (or in none) is cut from the root instead.
    WorldObjectContext* root =
        ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(GetRootContext());
    std::vector<WorldObject*> objects;
    CollectWorldObjects(objects, false);
    for (ModelTerrain* terrain : TerrainAmong(objects)) {
        WorldObjectContext* context = terrain->GetContext();
        if (context && context->GetWorldBox().Contains(terrain->GetWorldBox())) continue;
        terrain->RemoveFromContext();
        if (root) terrain->AddToContext(root);
    }

    GetHost().ResetMaterials();
    // The root's piece stands in no zone, so it is not among the objects collected below: it
    // is kept here to go with the others once its zones' pieces are cut from it.
    ModelTerrainCompiled* rootPiece = root ? new ModelTerrainCompiled(root, nullptr) : nullptr;

    std::vector<ModelTerrainCompiled*> built;
    CollectWorldObjects(objects, false);
    for (WorldObject* object : objects) {
        auto* piece = object->IsTerrainModel() ? dynamic_cast<ModelTerrainCompiled*>(object) : nullptr;
        if (piece) {
            piece->Compile();
            built.push_back(piece);
        }
        ReportLoadingProgress(kCutting, 1, 0);
    }
    const bool saved = compiled.Save();
    // Every piece the cut made goes, the root's too: the level then holds the pieces read
    // back, exactly as on every later start that finds the compiled terrain current.
    if (rootPiece) built.push_back(rootPiece);
    for (ModelTerrainCompiled* piece : built)
        if (ObjectRegistry::Instance().FindLiveAs<ModelTerrainCompiled>(piece)) delete piece;
    // A file that could not be written (said once) does not leave the level without ground:
    // the terrain is read back from the bytes the save made.
    if (saved)
        compiled.Load();
    else
        compiled.LoadWritten();
}

void GameSession::RebuildTerrainCollision() {
    std::vector<WorldObject*> objects;
    CollectWorldObjects(objects, false);
    for (ModelTerrain* terrain : TerrainAmong(objects))
        terrain->BuildCollisionCell(dynamic_cast<ModelTerrainCompiled*>(terrain) != nullptr);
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
        uint32_t vertices = 0, triangles = 0;
        object->GetCollisionSizes(vertices, triangles);
        triangleCount += triangles;
        vertexCount += vertices;
    }
    TerrainCollisionData& data = m_TerrainCollision;
    data = TerrainCollisionData();
    if (vertexCount <= TerrainCollisionData::kMaxVertices &&
        triangleCount <= TerrainCollisionData::kMaxTriangles) {
        data.vertices.resize(size_t(vertexCount) * 3);
        data.triangles.resize(size_t(triangleCount) * 3);
        data.materials.resize(size_t(triangleCount));
        ModelTerrain::CollisionCursor cursor;
        cursor.triangles = data.triangles.data();
        cursor.vertices = data.vertices.data();
        cursor.materials = data.materials.data();
        for (ModelTerrain* object : terrain) {
            object->AppendCollisionMesh(cursor);
            ReportLoadingProgress(kGenerating, 1, 0);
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
