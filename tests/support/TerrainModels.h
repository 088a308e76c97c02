// Terrain made in memory for the terrain tests, the benchmark and the fuzz target: triangles of
// the terrain vertex, rigid models holding them by shader (one part per shader over one mesh,
// each part's indices counted from its own first vertex, with its raw geometry), shader
// resources to draw them, and terrain models placing such a model in a zone.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/ModelTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "models/ResourceObjectModel.h"
#include "models/import/XFileMesh.h"
#include "platform/math/Math.h"
#include "platform/mesh/Mesh.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "world/WorldObjectContext.h"

namespace terrain_test {

inline TerrainVertex Vertex(const Vec3& p, uint32_t colour = 0xFFFFFFFF, float u = 0.0f, float v = 0.0f) {
    TerrainVertex out;
    out.position = p;
    out.normal = {0.0f, 1.0f, 0.0f};
    out.colour = colour;
    out.u = u;
    out.v = v;
    out.tangent = {1.0f, 0.0f, 0.0f};
    return out;
}

inline TerrainTriangle Triangle(const Vec3& a, const Vec3& b, const Vec3& c, uint32_t colour = 0xFFFFFFFF) {
    TerrainTriangle t;
    t.v[0] = Vertex(a, colour, a.x, a.z);
    t.v[1] = Vertex(b, colour, b.x, b.z);
    t.v[2] = Vertex(c, colour, c.x, c.z);
    return t;
}

// A height field of cells x cells squares of the size from the corner (x0, z0), two triangles each,
// wound clockwise seen from above.
inline std::vector<TerrainTriangle> Grid(float x0, float z0, int cells, float size,
                                         const std::function<float(float, float)>& height) {
    std::vector<TerrainTriangle> out;
    out.reserve(size_t(cells) * size_t(cells) * 2);
    auto at = [&](int i, int j) {
        const float x = x0 + float(i) * size, z = z0 + float(j) * size;
        return Vec3{x, height(x, z), z};
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            out.push_back(Triangle(at(i, j), at(i, j + 1), at(i + 1, j)));
            out.push_back(Triangle(at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)));
        }
    return out;
}

// A Phong shader resource of that name with its render shader made.
inline ResourceShader* Shader(const std::string& name) {
    auto* resource = new ResourceShaderPhong();
    resource->SetName(name);
    resource->CreateRenderShader(false);
    return resource;
}

struct Group {
    RenShader* shader = nullptr;
    std::vector<TerrainTriangle> triangles;
};

inline const gfx::VertexElement* TerrainLayout() { return modelimport::kRigidLayout; }

// A rigid model of the groups over one mesh: per group a part whose indices start at 0 at the
// group's first vertex, and a raw-geometry part of the same range, after the material parts or,
// with rawFirst, before them. The model keeps its source data, as a model just built does.
inline RenModelRigid* BuildModel(const std::vector<Group>& groups, bool rawFirst = false) {
    size_t triangles = 0;
    for (const Group& g : groups) triangles += g.triangles.size();
    auto model = std::make_unique<RenModelRigid>();
    auto* items = new RenModel::ItemList;
    std::unique_ptr<mesh::Mesh> built =
        mesh::Mesh::Create(uint32_t(triangles), uint32_t(triangles * 3), mesh::kMeshSystemMem, TerrainLayout());
    auto* meshPtr = new RenMesh;
    std::vector<RenModelComponentRef*> raw, material;
    uint32_t vertex = 0;
    for (const Group& g : groups) {
        const uint32_t first = vertex;
        for (size_t t = 0; t < g.triangles.size(); ++t) {
            std::memcpy(built->GetVertex(vertex), g.triangles[t].v, sizeof(TerrainTriangle));
            for (uint32_t k = 0; k < 3; ++k) built->SetIndex(size_t(vertex) + k, vertex - first + k);
            vertex += 3;
        }
        const uint32_t count = uint32_t(g.triangles.size());
        auto* part = new RenModelComponentRef;
        part->shader = g.shader;
        part->component = new RenModelComponent(model.get(), 0, 0, RENPT_TRIANGLELIST, first, 0, count * 3, first,
                                                count, meshPtr);
        material.push_back(part);
        auto* rawPart = new RenModelComponentRef;
        rawPart->shader = RenShaderRawGeometry::Shared(false);
        rawPart->component = new RenModelComponent(*part->component);
        raw.push_back(rawPart);
    }
    meshPtr->CreateFromMesh(*built);
    if (rawFirst) items->insert(items->end(), raw.begin(), raw.end());
    items->insert(items->end(), material.begin(), material.end());
    if (!rawFirst) items->insert(items->end(), raw.begin(), raw.end());
    model->Initialise(meshPtr, nullptr, items, {}, {}, nullptr, true, false, false);
    return model.release();
}

