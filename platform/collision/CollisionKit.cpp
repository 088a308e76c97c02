#include "platform/collision/CollisionKit.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CKIT_WIDE_STEPS 1
#include <immintrin.h>
#else
#define CKIT_WIDE_STEPS 0
#endif

#include "platform/math/LittleEndian.h"
#include "platform/math/Math.h"

namespace ckit {

namespace {

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 24));
}
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

// A bounded cursor over the stored bytes.
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool Has(size_t bytes) const { return size - pos >= bytes; }
    uint32_t U32() {
        const uint8_t* p = data + pos;
        pos += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    float F32() {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // count little-endian words into out, which count * 4 bytes must remain for.
    void Words(void* out, size_t count) {
        plat::CopyLittleEndianWords(out, data + pos, count);
        pos += count * 4;
    }
};

#if defined(__SSE2__)
// x, y, z of a point as three lanes, the fourth 0, without reading past the third float.
inline __m128 Load3(const float* p) {
    const __m128 xy = _mm_castsi128_ps(_mm_loadu_si64(p));
    return _mm_movelh_ps(xy, _mm_load_ss(p + 2));
}
#endif

// A box the triangles of a walk's leaves are first tested against: a triangle whose own box lies
// wholly at or above the box's top, or at or below its bottom, on some axis cannot meet what the
// box bounds. The triangle's box is std::min and std::max over its corners in turn (a later value
// replaces only when it compares below, or above).
class TriangleCull {
public:
    TriangleCull(const float low[3], const float high[3]) {
#if defined(__SSE2__)
        m_Low = _mm_setr_ps(low[0], low[1], low[2], 0);
        m_High = _mm_setr_ps(high[0], high[1], high[2], 0);
#else
        for (int k = 0; k < 3; ++k) m_Low[k] = low[k], m_High[k] = high[k];
#endif
    }
    bool Beyond(const float* pa, const float* pb, const float* pc) const {
#if defined(__SSE2__)
        const __m128 a = Load3(pa), b = Load3(pb), c = Load3(pc);
        const __m128 lo = _mm_min_ps(c, _mm_min_ps(b, a));
        const __m128 hi = _mm_max_ps(c, _mm_max_ps(b, a));
        return (_mm_movemask_ps(_mm_or_ps(_mm_cmpge_ps(lo, m_High), _mm_cmple_ps(hi, m_Low))) & 7) != 0;
#else
        for (int k = 0; k < 3; ++k)
            if (std::min({pa[k], pb[k], pc[k]}) >= m_High[k] || std::max({pa[k], pb[k], pc[k]}) <= m_Low[k])
                return true;
        return false;
#endif
    }

private:
#if defined(__SSE2__)
    __m128 m_Low, m_High;
#else
    float m_Low[3], m_High[3];
#endif
};

// Squared distance from a point to a box given as six floats, centre then half extents: the
// sum over x, y and z in turn of the squared distance beyond each slab.
inline float BoxDistanceSq(const float* box, const Vec3& p) {
#if defined(__SSE2__)
    const __m128 centre = _mm_loadu_ps(box);  // x, y, z and the first half extent
    const __m128 extentsFromZ = _mm_loadu_ps(box + 2);
    const __m128 extents = _mm_shuffle_ps(extentsFromZ, extentsFromZ, _MM_SHUFFLE(0, 3, 2, 1));
    const __m128 point = _mm_setr_ps(p.x, p.y, p.z, 0);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    // Beyond a slab by v > 0 adds v * v; a v that is not above 0 (or not a number) adds
    // nothing, and adding 0 leaves the sum as it is.
    __m128 v = _mm_sub_ps(_mm_and_ps(_mm_sub_ps(point, centre), absMask), extents);
    v = _mm_max_ps(v, _mm_setzero_ps());
    v = _mm_mul_ps(v, v);
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(v, y), z));
#else
    float d = 0;
    const float pc[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        float v = std::fabs(pc[k] - box[k]) - box[k + 3];
        if (v > 0) d += v * v;
    }
    return d;
#endif
}

// Ray against a box (six floats: centre, then half extents) grown by pad: slab test over
// [0, tMax]; entry gets where the ray enters the box. inv holds 1 / direction with zero
// components replaced by a huge finite value, so that no slab gives 0 x infinity.
struct RaySlabs {
    Vec3 origin, inverse;
    float pad;
#if defined(__SSE2__)
    __m128 o, inv, grow;
    RaySlabs(const Vec3& from, const Vec3& inverseDirection, float padding)
        : origin(from), inverse(inverseDirection), pad(padding),
          o(_mm_setr_ps(from.x, from.y, from.z, 0)),
          inv(_mm_setr_ps(inverseDirection.x, inverseDirection.y, inverseDirection.z, 0)),
          grow(_mm_set1_ps(padding)) {}
#else
    RaySlabs(const Vec3& from, const Vec3& inverseDirection, float padding)
        : origin(from), inverse(inverseDirection), pad(padding) {}
#endif

    bool Hits(const float* box, float tMax, float& entry) const {
#if defined(__SSE2__)
        // The scalar steps below, three axes at once: the same operations in the same order,
        // then the entry and exit taken over x, y and z in turn.
        const __m128 centre = _mm_loadu_ps(box);
        const __m128 extentsFromZ = _mm_loadu_ps(box + 2);
        const __m128 extents = _mm_shuffle_ps(extentsFromZ, extentsFromZ, _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(_mm_sub_ps(centre, extents), grow), o), inv);
        const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(_mm_add_ps(centre, extents), grow), o), inv);
        const __m128 near = _mm_min_ps(b, a);  // a > b ? b : a
        const __m128 far = _mm_max_ps(a, b);   // a > b ? a : b
        __m128 t0 = _mm_max_ss(near, _mm_setzero_ps());
        __m128 t1 = _mm_min_ss(far, _mm_set_ss(tMax));
        t0 = _mm_max_ss(_mm_shuffle_ps(near, near, _MM_SHUFFLE(1, 1, 1, 1)), t0);
        t1 = _mm_min_ss(_mm_shuffle_ps(far, far, _MM_SHUFFLE(1, 1, 1, 1)), t1);
        t0 = _mm_max_ss(_mm_shuffle_ps(near, near, _MM_SHUFFLE(2, 2, 2, 2)), t0);
        t1 = _mm_min_ss(_mm_shuffle_ps(far, far, _MM_SHUFFLE(2, 2, 2, 2)), t1);
        entry = _mm_cvtss_f32(t0);
        return entry <= _mm_cvtss_f32(t1);
#else
        float t0 = 0, t1 = tMax;
        const float oc[3] = {origin.x, origin.y, origin.z};
        const float ic[3] = {inverse.x, inverse.y, inverse.z};
        for (int k = 0; k < 3; ++k) {
            float a = (box[k] - box[k + 3] - pad - oc[k]) * ic[k];
            float b = (box[k] + box[k + 3] + pad - oc[k]) * ic[k];
            if (a > b) std::swap(a, b);
            t0 = a > t0 ? a : t0;
            t1 = b < t1 ? b : t1;
        }
        entry = t0;
        return t0 <= t1;
#endif
    }
};

inline float SafeInverse(float d) {
    return d != 0 ? 1.0f / d : std::copysign(1e30f, d);
}

// Closest points of segments p1q1 and p2q2; returns the squared distance.
float SegmentSegmentDistanceSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Vec3Dot(d1, d1), e = Vec3Dot(d2, d2), f = Vec3Dot(d2, r);
    float s, t;
    const float eps = 1e-12f;
    if (a <= eps && e <= eps) {
        return Vec3Dot(r, r);
    }
    if (a <= eps) {
        s = 0;
        t = Clamp01(f / e);
    } else {
        const float c = Vec3Dot(d1, r);
        if (e <= eps) {
            t = 0;
            s = Clamp01(-c / a);
        } else {
            const float b = Vec3Dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > 0 ? Clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    const Vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    const Vec3 d = c1 - c2;
    return Vec3Dot(d, d);
}

// Whether segment pq crosses triangle abc (either side).
bool SegmentCrossesTriangle(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b,
                            const Vec3& c) {
    const Vec3 dir = q - p;
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 h = Vec3Cross(dir, e2);
    const float det = Vec3Dot(e1, h);
    if (std::fabs(det) < 1e-20f) return false;
    const float inv = 1.0f / det;
    const Vec3 s = p - a;
    const float u = Vec3Dot(s, h) * inv;
    if (u < 0 || u > 1) return false;
    const Vec3 qv = Vec3Cross(s, e1);
    const float v = Vec3Dot(dir, qv) * inv;
    if (v < 0 || u + v > 1) return false;
    const float t = Vec3Dot(e2, qv) * inv;
    return t >= 0 && t <= 1;
}


// A leaf's triangles all lie beyond a box when, on some axis, the leaf's lowest grid step is at
// or above the box's top (`above`, the first step at or above it) or its highest step at or
// below the box's bottom (`below`, the last step at or below it).
bool LeafBeyondBox(const uint16_t* steps, const int32_t above[3], const int32_t below[3]) {
    for (int k = 0; k < 3; ++k)
        if (int32_t(steps[k]) >= above[k] || int32_t(steps[k + 3]) <= below[k]) return true;
    return false;
}

}  // namespace

