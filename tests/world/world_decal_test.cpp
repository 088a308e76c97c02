// The world's decals: their boxes and matrices, a temporary decal made only where the zone's
// decals leave room, sizes drawn from the resource, the zone's decal list with its coverage and
// the decal renderer's count, and the budget that thins a zone's temporary decals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourceManager.h"
#include "tests/world/world_support.h"
#include "world/CollisionCellStore.h"
#include "world/Decal.h"
#include "world/WorldObjectDecal.h"

namespace {

using world_test::Box;
using world_test::MakeContext;

int g_Quality = 2;

class WorldDecalTest : public world_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameTime::SetSessionClock(&m_Clock);
        m_Resource = new ResourceDecal;
        m_Resource->m_SizeAverage = 1.0f;
        m_Resource->m_SizeRange = 0.5f;
        g_Quality = 2;
        WorldObjectDecal::SetEffectQualitySource([] { return g_Quality; });
    }
    void TearDown() override {
        WorldObjectDecal::SetEffectQualitySource(nullptr);
        WorldTest::TearDown();
        GameTime::SetSessionClock(nullptr);
        CollisionCellStore::SetCurrent(nullptr);
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        TuningDataManager::DestroyInstance();
    }
    // A temporary decal placed at once (no room test).
    WorldObjectDecal* Make(const Vec3& centre, float size, double created = 0.0) {
        auto* decal = new WorldObjectDecal;
        decal->Place(m_Resource, centre, {0, 1, 0}, size);
        decal->SetCreationTime(created);
        return decal;
    }
    std::vector<WorldObjectDecal*> Decals(const WorldObjectContext* context) const {
        return {context->GetDecals().begin(), context->GetDecals().end()};
    }

    GameTime m_Clock;
    ResourceDecal* m_Resource = nullptr;
};

TEST_F(WorldDecalTest, ADecalsBoxIsTheCubeOfItsSizeRoundTheCentre) {
    WorldObjectDecal* decal = Make({10, 0, 10}, 0.5f);
    const AABoundingBox& box = decal->GetWorldBox();
    EXPECT_EQ(box.GetMin(), (Vec3{9.5f, -0.5f, 9.5f}));
    EXPECT_EQ(box.GetMax(), (Vec3{10.5f, 0.5f, 10.5f}));
    EXPECT_EQ(decal->GetContext(), m_Root);
    EXPECT_FALSE(decal->IsPermanent());
    EXPECT_EQ(decal->GetStorageClass(), 2);
    EXPECT_EQ(decal->GetPackageName(), "decals");
    // A normal along x: the first and third rows are zero; the decal still stands there.
    decal->Place(m_Resource, {3, 4, 5}, {1, 0, 0}, 0.5f);
    const Matrix44& m = decal->GetMatrix();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.m[0][c], 0.0f);
        EXPECT_EQ(m.m[2][c], 0.0f);
    }
    EXPECT_EQ(decal->GetNormal(), (Vec3{1, 0, 0}));
    EXPECT_EQ(decal->GetCentre(), (Vec3{3, 4, 5}));
    EXPECT_EQ(decal->GetPosition(), (Vec3{3, 4, 5}));
    EXPECT_EQ(m_Root->GetDecalCount(), 1);
}

