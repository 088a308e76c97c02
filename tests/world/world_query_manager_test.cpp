#include <gtest/gtest.h>

#include <cfloat>
#include <iterator>
#include <random>
#include <vector>

#include "platform/math/Math.h"
#include "tests/support/MathExpect.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"
#include "world_support.h"

namespace {

using world_test::Box;

struct Marker : MarkerBoxEntry {
    bool active = true;
    eAIMarkerBoxType kind = AIMBT_AVOIDANCE;
    AABoundingBox box;
    bool IsActive() const override { return active; }
    eAIMarkerBoxType GetKind() const override { return kind; }
    const AABoundingBox& GetWorldBox() const override { return box; }
};

struct Spot : HotSpotEntry {
    int type = 2;
    AABoundingBox box;
    bool IsActive() const override { return true; }
    int GetType() const override { return type; }
    const AABoundingBox& GetWorldBox() const override { return box; }
};

// A flat map at a given height over x, z in [0, 10], tilted by slope along x.
struct FlatMap : HeightMapEntry {
    float height = 0, slope = 0;
    uint32_t flags = 1;
    AABoundingBox box = Box({0, -100, 0}, {10, 100, 10});
    uint32_t GetCollisionTypeFlags() const override { return flags; }
    const AABoundingBox& GetBox() const override { return box; }
    bool SampleHeight(float x, float z, float& h, Vec3& n, const ResourceMaterial*& m) const override {
        if (x < 0 || x > 10 || z < 0 || z > 10) return false;
        h = height + slope * x;
        n = Vec3Normalize({-slope, 1, 0});
        m = reinterpret_cast<const ResourceMaterial*>(this);
        return true;
    }
};

struct Volume : AvoidanceVolumeEntry {
    float radius = 1;
    Vec3 start, end;
    bool avoidOthers = false;
    bool clear = true;
    mutable int asked = 0;
    AABoundingBox box = Box({-100, -100, -100}, {100, 100, 100});
    float GetRadius() const override { return radius; }
    const Vec3& GetStart() const override { return start; }
    const Vec3& GetEnd() const override { return end; }
    bool GetAvoidOthers() const override { return avoidOthers; }
    const AABoundingBox& GetBox() const override { return box; }
    bool IsClearOf(const AvoidanceVolumeEntry& other) const override {
        ++asked;
        return &other == this || clear;
    }
};

class Manager : public world_test::WorldTest {
protected:
    WorldQueryManager& manager = WorldQueryManager::Instance();
};

// Answers entity kinds by a table.
struct KindHost : ColliderHost {
    std::vector<std::pair<WorldObject*, int>> kinds;
    bool IsA(WorldObject* e, int type) override {
        for (auto& [o, t] : kinds)
            if (o == e && t == type) return true;
        return false;
    }
    float GetTargetPriority(WorldObject*, WorldObject*) override { return 0; }
    Vec3 GetTargetPoint(WorldObject*) override { return {}; }
    bool IsSinglePlayer() override { return true; }
    bool GetPlayerPosition(Vec3&) override { return false; }
    double GetGameTime() override { return 0; }
    void StartCameraShake(double, double, const Vec3&) override {}
    float Random() override { return 0; }
    void RailGunHitEffect(const Vec3&, const Vec3&) override {}
};

}  // namespace

TEST_F(Manager, CollideClearsTheAcceptedObjectFirst) {
    WorldObject* far = Place(Box({6, -1, -1}, {7, 1, 1}));
    WorldObject* near = Place(Box({2, -1, -1}, {3, 1, 1}));
    Collider collider;
    collider.m_Query.Set({0, 0, 0}, {10, 0, 0}, 0, 1, 1, 1);
    // Offered far first, the shortened ray still ends on the nearer box.
    EXPECT_EQ(manager.Collide(collider, nullptr), near);
    EXPECT_FLOAT_EQ(collider.m_Query.m_Contact.x, 2.0f);
    // The same collider asked again, now missing everything: no stale answer.
    collider.m_Query.Set({0, 5, 0}, {10, 5, 0}, 0, 1, 1, 1);
    EXPECT_EQ(manager.Collide(collider, nullptr), nullptr);
    // The spared object is never offered.
    collider.m_Query.Set({0, 0, 0}, {10, 0, 0}, 0, 1, 1, 1);
    EXPECT_EQ(manager.Collide(collider, near), far);
    // The AI entity lists hold none of them.
    EXPECT_EQ(manager.CollideAIEntities(collider, nullptr), nullptr);
    // Without a root context nothing is offered.
    WorldObjectContext::SetRoot(nullptr);
    EXPECT_EQ(manager.Collide(collider, nullptr), nullptr);
    WorldObjectContext::SetRoot(m_Root);
}

