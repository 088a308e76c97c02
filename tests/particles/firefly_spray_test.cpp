// The bugs' burning spray: droplets due between frames spread along the nozzle's move, none in
// a spray's first frame or outside its times; the sub-stepped motion, bounded whatever the drag;
// the colour blend, truncated byte by byte whatever the fraction; droplets landing on a height
// map and lying there, ageing slower; flames blasting by their damage chance; the quick save's
// summary and the rebuild from it; and the haze's own box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "resources/ResourceManager.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

namespace {

// Level ground at height 0 over x, z in [-50, 50], for the particles' collision type.
struct Ground : HeightMapEntry {
    uint32_t flags = COLTYPE_PARTICLE;
    AABoundingBox box;
    Ground() { box.Set({-50, -100, -50}, {50, 100, 50}); }
    uint32_t GetCollisionTypeFlags() const override { return flags; }
    const AABoundingBox& GetBox() const override { return box; }
    bool SampleHeight(float x, float z, float& h, Vec3& n, const ResourceMaterial*& m) const override {
        if (x < -50 || x > 50 || z < -50 || z > 50) return false;
        h = 0.0f;
        n = {0, 1, 0};
        m = nullptr;
        return true;
    }
};

class FireflySprayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReseedParticleRandom();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        SetParticleHost({});
        m_Tuning = new ResourceParticleFireflySpray;
        m_Tuning->SetName("Spray_Test");
        // Droplets and flames that neither fall nor slow unless a case says so; no blasts.
        m_Tuning->m_Liquid.gravity = 0.0f;
        m_Tuning->m_Liquid.drag = 0.0f;
        m_Tuning->m_Liquid.launchRate = 60.0f;
        m_Tuning->m_Liquid.life = 100.0f;
        m_Tuning->m_LaunchRand = 0.0f;
        m_Tuning->m_Flame.launchRate = 0.0f;
        m_Tuning->m_DamageDelay = 1e9f;
        m_Ref.Set(m_Tuning);
        Nozzle({0, 10, 0}, {1, 0, 0});
    }
    void TearDown() override {
        if (m_GroundAt) WorldQueryManager::Instance().RemoveHeightMap(*m_GroundAt);
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        m_Ref.Release();
        delete m_Tuning;
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        WorldQueryManager::DestroyInstance();
        DestroyTuningAndResources();
    }
    void Nozzle(const Vec3& at, const Vec3& forward) {
        m_Nozzle = MatrixIdentity();
        m_Nozzle.m[2][0] = forward.x;
        m_Nozzle.m[2][1] = forward.y;
        m_Nozzle.m[2][2] = forward.z;
        m_Nozzle.m[3][0] = at.x;
        m_Nozzle.m[3][1] = at.y;
        m_Nozzle.m[3][2] = at.z;
    }
    ParticleSystemFireflySpray* Spray() {
        auto* spray = new ParticleSystemFireflySpray(m_Ref);
        spray->m_pEmitterMatrix = &m_Nozzle;
        return spray;
    }
    // One frame of the fixed 1/30 s step.
    void Frame(ParticleSystemFireflySpray& spray) {
        m_Clock.Advance();
        spray.Process();
    }
    void LayGround() { m_GroundAt = WorldQueryManager::Instance().AddHeightMap(&m_Ground); }

    GameTime m_Clock{true};
    GameObjectList m_Objects;
    ResourceParticleFireflySpray* m_Tuning = nullptr;
    ResourcePtr<ResourceParticleFireflySpray> m_Ref;
    Matrix44 m_Nozzle;
    Ground m_Ground;
    std::optional<WorldQueryManager::Position<HeightMapEntry>> m_GroundAt;
};

constexpr float kFrame = 1.0f / 30.0f;