TEST_F(WorldDecalTest, ATemporaryDecalIsMadeOnlyWhereTheZonesDecalsLeaveRoom) {
    ASSERT_FLOAT_EQ(TuningDataManager::Instance()->GetValue(1), 0.75f);  // "TemporaryDecals_MaxOverlap"
    EXPECT_TRUE(WorldObjectDecal::Spawn(m_Resource, {0, 0, 0}, {0, 1, 0}, 0.5f));
    // The same place again: the first covers all of it (1 is not below 0.75).
    EXPECT_FALSE(WorldObjectDecal::Spawn(m_Resource, {0, 0, 0}, {0, 1, 0}, 0.5f));
    EXPECT_EQ(m_Root->GetDecalCount(), 1);
    // Half of its volume covered: made.
    EXPECT_TRUE(WorldObjectDecal::Spawn(m_Resource, {0.5f, 0, 0}, {0, 1, 0}, 0.5f));
    ASSERT_EQ(m_Root->GetDecalCount(), 2);
    EXPECT_FALSE(Decals(m_Root)[1]->IsPermanent());
    EXPECT_EQ(Decals(m_Root)[1]->GetStorageClass(), 2);

    // Nothing without a live decal resource, with no size, or where no zone holds the box.
    auto* other = new ResourceDecal;
    // A pointer at an object of another class, as a damaged reference might hand over.
    auto* notADecal = reinterpret_cast<ResourceDecal*>(static_cast<Abstract*>(m_Root));
    EXPECT_FALSE(WorldObjectDecal::Spawn(notADecal, {9, 0, 0}, {0, 1, 0}, 0.5f));
    delete other;
    EXPECT_FALSE(WorldObjectDecal::Spawn(other, {9, 0, 0}, {0, 1, 0}, 0.5f));
    EXPECT_FALSE(WorldObjectDecal::Spawn(nullptr, {9, 0, 0}, {0, 1, 0}, 0.5f));
    EXPECT_FALSE(WorldObjectDecal::Spawn(m_Resource, {9, 0, 0}, {0, 1, 0}, 0.0f));
    EXPECT_FALSE(WorldObjectDecal::Spawn(m_Resource, {5000, 0, 0}, {0, 1, 0}, 0.5f));
    // A size drawn as 0 or less (an average of 0) places nothing either.
    m_Resource->m_SizeAverage = 0.0f;
    m_Resource->m_SizeRange = 0.0f;
    EXPECT_FALSE(WorldObjectDecal::Spawn(m_Resource, {9, 0, 0}, {0, 1, 0}, -1.0f));
    EXPECT_EQ(m_Root->GetDecalCount(), 2);
}

TEST_F(WorldDecalTest, ALevelDecalDrawsItsSizeAtTheStartAndWritesItBackAsDrawn) {
    for (int round = 0; round < 20; ++round) {
        auto* decal = new WorldObjectDecal;
        PQVariableSet* set = decal->GetVariableSet();
        set->FindAs<PQVariableAbstractRef>("Resource")->Set(m_Resource, true);
        set->FindAs<PQVariableBool>("Permanent")->SetValue(true);
        set->FindAs<PQVariableSetVector3>("Centre")->SetValue({2, 0, 2});
        set->FindAs<PQVariableSetVector3>("Normal")->SetValue({0, 1, 0});
        set->FindAs<PQVariableFloat>("Radius")->SetValue(-1.0f);
        decal->ReadVariables();
        EXPECT_EQ(decal->GetStorageClass(), 0);
        EXPECT_EQ(decal->GetResource(), m_Resource);
        // Before the level starts the box takes the average size.
        EXPECT_EQ(decal->GetWorldBox().GetMax(), (Vec3{3, 1, 3}));
        decal->BuildCollidables();
        ASSERT_NE(decal->GetGeometry(), nullptr);
        EXPECT_EQ(decal->GetGeometry()->GetRenderer(), &m_Root->GetRenderScene().GetDecalRenderer());
        const float size = decal->GetSize();
        EXPECT_GT(size, 0.75f);
        EXPECT_LE(size, 1.25f);
        decal->WriteVariables();
        EXPECT_EQ(set->FindAs<PQVariableFloat>("Radius")->Get(), size);
        EXPECT_EQ(set->FindAs<PQVariableSetVector3>("Centre")->GetValue(), (Vec3{2, 0, 2}));
        EXPECT_EQ(set->FindAs<PQVariableAbstractRef>("Resource")->GetTarget(), m_Resource);
        delete decal;
    }
    EXPECT_EQ(m_Root->GetDecalCount(), 0);
    EXPECT_EQ(m_Root->GetRenderScene().GetDecalRenderer().GetDecalCount(), 0);

    // Read as temporary: saved with the temporary decals. A "Resource" naming an object of
    // another class counts as none, and a decal in no context cuts nothing.
    auto* decal = new WorldObjectDecal;
    PQVariableSet* set = decal->GetVariableSet();
    set->FindAs<PQVariableAbstractRef>("Resource")->Set(m_Root, true);
    set->FindAs<PQVariableBool>("Permanent")->SetValue(false);
    decal->ReadVariables();
    EXPECT_EQ(decal->GetStorageClass(), 2);
    EXPECT_EQ(decal->GetResource(), nullptr);
    decal->BuildCollidables();
    EXPECT_EQ(decal->GetGeometry(), nullptr);
    decal->RemoveFromContext();
    decal->GetVariableSet()->FindAs<PQVariableAbstractRef>("Resource")->Set(m_Resource, true);
    decal->ReadVariables();
    decal->RemoveFromContext();
    decal->BuildCollidables();
    EXPECT_EQ(decal->GetGeometry(), nullptr);
    delete decal;
}

