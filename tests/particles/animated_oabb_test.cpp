// The fire and smoke that burn on bodies: made by the models' hook, they fill the bodies' boxes
// with particles by volume, burn the player who stands in them, crackle while they burn, live
// out their life time on the game clock and then end once their particles are gone; in play
// their end lets the body and the class-wide list forget them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/AIManager.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "models/ModelDetailDynamic.h"
#include "models/ModelDetailDynamicLists.h"
#include "models/ModelHooks.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/resources/ResourceParticleAnimatedOABB.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "platform/math/Math.h"
#include "tests/audio/SilentPlayable.h"
#include "tests/models/ModelsSupport.h"
#include "world/Atmospherics.h"
#include "world/DamageInfo.h"
#include "world/WindField.h"

namespace {

using namespace models_test;

// A playable that plays nothing and keeps the rates it is given.
class PitchedPlayable : public SilentPlayable3D {
public:
    PitchedPlayable() : SilentPlayable3D(0, 0) {}
    void SetFrequency(int32_t hertz) override { Frequencies().push_back(hertz); }
    static std::vector<int32_t>& Frequencies() {
        static std::vector<int32_t> rates;
        return rates;
    }
};

class PitchedSound : public ResourceSound {
public:
    AudioPlayable* CreatePlayable() override { return Keep(new PitchedPlayable); }
};

// A player's body: it only counts the heat it takes.
class Bystander : public WorldObject {
public:
    void ApplyDamage(DamageInfo& info) override { heat.push_back(info.m_Intensity[DAMAGETYPE_HEAT]); }
    std::vector<float> heat;
};

class AnimatedOABBTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        // Systems end through the event queue, which deletes level objects only.
        GameObjectList::SetCurrent(&m_Objects);
        m_Hooks = GetModelHooks();
        ModelHooks hooks;
        hooks.createAttachedParticles = [](int type) -> ModelAttachedParticles* {
            auto* system = new ParticleSystemAnimatedOABB;
            system->SetType(type);
            return system;
        };
        SetModelHooks(hooks);
        ModelDetailDynamicLists::ClearAll();
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        m_Resource = MakeModel("Model_Wreck", new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({0, 0, 0}, {2, 1, 1})},
                                                          {MatrixIdentity()}));
        // The three kinds' tuning: the fire burns (damage factor 1); every particle lives a second.
        Load(ScriptObject("ResourceParticleAnimatedOABB", "AnimatedOABB_Fire_Resource", "\tFireDamageFactor: { \"1\" }\n"));
        Load(ScriptObject("ResourceParticleAnimatedOABB", "AnimatedOABB_Smoke_Resource", ""));
        Load(ScriptObject("ResourceParticleAnimatedOABB", "AnimatedOABB_Electric_Resource", ""));
        PitchedPlayable::Frequencies().clear();
        auto* sound = new PitchedSound;
        sound->SetName("SndBurningFire");
        ReseedParticleRandom();
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        ModelDetailDynamicLists::ClearAll();
        SetModelHooks(m_Hooks);
        AIManager::SetCurrent(nullptr);
        ModelsTest::TearDown();
        AudioPlayableManager::DestroyInstance();
    }
    // One frame of 1/30 s for the system, the queue's run first, as the session runs them.
    void Step(ParticleSystemAnimatedOABB& system) {
        m_Clock.Advance();
        EventQueue::Instance().Process();
        if (ObjectRegistry::Instance().FindLive(&system)) system.Process();
    }
    // The queue's run at the start of the next frame.
    static void NextFrame() { EventQueue::Instance().Process(); }
    ModelDetailDynamic* Wreck() {
        auto* wreck = new ModelDetailDynamic;
        wreck->SetModel(m_Resource);
        wreck->SetPosition({4, 0, 0});
        wreck->GetWorldBox().Set({4, 0, 0}, {6, 1, 1});
        return wreck;
    }

    // A body of the given boxes (box 0 the whole), each part carried by its own matrix.
    ModelDetailDynamic* Body(const std::string& name, std::vector<RenBounds> boxes) {
        std::vector<Matrix44> parts(boxes.size() > 1 ? boxes.size() - 1 : 1, MatrixIdentity());
        for (size_t i = 0; i < parts.size(); ++i) parts[i] = MatrixTranslation(float(i), 0.0f, 0.0f);
        ResourceObjectModel* resource = MakeModel(name, new BoxModel(std::move(boxes), parts));
        auto* body = new ModelDetailDynamic;
        body->SetModel(resource);
        body->SetPosition({10, 0, 0});
        return body;
    }
    // Whether a point lies in box i of the body, carried by its matrix.
    static bool InBox(ModelDetailDynamic& body, size_t i, const Vec3& at) {
        Vec3 lo, hi;
        body.GetComponentBox(i, lo, hi);
        const Matrix44& m = (*body.GetComponentMatrices())[i];
        Vec3 a, b;
        TransformPoint(lo, m, a);
        TransformPoint(hi, m, b);
        const Vec3 low = Vec3Minimize(a, b), high = Vec3Maximize(a, b);
        const float e = 1e-4f;
        return at.x >= low.x - e && at.x <= high.x + e && at.y >= low.y - e && at.y <= high.y + e && at.z >= low.z - e &&
               at.z <= high.z + e;
    }
    // A fire made as the bodies' hook makes one.
    static ParticleSystemAnimatedOABB* FireOn(ModelDetailDynamic* body, int type = 0) {
        auto* fire = new ParticleSystemAnimatedOABB;
        fire->SetType(type);
        fire->SetModel(body);
        fire->SetActive(true);
        return fire;
    }

    GameObjectList m_Objects;
    GameTime m_Clock{true};
    ResourceObjectModel* m_Resource = nullptr;
    ModelHooks m_Hooks;
};

