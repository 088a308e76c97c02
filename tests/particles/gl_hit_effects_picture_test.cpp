// The hit effects drawn by the OpenGL backend (EGL, without a display): a blood spurt, bullet-hit
// chips, dust puffs, a blast cloud and a Mk4 hit flash, each started at its own known point as
// the game starts it, each in a colour of its own; every one must cover the pixel its point
// projects to, which the test works out itself, and the clear colour stays between them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/resources/ResourceParticleBulletHit.h"
#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemBlastCloud.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "particles/systems/ParticleSystemBulletHitDebris.h"
#include "particles/systems/ParticleSystemBulletHitDust.h"
#include "particles/systems/ParticleSystemMoritiaMk4HitFlash.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenderManager.h"
#include "render/states/FixedRenderObjects.h"
#include "resources/ResourceManager.h"
#include "tests/render/GlRenderDeviceTest.h"
#include "tests/support/DataRootGuard.h"

using namespace gfx;

namespace {

// Draws its particles in their vertex colours alone, opaque: no texture, no pixel program.
class VertexColourType : public ParticleType {
public:
    // One and zero make each drawn pixel replace what was there, so the picture holds the exact
    // vertex colour and the test can compare pixels with EXPECT_EQ instead of a tolerance.
    VertexColourType() {
        m_SrcBlend = kBlendOne;
        m_DestBlend = kBlendZero;
    }
    // Sets every state the exact colour depends on, as an earlier batch may have left others on
    // the device. Stage 0 takes both colour and alpha from its second argument, the interpolated
    // vertex colour, so the unbound texture has no say.
    bool BeginBatch(bool) override {
        gfx::Device& device = *RenderDevice::Existing()->GetDevice();
        device.SetRenderState(gfx::kRsSrcBlend, m_SrcBlend);
        device.SetRenderState(gfx::kRsDestBlend, m_DestBlend);
        device.SetTexture(0, nullptr);
        device.SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopSelectArg2);
        device.SetTextureStageState(0, gfx::kTssColorArg2, gfx::kTaDiffuse);
        device.SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopSelectArg2);
        device.SetTextureStageState(0, gfx::kTssAlphaArg2, gfx::kTaDiffuse);
        // Ends the fixed-function chain after stage 0; a stage 1 left active could still alter the
        // colour.
        device.SetTextureStageState(1, gfx::kTssColorOp, gfx::kTopDisable);
        SetPixelShaderCached(nullptr);
        return true;
    }
};

// Opaque ARGB, red 0x20, green 0x40, blue 0x60. It differs from all five effect colours, so an
// uncovered pixel can't pass for a covered one.
constexpr uint32_t kClear = 0xFF204060;

