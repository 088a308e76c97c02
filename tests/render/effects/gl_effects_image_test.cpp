// Decals and particles drawn by the OpenGL backend (EGL, without a display). A decal lit by a
// directional test light must give, in every part of the main light's pass, the colour its
// program's formula gives, which the test computes on its own; particles at known world points
// must land on the pixels their points project to, the nearer bucket over the farther.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/Abstract.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/effects/DecalShaderBumpSpecular.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenderManager.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/render/GlRenderDeviceTest.h"
#include "tests/support/DataRootGuard.h"
#include "world/Decal.h"

using namespace gfx;

namespace {

// Draws its particles in their vertex colours alone: no texture, no pixel program.
class VertexColourType : public ParticleType {
public:
    // Selecting argument 2, which is the diffuse input, for both colour and alpha keeps a texture
    // out of the result, and disabling stage 1 ends the cascade there. The null pixel shader lets
    // these stage states take effect; with a program bound they would be ignored. A test can
    // therefore compare a pixel with the particle's m_Colour exactly.
    bool BeginBatch(bool) override {
        gfx::Device& device = *RenderDevice::Existing()->GetDevice();
        device.SetRenderState(gfx::kRsSrcBlend, m_SrcBlend);
        device.SetRenderState(gfx::kRsDestBlend, m_DestBlend);
        device.SetTexture(0, nullptr);
        device.SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopSelectArg2);
        device.SetTextureStageState(0, gfx::kTssColorArg2, gfx::kTaDiffuse);
        device.SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopSelectArg2);
        device.SetTextureStageState(0, gfx::kTssAlphaArg2, gfx::kTaDiffuse);
        device.SetTextureStageState(1, gfx::kTssColorOp, gfx::kTopDisable);
        SetPixelShaderCached(nullptr);
        return true;
    }
};

// In the order alpha, red, green, blue. The three colour bytes differ, so swapped channels would
// show up in a comparison.
constexpr uint32_t kClear = 0xFF204060;
constexpr uint32_t kDiffuseTexel = 0x80C89664;  // alpha 128: the decal is blended half over the clear colour
constexpr uint32_t kFlatNormal = 0xFF8080FF;

class GLEffectsTest : public gltest::GlRenderDeviceTest {
protected:
    void SetUp() override {
        GlRenderDeviceTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here before the device is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        camera.SetView(MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(1.0f, float(width_) / float(height_), 1.0f, 200.0f));
        camera.MakeCurrent();
        // Row vectors are used, so the view comes first in the product. Project() reads this same
        // global, which ties the expected pixels to the matrix set for the frame; a test that
        // moved the camera would have to set both globals again.
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);
        RenAtmosphere::Instance().UpdateScatteringConstants(false);
        ASSERT_EQ(device->BeginScene(), kOk);
    }

    // The test body's locals are gone by now, so CurrentLight, which may point at one of them, is
    // cleared, and LightPassTerms goes back to 2 (all terms) for the next test. The singletons are
    // destroyed before the base fixture takes down its own part.
    void TearDown() override {
        CurrentLight = nullptr;
        LightPassTerms = 2;
        RenLightTexLookups::DestroyInstance();
        RenAtmosphere::DestroyInstance();
        GlRenderDeviceTest::TearDown();
    }

    // Rows are stored one after another, width_ pixels each. There is no range check: x and y must
    // lie inside the image.
    uint32_t Pixel(const gltest::Image& image, uint32_t x, uint32_t y) const { return image[size_t(y) * width_ + x]; }
    // The pixel a world point projects to.
    void Project(const Vec3& p, uint32_t& x, uint32_t& y) const {
        // The z column is left out because a pixel needs x, y and w alone. The divide by cw maps
        // the view to -1..1, y is flipped because image rows run downwards, and the cast truncates
        // to the containing pixel. The origin has cx = cy = 0 and cw = 5, giving (width_ / 2,
        // height_ / 2). The point must be in front of the camera and on the screen, as a negative
        // value has no defined conversion to unsigned.
        const auto& m = FrameViewProjection.m;
        const float cx = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        const float cy = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        const float cw = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
        x = static_cast<uint32_t>((cx / cw + 1.0f) * 0.5f * float(width_));
        y = static_cast<uint32_t>((1.0f - cy / cw) * 0.5f * float(height_));
    }

    // As a member it is in place before SetUp runs and goes after TearDown has finished.
    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
    RenCamera camera;
};

