// Vertex layouts and vertex and pixel programs on the device.
#include <filesystem>
#include <fstream>
#include <memory>

#include "render/device/ShaderProgramText.h"
#include "render/device/ShaderPrograms.h"
#include "render/device/VertexDeclaration.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

using Strings = std::vector<std::string>;

namespace {

constexpr gfx::VertexElement kLayout[] = {
    {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
    gfx::kVertexElementEnd,
};

class ProgramTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Start();
        ReleaseRenderGlobals();
        system->Log().Clear();
    }
    // Writes a program file under the programs folder ('\' in the name separates folders).
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = std::filesystem::path(m_Folder.Path()) / "Shaders";
        std::string rest = name;
        for (size_t slash; (slash = rest.find('\\')) != std::string::npos; rest.erase(0, slash + 1))
            path /= rest.substr(0, slash);
        std::filesystem::create_directories(path);
        std::ofstream(path / rest, std::ios::binary) << text;
    }
    static std::string TextOf(const gfx::Resource* program) {
        const std::string* text = gfx::RecordingProgramText(program);
        return text ? *text : "(none)";
    }
    size_t Count(const std::string& word) { return system->Log().Only({word}).size(); }

    TempFolder m_Folder{"tolvenar_programs"};
    DataRootGuard m_Root{m_Folder.Path()};
};

TEST_F(ProgramTest, ADeclarationIsMadeOnceAndSetOnEveryCall) {
    VertexDeclaration declaration(kLayout);  // made at once: the device exists
    gfx::Ref<gfx::VertexDeclaration> first(declaration.GetDeclaration());
    ASSERT_TRUE(first);
    declaration.InitDeviceObjects();
    EXPECT_EQ(first->RefCount(), 1u);  // the earlier one is given back
    EXPECT_NE(declaration.GetDeclaration(), first.Get());
    declaration.Set();
    declaration.Set();
    EXPECT_EQ(Count("SetVertexDeclaration"), 2u);
    // A reset leaves it in place.
    gfx::VertexDeclaration* made = declaration.GetDeclaration();
    Rec().InjectLoss(0);
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    EXPECT_EQ(declaration.GetDeclaration(), made);
}

TEST_F(ProgramTest, NamesLoseTheirLeadingBackslashesAndStayInsideTheFolder) {
    Write("Programs\\Glow.psh", "void main() { oC0 = vD0; }");
    Write("secret.psh", "void main() { oC0 = vD1; }");
    RenPixelShader glow("\\\\Programs\\Glow.psh");
    EXPECT_EQ(glow.GetName(), "Programs\\Glow.psh");
    EXPECT_EQ(TextOf(glow.GetProgram()), "void main() { oC0 = vD0; }");
    // Names that climb out of the programs folder reach nothing.
    Write("Programs\\inside.psh", "void main() { oC0 = vD0; }");
    for (const char* name : {"..\\secret.psh", "Programs\\..\\..\\secret.psh", "Programs/../../secret.psh"}) {
        RenPixelShader climbing(name);
        EXPECT_EQ(climbing.GetProgram(), nullptr) << name;
        EXPECT_EQ(climbing.GetPath(), "") << name;
    }
    RenPixelShader dots("Programs\\..inside.psh");  // dots inside a name are no climb
    EXPECT_NE(dots.GetPath(), "");
}

TEST_F(ProgramTest, AMissingFileGivesNoProgramUntilALoadFindsIt) {
    RenVertexShader later("Programs\\Later.vsh");
    EXPECT_EQ(later.GetProgram(), nullptr);
    Write("Programs\\Later.vsh", "void main() { oPos = aPosition0; }");
    later.Load();
    ASSERT_NE(later.GetProgram(), nullptr);
    // A text that no longer builds keeps the program it had.
    Write("Programs\\Later.vsh", "no entry here");
    gfx::VertexShader* built = later.GetProgram();
    RenVertexShader::ReloadAll();
    EXPECT_EQ(later.GetProgram(), built);
    // After a reset the same failure leaves none, since the reset gave the old one back.
    Rec().InjectLoss(0);
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    EXPECT_EQ(later.GetProgram(), nullptr);
}

TEST_F(ProgramTest, TheProfileBeforeTheBraceWinsAndTheCallersComesAfter) {
    struct Case {
        const char* what;
        const char* text;
        const char* profile;
    };
    const Case cases[] = {
        {"a tag after the head", "void MainPS() // #>ps_1_4<#\n{ oC0 = vD0; }", "ps_1_4"},
        {"a tag after the brace", "void MainPS()\n{ oC0 = vD0; } // #>ps_1_4<#", "ps_2_0"},
        {"a tag closed before it opens", "void MainPS() // <# #>ps_1_1<#\n{ }", "ps_2_0"},
        {"no tag", "void MainPS() { oC0 = vD0; }", "ps_2_0"},
    };
    for (const Case& c : cases) {
        Write("SM2\\Programs\\Tagged.hlsl", c.text);
        RenPixelShader program("SM2\\Programs\\Tagged.hlsl", "MainPS", "ps_2_0");
        EXPECT_NE(program.GetProgram(), nullptr) << c.what;
        EXPECT_EQ(program.GetBuiltProfile(), c.profile) << c.what;
    }
}