bool Init() {
    return true;
}

bool Mesh::CheckIndices(std::string& error) const {
    if (triangleCount && !triangles) {
        error = "triangle array missing";
        return false;
    }
    if (vertexCount && !vertices) {
        error = "vertex array missing";
        return false;
    }
    // Whether any index is out first, a pass without branches; only then where it is.
    const size_t indices = size_t(triangleCount) * 3;
    uint32_t outside = 0;
    for (size_t i = 0; i < indices; ++i) outside |= uint32_t(triangles[i] >= vertexCount);
    if (!outside) return true;
    for (size_t i = 0; i < indices; ++i) {
        if (triangles[i] >= vertexCount) {
            error = "triangle " + std::to_string(i / 3) + " refers to vertex " +
                    std::to_string(triangles[i]) + " of " + std::to_string(vertexCount);
            return false;
        }
    }
    return true;
}

Vec3 FaceNormal(const Mesh& mesh, uint32_t triangle) {
    const uint32_t* t = mesh.triangles + triangle * 3;
    const Vec3 a = mesh.Vertex(t[0]), b = mesh.Vertex(t[1]), c = mesh.Vertex(t[2]);
    const Vec3 n = Vec3Cross(b - a, c - a);
    const float len = std::sqrt(Vec3Dot(n, n));
    return len > 0 ? n / len : Vec3{};
}

// --- building --------------------------------------------------------------------------------

void HybridModel::Clear() {
    m_Mesh = {};
    m_Code = kCodeSingleNode;
    m_NodeCount = 0;
    m_LeafCount = 0;
    m_Order.clear();
    m_Corners.clear();
    std::fill(m_RootBox, m_RootBox + 6, 0.0f);
    m_RootRef = 0;
    m_Walk.clear();
    m_Pending = {};
    m_StoredLeaves.clear();
    m_LeafNumbers.clear();
    m_All.clear();
}

