// The per-light program shaders (bump-specular, anisotropic, two-texture blend, overlay) on the
// recording device with the installation's programs: their program sets, what each writes for
// each light and pass mode, their records, and the per-instance blocks that override them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "render/device/ShaderPrograms.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderParamsPerLight.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/shaders/RenShaderTexBlend3.h"
#include "render/shaders/RenShaderUnlit.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, whatever the host's byte order: 5 becomes 05 00 00 00.
void AddU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Copies the bit pattern instead of converting the value, so 1.0 goes out as 0x3F800000, that is
// 00 00 80 3F.
void AddFloat(Bytes& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    AddU32(out, u);
}
// Strings carry no length, just a closing zero, so an empty name still takes one byte of the
// record.
void AddString(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
// Four colours of four floats and the power make 17 floats, or 68 bytes. The overlay record test
// counts on that size to find its flags.
void AddColours(Bytes& out, const RenMaterialColours& c) {
    for (const Vec4& v : {c.diffuse, c.ambient, c.specular, c.emissive})
        for (float f : {v.x, v.y, v.z, v.w}) AddFloat(out, f);
    AddFloat(out, c.power);
}

// The clock hook takes a plain function, which cannot capture a fixture member, so the time lives
// in a global that SetUp sets back to 0.
double g_Now = 0.0;
double TestNow() { return g_Now; }

// An instance with a world box and a terrain shadow.
class BoxInstance final : public RenSceneInstance {
public:
    BoxInstance(Vec3 minimum, Vec3 maximum) : m_Bounds{minimum, maximum} {}
    const RenBounds& GetWorldBounds() const override { return m_Bounds; }
    void SetDetailLevel(int32_t, bool) override {}
    void LeaveScene() override {}
    float GetTerrainShadow() override { return terrainShadow; }
    float terrainShadow = 0.0f;

private:
    RenBounds m_Bounds;
};

// The light looks along +z with ambient 0.5 and diffuse and specular 1. With the light scale of
// 0.5 and a white material this gives the constants the tests expect: 0.5 x 0.5 = 0.25 in c0 and 1
// x 0.5 = 0.5 in c1.
std::unique_ptr<RenLight> MakeLight(int32_t type, Vec3 position = {}, float range = 100.0f) {
    return std::make_unique<RenLight>(type, Vec3{0, 0, 1}, position, range, 0.5f, Vec4{0.5f, 0.5f, 0.5f, 1},
                                      Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
}

class PerLightShadersTest : public DeviceFixture {
protected:
    // The hooks read the fixture's members when they are called, so a test can change
    // dynamicLights between two draws without installing them again. The lambdas hold this
    // pointer, and the pass globals start from the values most tests want: both light terms and
    // pass 5.
    void SetUp() override {
        DeviceFixture::SetUp();
        RenderSettingsHooks settings;
        settings.graphicsDynamicLights = [this] { return dynamicLights; };
        settings.shadows = [this] { return shadows; };
        SetRenderSettingsHooks(settings);
        Start();
        ReleaseRenderGlobals();
        ShaderCommon::SetTestClock(&TestNow);
        g_Now = 0.0;
        camera.MakeCurrent();
        LightPassTerms = 2;
        CurrentPassId = 5;
    }
    // These globals outlive a test, while the lights they point to are mostly locals of the test
    // body and are gone by now. The current shader is ended first, while the device still exists,
    // and the base class tears the device down last.
    void TearDown() override {
        RenShader::EndCurrent();
        ShaderCommon::SetTestClock(nullptr);
        ShaderCommon::SetHighResolutionScreenshot(false);
        CurrentLight = nullptr;
        LightPassTerms = 2;
        CurrentPassId = 0;
        PassLightsA.clear();
        PassLightsB.clear();
        PassLightsC.clear();
        RenAtmosphere::DestroyInstance();
        DeviceFixture::TearDown();
    }
    // Reads what the device holds now, not what the last draw wrote. A value left by an earlier
    // case looks the same as a fresh one, so tests that care also look at the log or fill the
    // register with junk first.
    Vec4 VertexRegister(uint32_t reg) {
        float v[4] = {};
        Rec().GetVertexShaderConstantF(reg, v, 1);
        return {v[0], v[1], v[2], v[3]};
    }
    Vec4 PixelRegister(uint32_t reg) {
        float v[4] = {};
        Rec().GetPixelShaderConstantF(reg, v, 1);
        return {v[0], v[1], v[2], v[3]};
    }
    // Sampler and render states are read back from the device too, so a state that End fails to
    // restore shows up here.
    uint32_t Sampler(uint32_t sampler, uint32_t state) {
        uint32_t v = 0;
        Rec().GetSamplerState(sampler, state, v);
        return v;
    }
    uint32_t RenderState(uint32_t state) {
        uint32_t v = 0;
        Rec().GetRenderState(state, v);
        return v;
    }
    // An entry gives the call, the first register and the register count:
    // "SetVertexShaderConstantF 11 2" covers c11 and c12. Entries keep their order, and clearing
    // the log before a call limits the list to that call's writes.
    std::vector<std::string> ConstantWrites() {
        return system->Log().Only({"SetVertexShaderConstantF", "SetPixelShaderConstantF"});
    }

    // The settings hooks return these two. Tests lower dynamicLights to 0 to switch the vertex
    // lights off.
    int32_t dynamicLights = 4;
    int32_t shadows = 0;
    // As a member it is in place before SetUp runs and before a test makes its first shader, which
    // is when the programs are built.
    DataRootGuard m_Root{ENGINE_SOURCE_DIR "/data"};
    RenCamera camera;
};

// Evaluates its argument once, into v_, so a register is read a single time for the four
// comparisons. The do/while makes the macro one statement, usable as the body of an if or a for
// without braces.
#define EXPECT_VEC4(actual, ex, ey, ez, ew)        \
    do {                                           \
        const Vec4 v_ = (actual);                  \
        EXPECT_NEAR(v_.x, (ex), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.y, (ey), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.z, (ez), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.w, (ew), 1e-5f) << #actual; \
    } while (0)

// The program set belongs to the class, not to the shader object. The second shader must add
// nothing, and destroying the first must free nothing while the second lives; the count falls back
// when the last one goes.
TEST_F(PerLightShadersTest, EachClassMakesItsProgramsWithItsFirstShaderAndFreesThemWithItsLast) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<RenShader>()> make;
        size_t programs;
    };
    const Case cases[] = {
        {"bump-specular", [] { return std::make_unique<RenShaderBumpSpecular>(); }, 26},
        {"anisotropic", [] { return std::make_unique<RenShaderBumpAnisotropic>(); }, 18},
        {"two-texture blend", [] { return std::make_unique<RenShaderBumpTexBlend2>(); }, 21},
        {"overlay", [] { return std::make_unique<RenShaderOverlay>(); }, 26},
    };
    // Adds up the live vertex and pixel program objects of all classes, so it is compared with a
    // count taken just before the case and not with a fixed total.
    auto count = [] { return RenVertexShader::All().size() + RenPixelShader::All().size(); };
    for (const Case& c : cases) {
        const size_t before = count();
        auto first = c.make();
        EXPECT_EQ(count(), before + c.programs) << c.what;
        auto second = c.make();
        EXPECT_EQ(count(), before + c.programs) << c.what;
        // With its programs built, a shader answers with itself, meaning that it can be drawn as
        // it is.
        EXPECT_EQ(first->CheckPrograms(), first.get()) << c.what;
        first.reset();
        EXPECT_EQ(count(), before + c.programs) << c.what;
        second.reset();
        EXPECT_EQ(count(), before) << c.what;
    }
}