// The decal resource of the test: the engine's decal shader, with the test's textures bound
// after its material (the textures come from the test, not from files).
class ImageLook : public Abstract, public DecalLook, public DecalShader {
public:
    // The inner shader gets empty texture handles. The two textures are kept as plain pointers
    // without ownership, so the caller's handles must outlive this object.
    ImageLook(const DecalMaterial& material, BaseTexture* diffuse, BaseTexture* normal)
        : m_Shader(TextureHandle(), TextureHandle(), material, false), m_Diffuse(diffuse), m_Normal(normal) {}
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    const InternedName& GetClassKey() const override {
        // The key is returned by reference, so it has to outlive the call; the static is built
        // once, on first use.
        static const InternedName key("class_GlTestLook");
        return key;
    }
    // Returning this object, and not m_Shader, is what routes BindMaterial through the override
    // below. The cast is sound for the test's look, which is not a const object.
    DecalShader* GetDecalShader() const override { return const_cast<ImageLook*>(this); }
    void Begin() override { m_Shader.Begin(); }
    // The textures are set last so that nothing the inner shader binds can replace them. With
    // LightPassTerms 0 (ambient alone) stage 1 is left as it is, since the ambient term does not
    // use the normal.
    void BindMaterial() override {
        m_Shader.BindMaterial();
        Device& d = *RenderDevice::Instance().GetDevice();
        d.SetTexture(0, m_Diffuse);
        if (LightPassTerms != 0) d.SetTexture(1, m_Normal);
    }

private:
    DecalShaderBumpSpecular m_Shader;
    BaseTexture* m_Diffuse;
    BaseTexture* m_Normal;
};

struct Channel3 {
    float r, g, b;
};

