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

// One stream with three floats of position at offset 0. The end marker is required, because the
// array is passed on without a length.
constexpr gfx::VertexElement kLayout[] = {
    {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
    gfx::kVertexElementEnd,
};

// Gives each test a started device and a temporary data root, in which it writes the program files
// it needs. The usual path is Write(), then a program object that builds itself from the file,
// then checks on its text, its registers or the logged device calls.
class ProgramTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Start();
        // Forgets the current vertex and pixel programs, so the first Set() of a test is sent to
        // the device.
        ReleaseRenderGlobals();
        system->Log().Clear();
    }
    // Writes a program file under the programs folder ('\' in the name separates folders).
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = std::filesystem::path(m_Folder.Path()) / "Shaders";
        std::string rest = name;
        // Takes one folder off the front per round: "SM2\Programs\Tagged.hlsl" gives SM2, then
        // Programs, and leaves Tagged.hlsl as the file. A name without a backslash goes straight
        // into the programs folder.
        for (size_t slash; (slash = rest.find('\\')) != std::string::npos; rest.erase(0, slash + 1))
            path /= rest.substr(0, slash);
        std::filesystem::create_directories(path);
        // Binary mode keeps line ends as they are given. An existing file is replaced, which the
        // reload tests use to change a program.
        std::ofstream(path / rest, std::ios::binary) << text;
    }
    // Returns "(none)" when the recording device has no text for the program, so a failed build
    // shows up as a readable difference and not as a null access.
    static std::string TextOf(const gfx::Resource* program) {
        const std::string* text = gfx::RecordingProgramText(program);
        return text ? *text : "(none)";
    }
    size_t Count(const std::string& word) { return system->Log().Only({word}).size(); }

    // Declared before the guard, which takes its path. Members are destroyed in reverse, so the
    // guard goes while the folder is still there.
    TempFolder m_Folder{"tolvenar_programs"};
    DataRootGuard m_Root{m_Folder.Path()};
};

TEST_F(ProgramTest, ADeclarationIsMadeOnceAndSetOnEveryCall) {
    ::VertexDeclaration declaration(kLayout);  // made at once: the device exists
    // A reference of the test's own keeps the first declaration alive after it is replaced. That
    // makes the count below readable and also rules out that the new one gets the same address.
    gfx::Ref<gfx::VertexDeclaration> first(declaration.GetDeclaration());
    ASSERT_TRUE(first);
    declaration.InitDeviceObjects();
    EXPECT_EQ(first->RefCount(), 1u);  // the earlier one is given back
    EXPECT_NE(declaration.GetDeclaration(), first.Get());
    // Nothing is remembered for declarations, so two equal calls give two device calls.
    declaration.Set();
    declaration.Set();
    EXPECT_EQ(Count("SetVertexDeclaration"), 2u);
    // A reset leaves it in place.
    gfx::VertexDeclaration* made = declaration.GetDeclaration();
    // The first Present() meets the loss and the second recovers; the same pair is used in the
    // tests below.
    Rec().InjectLoss(0);
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    EXPECT_EQ(declaration.GetDeclaration(), made);
}

TEST_F(ProgramTest, NamesLoseTheirLeadingBackslashesAndStayInsideTheFolder) {
    Write("Programs\\Glow.psh", "void main() { oC0 = vD0; }");
    Write("secret.psh", "void main() { oC0 = vD1; }");
    // The name starts with two backslashes, and both are taken off before it is looked up.
    RenPixelShader glow("\\\\Programs\\Glow.psh");
    EXPECT_EQ(glow.GetName(), "Programs\\Glow.psh");
    EXPECT_EQ(TextOf(glow.GetProgram()), "void main() { oC0 = vD0; }");
    // Names that climb out of the programs folder reach nothing.
    Write("Programs\\inside.psh", "void main() { oC0 = vD0; }");
    // The names climb at the start or after a folder, with either separator.
    for (const char* name : {"..\\secret.psh", "Programs\\..\\..\\secret.psh", "Programs/../../secret.psh"}) {
        RenPixelShader climbing(name);
        EXPECT_EQ(climbing.GetProgram(), nullptr) << name;
        // An empty path shows that the name itself was refused, not merely that its file was
        // missing.
        EXPECT_EQ(climbing.GetPath(), "") << name;
    }
    RenPixelShader dots("Programs\\..inside.psh");  // dots inside a name are no climb
    // No file of this name was written, so the path and not a program shows that the name was
    // accepted.
    EXPECT_NE(dots.GetPath(), "");
}

