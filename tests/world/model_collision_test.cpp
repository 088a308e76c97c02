// Per-bone triangle cells of moving models: records, the grid split, the hierarchical tests,
// generation from mesh data (bones from blend bytes, damaged data dropped) and the moving
// polygon shape reached through the world's queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "core/Geometry.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/Collidable.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/CollisionPolygonData.h"
#include "world/CollisionQuery.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"
#include "world_support.h"

namespace {

constexpr float kEps = 1e-4f;

void ExpectCollisionNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A small upward-facing triangle with its corner at p.
void AddSmall(PQColCell& cell, const Vec3& p, float size = 0.1f) {
    cell.AddTriangle(p, p + Vec3{0, 0, size}, p + Vec3{size, 0, 0}, nullptr);
}

// One big upward-facing triangle in the plane y = 0: (0,0,0), (0,0,4), (4,0,0).
PQColCell& Ground(PQColCell& cell) {
    cell.AddTriangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0}, nullptr);
    cell.BuildGrid();
    return cell;
}

CollisionQuery Query(Vec3 start, Vec3 end, float radius) {
    return CollisionQuery(start, end, radius, {1, 1, 1});
}

// A query carried whole into a bone's frame (a sphere scaled by the bone's axes, with any
// contact it holds), tested against the cell there and a hit carried back: the answer
// TestInFrame's shortcuts must keep to the bit.
bool CarriedWhole(const PQColCell& cell, CollisionQuery& query, const Matrix44& bone) {
    if (!cell.HoldsRecords()) return false;
    Vec3 start, end, scale{1, 1, 1};
    InverseTransformPoint(query.m_Start, bone, start);
    InverseTransformPoint(query.m_End, bone, end);
    if (query.m_Radius != 0)
        for (int r = 0; r < 3; ++r) {
            const float length = Vec3Length(Vec3{bone.m[r][0], bone.m[r][1], bone.m[r][2]});
            (&scale.x)[r] = length > 0 ? length : 1.0f;
        }
    CollisionQuery local(start, end, query.m_Radius, scale);
    local.m_TypeMask = query.m_TypeMask;
    if (Vec3LengthSq(query.m_Contact) > 0.001f) {
        Vec3 contact, normal;
        InverseTransformPoint(query.m_Contact, bone, contact);
        InverseTransformVectorScaled(query.m_Normal, bone, normal);
        local.SetContact(contact, normal);
    }
    if (!cell.TestHierarchy(local)) return false;
    Vec3 contact, normal, newEnd;
    TransformPoint(local.m_Contact, bone, contact);
    TransformVector(local.m_Normal, bone, normal);
    query.SetContact(contact, Vec3Normalize(normal));
    if (query.m_InvLengthSq > 0) query.SetEnd(TransformPoint(local.m_End, bone, newEnd));
    query.m_HitMaterial = local.m_HitMaterial;
    return true;
}

// What a ray query keeps of a test, to the bit.
std::array<uint32_t, 9> Kept(const CollisionQuery& q) {
    return {std::bit_cast<uint32_t>(q.m_End.x),     std::bit_cast<uint32_t>(q.m_End.y),
            std::bit_cast<uint32_t>(q.m_End.z),     std::bit_cast<uint32_t>(q.m_Contact.x),
            std::bit_cast<uint32_t>(q.m_Contact.y), std::bit_cast<uint32_t>(q.m_Contact.z),
            std::bit_cast<uint32_t>(q.m_Normal.x),  std::bit_cast<uint32_t>(q.m_Normal.y),
            std::bit_cast<uint32_t>(q.m_Normal.z)};
}

}  // namespace