// A rigid model of one part over the vertices and indices as given, with its raw geometry.
inline RenModelRigid* BuildIndexedModel(RenShader* shader, const std::vector<TerrainVertex>& vertices,
                                        const std::vector<uint16_t>& indices) {
    auto model = std::make_unique<RenModelRigid>();
    std::unique_ptr<mesh::Mesh> built = mesh::Mesh::Create(uint32_t(indices.size() / 3), uint32_t(vertices.size()),
                                                           mesh::kMeshSystemMem, TerrainLayout());
    // A mesh of no vertices has no vertex memory to copy into.
    if (!vertices.empty())
        std::memcpy(built->GetVertex(0), vertices.data(), vertices.size() * sizeof(TerrainVertex));
    for (size_t i = 0; i < indices.size(); ++i) built->SetIndex(i, indices[i]);
    auto* meshPtr = new RenMesh;
    meshPtr->CreateFromMesh(*built);
    auto* items = new RenModel::ItemList;
    const uint32_t count = uint32_t(indices.size() / 3);
    for (RenShader* s : {shader, RenShaderRawGeometry::Shared(false)}) {
        auto* part = new RenModelComponentRef;
        part->shader = s;
        part->component = new RenModelComponent(model.get(), 0, 0, RENPT_TRIANGLELIST, 0, 0,
                                                uint32_t(vertices.size()), 0, count, meshPtr);
        items->push_back(part);
    }
    model->Initialise(meshPtr, nullptr, items, {}, {}, nullptr, true, false, false);
    return model.release();
}

// A strip of n vertices along x (two rows), its triangles sharing them.
inline RenModelRigid* BuildStripModel(RenShader* shader, uint32_t n, const Vec3& origin) {
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < n; ++i) {
        vertices.push_back(Vertex(origin + Vec3{float(i / 2), 0.0f, float(i % 2)}));
        if (i >= 2) {
            // Every second triangle turned so that all face up.
            const bool odd = i % 2 == 1;
            indices.insert(indices.end(), {uint16_t(i - 2), uint16_t(odd ? i : i - 1), uint16_t(odd ? i - 1 : i)});
        }
    }
    return BuildIndexedModel(shader, vertices, indices);
}

// A model resource holding the model (and owning it), named.
inline ResourceObjectModel* ModelResource(const std::string& name, RenModel* model) {
    auto* resource = new ResourceObjectModel;
    resource->SetName(name);
    resource->SetRenderModel(model);
    return resource;
}

// A terrain model of the resource placed by the matrix, standing in the context.
inline ModelTerrain* Terrain(const std::string& name, ResourceObjectModel* resource, const Matrix44& world,
                             WorldObjectContext* context) {
    auto* terrain = new ModelTerrain;
    terrain->SetName(name);
    terrain->SetModel(resource);
    if (RenModel* model = resource ? resource->GetRenderModel() : nullptr; model && !model->GetBounds().empty()) {
        AABoundingBox box;
        box.Set(model->GetBounds()[0].minimum, model->GetBounds()[0].maximum);
        terrain->SetModelBox(box);
    }
    terrain->GetMatrix() = world;
    terrain->OnMatrixChanged();
    terrain->MarkPositionStale();
    terrain->GetRenderInstance()->SetVisible(true);
    terrain->RemoveFromContext();
    terrain->UpdateBounds();
    if (context) terrain->AddToContext(context);
    return terrain;
}

}  // namespace terrain_test
