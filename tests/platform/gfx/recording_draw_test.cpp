// The drawing interface on the recording device: settings and their starting values, bindings
// that hold their objects, state blocks, draws bounded by their buffers, and loss mid-frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/GfxStates.h"
#include "platform/gfx/RecordingGfx.h"

using namespace gfx;

namespace {

// Used for the device each test starts with and for the resets. The sizes matter further down: the
// last clear test reads depth at (600, 400) and clears a strip 640 wide, so a smaller back buffer
// would put those points outside it.
PresentParameters FullScreenParameters() {
    PresentParameters p;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = kFmtA8R8G8B8;
    p.swapEffect = kSwapDiscard;
    // A bare number stands in for the window handle. No window is opened, so the value must not
    // reach a platform call that uses a real one.
    p.deviceWindow = reinterpret_cast<WindowHandle>(0x100);
    // The automatic depth buffer is why the depth test is expected to start on, and it is the
    // surface that DepthAt and StencilAt read. Without it both of those expectations lose their
    // ground.
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = kFmtD24S8;
    p.fullScreenRefreshRateInHz = 60;
    return p;
}

// The three floats fill bytes 0 to 11, the colour starts at 12 and takes four more, so a vertex is
// 16 bytes. That is the stride Bind passes; a change to this layout has to change it there as
// well.
constexpr VertexElement kPositionColour[] = {
    {0, 0, kDeclTypeFloat3, 0, kDeclUsagePosition, 0},
    {0, 12, kDeclTypeD3dColor, 0, kDeclUsageColor, 0},
    kVertexElementEnd,
};

// A new fixture is built for each test, so states, bindings and draw counts don't carry over from
// one to the next. Members are destroyed in reverse order: the buffers and layout let go first,
// then the device, and the system last.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log goes on before the device is made, so that later tests can look for a refused
        // draw's reason in it. A fatal failure in this method makes the framework skip the test
        // body.
        system->Log().SetOn(true);
        PresentParameters p = FullScreenParameters();
        ASSERT_EQ(system->CreateDevice(0, kDevTypeHal, p.deviceWindow, kCreateHardwareVertexProcessing, p, device), kOk);
        // This is a plain pointer to the same device, seen through its recording type. It holds no
        // reference, so it may be used only while `device` keeps the object alive.
        rec = system->CurrentDevice();
    }

    // A vertex buffer of `count` 16-byte vertices and a 16-bit index buffer holding `indices`,
    // bound with the position-and-colour layout.
    void Bind(uint32_t count, const std::vector<uint16_t>& indices, uint32_t pool = kPoolManaged) {
        // The vertices are never written, because the draws are judged by how many vertices the
        // buffer holds and not by their contents. A failed ASSERT in this helper leaves the helper
        // alone; the calling test still runs on.
        ASSERT_EQ(device->CreateVertexBuffer(count * 16, kUsageWriteOnly, 0, pool, vertices), kOk);
        // The parameter hides the member of the same name, so `this->indices` is the buffer and
        // plain `indices` the list of numbers. Each index is two bytes, hence the doubled size.
        ASSERT_EQ(device->CreateIndexBuffer(uint32_t(indices.size() * 2), kUsageWriteOnly, kFmtIndex16, pool, this->indices),
                  kOk);
        void* data = nullptr;
        // Offset 0 with size 0 locks the whole buffer, which the copy below relies on, since it
        // writes every index.
        ASSERT_EQ(this->indices->Lock(0, 0, &data, 0), kOk);
        std::memcpy(data, indices.data(), indices.size() * 2);
        ASSERT_EQ(this->indices->Unlock(), kOk);
        ASSERT_EQ(device->CreateVertexDeclaration(kPositionColour, declaration), kOk);
        device->SetVertexDeclaration(declaration.Get());
        device->SetStreamSource(0, vertices.Get(), 0, 16);
        device->SetIndices(this->indices.Get());
    }

    Ref<RecordingSystem> system{new RecordingSystem()};
    Ref<Device> device;
    RecordingDevice* rec = nullptr;
    Ref<VertexBuffer> vertices;
    Ref<IndexBuffer> indices;
    Ref<VertexDeclaration> declaration;
};