TEST(ModelCollisionCell, RecordsAndDegenerateTriangles) {
    PQColCell cell;
    ASSERT_TRUE(cell.AddTriangle({0, 0, 0}, {0, 0, 2}, {2, 0, 0}, nullptr));
    const ColTriangle& r = cell.GetTriangleRecords()[0];
    ExpectCollisionNear(r.normal, {0, 1, 0});
    ExpectCollisionNear(r.centre, {1, 0, 1});
    EXPECT_NEAR(r.radius, std::sqrt(2.0f), kEps);
    ExpectCollisionNear(cell.GetMin(), {0, 0, 0});
    ExpectCollisionNear(cell.GetMax(), {2, 0, 2});
    // All three points equal: dropped. Collinear points are kept with a zero normal and never hit.
    EXPECT_FALSE(cell.AddTriangle({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, nullptr));
    EXPECT_TRUE(cell.AddTriangle({0, 1, 0}, {1, 1, 0}, {2, 1, 0}, nullptr));
    EXPECT_EQ(cell.GetTriangleRecordCount(), 2u);
    cell.BuildGrid();
    CollisionQuery ray = Query({1, 2, 0}, {1, -2, 0}, 0);
    EXPECT_FALSE(cell.TestHierarchy(ray));
}

TEST(ModelCollisionCell, GridSplit) {
    const Vec3 lo{0, 0, 0}, hi{8, 1, 1};
    struct Case {
        const char* name;
        int triangles;
        Vec3 hi;
        bool grid;
        int nx, ny, nz;
    };
    // 17 triangles give k = 1: a cubic cell stays whole, a long one is cut along its length.
    const Case cases[] = {
        {"16 never split", 16, hi, false, 0, 0, 0},
        {"17 considered, long cell cut", 17, hi, true, 4, 1, 1},
        {"17 in a cube stays whole", 17, {2, 2, 2}, false, 0, 0, 0},
        {"flat cell gets no grid", 40, {8, 0, 8}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PQColCell cell(&lo, &c.hi);
        for (int i = 0; i < c.triangles; ++i) {
            const float x = 0.05f + 7.5f * float(i) / float(c.triangles) * (c.hi.x / 8);
            // Flat cells keep every point in y = 0.
            cell.AddTriangle({x, 0, 0.1f}, {x, 0, 0.15f}, {x + 0.05f, 0, 0.1f}, nullptr);
        }
        EXPECT_EQ(cell.BuildGrid(), c.grid);
        EXPECT_EQ(cell.GetGridX(), c.nx);
        EXPECT_EQ(cell.GetGridY(), c.ny);
        EXPECT_EQ(cell.GetGridZ(), c.nz);
    }
}

TEST(ModelCollisionCell, InsideTrianglesMoveToChildrenSpanningOnesStay) {
    const Vec3 lo{0, 0, 0}, hi{8, 1, 1};
    PQColCell cell(&lo, &hi);
    for (int i = 0; i < 16; ++i) AddSmall(cell, {0.2f + 0.05f * float(i), 0.5f, 0.2f}, 0.04f);  // grid cell 0
    cell.AddTriangle({1.5f, 0.5f, 0.2f}, {2.5f, 0.5f, 0.2f}, {1.5f, 0.5f, 0.6f}, nullptr);  // spans cells 0 and 1
    ASSERT_TRUE(cell.BuildGrid());
    ASSERT_EQ(cell.GetGridX(), 4);
    EXPECT_EQ(cell.GetTriangleRecordCount(), 1u);
    ASSERT_NE(cell.GetChild(0), nullptr);
    EXPECT_EQ(cell.GetChild(0)->GetTriangleRecordCount(), 16u);
    ExpectCollisionNear(cell.GetChild(0)->GetMax(), {2, 1, 1});
    EXPECT_EQ(cell.GetChild(1), nullptr);
    EXPECT_EQ(cell.GetChild(99), nullptr);
    int ix, iy, iz;
    cell.GridCoords({100, -5, 0.5f}, ix, iy, iz);  // clamped into the grid
    EXPECT_EQ(ix, 3);
    EXPECT_EQ(iy, 0);
    PQColCell plain;
    plain.GridCoords({1, 1, 1}, ix, iy, iz);
    EXPECT_EQ(ix, -1);
}

TEST(ModelCollisionCell, IdenticalTrianglesSplitToABoundedDepth) {
    const Vec3 lo{0, 0, 0}, hi{1, 1, 1};
    PQColCell cell(&lo, &hi);
    for (int i = 0; i < 200; ++i) cell.AddTriangle({0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.11f}, {0.11f, 0.1f, 0.1f}, nullptr);
    cell.BuildGrid();  // returns instead of splitting forever
    int depth = 0;
    size_t total = cell.GetTriangleRecordCount();
    for (const PQColCell* c = &cell; c && c->HasGrid(); ++depth) {
        const PQColCell* next = nullptr;
        for (int i = 0; i < c->GetGridX() * c->GetGridY() * c->GetGridZ(); ++i)
            if (c->GetChild(i)) next = c->GetChild(i);
        c = next;
        if (c) total += c->GetTriangleRecordCount();
    }
    EXPECT_LE(depth, PQColCell::kMaxGridDepth);
    EXPECT_EQ(total, 200u);
}

TEST(ModelCollisionCell, QueryKinds) {
    PQColCell cell;
    Ground(cell);
    struct Case {
        const char* name;
        Vec3 start, end;
        float radius;
        bool hit;
        Vec3 contact, endAfter;
    };
    const float h = std::sqrt(0.75f);
    const Case cases[] = {
        {"ray down hits the front face", {1, 2, 1}, {1, -2, 1}, 0, true, {1, 0, 1}, {1, 0, 1}},
        {"ray up misses the back face", {1, -2, 1}, {1, 2, 1}, 0, false, {}, {1, 2, 1}},
        {"ray outside the triangle", {3, 2, 3}, {3, -2, 3}, 0, false, {}, {3, -2, 3}},
        {"ray stopping short", {1, 2, 1}, {1, 0.5f, 1}, 0, false, {}, {1, 0.5f, 1}},
        {"swept sphere onto the face", {1, 3, 1}, {1, -3, 1}, 1, true, {1, 0, 1}, {1, 1, 1}},
        {"swept sphere grazing an edge", {-0.5f, 3, 1}, {-0.5f, -3, 1}, 1, true, {0, 0, 1}, {-0.5f, h, 1}},
        {"swept sphere from behind", {1, -3, 1}, {1, 3, 1}, 1, false, {}, {1, 3, 1}},
        {"swept sphere passing beside", {-1.5f, 3, 1}, {-1.5f, -3, 1}, 1, false, {}, {-1.5f, -3, 1}},
        {"static sphere above", {1, 0.5f, 1}, {1, 0.5f, 1}, 1, true, {1, 0, 1}, {1, 0.5f, 1}},
        {"static sphere centred on the plane", {1, 0, 1}, {1, 0, 1}, 1, false, {}, {1, 0, 1}},
        {"static sphere below", {1, -0.5f, 1}, {1, -0.5f, 1}, 1, false, {}, {1, -0.5f, 1}},
        {"static sphere beside an edge", {-0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}, 1, true, {0, 0, 1}, {-0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionQuery q = Query(c.start, c.end, c.radius);
        EXPECT_EQ(cell.TestHierarchy(q), c.hit);
        if (c.hit) {
            ExpectCollisionNear(q.m_Contact, c.contact);
            ExpectCollisionNear(q.m_Normal, {0, 1, 0});
        }
        ExpectCollisionNear(q.m_End, c.endAfter);
    }
}

TEST(ModelCollisionCell, TestInFrameCarriesTheQueryIntoTheBone) {
    PQColCell cell;
    Ground(cell);
    // The bone turned a quarter about z (its up axis now along world -x) and moved to (10, 0, 0).
    Matrix44 bone = MatrixRotationZ(float(M_PI) / 2);
    bone.m[3][0] = 10;
    CollisionQuery ray = Query({5, 0.5f, 1}, {15, 0.5f, 1}, 0);
    // Bone-local up is world (-1, 0, 0): the ray travelling +x meets the face from the front.
    ASSERT_TRUE(cell.TestInFrame(ray, bone));
    ExpectCollisionNear(ray.m_Contact, {10, 0.5f, 1});
    ExpectCollisionNear(ray.m_Normal, {-1, 0, 0});
    ExpectCollisionNear(ray.m_End, {10, 0.5f, 1});
    // A static query that already holds a nearer contact keeps it.
    CollisionQuery sphere = Query({9.5f, 1, 1}, {9.5f, 1, 1}, 1);
    sphere.SetContact({9.4f, 1, 1}, {-1, 0, 0});
    ASSERT_FALSE(cell.TestInFrame(sphere, bone));
    ExpectCollisionNear(sphere.m_Contact, {9.4f, 1, 1});
    // An empty cell never hits.
    PQColCell empty;
    CollisionQuery again = Query({5, 0.5f, 1}, {15, 0.5f, 1}, 0);
    EXPECT_FALSE(empty.TestInFrame(again, bone));
}

// Rays against a bone's cell: TestInFrame answers as the query carried into the bone's frame by
// hand and tested there, under bones turned, scaled unevenly and moved far from the origin, for
// short rays that end just past or just short of a triangle (the bouncing particles' probes)
// and for long rays through and beside the cell. A ray that cannot reach the cell's box is
// turned away before it is carried in, and no ray that strikes may be.
TEST(ModelCollisionCell, RaysAgreeWithTheQueryCarriedIntoTheBoneByHand) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> unit(-1, 1), fraction(0, 1), reach(0.02f, 0.6f);
    PQColCell cell;
    std::vector<std::array<Vec3, 3>> tris;
    for (int i = 0; i < 120; ++i) {
        const Vec3 c{2 * unit(rng), 2 * unit(rng), 2 * unit(rng)};
        const std::array<Vec3, 3> t{c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f,
                                    c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f,
                                    c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f};
        if (cell.AddTriangle(t[0], t[1], t[2], nullptr)) tris.push_back(t);
    }
    ASSERT_TRUE(cell.BuildGrid());
    const struct {
        const char* name;
        Matrix44 bone;
    } cases[] = {
        {"in place", MatrixIdentity()},
        {"turned and moved far off", MatrixRotationYawPitchRoll(0.7f, -0.4f, 1.9f) * MatrixTranslation(140, -12, 75)},
        {"scaled unevenly", MatrixScaling(2.5f, 0.4f, 1.0f) * MatrixRotationY(2.2f) * MatrixTranslation(-30, 4, 9)},
        {"shrunk", MatrixScaling(0.05f, 0.05f, 0.05f) * MatrixRotationX(-1.1f) * MatrixTranslation(3, 250, -6)},
    };
    for (const auto& c : cases) {
        int hits = 0, misses = 0;
        for (int i = 0; i < 400; ++i) {
            Vec3 from, to;
            if (i % 4 == 3) {
                from = Vec3{unit(rng), unit(rng), unit(rng)} * 4.0f;
                to = Vec3{unit(rng), unit(rng), unit(rng)} * 4.0f;
            } else {
                // Towards a point of a triangle, ending a little past it or a little short.
                const auto& t = tris[size_t(i) % tris.size()];
                float u = fraction(rng), v = fraction(rng);
                if (u + v > 1) u = 1 - u, v = 1 - v;
                const Vec3 q = t[0] + (t[1] - t[0]) * u + (t[2] - t[0]) * v;
                const Vec3 along = Vec3Normalize(Vec3{unit(rng), unit(rng), unit(rng)});
                const float length = reach(rng);
                const float past = (i % 4 == 2 ? -0.01f : 0.01f) * length;
                to = q + along * past;
                from = to - along * length;
            }
            Vec3 worldFrom, worldTo, localFrom, localTo;
            TransformPoint(from, c.bone, worldFrom);
            TransformPoint(to, c.bone, worldTo);
            InverseTransformPoint(worldFrom, c.bone, localFrom);
            InverseTransformPoint(worldTo, c.bone, localTo);
            CollisionQuery byHand = Query(localFrom, localTo, 0);
            const bool expected = cell.TestHierarchy(byHand);
            CollisionQuery ray = Query(worldFrom, worldTo, 0);
            ASSERT_EQ(cell.TestInFrame(ray, c.bone), expected) << c.name << " ray " << i;
            if (!expected) {
                ++misses;
                continue;
            }
            ++hits;
            Vec3 end;
            ExpectCollisionNear(ray.m_End, TransformPoint(byHand.m_End, c.bone, end), 1e-3f);
        }
        EXPECT_GT(hits, 50) << c.name;
        EXPECT_GT(misses, 50) << c.name;
    }
}

// A ray turned away early (its swept box beside the cell's posed bounds, or beside the cell's
// box once carried in) or carried in without the contact it held answers as the whole query
// carried in: to the bit, whether or not the caller culled it, for rays that hold an earlier
// contact nearer or further than the cell's triangles and rays that pass beside the cell's
// box inside its posed bounds (a turned bone's bounds are loose).
TEST(ModelCollisionCell, RayShortcutsAnswerAsTheWholeQueryCarriedIn) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> unit(-1, 1), fraction(0, 1);
    PQColCell cell;
    for (int i = 0; i < 120; ++i) {
        const Vec3 c{2 * unit(rng), 2 * unit(rng), 2 * unit(rng)};
        cell.AddTriangle(c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f,
                         c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f,
                         c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f, nullptr);
    }
    ASSERT_TRUE(cell.BuildGrid());
    const Matrix44 bones[] = {
        MatrixIdentity(),
        MatrixRotationYawPitchRoll(0.8f, 0.7f, -0.6f) * MatrixTranslation(60, -3, 21),
        MatrixScaling(1.8f, 0.5f, 1.1f) * MatrixRotationZ(0.75f) * MatrixTranslation(-8, 2, 5),
    };
    int hits = 0, turnedAway = 0, heldContact = 0;
    for (const Matrix44& bone : bones) {
        for (int i = 0; i < 600; ++i) {
            // Rays in the box round the cell's posed bounds, many of them beside the cell itself.
            float low[3], high[3];
            cell.PosedBounds(bone, low, high);
            const auto inside = [&] {
                return Vec3{low[0] + (high[0] - low[0]) * fraction(rng), low[1] + (high[1] - low[1]) * fraction(rng),
                            low[2] + (high[2] - low[2]) * fraction(rng)};
            };
            const Vec3 from = inside();
            const Vec3 to = i % 3 ? from + Vec3{unit(rng), unit(rng), unit(rng)} * 0.7f : inside();
            CollisionQuery expected = Query(from, to, 0);
            if (i % 4 == 1) {
                // An earlier object's contact, the ray already shortened to it.
                const Vec3 at = from + (to - from) * fraction(rng);
                expected.SetContact(at, Vec3Normalize(from - to));
                expected.SetEnd(at);
                ++heldContact;
            }
            const CollisionQuery before = expected;
            const bool hit = CarriedWhole(cell, expected, bone);
            Vec3 localFrom, localTo;
            InverseTransformPoint(before.m_Start, bone, localFrom);
            InverseTransformPoint(before.m_End, bone, localTo);
            if (!cell.SweptBoxOverlaps(localFrom, localTo)) ++turnedAway;
            hits += hit;
            for (const bool culled : {false, true}) {
                CollisionQuery ray = before;
                ASSERT_EQ(cell.TestInFrame(ray, bone, culled), hit) << "ray " << i << " culled " << culled;
                EXPECT_EQ(Kept(ray), Kept(expected)) << "ray " << i << " culled " << culled;
                EXPECT_EQ(ray.m_HitMaterial, expected.m_HitMaterial);
            }
        }
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(turnedAway, 300);
    EXPECT_GT(heldContact, 300);
}

// A sphere whose swept box, carried into the frame, misses the cell's box is turned away
// before its query is built: static and swept spheres of several sizes about the cell's posed
// bounds, some holding an earlier contact, answer as the sphere carried in whole, to the bit,
// under plain, turned and scaled bones.
TEST(ModelCollisionCell, SpheresTurnedAwayEarlyAnswerAsTheWholeQueryCarriedIn) {
    std::mt19937 rng(37);
    std::uniform_real_distribution<float> unit(-1, 1), fraction(0, 1), radius(0.05f, 1.5f);
    PQColCell cell;
    for (int i = 0; i < 120; ++i) {
        const Vec3 c{2 * unit(rng), 2 * unit(rng), 2 * unit(rng)};
        cell.AddTriangle(c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f,
                         c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f,
                         c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f, nullptr);
    }
    ASSERT_TRUE(cell.BuildGrid());
    const Matrix44 bones[] = {
        MatrixIdentity(),
        MatrixRotationYawPitchRoll(0.8f, 0.7f, -0.6f) * MatrixTranslation(60, -3, 21),
        MatrixScaling(1.8f, 0.5f, 1.1f) * MatrixRotationZ(0.75f) * MatrixTranslation(-8, 2, 5),
    };
    int hits = 0, turnedAway = 0;
    for (const Matrix44& bone : bones) {
        float low[3], high[3];
        cell.PosedBounds(bone, low, high);
        for (int i = 0; i < 600; ++i) {
            // Centres in a box twice the posed bounds' size, about them.
            const auto around = [&] {
                Vec3 p;
                for (int a = 0; a < 3; ++a)
                    (&p.x)[a] = low[a] + (high[a] - low[a]) * (2 * fraction(rng) - 0.5f);
                return p;
            };
            const Vec3 from = around();
            const Vec3 to = i % 2 ? from : from + Vec3{unit(rng), unit(rng), unit(rng)} * 0.8f;
            CollisionQuery expected = Query(from, to, radius(rng));
            if (i % 4 == 1) expected.SetContact(from + Vec3{0.3f, 0.2f, -0.1f}, Vec3{0, 1, 0});
            const CollisionQuery before = expected;
            const bool hit = CarriedWhole(cell, expected, bone);
            CollisionQuery sphere = before;
            ASSERT_EQ(cell.TestInFrame(sphere, bone), hit) << "sphere " << i;
            EXPECT_EQ(Kept(sphere), Kept(expected)) << "sphere " << i;
            EXPECT_EQ(sphere.m_HitMaterial, expected.m_HitMaterial);
            hits += hit;
            // Turned away by the cell's own box, carried in.
            Vec3 start, end;
            InverseTransformPoint(before.m_Start, bone, start);
            InverseTransformPoint(before.m_End, bone, end);
            const Vec3 pad{before.m_Radius / Vec3Length(Vec3{bone.m[0][0], bone.m[0][1], bone.m[0][2]}),
                           before.m_Radius / Vec3Length(Vec3{bone.m[1][0], bone.m[1][1], bone.m[1][2]}),
                           before.m_Radius / Vec3Length(Vec3{bone.m[2][0], bone.m[2][1], bone.m[2][2]})};
            const Vec3 mn = Vec3Minimize(start, end) - pad, mx = Vec3Maximize(start, end) + pad;
            const Vec3 &cn = cell.GetMin(), &cx = cell.GetMax();
            if (!(cn.x < mx.x && mn.x < cx.x && cn.y < mx.y && mn.y < cx.y && cn.z < mx.z && mn.z < cx.z))
                ++turnedAway;
        }
    }
    EXPECT_GT(hits, 40);
    EXPECT_GT(turnedAway, 300);
}

// Nearest front-face ray hit over a plain list, by the textbook method.
bool BruteRay(const std::vector<std::array<Vec3, 3>>& tris, const Vec3& s, const Vec3& e, float& bestT) {
    bool hit = false;
    const Vec3 d = e - s;
    for (const auto& t : tris) {
        const Vec3 e1 = t[1] - t[0], e2 = t[2] - t[0];
        const Vec3 n = Vec3Cross(e1, e2);
        if (!(Vec3Dot(n, d) < 0)) continue;  // back face or parallel
        const Vec3 p = Vec3Cross(d, e2);
        const float det = Vec3Dot(e1, p);
        const Vec3 tv = s - t[0];
        const float u = Vec3Dot(tv, p) / det;
        const Vec3 q = Vec3Cross(tv, e1);
        const float v = Vec3Dot(d, q) / det;
        const float tt = Vec3Dot(e2, q) / det;
        if (u < 0 || v < 0 || u + v > 1 || tt <= 0 || tt >= 1) continue;
        if (!hit || tt < bestT) bestT = tt;
        hit = true;
    }
    return hit;
}

// The records whose boxes meet a box, gathered over the grid: the same as a walk over every
// record of a flat list, for boxes inside, across and outside the cell, touching a record's
// box at a face, and cut short at the most asked; a box not finite gathers nothing.
TEST(ModelCollisionCell, GatheredRecordsAreThoseWhoseBoxesMeetTheBox) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> pos(-5, 5), small(-0.6f, 0.6f), size(0.01f, 3.0f);
    PQColCell grid;
    for (int i = 0; i < 600; ++i) {
        const Vec3 c{pos(rng), pos(rng), pos(rng)};
        grid.AddTriangle(c + Vec3{small(rng), small(rng), small(rng)}, c + Vec3{small(rng), small(rng), small(rng)},
                         c + Vec3{small(rng), small(rng), small(rng)}, nullptr);
    }
    ASSERT_TRUE(grid.BuildGrid());
    std::vector<const ColTriangle*> every;
    const std::function<void(const PQColCell&)> collect = [&](const PQColCell& cell) {
        for (const ColTriangle& record : cell.GetTriangleRecords()) every.push_back(&record);
        for (int i = 0; i < cell.GetGridX() * cell.GetGridY() * cell.GetGridZ(); ++i)
            if (const PQColCell* child = cell.GetChild(i)) collect(*child);
    };
    collect(grid);
    ASSERT_EQ(every.size(), 600u);
    const auto meets = [](const ColTriangle& r, const Vec3& lo, const Vec3& hi) {
        return !(r.min.x > hi.x || lo.x > r.max.x || r.min.y > hi.y || lo.y > r.max.y || r.min.z > hi.z ||
                 lo.z > r.max.z);
    };
    int gathered = 0;
    for (int i = 0; i < 300; ++i) {
        Vec3 lo{pos(rng) * 1.4f, pos(rng) * 1.4f, pos(rng) * 1.4f};
        Vec3 hi = lo + Vec3{size(rng), size(rng), size(rng)};
        if (i % 10 == 0) {
            // Touching a record's box at its high x face, from beyond it.
            const ColTriangle& r = *every[size_t(i) % every.size()];
            lo = {r.max.x, r.min.y, r.min.z};
            hi = lo + Vec3{1, 0.01f, 0.01f};
        }
        std::set<const ColTriangle*> expected;
        for (const ColTriangle* r : every)
            if (meets(*r, lo, hi)) expected.insert(r);
        std::vector<const ColTriangle*> out;
        ASSERT_TRUE(grid.GatherRecordsMeeting(lo, hi, out, every.size())) << i;
        EXPECT_EQ(std::set<const ColTriangle*>(out.begin(), out.end()), expected) << i;
        EXPECT_EQ(out.size(), expected.size()) << i;
        if (i % 10 == 0) {
            EXPECT_TRUE(expected.count(every[size_t(i) % every.size()])) << i;
        }
        gathered += int(out.size());
        if (expected.size() > 2) {
            out.clear();
            EXPECT_FALSE(grid.GatherRecordsMeeting(lo, hi, out, 2)) << i;
            EXPECT_EQ(out.size(), 2u) << i;
        }
    }
    EXPECT_GT(gathered, 300);
    std::vector<const ColTriangle*> out;
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(grid.GatherRecordsMeeting({-inf, 0, 0}, {1, 1, 1}, out, every.size()));
    EXPECT_FALSE(grid.GatherRecordsMeeting({0, 0, 0}, {std::nanf(""), 1, 1}, out, every.size()));
    EXPECT_TRUE(out.empty());
}

TEST(ModelCollisionCell, RandomisedQueriesAgreeWithBruteForce) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> pos(-5, 5), small(-0.6f, 0.6f);
    PQColCell grid;
    PQColCell flat;
    std::vector<std::array<Vec3, 3>> tris;
    for (int i = 0; i < 600; ++i) {
        const Vec3 c{pos(rng), pos(rng), pos(rng)};
        const std::array<Vec3, 3> t{c + Vec3{small(rng), small(rng), small(rng)},
                                    c + Vec3{small(rng), small(rng), small(rng)},
                                    c + Vec3{small(rng), small(rng), small(rng)}};
        if (grid.AddTriangle(t[0], t[1], t[2], nullptr)) {
            flat.AddTriangle(t[0], t[1], t[2], nullptr);
            tris.push_back(t);
        }
    }
    ASSERT_TRUE(grid.BuildGrid());
    flat.BuildGrid(PQColCell::kMaxGridDepth);  // bounds only: every record in one list
    ASSERT_FALSE(flat.HasGrid());
    int rayHits = 0, sphereHits = 0, staticHits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 s{pos(rng) * 1.5f, pos(rng) * 1.5f, pos(rng) * 1.5f};
        const Vec3 e{pos(rng) * 1.5f, pos(rng) * 1.5f, pos(rng) * 1.5f};
        // Rays: the hierarchy, the plain list and the textbook test agree on the nearest hit.
        CollisionQuery a = Query(s, e, 0), b = Query(s, e, 0);
        float t = 0;
        const bool brute = BruteRay(tris, s, e, t);
        const bool ha = grid.TestHierarchy(a), hb = flat.TestHierarchy(b);
        ASSERT_EQ(ha, hb) << i;
        ASSERT_EQ(ha, brute) << i;
        if (ha) {
            ++rayHits;
            ExpectCollisionNear(a.m_End, b.m_End, 1e-3f);
            ExpectCollisionNear(a.m_End, s + (e - s) * t, 1e-3f);
        }
        // Swept spheres: the grid finds the same first contact as the plain list.
        CollisionQuery c = Query(s, e, 0.3f), d = Query(s, e, 0.3f);
        const bool hc = grid.TestHierarchy(c), hd = flat.TestHierarchy(d);
        ASSERT_EQ(hc, hd) << i;
        if (hc) {
            ++sphereHits;
            ExpectCollisionNear(c.m_End, d.m_End, 1e-3f);
        }
        CollisionQuery f = Query(s, s, 0.5f), g = Query(s, s, 0.5f);
        const bool hf = grid.TestHierarchy(f), hg = flat.TestHierarchy(g);
        ASSERT_EQ(hf, hg) << i;
        if (hf) {
            ++staticHits;
            ExpectCollisionNear(f.m_Contact, g.m_Contact, 1e-3f);
        }
    }
    EXPECT_GT(rayHits, 20);
    EXPECT_GT(sphereHits, 20);
    EXPECT_GT(staticHits, 5);
}