bool HybridModel::Build(const Mesh& mesh, const BuildOptions& options) {
    Clear();
    if (!mesh.triangleCount || !mesh.triangles || !mesh.vertices) return false;
    if (options.quantised || !options.noLeafTree) return false;
    // A leaf record keeps its first entry in the upper 28 bits.
    if (mesh.triangleCount > (1u << 28)) return false;
    m_Mesh = mesh;
    m_LeafSize = std::clamp(options.leafSize, 1u, kMaxLeafTriangles);
    const uint32_t n = mesh.triangleCount;
    if (n <= kMaxLeafTriangles) {
        m_Code = kCodeSingleNode;
        m_All.resize(n);
        for (uint32_t i = 0; i < n; ++i) m_All[i] = i;
        m_LeafCount = 1;  // one leaf, not stored as a record
        return true;
    }
    m_Code = kCodeNoLeafTree;
    std::vector<float> centroids(size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t* t = mesh.triangles + i * 3;
        const Vec3 a = mesh.Vertex(t[0]), b = mesh.Vertex(t[1]), c = mesh.Vertex(t[2]);
        const float sums[3] = {a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
        // A vertex that is not a finite number must not upset the sort of the split.
        for (int k = 0; k < 3; ++k) centroids[i * 3 + k] = std::isfinite(sums[k]) ? sums[k] / 3 : 0;
    }
    m_Order.resize(n);
    for (uint32_t i = 0; i < n; ++i) m_Order[i] = i;
    StoredTree tree;
    tree.nodes.reserve(n / 2 + 1);
    tree.leaves.reserve(n / 2 + 1);
    BuildRange(0, n, centroids, tree);
    GatherCorners();
    if (!MakeWalkTree(tree)) {
        Clear();
        return false;
    }
    return true;
}

void HybridModel::GatherCorners() {
    m_Corners.resize(m_Order.size() * 3);
    m_Corners.shrink_to_fit();
    for (size_t i = 0; i < m_Order.size(); ++i) {
        const uint32_t* from = m_Mesh.triangles + size_t(m_Order[i]) * 3;
        uint32_t* to = m_Corners.data() + i * 3;
        to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
}

namespace {

constexpr uint32_t kGridTop = 0xFFFF;

void PutWord(float* at, uint32_t v) {
    std::memcpy(at, &v, 4);
}
uint32_t GetWord(const float* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
// Six grid steps as the walk reads them, an array of 16-bit values over three words. Written
// a word at a time: six 16-bit stores read back as words stall the next loads.
void PutSteps(float* at, const uint32_t* q) {
    if constexpr (std::endian::native == std::endian::little) {
        for (int w = 0; w < 3; ++w) PutWord(at + w, q[2 * w] | q[2 * w + 1] << 16);
    } else {
        uint16_t steps[6];
        for (int i = 0; i < 6; ++i) steps[i] = uint16_t(q[i]);
        std::memcpy(at, steps, sizeof steps);
    }
}

// The bounds of the vertices named by corners[begin, end) into box: the lowest corner in its
// first three floats, the highest in its fifth to seventh (the fourth and eighth are not
// bounds). False when a coordinate is not a finite number; a caller that knows every vertex
// finite asks for no check. Every level load makes the walk again: the bounds stay in registers
// while the corners are read, three coordinates at once (a vertex before the last one read with
// the next one's x, in a lane that is never a bound).
template <bool kCheckFinite>
bool LeafBounds(const float* vertices, uint32_t vertexCount, const uint32_t* corners, size_t begin, size_t end,
                float* box) {
    constexpr float kHuge = std::numeric_limits<float>::infinity();
#if defined(__SSE2__)
    __m128 low = _mm_set1_ps(kHuge), high = _mm_set1_ps(-kHuge);
    __m128 finite = _mm_castsi128_ps(_mm_set1_epi32(-1));
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
    auto load = [&](size_t v) {
        const uint32_t corner = corners[v];
        const float* at = vertices + size_t(corner) * 3;
        return corner + 1 < vertexCount ? _mm_loadu_ps(at) : Load3(at);
    };
    size_t v = begin;
    if constexpr (!kCheckFinite) {
        // A triangle's three corners at a time, so that the bounds wait on one min and one max
        // a triangle. Without a coordinate that is not a number, p < low ? p : low in turn keeps
        // the first of the lowest values, as taking the first of each triangle's lowest and then
        // the first of those does.
        for (; v + 3 <= end; v += 3) {
            const __m128 a = load(v), b = load(v + 1), c = load(v + 2);
            low = _mm_min_ps(_mm_min_ps(c, _mm_min_ps(b, a)), low);
            high = _mm_max_ps(_mm_max_ps(c, _mm_max_ps(b, a)), high);
        }
    }
    for (; v < end; ++v) {
        const __m128 p = load(v);
        // Not a number compares false, as an infinity does against the largest float.
        if constexpr (kCheckFinite) finite = _mm_and_ps(finite, _mm_cmple_ps(_mm_and_ps(p, absMask), largest));
        low = _mm_min_ps(p, low);    // p < low ? p : low, as std::min(low, p)
        high = _mm_max_ps(p, high);  // p > high ? p : high, as std::max(high, p)
    }
    _mm_storeu_ps(box, low);
    _mm_storeu_ps(box + 4, high);
    return (_mm_movemask_ps(finite) & 7) == 7;
#else
    float* lo = box;
    float* hi = box + 4;
    bool finite = true;
    std::fill(lo, lo + 3, kHuge);
    std::fill(hi, hi + 3, -kHuge);
    for (size_t v = begin; v < end; ++v) {
        const float* p = vertices + size_t(corners[v]) * 3;
        for (int k = 0; k < 3; ++k) {
            if constexpr (kCheckFinite) finite &= std::isfinite(p[k]);
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    (void)vertexCount;
    return finite;
#endif
}

// Whether all count floats are finite numbers: one pass without a branch.
bool AllFinite(const float* values, size_t count) {
    uint32_t outside = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, values + i, 4);
        // The exponent all ones: an infinity or not a number.
        outside |= uint32_t((bits & 0x7F800000u) == 0x7F800000u);
    }
    return !outside;
}

#if defined(__SSE2__)
// MakeWalkTree's two tests beside each start of a leaf's six step searches, two bounds to a
// register: the lowest corner's x and y, its z with the highest corner's x, then the highest
// corner's y and z. Each lane takes the scalar steps in the same order: the room
// 4 * (|v| + |base|) * epsilon, the bound v - room (lowest) or v + room (highest), the start
// (bound - base) * inverse step held to 0 .. 65535, and the grid values base + float(q) * step
// at the start and the step after it, tested against the bound as doubles: above it for a
// lowest bound, at or above it for a highest one.
class BesideSteps {
public:
    BesideSteps(const float* base, const float* step, const double* inverse) {
        constexpr int kAxis[3][2] = {{0, 1}, {2, 0}, {1, 2}};
        for (int r = 0; r < 3; ++r) {
            const int a = kAxis[r][0], b = kAxis[r][1];
            m_Base[r] = _mm_setr_pd(base[a], base[b]);
            m_AbsBase[r] = _mm_setr_pd(std::fabs(double(base[a])), std::fabs(double(base[b])));
            m_Inverse[r] = _mm_setr_pd(inverse[a], inverse[b]);
            m_BaseF[r] = _mm_setr_ps(base[a], base[b], base[a], base[b]);
            m_StepF[r] = _mm_setr_ps(step[a], step[b], step[a], step[b]);
        }
        // Lanes of lowest bounds: all of the first register, the first of the second.
        m_Lowest[0] = _mm_castsi128_pd(_mm_set1_epi32(-1));
        m_Lowest[1] = _mm_castsi128_pd(_mm_setr_epi32(-1, -1, 0, 0));
        m_Lowest[2] = _mm_setzero_pd();
        const double room = 4.0 * double(std::numeric_limits<float>::epsilon());
        for (int r = 0; r < 3; ++r)
            m_SignedRoom[r] = _mm_or_pd(_mm_and_pd(m_Lowest[r], _mm_set1_pd(-room)),
                                        _mm_andnot_pd(m_Lowest[r], _mm_set1_pd(room)));
    }
    // The steps into q (lowest x, y, z, then highest) when every search ends beside its start or
    // at an end of the grid; false, q unfinished, otherwise.
    bool Beside(const float* lo, const float* hi, uint32_t* q) const {
        int32_t starts[6];
        const int beside = Pair<kBothLowest>(0, _mm_setr_pd(lo[0], lo[1]), starts) &
                           Pair<kMixed>(1, _mm_setr_pd(lo[2], hi[0]), starts + 2) &
                           Pair<kBothHighest>(2, _mm_setr_pd(hi[1], hi[2]), starts + 4);
        if (beside != 3) return false;
        for (int k = 0; k < 3; ++k) {
            q[k] = uint32_t(starts[k]);
            q[k + 3] = std::min(uint32_t(starts[k + 3]) + 1, kGridTop);
        }
        return true;
    }

private:
    enum Lanes { kBothLowest, kMixed, kBothHighest };
    // Register r's two starts into two, and a mask of the lanes whose search ends beside its
    // start. The room is signed beside its lane (- for a lowest bound, + for a highest), which
    // gives v - room and v + room exactly: 4 and epsilon are powers of two. Only the register of
    // both kinds picks between the two tests lane by lane.
    template <Lanes kLanes>
    int Pair(int r, __m128d v, int32_t* two) const {
        const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
        const __m128d top = _mm_set1_pd(double(kGridTop));
        const __m128d sum = _mm_add_pd(_mm_and_pd(v, absMask), m_AbsBase[r]);
        const __m128d bound = _mm_add_pd(v, _mm_mul_pd(sum, m_SignedRoom[r]));
        // q > 0 ? (q < top ? q : top) : 0; a q that is not a number gives 0, as max's second
        // operand.
        __m128d start = _mm_mul_pd(_mm_sub_pd(bound, m_Base[r]), m_Inverse[r]);
        start = _mm_min_pd(_mm_max_pd(start, _mm_setzero_pd()), top);
        const __m128i at = _mm_cvttpd_epi32(start);
        // The grid values at the start and the step after it, all four in one register.
        const __m128i steps = _mm_unpacklo_epi64(at, _mm_add_epi32(at, _mm_set1_epi32(1)));
        const __m128 values = _mm_add_ps(m_BaseF[r], _mm_mul_ps(_mm_cvtepi32_ps(steps), m_StepF[r]));
        const __m128d here = _mm_cvtps_pd(values);
        const __m128d after = _mm_cvtps_pd(_mm_movehl_ps(values, values));
        // Passing: above the bound for a lowest bound, at or above it for a highest one.
        __m128d passHere, passAfter;
        if constexpr (kLanes == kBothLowest) {
            passHere = _mm_cmpgt_pd(here, bound);
            passAfter = _mm_cmpgt_pd(after, bound);
        } else if constexpr (kLanes == kBothHighest) {
            passHere = _mm_cmpge_pd(here, bound);
            passAfter = _mm_cmpge_pd(after, bound);
        } else {
            passHere = _mm_or_pd(_mm_and_pd(m_Lowest[r], _mm_cmpgt_pd(here, bound)),
                                 _mm_andnot_pd(m_Lowest[r], _mm_cmpge_pd(here, bound)));
            passAfter = _mm_or_pd(_mm_and_pd(m_Lowest[r], _mm_cmpgt_pd(after, bound)),
                                  _mm_andnot_pd(m_Lowest[r], _mm_cmpge_pd(after, bound)));
        }
        // A start held at an end of the grid needs no step beside it: when nothing up to the top
        // step passes, the answer is the top step for either kind of bound; when the first step
        // already passes a lowest bound, it is the first step. (A highest bound passes the first
        // step never: the grid starts at the lowest bound of all.)
        // (The start is the top step exactly when it was held there, and step 0 when below 1.)
        const __m128d atTop = _mm_cmpeq_pd(start, top);
        __m128d found = _mm_andnot_pd(passHere, _mm_or_pd(passAfter, atTop));
        if constexpr (kLanes != kBothHighest) {
            __m128d first = _mm_and_pd(_mm_cmplt_pd(start, _mm_set1_pd(1.0)), passHere);
            if constexpr (kLanes == kMixed) first = _mm_and_pd(first, m_Lowest[r]);
            found = _mm_or_pd(found, first);
        }
        int32_t four[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(four), at);
        two[0] = four[0];
        two[1] = four[1];
        return _mm_movemask_pd(found);
    }

    __m128d m_Base[3], m_AbsBase[3], m_Inverse[3], m_Lowest[3], m_SignedRoom[3];
    __m128 m_BaseF[3], m_StepF[3];
};
#endif

#if CKIT_WIDE_STEPS
// Read by every walk being made, on whichever thread loads it; set by the tests alone.
std::atomic<bool> g_WideLeafStepsAllowed{true};

// Whether the processor has the 256-bit registers WideLeafSteps runs on, asked once.
bool WideLeafStepsAvailable() {
    static const bool has = __builtin_cpu_supports("avx");
    return has && g_WideLeafStepsAllowed.load(std::memory_order_relaxed);
}

// The constants of WideLeafSteps' lanes: x, y, z and a fourth lane that is no bound, twice over
// for the floats (a start's grid value, then the next step's).
struct WideGrid {
    __m256d base, absBase, inverse, absMask, top, zero;
    __m256 baseF, stepF;
    __m128i one;
};
// A bound's start and the grid values at it and at the step after it, as in BesideSteps::Pair.
struct WideSide {
    __m256d bound, start, here, after;
    __m128i at;
};
__attribute__((target("avx"))) inline void WideStarts(const WideGrid& g, __m256d v, __m256d signedRoom,
                                                      WideSide& s) {
    const __m256d sum = _mm256_add_pd(_mm256_and_pd(v, g.absMask), g.absBase);
    s.bound = _mm256_add_pd(v, _mm256_mul_pd(sum, signedRoom));
    // q > 0 ? (q < top ? q : top) : 0; a q that is not a number gives 0, as max's second operand.
    s.start = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(_mm256_sub_pd(s.bound, g.base), g.inverse), g.zero), g.top);
    s.at = _mm256_cvttpd_epi32(s.start);
    const __m256i steps = _mm256_insertf128_si256(_mm256_castsi128_si256(s.at), _mm_add_epi32(s.at, g.one), 1);
    const __m256 values = _mm256_add_ps(g.baseF, _mm256_mul_ps(_mm256_cvtepi32_ps(steps), g.stepF));
    s.here = _mm256_cvtps_pd(_mm256_castps256_ps128(values));
    s.after = _mm256_cvtps_pd(_mm256_extractf128_ps(values, 1));
}

// The tests of BesideSteps, with the lowest corner's three bounds in one 256-bit register and
// the highest corner's in another, each lane the same double and float steps as a scalar bound
// takes (the fourth lane is no bound and is never read back). Without fused multiply-adds, each
// product and sum is rounded as the scalar expression's is. For every placed, bounded leaf whose
// six searches all end beside their starts or at an end of the grid, its entry is written into
// walk; the others' numbers go into missed (as many as returned), for the search in full.
__attribute__((target("avx"))) size_t WideLeafSteps(const float* base, const float* step, const double* inverse,
                                                    const float* bounds, const uint8_t* bounded,
                                                    const uint32_t* leafAt, const uint32_t* leaves, size_t leafCount,
                                                    float* walk, uint32_t* missed) {
    constexpr uint32_t kUnplacedLeaf = ~0u;
    WideGrid g;
    g.base = _mm256_setr_pd(base[0], base[1], base[2], 0.0);
    g.absBase =
        _mm256_setr_pd(std::fabs(double(base[0])), std::fabs(double(base[1])), std::fabs(double(base[2])), 0.0);
    g.inverse = _mm256_setr_pd(inverse[0], inverse[1], inverse[2], 0.0);
    g.absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    g.top = _mm256_set1_pd(double(kGridTop));
    g.zero = _mm256_setzero_pd();
    g.baseF = _mm256_setr_ps(base[0], base[1], base[2], 0.0f, base[0], base[1], base[2], 0.0f);
    g.stepF = _mm256_setr_ps(step[0], step[1], step[2], 0.0f, step[0], step[1], step[2], 0.0f);
    g.one = _mm_set1_epi32(1);
    // The room 4 * (|v| + |base|) * epsilon, signed: v - room and v + room exactly, as 4 and
    // epsilon are powers of two.
    const double room = 4.0 * double(std::numeric_limits<float>::epsilon());
    const __m256d lowRoom = _mm256_set1_pd(-room), highRoom = _mm256_set1_pd(room);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128i topSteps = _mm_set1_epi32(int(kGridTop));
    // Of the packed 16-bit steps (lowest x, y, z, a lane that is no bound, then the highest), all
    // but the fourth and eighth; the last word is written over by the record.
    const __m128i stepOrder = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    size_t misses = 0;
    for (size_t l = 0; l < leafCount; ++l) {
        if (leafAt[l] == kUnplacedLeaf) continue;
        if (!bounded[l]) {
            missed[misses++] = uint32_t(l);
            continue;
        }
        const float* box = bounds + l * 8;
        WideSide lo, hi;
        WideStarts(g, _mm256_cvtps_pd(_mm_loadu_ps(box)), lowRoom, lo);
        WideStarts(g, _mm256_cvtps_pd(_mm_loadu_ps(box + 4)), highRoom, hi);
        // A lowest bound passes above it, a highest one at or above it; a start held at the top
        // needs no step after it, and a lowest bound already passed at step 0 none before it.
        const __m256d loHere = _mm256_cmp_pd(lo.here, lo.bound, _CMP_GT_OQ);
        const __m256d loAfter = _mm256_cmp_pd(lo.after, lo.bound, _CMP_GT_OQ);
        const __m256d loFound =
            _mm256_or_pd(_mm256_andnot_pd(loHere, _mm256_or_pd(loAfter, _mm256_cmp_pd(lo.start, g.top, _CMP_EQ_OQ))),
                         _mm256_and_pd(_mm256_cmp_pd(lo.start, one, _CMP_LT_OQ), loHere));
        const __m256d hiHere = _mm256_cmp_pd(hi.here, hi.bound, _CMP_GE_OQ);
        const __m256d hiAfter = _mm256_cmp_pd(hi.after, hi.bound, _CMP_GE_OQ);
        const __m256d hiFound =
            _mm256_andnot_pd(hiHere, _mm256_or_pd(hiAfter, _mm256_cmp_pd(hi.start, g.top, _CMP_EQ_OQ)));
        if ((_mm256_movemask_pd(loFound) & _mm256_movemask_pd(hiFound) & 7) != 7) {
            missed[misses++] = uint32_t(l);
            continue;
        }
        // The entry in one store: the lowest steps, the highest ones (the step after each start,
        // at most the top), as 16-bit values in that order (the starts are 0 to 65535 already),
        // then the leaf's record.
        const __m128i highSteps = _mm_min_epu32(_mm_add_epi32(hi.at, g.one), topSteps);
        __m128i entry = _mm_shuffle_epi8(_mm_packus_epi32(lo.at, highSteps), stepOrder);
        entry = _mm_insert_epi32(entry, int(leaves[l]), 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(walk + leafAt[l]), entry);
    }
    return misses;
}
#endif

}  // namespace

void SetWideLeafSteps(bool allowed) {
#if CKIT_WIDE_STEPS
    g_WideLeafStepsAllowed.store(allowed, std::memory_order_relaxed);
#else
    (void)allowed;
#endif
}

bool HybridModel::MakeWalkTree(const StoredTree& tree) {
    m_Walk.clear();
    m_StoredLeaves.clear();
    m_LeafNumbers.clear();
    const std::vector<Node>& nodes = tree.nodes;
    m_NodeCount = uint32_t(nodes.size());
    m_LeafCount = uint32_t(tree.leaves.size());
    if (nodes.empty()) return true;
    // A walk reference keeps a node's first word in its upper 30 bits.
    uint64_t words = 0;
    for (const Node& node : nodes)
        for (uint32_t ref : {node.positive, node.negative})
            words += ref & 1 ? kLeafEntryWords : kNodeEntryWords;
    if (words >= (uint64_t(1) << 30)) return false;
    std::copy(nodes[0].centre, nodes[0].centre + 3, m_RootBox);
    std::copy(nodes[0].extents, nodes[0].extents + 3, m_RootBox + 3);

    // Each leaf's exact bounds, from the same floats the queries read. A corner that is not a
    // finite number leaves the leaf unbounded.
    const size_t leafCount = tree.leaves.size();
    const bool finiteMesh = AllFinite(m_Mesh.vertices, size_t(m_Mesh.vertexCount) * 3);
    // Eight floats a leaf, as LeafBounds writes them.
    // Each written in full before it is read, so none is cleared first.
    auto bounds = std::make_unique_for_overwrite<float[]>(leafCount * 8);
    auto bounded = std::make_unique_for_overwrite<uint8_t[]>(leafCount);
    float gridLow[3], gridHigh[3];
    constexpr float kHuge = std::numeric_limits<float>::infinity();
#if defined(__SSE2__)
    // std::min(low, v) is v < low ? v : low, _mm_min_ps(v, low); the same for the highest.
    __m128 lowest = _mm_set1_ps(kHuge), highest = _mm_set1_ps(-kHuge);
#else
    std::fill(gridLow, gridLow + 3, kHuge);
    std::fill(gridHigh, gridHigh + 3, -kHuge);
#endif
    for (size_t l = 0; l < leafCount; ++l) {
        const uint32_t first = tree.leaves[l] / kMaxLeafTriangles;
        const uint32_t count = tree.leaves[l] % kMaxLeafTriangles + 1;
        float* box = &bounds[l * 8];
        const size_t begin = std::min(size_t(first) * 3, m_Corners.size());
        const size_t end = std::min(size_t(first + count) * 3, m_Corners.size());
        const uint32_t* corners = m_Corners.data();
        bounded[l] = finiteMesh ? LeafBounds<false>(m_Mesh.vertices, m_Mesh.vertexCount, corners, begin, end, box)
                                : LeafBounds<true>(m_Mesh.vertices, m_Mesh.vertexCount, corners, begin, end, box);
        if (!bounded[l]) continue;
#if defined(__SSE2__)
        lowest = _mm_min_ps(_mm_loadu_ps(box), lowest);
        highest = _mm_max_ps(_mm_loadu_ps(box + 4), highest);
#else
        for (int k = 0; k < 3; ++k) {
            gridLow[k] = std::min(gridLow[k], box[k]);
            gridHigh[k] = std::max(gridHigh[k], box[k + 4]);
        }
#endif
    }
#if defined(__SSE2__)
    {
        float out[8];
        _mm_storeu_ps(out, lowest);
        _mm_storeu_ps(out + 4, highest);
        std::copy(out, out + 3, gridLow);
        std::copy(out + 4, out + 7, gridHigh);
    }
#endif
    // The grid spans every bounded leaf; the step below its top must already reach the highest
    // bound.
    for (int k = 0; k < 3; ++k) {
        if (!(gridLow[k] <= gridHigh[k])) gridLow[k] = gridHigh[k] = 0;
        m_GridBase[k] = gridLow[k];
        float step = (gridHigh[k] - gridLow[k]) / float(kGridTop);
        if (!std::isfinite(step)) step = std::numeric_limits<float>::max() / float(kGridTop);
        m_GridStep[k] = step;
        while (GridValue(k, kGridTop - 1) < gridHigh[k])
            m_GridStep[k] = step = step * (1 + 1.0f / 1024) + std::numeric_limits<float>::denorm_min();
    }
    // A bound rounded to the grid, outward, with room for the same grid value to be rounded
    // otherwise where a query computes its steps (FirstStepAtOrAbove, LastStepAtOrBelow).
    auto room = [&](int k, float v) {
        return 4 * (std::fabs(double(v)) + std::fabs(double(m_GridBase[k]))) *
               std::numeric_limits<float>::epsilon();
    };
    // The last step at or below v - room, and the first at or above v + room. Each search
    // starts at the step the bound itself falls on, found by a multiply: the answer is the
    // search's alone, and a start beside it takes two tests that nearly always go the same way.
    double inverseStep[3];
    for (int k = 0; k < 3; ++k) inverseStep[k] = m_GridStep[k] > 0 ? 1.0 / double(m_GridStep[k]) : 0.0;
    auto guessAt = [&](int k, double bound) {
        const double q = (bound - double(m_GridBase[k])) * inverseStep[k];
        return q > 0 ? uint32_t(q < double(kGridTop) ? q : double(kGridTop)) : 0u;
    };
    auto lowStep = [&](int k, float v) {
        const double below = double(v) - room(k, v);
        const uint32_t s =
            FirstStepFrom(guessAt(k, below), [&](uint32_t q) { return double(GridValue(k, q)) > below; });
        return s > 0 ? s - 1 : 0u;
    };
    auto highStep = [&](int k, float v) {
        const double above = double(v) + room(k, v);
        const uint32_t s =
            FirstStepFrom(guessAt(k, above), [&](uint32_t q) { return double(GridValue(k, q)) >= above; });
        return std::min(s, kGridTop);
    };
    // A leaf's six steps: the two tests beside each bound's start for all six at once, without a
    // branch between them; only when some search ends neither beside its start nor at an end of
    // the grid (a bound within rounding of a step) are they searched in full.
#if defined(__SSE2__)
    const BesideSteps sideSteps(m_GridBase, m_GridStep, inverseStep);
#endif
    auto leafSteps = [&](const float* lo, const float* hi, uint32_t* q) {
#if defined(__SSE2__)
        if (sideSteps.Beside(lo, hi, q)) return;
#else
        uint32_t beside = 1;
        for (int k = 0; k < 3; ++k) {
            const double below = double(lo[k]) - room(k, lo[k]);
            const double above = double(hi[k]) + room(k, hi[k]);
            const uint32_t low = guessAt(k, below), high = guessAt(k, above);
            beside &= uint32_t(!(double(GridValue(k, low)) > below)) &
                      uint32_t(double(GridValue(k, low + 1)) > below) &
                      uint32_t(!(double(GridValue(k, high)) >= above)) &
                      uint32_t(double(GridValue(k, high + 1)) >= above);
            q[k] = low;
            q[k + 3] = std::min(high + 1, kGridTop);
        }
        if (beside) return;
#endif
        for (int k = 0; k < 3; ++k) {
            q[k] = lowStep(k, lo[k]);
            q[k + 3] = highStep(k, hi[k]);
        }
    };

    // Where each node's words start, and where each leaf's entry lies among its parent's words
    // (kUnplaced for a leaf no node refers to: its entry is not walked).
    constexpr uint32_t kUnplaced = ~0u;
    std::vector<uint32_t> start(nodes.size() + 1, 0), leafAt(leafCount, kUnplaced);
    for (size_t i = 0; i < nodes.size(); ++i) {
        uint32_t at = start[i];
        for (uint32_t ref : {nodes[i].positive, nodes[i].negative}) {
            if (ref & 1) {
                leafAt[ref >> 1] = at;
                at += kLeafEntryWords;
            } else {
                at += kNodeEntryWords;
            }
        }
        start[i + 1] = at;
    }
    auto walkRef = [&](size_t i) {
        return start[i] * 4 + (nodes[i].positive & 1) + (nodes[i].negative & 1) * 2;
    };
    m_Walk.assign(start.back(), 0.0f);
    m_Walk.shrink_to_fit();
    m_RootRef = walkRef(0);
    // Each leaf's entry straight into its place: one pass over the bounds as they lie.
    auto placeLeaf = [&](size_t l) {
        if (leafAt[l] == kUnplaced) return;
        const float* lo = &bounds[l * 8];
        uint32_t q[6] = {kGridTop, kGridTop, kGridTop, 0, 0, 0};
        if (bounded[l]) leafSteps(lo, lo + 4, q);
        float* entry = m_Walk.data() + leafAt[l];
        PutSteps(entry, q);
        PutWord(entry + 3, tree.leaves[l]);
    };
#if CKIT_WIDE_STEPS
    if (WideLeafStepsAvailable()) {
        // The wide pass places every leaf it can; the rest (unbounded, or a search not ended
        // beside its start) are placed as above.
        auto missed = std::make_unique_for_overwrite<uint32_t[]>(leafCount);
        const size_t misses = WideLeafSteps(m_GridBase, m_GridStep, inverseStep, bounds.get(), bounded.get(),
                                            leafAt.data(), tree.leaves.data(), leafCount, m_Walk.data(), missed.get());
        for (size_t i = 0; i < misses; ++i) placeLeaf(missed[i]);
    } else
#endif
    {
        for (size_t l = 0; l < leafCount; ++l) placeLeaf(l);
    }
    // The leaves in the order the walk meets them (child 0 first) are numbered from each node's
    // first: a node's children come after it, so the leaves under each node are counted from
    // the last node back, and each child's first number is then handed down in node order.
    // When that numbering is not the stored one, the stored numbers are kept for writing the
    // tree back. Below holds a node's count of leaves, and then its first number.
    auto below = std::make_unique_for_overwrite<uint32_t[]>(nodes.size());
    for (size_t i = nodes.size(); i-- > 0;) {
        uint32_t count = 0;
        for (uint32_t ref : {nodes[i].positive, nodes[i].negative})
            count += ref & 1 ? 1 : below[ref / sizeof(Node)];
        below[i] = count;
    }
    bool inOrder = below[0] == leafCount;
    below[0] = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        float* at = m_Walk.data() + start[i];
        uint32_t number = below[i];
        for (uint32_t ref : {nodes[i].positive, nodes[i].negative}) {
            if (ref & 1) {
                inOrder &= ref >> 1 == number;
                ++number;
                at += kLeafEntryWords;
            } else {
                const size_t c = ref / sizeof(Node);
                const Node& child = nodes[c];
                // Copies of a known size: a copy of three floats otherwise became a call.
                std::memcpy(at, child.centre, sizeof child.centre);
                std::memcpy(at + 3, child.extents, sizeof child.extents);
                PutWord(at + 6, walkRef(c));
                at += kNodeEntryWords;
                const uint32_t first = number;
                number += below[c];
                below[c] = first;
            }
        }
    }
    if (!inOrder) {
        // Counted again, each child's first number beside its count: the list of every leaf the
        // walk meets, by its number in the walk.
        std::vector<uint32_t> count(nodes.size()), first(nodes.size(), 0);
        for (size_t i = nodes.size(); i-- > 0;)
            for (uint32_t ref : {nodes[i].positive, nodes[i].negative})
                count[i] += ref & 1 ? 1 : count[ref / sizeof(Node)];
        std::vector<uint32_t> met(count[0], 0);
        for (size_t i = 0; i < nodes.size(); ++i) {
            uint32_t number = first[i];
            for (uint32_t ref : {nodes[i].positive, nodes[i].negative}) {
                if (ref & 1) {
                    met[number++] = ref >> 1;
                } else {
                    first[ref / sizeof(Node)] = number;
                    number += count[ref / sizeof(Node)];
                }
            }
        }
        m_StoredLeaves = tree.leaves;
        m_LeafNumbers = std::move(met);
    }
    return true;
}