TEST_F(FireflySprayTest, DropletsDueBetweenFramesSpreadAlongTheNozzlesMove) {
    ParticleSystemFireflySpray* spray = Spray();
    spray->SetSprayTimes(0.01, 1e9);
    // The spray's first frame only takes the nozzle's place.
    Frame(*spray);
    EXPECT_TRUE(spray->IsSpraying());
    EXPECT_TRUE(spray->GetLiquid().empty());
    // The nozzle moves 3 units along x in the next frame: two droplets are due (60 a second),
    // born along the move, the older nearer the start; they then fly on at "LaunchVel".
    Nozzle({3, 10, 0}, {1, 0, 0});
    Frame(*spray);
    ASSERT_EQ(spray->GetLiquid().size(), 2u);
    for (const ParticleMoving& p : spray->GetLiquid()) {
        const Vec3 born = p.m_Position - p.m_Velocity * p.m_Time;
        EXPECT_GE(born.x, -1e-3f);
        EXPECT_LE(born.x, 3.0f + 1e-3f);
        EXPECT_NEAR(born.y, 10.0f, 1e-4f);
        EXPECT_NEAR(p.m_Velocity.x, 10.0f, 1e-4f);
        EXPECT_GE(p.m_Time, 0.0f);
        EXPECT_LE(p.m_Time, kFrame + 1e-6f);
    }
    const Vec3 first = spray->GetLiquid()[0].m_Position - spray->GetLiquid()[0].m_Velocity * spray->GetLiquid()[0].m_Time;
    const Vec3 second = spray->GetLiquid()[1].m_Position - spray->GetLiquid()[1].m_Velocity * spray->GetLiquid()[1].m_Time;
    EXPECT_LT(first.x, second.x);
    EXPECT_EQ(spray->GetMatrixLast().m[3][0], 3.0f);

    // What never sprays: an end time of 0 (the firefly's stop), no rate, no nozzle, no tuning.
    struct Case {
        const char* what;
        double end;
        float rate;
        bool nozzle, tuning;
    } cases[] = {
        {"end time 0", 0.0, 60.0f, true, true},
        {"rate 0", 1e9, 0.0f, true, true},
        {"rate below 0", 1e9, -5.0f, true, true},
        {"no nozzle", 1e9, 60.0f, false, true},
        {"no tuning", 1e9, 60.0f, true, false},
    };
    for (const Case& c : cases) {
        m_Tuning->m_Liquid.launchRate = c.rate;
        ParticleSystemFireflySpray* idle = c.tuning ? Spray() : new ParticleSystemFireflySpray("Spray_Nowhere");
        if (!c.nozzle) idle->m_pEmitterMatrix = nullptr;
        idle->SetSprayTimes(m_Clock.GetGameTime(), c.end);
        for (int frame = 0; frame < 5; ++frame) Frame(*idle);
        EXPECT_TRUE(idle->GetLiquid().empty()) << c.what;
        delete idle;
    }
    delete spray;
}

