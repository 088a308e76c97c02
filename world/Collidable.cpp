#include "world/Collidable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/PQVariableEnum.h"
#include "platform/math/Math.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/CollisionPolygonData.h"
#include "world/CollisionQuery.h"
#include "world/PQColCell.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"

using QueryRun = WorldObjectContext::QueryRun;

PQ_ENUM_NAMES(eCollidableType, "COLLIDABLE_NONE", "COLLIDABLE_BOUNDINGBOX", "COLLIDABLE_BONEBOXES",
              "COLLIDABLE_POLYGON");

bool Collidable::Test(CollisionQuery&) {
    return false;
}

bool Collidable::StrikeBounds(const CollisionQuery&, float*, float*, std::vector<StrikePart>&, std::vector<float>&,
                              bool& partsKnown) {
    partsKnown = false;
    return false;
}

void AppendBoxBlock(std::vector<float>& blocks, const float (*low)[3], const float (*high)[3], size_t count) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (int row = 0; row < 6; ++row)
        for (size_t k = 0; k < 4; ++k)
            blocks.push_back(k < count ? (row < 3 ? low[k][row] : high[k][row - 3]) : (row < 3 ? kInf : -kInf));
}

void StrikePart::Prepare(const AABoundingBox& runBox, const Vec3& low, const Vec3& high) {
    const Vec3 &runLow = runBox.GetMin(), &runHigh = runBox.GetMax();
    const float rl[3] = {runLow.x, runLow.y, runLow.z}, rh[3] = {runHigh.x, runHigh.y, runHigh.z};
    const float bl[3] = {low.x, low.y, low.z}, bh[3] = {high.x, high.y, high.z};
    // The farthest each coordinate of a ray's end inside the box lies from the origin: the
    // carried terms of any such end are no larger.
    float reach[3];
    for (int j = 0; j < 3; ++j) reach[j] = std::max(std::fabs(rl[j] - origin[j]), std::fabs(rh[j] - origin[j]));
    for (int k = 0; k < 3; ++k) {
        const float* a = axes[k];
        margin[k] = 1e-5f * (2.0f * (reach[0] * std::fabs(a[0]) + reach[1] * std::fabs(a[1]) + reach[2] * std::fabs(a[2]))) +
                    1e-30f;
        below[k] = bl[k] - margin[k];
        above[k] = bh[k] + margin[k];
        for (int j = 0; j < 3; ++j) columns[j][k] = axes[k][j];
    }
    margin[3] = below[3] = above[3] = 0.0f;
    for (int j = 0; j < 3; ++j) columns[j][3] = 0.0f;
}

bool StrikePart::MayMeetInFrame(const Vec3& start, const Vec3& end, const float* recordBlocks) const {
    const float s[3] = {start.x - origin[0], start.y - origin[1], start.z - origin[2]};
    const float e[3] = {end.x - origin[0], end.y - origin[1], end.z - origin[2]};
    // Carried with the axis over its squared length, not divided by it as the cell carries it:
    // the two differ by a few roundings of the terms' sizes, far inside the margin.
    // The ray's carried box, widened by the margin on each side.
    float near[4], far[4];
#if defined(__SSE2__)
    // The three axes side by side, each lane summing its terms in the order the scalar
    // carrying below does.
    const __m128 c0 = _mm_loadu_ps(columns[0]), c1 = _mm_loadu_ps(columns[1]), c2 = _mm_loadu_ps(columns[2]);
    const __m128 ps = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(s[0]), c0), _mm_mul_ps(_mm_set1_ps(s[1]), c1)),
                                 _mm_mul_ps(_mm_set1_ps(s[2]), c2));
    const __m128 pe = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(e[0]), c0), _mm_mul_ps(_mm_set1_ps(e[1]), c1)),
                                 _mm_mul_ps(_mm_set1_ps(e[2]), c2));
    const __m128 below4 = _mm_loadu_ps(below), above4 = _mm_loadu_ps(above);
    const __m128 beyond = _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(ps, below4), _mm_cmplt_ps(pe, below4)),
                                    _mm_and_ps(_mm_cmpgt_ps(ps, above4), _mm_cmpgt_ps(pe, above4)));
    if ((_mm_movemask_ps(beyond) & 7) != 0) return false;
    if (recordsCount == kEveryRecord) return true;
    // A lane that is not a number leaves its bound so, which meets every box.
    const __m128 margin4 = _mm_loadu_ps(margin);
    _mm_storeu_ps(near, _mm_sub_ps(_mm_min_ps(ps, pe), margin4));
    _mm_storeu_ps(far, _mm_add_ps(_mm_max_ps(ps, pe), margin4));
    const bool open = (_mm_movemask_ps(_mm_cmpunord_ps(ps, pe)) & 7) != 0;
