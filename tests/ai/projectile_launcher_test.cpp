// Projectile launchers: the random fire times, the launch point in the box, the aim with and
// without a target, the bombs' velocity, and the kinds that launch nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/AIProjectileLauncher.h"
#include "core/PQVariableTemplate.h"
#include "tests/ai/spawn_support.h"

namespace {

using spawn_test::Make;
using spawn_test::SpawnTest;

// At file scope, because the maker that SetUp installs is a lambda without captures and can reach
// nothing else. SetUp empties it so that no test counts another's launches.
std::vector<ProjectileLaunch> g_Launched;

class LauncherTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        g_Launched.clear();
        // A launch ends here as a record; the tests then read its points, velocity and flags from
        // g_Launched instead of looking for projectile objects.
        AIProjectileLauncher::SetProjectileMaker([](const ProjectileLaunch& launch) {
            g_Launched.push_back(launch);
            return true;
        });
        // Puts the game clock at 100, the base of the absolute times below: a first shot after 2 s
        // is due at 102.
        RunUntil(100.0);
    }
    void TearDown() override {
        // The maker is static and would outlive the test, so it is taken out before the base class
        // tears the session down.
        AIProjectileLauncher::SetProjectileMaker(nullptr);
        SpawnTest::TearDown();
    }
    AIProjectileLauncher* Launcher(eAIProjectileLaunchType type) {
        // The running number gives launchers made in one test different names, as the table of
        // kinds needs.
        auto* launcher = Make<AIProjectileLauncher>("Scorch_Launcher" + std::to_string(++m_Count));
        launcher->SetType(type);
        launcher->SetBox({4, 2, 4}, {4, 2, 4});  // no size: every launch from (4, 2, 4)
        return launcher;
    }
    // Frames every 0.25 s from now up to the time.
    static void FramesUntil(AIProjectileLauncher* launcher, double until) {
        // The first frame falls on the present time, not one step after it. The 1e-9 keeps the
        // last frame if the end time carries a rounding error.
        for (double t = Now(); t <= until + 1e-9; t += 0.25) {
            RunUntil(t);
            launcher->Process();
        }
    }
    int m_Count = 0;
};

TEST_F(LauncherTest, EqualTimesFireEveryTwoSecondsFromTheSamePoint) {
    AIProjectileLauncher* launcher = Launcher(AIPROJ_PLASMABOLT);
    launcher->SetTimes(2, 2);
    launcher->StartInPlay();
    // With both limits at 2 the random wait can have one value, so the next shot is due at 100 +
    // 2.
    EXPECT_EQ(launcher->GetNextFireTime(), 102.0);
    std::vector<double> times;
    for (double t = 100.0; t <= 108.01; t += 0.25) {
        RunUntil(t);
        const size_t before = g_Launched.size();
        launcher->Process();
        // Notes the frame's time once even if it made several launches; the total of 4 checked
        // further down rules out such doubles.
        if (g_Launched.size() > before) times.push_back(t);
    }
    EXPECT_EQ(times, (std::vector<double>{102, 104, 106, 108}));
    for (const ProjectileLaunch& launch : g_Launched) EXPECT_EQ(launch.from, (Vec3{4, 2, 4}));
    // Without a target the bolt flies straight to the point 100 along heading 0, 45 degrees up.
    EXPECT_FALSE(g_Launched[0].lobbed);
    // The bolt starts at y = 2 and aims 100 * sin(45 degrees), about 70.7, higher. The launcher's
    // own factor is used so that its rounded conversion does not show up as an error.
    EXPECT_NEAR(g_Launched[0].to.y - 2, 100 * std::sin(45 * AIProjectileLauncher::kToRadians), 1e-3);
    // Switched off: nothing; switched on: the next "Min_Time" ahead.
    launcher->SetActive(false);
    // Frames from 108 to 112 pass the shots that would have come at 110 and 112.
    FramesUntil(launcher, 112.0);
    EXPECT_EQ(g_Launched.size(), 4u);
    launcher->SetActive(true);
    // Counted from the moment of switching on, 112 + 2, so missed shots are not made up.
    EXPECT_EQ(launcher->GetNextFireTime(), 114.0);
}

TEST_F(LauncherTest, WithoutATargetTheHeadingAndDistanceGiveTheAimPoint) {
    AIProjectileLauncher* launcher = Launcher(AIPROJ_BOMB);
    // The arguments are launch angle, heading and distance. Angle 0 is level and heading 90 points
    // along +x, so the aim point is (4 + 100, 2, 4).
    launcher->SetAngles(0, 90, 100);
    ProjectileLaunch launch;
    ASSERT_TRUE(launcher->MakeLaunch({4, 2, 4}, launch));
    EXPECT_NEAR(launch.to.x, 104.0f, 1e-2);  // 1/57.3 is not quite pi/180
    EXPECT_NEAR(launch.to.y, 2.0f, 1e-4);
    // The heading ends about 0.0001 radian short of a right angle, which over a distance of 100
    // shifts z by about 0.01.
    EXPECT_NEAR(launch.to.z, 4.0f, 0.2f);
    EXPECT_NEAR(launch.velocity.x, 50.0f, 1e-2);  // "ProjectileLaunchSpeed" 50 along the heading
    EXPECT_NEAR(launch.velocity.y, 0.0f, 1e-4);
}