void HybridModel::FindRayStart(const float low[3], const float high[3], RayStart& start) const {
    start = RayStart{};
    if (!m_Mesh.triangles || m_Code == kCodeSingleNode || m_Walk.empty()) return;
    // The margin dwarfs the rounding of a ray's slab test and of its ends (a few float steps of
    // the coordinates), and holds the room RayQuery widens a ray's box by; coordinates are kept
    // well below where a gap of that margin, over the walk's inverse of a zero direction, could
    // fall short of the ray's length.
    float wideLow[3], wideHigh[3];
    for (int k = 0; k < 3; ++k) {
        if (!(low[k] <= high[k]) || !(std::fabs(low[k]) < 1e15f) || !(std::fabs(high[k]) < 1e15f)) return;
        const float margin = 4e-4f * (1.0f + std::fabs(low[k]) + std::fabs(high[k]));
        wideLow[k] = low[k] - margin;
        wideHigh[k] = high[k] + margin;
    }
    // A node box as the slab test reads it: its low and high corner are centre minus and plus
    // half extents, rounded as there.
    auto holds = [&](const float* box) {
        for (int k = 0; k < 3; ++k)
            if (!(box[k] - box[k + 3] < wideLow[k] && box[k] + box[k + 3] > wideHigh[k])) return false;
        return true;
    };
    auto apart = [&](const float* box) {
        for (int k = 0; k < 3; ++k)
            if (box[k] - box[k + 3] > wideHigh[k] || box[k] + box[k + 3] < wideLow[k]) return true;
        return false;
    };
    // A leaf the ray's leaf test passes over for every ray in the box: its steps beyond those of
    // the widened box, which lie beyond every such ray's (the steps rise with the bound).
    int32_t above[3], below[3];
    for (int k = 0; k < 3; ++k) {
        above[k] = FirstStepAtOrAbove(k, wideHigh[k]);
        below[k] = LastStepAtOrBelow(k, wideLow[k]);
    }
    auto leafApart = [&](const float* entry) {
        uint16_t steps[6];
        std::memcpy(steps, entry, sizeof steps);
        if (!(steps[0] <= steps[3])) return false;  // no leaf test passes over it
        return LeafBeyondBox(steps, above, below);
    };
    auto word = [](const float* at) {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    };
    if (!holds(m_RootBox)) return;
    for (int k = 0; k < 3; ++k) {
        start.low[k] = wideLow[k];
        start.high[k] = wideHigh[k];
    }
    const float* words = m_Walk.data();
    uint32_t ref = m_RootRef, depth = 0;
    for (;;) {
        const float* entry = words + (ref >> 2);
        uint32_t next = 0;
        bool down = false;
        switch (ref & 3) {
            case 0: {
                const float* second = entry + kNodeEntryWords;
                if (holds(entry) && apart(second)) {
                    next = word(entry + 6);
                    down = true;
                } else if (holds(second) && apart(entry)) {
                    next = word(second + 6);
                    down = true;
                }
                break;
            }
            case 1: {
                const float* second = entry + kLeafEntryWords;
                if (leafApart(entry) && holds(second)) {
                    next = word(second + 6);
                    down = true;
                }
                break;
            }
            case 2: {
                const float* second = entry + kNodeEntryWords;
                if (holds(entry) && leafApart(second)) {
                    next = word(entry + 6);
                    down = true;
                }
                break;
            }
            default:
                break;
        }
        if (!down) break;
        ref = next;
        ++depth;
    }
    start.ref = ref;
    start.depth = depth;
}