TEST_F(ProgramTest, AMissingFileGivesNoProgramUntilALoadFindsIt) {
    // A program object is usable without its file: it stays empty and can be loaded again later.
    RenVertexShader later("Programs\\Later.vsh");
    EXPECT_EQ(later.GetProgram(), nullptr);
    Write("Programs\\Later.vsh", "void main() { oPos = aPosition0; }");
    later.Load();
    ASSERT_NE(later.GetProgram(), nullptr);
    // A text that no longer builds keeps the program it had.
    Write("Programs\\Later.vsh", "no entry here");
    gfx::VertexShader* built = later.GetProgram();
    // Loads every living vertex program anew from disk. The device was not reset, so there is
    // still an old program to fall back on.
    RenVertexShader::ReloadAll();
    EXPECT_EQ(later.GetProgram(), built);
    // After a reset the same failure leaves none, since the reset gave the old one back.
    Rec().InjectLoss(0);
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    EXPECT_EQ(later.GetProgram(), nullptr);
}

// A program that cannot be had says so once per run, with its path as it is on disk; a missing
// programs folder is said once for all its programs.
TEST_F(ProgramTest, AMissingOrEmptyProgramAndAMissingFolderAreSaidOnce) {
    testing::internal::CaptureStderr();
    RenVertexShader noFolder("Programs\\First.vsh");
    RenPixelShader alsoNoFolder("Programs\\Second.psh");
    // A second try at the same missing program must add nothing to the output.
    noFolder.Load();
    std::string said = testing::internal::GetCapturedStderr();
    const std::string folder = m_Folder.Path() + "/Shaders/Programs";
    // The whole output is compared, so a repeated line or a separate line for either program would
    // fail.
    EXPECT_EQ(said,
              "Shaders: the folder " + folder + " is missing; none of its programs is built\n");

    // Writing this file also creates the folder, so from here on the messages are about single
    // files.
    Write("Programs\\Empty.vsh", "");
    testing::internal::CaptureStderr();
    RenVertexShader gone("Programs\\Gone.vsh");
    RenVertexShader empty("Programs\\Empty.vsh");
    gone.Load();
    empty.Load();
    said = testing::internal::GetCapturedStderr();
    // Two constructions and two loads make four attempts, but each file is named once.
    EXPECT_EQ(said, "Shaders: " + folder +
                        "/Gone.vsh is missing; the program is not built\n"
                        "Shaders: " +
                        folder + "/Empty.vsh is empty; the program is not built\n");
    EXPECT_EQ(gone.GetProgram(), nullptr);
    EXPECT_EQ(empty.GetProgram(), nullptr);
}