// ---- Generation -------------------------------------------------------------------------------

namespace {

// Vertices of 16 bytes: position, then the blend-index bytes.
struct Vertex {
    Vec3 p;
    uint8_t blend[4];
};
static_assert(sizeof(Vertex) == 16);

CollisionMeshComponent Component(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                                 uint32_t firstBone = 0) {
    CollisionMeshComponent c;
    c.vertices = reinterpret_cast<const uint8_t*>(vertices.data());
    c.vertexCount = uint32_t(vertices.size());
    c.stride = sizeof(Vertex);
    c.indices = indices.data();
    c.primitiveCount = uint32_t(indices.size() / 3);
    c.firstBone = firstBone;
    return c;
}

CollisionMeshSource Boxes(int count) {
    CollisionMeshSource source;
    for (int i = 0; i < count; ++i) source.boneBoxes.push_back({{-1, -1, -1}, {1, 1, 1}});
    return source;
}

}  // namespace

TEST(CollisionPolygonData, TrianglesGoToTheirBonesCells) {
    const std::vector<Vertex> vertices = {
        {{0, 0, 0}, {2}}, {{0, 0, 1}, {5}}, {{1, 0, 0}, {2}}, {{5, 5, 5}, {9}}, {{5, 5, 6}, {0}},
    };
    const std::vector<uint16_t> indices = {0, 1, 2};
    struct Case {
        const char* name;
        int32_t blendOffset;
        uint32_t firstBone;
        std::vector<size_t> counts;  // records per cell
    };
    const Case cases[] = {
        {"bones 2, 5, 2: cell 2 twice, cell 5 once", 12, 0, {0, 0, 2, 0, 0, 1, 0}},
        {"the first bone shifts every blend byte", 12, 1, {0, 0, 0, 2, 0, 0, 1}},
        {"no blend offset: all in cell 0", -1, 0, {1, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionMeshSource source = Boxes(7);
        source.blendOffset = c.blendOffset;
        source.components.push_back(Component(vertices, indices, c.firstBone));
        CollisionPolygonData data;
        data.Generate(source);
        ASSERT_EQ(data.GetCellCount(), 7u);
        for (size_t i = 0; i < c.counts.size(); ++i) EXPECT_EQ(data.GetCell(uint32_t(i))->GetTriangleRecordCount(), c.counts[i]) << i;
        EXPECT_EQ(data.GetCell(7), nullptr);
    }
}

TEST(CollisionPolygonData, DamagedDataIsDroppedNotTrusted) {
    const std::vector<Vertex> vertices = {
        {{0, 0, 0}, {0}}, {{0, 0, 1}, {0}}, {{1, 0, 0}, {0}}, {{0, 1, 0}, {200}},
    };
    struct Case {
        const char* name;
        int cells;
        std::vector<uint16_t> indices;
        uint32_t firstBone;
        uint32_t dropped;
        size_t inCell0;
    };
    const Case cases[] = {
        {"a blend byte past the cells", 3, {0, 1, 3, 0, 1, 2}, 0, 1, 1},
        {"a first bone past the cells", 3, {0, 1, 2}, 7, 1, 0},
        {"an index past the vertices", 3, {0, 1, 9, 0, 1, 2}, 0, 1, 1},
        {"zero bones: nothing can be kept", 0, {0, 1, 2}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionMeshSource source = Boxes(c.cells);
        source.blendOffset = 12;
        source.components.push_back(Component(vertices, c.indices, c.firstBone));
        CollisionPolygonData data;
        data.Generate(source);
        EXPECT_EQ(data.GetDroppedCount(), c.dropped);
        if (c.cells > 0) {
            EXPECT_EQ(data.GetCell(0)->GetTriangleRecordCount(), c.inCell0);
        }
    }
}

TEST(CollisionPolygonData, ComponentKindsAndANonListEndingGeneration) {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    for (int i = 0; i < 20; ++i) {
        const float x = float(i) * 0.1f;
        vertices.push_back({{x, x, 0}, {0}});
        vertices.push_back({{x, x, 0.05f}, {0}});
        vertices.push_back({{x + 0.05f, x, 0}, {0}});
        for (int k = 0; k < 3; ++k) indices.push_back(uint16_t(3 * i + k));
    }
    CollisionMeshSource source;
    source.boneBoxes = {{{0, 0, 0}, {0, 0, 0}}};  // grown by the triangles
    source.blendOffset = 12;
    CollisionMeshComponent shadow = Component(vertices, indices);
    shadow.shaderKind = 2;  // skipped
    source.components.push_back(shadow);
    source.components.push_back(Component(vertices, indices));
    CollisionMeshComponent strip = Component(vertices, indices);
    strip.primitiveType = 5;
    source.components.push_back(strip);
    source.components.push_back(Component(vertices, indices));  // never reached
    CollisionPolygonData data;
    data.Generate(source);
    // One component's 20 triangles are kept, and the cell is left without a grid.
    EXPECT_EQ(data.GetCell(0)->GetTriangleRecordCount(), 20u);
    EXPECT_FALSE(data.GetCell(0)->HasGrid());
    // Without the strip the same data gets its grid.
    source.components.resize(2);
    data.Generate(source);
    EXPECT_TRUE(data.GetCell(0)->HasGrid());
    // Without a render model the data stays empty.
    data.GenerateCollisionData(nullptr, {});
    EXPECT_EQ(data.GetCellCount(), 0u);
}

TEST(CollisionPolygonData, SkinnedLayoutNamesItsBlendBytes) {
    EXPECT_EQ(CollisionPolygonData::SkinnedBlendOffset(), 12);
}

// ---- The moving-polygon shape in the world ---------------------------------------------------

namespace {

// A model-like object: one bone cell holding a wall facing -x at bone-local x = 0, carried by
// bone matrix 1 (matrix 0 is the whole object's).
class Skinned : public WorldObject {
    PQ_DECLARE_CLASS(Skinned)
public:
    explicit Skinned(bool withData, uint32_t flags = CollisionInfo::kDefaultFlags)
        : m_WithData(withData), m_Flags(flags) {
        CollisionMeshSource source;
        source.boneBoxes = {{{-1, -1, -1}, {1, 1, 1}}, {{-1, -1, -1}, {1, 1, 1}}};
        source.blendOffset = 12;
        m_Vertices = {{{0, -1, -1}, {1}}, {{0, 1, -1}, {1}}, {{0, -1, 1}, {1}}};
        m_Indices = {0, 2, 1};  // facing -x
        source.components.push_back(Component(m_Vertices, m_Indices));
        m_Data.Generate(source);
        m_Bones.boxes.resize(2);
        m_Bones.matrices.resize(2);
        m_Bones.matrices[1].m[3][0] = 5;
        m_Box = world_test::Box({4, -1, -1}, {6, 1, 1});
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_POLYGON, 1.0f);
    }
    bool HasCollisionPolygonSource() const override { return m_WithData; }
    const CollisionPolygonData* GetCollisionPolygonData() const override { return m_WithData ? &m_Data : nullptr; }
    const AnimatedBoneBoxes* GetAnimatedBoneBoxes() const override { return &m_Bones; }
    uint32_t GetCollisionPolygonFlags() const override { return m_Flags; }

    bool m_WithData;
    uint32_t m_Flags;
    std::vector<Vertex> m_Vertices;
    std::vector<uint16_t> m_Indices;
    CollisionPolygonData m_Data;
    AnimatedBoneBoxes m_Bones;
};

// Far distances come from tuning values: the shapes are chosen from the defaults.
class MovingShape : public world_test::WorldTest {
protected:
    void SetUp() override {
        TuningDataManager::DestroyInstance();
        world_test::WorldTest::SetUp();
    }
};

}  // namespace

TEST_F(MovingShape, AWorldModelIsHitOnItsOwnTriangles) {
    auto* model = new Skinned(true);
    model->UpdateContext();
    ASSERT_NE(dynamic_cast<CollidablePolygonMoving*>(model->GetCollisionInfo().GetCollidable(0)), nullptr);
    Collider collider;
    collider.m_Query.Set({0, -0.5f, -0.3f}, {10, -0.5f, -0.3f}, 0, 1, 1, 1);
    EXPECT_EQ(WorldQueryManager::Instance().Collide(collider, nullptr), model);
    ExpectCollisionNear(collider.m_Query.m_Contact, {5, -0.5f, -0.3f});
    ExpectCollisionNear(collider.m_Query.m_Normal, {-1, 0, 0});
    EXPECT_EQ(model->GetCollisionInfo().GetHitPart(), 1);
    // Past the wall's edge the box alone would have hit; the triangles do not.
    collider.m_Query.Set({0, 0.9f, 0.9f}, {10, 0.9f, 0.9f}, 0, 1, 1, 1);
    EXPECT_EQ(WorldQueryManager::Instance().Collide(collider, nullptr), nullptr);
    // Disabled bones hit nothing.
    model->m_Bones.enabled = false;
    collider.m_Query.Set({0, -0.5f, -0.3f}, {10, -0.5f, -0.3f}, 0, 1, 1, 1);
    EXPECT_EQ(WorldQueryManager::Instance().Collide(collider, nullptr), nullptr);
}

TEST_F(MovingShape, MaterialsWithoutCollisionBitsAreNeverHit) {
    auto* model = new Skinned(true, 0);
    model->UpdateContext();
    EXPECT_EQ(model->GetCollisionInfo().GetFlags(), 0u);
    Collider collider;
    collider.m_Query.Set({0, -0.5f, -0.3f}, {10, -0.5f, -0.3f}, 0, 1, 1, 1);
    EXPECT_EQ(WorldQueryManager::Instance().Collide(collider, nullptr), nullptr);
}

TEST_F(MovingShape, WithoutAModelResourceTheShapeIsPlain) {
    auto* model = new Skinned(false);
    model->UpdateContext();
    EXPECT_EQ(dynamic_cast<CollidablePolygonMoving*>(model->GetCollisionInfo().GetCollidable(0)), nullptr);
}

namespace {

// Eleven bones in a row, each cell a handful of triangles about its bone's origin (bones 0 and
// 6 without any), posed by matrices the test sets, and a stamp that it moves with every pose.
class ManyBoned : public WorldObject {
    PQ_DECLARE_CLASS(ManyBoned)
public:
    static constexpr int kBones = 11;
    explicit ManyBoned(int trianglesPerBone = 6) {
        std::mt19937 rng(41);
        std::uniform_real_distribution<float> unit(-1, 1);
        CollisionMeshSource source;
        for (int b = 0; b < kBones; ++b) source.boneBoxes.push_back({{-1, -1, -1}, {1, 1, 1}});
        source.blendOffset = 12;
        for (int b = 1; b < kBones; ++b) {
            if (b == 6) continue;
            for (int t = 0; t < trianglesPerBone; ++t) {
                const Vec3 c{0.6f * unit(rng), 0.6f * unit(rng), 0.6f * unit(rng)};
                for (int k = 0; k < 3; ++k) {
                    m_Indices.push_back(uint16_t(m_Vertices.size()));
                    m_Vertices.push_back({c + Vec3{unit(rng), unit(rng), unit(rng)} * 0.4f, {uint8_t(b)}});
                }
            }
        }
        source.components.push_back(Component(m_Vertices, m_Indices));
        m_Data.Generate(source);
        m_Bones.boxes.resize(kBones);
        m_Bones.matrices.resize(kBones);
        m_Box = world_test::Box({-100, -100, -100}, {100, 100, 100});
    }
    const CollisionPolygonData* GetCollisionPolygonData() const override { return &m_Data; }
    const AnimatedBoneBoxes* GetAnimatedBoneBoxes() const override { return &m_Bones; }

    std::vector<Vertex> m_Vertices;
    std::vector<uint16_t> m_Indices;
    CollisionPolygonData m_Data;
    AnimatedBoneBoxes m_Bones;
};

}  // namespace

// The shape turns a ray away from the bones (and the models) whose posed boxes it cannot reach,
// and keeps those boxes while the bones keep their stamp: every answer must be the one of
// testing each bone in turn, to the bit, under poses that change with their stamp (kept boxes
// of an old pose would turn away rays aimed at the new one), a bone whose matrix is not finite
// and one flattened to a plane.
TEST_F(MovingShape, RaysAnswerAsEveryBoneTestedInTurnThroughChangingPoses) {
    ManyBoned model;
    CollidablePolygonMoving shape(&model);
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> unit(-1, 1), fraction(0, 1), reach(0.05f, 0.8f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int pose = 0; pose < 4; ++pose) {
        SCOPED_TRACE(pose);
        for (int b = 0; b < ManyBoned::kBones; ++b)
            model.m_Bones.matrices[size_t(b)] =
                MatrixScaling(1.0f + 0.5f * fraction(rng), 1.0f, 0.6f + fraction(rng)) *
                MatrixRotationYawPitchRoll(3 * unit(rng), 3 * unit(rng), 3 * unit(rng)) *
                MatrixTranslation(2.5f * float(b) - 12.0f + float(pose), 3 * unit(rng), 2 * unit(rng));
        if (pose == 2) model.m_Bones.matrices[4].m[1][1] = nan;
        if (pose == 3) model.m_Bones.matrices[7] = MatrixScaling(1, 0, 1) * MatrixTranslation(5, 0, 0);
        model.m_Bones.stamp = uint64_t(pose + 1);
        int hits = 0;
        for (int i = 0; i < 600; ++i) {
            Vec3 from, to;
            if (i % 3 == 0) {
                from = Vec3{14 * unit(rng), 4 * unit(rng), 3 * unit(rng)};
                to = from + Vec3{unit(rng), unit(rng), unit(rng)} * (i % 2 ? 1.0f : 12.0f);
            } else {
                // A short probe at a point of a triangle of some bone, ending just past it or
                // just short of it.
                const size_t t = size_t(i) % (model.m_Indices.size() / 3);
                const Vertex* v[3] = {&model.m_Vertices[model.m_Indices[3 * t]],
                                      &model.m_Vertices[model.m_Indices[3 * t + 1]],
                                      &model.m_Vertices[model.m_Indices[3 * t + 2]]};
                float u = fraction(rng), w = fraction(rng);
                if (u + w > 1) u = 1 - u, w = 1 - w;
                Vec3 at;
                TransformPoint(v[0]->p + (v[1]->p - v[0]->p) * u + (v[2]->p - v[0]->p) * w,
                               model.m_Bones.matrices[v[0]->blend[0]], at);
                const Vec3 along = Vec3Normalize(Vec3{unit(rng), unit(rng), unit(rng)});
                const float length = reach(rng);
                to = at + along * ((i % 3 == 2 ? -0.02f : 0.02f) * length);
                from = to - along * length;
            }
            CollisionQuery expected = Query(from, to, 0);
            int expectedPart = -1;
            for (int b = 0; b < ManyBoned::kBones; ++b)
                if (model.m_Data.GetCell(uint32_t(b))->TestInFrame(expected, model.m_Bones.matrices[size_t(b)]))
                    expectedPart = b;
            CollisionQuery ray = Query(from, to, 0);
            model.GetCollisionInfo().SetHitPart(-1);
            ASSERT_EQ(shape.Test(ray), expectedPart >= 0) << "ray " << i;
            EXPECT_EQ(model.GetCollisionInfo().GetHitPart(), expectedPart) << "ray " << i;
            EXPECT_EQ(std::memcmp(&ray.m_End, &expected.m_End, sizeof(Vec3)), 0) << "ray " << i;
            EXPECT_EQ(std::memcmp(&ray.m_Contact, &expected.m_Contact, sizeof(Vec3)), 0) << "ray " << i;
            EXPECT_EQ(std::memcmp(&ray.m_Normal, &expected.m_Normal, sizeof(Vec3)), 0) << "ray " << i;
            if (expectedPart >= 0) ++hits;
        }
        // Probes from behind a triangle miss it: about one in three of them strikes.
        EXPECT_GT(hits, 60);
    }
}

// Inside a query run the shape culls a ray over the bones whose posed bounds meet the run's box,
// gathered at the run's first ray: every answer must still be that of each bone carried in whole
// in turn, to the bit, for runs whose box holds a few bones, none or all, rays inside the box and
// rays reaching out of it, a pose changed while the run is open (the bones gathered again), and
// a death while it is open (what was gathered no longer trusted).
TEST_F(MovingShape, RaysInsideAQueryRunAnswerAsEveryBoneCarriedInTurn) {
    ManyBoned model;
    CollidablePolygonMoving shape(&model);
    std::mt19937 rng(47);
    std::uniform_real_distribution<float> unit(-1, 1), fraction(0, 1);
    const auto pose = [&](uint64_t stamp) {
        for (int b = 0; b < ManyBoned::kBones; ++b)
            model.m_Bones.matrices[size_t(b)] =
                MatrixRotationYawPitchRoll(3 * unit(rng), 3 * unit(rng), 3 * unit(rng)) *
                MatrixTranslation(1.5f * float(b) - 7.0f, 0.5f * unit(rng), 0.5f * unit(rng));
        model.m_Bones.stamp = stamp;
    };
    const auto inside = [&](const AABoundingBox& box) {
        const Vec3 &mn = box.GetMin(), &mx = box.GetMax();
        return Vec3{mn.x + (mx.x - mn.x) * fraction(rng), mn.y + (mx.y - mn.y) * fraction(rng),
                    mn.z + (mx.z - mn.z) * fraction(rng)};
    };
    const struct {
        const char* name;
        AABoundingBox box;
    } runs[] = {
        {"a few bones", world_test::Box({-1.2f, -0.6f, -0.6f}, {0.2f, 0.6f, 0.6f})},
        {"beyond every bone", world_test::Box({40, 40, 40}, {41, 41, 41})},
        {"every bone", world_test::Box({-12, -4, -4}, {12, 4, 4})},
    };
    uint64_t stamp = 0;
    int hits = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        pose(++stamp);
        const WorldObjectContext::QueryRun open(run.box);
        for (int i = 0; i < 400; ++i) {
            if (i == 150) pose(++stamp);
            if (i == 250) delete new ManyBoned;
            Vec3 from = inside(run.box);
            Vec3 to = i % 5 == 4 ? from + Vec3{unit(rng), unit(rng), unit(rng)} * 6.0f
                                 : from + (inside(run.box) - from) * (i % 2 ? 0.2f : 1.0f);
            if (i % 5 < 2) {
                // A short probe ending just past or just short of a point of a triangle (posed),
                // where that point lies in the run's box.
                const size_t t = size_t(i * 7) % (model.m_Indices.size() / 3);
                const Vertex* v[3] = {&model.m_Vertices[model.m_Indices[3 * t]],
                                      &model.m_Vertices[model.m_Indices[3 * t + 1]],
                                      &model.m_Vertices[model.m_Indices[3 * t + 2]]};
                Vec3 at;
                TransformPoint((v[0]->p + v[1]->p + v[2]->p) * (1.0f / 3.0f), model.m_Bones.matrices[v[0]->blend[0]], at);
                const Vec3 along = Vec3Normalize(Vec3{unit(rng), unit(rng), unit(rng)});
                const Vec3 &mn = run.box.GetMin(), &mx = run.box.GetMax();
                if (at.x > mn.x && at.x < mx.x && at.y > mn.y && at.y < mx.y && at.z > mn.z && at.z < mx.z) {
                    to = at + along * (i % 5 ? 0.004f : -0.004f);
                    from = to - along * 0.2f;
                }
            }
            CollisionQuery expected = Query(from, to, 0);
            int expectedPart = -1;
            for (int b = 0; b < ManyBoned::kBones; ++b)
                if (CarriedWhole(*model.m_Data.GetCell(uint32_t(b)), expected, model.m_Bones.matrices[size_t(b)]))
                    expectedPart = b;
            CollisionQuery ray = Query(from, to, 0);
            model.GetCollisionInfo().SetHitPart(-1);
            ASSERT_EQ(shape.Test(ray), expectedPart >= 0) << "ray " << i;
            EXPECT_EQ(model.GetCollisionInfo().GetHitPart(), expectedPart) << "ray " << i;
            EXPECT_EQ(Kept(ray), Kept(expected)) << "ray " << i;
            if (expectedPart >= 0) ++hits;
        }
    }
    EXPECT_GT(hits, 25);
}

namespace {

// A moving model of a crowd: ManyBoned's bones and triangles, filed in the world with the
// moving shape and a world box far larger than its bones, as a crowd's boxes overlap where few
// of its bones lie.
class CrowdMember : public WorldObject {
    PQ_DECLARE_CLASS(CrowdMember)
public:
    CrowdMember(const AABoundingBox& box, uint32_t flags, int trianglesPerBone = 6)
        : m_Shape(trianglesPerBone), m_Flags(flags) {
        m_Box = box;
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_POLYGON, 1.0f);
    }
    bool HasCollisionPolygonSource() const override { return true; }
    const CollisionPolygonData* GetCollisionPolygonData() const override { return &m_Shape.m_Data; }
    const AnimatedBoneBoxes* GetAnimatedBoneBoxes() const override { return &m_Shape.m_Bones; }
    uint32_t GetCollisionPolygonFlags() const override { return m_Flags; }

    ManyBoned m_Shape;
    uint32_t m_Flags;
};

// Static level geometry: a bumpy height field of many quads (a deep tree) over the box's
// floor, or a wall across it leaning in x, in a cell of the current store. Its world box is
// the given one.
class LevelGround : public WorldObject {
    PQ_DECLARE_CLASS(LevelGround)
public:
    LevelGround(const AABoundingBox& box, bool wall, const ResourceMaterial* material) {
        m_Box = box;
        GetCollisionInfo().SetSinglePolygon();
        auto* shape = dynamic_cast<CollidablePolygon*>(GetCollisionInfo().GetCollidable(0));
        if (!shape || !shape->GetCell()) return;
        constexpr uint32_t kAcross = 56, kDeep = 24;
        const Vec3 &mn = box.GetMin(), &mx = box.GetMax();
        auto vertices = std::make_unique<float[]>((kAcross + 1) * (kDeep + 1) * 3);
        for (uint32_t j = 0; j <= kDeep; ++j)
            for (uint32_t i = 0; i <= kAcross; ++i) {
                const float u = float(i) / kAcross, v = float(j) / kDeep;
                const float bump = 0.3f * std::sin(float(i) * 1.7f) * std::cos(float(j) * 1.3f);
                float* at = vertices.get() + size_t(j * (kAcross + 1) + i) * 3;
                if (wall) {
                    at[0] = 0.5f * (mn.x + mx.x) + 2.0f * (v - 0.5f) + bump;
                    at[1] = mn.y + (mx.y - mn.y) * v;
                    at[2] = mn.z + (mx.z - mn.z) * u;
                } else {
                    at[0] = mn.x + (mx.x - mn.x) * u;
                    at[1] = mn.y + 1.0f + bump;
                    at[2] = mn.z + (mx.z - mn.z) * v;
                }
            }
        auto triangles = std::make_unique<uint32_t[]>(kAcross * kDeep * 6);
        for (uint32_t j = 0; j < kDeep; ++j)
            for (uint32_t i = 0; i < kAcross; ++i) {
                const uint32_t a = j * (kAcross + 1) + i, b = a + 1, c = a + kAcross + 1, d = c + 1;
                const uint32_t t[6] = {a, c, b, b, c, d};
                std::memcpy(triangles.get() + size_t(j * kAcross + i) * 6, t, sizeof t);
            }
        auto materials = std::make_unique<const ResourceMaterial*[]>(kAcross * kDeep * 2);
        for (uint32_t t = 0; t < kAcross * kDeep * 2; ++t) materials[t] = t % 3 ? nullptr : material;
        PQColCell* cell = shape->GetCell();
        cell->SetMesh(std::move(triangles), kAcross * kDeep * 2, std::move(vertices), (kAcross + 1) * (kDeep + 1),
                      std::move(materials));
        cell->BuildMeshModel();
    }
};

// What a ray found: the object, its hit part and material and what the query kept, to the bit.
struct FirstHit {
    WorldObject* object = nullptr;
    int part = -1;
    const ResourceMaterial* material = nullptr;
    std::array<uint32_t, 9> kept{};
    bool operator==(const FirstHit&) const = default;
};

FirstHit CastCrowdRay(const Vec3& from, const Vec3& to, bool onlyStrikes, uint32_t typeMask = 0) {
    Collider ray;
    ray.m_VisitOnlyStrikes = onlyStrikes;
    ray.m_Query.Set(from, to, 0, 1, 1, 1);
    if (typeMask) ray.m_Query.m_TypeMask = typeMask;
    FirstHit hit;
    hit.object = WorldQueryManager::Instance().Collide(ray, nullptr);
    if (hit.object) hit.part = hit.object->GetCollisionInfo().GetHitPart();
    hit.material = ray.m_Query.m_HitMaterial;
    hit.kept = Kept(ray.m_Query);
    return hit;
}

}  // namespace

