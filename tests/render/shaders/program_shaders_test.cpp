// The program shaders on the recording device, with the installation's program files: what each
// class loads into which register, their texture clocks, their records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/RandomR250.h"
#include "platform/math/Math.h"
#include "render/device/RenderRandom.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/View.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderTexBlend3.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/RenShaderUnlit.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"

namespace {

// The time in seconds that the shaders see through ProgramNow. It moves only when a test changes
// it, so scroll and pulse results are exact.
double g_ProgramNow = 0.0;
double ProgramNow() { return g_ProgramNow; }

class ProgramShadersTest : public DeviceFixture {
protected:
    // The device is started before anything else here. The test clock is installed before a test
    // makes its shaders, and the fixture's camera is made current so that binding has one to work
    // with.
    void SetUp() override {
        DeviceFixture::SetUp();
        Start();
        ReleaseRenderGlobals();
        ShaderCommon::SetTestClock(&ProgramNow);
        g_ProgramNow = 0.0;
        camera.MakeCurrent();
    }
    // Undoes the global state while the device is still there. CurrentLight is a plain pointer to
    // a light owned by the test body, which is gone by now, and the atmosphere is destroyed
    // because a test changes its viewing distance.
    void TearDown() override {
        RenShader::EndCurrent();
        ShaderCommon::SetTestClock(nullptr);
        ShaderCommon::SetHighResolutionScreenshot(false);
        CurrentLight = nullptr;
        RenAtmosphere::DestroyInstance();
        DeviceFixture::TearDown();
    }
    // Reads the register back from the recording device, so the checks see what reached the device
    // and not what the shader believes it set.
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
    static std::vector<uint8_t> Bytes(Serializable& s) {
        FileWriter writer;
        s.Write(writer);
        return writer.GetBytes();
    }

