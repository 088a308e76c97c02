// The brood in the square, in a level run through the application's own services: the bugs the
// crack brings up each carry a spray of motes, and every spray is filed in the particle manager
// of the town's zone (the square's), there only; the performance report, shown meanwhile,
// prints the particle counters as they stand in the frame it is written in.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "ai/AISpawnGroup.h"
#include "ai/AISpawnerBase.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/SurfaceEffects.h"
#include "game/GameSession.h"
#include "ai/humans/AIHuman.h"
#include "player/AIPlayer.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/systems/ParticleSystemDust.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenderScene.h"
#include "render/screen/OverlayText.h"
#include "tests/app/AppHooksSupport.h"
#include "world/WorldObjectContext.h"

namespace {

struct SquareBroodSquare : RunFindings {
    enum Stage { WAITING, CALLED, SEEN, DONE } stage = WAITING;
    double calledAt = 0.0;
    int sprays = 0;         // the most sprays seen filed in one frame
    std::string report;     // the performance report the last frame wrote
    long generic = -1, collected = -1;  // the live generic systems and the drawn particles then
    long mostGenericParticles = 0;       // the most live generic particles a frame's report gave
    size_t mostForgeSparks = 0;          // the most the forge's emitter had alive in one frame
    bool forgeSoundPlayed = false;
};

// The number after `label` in the report, or -1.
long Figure(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    std::istringstream in(report.substr(at + label.size()));
    long value = -1;
    in >> value;
    return value;
}

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using SquareBroodTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most its stages'
// limits (1 + 8 s) and a margin: on the wall clock it played as many frames as the machine
// could.
constexpr int kSquareBroodMostFrames = 40 * 30;

}  // namespace

TEST_F(SquareBroodTest, EveryBugsSprayIsFiledWithTheTownsManagerAndTheReportCountsTheParticles) {
    SquareBroodSquare square;
    RunSteppedSampleLevel(kSquareBroodMostFrames, [&](GameSession& session, double now) {
        auto* group = Named<AISpawnGroup>("Cinderholt_SquareBrood");
        auto* town = Named<WorldObjectContext>("Cinderholt_Town");
        switch (square.stage) {
            case SquareBroodSquare::WAITING:
                if (now < 1.0) return;
                square.Expect(group && town, "the level has its square brood and its town");
                if (!group || !town) {
                    square.stage = SquareBroodSquare::DONE;
                    session.SetFinished(true);
                    return;
                }
                // The brood's objective calls it up; here it is called at once.
                group->StartSpawning(false);
                session.SetDebugDisplayFlags(0x8);
                square.calledAt = now;
                square.stage = SquareBroodSquare::CALLED;
                return;
            case SquareBroodSquare::CALLED:
            case SquareBroodSquare::SEEN: {
                const ParticleManager& manager = town->GetRenderScene().GetParticleManager();
                int filed = 0;
                for (AIEntity* member : group->GetMembers()) {
                    auto* bug = ObjectRegistry::Instance().FindLiveAs<AIBugBabyPlasma>(member);
                    ParticleSystemFireflySpray* spray = bug ? bug->GetSpray() : nullptr;
                    if (!spray || !spray->GetContext()) continue;
                    square.Expect(spray->GetContext() == town, "a spray in the square is in the town's zone");
                    square.Expect(manager.GetSystems().count(spray) == 1 && spray->GetParticleManager() == &manager,
                                  "a spray is filed with the town's manager");
                    ++filed;
                }
                square.sprays = std::max(square.sprays, filed);
                if (filed == 2 && square.stage == SquareBroodSquare::CALLED) square.stage = SquareBroodSquare::SEEN;
                if (OverlayText* overlay = session.GetPerformanceOverlay()) {
                    square.report = overlay->GetText();
                    square.generic = ParticleSystemGeneric::GetInstanceCount();
                    square.collected = ParticleManager::GetCollectedTotal();
                    square.mostGenericParticles =
                            std::max(square.mostGenericParticles, Figure(square.report, "Generic particles: "));
                }
                if (auto* forge = Named<ParticleSystemGeneric>("Cinderholt_ForgeSparks")) {
                    square.mostForgeSparks = std::max(square.mostForgeSparks, forge->GetLiveCount());
                    square.forgeSoundPlayed = square.forgeSoundPlayed || forge->IsStartSoundPlayed();
                }
                // Some frames after the pair is up, for their motes to be collected.
                if (now > square.calledAt + 8.0) {
                    square.stage = SquareBroodSquare::DONE;
                    session.SetFinished(true);
                }
                return;
            }
            case SquareBroodSquare::DONE:
                return;
        }
    });
    ASSERT_EQ(square.stage, SquareBroodSquare::DONE);
    EXPECT_TRUE(square.problems.empty()) << ::testing::PrintToString(square.problems);
    EXPECT_EQ(square.sprays, 2) << "a wave of two, each with its spray";
    for (const char* label : {"Total particles: ", "Simple3D instances: ", "Simple3D particles: ",
                              "Generic instances: ", "Generic particles: "})
        EXPECT_GE(Figure(square.report, label), 0) << label << "\n" << square.report;
    // The counters are those of the frame (the materials keep a pool of generic hit bursts).
    EXPECT_GT(square.generic, 0);
    EXPECT_EQ(Figure(square.report, "Generic instances: "), square.generic) << square.report;
    EXPECT_EQ(Figure(square.report, "Total particles: "), square.collected) << square.report;
    // The forge's sparks, a placed generic emitter running in fits, are counted in the report.
    EXPECT_GT(square.mostGenericParticles, 0) << square.report;
    EXPECT_GT(square.mostForgeSparks, 0u) << "the forge's sparks fly";
    EXPECT_TRUE(square.forgeSoundPlayed) << "with their crackle";
}