TEST(GfxStates, TablesHoldEveryStateOnceByNameAndNumber) {
    EXPECT_EQ(RenderStates().size(), 103u);
    EXPECT_EQ(SamplerStates().size(), 13u);
    EXPECT_EQ(TextureStageStates().size(), 18u);
    for (auto table : {RenderStates(), SamplerStates(), TextureStageStates()})
        for (size_t i = 0; i < table.size(); ++i) {
            // Strictly rising numbers prove that no number occurs twice, so neighbours are enough
            // to compare. The names follow no such order, so each has to be compared with all
            // those before it.
            if (i > 0) {
                EXPECT_LT(table[i - 1].number, table[i].number);
            }
            for (size_t j = 0; j < i; ++j) EXPECT_STRNE(table[i].name, table[j].name);
        }
    EXPECT_EQ(FindRenderState("CCW_STENCILFUNC")->number, kRsCcwStencilFunc);
    // The std::string on one side makes this a comparison of text; two plain character pointers
    // would be compared by address.
    EXPECT_EQ(FindRenderState(kRsBlendOpAlpha)->name, std::string("BLENDOPALPHA"));
    EXPECT_EQ(FindSamplerState("MAXANISOTROPY")->number, kSampMaxAnisotropy);
    EXPECT_EQ(FindTextureStageState("RESULTARG")->number, kTssResultArg);
    EXPECT_EQ(FindRenderState(21), nullptr);
    EXPECT_EQ(FindRenderState("cullmode"), nullptr);  // names are matched in capitals
}

TEST_F(DrawTest, SettingsStartAtTheirStartingValuesAndReturnThereAtReset) {
    // `index` is the sampler or stage number and is ignored for render states, whose rows leave it
    // at 0. `kind` picks which pair of getter and setter a row goes through.
    struct Case {
        const char* what;
        uint32_t index, state, expected;
        int kind;  // 0 render, 1 sampler, 2 stage
    };
    // States are 32-bit integers, so a state that is really a float travels as its bit pattern:
    // the fog end of 1.0f is held as 0x3F800000. Sampler and stage rows use different indices
    // because a starting value can depend on the stage, as with stage 0 modulating and stage 3
    // being disabled.
    const Case cases[] = {
        {"depth test on with a depth buffer", 0, kRsZEnable, kZbTrue, 0},
        {"counter-clockwise culled", 0, kRsCullMode, kCullCcw, 0},
        {"lighting on", 0, kRsLighting, 1, 0},
        {"blend factor white", 0, kRsBlendFactor, 0xFFFFFFFF, 0},
        {"fog end 1.0", 0, kRsFogEnd, FloatBits(1.0f), 0},
        {"sampler 5 wraps", 5, kSampAddressV, kTAddressWrap, 1},
        {"sampler 7 point", 7, kSampMinFilter, kTexFPoint, 1},
        {"stage 0 modulates", 0, kTssColorOp, kTopModulate, 2},
        {"stage 0 selects its alpha", 0, kTssAlphaOp, kTopSelectArg1, 2},
        {"stage 3 disabled", 3, kTssColorOp, kTopDisable, 2},
        {"stage 6 reads coordinates 6", 6, kTssTexCoordIndex, 6, 2},
    };
    auto get = [&](const Case& c) {
        // The odd first value shows up in the result if a getter reports success without writing.
        // EXPECT is used because ASSERT can't stand in a lambda that returns a value.
        uint32_t v = 0xDEAD;
        Result r = kOk;
        if (c.kind == 0) r = device->GetRenderState(c.state, v);
        if (c.kind == 1) r = device->GetSamplerState(c.index, c.state, v);
        if (c.kind == 2) r = device->GetTextureStageState(c.index, c.state, v);
        EXPECT_EQ(r, kOk);
        return v;
    };
    for (const Case& c : cases) {
        // Each setting is read, overwritten with 77 and read again. 77 differs from every expected
        // start, so the reading after the reset can't pass by leftovers. It is no cull mode
        // either, yet it reads back unchanged: the setters check the number of the state and store
        // the value as given.
        EXPECT_EQ(get(c), c.expected) << c.what;
        if (c.kind == 0) device->SetRenderState(c.state, 77);
        if (c.kind == 1) device->SetSamplerState(c.index, c.state, 77);
        if (c.kind == 2) device->SetTextureStageState(c.index, c.state, 77);
        EXPECT_EQ(get(c), 77u) << c.what;
    }
    PresentParameters p = FullScreenParameters();
    ASSERT_EQ(device->Reset(p), kOk);
    for (const Case& c : cases) EXPECT_EQ(get(c), c.expected) << c.what << " after the reset";
}

