// The collision kit against generated terrain meshes of about 10 thousand, 100 thousand and
// 1 million triangles, beside the Bullet physics library's triangle-mesh tree (its quantised
// tree and its own ray walk with back faces filtered; its sphere test walks the tree by the
// sphere's box and tests each triangle with the kit's closest-point routine, so that only the
// trees differ).
//
// Ratios shown, each timed in interleaved pairs (a batch of the 4,096 queries through the kit,
// then the same batch through Bullet, the order turning every iteration), with the hit totals
// of both compared:
// - BM_RaysSideBySide "ratio": the kit's ray throughput over Bullet's. Goal: at least 1.0 at
//   every size.
// - BM_SpheresSideBySide "ratio": the same for sphere queries. Goal: at least 1.0.
// - BM_Build "bytes_ratio": the bytes the kit's model holds in use (its walk tree, leaf order
//   and the leaves' vertex indices) over the bytes of Bullet's tree nodes. Goal: at most 1.0.
//   "build_ratio" gives the build times side by side (Bullet's over the kit's).
// Without Bullet every side-by-side benchmark says that it compared nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchmarkData.h"
#include "platform/collision/CollisionKit.h"

#ifdef ENGINE_HAVE_BULLET
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#endif

namespace {

using benchdata::Queries;
using benchdata::Terrain;

[[maybe_unused]] constexpr const char* kNoPeer =
    "compared nothing: the Bullet physics library is not installed (scripts/bench.sh installs "
    "it)";

struct Scene {
    Terrain terrain;
    Queries queries;
    ckit::HybridModel model;
    explicit Scene(uint32_t n) : terrain(n), queries(n) { model.Build(terrain.mesh); }
};

[[maybe_unused]] Scene& SceneFor(int64_t triangles) {
    static std::map<int64_t, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[triangles];
    if (!s) s = std::make_unique<Scene>(benchdata::GridFor(triangles));
    return *s;
}

// The kit's batches: hits of the 4,096 queries.
[[maybe_unused]] size_t KitRays(const Scene& s) {
    ckit::RayQuery ray;
    ray.SetClosestHit(true);
    ray.SetCulling(true);
    size_t hits = 0;
    for (int k = 0; k < Queries::kCount; ++k) {
        ckit::StabbedFaces faces;
        hits += ray.Collide(faces, s.queries.rayStart[k], s.queries.rayDir[k], Queries::kRayLength,
                            s.model, nullptr, 0xFFFFFFFF);
    }
    return hits;
}

[[maybe_unused]] size_t KitSpheres(const Scene& s) {
    ckit::SphereQuery sphere;
    size_t hits = 0;
    for (int k = 0; k < Queries::kCount; ++k) {
        ckit::SphereCache cache;
        hits += sphere.Collide(cache, s.queries.sphereCentre[k], s.queries.sphereRadius[k], s.model,
                               nullptr, 0xFFFFFFFF)
                    .contact;
    }
    return hits;
}

#ifdef ENGINE_HAVE_BULLET

struct BulletMesh {
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;