TEST_F(FireflySprayTest, TheMotionIsSubSteppedAndBoundedWhateverTheDrag) {
    struct Case {
        const char* what;
        Vec3 velocity;
        float drag, gravity;
        Vec3 position, after;
    } cases[] = {
        // No drag or no speed: one step of the whole span, the mean of the two velocities.
        {"no drag", {4, 0, 0}, 0.0f, 2.0f, {4, -1, 0}, {4, -2, 0}},
        {"no speed", {0, 0, 0}, 5.0f, 2.0f, {0, -1, 0}, {0, -2, 0}},
        // A negative drag still takes one step (its factor 1 - s h then speeds the particle up).
        {"negative drag", {1, 0, 0}, -1.0f, 0.0f, {1.5f, 0, 0}, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        ParticleMoving p;
        p.m_Velocity = c.velocity;
        ParticleSystemFireflySpray::Move(p, 1.0f, c.drag, c.gravity);
        EXPECT_NEAR(p.m_Position.x, c.position.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.m_Position.y, c.position.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.m_Velocity.x, c.after.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.m_Velocity.y, c.after.y, 1e-5f) << c.what;
    }
    // With drag the steps are at most 0.5 / (speed x drag): the speed falls but never turns back.
    ParticleMoving fast;
    fast.m_Velocity = {100, 0, 0};
    ParticleSystemFireflySpray::Move(fast, 1.0f, 1.0f, 0.0f);
    EXPECT_GT(fast.m_Velocity.x, 0.0f);
    EXPECT_LT(fast.m_Velocity.x, 100.0f);
    EXPECT_TRUE(std::isfinite(fast.m_Position.x));
    EXPECT_GT(fast.m_Position.x, 0.0f);
}

// The sub-steps with the step's quotient always worked out: what the motion must give to the bit.
void MoveByQuotient(ParticleMoving& p, float span, float drag, float gravityStep) {
    float t = span;
    for (int steps = 0; t > 0.0f && steps < 1000; ++steps) {
        const float s = Vec3Length(p.m_Velocity) * drag;
        float h = s > 0.0f ? 0.5f / s : t;
        if (!(h < t) || steps == 999) h = t;
        const Vec3 next = Vec3{p.m_Velocity.x, p.m_Velocity.y - gravityStep, p.m_Velocity.z} * (1.0f - s * h);
        p.m_Position += (p.m_Velocity + next) * (0.5f * h);
        p.m_Velocity = next;
        t -= h;
    }
}

TEST_F(FireflySprayTest, TheMotionGivesTheSubStepsOfTheWholeQuotientToTheBit) {
    // Speeds round the one where the first step's quotient 0.5 / (speed x drag) meets the span,
    // a frame's span and a long one, drags from none to heavy, rising and falling.
    const float spans[] = {1.0f / 60.0f, 0.1f, 1.0f, 1e-30f};
    const float drags[] = {0.0f, 0.05f, 1.0f, 7.5f, -1.0f, 1e-30f, 1e30f};
    int compared = 0;
    for (const float span : spans)
        for (const float drag : drags)
            for (int i = -40; i <= 40; ++i) {
                // Speeds from a hundredth of the meeting speed to a hundred times it, and those
                // within a few parts in a million of it.
                const float meet = drag != 0.0f ? 0.5f / (span * std::fabs(drag)) : 1.0f;
                const float scale = std::abs(i) <= 8 ? 1.0f + float(i) * 1e-6f : std::pow(10.0f, float(i) / 20.0f);
                for (const float gravity : {0.0f, 0.05f, -0.3f}) {
                    ParticleMoving a, b;
                    a.m_Velocity = b.m_Velocity = Vec3{0.6f, -0.8f, 0.0f} * (meet * scale);
                    ParticleSystemFireflySpray::Move(a, span, drag, gravity);
                    MoveByQuotient(b, span, drag, gravity);
                    const bool same = std::memcmp(&a.m_Position, &b.m_Position, sizeof(Vec3)) == 0 &&
                                      std::memcmp(&a.m_Velocity, &b.m_Velocity, sizeof(Vec3)) == 0;
                    EXPECT_TRUE(same) << "span " << span << " drag " << drag << " speed x" << scale;
                    ++compared;
                }
            }
    EXPECT_EQ(compared, 4 * 7 * 81 * 3);
}

// Each weighted byte truncated, the sum clamped and masked, with the library's trunc: what the
// blend must give for any fraction, inside [0, 1] or not.
uint32_t BlendByTrunc(uint32_t start, uint32_t end, float u) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t mask = 0xFFu << shift;
        const double a = std::trunc((1.0 - double(u)) * double(start & mask));
        const double b = std::trunc(double(u) * double(end & mask));
        const double sum = a + b;
        out |= uint32_t(std::isfinite(sum) && sum > 0.0 ? uint64_t(std::min(sum, 4294967295.0)) : 0) & mask;
    }
    return out;
}