TEST_F(GLEffectsTest, ADecalLitByTheMainLightGivesItsProgramsFormula) {
    // All four texels are equal, so neither the texture coordinates nor the filtering can change
    // the sampled colour.
    auto diffuseTexture = MakeTexture(2, 2, gltest::Image(4, kDiffuseTexel));
    auto normalTexture = MakeTexture(1, 1, gltest::Image(1, kFlatNormal));
    // In the products below the first colour scales the light's diffuse and the second its
    // ambient. The third is black, so the expected colour has no specular part.
    const DecalMaterial material{{0.9f, 0.7f, 0.5f, 1}, {0.6f, 0.8f, 1.0f, 1}, {0, 0, 0, 1}};
    ImageLook look(material, diffuseTexture.Get(), normalTexture.Get());

    // A square in the plane z = 0 facing the camera, wound clockwise on the screen.
    Decal decal;
    const Vec3 n{0, 0, -1};
    // The triangles share the edge from corner 1 to corner 2, a diagonal through the centre of the
    // square.
    ASSERT_TRUE(decal.SetGeometry({{{-1, -1, 0}, n, {0, 1}}, {{-1, 1, 0}, n, {0, 0}}, {{1, -1, 0}, n, {1, 1}},
                                   {{1, 1, 0}, n, {1, 0}}},
                                  {{0, 1, 2}, {2, 1, 3}}));
    struct LookDecal : DecalGeometry {
        Decal* decal;
        Abstract* look;
        Abstract* GetDecalResource() const override { return look; }
        int32_t GetVertexCount() const override { return decal->GetVertexCount(); }
        int32_t GetTriangleCount() const override { return decal->GetTriangleCount(); }
        void WriteGeometry(void* v, uint16_t* i, uint16_t base) const override { decal->WriteGeometry(v, i, base); }
    } drawn;
    drawn.decal = &decal;
    drawn.look = &look;
    // Declared after the decal and the look it refers to, so it is destroyed before them.
    DecalRenderer scene;
    scene.AddDecal(&drawn);

    // The way the light travels: positive z runs from the camera towards the square. The vector is
    // therefore negated before the dot product with N.
    const Vec3 direction = Vec3Normalize({0.3f, -0.4f, 0.866f});
    RenLight sun{RenLight::kDirectional, direction, {}, 0, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                 {1, 1, 1, 1}, false};
    CurrentLight = &sun;

    // What the programs compute: N from the flat normal map in the frame around (0, 0, -1).
    const float bump = 128.0f / 255.0f * 2.0f - 1.0f;
    const Vec3 N = Vec3Normalize({bump, -bump, -1.0f});
    const float ndotl = std::max(Vec3Dot(N, Vec3{-direction.x, -direction.y, -direction.z}), 0.0f);
    const Channel3 base{0xC8 / 255.0f, 0x96 / 255.0f, 0x64 / 255.0f};
    const float alpha = 0x80 / 255.0f;
    struct Case {
        const char* name;
        // 0 keeps the ambient term, 1 the diffuse, 2 both, as the lambda lit applies them.
        int32_t terms;
        float multiplier;
    };
    for (const Case& c : {Case{"all terms", 2, 1.0f}, Case{"ambient", 0, 1.0f}, Case{"diffuse and specular", 1, 1.0f},
                          Case{"overbright", 2, 1.5f}, Case{"overbright ambient", 0, 1.5f}}) {
        SCOPED_TRACE(c.name);
        sun.SetMultiplier(c.multiplier);
        LightPassTerms = c.terms;
        const bool x2 = c.multiplier > 1.0f;
        // Above 1 the light's colours are halved and the sum doubled: 1.5 becomes 0.75, then 2 *
        // 0.75 = 1.5 again. The clamp comes after the doubling.
        const float scale = c.multiplier * (x2 ? 0.5f : 1.0f);
        auto lit = [&](float b, float ambient, float diffuse) {
            const float a = c.terms == 1 ? 0.0f : ambient * scale;
            const float d = c.terms == 0 ? 0.0f : diffuse * scale * ndotl;
            return std::clamp((x2 ? 2.0f : 1.0f) * b * (a + d), 0.0f, 1.0f);
        };
        // Each pair is a light colour times a material colour. Red with all terms and multiplier
        // 1: 0.784 * (0.18 + 0.72 * 0.863) is about 0.629.
        const Channel3 colour{lit(base.r, 0.3f * 0.6f, 0.8f * 0.9f), lit(base.g, 0.2f * 0.8f, 0.9f * 0.7f),
                              lit(base.b, 0.1f * 1.0f, 0.6f * 0.5f)};
        // Source alpha over the clear colour, rounded to a byte. Red 0.629 over 0x20: 0.629 *
        // 0.502 + 0.125 * 0.498 is about 0.378, so 96.
        auto blend = [&](float src, uint32_t shift) {
            const float dst = float((kClear >> shift) & 0xFF) / 255.0f;
            return static_cast<uint32_t>(std::lround((src * alpha + dst * (1 - alpha)) * 255.0f));
        };
        const uint32_t expected = 0xFF000000u | blend(colour.r, 16) << 16 | blend(colour.g, 8) << 8 | blend(colour.b, 0);

        // Every case starts from a fresh target; otherwise the half-transparent decal would blend
        // over the previous case's result.
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kClear, 1.0f, 0);
        device->SetRenderState(kRsAlphaBlendEnable, 1);
        // Zeroed per case, so the check for one batch counts this case's draws alone. The decal is
        // submitted anew each time as well.
        DecalRenderer::ResetFrameCounters();
        scene.SubmitDecals();
        DecalRenderer::RenderAll();
        DecalRenderer::ResetAll();
        EXPECT_EQ(DecalRenderer::GetBatchDrawCount(), 1u);
        const gltest::Image image = ReadBack();
        uint32_t x, y;
        Project({0, 0, 0}, x, y);
        // The centre lies on the shared diagonal, and the other two pixels fall one in each
        // triangle, so both halves of the square are checked.
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{x - 3, y + 2}, std::pair{x + 2, y - 3}}) {
            const uint32_t actual = Pixel(image, px, py);
            for (uint32_t shift : {16u, 8u, 0u}) {
                // The bytes become signed before the subtraction, which would wrap if unsigned.
                // Two steps are allowed for rounding in the texture, the normal and the blend.
                const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
                EXPECT_LE(std::abs(a - e), 2) << std::hex << "pixel " << actual << " expected " << expected;
            }
        }
        // Outside the decal the clear colour stays.
        EXPECT_EQ(Pixel(image, 0, 0), kClear);
    }
}

