// The GL device's rules beyond single pictures: resets, refused programs, missing driver
// features, draw checks, programs and constants, the vertex stand-in's transforms and lighting,
// and screen text.
#include <cmath>
#include <cstring>

#include "platform/gfx/GfxStates.h"
#include "platform/math/Math.h"
#include "tests/platform/gfx/GlTestSupport.h"

using namespace gltest;

namespace {

// Opaque black. ReadBack returns alpha too and ExpectPicture compares all four channels, so a
// cleared target matches this value only when its alpha is 255.
constexpr uint32_t kBlack = 0xFF000000u;

// The layout of kFvfXyz | kFvfDiffuse: 12 bytes of position and 4 of colour, a stride of 16.
// Unlike TVertex it has no rhw, so its vertices do go through the vertex program or the
// transforms.
struct XyzColour {
    float x, y, z;
    uint32_t colour;
};

}  // namespace

using GlDeviceRulesTest = GlDeviceTest;

// Walks one device through three resets: one held back by live objects, one with only a managed
// texture alive, and one after an injected loss. The same parameters serve throughout, so a
// refusal comes from the device's condition and not from the request.
TEST_F(GlDeviceRulesTest, ResetWaitsForEveryDefaultPoolObjectAndStartsTheSettingsAfresh) {
    Ref<Texture> texture;
    Ref<VertexBuffer> buffer;
    Ref<StateBlock> block;
    Ref<Font> font;
    Ref<Surface> back;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, texture), kOk);
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, kPoolDefault, buffer), kOk);
    ASSERT_EQ(device->CreateStateBlock(kStateBlockAll, block), kOk);
    FontDesc desc;
    desc.height = 12;
    ASSERT_EQ(device->CreateFont(desc, font), kOk);
    device->GetBackBuffer(0, back);
    // The texture, the vertex buffer, the state block, the font and the handle on the back buffer
    // make five. Taking the back buffer is enough for it to count, even though the test did not
    // create it.
    EXPECT_EQ(control->LiveDefaultPoolObjects(), 5);
    // Differs both from the starting value and from the kCullNone that MakeDevice sets, so reading
    // kCullCcw after the reset can only mean that the settings were started afresh.
    device->SetRenderState(kRsCullMode, kCullCw);
    device->EndScene();
    PresentParameters p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 16;
    p.backBufferFormat = kFmtA8R8G8B8;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = kFmtD24S8;
    // Each holds the reset back until it goes.
    for (int left = 5; left > 0; --left) {
        SCOPED_TRACE(left);
        // The checks come before the release, so a pass with left = 3 still has the block, the
        // font and the back buffer alive. A refused reset also leaves the device answering "not
        // reset" until one succeeds.
        EXPECT_EQ(device->Reset(p), kErrInvalidCall);
        EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceNotReset);
        if (left == 5) texture = nullptr;
        if (left == 4) buffer = nullptr;
        if (left == 3) block = nullptr;
        if (left == 2) font = nullptr;
        if (left == 1) back = nullptr;
    }
    ASSERT_EQ(device->Reset(p), kOk);
    EXPECT_EQ(device->TestCooperativeLevel(), kOk);
    uint32_t cull = 0;
    device->GetRenderState(kRsCullMode, cull);
    EXPECT_EQ(cull, kCullCcw) << "back to its starting value";
    // This takes a new handle on the 16 x 16 buffer, which again counts as a live default-pool
    // object. It has to be dropped before the next Reset below, or that one would be refused as
    // well.
    device->GetBackBuffer(0, back);
    EXPECT_EQ(back->GetDesc().width, 16u);
    // A managed texture lives through it.
    Ref<Texture> managed = MakeTexture(1, 1, Image{0xFF123456u});
    back = nullptr;
    EXPECT_EQ(device->Reset(p), kOk);
    EXPECT_TRUE(managed);

    // A loss: calls succeed and draw nothing; the device answers lost until reset.
    control->InjectLoss(1);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr), kErrDeviceLost);
    EXPECT_EQ(device->Clear(0, nullptr, kClearTarget, 0, 1, 0), kOk);
    // The same question gets two answers in turn: first that the device is still lost, then that
    // it is ready to be reset. The order of these two lines therefore matters.
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceNotReset);
    // No default-pool object is alive here, so only the injected failure can refuse the first
    // reset. The second, with the same parameters, must then succeed.
    control->FailNextResets(1);
    EXPECT_EQ(device->Reset(p), kErrInvalidCall);
    EXPECT_EQ(device->Reset(p), kOk);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr), kOk);
}