TEST_F(LauncherTest, ABombAtATargetLeavesAtTheLaunchAngleTowardsIt) {
    AIProjectileLauncher* launcher = Launcher(AIPROJ_NAPALM);
    auto* target = Make<AITestEntity>("Scorch_Target");
    // The target is 36 ahead along +z and 2 below the launch point. The height difference must not
    // tilt the velocity, which takes its slope from the launch angle.
    target->SetPosition({4, 0, 40});
    launcher->SetTarget(target);
    launcher->SetAngles(0, 0, 100);
    ProjectileLaunch launch;
    ASSERT_TRUE(launcher->MakeLaunch({4, 2, 4}, launch));
    EXPECT_TRUE(launch.napalm);
    EXPECT_EQ(launch.target, target);
    EXPECT_NEAR(launch.velocity.x, 0.0f, 1e-4);
    EXPECT_NEAR(launch.velocity.y, 0.0f, 1e-4);  // angle 0: horizontal
    EXPECT_NEAR(launch.velocity.z, 50.0f, 1e-3);
    // A target straight above has no heading: the no-target velocity.
    target->SetPosition({4, 60, 4});
    launcher->SetAngles(30, 90, 100);
    ASSERT_TRUE(launcher->MakeLaunch({4, 2 + 0.0f, 4}, launch));
    const Vec3 v = launch.velocity;
    // The horizontal offset to the target is zero here, and normalizing it would divide by zero
    // and give NaN. The speed must still be 50.
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 50.0f, 1e-2);
    // A target that died is no target; a plasma bolt at a live one is lobbed.
    AIProjectileLauncher* bolts = Launcher(AIPROJ_BABYPLASMABOLT);
    bolts->SetTarget(target);
    ASSERT_TRUE(bolts->MakeLaunch({0, 0, 0}, launch));
    EXPECT_TRUE(launch.lobbed);
    // Nobody tells the launcher; the next MakeLaunch has to notice by itself that its target is
    // gone.
    delete target;
    ASSERT_TRUE(bolts->MakeLaunch({0, 0, 0}, launch));
    EXPECT_FALSE(launch.lobbed);
    EXPECT_EQ(launch.target, nullptr);
}

TEST_F(LauncherTest, SomeKindsLaunchNothingAndTheFireTimeStillAdvances) {
    struct Case {
        eAIProjectileLaunchType type;
        float distance;
        bool launches;
    };
    const Case cases[] = {{AIPROJ_TIGERSPIT, 100, false},
                          {AIPROJ_BABYTANKERFIREBALL, 100, false},
                          {AIPROJ_BLASTER, 100, false},
                          {AIPROJ_CLIFFMITE, 0, false},  // aimed at its own launch point
                          {AIPROJ_CLIFFMITE, 100, true},
                          {AIPROJ_TIGERSHARD, 100, true},
                          {AIPROJ_FLARE, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_Launched.clear();
        AIProjectileLauncher* launcher = Launcher(c.type);
        // The third argument decides the two cliff mite cases: at distance 0 the aim point is the
        // launch point, which leaves no direction to fly in.
        launcher->SetAngles(45, 0, c.distance);
        launcher->SetTimes(2, 2);
        launcher->StartInPlay();
        const double first = launcher->GetNextFireTime();
        // Stops on the first fire time, so one shot is due. The clock is not set back, and the
        // next case therefore starts 2 s later.
        FramesUntil(launcher, first);
        EXPECT_EQ(launcher->GetNextFireTime(), first + 2);
        EXPECT_EQ(g_Launched.size(), c.launches ? 1u : 0u);
        if (c.type == AIPROJ_CLIFFMITE && c.launches) {
            const Vec3 d = g_Launched[0].direction;
            EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5);
        }
        // A quick save records the advancing fire time.
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
        launcher->WriteVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        auto* group = launcher->GetVariableSet()->FindAs<PQVariableSet>(AIProjectileLauncher::kQuickSaveGroup);
        // The launcher keeps the time as a double but saves it as a float, hence the cast before
        // the exact comparison.
        EXPECT_EQ(group->FindAs<PQVariableFloat>("m_nextFireTime")->Get(), static_cast<float>(first + 2));
    }
}

TEST_F(LauncherTest, TheLevelFileSetsTheBoxAndTheAngles) {
    action_test::Load(action_test::Object(
        "AIProjectileLauncher", "Scorch_Battery",
        "\tType: { \"AIPROJ_FLARE\" }\n\tLaunchAngle: { \"0\" }\n\tNoTarget_LaunchHeading: { \"90\" }\n"
        "\tAABB:\n\t{\n\t\tMin_X: { \"-3\" }\n\t\tMax_X: { \"3\" }\n\t}\n\tTarget: { \"Scorch_Nobody\" }\n"));
    auto* launcher = action_test::Named<AIProjectileLauncher>("Scorch_Battery");
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetType(), AIPROJ_FLARE);
    // The text gives the x sides and no others, so y and z keep their limits of -1 and 1.
    EXPECT_EQ(launcher->GetWorldBox().GetMin(), (Vec3{-3, -1, -1}));
    EXPECT_EQ(launcher->GetWorldBox().GetMax(), (Vec3{3, 1, 1}));
    EXPECT_NEAR(launcher->GetNoTargetOffset().x, 100.0f, 1e-2);
    // The no-target heading of 90 turns the aim offset to +x but leaves this direction along +z.
    EXPECT_EQ(launcher->GetLaunchDirection(), (Vec3{0, 0, 1}));
}

}  // namespace
