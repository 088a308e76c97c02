// The collision shapes of world objects. A shape answers one question, whether a collision
// query hits it, and on a hit writes the contact into the query. An object carries up to four
// shapes in its CollisionInfo, one per level of detail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/PQEnumTable.h"
#include "platform/collision/CollisionKit.h"
#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"

class CollisionPolygonData;
class CollisionQuery;
class PQColCell;
struct ColTriangle;
class WorldObject;

// Shape kinds, stored by name in the collidable information of models.
enum eCollidableType : int32_t {
    COLLIDABLE_NONE = 0,
    COLLIDABLE_BOUNDINGBOX = 1,
    COLLIDABLE_BONEBOXES = 2,
    COLLIDABLE_POLYGON = 3,
};
PQ_ENUM_TABLE(eCollidableType);

// What an animated model offers its bone boxes: one box per bone in the bone's frame and one
// world matrix per bone (axes orthogonal, possibly scaled). `stamp` is the same for as long as
// boxes and matrices are; 0 when the owner cannot tell, and then nothing is kept from them.
struct AnimatedBoneBoxes {
    bool enabled = true;
    std::vector<AABoundingBox> boxes;
    std::vector<Matrix44> matrices;
    uint64_t stamp = 0;
};

// A part of a shape as a query run's rays meet it (a bone's cell): its posed bounds, compared as
// the shape's cull compares them, the frame's axes each over its squared length and the frame's
// origin, and the cell's box in that frame (widened, in `below` and `above`). A ray whose ends,
// carried into the frame, lie beyond the box on one side of some axis by more than the rounding
// of the carrying cannot strike the part (PQColCell::TestInFrame would turn it away).
// Beside the box, the boxes of the part's triangles that the run's box, carried into the frame,
// meets (a triangle outside it cannot be struck by a ray of the run): a ray whose ends, carried
// so, lie beyond each of them as beyond the box cannot strike the part either. They are kept in
// the run's record blocks from `recordsFirst` (a float's index), four boxes to a block of six
// rows (the low x of each, ..., the high z), `recordsCount` boxes; kEveryRecord when they were
// not gathered (a part with too many), and then the box alone is asked.
struct StrikePart {
    static constexpr uint32_t kEveryRecord = 0xFFFFFFFFu;

    float posedLow[3], posedHigh[3];
    float axes[3][3];
    float origin[3];
    uint32_t bone;  // the shape's own number of the part
    uint32_t recordsFirst = 0, recordsCount = kEveryRecord;
    // Made by Prepare for the rays of a run's box: the margin of the carrying on each axis (as
    // large as any ray's inside the box makes it), the cell's box widened by it, and the axes'
    // columns, each padded to four lanes.
    float margin[4], below[4], above[4];
    float columns[3][4];

    // Works out the margins, the widened box and the columns above for rays inside `runBox`
    // and the cell's box from `low` to `high`, once the axes and origin are set.
    void Prepare(const AABoundingBox& runBox, const Vec3& low, const Vec3& high);

    // Whether a ray from start to end inside the run's box, whose swept box meets the posed
    // bounds (compared as PQColCell::RayMayMeet compares them), may strike the part: its ends
    // carried into the part's frame against its box, then against its triangles' boxes in
    // `recordBlocks` (the run's); a number that is not one never turns the ray away.
    bool MayMeetInFrame(const Vec3& start, const Vec3& end, const float* recordBlocks) const;
};

// A bit for each of a block's four boxes (six rows of four: lows x, y, z, then highs) that
// meets the box from `low` to `high`, bounds included; a bound that is not a number is never
// a miss.
inline unsigned BoxBlockMarks(const float* block, const float low[3], const float high[3]) {
#if defined(__SSE2__)
    __m128 miss = _mm_cmpgt_ps(_mm_loadu_ps(block), _mm_set1_ps(high[0]));
    miss = _mm_or_ps(miss, _mm_cmpgt_ps(_mm_loadu_ps(block + 4), _mm_set1_ps(high[1])));
    miss = _mm_or_ps(miss, _mm_cmpgt_ps(_mm_loadu_ps(block + 8), _mm_set1_ps(high[2])));
    miss = _mm_or_ps(miss, _mm_cmplt_ps(_mm_loadu_ps(block + 12), _mm_set1_ps(low[0])));
    miss = _mm_or_ps(miss, _mm_cmplt_ps(_mm_loadu_ps(block + 16), _mm_set1_ps(low[1])));
    miss = _mm_or_ps(miss, _mm_cmplt_ps(_mm_loadu_ps(block + 20), _mm_set1_ps(low[2])));
    return ~unsigned(_mm_movemask_ps(miss)) & 0xFu;
#else
    unsigned marks = 0;
    for (int k = 0; k < 4; ++k)
        if (!(block[k] > high[0] || block[4 + k] > high[1] || block[8 + k] > high[2] || block[12 + k] < low[0] ||
              block[16 + k] < low[1] || block[20 + k] < low[2]))
            marks |= 1u << k;
    return marks;
#endif
}

// Appends four boxes' block (six rows of four) to `blocks`; past `count`, boxes that meet nothing.
void AppendBoxBlock(std::vector<float>& blocks, const float (*low)[3], const float (*high)[3], size_t count);