int32_t HybridModel::FirstStepAtOrAbove(int k, float v) const {
    if (std::isnan(v)) return int32_t(kGridTop) + 1;
    return int32_t(FirstStep(k, v, [&](uint32_t q) { return GridValue(k, q) >= v; }));
}

int32_t HybridModel::LastStepAtOrBelow(int k, float v) const {
    if (std::isnan(v)) return -1;
    return int32_t(FirstStep(k, v, [&](uint32_t q) { return GridValue(k, q) > v; })) - 1;
}

HybridModel::StoredTree HybridModel::Stored() const {
    if (m_Walk.empty()) return m_Pending;
    StoredTree tree;
    tree.nodes.resize(m_NodeCount);
    // Nodes lie in their stored order, and a node's walk reference is known from its parent,
    // which comes before it: one pass finds every node's index by its first word.
    const size_t words = m_Walk.size() + 1;
    std::vector<uint32_t> indexAt(words, 0), refAt(words, 0), boxAt(words, 0);
    std::vector<uint32_t> childWord(size_t(m_NodeCount) * 2, 0), record(size_t(m_NodeCount) * 2, 0);
    std::vector<uint8_t> types(m_NodeCount, 0);
    refAt[m_RootRef >> 2] = m_RootRef;
    std::copy(m_RootBox, m_RootBox + 3, tree.nodes[0].centre);
    std::copy(m_RootBox + 3, m_RootBox + 6, tree.nodes[0].extents);
    uint32_t word = 0;
    for (uint32_t i = 0; i < m_NodeCount; ++i) {
        indexAt[word] = i;
        Node& node = tree.nodes[i];
        if (i > 0) {
            const float* box = m_Walk.data() + boxAt[word];
            std::copy(box, box + 3, node.centre);
            std::copy(box + 3, box + 6, node.extents);
        }
        const uint32_t ref = refAt[word];
        types[i] = uint8_t(ref & 3);
        for (int c = 0; c < 2; ++c) {
            const float* at = m_Walk.data() + word;
            if (ref >> c & 1) {
                record[i * 2 + c] = GetWord(at + 3);
                word += kLeafEntryWords;
            } else {
                const uint32_t child = GetWord(at + 6);
                refAt[child >> 2] = child;
                boxAt[child >> 2] = word;
                childWord[i * 2 + c] = child >> 2;
                word += kNodeEntryWords;
            }
        }
    }
    // Node children by byte offset; leaves numbered in the order the walk meets them (child 0
    // first), or as stored.
    tree.leaves = m_StoredLeaves;
    if (tree.leaves.empty()) tree.leaves.resize(m_LeafCount);
    struct Step {
        uint32_t node;
        int child;
    };
    std::vector<Step> path{{0, 0}};
    uint32_t met = 0;
    while (!path.empty()) {
        Step& step = path.back();
        if (step.child == 2) {
            path.pop_back();
            continue;
        }
        const uint32_t i = step.node;
        const int c = step.child++;
        uint32_t& out = c == 0 ? tree.nodes[i].positive : tree.nodes[i].negative;
        if (types[i] >> c & 1) {
            const uint32_t number = m_LeafNumbers.empty() ? met : m_LeafNumbers[met];
            ++met;
            if (m_StoredLeaves.empty()) tree.leaves[number] = record[i * 2 + c];
            out = number * 2 + 1;
        } else {
            const uint32_t child = indexAt[childWord[i * 2 + c]];
            out = child * uint32_t(sizeof(Node));
            path.push_back({child, 0});
        }
    }
    return tree;
}