class GLHitEffectsTest : public gltest::GlRenderDeviceTest {
protected:
    void SetUp() override {
        GlRenderDeviceTest::SetUp();
        // A return inside the base SetUp leaves only that function, so the skip or failure has to
        // be tested again here before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.SetPaused(false);
        m_Clock.Reset(0.0);
        // The session clock and the current object list are globals that now point at members of
        // this fixture; TearDown clears both before the members die.
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        // The eye is at z = -5 looking along +z, so the effects, all placed at z = 2, lie 7 units
        // deep, well within the 1 to 200 depth range.
        camera.SetView(MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(1.0f, float(width_) / float(height_), 1.0f, 200.0f));
        camera.MakeCurrent();
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);
        RenAtmosphere::Instance().UpdateScatteringConstants(false);
        ASSERT_EQ(device->BeginScene(), kOk);
    }
    // Runs even when SetUp skipped or returned early, so each step has to cope with a fixture that
    // was never filled. The objects are destroyed while the clock and the list are still current,
    // and the base class, which set up the device, comes last.
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        DestroyTuningAndResources();
        RenAtmosphere::DestroyInstance();
        GlRenderDeviceTest::TearDown();
    }

    uint32_t Pixel(const gltest::Image& image, uint32_t x, uint32_t y) const { return image[size_t(y) * width_ + x]; }
    // The pixel a world point projects to.
    void Project(const Vec3& p, uint32_t& x, uint32_t& y) const {
        // A point is a row vector multiplied from the left, so each clip coordinate reads down one
        // column. Column 2, the depth, isn't needed for a pixel position.
        const auto& m = FrameViewProjection.m;
        const float cx = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        const float cy = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        const float cw = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
        // Clip x and y run from -1 to 1 and image rows count downwards, hence the flipped y. For
        // (0, 1.2, 2), cw is 7 and cy about 2.20, giving x = 0.5 * width and y about 0.34 *
        // height. The point must be in front of the camera and inside the view, because a negative
        // float has no defined conversion to unsigned.
        x = static_cast<uint32_t>((cx / cw + 1.0f) * 0.5f * float(width_));
        y = static_cast<uint32_t>((1.0f - cy / cw) * 0.5f * float(height_));
    }
    // Every particle the system hands to the renderer drawn in the test's opaque colour.
    void Paint(ParticleSystemActor& system, uint32_t colour) {
        ParticleBucket lists[8];
        system.CollectParticles(lists, 0);
        size_t painted = 0;
        for (ParticleBucket& list : lists)
            for (RenParticle* drawn : list) {
                // The cast is unchecked: it holds only while every collected entry really is a
                // Particle.
                auto* particle = static_cast<Particle*>(drawn);
                particle->m_Type = &m_Opaque;
                particle->m_Colour = colour;
                particle->m_RenderList = 0;
                ++painted;
            }
        // An effect that yields no particles is reported here, apart from one that is drawn in the
        // wrong place.
        EXPECT_GT(painted, 0u) << std::hex << colour;
    }

    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
    GameTime m_Clock{true};
    GameObjectList m_Objects;
    VertexColourType m_Opaque;
    RenCamera camera;
};

