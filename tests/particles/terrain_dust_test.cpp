// The terrain dust: the probe grid its box and spacing give, the nodes it keeps (one per
// height, highest first, at most the limit), the pick that favours the highest node, the
// emission through one kick-up per particle, and a box with no terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/PQVariableTemplate.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemTerrainDust.h"

namespace {

// Terrain dust over a height field of the test's own instead of the world's terrain.
class FieldDust : public ParticleSystemTerrainDust {
public:
    // Stands in for the ground: sets `y` and returns true where there is some, returns false for a
    // hole. Left unset, every probe misses.
    std::function<bool(float x, float z, float& y)> field;
    int kickUps = 0;

    // Counts the call, then runs the real kick-up, so live particle counts still come from the
    // class under test.
    void KickUpAt(int count, const Vec3& centre, const Vec3& size, const Vec3& velocity, float variance) override {
        ++kickUps;
        ParticleSystemTerrainDust::KickUpAt(count, centre, size, velocity, variance);
    }

protected:
    // Treats the probe as vertical: only the x and z of `from` are looked up. A height above
    // `from` or below `to` is a miss, so a test's field must stay within the probed heights to be
    // found.
    bool ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point, Vec3& normal) override {
        float y = 0.0f;
        // The empty check has to come first, as calling an empty std::function throws.
        if (!field || !field(from.x, from.z, y) || y > from.y || y < to.y) return false;
        point = {from.x, y, from.z};
        normal = {0, 1, 0};
        return true;
    }
};

// Global because the host's callback is a lambda without captures. It is read on each call, so a
// test can change the quality after SetUp.
int g_Quality = 2;

class TerrainDustTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
        g_Quality = 2;
        SetParticleHost({[] { return g_Quality; }, nullptr, nullptr, nullptr});
    }
    // The tests don't delete the dust they create. The object list is emptied while it is still
    // current and the session clock is still set; only then are both pointers cleared, before the
    // members they refer to are destroyed.
    void TearDown() override {
        SetParticleHost({});
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    // Terrain dust over a box `width` square in x and z, 20 high, with the spacing read from
    // its property.
    FieldDust* Dust(float width, float spacing) {
        auto* dust = new FieldDust;
        PQVariableSet* set = dust->GetVariableSet();
        PQVariableSet* box = set->FindAs<PQVariableSet>("KickupAABB");
        const auto corner = [&](const char* name, float x, float y, float z) {
            PQVariableSet* c = box->FindAs<PQVariableSet>(name);
            c->FindAs<PQVariableFloat>("x")->SetValue(x);
            c->FindAs<PQVariableFloat>("y")->SetValue(y);
            c->FindAs<PQVariableFloat>("z")->SetValue(z);
        };
        corner("Min", 0, -10, 0);
        corner("Max", width, 10, width);
        set->FindAs<PQVariableFloat>("DesNodeSize")->SetValue(spacing);
        // Comes after all the properties are set, since this is the step that takes them into the
        // dust.
        dust->ReadVariables();
        return dust;
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
};

// The cell count is the width over the spacing, kept between 1 and kMaxCells: 80 / 3 = 26.7 gives
// 27, and 1 / 4 still gives one cell. A spacing that is zero, negative or not a number becomes 4,
// while one too fine for the cap is kept as read and only the cells are limited.
TEST_F(TerrainDustTest, TheBoxAndSpacingGiveTheProbeGrid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float width, spacing;
        int cells;
        float spacingRead;
    } cases[] = {
            {"80 wide every 4", 80.0f, 4.0f, 20, 4.0f},
            {"80 wide every 3", 80.0f, 3.0f, 27, 3.0f},
            {"narrower than half a spacing", 1.0f, 4.0f, 1, 4.0f},
            {"a spacing finer than the cap", 80.0f, 0.01f, ParticleSystemTerrainDust::kMaxCells, 0.01f},
            {"no spacing", 80.0f, 0.0f, 20, 4.0f},
            {"a negative spacing", 80.0f, -2.0f, 20, 4.0f},
            {"a spacing not a number", 80.0f, nan, 20, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldDust* dust = Dust(c.width, c.spacing);
        EXPECT_EQ(dust->GetNodeSpacing(), c.spacingRead);
        dust->BuildNodes();
        EXPECT_EQ(dust->GetCellsX(), c.cells);
        EXPECT_EQ(dust->GetCellsZ(), c.cells);
        // Rays stand on the cell corners, one more than the cells along each axis: 20 cells give
        // 21 * 21 = 441. They are counted even though no field is set and all of them miss.
        EXPECT_EQ(dust->GetLastRayCount(), (c.cells + 1) * (c.cells + 1));
    }
}

// On the slope, z adds at most 0.08 while each step in x adds 0.4, so no two rays share a height,
// and the top is 8 + 0.08. The terraces have 39 cells and so 40 columns; the rays along z in a
// column share one height and leave one node, the last at 39 * 0.1 = 3.9.
TEST_F(TerrainDustTest, TheNodesAreTheHighestPointsOnePerHeight) {
    const struct {
        const char* name;
        float width, spacing;
        std::function<bool(float, float, float&)> field;
        uint32_t nodes;
        float highest;
    } cases[] = {
            {"level ground", 80.0f, 4.0f, [](float, float, float& y) { y = 1.0f; return true; }, 1, 1.0f},
            // 441 rays at distinct heights: the 150 highest.
            {"a slope", 80.0f, 4.0f, [](float x, float z, float& y) { y = x * 0.1f + z * 0.001f; return true; }, 150,
             8.08f},
            // Forty columns of rays along x, each a height of its own.
            {"forty terraces", 78.0f, 2.0f,
             [](float x, float, float& y) { y = std::floor(x / 2.0f + 0.5f) * 0.1f; return true; }, 40, 3.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldDust* dust = Dust(c.width, c.spacing);
        dust->field = c.field;
        dust->BuildCollidables();
        EXPECT_TRUE(dust->IsActive());
        ASSERT_EQ(dust->GetNodes().size(), c.nodes);
        // The limit drops to the number of nodes found when that is smaller, as with 1 and 40
        // here.
        EXPECT_EQ(dust->GetNodeLimit(), c.nodes);
        EXPECT_NEAR(dust->GetNodes().front().point.y, c.highest, 1e-4f);
        for (size_t i = 1; i < dust->GetNodes().size(); ++i)
            EXPECT_LT(dust->GetNodes()[i].point.y, dust->GetNodes()[i - 1].point.y);
    }
    // On level ground the one node is the first ray's, at the box's minimum x and z, and the
    // limit reads back through its property.
    FieldDust* level = Dust(80.0f, 4.0f);
    level->field = cases[0].field;
    level->BuildCollidables();
    EXPECT_EQ(level->GetNodes()[0].point.x, 0.0f);
    EXPECT_EQ(level->GetNodes()[0].point.z, 0.0f);
    // Writes the current limit out to the property that is read next.
    level->WriteVariables();
    EXPECT_EQ(level->GetVariableSet()->FindAs<PQVariableUInt>("NumNodes")->Get(), 1u);
}

// The expected indices fit the draw squared times 149, rounded down: 0.5 gives 37.25, so 37, and
// 0.99999 gives just under 149, so 148. The factors 0.999 and 1.001 keep the draws clear of
// rounding at the edge itself.
TEST_F(TerrainDustTest, TheHighestNodeIsPickedForDrawsBelowOneOverTheRootOfTheRest) {
    const float edge = 1.0f / std::sqrt(149.0f);
    const struct {
        float unit;
        size_t index;
    } cases[] = {{0.0f, 0}, {edge * 0.999f, 0}, {edge * 1.001f, 1}, {0.5f, 37}, {0.99999f, 148}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(ParticleSystemTerrainDust::NodeIndexFor(c.unit, 150), c.index);
    }
    EXPECT_EQ(ParticleSystemTerrainDust::NodeIndexFor(0.7f, 1), 0u);
    // Index 0 also comes back for an empty list, where it refers to no node, so a caller has to
    // check for nodes first.
    EXPECT_EQ(ParticleSystemTerrainDust::NodeIndexFor(0.7f, 0), 0u);
}

// Quality 1 halves twice: the 8 asked for become 4 kick-ups of one particle, and those 4 leave 2
// alive.
TEST_F(TerrainDustTest, EachParticleIsAKickUpThatPassesTheQualityAgain) {
    FieldDust* dust = Dust(80.0f, 4.0f);
    dust->field = [](float, float, float& y) { y = 0.0f; return true; };
    dust->BuildCollidables();
    g_Quality = 1;
    dust->EmitFromNodes(8);
    EXPECT_EQ(dust->kickUps, 4);
    EXPECT_EQ(dust->GetLiveCount(), 2u);
}

// The first box is 80 wide, so all 441 rays are cast and miss. The other two have ground but cast
// none: 3e38 fits in a float, yet the width from -3e38 to 3e38 overflows to infinity.
TEST_F(TerrainDustTest, ABoxWithNoTerrainGoesInactiveAndEmitsNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float width;
        bool ground;
        int rays;
    } cases[] = {
            {"no ground under the box", 40.0f, false, 441},
            {"a box without end", inf, true, 0},
            {"a box wider than a float holds", 3e38f, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldDust* dust = Dust(80.0f, 4.0f);
        if (c.ground) dust->field = [](float, float, float& y) { y = 0.0f; return true; };
        AABoundingBox box;
        box.Set({-c.width, -10, -c.width}, {c.width, 10, c.width});
        dust->SetKickupBox(box);
        // Gives the object's bounds the same extent as the kick-up box before the nodes are built.
        dust->ResetBounds(box.GetMin());
        dust->GrowBounds(box.GetMax());
        dust->BuildCollidables();
        EXPECT_EQ(dust->GetLastRayCount(), c.rays);
        EXPECT_EQ(dust->GetNodeLimit(), 0u);
        EXPECT_TRUE(dust->GetNodes().empty());
        EXPECT_FALSE(dust->IsActive());
        dust->EmitFromNodes(10);
        EXPECT_EQ(dust->GetLiveCount(), 0u);
    }
}

TEST_F(TerrainDustTest, ABoxCornerThatIsNotAFinitePointKeepsTheBoxItHad) {
    FieldDust* dust = Dust(80.0f, 4.0f);
    PQVariableSet* min = dust->GetVariableSet()->FindAs<PQVariableSet>("KickupAABB")->FindAs<PQVariableSet>("Min");
    // One bad component is enough. The box kept is the one `Dust` had already read, 0 to 80 in x.
    min->FindAs<PQVariableFloat>("x")->SetValue(std::numeric_limits<float>::quiet_NaN());
    dust->ReadVariables();
    EXPECT_EQ(dust->GetKickupBox().GetMin().x, 0.0f);
    EXPECT_EQ(dust->GetKickupBox().GetMax().x, 80.0f);
}

}  // namespace