TEST_F(GLEffectsTest, ParticlesLandOnTheirProjectedPixelsTheNearerBucketOverTheFarther) {
    ParticleManager manager;
    VertexColourType opaque;
    // One and zero make a particle replace what is beneath it, so the colour at an overlapped
    // pixel tells which of the two won.
    opaque.m_SrcBlend = kBlendOne;
    opaque.m_DestBlend = kBlendZero;
    struct Placed {
        Vec3 at;
        uint32_t colour;
        float size;
    };
    // The far and near particles overlap on the screen; each system lies in its own bucket.
    const Placed placed[] = {
        {{-1.5f, 1.0f, 2.0f}, 0xFFFF0000u, 0.4f},
        {{1.5f, -1.0f, 4.0f}, 0xFF00FF00u, 0.4f},
        {{0.0f, 0.0f, 40.0f}, 0xFF0000FFu, 8.0f},  // far and large
        {{0.0f, 0.0f, 3.0f}, 0xFFFFFF00u, 0.6f},   // near, in front of it
    };
    // The manager is given each actor itself, so actors must not move: when this vector grows, the
    // pointers move and the actors stay. Declared last, the vector is also destroyed before the
    // manager and the type.
    std::vector<std::unique_ptr<ParticleSystemActor>> systems;
    for (const Placed& p : placed) {
        auto s = std::make_unique<ParticleSystemActor>();
        // The box shrinks to the particle's own point, so the system and its particle lie at the
        // same depth.
        s->m_BoxMinimum = s->m_BoxMaximum = p.at;
        s->m_Particles.resize(1);
        s->m_Particles[0].m_Position = p.at;
        s->m_Particles[0].m_Colour = p.colour;
        s->m_Particles[0].m_Width = s->m_Particles[0].m_Height = p.size;
        s->m_Particles[0].m_Type = &opaque;
        s->RegisterWithParticleManager(manager);
        systems.push_back(std::move(s));
    }
    device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kClear, 1.0f, 0);
    ParticleVertexDecl().Set();
    // A range of 100 gives a shift of 2, four units of depth to a bucket. The two overlapping
    // particles are 37 units apart in z, hence at least nine buckets.
    ParticleManager::SetDepthRange(100);
    manager.Prepare();
    manager.Render();
    const gltest::Image image = ReadBack();
    for (const Placed& p : placed) {
        if (p.colour == 0xFF0000FFu) continue;  // its centre lies under the near one
        uint32_t x, y;
        Project(p.at, x, y);
        EXPECT_EQ(Pixel(image, x, y), p.colour) << std::hex << p.colour;
    }
    // Beside the near particle, still within the far one.
    uint32_t x, y;
    // Seen from the camera, 0.6 at depth 8 reaches 0.6 * 45 / 8 = 3.375 in the far particle's
    // plane, inside half its size of 8, while half the near one's size is 0.3.
    Project({0.6f, 0.0f, 3.0f}, x, y);
    EXPECT_EQ(Pixel(image, x, y), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 0, 0), kClear);
}

}  // namespace