TEST_F(Manager, GenerateObjectListOfEveryEntity) {
    std::vector<WorldObject*> entities;
    for (AABoundingBox box : {Box({0, 0, 0}, {1, 1, 1}), Box({5, 0, 0}, {6, 1, 1}),
                              Box({1, 0, 0}, {2, 1, 1})}) {
        WorldObject* e = Place(box, false);
        m_Root->AddAIEntity(e);
        entities.push_back(e);
    }
    std::vector<WorldObject*> out{entities[1]};
    EXPECT_TRUE(manager.GenerateObjectList(out, Box({0.5f, 0, 0}, {3, 1, 1}), AITYPEID_ENTITY));
    EXPECT_EQ(out, (std::vector<WorldObject*>{entities[0], entities[2]}));
    // Another type without a host: nothing; with one, its answer.
    EXPECT_FALSE(manager.GenerateObjectList(out, Box({0.5f, 0, 0}, {3, 1, 1}), 4));
    EXPECT_TRUE(out.empty());
    KindHost host;
    host.kinds = {{entities[2], 4}};
    SetColliderHost(&host);
    EXPECT_TRUE(manager.GenerateObjectList(out, Box({0.5f, 0, 0}, {3, 1, 1}), 4));
    EXPECT_EQ(out, (std::vector<WorldObject*>{entities[2]}));
    SetColliderHost(nullptr);
}

TEST_F(Manager, HeightMaps) {
    FlatMap ground;
    ground.height = 2;
    auto at = manager.AddHeightMap(&ground);

    // A vertical query ends a radius above the surface; the contact is the surface point.
    Collider down;
    down.m_Query.Set({4, 10, 4}, {4, -10, 4}, 0.5f, 1, 1, 1);
    ASSERT_TRUE(manager.SampleHeightMaps(down));
    ExpectNear(down.m_Query.m_Contact, {4, 2, 4});
    ExpectNear(down.m_Query.m_End, {4, 2.5f, 4});
    ExpectNear(down.m_Query.m_Normal, {0, 1, 0});
    EXPECT_EQ(down.m_Query.m_HitMaterial, reinterpret_cast<const ResourceMaterial*>(&ground));

    // Going up, or a mask the map does not share, misses.
    Collider up;
    up.m_Query.Set({4, -10, 4}, {4, 10, 4}, 0, 1, 1, 1);
    EXPECT_FALSE(manager.SampleHeightMaps(up));
    down.m_Query.Set({4, 10, 4}, {4, -10, 4}, 0, 1, 1, 1);
    down.m_Query.m_TypeMask = 2;
    EXPECT_FALSE(manager.SampleHeightMaps(down));

    // A slanted segment crossing a sloped surface: contact by the heights at both ends.
    ground.slope = 0.5f;  // h = 2 + x / 2
    Collider slant;
    slant.m_Query.Set({1, 6, 5}, {9, 0, 5}, 0, 1, 1, 1);
    ASSERT_TRUE(manager.SampleHeightMaps(slant));
    const float hs = 2.5f, he = 6.5f, t = (6 - hs) / ((6 - hs) + (he - 0));
    ExpectNear(slant.m_Query.m_Contact, {1 + 8 * t, 6 - 6 * t, 5});
    ExpectNear(slant.m_Query.m_End, slant.m_Query.m_Contact);

    // An end outside the grid: both samples must succeed.
    slant.m_Query.Set({1, 6, 5}, {19, 0, 5}, 0, 1, 1, 1);
    EXPECT_FALSE(manager.SampleHeightMaps(slant));
    manager.RemoveHeightMap(at);
}