    // As a member it is built before SetUp runs and lasts until after TearDown, so the program
    // files are found for the whole life of the test.
    DataRootGuard m_Root{ENGINE_SOURCE_DIR "/data"};
    RenCamera camera;
};

// The value is copied once, so a register is read a single time for its four comparisons. The
// do/while makes the macro one statement, and #actual names the failing expression in the message.
#define EXPECT_VEC4(actual, ex, ey, ez, ew)        \
    do {                                           \
        const Vec4 v_ = (actual);                  \
        EXPECT_NEAR(v_.x, (ex), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.y, (ey), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.z, (ez), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.w, (ew), 1e-5f) << #actual; \
    } while (0)

TEST_F(ProgramShadersTest, GlowScrollsWrapsAndStandsStill) {
    RenShaderGlow glow("", InternedName("Lamp"), false);
    ASSERT_EQ(glow.CheckPrograms(), &glow);
    struct Case {
        const char* what;
        float u, v;
        double seconds;
        float offsetU;
    };
    // The offset keeps the sign of the velocity: 0.5 * 3 = 1.5 wraps to 0.5, while -0.75 * 2 =
    // -1.5 wraps to -0.5.
    const Case cases[] = {
        {"0.5 for 3 s wraps to 0.5", 0.5f, 0.0f, 3.0, 0.5f},
        {"-0.25 for 1 s stays in (-1, 0]", -0.25f, 0.0f, 1.0, -0.25f},
        {"-0.75 for 2 s", -0.75f, 0.0f, 2.0, -0.5f},
        {"not finite counts as 0", std::nanf(""), 0.0f, 2.0, 0.0f},
    };
    for (const Case& c : cases) {
        glow.SetTextureVelocity(0.0f, 0.0f);  // still, the offsets back to 0
        // This bind uses up the time that has passed so far. The clock runs on from case to case,
        // so without it the next bind would scroll by more than this case's seconds.
        glow.BindMaterial();
        glow.SetTextureVelocity(c.u, c.v);
        g_ProgramNow += c.seconds;
        glow.BindMaterial();
        EXPECT_NEAR(glow.m_ScrollU, c.offsetU, 1e-5f) << c.what;
        EXPECT_VEC4(VertexRegister(9), 1.0f, 1.0f, glow.m_ScrollU, 0.0f);
    }
    // 0.00005 keeps the offsets but does not move them; below 0.00001 on both resets them.
    glow.m_ScrollU = 0.25f;
    glow.SetTextureVelocity(0.00005f, 0.0f);
    g_ProgramNow += 5.0;
    glow.BindMaterial();
    // Compared exactly, since 5 s at 0.00005 would have moved the offset by 0.00025.
    EXPECT_EQ(glow.m_ScrollU, 0.25f);
    // The reset happens in the setter itself, and no bind is needed before the offset reads 0.
    glow.SetTextureVelocity(0.000001f, 0.0f);
    EXPECT_EQ(glow.m_ScrollU, 0.0f);
    // A high-resolution screenshot freezes the offsets, not the clock.
    glow.SetTextureVelocity(0.5f, 0.0f);
    ShaderCommon::SetHighResolutionScreenshot(true);
    g_ProgramNow += 1.0;
    // The frozen bind still takes up its second. Otherwise the next bind would scroll by 2 * 0.5 =
    // 1, which wraps to 0, and not by 0.5.
    glow.BindMaterial();
    EXPECT_EQ(glow.m_ScrollU, 0.0f);
    ShaderCommon::SetHighResolutionScreenshot(false);
    g_ProgramNow += 1.0;
    glow.BindMaterial();
    EXPECT_NEAR(glow.m_ScrollU, 0.5f, 1e-5f);  // one second, not two
    glow.m_EmissiveFactor = 0.5f;
    glow.m_GlowFactor = 0.25f;
    glow.BindMaterial();
    // The emissive factor fills the three colour components and the glow factor goes into w.
    EXPECT_VEC4(PixelRegister(0), 0.5f, 0.5f, 0.5f, 0.25f);
}

// An unlit shader's pulse phase is a cosmetic draw: making unlit shaders (a level's signs, a
// script's resources) must leave the game's generator where it was, or the fight that follows
// is not the recorded one.
TEST_F(ProgramShadersTest, UnlitPhaseDrawsFromTheRenderersGeneratorNotTheGames) {
    // A copy of the whole generator, so that both its table and its index can be compared after
    // the shaders are made.
    const RandomR250Generator gameBefore = GlobalRandomR250();
    ReseedRenderRandom();
    RenMaterialColours colours;
    // The second shader is made with no arguments, which shows that the default constructor draws
    // a phase too. Two shaders leave the renderer's index at 2.
    RenShaderUnlit first("", colours, InternedName("Lamp"), false), second;
    EXPECT_EQ(GlobalRandomR250().GetTable(), gameBefore.GetTable());
    EXPECT_EQ(GlobalRandomR250().GetIndex(), gameBefore.GetIndex());
    EXPECT_EQ(RenderRandomGenerator().GetIndex(), 2);
    EXPECT_NE(first.m_PulsePhase, second.m_PulsePhase);
    // The renderer's sequence is its own and the same in every run.
    ReseedRenderRandom();
    // The first draw after a reseed gives the first phase again, although the last constructor
    // argument differs this time.
    RenShaderUnlit again("", colours, InternedName("Lamp"), true);
    EXPECT_EQ(again.m_PulsePhase, first.m_PulsePhase);
    EXPECT_GE(first.m_PulsePhase, 0.0f);
    EXPECT_LT(first.m_PulsePhase, 1.5708f);  // a draw over 2^32 scaled to a quarter turn
}

// The sine's range of -1 to 1 is mapped onto m_PulseMinimum to 1, and the result scales the
// ambient colour with its alpha. At the bottom that is 0.5 * 0.1 = 0.05 for colour and 1 * 0.1 =
// 0.1 for alpha.
TEST_F(ProgramShadersTest, UnlitPulsesAndChoosesItsAlphaByFlags) {
    RenMaterialColours colours;
    colours.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    RenShaderUnlit unlit("", colours, InternedName("Sign"), false);
    ASSERT_EQ(unlit.CheckPrograms(), &unlit);
    unlit.SetPulseFrequency(1.0f);
    unlit.m_PulseMinimum = 0.1f;
    // sin(2 pi t): t = 0.25 the top (1), t = 0.75 the bottom (0.1).
    g_ProgramNow = 0.25;
    unlit.BindMaterial();
    EXPECT_VEC4(PixelRegister(0), 0.5f, 0.5f, 0.5f, 1.0f);
    g_ProgramNow = 0.75;
    unlit.BindMaterial();
    EXPECT_VEC4(PixelRegister(0), 0.05f, 0.05f, 0.05f, 0.1f);
    // The clock still stands at 0.75, where the pulse was at its lowest, so the full ambient
    // colour shows that a frequency that is not finite switches pulsing off.
    unlit.SetPulseFrequency(std::numeric_limits<float>::infinity());  // no pulse
    unlit.BindMaterial();
    EXPECT_VEC4(PixelRegister(0), 0.5f, 0.5f, 0.5f, 1.0f);
    struct Case {
        bool blended, tested, vertexAlpha;
        float c1, c2;
    };
    // In these cases c1 is 1 when the material is blended or tested, and c2 is 1 when the vertex
    // alpha is not used.
    for (const Case& c : {Case{false, false, false, 0, 1}, Case{true, false, false, 1, 1},
                          Case{false, true, true, 1, 0}, Case{false, false, true, 0, 0}}) {
        // The flags change on a shader that has already been bound, so BindMaterial has to look at
        // them each time and cannot keep a choice made earlier.
        unlit.GetMaterial().alphaBlended = c.blended;
        unlit.GetMaterial().alphaTested = c.tested;
        unlit.m_VertexAlpha = c.vertexAlpha;
        unlit.BindMaterial();
        EXPECT_VEC4(PixelRegister(1), c.c1, c.c1, c.c1, c.c1);
        EXPECT_VEC4(PixelRegister(2), c.c2, c.c2, c.c2, c.c2);
    }
    // Begin writes colour without alpha, End every channel again.
    system->Log().Clear();
    unlit.Begin();
    unlit.End();
    std::vector<std::string> writes;
    for (const std::string& e : system->Log().Only({"SetRenderState"}))
        if (e.find("SetRenderState 168 ") == 0) writes.push_back(e);
    EXPECT_EQ(writes, (std::vector<std::string>{"SetRenderState 168 7", "SetRenderState 168 15"}));
}

TEST_F(ProgramShadersTest, RawGeometryMakesNineProgramsAndScalesTheDepthView) {
    // The lists hold the programs alive at the moment, so the test counts differences from here
    // and does not depend on what else is loaded.
    const size_t pixels = RenPixelShader::All().size(), vertices = RenVertexShader::All().size();
    {
        // The shaders live in an inner block so that both are destroyed before the final count,
        // which must be back where it started.
        RenShaderRawGeometry raw(false);
        EXPECT_EQ(RenPixelShader::All().size() - pixels, 3u);
        EXPECT_EQ(RenVertexShader::All().size() - vertices, 6u);
        ASSERT_EQ(raw.CheckPrograms(), &raw);
        RenShaderRawGeometry second(true);  // shares them
        EXPECT_EQ(RenVertexShader::All().size() - vertices, 6u);

        // The empty UpdateCamera leaves the camera alone, so the projections set by hand below are
        // the ones the shader sees.
        struct TestView final : View {
            void UpdateCamera() override {}
        };
        TestView view;
        view.MakeCurrent();
        view.SetDebugViewMode(View::kDepth);
        RenAtmosphere::Instance().m_ViewingDistance = 200.0f;
        RenCamera& viewCamera = view.GetRenCamera();
        viewCamera.MakeCurrent();
        // With an orthographic projection the depth scale in z stays 1. With a perspective one it
        // is 1 over the viewing distance, here 1/200 = 0.005.
        viewCamera.SetProjection(MatrixOrthoLH(10.0f, 10.0f, 1.0f, 100.0f));
        raw.BindMaterial();
        EXPECT_VEC4(VertexRegister(9), 0.0f, 0.0f, 1.0f, 0.0f);
        viewCamera.SetProjection(MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f));
        raw.BindMaterial();
        EXPECT_VEC4(VertexRegister(9), 0.0f, 0.0f, 1.0f / 200.0f, 0.0f);
        RenAtmosphere::Instance().m_ViewingDistance = 0.0f;  // no far distance: k stays 1
        raw.BindMaterial();
        EXPECT_VEC4(VertexRegister(9), 0.0f, 0.0f, 1.0f, 0.0f);
        // A static call that writes pixel register 0 at once, with no bind after it.
        RenShaderRawGeometry::SetColour(0.25f, 0.5f, 0.75f, 1.0f);
        EXPECT_VEC4(PixelRegister(0), 0.25f, 0.5f, 0.75f, 1.0f);
        // The view and its camera end with this block, so the fixture's camera is made current
        // first and no pointer to a dead one is left.
        camera.MakeCurrent();
    }
    EXPECT_EQ(RenPixelShader::All().size(), pixels);  // the last one took them down
}

