// The level's dust storm: its rate emission and the carry of the effect quality, the ageing of
// the dust and the rain's corners, one storm at a time (the old one going by the event queue),
// the mirroring round the viewer, the frozen storm, the saved members, and the sky change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "platform/math/Math.h"
#include "render/scene/RenAtmosphere.h"
#include "resources/ResourceManager.h"

namespace {

using Storm = ParticleSystemDustStorm;

// The leading tab and the line end let the results be joined with + into a body or a nested set.
// DustProperty("LifeTime", "4") gives one line holding LifeTime and its quoted 4.
std::string DustProperty(const std::string& name, const std::string& value) {
    return "\t" + name + ": { \"" + value + "\" }\n";
}

// Drives a storm by hand. Blowing reads a weather resource, hands it to the storm instance and
// switches it on; the tests then call Emit, Simulate, WrapAroundViewer or UpdateAtmosphere with
// times and values of their own choosing. The viewer and the effect quality come from static
// members through the particle hooks, and the session clock starts at 10 s. The instance, its
// switches and the shared resource are static to the storm class, so they must be put back between
// tests.
class DustStormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.SetPaused(false);
        m_Clock.Reset(10.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
        // The switches outlive a storm, so they are set to their defaults here and in TearDown.
        // Otherwise a radius or flag changed by one test would reach the next.
        Storm::GetSwitches() = Storm::Switches();
        s_Viewer = {0.0f, 0.0f, 0.0f};
        s_Quality = 2;
        SetParticleHost({[] { return s_Quality; }, nullptr, nullptr, nullptr});
        SetParticlePlayerPositionSource([](Vec3& viewer) {
            viewer = s_Viewer;
            return true;
        });
    }
    void TearDown() override {
        // The storm goes before the resource it uses, and the shared reference is dropped before
        // the resources are destroyed.
        Storm::DestroyInstance();
        Storm::SharedResource().Set(nullptr);
        Storm::GetSwitches() = Storm::Switches();
        m_Objects.DestroyAll();
        // A replaced storm's deletion may still be waiting. It is thrown away after the list has
        // been emptied, so that it cannot run in a later test. FindInstance avoids making a queue
        // just to clear it.
        if (EventQueue* queue = EventQueue::FindInstance()) queue->Clear();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        SetParticleHost({});
        SetParticlePlayerPositionSource(nullptr);
        DestroyTuningAndResources();
        RenAtmosphere::DestroyInstance();
    }

    // A storm resource read from text under the name, with the properties given.
    static ResourceParticleDustStorm* Weather(const std::string& name, const std::string& properties) {
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("storm.resources", "class_ResourceParticleDustStorm:\n{\n\t__GUID: { \"" + name +
                                                              "\" }\n" + properties + "}\n"));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceParticleDustStorm*>(ObjectRegistry::Instance().FindByName(name));
    }

    // The storm blowing with that weather, no sky change asked for.
    Storm& Blowing(const std::string& properties) {
        // The counter keeps each weather apart from those read by earlier cases of the same test.
        ResourceParticleDustStorm* weather = Weather("Storm_Weather_" + std::to_string(++m_Made), properties);
        EXPECT_NE(weather, nullptr);
        Storm& storm = Storm::Instance();
        storm.SetResource(weather);
        Storm::SetStormActive(true);
        // Must follow SetStormActive, which asks for the sky change that this takes back.
        Storm::GetSwitches().changeAtmosphereStart = false;
        return storm;
    }

    // Static because the hooks set in SetUp are lambdas that capture nothing.
    static inline Vec3 s_Viewer;
    static inline int s_Quality = 2;
    GameTime m_Clock{true};
    GameObjectList m_Objects;
    int m_Made = 0;
};

TEST_F(DustStormTest, RateEmissionStartsOnTheSecondStepAndCarriesTheFraction) {
    Storm& storm = Blowing(DustProperty("KickupRate", "20"));
    EXPECT_EQ(storm.m_LastT, Storm::kNever);
    // The first argument is the clock that paces the emission, the second the frame time that ages
    // the dust; 0 leaves the ages alone.
    storm.Simulate(10.0, 0.0f);
    EXPECT_EQ(storm.GetDust().GetLiveCount(), 0u) << "the first step only sets the clock";
    EXPECT_EQ(storm.m_LastT, 10.0);
    // At 20 a second a mote is due every 0.05 s. The 0.12 s since the last step hold two of them,
    // so the clock moves on by 0.1 and not by the whole 0.12.
    storm.Simulate(10.12, 0.0f);
    EXPECT_EQ(storm.GetDust().GetLiveCount(), 2u);
    EXPECT_NEAR(storm.m_LastT, 10.1, 1e-9) << "0.02 s waits for the next step";
}

