// The simple 3-D quads in play: a quad with a slot placed in the camera's frame, turned by the
// system's angle each frame, or in its slot's frame; a world-space quad left where it was and
// drifting; the fade from the alpha scale, straight or along an arc, keeping the colour's own
// bytes; a quad waiting for its delay neither shown nor aged; the quads gone at the end of their
// life and the system gone after its active time; an owner's death taking the slots with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/LivePointer.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "world/WorldObjectLight.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "tests/ai/AITestEntity.h"

namespace {

constexpr float kHalf = 1.2f;

class Simple3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        m_Camera.MakeCurrent();
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    // The camera at the eye, its forward along the heading (radians about y from +z).
    void Look(const Vec3& eye, float heading) {
        Matrix44 world = MatrixRotationYawPitchRoll(heading, 0.0f, 0.0f);
        world.m[3][0] = eye.x;
        world.m[3][1] = eye.y;
        world.m[3][2] = eye.z;
        Matrix44 view;
        ASSERT_TRUE(MatrixInverse(view, nullptr, world));
        m_Camera.SetView(view);
        m_Eye = eye;
        m_Right = {world.m[0][0], world.m[0][1], world.m[0][2]};
        m_Up = {world.m[1][0], world.m[1][1], world.m[1][2]};
        m_Forward = {world.m[2][0], world.m[2][1], world.m[2][2]};
    }
    ResourcePtr<ResourceParticleSimple3D> Look(bool alignToScreen, float lifeTime, float turn = 0.0f) {
        auto* look = new ResourceParticleSimple3D;
        look->m_AlignToScreen = alignToScreen;
        look->m_LifeTime = lifeTime;
        look->m_QuadRotZAngInc = turn;
        look->m_Colour = 0x80123456u;
        m_Looks.emplace_back(look);
        return ResourcePtr<ResourceParticleSimple3D>(look);
    }
    ParticleSystemSimple3D* System(const ResourcePtr<ResourceParticleSimple3D>& look, double timeActive = 5.0,
                                   Abstract* owner = nullptr) {
        return new ParticleSystemSimple3D(look, AABoundingBox(), 0.0, {0, 0, 0}, 0.0f, timeActive, 0.0, owner);
    }
    static void StartScreenQuad(ParticleSystemSimple3D& system, int slot, float delay = 0.0f) {
        system.Start({kHalf, kHalf, 1.0f}, {-kHalf, kHalf, 1.0f}, {kHalf, -kHalf, 1.0f}, {-kHalf, -kHalf, 1.0f}, slot,
                     delay);
    }
    static const ParticleSystemSimple3D::QuadParticle& Drawn(const ParticleSystemSimple3D& system, size_t i = 0) {
        return system.GetQuads()[i].particle;
    }
    // The corner in the camera's frame: (right, up, forward) from the eye.
    Vec3 InView(const Vec3& p) const {
        const Vec3 d = p - m_Eye;
        return {Vec3Dot(d, m_Right), Vec3Dot(d, m_Up), Vec3Dot(d, m_Forward)};
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
    RenCamera m_Camera;
    Vec3 m_Eye, m_Right, m_Up, m_Forward;
    std::vector<std::unique_ptr<ResourceParticleSimple3D>> m_Looks;
};

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

// Under "AlignToScreen" the quad covers the view one unit before the eye, wherever the camera
// looks, and turns about the view axis by the increment once a frame.
TEST_F(Simple3DTest, AScreenAlignedQuadCoversTheViewBeforeTheEyeAndTurnsEachFrame) {
    Look({3, 2, -1}, 1.5707964f);
    ParticleSystemSimple3D* system = System(Look(true, 10.0f, 0.5f));
    StartScreenQuad(*system, 0);
    system->Simulate(0.0, 0.1f);
    const auto& first = Drawn(*system).Corners();
    ExpectNear(InView(first[0]), {kHalf, kHalf, 1.0f}, "corner 0");
    ExpectNear(InView(first[3]), {-kHalf, -kHalf, 1.0f}, "corner 3");
    ExpectNear(first[0], m_Eye + m_Forward + (m_Right + m_Up) * kHalf, "in the world");
    EXPECT_FLOAT_EQ(system->GetAngle(), 0.5f);
    const Vec3 before = InView(Drawn(*system).Corners()[0]);
    system->Simulate(0.1, 0.1f);
    const Vec3 after = InView(Drawn(*system).Corners()[0]);
    EXPECT_NEAR(after.z, 1.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(after.x, after.y), std::hypot(before.x, before.y), 1e-4f);
    const float turned = std::acos(std::clamp((before.x * after.x + before.y * after.y) /
                                                  (before.x * before.x + before.y * before.y),
                                              -1.0f, 1.0f));
    EXPECT_NEAR(turned, 0.5f, 1e-4f);
}

// Without it a quad with a slot lies in that slot's frame (the camera's world matrix lent by
// the player's flash, say) and follows it; a world-space quad stays where it was started, moved
// only by the drift, screen-aligned or not.
TEST_F(Simple3DTest, AQuadFollowsItsSlotsFrameAndAWorldSpaceQuadOnlyDrifts) {
    Look({0, 1.5f, 0}, 0.0f);
    ParticleSystemSimple3D* flash = System(Look(false, 10.0f));
    flash->SetAttachmentSlot(0, ParticleSystemSimple3D::GetCameraMatrix());
    StartScreenQuad(*flash, 0);
    flash->Simulate(0.0, 0.1f);
    ExpectNear(InView(Drawn(*flash).Corners()[1]), {-kHalf, kHalf, 1.0f}, "before the eye");
    Look({10, 1.5f, 4}, -1.0f);
    flash->Simulate(0.1, 0.1f);
    ExpectNear(InView(Drawn(*flash).Corners()[1]), {-kHalf, kHalf, 1.0f}, "after the camera turned and moved");

    for (bool aligned : {false, true}) {
        ParticleSystemSimple3D* beam = System(Look(aligned, 10.0f));
        beam->m_Velocity = {2, 0, 0};
        beam->Start({1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, -1, 0.0f);
        beam->Simulate(0.0, 0.5f);
        ExpectNear(Drawn(*beam).Corners()[0], {1, 0, 0}, "first shown where started");
        beam->Simulate(0.5, 0.5f);
        ExpectNear(Drawn(*beam).Corners()[0], {2, 0, 0}, "then drifted");
    }
}

// The alpha falls from the alpha scale as the quad ages, or along an arc (none half way through
// its life, full at both ends); the colour's own bytes stay. A scale past a byte is held to one.
TEST_F(Simple3DTest, TheAlphaFadesFromTheAlphaScaleStraightOrAlongAnArc) {
    const struct {
        bool arc;
        float scale, fraction;
        uint32_t alpha;
    } cases[] = {
        {false, 200.0f, 0.25f, 150}, {true, 200.0f, 0.25f, 150}, {true, 200.0f, 0.5f, 200},
        {false, 255.0f, 0.0f, 255},  {false, 1000.0f, 0.5f, 255}, {false, -5.0f, 0.5f, 0},
    };
    for (const auto& c : cases) {
        ResourcePtr<ResourceParticleSimple3D> look = Look(false, 2.0f);
        look.Get()->m_FadeUsingArc = c.arc;
        ParticleSystemSimple3D* system = System(look);
        EXPECT_EQ(system->m_QuadColours[3], 0x80123456u) << "the resource's colour";
        system->m_AlphaScale = c.scale;
        system->Start({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, -1, 0.0f);
        system->Simulate(0.0, 2.0f * c.fraction);
        EXPECT_EQ(Drawn(*system).m_Colour, (c.alpha << 24) | 0x123456u) << c.arc << " " << c.fraction;
    }
}

// A quad shows (and ages) only from the system's start plus its own delay; at the end of its
// life it goes, and once the active time is over with no quad left the system goes too.
TEST_F(Simple3DTest, AQuadWaitsForItsDelayLivesItsLifeAndTheSystemGoesAfterItsActiveTime) {
    Look({0, 0, 0}, 0.0f);
    ParticleSystemSimple3D* system = System(Look(false, 1.0f), 0.5);
    system->Start({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, -1, 0.3f);
    system->Simulate(0.2, 0.2f);
    EXPECT_FALSE(system->GetQuads()[0].started);
    EXPECT_FLOAT_EQ(system->GetQuads()[0].age, 0.0f);
    ParticleBucket lists[kParticleListCount];
    system->CollectParticles(lists, 0);
    EXPECT_TRUE(lists[0].empty()) << "not drawn before its time";
    system->Simulate(0.4, 0.2f);
    EXPECT_TRUE(system->GetQuads()[0].started);
    EXPECT_FLOAT_EQ(system->GetQuads()[0].age, 0.2f);
    system->CollectParticles(lists, 0);
    EXPECT_EQ(lists[0].size(), 1u);
    LivePointer<ParticleSystemSimple3D> watched(system);
    for (double t = 0.6; t < 1.6; t += 0.2) system->Simulate(t, 0.2f);
    EXPECT_TRUE(system->GetQuads().empty());
    EventQueue::Instance().Process();
    EXPECT_EQ(watched.Get(), nullptr) << "deleted through the event queue";
}

// The owner's death: the slots are no longer read, and a quad with a slot is drawn at the
// corners it was started with.
TEST_F(Simple3DTest, AnOwnersDeathLeavesTheQuadsAtTheirStoredCorners) {
    Look({5, 0, 0}, 0.0f);
    auto* owner = new AITestEntity(AITYPEID_BUGSENTINEL);
    ParticleSystemSimple3D* system = System(Look(false, 10.0f), 5.0, owner);
    system->SetAttachmentSlot(0, ParticleSystemSimple3D::GetCameraMatrix());
    StartScreenQuad(*system, 0);
    system->Simulate(0.0, 0.1f);
    ExpectNear(Drawn(*system).Corners()[0], {5 + kHalf, kHalf, 1.0f}, "attached");
    delete owner;
    system->Simulate(0.1, 0.1f);
    EXPECT_FALSE(system->IsAttached());
    ExpectNear(Drawn(*system).Corners()[0], {kHalf, kHalf, 1.0f}, "stored");
}

// A weapon lends its own matrix to its muzzle's star: any object can be the owner, and its
// death takes the slots with it as an entity's does.
TEST_F(Simple3DTest, AnOwnerThatIsNoEntityTakesItsSlotsWithItToo) {
    auto* lender = new ParticleSystemSimple3D();
    ParticleSystemSimple3D* system = System(Look(false, 10.0f), 5.0, lender);
    system->SetAttachmentSlot(0, ParticleSystemSimple3D::GetCameraMatrix());
    StartScreenQuad(*system, 0);
    system->Simulate(0.0, 0.1f);
    EXPECT_TRUE(system->IsAttached());
    delete lender;
    system->Simulate(0.1, 0.1f);
    EXPECT_FALSE(system->IsAttached());
}

// The live counts the performance report shows follow the quads: up with each one started,
// down with each one that dies of age or is pushed out of a full system, and the rest with
// the system itself.
TEST_F(Simple3DTest, TheLiveCountsFollowTheQuadsAndTheSystems) {
    Look({0, 0, 0}, 0.0f);
    const int32_t systems = ParticleSystemSimple3D::GetLiveCount();
    const int32_t quads = ParticleSystemSimple3D::GetLiveQuadCount();
    ParticleSystemSimple3D* brief = System(Look(false, 0.5f), 100.0);
    ParticleSystemSimple3D* full = System(Look(false, 100.0f), 100.0);
    EXPECT_EQ(ParticleSystemSimple3D::GetLiveCount(), systems + 2);
    brief->Start({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, -1, 0.0f);
    brief->Start({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, -1, 0.0f);
    for (size_t i = 0; i < ParticleSystemSimple3D::kMaxQuads + 3; ++i)
        full->Start({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, -1, 0.0f);
    EXPECT_EQ(full->GetQuads().size(), ParticleSystemSimple3D::kMaxQuads);
    EXPECT_EQ(ParticleSystemSimple3D::GetLiveQuadCount(), quads + 2 + int32_t(ParticleSystemSimple3D::kMaxQuads));
    for (double t = 0.2; t < 1.0; t += 0.2) brief->Simulate(t, 0.2f);
    EXPECT_TRUE(brief->GetQuads().empty());
    EXPECT_EQ(ParticleSystemSimple3D::GetLiveQuadCount(), quads + int32_t(ParticleSystemSimple3D::kMaxQuads));
    delete full;
    EXPECT_EQ(ParticleSystemSimple3D::GetLiveQuadCount(), quads);
    EXPECT_EQ(ParticleSystemSimple3D::GetLiveCount(), systems + 1);
}

// The first frame with corner quads boxes the system at the first quad's stored corner 0 alone,
// after the drift; frames without quads are not counted, and from the next frame the box holds
// the corners where they are drawn (a slot's quad moved into that slot's frame).
TEST_F(Simple3DTest, TheFirstFrameWithQuadsBoxesTheSystemAtTheFirstStoredCorner) {
    Look({0, 0, 0}, 0.0f);
    Matrix44 far;
    far.m[3][0] = 50.0f;
    ParticleSystemSimple3D* lent = System(Look(false, 10.0f));
    lent->SetAttachmentSlot(0, &far);
    lent->Simulate(0.0, 0.5f);
    EXPECT_EQ(lent->GetFrameCounter(), 0) << "no quads yet";
    lent->Start({1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0, 0.0f);
    lent->Simulate(0.5, 0.5f);
    EXPECT_EQ(lent->GetFrameCounter(), 1);
    ExpectNear(lent->m_BoxMinimum, {1, 0, 0}, "first frame, minimum");
    ExpectNear(lent->m_BoxMaximum, {1, 0, 0}, "first frame, maximum");
    lent->Simulate(1.0, 0.5f);
    EXPECT_EQ(lent->GetFrameCounter(), 2);
    ExpectNear(lent->m_BoxMinimum, {50, 1, 0}, "second frame: the slot's corner 3");

    ParticleSystemSimple3D* drifting = System(Look(false, 10.0f));
    drifting->m_Velocity = {2, 0, 0};
    drifting->Start({1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, -1, 0.0f);
    drifting->Start({-5, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, -1, 0.0f);
    drifting->Simulate(0.0, 0.5f);
    ExpectNear(drifting->m_BoxMinimum, {2, 0, 0}, "drifted corner, not the second quad's");
    ExpectNear(drifting->m_BoxMaximum, {2, 0, 0}, "one point");
    drifting->Simulate(0.5, 0.5f);
    ExpectNear(drifting->m_BoxMinimum, {-4, 0, 0}, "both quads from the second frame");
    ExpectNear(drifting->m_BoxMaximum, {2, 0, 0}, "both quads from the second frame");
}

// ---- Segments, the kick-up emitter and the resource ---------------------------------------------

namespace {

class Simple3DSegmentTest : public Simple3DTest {
protected:
    static Matrix44 At(const Vec3& p) {
        Matrix44 m;
        m.m[3][0] = p.x;
        m.m[3][1] = p.y;
        m.m[3][2] = p.z;
        return m;
    }
};

}  // namespace

// A segment spans its two slots' positions with its broad side to the camera, "LineWidScale"
// either side; stretched about its middle only above 1.01.
TEST_F(Simple3DSegmentTest, ASegmentRunsSlotToSlotAcrossTheViewAndStretchesAboveOnePointOhOne) {
    Look({0, 0, -10}, 0.0f);
    struct Case {
        float lengthScale;
        float halfLength;
    } cases[] = {{1.0f, 2.0f}, {1.01f, 2.0f}, {2.0f, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthScale);
        ResourcePtr<ResourceParticleSimple3D> look = Look(false, 10.0f);
        look.Get()->m_LineWidthScale = 0.25f;
        look.Get()->m_LineLengthScale = c.lengthScale;
        ParticleSystemSimple3D* system = System(look);
        const Matrix44 a = At({-2, 0, 0}), b = At({2, 0, 0});
        system->SetAttachmentSlot(3, &a);
        system->SetAttachmentSlot(4, &b);
        system->AddEmitter(3, 4, 0.0f);
        ParticleBucket lists[kParticleListCount];
        system->CollectParticles(lists, 0);
        for (const ParticleBucket& list : lists) EXPECT_TRUE(list.empty()) << "unlit before its first update";
        system->Simulate(0.0, 0.1f);
        const auto corners = system->GetSegments()[0].particle.Corners();
        // Corner 0 = B + w, 1 = A + w: along x, w across the view (up or down).
        EXPECT_NEAR(corners[0].x, c.halfLength, 1e-4f);
        EXPECT_NEAR(corners[1].x, -c.halfLength, 1e-4f);
        EXPECT_NEAR(std::fabs(corners[0].y), 0.25f, 1e-4f);
        EXPECT_NEAR(corners[0].y, -corners[2].y, 1e-4f);
        EXPECT_NEAR(corners[0].z, 0.0f, 1e-4f);
        delete system;
    }
}

TEST_F(Simple3DSegmentTest, ASegmentsAlphaIsOneLessTheSquareOfItsLifeTimesTheColoursAlpha) {
    Look({0, 0, -10}, 0.0f);
    ResourcePtr<ResourceParticleSimple3D> look = Look(false, 1.0f);
    look.Get()->m_Colour = 0xC0102030u;
    ParticleSystemSimple3D* system = System(look);
    const Matrix44 a = At({-1, 0, 0}), b = At({1, 0, 0});
    system->SetAttachmentSlot(0, &a);
    system->SetAttachmentSlot(1, &b);
    system->AddEmitter(0, 1, 0.0f);
    for (int i = 1; i <= 3; ++i) {
        system->Simulate(0.25 * i, 0.25f);
        const float f = 0.25f * float(i);
        const uint32_t alpha = uint32_t(double(0xC0000000u) * (1.0 - double(f * f))) & 0xFF000000u;
        EXPECT_EQ(system->GetSegments()[0].particle.m_Colour, alpha | 0x102030u) << f;
    }
}

// Slots outside the ten, or never lent, and an owner's death leave a segment on its stored
// corners (those of the latest corner quad).
TEST_F(Simple3DSegmentTest, ASegmentWithoutItsSlotsStaysOnTheStoredCorners) {
    Look({0, 0, -10}, 0.0f);
    auto owner = std::make_unique<AITestEntity>();
    ParticleSystemSimple3D* system = System(Look(false, 10.0f), 5.0, owner.get());
    const Matrix44 a = At({-1, 0, 0}), b = At({1, 0, 0});
    system->SetAttachmentSlot(0, &a);
    system->SetAttachmentSlot(1, &b);
    system->Start({5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {6, 6, 5}, -1, 0.0f);
    system->AddEmitter(0, 12, 0.0f);
    system->AddEmitter(0, 7, 0.0f);
    system->AddEmitter(0, 1, 0.0f);
    system->Simulate(0.0, 0.1f);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(system->GetSegments()[i].particle.m_Position.x, 5.0f) << i;
    EXPECT_NE(system->GetSegments()[2].particle.m_Position.x, 5.0f);
    owner.reset();
    system->Simulate(0.1, 0.1f);
    EXPECT_FALSE(system->IsAttached());
    EXPECT_EQ(system->GetSegments()[2].particle.m_Position.x, 5.0f) << "the owner's matrices are read no more";
    delete system;
}

// The kick-up rate carries its fraction: 4 a second at 0.125 s frames gives 0 and 1 in turn,
// after a first frame that only starts the clock. Kick-up particles age out and never keep the
// system alive.
TEST_F(Simple3DSegmentTest, TheKickUpRateCarriesItsFractionAndItsParticlesNeverKeepTheSystem) {
    Look({0, 0, 0}, 0.0f);
    ParticleSystemSimple3D* system = System(Look(false, 0.5f), 100.0);
    system->SetKickUpRate(4.0);
    std::vector<size_t> emitted;
    size_t before = 0;
    for (int i = 0; i < 5; ++i) {
        system->Simulate(1.0 + 0.125 * i, 0.0f);
        emitted.push_back(system->GetKickUpCount() - before);
        before = system->GetKickUpCount();
    }
    EXPECT_EQ(emitted, (std::vector<size_t>{0, 0, 1, 0, 1}));
    system->SetKickUpRate(0.0);
    for (int i = 0; i < 10; ++i) system->Simulate(2.0 + 0.125 * i, 0.125f);
    EXPECT_EQ(system->GetKickUpCount(), 0u) << "aged out at the life";
    // An auto-deleting system with only kick-up particles left goes.
    ParticleSystemSimple3D* lone = System(Look(false, 10.0f), 0.0);
    lone->Emit(5);
    lone->Simulate(1.0, 0.1f);
    EXPECT_EQ(lone->GetKickUpCount(), 5u);
    EventQueue::Instance().ProcessUntil(1.0);
    EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<ParticleSystemSimple3D>(lone), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<ParticleSystemSimple3D>(system), nullptr)
            << "its rate at 0 and its quads gone, the first goes too";
}

TEST_F(Simple3DSegmentTest, TheResourceDefaultsAndItsPassWriteBack) {
    auto* look = new ResourceParticleSimple3D;
    look->DeclareVariables();
    look->ReadVariables();
    PQVariableSet* set = look->GetVariableSet();
    EXPECT_EQ(set->FindAs<PQVariableAbstractRef>("ParticleType")->GetKeptName(), "ParticleType_Blend");
    EXPECT_TRUE(look->m_AlignToScreen);
    EXPECT_FALSE(look->m_LightOn);
    EXPECT_EQ(look->m_LightRange, 20.0f);
    EXPECT_EQ(look->m_LightAmbientColour, 0u);
    EXPECT_EQ(look->m_UVRandomSpeed, 30.0f);
    EXPECT_EQ(look->GetKeyName(), std::string("Simple3DResource"));
    look->m_RenderTarget = PARTICLERENDERTARGET_DISTORT;
    look->WriteVariables();
    EXPECT_EQ(set->FindAs<PQVariableEnum<eParticleRenderTargets>>("Render_Target")->ToString(), "DISTORT");
    delete look;
}

// The light the resource asks for: made only while dynamic lights are on, of the "Light" set's
// range and |multiplier|, its diffuse black under "FadeUsingArc" and then following the fade; it
// goes with the system.
TEST_F(Simple3DSegmentTest, TheResourcesLightComesOnlyWithDynamicLightsAndFollowsTheArcFade) {
    Look({0, 0, 0}, 0.0f);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const int phase = registry.GetPhase();
    registry.SetPhase(PHASE_RUNNING);  // in play a system deletes its light
    struct Case {
        int dynamicLights;
        bool arc;
        bool made;
    } cases[] = {{1, false, true}, {0, false, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dynamicLights * 10 + int(c.arc));
        static int s_Lights;
        s_Lights = c.dynamicLights;
        SetParticleHost({nullptr, [] { return s_Lights; }, nullptr, nullptr});
        ResourcePtr<ResourceParticleSimple3D> look = Look(true, 1.0f);
        look.Get()->m_LightOn = true;
        look.Get()->m_LightRange = 12.0f;
        look.Get()->m_LightMultiplier = -3.0f;
        look.Get()->m_LightColour = 0xFFFF8000u;
        look.Get()->m_FadeUsingArc = c.arc;
        ParticleSystemSimple3D* system = System(look);
        WorldObjectLight* light = system->GetLight();
        ASSERT_EQ(light != nullptr, c.made);
        if (light) {
            EXPECT_EQ(light->GetRange(), 12.0f);
            EXPECT_EQ(light->GetMultiplier(), 3.0f);
            EXPECT_EQ(light->GetDiffuse().x, c.arc ? 0.0f : 1.0f);
            if (c.arc) {
                StartScreenQuad(*system, 0);
                system->Simulate(0.5, 0.5f);  // half its life: f = 0, the light at full
                EXPECT_NEAR(light->GetDiffuse().x, 1.0f, 1e-5f);
                EXPECT_NEAR(light->GetDiffuse().y, 128.0f / 255.0f, 1e-5f);
            }
        }
        delete system;
        if (light) {
            EXPECT_EQ(registry.FindLiveAs<WorldObjectLight>(light), nullptr) << "gone with it";
        }
    }
    SetParticleHost({});
    registry.SetPhase(phase);
}