TEST_F(ProgramTest, APixelProgramBuildsFromItsEmbeddedTextAndAVertexProgramFromTheSource) {
    const std::string source = "// PQASM(MainPS) { oC0 = vD0 * pc[0]; }\nvoid MainPS() { oC0 = vD1; }\n";
    Write("SM2\\Programs\\Embedded.hlsl", source);
    RenPixelShader pixel("SM2\\Programs\\Embedded.hlsl", "MainPS", "ps_2_0");
    EXPECT_EQ(TextOf(pixel.GetProgram()), "void main() {\n oC0 = vD0 * pc[0]; \n}\n");
    EXPECT_EQ(pixel.GetBuiltProfile(), "");
    Write("SM2\\Programs\\EmbeddedVS.hlsl", "// PQASM(MainVS) { oPos = aPosition0; }\nvoid MainVS() {}\n");
    RenVertexShader vertex("SM2\\Programs\\EmbeddedVS.hlsl", "MainVS", "vs_2_0");
    EXPECT_EQ(TextOf(vertex.GetProgram()), "// PQASM(MainVS) { oPos = aPosition0; }\nvoid MainVS() {}\n");
}

TEST_F(ProgramTest, TheCurrentProgramIsSetOnceUntilTheCachesAreForgotten) {
    Write("Programs\\A.psh", "void main() { oC0 = vD0; }");
    Write("Programs\\A.vsh", "void main() { oPos = aPosition0; }");
    RenPixelShader pixel("Programs\\A.psh");
    RenVertexShader vertex("Programs\\A.vsh");
    system->Log().Clear();
    SetPixelShaderCached(&pixel);
    SetPixelShaderCached(&pixel);
    vertex.Set();
    vertex.Set();
    EXPECT_EQ(Count("SetPixelShader"), 1u);
    EXPECT_EQ(Count("SetVertexShader"), 1u);
    ReleaseRenderGlobals();
    pixel.Set();
    vertex.Set();
    EXPECT_EQ(Count("SetPixelShader"), 2u);
    EXPECT_EQ(Count("SetVertexShader"), 2u);
    EXPECT_EQ(RenPixelShader::All(), std::vector<RenPixelShader*>{&pixel});
}

TEST_F(ProgramTest, ADestroyedProgramIsNoLongerTheCurrentOne) {
    Write("Programs\\A.psh", "void main() { oC0 = vD0; }");
    auto first = std::make_unique<RenPixelShader>("Programs\\A.psh");
    first->Set();
    first.reset();
    EXPECT_EQ(RenPixelShader::Current(), nullptr);
    // A program made in its place (perhaps at its address) reaches the device when set.
    auto second = std::make_unique<RenPixelShader>("Programs\\A.psh");
    system->Log().Clear();
    second->Set();
    EXPECT_EQ(Count("SetPixelShader"), 1u);
    gfx::Ref<gfx::PixelShader> bound;
    Rec().GetPixelShader(bound);
    EXPECT_EQ(bound.Get(), second->GetProgram());
}

TEST_F(ProgramTest, ProgramsBuildAgainAfterAReset) {
    Write("Programs\\A.psh", "void main() { oC0 = vD0; }");
    RenPixelShader pixel("Programs\\A.psh");
    system->Log().Clear();
    Rec().InjectLoss(0);
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    EXPECT_EQ(Count("CreatePixelShader"), 1u);
    EXPECT_NE(pixel.GetProgram(), nullptr);
}

TEST(ShaderProgramTextTest, TextRules) {
    const uint8_t bytes[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(ProgramFileText(bytes, 4), "ab");
    EXPECT_EQ(ProgramFileText(bytes, 2), "ab");
    EXPECT_EQ(ProgramFileText(nullptr, 0), "");
    EXPECT_EQ(ProgramProfile("MainPS #>ps_1_1<# {", "MainPS", "x"), "ps_1_1");
    EXPECT_EQ(ProgramProfile("#>ps_1_1<# MainPS {", "MainPS", "x"), "x");  // before the entry point
    EXPECT_EQ(ProgramProfile("MainPS #>ps_1_1<#", "MainPS", "x"), "x");    // no brace
    EXPECT_EQ(ProgramProfile("Main #>a<# {", "MainPS", "x"), "x");
    EXPECT_EQ(EmbeddedProgramText("PQASM(E) {body}", "E"), "body");
    EXPECT_EQ(EmbeddedProgramText("PQASM(E) }{", "E"), "");
    EXPECT_EQ(EmbeddedProgramText("PQASM(F) {body}", "E"), "");
    EXPECT_EQ(EmbeddedProgramText("PQASM(E) {}", "E"), "");
    EXPECT_EQ(ProgramName("\\\\\\a\\b"), "a\\b");
    EXPECT_TRUE(IsProgramNameInside("a\\..b\\c"));
    EXPECT_FALSE(IsProgramNameInside(".."));
    EXPECT_FALSE(IsProgramNameInside("a/..\\b"));
}

}  // namespace