TEST_F(Manager, IsMoveClear) {
    Marker wall;
    wall.box = Box({4, -1, -1}, {5, 1, 1});
    manager.AddMarkerBox(&wall);
    Volume v;
    v.radius = 1;
    manager.AddAvoidanceVolume(&v);

    struct Case {
        const char* name;
        Vec3 start, end;
        float radius;
        bool clear;
    };
    const Case cases[] = {
        {"path through the wall", {0, 0, 0}, {10, 0, 0}, 1, false},
        {"path ending short of it", {0, 0, 0}, {2, 0, 0}, 1, true},
        {"path beside it", {0, 0, 5}, {10, 0, 5}, 1, true},
        // Shorter than the radius: one sample, at the end. A box round its start would reach
        // the wall, the box round its end does not.
        {"short path sampled at its end only", {2.5f, 0, 0}, {1.5f, 0, 0}, 2, true},
        {"short path whose end reaches", {2.5f, 0, 0}, {3.2f, 0, 0}, 1, false},
        {"radius zero is refused", {0, 0, 5}, {10, 0, 5}, 0, false},
        {"negative radius is refused", {0, 0, 5}, {10, 0, 5}, -1, false},
        {"tiny radius is sampled a bounded number of times", {0, 0, 0}, {10, 0, 0}, 1e-30f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.start = c.start;
        v.end = c.end;
        v.radius = c.radius;
        EXPECT_EQ(manager.IsMoveClear(v), c.clear);
    }

    // Inactive or other kinds of marker boxes do not block.
    v.start = {0, 0, 0};
    v.end = {10, 0, 0};
    v.radius = 1;
    wall.active = false;
    EXPECT_TRUE(manager.IsMoveClear(v));
    wall.active = true;
    wall.kind = AIMBT_LADDER;
    EXPECT_TRUE(manager.IsMoveClear(v));

    // Other volumes count only for a volume that avoids them.
    Volume other;
    other.clear = false;
    manager.AddAvoidanceVolume(&other);
    EXPECT_TRUE(manager.IsMoveClear(v));
    v.avoidOthers = true;
    EXPECT_FALSE(manager.IsMoveClear(v));
    other.clear = true;
    EXPECT_TRUE(manager.IsMoveClear(v));  // itself included, it reports itself clear
}

// The manager files volumes by where their boxes are. Against a walk of every box (the model),
// random moves agree: boxes small and wide, on the cells' lines, moved, removed, far out or not
// anywhere; each volume whose box overlaps the move's is asked exactly once, no other is asked.
TEST_F(Manager, IsMoveClearAsksEveryVolumeWhoseBoxOverlapsOnce) {
    std::mt19937 rng(113);
    const float sizes[] = {0.05f, 0.5f, 2.0f, 4.0f, 9.0f, 40.0f};
    auto randomBox = [&](float spread) {
        std::uniform_real_distribution<float> at(-spread, spread);
        Vec3 centre{at(rng), at(rng), at(rng)};
        const float h = sizes[rng() % std::size(sizes)];
        // Every third box starts on a line of the cells.
        if (rng() % 3 == 0) centre.x = 4.0f * float(int(centre.x / 4.0f)) + h;
        return Box(centre - Vec3{h, h, h}, centre + Vec3{h, h, h});
    };
    std::vector<Volume> volumes(80);
    std::vector<WorldQueryManager::Position<AvoidanceVolumeEntry>> positions;
    std::vector<bool> registered(volumes.size(), true);
    for (Volume& v : volumes) {
        v.box = randomBox(30);
        positions.push_back(manager.AddAvoidanceVolume(&v));
    }
    volumes[0].box = Box({-FLT_MAX, -FLT_MAX, -FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX});
    manager.MoveAvoidanceVolume(&volumes[0]);
    volumes[1].box = Box({3e7f, 0, 0}, {3e7f + 1, 1, 1});
    manager.MoveAvoidanceVolume(&volumes[1]);

    Volume probe;
    probe.avoidOthers = true;
    probe.start = probe.end = {0, 0, 0};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        for (int k = 0; k < 5; ++k) {
            const size_t i = 2 + rng() % (volumes.size() - 2);
            if (rng() % 8 == 0) {
                if (registered[i])
                    manager.RemoveAvoidanceVolume(positions[i]);
                else
                    positions[i] = manager.AddAvoidanceVolume(&volumes[i]);
                registered[i] = !registered[i];
            } else {
                volumes[i].box = randomBox(30);
                manager.MoveAvoidanceVolume(&volumes[i]);
            }
        }
        probe.box = round % 10 == 0 ? Box({-200, -200, -200}, {200, 200, 200}) : randomBox(35);
        for (Volume& v : volumes) {
            v.asked = 0;
            v.clear = true;
        }
        EXPECT_TRUE(manager.IsMoveClear(probe));
        bool anyOverlap = false;
        for (size_t i = 0; i < volumes.size(); ++i) {
            const bool overlaps = registered[i] && BoxesOverlap(volumes[i].box, probe.box);
            anyOverlap = anyOverlap || overlaps;
            EXPECT_EQ(volumes[i].asked, overlaps ? 1 : 0) << "volume " << i;
            volumes[i].clear = false;
        }
        EXPECT_EQ(manager.IsMoveClear(probe), !anyOverlap);
    }
}

