// The text object writer: the layout of an object block, byte for byte, and whole files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "objmodel_support.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A hot spot as a level would hold it: a flag, a position, an owner and links, declared in
// that order and filled from its fields before writing.
class AIHotspot : public Abstract {
    PQ_DECLARE_CLASS(AIHotspot)
public:
    void DeclareVariables() override {
        auto* active = new PQVariableBool("Active");
        active->Bind(&m_Active);
        GetVariableSet()->Add(active);
        GetVariableSet()->Add(new PQVariableSetVector3("Position"));
        GetVariableSet()->Add(new PQVariableAbstractRef("Owner"));
        GetVariableSet()->Add(new PQVariableListAbstractRef("Links"));
    }
    void ReadVariables() override {}
    void WriteVariables() override {
        PQVariableSet* set = GetVariableSet();
        set->Fetch();
        set->FindAs<PQVariableSetVector3>("Position")->SetValue(m_Position);
        set->FindAs<PQVariableAbstractRef>("Owner")->Set(m_Owner);
    }

    bool m_Active = true;
    Vec3 m_Position{1.0f, 2.5f, -3.0f};
    Abstract* m_Owner = nullptr;
};

const std::string kGoldenPath =
    std::string(ENGINE_SOURCE_DIR) + "/tests/core/writer_hotspot.golden";

TEST(TextWriter, HotspotMatchesTheGoldenText) {
    TestThing squad;
    ASSERT_TRUE(squad.SetName("Squad02"));
    AIHotspot spot;
    ASSERT_TRUE(spot.SetName("Spot07"));
    spot.m_Owner = &squad;

    const std::string golden = ReadFile(kGoldenPath);
    ASSERT_FALSE(golden.empty());
    std::ostringstream out;
    spot.WriteText(out, 0);
    EXPECT_EQ(out.str(), golden);

    // One level deeper: the comment lines stay at the margin, every other non-empty line
    // gains one tab.
    std::istringstream lines(golden);
    std::string line, deeper;
    for (int number = 1; std::getline(lines, line); ++number) {
        deeper += (number > 3 && !line.empty() ? "\t" : "") + line + "\n";
    }
    std::ostringstream deep;
    spot.WriteText(deep, 1);
    EXPECT_EQ(deep.str(), deeper);

    // The reader takes the golden text back: the comments, then one declaration whose
    // children are the GUID and the four properties (kept in reverse file order).
    for (const std::string& text : {golden, deeper}) {
        ScriptContext context;
        context.m_Text = text;
        ASSERT_TRUE(ParseScript(context));
        ASSERT_EQ(context.m_Declarations.size(), 1u);
        const Decl& block = *context.m_Declarations[0];
        EXPECT_EQ(block.m_Name, "class_AIHotspot");
        std::string names;
        for (const auto& child : block.m_Children) names += child->m_Name + " ";
        EXPECT_EQ(names, "Links Owner Position Active __GUID ");
        const auto* links = dynamic_cast<const ListDecl*>(block.m_Children[0].get());
        ASSERT_NE(links, nullptr);
        EXPECT_TRUE(links->m_Elements.empty());
        EXPECT_EQ(block.m_Children[2]->m_Children.size(), 3u);  // z, y, x
    }
}

// An object that holds more than the example: what is left out and what is written as is.
TEST(TextWriter, EmptySetsFlagsAndValuesAsTheyStand) {
    AIHotspot spot;
    ASSERT_TRUE(spot.SetName("Spot08"));
    PQVariableSet* set = spot.GetVariableSet();
    set->Add(new PQVariableSet("Nothing"));                 // an empty nested set
    set->Add(new PQVariableString("Quote", "say \"hi\""));  // written unchanged
    set->Add(new PQVariableFloat("Big", 1234567.0f));
    auto* hidden = new PQVariableInt("Hidden");
    hidden->SetWriteFlag(false);
    set->Add(hidden);
    set->FindAs<PQVariableListAbstractRef>("Links")->Append("Spot07", false);

    std::ostringstream out;
    spot.WriteText(out, 0);
    const std::string text = out.str();
    EXPECT_EQ(text.find("Nothing"), std::string::npos);
    EXPECT_EQ(text.find("Hidden"), std::string::npos);
    EXPECT_NE(text.find("\t\tQuote: { \"say \"hi\"\" }\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tBig: { \"1.23457e+06\" }\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tLinks: { [ \"Spot07\" ] }\n"), std::string::npos);
    // No owner given: the reference was never assigned, so its name is empty.
    EXPECT_NE(text.find("\t\tOwner: { \"\" }\n"), std::string::npos);

    // Values are not escaped: the quote inside makes the whole text unreadable.
    ScriptContext context;
    context.m_Text = text;
    EXPECT_FALSE(ParseScript(context));

    // A set whose write flag is clear writes no members at all.
    set->SetWriteFlag(false);
    std::ostringstream bare;
    spot.WriteText(bare, 0);
    EXPECT_EQ(bare.str().substr(bare.str().find("__GUID")), "__GUID: { \"Spot08\" }\n}\n\n");
}

class WriterFiles : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_Dir / "Profiles"); }

    TempFolder m_Folder{"writer_files", fs::current_path()};
    const fs::path m_Dir = m_Folder.Path();
};

TEST_F(WriterFiles, WholeFilesSkipDeadObjectsAndStayInTheirFolder) {
    TestThing squad;
    ASSERT_TRUE(squad.SetName("Squad02"));
    auto spot = std::make_unique<AIHotspot>();
    ASSERT_TRUE(spot->SetName("Spot07"));
    spot->m_Owner = &squad;
    auto gone = std::make_unique<AIHotspot>();
    ObjectSet objects;
    objects.Add(spot.get());
    objects.Add(gone.get());
    gone.reset();  // a set may outlive a member: it is skipped

    const fs::path file = m_Dir / "Profiles" / "Player One";
    ASSERT_TRUE(WriteObjectsFile(file.string(), objects));
    EXPECT_EQ(ReadFile(file), ReadFile(kGoldenPath));

    // A second write truncates.
    ObjectSet none;
    ASSERT_TRUE(WriteObjectsFile(file.string(), none));
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_FALSE(WriteObjectsFile((m_Dir / "Missing" / "x").string(), objects));

    // Names from outside the program stay in their folder.
    const std::string profiles = (m_Dir / "Profiles").string();
    EXPECT_TRUE(WriteObjectsFileUnder(profiles, "Player Two", objects));
    EXPECT_EQ(ReadFile(m_Dir / "Profiles" / "Player Two"), ReadFile(kGoldenPath));
    for (const char* name :
         {"..\\escaped", "../escaped", "a\\..\\..\\escaped", "/tmp/escaped", "C:\\escaped", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteObjectsFileUnder(profiles, name, objects));
    }
    EXPECT_FALSE(fs::exists(m_Dir / "escaped"));
}

}  // namespace