TEST_F(AnimatedOABBTest, ANewSystemWaitsUnattached) {
    ParticleSystemAnimatedOABB system;
    EXPECT_FALSE(system.IsActive());
    EXPECT_EQ(system.GetProcessGroup(), 2);
    EXPECT_FLOAT_EQ(system.GetRateFactor(), 1.0f);
    EXPECT_FLOAT_EQ(system.GetLifeTime(), 30.0f);
    EXPECT_EQ(system.GetModel(), nullptr);
    EXPECT_EQ(system.GetStorageClass(), 2);
    // Types 0 to 2 only.
    for (const auto& [given, kept] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 2}, std::pair{-1, 2}, std::pair{0, 0}}) {
        system.SetType(given);
        EXPECT_EQ(system.GetType(), kept) << given;
    }
}

TEST_F(AnimatedOABBTest, AFireLivesItsTimeOnTheBodyAndEndsItselfThere) {
    ModelDetailDynamic* wreck = Wreck();
    wreck->UpdateAttachedParticles(0, 1.0f, 0.0f);
    auto* fire = dynamic_cast<ParticleSystemAnimatedOABB*>(wreck->GetFlames());
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetType(), 0);
    EXPECT_TRUE(fire->IsActive());
    EXPECT_EQ(fire->GetModel(), wreck);
    // It burns where the body is.
    const AABoundingBox box = fire->GetParticleWorldBox();
    EXPECT_EQ(box.GetMin(), (Vec3{4, 0, 0}));
    EXPECT_EQ(box.GetMax(), (Vec3{6, 1, 1}));

    // Shortened to three frames: it counts them down, then emits no more and ends once its
    // particles (a second's life each) have died.
    fire->SetRateFactor(30.0f);
    fire->SetLifeTime(3.0f / 30.0f);
    for (int frame = 0; frame < 3; ++frame) {
        Step(*fire);
        ASSERT_NE(ObjectRegistry::Instance().FindLive(fire), nullptr) << frame;
    }
    EXPECT_LE(fire->GetLifeTime(), 1e-6f);
    ASSERT_FALSE(fire->GetParticles().empty());
    size_t left = fire->GetParticles().size();
    int frames = 0;
    while (!fire->GetParticles().empty() && frames < 40) {
        Step(*fire);
        EXPECT_LE(fire->GetParticles().size(), left) << frames;
        left = fire->GetParticles().size();
        ++frames;
    }
    EXPECT_GE(frames, 28);
    EXPECT_LE(frames, 31);
    // Its end waits for the queue: the body forgets it once it is deleted.
    ASSERT_NE(ObjectRegistry::Instance().FindLive(fire), nullptr);
    EXPECT_EQ(wreck->GetFlames(), fire);
    NextFrame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(fire), nullptr);
    EXPECT_EQ(wreck->GetFlames(), nullptr);
    EXPECT_TRUE(ModelDetailDynamicLists::Flames(0)->empty());
    // A new fire may start.
    wreck->UpdateAttachedParticles(0, 1.0f, 0.0f);
    EXPECT_NE(wreck->GetFlames(), nullptr);
    delete wreck;
}