namespace {

// A system of a camera-facing line and a 3-D quad, kept in their own kinds' containers.
class ShapesSystem : public ParticleSystemActor {
public:
    // Both kinds go into list 0 whatever the pass. The buckets hold pointers into the two vectors,
    // so nothing may be added to or removed from these between Prepare and Render.
    void CollectParticles(ParticleBucket* lists, int32_t) override {
        for (ParticleLine& line : lines) lists[0].push_back(&line);
        for (Particle3D& quad : quads) lists[0].push_back(&quad);
    }
    std::vector<ParticleLine> lines;
    std::vector<Particle3D> quads;
};

TEST_F(GLEffectsTest, ALineFacesTheCameraAndAQuadCoversItsOwnCorners) {
    ParticleManager manager;
    VertexColourType opaque;
    opaque.m_SrcBlend = kBlendOne;
    opaque.m_DestBlend = kBlendZero;
    ShapesSystem shapes;
    shapes.m_BoxMinimum = {-2, -2, 0};
    shapes.m_BoxMaximum = {2, 2, 0};
    // The reference stays valid because no second line is added to the vector.
    ParticleLine& line = shapes.lines.emplace_back();
    line.m_Position = {-2.0f, -1.0f, 0.0f};
    line.m_End = {0.0f, -1.0f, 0.0f};
    // Must agree with the way from m_Position to m_End, here (2, 0, 0) brought to unit length.
    line.m_Direction = {1, 0, 0};
    line.m_HalfWidth = 0.15f;
    line.m_Colour = 0xFFFF0000u;
    line.m_Type = &opaque;
    Particle3D& quad = shapes.quads.emplace_back();
    // Corners 1 and 2 are the ends of the diagonal that splits the quad, and m_Corner3 lies
    // opposite m_Position. Exchanging 3 with a neighbour would fold the shape.
    quad.m_Position = {0.5f, 0.5f, 0.0f};
    quad.m_Corner1 = {1.5f, 0.5f, 0.0f};
    quad.m_Corner2 = {0.5f, 1.5f, 0.0f};
    quad.m_Corner3 = {1.5f, 1.5f, 0.0f};
    // With one colour at all four corners, interpolation gives that colour everywhere inside.
    quad.m_Colour = quad.m_Colour1 = quad.m_Colour2 = quad.m_Colour3 = 0xFF00FF00u;
    quad.m_Type = &opaque;
    shapes.RegisterWithParticleManager(manager);

    device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kClear, 1.0f, 0);
    ParticleVertexDecl().Set();
    // No depth range is set: both shapes come from one system and do not overlap, so their order
    // cannot change the image.
    manager.Prepare();
    manager.Render();
    const gltest::Image image = ReadBack();
    uint32_t x, y;
    // On the line, and a little off it either way across (within its half-width of 0.15).
    for (const Vec3& p : {Vec3{-1.0f, -1.0f, 0.0f}, Vec3{-1.0f, -0.92f, 0.0f}, Vec3{-1.0f, -1.08f, 0.0f}}) {
        Project(p, x, y);
        EXPECT_EQ(Pixel(image, x, y), 0xFFFF0000u) << p.y;
    }
    Project({-1.0f, -0.7f, 0.0f}, x, y);  // beyond its width
    EXPECT_EQ(Pixel(image, x, y), kClear);
    // The first point lies on the diagonal between the two triangles, the others in one triangle
    // each.
    for (const Vec3& p : {Vec3{1.0f, 1.0f, 0.0f}, Vec3{0.6f, 0.6f, 0.0f}, Vec3{1.4f, 1.4f, 0.0f}}) {
        Project(p, x, y);
        EXPECT_EQ(Pixel(image, x, y), 0xFF00FF00u) << p.x;
    }
    Project({1.7f, 1.0f, 0.0f}, x, y);  // outside its corners
    EXPECT_EQ(Pixel(image, x, y), kClear);
    // Done while lines and quads still exist: as members of the derived class they are destroyed
    // before the base class destructor runs.
    shapes.UnregisterFromParticleManager();
}

}  // namespace