    explicit BulletMesh(const Terrain& t) {
        array = std::make_unique<btTriangleIndexVertexArray>(
            int(t.mesh.triangleCount),
            reinterpret_cast<int*>(const_cast<uint32_t*>(t.triangles.data())),
            3 * int(sizeof(uint32_t)), int(t.mesh.vertexCount),
            const_cast<float*>(t.vertices.data()), 3 * int(sizeof(float)));
        shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
    }
    // The tree's nodes and subtree headers, as held in memory.
    size_t TreeBytes() const {
        btOptimizedBvh* bvh = shape->getOptimizedBvh();
        return size_t(bvh->getQuantizedNodeArray().size()) * sizeof(btQuantizedBvhNode) +
               size_t(bvh->getSubtreeInfoArray().size()) * sizeof(btBvhSubtreeInfo);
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

size_t BulletRays(const Scene& s, BulletMesh& m) {
    size_t hits = 0;
    for (int k = 0; k < Queries::kCount; ++k) {
        const Vec3 o = s.queries.rayStart[k], d = s.queries.rayDir[k];
        const btVector3 from(o.x, o.y, o.z);
        const btVector3 to(o.x + d.x * Queries::kRayLength, o.y + d.y * Queries::kRayLength,
                           o.z + d.z * Queries::kRayLength);
        ClosestRay callback(from, to);
        m.shape->performRaycast(&callback, from, to);
        hits += callback.hit;
    }
    return hits;
}

size_t BulletSpheres(const Scene& s, BulletMesh& m) {
    size_t hits = 0;
    for (int k = 0; k < Queries::kCount; ++k) {
        const Vec3 c = s.queries.sphereCentre[k];
        const float r = s.queries.sphereRadius[k];
        DeepestTriangle callback;
        callback.centre = c;
        callback.radiusSq = r * r;
        m.shape->processAllTriangles(&callback, btVector3(c.x - r, c.y - r, c.z - r),
                                     btVector3(c.x + r, c.y + r, c.z + r));
        hits += callback.contact;
    }
    return hits;
}

#endif

// Times the kit's batch and the peer's batch in turns and reports each one's queries per
// second, their ratio (kit over peer) and both hit totals, which must be equal.
template <class Kit, class Peer>
void SideBySide(benchmark::State& state, Kit kit, Peer peer) {
    auto timed = [](auto batch, size_t& hits) {
        const double start = benchdata::ThreadSeconds();
        hits += batch();
        return benchdata::ThreadSeconds() - start;
    };
    double kitSeconds = 0, peerSeconds = 0;
    size_t kitHits = 0, peerHits = 0;
    bool kitFirst = true;
    for (auto _ : state) {
        if (kitFirst) {
            kitSeconds += timed(kit, kitHits);
            peerSeconds += timed(peer, peerHits);
        } else {
            peerSeconds += timed(peer, peerHits);
            kitSeconds += timed(kit, kitHits);
        }
        kitFirst = !kitFirst;
    }
    const double queries = double(state.iterations()) * Queries::kCount;
    state.counters["kit_per_s"] = queries / kitSeconds;
    state.counters["bullet_per_s"] = queries / peerSeconds;
    state.counters["ratio"] = peerSeconds / kitSeconds;
    state.counters["kit_hits"] = double(kitHits);
    state.counters["bullet_hits"] = double(peerHits);
    if (kitHits != peerHits) state.SkipWithError("the kit and Bullet found different hit totals");
}

void BM_RaysSideBySide(benchmark::State& state) {
#ifdef ENGINE_HAVE_BULLET
    const Scene& s = SceneFor(state.range(0));
    BulletMesh& m = BulletFor(state.range(0));
    SideBySide(state, [&] { return KitRays(s); }, [&] { return BulletRays(s, m); });
#else
    state.SkipWithError(kNoPeer);
#endif
}

void BM_SpheresSideBySide(benchmark::State& state) {
#ifdef ENGINE_HAVE_BULLET
    const Scene& s = SceneFor(state.range(0));
    BulletMesh& m = BulletFor(state.range(0));
    SideBySide(state, [&] { return KitSpheres(s); }, [&] { return BulletSpheres(s, m); });
#else
    state.SkipWithError(kNoPeer);
#endif
}

// Builds both trees in turns; the bytes each holds in use.
void BM_Build(benchmark::State& state) {
    const Terrain terrain(benchdata::GridFor(state.range(0)));
    double kitSeconds = 0;
    size_t kitBytes = 0;
#ifdef ENGINE_HAVE_BULLET
    double peerSeconds = 0;
    size_t peerBytes = 0;
#endif
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        {
            ckit::HybridModel model;
            model.Build(terrain.mesh);
            kitBytes = model.GetUsedBytes();
        }
        kitSeconds += benchdata::ThreadSeconds() - start;
#ifdef ENGINE_HAVE_BULLET
        start = benchdata::ThreadSeconds();
        {
            BulletMesh mesh(terrain);
            peerBytes = mesh.TreeBytes();
        }
        peerSeconds += benchdata::ThreadSeconds() - start;
#endif
    }
    const double n = double(state.iterations());
    state.counters["triangles"] = terrain.mesh.triangleCount;
    state.counters["kit_ms"] = 1000 * kitSeconds / n;
    state.counters["kit_bytes"] = double(kitBytes);
#ifdef ENGINE_HAVE_BULLET
    state.counters["bullet_ms"] = 1000 * peerSeconds / n;
    state.counters["bullet_bytes"] = double(peerBytes);
    state.counters["build_ratio"] = peerSeconds / kitSeconds;
    state.counters["bytes_ratio"] = double(kitBytes) / double(peerBytes);
#else
    state.SkipWithError(kNoPeer);
#endif
}

// Said once before the table, so that a run without the peer cannot pass for a comparison.
[[maybe_unused]] const bool kPeerNote = [] {
#ifndef ENGINE_HAVE_BULLET
    std::fprintf(stderr, "bench_collision_kit: %s\n", kNoPeer);
#endif
    return true;
}();

// Sizes: 10 thousand, 100 thousand and 1 million triangles.
#define ENGINE_MESH_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)

BENCHMARK(BM_Build) ENGINE_MESH_SIZES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RaysSideBySide) ENGINE_MESH_SIZES->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SpheresSideBySide) ENGINE_MESH_SIZES->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
