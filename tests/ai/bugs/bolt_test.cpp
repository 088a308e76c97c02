// The plasma bolt: it flies straight to its aimed point at the bolt speed and bursts there or
// at the first thing across its path, splashing where it bursts.
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>

#include "ai/bugs/AIMissileBabyPlasmaBolt.h"
#include "core/RandomR250.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/EffectResource.h"
#include "particles/effects/ResourceObjectSFXBabyPlasma.h"
#include "particles/effects/ResourceObjectSFXPlasma.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "render/device/RenderSettings.h"
#include "tests/audio/SilentPlayable.h"
#include "world/WorldObjectLight.h"
#include "tests/ai/bugs/BugRig.h"
#include "world/PlayerTransformList.h"

namespace bug_rig {
namespace {

using BoltTest = BugRigTest;

// The expected frame count is the flight time over the rig's step, rounded up. The 1e-9 taken off
// first keeps a quotient that should be whole from rounding up to one frame too many: with a step
// of 0.05, a result a hair above 10 would otherwise become 11.
TEST_F(BoltTest, ItArrivesAfterTheDistanceOverTheBoltSpeedAndBurstsThere) {
    ResourceParticlePlasmaSplash splash;
    splash.SetName(ResourceParticlePlasmaSplash::kPlasmaBoltName);
    // The count runs on across the whole test program, so the test compares it with this starting
    // value instead of a fixed number.
    const uint64_t splashes = ParticleSystemPlasmaSplash::GetStartCount();
    RigBug* bug = Bug();
    auto* bolt = new AIMissileBabyPlasmaBolt;
    const double launched = m_Clock.GetGameTime();
    // The second argument points up and backwards while the aimed point lies straight ahead at z
    // 15. The checks still expect the burst at z 15, so the flight must follow the aimed point and
    // not that direction.
    bolt->Launch({0, 5, 0}, {0, 0.707f, -0.707f}, {0, 5, 15}, bug);
    // 15 units at the default 30 units a second.
    EXPECT_DOUBLE_EQ(bolt->GetArrivalTime(), launched + 0.5);
    int frames = 0;
    // The limit of 100 frames ends the loop if the bolt never bursts; the checks after it then
    // fail instead of the test hanging.
    while (!bolt->HasBurst() && frames < 100) {
        Frame();
        bolt->Process();
        ++frames;
        if (!bolt->HasBurst()) {
            // Checked only while the bolt is unburst: in flight it must stay strictly short of its
            // aimed point, so overshooting and then snapping back would be caught.
            EXPECT_LT(bolt->GetPosition().z, 15.0f);
        }
    }
    EXPECT_TRUE(bolt->HasBurst());
    EXPECT_EQ(frames, int(std::ceil(0.5 / kStep - 1e-9)));
    EXPECT_FLOAT_EQ(bolt->GetBurstPoint().z, 15.0f);
    EXPECT_FALSE(bolt->IsActive());
    EXPECT_EQ(ParticleSystemPlasmaSplash::GetStartCount(), splashes + 1);
}

TEST_F(BoltTest, AWallAcrossItsPathBurstsItThere) {
    // The four corners form one upright rectangle at z 8. Its two triangles are listed twice, the
    // second time with the opposite winding, so the wall has a face towards the bolt whichever way
    // round a face counts as solid.
    auto* wall = MakeCollisionTerrain<RecordingGround>({{-10, -10, 8}, {-10, 20, 8}, {10, -10, 8}, {10, 20, 8}},
                                                      {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1});
    // The bolt's owner stands at z 2, between the launch point and the wall, yet the burst is
    // expected at z 8.
    RigBug* bug = Bug({0, 0, 2});
    auto* bolt = new AIMissileBabyPlasmaBolt;
    // The aimed point lies at z 30, well behind the wall, so a burst at z 8 can only come from the
    // path being cut short.
    bolt->Launch({0, 3, 0}, {0, 0, 1}, {0, 3, 30}, bug);
    for (int i = 0; i < 60 && !bolt->HasBurst(); ++i) {
        Frame();
        bolt->Process();
    }
    ASSERT_TRUE(bolt->HasBurst());
    EXPECT_NEAR(bolt->GetBurstPoint().z, 8.0f, 1e-3f);
    (void)wall;
}

// Each burst is remembered with its time and how far the nearest player stood (-1 with none), the
// record a scripted run reads back to find the burst in its sound.
TEST_F(BoltTest, EachBurstIsRememberedWithItsTimeAndTheNearestPlayersDistance) {
    RigBug* bug = Bug();
    // Both flights use the same path and end at {0, 5, 15}, so the two records differ only through
    // the player list.
    const auto fly = [&](AIMissileBabyPlasmaBolt* bolt) {
        bolt->Launch({0, 5, 0}, {0, 0, 1}, {0, 5, 15}, bug);
        for (int i = 0; i < 100 && !bolt->HasBurst(); ++i) {
            Frame();
            bolt->Process();
        }
        // A failed ASSERT returns from the lambda only, not from the test, so the test body goes
        // on. The check that the records are not empty still guards the call to back().
        ASSERT_TRUE(bolt->HasBurst());
    };
    Matrix44 player;
    // Row 3 of the matrix holds the position. The player at {3, 5, 11} is 3 across, level with and
    // 4 short of the burst at {0, 5, 15}, and the square root of 9 + 16 is 5.
    player.m[3][0] = 3.0f;
    player.m[3][1] = 5.0f;
    player.m[3][2] = 11.0f;
    const PlayerTransformList::Entry entry = PlayerTransformList::Instance().AddTransform(&player);
    fly(new AIMissileBabyPlasmaBolt);
    // The entry goes before the second flight, which needs a list without a player to record -1.
    PlayerTransformList::Instance().RemoveEntry(entry);
    ASSERT_FALSE(AIMissileBabyPlasmaBolt::GetBurstRecords().empty());
    // The record is copied out, so what the second flight adds to or drops from the list cannot
    // change it. The newest record is at the back; earlier ones may come from other tests.
    const AIMissileBabyPlasmaBolt::BurstRecord near = AIMissileBabyPlasmaBolt::GetBurstRecords().back();
    // The flight loop stops on the frame of the burst and runs no further frame, so the session
    // time still equals the burst's time.
    EXPECT_DOUBLE_EQ(near.time, GameTime::GetSessionGameTime());
    EXPECT_NEAR(near.playerDistance, 5.0f, 1e-4f);  // 3 across, 4 short
    fly(new AIMissileBabyPlasmaBolt);
    // An exact comparison is right here, since -1 is a marker and not a measured distance.
    EXPECT_EQ(AIMissileBabyPlasmaBolt::GetBurstRecords().back().playerDistance, -1.0f);
    EXPECT_LE(AIMissileBabyPlasmaBolt::GetBurstRecords().size(), AIMissileBabyPlasmaBolt::kBurstRecords);
}

}  // namespace
}  // namespace bug_rig