#else
    bool open = false;
    for (int k = 0; k < 3; ++k) {
        const float* a = axes[k];
        const float ps = s[0] * a[0] + s[1] * a[1] + s[2] * a[2];
        const float pe = e[0] * a[0] + e[1] * a[1] + e[2] * a[2];
        if ((ps < below[k] && pe < below[k]) || (ps > above[k] && pe > above[k])) return false;
        near[k] = std::min(ps, pe) - margin[k];
        far[k] = std::max(ps, pe) + margin[k];
        if (std::isnan(ps) || std::isnan(pe)) open = true;
    }
    if (recordsCount == kEveryRecord) return true;
#endif
    if (open) return true;
    // The triangles' boxes the run's box meets, four at a time: a ray that meets none of them
    // meets no triangle the cell's test could strike.
    const float* block = recordBlocks + recordsFirst;
    for (uint32_t first = 0; first < recordsCount; first += 4, block += 24)
        if (BoxBlockMarks(block, near, far)) return true;
    return false;
}

bool CollidableAABB::Test(CollisionQuery& query) {
    return query.TestAABB(m_Owner->GetWorldBox(), true);
}

namespace {

Vec3 Row(const Matrix44& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// The point in the bone's frame: the translation removed, then each axis row divided by its
// squared length. A degenerate axis gives 0 on it rather than a division by zero.
Vec3 IntoFrame(const Matrix44& m, const Vec3& point) {
    const Vec3 d = point - Row(m, 3);
    float out[3];
    for (int k = 0; k < 3; ++k) {
        const Vec3 axis = Row(m, k);
        const float lengthSq = Vec3LengthSq(axis);
        out[k] = lengthSq > 0 ? Vec3Dot(d, axis) / lengthSq : 0.0f;
    }
    return {out[0], out[1], out[2]};
}

// AABoundingBox::Contains in line (asked of every ray a shape meets within a query run).
bool Holds(const AABoundingBox& box, const AABoundingBox& other) {
    const Vec3 &mn = box.GetMin(), &mx = box.GetMax(), &on = other.GetMin(), &ox = other.GetMax();
    return on.x >= mn.x && on.y >= mn.y && on.z >= mn.z && ox.x <= mx.x && ox.y <= mx.y && ox.z <= mx.z;
}

}  // namespace

bool CollidableAnimatedOABB::Test(CollisionQuery& query) {
    const AnimatedBoneBoxes* bones = m_Owner->GetAnimatedBoneBoxes();
    if (!bones || !bones->enabled) return false;
    if (!query.TestAABB(m_Owner->GetWorldBox(), false)) return false;
    // A bone without a matrix cannot be placed: only bones that have both are tested.
    const size_t n = std::min(bones->boxes.size(), bones->matrices.size());
    const size_t first = bones->boxes.size() > 1 ? 1 : 0;
    const float s = (1.0f - m_BoxScale) * 0.5f;
    bool result = false;
    for (size_t i = first; i < n; ++i) {
        if (!m_Owner->IsPartCollidable(query, static_cast<int>(i))) continue;
        const Matrix44& M = bones->matrices[i];
        const Vec3& bmin = bones->boxes[i].GetMin();
        const Vec3& bmax = bones->boxes[i].GetMax();
        AABoundingBox local;
        local.Set(bmin * (1 - s) + bmax * s, bmax * (1 - s) + bmin * s);
        Vec3 scale{1, 1, 1};
        if (query.m_Radius > 0.001f)
            scale = {Vec3Length(Row(M, 0)), Vec3Length(Row(M, 1)), Vec3Length(Row(M, 2))};
        CollisionQuery localQuery(IntoFrame(M, query.m_Start), IntoFrame(M, query.m_End),
                                  query.m_Radius, scale);
        if (!localQuery.TestAABB(local, true)) continue;
        m_Owner->GetCollisionInfo().SetHitPart(static_cast<int32_t>(i));
        result = true;
        const Vec3 contact = Vec3TransformCoord(localQuery.m_Contact, M);
        const Vec3 normal = Vec3Normalize(Vec3TransformNormal(localQuery.m_Normal, M));
        query.SetContact(contact, normal);
        // Later bones must be nearer than this one.
        if (query.m_InvLengthSq > 0) query.SetEnd(Vec3TransformCoord(localQuery.m_End, M));
    }
    return result;
}

CollidablePolygon::CollidablePolygon(WorldObject* owner) : Collidable(owner) {
    if (CollisionCellStore* store = CollisionCellStore::GetCurrent()) m_Cell = store->AddCell();
}

CollidablePolygon::~CollidablePolygon() {
    if (CollisionCellStore* store = CollisionCellStore::GetCurrent()) store->RemoveCell(m_Cell);
}

bool CollidablePolygon::Test(CollisionQuery& query) {
    CollisionCellStore* store = CollisionCellStore::GetCurrent();
    // The store may have dropped its cells (a new level) while the shape lived.
    if (!store || !store->HoldsCell(m_Cell)) return false;
    const ckit::RayStart* start = nullptr;
    if (const QueryRun* run = QueryRun::Open()) {
        if (m_RunStartNumber != run->GetNumber()) {
            const Vec3& low = run->GetBox().GetMin();
            const Vec3& high = run->GetBox().GetMax();
            const float runLow[3] = {low.x, low.y, low.z}, runHigh[3] = {high.x, high.y, high.z};
            m_Cell->GetModel().FindRayStart(runLow, runHigh, m_RunStart);
            m_RunStartNumber = run->GetNumber();
        }
        start = &m_RunStart;
    }
    if (!m_Cell->Test(query, false, store->GetQueries(), start)) return false;
    m_Owner->OnPolygonContact(query.m_Contact, query.m_Normal);
    m_Owner->GetCollisionInfo().SetHitMaterial(query.m_HitMaterial);
    return true;
}

CollidablePolygonMoving::CollidablePolygonMoving(WorldObject* owner) : Collidable(owner) {
    if (m_Owner) m_Owner->GetCollisionPolygonData();
}

void CollidablePolygonMoving::Pose(const CollisionPolygonData& data, const AnimatedBoneBoxes& bones) {
    const size_t n = bones.matrices.size();
    if (bones.stamp != 0 && bones.stamp == m_PosedStamp && &data == m_PosedData && m_PosedCount == n) return;
    // Each row padded to whole groups of eight with inverted boxes.
    const size_t row = (n + 7) / 8 * 8;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    m_Posed.resize(6 * row);
    for (int a = 0; a < 3; ++a) {
        std::fill_n(m_Posed.begin() + std::ptrdiff_t(size_t(a) * row + n), row - n, kInf);
        std::fill_n(m_Posed.begin() + std::ptrdiff_t(size_t(3 + a) * row + n), row - n, -kInf);
    }
    m_PosedCount = n;
    float all[6] = {kInf, kInf, kInf, -kInf, -kInf, -kInf};
    bool open[3] = {false, false, false};
    for (size_t i = 0; i < n; ++i) {
        float low[3] = {kInf, kInf, kInf}, high[3] = {-kInf, -kInf, -kInf};
        const PQColCell* cell = data.GetCell(static_cast<uint32_t>(i));
        if (cell && cell->HoldsRecords()) {
            cell->PosedBounds(bones.matrices[i], low, high);
            for (int a = 0; a < 3; ++a) {
                // A bound that is not a number turns no ray away from its bone: nor from the union.
                if (std::isnan(low[a]) || std::isnan(high[a])) open[a] = true;
                all[a] = std::min(all[a], low[a]);
                all[3 + a] = std::max(all[3 + a], high[a]);
            }
        }
        for (int a = 0; a < 3; ++a) {
            m_Posed[size_t(a) * row + i] = low[a];
            m_Posed[size_t(3 + a) * row + i] = high[a];
        }
    }
    for (int a = 0; a < 3; ++a) {
        m_UnionLow[a] = open[a] ? -kInf : all[a];
        m_UnionHigh[a] = open[a] ? kInf : all[3 + a];
    }
    m_PosedStamp = bones.stamp;
    m_PosedData = &data;
    ++m_PosedVersion;
}

void CollidablePolygonMoving::GatherRunBones(const AABoundingBox& box) {
    const size_t n = m_PosedCount, row = (n + 7) / 8 * 8;
    const Vec3& bn = box.GetMin();
    const Vec3& bx = box.GetMax();
    m_RunBones.clear();
    for (size_t i = 0; i < n; ++i) {
        // The cull's own comparisons: a bound that is not a number keeps its bone.
        const float* p = m_Posed.data() + i;
        if (!(p[0] > bx.x || p[row] > bx.y || p[2 * row] > bx.z || p[3 * row] < bn.x || p[4 * row] < bn.y ||
              p[5 * row] < bn.z))
            m_RunBones.push_back(static_cast<uint32_t>(i));
    }
    const size_t count = m_RunBones.size(), runRow = (count + 3) / 4 * 4;
    m_RunPosed.assign(6 * runRow, 0.0f);
    for (int a = 0; a < 6; ++a)
        for (size_t k = 0; k < count; ++k)
            m_RunPosed[size_t(a) * runRow + k] = m_Posed[size_t(a) * row + m_RunBones[k]];
}

bool CollidablePolygonMoving::PoseForRun(const CollisionQuery& ray, const CollisionPolygonData& data,
                                         const AnimatedBoneBoxes& bones) {
    Pose(data, bones);
    const QueryRun* run = bones.stamp != 0 ? QueryRun::Open() : nullptr;
    if (!run || !Holds(run->GetBox(), ray.m_SweptBox)) return false;
    if (m_RunNumber != run->GetNumber() || m_RunVersion != m_PosedVersion) {
        GatherRunBones(run->GetBox());
        m_RunNumber = run->GetNumber();
        m_RunVersion = m_PosedVersion;
    }
    return true;
}

bool CollidablePolygonMoving::StrikeBounds(const CollisionQuery& ray, float low[3], float high[3],
                                           std::vector<StrikePart>& parts, std::vector<float>& recordBlocks,
                                           bool& partsKnown) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // A part with more triangles near the run than this is asked by its box alone.
    constexpr size_t kMostRecords = 32;
    partsKnown = false;
    for (int a = 0; a < 3; ++a) {
        low[a] = kInf;
        high[a] = -kInf;
    }
    // Where Test turns every query away, the box holds nothing.
    const CollisionPolygonData* data = m_Owner->GetCollisionPolygonData();
    partsKnown = true;
    if (!data || data->GetCellCount() == 0) return true;
    const AnimatedBoneBoxes* bones = m_Owner->GetAnimatedBoneBoxes();
    if (!bones || !bones->enabled) return true;
    partsKnown = false;
    if (ray.m_Radius != 0 || !PoseForRun(ray, *data, *bones)) return false;
    const size_t count = m_RunBones.size(), row = (count + 3) / 4 * 4;
    const size_t first = parts.size(), firstBlock = recordBlocks.size();
    const AABoundingBox& runBox = QueryRun::Open()->GetBox();
    const Vec3 runCentre = (runBox.GetMin() + runBox.GetMax()) * 0.5f;
    const Vec3 runHalf = (runBox.GetMax() - runBox.GetMin()) * 0.5f;
    bool framed = true;
    for (size_t k = 0; k < count; ++k) {
        StrikePart part;
        for (int a = 0; a < 3; ++a) {
            part.posedLow[a] = m_RunPosed[size_t(a) * row + k];
            part.posedHigh[a] = m_RunPosed[size_t(3 + a) * row + k];
        }
        // A bound that is not a number never misses in the cull: the union is open there.
        const auto widen = [&] {
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], std::isnan(part.posedLow[a]) ? -kInf : part.posedLow[a]);
                high[a] = std::max(high[a], std::isnan(part.posedHigh[a]) ? kInf : part.posedHigh[a]);
            }
        };
        const uint32_t bone = m_RunBones[k];
        const PQColCell* cell = data->GetCell(bone);
        if (!cell || !cell->HoldsRecords() || bone >= bones->matrices.size()) {
            widen();
            continue;
        }
        const Matrix44& M = bones->matrices[bone];
        bool partFramed = true;
        for (int a = 0; a < 3; ++a) {
            const float lengthSq = M.m[a][0] * M.m[a][0] + M.m[a][1] * M.m[a][1] + M.m[a][2] * M.m[a][2];
            // A flattened or unbounded frame is not carried this way: nothing of the parts is told.
            if (!(std::isnormal(lengthSq) && lengthSq < 1e30f)) partFramed = false;
            for (int c = 0; c < 3; ++c) {
                part.axes[a][c] = M.m[a][c] / lengthSq;
                if (!std::isfinite(part.axes[a][c])) partFramed = false;
            }
            part.origin[a] = M.m[3][a];
            if (!std::isfinite(part.origin[a])) partFramed = false;
        }
        if (partFramed) {
            // The run's box carried into the bone's frame, widened far above the rounding of
            // the carrying: every ray of the run lies inside it there, and can strike only the
            // triangles whose boxes it meets. A shower of sparks inside a big beast lies within
            // the boxes of many of its bones and yet far from most of their triangles: a bone
            // with none near is neither a part nor within the bounds.
            const float c[3] = {runCentre.x - part.origin[0], runCentre.y - part.origin[1],
                                runCentre.z - part.origin[2]};
            const float h[3] = {runHalf.x, runHalf.y, runHalf.z};
            float carriedLow[3], carriedHigh[3];
            for (int a = 0; a < 3; ++a) {
                const float* axis = part.axes[a];
                const float centre = c[0] * axis[0] + c[1] * axis[1] + c[2] * axis[2];
                const float half = h[0] * std::fabs(axis[0]) + h[1] * std::fabs(axis[1]) + h[2] * std::fabs(axis[2]);
                const float reach = half + 1e-3f * (1.0f + std::fabs(centre) + half);
                carriedLow[a] = centre - reach;
                carriedHigh[a] = centre + reach;
            }
            m_Gathered.clear();
            if (cell->GatherRecordsMeeting({carriedLow[0], carriedLow[1], carriedLow[2]},
                                           {carriedHigh[0], carriedHigh[1], carriedHigh[2]}, m_Gathered,
                                           kMostRecords)) {
                if (m_Gathered.empty()) continue;
                part.recordsFirst = uint32_t(recordBlocks.size());
                part.recordsCount = uint32_t(m_Gathered.size());
                for (size_t g = 0; g < m_Gathered.size(); g += 4) {
                    float boxLow[4][3], boxHigh[4][3];
                    const size_t n = std::min<size_t>(4, m_Gathered.size() - g);
                    for (size_t i = 0; i < n; ++i) {
                        const ColTriangle& record = *m_Gathered[g + i];
                        const float rl[3] = {record.min.x, record.min.y, record.min.z};
                        const float rh[3] = {record.max.x, record.max.y, record.max.z};
                        std::copy(rl, rl + 3, boxLow[i]);
                        std::copy(rh, rh + 3, boxHigh[i]);
                    }
                    AppendBoxBlock(recordBlocks, boxLow, boxHigh, n);
                }
            }
        } else {
            framed = false;
        }
        widen();
        part.bone = bone;
        if (partFramed) part.Prepare(runBox, cell->GetMin(), cell->GetMax());
        parts.push_back(part);
    }
    if (framed) {
        partsKnown = true;
    } else {
        parts.resize(first);
        recordBlocks.resize(firstBlock);
    }
    return true;
}

