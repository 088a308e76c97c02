// The bomber and its bombs: the drop along the bomber's curve, the fall to the target or the
// ground, the blast, the napalm line (its bursts, their spacing and heights, the tuning's
// bounds), the bursts of a napalm line that went first, a fall continued after a quick load,
// and the contrails and speeds of the class.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/vehicles/AIBomber.h"
#include "ai/vehicles/AIMissileBomberBomb.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/EventAnimatedNapalmLaunch.h"
#include "particles/systems/ParticleSystemAnimatedNapalm.h"
#include "tests/ai/vehicles/VehicleRig.h"

namespace {

using aigeometry::Row;

// Tests start with Cruising, drop a bomb, then step it with Fall. Fall moves the clock and
// processes the bomb but runs no queued events, so whatever the landing posted is still pending
// when Fall returns. A test that wants those events calls RunEventsUntil or the queue itself.
class BomberTest : public vehicle_rig::VehicleRigTest {
protected:
    // A bomber cruising at height 50 along +z, one frame into its run.
    AIBomber* Cruising() {
        // The first waypoint lies 40 ahead of the craft's start at z -190, and the whole route
        // keeps one height, so the bomber flies level.
        m_Route = Route({{0, 50, -150}, {0, 50, -50}, {0, 50, 50}, {0, 50, 150}, {0, 50, 190}});
        AIBomber* bomber = Craft<AIBomber>({0, 50, -190}, m_Route[0]);
        // DropBomb answers null for a bomber at rest, so these frames get it flying before a test
        // asks for a bomb.
        for (int i = 0; i < 5; ++i) Frame(*bomber);
        return bomber;
    }
    // Frames of the clock and the events until the bomb went off.
    void Fall(AIMissileBomberBomb& bomb) {
        // The bound ends the loop after 3000 frames for a bomb that doesn't go off, so the checks
        // after Fall fail instead of the run hanging.
        for (int i = 0; i < 3000 && !bomb.HasGoneOff(); ++i) {
            m_Clock.SetPaused(false);
            m_Clock.Advance();
            bomb.Process();
        }
    }
    // Runs the events due up to the time.
    void RunEventsUntil(double time) {
        // No frame limit here: the loop ends because the clock moves on, which is why the pause is
        // lifted on each pass. The queue is run step by step, so events fire near their due times
        // and not in one batch at the end.
        while (Now() < time) {
            m_Clock.SetPaused(false);
            m_Clock.Advance();
            EventQueue::Instance().ProcessUntil(Now());
        }
    }
    // Writes into the shared tuning, so a test must call it before the drop whose result depends
    // on the value.
    static void Tune(int index, float value) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, index)->SetValue(value);
    }
    std::vector<AIWaypoint*> m_Route;
};

TEST_F(BomberTest, ABombLeavesWithTheBombersVelocityAndTurnsDownward) {
    Ground(0.0f);
    AIBomber* bomber = Cruising();
    AIMissileBomberBomb* bomb = bomber->DropBomb(false, nullptr);
    ASSERT_NE(bomb, nullptr);
    const Vec3 v0 = bomb->GetStartVelocity();
    // A full unit of slack, because the velocity comes from the bomber's curve and need not match
    // the set speed exactly.
    EXPECT_NEAR(Vec3Length(v0), bomber->GetDesiredSpeed(), 1.0f);
    const Vec3 v1 = bomb->GetEndVelocity();
    // The end velocity is the start velocity turned 45 degrees down: 0.707 stands for both the
    // sine and the cosine. In level flight at speed 100, v0.y is 0 and v1.y comes to -70.7.
    EXPECT_NEAR(v1.y, 0.707f * v0.y - 0.707f * Vec3Length(v0), 1e-3f);
    // The fall begins at the bomber's own position, with no offset for a bomb bay.
    EXPECT_NEAR(Vec3Length(Row(bomb->GetStartKey(), 3) - bomber->GetMatrixPosition()), 0.0f, 1e-3f);
    // Without a target the fall ends where it meets the ground.
    EXPECT_NEAR(Row(bomb->GetEndKey(), 3).y, 0.0f, 1e-3f);
    EXPECT_GT(bomb->GetImpactTime(), bomb->GetStartTime());
}