// A blended shader under a spot light needs c10 to c13 for the spot matrix, so other constants
// give way: the offsets go from c13 to c14, the bone scale from c10.w to c5.y, and the fog in c11
// and c12 is not uploaded. The vertex programs must read the same layout, so a change here has to
// be made on both sides.
TEST_F(PerLightShadersTest, BlendedSpotTakesTheSpotMatrixAndOffsetsMoveUp) {
    RenShaderBumpSpecular blended(TextureHandle(), TextureHandle(), RenMaterialColours(), InternedName("Hide"), true, 5);
    blended.uvOffset[0] = 0.25f;
    auto spot = MakeLight(RenLight::kSpot, {1, 2, 3}, 20.0f);
    // The fall-off factor in c7.w is one over the reach, 1 / 50 = 0.02 for the point light below.
    // Here range minus offset is 0, and the shader writes 100000 instead of dividing.
    spot->SetSpotOffset(20.0f);  // range = offset: no division by 0
    // The same atmosphere serves both halves of the test, so the missing fog write under the spot
    // light cannot come from the lack of one.
    RenAtmosphere::Instance();
    CurrentLight = spot.get();
    system->Log().Clear();
    blended.Begin();
    blended.BindMaterial();
    const Matrix44& m = spot->GetSpotMatrix();
    // A register takes a column of the matrix, not a row: c10 holds the first components of the
    // four rows and c13 the last ones.
    EXPECT_VEC4(VertexRegister(10), m.m[0][0], m.m[1][0], m.m[2][0], m.m[3][0]);
    EXPECT_VEC4(VertexRegister(13), m.m[0][3], m.m[1][3], m.m[2][3], m.m[3][3]);
    EXPECT_VEC4(VertexRegister(14), 0.25f, 0, 0, 0);
    EXPECT_EQ(VertexRegister(7).w, 100000.0f);
    EXPECT_EQ(VertexRegister(5).y, 765.01f);
    for (const std::string& e : ConstantWrites()) EXPECT_NE(e, "SetVertexShaderConstantF 11 2") << "no fog";
    // Any other light: the bone scale in c10, the offsets in c13, the fog uploaded.
    auto point = MakeLight(RenLight::kPoint, {0, 0, 0}, 50.0f);
    // The same shader object now meets a point light, so the layout must follow the current light
    // at draw time and not be fixed when the shader is made.
    CurrentLight = point.get();
    system->Log().Clear();
    blended.Begin();
    blended.BindMaterial();
    EXPECT_VEC4(VertexRegister(10), 0, 0, 0, 765.01f);
    EXPECT_VEC4(VertexRegister(13), 0.25f, 0, 0, 0);
    EXPECT_VEC4(VertexRegister(7), 0, 0, 0, 0.02f);
    const std::vector<std::string> writes = ConstantWrites();
    EXPECT_NE(std::find(writes.begin(), writes.end(), "SetVertexShaderConstantF 11 2"), writes.end());
}