TEST_F(ProgramShadersTest, FixedFunctionSwitchesItsLightOnAndForgetsThePrograms) {
    // A pixel program is set first so that there is a current one for the fixed-function shader to
    // drop.
    RenPixelShader pixel("Programs\\Glow.psh");
    pixel.Set();
    gfx::Material material;
    material.diffuse = {1, 0, 0, 1};
    RenShaderFixedFunction fixed(TextureHandle(), material, InternedName("Fallback"));
    EXPECT_EQ(fixed.CheckPrograms(), &fixed);
    auto light = std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, 0, 1}, Vec3{1, 2, 3}, 50.0f, 0.0f,
                                            Vec4{0, 0, 0, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
    // CurrentLight does not own the light. The unique_ptr does, and the pointer is cleared at the
    // end of the test before the light is freed.
    CurrentLight = light.get();
    system->Log().Clear();
    fixed.Begin();
    fixed.BindMaterial();
    // Begin and BindMaterial together switch the light on with a single call.
    EXPECT_EQ(system->Log().Only({"LightEnable"}).size(), 1u);
    EXPECT_EQ(system->Log().Only({"SetFVF"}), (std::vector<std::string>{"SetFVF 0x00040252"}));
    bool on = false;
    Rec().GetLightEnable(0, on);
    EXPECT_TRUE(on);
    gfx::Light set;
    Rec().GetLight(0, set);
    EXPECT_EQ(set.type, gfx::kLightPoint);
    EXPECT_EQ(set.range, 50.0f);
    // The remembered program must be cleared along with the device's. If it were still held as
    // current, setting the same program again could be skipped as redundant and drawing would go
    // on without it.
    EXPECT_EQ(RenPixelShader::Current(), nullptr);
    system->Log().Clear();
    pixel.Set();  // reaches the device again
    EXPECT_EQ(system->Log().Only({"SetPixelShader"}).size(), 1u);
    CurrentLight = nullptr;
}