TEST_F(AnimatedOABBTest, AnEndlessSystemNeverEndsAndADetachedOneCallsNobody) {
    ModelDetailDynamic* wreck = Wreck();
    wreck->UpdateAttachedParticles(0, 0.0f, 1.0f);
    auto* smoke = dynamic_cast<ParticleSystemAnimatedOABB*>(wreck->GetSmoke());
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->GetType(), 1);
    smoke->SetLifeTime(-1.0f);
    for (int frame = 0; frame < 100; ++frame) Step(*smoke);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(smoke), nullptr);
    EXPECT_EQ(wreck->GetSmoke(), smoke);
    // The body goes: the smoke is stopped, detached, emits no more and ends once the particles
    // it had (two seconds' life at most) have died.
    delete wreck;
    EXPECT_EQ(smoke->GetModel(), nullptr);
    EXPECT_FLOAT_EQ(smoke->GetLifeTime(), 0.0f);
    size_t left = smoke->GetParticles().size();
    for (int frame = 0; frame < 70 && !smoke->GetParticles().empty(); ++frame) {
        Step(*smoke);
        EXPECT_LE(smoke->GetParticles().size(), left);
        left = smoke->GetParticles().size();
    }
    Step(*smoke);
    NextFrame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(smoke), nullptr);
}

TEST_F(AnimatedOABBTest, EmissionFollowsVolumeRateAndFrame) {
    // n = volume x rate x frame: its whole part always, its fraction by chance; capped.
    struct Case {
        float volume, rate, step;
        int least, most;
    } cases[] = {
        {2.0f, 10.0f, 0.1f, 2, 2},   {1.0f, 10.0f, 0.05f, 0, 1},  {1.5f, 2.0f, 1.0f, 3, 3},
        {0.0f, 10.0f, 0.1f, 0, 0},   {-1.0f, 10.0f, 0.1f, 0, 0},  {1.0f, 10.0f, std::nanf(""), 0, 0},
        {1e9f, 10.0f, 0.1f, 1024, 1024},
    };
    for (const Case& c : cases)
        for (int trial = 0; trial < 20; ++trial) {
            const int n = ParticleSystemAnimatedOABB::EmitCount(c.volume, c.rate, c.step);
            EXPECT_GE(n, c.least) << c.volume << " " << c.step;
            EXPECT_LE(n, c.most) << c.volume << " " << c.step;
        }
    // A 1 x 1 x 1 box at "Rate" 10 over 0.05 s: one particle half the time.
    int ones = 0;
    for (int trial = 0; trial < 2000; ++trial) ones += ParticleSystemAnimatedOABB::EmitCount(1.0f, 10.0f, 0.05f);
    EXPECT_NEAR(ones, 1000, 120);
}