TEST_F(ProgramTest, TheProfileBeforeTheBraceWinsAndTheCallersComesAfter) {
    struct Case {
        const char* what;
        const char* text;
        const char* profile;
    };
    // A tag counts only between the entry point's name and its opening brace. In the third case
    // the first closing mark after the name stands before the opening one, so there is no valid
    // tag and the caller's profile is used.
    const Case cases[] = {
        {"a tag after the head", "void MainPS() // #>ps_1_4<#\n{ oC0 = vD0; }", "ps_1_4"},
        {"a tag after the brace", "void MainPS()\n{ oC0 = vD0; } // #>ps_1_4<#", "ps_2_0"},
        {"a tag closed before it opens", "void MainPS() // <# #>ps_1_1<#\n{ }", "ps_2_0"},
        {"no tag", "void MainPS() { oC0 = vD0; }", "ps_2_0"},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, and the program object is made anew so that it
        // reads the new text.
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
    // The text between the braces of the embedded block becomes the body of main(), and the source
    // function below it is ignored.
    EXPECT_EQ(TextOf(pixel.GetProgram()), "void main() {\n oC0 = vD0 * pc[0]; \n}\n");
    // No profile takes part in a build from embedded text, so the name stays empty.
    EXPECT_EQ(pixel.GetBuiltProfile(), "");
    Write("SM2\\Programs\\EmbeddedVS.hlsl", "// PQASM(MainVS) { oPos = aPosition0; }\nvoid MainVS() {}\n");
    RenVertexShader vertex("SM2\\Programs\\EmbeddedVS.hlsl", "MainVS", "vs_2_0");
    // For a vertex program the same kind of line is just a comment, and the whole source goes to
    // the device unchanged.
    EXPECT_EQ(TextOf(vertex.GetProgram()), "// PQASM(MainVS) { oPos = aPosition0; }\nvoid MainVS() {}\n");
}

TEST_F(ProgramTest, TheCurrentProgramIsSetOnceUntilTheCachesAreForgotten) {
    Write("Programs\\A.psh", "void main() { oC0 = vD0; }");
    Write("Programs\\A.vsh", "void main() { oPos = aPosition0; }");
    RenPixelShader pixel("Programs\\A.psh");
    RenVertexShader vertex("Programs\\A.vsh");
    system->Log().Clear();
    // The free function and the member Set() are two ways to the same remembered program, and
    // setting what is already current sends nothing.
    SetPixelShaderCached(&pixel);
    SetPixelShaderCached(&pixel);
    vertex.Set();
    vertex.Set();
    EXPECT_EQ(Count("SetPixelShader"), 1u);
    EXPECT_EQ(Count("SetVertexShader"), 1u);
    // The device still has both programs bound, but the next Set() of each goes out again, taking
    // each count from 1 to 2.
    ReleaseRenderGlobals();
    pixel.Set();
    vertex.Set();
    EXPECT_EQ(Count("SetPixelShader"), 2u);
    EXPECT_EQ(Count("SetVertexShader"), 2u);
    // The list holds living pixel programs only: the vertex program is not in it, and a destroyed
    // program leaves it.
    EXPECT_EQ(RenPixelShader::All(), std::vector<RenPixelShader*>{&pixel});
}

TEST_F(ProgramTest, ADestroyedProgramIsNoLongerTheCurrentOne) {
    Write("Programs\\A.psh", "void main() { oC0 = vD0; }");
    auto first = std::make_unique<RenPixelShader>("Programs\\A.psh");
    first->Set();
    first.reset();
    // Were the old pointer kept, a new program at the same address would be taken for the current
    // one and its Set() would be dropped.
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
    // Drops the first creation from the log, so the one counted below is the rebuild after the
    // reset.
    system->Log().Clear();
    Rec().InjectLoss(0);
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    EXPECT_EQ(Count("CreatePixelShader"), 1u);
    EXPECT_NE(pixel.GetProgram(), nullptr);
}

TEST(ShaderProgramTextTest, TextRules) {
    const uint8_t bytes[] = {'a', 'b', 0, 'c'};
    // The text ends at the first zero byte or at the given size, whichever comes first.
    EXPECT_EQ(ProgramFileText(bytes, 4), "ab");
    EXPECT_EQ(ProgramFileText(bytes, 2), "ab");
    EXPECT_EQ(ProgramFileText(nullptr, 0), "");
    EXPECT_EQ(ProgramProfile("MainPS #>ps_1_1<# {", "MainPS", "x"), "ps_1_1");
    EXPECT_EQ(ProgramProfile("#>ps_1_1<# MainPS {", "MainPS", "x"), "x");  // before the entry point
    EXPECT_EQ(ProgramProfile("MainPS #>ps_1_1<#", "MainPS", "x"), "x");    // no brace
    // Without the entry point in the text, a tag is not looked at and the given profile is
    // returned.
    EXPECT_EQ(ProgramProfile("Main #>a<# {", "MainPS", "x"), "x");
    EXPECT_EQ(EmbeddedProgramText("PQASM(E) {body}", "E"), "body");
    // A closing brace in front of the opening one gives no text. An empty body gives the same
    // result, so callers cannot tell it from a missing block.
    EXPECT_EQ(EmbeddedProgramText("PQASM(E) }{", "E"), "");
    EXPECT_EQ(EmbeddedProgramText("PQASM(F) {body}", "E"), "");
    EXPECT_EQ(EmbeddedProgramText("PQASM(E) {}", "E"), "");
    EXPECT_EQ(ProgramName("\\\\\\a\\b"), "a\\b");
    EXPECT_TRUE(IsProgramNameInside("a\\..b\\c"));
    EXPECT_FALSE(IsProgramNameInside(".."));
    // The part ".." is refused even though this name would end up inside the folder again, and
    // both separators divide a name into parts.
    EXPECT_FALSE(IsProgramNameInside("a/..\\b"));
}

}  // namespace