// Builds the subtree over m_Order[first, first + count) and returns its reference: a leaf
// reference for at most 16 triangles, else the byte offset of a new node (children follow
// their parent, so every reference points forward).
uint32_t HybridModel::BuildRange(uint32_t first, uint32_t count, std::vector<float>& centroids,
                                 StoredTree& tree) {
    std::vector<Node>& nodes = tree.nodes;
    if (count <= m_LeafSize) {
        tree.leaves.push_back(first * kMaxLeafTriangles + (count - 1));
        return uint32_t(tree.leaves.size() - 1) * 2 + 1;
    }
    // Box of the triangles and the spread of their centroids.
    float mn[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float mx[3] = {-mn[0], -mn[1], -mn[2]};
    double mean[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (uint32_t i = first; i < first + count; ++i) {
        const uint32_t tri = m_Order[i];
        const uint32_t* t = m_Mesh.triangles + tri * 3;
        for (int v = 0; v < 3; ++v) {
            const float* p = m_Mesh.vertices + size_t(t[v]) * 3;
            for (int k = 0; k < 3; ++k) {
                mn[k] = std::min(mn[k], p[k]);
                mx[k] = std::max(mx[k], p[k]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            const double c = centroids[size_t(tri) * 3 + k];
            mean[k] += c;
            sq[k] += c * c;
        }
    }
    int axis = 0;
    double best = -1;
    for (int k = 0; k < 3; ++k) {
        mean[k] /= count;
        const double var = sq[k] / count - mean[k] * mean[k];
        if (var > best) {
            best = var;
            axis = k;
        }
    }
    // Split at the centroids' mean; when that leaves a side nearly empty (skewed or equal
    // centroids) split at the median instead, which keeps the tree's depth logarithmic.
    auto begin = m_Order.begin() + first, end = begin + count;
    const float split = float(mean[axis]);
    auto middle = std::partition(begin, end, [&](uint32_t tri) {
        return centroids[size_t(tri) * 3 + axis] < split;
    });
    uint32_t left = uint32_t(middle - begin);
    if (left < count / 8 || left > count - count / 8) {
        left = count / 2;
        std::nth_element(begin, begin + left, end, [&](uint32_t a, uint32_t b) {
            return centroids[size_t(a) * 3 + axis] < centroids[size_t(b) * 3 + axis];
        });
    }
    const uint32_t index = uint32_t(nodes.size());
    nodes.push_back({});
    Node node{};
    for (int k = 0; k < 3; ++k) {
        node.centre[k] = (mn[k] + mx[k]) * 0.5f;
        float e = (mx[k] - mn[k]) * 0.5f;
        // Rounding must never shrink the box: grow it until it holds both corners.
        while (node.centre[k] - e > mn[k] || node.centre[k] + e < mx[k])
            e = std::nextafter(e, std::numeric_limits<float>::max());
        node.extents[k] = e;
    }
    node.positive = BuildRange(first, left, centroids, tree);
    node.negative = BuildRange(first + left, count - left, centroids, tree);
    nodes[index] = node;
    return index * uint32_t(sizeof(Node));
}

size_t HybridModel::GetUsedBytes() const {
    return sizeof(*this) + m_Order.size() * 4 + m_Corners.size() * 4 + m_Walk.size() * 4 +
           m_Pending.nodes.size() * sizeof(Node) + m_Pending.leaves.size() * 4 +
           m_StoredLeaves.size() * 4 + m_LeafNumbers.size() * 4 + m_All.size() * 4;
}

// --- stored form -----------------------------------------------------------------------------

void HybridModel::Save(std::vector<uint8_t>& out) const {
    PutU32(out, kModelMagic);
    const bool single = m_Code == kCodeSingleNode;
    PutU32(out, single ? 0 : uint32_t(m_Order.size()));
    if (!single)
        for (uint32_t t : m_Order) PutU32(out, t);
    const StoredTree tree = single ? StoredTree{} : Stored();
    const uint32_t leaves = single ? (m_Mesh.triangleCount ? 1 : 0) : uint32_t(tree.leaves.size());
    PutU32(out, leaves);
    if (leaves > 1)
        for (uint32_t r : tree.leaves) PutU32(out, r);
    PutU32(out, m_Code);
    if (!single) {
        PutU32(out, uint32_t(tree.nodes.size()));
        for (const Node& n : tree.nodes) {
            for (float c : n.centre) PutF32(out, c);
            for (float e : n.extents) PutF32(out, e);
            PutU32(out, n.positive);
            PutU32(out, n.negative);
        }
    }
}
bool HybridModel::Load(const uint8_t* data, size_t size, size_t& used, std::string& error) {
    Clear();
    used = 0;
    Cursor in{data, size};
    auto fail = [&](const std::string& why) {
        Clear();
        error = "collision model: " + why;
        return false;
    };
    if (!in.Has(8)) return fail("truncated header");
    in.U32();  // the magic word is not compared
    const uint32_t indexCount = in.U32();
    if (!in.Has(size_t(indexCount) * 4 + 4)) return fail("triangle index array runs past the end");
    m_Order.resize(indexCount);
    in.Words(m_Order.data(), indexCount);
    const uint32_t leafCount = in.U32();
    if (leafCount != 1) {
        if (!in.Has(size_t(leafCount) * 4)) return fail("leaf records run past the end");
        m_Pending.leaves.resize(leafCount);
        in.Words(m_Pending.leaves.data(), leafCount);
    }
    if (!in.Has(4)) return fail("model code missing");
    m_Code = in.U32();
    if (m_Code & kCodeSingleNode) {
        if (m_Code != kCodeSingleNode) return fail("unsupported model code " + std::to_string(m_Code));
        // A single node walks every triangle of the mesh; it keeps no order of its own.
        m_Order.clear();
        m_Pending.leaves.clear();
        used = in.pos;
        return true;
    }
    if (m_Code != kCodeNoLeafTree) return fail("unsupported model code " + std::to_string(m_Code));
    if (!in.Has(4)) return fail("node count missing");
    const uint32_t nodeCount = in.U32();
    if (!in.Has(size_t(nodeCount) * sizeof(Node))) return fail("nodes run past the end");
    if (nodeCount == 0) return fail("tree without nodes");
    if (leafCount < 2) return fail("tree with fewer than two leaves");
    // Leaves: each a run of 1 to 16 entries inside the index array.
    for (uint32_t r : m_Pending.leaves) {
        const uint64_t first = r / kMaxLeafTriangles, count = r % kMaxLeafTriangles + 1;
        if (first + count > indexCount) return fail("leaf record outside the triangle index array");
    }
    std::vector<Node>& nodes = m_Pending.nodes;
    nodes.resize(nodeCount);
    // A node is stored as its eight words in their order.
    static_assert(std::is_trivially_copyable_v<Node> && offsetof(Node, negative) == 28);
    in.Words(nodes.data(), size_t(nodeCount) * (sizeof(Node) / 4));
    // Children must point forward, each node and leaf reached exactly once from the root: a
    // tree, so a walk ends and visits each triangle run once.
    std::vector<uint8_t> nodeSeen(nodeCount, 0), leafSeen(leafCount, 0);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        for (uint32_t ref : {nodes[i].positive, nodes[i].negative}) {
            if (ref & 1) {
                const uint32_t leaf = ref >> 1;
                if (leaf >= leafCount) return fail("node " + std::to_string(i) + " refers to a missing leaf");
                if (leafSeen[leaf]++) return fail("leaf " + std::to_string(leaf) + " referred to twice");
            } else {
                if (ref % sizeof(Node)) return fail("node " + std::to_string(i) + " has a misaligned child");
                const uint64_t child = ref / sizeof(Node);
                if (child <= i || child >= nodeCount)
                    return fail("node " + std::to_string(i) + " has a child outside the node block");
                if (nodeSeen[child]++) return fail("node " + std::to_string(child) + " referred to twice");
            }
        }
    }
    for (uint32_t i = 1; i < nodeCount; ++i)
        if (!nodeSeen[i]) return fail("node " + std::to_string(i) + " is not reached from the root");
    // The walk's form needs the leaves' bounds, so it is made when the mesh is attached.
    m_NodeCount = nodeCount;
    m_LeafCount = leafCount;
    std::copy(nodes[0].centre, nodes[0].centre + 3, m_RootBox);
    std::copy(nodes[0].extents, nodes[0].extents + 3, m_RootBox + 3);
    used = in.pos;
    return true;
}

bool HybridModel::Attach(const Mesh& mesh, std::string& error) {
    if (!mesh.triangles || !mesh.vertices || !mesh.triangleCount) {
        Clear();
        error = "collision model: empty mesh";
        return false;
    }
    if (!mesh.CheckIndices(error)) {
        Clear();
        return false;
    }
    if (m_Code == kCodeNoLeafTree) {
        if (m_Order.size() != mesh.triangleCount) {
            Clear();
            error = "collision model: triangle index count differs from the mesh's triangle count";
            return false;
        }
        uint32_t outside = 0;
        for (uint32_t t : m_Order) outside |= uint32_t(t >= mesh.triangleCount);
        if (outside) {
            const uint32_t t = *std::find_if(m_Order.begin(), m_Order.end(),
                                             [&](uint32_t i) { return i >= mesh.triangleCount; });
            Clear();
            error = "collision model: triangle index " + std::to_string(t) + " outside the mesh";
            return false;
        }
    } else {
        m_All.resize(mesh.triangleCount);
        for (uint32_t i = 0; i < mesh.triangleCount; ++i) m_All[i] = i;
    }
    // A tree read and not yet walked is taken as it is; an attached one is written back out of
    // its walk.
    StoredTree tree = m_Code != kCodeNoLeafTree ? StoredTree{} : m_Walk.empty() ? std::move(m_Pending) : Stored();
    m_Pending = {};
    m_Mesh = mesh;
    GatherCorners();
    if (m_Code == kCodeNoLeafTree && !MakeWalkTree(tree)) {
        Clear();
        error = "collision model: tree too large to walk";
        return false;
    }
    return true;
}

// --- queries ---------------------------------------------------------------------------------

bool MaterialFilter::Accepts(uint32_t triangle) const {
    if (!materials) return true;
    const void* material = materials[triangle];
    if (!material) return true;
    uint32_t flags;
    std::memcpy(&flags, static_cast<const uint8_t*>(material) + flagOffset, 4);
    return (flags & typeMask) != 0;
}

Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Voronoi regions of the vertices, the edges and the face, in turn.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vec3Dot(ab, ap), d2 = Vec3Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = p - b;
    const float d3 = Vec3Dot(ab, bp), d4 = Vec3Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const float v = d1 / (d1 - d3);
        return a + ab * v;
    }
    const Vec3 cp = p - c;
    const float d5 = Vec3Dot(ab, cp), d6 = Vec3Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const float w = d2 / (d2 - d6);
        return a + ac * w;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return b + (c - b) * w;
    }
    const float sum = va + vb + vc;
    if (!(sum != 0)) return a;  // degenerate triangle
    const float denom = 1.0f / sum;
    const float v = vb * denom, w = vc * denom;
    return a + ab * v + ac * w;
}

