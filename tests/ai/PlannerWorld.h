// Small worlds for the planners: terrain pieces made of given triangles (a floor, a wall, a ramp,
// a raised platform, a ring of wall) in a root zone, walked by the planners' casts.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "models/ModelTerrain.h"
#include "platform/math/Math.h"
#include "tests/support/CollisionTerrain.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace planner_world {

class PlannerWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Store = std::make_unique<CollisionCellStore>();
        CollisionCellStore::SetCurrent(m_Store.get());
        m_Root = new WorldObjectContext;
        AABoundingBox box;
        box.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        m_Root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(m_Root);
    }
    void TearDown() override {
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
        m_Store.reset();
    }
    // Everything placed so far goes.
    void Clear() { m_Root->DeleteAllObjects(); }

    // One terrain piece of the quads (a, b, c, d: a to b and a to c its two edges; its face
    // is on the side of (b - a) x (c - a)); two-sided pieces face both ways.
    struct Quad {
        Vec3 a, b, c, d;
    };
    ModelTerrain* Piece(const std::vector<Quad>& quads, bool twoSided) {
        std::vector<Vec3> points;
        std::vector<uint32_t> indices;
        for (const Quad& q : quads) {
            const uint32_t first = uint32_t(points.size());
            points.insert(points.end(), {q.a, q.b, q.c, q.d});
            for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(first + i);
            if (twoSided)
                for (uint32_t i : {0u, 2u, 1u, 2u, 3u, 1u}) indices.push_back(first + i);
        }
        return MakeCollisionTerrain(points, indices);
    }

    // Level ground at height y over x and z in [from, to].
    ModelTerrain* Floor(float y = 0.0f, float from = -20.0f, float to = 20.0f) {
        return Piece({{{from, y, from}, {from, y, to}, {to, y, from}, {to, y, to}}}, false);
    }
    // Ground over z in [z0, z1] (x in [-20, 20]) from height y0 at z0 rising to y1 at z1.
    ModelTerrain* Slab(float z0, float z1, float y0, float y1) {
        return Piece({{{-20, y0, z0}, {-20, y1, z1}, {20, y0, z0}, {20, y1, z1}}}, false);
    }
    // Flat ground before z0, then a ramp rising at the angle (degrees) up to z = 20.
    void Ramp(float z0, float degrees) {
        Slab(-20, z0, 0, 0);
        Slab(z0, 20, 0, (20 - z0) * std::tan(degrees * 3.14159265f / 180.0f));
    }
    // A vertical wall from (x0, z0) to (x1, z1), from y = -1 to the height.
    ModelTerrain* Wall(float x0, float z0, float x1, float z1, float height = 5.0f) {
        return Piece({{{x0, -1, z0}, {x0, height, z0}, {x1, -1, z1}, {x1, height, z1}}}, true);
    }
    // A ring of wall of the radius around the origin, of 32 sides.
    void Ring(float radius) {
        constexpr int kSides = 32;
        for (int i = 0; i < kSides; ++i) {
            const float a0 = 2 * 3.14159265f * float(i) / kSides;
            const float a1 = 2 * 3.14159265f * float(i + 1) / kSides;
            Wall(radius * std::sin(a0), radius * std::cos(a0), radius * std::sin(a1),
                 radius * std::cos(a1));
        }
    }

    std::unique_ptr<CollisionCellStore> m_Store;
    WorldObjectContext* m_Root = nullptr;
};

inline Vec3 Row(const Matrix44& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// An upright pose turned by the heading (degrees) at the position.
inline Matrix44 Pose(float headingDegrees, const Vec3& at) {
    Matrix44 m = MatrixRotationY(headingDegrees * 3.14159265f / 180.0f);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

}  // namespace planner_world
