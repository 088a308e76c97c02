// The collision kit against generated terrain meshes of about 10 thousand, 100 thousand and
// 1 million triangles: tree build time, ray and sphere queries per second, and the memory the
// tree takes. Where the Bullet physics library is installed the same meshes and the same
// queries run through its triangle-mesh tree too (its quantised tree, its own ray walk with
// back faces filtered; the sphere test walks its tree by the sphere's box and tests each
// triangle with the kit's closest-point routine, so that only the trees differ).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/collision/CollisionKit.h"

#ifdef ENGINE_HAVE_BULLET
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#endif

namespace {

// A height-field terrain of n x n unit quads, two triangles each, front faces up.
struct Terrain {
    std::vector<float> vertices;
    std::vector<uint32_t> triangles;
    ckit::Mesh mesh;
    uint32_t n;

    explicit Terrain(uint32_t size) : n(size) {
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> bump(-0.3f, 0.3f);
        vertices.reserve(size_t(n + 1) * (n + 1) * 3);
        for (uint32_t z = 0; z <= n; ++z)
            for (uint32_t x = 0; x <= n; ++x) {
                vertices.push_back(float(x));
                vertices.push_back(4 * std::sin(x * 0.05f) * std::cos(z * 0.07f) + bump(rng));
                vertices.push_back(float(z));
            }
        triangles.reserve(size_t(n) * n * 6);
        for (uint32_t z = 0; z < n; ++z)
            for (uint32_t x = 0; x < n; ++x) {
                const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh = {uint32_t(triangles.size() / 3), uint32_t(vertices.size() / 3), triangles.data(),
                vertices.data()};
    }
};

// Grid sizes for about 10k, 100k and 1M triangles.
uint32_t GridFor(int64_t triangles) {
    return uint32_t(std::lround(std::sqrt(double(triangles) / 2)));
}

struct Queries {
    std::vector<Vec3> rayStart, rayDir, sphereCentre;
    std::vector<float> sphereRadius;
    static constexpr float kRayLength = 60;

    explicit Queries(uint32_t n) {
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> xz(0, float(n)), h(2, 12), slant(-0.6f, 0.6f),
            r(0.3f, 2.0f), dy(-4.5f, 4.5f);
        for (int i = 0; i < 4096; ++i) {
            rayStart.push_back({xz(rng), h(rng), xz(rng)});
            Vec3 d{slant(rng), -1, slant(rng)};
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            rayDir.push_back({d.x / len, d.y / len, d.z / len});
            sphereCentre.push_back({xz(rng), dy(rng), xz(rng)});
            sphereRadius.push_back(r(rng));
        }
    }
};

struct Scene {
    Terrain terrain;
    Queries queries;
    ckit::HybridModel model;
    explicit Scene(uint32_t n) : terrain(n), queries(n) { model.Build(terrain.mesh); }
};

Scene& SceneFor(int64_t triangles) {
    static std::map<int64_t, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[triangles];
    if (!s) s = std::make_unique<Scene>(GridFor(triangles));
    return *s;
}

void BM_KitBuild(benchmark::State& state) {
    Terrain terrain(GridFor(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        ckit::HybridModel model;
        model.Build(terrain.mesh);
        bytes = model.GetUsedBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["triangles"] = terrain.mesh.triangleCount;
    state.counters["tree_bytes"] = double(bytes);
}

void BM_KitRay(benchmark::State& state) {
    Scene& s = SceneFor(state.range(0));
    ckit::RayQuery ray;
    ray.SetClosestHit(true);
    ray.SetCulling(true);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        ckit::StabbedFaces faces;
        const size_t k = i++ & 4095;
        hits += ray.Collide(faces, s.queries.rayStart[k], s.queries.rayDir[k], Queries::kRayLength,
                            s.model, nullptr, 0xFFFFFFFF);
    }
    state.SetItemsProcessed(int64_t(i));
    state.counters["hit_ratio"] = double(hits) / double(i ? i : 1);
}

void BM_KitSphere(benchmark::State& state) {
    Scene& s = SceneFor(state.range(0));
    ckit::SphereQuery sphere;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        ckit::SphereCache cache;
        const size_t k = i++ & 4095;
        hits += sphere.Collide(cache, s.queries.sphereCentre[k], s.queries.sphereRadius[k], s.model,
                               nullptr, 0xFFFFFFFF)
                    .contact;
    }
    state.SetItemsProcessed(int64_t(i));
    state.counters["hit_ratio"] = double(hits) / double(i ? i : 1);
}

#ifdef ENGINE_HAVE_BULLET

struct BulletMesh {
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;