TEST_F(DrawTest, NumbersOutOfRangeAreRefusedAndChangeNothing) {
    const float four[4] = {1, 2, 3, 4};
    // Room for 300 registers of four floats, so the call for seven registers has real memory
    // behind it. The ones would stand out against the registers' starting zeros if part of a
    // refused write got through.
    std::vector<float> many(4 * 300, 1.0f);
    struct Case {
        const char* what;
        Result result;
    };
    // The calls run here, in order, while the array is being filled; the loop below merely
    // compares the stored results. Registers 250 to 256 go one past the end. In the wrapping case
    // 4 + 0xFFFFFFFE comes to 2 in 32 bits, so a check on the sum alone would let it pass.
    const Case cases[] = {
        {"render state 0", device->SetRenderState(0, 1)},
        {"render state between numbers", device->SetRenderState(21, 1)},
        {"render state past the last", device->SetRenderState(kRenderStateLimit, 1)},
        {"render state far out", device->SetRenderState(0xFFFFFFFF, 1)},
        {"sampler 8", device->SetSamplerState(kMaxSamplers, kSampAddressU, 1)},
        {"sampler state 14", device->SetSamplerState(0, 14, 1)},
        {"stage 8", device->SetTextureStageState(kMaxTextureStages, kTssColorOp, 1)},
        {"stage state 12", device->SetTextureStageState(0, 12, 1)},
        {"texture stage 8", device->SetTexture(kMaxTextureStages, nullptr)},
        {"stream 16", device->SetStreamSource(kMaxStreams, nullptr, 0, 0)},
        {"vertex register 256", device->SetVertexShaderConstantF(256, four, 1)},
        {"vertex registers past the end", device->SetVertexShaderConstantF(250, many.data(), 7)},
        {"vertex registers wrapping round", device->SetVertexShaderConstantF(4, many.data(), 0xFFFFFFFE)},
        {"pixel register 32", device->SetPixelShaderConstantF(32, four, 1)},
        {"no registers", device->SetPixelShaderConstantF(0, four, 0)},
        {"clip plane 6", device->SetClipPlane(kMaxClipPlanes, four)},
        {"unknown layout code", device->SetFVF(0x10000000)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, kErrInvalidCall) << c.what;
    uint32_t value = 0;
    device->GetRenderState(kRsCullMode, value);
    EXPECT_EQ(value, kCullCcw);
    float read[4];
    // Register 250 was the first of the refused seven. Registers 250 to 255 would have fitted, so
    // a zero here shows that the call wrote nothing instead of writing the part that fits.
    device->GetVertexShaderConstantF(250, read, 1);
    EXPECT_EQ(read[0], 0.0f);
}

TEST_F(DrawTest, BoundObjectsLiveUntilUnbound) {
    // Each object is bound, the caller lets go of it, and the device's reference keeps it.
    Ref<Texture> texture;
    Ref<CubeTexture> cube;
    Ref<VertexBuffer> buffer;
    Ref<IndexBuffer> ib;
    Ref<VertexDeclaration> decl;
    Ref<PixelShader> program;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, kFmtA8R8G8B8, kPoolDefault, texture), kOk);
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, kFmtA8R8G8B8, kPoolManaged, cube), kOk);
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, kPoolDefault, buffer), kOk);
    ASSERT_EQ(device->CreateIndexBuffer(64, 0, kFmtIndex16, kPoolDefault, ib), kOk);
    ASSERT_EQ(device->CreateVertexDeclaration(kPositionColour, decl), kOk);
    ASSERT_EQ(device->CreatePixelShader({"void main() { oC0 = vD0; }"}, program), kOk);
    device->SetTexture(0, texture.Get());
    device->SetTexture(1, cube.Get());
    device->SetStreamSource(0, buffer.Get(), 0, 16);
    device->SetIndices(ib.Get());
    device->SetVertexDeclaration(decl.Get());
    device->SetPixelShader(program.Get());
    // Plain pointers, so the list adds nothing to the counts checked next. Some of these objects
    // are destroyed later in the test, after which their entries must not be used.
    const std::vector<Resource*> objects = {texture.Get(), cube.Get(), buffer.Get(), ib.Get(), decl.Get(), program.Get()};
    // One reference belongs to the variable in this test and the other to the device's binding.
    for (Resource* o : objects) EXPECT_EQ(o->RefCount(), 2u);
    // These three are the objects made in the default pool, which is what the live count covers.
    // The cube is in the managed pool and so is not counted. After these lines the bindings hold
    // the last references.
    texture = nullptr;
    buffer = nullptr;
    ib = nullptr;
    EXPECT_EQ(rec->LiveDefaultPoolObjects(), 3);  // released, still bound
    // Unbinding drops the last reference to each of the three, so they are destroyed right here
    // and the count falls from 3 to 0.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    EXPECT_EQ(rec->LiveDefaultPoolObjects(), 0);
    // A reset lets go of every binding.
    PresentParameters p = FullScreenParameters();
    ASSERT_EQ(device->Reset(p), kOk);
    // Back to the one reference held by the test. These objects were still bound when the reset
    // began, and nothing else unbound them.
    EXPECT_EQ(cube->RefCount(), 1u);
    EXPECT_EQ(decl->RefCount(), 1u);
    EXPECT_EQ(program->RefCount(), 1u);
}

TEST_F(DrawTest, ADeclarationAndALayoutCodeReplaceEachOther) {
    Ref<VertexDeclaration> decl;
    ASSERT_EQ(device->CreateVertexDeclaration(kPositionColour, decl), kOk);
    // The layout array has three entries, but the closing one is a marker and is not reported.
    EXPECT_EQ(decl->GetElements().size(), 2u);
    device->SetFVF(kFvfXyzRhw | kFvfDiffuse | FvfTex(1));
    device->SetVertexDeclaration(decl.Get());
    // Starting at 1 makes the expected 0 prove that the getter wrote it: setting a declaration
    // clears the layout code.
    uint32_t fvf = 1;
    device->GetFVF(fvf);
    EXPECT_EQ(fvf, 0u);
    device->SetFVF(322);
    Ref<VertexDeclaration> current;
    device->GetVertexDeclaration(current);
    EXPECT_FALSE(current);
}