TEST_F(WorldDecalTest, TheZonesListCoverageAndRendererFollowEnterAndLeave) {
    WorldObjectContext* room = MakeContext(m_Root, Box({0, -10, 0}, {10, 10, 10}), "Room");  // 100 square units
    WorldObjectDecal* a = Make({5, 0, 5}, 0.5f);  // footprint 1: 1 %
    WorldObjectDecal* b = Make({6, 0, 6}, 1.0f);  // footprint 4: 4 %
    EXPECT_EQ(a->GetContext(), room);
    EXPECT_EQ(room->GetDecalCount(), 2);
    EXPECT_NEAR(room->GetDecalCoverage(), 0.05f, 1e-6f);
    EXPECT_EQ(room->GetRenderScene().GetDecalRenderer().GetDecalCount(), 2);
    // Moved out to the root: out of the room's lists and into the root's.
    a->Place(m_Resource, {50, 0, 50}, {0, 1, 0}, 0.5f);
    EXPECT_EQ(room->GetDecalCount(), 1);
    EXPECT_NEAR(room->GetDecalCoverage(), 0.04f, 1e-6f);
    EXPECT_EQ(room->GetRenderScene().GetDecalRenderer().GetDecalCount(), 1);
    EXPECT_EQ(m_Root->GetRenderScene().GetDecalRenderer().GetDecalCount(), 1);
    delete b;
    EXPECT_EQ(room->GetDecalCount(), 0);
    EXPECT_EQ(room->GetDecalCoverage(), 0.0f);
    EXPECT_EQ(room->GetRenderScene().GetDecalRenderer().GetDecalCount(), 0);

    // A zone destroyed under its decals: they move to the parent.
    WorldObjectDecal* c = Make({5, 0, 5}, 0.5f);
    delete room;
    EXPECT_EQ(c->GetContext(), m_Root);
    EXPECT_EQ(m_Root->GetDecalCount(), 2);
    EXPECT_EQ(m_Root->GetRenderScene().GetDecalRenderer().GetDecalCount(), 2);
}

TEST_F(WorldDecalTest, ADecalOutlivesARootZoneThatDiesUnderIt) {
    auto* island = MakeContext(nullptr, Box({2000, -10, 2000}, {2100, 10, 2100}), "Island");
    auto* decal = new WorldObjectDecal;
    decal->AddToContext(island);
    decal->BuildCollidables();  // no resource yet: nothing
    decal->Place(m_Resource, {2050, 0, 2050}, {0, 1, 0}, 0.5f);
    decal->RemoveFromContext();
    decal->AddToContext(island);
    ASSERT_EQ(island->GetDecalCount(), 1);
    ASSERT_TRUE(decal->GetGeometry()->IsInScene());
    delete island;
    EXPECT_EQ(decal->GetContext(), nullptr);
    EXPECT_FALSE(decal->GetGeometry()->IsInScene());
    delete decal;  // touches nothing of the dead zone
}