TEST_F(BomberTest, ABombWithATargetLandsOnItThroughTheGround) {
    Ground(0.0f);
    AIBomber* bomber = Cruising();
    // Below the ground.
    auto* target = new AIWaypoint;
    target->SetPosition({30, -20, 80});
    AIMissileBomberBomb* bomb = bomber->DropBomb(false, target);
    ASSERT_NE(bomb, nullptr);
    // Exact equality: the target's position becomes the end of the fall as it stands. The ground
    // at 0 would otherwise have stopped this bomb 20 units higher.
    EXPECT_EQ(Row(bomb->GetEndKey(), 3), (Vec3{30, -20, 80}));
    Fall(*bomb);
    EXPECT_TRUE(bomb->HasGoneOff());
    // Frames are discrete steps, so the bomb's last position may differ a little from the end key.
    EXPECT_NEAR(Vec3Length(bomb->GetMatrixPosition() - Vec3{30, -20, 80}), 0.0f, 2.0f);
}

TEST_F(BomberTest, ABlastBombExplodesAndDeletesItself) {
    Ground(0.0f);
    AIBomber* bomber = Cruising();
    AIMissileBomberBomb* bomb = bomber->DropBomb(false, nullptr);
    ASSERT_NE(bomb, nullptr);
    Fall(*bomb);
    ASSERT_TRUE(bomb->HasGoneOff());
    EXPECT_EQ(bomb->GetNapalm(), nullptr);
    // The bomb's deletion waits in the queue, which is why the checks above can still use it.
    // After this line the pointer is only a key for the registry lookup and must not be
    // dereferenced.
    EventQueue::Instance().ProcessUntil(Now());
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(bomb), nullptr);
}

TEST_F(BomberTest, TheDefaultNapalmDropLays25BurstsAFifthOfASecondApartOnTheGround) {
    Ground(0.0f);
    AIBomber* bomber = Cruising();
    AIMissileBomberBomb* bomb = bomber->DropBomb(true, nullptr);
    ASSERT_NE(bomb, nullptr);
    Fall(*bomb);
    ParticleSystemAnimatedNapalm* napalm = bomb->GetNapalm();
    ASSERT_NE(napalm, nullptr);
    const double first = Now();
    // The first burst comes as the bomb goes off, so 25 bursts leave 24 gaps: 24 times 0.2 is 4.8
    // seconds.
    EXPECT_NEAR(napalm->GetEndTime() - first, 4.8, 1e-4);
    // Past the last burst at 4.8, with a gap's length to spare.
    RunEventsUntil(first + 5.0);
    // Looked up again because the events just run could have deleted the system. A null result
    // stops the test at the assertion before the old pointer is used.
    napalm = ObjectRegistry::Instance().FindLiveAs<ParticleSystemAnimatedNapalm>(napalm);
    ASSERT_NE(napalm, nullptr);
    EXPECT_EQ(napalm->GetLaunchCount(), 25);
    // The newest flame: raised by half a size of 0.5 to 1.5 times 20 above the ground.
    EXPECT_GE(napalm->GetEffectPosition().y, 0.5f * 20.0f * 0.5f - 1e-3f);
    // Sizes run from 10 to 30, so with the ground at 0 the flame's height lies between 5 and 15.
    EXPECT_LE(napalm->GetEffectPosition().y, 1.5f * 20.0f * 0.5f + 1e-3f);
}