    explicit BulletMesh(const Terrain& t) {
        array = std::make_unique<btTriangleIndexVertexArray>(
            int(t.mesh.triangleCount), reinterpret_cast<int*>(const_cast<uint32_t*>(t.triangles.data())),
            3 * int(sizeof(uint32_t)), int(t.mesh.vertexCount), const_cast<float*>(t.vertices.data()),
            3 * int(sizeof(float)));
        shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
    }
    size_t TreeBytes() const {
        return shape->getOptimizedBvh()->calculateSerializeBufferSize();
    }
};

BulletMesh& BulletFor(int64_t triangles) {
    static std::map<int64_t, std::unique_ptr<BulletMesh>> meshes;
    auto& m = meshes[triangles];
    if (!m) m = std::make_unique<BulletMesh>(SceneFor(triangles).terrain);
    return *m;
}

struct ClosestRay : btTriangleRaycastCallback {
    bool hit = false;
    ClosestRay(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {
        m_flags = kF_FilterBackfaces;
    }
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
        hit = true;
        return fraction;  // keeps the nearest
    }
};

struct DeepestTriangle : btTriangleCallback {
    Vec3 centre;
    float radiusSq;
    bool contact = false;
    float best = 0;
    void processTriangle(btVector3* t, int, int) override {
        const Vec3 a{t[0].x(), t[0].y(), t[0].z()}, b{t[1].x(), t[1].y(), t[1].z()},
            c{t[2].x(), t[2].y(), t[2].z()};
        const Vec3 p = ckit::ClosestPointOnTriangle(centre, a, b, c);
        const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < radiusSq && (!contact || d < best)) {
            contact = true;
            best = d;
        }
    }
};

void BM_BulletBuild(benchmark::State& state) {
    Terrain terrain(GridFor(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        BulletMesh mesh(terrain);
        bytes = mesh.TreeBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["triangles"] = terrain.mesh.triangleCount;
    state.counters["tree_bytes"] = double(bytes);
}

void BM_BulletRay(benchmark::State& state) {
    Scene& s = SceneFor(state.range(0));
    BulletMesh& m = BulletFor(state.range(0));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const size_t k = i++ & 4095;
        const Vec3 o = s.queries.rayStart[k], d = s.queries.rayDir[k];
        const btVector3 from(o.x, o.y, o.z);
        const btVector3 to(o.x + d.x * Queries::kRayLength, o.y + d.y * Queries::kRayLength,
                           o.z + d.z * Queries::kRayLength);
        ClosestRay callback(from, to);
        m.shape->performRaycast(&callback, from, to);
        hits += callback.hit;
    }
    state.SetItemsProcessed(int64_t(i));
    state.counters["hit_ratio"] = double(hits) / double(i ? i : 1);
}

void BM_BulletSphere(benchmark::State& state) {
    Scene& s = SceneFor(state.range(0));
    BulletMesh& m = BulletFor(state.range(0));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const size_t k = i++ & 4095;
        const Vec3 c = s.queries.sphereCentre[k];
        const float r = s.queries.sphereRadius[k];
        DeepestTriangle callback;
        callback.centre = c;
        callback.radiusSq = r * r;
        m.shape->processAllTriangles(&callback, btVector3(c.x - r, c.y - r, c.z - r),
                                     btVector3(c.x + r, c.y + r, c.z + r));
        hits += callback.contact;
    }
    state.SetItemsProcessed(int64_t(i));
    state.counters["hit_ratio"] = double(hits) / double(i ? i : 1);
}

#endif

// Sizes: 10 thousand, 100 thousand and 1 million triangles.
#define ENGINE_MESH_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)

BENCHMARK(BM_KitBuild) ENGINE_MESH_SIZES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KitRay) ENGINE_MESH_SIZES;
BENCHMARK(BM_KitSphere) ENGINE_MESH_SIZES;
#ifdef ENGINE_HAVE_BULLET
BENCHMARK(BM_BulletBuild) ENGINE_MESH_SIZES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BulletRay) ENGINE_MESH_SIZES;
BENCHMARK(BM_BulletSphere) ENGINE_MESH_SIZES;
#endif

}  // namespace