TEST_F(DustStormTest, EffectQualityThinsTheDustAndCarriesTheRest) {
    struct Case {
        int quality;
        // Live counts after each call, not the number that call adds: 4 stands for 2 and 2 more.
        size_t first, second;
        float carried;
    } cases[] = {
        {1, 2, 4, 0.5f},  // 2.25: 2 and 0.25, then 2.5: 2 and 0.5
        {0, 1, 3, 0.0f},  // 1.5, then 2.0
        {2, 3, 6, 0.0f},
    };
    // Quality 0 emits half of what is asked, 1 three quarters and 2 all of it. At quality 0 a call
    // for 3 gives 1.5: one mote and 0.5 carried, which makes the next call give exactly 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        s_Quality = c.quality;
        Storm& storm = Blowing("");
        storm.Emit(3);
        EXPECT_EQ(storm.GetDust().GetLiveCount(), c.first);
        storm.Emit(3);
        EXPECT_EQ(storm.GetDust().GetLiveCount(), c.second);
        EXPECT_FLOAT_EQ(storm.m_DustRemainder, c.carried);
        // The remainder is a member of the storm, so each case needs a new one to start from zero.
        Storm::DestroyInstance();
    }
}

TEST_F(DustStormTest, DustDiesAtItsLifeTimeAndIsBornRoundTheViewer) {
    Storm& storm = Blowing(DustProperty("LifeTime", "4") + DustProperty("KickupRate", "0"));
    // Set before Emit, since the motes are placed round the viewer at birth.
    s_Viewer = {100.0f, 5.0f, -40.0f};
    storm.Emit(50);
    ASSERT_EQ(storm.GetDust().GetLiveCount(), 50u);
    for (size_t i = storm.GetDust().GetFirstLive(); i < storm.GetDust().GetSize(); ++i) {
        // The birth box is centred 2 below the viewer, so a viewer at height 5 gives 3. It reaches
        // 2.5 to each side and 0.5 up and down.
        const Vec3 p = storm.GetDust()[i].m_SimPosition;
        EXPECT_LE(std::fabs(p.x - 100.0f), 2.5f);
        EXPECT_LE(std::fabs(p.y - 3.0f), 0.5f);
        EXPECT_LE(std::fabs(p.z + 40.0f), 2.5f);
    }
    // The 50 live motes have consecutive indices, so odd and even give 25 each whatever the first
    // index is. After 0.05 s one half reaches 4 and dies while the other stands at 3.95.
    for (size_t i = storm.GetDust().GetFirstLive(); i < storm.GetDust().GetSize(); ++i)
        storm.GetDust()[i].m_Time = i % 2 ? 3.95f : 3.9f;
    storm.Simulate(10.0, 0.05f);
    EXPECT_EQ(storm.GetDust().GetLiveCount(), 25u) << "3.95 + 0.05 is not below 4";
    EXPECT_TRUE(storm.m_ParticleEffectOn);
}