// Draws a frame, loses the context, resets, and draws the frame again through the same three
// handles. The test never refills the texture or the buffer and never compiles the program again,
// so their contents must be brought back by the device.
TEST_F(GlDeviceRulesTest, AContextResetLosesTheDeviceAndItsResetRestoresManagedObjectsAndProgramsInANewContext) {
    // A textured quad from a managed vertex buffer through a pixel program and its constant.
    const Image texels{0xFFC02040u, 0xFF20C040u, 0xFF4020C0u, 0xFFFFFFFFu};
    Ref<Texture> texture = MakeTexture(2, 2, texels);
    Ref<PixelShader> program = MakePixelProgram("void main() { oC0 = texture(s0, vT0.xy) * pc[1]; }");
    Ref<VertexBuffer> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(TVertex), 0, kTVertexFvf, kPoolManaged, buffer), kOk);
    const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    // Corners lie half a pixel up and left, as in the fixture's Quad, so the 32 x 32 pixels are
    // covered exactly. Pixel (0, 0) then samples at u = v = 0.5 / 32, well inside the first texel.
    const TVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                             {w - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                             {-0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                             {w - 0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), kOk);
    std::memcpy(data, quad, sizeof quad);
    buffer->Unlock();
    // Sets every state the picture depends on, since a reset returns the settings to their
    // starting values and a second frame could not rely on the first. It expects an open scene.
    auto frame = [&] {
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsZEnable, 0);
        device->SetFVF(kTVertexFvf);
        device->SetStreamSource(0, buffer.Get(), 0, sizeof(TVertex));
        device->SetTexture(0, texture.Get());
        device->SetPixelShader(program.Get());
        // Only green is scaled: the first texel's 0x20 becomes 0x10, while 0xC0, 0x40 and the
        // alpha pass unchanged. A constant that was not applied would therefore show in the
        // picture.
        const float half[4] = {1.0f, 0.5f, 1.0f, 1.0f};
        device->SetPixelShaderConstantF(1, half, 1);
        EXPECT_EQ(device->Clear(0, nullptr, kClearTarget, kBlack, 1.0f, 0), kOk);
        EXPECT_EQ(device->DrawPrimitive(kPtTriangleStrip, 0, 2), kOk);
        return ReadBack();
    };
    const Image before = frame();
    EXPECT_EQ(before[0], Argb(255, 0xC0, 0x10, 0x40)) << "the first texel with its green halved";

    control->InjectContextReset();
    // No Present comes first here: the query itself must notice that the context is gone.
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr), kErrDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceNotReset);
    // The scene opened by MakeDevice is still open across the loss. It is closed for the reset and
    // a new one begun afterwards, because draws outside a scene are refused.
    device->EndScene();
    PresentParameters p;
    p.backBufferWidth = kWidth;
    p.backBufferHeight = kHeight;
    p.backBufferFormat = kFmtA8R8G8B8;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = kFmtD24S8;
    ASSERT_EQ(device->Reset(p), kOk);
    EXPECT_EQ(device->TestCooperativeLevel(), kOk);
    ASSERT_EQ(device->BeginScene(), kOk);
    // A tolerance of 0 asks for the very same pixels, which is fair because both frames come from
    // the same data and the same calls.
    ExpectPicture(frame(), before, "the frame again after a context reset", 0);
}

TEST_F(GlDeviceRulesTest, AProgramThatDoesNotCompileIsNoObjectAndItsLogNamesTheFileOnce) {
    ProgramSource source;
    source.text = "void main() { oC0 = undefinedThing; }";
    source.name = "Shaders\\Broken_Glow.psh";
    Ref<PixelShader> program;
    // The capture has to start before the compile and be collected right after it, so that the log
    // holds just what this one call wrote.
    testing::internal::CaptureStderr();
    EXPECT_EQ(device->CreatePixelShader(source, program), kErrInvalidCall);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(program);
    EXPECT_NE(log.find("Shaders\\Broken_Glow.psh"), std::string::npos) << log;
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;
    // A profile of the other stage, or past the device's shader model, is refused too.
    source.text = "void main() { oC0 = vec4(1.0); }";
    // The text is valid by now, so only the profile can cause the refusal: vs_2_0 names the other
    // stage, ps_3_0 is above the 2.0 the device reports, and px_9_9 names no stage at all. The
    // same source passes below with ps_2_0.
    for (const char* profile : {"vs_2_0", "ps_3_0", "px_9_9"}) {
        source.profile = profile;
        EXPECT_EQ(device->CreatePixelShader(source, program), kErrInvalidCall) << profile;
    }
    source.profile = "ps_2_0";
    EXPECT_EQ(device->CreatePixelShader(source, program), kOk);
    EXPECT_TRUE(program);
}