TEST_F(AnimatedOABBTest, ABodyEmitsFromItsPartsAndScalesByTheirVolume) {
    // One box: it emits from that box. Three: the first (the whole body) is left out.
    ModelDetailDynamic* single = Body("Model_Single", {Bounds({0, 0, 0}, {1, 2, 1})});
    ModelDetailDynamic* triple = Body("Model_Triple", {Bounds({-4, -4, -4}, {4, 4, 4}), Bounds({0, 0, 0}, {2, 2, 2}),
                                                       Bounds({-3, 0, -3}, {-2, 1, -2})});
    ParticleSystemAnimatedOABB* one = FireOn(single);
    ParticleSystemAnimatedOABB* three = FireOn(triple);
    for (auto* fire : {one, three}) fire->SetRateFactor(20.0f);
    for (int frame = 0; frame < 4; ++frame) {
        Step(*one);
        Step(*three);
    }
    ASSERT_FALSE(one->GetParticles().empty());
    ASSERT_FALSE(three->GetParticles().empty());
    // Particles are checked where they were born: their first frame's drift is undone.
    const auto born = [](const ParticleMoving& p) { return p.m_Position - p.m_Velocity * p.m_Time; };
    for (const ParticleMoving& p : one->GetParticles()) EXPECT_TRUE(InBox(*single, 0, born(p)));
    bool second = false, third = false;
    for (const ParticleMoving& p : three->GetParticles()) {
        const bool in1 = InBox(*triple, 1, born(p)), in2 = InBox(*triple, 2, born(p));
        EXPECT_TRUE(in1 || in2);
        second |= in1;
        third |= in2;
    }
    EXPECT_TRUE(second);
    EXPECT_TRUE(third);

    // Volume 8 (the first box not counted): sizes twice, a quarter of the rate; a flat body
    // (no volume) keeps both at 1, and so does no body.
    struct Case {
        const char* name;
        std::vector<RenBounds> boxes;
        float size, rate;
    } cases[] = {
        {"Model_Eight", {Bounds({-9, -9, -9}, {9, 9, 9}), Bounds({0, 0, 0}, {2, 2, 2})}, 2.0f, 0.25f},
        {"Model_Two", {Bounds({0, 0, 0}, {2, 1, 1})}, std::pow(4.0f, 0.25f), 0.5f},
        {"Model_Flat", {Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({0, 0, 0}, {2, 0, 2})}, 1.0f, 1.0f},
    };
    for (Case& c : cases) {
        ModelDetailDynamic* body = Body(c.name, c.boxes);
        ParticleSystemAnimatedOABB system;
        system.SetModel(body);
        EXPECT_FLOAT_EQ(system.GetSizeScale(), c.size) << c.name;
        EXPECT_FLOAT_EQ(system.GetRateScale(), c.rate) << c.name;
        system.SetModel(nullptr);
        EXPECT_FLOAT_EQ(system.GetSizeScale(), 1.0f);
        EXPECT_FLOAT_EQ(system.GetRateScale(), 1.0f);
        delete body;
    }
    delete single;
    delete triple;
}

TEST_F(AnimatedOABBTest, LifeZeroEndsAtOnceAndSwitchingOffLetsTheParticlesFinish) {
    // No life at all: nothing is emitted, and with nothing alive it ends on its first frame.
    auto* spent = new ParticleSystemAnimatedOABB;
    spent->SetLifeTime(0.0f);
    spent->SetActive(true);
    Step(*spent);
    EXPECT_TRUE(spent->GetParticles().empty());
    NextFrame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(spent), nullptr);

    // Off while burning: still processed, no new particle, inactive once the last has died.
    auto* fire = new ParticleSystemAnimatedOABB;
    fire->SetRateFactor(30.0f);
    fire->SetLifeTime(-1.0f);
    fire->SetActive(true);
    for (int frame = 0; frame < 10; ++frame) Step(*fire);
    ASSERT_FALSE(fire->GetParticles().empty());
    fire->SetSwitchedOn(false);
    EXPECT_TRUE(fire->IsActive());
    EXPECT_TRUE(fire->IsSwitchedOff());
    size_t left = fire->GetParticles().size();
    int frames = 0;
    while (fire->IsActive() && frames < 40) {
        Step(*fire);
        EXPECT_LE(fire->GetParticles().size(), left);
        left = fire->GetParticles().size();
        ++frames;
    }
    EXPECT_TRUE(fire->GetParticles().empty());
    EXPECT_FALSE(fire->IsActive());
    EXPECT_FALSE(fire->IsSwitchedOff());
    EXPECT_NE(ObjectRegistry::Instance().FindLive(fire), nullptr);
    // On again, it burns again.
    fire->SetSwitchedOn(true);
    EXPECT_TRUE(fire->IsActive());
    for (int frame = 0; frame < 3; ++frame) Step(*fire);
    EXPECT_FALSE(fire->GetParticles().empty());
    delete fire;
}

