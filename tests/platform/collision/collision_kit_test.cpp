#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <functional>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "platform/collision/CollisionKit.h"
#include "platform/math/Math.h"
#include "tests/support/AnswerDigest.h"

using namespace ckit;

namespace {

// A height-field terrain of n x n quads, two triangles each, with front faces up (+y).
struct Terrain {
    std::vector<float> vertices;
    std::vector<uint32_t> triangles;
    Mesh mesh;

    explicit Terrain(uint32_t n, float step = 1.0f, uint32_t seed = 7) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> bump(-0.5f, 0.5f);
        for (uint32_t z = 0; z <= n; ++z)
            for (uint32_t x = 0; x <= n; ++x) {
                vertices.push_back(x * step);
                vertices.push_back(std::sin(x * 0.3f) + std::cos(z * 0.2f) + bump(rng));
                vertices.push_back(z * step);
            }
        for (uint32_t z = 0; z < n; ++z)
            for (uint32_t x = 0; x < n; ++x) {
                const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                // (b - a) x (c - a) points up for a left-handed eye: the order a, c, b.
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh = {uint32_t(triangles.size() / 3), uint32_t(vertices.size() / 3), triangles.data(),
                vertices.data()};
    }
};

// Terrains placed and sized to try the leaf grid's and the boxes' rounding, for the sphere and
// ray tables below.
struct TerrainPlace {
    const char* name;
    float offset;  // added to x and z
    float step;    // the grid's cell
    float lift;    // heights times this, plus the offset
};
constexpr TerrainPlace kTerrainPlaces[] = {
    {"at the origin", 0, 1, 1},
    {"far from the origin", 1e5f, 1, 1},
    {"flat", 0, 1, 0},
    {"flat and far", -3e4f, 0.5f, 0},
    {"vast", 0, 5e3f, 4e3f},
    {"tiny", 7, 1e-3f, 1e-3f},
};

Terrain PlacedTerrain(const TerrainPlace& c) {
    Terrain t(24, c.step, 5);
    for (size_t v = 0; v < t.vertices.size(); v += 3) {
        t.vertices[v] += c.offset;
        t.vertices[v + 1] = t.vertices[v + 1] * c.lift + c.offset;
        t.vertices[v + 2] += c.offset;
    }
    return t;
}

struct Material {
    uint32_t before = 0;
    uint32_t flags = 0;
};
constexpr size_t kFlagOffset = offsetof(Material, flags);

// The same questions answered over every triangle, without the tree.
SphereResult BruteSphere(const Mesh& m, const Vec3& c, float r, const void* const* mats,
                         uint32_t mask, std::vector<uint32_t>& touched) {
    SphereResult res;
    MaterialFilter filter{mats, kFlagOffset, mask};
    float best = r * r;
    for (uint32_t t = 0; t < m.triangleCount; ++t) {
        if (!filter.Accepts(t)) continue;
        const uint32_t* i = m.triangles + t * 3;
        Vec3 p = ClosestPointOnTriangle(c, m.Vertex(i[0]), m.Vertex(i[1]), m.Vertex(i[2]));
        Vec3 d{p.x - c.x, p.y - c.y, p.z - c.z};
        float dsq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!(dsq < r * r)) continue;
        touched.push_back(t);
        if (!res.contact || dsq < best) {
            res.contact = true;
            best = dsq;
            res.point = p;
            res.triangle = t;
        }
    }
    return res;
}