TEST_F(DrawTest, StateBlocksRecordWithoutApplyingAndApplyOnlyWhatTheyHold) {
    // Set before recording starts, so it must stay out of the block. Further down it is changed
    // again to show that applying the block leaves it alone.
    device->SetRenderState(kRsSrcBlend, kBlendOne);
    ASSERT_EQ(device->BeginStateBlock(), kOk);
    // A second begin is refused without ending the first recording; the settings that follow still
    // land in it.
    EXPECT_EQ(device->BeginStateBlock(), kErrInvalidCall);
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsCullMode, kCullCw);  // listed twice: the later value holds
    device->SetSamplerState(2, kSampAddressU, kTAddressClamp);
    const float c5[4] = {5, 5, 5, 5};
    device->SetVertexShaderConstantF(5, c5, 1);
    Ref<StateBlock> block;
    ASSERT_EQ(device->EndStateBlock(block), kOk);
    ASSERT_TRUE(block);
    // The size counts recorded calls and not distinct settings: two for the cull mode, one for the
    // sampler, one for the constant register, which makes 4.
    EXPECT_EQ(RecordingStateBlockSize(block.Get()), 4);
    EXPECT_EQ(rec->Mirror().renderStates[kRsCullMode], kCullCcw);  // recording set nothing

    device->SetRenderState(kRsSrcBlend, kBlendZero);
    ASSERT_EQ(block->Apply(), kOk);
    EXPECT_EQ(rec->Mirror().renderStates[kRsCullMode], kCullCw);
    EXPECT_EQ(rec->Mirror().samplerStates[2][kSampAddressU], kTAddressClamp);
    EXPECT_EQ(rec->Mirror().vertexConstants[5][2], 5.0f);
    EXPECT_EQ(rec->Mirror().renderStates[kRsSrcBlend], kBlendZero);  // not in the block: kept

    // Capture re-reads the values of the settings the block holds, and only those.
    device->SetRenderState(kRsCullMode, kCullNone);
    // The captured value is kCullNone, the one current at this moment, and it replaces the
    // recorded kCullCw. The cull mode is then moved to a third value, so that the apply has
    // something to undo. The number of entries stays the same.
    ASSERT_EQ(block->Capture(), kOk);
    device->SetRenderState(kRsCullMode, kCullCcw);
    block->Apply();
    EXPECT_EQ(rec->Mirror().renderStates[kRsCullMode], kCullNone);
    EXPECT_EQ(RecordingStateBlockSize(block.Get()), 4);

    Ref<StateBlock> none;
    // The recording ended earlier, so there is none to close.
    EXPECT_EQ(device->EndStateBlock(none), kErrInvalidCall);
}

TEST_F(DrawTest, AnEmptyBlockAppliesNothing) {
    ASSERT_EQ(device->BeginStateBlock(), kOk);
    Ref<StateBlock> block;
    ASSERT_EQ(device->EndStateBlock(block), kOk);
    EXPECT_EQ(RecordingStateBlockSize(block.Get()), 0);
    // A setting is moved off its starting value first, so a block that wrongly put back the
    // starting values would change the table and be caught.
    device->SetRenderState(kRsZWriteEnable, 0);
    // This must be a copy. A reference would follow the device, and the comparison would then set
    // the table against itself.
    const RecordingMirror before = rec->Mirror();
    block->Apply();
    EXPECT_EQ(std::memcmp(before.renderStates, rec->Mirror().renderStates, sizeof before.renderStates), 0);
}

TEST_F(DrawTest, AWholeDeviceBlockPutsEverythingBack) {
    Ref<Texture> texture;
    device->CreateTexture(4, 4, 1, 0, kFmtA8R8G8B8, kPoolManaged, texture);
    device->SetTexture(3, texture.Get());
    device->SetRenderState(kRsAlphaRef, 128);
    Ref<StateBlock> all;
    // Unlike a recorded block, this one takes the values current at the moment it is made,
    // including those of settings the test never touched, such as the view transform checked at
    // the end.
    ASSERT_EQ(device->CreateStateBlock(kStateBlockAll, all), kOk);
    device->SetTexture(3, nullptr);
    device->SetRenderState(kRsAlphaRef, 0);
    Matrix44 moved;
    moved.m[3][0] = 9;
    device->SetTransform(kTransformView, moved);
    all->Apply();
    // The pointers are compared, so the very same texture has to be bound again and not one like
    // it.
    EXPECT_EQ(rec->Mirror().textures[3].Get(), texture.Get());
    EXPECT_EQ(rec->Mirror().renderStates[kRsAlphaRef], 128u);
    Matrix44 view;
    device->GetTransform(kTransformView, view);
    EXPECT_EQ(view.m[3][0], 0.0f);
}