float SegmentTriangleDistanceSq(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b,
                                const Vec3& c) {
    if (SegmentCrossesTriangle(p, q, a, b, c)) return 0;
    Vec3 cp = ClosestPointOnTriangle(p, a, b, c) - p;
    float best = Vec3Dot(cp, cp);
    cp = ClosestPointOnTriangle(q, a, b, c) - q;
    best = std::min(best, Vec3Dot(cp, cp));
    best = std::min(best, SegmentSegmentDistanceSq(p, q, a, b));
    best = std::min(best, SegmentSegmentDistanceSq(p, q, b, c));
    best = std::min(best, SegmentSegmentDistanceSq(p, q, c, a));
    return best;
}

SphereResult SphereQuery::Collide(SphereCache& cache, const Vec3& centre, float radius,
                                  const HybridModel& model, const void* const* materials,
                                  uint32_t typeMask) const {
    SphereResult result;
    cache.touched.clear();
    if (!model.HasMesh() || !(radius > 0)) return result;
    const Mesh& mesh = model.GetMesh();
    const MaterialFilter filter{materials, m_FlagOffset, typeMask};
    const float r2 = radius * radius;
    float bestDistSq = r2;
    bool done = false;
    // The sphere's box, as the triangles' test below takes it.
    const float lowX = centre.x - radius, lowY = centre.y - radius, lowZ = centre.z - radius;
    const float highX = centre.x + radius, highY = centre.y + radius, highZ = centre.z + radius;
    // A leaf lies beyond the sphere's box on an axis when its lowest step is at or above the
    // box's top there, or its highest step at or below the box's bottom.
    const int32_t above[3] = {model.FirstStepAtOrAbove(0, highX), model.FirstStepAtOrAbove(1, highY),
                              model.FirstStepAtOrAbove(2, highZ)};
    const int32_t below[3] = {model.LastStepAtOrBelow(0, lowX), model.LastStepAtOrBelow(1, lowY),
                              model.LastStepAtOrBelow(2, lowZ)};
    const float sphereLow[3] = {lowX, lowY, lowZ}, sphereHigh[3] = {highX, highY, highZ};
    const TriangleCull cull(sphereLow, sphereHigh);
    model.Walk([&](const float* box, float& key) { return (key = BoxDistanceSq(box, centre)) < r2; },
               [&](const uint32_t* tris, const uint32_t* corners, uint32_t count) {
                   for (uint32_t i = 0; i < count && !done; ++i) {
                       const uint32_t tri = tris[i];
                       if (!filter.Accepts(tri)) continue;
                       const uint32_t* t = corners + size_t(i) * 3;
                       const float* pa = mesh.vertices + size_t(t[0]) * 3;
                       const float* pb = mesh.vertices + size_t(t[1]) * 3;
                       const float* pc = mesh.vertices + size_t(t[2]) * 3;
                       // The triangle's box first: most triangles of a leaf lie beyond it.
                       if (cull.Beyond(pa, pb, pc)) continue;
                       const Vec3 a{pa[0], pa[1], pa[2]}, b{pb[0], pb[1], pb[2]}, c{pc[0], pc[1], pc[2]};
                       const Vec3 p = ClosestPointOnTriangle(centre, a, b, c);
                       const Vec3 d = p - centre;
                       const float dsq = Vec3Dot(d, d);
                       if (!(dsq < r2)) continue;
                       cache.touched.push_back(tri);
                       // Deepest first; of equal depth the triangle met first stays.
                       if (!result.contact || dsq < bestDistSq) {
                           result.contact = true;
                           bestDistSq = dsq;
                           result.point = p;
                           result.triangle = tri;
                       }
                       if (m_FirstContact) done = true;
                   }
               },
               [&](float) { return !done; },
               // Every triangle of such a leaf lies beyond the sphere's box on that axis, as
               // the test above would find.
               [&](const uint16_t* steps) { return !LeafBeyondBox(steps, above, below); });
    if (result.contact) result.normal = FaceNormal(mesh, result.triangle);
    return result;
}

