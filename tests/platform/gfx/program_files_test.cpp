// Every program file of the installation compiles under the program contract: each ".vsh" as a
// vertex program and each ".psh" as a pixel program starting in main, each entry point of a
// ".hlsl" file (a function whose head carries its profile tag, "void MainPS() // #>ps_2_0<#")
// for the stage its profile names, and each pixel program embedded under "PQASM(<entry>)".
// glslangValidator checks the composed sources; without it the check fails under CI and is
// skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "platform/gfx/ProgramConstants.h"
#include "platform/gfx/ProgramContract.h"
#include "tests/support/TempFolder.h"

using namespace gfx;
namespace fs = std::filesystem;

namespace {

struct Program {
    std::string label;  // file and entry point, for messages
    ProgramStage stage;
    std::string body;
    std::string entry;
    std::string profile;
};

// Included files as the loader finds them: beside the including file, never outside the root.
class FolderIncludes final : public IncludeHandler {
public:
    explicit FolderIncludes(fs::path root) : m_Root(std::move(root)) {}
    int Open(std::string_view from, std::string_view name, std::string& resolved, const char*& data,
             size_t& size) override {
        const fs::path path = (m_Root / fs::path(std::string(from)).parent_path() / std::string(name)).lexically_normal();
        const std::string relative = path.lexically_relative(m_Root).generic_string();
        if (relative.empty() || relative.starts_with("..") || !fs::is_regular_file(path)) return 1;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        m_Open.push_back(std::make_unique<std::string>(text.str()));
        resolved = relative;
        data = m_Open.back()->data();
        size = m_Open.back()->size();
        return 0;
    }
    int Close(const char* data) override {
        for (auto it = m_Open.begin(); it != m_Open.end(); ++it)
            if ((*it)->data() == data) {
                m_Open.erase(it);
                return 0;
            }
        return 1;
    }

private:
    fs::path m_Root;
    std::vector<std::unique_ptr<std::string>> m_Open;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The programs a file holds; `error` names what makes the file unusable.
std::vector<Program> ProgramsOf(const std::string& label, const std::string& extension, const std::string& text,
                                std::string& error) {
    std::vector<Program> programs;
    if (extension == ".vsh") return {{label, ProgramStage::Vertex, text, "main", ""}};
    if (extension == ".psh") return {{label, ProgramStage::Pixel, text, "main", ""}};
    static const std::regex entry(R"((\w+)\s*\([^()]*\)[^{;]*?#>\s*(\w+)\s*<#)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        ProgramStage stage;
        uint32_t version;
        const std::string name = (*it)[1], profile = (*it)[2];
        if (!ParseProfile(profile, stage, version)) {
            error = "entry point " + name + " names the unknown profile " + profile;
            return {};
        }
        programs.push_back({label + " " + name, stage, text, name, profile});
    }
    static const std::regex embedded(R"(PQASM\((\w+)\)[^{}]*\{([^}]*)\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), embedded); it != std::sregex_iterator(); ++it)
        programs.push_back({label + " PQASM(" + std::string((*it)[1]) + ")", ProgramStage::Pixel,
                            "void main() {\n" + std::string((*it)[2]) + "\n}\n", "main", ""});
    if (programs.empty()) error = "no entry point carries a profile tag";
    return programs;
}

bool HaveValidator() { return std::system("glslangValidator --version > /dev/null 2>&1") == 0; }

// Runs the validator on one composed text; its output when it fails, else empty.
std::string ValidateText(const std::string& composed, ProgramStage stage, const fs::path& folder,
                         const std::string& name) {
    const fs::path file = folder / (name + (stage == ProgramStage::Vertex ? ".vert" : ".frag"));
    std::ofstream(file) << composed;
    const fs::path log = folder / "log.txt";
    const std::string command = "glslangValidator \"" + file.string() + "\" > \"" + log.string() + "\" 2>&1";
    if (std::system(command.c_str()) == 0) return {};
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().empty() ? "failed" : text.str();
}

// Runs the validator on one composed program, and a pixel program's alpha-tested text too (the
// device compiles it for the draws with the alpha test on); the output when one fails, else empty.
std::string Validate(const Program& program, const fs::path& folder, int number) {
    const std::string name = "program" + std::to_string(number);
    const std::string composed = ComposeProgram(program.stage, program.body, program.entry, program.profile);
    std::string output = ValidateText(composed, program.stage, folder, name);
    if (output.empty() && program.stage == ProgramStage::Pixel) {
        output = ValidateText(WithAlphaTest(composed), program.stage, folder, name + "_alpha_tested");
        if (!output.empty()) output = "alpha-tested: " + output;
    }
    return output;
}

// Checks every program file under the folder; the failures, one text each.
std::vector<std::string> CheckFolder(const fs::path& root, const fs::path& scratch, int* checked = nullptr) {
    std::vector<std::string> failures;
    int number = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = Lower(entry.path().extension().string());
        if (extension != ".vsh" && extension != ".psh" && extension != ".hlsl") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string label = fs::relative(entry.path(), root).generic_string();
        std::string error;
        // Includes are expanded as the loader does, and each stage's constant lines must hold.
        FolderIncludes includes(root);
        std::string expanded;
        if (!ExpandIncludes(text.str(), label, includes, expanded, error)) {
            failures.push_back(label + ": " + error);
            continue;
        }
        const std::vector<Program> programs = ProgramsOf(label, extension, expanded, error);
        if (!error.empty()) failures.push_back(label + ": " + error);
        for (const Program& program : programs) {
            ConstantTable table;
            std::string constantError;
            if (!ParseConstantTable(program.body, program.stage, table, constantError))
                failures.push_back(program.label + ": " + constantError);
            const std::string output = Validate(program, scratch, number++);
            if (!output.empty()) failures.push_back(program.label + ":\n" + output);
        }
    }
    if (checked) *checked = number;
    return failures;
}

class ProgramFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (HaveValidator()) return;
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "glslangValidator is missing (scripts/deps.sh installs it)";
        GTEST_SKIP() << "glslangValidator is not installed; scripts/deps.sh installs glslang-tools";
    }
    TempFolder m_Scratch{"tolvenar_glsl"};
};