TEST_F(DrawTest, ABlockAppliedWhileRecordingGoesIntoTheNewBlock) {
    device->BeginStateBlock();
    device->SetRenderState(kRsFogEnable, 1);
    Ref<StateBlock> inner;
    device->EndStateBlock(inner);
    device->BeginStateBlock();
    // While a recording is open, applying a block acts like making its calls one by one: they are
    // stored in the new block and the device keeps its values. That is why fog is still off after
    // the recording ends and turns on when the outer block is applied.
    inner->Apply();
    Ref<StateBlock> outer;
    device->EndStateBlock(outer);
    EXPECT_EQ(rec->Mirror().renderStates[kRsFogEnable], 0u);
    outer->Apply();
    EXPECT_EQ(rec->Mirror().renderStates[kRsFogEnable], 1u);
}

TEST_F(DrawTest, DrawsReadOnlyInsideTheirBuffers) {
    // Eight vertices; two triangles of indices 0-5, one naming vertex 7, one naming vertex 8.
    Bind(8, {0, 1, 2, 3, 4, 5, 5, 6, 7, 6, 7, 8});
    device->BeginScene();
    struct Case {
        const char* what;
        int32_t base;
        uint32_t startIndex, count;
        Result expected;
    };
    // The base is added to each index: triangle 5, 6, 7 raised by 1 reaches vertex 8, and index 0
    // lowered by 1 falls before the start. Three triangles from index 6 need indices 6 to 14 out
    // of twelve. In the last row 0x55555556 * 3 comes to 2 in 32 bits, so the index count has to
    // be worked out wider or checked before multiplying.
    const Case cases[] = {
        {"inside", 0, 0, 2, kOk},
        {"the last vertex", 0, 6, 1, kOk},
        {"an index naming the ninth vertex", 0, 9, 1, kErrInvalidCall},
        {"raised past the end by the base", 1, 6, 1, kErrInvalidCall},
        {"lowered before the start by the base", -1, 0, 1, kErrInvalidCall},
        {"indices past the end of their buffer", 0, 6, 3, kErrInvalidCall},
        {"no primitives", 0, 0, 0, kErrInvalidCall},
        {"a count that wraps", 0, 0, 0x55555556, kErrInvalidCall},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, c.base, 0, 8, c.startIndex, c.count), c.expected)
            << c.what;
    EXPECT_EQ(rec->DrawCount(), 2u);
    EXPECT_EQ(rec->RefusedDrawCount(), 6u);
    // A strip of four triangles uses six vertices. From vertex 2 that ends at 7, the last one;
    // from vertex 3 it would end at 8. The line starting at 0xFFFFFFFF is there because its end
    // wraps round to a small number.
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleStrip, 2, 4), kOk);
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleStrip, 3, 4), kErrInvalidCall);
    EXPECT_EQ(device->DrawPrimitive(kPtLineList, 0xFFFFFFFF, 1), kErrInvalidCall);
    EXPECT_EQ(device->DrawPrimitive(99, 0, 1), kErrInvalidCall);
    // A stream offset moves every vertex along.
    device->SetStreamSource(0, vertices.Get(), 16, 16);
    // With 16 bytes skipped, 112 are left and hold seven vertices, so the strip that fitted a
    // moment ago now runs one vertex too far.
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleStrip, 2, 4), kErrInvalidCall);
    device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(device->DrawPrimitive(kPtPointList, 0, 1), kErrInvalidCall);
    // The newest matching line belongs to the draw just refused. A refusal writes its reason to
    // the log, which is how the cause is told apart when each refusal returns the same error.
    const auto refused = system->Log().Only({"DrawPrimitive"}).back();
    EXPECT_NE(refused.find("stream not bound"), std::string::npos) << refused;
}

TEST_F(DrawTest, IndicesAreLookedAtOneByOneWhenTheirBlockCannotClearTheDraw) {
    // Two meshes share one index buffer, each indexing its own vertices from 0: the first block
    // holds indices up to 300, but the second mesh, drawn from vertex 600, uses only 0 to 2.
    std::vector<uint16_t> list;
    // This adds 900 indices, the last triangle being 299, 300, 301. The casts are needed because
    // adding to a uint16_t gives an int, which a braced list won't narrow.
    for (uint16_t i = 0; i < 300; ++i) list.insert(list.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
    list.insert(list.end(), {0, 1, 2});
    ASSERT_LT(list.size(), 2 * IndexBounds::kBlockIndices * 3u);
    Bind(603, list);
    device->BeginScene();
    // Indices 900 to 902 are 0, 1, 2, so with base 600 the draw reads vertices 600 to 602 of 603.
    // Neighbouring indices are near 300 and would land far past the end with the same base, so the
    // highest index of a whole block can't decide this draw.
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 600, 0, 3, 900, 1), kOk);
    // Starting at 897 the triangle is 299, 300, 301. Base 301 takes it to vertex 602, the last
    // one, and base 302 to vertex 603, which doesn't exist.
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 301, 0, 3, 897, 1), kOk);
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 302, 0, 3, 897, 1), kErrInvalidCall);
}

