// A terrain model whose collision cell holds the triangles given, for tests and benchmarks that
// need ground to collide with but draw nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "models/ModelTerrain.h"
#include "platform/math/Math.h"
#include "world/CollisionInfo.h"
#include "world/PQColCell.h"

// The triangles are three indices each into the points; the model's box is the points' box grown
// by one unit. The model joins the current world context (which owns it). Every triangle is of
// the material, when one is given; a test that watches what hits the ground names its own kind
// of terrain.
template <class Terrain = ModelTerrain>
inline Terrain* MakeCollisionTerrain(const std::vector<Vec3>& points, const std::vector<uint32_t>& indices,
                                     const ResourceMaterial* material = nullptr) {
    auto vertices = std::make_unique<float[]>(points.size() * 3);
    AABoundingBox box;
    box.Reset();
    for (size_t i = 0; i < points.size(); ++i) {
        vertices[i * 3] = points[i].x;
        vertices[i * 3 + 1] = points[i].y;
        vertices[i * 3 + 2] = points[i].z;
        box.AddPoint(points[i]);
    }
    box.Set(box.GetMin() - Vec3{1, 1, 1}, box.GetMax() + Vec3{1, 1, 1});
    const uint32_t triangleCount = uint32_t(indices.size() / 3);
    auto triangles = std::make_unique<uint32_t[]>(indices.size());
    std::copy(indices.begin(), indices.end(), triangles.get());
    auto* terrain = new Terrain;
    auto materials = std::make_unique<const ResourceMaterial*[]>(triangleCount);
    for (uint32_t i = 0; i < triangleCount; ++i) materials[i] = material;
    PQColCell* cell = terrain->GetCollisionInfo().GetCollisionCell();
    cell->SetMesh(std::move(triangles), triangleCount, std::move(vertices), uint32_t(points.size()),
                  std::move(materials));
    cell->BuildMeshModel();
    terrain->SetModelBox(box);
    terrain->UpdateContext();
    return terrain;
}