bool CollidablePolygonMoving::Test(CollisionQuery& query) {
    const CollisionPolygonData* data = m_Owner->GetCollisionPolygonData();
    if (!data || data->GetCellCount() == 0) return false;
    const AnimatedBoneBoxes* bones = m_Owner->GetAnimatedBoneBoxes();
    if (!bones || !bones->enabled) return false;
    const bool ray = query.m_Radius == 0;
    // Within an open run whose box holds the ray, only the bones whose posed bounds meet that
    // box can pass the cull below: where none does the ray strikes nothing here.
    const bool run = ray && PoseForRun(query, *data, *bones);
    if (run && m_RunBones.empty()) return false;
    if (!query.TestAABB(m_Owner->GetWorldBox(), false)) return false;
    bool result = false;
    const size_t n = bones->matrices.size();
    const auto test = [&](size_t i) {
        const PQColCell* cell = data->GetCell(static_cast<uint32_t>(i));
        if (!cell || !m_Owner->IsPartCollidable(query, static_cast<int>(i))) return;
        // Each bone accepts only contacts nearer than the one the query holds. A ray reaches
        // here only through the cull of the posed bounds.
        if (!cell->TestInFrame(query, bones->matrices[i], ray)) return;
        m_Owner->GetCollisionInfo().SetHitPart(static_cast<int32_t>(i));
        m_Owner->GetCollisionInfo().SetHitMaterial(query.m_HitMaterial);
        result = true;
    };
    if (!ray) {
        for (size_t i = 0; i < n; ++i) test(i);
        return result;
    }
    // A ray is turned away from the bones whose posed bounds its swept box misses, as
    // TestInFrame would turn it away. A hit shortens the query and TestInFrame tests the
    // shortened one, so the bones picked by the whole ray can only be too many, never too few.
    const Vec3 sn = query.m_SweptBox.GetMin();
    const Vec3 sx = query.m_SweptBox.GetMax();
    if (!PQColCell::RayMayMeet(sn, sx, m_UnionLow, m_UnionHigh)) return false;
    if (run) {
        // The walk has already carried this ray into the frames of the run's bones: those it
        // passed over lie beyond their cells' boxes, where TestInFrame turns the ray away, and
        // the rest rise as the cull below would pick them.
        size_t admittedCount = 0;
        if (const uint32_t* admitted = QueryRun::Open()->AdmittedParts(m_Owner, &query, admittedCount)) {
            for (size_t k = 0; k < admittedCount; ++k) test(admitted[k]);
            return result;
        }
    }
    // Inside a run's box the cull goes over the run's bones alone: a bone whose bounds miss
    // the run's box lie, on some axis, beyond the ray's swept box too, which the box holds.
    const size_t count = run ? m_RunBones.size() : n;
    const size_t row = run ? (count + 3) / 4 * 4 : (n + 7) / 8 * 8;
    const float* posed = run ? m_RunPosed.data() : m_Posed.data();
    const uint32_t* numbers = run ? m_RunBones.data() : nullptr;
    // Four bones at a time: a bit per bone that may be struck. A bound that is not a number
    // fails every comparison, and so is never a miss.
    for (size_t first = 0; first < count; first += 4) {
#if defined(__SSE2__)
        const float* p = posed + first;
        __m128 miss = _mm_cmpgt_ps(_mm_loadu_ps(p), _mm_set1_ps(sx.x));
        miss = _mm_or_ps(miss, _mm_cmpgt_ps(_mm_loadu_ps(p + row), _mm_set1_ps(sx.y)));
        miss = _mm_or_ps(miss, _mm_cmpgt_ps(_mm_loadu_ps(p + 2 * row), _mm_set1_ps(sx.z)));
        miss = _mm_or_ps(miss, _mm_cmplt_ps(_mm_loadu_ps(p + 3 * row), _mm_set1_ps(sn.x)));
        miss = _mm_or_ps(miss, _mm_cmplt_ps(_mm_loadu_ps(p + 4 * row), _mm_set1_ps(sn.y)));
        miss = _mm_or_ps(miss, _mm_cmplt_ps(_mm_loadu_ps(p + 5 * row), _mm_set1_ps(sn.z)));
        unsigned marks = ~unsigned(_mm_movemask_ps(miss)) & 0xFu;
#else
        unsigned marks = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t i = first + k;
            const bool miss = posed[i] > sx.x || posed[row + i] > sx.y || posed[2 * row + i] > sx.z ||
                              posed[3 * row + i] < sn.x || posed[4 * row + i] < sn.y || posed[5 * row + i] < sn.z;
            if (!miss) marks |= 1u << k;
        }
#endif
        // Not the padding past the last bone.
        if (count - first < 4) marks &= (1u << (count - first)) - 1;
        while (marks) {
            const size_t k = first + size_t(std::countr_zero(marks));
            test(numbers ? numbers[k] : k);
            marks &= marks - 1;
        }
    }
    return result;
}