TEST_F(Manager, MarkerBoxesAndHotSpots) {
    std::vector<MarkerBoxEntry*> found{nullptr};
    EXPECT_FALSE(manager.FindMarkerBoxes(found, AIMBT_LADDER, Box({-9, -9, -9}, {9, 9, 9})));
    EXPECT_TRUE(found.empty());

    Marker ladder, wall, touching, later;
    ladder.kind = AIMBT_LADDER;
    ladder.box = Box({0, 0, 0}, {1, 1, 1});
    wall.kind = AIMBT_PLAYERWALL;
    wall.box = ladder.box;
    touching.kind = AIMBT_LADDER;
    touching.box = Box({1, 0, 0}, {2, 1, 1});
    later.kind = AIMBT_LADDER;
    later.box = Box({0.5f, 0, 0}, {1.5f, 1, 1});
    auto pos = manager.AddMarkerBox(&ladder);
    manager.AddMarkerBox(&wall);
    manager.AddMarkerBox(&touching);
    EXPECT_TRUE(manager.FindMarkerBoxes(found, AIMBT_LADDER, Box({-1, -1, -1}, {1, 2, 2})));
    EXPECT_EQ(found, (std::vector<MarkerBoxEntry*>{&ladder}));
    // A box added later is found before the older ones.
    auto laterPos = manager.AddMarkerBox(&later);
    EXPECT_TRUE(manager.FindMarkerBoxes(found, AIMBT_LADDER, Box({-1, -1, -1}, {3, 2, 2})));
    EXPECT_EQ(found, (std::vector<MarkerBoxEntry*>{&later, &touching, &ladder}));
    manager.RemoveMarkerBox(laterPos);
    manager.RemoveMarkerBox(pos);
    EXPECT_FALSE(manager.FindMarkerBoxes(found, AIMBT_LADDER, Box({-1, -1, -1}, {1, 2, 2})));

    Spot a, b;
    a.box = Box({0, 0, 0}, {1, 1, 1});
    b.type = 3;
    b.box = Box({3, 0, 0}, {4, 1, 1});
    manager.AddHotSpot(&a);
    manager.AddHotSpot(&b);
    std::vector<HotSpotEntry*> spots;
    EXPECT_TRUE(manager.FindHotSpotsInSphere(spots, 1, {2, 0.5f, 0.5f}, 1.1f));  // type 1: any
    EXPECT_EQ(spots.size(), 2u);
    EXPECT_TRUE(manager.FindHotSpotsInSphere(spots, 3, {2, 0.5f, 0.5f}, 1.1f));
    EXPECT_EQ(spots, (std::vector<HotSpotEntry*>{&b}));
    // Box overlapping, closest point exactly at the radius: not inside.
    EXPECT_FALSE(manager.FindHotSpotsInSphere(spots, 2, {2, 0.5f, 0.5f}, 1.0f));
}
