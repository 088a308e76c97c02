// The royal X's flame spray in a run of the extra level Velloran: the warrior the level places at
// the field's far edge makes its spray from its descriptor as it is set up and arms it as it goes
// into play: the descriptor's model shown at the warrior, the spray made from the descriptor's
// spray resource. A firing window opened on it (as the warrior's attack would) plays the model's
// "SprayAnim" round while it is open, with the fire's start and loop sounding, and at its close
// the loop stops and the model rests on the animation's first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/bugs/AIBugWarriorRoyal.h"
#include "ai/bugs/AITankerBugSpray.h"
#include "audio/AudioPlayableManager.h"
#include "models/ResourceObjectModel.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "render/models/RenModelInstance.h"
#include "tests/app/AppHooksSupport.h"

namespace {

constexpr int kRoyalFlameMostFrames = 20 * 30;
constexpr double kOpenAt = 2.0;
constexpr double kOpenFor = 1.5;
constexpr double kEndAt = kOpenAt + kOpenFor + 1.0;

class RoyalFlameRunTest : public AppRecordedLevelTest {
protected:
    RoyalFlameRunTest() { m_Level = "Level_Velloran"; }
};

}  // namespace

TEST_F(RoyalFlameRunTest, TheFieldsRoyalXArmsItsSprayFromItsDescriptorAndPlaysSprayAnimWhileItFires) {
    struct {
        bool armed = false, shown = false, opened = false, firedWithLoop = false, closed = false;
        std::string model, spray, anim;
        float mostAnimTime = -1.0f, restTime = -1.0f;
        bool loopAfterClose = false;
        double closeAt = 0.0;
    } run;
    RunFindings findings;
    App().CreatePlayers();
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kRoyalFlameMostFrames, [&](GameSession& session) {
        const double now = session.GetClock().GetGameTime();
        auto* royal = Named<AIBugWarriorRoyalX>("Velloran_RoyalX");
        AITankerBugSpray* spray = royal ? royal->GetFlameSpray() : nullptr;
        if (!spray) {
            // Set up with the level: by its first second of play at the latest.
            if (now >= 1.0) {
                findings.Expect(royal != nullptr, "the field holds its royal X");
                findings.Expect(false, "the field's royal X carries its flame spray");
                session.SetFinished(true);
            }
            return;
        }
        if (!run.armed && spray->IsActivated()) {
            run.armed = true;
            run.shown = spray->GetRenderInstance()->IsVisible();
            if (ResourceObjectModel* model = spray->GetModel()) run.model = model->GetName();
            if (ParticleSystemFireflySpray* flames = spray->GetSpray())
                if (flames->GetResourceRef().Get()) run.spray = flames->GetResourceRef().Get()->GetName();
            if (ResourceObjectAnimationSet* set = spray->GetSprayAnim()) run.anim = set->GetName();
        }
        if (run.armed && !run.opened && now >= kOpenAt) {
            run.opened = true;
            spray->SetFiringWindow(now, now + kOpenFor);
            run.closeAt = now + kOpenFor;
        }
        if (run.opened && !run.closed) {
            run.mostAnimTime = std::max(run.mostAnimTime, spray->GetSprayAnimTime());
            if (spray->IsFiring() && spray->GetLoopSound() &&
                AudioPlayableManager::Instance().IsSounding(spray->GetLoopSound()))
                run.firedWithLoop = true;
            if (now >= run.closeAt + 0.2) {
                run.closed = true;
                run.restTime = spray->GetSprayAnimTime();
                run.loopAfterClose =
                    spray->GetLoopSound() && AudioPlayableManager::Instance().IsSounding(spray->GetLoopSound());
            }
        }
        if (now >= kEndAt) session.SetFinished(true);
    });
    App().DestroyGameWindow();
    App().DeletePlayers();
    EXPECT_TRUE(findings.problems.empty()) << ::testing::PrintToString(findings.problems);
    ASSERT_TRUE(run.armed) << "the royal X never armed its spray";
    EXPECT_TRUE(run.shown) << "the spray's model is not shown";
    EXPECT_EQ(run.model, "AIModel_Firefly") << "the descriptor's model";
    EXPECT_EQ(run.spray, "BabyPlasmaSpray_Resource") << "the descriptor's spray resource";
    EXPECT_EQ(run.anim, "AIAnimSet_Firefly_SprayAnim") << "the model's SprayAnim";
    ASSERT_TRUE(run.closed) << "the run ended before the window closed";
    EXPECT_GT(run.mostAnimTime, 0.1f) << "SprayAnim never played while the fire burned";
    EXPECT_TRUE(run.firedWithLoop) << "the fire's loop never sounded";
    EXPECT_FLOAT_EQ(run.restTime, 0.0f) << "at rest on the first frame once closed";
    EXPECT_FALSE(run.loopAfterClose) << "the loop sounded on after the close";
}