TEST_F(FireflySprayTest, TheColourBlendTruncatesEachWeightedByteWhateverTheFraction) {
    // Two halves of 255 lose a half each: the fractions below a byte do not add up.
    EXPECT_EQ(ParticleSystemFireflySpray::Blend(0x000000FFu, 0x000000FFu, 0.5f), 0x000000FEu);
    EXPECT_EQ(ParticleSystemFireflySpray::Blend(0xFF000000u, 0u, 0.5f), 0x7F000000u);
    const float inf = std::numeric_limits<float>::infinity();
    const float fractions[] = {0.0f, -0.0f, 1e-45f, 1e-7f, 0.5f, std::nextafter(1.0f, 0.0f), 1.0f,
                               std::nextafter(1.0f, 2.0f), 2.0f, -1e-45f, -0.25f, -3.0f, 1e30f, -1e30f,
                               inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    const uint32_t colours[] = {0u, 0xFFFFFFFFu, 0xFF000000u, 0x000000FFu, 0x80808080u, 0xC0FFA040u, 0x00FF6020u};
    for (const float u : fractions)
        for (const uint32_t a : colours)
            for (const uint32_t b : colours)
                EXPECT_EQ(ParticleSystemFireflySpray::Blend(a, b, u), BlendByTrunc(a, b, u))
                    << std::hex << a << " " << b << " at " << u;
    // A sweep of the fractions the particles' ages give, with colours of every byte.
    for (int i = 0; i <= 4096; ++i) {
        const float u = float(i) / 4096.0f;
        const uint32_t a = ParticleRandomR250(), b = ParticleRandomR250();
        ASSERT_EQ(ParticleSystemFireflySpray::Blend(a, b, u), BlendByTrunc(a, b, u)) << std::hex << a << " " << b << " at " << u;
    }
}

TEST_F(FireflySprayTest, ADropletLandsWithinHalfTheSpreadAndLiesThereAgeingSlower) {
    LayGround();
    m_Tuning->m_Liquid.gravity = 3.0f;
    m_Tuning->m_Spread = 2.0f;
    m_Tuning->m_TimeFactor = 10.0f;
    Nozzle({5, 2, 5}, {0, -1, 0});
    ParticleSystemFireflySpray* spray = Spray();
    spray->SetSprayTimes(0.01, 0.2);
    for (int frame = 0; frame < 30; ++frame) Frame(*spray);
    ASSERT_FALSE(spray->GetLiquid().empty());
    std::vector<ParticleMoving> landed = spray->GetLiquid();
    for (const ParticleMoving& p : landed) {
        ASSERT_TRUE(ParticleSystemFireflySpray::IsStill(p));
        EXPECT_FLOAT_EQ(p.m_Position.y, 0.0f);
        // Launched straight down from (5, 2, 5): the hit is below the nozzle.
        EXPECT_LE(std::fabs(p.m_Position.x - 5.0f), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(p.m_Position.z - 5.0f), 1.0f + 1e-4f);
    }
    Frame(*spray);
    ASSERT_EQ(spray->GetLiquid().size(), landed.size());
    for (size_t i = 0; i < landed.size(); ++i) {
        EXPECT_EQ(spray->GetLiquid()[i].m_Position, landed[i].m_Position) << "never moves again";
        EXPECT_NEAR(spray->GetLiquid()[i].m_Time - landed[i].m_Time, kFrame / 10.0f, 1e-6f) << "ten times slower";
    }
    delete spray;

    // A map not of the particles' type is passed through.
    m_Ground.flags = COLTYPE_TERRAIN;
    ParticleSystemFireflySpray* through = Spray();
    through->SetSprayTimes(m_Clock.GetGameTime(), m_Clock.GetGameTime() + 0.2);
    for (int frame = 0; frame < 30; ++frame) Frame(*through);
    ASSERT_FALSE(through->GetLiquid().empty());
    for (const ParticleMoving& p : through->GetLiquid()) EXPECT_LT(p.m_Position.y, 0.0f);
    delete through;
}

TEST_F(FireflySprayTest, FlamesRiseFromTheDropletsAndBlastByTheirChance) {
    m_Tuning->m_Flame.launchRate = 1e6f;  // every droplet, every frame
    struct Case {
        const char* what;
        float delay;
        bool everyFrame;
    } cases[] = {{"delay 0: every flame, every frame", 0.0f, true}, {"a long delay: almost never", 1e9f, false}};
    for (const Case& c : cases) {
        m_Tuning->m_DamageDelay = c.delay;
        ParticleSystemFireflySpray* spray = Spray();
        spray->SetSprayTimes(m_Clock.GetGameTime(), 1e9);
        for (int frame = 0; frame < 5; ++frame) Frame(*spray);
        ASSERT_FALSE(spray->GetFlames().empty()) << c.what;
        const size_t flames = spray->GetFlames().size();
        const size_t droplets = spray->GetLiquid().size();
        const uint64_t before = ParticleSystemFireflySpray::GetBlastCount();
        Frame(*spray);
        const uint64_t blasts = ParticleSystemFireflySpray::GetBlastCount() - before;
        // This frame's flames: those there before and one from each droplet.
        if (c.everyFrame)
            EXPECT_EQ(blasts, flames + droplets + 2) << c.what;
        else
            EXPECT_EQ(blasts, 0u) << c.what;
        // Flames rise ("Gravity" -1 by default) and have the flame look.
        for (const ParticleMoving& f : spray->GetFlames()) EXPECT_GE(f.m_Velocity.y, 0.0f);
        delete spray;
    }
}

TEST_F(FireflySprayTest, AQuickSaveSummarisesEachKindAndALoadRebuildsAlongTheCurve) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    m_Tuning->m_Liquid.gravity = 1.0f;
    m_Tuning->m_Liquid.launchRate = 30.0f;  // one a frame
    struct Case {
        const char* what;
        double end;  // the spray runs from 0.01 for 10 frames; droplets emitted up to `end`
        bool rebuilt;
    } cases[] = {{"one droplet", 0.07, false}, {"many droplets", 0.3, true}};
    for (const Case& c : cases) {
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        ParticleSystemFireflySpray* spray = Spray();
        spray->SetSprayTimes(0.01, c.end);
        for (int frame = 0; frame < 10; ++frame) Frame(*spray);
        const size_t droplets = spray->GetLiquid().size();
        ASSERT_EQ(droplets > 1, c.rebuilt) << c.what << " " << droplets;
        PQVariableSet* group = spray->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_ParticleSystemFireflySpray");
        ASSERT_NE(group, nullptr);
        registry.SetPhase(PHASE_QUICKSAVE_WRITE);
        spray->WriteVariables();
        auto* count = group->FindAs<PQVariableInt>("ParticlesLiquidNum");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->Get(), c.rebuilt ? int(droplets) : 0) << c.what;

        auto* loaded = new ParticleSystemFireflySpray;
        PQVariableSet* into = loaded->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_ParticleSystemFireflySpray");
        ASSERT_NE(into, nullptr);
        into->SetLocked(0);
        for (PQVariable* member : group->GetMembers())
            if (PQVariable* same = into->Find(member->GetName())) {
                if (member->AsSet()) {
                    for (PQVariable* part : member->AsSet()->GetMembers())
                        same->AsSet()->Find(part->GetName())->FromString(part->ToString(), true);
                } else {
                    same->FromString(member->ToString(), true);
                }
            }
        registry.SetPhase(PHASE_QUICKSAVE_READ);
        loaded->ReadVariables();
        registry.SetPhase(PHASE_RUNNING);
        EXPECT_EQ(loaded->GetResourceRef().Get(), m_Tuning) << c.what;
        EXPECT_EQ(loaded->GetLiquid().size(), c.rebuilt ? droplets : 0u) << c.what;
        if (c.rebuilt) {
            // The ends come back where they were, the middle on the curve through the average.
            const ParticleMoving& a = spray->GetLiquid().front();
            const ParticleMoving& b = loaded->GetLiquid().front();
            EXPECT_NEAR(Vec3Length(a.m_Position - b.m_Position), 0.0f, 1e-3f);
            EXPECT_NEAR(Vec3Length(spray->GetLiquid().back().m_Position - loaded->GetLiquid().back().m_Position), 0.0f,
                        1e-3f);
            EXPECT_NEAR(a.m_Time, b.m_Time, 1e-5f);
        }
        delete loaded;
        delete spray;
    }
}