TEST_F(GlDeviceRulesTest, MissingDriverFeaturesShowInTheCapsAndFormatChecks) {
    for (bool floats : {true, false}) {
        SCOPED_TRACE(floats ? "float targets" : "no float targets");
        GlFeatureMask mask;
        mask.floatTargets = floats;
        // The mask is global and applies to the system created next. It is put back straight after
        // CreateSystem, before any assertion can leave the test, so later systems see all features
        // again.
        SetGlFeatureMask(mask);
        std::string error;
        Ref<System> masked = CreateSystem(error);
        SetGlFeatureMask(GlFeatureMask{});
        ASSERT_TRUE(masked) << error;
        EXPECT_EQ(masked->CheckDeviceFormat(0, kDevTypeHal, kFmtX8R8G8B8, kUsageRenderTarget, kRTypeTexture,
                                            kFmtA16B16G16R16F),
                  floats ? kOk : kErrNotAvailable);
        // Sampling a float texture needs no float target.
        EXPECT_EQ(masked->CheckDeviceFormat(0, kDevTypeHal, kFmtX8R8G8B8, 0, kRTypeTexture, kFmtA16B16G16R16F), kOk);
        Caps caps;
        masked->GetDeviceCaps(0, kDevTypeHal, caps);
        // The values from here on are expected in both passes: taking away float targets must not
        // lower the shader versions or any other capability checked here.
        EXPECT_EQ(caps.pixelShaderVersion, ShaderVersion(2, 0));
        EXPECT_EQ(caps.vertexShaderVersion, ShaderVersion(2, 0));
        EXPECT_EQ(caps.maxVertexShaderConst, 256u);
        EXPECT_TRUE(caps.stencilCaps & kStencilCapsTwoSided);
        EXPECT_TRUE(caps.srcBlendCaps & kBlendCapsBlendFactor);
        EXPECT_TRUE(caps.textureCaps & kTextureCapsMipCubeMap);
        // With both flags clear, textures of any size are offered without conditions.
        EXPECT_FALSE(caps.textureCaps & (kTextureCapsPow2 | kTextureCapsNonPow2Conditional));
        // The software rasteriser's anisotropic sampling can hang a frame: it is not offered.
        if (control->RendererName().find("llvmpipe") != std::string::npos) {
            EXPECT_FALSE(caps.rasterCaps & kRasterCapsAnisotropy);
            EXPECT_EQ(caps.maxAnisotropy, 1u);
        }
        AdapterIdentifier id;
        masked->GetAdapterIdentifier(0, 0, id);
        EXPECT_EQ(id.description, control->RendererName());
    }
    Ref<Texture> target;
    // This uses the fixture's own device, which was made with no feature masked, so the refusal
    // comes from the format alone.
    EXPECT_EQ(device->CreateTexture(4, 4, 1, kUsageRenderTarget, kFmtA8, kPoolDefault, target), kErrInvalidCall)
        << "not a colour target";
}