namespace {

// A white sheet lit by the lit type under its point light: each pixel takes the falloff at its
// own distance d from the light, 1 - (d / radius)^2, none beyond the radius; without a light
// every pixel is fully lit.
TEST_F(GLEffectsTest, ALitTypeFallsOffWithEachPixelsDistanceFromItsPointLight) {
    // White texture, white type colour and white particle colour leave the falloff as the one
    // factor that can darken a pixel.
    auto white = MakeTexture(1, 1, gltest::Image(1, 0xFFFFFFFFu));
    ParticleManager manager;
    ParticleTypeSimpleTextureLit lit;
    lit.m_SrcBlend = kBlendOne;
    lit.m_DestBlend = kBlendZero;
    lit.m_Colour = 0xFFFFFFFFu;
    constexpr float kRadius = 2.0f;
    // The light lies in the plane of the sheet, so the distances are plain ones in x and y.
    lit.m_LightPosition = {0.5f, 0.0f, 0.0f};
    ParticleSystemActor sheet;
    sheet.m_BoxMinimum = sheet.m_BoxMaximum = {0, 0, 0};
    sheet.m_Particles.resize(1);
    Particle& p = sheet.m_Particles[0];
    p.m_Position = {0, 0, 0};
    p.m_Colour = 0xFFFFFFFFu;
    // Reaches 3 units to each side of the centre, so the probe at x = 2.8 is still on the sheet.
    p.m_Width = p.m_Height = 6.0f;
    p.m_Type = &lit;
    sheet.RegisterWithParticleManager(manager);

    struct Probe {
        Vec3 at;
        float lit;  // with the light; 1 without
    };
    const auto falloff = [&](const Vec3& at) {
        const Vec3 d = at - lit.m_LightPosition;
        // The minimum keeps points beyond the radius at 0 instead of below it. At (1.5, 0, 0), d =
        // 1 gives 1 - 1/4 = 0.75; at (2.8, 0, 0), 5.29 / 4 is cut to 1 and gives 0.
        return 1.0f - std::min(Vec3Dot(d, d) / (kRadius * kRadius), 1.0f);
    };
    // The second and third points lie one unit to either side of the light and must match;
    // distances taken from the sheet's centre would make them differ.
    const Vec3 probes[] = {{0.5f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f},
                           {0.5f, 1.4f, 0.0f}, {-1.2f, -0.6f, 0.0f}, {2.8f, 0.0f, 0.0f}};
    // A radius of 0 stands for no light. The same registered sheet is drawn again, so each round
    // also shows that the type's changed radius is taken up.
    for (float radius : {kRadius, 0.0f}) {
        SCOPED_TRACE(radius);
        lit.m_LightRadius = radius;
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kClear, 1.0f, 0);
        // Bound by hand, as the type is given no texture of its own in this test.
        device->SetTexture(0, white.Get());
        ParticleVertexDecl().Set();
        manager.Prepare();
        manager.Render();
        const gltest::Image image = ReadBack();
        for (const Vec3& at : probes) {
            uint32_t x, y;
            Project(at, x, y);
            const float expected = radius > 0.0f ? falloff(at) : 1.0f;
            const uint32_t pixel = Pixel(image, x, y);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(float((pixel >> shift) & 0xFFu) / 255.0f, expected, 0.03f)
                        << at.x << "," << at.y << " " << std::hex << pixel;
        }
    }
    sheet.UnregisterFromParticleManager();
}

}  // namespace
