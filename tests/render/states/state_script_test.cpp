// Render-state scripts: the reader's rules, the text it cannot follow, and blocks read from files
// and read again.
#include <filesystem>
#include <fstream>

#include "platform/gfx/GfxStates.h"
#include "render/states/RenStateScript.h"
#include "render/states/RenState.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

// A setting as text: "R <state> <value>", "S <sampler> <state> <value>", "T <stage> <state> <value>".
std::string Describe(const RenState& setting) {
    if (auto* r = dynamic_cast<const RenStateRender*>(&setting))
        return "R " + std::to_string(r->GetState()) + " " + std::to_string(r->GetValue());
    if (auto* s = dynamic_cast<const RenStateSampler*>(&setting))
        return "S " + std::to_string(s->GetSampler()) + " " + std::to_string(s->GetState()) + " " +
               std::to_string(s->GetValue());
    if (auto* t = dynamic_cast<const RenStateTextureStage*>(&setting))
        return "T " + std::to_string(t->GetStage()) + " " + std::to_string(t->GetState()) + " " +
               std::to_string(t->GetValue());
    return "?";
}

std::vector<std::string> Parse(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& setting : ParseStateInformation::ParseText(text)) out.push_back(Describe(*setting));
    return out;
}

// Lines joined with CR LF, each ended.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// One pass of one technique holding the statement lines, after a comment line.
std::string OnePass(std::initializer_list<std::string> statements) {
    std::string text = Lines({"// a script", "TECHNIQUE Solo", "{", "PASS P0", "{"});
    for (const auto& line : statements) text += line + "\r\n";
    return text + Lines({"}", "}"});
}

std::string R(uint32_t state, uint32_t value) { return "R " + std::to_string(state) + " " + std::to_string(value); }

const std::string kExample = Lines({"// comment line", "TECHNIQUE Example", "{", "PASS P0", "{", "CULLMODE = CCW",
                                    "ALPHABLENDENABLE = TRUE", "SRCBLEND = SRCALPHA", "ADDRESSU[0] = CLAMP",
                                    "COLOROP[1] = DISABLE", "}", "}"});

TEST(StateScriptText, TheExampleYieldsItsFiveSettingsInOrder) {
    EXPECT_EQ(Parse(kExample), (std::vector<std::string>{R(gfx::kRsCullMode, 3), R(gfx::kRsAlphaBlendEnable, 1),
                                                          R(gfx::kRsSrcBlend, 5), "S 0 1 3", "T 1 1 1"}));
}