// Three vertices of 16 bytes and six 16-bit indices are bound, and each refused draw steps over
// exactly one limit. The results are checked by return code only, so the vertices need no
// contents.
TEST_F(GlDeviceRulesTest, DrawsThatWouldReadOutsideTheirBuffersAreRefused) {
    device->SetFVF(kFvfXyz | kFvfDiffuse);
    Ref<VertexBuffer> vertices;
    ASSERT_EQ(device->CreateVertexBuffer(3 * sizeof(XyzColour), 0, 0, kPoolManaged, vertices), kOk);
    Ref<IndexBuffer> indices;
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, kFmtIndex16, kPoolManaged, indices), kOk);
    void* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), kOk);
    // The first triangle stays within the three vertices; the second names vertex 9. Drawing from
    // index 0 or from index 3 thus selects the good or the bad one.
    const uint16_t list[6] = {0, 1, 2, 0, 2, 9};
    std::memcpy(data, list, sizeof list);
    indices->Unlock();
    device->SetStreamSource(0, vertices.Get(), 0, sizeof(XyzColour));
    device->SetIndices(indices.Get());
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 0, 1), kOk);
    // Two triangles need six vertices and the buffer has three. The next draw needs only three,
    // but starting at 1 it would read vertices 1 to 3, one past the end.
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 0, 2), kErrInvalidCall);
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 1, 1), kErrInvalidCall);
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 0, 0, 3, 0, 1), kOk);
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 0, 0, 3, 3, 1), kErrInvalidCall) << "index 9";
    // The base is added to each index, so the otherwise valid index 2 becomes vertex 3. In the
    // draw after it, indices 4 to 6 are asked for and the last one present is 5.
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 1, 0, 3, 0, 1), kErrInvalidCall) << "base vertex 1";
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 0, 0, 3, 4, 1), kErrInvalidCall) << "past the indices";
    device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 0, 1), kErrInvalidCall) << "nothing bound";
    device->EndScene();
    // This call brings its own vertices, so the empty stream 0 is not what refuses it; the closed
    // scene is.
    EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleList, 1, list, 16), kErrInvalidCall) << "outside a scene";
    device->BeginScene();
}

TEST_F(GlDeviceRulesTest, ProgramsReadTheirConstantsAndPreTransformedVerticesBypassTheVertexProgram) {
    // A vertex program that moves everything off the target, and a pixel program that reads
    // its constant and the texture factor.
    ProgramSource vs;
    vs.text = "void main() { oPos = vec4(aPosition0.xyz + vc[3].xyz, 1.0); vD0 = aColor0; }";
    vs.name = "test.vsh";
    Ref<VertexShader> offTarget;
    ASSERT_EQ(device->CreateVertexShader(vs, offTarget), kOk);
    Ref<PixelShader> constant = MakePixelProgram("void main() { oC0 = vec4(pc[2].rgb, tol_TextureFactor.a); }");
    // With w = 1, adding 10 to x and y puts the whole quad outside the clip range of -1 to 1. The
    // colour becomes 64, 128 and 255 in the target, since 0.25 * 255 = 63.75 and 0.5 * 255 =
    // 127.5; the tolerance of 1 covers the rounding.
    const float away[4] = {10, 10, 0, 0}, colour[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    device->SetVertexShaderConstantF(3, away, 1);
    device->SetPixelShaderConstantF(2, colour, 1);
    device->SetRenderState(kRsTextureFactor, 0x80FFFFFFu);
    device->SetVertexShader(offTarget.Get());
    device->SetPixelShader(constant.Get());
    device->Clear(0, nullptr, kClearTarget, kBlack, 1.0f, 0);
    // The vertex format is still the pre-transformed one from MakeDevice. If the vertex program
    // ran, the quad would leave the target and the picture would stay black.
    FullQuad(0xFFFFFFFFu);
    ExpectPicture(ReadBack(), Filled(Argb(128, 64, 128, 255)), "pre-transformed past a vertex program", 1);
    // Taken after the first draw with this pair, so the second draw must find the linked program
    // already there.
    const size_t linked = control->LinkedProgramCount();
    FullQuad(0xFFFFFFFFu);
    EXPECT_EQ(control->LinkedProgramCount(), linked) << "one linked program per pair";

    // Through the vertex program (transformed vertices), the constant moves the quad away.
    device->SetFVF(kFvfXyz | kFvfDiffuse);
    const XyzColour quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFFu}, {1, 1, 0.5f, 0xFFFFFFFFu}, {-1, -1, 0.5f, 0xFFFFFFFFu},
                               {1, -1, 0.5f, 0xFFFFFFFFu}};
    device->Clear(0, nullptr, kClearTarget, kBlack, 1.0f, 0);
    device->DrawPrimitiveUP(kPtTriangleStrip, 2, quad, sizeof(XyzColour));
    ExpectPicture(ReadBack(), Filled(kBlack), "moved away by vc[3]", 0);
    const float stay[4] = {0, 0, 0, 0};
    // Only the constant changes between the two draws. The target is still black from the draw
    // that missed it, so no clear is needed to show that this one covers it.
    device->SetVertexShaderConstantF(3, stay, 1);
    device->DrawPrimitiveUP(kPtTriangleStrip, 2, quad, sizeof(XyzColour));
    ExpectPicture(ReadBack(), Filled(Argb(128, 64, 128, 255)), "covers the target", 1);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);

    // An rhw of 0 reads as 1.
    device->SetFVF(kTVertexFvf);
    // Both programs are off now, so the texture stage decides the colour. Passing the diffuse
    // argument straight through gives the vertex colour without needing a texture.
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    const float w = kWidth, h = kHeight;
    // rhw is the reciprocal of w, so a 0 taken literally would give no usable position.
    const TVertex zeroRhw[4] = {{-0.5f, -0.5f, 0.5f, 0, 0xFFFF0000u, 0, 0}, {w - 0.5f, -0.5f, 0.5f, 0, 0xFFFF0000u, 0, 0},
                                {-0.5f, h - 0.5f, 0.5f, 0, 0xFFFF0000u, 0, 0}, {w - 0.5f, h - 0.5f, 0.5f, 0, 0xFFFF0000u, 0, 0}};
    device->Clear(0, nullptr, kClearTarget, kBlack, 1.0f, 0);
    device->DrawPrimitiveUP(kPtTriangleStrip, 2, zeroRhw, sizeof(TVertex));
    ExpectPicture(ReadBack(), Filled(0xFFFF0000u), "rhw 0", 0);
}