template <class List>
std::vector<uint32_t> Sorted(const List& list) {
    std::vector<uint32_t> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(CollisionKit, SmallMeshIsOneNodeAndLargeMeshATreeOfSmallLeaves) {
    Terrain small(2);  // 8 triangles
    HybridModel one;
    ASSERT_TRUE(one.Build(small.mesh));
    EXPECT_TRUE(one.IsSingleNode());
    EXPECT_EQ(one.GetNodeCount(), 0u);

    Terrain big(40);  // 3200 triangles
    HybridModel model;
    ASSERT_TRUE(model.Build(big.mesh));
    EXPECT_FALSE(model.IsSingleNode());
    // A tree without leaf nodes over L leaves has L - 1 nodes.
    EXPECT_EQ(model.GetNodeCount() + 1, model.GetLeafCount());
    std::vector<int> seen(big.mesh.triangleCount, 0);
    for (uint32_t t : model.GetTriangleOrder()) ++seen[t];
    for (int s : seen) ASSERT_EQ(s, 1);
    EXPECT_GT(model.GetUsedBytes(), model.GetNodeCount() * sizeof(Node));

    HybridModel empty;
    EXPECT_FALSE(empty.Build(Mesh{}));
}

// The tree must give the answers a walk over every triangle gives.
TEST(CollisionKit, QueriesAgreeWithBruteForce) {
    Terrain t(32, 1.0f, 3);
    std::vector<Material> mats(3);
    mats[0].flags = 1;
    mats[1].flags = 2;
    mats[2].flags = 4 | 1;
    std::vector<const void*> perTri(t.mesh.triangleCount);
    for (uint32_t i = 0; i < t.mesh.triangleCount; ++i)
        perTri[i] = i % 7 == 0 ? nullptr : &mats[i % 3];
    HybridModel model;
    ASSERT_TRUE(model.Build(t.mesh));

    SphereQuery sphere;
    sphere.SetMaterialFlagOffset(kFlagOffset);
    RayQuery ray;
    ray.SetMaterialFlagOffset(kFlagOffset);
    ray.SetClosestHit(true);
    ray.SetCulling(true);
    CapsuleQuery capsule;

    // Brute force: a single-node model over the same mesh walks every triangle.
    HybridModel flat;
    std::string error;
    std::vector<uint8_t> bytes;
    {
        HybridModel tiny;
        Mesh first16 = t.mesh;
        first16.triangleCount = 1;
        ASSERT_TRUE(tiny.Build(first16));
        tiny.Save(bytes);
    }
    size_t used = 0;
    ASSERT_TRUE(flat.Load(bytes.data(), bytes.size(), used, error)) << error;
    ASSERT_TRUE(flat.Attach(t.mesh, error)) << error;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(-2, 34), y(-3, 4), rad(0.05f, 2.5f);
    int sphereHits = 0, rayHits = 0, capsuleHits = 0;
    for (int q = 0; q < 200; ++q) {
        const Vec3 c{xz(rng), y(rng), xz(rng)};
        const float r = rad(rng);
        const uint32_t mask = 1u << (q % 3);

        SphereCache cache;
        SphereResult got = sphere.Collide(cache, c, r, model, perTri.data(), mask);
        std::vector<uint32_t> touched;
        SphereResult want = BruteSphere(t.mesh, c, r, perTri.data(), mask, touched);
        ASSERT_EQ(got.contact, want.contact);
        ASSERT_EQ(Sorted(cache.touched), touched);
        if (want.contact) {
            ++sphereHits;
            Vec3 dg{got.point.x - c.x, got.point.y - c.y, got.point.z - c.z};
            Vec3 dw{want.point.x - c.x, want.point.y - c.y, want.point.z - c.z};
            EXPECT_FLOAT_EQ(dg.x * dg.x + dg.y * dg.y + dg.z * dg.z,
                            dw.x * dw.x + dw.y * dw.y + dw.z * dw.z);
        }

        // Rays from above and below, going down, up and sideways.
        // Two rays in three aim downwards, where the ground is.
        const float down = q % 3 ? -std::fabs(y(rng)) * 4 - 2 : y(rng) * 4;
        Vec3 dir{xz(rng) - 16, down, xz(rng) - 16};
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        dir = {dir.x / len, dir.y / len, dir.z / len};
        const float reach = rad(rng) * 20;
        StabbedFaces faces;
        const bool hit = ray.Collide(faces, c, dir, reach, model, perTri.data(), mask);
        StabbedFaces flatFaces;
        const bool flatHit = ray.Collide(flatFaces, c, dir, reach, flat, perTri.data(), mask);
        ASSERT_EQ(hit, flatHit);
        if (hit) {
            ++rayHits;
            EXPECT_EQ(faces.size(), 1u);
            EXPECT_FLOAT_EQ(faces[0].distance, flatFaces[0].distance);
            const Vec3 n = FaceNormal(t.mesh, faces[0].triangle);
            EXPECT_LT(n.x * dir.x + n.y * dir.y + n.z * dir.z, 0.0f);  // front faces only
        }

        const Vec3 e{c.x + dir.x * reach, c.y + dir.y * reach, c.z + dir.z * reach};
        CapsuleCache cc, fc;
        const bool cap = capsule.Collide(cc, c, e, r, model);
        ASSERT_EQ(cap, capsule.Collide(fc, c, e, r, flat));
        ASSERT_EQ(Sorted(cc.touched), Sorted(fc.touched));
        capsuleHits += cap;
    }
    // The table of random queries must exercise both answers.
    EXPECT_GT(sphereHits, 20);
    EXPECT_GT(rayHits, 20);
    EXPECT_GT(capsuleHits, 20);
}

// Leaves are passed over by their bounds rounded to a grid over the model: whatever the
// mesh's place and size, and on an axis where it does not spread at all, no sphere may lose a
// triangle it touches.
TEST(CollisionKit, SpheresLoseNoTriangleToTheLeafGrid) {
    for (const TerrainPlace& c : kTerrainPlaces) {
        const Terrain t = PlacedTerrain(c);
        HybridModel model;
        ASSERT_TRUE(model.Build(t.mesh)) << c.name;
        // Every triangle through the same triangle test: a single-node model over the mesh.
        HybridModel flat;
        {
            std::vector<uint8_t> bytes;
            HybridModel one;
            Mesh first = t.mesh;
            first.triangleCount = 1;
            ASSERT_TRUE(one.Build(first));
            one.Save(bytes);
            size_t used = 0;
            std::string error;
            ASSERT_TRUE(flat.Load(bytes.data(), bytes.size(), used, error)) << error;
            ASSERT_TRUE(flat.Attach(t.mesh, error)) << error;
        }
        SphereQuery sphere;
        std::mt19937 rng(19);
        std::uniform_real_distribution<float> xz(-1, 25), y(-3, 3), rad(0.02f, 2.0f);
        int hits = 0;
        std::uniform_int_distribution<uint32_t> vertex(0, t.mesh.vertexCount - 1), axis(0, 5);
        for (int q = 0; q < 600; ++q) {
            const float yy = c.lift != 0 ? y(rng) * c.lift : y(rng) * c.step * 0.2f;
            Vec3 centre{xz(rng) * c.step + c.offset, yy + c.offset, xz(rng) * c.step + c.offset};
            const float r = rad(rng) * c.step;
            if (q % 2) {
                // Grazing a vertex along one axis: the sphere's box ends just past it (by a few
                // units of the coordinates' last place, so that rounding cannot part the
                // triangles' own test from the brute force), nearer than a grid step.
                centre = t.mesh.Vertex(vertex(rng));
                const uint32_t side = axis(rng);
                float* xyz[3] = {&centre.x, &centre.y, &centre.z};
                float& at = *xyz[side % 3];
                const float past = 32 * (std::fabs(at) + r) * std::numeric_limits<float>::epsilon();
                at += (side < 3 ? 1 : -1) * (r - past);
            }
            SphereCache cache, every;
            const SphereResult got = sphere.Collide(cache, centre, r, model, nullptr, 0xFFFFFFFF);
            const SphereResult want = sphere.Collide(every, centre, r, flat, nullptr, 0xFFFFFFFF);
            ASSERT_EQ(got.contact, want.contact) << c.name << " query " << q;
            ASSERT_EQ(Sorted(cache.touched), Sorted(every.touched)) << c.name << " query " << q;
            hits += got.contact;
        }
        EXPECT_GT(hits, 30) << c.name;
    }
}

// The walk as a level load makes it answers every question as it did when it was made in
// several passes with a search per bound: on each placed terrain of a few thousand cells (and one
// with a vertex that is not a number, whose leaves stay unbounded), built and read back, every
// node box and leaf grid step the walk meets, the grid look-ups at every vertex, and a table of
// rays and spheres. The digests are those answers from before, whether the leaves' steps are found
// in 256-bit registers or in 128-bit ones.
TEST(CollisionKit, WalkTreeAnswersAsBefore) {
    struct Case {
        TerrainPlace place;
        bool hole;  // one vertex's height not a number
        uint64_t digest;
    };
    const Case cases[] = {
        {kTerrainPlaces[0], false, 0x06a2567ed52d5056ull},
        {kTerrainPlaces[1], false, 0x8fece6ceec18192dull},
        {kTerrainPlaces[2], false, 0xeab5a6dc178e17d9ull},
        {kTerrainPlaces[3], false, 0x704a30f2822543c2ull},
        {kTerrainPlaces[4], false, 0x941b642c3fd30871ull},
        {kTerrainPlaces[5], false, 0x8aea69aa84b35ab1ull},
        {kTerrainPlaces[0], true, 0x4032a354a5f597aaull},
    };
    for (const bool wide : {false, true})
    for (const Case& c : cases) {
        SetWideLeafSteps(wide);
        Terrain t(48, c.place.step, 11);
        for (size_t v = 0; v < t.vertices.size(); v += 3) {
            t.vertices[v] += c.place.offset;
            t.vertices[v + 1] = t.vertices[v + 1] * c.place.lift + c.place.offset;
            t.vertices[v + 2] += c.place.offset;
        }
        if (c.hole) t.vertices[3 * 1200 + 1] = std::numeric_limits<float>::quiet_NaN();
        const std::string name =
            std::string(c.place.name) + (c.hole ? ", with a hole" : "") + (wide ? ", wide" : ", narrow");
        HybridModel built;
        ASSERT_TRUE(built.Build(t.mesh)) << name;
        std::vector<uint8_t> bytes;
        built.Save(bytes);
        HybridModel read;
        size_t used = 0;
        std::string error;
        ASSERT_TRUE(read.Load(bytes.data(), bytes.size(), used, error)) << name << ": " << error;
        ASSERT_TRUE(read.Attach(t.mesh, error)) << name << ": " << error;

        AnswerDigest digest;
        digest.Bytes(bytes.data(), bytes.size());
        const float span = 48 * c.place.step;
        for (const HybridModel* model : {&built, &read}) {
            // Every node entered, children in their order: the boxes, the leaves' steps (a leaf
            // left unbounded is not tested) and the runs of triangles.
            model->Walk(
                [&](const float* box, float& key) {
                    for (int i = 0; i < 6; ++i) digest.Float(box[i]);
                    key = 0;
                    return true;
                },
                [&](const uint32_t* triangles, const uint32_t* corners, uint32_t count) {
                    digest.Number(count);
                    for (uint32_t i = 0; i < count; ++i) digest.Number(triangles[i] * 3 + corners[i * 3]);
                },
                [](float) { return true; },
                [&](const uint16_t* steps) {
                    for (int i = 0; i < 6; ++i) digest.Number(steps[i]);
                    return true;
                });
            for (uint32_t v = 0; v < t.mesh.vertexCount; v += 7) {
                const Vec3 p = t.mesh.Vertex(v);
                const float xyz[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    digest.Number(uint64_t(int64_t(model->FirstStepAtOrAbove(k, xyz[k]))));
                    digest.Number(uint64_t(int64_t(model->LastStepAtOrBelow(k, xyz[k]))));
                }
            }
            RayQuery closest;
            closest.SetClosestHit(true);
            SphereQuery sphere;
            std::mt19937 rng(23);
            std::uniform_real_distribution<float> across(-0.1f, 1.1f), unit(-1, 1), radius(0.01f, 0.2f);
            for (int q = 0; q < 200; ++q) {
                const Vec3 at{c.place.offset + across(rng) * span, c.place.offset + 4 * c.place.step,
                              c.place.offset + across(rng) * span};
                const Vec3 d = Vec3Normalize(Vec3{unit(rng) * 0.5f, -1, unit(rng) * 0.5f});
                StabbedFaces faces;
                digest.Number(closest.Collide(faces, at, d, 20 * c.place.step, *model, nullptr, 0xFFFFFFFF));
                for (const StabbedFace& f : faces) {
                    digest.Number(f.triangle);
                    digest.Float(f.distance);
                }
                SphereCache cache;
                const Vec3 centre{at.x, c.place.offset + unit(rng) * c.place.step, at.z};
                const SphereResult s =
                    sphere.Collide(cache, centre, radius(rng) * span, *model, nullptr, 0xFFFFFFFF);
                digest.Number(s.contact);
                digest.Number(s.triangle);
                for (float f : {s.point.x, s.point.y, s.point.z}) digest.Float(f);
                for (uint32_t tri : cache.touched) digest.Number(tri);
            }
        }
        SetWideLeafSteps(true);
        EXPECT_EQ(digest.Value(), c.digest) << name << ": " << std::hex << digest.Value();
    }
}

// A ray passes over the triangles and leaves that lie wholly beyond its own box: whatever the
// mesh's place and size, no ray may lose a face the triangle test would strike. The rays are
// short beside the grid, as a spark's is, and most of them end on a face or a hair beyond or
// short of it, some along the axes (their box flat on two of them); the answer is checked
// against the triangle test run over every triangle without any box.
TEST(CollisionKit, RaysLoseNoFaceToTheirOwnBox) {
    // The nearest face over every triangle, by the triangle test's own arithmetic.
    const auto nearest = [](const Mesh& m, const Vec3& o, const Vec3& d, float reach, float& best) {
        bool found = false;
        for (uint32_t t = 0; t < m.triangleCount; ++t) {
            const uint32_t* i = m.triangles + t * 3;
            const Vec3 a = m.Vertex(i[0]);
            const Vec3 e1 = m.Vertex(i[1]) - a, e2 = m.Vertex(i[2]) - a;
            const Vec3 h = Vec3Cross(d, e2);
            const float det = Vec3Dot(e1, h);
            if (!(std::fabs(det) > 1e-12f)) continue;
            const float f = 1.0f / det;
            const Vec3 s = o - a;
            const float u = Vec3Dot(s, h) * f;
            if (u < 0 || u > 1) continue;
            const Vec3 q = Vec3Cross(s, e1);
            const float v = Vec3Dot(d, q) * f;
            if (v < 0 || u + v > 1) continue;
            const float dist = Vec3Dot(e2, q) * f;
            if (!(dist >= 0) || dist > reach || (found && !(dist < best))) continue;
            best = dist;
            found = true;
        }
        return found;
    };
    for (const TerrainPlace& c : kTerrainPlaces) {
        const Terrain t = PlacedTerrain(c);
        HybridModel model;
        ASSERT_TRUE(model.Build(t.mesh)) << c.name;
        RayQuery ray;
        ray.SetClosestHit(true);
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> unit(0, 1), side(-1, 1);
        std::uniform_int_distribution<uint32_t> triangle(0, t.mesh.triangleCount - 1), kind(0, 5);
        int hits = 0, misses = 0;
        for (int q = 0; q < 600; ++q) {
            // A point of a face, and a direction mostly down onto it (or along an axis).
            const uint32_t* i = t.mesh.triangles + triangle(rng) * 3;
            float u = unit(rng), v = unit(rng);
            if (u + v > 1) u = 1 - u, v = 1 - v;
            const Vec3 a = t.mesh.Vertex(i[0]), b = t.mesh.Vertex(i[1]), e = t.mesh.Vertex(i[2]);
            const Vec3 at = a + (b - a) * u + (e - a) * v;
            const uint32_t k = kind(rng);
            Vec3 dir = k == 0 ? Vec3{0, -1, 0} : k == 1 ? Vec3{1, 0, 0} : Vec3{side(rng), -1 - unit(rng), side(rng)};
            dir = dir / Vec3Length(dir);
            const float length = (0.01f + unit(rng)) * c.step;
            // Ending on the face, a hair short of it or beyond it, or well past it.
            const float ends[] = {1.0f, 1.0f - 1e-6f, 1.0f + 1e-6f, 1.5f};
            const float reach = length * ends[q % 4];
            const Vec3 from = at - dir * length;
            StabbedFaces faces;
            float want = 0;
            const bool hit = ray.Collide(faces, from, dir, reach, model, nullptr, 0xFFFFFFFF);
            ASSERT_EQ(hit, nearest(t.mesh, from, dir, reach, want)) << c.name << " ray " << q;
            if (hit) {
                ASSERT_EQ(faces[0].distance, want) << c.name << " ray " << q;
            }
            hits += hit;
            misses += !hit;
        }
        EXPECT_GT(hits, 100) << c.name;
        EXPECT_GT(misses, 30) << c.name;
    }
}

// Every answer of the benchmark's queries, to the last bit and in the order the walk finds
// the triangles (which decides ties and the order of touched lists), stays what it was before
// the tree's layout for the walk changed; so does the stored form. The models are built from
// the mesh and also read back from their stored form.
TEST(CollisionKit, BenchmarkQueriesAnswerAsBefore) {
    struct Case {
        int64_t triangles;
        uint64_t digest;
    };
    for (const Case& c : {Case{10000, 0xe7f654218ddc675aull}, Case{100000, 0xd1d7f014d876749aull}}) {
        const benchdata::Terrain terrain(benchdata::GridFor(c.triangles));
        const benchdata::Queries queries(terrain.n);
        HybridModel built;
        ASSERT_TRUE(built.Build(terrain.mesh));
        std::vector<uint8_t> bytes;
        built.Save(bytes);
        HybridModel read;
        std::string error;
        size_t used = 0;
        ASSERT_TRUE(read.Load(bytes.data(), bytes.size(), used, error)) << error;
        ASSERT_TRUE(read.Attach(terrain.mesh, error)) << error;
        std::vector<uint8_t> again;
        read.Save(again);
        EXPECT_EQ(again, bytes);

        AnswerDigest digest;
        digest.Bytes(bytes.data(), bytes.size());
        for (const HybridModel* model : {&built, &read}) {
            RayQuery closest, every;
            closest.SetClosestHit(true);
            closest.SetCulling(true);
            SphereQuery sphere;
            CapsuleQuery capsule;
            for (int i = 0; i < benchdata::Queries::kCount; ++i) {
                const Vec3 o = queries.rayStart[i], d = queries.rayDir[i];
                for (const RayQuery* ray : {&closest, &every}) {
                    StabbedFaces faces;
                    digest.Number(ray->Collide(faces, o, d, benchdata::Queries::kRayLength, *model,
                                               nullptr, 0xFFFFFFFF));
                    for (const StabbedFace& f : faces) {
                        digest.Number(f.triangle);
                        digest.Float(f.distance);
                    }
                }
                SphereCache cache;
                const SphereResult s = sphere.Collide(cache, queries.sphereCentre[i],
                                                      queries.sphereRadius[i], *model, nullptr,
                                                      0xFFFFFFFF);
                digest.Number(s.contact);
                for (float v : {s.point.x, s.point.y, s.point.z, s.normal.x, s.normal.y, s.normal.z})
                    digest.Float(v);
                digest.Number(s.triangle);
                for (uint32_t t : cache.touched) digest.Number(t);
                CapsuleCache capsuleCache;
                const Vec3 e{o.x + d.x * 8, o.y + d.y * 8, o.z + d.z * 8};
                digest.Number(capsule.Collide(capsuleCache, o, e, queries.sphereRadius[i], *model));
                for (uint32_t t : capsuleCache.touched) digest.Number(t);
            }
        }
        EXPECT_EQ(digest.Value(), c.digest) << c.triangles << " triangles: " << std::hex
                                            << digest.Value();
    }
}

// A walk begun at the start found for a box answers every ray lying in the box as the walk
// from the root does, to the bit and in the same order of faces; a ray leaving the box walks
// from the root. Boxes: small ones over the terrain (which begin deep in the tree), one across
// the root's split, one that is flat, one about the whole terrain, one beside it; the same far from
// the origin, where the margin is widest in metres.
TEST(CollisionKit, RaysBegunAtTheirBoxsStartAnswerAsFromTheRoot) {
    struct Case {
        const char* name;
        float step;
        float low[3], high[3];  // in steps of the terrain
        bool deep;              // the start lies below the root
        bool ribbons = false;   // long thin triangles across the terrain: node boxes overlap
    };
    const Case cases[] = {
        {"small", 1.0f, {10.2f, -1.0f, 11.5f}, {11.9f, 1.5f, 13.0f}, true},
        {"tiny", 1.0f, {30.01f, -0.2f, 40.01f}, {30.02f, 0.9f, 40.02f}, true},
        {"across the middle", 1.0f, {31.5f, -1.0f, 16.0f}, {32.5f, 1.0f, 17.0f}, false},
        {"flat", 1.0f, {5.0f, 0.5f, 50.0f}, {7.5f, 0.5f, 52.0f}, true},
        {"corner", 1.0f, {-0.5f, -3.0f, -0.5f}, {1.0f, 3.0f, 1.0f}, false},
        {"whole", 1.0f, {-1.0f, -4.0f, -1.0f}, {65.0f, 4.0f, 65.0f}, false},
        {"beside", 1.0f, {70.0f, -1.0f, 10.0f}, {72.0f, 1.0f, 12.0f}, false},
        {"far small", 40.0f, {20.3f, -0.05f, 40.1f}, {20.4f, 0.05f, 40.2f}, true},
        {"far wide", 40.0f, {3.0f, -0.1f, 3.0f}, {60.0f, 0.1f, 60.0f}, false},
        {"small among ribbons", 1.0f, {10.2f, -1.0f, 11.5f}, {11.9f, 1.5f, 13.0f}, false, true},
        {"wider among ribbons", 1.0f, {20.0f, -1.5f, 30.0f}, {24.0f, 1.5f, 33.0f}, false, true},
        {"flat among ribbons", 1.0f, {40.0f, 0.2f, 8.0f}, {43.0f, 0.2f, 10.0f}, false, true},
    };
    int deepStarts = 0;
    for (const Case& c : cases) {
        Terrain terrain(64, c.step, 11);
        if (c.ribbons) {
            std::mt19937 place(3);
            std::uniform_real_distribution<float> across(0.0f, 64.0f), height(-1.5f, 1.5f), turn(0.0f, 6.2832f);
            for (int r = 0; r < 40; ++r) {
                const auto first = uint32_t(terrain.vertices.size() / 3);
                const float x = across(place), z = across(place), y = height(place), a = turn(place);
                const float to[3][3] = {{x, y, z},
                                        {x + 30 * std::cos(a), y + 0.5f, z + 30 * std::sin(a)},
                                        {x + 30 * std::cos(a) + 0.3f, y + 0.2f, z + 30 * std::sin(a) - 0.3f}};
                for (const auto& v : to) terrain.vertices.insert(terrain.vertices.end(), v, v + 3);
                for (uint32_t k : {first, first + 2, first + 1, first, first + 1, first + 2})
                    terrain.triangles.push_back(k);
            }
            terrain.mesh = Mesh{uint32_t(terrain.triangles.size() / 3), uint32_t(terrain.vertices.size() / 3),
                                terrain.triangles.data(), terrain.vertices.data()};
        }
        HybridModel model;
        ASSERT_TRUE(model.Build(terrain.mesh));
        float low[3], high[3];
        for (int k = 0; k < 3; ++k) {
            // Heights are in metres, places in steps.
            const float scale = k == 1 ? 1.0f : c.step;
            low[k] = c.low[k] * scale;
            high[k] = c.high[k] * scale;
        }
        RayStart start;
        model.FindRayStart(low, high, start);
        if (c.deep) {
            EXPECT_GT(start.depth, 3u) << c.name;
            deepStarts += start.depth > 3;
        }
        RayQuery closest, twoSided, every, first;
        closest.SetClosestHit(true);
        closest.SetCulling(true);
        twoSided.SetClosestHit(true);
        first.SetFirstContact(true);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        int hits = 0;
        for (int i = 0; i < 1500; ++i) {
            Vec3 ends[2];
            for (Vec3& e : ends) {
                float* at[3] = {&e.x, &e.y, &e.z};
                for (int k = 0; k < 3; ++k) *at[k] = low[k] + (high[k] - low[k]) * unit(rng);
            }
            // Every eighth ray runs along an axis (zero direction parts), every ninth leaves the box.
            if (i % 8 == 1) ends[1] = {ends[0].x, ends[1].y, ends[0].z};
            if (i % 8 == 3) ends[1] = {ends[1].x, ends[0].y, ends[0].z};
            if (i % 9 == 4) ends[1] = ends[1] + Vec3{3.0f, -2.0f, 1.0f};
            const Vec3 span = ends[1] - ends[0];
            const float length = std::sqrt(Vec3Dot(span, span));
            const Vec3 direction = length > 0 ? span / length : Vec3{0, -1, 0};
            for (const RayQuery* ray : {&closest, &twoSided, &every, &first}) {
                StabbedFaces fromRoot, fromStart;
                const bool a = ray->Collide(fromRoot, ends[0], direction, length, model, nullptr, 0xFFFFFFFF);
                const bool b =
                    ray->Collide(fromStart, ends[0], direction, length, model, nullptr, 0xFFFFFFFF, &start);
                ASSERT_EQ(a, b) << c.name << " ray " << i;
                ASSERT_EQ(fromRoot.size(), fromStart.size()) << c.name << " ray " << i;
                for (size_t f = 0; f < fromRoot.size(); ++f) {
                    EXPECT_EQ(fromRoot[f].triangle, fromStart[f].triangle) << c.name << " ray " << i;
                    EXPECT_EQ(std::bit_cast<uint32_t>(fromRoot[f].distance),
                              std::bit_cast<uint32_t>(fromStart[f].distance))
                        << c.name << " ray " << i;
                }
                hits += a;
            }
        }
        if (std::string(c.name) != "beside") {
            EXPECT_GT(hits, 20) << c.name;
        }
    }
    EXPECT_EQ(deepStarts, 4);
}

TEST(CollisionKit, MaterialRuleAndFaceSides) {
    // One triangle in the plane y = 0, normal up.
    const float v[] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    const uint32_t tri[] = {0, 1, 2};
    Mesh mesh{1, 3, tri, v};
    ASSERT_NEAR(FaceNormal(mesh, 0).y, 1.0f, 1e-6f);
    HybridModel model;
    ASSERT_TRUE(model.Build(mesh));
    Material bullet;
    bullet.flags = 2;
    const void* mats[] = {&bullet};

    SphereQuery sphere;
    sphere.SetMaterialFlagOffset(kFlagOffset);
    SphereCache cache;
    EXPECT_FALSE(sphere.Collide(cache, {0.2f, 0.1f, 0.2f}, 0.5f, model, mats, 1).contact);
    EXPECT_TRUE(sphere.Collide(cache, {0.2f, 0.1f, 0.2f}, 0.5f, model, mats, 2).contact);
    const void* none[] = {nullptr};
    SphereResult res = sphere.Collide(cache, {0.2f, 0.1f, 0.2f}, 0.5f, model, none, 0);
    ASSERT_TRUE(res.contact);  // no material: every mask sees it
    EXPECT_NEAR(res.point.y, 0.0f, 1e-6f);
    // Exactly touching is no contact.
    EXPECT_FALSE(sphere.Collide(cache, {0.2f, 0.5f, 0.2f}, 0.5f, model, none, 0).contact);

    RayQuery ray;
    ray.SetMaterialFlagOffset(kFlagOffset);
    ray.SetClosestHit(true);
    ray.SetCulling(true);
    StabbedFaces faces;
    EXPECT_TRUE(ray.Collide(faces, {0.2f, 1, 0.2f}, {0, -1, 0}, 2, model, nullptr, 0));
    EXPECT_FLOAT_EQ(faces[0].distance, 1.0f);
    EXPECT_FALSE(ray.Collide(faces, {0.2f, 1, 0.2f}, {0, -1, 0}, 0.5f, model, nullptr, 0));
    EXPECT_FALSE(ray.Collide(faces, {0.2f, -1, 0.2f}, {0, 1, 0}, 2, model, nullptr, 0));  // back
    EXPECT_FALSE(ray.Collide(faces, {-1, 0, 0.2f}, {1, 0, 0}, 3, model, nullptr, 0));   // parallel
    EXPECT_FALSE(ray.Collide(faces, {0.2f, 1, 0.2f}, {0, -1, 0}, 2, model, mats, 1));

    CapsuleQuery capsule;
    CapsuleCache cc;
    EXPECT_TRUE(capsule.Collide(cc, {-1, 0.1f, 0.2f}, {2, 0.1f, 0.2f}, 0.2f, model));
    EXPECT_FALSE(capsule.Collide(cc, {-1, 0.3f, 0.2f}, {2, 0.3f, 0.2f}, 0.2f, model));
}

// The stored model block, and the reader refusing damaged ones.
class StoredModel : public ::testing::Test {
protected:
    Terrain terrain{12};  // 288 triangles
    HybridModel model;
    std::vector<uint8_t> bytes;

    void SetUp() override {
        ASSERT_TRUE(model.Build(terrain.mesh));
        model.Save(bytes);
    }
    static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static void Put(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
    size_t LeafCountAt() const { return 8 + 4 * size_t(terrain.mesh.triangleCount); }
    size_t CodeAt() const { return LeafCountAt() + 4 + 4 * size_t(model.GetLeafCount()); }
    size_t NodesAt() const { return CodeAt() + 8; }
};

TEST_F(StoredModel, RoundTripKeepsEveryField) {
    EXPECT_EQ(U32(bytes, 0), kModelMagic);
    EXPECT_EQ(U32(bytes, 4), terrain.mesh.triangleCount);
    EXPECT_EQ(U32(bytes, LeafCountAt()), model.GetLeafCount());
    EXPECT_EQ(U32(bytes, CodeAt()), kCodeNoLeafTree);
    EXPECT_EQ(U32(bytes, CodeAt() + 4), model.GetNodeCount());
    EXPECT_EQ(bytes.size(), NodesAt() + 32 * size_t(model.GetNodeCount()));

    HybridModel back;
    size_t used = 0;
    std::string error;
    ASSERT_TRUE(back.Load(bytes.data(), bytes.size(), used, error)) << error;
    EXPECT_EQ(used, bytes.size());
    ASSERT_TRUE(back.Attach(terrain.mesh, error)) << error;
    std::vector<uint8_t> again;
    back.Save(again);
    EXPECT_EQ(again, bytes);
}

// The walk meets leaves child 0 first from the root; a stored tree may number them otherwise
// or keep a leaf record no node refers to. Both are written back as they were read, and the
// queries answer as the tree numbered in walk order does.
TEST_F(StoredModel, LeavesNumberedOtherwiseAreWrittenBackAsRead) {
    const uint32_t leaves = model.GetLeafCount();
    const size_t records = LeafCountAt() + 4;
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> edit;
    };
    const Case cases[] = {
        {"numbered backwards",
         [&] {
             std::vector<uint8_t> b = bytes;
             for (uint32_t l = 0; l < leaves; ++l)
                 Put(b, records + 4 * size_t(leaves - 1 - l), U32(bytes, records + 4 * size_t(l)));
             for (size_t at = NodesAt(); at < b.size(); at += 32)
                 for (size_t ref : {at + 24, at + 28})
                     if (U32(b, ref) & 1) Put(b, ref, (leaves - 1 - (U32(b, ref) >> 1)) * 2 + 1);
             return b;
         }},
        {"a record no node refers to",
         [&] {
             std::vector<uint8_t> b(bytes.begin(), bytes.begin() + CodeAt());
             Put(b, LeafCountAt(), leaves + 1);
             const uint32_t spare = 3 * 16 + 1;
             b.insert(b.end(), {uint8_t(spare), 0, 0, 0});
             b.insert(b.end(), bytes.begin() + CodeAt(), bytes.end());
             return b;
         }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> b = c.edit();
        HybridModel back;
        size_t used = 0;
        std::string error;
        ASSERT_TRUE(back.Load(b.data(), b.size(), used, error)) << c.name << ": " << error;
        ASSERT_TRUE(back.Attach(terrain.mesh, error)) << c.name << ": " << error;
        std::vector<uint8_t> again;
        back.Save(again);
        EXPECT_EQ(again, b) << c.name;
        // Attached once more, to the same mesh, it still writes the same.
        ASSERT_TRUE(back.Attach(terrain.mesh, error)) << c.name << ": " << error;
        again.clear();
        back.Save(again);
        EXPECT_EQ(again, b) << c.name;

        SphereQuery sphere;
        CapsuleQuery capsule;
        for (int q = 0; q < 40; ++q) {
            const Vec3 centre{0.3f * q, 0.5f, 12 - 0.25f * q};
            SphereCache want, got;
            sphere.Collide(want, centre, 1.5f, model, nullptr, 0xFFFFFFFF);
            sphere.Collide(got, centre, 1.5f, back, nullptr, 0xFFFFFFFF);
            ASSERT_EQ(std::vector<uint32_t>(got.touched.begin(), got.touched.end()),
                      std::vector<uint32_t>(want.touched.begin(), want.touched.end()))
                << c.name << " query " << q;
            CapsuleCache wantCapsule, gotCapsule;
            const Vec3 end{centre.x + 3, centre.y - 1, centre.z + 2};
            capsule.Collide(wantCapsule, centre, end, 0.4f, model);
            capsule.Collide(gotCapsule, centre, end, 0.4f, back);
            ASSERT_EQ(std::vector<uint32_t>(gotCapsule.touched.begin(), gotCapsule.touched.end()),
                      std::vector<uint32_t>(wantCapsule.touched.begin(), wantCapsule.touched.end()))
                << c.name << " query " << q;
        }
    }
}

TEST_F(StoredModel, DamagedBlocksAreRefused) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* why;
    };
    const size_t nodes = NodesAt();
    const Case cases[] = {
        {"truncated nodes", [&](auto& b) { b.resize(b.size() - 5); }, "past the end"},
        {"huge index count", [&](auto& b) { Put(b, 4, 0x7FFFFFFF); }, "past the end"},
        {"leaf beyond the indices", [&](auto& b) { Put(b, LeafCountAt() + 4, 0xFFFFFFF0); }, "leaf record"},
        {"quantised code", [&](auto& b) { Put(b, CodeAt(), kCodeQuantised); }, "unsupported"},
        {"mixed code", [&](auto& b) { Put(b, CodeAt(), kCodeSingleNode | kCodeNoLeafTree); }, "unsupported"},
        {"child pointing back", [&](auto& b) { Put(b, nodes + 32 + 24, 0); }, "outside"},
        {"child misaligned", [&](auto& b) { Put(b, nodes + 24, 40); }, "misaligned"},
        {"missing leaf", [&](auto& b) { Put(b, nodes + 24, 0xFFFFFFFF); }, "missing leaf"},
        {"leaf twice", [&](auto& b) {
             // Point the root's first child at the leaf its second child already reaches,
             // or the other way round, whichever is a leaf.
             const uint32_t pos = U32(b, nodes + 24), neg = U32(b, nodes + 28);
             if (neg & 1) Put(b, nodes + 24, neg);
             else if (pos & 1) Put(b, nodes + 28, pos);
             else {
                 // Both children are nodes: make node 1 refer twice to its own leaf or node.
                 Put(b, nodes + 32 + 28, U32(b, nodes + 32 + 24));
             }
         }, "twice"},
        {"no nodes", [&](auto& b) { Put(b, CodeAt() + 4, 0); }, "without nodes"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = bytes;
        c.damage(b);
        HybridModel back;
        size_t used = 0;
        std::string error;
        EXPECT_FALSE(back.Load(b.data(), b.size(), used, error)) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(back.HasMesh());
    }

    // Triangle indices are checked once the mesh is known.
    std::vector<uint8_t> b = bytes;
    Put(b, 8, terrain.mesh.triangleCount + 3);
    HybridModel back;
    size_t used = 0;
    std::string error;
    ASSERT_TRUE(back.Load(b.data(), b.size(), used, error)) << error;
    EXPECT_FALSE(back.Attach(terrain.mesh, error));
    EXPECT_NE(error.find("outside the mesh"), std::string::npos) << error;

    // And a mesh whose vertex indices run past its vertices is refused too.
    std::vector<uint32_t> tris = terrain.triangles;
    tris[5] = terrain.mesh.vertexCount;
    Mesh bad = terrain.mesh;
    bad.triangles = tris.data();
    HybridModel again;
    ASSERT_TRUE(again.Load(bytes.data(), bytes.size(), used, error));
    EXPECT_FALSE(again.Attach(bad, error));
    EXPECT_NE(error.find("refers to vertex"), std::string::npos) << error;
}

// A stored tree may be as deep as it likes: a chain of 200 nodes, each with one leaf of one
// triangle, walks deeper than any built tree and still finds every triangle.
TEST(CollisionKit, DeepStoredTreeIsWalkedInFull) {
    constexpr uint32_t kNodes = 200, kTriangles = kNodes + 1;
    std::vector<float> vertices;
    std::vector<uint32_t> triangles;
    for (uint32_t i = 0; i < kTriangles; ++i) {  // a row of small upward triangles along x
        const float x = float(i);
        vertices.insert(vertices.end(), {x, 0, 0, x, 0, 0.5f, x + 0.5f, 0, 0});
        triangles.insert(triangles.end(), {i * 3, i * 3 + 1, i * 3 + 2});
    }
    const Mesh mesh{kTriangles, kTriangles * 3, triangles.data(), vertices.data()};
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
    };
    auto f32 = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    u32(kModelMagic);
    u32(kTriangles);
    for (uint32_t i = 0; i < kTriangles; ++i) u32(i);
    u32(kTriangles);  // one leaf per triangle
    for (uint32_t i = 0; i < kTriangles; ++i) u32(i * 16 + 0);
    u32(kCodeNoLeafTree);
    u32(kNodes);
    for (uint32_t i = 0; i < kNodes; ++i) {
        // Node i holds triangles i .. 200: x from i to 200.5.
        const float lo = float(i), hi = float(kTriangles) - 0.5f;
        f32((lo + hi) / 2), f32(0), f32(0.25f);
        f32((hi - lo) / 2 + 0.01f), f32(0.01f), f32(0.26f);
        // The next node first, so that a walk goes down the chain while the leaves wait.
        u32(i + 1 < kNodes ? (i + 1) * 32 : kNodes * 2 + 1);  // the next node, or the last leaf
        u32(i * 2 + 1);                                       // leaf i
    }
    HybridModel model;
    size_t used = 0;
    std::string error;
    ASSERT_TRUE(model.Load(b.data(), b.size(), used, error)) << error;
    ASSERT_TRUE(model.Attach(mesh, error)) << error;
    // A capsule along the whole row touches every triangle.
    CapsuleQuery capsule;
    CapsuleCache cache;
    ASSERT_TRUE(capsule.Collide(cache, {-1, 0.1f, 0.2f}, {kTriangles + 1.0f, 0.1f, 0.2f}, 0.2f, model));
    EXPECT_EQ(cache.touched.size(), kTriangles);
    // A ray down onto the last triangle finds it at the bottom of the chain.
    RayQuery ray;
    ray.SetClosestHit(true);
    StabbedFaces faces;
    ASSERT_TRUE(ray.Collide(faces, {200.1f, 1, 0.1f}, {0, -1, 0}, 5, model, nullptr, 0));
    EXPECT_EQ(faces.front().triangle, 200u);
}