TEST_F(WorldDecalTest, TheBudgetHolds100DecalsAndThinsTheSmallestTemporaryOnesFirst) {
    WorldObjectContext* room = MakeContext(m_Root, Box({0, -10, 0}, {100, 10, 100}), "Room");
    for (int i = 0; i < 100; ++i) Make({1.0f + float(i % 10) * 9.0f, 0, 1.0f + float(i / 10) * 9.0f}, 0.01f);
    room->EnforceDecalBudget(1.0f, 1.0f, 10.0f);
    EXPECT_EQ(room->GetDecalCount(), 100);
    WorldObjectDecal* smallest = Make({50, 0, 50}, 0.001f);
    EXPECT_EQ(room->GetDecalCount(), 101);
    room->EnforceDecalBudget(1.0f, 1.0f, 10.0f);
    EXPECT_EQ(room->GetDecalCount(), 100);
    for (WorldObjectDecal* d : room->GetDecals()) EXPECT_NE(d, smallest);

    // Over the coverage: the smallest go first, permanent ones never.
    room->DeleteAllObjects();
    WorldObjectDecal* big = Make({10, 0, 10}, 4.0f);      // footprint 64 of 10,000
    Make({30, 0, 30}, 2.0f);                              // 16
    Make({50, 0, 50}, 1.0f);                              // 4
    WorldObjectDecal* kept = Make({70, 0, 70}, 0.5f);     // 1, permanent
    kept->SetPermanent(true);
    room->EnforceDecalBudget(0.0065f, 1.0f, 10.0f);  // 85 / 10,000 covered
    EXPECT_EQ(Decals(room), (std::vector<WorldObjectDecal*>{big, kept}));
    // Only the permanent decal left over budget: the pass ends.
    room->EnforceDecalBudget(0.0f, 1.0f, 10.0f);
    EXPECT_EQ(Decals(room), (std::vector<WorldObjectDecal*>{kept}));
    room->EnforceDecalBudget(0.0f, 1.0f, 10.0f);
    EXPECT_EQ(Decals(room), (std::vector<WorldObjectDecal*>{kept}));
    // A negative size weight scores nothing above 0: nothing is chosen and the pass ends.
    Make({30, 0, 30}, 2.0f);
    room->EnforceDecalBudget(0.0f, -50.0f, 10.0f);
    EXPECT_EQ(room->GetDecalCount(), 2);
    // The limits the session gave the zone.
    room->SetDecalLimits(0.0f, 1.0f, 10.0f);
    room->EnforceDecalBudget();
    EXPECT_EQ(Decals(room), (std::vector<WorldObjectDecal*>{kept}));
}

TEST_F(WorldDecalTest, OldDecalsGoFirstWhenTheEffectQualityGivesALifetime) {
    struct Case {
        int quality;
        float load;
        bool visible;
        double lifetime;
    };
    for (const Case& c : {Case{0, 0, true, 15}, Case{1, 0, true, 30}, Case{2, 0, true, -1}, Case{3, 0, true, -1},
                          Case{3, 0.5f, true, 20}, Case{3, 1.0f, true, 5}, Case{7, 0, true, -1}, Case{0, 0, false, 11.25},
                          Case{1, 0, false, 22.5}, Case{2, 0, false, -0.75}}) {
        SCOPED_TRACE(c.quality);
        EXPECT_DOUBLE_EQ(WorldObjectContext::DecalLifetime(c.quality, c.load, c.visible), c.lifetime);
    }
    // A room of 100 square units; decals of size 0.25 (a volume of 0.125) each cover 0.25 %.
    WorldObjectContext* room = MakeContext(m_Root, Box({0, -10, 0}, {10, 10, 10}), "Room");
    m_Clock.Reset(100.0);
    WorldObjectDecal* young = Make({2, 0, 2}, 0.25f, 95.0);
    Make({5, 0, 5}, 0.25f, 50.0);  // older than the lifetime
    Make({8, 0, 8}, 0.25f, 10.0);  // the oldest: goes first
    // Quality 1, the room not visible (a lifetime of 22.5 s), no size weight: a young decal
    // scores 1, an old one its age over its volume: the two old ones go, then the room is
    // under its budget.
    g_Quality = 1;
    room->EnforceDecalBudget(0.003f, 0.0f, 10.0f);
    EXPECT_EQ(Decals(room), (std::vector<WorldObjectDecal*>{young}));
    // Quality 2: no lifetime; the smallest goes first, however young.
    WorldObjectDecal* older = Make({5, 0, 5}, 2.0f, 0.0);  // 16 %
    g_Quality = 2;
    room->EnforceDecalBudget(0.161f, 1.0f, 10.0f);
    EXPECT_EQ(Decals(room), (std::vector<WorldObjectDecal*>{older}));
}

}  // namespace