class Collidable {
public:
    explicit Collidable(WorldObject* owner) : m_Owner(owner) {}
    virtual ~Collidable() = default;
    Collidable(const Collidable&) = delete;
    Collidable& operator=(const Collidable&) = delete;

    // Never hits.
    virtual bool Test(CollisionQuery& query);
    // Whether a box is known, within the open query run holding the ray, outside which no ray
    // of the run strikes the shape: a ray whose swept box misses it (on some axis its low above
    // the box's high or its high below the box's low) is turned away by Test. low > high on an
    // axis: no ray of the run strikes it. None is known by default. Where the shape can tell
    // which of its parts a ray of the run may strike, it appends them to `parts` (and their
    // triangles' boxes to `recordBlocks`) and sets `partsKnown`: a ray that may meet none of
    // them strikes nothing.
    virtual bool StrikeBounds(const CollisionQuery& ray, float low[3], float high[3], std::vector<StrikePart>& parts,
                              std::vector<float>& recordBlocks, bool& partsKnown);
    WorldObject* GetOwner() const { return m_Owner; }

protected:
    WorldObject* m_Owner;
};

// The owner's world box.
class CollidableAABB : public Collidable {
public:
    using Collidable::Collidable;
    bool Test(CollisionQuery& query) override;
};

// Boxes carried by the owner's animated bones, each scaled about its own centre.
class CollidableAnimatedOABB : public Collidable {
public:
    using Collidable::Collidable;
    // Tests every bone box (box 0 only when it is the only one) and keeps the nearest contact;
    // the struck bone becomes the owner's hit part.
    bool Test(CollisionQuery& query) override;

    float m_BoxScale = 1.0f;
};

// Terrain geometry held in a collision cell of the current cell store. The cell is made with
// the shape and removed from the store with it.
class CollidablePolygon : public Collidable {
public:
    explicit CollidablePolygon(WorldObject* owner);
    ~CollidablePolygon() override;
    bool Test(CollisionQuery& query) override;
    PQColCell* GetCell() const { return m_Cell; }

private:
    PQColCell* m_Cell = nullptr;
    // A query run's rays (a shower of bouncing sparks) lie in a small box deep inside the
    // cell's tree: where their walks begin, found at the run's first ray while its number
    // stands.
    ckit::RayStart m_RunStart;
    uint64_t m_RunStartNumber = 0;
};

// The real triangles of a moving model, bone by bone: cell i of the model resource's collision
// data, carried by bone matrix i of the owner's animation. The data is asked of the owner at
// every test (it belongs to the model resource, which a model change may replace), so a shape
// never keeps a pointer its owner has let go.
class CollidablePolygonMoving : public Collidable {
public:
    // Asks the owner for the data once, so that it is generated now rather than at the first hit.
    explicit CollidablePolygonMoving(WorldObject* owner);
    // The nearest hit over every collidable bone; the struck bone becomes the owner's hit part.
    bool Test(CollisionQuery& query) override;
    // The union of the posed bounds of the run's bones: Test's cull turns away every ray that
    // misses it.
    // Its parts are the run's bones with triangles and a frame of finite, nonzero axes, less
    // those none of whose triangles the run's box meets.
    bool StrikeBounds(const CollisionQuery& ray, float low[3], float high[3], std::vector<StrikePart>& parts,
                      std::vector<float>& recordBlocks, bool& partsKnown) override;

private:
    // Brings the posed bounds up to the owner's bones.
    void Pose(const CollisionPolygonData& data, const AnimatedBoneBoxes& bones);
    // Gathers the bones whose posed bounds meet the box.
    void GatherRunBones(const AABoundingBox& box);
    // Brings the posed bounds up to the owner's bones; then whether an open query run's box
    // holds the ray, and if so gathers the run's bones unless they stand.
    bool PoseForRun(const CollisionQuery& ray, const CollisionPolygonData& data, const AnimatedBoneBoxes& bones);

    // Each bone cell's posed bounds (PQColCell::PosedBounds; a bone without a cell or
    // triangles has an inverted box) and their union: a ray that misses a bone's bounds cannot
    // strike it, one that misses the union strikes none. A crowd of models under a shower of
    // bouncing particles asks the same poses thousands of times a frame: they are kept while the
    // owner's bones keep their stamp. Six rows of one float per bone (the low x of every bone,
    // then the low y, ..., the high z), so that bones are tested eight at a time.
    std::vector<float> m_Posed;
    size_t m_PosedCount = 0;
    float m_UnionLow[3] = {0, 0, 0};
    float m_UnionHigh[3] = {0, 0, 0};
    uint64_t m_PosedStamp = 0;
    const CollisionPolygonData* m_PosedData = nullptr;
    uint64_t m_PosedVersion = 0;  // moved each time the posed bounds are made again
    // A query run's rays (a shower of bouncing sparks) lie in a small box that meets the posed
    // bounds of a few bones of the models crowded round them: those bones (their numbers,
    // rising) and their bounds in rows as above, gathered at the run's first ray, while the
    // run's number and the posed bounds stand.
    std::vector<uint32_t> m_RunBones;
    std::vector<float> m_RunPosed;
    uint64_t m_RunNumber = 0;
    uint64_t m_RunVersion = 0;
    std::vector<const ColTriangle*> m_Gathered;  // a bone's triangles near the run, as its part is made
};