// The crack's box stands at the ridge's foot with its floor at the square's level, where the
// rock of the slope is already 3 to 4 units up, so a bug it brings up stands inside the ground
// and finds no surface to raise dust from. Moved here a few paces south onto the square's ash
// (the level keeps it where its fight was recorded), and with the player away at the gate so
// that the pair stand idle: each bug finds the ash under it and raises the ash's dust.
TEST_F(SquareBroodTest, BroughtUpOnTheSquaresAshIdleBugsRaiseItsDust) {
    struct Dust : RunFindings {
        bool called = false;
        double calledAt = 0.0;
        size_t bugs = 0, onAsh = 0, mostMotes = 0;
        std::string surface;
    } dust;
    // At most twenty seconds of the level's time, a thirtieth of a second a frame.
    RunSteppedSampleLevel(20 * 30, [&](GameSession& session, double now) {
        auto* group = Named<AISpawnGroup>("Cinderholt_SquareBrood");
        auto* crack = Named<AISpawnerBase>("Cinderholt_SquareBrood_Crack");
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!dust.called) {
            if (now < 1.0) return;
            dust.Expect(group && crack && player, "the level has its brood, its crack and its player");
            if (!group || !crack || !player) return session.SetFinished(true);
            // Everyone who could be a target walks off to the gate, a pace apart.
            float along = 0.0f;
            for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                if (auto* soldier = dynamic_cast<AIHuman*>(object)) {
                    soldier->SetPosition({-33.5f, 0.0f, 9.5f + along});
                    soldier->UpdateContext();
                    along += 1.0f;
                }
            crack->SetBox({12.0f, 0.0f, 36.0f}, {15.0f, 1.0f, 40.0f});
            group->StartSpawning(false);
            dust.called = true;
            dust.calledAt = now;
            return;
        }
        size_t bugs = 0, onAsh = 0;
        for (AIEntity* member : group->GetMembers()) {
            auto* bug = ObjectRegistry::Instance().FindLiveAs<AIBugBabyPlasma>(member);
            SurfaceEffects* feet = bug ? bug->GetSurfaceEffects() : nullptr;
            if (!feet) continue;
            ++bugs;
            if (const ResourceMaterial* ground = feet->GetSurface())
                dust.surface = const_cast<ResourceMaterial*>(ground)->GetName();
            if (ParticleSystemDust* motes = feet->GetDust()) {
                onAsh += motes->GetLiveCount() > 0;
                dust.mostMotes = std::max(dust.mostMotes, motes->GetLiveCount());
            }
        }
        dust.bugs = std::max(dust.bugs, bugs);
        dust.onAsh = std::max(dust.onAsh, onAsh);
        if (now > dust.calledAt + 8.0 || dust.onAsh == 2) session.SetFinished(true);
    });
    ASSERT_TRUE(dust.called);
    EXPECT_TRUE(dust.problems.empty()) << ::testing::PrintToString(dust.problems);
    EXPECT_EQ(dust.bugs, 2u) << "a wave of two";
    EXPECT_EQ(dust.surface, "ResourceMaterial_Ash") << "the square's ground";
    EXPECT_EQ(dust.onAsh, 2u) << "each bug raises dust (the most motes one had: " << dust.mostMotes << ")";
}