TEST_F(DrawTest, IndexBoundsFollowEveryWrite) {
    Bind(4, std::vector<uint16_t>(600, 0));
    device->BeginScene();
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtPointList, 0, 0, 4, 0, 600), kOk);
    // A small write inside the second block names vertex 9; draws over it are refused, draws
    // over the other blocks are not.
    void* data = nullptr;
    // Offset and size are in bytes, so this locks index 300 alone. The bounds kept for the buffer
    // have to take in even a two-byte write, or the next draw would be judged by old values.
    ASSERT_EQ(indices->Lock(2 * 300, 2, &data, 0), kOk);
    const uint16_t nine = 9;
    std::memcpy(data, &nine, 2);
    indices->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtPointList, 0, 0, 4, 0, 600), kErrInvalidCall);
    // These two draws cover indices 0 to 255 and 512 to 599. Index 300 lies between them, so they
    // must still pass; the 88 is what remains of 600 after 512.
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtPointList, 0, 0, 4, 0, 256), kOk);
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtPointList, 0, 0, 4, 512, 88), kOk);
}

TEST_F(DrawTest, DrawsNeedAScenALayoutAndNoRecording) {
    Bind(4, {0, 1, 2});
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 0, 1), kErrInvalidCall);  // outside a scene
    device->BeginScene();
    device->BeginStateBlock();
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 0, 1), kErrInvalidCall);
    Ref<StateBlock> block;
    device->EndStateBlock(block);
    // The recording has ended by now, so this takes effect at once; during a recording it would
    // just have been noted down.
    device->SetVertexDeclaration(nullptr);
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 0, 1), kErrInvalidCall);
    // From the caller's memory: a 28-byte layout needs a stride of at least 28.
    device->SetFVF(kFvfXyzRhw | kFvfDiffuse | FvfTex(1));
    const float quad[4 * 7] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleStrip, 2, quad, 28), kOk);
    EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleStrip, 2, quad, 24), kErrInvalidCall);
    EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleStrip, 2, nullptr, 28), kErrInvalidCall);
    EXPECT_EQ(rec->DrawCount(), 1u);
}

TEST_F(DrawTest, ALossMidFrameLetsTheFrameRunAndDrawsNothing) {
    Bind(4, {0, 1, 2});
    device->BeginScene();
    ASSERT_EQ(device->BeginStateBlock(), kOk);
    device->SetRenderState(kRsLighting, 0);
    EXPECT_EQ(device->DrawPrimitive(kPtTriangleList, 0, 1), kErrInvalidCall);  // still recording
    // The loss comes while a scene and a recording are both open. The recording is dropped, so the
    // end call reports the loss and leaves the block empty, while settings, draws, clears and the
    // end of the scene report success, letting a frame run to its end.
    rec->InjectLoss();
    Ref<StateBlock> block;
    EXPECT_EQ(device->EndStateBlock(block), kErrDeviceLost);
    EXPECT_FALSE(block);
    EXPECT_EQ(device->SetRenderState(kRsLighting, 0), kOk);
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 0, 0, 4, 0, 1), kOk);
    // Base 5 with four vertices would be refused on a working device, so the success shows that
    // the loss is looked at before the buffers.
    EXPECT_EQ(device->DrawIndexedPrimitive(kPtTriangleList, 5, 0, 4, 0, 1), kOk);  // not even checked
    EXPECT_EQ(device->Clear(0, nullptr, kClearTarget, 0xFF00FF00, 1.0f, 0), kOk);
    EXPECT_EQ(device->EndScene(), kOk);
    EXPECT_EQ(rec->DrawCount(), 0u);
    // The count is 0 although a draw was turned down during the recording above, so it can't be
    // read as a tally of every draw that returned an error.
    EXPECT_EQ(rec->RefusedDrawCount(), 0u);
    // A block begun while the device is lost is not made either.
    device->BeginStateBlock();
    EXPECT_EQ(device->EndStateBlock(block), kErrDeviceLost);
}