// Covers the four vertex light slots from c20 in the pre-lit pass. A used slot holds position and
// range, here 5, 6, 7 and 30; an unused one is parked at y = -10000 so that it lights nothing. An
// empty list writes no slots at all, while a list with dynamic lights at 0 still writes them, all
// parked.
TEST_F(PerLightShadersTest, VertexLightsWithDynamicLightsOffAreFarAwayAndColourless) {
    RenShaderBumpSpecular shader;
    auto sun = MakeLight(RenLight::kDirectional);
    auto lamp = MakeLight(RenLight::kPoint, {5, 6, 7}, 30.0f);
    RenAtmosphere::Instance().m_MainLight = sun.get();
    CurrentLight = sun.get();
    CurrentPassId = RenShaderBumpSpecular::kPreLitPass;
    struct Case {
        const char* what;
        int32_t dynamic;
        bool listed;
        std::vector<std::string> writes;  // from c20 on
    };
    const Case cases[] = {
        {"one light", 4, true, {"SetVertexShaderConstantF 20 4", "SetVertexShaderConstantF 25 1"}},
        {"dynamic lights 0", 0, true, {"SetVertexShaderConstantF 20 4"}},
        {"empty list", 4, false, {}},
    };
    // The cases share one device, so the lamp of the first case is still in c20 when the second
    // runs, and the second must overwrite it with a parked slot.
    for (const Case& c : cases) {
        dynamicLights = c.dynamic;
        PassLightsA.clear();
        if (c.listed) PassLightsA.push_back(lamp.get());
        system->Log().Clear();
        shader.Begin();
        shader.BindMaterial();
        std::vector<std::string> high;
        for (const std::string& e : ConstantWrites()) {
            // The text after the first space starts with the register number, and stoi stops at
            // the next space: "SetVertexShaderConstantF 20 4" gives 20.
            const int reg = std::stoi(e.substr(e.find(' ') + 1));
            // Pixel constants use the same numbers for other registers, so they are left out, as
            // are vertex registers from c90 up.
            if (e.starts_with("SetVertex") && reg >= 20 && reg < 90) high.push_back(e);
        }
        EXPECT_EQ(high, c.writes) << c.what;
        // The empty list has no register check: it writes nothing, so the slots keep what the case
        // before left there.
        if (c.listed && c.dynamic == 0) {
            for (uint32_t r = 20; r < 24; ++r) EXPECT_VEC4(VertexRegister(r), 0, -10000.0f, 0, 0.01f);
        } else if (c.listed) {
            EXPECT_VEC4(VertexRegister(20), 5, 6, 7, 30);
            EXPECT_VEC4(VertexRegister(21), 0, -10000.0f, 0, 0.01f);
        }
    }
}

// Three flags change device state that later shaders share: culling, alpha test and mip filter.
// BindMaterial sets them, and End must put back counter-clockwise culling, no alpha test and
// linear mip filtering, or the next shader would draw with this one's states.
TEST_F(PerLightShadersTest, AlphaTestedDoubleFacedDrawsUnculledAndEndRestores) {
    RenShaderBumpSpecular shader;
    shader.GetMaterial().alphaTested = true;
    shader.doubleFaced = true;
    shader.ignoreMipmaps = true;
    auto sun = MakeLight(RenLight::kDirectional);
    CurrentLight = sun.get();
    shader.Begin();
    shader.BindMaterial();
    EXPECT_EQ(RenderState(gfx::kRsCullMode), gfx::kCullNone);
    EXPECT_EQ(RenderState(gfx::kRsAlphaTestEnable), 1u);
    EXPECT_EQ(Sampler(0, gfx::kSampMipFilter), gfx::kTexFNone);
    EXPECT_VEC4(PixelRegister(0), 0.25f, 0.25f, 0.25f, 0.0f);  // ambient 0.5 x k 0.5; tested: alpha 0
    EXPECT_VEC4(PixelRegister(1), 0.5f, 0.5f, 0.5f, 0.01f);
    shader.End();
    EXPECT_EQ(RenderState(gfx::kRsCullMode), gfx::kCullCcw);
    EXPECT_EQ(RenderState(gfx::kRsAlphaTestEnable), 0u);
    EXPECT_EQ(Sampler(0, gfx::kSampMipFilter), gfx::kTexFLinear);
}

// LightPassTerms says which light terms a pass adds. Mode 0 zeroes the direct term in c1 and mode
// 1 the ambient term in c0, so that a pass of each together adds up to mode 2. A spot light keeps
// its ambient in mode 1, and mode 3 takes the averaged program.
TEST_F(PerLightShadersTest, PassModesChooseTermsAndPrograms) {
    RenShaderBumpSpecular shader;
    const ShaderProgramSet& programs = RenShaderBumpSpecular::GetPrograms();
    using P = RenShaderBumpSpecular::Program;
    auto sun = MakeLight(RenLight::kDirectional);
    auto spot = MakeLight(RenLight::kSpot, {0, 0, 0}, 40.0f);
    struct Case {
        const char* what;
        RenLight* light;
        int32_t mode;
        float c0, c1;
        RenPixelShader* pixel;
    };
    const Case cases[] = {
        {"mode 0: ambient only", sun.get(), 0, 0.25f, 0.0f, programs.Pixel(P::kAmbientDirectionalPixelX2)},
        {"mode 1: direct only", sun.get(), 1, 0.0f, 0.5f, programs.Pixel(P::kDirectionalPixelX2)},
        {"mode 1 spot keeps ambient", spot.get(), 1, 0.25f, 0.5f, programs.Pixel(P::kSpotPixelX2)},
        {"mode 2: both", sun.get(), 2, 0.25f, 0.5f, programs.Pixel(P::kDirectionalPixelX2)},
        {"mode 3: vertex lights", sun.get(), 3, 0.25f, 0.5f, programs.Pixel(P::kAveragedPixel)},
    };
    for (const Case& c : cases) {
        CurrentLight = c.light;
        LightPassTerms = c.mode;
        Rec().SetTexture(1, nullptr);
        shader.Begin();
        shader.BindMaterial();
        EXPECT_NEAR(PixelRegister(0).x, c.c0, 1e-6f) << c.what;
        EXPECT_NEAR(PixelRegister(1).x, c.c1, 1e-6f) << c.what;
        EXPECT_EQ(RenPixelShader::Current(), c.pixel) << c.what;
        // The light scale stays the same in all the modes; the terms are chosen by zeroing
        // constants and switching programs, not by scaling.
        EXPECT_EQ(RenShaderBumpSpecular::GetLightScaleMode(), 2);
    }
}