TEST_F(ProgramShadersTest, ShadowConstantsFollowTheLight) {
    RenShaderShadow shadow(false);
    ASSERT_EQ(shadow.CheckPrograms(), &shadow);
    EXPECT_EQ(shadow.GetTypeName().GetText(), "Shadow");
    // Narrow cones are held at a tangent of 0.05: tan(0.01) is about 0.01 and is raised, while
    // tan(0.5), about 0.55, passes unchanged.
    EXPECT_EQ(RenShaderShadow::SpotConeTangent(0.01f), 0.05f);
    EXPECT_EQ(RenShaderShadow::SpotConeTangent(0.5f), std::tan(0.5f));
    auto light = std::make_unique<RenLight>(RenLight::kSpot, Vec3{0, 0, 1}, Vec3{1, 2, 3}, 10.0f, 0.5f,
                                            Vec4{0, 0, 0, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
    // With the offset equal to the range of 10, range minus offset is 0. The shader must then load
    // 100000 where the reciprocal would go.
    light->SetSpotOffset(10.0f);  // the range: no division by 0
    CurrentLight = light.get();
    shadow.Begin();
    // The light's position, with 1 / range = 1/10 in w.
    EXPECT_VEC4(VertexRegister(7), 1, 2, 3, 0.1f);
    // The position moved along the light's direction by the offset: z is 3 + 10 * 1 = 13.
    EXPECT_VEC4(VertexRegister(6), 1, 2, 13, 100000.0f);
    // The direction is negated, so it points back towards the light, and w holds the tangent of
    // the cone angle.
    EXPECT_VEC4(VertexRegister(5), 0, 0, -1, std::tan(0.5f));
    EXPECT_VEC4(VertexRegister(0), 0, 0.5f, -0.00001f, 500.0f);
    auto sun = std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, -1, 0}, Vec3{}, 0.0f, 0.0f,
                                          Vec4{0, 0, 0, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
    CurrentLight = sun.get();
    shadow.Begin();
    // A directional light has no cone, so w is 0. The direction is negated as for the spot, from
    // (0, -1, 0) to (0, 1, 0).
    EXPECT_VEC4(VertexRegister(5), 0, 1, 0, 0);
    CurrentLight = nullptr;
}

TEST_F(ProgramShadersTest, TheAtlasShaderWritesItsTextureRelativeToTheDataRoot) {
    RenShaderShadowAtlas atlas;
    ASSERT_EQ(atlas.CheckPrograms(), &atlas);
    // The name goes in as a full path under the data root. After the round trip only the part
    // below the root is left, in upper case, so a record does not depend on where the data lies.
    atlas.GetTexture().SetName(DataRootNode().GetFullPath() + "Textures/Rock.dds");
    atlas.colour = {0.5f, 0.5f, 0.5f, 1.0f};
    const std::vector<uint8_t> bytes = Bytes(atlas);
    FileReader reader = FileReader::FromBytes(bytes);
    RenShaderShadowAtlas back;
    ASSERT_TRUE(back.Read(reader));
    EXPECT_EQ(back.GetTexture().GetName(), "TEXTURES/ROCK.DDS");
    EXPECT_VEC4(back.colour, 0.5f, 0.5f, 0.5f, 1.0f);
    // Cleared after the read, so the empty log below speaks for SetObject alone: a null object
    // must cause no device call.
    system->Log().Clear();
    back.SetObject(nullptr);
    EXPECT_TRUE(system->Log().Entries().empty());
}

TEST_F(ProgramShadersTest, RecordsKeepTheirBytes) {
    // A default material: sixteen floats 1, 32, the flags 01 00 00, the blend factors 5 and 6.
    RenMaterial material;
    FileWriter writer;
    material.Write(writer);
    const std::vector<uint8_t> bytes = writer.GetBytes();
    ASSERT_EQ(bytes.size(), RenMaterial::kRecordSize);
    // Index i * 4 + 3 is the highest byte of each little-endian float.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i * 4 + 3], 0x3F) << i;  // 1.0f = 00 00 80 3F
    // From byte 64 on: 32.0f as 00 00 00 42, three flag bytes, then two 32-bit blend factors. That
    // is 4 + 3 + 8 = 15 bytes, 79 in all.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 64, bytes.end()),
              (std::vector<uint8_t>{0, 0, 0, 0x42, 1, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}));
    // A record cut after the colours leaves the rest as it was.
    RenMaterial cut;
    // Values other than the defaults, so a read that reset these fields would not pass for one
    // that left them alone.
    cut.power = 7.0f;
    cut.alphaBlended = true;
    FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 64));
    cut.Read(reader);
    EXPECT_EQ(cut.power, 7.0f);
    EXPECT_TRUE(cut.alphaBlended);
    EXPECT_EQ(cut.destBlend, 6u);

    // The shader part of a glow record.
    RenShaderGlow glow("Glow/Lamp.dds", InternedName("Lamp"), false);
    const std::vector<uint8_t> record = Bytes(glow);
    const std::vector<uint8_t> head{'G', 'l', 'o', 'w', 0, 'L', 'a', 'm', 'p', 0, 0x0A, 0, 0, 0};
    // Checked with ASSERT because the next line steps head.size() bytes into the record, which
    // must not be shorter than that.
    ASSERT_GE(record.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + head.size()), head);
    // Each class's record reads back into the same bytes; a cut pass id stays 5.
    auto roundTrip = [&](RenShader& made, RenShader& read) {
        const std::vector<uint8_t> b = Bytes(made);
        FileReader r = FileReader::FromBytes(b);
        EXPECT_TRUE(read.Read(r)) << made.GetTypeName().GetText();
        EXPECT_EQ(r.Tell(), b.size());
        EXPECT_EQ(Bytes(read), b) << made.GetTypeName().GetText();
    };
    RenShaderGlow glowBack;
    // Settings are moved off their defaults before the round trip, so a field the reader skips
    // would change the second record.
    glow.SetTextureVelocity(0.5f, -0.25f);
    glow.m_FogFactor = 0.5f;
    roundTrip(glow, glowBack);
    RenMaterialColours colours;
    RenShaderUnlit unlit("Signs/Neon.dds", colours, InternedName("Neon"), true), unlitBack;
    unlit.SetPulseFrequency(2.0f);
    unlit.m_VertexAlpha = true;
    roundTrip(unlit, unlitBack);
    // Type name "G", name "n", then two of the four bytes of the pass id. The read fails, and the
    // id keeps the value the default constructor gave it.
    FileReader shortReader = FileReader::FromBytes({'G', 0, 'n', 0, 0x0A, 0});
    RenShaderGlow shortGlow;
    EXPECT_FALSE(shortGlow.Read(shortReader));
    EXPECT_EQ(shortGlow.GetPassId(), RenShaderGlow::kGlowPass);
}