TEST_F(DustStormTest, RainStreaksAreQuadsAlongTheirVelocity) {
    // 4294967295 is opaque white. 16777215 is 0x00FFFFFF, white with an alpha of 0, so that streak
    // fades over its life.
    struct Case {
        const char* end;
        bool fading;
    } cases[] = {{"4294967295", false}, {"16777215", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        const std::string rain = std::string("\tRain Data:\n\t{\n") + DustProperty("RainActive", "1") + DustProperty("LaunchNum", "0") +
                                 DustProperty("RainLife", "5") + DustProperty("LenScale", "0.5") + DustProperty("WidScale", "0.25") +
                                 DustProperty("ColourStart", "4294967295") + DustProperty("ColourEnd", c.end) + "\t}\n";
        // With no drag and no gravity the velocity set below stays as it is, and with both launch
        // rates at 0 the drop from EmitRain is the only one.
        Storm& storm = Blowing(DustProperty("Drag", "0") + DustProperty("Gravity", "0") + DustProperty("KickupRate", "0") + rain);
        storm.EmitRain(1);
        ASSERT_EQ(storm.GetRain().GetLiveCount(), 1u);
        StormRainParticle& drop = storm.GetRain()[storm.GetRain().GetFirstLive()];
        // Replaces the velocity the drop was launched with, so that the corners can be worked out
        // by hand.
        drop.m_Velocity = {0.0f, -4.0f, 0.0f};
        const Vec3 before = drop.m_SimPosition;
        storm.SimulateRain(0.5f);
        // The move is the velocity of -4 times 0.5 s. T has the same value for another reason: it
        // is the velocity times the LenScale of 0.5.
        const Vec3 P = before + Vec3{0.0f, -2.0f, 0.0f};
        const Vec3 T{0.0f, -2.0f, 0.0f};
        // The cross product with the z axis is (-4, 0, 0); normalised and scaled by the WidScale
        // of 0.25 it gives a half width of (-0.25, 0, 0).
        const Vec3 S = Vec3Normalize(Vec3Cross(Vec3{0.0f, -4.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f})) * 0.25f;
        auto near = [](const Vec3& a, const Vec3& b) { return Vec3Length(a - b) < 1e-5f; };
        EXPECT_TRUE(near(drop.m_Position, P - S));
        EXPECT_TRUE(near(drop.m_Corner1, P - S - T));
        EXPECT_TRUE(near(drop.m_Corner2, P + S - T));
        // The last corner depends on the end colour: a fading streak has it two lengths behind, a
        // steady one level with the drop.
        EXPECT_TRUE(near(drop.m_Corner3, c.fading ? P + S - T * 2.0f : P + S));
        // After 0.5 s of a life of 5 s nine tenths of the alpha remain: 229.5, cut to 229.
        EXPECT_EQ(drop.m_Colour >> 24, c.fading ? 229u : 255u);  // a tenth of its life faded
        Storm::DestroyInstance();
    }
}

// Building a storm is enough to take over the instance. The old one turns inactive at once but
// stays alive until the queue runs, so pointers to it hold until then.
TEST_F(DustStormTest, ANewStormReplacesTheOldOneWhichGoesByTheEventQueueOnce) {
    Storm* first = &Storm::Instance();
    EXPECT_EQ(&Storm::Instance(), first);
    auto* second = dynamic_cast<Storm*>(BuilderRegistry::Instance().CreateByType<Storm>());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Storm::FindInstance(), second);
    EXPECT_EQ(&Storm::Instance(), second);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(first), nullptr) << "not cut short";
    EXPECT_FALSE(first->IsActive());
    // The deletion is due at the current time, so running the queue up to now carries it out
    // without moving the clock.
    EventQueue::Instance().ProcessUntil(m_Clock.GetGameTime());
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(first), nullptr);
    EXPECT_EQ(Storm::FindInstance(), second) << "the old storm's end leaves the new one the instance";
    // A third while the second's deletion is still waiting, and the session's end before the
    // queue runs: each storm is deleted once.
    new Storm;
    new Storm;
    // Destroys the storms while deletions are still queued. The queue run below must then find
    // nothing left to delete.
    m_Objects.DestroyAll();
    EXPECT_EQ(Storm::FindInstance(), nullptr);
    EventQueue::Instance().ProcessUntil(m_Clock.GetGameTime());
}

TEST_F(DustStormTest, FarDustIsMirroredOnlyWhenTheViewerMoves) {
    struct Case {
        Vec3 last;          // where the viewer was
        Vec3 dust;          // a mote
        Vec3 expected;      // after the wrap
    } cases[] = {
        {{1e-6f, 0.0f, 0.0f}, {-10.0f, 0.0f, 0.0f}, {-10.0f, 0.0f, 0.0f}},   // stood still
        {{-1.0f, 0.0f, 0.0f}, {-10.0f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f}},     // left behind: to the front
        {{-1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}},     // ahead: kept
        {{-1.0f, 0.0f, 0.0f}, {-4.0f, 0.0f, 0.0f}, {-4.0f, 0.0f, 0.0f}},     // at the radius: kept
        {{-1.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}},     // inside
    };
    // The viewer stands at the origin in each case, so the last position alone decides the step.
    // In the second case the viewer has moved 1 along x: a mote at -10 would mirror to 10 and,
    // less that step, lands at 9. A step of 1e-6 counts as standing still.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dust.x);
        Storm& storm = Blowing("");
        storm.Emit(1);
        storm.GetDust()[storm.GetDust().GetFirstLive()].m_SimPosition = c.dust;
        storm.m_LastPosition = c.last;
        storm.WrapAroundViewer();
        const Vec3 p = storm.GetDust()[storm.GetDust().GetFirstLive()].m_SimPosition;
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
        Storm::DestroyInstance();
    }
}