TEST_F(FireflySprayTest, WithTheHazeOnTheBoxCoversOnlyTheHaze) {
    m_Tuning->m_DistortionOn = true;
    m_Tuning->m_DistortionLifeScale = 1e-4f;  // the haze dies within a frame of its birth
    ParticleSystemFireflySpray* spray = Spray();
    spray->SetSprayTimes(0.01, 1e9);
    for (int frame = 0; frame < 20; ++frame) Frame(*spray);
    ASSERT_FALSE(spray->GetLiquid().empty());
    // Droplets fly 10 a second along x; with no haze alive the box is the fixed one at the origin.
    EXPECT_TRUE(spray->GetHaze().empty());
    EXPECT_EQ(spray->m_BoxMinimum, (Vec3{-1, -1, -1}));
    EXPECT_EQ(spray->m_BoxMaximum, (Vec3{1, 1, 1}));
    // A long-lived haze: the box is around it, and the frame asks for the distortion pass.
    m_Tuning->m_DistortionLifeScale = 1.0f;
    ParticleDistortPassWanted = false;
    for (int frame = 0; frame < 5; ++frame) Frame(*spray);
    ASSERT_FALSE(spray->GetHaze().empty());
    EXPECT_TRUE(ParticleDistortPassWanted);
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const ParticleMoving& p : spray->GetHaze()) {
        lo = Vec3Minimize(lo, p.m_Position);
        hi = Vec3Maximize(hi, p.m_Position);
    }
    EXPECT_EQ(spray->m_BoxMinimum, lo);
    EXPECT_EQ(spray->m_BoxMaximum, hi);
    // Its colour: the haze's own with the droplets' blended alpha.
    for (const ParticleMoving& p : spray->GetHaze())
        EXPECT_EQ(p.m_Colour & 0x00FFFFFFu, m_Tuning->m_DistortionStartColour & 0x00FFFFFFu);
    delete spray;
}