TEST(StateScriptText, OneStatementMakesWhatItsRulesSay) {
    struct Case {
        const char* line;
        std::vector<std::string> settings;
    };
    const float half = 0.5f;
    const Case cases[] = {
        {"cullmode = ccw", {R(gfx::kRsCullMode, 3)}},
        {"CULLMODE = CCW // note", {}},
        {"ZENABLE TRUE", {}},  // the value is the state's own name, which is no keyword
        {"ALPHAREF 128", {R(gfx::kRsAlphaRef, 0)}},
        {"ALPHAREF = 128", {R(gfx::kRsAlphaRef, 128)}},
        {"ADDRESSU[0] CLAMP", {"S 0 1 3"}},
        {"DEPTHBIAS = -0.5", {R(gfx::kRsDepthBias, gfx::FloatBits(half))}},
        {"FOGEND = 2.5e2", {R(gfx::kRsFogEnd, gfx::FloatBits(250.0f))}},
        {"FOGEND = 1e99", {}},  // beyond a float: no infinity
        {"WRAP0 = U | V", {R(gfx::kRsWrap0, 3)}},
        {"WRAP0 = 3", {R(gfx::kRsWrap0, 3)}},
        {"WRAP0 = U | 2", {R(gfx::kRsWrap0, 1)}},
        {"WRAP9 = COORD0 | COORD1 | COORD2 | COORD3", {R(gfx::kRsWrap9, 15)}},
        {"WRAP1 = U | V | W | COORD3 | COORD1", {R(gfx::kRsWrap1, 15)}},  // four names at most
        {"WRAP0 = U |", {R(gfx::kRsWrap0, 1)}},                          // a "|" ending the line
        {"TEXCOORDINDEX[1] = 1 | CAMERASPACEPOSITION", {"T 1 11 131073"}},
        {"TEXCOORDINDEX[1] = 2", {"T 1 11 2"}},
        {"TEXCOORDINDEX[1] = 1 | NOWHERE", {}},
        {"COLORARG1[0] = TEXTURE", {"T 0 2 2"}},
        {"ADDRESSU[8] = CLAMP", {}},   // no such sampler
        {"COLOROP[-1] = ADD", {}},     // no such stage
        {"ADDRESSU = CLAMP", {}},      // no index
        {"MAGFILTER[2 = LINEAR", {}},  // no closing bracket
        {"FOGCOLOR = 5", {}},          // named, never set
        {"BORDERCOLOR[0] = 5", {}},
        {"CONSTANT[0] = 5", {}},
        {"NOSUCHSTATE = 1", {}},
        {"STENCILMASK = 99999999999", {R(gfx::kRsStencilMask, 0x7FFFFFFF)}},
        {"BLENDOPALPHA = REVSUBTRACT", {R(gfx::kRsBlendOpAlpha, 3)}},
        {"VERTEXBLEND = 0WEIGHTS", {R(gfx::kRsVertexBlend, 256)}},
        {"TEXTURETRANSFORMFLAGS[3] = PROJECTED", {"T 3 24 256"}},
        {"MIPMAPLODBIAS[7] = .25", {"S 7 8 " + std::to_string(gfx::FloatBits(0.25f))}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(OnePass({c.line})), c.settings) << c.line;
}

TEST(StateScriptText, OnlyTheFirstPassOfEachTechniqueAllInOneList) {
    const std::string text = Lines({"", "", "TECHNIQUE A", "{", "PASS First", "{", "CULLMODE = NONE", "}",
                                    "PASS Second", "{", "CULLMODE = CW", "}", "}", "TECHNIQUE B", "{", "PASS Only",
                                    "{", "ZFUNC = LESS", "}", "}"});
    EXPECT_EQ(Parse(text), (std::vector<std::string>{R(gfx::kRsCullMode, 1), R(gfx::kRsZFunc, 2)}));
}

TEST(StateScriptText, TextsThatGiveNothing) {
    const std::string cases[] = {
        // A technique on the first line, its brace on the second: too few line ends before it.
        Lines({"TECHNIQUE T", "{", "PASS P", "{", "CULLMODE = CCW", "}", "}"}),
        "CULLMODE = CCW\r\nTECHNIQUE T\r\nPASS P\r\n",  // no "{"
        "",
        std::string("\0TECHNIQUE", 10),
    };
    for (const auto& text : cases) EXPECT_TRUE(Parse(text).empty()) << text;
}

// Text the reader cannot follow ends the pass inside the text; every case ends (under the
// sanitizers, no byte past the text is read).
TEST(StateScriptText, TextItCannotFollowEndsThePass) {
    struct Case {
        std::string text;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        // Lines ended by LF alone: no header is found.
        {"// x\nTECHNIQUE T\n{\nPASS P\n{\nCULLMODE = CCW\n}\n}\n", {}},
        // A last line without its end: a value running into the end of the text is no value,
        // and a pass without its "}" is not read.
        {Lines({"//", "TECHNIQUE T", "{", "PASS P", "{", "CULLMODE = CCW"}) + "}", {R(gfx::kRsCullMode, 3)}},
        {Lines({"//", "TECHNIQUE T", "{", "PASS P", "{", "}"}) + "CULLMODE = CCW", {}},
        {Lines({"//", "TECHNIQUE T", "{", "PASS P", "{"}) + "CULLMODE = CCW", {}},
        // A "{" inside the pass: the statements go on to the first "}".
        {OnePass({"CULLMODE = CW", "{", "ZFUNC = LESS", "}", "ALPHAREF = 3"}),
         {R(gfx::kRsCullMode, 2), R(gfx::kRsZFunc, 2)}},
        // A "}" in a comment: the pass ends there.
        {OnePass({"CULLMODE = CW", "// }", "ZFUNC = LESS"}), {R(gfx::kRsCullMode, 2)}},
        // A statement on the closing brace's line.
        {Lines({"//", "TECHNIQUE T", "{", "PASS P", "{", "CULLMODE = CW }", "ZFUNC = LESS", "}"}),
         {R(gfx::kRsCullMode, 2)}},
        // A pass whose "}" comes before its "{": one statement is read.
        {Lines({"//", "TECHNIQUE T", "{", "PASS P }", "{", "CULLMODE = CW", "ZFUNC = LESS"}),
         {R(gfx::kRsCullMode, 2)}},
        // A pass header with nothing after it.
        {Lines({"//", "TECHNIQUE T", "{", "PASS P", "{"}), {}},
        {Lines({"//", "x", "TECHNIQUE T {", "PASS P {"}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.settings) << c.text;
}

class StateScriptFileTest : public DeviceFixture {
protected:
    void Write(const std::string& name, const std::string& text) {
        const std::filesystem::path folder = std::filesystem::path(m_Folder.Path()) / "Shaders";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    static std::vector<std::string> Settings(const RenStateBlock& block) {
        std::vector<std::string> out;
        for (const auto& setting : block.GetSettings()) out.push_back(Describe(*setting));
        return out;
    }

    TempFolder m_Folder{"tolvenar_state_scripts"};
    DataRootGuard m_Root{m_Folder.Path()};
};

TEST_F(StateScriptFileTest, ABlockReadFromAFileIsRecordedAndReloadedAfterTheNextReset) {
    Write("Probe.fx", OnePass({"CULLMODE = CW", "LIGHTING = FALSE"}));
    Start();
    std::vector<RenState*> parsed;
    const size_t before = StateScriptCount();
    {
        RenStateBlock block("Probe.fx", &parsed);
        EXPECT_EQ(StateScriptCount(), before + 1);
        EXPECT_EQ(Settings(block), (std::vector<std::string>{R(gfx::kRsCullMode, 2), R(gfx::kRsLighting, 0)}));
        ASSERT_EQ(parsed.size(), 2u);
        EXPECT_EQ(parsed[0], block.GetSettings()[0].get());
        ASSERT_NE(block.GetDeviceBlock(), nullptr);  // the device exists: recorded at once
        block.Apply();
        EXPECT_EQ(Rec().Mirror().renderStates[gfx::kRsCullMode], gfx::kCullCw);

        Write("Probe.fx", OnePass({"CULLMODE = NONE"}));
        ReloadStateScripts();
        EXPECT_EQ(Settings(block), (std::vector<std::string>{R(gfx::kRsCullMode, 1)}));
        EXPECT_EQ(parsed.size(), 1u);
        block.Apply();  // still the recorded settings
        EXPECT_EQ(Rec().Mirror().renderStates[gfx::kRsCullMode], gfx::kCullCw);
        block.InvalidateDeviceObjects();
        block.RestoreDeviceObjects();
        block.Apply();
        EXPECT_EQ(Rec().Mirror().renderStates[gfx::kRsCullMode], gfx::kCullNone);

        // A file that is gone leaves the reloaded block empty; the list names nothing deleted.
        std::filesystem::remove(std::filesystem::path(m_Folder.Path()) / "Shaders" / "Probe.fx");
        ReloadStateScripts();
        EXPECT_TRUE(block.GetSettings().empty());
        EXPECT_TRUE(parsed.empty());
    }
    // A block that goes leaves the registry: a reload touches it no more.
    EXPECT_EQ(StateScriptCount(), before);
    ReloadStateScripts();
}

TEST_F(StateScriptFileTest, AMissingFileOrANameOutsideTheFolderLeavesTheBlockAsItWas) {
    Write("Other.fx", OnePass({"CULLMODE = CW"}));
    RenStateBlock block;
    block.Add(std::make_unique<RenStateRender>(gfx::kRsZEnable, 1));
    std::vector<RenState*> parsed{nullptr};
    for (const char* name : {"Missing.fx", "..\\Shaders\\Other.fx", ""}) {
        ParseStateInformation reader(name, &parsed, &block, false);
        EXPECT_FALSE(reader.WasRead()) << name;
        EXPECT_EQ(Settings(block), (std::vector<std::string>{R(gfx::kRsZEnable, 1)})) << name;
        EXPECT_EQ(parsed.size(), 1u);
    }
    ParseStateInformation reader("\\Other.fx", &parsed, &block, false);  // leading backslashes dropped
    EXPECT_TRUE(reader.WasRead());
    EXPECT_EQ(Settings(block), (std::vector<std::string>{R(gfx::kRsZEnable, 1), R(gfx::kRsCullMode, 2)}));
}

}  // namespace