namespace bug_rig {
namespace {

using models_test::ScriptObject;

// The bolt's look from its two effect resources: its trails, the splash it bursts in and the
// light it carries, each sized by the baby plasma "ScaleFactor".
class BoltLookTest : public BugRigTest {
protected:
    // The hooks are saved before DynamicLights replaces one of them, and the splash and trail
    // resources exist before a test launches its first bolt. A test adds the two effect resources
    // itself, because what they hold is what it varies.
    void SetUp() override {
        BugRigTest::SetUp();
        m_SavedSettings = GetRenderSettingsHooks();
        DynamicLights(1);
        m_Splash = std::make_unique<ResourceParticlePlasmaSplash>();
        m_Splash->SetName(ResourceParticlePlasmaSplash::kPlasmaBoltName);
        for (const char* name : AIMissileBabyPlasmaBolt::kTrailNames)
            Load(ScriptObject("ResourceParticleSmokeTrail", name, "\tRate: { \"10\" }\n"));
        // Listed only to find the splashes the bursts make.
        GameObjectList::SetCurrent(&m_Objects);
    }
    // The current list is cleared first because m_Objects is a member and dies with the fixture;
    // nothing may reach it through the global pointer afterwards. The base fixture is torn down
    // last, after the resources made on top of it are gone.
    void TearDown() override {
        GameObjectList::SetCurrent(nullptr);
        DropResources();
        DropTrails();
        m_Splash.reset();
        SetRenderSettingsHooks(m_SavedSettings);
        BugRigTest::TearDown();
    }
    // Deleting a null pointer does nothing, so a name that finds no resource needs no special
    // case. Resources relies on this, as it drops the old pair before each new one, the first time
    // included.
    static void DropResources() {
        delete Find<ResourceObjectSFXBabyPlasma>("Sfx_Bolt_Baby");
        delete Find<ResourceObjectSFXPlasma>("Sfx_Bolt_Plasma");
    }
    static void DropTrails() {
        for (const char* name : AIMissileBabyPlasmaBolt::kTrailNames) delete Find<ResourceParticleSmokeTrail>(name);
    }
    // The current hooks are copied, one is replaced and the whole set is put back, so the others
    // keep working. The lambda holds its own copy of the value, since it is called long after this
    // function returns.
    static void DynamicLights(int32_t value) {
        RenderSettingsHooks hooks = GetRenderSettingsHooks();
        hooks.graphicsDynamicLights = [value] { return value; };
        SetRenderSettingsHooks(hooks);
    }
    // Effect resources made from texts setting only the scale and the light range (an empty
    // text leaves the resource out).
    static void Resources(const std::string& scale, const std::string& range) {
        // The previous case's pair goes first; otherwise two resources of the same name would
        // exist and a lookup could find the old one.
        DropResources();
        std::string script;
        if (!scale.empty())
            script += ScriptObject("ResourceObjectSFXBabyPlasma", "Sfx_Bolt_Baby",
                                   "\tScaleFactor: { \"" + scale + "\" }\n");
        if (!range.empty())
            script += ScriptObject("ResourceObjectSFXPlasma", "Sfx_Bolt_Plasma",
                                   "\tLightRange: { \"" + range + "\" }\n");
        // With both texts empty there is nothing to load, and the bolt flies without either effect
        // resource.
        if (!script.empty()) Load(script);
    }
    // A bolt launched 15 units ahead; it arrives after half a second.
    AIMissileBabyPlasmaBolt* Launch() {
        auto* bolt = new AIMissileBabyPlasmaBolt;
        bolt->Launch({0, 5, 0}, {0, 0, 1}, {0, 5, 15}, Bug());
        return bolt;
    }
    // This gives up quietly after 100 frames, so callers check HasBurst themselves.
    void FlyToBurst(AIMissileBabyPlasmaBolt& bolt) {
        for (int i = 0; i < 100 && !bolt.HasBurst(); ++i) {
            Frame();
            bolt.Process();
        }
    }
    // The walk does not stop at the first match but keeps the last, which is the newest as long as
    // the list holds objects in the order they were added. Splashes of earlier cases may still be
    // listed.
    const ParticleSystemPlasmaSplash* NewestSplash() const {
        const ParticleSystemPlasmaSplash* found = nullptr;
        for (GameObject* object : m_Objects)
            if (auto* splash = dynamic_cast<const ParticleSystemPlasmaSplash*>(object)) found = splash;
        return found;
    }