TEST_F(BomberTest, TheNapalmCountIsBoundedAndACountBelowOneLaysNothing) {
    Ground(0.0f);
    // The count is cut to a whole number, so 3.9 gives 3 and 0.5 gives 0. A negative count gives 0
    // as well, and a huge one stops at kMostBursts.
    const struct {
        float count;
        int bursts;
    } cases[] = {{0.5f, 0}, {-3.0f, 0}, {3.9f, 3}, {1.0e9f, AIMissileBomberBomb::kMostBursts}};
    for (const auto& c : cases) {
        Tune(AIMissileBomberBomb::TUNE_NAPALM_COUNT, c.count);
        AIBomber* bomber = Cruising();
        AIMissileBomberBomb* bomb = bomber->DropBomb(true, nullptr);
        ASSERT_NE(bomb, nullptr);
        Fall(*bomb);
        ParticleSystemAnimatedNapalm* napalm = bomb->GetNapalm();
        ASSERT_NE(napalm, nullptr);
        // The bursts are counted as pending event objects. No event has run since the landing, so
        // the full line is still there, and matching on the napalm system leaves out events that
        // belong to another one.
        int launches = 0;
        for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
            if (auto* event = dynamic_cast<EventAnimatedNapalmLaunch*>(object); event && event->GetNapalm() == napalm)
                ++launches;
        EXPECT_EQ(launches, c.bursts) << c.count;
        // The bursts of this case are dropped unrun, so the next case starts with an empty queue.
        EventQueue::Instance().Clear();
        delete bomber;
    }
}

TEST_F(BomberTest, TheBurstsOfANapalmLineThatWentFirstDoNothing) {
    Ground(0.0f);
    AIBomber* bomber = Cruising();
    AIMissileBomberBomb* bomb = bomber->DropBomb(true, nullptr);
    ASSERT_NE(bomb, nullptr);
    Fall(*bomb);
    // The system goes while its burst events are still queued, so they must notice that it is gone
    // when they come due.
    delete bomb->GetNapalm();
    // Six seconds covers the default line's 4.8, so the last burst comes due too.
    RunEventsUntil(Now() + 6.0);
    // Reaching this line is the result: a burst that used the deleted system could crash before
    // it.
    SUCCEED();
}

TEST_F(BomberTest, ABomberAtRestDropsNothing) {
    m_Route = Route({{0, 50, 0}});
    AIBomber* bomber = Craft<AIBomber>({0, 50, -100}, m_Route[0], AIMODE_STILL);
    // No frame has run and the craft was placed still, so there is no flight for a bomb to take
    // its velocity from. Callers must expect null for both kinds of bomb.
    EXPECT_EQ(bomber->DropBomb(true, nullptr), nullptr);
    EXPECT_EQ(bomber->DropBomb(false, nullptr), nullptr);
}

TEST_F(BomberTest, SpeedsComeFromTheTuningAndOtherNumbersChangeNothing) {
    AIBomber* bomber = Cruising();
    // The order matters: 2 sets 100 first, then 0 and 4 must leave that 100 alone. The speeds for
    // 3 and 1 follow and differ from it, so a call that did nothing would show.
    const struct {
        int32_t number;
        float speed;
    } cases[] = {{2, 100.0f}, {0, 100.0f}, {4, 100.0f}, {3, 200.0f}, {1, 50.0f}};
    for (const auto& c : cases) {
        bomber->SetFlightSpeed(c.number);
        EXPECT_FLOAT_EQ(bomber->GetDesiredSpeed(), c.speed) << c.number;
    }
    // 45 degrees in radians with the rounded factor 57.3, about 0.78534. The exact factor gives
    // 0.78540, which this tolerance would refuse.
    EXPECT_NEAR(bomber->GetRotationRate(), 45.0f / 57.3f, 1e-6f);
}