TEST_F(GLHitEffectsTest, EachHitEffectCoversThePixelItsPointProjectsTo) {
    if (IsSkipped()) return;
    auto* type = new ResourceParticleTypeSimple;
    ASSERT_TRUE(type->SetName("Type_PictureGrit"));
    auto* debrisLook = new ResourceParticleBulletHitDebris;
    ASSERT_TRUE(debrisLook->SetName(ResourceParticleBulletHitDebris::kObjectName));
    debrisLook->m_ParticleType.Set(type);
    debrisLook->m_LaunchNum = 3;
    debrisLook->m_VelVariance = 0.0f;
    debrisLook->m_SizeStart = 0.4f;
    auto* dustLook = new ResourceParticleBulletHitDust;
    ASSERT_TRUE(dustLook->SetName(ResourceParticleBulletHitDust::kObjectName));
    dustLook->m_ParticleType.Set(type);
    auto* cloudLook = new ResourceParticleBlastCloud;
    ASSERT_TRUE(cloudLook->SetName(ResourceParticleBlastCloud::kObjectName));
    cloudLook->m_DebrisType.Set(type);
    cloudLook->m_FingersType.Set(type);
    cloudLook->m_CloudType.Set(type);
    cloudLook->m_CloudNum = 4;
    auto* flashLook = new ResourceParticleMoritiaMk4HitFlash;
    ASSERT_TRUE(flashLook->SetName(ResourceParticleMoritiaMk4HitFlash::kDefaultName));
    flashLook->m_ParticleType.Set(type);

    struct Shown {
        const char* what;
        Vec3 at;
        uint32_t colour;
        ParticleSystemActor* system;
    };
    // One entry per effect, used to paint, register, check and unregister it. The system pointer
    // doesn't own its object.
    std::vector<Shown> shown;

    // A spurt bleeding nowhere: its droplets sit at the hit for their first frame.
    auto* spurt = new ParticleSystemBloodSpurt;
    ParticleSystemBloodSpurt::Tuning tuning;
    // The spurt gets its particle type directly through the tuning, while the other four systems
    // are handed no look at all when started; theirs are the named resources above, which
    // therefore have to exist first.
    tuning.type = type->GetParticleType();
    // This dark red is replaced by 0xFFFF0000 in Paint, so a match proves that the painted colour
    // was drawn.
    tuning.spurt = {0xFF800000u, 4, 0.4f, 0.4f, 1.0f, 0.0f, 0.0f, 1.0f};
    tuning.spray = {0xFF800000u, 4, 0.4f, 0.4f, 1.0f, 0.0f, 0.0f, 1.0f};
    spurt->SetTuning(tuning);
    spurt->Launch({-2.0f, 1.0f, 2.0f}, {0, 0, 0});
    shown.push_back({"spurt", {-2.0f, 1.0f, 2.0f}, 0xFFFF0000u, spurt});

    auto* chips = new ParticleSystemBulletHitDebris;
    chips->Start({0.0f, 1.2f, 2.0f});
    shown.push_back({"chips", {0.0f, 1.2f, 2.0f}, 0xFF00FF00u, chips});

    auto* dust = new ParticleSystemBulletHitDust;
    dust->Start({2.0f, 1.0f, 2.0f}, {0, 0, 0}, 0.6f, 1.0f);
    shown.push_back({"dust", {2.0f, 1.0f, 2.0f}, 0xFF0000FFu, dust});

    auto* flash = new ParticleSystemMoritiaMk4HitFlash;
    flash->Start({1.5f, -1.0f, 2.0f}, 0.5f);
    shown.push_back({"hit flash", {1.5f, -1.0f, 2.0f}, 0xFFFF00FFu, flash});

    // The blast cloud a quarter of its way through: the ball and the fingers grown.
    auto* blast = new ParticleSystemBlastCloud;
    blast->Start(-1.5f, -1.0f, 2.0f, 1.0f);
    // The blast is started last, at clock 0, so moving the clock leaves the other starts at time 0
    // too. Only the blast is processed; the others are painted as their launch left them.
    m_Clock.Reset(0.125);
    blast->Process();
    shown.push_back({"blast cloud", {-1.5f, -1.0f, 2.0f}, 0xFFFFFF00u, blast});

    ParticleManager manager;
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.what);
        Paint(*s.system, s.colour);
        s.system->RegisterWithParticleManager(manager);
    }
    device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kClear, 1.0f, 0);
    ParticleVertexDecl().Set();
    ParticleManager::SetDepthRange(100);
    manager.Prepare();
    manager.Render();
    const gltest::Image image = ReadBack();
    for (const Shown& s : shown) {
        uint32_t x, y;
        Project(s.at, x, y);
        // Fatal checks, since Pixel indexes the image without testing its bounds.
        ASSERT_LT(x, width_);
        ASSERT_LT(y, height_);
        EXPECT_EQ(Pixel(image, x, y), s.colour) << s.what;
    }
    // Between the effects the clear colour stays.
    uint32_t x, y;
    // Midway between the blast cloud at x = -1.5 and the hit flash at x = 1.5, on their own
    // height. With the corner pixel below, it catches an effect so large that it would cover its
    // own point by flooding the picture.
    Project({0.0f, -1.0f, 2.0f}, x, y);
    EXPECT_EQ(Pixel(image, x, y), kClear);
    EXPECT_EQ(Pixel(image, 0, 0), kClear);
    // The systems leave the local manager first, then are destroyed, and only then are the
    // resources deleted, with the shared type last because the four looks refer to it.
    for (const Shown& s : shown) s.system->UnregisterFromParticleManager();
    m_Objects.DestroyAll();
    for (ResourceObject* r : std::vector<ResourceObject*>{debrisLook, dustLook, cloudLook, flashLook, type}) delete r;
}

}  // namespace