TEST_F(AnimatedOABBTest, AFireBurnsTheFirstPlayerStandingInItOncePerInterval) {
    // The interval and strength come from the tuning (1 s and 7.2 by default).
    ParticleSystemAnimatedOABB probe;
    ASSERT_FLOAT_EQ(probe.GetDamageInterval(), 1.0f);
    ASSERT_FLOAT_EQ(probe.GetDamageAmount(), 7.2f);
    EXPECT_FLOAT_EQ(probe.GetDamageTime(), 1.0f);

    AIManager manager;
    AIManager::SetCurrent(&manager);
    ModelDetailDynamic* crate = Body("Model_Crate", {Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({0, 0, 0}, {1, 1, 1})});
    Vec3 burning;
    TransformPoint({0.5f, 0.5f, 0.5f}, (*crate->GetComponentMatrices())[1], burning);
    struct Case {
        const char* what;
        int type;
        Vec3 at;
        bool player;
        size_t hits;
    } cases[] = {
        {"standing in the fire for 3 s", 0, burning, true, 3},
        {"standing far away", 0, {60, 0, 60}, true, 0},
        {"no player", 0, burning, false, 0},
        {"smoke (no damage factor)", 1, burning, true, 0},
    };
    for (const Case& c : cases) {
        Bystander walker;
        walker.GetWorldBox().Set(c.at - Vec3{0.4f, 0.9f, 0.4f}, c.at + Vec3{0.4f, 0.9f, 0.4f});
        if (c.player) manager.AddPlayer(&walker);
        ParticleSystemAnimatedOABB* fire = FireOn(crate, c.type);
        fire->SetRateFactor(40.0f);
        fire->SetLifeTime(-1.0f);
        for (int frame = 0; frame < 90; ++frame) Step(*fire);
        EXPECT_EQ(walker.heat.size(), c.hits) << c.what;
        for (float heat : walker.heat) EXPECT_FLOAT_EQ(heat, 7.2f) << c.what;
        if (c.player) manager.RemovePlayer(&walker);
        delete fire;
    }
    delete crate;
}

TEST_F(AnimatedOABBTest, AFireCracklesWithANewPitchEachTimeItsSoundEnds) {
    auto& plays = AudioPlayableManager::Instance();
    const uint64_t before = plays.GetPlayCount();
    ParticleSystemAnimatedOABB* fire = FireOn(nullptr);
    fire->SetLifeTime(-1.0f);
    ASSERT_NE(fire->GetPlayable(), nullptr);
    auto* playable = dynamic_cast<PitchedPlayable*>(fire->GetPlayable());
    ASSERT_NE(playable, nullptr);
    // Never playing (a sound that ended): it restarts every frame, each time at a new pitch.
    for (int frame = 0; frame < 50; ++frame) Step(*fire);
    EXPECT_EQ(plays.GetPlayCount() - before, 50u);
    for (const auto& record : plays.GetPlayLog()) {
        if (record.playable == playable) {
            EXPECT_EQ(record.flags, 0x109u);
        }
    }
    const std::vector<int32_t>& rates = PitchedPlayable::Frequencies();
    ASSERT_EQ(rates.size(), 50u);
    const double low = 44100.0 / 1.0650411, high = 44100.0 * 1.0650411;
    int32_t fewest = rates[0], most = rates[0];
    for (int32_t hz : rates) {
        EXPECT_GE(hz, int32_t(low) - 1);
        EXPECT_LE(hz, int32_t(high) + 1);
        fewest = std::min(fewest, hz);
        most = std::max(most, hz);
    }
    EXPECT_LT(fewest, 44100);
    EXPECT_GT(most, 44100);
    // Playing: left alone.
    playable->status = 1;
    for (int frame = 0; frame < 5; ++frame) Step(*fire);
    EXPECT_EQ(plays.GetPlayCount() - before, 50u);
    delete fire;
    // Smoke and sparks are silent.
    for (int type : {1, 2}) {
        ParticleSystemAnimatedOABB quiet;
        quiet.SetType(type);
        EXPECT_EQ(quiet.GetPlayable(), nullptr) << type;
    }
}