TEST_F(DrawTest, ProgramsBuildFromTheirTextForTheirStage) {
    struct Case {
        const char* what;
        bool pixel;
        ProgramSource source;
        Result expected;
    };
    // Where a row gives text alone, the entry point is `main`. The other rows each break one rule:
    // the entry must be in the text, the profile must be for the same stage, and the adapter must
    // support it.
    const Case cases[] = {
        {"a pixel program", true, {"void main() { oC0 = vD0; }"}, kOk},
        {"an entry point", true, {"void MainPS() { oC0 = vD0; }", "MainPS", "ps_2_0"}, kOk},
        {"an entry the text lacks", true, {"void main() { oC0 = vD0; }", "MainPS", "ps_2_0"}, kErrInvalidCall},
        {"a vertex profile for a pixel program", true, {"void MainPS() {}", "MainPS", "vs_2_0"}, kErrInvalidCall},
        {"a profile beyond the adapter", true, {"void MainPS() {}", "MainPS", "ps_3_0"}, kErrInvalidCall},
        {"an unknown profile", false, {"void MainVS() {}", "MainVS", "vs_9_9"}, kErrInvalidCall},
        {"no text", false, {""}, kErrInvalidCall},
        {"a vertex program", false, {"void main() { oPos = aPosition0; }"}, kOk},
    };
    for (const Case& c : cases) {
        Ref<PixelShader> ps;
        Ref<VertexShader> vs;
        const Result r = c.pixel ? device->CreatePixelShader(c.source, ps) : device->CreateVertexShader(c.source, vs);
        EXPECT_EQ(r, c.expected) << c.what;
        // Only one of the two variables is handed to a create call, so the other stays empty. The
        // line checks that an object exists exactly when the call succeeded.
        EXPECT_EQ(bool(ps) || bool(vs), c.expected == kOk) << c.what;
        if (ps) {
            EXPECT_EQ(*RecordingProgramText(ps.Get()), c.source.text);
        }
    }
}

TEST_F(DrawTest, CubeAndVolumeTexturesLockTheirLevels) {
    Ref<CubeTexture> cube;
    // A level count of 0 asks for the full chain: 8, 4, 2, 1, which is four levels. Level 3 is a
    // single texel, hence the pitch of 4 checked below.
    ASSERT_EQ(device->CreateCubeTexture(8, 0, 0, kFmtA8R8G8B8, kPoolManaged, cube), kOk);
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    LockedRect face;
    ASSERT_EQ(cube->LockRect(kCubeFaceNegativeZ, 3, face, nullptr, 0), kOk);
    EXPECT_EQ(face.pitch, 4);
    EXPECT_EQ(cube->LockRect(kCubeFaceNegativeZ, 3, face, nullptr, 0), kErrInvalidCall);  // locked already
    EXPECT_EQ(cube->UnlockRect(kCubeFaceNegativeZ, 3), kOk);
    EXPECT_EQ(cube->LockRect(6, 0, face, nullptr, 0), kErrInvalidCall);
    Ref<Surface> level;
    ASSERT_EQ(cube->GetCubeMapSurface(kCubeFacePositiveY, 1, level), kOk);
    EXPECT_EQ(level->GetDesc().width, 4u);
    EXPECT_EQ(cube->RefCount(), 2u);  // the face surface shares the cube's count

    Ref<VolumeTexture> volume;
    ASSERT_EQ(device->CreateVolumeTexture(8, 4, 2, 0, 0, kFmtA8R8G8B8, kPoolManaged, volume), kOk);
    EXPECT_EQ(volume->GetLevelCount(), 4u);
    VolumeDesc desc;
    // Each side halves on its own and stops at 1: at level 2 the 8 x 4 x 2 volume is 2 x 1 x 1,
    // although plain shifting would make the depth 0.
    volume->GetLevelDesc(2, desc);
    EXPECT_EQ(desc.width, 2u);
    EXPECT_EQ(desc.height, 1u);
    EXPECT_EQ(desc.depth, 1u);
    LockedBox whole, part;
    // The whole level is locked just to learn where it begins. The address is kept after the
    // unlock for the subtraction below, which relies on both locks giving the same storage.
    ASSERT_EQ(volume->LockBox(0, whole, nullptr, 0), kOk);
    volume->UnlockBox(0);
    const Box box{1, 2, 3, 4, 1, 2};
    ASSERT_EQ(volume->LockBox(0, part, &box, 0), kOk);
    // The box starts at x 1, y 2, slice 1. A row is 8 * 4 = 32 bytes and a slice 4 * 32 = 128, so
    // the start lies 128 + 64 + 4 = 196 bytes in.
    EXPECT_EQ(static_cast<uint8_t*>(part.bits) - static_cast<uint8_t*>(whole.bits), 1 * 128 + 2 * 32 + 1 * 4);
    const Box outside{0, 0, 9, 1, 0, 1};
    // The level has to be unlocked first; otherwise the next lock would fail for being a second
    // one, and not for its right edge of 9 on a width of 8.
    volume->UnlockBox(0);
    EXPECT_EQ(volume->LockBox(0, part, &outside, 0), kErrInvalidCall);
}