// Inside a query run a ray that visits only for strikes skips the objects whose strike bounds
// it misses, and those none of whose parts (bones carried into their frames) it may meet: it
// must find the first hit each ray finds asked alone, for a table of rays through a crowd of
// moving models whose world boxes all overlap (bones of several models crossing), scaled bones,
// a bone flattened to a plane, a model whose bones keep no stamp (nothing of them is kept from
// query to query), one with its bones disabled, one without collision bits, one with so many
// triangles to a bone (split into grids) that a spark's box meets more than a part's gathered
// triangles may hold, and a solid block among them, standing on static level geometry (a floor of many triangles and a wall, whose
// rays begin their walks deep in the cells' trees); in a run holding the whole crowd, in one
// holding part of it (rays reaching out of it asked the ordinary way), in small ones as a
// spark's, across a death during the run (what was gathered is dropped), and in runs over a
// throng of more members whose strike bounds are small, asked with two type masks in turn.
TEST_F(MovingShape, RaysVisitingOnlyForStrikesInARunFindEachSingleRaysFirstHit) {
    // A material as the cells read it: its collision-type flags at the store's offset.
    struct GroundMaterial {
        uint32_t other = 0;
        uint32_t flags = 0xFFFFFFFFu;
    } stone;
    CollisionCellStore store(offsetof(GroundMaterial, flags));
    CollisionCellStore::SetCurrent(&store);
    const auto* stoneMaterial = reinterpret_cast<const ResourceMaterial*>(&stone);
    (new LevelGround(world_test::Box({-14, -6, -6}, {14, 6, 6}), false, stoneMaterial))->UpdateContext();
    (new LevelGround(world_test::Box({-2, -6, -6}, {2, 6, 6}), true, nullptr))->UpdateContext();
    std::mt19937 rng(53);
    std::uniform_real_distribution<float> unit(-1, 1), fraction(0, 1);
    const AABoundingBox crowdBox = world_test::Box({-14, -6, -6}, {14, 6, 6});
    std::vector<CrowdMember*> crowd;
    for (int m = 0; m < 6; ++m) {
        auto* member = new CrowdMember(crowdBox, m == 5 ? 0u : CollisionInfo::kDefaultFlags);
        AnimatedBoneBoxes& bones = member->m_Shape.m_Bones;
        for (int b = 0; b < ManyBoned::kBones; ++b)
            bones.matrices[size_t(b)] = MatrixScaling(m == 1 ? 1.5f : 1.0f, 1.0f, m == 1 ? 0.7f : 1.0f) *
                                        MatrixRotationYawPitchRoll(3 * unit(rng), 3 * unit(rng), 3 * unit(rng)) *
                                        MatrixTranslation(1.5f * float(b) - 7.0f + 0.7f * float(m), 2 * unit(rng),
                                                          2 * unit(rng));
        // A bone flattened to a plane: its model's parts are not carried into their frames.
        if (m == 2) bones.matrices[7] = MatrixScaling(1, 0, 1) * MatrixTranslation(4, 0.5f, 0);
        bones.stamp = m == 3 ? 0 : uint64_t(m + 1);
        if (m == 4) bones.enabled = false;
        member->UpdateContext();
        crowd.push_back(member);
    }
    {
        // The member of many triangles to a bone, posed by a generator of its own.
        std::mt19937 own(59);
        auto* member = new CrowdMember(crowdBox, CollisionInfo::kDefaultFlags, 90);
        for (int b = 0; b < ManyBoned::kBones; ++b)
            member->m_Shape.m_Bones.matrices[size_t(b)] =
                MatrixRotationYawPitchRoll(3 * unit(own), 3 * unit(own), 3 * unit(own)) *
                MatrixTranslation(2.4f * float(b) - 12.0f, 2 * unit(own), 2 * unit(own));
        member->m_Shape.m_Bones.stamp = 7;
        member->UpdateContext();
        crowd.push_back(member);
    }
    Place(world_test::Box({2, -1, -1}, {3, 1, 1}));
    // The table: short probes ending just past or just short of a point of a triangle of each
    // model, rays across the crowd, and rays past every bone.
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int i = 0; i < 900; ++i) {
        Vec3 from{13 * unit(rng), 5 * unit(rng), 5 * unit(rng)};
        Vec3 to = from + Vec3{unit(rng), unit(rng), unit(rng)} * (i % 4 == 3 ? 10.0f : 0.6f);
        if (i % 4 < 2) {
            const ManyBoned& shape = crowd[size_t(i) % crowd.size()]->m_Shape;
            const size_t t = size_t(i * 7) % (shape.m_Indices.size() / 3);
            const Vertex* v[3] = {&shape.m_Vertices[shape.m_Indices[3 * t]],
                                  &shape.m_Vertices[shape.m_Indices[3 * t + 1]],
                                  &shape.m_Vertices[shape.m_Indices[3 * t + 2]]};
            Vec3 at;
            TransformPoint((v[0]->p + v[1]->p + v[2]->p) * (1.0f / 3.0f), shape.m_Bones.matrices[v[0]->blend[0]], at);
            const Vec3 along = Vec3Normalize(Vec3{unit(rng), unit(rng), unit(rng)});
            to = at + along * (i % 4 ? 0.004f : -0.004f) * (1.0f + fraction(rng));
            from = to - along * 0.3f;
        } else if (i % 8 == 2) {
            from = Vec3{30, 8, 8} + from;
            to = Vec3{30, 8, 8} + to;
        }
        rays.emplace_back(from, to);
    }
    std::vector<FirstHit> alone;
    for (const auto& [from, to] : rays) alone.push_back(CastCrowdRay(from, to, false));
    const struct {
        const char* name;
        AABoundingBox box;
        int deathAt;
    } runs[] = {
        {"the whole crowd", world_test::Box({-20, -10, -10}, {50, 20, 20}), -1},
        {"part of the crowd", world_test::Box({-3, -4, -4}, {5, 4, 4}), -1},
        {"a death during the run", world_test::Box({-20, -10, -10}, {50, 20, 20}), 400},
        {"a spark's box on the floor", world_test::Box({-9.3f, -5.6f, -1.1f}, {-8.1f, -4.4f, 0.2f}), -1},
        {"a spark's box at the wall", world_test::Box({-0.7f, -1.2f, 2.1f}, {0.6f, 0.3f, 3.0f}), -1},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        // A spark's box gets rays of its own, as short as a spark's, lying in it.
        const Vec3 &mn = run.box.GetMin(), &mx = run.box.GetMax();
        const bool small = mx.x - mn.x < 3;
        std::vector<std::pair<Vec3, Vec3>> own;
        std::vector<FirstHit> ownAlone;
        for (int i = 0; small && i < 400; ++i) {
            Vec3 ends[2];
            for (Vec3& e : ends)
                e = Vec3{mn.x + (mx.x - mn.x) * fraction(rng), mn.y + (mx.y - mn.y) * fraction(rng),
                         mn.z + (mx.z - mn.z) * fraction(rng)};
            if (i % 7 == 3) ends[1] = Vec3{ends[0].x, ends[1].y, ends[0].z};  // straight down or up
            own.emplace_back(ends[0], ends[1]);
            ownAlone.push_back(CastCrowdRay(ends[0], ends[1], false));
        }
        const auto& table = small ? own : rays;
        const auto& expected = small ? ownAlone : alone;
        int hits = 0;
        const WorldObjectContext::QueryRun open(run.box);
        for (size_t i = 0; i < table.size(); ++i) {
            if (int(i) == run.deathAt) delete new CrowdMember(crowdBox, CollisionInfo::kDefaultFlags);
            const FirstHit batched = CastCrowdRay(table[i].first, table[i].second, true);
            EXPECT_TRUE(batched == expected[i]) << "ray " << i;
            if (batched.object) ++hits;
        }
        EXPECT_GT(hits, small ? 40 : 60);
    }
    // A throng of 90 more members, each one's bones huddled at its own spot inside a world box
    // far larger, so that the strike bounds, not the world boxes, turn most members away from
    // a short ray. Rays of another type mask between them bring some members' known bounds to
    // that mask and back, within one run.
    for (int m = 0; m < 90; ++m) {
        const Vec3 spot{-12 + 24 * fraction(rng), -4 + 8 * fraction(rng), -4 + 8 * fraction(rng)};
        auto* member =
            new CrowdMember(world_test::Box(spot - Vec3{5, 5, 5}, spot + Vec3{5, 5, 5}), CollisionInfo::kDefaultFlags);
        AnimatedBoneBoxes& bones = member->m_Shape.m_Bones;
        for (int b = 0; b < ManyBoned::kBones; ++b)
            bones.matrices[size_t(b)] = MatrixScaling(0.1f, 0.1f, 0.1f) *
                                        MatrixRotationYawPitchRoll(3 * unit(rng), 3 * unit(rng), 3 * unit(rng)) *
                                        MatrixTranslation(spot.x + 0.05f * unit(rng), spot.y + 0.05f * unit(rng),
                                                          spot.z + 0.05f * unit(rng));
        bones.stamp = m % 9 == 4 ? 0 : uint64_t(100 + m);
        member->UpdateContext();
        crowd.push_back(member);
    }
    const struct {
        const char* name;
        AABoundingBox box;
    } throngRuns[] = {
        {"the throng, a spark's box", world_test::Box({-3.2f, -1.4f, -1.0f}, {-1.1f, 0.9f, 1.3f})},
        {"the throng, a wide box", world_test::Box({-13, -5, -5}, {13, 5, 5})},
    };
    for (const auto& run : throngRuns) {
        SCOPED_TRACE(run.name);
        const Vec3 &mn = run.box.GetMin(), &mx = run.box.GetMax();
        std::vector<std::pair<Vec3, Vec3>> own;
        std::vector<uint32_t> masks;
        std::vector<FirstHit> ownAlone;
        // The throng's triangles' middles (posed) inside the run's box.
        std::vector<Vec3> targets;
        for (size_t m = 7; m < crowd.size(); ++m) {
            const ManyBoned& shape = crowd[m]->m_Shape;
            for (size_t t = 0; t < shape.m_Indices.size() / 3; t += 5) {
                const Vertex* v[3] = {&shape.m_Vertices[shape.m_Indices[3 * t]],
                                      &shape.m_Vertices[shape.m_Indices[3 * t + 1]],
                                      &shape.m_Vertices[shape.m_Indices[3 * t + 2]]};
                Vec3 at;
                TransformPoint((v[0]->p + v[1]->p + v[2]->p) * (1.0f / 3.0f), shape.m_Bones.matrices[v[0]->blend[0]],
                               at);
                if (at.x > mn.x + 0.5f && at.x < mx.x - 0.5f && at.y > mn.y + 0.5f && at.y < mx.y - 0.5f &&
                    at.z > mn.z + 0.5f && at.z < mx.z - 0.5f)
                    targets.push_back(at);
            }
        }
        for (int i = 0; i < 600; ++i) {
            Vec3 from{mn.x + (mx.x - mn.x) * fraction(rng), mn.y + (mx.y - mn.y) * fraction(rng),
                      mn.z + (mx.z - mn.z) * fraction(rng)};
            Vec3 to = from + Vec3{unit(rng), unit(rng), unit(rng)} * 0.5f;
            if (i % 3 == 0 && !targets.empty()) {
                // Aimed at a point of a member's triangle, ending just past or short of it.
                const Vec3 at = targets[size_t(i * 13) % targets.size()];
                const Vec3 along = Vec3Normalize(Vec3{unit(rng), unit(rng), unit(rng)});
                to = at + along * (i % 2 ? 0.02f : -0.02f);
                from = to - along * 0.4f;
            }
            // Inside the run's box as a spark's rays are (the rest are asked the ordinary way).
            for (Vec3* e : {&from, &to}) {
                e->x = std::clamp(e->x, mn.x, mx.x);
                e->y = std::clamp(e->y, mn.y, mx.y);
                e->z = std::clamp(e->z, mn.z, mx.z);
            }
            own.emplace_back(from, to);
            masks.push_back(i % 11 == 5 ? 2u : 0u);
            ownAlone.push_back(CastCrowdRay(from, to, false, masks.back()));
        }
        int hits = 0;
        const WorldObjectContext::QueryRun open(run.box);
        for (size_t i = 0; i < own.size(); ++i) {
            const FirstHit batched = CastCrowdRay(own[i].first, own[i].second, true, masks[i]);
            EXPECT_TRUE(batched == ownAlone[i]) << "ray " << i;
            if (batched.object) ++hits;
        }
        EXPECT_GT(hits, 40);
    }
    CollisionCellStore::SetCurrent(nullptr);
}