TEST_F(ProgramFiles, EveryProgramOfTheInstallationCompiles) {
    int checked = 0;
    const auto failures = CheckFolder(fs::path(ENGINE_SOURCE_DIR) / "data" / "Shaders", m_Scratch.Path(), &checked);
    EXPECT_GT(checked, 0);
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

TEST_F(ProgramFiles, TheCheckFindsWhatDoesNotCompile) {
    TempFolder data{"tolvenar_shaders"};
    const fs::path root = data.Path();
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(root / name) << text; };
    write("good.psh", "void main() { oC0 = texture(sCube2, vT0.xyz) * pc[31]; }");
    write("good.vsh", "void main() { oPos = aPosition0 * vc[255].x; vT7 = aTexCoord7; }");
    write("both.hlsl",
          "#ifdef TOL_VERTEX\nvoid MainVS() // #>vs_2_0<#\n{ oPos = aPositionT0; }\n#endif\n"
          "#ifdef TOL_PIXEL\nvoid MainPS() // #>ps_2_0<#\n{ oC0 = vD1; }\n#endif\n"
          "// PQASM(MainPS) { oC0 = vD0; }\n");
    write("wrong_stage.psh", "void main() { oPos = aPosition0; }");
    write("untagged.hlsl", "void MainPS() { oC0 = vD0; }");
    write("unknown.hlsl", "void MainPS() // #>ps_9_9<#\n{ }");
    write("readme.txt", "not a program");
    write("lit.inc", "// constant Light vc7 1\nvec4 Lit() { return vc[7]; }\n");
    write("included.vsh", "#include \"lit.inc\"\nvoid main() { oPos = Lit(); }");
    write("missing.vsh", "#include \"nowhere.inc\"\nvoid main() { oPos = aPosition0; }");
    write("far.psh", "// constant Far pc32 1\nvoid main() { oC0 = vD0; }");
    int checked = 0;
    const auto failures = CheckFolder(root, m_Scratch.Path(), &checked);
    EXPECT_EQ(checked, 8);  // good.psh, good.vsh, wrong_stage.psh, both.hlsl's three, included, far
    ASSERT_EQ(failures.size(), 5u) << ::testing::PrintToString(failures);
    auto mentions = [&](const std::string& part) {
        return std::any_of(failures.begin(), failures.end(),
                           [&](const std::string& f) { return f.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("wrong_stage.psh"));
    EXPECT_TRUE(mentions("untagged.hlsl: no entry point"));
    EXPECT_TRUE(mentions("unknown.hlsl: entry point MainPS names the unknown profile ps_9_9"));
    EXPECT_TRUE(mentions("missing.vsh line 1: cannot include \"nowhere.inc\""));
    EXPECT_TRUE(mentions("far.psh: line 1: constant Far passes c31"));
}

}  // namespace