// Without an instance there is no world matrix to load, so SetObject must write the three identity
// rows to c15 to c17 itself. Otherwise the item would be placed by whatever the previous draw left
// there.
TEST_F(PerLightShadersTest, SetObjectWithoutInstanceLoadsIdentityRows) {
    RenShaderBumpSpecular bump;
    RenShaderOverlay overlay;
    RenShaderBumpAnisotropic anisotropic;
    RenShaderBumpTexBlend2 blend;
    // The list names its type because the four addresses have different pointer types, from which
    // a plain braced list could not be deduced.
    for (RenShader* shader : std::initializer_list<RenShader*>{&bump, &overlay, &anisotropic, &blend}) {
        // The junk is written again for each shader. Without it the identity rows left by the
        // shader before would let one that writes nothing pass.
        const float junk[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        Rec().SetVertexShaderConstantF(15, junk, 3);
        shader->SetObject(nullptr);
        EXPECT_VEC4(VertexRegister(15), 1, 0, 0, 0);
        EXPECT_VEC4(VertexRegister(16), 0, 1, 0, 0);
        EXPECT_VEC4(VertexRegister(17), 0, 0, 1, 0);
    }
}

// The averaged vertex program needs both conditions, the class's own pre-lit pass and at least one
// light in the list. The pass number differs by class: 4 for bump-specular and 9 for the overlay,
// so the overlay in pass 4 gets its normal directional program.
TEST_F(PerLightShadersTest, ThePreLitPassTakesTheAveragedProgramOnlyWithVertexLights) {
    RenShaderBumpSpecular shader;
    RenShaderOverlay overlay;
    using P = RenShaderBumpSpecular::Program;
    auto sun = MakeLight(RenLight::kDirectional);
    auto lamp = MakeLight(RenLight::kPoint, {1, 1, 1}, 10.0f);
    CurrentLight = sun.get();
    struct Case {
        const char* what;
        RenShader* shader;
        const ShaderProgramSet& programs;
        int32_t pass;
        bool lights;
        P vertex;
    };
    const Case cases[] = {
        {"pre-lit, no vertex lights", &shader, RenShaderBumpSpecular::GetPrograms(), 4, false, P::kPreLitVertex},
        {"pre-lit with vertex lights", &shader, RenShaderBumpSpecular::GetPrograms(), 4, true,
         P::kPreLitAveragedVertex},
        {"another pass", &shader, RenShaderBumpSpecular::GetPrograms(), 5, true, P::kDirectionalVertex},
        {"overlay: pass 9 is its pre-lit pass", &overlay, RenShaderOverlay::GetPrograms(), 9, true,
         P::kPreLitAveragedVertex},
        {"overlay: pass 4 is not", &overlay, RenShaderOverlay::GetPrograms(), 4, false, P::kDirectionalVertex},
    };
    // Pass and light list are set before Begin because Begin already picks the vertex program; it
    // is checked here without any BindMaterial. Changing either after Begin would come too late
    // for that choice.
    for (const Case& c : cases) {
        CurrentPassId = c.pass;
        PassLightsA.clear();
        if (c.lights) PassLightsA.push_back(lamp.get());
        c.shader->Begin();
        EXPECT_EQ(RenVertexShader::Current(), c.programs.Vertex(c.vertex)) << c.what;
    }
}

// The same type name: only EndMaterial and BindMaterial run between the two classes, yet each
// draws with its own programs. Which comes first in a pass follows the heap, so either order.
TEST_F(PerLightShadersTest, ATwoTextureBlendAfterAThreeTextureBlendOnlyChangesTheMaterial) {
    gfx::Material colours;
    RenShaderTexBlend3 three(TextureHandle(), TextureHandle(), TextureHandle(), colours, InternedName("Field"));
    RenShaderBumpTexBlend2 two;
    auto sun = MakeLight(RenLight::kDirectional);
    CurrentLight = sun.get();
    struct Case {
        const char* what;
        RenShader* first;
        RenShader* second;
    };
    const Case cases[] = {{"three, then two", &three, &two}, {"two, then three", &two, &three}};
    for (const Case& c : cases) {
        // The second shader is first drawn alone, from a clean start, to learn which vertex
        // program is its own. It is then drawn straight after the first one, with no EndCurrent
        // between them, and must arrive at that same program.
        RenShader::EndCurrent();
        c.second->Render(nullptr);
        RenVertexShader* own = RenVertexShader::Current();
        RenShader::EndCurrent();
        c.first->Render(nullptr);
        // If both classes shared a vertex program, the last check could not tell a switch from a
        // leftover, so the test stops here in that case.
        ASSERT_NE(RenVertexShader::Current(), own) << c.what;
        c.second->Render(nullptr);
        EXPECT_EQ(RenShader::Current(), c.second) << c.what;
        EXPECT_EQ(RenVertexShader::Current(), own) << c.what << ": the first class's programs stayed";
    }
}

// AccumulateExtraLights sums the lights that reach an instance's box, weighted by their distance
// to it. For the point at x = 6 the nearest face is at x = 1, so q = 25 / 100 = 0.25, the weight
// is 1 - 0.0625 = 0.9375 and the red is 0.5 x 0.9375 = 0.46875. At x = 12, q = 121 / 100 is above
// 1 and the light drops out.
TEST(ExtraLights, SpheresThatReachTheBoxAddTheirWeightedColour) {
    BoxInstance box({-1, -1, -1}, {1, 1, 1});
    struct Case {
        const char* what;
        int32_t type;
        Vec3 position;
        float range, spotOffset;
        float expected;  // red of the sum
    };
    // q = squared distance to the box / R^2; weight = 1 - max(attenuation + 0.1, 1) x q^2 (attenuation 0).
    const Case cases[] = {
        {"point inside the box", RenLight::kPoint, {0, 0, 0}, 10.0f, 0.0f, 0.5f},
        {"point at q = 0.25", RenLight::kPoint, {6, 0, 0}, 10.0f, 0.0f, 0.5f * (1.0f - 0.0625f)},
        {"point beyond its range (q > 1)", RenLight::kPoint, {12, 0, 0}, 10.0f, 0.0f, 0.0f},
        {"box twice the radius", RenLight::kPoint, {0, 0, 0}, 1.0f, 0.0f, 0.0f},
        {"range 0", RenLight::kPoint, {0, 0, 0}, 0.0f, 0.0f, 0.0f},
        {"spot whose offset eats its range", RenLight::kSpot, {0, 0, -5}, 4.0f, 4.0f, 0.0f},
        {"directional skipped", RenLight::kDirectional, {0, 0, 0}, 10.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto light = MakeLight(c.type, c.position, c.range);
        light->SetRange(c.range);  // the constructor takes 0 as its default range
        light->SetSpotOffset(c.spotOffset);
        // With attenuation 0 the factor is max(0.1, 1) = 1, which leaves the plain weight 1 - q^2
        // that the table uses.
        light->SetAttenuation(0.0f);
        const Vec4 sum = RenShader::AccumulateExtraLights(&box, {light.get()});
        EXPECT_NEAR(sum.x, c.expected, 1e-5f) << c.what;
        // The light colours have w = 1, yet the sum's w must stay 0 even when a light counts.
        EXPECT_EQ(sum.w, 0.0f) << c.what;
    }
    // A spot counts only when the box centre is in its cone and within its range.
    auto spot = std::make_unique<RenLight>(RenLight::kSpot, Vec3{0, 0, 1}, Vec3{0, 0, -5}, 20.0f, 1.0f,
                                           Vec4{}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
    // The spot stands 5 in front of the box centre and looks along +z, straight at it and well
    // within its range of 20. Turning it round changes nothing but the cone test, so the zero that
    // follows comes from the cone and not from the distance.
    spot->SetAttenuation(0.0f);
    EXPECT_GT(RenShader::AccumulateExtraLights(&box, {spot.get()}).x, 0.0f);
    spot->SetDirection({0, 0, -1});  // looking away
    EXPECT_EQ(RenShader::AccumulateExtraLights(&box, {spot.get()}).x, 0.0f);
    // No instance means no box to measure against, and the answer is a zero sum even with a light
    // in the list.
    EXPECT_EQ(RenShader::AccumulateExtraLights(nullptr, {spot.get()}).x, 0.0f);
}

// The classes answer differently when their programs cannot be loaded: the anisotropic one hands
// out a fixed-function substitute, bump-specular and overlay return null, and the two-texture
// blend returns itself. Code that calls CheckPrograms must therefore draw with the shader it gets
// back and allow for null.
TEST_F(PerLightShadersTest, MissingProgramsDropOrSubstitute) {
    TempFolder empty;
    // The empty root has to be in place before the shaders are made, since the first shader of a
    // class builds its programs. It is declared after the folder, so it is destroyed before the
    // folder is.
    DataRootGuard root(empty.Path());
    RenShaderBumpAnisotropic anisotropic(TextureHandle(), TextureHandle(), TextureHandle(), RenMaterialColours(),
                                         InternedName("Silk"), false, 5);
    RenShader* substitute = anisotropic.CheckPrograms();
    ASSERT_NE(substitute, nullptr);
    EXPECT_NE(substitute, &anisotropic);
    EXPECT_EQ(substitute->GetName().GetText(), "Silk_FixedFunction");
    EXPECT_EQ(substitute->GetTypeName().GetText(), "FixedFunction");
    EXPECT_EQ(anisotropic.CheckPrograms(), substitute);  // made once, kept with the shader
    RenShaderBumpSpecular bump;
    RenShaderOverlay overlay;
    RenShaderBumpTexBlend2 blend;
    EXPECT_EQ(bump.CheckPrograms(), nullptr);
    EXPECT_EQ(overlay.CheckPrograms(), nullptr);
    EXPECT_EQ(blend.CheckPrograms(), &blend);
}

// The shader stays alive through the reset because the set lives as long as its class has a
// shader. The device programs are given up for the reset and must exist again after the restore,
// without a new shader being made.
TEST_F(PerLightShadersTest, ProgramsBuildAgainAfterADeviceReset) {
    RenShaderBumpSpecular shader;
    ASSERT_EQ(shader.CheckPrograms(), &shader);
    ASSERT_TRUE(RenderDevice::Instance().ReleaseForReset());
    ASSERT_TRUE(RenderDevice::Instance().RestoreAfterReset());
    EXPECT_NE(RenShaderBumpSpecular::GetPrograms().Pixel(RenShaderBumpSpecular::kDirectionalPixel)->GetProgram(),
              nullptr);
    EXPECT_EQ(shader.CheckPrograms(), &shader);
}

// The scroll moves by velocity times the time since the last update, and whole turns are dropped
// with the sign kept: 0.5 x 3 = 1.5 becomes 0.5, and -1.5 becomes -0.5.
TEST_F(PerLightShadersTest, OverlayScrollsWrapsAndFreezesForScreenshots) {
    RenShaderOverlay overlay(TextureHandle(), TextureHandle(), RenMaterialColours(), InternedName("Moss"), false, 5);
    struct Case {
        const char* what;
        float velocity;
        double seconds;
        bool screenshot;
        float start, expected;
    };
    const Case cases[] = {
        {"0.5 per second", 0.5f, 1.0, false, 0.0f, 0.5f},
        {"above 1 keeps the fraction", 0.5f, 3.0, false, 0.0f, 0.5f},
        {"negative stays in (-1, 0]", -0.5f, 3.0, false, 0.0f, -0.5f},
        {"frozen by a screenshot", 0.5f, 1.0, true, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        overlay.scroll[0] = c.start;
        overlay.velocityU = c.velocity;
        // Brings lastTime up to the current time before the clock moves, so the next update sees
        // exactly the case's seconds.
        overlay.UpdateScroll();
        ShaderCommon::SetHighResolutionScreenshot(c.screenshot);
        g_Now += c.seconds;
        EXPECT_NEAR(overlay.UpdateScroll()[0], c.expected, 1e-5f) << c.what;
        // During a screenshot the scroll stands still but lastTime goes on. If it stopped too, the
        // first update afterwards would add the whole pause at once and the texture would jump.
        EXPECT_EQ(overlay.lastTime, g_Now) << c.what << ": the time base moves on";
        ShaderCommon::SetHighResolutionScreenshot(false);
    }
}

// In mode 0 the overlay has no direct term to send, so it uploads c0 alone; in mode 2 it uploads
// c0 and c1 in one call.
TEST_F(PerLightShadersTest, OverlayUploadsOneRegisterInModeZeroAndPassesTheDepthBiasBits) {
    RenShaderOverlay overlay(TextureHandle(), TextureHandle(), RenMaterialColours(), InternedName("Moss"), false, 5);
    overlay.depthBias = -2;
    overlay.vertexAlpha = true;
    auto sun = MakeLight(RenLight::kDirectional);
    CurrentLight = sun.get();
    overlay.Begin();
    LightPassTerms = 0;
    // Begin has already run, so the log from here on holds what BindMaterial writes by itself.
    system->Log().Clear();
    overlay.BindMaterial();
    EXPECT_EQ(system->Log().Only({"SetPixelShaderConstantF"}), (std::vector<std::string>{"SetPixelShaderConstantF 0 1"}));
    EXPECT_VEC4(PixelRegister(0), 0.25f, 0.25f, 0.25f, 0.0f);
    // The bias is an integer whose bits are passed on unchanged: -2 arrives as 0xFFFFFFFE, not as
    // the bit pattern of the float -2.0.
    EXPECT_EQ(RenderState(gfx::kRsDepthBias), 0xFFFFFFFEu);
    LightPassTerms = 2;
    system->Log().Clear();
    overlay.BindMaterial();
    EXPECT_EQ(system->Log().Only({"SetPixelShaderConstantF"}), (std::vector<std::string>{"SetPixelShaderConstantF 0 2"}));
    overlay.End();
    EXPECT_EQ(RenderState(gfx::kRsDepthBias), 0u);
}

// With normalOnFirstOnly set, the blend-normal program is used where the light is directional and
// the mode is 1 or 2. Ambient, averaged and point light draws keep their usual programs, and the
// pre-lit pass has a blend-normal program of its own.
TEST_F(PerLightShadersTest, TwoTextureBlendUsesBlendNormalForDirectionalModesOneAndTwo) {
    RenShaderBumpTexBlend2 blend;
    blend.normalOnFirstOnly = true;
    const ShaderProgramSet& programs = RenShaderBumpTexBlend2::GetPrograms();
    using T = RenShaderBumpTexBlend2::Program;
    auto sun = MakeLight(RenLight::kDirectional);
    auto point = MakeLight(RenLight::kPoint);
    struct Case {
        const char* what;
        RenLight* light;
        int32_t mode;
        int32_t pass;
        RenPixelShader* pixel;
    };
    const Case cases[] = {
        {"mode 0 keeps ambient", sun.get(), 0, 5, programs.Pixel(T::kAmbientPixelX2)},
        {"mode 1", sun.get(), 1, 5, programs.Pixel(T::kBlendNormalPixelX2)},
        {"mode 2", sun.get(), 2, 5, programs.Pixel(T::kBlendNormalPixelX2)},
        {"mode 2, pre-lit", sun.get(), 2, 4, programs.Pixel(T::kPreLitBlendNormalPixelX2)},
        {"mode 3 keeps averaged", sun.get(), 3, 5, programs.Pixel(T::kAveragedPixel)},
        {"point", point.get(), 2, 5, programs.Pixel(T::kPointPixelX2)},
    };
    for (const Case& c : cases) {
        CurrentLight = c.light;
        LightPassTerms = c.mode;
        CurrentPassId = c.pass;
        blend.Begin();
        blend.BindMaterial();
        EXPECT_EQ(RenPixelShader::Current(), c.pixel) << c.what;
    }
    // The flag also reaches the pixel program, as 1 or 0 in c5.w. BindMaterial alone updates it,
    // so changing the flag needs no new Begin.
    EXPECT_VEC4(PixelRegister(5), 0, 0, 0, 1);
    blend.normalOnFirstOnly = false;
    blend.BindMaterial();
    EXPECT_VEC4(PixelRegister(5), 0, 0, 0, 0);
    EXPECT_EQ(blend.GetTypeName().GetText(), "TexBlend");
}

// The expected bytes are built by hand, so they pin the order and width of the fields and not just
// that Write and Read agree with each other. A changed order would make records already stored
// unreadable.
TEST(PerLightRecords, RoundTripByteForByte) {
    RenMaterialColours colours;
    colours.diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    colours.power = 12.0f;
    {
        RenShaderBumpAnisotropic shader(TextureHandle(), TextureHandle(), TextureHandle(), colours,
                                        InternedName("Silk"), true, 5);
        shader.diffuse.SetName("SILK.DDS");
        // One value out of line among equal ones shows a mix-up of the slots: the record must hold
        // 1, 1, 3, 1.
        shader.uvScale[2] = 3.0f;
        shader.alphaTested = shader.ignoreMipmaps = true;
        Bytes expected;
        AddString(expected, "BumpAnisotropic_Blended");
        AddString(expected, "Silk");
        AddU32(expected, 5);
        AddString(expected, "SILK.DDS");
        AddString(expected, "");
        AddString(expected, "");
        AddColours(expected, colours);
        for (float f : {1.0f, 1.0f, 3.0f, 1.0f}) AddFloat(expected, f);
        expected.insert(expected.end(), {1, 1, 0, 1, 0});
        FileWriter writer;
        shader.Write(writer);
        EXPECT_EQ(writer.GetBytes(), expected);
        RenShaderBumpAnisotropic read;
        FileReader reader = FileReader::FromBytes(expected);
        ASSERT_TRUE(read.Read(reader));
        // Reading must use up the record exactly; a leftover byte would shift whatever is read
        // after it.
        EXPECT_TRUE(reader.AtEnd());
        FileWriter again;
        // Writing the shader that was read gives the same bytes again, which shows that Read
        // stored the fields and did not merely skip them.
        read.Write(again);
        EXPECT_EQ(again.GetBytes(), expected);
        EXPECT_EQ(read.GetProgramVariant(), 0u);  // blended: never a variant
    }
    {
        RenShaderBumpTexBlend2 shader(TextureHandle(), TextureHandle(), TextureHandle(), colours,
                                      InternedName("Path"), 5);
        shader.second.SetName("GRAVEL.DDS");
        // The fourth scale is the one the per-instance block leaves alone, but the record must
        // still carry it.
        shader.textureScale[3] = 7.0f;
        shader.normalOnFirstOnly = true;
        Bytes expected;
        AddString(expected, "TexBlend");
        AddString(expected, "Path");
        AddU32(expected, 5);
        AddString(expected, "");
        AddString(expected, "GRAVEL.DDS");
        AddString(expected, "");
        AddColours(expected, colours);
        for (float f : {1.0f, 1.0f, 1.0f, 7.0f}) AddFloat(expected, f);
        expected.insert(expected.end(), {1, 0});
        FileWriter writer;
        shader.Write(writer);
        EXPECT_EQ(writer.GetBytes(), expected);
        RenShaderBumpTexBlend2 read;
        FileReader reader = FileReader::FromBytes(expected);
        ASSERT_TRUE(read.Read(reader));
        FileWriter again;
        read.Write(again);
        EXPECT_EQ(again.GetBytes(), expected);
    }
    {
        RenShaderOverlay shader(TextureHandle(), TextureHandle(), colours, InternedName("Moss"), false, 5);
        shader.uvOffset[1] = 0.5f;
        shader.velocityU = 0.25f;
        shader.depthBias = -3;
        shader.vertexAlpha = true;
        Bytes expected;
        AddString(expected, "Overlay");
        AddString(expected, "Moss");
        AddU32(expected, 5);
        AddColours(expected, colours);
        expected.insert(expected.end(), {0, 1, 1});  // no shadows, blended, tested
        AddU32(expected, 5);
        AddU32(expected, 6);
        AddString(expected, "");
        AddString(expected, "");
        // Four floats at 1 come first, then the four offsets with 0.5 in the second, then the
        // velocities starting with velocityU.
        for (float f : {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.25f, 0.0f}) AddFloat(expected, f);
        // The depth bias -3 is stored as its two's complement bits, 0xFFFFFFFD.
        AddU32(expected, 0xFFFFFFFDu);
        expected.insert(expected.end(), {0, 1});
        FileWriter writer;
        shader.Write(writer);
        EXPECT_EQ(writer.GetBytes(), expected);
        // A record that says otherwise still reads as blended and tested without shadows.
        Bytes opaque = expected;
        // The flags follow "Overlay" with its zero (8 bytes), "Moss" with its zero (5), one number
        // (4) and the colours (68), so they start at byte 85.
        const size_t flags = 8 + 5 + 4 + 68;
        // All three flags are turned round while the length stays the same. Read must step over
        // these bytes and keep the overlay's own values, and writing again must restore them.
        opaque[flags] = 1;
        opaque[flags + 1] = opaque[flags + 2] = 0;
        RenShaderOverlay read;
        FileReader reader = FileReader::FromBytes(opaque);
        ASSERT_TRUE(read.Read(reader));
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_TRUE(read.GetMaterial().alphaBlended);
        EXPECT_TRUE(read.GetMaterial().alphaTested);
        EXPECT_FALSE(read.GetMaterial().generateShadows);
        FileWriter again;
        read.Write(again);
        EXPECT_EQ(again.GetBytes(), expected);
        // The record's second offset is 0.5, so a Read that started the scroll from the offsets
        // would show it here.
        EXPECT_EQ(read.scroll[1], 0.0f);  // reading does not move the scroll
    }
}

// Covers what the blocks share: Swap applied twice restores the shader, SetResource takes a shader
// of the block's own class and refuses another, and a block attached to an instance is found there
// by its current shader.
TEST(PerLightParams, SwapsRetargetAndLeaveWithTheirShader) {
    RenShaderBumpSpecular bump;
    RenShaderBumpSpecular other;
    RenShaderOverlay overlay;
    RenShaderParamsBumpSpec block(&bump);
    block.Capture();
    block.diffuse = {0.5f, 0, 0, 1};
    block.uvOffset[2] = 0.75f;
    block.Swap();
    EXPECT_EQ(bump.GetMaterial().diffuse.x, 0.5f);
    EXPECT_EQ(bump.uvOffset[2], 0.75f);
    block.Swap();
    EXPECT_EQ(bump.GetMaterial().diffuse.x, 1.0f);
    EXPECT_EQ(block.uvOffset[2], 0.75f);
    EXPECT_TRUE(block.SetResource(&bump));
    EXPECT_FALSE(block.SetResource(&overlay));
    // The refused overlay must leave the block bound to the shader it had.
    EXPECT_EQ(block.GetShader(), &bump);

    RenModelInstance instance;
    block.AttachTo(&instance);
    ASSERT_TRUE(block.SetResource(&other));
    EXPECT_EQ(instance.FindShaderParams(&bump), nullptr);
    EXPECT_EQ(instance.FindShaderParams(&other), &block);

    // The fourth texture scale stays the shader's.
    RenShaderBumpTexBlend2 blend;
    RenShaderParamsTexBlend2 blendBlock(&blend);
    // All the block's scales are set to 2 so that a swap reaching too far would show in the
    // shader's fourth scale, which must still be 1.
    for (float& f : blendBlock.textureScale) f = 2.0f;
    blendBlock.Swap();
    EXPECT_EQ(blend.textureScale[2], 2.0f);
    EXPECT_EQ(blend.textureScale[3], 1.0f);

    // An unlit swap that brings both velocities to a stand resets the scroll.
    RenShaderUnlit unlit("", RenMaterialColours(), InternedName("Sign"), false);
    unlit.SetTextureVelocity(0.5f, 0.0f);
    unlit.m_ScrollU = 0.5f;
    RenShaderParamsUnlit unlitBlock(&unlit);
    // The small speed counts as standing still, so the swap must reset the scroll just as
    // SetTextureVelocity does. Writing the velocity straight into the shader would leave the
    // texture stuck at 0.5.
    unlitBlock.velocityU = 0.000001f;
    unlitBlock.Swap();
    EXPECT_EQ(unlit.m_ScrollU, 0.0f);
    unlitBlock.Swap();
    EXPECT_EQ(unlit.GetVelocityU(), 0.5f);

    // A dying shader takes its blocks out of every instance's map.
    RenModelInstance second;
    // The shader is made with new so that it can die before both the block and the instance, the
    // order in which a stale map entry would be left behind.
    auto* silk = new RenShaderBumpAnisotropic();
    auto kept = std::make_unique<RenShaderParamsAnisotropic>(silk);
    kept->AttachTo(&second);
    EXPECT_EQ(second.FindShaderParams(silk), kept.get());
    // Kept as the key for the lookup after the delete; the shader behind it is gone by then.
    RenShader* address = silk;
    delete silk;
    EXPECT_EQ(second.FindShaderParams(address), nullptr);
    // The block outlives its shader and must forget it, so that a later Swap finds nothing to
    // exchange with instead of writing into freed memory.
    EXPECT_EQ(kept->GetShader(), nullptr);
    EXPECT_EQ(kept->GetTypedShader(), nullptr);
    kept->Swap();  // nothing to swap with
}

}  // namespace