TEST_F(ProgramShadersTest, TheThreeTextureBlendScalesBrightLightsAndGuardsTheRange) {
    gfx::Material colours;
    colours.ambient = colours.diffuse = colours.specular = {1, 1, 1, 1};
    RenShaderTexBlend3 blend(TextureHandle(), TextureHandle(), TextureHandle(), colours, InternedName("Ground"));
    auto light = std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, -1, 0}, Vec3{}, 0.0f, 0.0f,
                                            Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
    CurrentLight = light.get();
    struct Case {
        float multiplier;
        int32_t scaleMode;
        float k;
    };
    // A multiplier above 1 does not fit a plain colour, so it is split: 1.5 becomes scale mode 2
    // with colours at 0.75, and 2 * 0.75 gives 1.5 again. A multiplier of 1 needs no scaling.
    for (const Case& c : {Case{1.0f, 1, 1.0f}, Case{1.5f, 2, 0.75f}}) {
        light->SetMultiplier(c.multiplier);
        // Set again on each round, because the previous one ended in mode 1.
        LightPassTerms = 2;
        // Begin is called once for each light setting. The binds after it change only the pass
        // mode and must go on using the same scale.
        blend.Begin();
        blend.BindMaterial();
        EXPECT_EQ(RenShaderTexBlend3::GetLightScaleMode(), c.scaleMode);
        EXPECT_VEC4(PixelRegister(0), c.k, c.k, c.k, c.k);
        // Pass mode 0: ambient only; pass mode 1 with a directional light: direct only.
        LightPassTerms = 0;
        blend.BindMaterial();
        // Only the colour part is zeroed when the direct terms are left out. The alpha still
        // carries k.
        EXPECT_VEC4(PixelRegister(1), 0, 0, 0, c.k);
        EXPECT_VEC4(PixelRegister(2), 0, 0, 0, c.k);
        LightPassTerms = 1;
        blend.BindMaterial();
        EXPECT_VEC4(PixelRegister(0), 0, 0, 0, 1);
        EXPECT_VEC4(PixelRegister(1), c.k, c.k, c.k, c.k);
        // The alpha of register 2 takes the scale twice: for k = 0.75 it is 0.5625.
        EXPECT_VEC4(PixelRegister(2), c.k, c.k, c.k, c.k * c.k);
    }
    // The loop leaves the mode at 1 and TearDown does not touch it, so it is set to 2 here.
    LightPassTerms = 2;
    auto spot = std::make_unique<RenLight>(RenLight::kSpot, Vec3{0, 0, 1}, Vec3{1, 2, 3}, 0.0f, 0.5f,
                                           Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
    spot->SetRange(0.0f);
    CurrentLight = spot.get();
    blend.Begin();
    EXPECT_VEC4(VertexRegister(7), 1, 2, 3, 100000.0f);
    CurrentLight = nullptr;
}

