// The baby plasma bug in the mine shaft, in a level run through the application's own services:
// a soldier who comes down the shaft behind it is sensed, the bug turns its abdomen and lobs a
// bolt at him (its launch and its burst counted, its sounds those of the bug's effect resource),
// a round in its head kills it, and the level's register counts one baby plasma bug.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AIWaypoint.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/AIMissileBabyPlasmaBolt.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "particles/effects/ResourceObjectSFXBabyPlasma.h"
#include "core/Geometry.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "ai/RegisterManager.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "tests/ai/AITestEntity.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/UIManager.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

namespace {

struct Shaft : RunFindings {
    enum Stage { WAITING, SOLDIER_SENT, FIRED, SHOT, DONE } stage = WAITING;
    double sentAt = 0.0, shotAt = 0.0;
    uint64_t launches = 0, bursts = 0, splashes = 0;
};

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using ShaftBroodTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most its stages'
// limits (1 + 30 + 20 s) and a margin: on the wall clock it played as many frames as the machine
// could.
constexpr int kShaftBroodMostFrames = 70 * 30;

}  // namespace

TEST_F(ShaftBroodTest, TheBugFiresAtASoldierBehindItAndDiesOfAHeadShot) {
    Shaft shaft;
    AITestEntity* intruder = nullptr;  // the level deletes it with its objects
    const uint32_t killsBefore = RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BABYPLASMA);
    RunSteppedSampleLevel(kShaftBroodMostFrames, [&](GameSession& session, double now) {
        auto* bug = Named<AIBugBabyPlasma>("Cinderholt_BroodKeeper");
        switch (shaft.stage) {
            case Shaft::WAITING: {
                if (now < 1.0) return;
                shaft.Expect(bug != nullptr, "the brood keeper waits in the shaft");
                if (!bug) {
                    shaft.stage = Shaft::DONE;
                    session.SetFinished(true);
                    return;
                }
                shaft.Expect(bug->IsActive() && bug->IsAlive(), "the bug is awake");
                shaft.Expect(bug->GetSpecialMode() == AIBPBSM_MULTIWAYPOINT_NETWORK, "it keeps to its network");
                shaft.Expect(bug->GetPrevWaypoint() != nullptr, "it stands on its network");
                // It stays on its waypoint to fight: no move by chance in this run.
                TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, AIBugBabyPlasma::TUNE_MOVE_CHANCE)->SetValue(0.0f);
                // A soldier comes down the shaft: 30 units behind the bug, near enough to be
                // sensed there.
                const Matrix44& m = bug->GetMatrix();
                intruder = new AITestEntity(AITYPEID_HUMAN);
                AABoundingBox body;
                body.Set({-0.5f, 0.0f, -0.5f}, {0.5f, 1.8f, 0.5f});
                intruder->SetModelBox(body);
                intruder->SetPosition(bug->GetPosition() - Vec3{m.m[2][0], m.m[2][1], m.m[2][2]} * 30.0f);
                intruder->RegisterAsTarget();
                // The rest of the brood is stilled: their bolts and sprays, striking the keeper as
                // it dies, would take its death as theirs, and the register counts no bug's kill.
                for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                    if (auto* other = dynamic_cast<AIBugBabyPlasma*>(object); other && other != bug) other->SetActive(false);
                shaft.launches = AIMissileBabyPlasmaBolt::GetLaunchCount();
                shaft.bursts = AIMissileBabyPlasmaBolt::GetBurstCount();
                shaft.splashes = ParticleSystemPlasmaSplash::GetStartCount();
                shaft.sentAt = now;
                shaft.stage = Shaft::SOLDIER_SENT;
                return;
            }
            case Shaft::SOLDIER_SENT:
                if (bug && AIMissileBabyPlasmaBolt::GetBurstCount() > shaft.bursts) {
                    shaft.Expect(AIMissileBabyPlasmaBolt::GetLaunchCount() > shaft.launches, "a bolt was launched");
                    shaft.Expect(bug->GetTarget() == intruder, "at the soldier");
                    shaft.Expect(ParticleSystemPlasmaSplash::GetStartCount() > shaft.splashes, "the bolt splashes where it bursts");
                    shaft.stage = Shaft::FIRED;
                } else if (now > shaft.sentAt + 30.0) {
                    shaft.Expect(false, "the bug fired within 30 s");
                    shaft.stage = Shaft::DONE;
                    session.SetFinished(true);
                }
                return;
            case Shaft::FIRED: {
                // A carbine round in the head from nobody in particular: the register counts the
                // kill of a bug that nobody killed, as it counts the player's.
                bug->GetCollisionInfo().SetHitPart(AIBugBabyPlasma::kHeadPart);
                DamageInfo round(bug->GetPosition(), {0, 1, 0}, bug->GetPosition() - Vec3{0, 0, 10}, nullptr, 1.0f);
                round.m_Intensity[DAMAGETYPE_PIERCESOFT] = 40000.0f;
                bug->ApplyDamage(round);
                shaft.Expect(bug->GetMode() == AIMODE_DYING, "the round kills it");
                shaft.shotAt = now;
                shaft.stage = Shaft::SHOT;
                return;
            }
            case Shaft::SHOT:
                if (!bug || bug->GetMode() >= AIMODE_DEAD || now > shaft.shotAt + 20.0) {
                    shaft.Expect(!bug || bug->GetMode() == AIMODE_DEAD, "the dying ends in death");
                    shaft.stage = Shaft::DONE;
                    session.SetFinished(true);
                }
                return;
            case Shaft::DONE:
                return;
        }
    });
    if (TuningDataManager* tuning = TuningDataManager::Existing())
        tuning->GetUnit(TDSTYPE_GLOBALNORMAL, AIBugBabyPlasma::TUNE_MOVE_CHANCE)->SetValue(50.0f);
    ASSERT_EQ(shaft.stage, Shaft::DONE);
    EXPECT_TRUE(shaft.problems.empty()) << ::testing::PrintToString(shaft.problems);
    const ResourceObjectSFXBabyPlasma* effects = ResourceObjectSFXBabyPlasma::GetInstance();
    ASSERT_NE(effects, nullptr);
    EXPECT_NE(effects->GetSoundBoltFire(), nullptr);
    EXPECT_NE(effects->GetSoundBoltExplode(), nullptr);
    EXPECT_EQ(RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BABYPLASMA), killsBefore + 1);
}