// The resource's zero values: a damage delay of 0 blasts every frame and a time factor of 0 ages
// still droplets as if they moved, neither making an infinite or undefined value anywhere; with
// the haze off no haze particle is made, whatever its kick-up chance.
TEST_F(FireflySprayTest, ZeroDelaysAndFactorsStayFiniteAndNoHazeWhenItIsOff) {
    LayGround();
    m_Tuning->m_Liquid.gravity = 3.0f;
    m_Tuning->m_Flame.launchRate = 30.0f;
    m_Tuning->m_DistortionKickupPcent = 100.0f;
    m_Tuning->m_DistortionLifeScale = 1.0f;
    Nozzle({0, 2, 0}, {0.6f, -0.8f, 0});
    const struct {
        const char* what;
        float damageDelay, timeFactor;
        bool haze;
    } cases[] = {
        {"no damage delay", 0.0f, 10.0f, true},
        {"no time factor", 1e9f, 0.0f, true},
        {"neither", 0.0f, 0.0f, true},
        {"the haze off", 1e9f, 10.0f, false},
    };
    const auto finite = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Tuning->m_DamageDelay = c.damageDelay;
        m_Tuning->m_TimeFactor = c.timeFactor;
        m_Tuning->m_DistortionOn = c.haze;
        ParticleDistortPassWanted = false;
        ParticleSystemFireflySpray* spray = Spray();
        spray->SetSprayTimes(m_Clock.GetGameTime(), m_Clock.GetGameTime() + 0.5);
        const uint64_t before = ParticleSystemFireflySpray::GetBlastCount();
        for (int frame = 0; frame < 40; ++frame) Frame(*spray);
        ASSERT_FALSE(spray->GetLiquid().empty());
        ASSERT_FALSE(spray->GetFlames().empty());
        EXPECT_EQ(spray->GetHaze().empty(), !c.haze);
        EXPECT_EQ(ParticleDistortPassWanted, c.haze);
        if (c.damageDelay == 0.0f) {
            EXPECT_GT(ParticleSystemFireflySpray::GetBlastCount(), before);
        }
        for (const std::vector<ParticleMoving>* kind : {&spray->GetLiquid(), &spray->GetFlames(), &spray->GetHaze()})
            for (const ParticleMoving& p : *kind) {
                EXPECT_TRUE(finite(p.m_Position) && finite(p.m_Velocity));
                EXPECT_TRUE(std::isfinite(p.m_Time) && std::isfinite(p.m_Width));
            }
        EXPECT_TRUE(finite(spray->m_BoxMinimum) && finite(spray->m_BoxMaximum));
        delete spray;
    }
}

}  // namespace
