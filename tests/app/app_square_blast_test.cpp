// The sample level's blast by the smithy's ledge, in a level run through the application's own
// services: two seconds after the fire pocket goes up, the kegs are knocked loose and fall
// under their rag dolls, only as many fires burn as the level's tuning allows (the keg under the
// fire-priority box always among them), each with its particles, the ore crate
// shows its broken look and counts as destroyed, the weathervane stands posed as its clip's
// frame at its clock's time, and the slag cart saved under rag-doll control is driven by its
// rag doll.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "ai/RegisterManager.h"
#include "models/ModelAnimated.h"
#include "models/ModelAttachedParticles.h"
#include "models/ModelDestructable.h"
#include "models/ModelDetailDynamicLists.h"
#include "models/animation/Animation.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "render/scene/ParticleManager.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "render/models/RenModelInstance.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/UIManager.h"
#include "world/CollisionInfo.h"
#include "world/WorldObjectContext.h"

namespace {

// The fire pocket's "EventTime" and the moment the checks are made.
constexpr double kBlastTime = 4.0;
constexpr double kLookTime = 6.0;
// The run plays a thirtieth of a second a frame on its own stopwatch: on the wall clock a slow
// machine's long frames could start the third keg's fire, or age a fire's short-lived
// particles out, in the very frame the square is looked at.
constexpr int kMostFrames = int(kLookTime * 30.0) + 90;

// What the level shows once the look time has come.
struct Square : RunFindings {
    bool seen = false;
    double gameTime = 0.0;
};

void LookAtTheSquare(Square& square, double gameTime) {
    square.seen = true;
    square.gameTime = gameTime;
    for (const char* name : {"Cinderholt_PowderKeg_A", "Cinderholt_PowderKeg_B", "Cinderholt_PowderKeg_C"}) {
        auto* keg = Named<ModelDetailDynamic>(name);
        square.Expect(keg != nullptr, std::string(name) + " is there");
        if (!keg) continue;
        square.Expect(keg->GetRagDoll() != nullptr && keg->IsBeingControlled(), std::string(name) + " knocked loose");
        square.Expect(keg->GetMatrix().m[3][1] < 1.0f, std::string(name) + " fell from the ledge");
    }
    // The level's tuning allows two fires on objects; the third keg's took the oldest's place.
    size_t fires = 0;
    for (Abstract* entry : *ModelDetailDynamicLists::Flames(0)) {
        auto* system = ObjectRegistry::Instance().FindLiveAs<ParticleSystemAnimatedOABB>(entry);
        if (!system || system->GetType() != ModelAttachedParticles::kFlames || !(system->GetLifeTime() > 0.0f)) continue;
        ++fires;
        // Each burns with its particles, filling the keg's boxes and rising from them.
        square.Expect(!system->GetParticles().empty(), "a fire shows its particles");
        // Each fire is filed in the particle manager of the zone it burns in, and only there.
        WorldObjectContext* zone = system->GetContext();
        square.Expect(zone && system->GetParticleManager() == &zone->GetRenderScene().GetParticleManager() &&
                          zone->GetRenderScene().GetParticleManager().GetSystems().count(system) == 1,
                      "a fire is registered with its zone's particle manager");
    }
    square.Expect(fires == 2, "two fires burn, not " + std::to_string(fires));
    // The keg under the fire-priority box keeps its fire: it is always one of the two.
    auto* favoured = Named<ModelDetailDynamic>("Cinderholt_PowderKeg_C");
    ModelAttachedParticles* favouredFire = favoured ? favoured->GetFlames() : nullptr;
    square.Expect(favouredFire && favouredFire->GetModel() == favoured && favouredFire->GetLifeTime() > 0.0f,
                  "the keg under the fire-priority box burns");

    auto* crate = Named<ModelDestructable>("Cinderholt_OreCrate");
    auto* dead = Named<ResourceObjectModel>("Cinderholt_OreCrate_Dead_Model");
    square.Expect(crate && dead && dead->GetRenderModel() &&
                      crate->GetRenderInstance()->GetModel() == dead->GetRenderModel(),
                  "the crate shows its dead model");
    square.Expect(crate && !(crate->GetHealth() > 0.0f), "the crate is destroyed");
    square.Expect(RegisterManager::Instance()->GetNumDestroyedObjects() == 1, "one destroyed object counted");

    auto* vane = Named<ModelAnimated>("Cinderholt_Weathervane");
    Animation* playback = vane ? vane->GetPlayback() : nullptr;
    square.Expect(playback && playback->GetKind() == Animation::kStoredFrames && playback->GetFrameCount() == 12 &&
                      playback->GetInterpolation() == 1,
                  "the vane turns on twelve stored frames, blended");
    if (vane && playback) {
        // Its clock runs with the game's from its first frame.
        square.Expect(std::fabs(vane->GetAnimationTime() - float(gameTime)) < 0.25f, "the vane's clock follows the run");
        RenModelInstance expected;
        expected.SetModel(vane->GetRenderInstance()->GetModel());
        expected.GetWorldMatrix() = vane->GetMatrix();
        playback->Evaluate(expected, vane->GetAnimationTime());
        const std::vector<Matrix44>& posed = vane->GetRenderInstance()->GetMatrices();
        const std::vector<Matrix44>& sampled = expected.GetMatrices();
        bool same = posed.size() == sampled.size() && posed.size() >= 3;
        for (size_t k = 0; same && k < posed.size(); ++k)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) same = same && std::fabs(posed[k].m[r][c] - sampled[k].m[r][c]) < 1e-4f;
        square.Expect(same, "the vane is posed as its clip's frame at its clock's time");
        square.Expect(vane->GetPlayingSounds().size() == 1, "the vane creaks");
    }

    auto* cart = Named<ModelDetailDynamic>("Cinderholt_SlagCart");
    square.Expect(cart && cart->GetRagDoll() && cart->IsBeingControlled() && cart->HasBeenControlled(),
                  "the cart is driven by its rag doll");
}

using SquareBlastTest = AppSampleLevelTest;

}  // namespace

TEST_F(SquareBlastTest, TwoSecondsAfterTheBlast) {
    Square square;
    bool beforeBlastWhole = false;
    RunSteppedSampleLevel(kMostFrames, [&](GameSession& session, double now) {
        if (square.seen) return;
        if (now < kBlastTime - 0.5) {
            auto* crate = Named<ModelDestructable>("Cinderholt_OreCrate");
            beforeBlastWhole = crate && crate->GetHealth() > 0.0f && RegisterManager::Instance()->GetNumDestroyedObjects() == 0;
        }
        if (now < kLookTime) return;
        LookAtTheSquare(square, now);
        session.SetFinished(true);
    });
    ASSERT_TRUE(square.seen) << "the run reached " << kLookTime << " s";
    EXPECT_TRUE(beforeBlastWhole) << "the crate was whole before the blast";
    EXPECT_TRUE(square.problems.empty()) << ::testing::PrintToString(square.problems);
}