// Each program receives the registers written since it last drew, however many programs drew
// in between: here two registers apart, written while the other program was in use.
TEST_F(GlDeviceRulesTest, AProgramReceivesEveryRegisterWrittenSinceItLastDrew) {
    // The first program reads registers 2 and 5, the second only 5. Alpha is written as 1.0
    // because the constants carry 0 in their fourth value.
    Ref<PixelShader> both = MakePixelProgram("void main() { oC0 = vec4(pc[2].rgb + pc[5].rgb, 1.0); }");
    Ref<PixelShader> fifth = MakePixelProgram("void main() { oC0 = vec4(pc[5].rgb, 1.0); }");
    const float red[4] = {0.25f, 0, 0, 0}, green[4] = {0, 0.5f, 0, 0}, blue[4] = {0, 0, 1, 0}, none[4] = {};
    device->SetPixelShaderConstantF(2, red, 1);
    device->SetPixelShaderConstantF(5, none, 1);
    device->SetPixelShader(both.Get());
    FullQuad(0xFFFFFFFFu);
    ExpectPicture(ReadBack(), Filled(Argb(255, 64, 0, 0)), "the first program", 1);
    device->SetPixelShader(fifth.Get());
    device->SetPixelShaderConstantF(5, green, 1);
    FullQuad(0xFFFFFFFFu);
    ExpectPicture(ReadBack(), Filled(Argb(255, 0, 128, 0)), "the second program", 1);
    // Register 2 is written while the second program, which does not read it, is still set. On its
    // next draw the first program must get this and the earlier change to register 5: a stale
    // register 2 would leave red at 64 and blue at 0, a stale register 5 would leave green at 0.
    device->SetPixelShaderConstantF(2, blue, 1);
    device->SetPixelShader(both.Get());
    FullQuad(0xFFFFFFFFu);
    ExpectPicture(ReadBack(), Filled(Argb(255, 0, 128, 255)), "the first again, with both changes", 1);
    device->SetPixelShader(nullptr);
}