bool RayQuery::Collide(StabbedFaces& faces, const Vec3& origin, const Vec3& direction,
                       float maxDistance, const HybridModel& model, const void* const* materials,
                       uint32_t typeMask, const RayStart* start) const {
    faces.clear();
    if (!model.HasMesh() || !(maxDistance >= 0)) return false;
    const Mesh& mesh = model.GetMesh();
    const MaterialFilter filter{materials, m_FlagOffset, typeMask};
    const Vec3 inv = {SafeInverse(direction.x), SafeInverse(direction.y), SafeInverse(direction.z)};
    const RaySlabs slabs(origin, inv, 0);
    float reach = maxDistance;
    bool done = false;
    // The box of the whole ray, widened by far more than the rounding of the triangle test
    // below: a triangle (or a leaf of them) wholly beyond it on an axis cannot be struck, and
    // is passed over without its test. Most rays are short beside the leaves their nodes' boxes
    // let through. An end that is not a finite number widens the box to no cull at all.
    const Vec3 rayEnd = origin + direction * maxDistance;
    float rayLow[3], rayHigh[3];
    {
        const float from[3] = {origin.x, origin.y, origin.z}, to[3] = {rayEnd.x, rayEnd.y, rayEnd.z};
        for (int k = 0; k < 3; ++k) {
            const float lo = std::min(from[k], to[k]), hi = std::max(from[k], to[k]);
            const float room = 1e-4f * (1.0f + std::fabs(from[k]) + std::fabs(to[k]));
            const bool finite = std::isfinite(lo) && std::isfinite(hi) && std::isfinite(room);
            rayLow[k] = finite ? lo - room : -std::numeric_limits<float>::infinity();
            rayHigh[k] = finite ? hi + room : std::numeric_limits<float>::infinity();
        }
    }
    const int32_t above[3] = {model.FirstStepAtOrAbove(0, rayHigh[0]), model.FirstStepAtOrAbove(1, rayHigh[1]),
                              model.FirstStepAtOrAbove(2, rayHigh[2])};
    const int32_t below[3] = {model.LastStepAtOrBelow(0, rayLow[0]), model.LastStepAtOrBelow(1, rayLow[1]),
                              model.LastStepAtOrBelow(2, rayLow[2])};
    const TriangleCull cull(rayLow, rayHigh);
    auto enter = [&](const float* box, float& key) { return slabs.Hits(box, reach, key); };
    auto visit =
        [&](const uint32_t* tris, const uint32_t* corners, uint32_t count) {
            for (uint32_t i = 0; i < count && !done; ++i) {
                const uint32_t tri = tris[i];
                const uint32_t* t = corners + size_t(i) * 3;
                const float* pa = mesh.vertices + size_t(t[0]) * 3;
                const float* pb = mesh.vertices + size_t(t[1]) * 3;
                const float* pc = mesh.vertices + size_t(t[2]) * 3;
                if (cull.Beyond(pa, pb, pc)) continue;
                const Vec3 a = mesh.Vertex(t[0]);
                const Vec3 e1 = mesh.Vertex(t[1]) - a, e2 = mesh.Vertex(t[2]) - a;
                const Vec3 h = Vec3Cross(direction, e2);
                const float det = Vec3Dot(e1, h);
                // det > 0: the ray travels against the face normal (a front face).
                if (m_Culling ? !(det > 1e-12f) : !(std::fabs(det) > 1e-12f)) continue;
                const float f = 1.0f / det;
                const Vec3 s = origin - a;
                const float u = Vec3Dot(s, h) * f;
                if (u < 0 || u > 1) continue;
                const Vec3 qv = Vec3Cross(s, e1);
                const float v = Vec3Dot(direction, qv) * f;
                if (v < 0 || u + v > 1) continue;
                const float dist = Vec3Dot(e2, qv) * f;
                if (!(dist >= 0) || dist > reach) continue;
                if (!filter.Accepts(tri)) continue;
                if (m_ClosestHit) {
                    // Of equal distances the face met first stays.
                    if (!faces.empty() && !(dist < faces[0].distance)) continue;
                    faces.clear();
                    faces.push_back({tri, dist});
                    reach = dist;
                } else {
                    faces.push_back({tri, dist});
                }
                if (m_FirstContact) done = true;
            }
        };
    // A subtree entered beyond the nearest face found since waits for nothing.
    auto keep = [&](float entry) { return !done && entry <= reach; };
    // Every triangle of such a leaf lies beyond the ray's box on that axis, as the test above
    // would find.
    auto leafTest = [&](const uint16_t* steps) { return !LeafBeyondBox(steps, above, below); };
    bool inStart = start && start->depth > 0 && !model.IsSingleNode();
    for (int k = 0; k < 3 && inStart; ++k) inStart = rayLow[k] >= start->low[k] && rayHigh[k] <= start->high[k];
    // Every node above the start holds the ray, entered at distance 0.
    if (inStart) model.WalkFrom(start->ref, 0.0f, enter, visit, keep, leafTest);
    else model.Walk(enter, visit, keep, leafTest);
    return !faces.empty();
}

bool CapsuleQuery::Collide(CapsuleCache& cache, const Vec3& start, const Vec3& end, float radius,
                           const HybridModel& model) const {
    cache.touched.clear();
    if (!model.HasMesh() || !(radius > 0)) return false;
    const Mesh& mesh = model.GetMesh();
    const float r2 = radius * radius;
    const Vec3 seg = end - start;
    const float len = std::sqrt(Vec3Dot(seg, seg));
    const Vec3 dir = len > 0 ? seg / len : Vec3{1, 0, 0};
    const Vec3 inv = {SafeInverse(dir.x), SafeInverse(dir.y), SafeInverse(dir.z)};
    const RaySlabs slabs(start, inv, radius);
    bool done = false;
    model.Walk([&](const float* box, float& key) {
                   return slabs.Hits(box, len, key);
               },
               [&](const uint32_t* tris, const uint32_t* corners, uint32_t count) {
                   for (uint32_t i = 0; i < count && !done; ++i) {
                       const uint32_t tri = tris[i];
                       const uint32_t* t = corners + size_t(i) * 3;
                       const float d = SegmentTriangleDistanceSq(
                           start, end, mesh.Vertex(t[0]), mesh.Vertex(t[1]), mesh.Vertex(t[2]));
                       if (!(d < r2)) continue;
                       cache.touched.push_back(tri);
                       if (m_FirstContact) done = true;
                   }
               },
               [&](float) { return !done; });
    return !cache.touched.empty();
}

}  // namespace ckit