    GameObjectList m_Objects;
    RenderSettingsHooks m_SavedSettings;
    std::unique_ptr<ResourceParticlePlasmaSplash> m_Splash;
};

// The expected range is the scale times the resource's range, without its sign: 0.5 x 50 gives 25,
// 0 x 50 gives 0 and 1 x -20 gives 20. A scale of 0 still makes the trails, the light and the
// splash, only with size 0.
TEST_F(BoltLookTest, TheScaleSizesTheTrailsTheSplashAndTheLightRange) {
    const struct {
        const char* scale;
        const char* range;
        float expectedScale;
        float expectedRange;
    } cases[] = {
        {"0.5", "50", 0.5f, 25.0f},
        {"0", "50", 0.0f, 0.0f},
        // A negative range is handed on; the light takes its size.
        {"1", "-20", 1.0f, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " x " + c.range);
        Resources(c.scale, c.range);
        AIMissileBabyPlasmaBolt* bolt = Launch();
        for (int i = 0; i < AIMissileBabyPlasmaBolt::kTrailCount; ++i) {
            ParticleSystemSmokeTrail* trail = bolt->GetTrail(i);
            ASSERT_NE(trail, nullptr) << i;
            ASSERT_NE(trail->GetResource(), nullptr) << i;
            EXPECT_FLOAT_EQ(trail->GetIntensity(), c.expectedScale);
            // Trail i must use the resource named at index i, so the order of kTrailNames matters.
            EXPECT_EQ(trail->GetResource(),
                      Find<ResourceParticleSmokeTrail>(AIMissileBabyPlasmaBolt::kTrailNames[size_t(i)]));
        }
        WorldObjectLight* light = bolt->GetLight();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetType(), LIGHT_POINT);
        EXPECT_FLOAT_EQ(light->GetRange(), c.expectedRange);
        // The script sets only the light's range, so this colour is the resource's own default.
        EXPECT_EQ(effect_resource::FloatsToColour(light->GetDiffuse()), 0x006060FFu);
        FlyToBurst(*bolt);
        ASSERT_TRUE(bolt->HasBurst());
        // Let go at the burst: the trails fade out on their own, the light goes.
        EXPECT_EQ(bolt->GetTrail(0), nullptr);
        EXPECT_EQ(bolt->GetLight(), nullptr);
        // The splash is looked up after the burst, and its scale differs from case to case, so one
        // left from an earlier case would not pass.
        const ParticleSystemPlasmaSplash* splash = NewestSplash();
        ASSERT_NE(splash, nullptr);
        EXPECT_FLOAT_EQ(splash->GetScale(), c.expectedScale);
    }
}

// The trails are processed by hand here and must make puffs without drawing from the global random
// generator, or merely showing a bolt would change every later random result of the game.
TEST_F(BoltLookTest, TheLightFollowsTheBoltAndTheTrailsKeepTheGamesSequence) {
    Resources("0.5", "50");
    AIMissileBabyPlasmaBolt* bolt = Launch();
    // A full copy taken after the launch, so the comparison covers the flight only and not what
    // launching draws.
    const RandomR250Generator before = GlobalRandomR250();
    // Five frames must stay well inside the half second of flight: GetTrail returns null after the
    // burst, and the loop uses its result unchecked.
    for (int i = 0; i < 5; ++i) {
        Frame();
        bolt->Process();
        for (int k = 0; k < AIMissileBabyPlasmaBolt::kTrailCount; ++k) bolt->GetTrail(k)->Process();
    }
    ASSERT_FALSE(bolt->HasBurst());
    // Without puffs the generator check would prove nothing, as idle trails draw no numbers
    // anyway.
    EXPECT_FALSE(bolt->GetTrail(0)->GetPuffs().empty());
    EXPECT_FLOAT_EQ(bolt->GetLight()->GetPosition().z, bolt->GetPosition().z);
    EXPECT_GT(bolt->GetPosition().z, 0.0f);
    EXPECT_EQ(GlobalRandomR250().GetIndex(), before.GetIndex());
    // The table is compared as well as the index, since enough draws could bring the index round
    // to its old value.
    EXPECT_EQ(GlobalRandomR250().GetTable(), before.GetTable());
}

TEST_F(BoltLookTest, WithoutItsResourcesOrWithLightsOffTheBoltShowsLess) {
    const struct {
        const char* scale;
        const char* range;
        int32_t lights;
        bool trails;
        bool light;
        bool splash;  // the burst's own, of scale 1 without the effect resource
    } cases[] = {
        {"", "", 1, false, false, true},
        // No plasma resource: no light colour or range to give it.
        {"0.5", "", 1, true, false, true},
        {"0.5", "50", 0, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " / " + c.range + " / " + std::to_string(c.lights));
        // The setting is made before the launch because the bolt is expected to have its light, or
        // none, as soon as it is launched.
        DynamicLights(c.lights);
        Resources(c.scale, c.range);
        const uint64_t splashes = ParticleSystemPlasmaSplash::GetStartCount();
        AIMissileBabyPlasmaBolt* bolt = Launch();
        EXPECT_EQ(bolt->GetTrail(0) != nullptr, c.trails);
        EXPECT_EQ(bolt->GetLight() != nullptr, c.light);
        FlyToBurst(*bolt);
        EXPECT_TRUE(bolt->HasBurst());
        // The splash appears in all three cases, even with no effect resource at all; only the
        // trails and the light depend on them.
        EXPECT_EQ(ParticleSystemPlasmaSplash::GetStartCount(), splashes + (c.splash ? 1 : 0));
    }
}

// Silent until played; counts its plays and stops where the test can read them after the
// playable is handed back (and deleted) at the bolt's burst.
struct PlayCounts {
    int plays = 0;
    int stops = 0;
};

// The counts are held by reference, so they must outlive the playable. They live in the
// CountedSound, which the test can still read once the bolt has let its playable go.
class CountedPlayable : public SilentPlayable3D {
public:
    explicit CountedPlayable(PlayCounts& counts) : SilentPlayable3D(0, 0), m_Counts(counts) {}
    bool Play(uint32_t) override {
        status = 1;
        ++m_Counts.plays;
        return true;
    }
    bool Stop() override {
        status = 0;
        ++m_Counts.stops;
        return true;
    }

private:
    PlayCounts& m_Counts;
};

class CountedSound : public ResourceSound {
public:
    AudioPlayable* CreatePlayable() override {
        last = new CountedPlayable(counts);
        return Keep(last);
    }
    // Only good until the bolt bursts, as the playable is deleted then; the counts stay readable.
    CountedPlayable* last = nullptr;
    PlayCounts counts;
};

TEST_F(BoltLookTest, ItsFireSoundFliesWithItAndStopsAtTheBurst) {
    auto* fire = new CountedSound;
    // The sound has its name before the effect resource that refers to it is loaded and before the
    // bolt is launched.
    fire->SetName("Snd_Bolt_Fire");
    Load(ScriptObject("ResourceObjectSFXBabyPlasma", "Sfx_Bolt_Baby", "\tSoundBoltFire: { \"Snd_Bolt_Fire\" }\n"));
    AIMissileBabyPlasmaBolt* bolt = Launch();
    ASSERT_NE(bolt->GetFireSound(), nullptr);
    CountedPlayable* sound = fire->last;
    // The bolt must hold the very playable this resource made, which ties the counts below to the
    // bolt's own sound.
    ASSERT_EQ(bolt->GetFireSound(), sound);
    EXPECT_EQ(fire->counts.plays, 1);
    for (int i = 0; i < 5; ++i) {
        Frame();
        bolt->Process();
    }
    ASSERT_FALSE(bolt->HasBurst());
    EXPECT_FLOAT_EQ(sound->GetPosition().z, bolt->GetPosition().z);
    EXPECT_GT(sound->GetPosition().z, 0.0f);
    // Taken just before the burst, so a stop made earlier does not count and the burst must add
    // exactly one. From here on the pointer to the playable is no longer used.
    const int stops = fire->counts.stops;
    FlyToBurst(*bolt);
    ASSERT_TRUE(bolt->HasBurst());
    EXPECT_EQ(bolt->GetFireSound(), nullptr);
    EXPECT_EQ(fire->counts.stops, stops + 1);
}

}  // namespace
}  // namespace bug_rig