TEST_F(DrawTest, FormatsAreCheckedForWhatTheyAreMadeFor) {
    struct Case {
        uint32_t usage, type, format;
        Result expected;
    };
    const Case cases[] = {
        {0, kRTypeTexture, kFmtDxt5, kOk},
        {kUsageRenderTarget, kRTypeTexture, kFmtA16B16G16R16F, kOk},
        {kUsageRenderTarget, kRTypeTexture, kFmtDxt1, kErrNotAvailable},
        {kUsageDepthStencil, kRTypeSurface, kFmtD24S8, kOk},
        {kUsageDepthStencil, kRTypeSurface, kFmtA8R8G8B8, kErrNotAvailable},
        {0, kRTypeTexture, kFmtIndex16, kErrNotAvailable},
        {0, kRTypeIndexBuffer, kFmtIndex32, kOk},
        {0, kRTypeTexture, 0x12345678, kErrNotAvailable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(system->CheckDeviceFormat(0, kDevTypeHal, kFmtX8R8G8B8, c.usage, c.type, c.format), c.expected)
            << FormatName(c.format);
    // The query that succeeded in the second row is repeated after the adapter's setting is
    // changed, so the setting is read at each query. The system belongs to this test alone, so the
    // change reaches no other.
    system->Config().adapters[0].floatTargets = false;
    EXPECT_EQ(system->CheckDeviceFormat(0, kDevTypeHal, kFmtX8R8G8B8, kUsageRenderTarget, kRTypeTexture,
                                        kFmtA16B16G16R16F),
              kErrNotAvailable);
}

TEST(RecordingLog, StaysEmptyUntilSwitchedOn) {
    // The test makes its own system because the fixture switches the log on before anything else
    // happens.
    Ref<RecordingSystem> system(new RecordingSystem());
    PresentParameters p = FullScreenParameters();
    Ref<Device> device;
    ASSERT_EQ(system->CreateDevice(0, kDevTypeHal, p.deviceWindow, kCreateHardwareVertexProcessing, p, device), kOk);
    device->Clear(0, nullptr, kClearTarget, 0, 1.0f, 0);
    device->SetRenderState(kRsCullMode, kCullNone);
    EXPECT_TRUE(system->Log().Entries().empty());
    system->Log().SetOn(true);
    device->SetRenderState(kRsCullMode, kCullNone);
    // Exactly one line: the earlier calls are not added afterwards. The same value was already set
    // before the log went on, so a call that changes nothing is logged too. The line gives the
    // state's number and then its value.
    EXPECT_EQ(system->Log().Entries(), std::vector<std::string>{"SetRenderState 22 1"});
}

TEST_F(DrawTest, AClearOfTheWholeImageIsSeenByEveryLaterRead) {
    Ref<Texture> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, texture), kOk);
    Ref<Surface> target, copy;
    texture->GetSurfaceLevel(0, target);
    device->SetRenderTarget(0, target.Get());
    device->CreateOffscreenPlainSurface(4, 4, kFmtA8R8G8B8, kPoolSystemMem, copy);
    // The target is copied into system memory again at every read, so each reading reflects the
    // clears made so far. The row is found through the pitch, which need not equal the width times
    // four.
    auto pixel = [&](uint32_t x, uint32_t y) {
        device->GetRenderTargetData(target.Get(), copy.Get());
        LockedRect locked;
        copy->LockRect(locked, nullptr, 0);
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        copy->UnlockRect();
        return v;
    };
    device->Clear(0, nullptr, kClearTarget, 0xFF112233, 1.0f, 0);
    // The right and bottom edges are not included, so this covers x and y from 0 to 1. Pixel (3,
    // 3) lies outside and must keep the colour of the full clear.
    const Rect corner{0, 0, 2, 2};
    device->Clear(1, &corner, kClearTarget, 0xFF445566, 1.0f, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF445566u);
    EXPECT_EQ(pixel(3, 3), 0xFF112233u);
    // The depth and stencil buffer is the back buffer's size: cleared whole with it as target.
    Ref<Surface> back;
    device->GetBackBuffer(0, back);
    device->SetRenderTarget(0, back.Get());
    device->Clear(0, nullptr, kClearZBuffer | kClearStencil, 0, 0.5f, 7);
    EXPECT_EQ(rec->DepthAt(600, 400), 0.5f);
    EXPECT_EQ(rec->StencilAt(600, 400), 7);
    const Rect strip{0, 0, 640, 1};
    // The strip is row 0 alone, and only the depth flag is given. Row 1 therefore keeps 0.5, and
    // the stencil in row 0 keeps its 7 despite the 0 passed here.
    device->Clear(1, &strip, kClearZBuffer, 0, 0.25f, 0);
    EXPECT_EQ(rec->DepthAt(10, 0), 0.25f);
    EXPECT_EQ(rec->DepthAt(10, 1), 0.5f);
    EXPECT_EQ(rec->StencilAt(10, 0), 7);
}

}  // namespace
