// The text form of every tuning-data script class: one block per group, values in registration
// order, and every value carried through the writer and the reader to its own index.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningDataScript.h"
#include "packages/tuning/TuningTables.h"
#include "resources/ResourceManager.h"

namespace {

class TuningTextForm : public ::testing::Test {
protected:
    void SetUp() override {
        TuningDataManager::DestroyInstance();
        LoadedObjectList().clear();
    }
    void TearDown() override {
        LoadedObjectList().clear();
        TuningDataManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        PackageManager::DestroyInstance();
    }
    static TuningDataManager* M() { return TuningDataManager::Instance(); }

    static std::string Text(TuningDataScript* script) {
        ObjectSet objects;
        objects.Add(script);
        std::ostringstream out;
        WriteObjectsText(out, objects);
        return out.str();
    }

    // A distinct value per index, so that a value landing on another index shows; exact in the
    // six significant digits of the text form.
    static float Marker(int index) { return 1.0f + static_cast<float>(index) / 4.0f; }
};

// Each group is written once, where the class first registers it, holding its values in
// registration order; a group that comes back later (the land mine's "Warning", the player's
// "Misc", the AI manager's "General") is no second block.
TEST_F(TuningTextForm, EveryClassWritesOneBlockPerGroupWithValuesInRegistrationOrder) {
    for (const tuning::ScriptClassInfo& info : tuning::kScriptClasses) {
        SCOPED_TRACE(info.className);
        const std::string text = Text(M()->GetScript(TDSTYPE_GLOBALNORMAL, info.slot));
        std::istringstream lines(text);
        std::string line;
        std::vector<std::string> groups;
        std::vector<std::vector<std::string>> members;
        bool inGroup = false;
        while (std::getline(lines, line)) {
            if (line == "\t\t{" || line.rfind("\t\tPackage:", 0) == 0 ||
                line.rfind("\t\tTDS_Type:", 0) == 0)
                continue;
            if (line == "\t\t}") {
                inGroup = false;
            } else if (line.rfind("\t\t\t", 0) == 0) {
                ASSERT_TRUE(inGroup) << line;
                members.back().push_back(line.substr(3, line.find(": {") - 3));
            } else if (line.rfind("\t\t", 0) == 0 && line.back() == ':') {
                groups.push_back(line.substr(2, line.size() - 3));
                members.emplace_back();
                inGroup = true;
            }
        }
        std::vector<std::string> expectedGroups(info.groups, info.groups + info.groupCount);
        EXPECT_EQ(groups, expectedGroups);
        for (size_t g = 0; g < groups.size() && g < expectedGroups.size(); ++g) {
            std::vector<std::string> expected;
            for (int i = 0; i < info.count; ++i) {
                const tuning::ValueInfo& v = tuning::kValues[info.registrationOrder[i]];
                if (groups[g] == v.group) expected.push_back(v.name);
            }
            EXPECT_EQ(members[g], expected) << groups[g];
        }
    }
}

// Written out and read back, the scripts of every class bring each value back to its own index,
// names with blanks and names shared by two groups included.
TEST_F(TuningTextForm, EveryValueOfEveryClassSurvivesTheRoundTrip) {
    for (int index = 0; index < TuningDataManager::kValueCount; ++index)
        M()->GetUnit(TDSTYPE_GLOBALVHARD, index)->SetValue(Marker(index));
    std::string text;
    for (const tuning::ScriptClassInfo& info : tuning::kScriptClasses)
        text += Text(M()->GetScript(TDSTYPE_GLOBALVHARD, info.slot));

    TuningDataManager::DestroyInstance();
    ASSERT_EQ(M()->GetUnit(TDSTYPE_GLOBALVHARD, 0)->GetValue(), 1.0f);
    ASSERT_TRUE(LoadScriptText("round trip", text));
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();

    for (int index = 0; index < TuningDataManager::kValueCount; ++index) {
        ASSERT_EQ(M()->GetUnit(TDSTYPE_GLOBALVHARD, index)->GetValue(), Marker(index))
            << index << " " << tuning::kValues[index].group << " " << tuning::kValues[index].name;
        ASSERT_EQ(M()->GetUnit(TDSTYPE_GLOBALNORMAL, index)->GetValue(),
                  tuning::kValues[index].defaultValue)
            << index;
    }
    for (const tuning::ScriptClassInfo& info : tuning::kScriptClasses) {
        TuningDataScript* script = M()->GetScript(TDSTYPE_GLOBALVHARD, info.slot);
        ASSERT_NE(script, nullptr) << info.className;
        EXPECT_EQ(script->GetName(), std::string(info.baseName) + "_GlobalVeryHard");
    }
}

}  // namespace