TEST_F(GlDeviceRulesTest, TheVertexStandInTransformsAndLightsAsItsFormulaSays) {
    struct Lit {
        float x, y, z, nx, ny, nz;
    };
    // The vertices carry no colour, so the lit result depends on the material, the light and the
    // ambient state alone.
    device->SetFVF(kFvfXyz | kFvfNormal);
    device->SetRenderState(kRsLighting, 1);
    device->SetRenderState(kRsAmbient, Argb(0, 32, 32, 32));
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    Material material;
    material.diffuse = {0.8f, 0.4f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(material);
    // A light from straight ahead, turned 60 degrees away from the quad's normal.
    Light light;
    light.type = kLightDirectional;
    light.diffuse = {1, 1, 1, 1};
    const float angle = 3.14159265f / 3;
    // The direction is the way the light travels, about (0.87, 0, 0.5). Against the normal (0, 0,
    // -1) its reversed direction gives a cosine of 0.5, so half of each diffuse value arrives.
    light.direction[0] = std::sin(angle);
    light.direction[2] = std::cos(angle);
    device->SetLight(0, light);
    device->LightEnable(0, true);
    // A quad at z = 2 facing the camera, world moved by one unit and back, under a
    // perspective that fills the target exactly at that depth.
    const Matrix44 projection = MatrixPerspectiveFovLH(3.14159265f / 2, 1.0f, 1.0f, 10.0f);
    device->SetTransform(kTransformProjection, projection);
    // The view and world moves cancel, keeping the depth at 2 only if both are applied. With the
    // view move alone the quad would sit at z = 3 and leave a black border.
    device->SetTransform(kTransformView, MatrixTranslation(0, 0, 1));
    device->SetTransform(kTransformWorld, MatrixTranslation(0, 0, -1));
    const Lit quad[4] = {{-2, 2, 2, 0, 0, -1}, {2, 2, 2, 0, 0, -1}, {-2, -2, 2, 0, 0, -1}, {2, -2, 2, 0, 0, -1}};
    device->Clear(0, nullptr, kClearTarget, kBlack, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(kPtTriangleStrip, 2, quad, sizeof(Lit)), kOk);
    // Worked in 0 to 255: ambient gives 32, and half the diffuse adds 102 for 0.8 and 51 for 0.4,
    // so red is 134 and green 83. Blue lands near 159.5, on the edge between two values, which the
    // tolerance of 2 absorbs.
    const double nl = std::cos(angle), ambient = 32.0 / 255;
    auto channel = [&](double diffuse) {
        return static_cast<uint32_t>(std::lround(std::clamp(ambient + diffuse * nl, 0.0, 1.0) * 255));
    };
    const uint32_t expected = Argb(255, channel(0.8), channel(0.4), channel(1.0));
    ExpectPicture(ReadBack(), Filled(expected), "directional light", 2);
    device->SetRenderState(kRsLighting, 0);
}

TEST_F(GlDeviceRulesTest, ScreenTextDrawsGlyphsInsideItsRectangleFromAFaceFontconfigFinds) {
    for (const char* face : {"DejaVu Sans", "No Such Face Anywhere"}) {
        SCOPED_TRACE(face);
        FontDesc desc;
        // A negative height asks for the size of the characters themselves and not of the line
        // cell, so the line drawn below can be taller than 16 but not shorter.
        desc.height = -16;
        desc.weight = 700;
        desc.faceName = face;
        Ref<Font> font;
        ASSERT_EQ(device->CreateFont(desc, font), kOk) << "a missing face falls back to the default sans";
        device->Clear(0, nullptr, kClearTarget, kBlack, 1.0f, 0);
        const Rect rect{2, 4, 30, 28};
        // The same text and rectangle are used twice with different flags: this call returns the
        // height and must leave the target black, the second draws and must return the same
        // height.
        const int measured = font->DrawText(L"Hy", rect, 0x400, 0xFFFFFFFFu);
        EXPECT_EQ(ReadBack(), Filled(kBlack)) << "measuring draws nothing";
        const int height = font->DrawText(L"Hy", rect, 0, 0xFFFFFFFFu);
        EXPECT_EQ(height, measured);
        EXPECT_GE(height, 16);
        const Image picture = ReadBack();
        int inside = 0, outside = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Left and top belong to the rectangle, right and bottom do not, so columns 2 to
                // 29 and rows 4 to 27 count as inside.
                const bool in = static_cast<int>(x) >= rect.left && static_cast<int>(x) < rect.right &&
                                static_cast<int>(y) >= rect.top && static_cast<int>(y) < rect.bottom;
                if (picture[y * kWidth + x] != kBlack) (in ? inside : outside)++;
            }
        // A loose lower bound, since the glyph shapes depend on the face that was found. Any pixel
        // that is not exactly black counts, including faint edges.
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
        // Drawing afterwards still follows the device's own settings.
        device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
        device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        // There is no clear before this quad, so it must also cover the glyphs. It relies on the
        // vertex format set by MakeDevice still being in force after the text was drawn.
        FullQuad(0xFF00FF00u);
        ExpectPicture(ReadBack(), Filled(0xFF00FF00u), "a draw after text", 0);
    }
}