TEST_F(BomberTest, TheContrailsFollowTheWingTipsAndOutliveTheBomber) {
    AIBomber* bomber = Cruising();
    ParticleSystemConTrail* left = bomber->GetConTrail(0);
    ParticleSystemConTrail* right = bomber->GetConTrail(1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The trail holds a pointer to the bomber's own matrix and follows it without being told of
    // moves. The bomber must therefore clear that pointer when it goes, or the trail would read
    // freed memory.
    EXPECT_EQ(left->GetAttachment(), &bomber->GetMatrix());
    EXPECT_TRUE(left->IsEmitting());
    delete bomber;
    for (ParticleSystemConTrail* trail : {left, right}) {
        // The registry is asked first, since the trail can be read only if it outlived the bomber.
        ASSERT_NE(ObjectRegistry::Instance().FindLive(trail), nullptr);
        EXPECT_FALSE(trail->IsEmitting());
        EXPECT_TRUE(trail->WillDeleteWhenEmpty());
        EXPECT_EQ(trail->GetAttachment(), nullptr);
    }
}

TEST_F(BomberTest, AQuickSaveInMidFallAndAQuickLoadContinueTheSameFall) {
    Ground(0.0f);
    AIBomber* bomber = Cruising();
    AIMissileBomberBomb* bomb = bomber->DropBomb(true, nullptr);
    ASSERT_NE(bomb, nullptr);
    for (int i = 0; i < 10; ++i) {
        m_Clock.SetPaused(false);
        m_Clock.Advance();
        bomb->Process();
    }
    // Copies, not references: the launch below overwrites the bomb's own values before they are
    // compared.
    const Matrix44 end = bomb->GetEndKey();
    const double impact = bomb->GetImpactTime();
    const Vec3 v1 = bomb->GetEndVelocity();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    bomb->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // Another fall altogether, then the load.
    bomb->Launch({500, 500, 500}, {0, 0, 1}, false, nullptr);
    // The launch above changed the end, the start and the napalm flag, so the checks below pass
    // only if the load brings the saved values back. The clock has not moved since the save, so
    // the impact is still ahead.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    bomb->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(Row(bomb->GetEndKey(), 3), Row(end, 3));
    EXPECT_EQ(bomb->GetImpactTime(), impact);
    EXPECT_EQ(bomb->GetEndVelocity(), v1);
    EXPECT_TRUE(bomb->IsNapalm());
    EXPECT_TRUE(bomb->IsActive());
    // The loaded bomb must also be able to finish: it flies on to the saved end and lays napalm
    // there, although the launch in between was of a blast bomb.
    Fall(*bomb);
    EXPECT_NEAR(Vec3Length(bomb->GetMatrixPosition() - Row(end, 3)), 0.0f, 2.0f);
    EXPECT_NE(bomb->GetNapalm(), nullptr);
}

TEST_F(BomberTest, ABomberTakesItsClassesSoundsOnTheFirstFrameOneExistsAndKeepsThem) {
    AIBomber* bomber = Cruising();
    // No effect resource of the class yet: silent, and the frames above made nothing.
    EXPECT_EQ(bomber->GetEffectResource(), nullptr);
    EXPECT_EQ(bomber->GetEngineSound(), nullptr);
    EXPECT_EQ(bomber->GetFlyBySound(), nullptr);

    // A set whose hover names nothing: only that slot stays empty.
    std::string body;
    // Hover is left out of the roles, so the set has no sound for it.
    for (const char* role : {"Engine", "Ascend", "Descend", "FlyBy"})
        body += std::string("\tSoundGlobal_") + role + ": { \"" + Sound(std::string("Rig_Bomb_") + role)->GetName() +
                "\" }\n";
    Load(models_test::ScriptObject("ResourceObjectSFXBomber", "Rig_BomberSounds", body));
    auto* first = Find<ResourceObjectSFXBomber>("Rig_BomberSounds");
    ASSERT_NE(first, nullptr);
    // Loading the set made it the class's current instance, which is where the bomber finds it on
    // its next frame.
    ASSERT_EQ(ResourceObjectSFXBomber::GetInstance(), first);
    Frame(*bomber);
    EXPECT_EQ(bomber->GetEffectResource(), first);
    AudioPlayable* engine = bomber->GetEngineSound();
    EXPECT_NE(engine, nullptr);
    EXPECT_EQ(bomber->GetHoverSound(), nullptr);
    EXPECT_NE(bomber->GetAscendSound(), nullptr);
    EXPECT_NE(bomber->GetDescendSound(), nullptr);

    // A later current instance reaches only the fly-by query; the slots and the set stay.
    auto* later = Sounds<ResourceObjectSFXBomber>("Rig_LaterSounds");
    ASSERT_EQ(ResourceObjectSFXBomber::GetInstance(), later);
    Frame(*bomber);
    EXPECT_EQ(bomber->GetEffectResource(), first);
    EXPECT_EQ(bomber->GetEngineSound(), engine);
    EXPECT_EQ(bomber->GetHoverSound(), nullptr);
    // The fly-by is asked of the current instance at the time of the call, while the engine slot
    // above still holds the sound made from the first set.
    EXPECT_EQ(bomber->GetFlyBySound(), later->GetSoundFlyBy());
    delete bomber;
}

}  // namespace