TEST_F(AnimatedOABBTest, ASystemPlacedOnANamedModelGoesWithIt) {
    ModelDetailDynamic* wreck = Wreck();
    wreck->SetName("Wreck_Kiln");
    Load(ScriptObject("ParticleSystemAnimatedOABB", "Kiln_Smoke",
                      "\tTargetModel: { \"Wreck_Kiln\" }\n\tRateFactor: { \"0.5\" }\n\tLifeTime: { \"-1\" }\n"
                      "\tActive: { \"1\" }\n"));
    auto* smoke = Find<ParticleSystemAnimatedOABB>("Kiln_Smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->GetModel(), wreck);
    EXPECT_FLOAT_EQ(smoke->GetRateFactor(), 0.5f);
    EXPECT_TRUE(smoke->IsActive());
    Step(*smoke);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(smoke), nullptr);
    delete wreck;
    Step(*smoke);
    NextFrame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(smoke), nullptr);
}

}  // namespace

// The tuning read in place by the particles: "Drag" 1 carries them with a steady wind, 0 leaves
// them on their launch velocities; "Rate" 0 emits nothing at all. (No gravity by default, so
// what moves them here is the wind alone.)
TEST_F(AnimatedOABBTest, DragFollowsASteadyWindAndRateZeroEmitsNothing) {
    Atmospherics& air = *Atmospherics::Instance();
    air.GetWind().m_BaseWind = {3.0f, 0.0f, 0.0f};
    for (int i = 0; WindLayer* layer = air.GetWind().GetLayer(i); ++i) layer->m_Wind = {0.0f, 0.0f, 0.0f};
    auto* smoke = dynamic_cast<ResourceParticleAnimatedOABB*>(ObjectRegistry::Instance().FindByName("AnimatedOABB_Smoke_Resource"));
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(smoke->m_Gravity, 0.0f);
    smoke->m_Life = 100.0f;
    const struct {
        const char* what;
        float drag, rate;
        bool emits;
    } cases[] = {{"drag 1", 1.0f, 10.0f, true}, {"drag 0", 0.0f, 10.0f, true}, {"rate 0", 1.0f, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        smoke->m_Drag = c.drag;
        smoke->m_Rate = c.rate;
        ModelDetailDynamic* body = Body(std::string("Model_Heap_") + c.what, {Bounds({0, 0, 0}, {2, 2, 2})});
        ParticleSystemAnimatedOABB* system = FireOn(body, 1);
        system->SetRateFactor(10.0f);
        system->SetLifeTime(-1.0f);
        for (int frame = 0; frame < 90; ++frame) Step(*system);
        EXPECT_EQ(!system->GetParticles().empty(), c.emits);
        int old = 0;
        for (const ParticleMoving& p : system->GetParticles()) {
            if (p.m_Time < 2.0f) continue;
            ++old;
            // After two seconds at drag 1 the launch speed has all but gone (e^-2 of it).
            if (c.drag == 1.0f) {
                EXPECT_NEAR(p.m_Velocity.x, 3.0f, 0.2f + smoke->m_Random);
            } else {
                EXPECT_LE(std::abs(p.m_Velocity.x), 0.5f * smoke->m_Random + 1e-5f);
            }
        }
        if (c.emits) {
            EXPECT_GT(old, 0);
        }
        delete body;
        NextFrame();
    }
    delete Atmospherics::Existing();
}
