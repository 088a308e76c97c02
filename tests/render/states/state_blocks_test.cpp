// Render states, state blocks, and the renderer's fixed blocks, layouts and globals.
#include <map>
#include <sstream>

#include "platform/gfx/GfxStates.h"
#include "render/device/RenderGlobals.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/render/DeviceFixture.h"
#include "tests/render/states/FixedBlockListings.h"

using Strings = std::vector<std::string>;

namespace {

// Blocks here are made before Start, which brings up the device and has them recorded. The tests
// then compare the recording device's current states with what a block should have set.
class StateBlockTest : public DeviceFixture {
protected:
    void TearDown() override {
        // The fixed objects are shared by the whole program, so they are destroyed after each
        // test, and before the base fixture takes down the device that their device objects belong
        // to.
        DestroyFixedRenderObjects();
        DeviceFixture::TearDown();
    }
    const gfx::RecordingMirror& Mirror() { return Rec().Mirror(); }
    uint32_t RenderState(uint32_t state) { return Mirror().renderStates[state]; }
};

// A block of the given settings, made from a null-terminated array as the fixed blocks are.
std::unique_ptr<RenStateBlock> Block(std::vector<RenState*> settings) {
    // The list is taken by value so that the end marker can be added to a copy. An empty list
    // becomes an array holding just the null. The array is gone once this function returns, so the
    // block may keep the settings, which it then owns, but not the array.
    settings.push_back(nullptr);
    return std::make_unique<RenStateBlock>(settings.data());
}

// An empty list still gives a device block, so callers need no special case for it. The cull mode
// is set by hand first, so that a block touching it would show.
TEST_F(StateBlockTest, AnEmptyBlockRecordsAndAppliesNothing) {
    auto empty = Block({});
    Start();
    ASSERT_NE(empty->GetDeviceBlock(), nullptr);
    EXPECT_EQ(gfx::RecordingStateBlockSize(empty->GetDeviceBlock()), 0);
    Rec().SetRenderState(gfx::kRsCullMode, gfx::kCullNone);
    empty->Apply();
    EXPECT_EQ(RenderState(gfx::kRsCullMode), gfx::kCullNone);
}

// The cull mode is listed twice, first none and then clockwise. Settings are recorded in list
// order, so clockwise is left standing; reordering a list can therefore change the result.
TEST_F(StateBlockTest, ABlockSetsOnlyWhatItListsAndTheLaterOfTwo) {
    auto block = Block({new RenStateRender(gfx::kRsCullMode, gfx::kCullNone),
                        new RenStateSampler(3, gfx::kSampAddressU, gfx::kTAddressClamp),
                        new RenStateTextureStage(1, gfx::kTssColorOp, gfx::kTopModulate),
                        new RenStateRender(gfx::kRsCullMode, gfx::kCullCw)});
    Start();
    Rec().SetRenderState(gfx::kRsSrcBlend, gfx::kBlendSrcAlpha);  // what the previous drawing left
    block->Apply();
    EXPECT_EQ(RenderState(gfx::kRsCullMode), gfx::kCullCw);
    EXPECT_EQ(Mirror().samplerStates[3][gfx::kSampAddressU], gfx::kTAddressClamp);
    EXPECT_EQ(Mirror().stageStates[1][gfx::kTssColorOp], gfx::kTopModulate);
    EXPECT_EQ(RenderState(gfx::kRsSrcBlend), gfx::kBlendSrcAlpha);
}

// The list of settings and the recorded device block are separate: Add and Clear change only the
// list, and the device sees the change when the block is recorded again.
TEST_F(StateBlockTest, ARecordedBlockKeepsItsSettingsUntilTheNextReset) {
    auto block = Block({new RenStateRender(gfx::kRsLighting, 0)});
    Start();
    block->Add(std::make_unique<RenStateRender>(gfx::kRsFogEnable, 1));
    block->CreateDeviceBlock();  // recorded already: nothing
    block->Apply();
    EXPECT_EQ(RenderState(gfx::kRsFogEnable), 0u);
    // Cleared, it still applies what was recorded.
    block->Clear();
    EXPECT_TRUE(block->GetSettings().empty());
    // Lighting is switched on by hand, so the 0 found after Apply can only have come from the
    // recorded block.
    Rec().SetRenderState(gfx::kRsLighting, 1);
    block->Apply();
    EXPECT_EQ(RenderState(gfx::kRsLighting), 0u);
    // The reset records the list as it is now; releasing twice is harmless.
    block->Add(std::make_unique<RenStateRender>(gfx::kRsFogEnable, 1));
    block->InvalidateDeviceObjects();
    block->InvalidateDeviceObjects();
    Rec().InjectLoss(0);
    // This first Present meets the loss, so its result is not checked. The second must succeed,
    // and by then the block has been recorded anew.
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    block->Apply();
    EXPECT_EQ(RenderState(gfx::kRsFogEnable), 1u);
    // One setting, not two: the lighting was cleared from the list before the reset and only the
    // fog was added after it.
    EXPECT_EQ(gfx::RecordingStateBlockSize(block->GetDeviceBlock()), 1);
}

// State 999, sampler 8 and stage state 99 are each turned down, leaving one setting of four. A
// refused setting neither stops the recording nor spoils those after it.
TEST_F(StateBlockTest, SettingsOutOfRangeAreRefusedByTheDeviceAndTheRestRecorded) {
    auto block = Block({new RenStateRender(999, 1), new RenStateSampler(8, gfx::kSampAddressU, 1),
                        new RenStateTextureStage(0, 99, 1), new RenStateRender(gfx::kRsAlphaRef, 7)});
    Start();
    EXPECT_EQ(gfx::RecordingStateBlockSize(block->GetDeviceBlock()), 1);
    block->Apply();
    EXPECT_EQ(RenderState(gfx::kRsAlphaRef), 7u);
}

TEST_F(StateBlockTest, ABlockRecordedThroughALossIsRecordedAfterIt) {
    auto block = Block({new RenStateRender(gfx::kRsLighting, 0)});
    Start();
    Rec().InjectLoss(0);
    // Lets go of the block first; with one still held, CreateDeviceBlock would return without
    // trying the lost device.
    block->InvalidateDeviceObjects();
    Rec().BeginScene();
    block->CreateDeviceBlock();  // lost: no block
    EXPECT_EQ(block->GetDeviceBlock(), nullptr);
    block->Apply();  // nothing to apply, and no harm
    Rec().EndScene();
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    // The test has not called CreateDeviceBlock again, so the block was recorded by the device's
    // own recovery. A failed attempt during the loss must not take it off the list of things to
    // restore.
    EXPECT_NE(block->GetDeviceBlock(), nullptr);
}

// ---- The fixed blocks, against their listing ----------------------------------------------------

struct Expected {
    // Brings the three kinds of setting into one form, so that a listing and a block can be
    // compared directly. Render states have no sampler or stage and leave the index at 0.
    int kind;  // 0 render, 1 sampler, 2 stage
    uint32_t index, state, value;
    // Compares all four members. Comparing two vectors of these then also checks their length and
    // order.
    bool operator==(const Expected&) const = default;
};

// Strips plain spaces only, not tabs or line breaks. Text made of spaces alone comes back empty.
std::string Trim(std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Expands the listing's shorthand: render states by name and value, "sampler N: address A, B[, C]",
// "filter X, Y[, Z]", "max anisotropy N", "stage N: colour OP (A1, A2), alpha OP (A1, A2)" and the
// DISABLE forms.
std::vector<Expected> Expand(const std::string& listing) {
    // These words are values of different render states, so numbers may repeat: GREATER is a
    // comparison and SRCALPHA a blend factor, both 5. NONE is the cull mode here, 1, while the
    // filter table below has its own NONE, 0.
    const std::map<std::string, uint32_t> values = {
        {"FALSE", 0},   {"TRUE", 1},     {"NONE", 1},     {"CCW", 3},        {"GREATER", 5},
        {"ONE", 2},     {"SRCALPHA", 5}, {"INVSRCALPHA", 6}, {"ADD", 1}};
    const std::map<std::string, uint32_t> address = {{"WRAP", 1}, {"CLAMP", 3}};
    const std::map<std::string, uint32_t> filters = {{"NONE", 0}, {"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}};
    const std::map<std::string, uint32_t> ops = {{"MODULATE", 4}, {"DISABLE", 1}};
    const std::map<std::string, uint32_t> args = {{"TEXTURE", 2}, {"DIFFUSE", 0}};
    std::vector<Expected> out;
    // Remembered from one item to the next: "filter" and "max anisotropy" name no sampler and
    // belong to the last "sampler" item before them.
    uint32_t sampler = 0;
    std::stringstream items(listing);
    // A semicolon at the very end adds no item. One followed by spaces would, and that blank item
    // would be looked up as a render state without a name.
    for (std::string item; std::getline(items, item, ';');) {
        item = Trim(item);
        std::string word;
        std::stringstream words(item);
        words >> word;
        // Turns the punctuation into spaces in its own copy and splits on them, so "sampler 0:
        // address WRAP, CLAMP" becomes sampler, 0, address, WRAP, CLAMP and the words can be taken
        // by position.
        auto list = [](std::string text) {
            std::vector<std::string> parts;
            for (char& c : text)
                if (c == ',' || c == '(' || c == ')' || c == ':') c = ' ';
            std::stringstream in(text);
            for (std::string p; in >> p;) parts.push_back(p);
            return parts;
        };
        if (word == "sampler") {
            const auto parts = list(item);  // sampler N address A B [C]
            sampler = std::stoul(parts[1]);
            // The addresses follow each other as U, V and W, with consecutive state numbers.
            // "sampler 2: address WRAP, CLAMP" gives U = 1 and V = 3 on sampler 2 and leaves W
            // out, since a block holds just what is listed.
            for (size_t i = 3; i < parts.size(); ++i)
                out.push_back({1, sampler, uint32_t(gfx::kSampAddressU + i - 3), address.at(parts[i])});
        } else if (word == "filter") {
            const auto parts = list(item);
            // Works like the addresses, with the magnifying, minifying and mip filters in that
            // order. "filter LINEAR, POINT" sets the first two to 2 and 1.
            for (size_t i = 1; i < parts.size(); ++i)
                out.push_back({1, sampler, uint32_t(gfx::kSampMagFilter + i - 1), filters.at(parts[i])});
        } else if (word == "max") {
            out.push_back({1, sampler, gfx::kSampMaxAnisotropy, uint32_t(std::stoul(list(item).back()))});
        } else if (word == "stage") {
            const auto parts = list(item);  // stage N colour OP [A1 A2] [alpha OP [A1 A2]]
            const uint32_t stage = std::stoul(parts[1]);
            size_t i = 2;
            // Colour comes first, then alpha; each operation is followed by its two arguments in
            // the next two state numbers. "stage 0: colour MODULATE (TEXTURE, DIFFUSE), alpha
            // DISABLE" gives the colour operation 4, its arguments 2 and 0, then the alpha
            // operation 1.
            for (uint32_t opState : {uint32_t(gfx::kTssColorOp), uint32_t(gfx::kTssAlphaOp)}) {
                // The alpha half may be missing, as in "stage 1: colour DISABLE", which yields a
                // single setting.
                if (i >= parts.size()) break;
                ++i;  // "colour" or "alpha"
                const uint32_t op = ops.at(parts[i++]);
                out.push_back({2, stage, opState, op});
                // A disabled operation is listed without arguments. Skipping them leaves the
                // position on the word "alpha", where the next round expects it.
                if (op == gfx::kTopDisable) continue;
                out.push_back({2, stage, opState + 1, args.at(parts[i++])});
                out.push_back({2, stage, opState + 2, args.at(parts[i++])});
            }
        } else {
            std::string value;
            words >> value;
            const gfx::StateInfo* state = gfx::FindRenderState(word);
            // An ASSERT cannot be used in a function that returns a value, so the failure is noted
            // here and the item is skipped below.
            EXPECT_NE(state, nullptr) << word;
            if (!state) continue;
            // A value starting with a digit is taken as a number; any other is looked up as a
            // word, and an unknown or absent word makes the lookup throw. The cast is needed
            // because isdigit is undefined for negative characters.
            const bool number = !value.empty() && std::isdigit(static_cast<unsigned char>(value[0]));
            out.push_back({0, 0, state->number, number ? uint32_t(std::stoul(value)) : values.at(value)});
        }
    }
    return out;
}

std::vector<Expected> Recorded(const RenStateBlock& block) {
    std::vector<Expected> out;
    // Keeps the block's own order. A setting of some fourth class would match none of the casts
    // and be left out, so the comparison with the listing would come up short.
    for (const auto& s : block.GetSettings()) {
        if (auto* r = dynamic_cast<const RenStateRender*>(s.get())) out.push_back({0, 0, r->GetState(), r->GetValue()});
        if (auto* p = dynamic_cast<const RenStateSampler*>(s.get()))
            out.push_back({1, p->GetSampler(), p->GetState(), p->GetValue()});
        if (auto* t = dynamic_cast<const RenStateTextureStage*>(s.get()))
            out.push_back({2, t->GetStage(), t->GetState(), t->GetValue()});
    }
    return out;
}

using Accessor = RenStateBlock& (*)();
const std::map<std::string, Accessor>& Accessors() {
    // Holds functions rather than blocks, because the table is built once and lasts for the whole
    // run while the blocks are made and destroyed with each test. A new fixed block needs a row
    // here as well as a listing.
    static const std::map<std::string, Accessor> accessors = {
        {"DecalStateBlock", DecalStateBlock},
        {"OverlayStateBlock", OverlayStateBlock},
        {"OverlayUnfilteredStateBlock", OverlayUnfilteredStateBlock},
        {"OverlayFilteredStateBlock", OverlayFilteredStateBlock},
        {"ParticleStateBlock", ParticleStateBlock},
        {"ZoomStateBlock", ZoomStateBlock},
        {"PostProcessStateBlock", PostProcessStateBlock},
        {"TextStateBlock", TextStateBlock},
        {"SpriteStateBlock", SpriteStateBlock},
        {"ShaderBumpAnisotropicStateBlock", ShaderBumpAnisotropicStateBlock},
        {"ShaderBumpSpecularStateBlock", ShaderBumpSpecularStateBlock},
        {"ShaderBumpTexBlend2StateBlock", ShaderBumpTexBlend2StateBlock},
        {"ShaderGlowStateBlock", ShaderGlowStateBlock},
        {"ShaderAnisotropicSM15StateBlock", ShaderAnisotropicSM15StateBlock},
        {"ShaderAnisotropicSM2StateBlock", ShaderAnisotropicSM2StateBlock},
        {"ShaderBumpSpecularSM15StateBlock", ShaderBumpSpecularSM15StateBlock},
        {"ShaderBumpSpecularSM2StateBlock", ShaderBumpSpecularSM2StateBlock},
        {"ShaderOverlaySM15StateBlock", ShaderOverlaySM15StateBlock},
        {"ShaderOverlaySM2StateBlock", ShaderOverlaySM2StateBlock},
        {"ShaderTexBlend2SM15StateBlock", ShaderTexBlend2SM15StateBlock},
        {"ShaderTexBlend2SM2StateBlock", ShaderTexBlend2SM2StateBlock},
        {"ShaderOverlayStateBlock", ShaderOverlayStateBlock},
        {"ShaderRawGeometryStateBlock", ShaderRawGeometryStateBlock},
        {"ShaderShadowStateBlock", ShaderShadowStateBlock},
        {"ShaderShadowAtlasStateBlock", ShaderShadowAtlasStateBlock},
        {"ShaderTexBlend3StateBlock", ShaderTexBlend3StateBlock},
        {"ShaderTintDistortStateBlock", ShaderTintDistortStateBlock},
        {"ShaderUnlitStateBlock", ShaderUnlitStateBlock},
    };
    return accessors;
}

TEST_F(StateBlockTest, EveryFixedBlockHoldsItsListingInOrder) {
    CreateFixedRenderObjects();
    ASSERT_EQ(std::size(kBlockListings), 28u);
    for (const BlockListing& listing : kBlockListings) {
        // Stops the test with the name of the block; going on to the lookup with a missing name
        // would throw instead.
        ASSERT_TRUE(Accessors().count(listing.name)) << listing.name;
        const RenStateBlock& block = Accessors().at(listing.name)();
        const std::vector<Expected> expected = Expand(listing.settings);
        // Checks the expansion against the count stated in the listing, so a misread listing can
        // be told from a block with the wrong settings.
        EXPECT_EQ(int(expected.size()), listing.count) << listing.name;
        EXPECT_TRUE(Recorded(block) == expected) << listing.name;
    }
    EXPECT_EQ(OverlayAdditiveState().GetState(), gfx::kRsDestBlend);
    EXPECT_EQ(OverlayAdditiveState().GetValue(), gfx::kBlendOne);
}

TEST_F(StateBlockTest, FixedObjectsAreRecordedAndMadeInTheOrderTheyRegistered) {
    // Made before the device starts, so that Start records them in the order in which they
    // registered.
    CreateFixedRenderObjects();
    Start();
    // The blocks, in the order the device recorded them, by their number of settings.
    std::vector<int> recorded;
    // Stays negative until the first block begins, which keeps state calls made earlier from being
    // counted. Each new block sets it back to 0: begin, two sets and end add a 2 to the list.
    int settings = -1;
    for (const std::string& entry : system->Log().Entries()) {
        if (entry == "BeginStateBlock") settings = 0;
        else if (entry.rfind("EndStateBlock", 0) == 0) recorded.push_back(settings);
        else if (settings >= 0 && entry.rfind("Set", 0) == 0) ++settings;
    }
    std::vector<int> listed;
    for (const BlockListing& listing : kBlockListings) listed.push_back(listing.count);
    EXPECT_EQ(recorded, listed);
    EXPECT_EQ(system->Log().Only({"CreateVertexDeclaration"}).size(), 10u);
    const std::vector<RenResource*> registry = RenderDevice::Instance().GetResources();
    // 28 blocks and 10 layouts. The check also guards the fixed positions used below; more
    // resources may follow them.
    ASSERT_GE(registry.size(), 38u);
    for (size_t i = 0; i < 28; ++i)
        EXPECT_EQ(registry[i], &Accessors().at(kBlockListings[i].name)()) << kBlockListings[i].name;
    EXPECT_EQ(registry[28], &ModelVertexDecl());
    // The tenth and last layout: 28 blocks, then nine layouts before it.
    EXPECT_EQ(registry[37], &ScreenVertexDecl());
    // Each applies with one call.
    system->Log().Clear();
    ShaderGlowStateBlock().Apply();
    // However many settings the block holds, applying it is one device call; the line after shows
    // that its settings did arrive.
    EXPECT_EQ(system->Log().Entries().size(), 1u);
    EXPECT_EQ(Rec().Mirror().stageStates[1][gfx::kTssColorOp], gfx::kTopDisable);
}

TEST_F(StateBlockTest, TheTenLayouts) {
    CreateFixedRenderObjects();
    // stream 0 elements as (offset, type, usage, index); the vertex bytes.
    struct Layout {
        ::VertexDeclaration& (*decl)();
        std::vector<std::array<int, 4>> elements;
        // The size of one vertex, which is where the last element ends: the model's tangent starts
        // at 36 and takes 12, giving 48.
        uint32_t bytes;
    };
    using namespace gfx;
    // The elements are packed without gaps, each starting where the one before it ends. The blend
    // indices are stored as a colour and so take 4 bytes. Moving or resizing one element shifts
    // the offsets after it and the vertex size.
    const Layout layouts[] = {
        {ModelVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeFloat3, kDeclUsageNormal, 0},
          {24, kDeclTypeD3dColor, kDeclUsageColor, 0}, {28, kDeclTypeFloat2, kDeclUsageTexCoord, 0},
          {36, kDeclTypeFloat3, kDeclUsageTangent, 0}},
         48},
        {ExtendedModelVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeFloat3, kDeclUsageNormal, 0},
          {24, kDeclTypeD3dColor, kDeclUsageColor, 0}, {28, kDeclTypeFloat2, kDeclUsageTexCoord, 0},
          {36, kDeclTypeFloat3, kDeclUsageTangent, 0}, {48, kDeclTypeFloat3, kDeclUsageTexCoord, 1},
          {60, kDeclTypeD3dColor, kDeclUsageColor, 1}},
         64},
        {SkinnedModelVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeD3dColor, kDeclUsageBlendIndices, 0},
          {16, kDeclTypeFloat3, kDeclUsageNormal, 0}, {28, kDeclTypeFloat2, kDeclUsageTexCoord, 0},
          {36, kDeclTypeFloat3, kDeclUsageTangent, 0}, {48, kDeclTypeD3dColor, kDeclUsageColor, 0}},
         52},
        {DecalVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeFloat3, kDeclUsageNormal, 0},
          {24, kDeclTypeFloat2, kDeclUsageTexCoord, 0}},
         32},
        {ParticleVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeD3dColor, kDeclUsageColor, 0},
          {16, kDeclTypeFloat2, kDeclUsageTexCoord, 0}, {24, kDeclTypeFloat2, kDeclUsageTexCoord, 1},
          {32, kDeclTypeFloat2, kDeclUsageTexCoord, 2}},
         40},
        {ShadowVolumeVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeFloat3, kDeclUsageNormal, 0}},
         24},
        {SkinnedShadowVolumeVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeD3dColor, kDeclUsageBlendIndices, 0},
          {16, kDeclTypeFloat3, kDeclUsageNormal, 0}},
         28},
        {ShadowAtlasVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeFloat2, kDeclUsageTexCoord, 0}},
         20},
        {PostProcessVertexDecl,
         {{0, kDeclTypeFloat4, kDeclUsagePositionT, 0}, {16, kDeclTypeD3dColor, kDeclUsageColor, 0},
          {20, kDeclTypeD3dColor, kDeclUsageColor, 1}, {24, kDeclTypeFloat2, kDeclUsageTexCoord, 0},
          {32, kDeclTypeFloat2, kDeclUsageTexCoord, 1}, {40, kDeclTypeFloat2, kDeclUsageTexCoord, 2},
          {48, kDeclTypeFloat2, kDeclUsageTexCoord, 3}},
         56},
        {ScreenVertexDecl,
         {{0, kDeclTypeFloat3, kDeclUsagePosition, 0}, {12, kDeclTypeD3dColor, kDeclUsageColor, 0},
          {16, kDeclTypeD3dColor, kDeclUsageColor, 1}, {20, kDeclTypeFloat2, kDeclUsageTexCoord, 0},
          {28, kDeclTypeFloat2, kDeclUsageTexCoord, 1}, {36, kDeclTypeFloat2, kDeclUsageTexCoord, 2},
          {44, kDeclTypeFloat2, kDeclUsageTexCoord, 3}},
         52},
    };
    for (const Layout& layout : layouts) {
        std::vector<VertexElement> elements;
        ASSERT_TRUE(ReadVertexElements(layout.decl().GetElements(), elements));
        // Has to hold before the loop, which uses the same index for both lists.
        ASSERT_EQ(elements.size(), layout.elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            const VertexElement& e = elements[i];
            EXPECT_EQ(e.stream, 0);
            EXPECT_EQ(e.method, kDeclMethodDefault);
            // The extra parentheses keep the macro from taking the commas inside the braces as
            // separators between its arguments.
            EXPECT_EQ((std::array<int, 4>{e.offset, e.type, e.usage, e.usageIndex}), layout.elements[i]) << i;
        }
        EXPECT_EQ(DeclVertexSize(layout.decl().GetElements(), 0), layout.bytes);
    }
}

// Needs no device. The globals are read as the program set them up, so the test relies on no
// earlier test in the same run having changed them.
TEST(RenderGlobalsTest, StartValues) {
    EXPECT_EQ(DefaultNoiseTextureName, "default_noise.tga");
    EXPECT_EQ(ScreenshotBaseName, "screenshot");
    EXPECT_EQ(MovieStillBaseName, "moviestill");
    EXPECT_TRUE(FontScratchText.empty());
    EXPECT_TRUE(VertexShaderProfile.empty());
    EXPECT_TRUE(PixelShaderProfile.empty());
    // Two separate nodes share the name "Shaders", so a failure here does not tell by name which
    // of them is wrong.
    for (const DirectoryNode* node : {&ShaderAsmFolderNode, &ShaderHlslFolderNode}) {
        EXPECT_EQ(node->GetName(), "Shaders");
        EXPECT_EQ(node->GetParent(), &DataRootNode());
    }
    EXPECT_EQ(TextureFolderNode.GetName(), "Textures");
    EXPECT_EQ(TextureFolderNode.GetParent(), &DataRootNode());
}

}  // namespace