TEST_F(DustStormTest, DrawingWithinTheRadiusLeavesOutDustExactlyOnIt) {
    Storm& storm = Blowing(DustProperty("KickupRate", "0"));
    Storm::GetSwitches().onlyGetInReflectRadius = true;
    storm.Emit(3);
    // The distances are 4, 3.99 and 5 against the default radius of 4, so the middle mote alone is
    // drawn.
    const Vec3 at[3] = {{4.0f, 0.0f, 0.0f}, {0.0f, 3.99f, 0.0f}, {0.0f, 0.0f, -5.0f}};
    // Live motes start at GetFirstLive and not at 0, so the index is counted from there.
    for (size_t i = 0; i < 3; ++i) storm.GetDust()[storm.GetDust().GetFirstLive() + i].m_SimPosition = at[i];
    // Set by hand, as no Simulate runs here to set it.
    storm.m_ParticleEffectOn = true;
    ParticleBucket lists[5];
    storm.CollectParticles(lists, 0);
    size_t drawn = 0;
    // Summed over all the lists, so the test does not depend on which one a mote is sorted into.
    for (const ParticleBucket& list : lists) drawn += list.size();
    EXPECT_EQ(drawn, 1u);
}

TEST_F(DustStormTest, AStormSwitchedOffFreezesButIsStillDrawn) {
    Storm& storm = Blowing(DustProperty("KickupRate", "20"));
    // The first step sets the clock; the second, 0.5 s later, brings out the dust to be frozen.
    storm.Simulate(10.0, 0.1f);
    storm.Simulate(10.5, 0.1f);
    const size_t live = storm.GetDust().GetLiveCount();
    ASSERT_GT(live, 0u);
    const Vec3 where = storm.GetDust()[storm.GetDust().GetFirstLive()].m_SimPosition;
    const double last = storm.m_LastT;
    Storm::SetStormActive(false);
    // Moves the clock on by 1.5 s, time for which a running storm would emit.
    m_Clock.Reset(12.0);
    storm.Process();
    storm.Simulate(12.0, 0.1f);
    EXPECT_EQ(storm.GetDust().GetLiveCount(), live);
    // The emission clock stands still too, not just the motes.
    EXPECT_EQ(storm.m_LastT, last);
    const Vec3 still = storm.GetDust()[storm.GetDust().GetFirstLive()].m_SimPosition;
    EXPECT_EQ(still.x, where.x);
    EXPECT_EQ(still.y, where.y);
    ParticleBucket lists[5];
    storm.CollectParticles(lists, 0);
    EXPECT_EQ(lists[0].size() + lists[1].size(), live);
}

TEST_F(DustStormTest, NoViewerSkipsTheFrame) {
    Storm& storm = Blowing(DustProperty("KickupRate", "20"));
    SetParticlePlayerPositionSource(nullptr);  // no soldier, and no camera is current
    storm.Simulate(10.0, 0.1f);
    // The step leaves before it touches the clock, so once a viewer is there emission starts
    // afresh instead of catching up on the time without one.
    EXPECT_EQ(storm.m_LastT, Storm::kNever);
    storm.Emit(5);
    EXPECT_EQ(storm.GetDust().GetLiveCount(), 0u);
}

TEST_F(DustStormTest, ColoursPackByTheChannelRule) {
    struct Case {
        float channel;
        uint32_t byte;
    } cases[] = {{1.0f, 255}, {1.5f, 255}, {0.0f, 0}, {-0.25f, 0}, {0.5f, 128}, {0.2f, 51}, {0.998f, 254}};
    // A channel is clamped to 0 to 1, then scaled by 255 and rounded to the nearest: 0.5 gives
    // 127.5 and so 128, 0.998 gives 254.49 and so 254.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Alpha sits in the top byte, red in bits 16 to 23 and blue in the lowest byte. The shift
        // binds tighter than the or.
        EXPECT_EQ(Storm::PackColour({c.channel, 0.0f, 0.0f, 1.0f}), 0xFF000000u | c.byte << 16);
        EXPECT_EQ(Storm::PackColour({0.0f, 0.0f, c.channel, 0.0f}), c.byte);
    }
}

