// Vertex layouts, index bounds and the program contract: the pieces every backend shares.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/gfx/DrawChecks.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/ProgramContract.h"

using namespace gfx;

TEST(VertexLayout, FlexibleFormatSizes) {
    struct Case {
        uint32_t fvf, size;
    };
    const Case cases[] = {
        {kFvfXyz, 12},
        {322, 24},  // position, colour, one coordinate set: the overlays' and glyphs' layout
        {kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfSpecular | FvfTex(2), 48},
        {kFvfXyz | FvfTex(2) | FvfTexCoordSize(kFvfTexFormat4, 1) | FvfTexCoordSize(kFvfTexFormat1, 0), 32},
        {kFvfXyzB3 | kFvfLastBetaUByte4 | kFvfNormal, 36},
        {kFvfXyzW | kFvfPSize, 20},
        {0, 0},                   // no position
        {kFvfNormal, 0},          // no position either
        {kFvfXyz | FvfTex(9), 0}, // more than eight coordinate sets
        {kFvfXyz | FvfTexCoordSize(kFvfTexFormat4, 0), 12},  // the size of a set not there
        {kFvfXyz | 0x0001, 0},    // a bit no code has
    };
    for (const Case& c : cases) EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST(VertexLayout, DeclarationFromAFlexibleFormatReadsTheSameBytes) {
    for (uint32_t fvf : {322u, kFvfXyz | kFvfNormal | FvfTex(1), kFvfXyzB2 | kFvfLastBetaD3dColor | kFvfDiffuse,
                         kFvfXyz | FvfTex(3) | FvfTexCoordSize(kFvfTexFormat3, 2)}) {
        std::vector<VertexElement> decl;
        ASSERT_TRUE(DeclarationFromFvf(fvf, decl)) << fvf;
        EXPECT_TRUE(IsVertexElementEnd(decl.back()));
        EXPECT_EQ(DeclVertexSize(decl.data(), 0), FvfVertexSize(fvf)) << fvf;
    }
    std::vector<VertexElement> decl;
    DeclarationFromFvf(322, decl);
    ASSERT_EQ(decl.size(), 4u);
    EXPECT_EQ(decl[0].usage, kDeclUsagePosition);
    EXPECT_EQ(decl[1].usage, kDeclUsageColor);
    EXPECT_EQ(decl[1].offset, 12);
    EXPECT_EQ(decl[2].type, kDeclTypeFloat2);
    EXPECT_FALSE(DeclarationFromFvf(0, decl));
    EXPECT_TRUE(decl.empty());
}

TEST(VertexLayout, DeclarationsWithoutTheirEndOrWithBadElementsAreRefused) {
    std::vector<VertexElement> endless(80, VertexElement{0, 0, kDeclTypeFloat3, 0, kDeclUsagePosition, 0});
    std::vector<VertexElement> out;
    EXPECT_FALSE(ReadVertexElements(endless.data(), out));
    const VertexElement badType[] = {{0, 0, 40, 0, 0, 0}, kVertexElementEnd};
    const VertexElement badStream[] = {{16, 0, kDeclTypeFloat3, 0, 0, 0}, kVertexElementEnd};
    const VertexElement badUsage[] = {{0, 0, kDeclTypeFloat3, 0, 14, 0}, kVertexElementEnd};
    for (const VertexElement* table : {badType, badStream, badUsage}) EXPECT_FALSE(ReadVertexElements(table, out));
    EXPECT_FALSE(ReadVertexElements(nullptr, out));
    const VertexElement two[] = {{0, 0, kDeclTypeFloat3, 0, kDeclUsagePosition, 0},
                                 {1, 4, kDeclTypeFloat2, 0, kDeclUsageTexCoord, 0},
                                 kVertexElementEnd};
    ASSERT_TRUE(ReadVertexElements(two, out));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(DeclVertexSize(two, 1), 12u);
    const LayoutNeeds needs = NeedsOfDeclaration(out);
    EXPECT_EQ(needs.streams, 3u);
    EXPECT_EQ(needs.vertexBytes[0], 12u);
}

// A buffer locked whole and written in part is measured only where a draw reads it, and exactly
// there, from the buffer's memory as it stands at the draw.
TEST(IndexBoundsTest, ChangedBlocksAreMeasuredFromTheBufferWhenDrawn) {
    IndexBounds bounds;
    bounds.Reset(600);  // three blocks, all zeros
    uint32_t lo = 1, hi = 1;
    ASSERT_TRUE(bounds.Bound(0, 600, lo, hi));
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 0u);
    EXPECT_FALSE(bounds.Bound(590, 20, lo, hi));  // past the end
    EXPECT_FALSE(bounds.Bound(0, 0, lo, hi));
    std::vector<uint16_t> memory(600, 0);
    memory[300] = 77;
    memory[520] = 9;
    bounds.Invalidate(0, 600);  // the whole buffer locked, two indices written
    ASSERT_TRUE(bounds.Bound(256, 10, lo, hi));  // no memory to read: no bound
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, std::numeric_limits<uint32_t>::max());
    ASSERT_TRUE(bounds.Bound(256, 10, lo, hi, memory.data(), 2));
    EXPECT_EQ(hi, 77u);
    memory[300] = 500;  // written without a lock: the block measured at the draw stays
    ASSERT_TRUE(bounds.Bound(300, 1, lo, hi, memory.data(), 2));
    EXPECT_EQ(hi, 77u);
    ASSERT_TRUE(bounds.Bound(512, 88, lo, hi, memory.data(), 2));  // the last block, short of 256
    EXPECT_EQ(hi, 9u);
    bounds.Invalidate(300, 1);  // locked again: measured again, the old 77 gone
    ASSERT_TRUE(bounds.Bound(256, 1, lo, hi, memory.data(), 2));
    EXPECT_EQ(hi, 500u);
    bounds.Invalidate(590, 100);  // the part past the end is ignored
    bounds.Invalidate(700, 1);
    ASSERT_TRUE(bounds.Bound(0, 600, lo, hi, memory.data(), 2));
    EXPECT_EQ(hi, 500u);

    // A draw's check reads the blocks of the range it draws: the index of 77 names the 78th
    // vertex, past a buffer of 40.
    const VertexElement position[] = {{0, 0, kDeclTypeFloat3, 0, kDeclUsagePosition, 0}, kVertexElementEnd};
    std::vector<VertexElement> elements;
    ASSERT_TRUE(ReadVertexElements(position, elements));
    const LayoutNeeds layout = NeedsOfDeclaration(elements);
    StreamBinding streams[kMaxStreams] = {};
    streams[0] = {40 * 12, 0, 12};
    memory[300] = 77;
    bounds.Invalidate(300, 1);
    const IndexBinding binding{&bounds, 2, memory.data()};
    EXPECT_EQ(CheckIndexedDraw(layout, streams, binding, kPtTriangleList, 0, 0, 3), nullptr);
    EXPECT_STREQ(CheckIndexedDraw(layout, streams, binding, kPtTriangleList, 0, 297, 3),
                 "index names a vertex outside its buffer");
}