TEST_F(ProgramShadersTest, TintDistortScrollsIntoZeroToOneAndBlendsByPass) {
    RenShaderTintDistort tint(TextureHandle(), TextureHandle(), {1, 1, 1, 1}, InternedName("Haze"), false);
    ASSERT_EQ(tint.CheckPrograms(), &tint);
    // This bind takes up the current time, so the next one scrolls by exactly the one second added
    // below.
    tint.BindMaterial();
    tint.SetTextureVelocity(-0.25f, 0.0f);
    g_ProgramNow += 1.0;
    tint.BindMaterial();
    // -0.25 * 1 s wraps up to 0.75. The glow shader keeps negative offsets negative, but this one
    // stays between 0 and 1.
    EXPECT_NEAR(tint.scrollU, 0.75f, 1e-5f);
    // Keeps only the changes to states 19, 20 and 15, in the order they were made. The comparisons
    // below therefore check the order and also that no extra write to these states occurs.
    auto states = [&] {
        std::vector<std::string> out;
        for (const std::string& e : system->Log().Only({"SetRenderState"}))
            if (e.find("SetRenderState 19 ") == 0 || e.find("SetRenderState 20 ") == 0 ||
                e.find("SetRenderState 15 ") == 0)
                out.push_back(e);
        return out;
    };
    system->Log().Clear();
    RenShaderTintDistort::SetDistortMode(false);
    tint.BindMaterial();
    EXPECT_EQ(states(), (std::vector<std::string>{"SetRenderState 19 1", "SetRenderState 20 3"}));
    system->Log().Clear();
    // The mode is static and shared by all shaders of this class. It changes the blend of the same
    // object at its next bind and adds the write to state 15, which is absent in the normal mode.
    RenShaderTintDistort::SetDistortMode(true);
    tint.BindMaterial();
    EXPECT_EQ(states(), (std::vector<std::string>{"SetRenderState 19 2", "SetRenderState 20 6", "SetRenderState 15 1"}));
    // Switched off again because the static mode would outlive this test.
    RenShaderTintDistort::SetDistortMode(false);
    // Its record reads back whole.
    FileWriter writer;
    tint.Write(writer);
    FileReader reader = FileReader::FromBytes(writer.GetBytes());
    RenShaderTintDistort back;
    ASSERT_TRUE(back.Read(reader));
    // The reader must stop exactly at the end, so no part of the record is left unread.
    EXPECT_EQ(reader.Tell(), writer.GetBytes().size());
}

}  // namespace