// ---- Named constants and includes -----------------------------------------------------------

namespace {

// Reads one register back from the device, so the checks see what was really stored and not what
// the program object believes it wrote.
Vec4 VertexRegister(gfx::Device& device, uint32_t reg) {
    float v[4] = {};
    device.GetVertexShaderConstantF(reg, v, 1);
    return {v[0], v[1], v[2], v[3]};
}

Vec4 PixelRegister(gfx::Device& device, uint32_t reg) {
    float v[4] = {};
    device.GetPixelShaderConstantF(reg, v, 1);
    return {v[0], v[1], v[2], v[3]};
}

// Compares exactly. The values used here are small whole numbers or sums of powers of two, which
// floats hold without rounding.
bool Same(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

TEST_F(ProgramTest, NamedConstantsWriteTheirRegistersAndNoFurther) {
    // Each line gives a name, the first register with its stage, and the number of registers.
    // Bones is deliberately no multiple of four, so that an array can be cut inside a matrix.
    Write("SM2\\Programs\\Named.hlsl",
          "// constant Frame vc1 4\n"
          "// constant Bones vc15 6\n"
          "// constant Light vc7 1\n"
          "// constant Count vc9 1\n"
          "// constant Tint pc0 1\n"
          "void MainVS() // #>vs_2_0<#\n{ oPos = vc[1]; }\n");
    RenVertexShader vertex("SM2\\Programs\\Named.hlsl", "MainVS", "vs_2_0");
    ASSERT_NE(vertex.GetProgram(), nullptr);
    ASSERT_NE(vertex.GetConstantTable(), nullptr);
    EXPECT_EQ(vertex.GetConstantTable()->constants.size(), 4u);  // the pixel line is the other stage's
    EXPECT_EQ(vertex.GetConstant("Tint"), nullptr);
    gfx::Device& device = Rec();
    const float zero[4 * 30] = {};
    // Registers 0 to 29 start at zero, so a write past the end of a constant shows as a value that
    // is no longer zero.
    device.SetVertexShaderConstantF(0, zero, 30);

    // A matrix goes in transposed: register k holds column k.
    Matrix44 m;
    // Element (r, c) is 4r + c, so column 0 reads 0, 4, 8, 12 and column 3 reads 3, 7, 11, 15.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = float(r * 4 + c);
    vertex.SetMatrix(vertex.GetConstant("Frame"), m);
    EXPECT_TRUE(Same(VertexRegister(device, 1), {0, 4, 8, 12}));
    EXPECT_TRUE(Same(VertexRegister(device, 4), {3, 7, 11, 15}));
    // Two matrices into six registers: the second is cut after two of its columns.
    const Matrix44 two[2] = {m, m};
    // Bones covers registers 15 to 20: the first matrix fills 15 to 18 and the second gets 19 and
    // 20. Register 21 must stay zero.
    vertex.SetMatrixArray(vertex.GetConstant("Bones"), two, 2);
    EXPECT_TRUE(Same(VertexRegister(device, 19), {0, 4, 8, 12}));
    EXPECT_TRUE(Same(VertexRegister(device, 20), {1, 5, 9, 13}));
    EXPECT_TRUE(Same(VertexRegister(device, 21), {0, 0, 0, 0}));
    // Each whole matrix of an array lands in its own four registers, transposed.
    Matrix44 n = m;
    // Adding 100 tells the two matrices apart, so writing the first one twice or swapping them
    // would be noticed.
    for (auto& row : n.m)
        for (float& f : row) f += 100.0f;
    const Matrix44 mixed[2] = {n, m};
    vertex.SetMatrixArray(vertex.GetConstant("Bones"), mixed, 2);
    EXPECT_TRUE(Same(VertexRegister(device, 15), {100, 104, 108, 112}));
    EXPECT_TRUE(Same(VertexRegister(device, 18), {103, 107, 111, 115}));
    EXPECT_TRUE(Same(VertexRegister(device, 19), {0, 4, 8, 12}));
    EXPECT_TRUE(Same(VertexRegister(device, 20), {1, 5, 9, 13}));
    // A vector array longer than its constant stops at the declared size.
    const Vec4 vectors[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}};
    // Light is one register long, so only the first of the three vectors is written and register 8
    // keeps its zero.
    vertex.SetVectorArray(vertex.GetConstant("Light"), vectors, 3);
    EXPECT_TRUE(Same(VertexRegister(device, 7), {1, 2, 3, 4}));
    EXPECT_TRUE(Same(VertexRegister(device, 8), {0, 0, 0, 0}));
    vertex.SetInt(vertex.GetConstant("Count"), 7);
    // An integer is stored as a float in x, with the other three components set to zero.
    EXPECT_TRUE(Same(VertexRegister(device, 9), {7, 0, 0, 0}));
    // An absent name has a null handle, through which nothing is written.
    system->Log().Clear();
    vertex.SetVector(vertex.GetConstant("Missing"), {1, 1, 1, 1});
    // Checked in the log, since a write of unknown target could not be found by reading a
    // register.
    EXPECT_EQ(Count("SetVertexShaderConstantF"), 0u);
}

TEST_F(ProgramTest, APixelProgramsTableTakesItsOwnLines) {
    Write("SM2\\Programs\\Pixel.hlsl", "// constant Tint pc31 1\n// constant Far vc255 1\n"
                                       "void MainPS() // #>ps_2_0<#\n{ oC0 = pc[31]; }\n");
    RenPixelShader pixel("SM2\\Programs\\Pixel.hlsl", "MainPS", "ps_2_0");
    ASSERT_NE(pixel.GetConstant("Tint"), nullptr);
    // The vertex line in the same file is neither offered to the pixel program nor a reason for
    // its build to fail.
    EXPECT_EQ(pixel.GetConstant("Far"), nullptr);
    pixel.SetVector(pixel.GetConstant("Tint"), {0.25f, 0.5f, 0.75f, 1});
    EXPECT_TRUE(Same(PixelRegister(Rec(), 31), {0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(ProgramTest, ConstantsPastTheLastRegisterAndBadLinesFailTheBuild) {
    struct Case {
        const char* what;
        const char* line;
        bool pixel;
    };
    // The last register used is first + size - 1: vc254 with size 3 ends at 256, past 255, and
    // pc31 with size 2 ends at 32, past 31. The other lines lack a usable size or give a name
    // twice.
    const Case cases[] = {
        {"vertex past c255", "// constant Far vc254 3\n", false},
        {"pixel past c31", "// constant Far pc31 2\n", true},
        {"pixel at c32", "// constant Far pc32 1\n", true},
        {"no size", "// constant Far vc3\n", false},
        {"size 0", "// constant Far pc3 0\n", true},
        {"twice", "// constant A vc3 1\n// constant A vc4 1\n", false},
    };
    for (const Case& c : cases) {
        // Both entry points are present and well formed, so the constant line is what makes each
        // build fail.
        Write("SM2\\Programs\\Bad.hlsl", std::string(c.line) + "void MainVS() // #>vs_2_0<#\n{ }\n"
                                                               "void MainPS() // #>ps_2_0<#\n{ }\n");
        if (c.pixel) {
            RenPixelShader program("SM2\\Programs\\Bad.hlsl", "MainPS", "ps_2_0");
            EXPECT_EQ(program.GetProgram(), nullptr) << c.what;
            // The result of the compilation is kept even when no program comes of it, so a caller
            // can tell a failed build from one that was never tried.
            ASSERT_NE(program.GetCompileResult(), nullptr) << c.what;
            EXPECT_FALSE(program.GetCompileResult()->Built()) << c.what;
        } else {
            RenVertexShader program("SM2\\Programs\\Bad.hlsl", "MainVS", "vs_2_0");
            EXPECT_EQ(program.GetProgram(), nullptr) << c.what;
        }
    }
}

TEST_F(ProgramTest, AFailedReloadKeepsTheOldBuildUntilAReset) {
    Write("SM2\\Programs\\Reload.hlsl", "// constant Light vc7 1\nvoid MainVS() // #>vs_2_0<#\n{ }\n");
    RenVertexShader vertex("SM2\\Programs\\Reload.hlsl", "MainVS", "vs_2_0");
    gfx::VertexShader* built = vertex.GetProgram();
    ASSERT_NE(built, nullptr);
    ASSERT_TRUE(vertex.GetCompileResult() && vertex.GetCompileResult()->Built());
    // Kept as an address, since the test asks whether the same table is still in use, not just an
    // equal one.
    const gfx::ConstantTable* table = vertex.GetConstantTable();
    // The source loses its entry point: the reload fails.
    Write("SM2\\Programs\\Reload.hlsl", "// constant Light vc7 1\nvoid Other() {}\n");
    RenVertexShader::ReloadAll();
    EXPECT_EQ(vertex.GetProgram(), built);
    EXPECT_EQ(vertex.GetConstantTable(), table);
    ASSERT_NE(vertex.GetCompileResult(), nullptr);
    // After a failed reload the result describes the latest attempt, while program and table still
    // come from the last good build. Code that reads the result must not take it for the state of
    // the program in use.
    EXPECT_FALSE(vertex.GetCompileResult()->Built());
    // After a reset the same failure leaves nothing.
    Rec().InjectLoss(0);
    RenderDevice::Instance().Present();
    ASSERT_TRUE(RenderDevice::Instance().Present());
    EXPECT_EQ(vertex.GetProgram(), nullptr);
    // The table goes together with the program, so no handle can be looked up for a program that
    // is not there.
    EXPECT_EQ(vertex.GetConstantTable(), nullptr);
}

TEST_F(ProgramTest, IncludesAreFoundBesideTheFileAndStayInsideTheFolder) {
    Write("Programs\\Common.inc", "// constant Light vc7 1\nvec4 Lit() { return vc[7]; }\n");
    // The path is relative to the file that holds the include, here the Nested folder, not to the
    // program that started the build.
    Write("Programs\\Nested\\Deep.inc", "#include \"../Common.inc\"\n");
    Write("Programs\\Lit.vsh", "#include \"Common.inc\"\nvoid main() { oPos = Lit(); }\n");
    RenVertexShader lit("Programs\\Lit.vsh");
    ASSERT_NE(lit.GetProgram(), nullptr);
    EXPECT_NE(TextOf(lit.GetProgram()).find("vec4 Lit()"), std::string::npos);
    // From SM2\Programs the name goes up two folders and down to Programs\Nested\Deep.inc, which
    // in turn leads to Programs\Common.inc. Climbing is fine as long as the result stays in the
    // programs folder.
    Write("SM2\\Programs\\Deep.hlsl", "#include \"../../Programs/Nested/Deep.inc\"\n"
                                      "void MainVS() // #>vs_2_0<#\n{ oPos = Lit(); }\n");
    RenVertexShader deep("SM2\\Programs\\Deep.hlsl", "MainVS", "vs_2_0");
    ASSERT_NE(deep.GetProgram(), nullptr);
    EXPECT_NE(deep.GetConstant("Light"), nullptr);  // a constant line of an included file counts

    Write("secret.inc", "void main() {}\n");
    Write("Programs\\Self.inc", "#include \"Self.inc\"\n");
    Write("Programs\\A.inc", "#include \"B.inc\"\n");
    Write("Programs\\B.inc", "#include \"A.inc\"\n");
    // Nine files, Chain0 to Chain8, each including the next one and the last including nothing.
    // Starting at Chain0 this is nine levels of includes, one too many.
    for (int i = 0; i < 9; ++i)
        Write("Programs\\Chain" + std::to_string(i) + ".inc",
              i < 8 ? "#include \"Chain" + std::to_string(i + 1) + ".inc\"\n" : "\n");
    // In order: out of the programs folder, an absolute path, a missing file, a file that includes
    // itself, two that include each other, a chain that is too deep, and a name without quotes.
    // Each one fails the whole build.
    const char* failing[] = {"#include \"../../secret.inc\"", "#include \"/etc/passwd\"", "#include \"Missing.inc\"",
                             "#include \"Self.inc\"",      "#include \"A.inc\"",      "#include \"Chain0.inc\"",
                             "#include Common.inc"};
    for (const char* line : failing) {
        Write("Programs\\Failing.vsh", std::string(line) + "\nvoid main() { oPos = aPosition0; }\n");
        RenVertexShader program("Programs\\Failing.vsh");
        EXPECT_EQ(program.GetProgram(), nullptr) << line;
    }
    // Eight levels deep is allowed.
    Write("Programs\\Chain7.inc", "\n");
    // Chain7 was just rewritten and no longer includes Chain8, so the chain now ends at its eighth
    // level.
    Write("Programs\\Eight.vsh", "#include \"Chain0.inc\"\nvoid main() { oPos = aPosition0; }\n");
    RenVertexShader eight("Programs\\Eight.vsh");
    EXPECT_NE(eight.GetProgram(), nullptr);
}

TEST_F(ProgramTest, TheIncludeHandlerKeepsWhatItOpenedUntilClosed) {
    Write("Programs\\One.inc", "one");
    IncludeInterface includes;
    std::string resolved;
    const char* data = nullptr;
    size_t size = 0;
    // Open() returns 0 on success and 1 on failure. The name is looked up beside the including
    // file, and the resolved name comes back with backslashes.
    EXPECT_EQ(includes.Open("Programs\\Main.vsh", "One.inc", resolved, data, size), 0);
    EXPECT_EQ(resolved, "Programs\\One.inc");
    // The text comes with its size, and the handler owns the memory: the pointer holds only until
    // it is passed to Close().
    EXPECT_EQ(std::string(data, size), "one");
    EXPECT_EQ(includes.GetOpenCount(), 1u);
    const char other = 0;
    // A pointer the handler did not give out is refused with 1, and the open file is left alone.
    EXPECT_EQ(includes.Close(&other), 1);
    EXPECT_EQ(includes.Close(data), 0);
    EXPECT_EQ(includes.GetOpenCount(), 0u);
    EXPECT_EQ(includes.Open("Programs\\Main.vsh", "Two.inc", resolved, data, size), 1);
    // Two steps up from Programs would leave the programs folder, so the result is empty. From
    // SM2\Programs the same two steps reach its root and the name can go on into Programs.
    EXPECT_EQ(IncludeInterface::Resolve("Programs\\Main.vsh", "..\\..\\x.inc"), "");
    EXPECT_EQ(IncludeInterface::Resolve("SM2\\Programs\\Main.hlsl", "../../Programs/x.inc"), "Programs\\x.inc");
}

// A program held by a static object made before it (the hit flash's shared programs are) is
// destroyed at exit after the program lists: leaving its list then must not touch a freed one.
TEST(ProgramExitTest, AProgramHeldByAStaticMadeBeforeItLeavesItsListAtExit) {
    // In this style the child process starts the test program afresh, so the static and the
    // program lists are built there in the order under test, and the parent keeps its own
    // untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit() runs the destructors of static objects, which is the moment being tested. A
    // crash while the held program leaves its list would end the child with something other than
    // code 0.
    EXPECT_EXIT(
        {
            static std::unique_ptr<RenVertexShader> held;
            held = std::make_unique<RenVertexShader>("ExitHeld.vsh");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