// The exact measure behind every bound: both index widths, the extremes at either end of the
// run, the widest values a width holds, and an empty run.
TEST(IndexBoundsTest, MeasuringFindsTheSmallestAndLargestOfEitherWidth) {
    struct Case {
        std::vector<uint32_t> values;
        uint32_t lo, hi;
    };
    const Case cases[] = {
        {{5}, 5, 5},
        {{0, 9, 3}, 0, 9},
        {{9, 3, 1}, 1, 9},
        {{4, 2, 65535}, 2, 65535},
        {{7, 7, 7, 7}, 7, 7},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> narrow(c.values.begin(), c.values.end());
        uint32_t lo = 1234, hi = 1234;
        MeasureIndices(narrow.data(), 2, narrow.size(), lo, hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        lo = hi = 1234;
        MeasureIndices(c.values.data(), 4, c.values.size(), lo, hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
    const std::vector<uint32_t> wide{70000, std::numeric_limits<uint32_t>::max(), 65536};
    uint32_t lo = 0, hi = 0;
    MeasureIndices(wide.data(), 4, wide.size(), lo, hi);
    EXPECT_EQ(lo, 65536u);
    EXPECT_EQ(hi, std::numeric_limits<uint32_t>::max());
    lo = hi = 1234;
    MeasureIndices(wide.data(), 4, 0, lo, hi);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 0u);
}
TEST(ProgramContractTest, ComposedProgramsCallTheirEntryAndFinishTheStage) {
    const std::string plain = ComposeProgram(ProgramStage::Pixel, "void main() { oC0 = vD0; }", "");
    EXPECT_EQ(plain.rfind("#version 330 core", 0), 0u);
    EXPECT_NE(plain.find("#define main tol_Main"), std::string::npos);
    EXPECT_NE(plain.find("tol_Main();\n    tol_Finish();"), std::string::npos);
    const std::string named = ComposeProgram(ProgramStage::Vertex, "void RigidVS_Point() {}", "RigidVS_Point");
    EXPECT_EQ(named.find("#define main"), std::string::npos);
    EXPECT_NE(named.find("RigidVS_Point();\n    tol_Finish();"), std::string::npos);
    EXPECT_NE(named.find("TOL_VERTEX"), std::string::npos);
}

TEST(ProgramContractTest, NamesOfInputsSamplersAndProfiles) {
    EXPECT_EQ(VertexInputName(kDeclUsagePosition, 0), "aPosition0");
    EXPECT_EQ(VertexInputName(kDeclUsageTexCoord, 7), "aTexCoord7");
    EXPECT_EQ(VertexInputName(kDeclUsageColor, 1), "aColor1");
    EXPECT_EQ(VertexInputName(kDeclUsageTexCoord, 8), "");
    EXPECT_EQ(VertexInputName(kDeclUsageNormal, 1), "");
    EXPECT_EQ(VertexInputName(kDeclUsageTessFactor, 0), "");
    // Every name the contract gives is declared by the vertex prelude.
    for (uint32_t usage = 0; usage <= kDeclUsageSample; ++usage)
        for (uint32_t index = 0; index < 8; ++index) {
            const std::string name = VertexInputName(usage, index);
            if (name.empty()) continue;
            EXPECT_NE(ProgramPrelude(ProgramStage::Vertex).find("in vec4 " + name + ";"), std::string::npos) << name;
        }
    EXPECT_EQ(SamplerName(3, kRTypeCubeTexture), "sCube3");
    EXPECT_EQ(SamplerName(8, kRTypeTexture), "");
    ProgramStage stage;
    uint32_t version = 0;
    ASSERT_TRUE(ParseProfile("ps_1_4", stage, version));
    EXPECT_EQ(stage, ProgramStage::Pixel);
    EXPECT_EQ(version, 0x104u);
    EXPECT_FALSE(ParseProfile("ps_2_0 ", stage, version));
    EXPECT_FALSE(ParseProfile("", stage, version));
}
