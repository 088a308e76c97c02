// Land mines: the check four times a second, the warning that an entity must outstay, the
// explosion with its effects, and a mine that can never be armed again.
#include <gtest/gtest.h>

#include <vector>

#include "ai/AILandMine.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelHooks.h"
#include "tests/ai/spawn_support.h"
#include "world/CollisionInfo.h"
#include "world/Collidable.h"
#include "world/WorldObjectContext.h"

namespace {

using spawn_test::SpawnTest;
using spawn_test::Make;

struct Effects {
    std::vector<Vec3> blasts;
    std::vector<std::string> blastEffects;
    std::vector<float> explosions;
};
Effects g_Effects;

class LandMineTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        g_Effects = {};
        m_Root = new WorldObjectContext;
        AABoundingBox box;
        box.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        m_Root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(m_Root);
        AILandMine::SetNuclearBlast([](const Vec3& at, const auto& effects) {
            g_Effects.blasts.push_back(at);
            for (const ResourceBasePtr& effect : effects) g_Effects.blastEffects.push_back(effect.ToString());
        });
        ModelHooks hooks;
        hooks.triggerExplosion = [](const Vec3&, float size) { g_Effects.explosions.push_back(size); };
        SetModelHooks(hooks);
        RunUntil(100.0);
        m_Mine = Make<AILandMine>("Harrow_Mine");
        spawn_test::NextDrawsAre({0, 0, 0, 0, 0, 0, 0, 0});  // every check 0.1875 s after the last
    }
    void TearDown() override {
        AILandMine::SetNuclearBlast(nullptr);
        SetModelHooks({});
        m_Root->DeleteAllObjects();
        WorldObjectContext::SetRoot(nullptr);
        delete m_Root;
        SpawnTest::TearDown();
    }
    // An entity whose box lies the distance from the mine's check point, 1 above the mine.
    AITestEntity* Walker(float distance) {
        auto* entity = Make<AITestEntity>("Harrow_Walker" + std::to_string(++m_Count));
        AABoundingBox box;
        box.Set({0, 0, -0.5f}, {1, 2, 0.5f});
        entity->SetModelBox(box);
        for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
            entity->GetCollisionInfo().SetCollidable(level, COLLIDABLE_BOUNDINGBOX, 1.0f);
        entity->SetPosition({distance, 0, 0});
        entity->AddToContext(m_Root);
        return entity;
    }
    // Runs the mine's checks up to the time; the time of the check that set it off, or -1.
    double CheckUntil(double time) {
        while (!m_Mine->HasExploded() && m_Mine->GetNextCheckTime() <= time) {
            const double at = std::max(Now(), m_Mine->GetNextCheckTime());
            RunUntil(at);
            m_Mine->Process();
            if (m_Mine->HasExploded()) return at;
        }
        return -1.0;
    }

    WorldObjectContext* m_Root = nullptr;
    AILandMine* m_Mine = nullptr;
    int m_Count = 0;
};

TEST_F(LandMineTest, AnEntityInsideTheInstantRadiusSetsItOffAtTheFirstCheck) {
    EXPECT_TRUE(m_Mine->GetRenderInstance()->IsVisible());
    Walker(1.5f);
    EXPECT_EQ(CheckUntil(100.0), 100.0);
    EXPECT_FALSE(m_Mine->GetRenderInstance()->IsVisible());
    // The blast at the check point with its seven named effects, and an explosion of 4 x 16.
    EXPECT_EQ(g_Effects.blasts, std::vector<Vec3>{(Vec3{0, 1, 0})});
    ASSERT_EQ(g_Effects.blastEffects.size(), 7u);
    EXPECT_EQ(g_Effects.blastEffects[0], "NB_Resource_LandMineExplosion_Control");
    EXPECT_EQ(g_Effects.blastEffects[6], "NB_Resource_LandMineExplosion_p6");
    EXPECT_EQ(g_Effects.explosions, std::vector<float>{64.0f});
    // Never armed again, and gone 3 s later.
    EXPECT_FALSE(m_Mine->IsActive());
    m_Mine->SetActive(true);
    EXPECT_FALSE(m_Mine->IsActive());
    RunUntil(102.9);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(m_Mine), nullptr);
    RunUntil(103.0);
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(m_Mine), nullptr);
}

TEST_F(LandMineTest, AnEntityThatStaysInTheWarningRadiusSetsItOffAfterTheWarningTime) {
    Walker(3.0f);
    const double went = CheckUntil(110.0);
    // The first check that comes more than 1 s after the one that first saw it.
    EXPECT_GT(went, 101.0);
    EXPECT_LE(went, 101.3125);
    EXPECT_EQ(g_Effects.blasts.size(), 1u);
}

TEST_F(LandMineTest, LeavingBeforeTheWarningTimeSetsNothingOff) {
    AITestEntity* walker = Walker(3.0f);
    CheckUntil(100.5);
    EXPECT_EQ(m_Mine->GetWarnTime(), 100.0);
    walker->SetPosition({30, 0, 0});
    CheckUntil(100.8);
    EXPECT_EQ(m_Mine->GetWarnTime(), AILandMine::kNever);
    // The next entity starts a warning of its own.
    Walker(3.0f);
    const double went = CheckUntil(110.0);
    EXPECT_GT(went, 101.8);
    EXPECT_FALSE(g_Effects.blasts.empty());
}

TEST_F(LandMineTest, AQuickSaveKeepsTheWarnTimeAndSwitchingOnChecksAtOnce) {
    Walker(3.0f);
    CheckUntil(100.5);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    m_Mine->WriteVariables();
    auto* group = m_Mine->GetVariableSet()->FindAs<PQVariableSet>(AILandMine::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_LastWarnTime")->Get(), 100.0f);
    auto* restored = Make<AILandMine>("Harrow_MineRestored");
    auto* into = restored->GetVariableSet()->FindAs<PQVariableSet>(AILandMine::kQuickSaveGroup);
    into->SetLocked(0);
    for (const char* name : {"m_NextCheckTime", "m_LastWarnTime"})
        into->FindAs<PQVariableFloat>(name)->SetValue(group->FindAs<PQVariableFloat>(name)->Get());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    restored->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(restored->GetWarnTime(), 100.0);
    EXPECT_EQ(restored->GetNextCheckTime(), m_Mine->GetNextCheckTime());
    // A mine switched off and on again checks at its next update.
    restored->SetActive(false);
    RunUntil(200.0);
    restored->SetActive(true);
    EXPECT_EQ(restored->GetNextCheckTime(), 200.0);
}

}  // namespace