TEST_F(DustStormTest, TheQuickSaveGroupRoundTripsMembersAndSwitches) {
    Storm& storm = Blowing("");
    storm.m_LastResourceGuid = "Storm_Saved";
    storm.m_LastPosition = {1.5f, -2.0f, 3.25f};
    storm.m_bAutoDelete = true;
    storm.m_StartTime = 12.5;
    storm.m_LastT = 13.75;
    storm.m_InterpolatingAtmosphere = true;
    storm.m_InterpolatingEndTime = 20.0;
    storm.m_CurrentColour = 0x80402010u;
    storm.m_OldRayleighColour = {1.0f, 0.5f, 0.0f, 1.0f};
    storm.m_OrigMieColour = {0.2f, 0.4f, 0.6f, 0.8f};
    storm.m_OldMieDensity = 0.0025f;
    storm.m_OldRainLaunchNum = 120;
    storm.m_InterpolatingRainLaunchNum = 61;
    Storm::GetSwitches().reflectRadius = 6.5f;
    Storm::GetSwitches().uoorpOrig = true;
    // The registry's phase decides whether the storm writes and reads its quick-save group, so it
    // is switched just for the call and set back after it.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    storm.WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    PQVariableSet* group = storm.GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_ParticleSystemDustStorm");
    ASSERT_NE(group, nullptr);
    // A member or switch added to the group changes this count, so the number has to be raised
    // with it.
    EXPECT_EQ(group->GetCount(), 41u);  // 29 members and 12 switches
    EXPECT_EQ(group->GetLockState(), 2);

    // A copy, because the live switches are reset below before the read brings them back.
    const Storm::Switches saved = Storm::GetSwitches();
    storm.m_LastResourceGuid.clear();
    storm.m_LastPosition = {0, 0, 0};
    storm.m_bAutoDelete = false;
    storm.m_StartTime = storm.m_LastT = storm.m_InterpolatingEndTime = 0.0;
    storm.m_InterpolatingAtmosphere = false;
    storm.m_CurrentColour = 0;
    storm.m_OldRayleighColour = storm.m_OrigMieColour = {0, 0, 0, 0};
    storm.m_OldMieDensity = 0.0f;
    storm.m_OldRainLaunchNum = storm.m_InterpolatingRainLaunchNum = 0;
    Storm::GetSwitches() = Storm::Switches();
    storm.ReadVariables();  // not a quick load: nothing comes back
    EXPECT_TRUE(storm.m_LastResourceGuid.empty());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    storm.ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(storm.m_LastResourceGuid, "Storm_Saved");
    EXPECT_EQ(storm.m_LastPosition.z, 3.25f);
    EXPECT_TRUE(storm.m_bAutoDelete);
    EXPECT_EQ(storm.m_StartTime, 12.5);
    EXPECT_EQ(storm.m_LastT, 13.75);
    EXPECT_TRUE(storm.m_InterpolatingAtmosphere);
    EXPECT_EQ(storm.m_InterpolatingEndTime, 20.0);
    EXPECT_EQ(storm.m_CurrentColour, 0x80402010u);
    EXPECT_EQ(storm.m_OldRayleighColour.x, 1.0f);
    // Colours are saved packed into bytes, so 0.5 comes back as 128/255. For the same reason the
    // Mie colour below is compared in packed form.
    EXPECT_EQ(storm.m_OldRayleighColour.y, 128.0f / 255.0f);
    EXPECT_EQ(Storm::PackColour(storm.m_OrigMieColour), Storm::PackColour({0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(storm.m_OldMieDensity, 0.0025f);
    EXPECT_EQ(storm.m_OldRainLaunchNum, 120);
    EXPECT_EQ(storm.m_InterpolatingRainLaunchNum, 61);
    EXPECT_EQ(Storm::GetSwitches().reflectRadius, saved.reflectRadius);
    EXPECT_TRUE(Storm::GetSwitches().uoorpOrig);
    EXPECT_TRUE(Storm::GetSwitches().isStormActive);
}

// ---- The sky change

TEST_F(DustStormTest, TheSkyBlendsFromBlackToWhiteAndEndsOnTheResourcesColour) {
    RenAtmosphere& air = RenAtmosphere::Instance();
    // Set before the storm's first update, which takes the sky as it then stands for the start of
    // the blend.
    air.m_RayleighColour = {0.0f, 0.0f, 0.0f, 1.0f};
    air.m_RayleighCoefficient = 0.0f;
    ResourceParticleDustStorm* white =
            Weather("Storm_White", DustProperty("RayLeigh Colour", "4294967295") + DustProperty("Change Time", "4") +
                                           DustProperty("Fog Half Distance", "10") + DustProperty("Fog Percent Mie", "25"));
    Storm& storm = Storm::Instance();
    storm.SetResource(white);
    Storm::SetStormActive(true);
    storm.UpdateAtmosphere();
    EXPECT_TRUE(storm.m_InterpolatingAtmosphere);
    // The clock stands at 10 and the change takes 4 s.
    EXPECT_EQ(storm.m_InterpolatingEndTime, 14.0);
    m_Clock.Reset(12.0);
    Storm::SetStormActive(true);  // the same resource again: no new change
    storm.UpdateAtmosphere();
    EXPECT_EQ(storm.m_InterpolatingStartTime, 10.0);
    // Half way from black to white is 127.5, cut to 0x7F. Alpha is 1 at both ends and stays 0xFF.
    EXPECT_EQ(storm.m_CurrentColour, 0xFF7F7F7Fu);
    // The sky takes the packed colour, hence 127/255 and not 0.5; the density below is blended as
    // a plain float.
    EXPECT_FLOAT_EQ(air.m_RayleighColour.x, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(air.m_RayleighColour.w, 1.0f);
    EXPECT_NEAR(air.m_RayleighCoefficient, 0.0075f * 0.5f, 1e-7f);
    m_Clock.Reset(14.0);
    storm.UpdateAtmosphere();
    EXPECT_FALSE(storm.m_InterpolatingAtmosphere);
    EXPECT_EQ(storm.m_CurrentColour, 0xFFFFFFFFu);
    EXPECT_EQ(air.m_RayleighColour.y, 1.0f);
    EXPECT_NEAR(air.m_RayleighCoefficient, 0.0075f, 1e-7f);
    EXPECT_NEAR(air.GetScatteringConstants()[0], 0.0075f, 1e-7f) << "the derived terms follow";
}

TEST_F(DustStormTest, BackToTheLevelsSkyTheRainThinsAndTheColourStaysTheResources) {
    RenAtmosphere& air = RenAtmosphere::Instance();
    // Copied before any storm touches the sky, to be compared once the change back is over.
    const Vec4 level = air.m_RayleighColour;
    const float levelDensity = air.m_RayleighCoefficient;
    Storm& storm = Storm::Instance();
    storm.SetResource(Weather("Storm_Ash", DustProperty("RayLeigh Colour", "4287396454") + DustProperty("Change Time", "0") +
                                                   "\tRain Data:\n\t{\n" + DustProperty("LaunchNum", "250") + "\t}\n"));
    Storm::SetStormActive(true);
    storm.UpdateAtmosphere();  // a change time of 0: at once
    EXPECT_FALSE(storm.m_InterpolatingAtmosphere);
    EXPECT_EQ(storm.m_CurrentColour, 4287396454u);
    EXPECT_EQ(storm.m_OldRainLaunchNum, 250);
    EXPECT_NE(air.m_RayleighColour.x, level.x);
    // Use Atmosphere Settings makes the level's own sky the goal of this change, not the colour
    // the resource names.
    storm.SetResource(Weather("Storm_Clear", DustProperty("RayLeigh Colour", "4278190335") + DustProperty("Change Time", "8") +
                                                     DustProperty("Use Atmosphere Settings", "1") + "\tRain Data:\n\t{\n" +
                                                     DustProperty("LaunchNum", "250") + "\t}\n"));
    Storm::SetStormActive(true);
    storm.UpdateAtmosphere();
    m_Clock.Reset(12.0);
    storm.UpdateAtmosphere();
    // At 12 s, 2 of the 8 s have passed. The rain heads from 250 down to 0, although the new
    // resource also names 250: three quarters of it is 187.5, cut to 187.
    EXPECT_EQ(storm.m_InterpolatingRainLaunchNum, 187) << "a quarter in";
    m_Clock.Reset(18.0);
    storm.UpdateAtmosphere();
    EXPECT_EQ(air.m_RayleighColour.x, level.x) << "the level's own values, unrounded";
    EXPECT_EQ(air.m_RayleighCoefficient, levelDensity);
    // The storm's own colour ends on the resource's even though the sky went back to the level's.
    EXPECT_EQ(storm.m_CurrentColour, 4278190335u);
}

TEST_F(DustStormTest, ASkyChangeWithoutAResourceStopsTheStorm) {
    Storm& storm = Storm::Instance();
    storm.SetResource(nullptr);
    ASSERT_TRUE(storm.IsActive());
    Storm::SetStormActive(true);
    // With no resource there is no sky to blend to, so the update switches the storm off. It also
    // withdraws the request, so the next update does not try again.
    storm.UpdateAtmosphere();
    EXPECT_FALSE(storm.IsActive());
    EXPECT_FALSE(Storm::IsAtmosphereChangeAsked());
}

}  // namespace
