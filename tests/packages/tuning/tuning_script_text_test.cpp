// Tuning-data scripts on the object framework: builders, their text form, and scripts read from
// files taking the place of the manager's defaults.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "core/StartupConstants.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningDataScripts.h"
#include "packages/tuning/TuningTables.h"
#include "resources/ResourceManager.h"

namespace {

// The value the manager gets as the current difficulty. SetDifficultyProvider is handed a plain
// function, so the tests steer it through this variable: 2 makes GetValue multiply in the
// GLOBALHARD set, while with 1 the normal values pass through without a difficulty factor.
int g_ScriptDifficulty = 1;
int ScriptDifficulty() {
    return g_ScriptDifficulty;
}

class TuningScriptText : public ::testing::Test {
protected:
    // The provider is not part of the manager instance: tests destroy the manager midway and the
    // next one still sees the difficulty. One call here therefore serves a whole test, and
    // TearDown has to take the provider back itself.
    void SetUp() override {
        TuningDataManager::DestroyInstance();
        TuningDataManager::SetDifficultyProvider(&ScriptDifficulty);
        g_ScriptDifficulty = 1;
        LoadedObjectList().clear();
    }
    void TearDown() override {
        LoadedObjectList().clear();
        TuningDataManager::DestroyInstance();
        TuningDataManager::SetDifficultyProvider(nullptr);
        ResourceManager::DestroyInstance();  // file scripts that were refused
        PackageManager::DestroyInstance();
    }
    // Fetched afresh on each use, because several tests destroy the manager midway and a kept
    // pointer would dangle.
    static TuningDataManager* M() { return TuningDataManager::Instance(); }

    // Reads a text of the object format as a loader does.
    static bool Load(const std::string& text) {
        // The result reports only whether the text could be read. A script that is refused or
        // dropped during ReflectLoadedObjects still gives true, so tests must look at the script
        // or the manager's tables to learn its fate. Clearing the list forgets the entries, not
        // the objects, which Find can still reach afterwards.
        bool ok = LoadScriptText("test", text);
        ReflectLoadedObjects(true);
        LoadedObjectList().clear();
        return ok;
    }

    // One script block; `body` holds its property lines.
    static std::string Script(const std::string& className, const std::string& name,
                              const std::string& body) {
        // The name goes into "__GUID", and Find looks the script up by it. The closing brace
        // follows the body directly, so a body that is not empty must end with its own newline.
        return "class_" + className + ":\n{\n__GUID: { \"" + name + "\" }\n" + body + "}\n\n";
    }

    // Writing is not free of side effects: a manager script gives up its provisional name on the
    // way, so the text bears the final one, such as "TDS_Player_GlobalHard" without a trailing
    // underscore.
    static std::string Text(TuningDataScript* script) {
        ObjectSet objects;
        objects.Add(script);
        std::ostringstream out;
        WriteObjectsText(out, objects);
        return out.str();
    }

    // Null means either that no object bears the name or that the one found is not a tuning
    // script.
    static TuningDataScript* Find(const std::string& name) {
        return dynamic_cast<TuningDataScript*>(ObjectRegistry::Instance().FindByName(name));
    }
};

// Building and registering are separate steps. A fresh script has all its units but TDSTYPE_NUM as
// its value set, which stands for "none chosen", and it enters the manager's tables only after a
// valid "TDS_Type" has been read.
TEST_F(TuningScriptText, EveryClassHasABuilderThatMakesAnUnregisteredScript) {
    M();
    for (const tuning::ScriptClassInfo& info : tuning::kScriptClasses) {
        SCOPED_TRACE(info.className);
        Abstract* object = BuilderRegistry::Instance().CreateByName(MakeClassKey(info.className));
        auto* script = dynamic_cast<TuningDataScript*>(object);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetClassKey(), MakeClassKey(info.className));
        EXPECT_EQ(script->GetSlot(), info.slot);
        EXPECT_EQ(script->GetValueSet(), TDSTYPE_NUM);
        EXPECT_EQ(script->GetUnits().size(), static_cast<size_t>(info.count));
        EXPECT_FALSE(script->IsRegistered());
        EXPECT_NE(M()->GetScript(TDSTYPE_GLOBALNORMAL, info.slot), script);
        delete script;  // never registered: the manager keeps its own
        // A destructor that cleared its slot without checking who holds it would empty the
        // manager's entry here, although the deleted script was never in it.
        ASSERT_NE(M()->GetScript(TDSTYPE_GLOBALNORMAL, info.slot), nullptr);
        EXPECT_NE(M()->GetUnit(TDSTYPE_GLOBALNORMAL, info.firstIndex), nullptr);
    }
}

// The value-set names of "TDS_Type" are the ones the start-up table holds.
TEST_F(TuningScriptText, TypeNamesMatchTheStartupTable) {
    const std::vector<InternedName>& names = startup::GetTuningSetKindNames();
    // Fatal on purpose, since the loop below indexes both lists up to 5. The names are compared by
    // position, so a mere change of order fails too.
    ASSERT_EQ(names.size(), 6u);
    auto* script = M()->GetScript(TDSTYPE_GLOBALEASY, TuningDataScript_Tiger::kSlot);
    auto* type =
        script->GetVariableSet()->FindAs<PQVariableEnumPure>(TuningDataScript::kTypeVariable);
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->GetCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(type->GetNameOf(i), names[i].GetText());
}

// Until its first write a manager script carries a trailing underscore. That leaves the final name
// free, so a file script with exactly that name can be loaded and take its place.
TEST_F(TuningScriptText, ManagerScriptsAreRenamedOnTheirFirstWrite) {
    struct Case {
        int set;
        int slot;
        const char* firstName;
        const char* finalName;
        const char* package;
    };
    // The package name is the lower-cased base name behind "global_" or "level_". The difficulty
    // does not appear in it: the GlobalHard and GlobalEasy scripts both get "global_". The
    // Sentinel row covers a base name that is the full class name.
    const Case cases[] = {
        {TDSTYPE_GLOBALHARD, TuningDataScript_CliffMite::kSlot, "TDS_CliffMite_GlobalHard_",
         "TDS_CliffMite_GlobalHard", "global_tds_cliffmite"},
        {TDSTYPE_LEVEL, TuningDataScript_CliffMite::kSlot, "TDS_CliffMite_Level_",
         "TDS_CliffMite_Level", "level_tds_cliffmite"},
        {TDSTYPE_GLOBALEASY, TuningDataScript_HandGrenade::kSlot, "TDS_handGrenade_GlobalEasy_",
         "TDS_handGrenade_GlobalEasy", "global_tds_handgrenade"},
        {TDSTYPE_GLOBALNORMAL, TuningDataScript_Sentinel::kSlot,
         "TuningDataScript_Sentinel_GlobalNormal_", "TuningDataScript_Sentinel_GlobalNormal",
         "global_tuningdatascript_sentinel"},
    };
    for (const Case& c : cases) {
        TuningDataScript* script = M()->GetScript(c.set, c.slot);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetName(), c.firstName);
        EXPECT_TRUE(script->IsRenamePending());
        EXPECT_EQ(script->GetPackageName(), c.package);
        script->WriteVariables();
        EXPECT_EQ(script->GetName(), c.finalName);
        EXPECT_FALSE(script->IsRenamePending());
    }
}

// The text form: "Package", "TDS_Type", then one set per group in the order of the class's
// first registration of each group.
TEST_F(TuningScriptText, TextFormListsTypeThenGroupsInRegistrationOrder) {
    TuningDataScript* script = M()->GetScript(TDSTYPE_GLOBALHARD, TuningDataScript_Player::kSlot);
    const std::string text = Text(script);
    EXPECT_NE(text.find("class_TuningDataScript_Player:"), std::string::npos);
    EXPECT_NE(text.find("__GUID: { \"TDS_Player_GlobalHard\" }"), std::string::npos);
    EXPECT_NE(text.find("TDS_Type: { \"TDSTYPE_GLOBALHARD\" }"), std::string::npos);
    size_t at = text.find("Package:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(at, text.find("TDS_Type:"));
    at = text.find("TDS_Type:");
    // Slots count from 1 and the table from 0, hence the minus one.
    const tuning::ScriptClassInfo& info =
        tuning::kScriptClasses[TuningDataScript_Player::kSlot - 1];
    // Each search starts at the previous hit, so a group written too early is not found and the
    // test fails. The leading tab and the ":\n" at the end keep value lines, which go on with ":
    // {", from matching.
    for (int g = 0; g < info.groupCount; ++g) {
        size_t next = text.find(std::string("\t") + info.groups[g] + ":\n", at);
        ASSERT_NE(next, std::string::npos) << info.groups[g];
        at = next;
    }
}

// Written out and read back, a script takes the manager's place with the values it carried.
TEST_F(TuningScriptText, RoundTripThroughTheWriterAndReader) {
    // With difficulty 2 GetValue includes the GLOBALHARD set, so the value restored for the human
    // script shows in the effective result and not just in its unit.
    g_ScriptDifficulty = 2;
    TuningDataScript* human = M()->GetScript(TDSTYPE_GLOBALHARD, TuningDataScript_Human::kSlot);
    TuningDataScript* ragdoll = M()->GetScript(TDSTYPE_LEVEL, TuningDataScript_Ragdoll::kSlot);
    M()->GetUnit(TDSTYPE_GLOBALHARD, 942)->SetValue(2.5f);  // "GrenadesDropped" "Min amount"
    M()->GetUnit(TDSTYPE_LEVEL, 1412)->SetValue(0.25f);     // "Drag" "Drag Factor"
    const std::string text = Text(human) + Text(ragdoll);
    EXPECT_NE(text.find("Min amount: { \"2.5\" }"), std::string::npos);

    // Both script pointers fetched above are dead from here on; only the text is used. The check
    // on 942 proves that the 2.5 is gone before the read, so it can come back only through the
    // text.
    TuningDataManager::DestroyInstance();  // back to the defaults; the names are free again
    EXPECT_EQ(M()->GetValue(942), 1.0f);
    ASSERT_TRUE(Load(text));

    // The effective value is normal times difficulty times level. Index 942 gives 1.0 * 2.5 with a
    // level factor of 1.0; index 1412 gives 2.0 * 0.25 = 0.5 with a difficulty factor of 1.0.
    EXPECT_EQ(M()->GetValue(942), 1.0f * 2.5f);
    EXPECT_EQ(M()->GetValue(1412), 2.0f * 0.25f);
    EXPECT_EQ(M()->GetValue(943), 3.0f);  // written as 1.0 multipliers
    TuningDataScript* read = Find("TDS_Human_GlobalHard");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(M()->GetScript(TDSTYPE_GLOBALHARD, TuningDataScript_Human::kSlot), read);
    EXPECT_EQ(read->GetKeyName(), "TuningDataScript_Resource_GlobalHard");
    EXPECT_EQ(read->GetPackageName(), "global_tds_human");
    EXPECT_EQ(M()->GetScript(TDSTYPE_LEVEL, TuningDataScript_Ragdoll::kSlot),
              Find("TDS_Ragdoll_Level"));
}

// The normal set holds the values themselves, the other sets hold factors. A value the file leaves
// out therefore falls back to its table default in the normal set and to 1.0 elsewhere.
TEST_F(TuningScriptText, FileScriptsReplaceTheDefaultsOfTheirClassAndSet) {
    struct Case {
        const char* what;
        int set;
        const char* type;
        const char* body;
        int index;
        float expected;  // the unit's value in the set after the read
        int otherIndex;
        float otherExpected;
    };
    // Indices 412 and 383 both belong to the CliffMite class. Each body gives only 412, and 383
    // shows what becomes of a value the file does not name.
    const Case cases[] = {
        {"hard, one value: the others are 1.0", TDSTYPE_GLOBALHARD, "TDSTYPE_GLOBALHARD",
         "Missile:\n{\nDamage: { \"2\" }\n}\n", 412, 2.0f, 383, 1.0f},
        {"normal, one value: the others keep their defaults", TDSTYPE_GLOBALNORMAL,
         "TDSTYPE_GLOBALNORMAL", "Missile:\n{\nDamage: { \"20\" }\n}\n", 412, 20.0f, 383,
         tuning::kValues[383].defaultValue},
        {"the not-given value counts as not given", TDSTYPE_GLOBALNORMAL, "TDSTYPE_GLOBALNORMAL",
         "Missile:\n{\nDamage: { \"-99999.8984375\" }\n}\n", 412, tuning::kValues[412].defaultValue,
         383, tuning::kValues[383].defaultValue},
        {"level, unknown groups and values are passed over", TDSTYPE_LEVEL, "TDSTYPE_LEVEL",
         "Missile:\n{\nDamage: { \"3\" }\nNoSuchValue: { \"9\" }\n}\nNoSuchGroup:\n{\nX: { \"1\" "
         "}\n}\n",
         412, 3.0f, 383, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TuningDataManager::DestroyInstance();
        // Had the new script taken over values from the one it replaces, this 7.0 would show up in
        // the check of otherIndex. The class and "TDS_Type" alone pick the script to replace; the
        // name "MyMite" plays no part.
        M()->GetUnit(c.set, c.otherIndex)->SetValue(7.0f);  // lost with the manager's script
        ASSERT_TRUE(Load(Script("TuningDataScript_CliffMite", "MyMite",
                                std::string("TDS_Type: { \"") + c.type + "\" }\n" + c.body)));
        TuningDataScript* script = Find("MyMite");
        ASSERT_NE(script, nullptr);
        EXPECT_TRUE(script->IsRegistered());
        EXPECT_EQ(M()->GetScript(c.set, TuningDataScript_CliffMite::kSlot), script);
        EXPECT_EQ(M()->GetUnit(c.set, c.index)->GetValue(), c.expected);
        EXPECT_EQ(M()->GetUnit(c.set, c.otherIndex)->GetValue(), c.otherExpected);
        // Seen by the lookup at once.
        g_ScriptDifficulty = c.set == TDSTYPE_GLOBALHARD ? 2 : 1;
        float base = M()->GetUnit(TDSTYPE_GLOBALNORMAL, c.index)->GetValue();
        // Only the set under test adds a factor. The hard row gives default * 2 * 1, the level row
        // default * 1 * 3, and in the normal row the 20 is already in the base. The product is
        // formed in a fixed order because the floats are compared exactly.
        float difficulty = c.set == TDSTYPE_GLOBALHARD ? c.expected : 1.0f;
        float level = c.set == TDSTYPE_LEVEL ? c.expected : 1.0f;
        EXPECT_EQ(M()->GetValue(c.index), (base * difficulty) * level);
    }
}

// A script whose "TDS_Type" is missing, unknown or "TDSTYPE_NUM" names no value set: it is
// refused, and every set keeps the manager's script and values.
TEST_F(TuningScriptText, FileScriptWithoutAValueSetIsRefused) {
    // The type is matched by its exact name. A number in quotes does not count as an index, though
    // 5 would fit the six names, and lower case does not match either.
    const char* const bodies[] = {
        "",
        "TDS_Type: { \"TDSTYPE_BOGUS\" }\n",
        "TDS_Type: { \"TDSTYPE_NUM\" }\n",
        "TDS_Type: { \"5\" }\n",
        "TDS_Type: { \"tdstype_level\" }\n",
    };
    const int slot = TuningDataScript_LandMine::kSlot;
    TuningDataScript* kept[TuningDataManager::kSetCount];
    // Remembers the script of every set, because one with no valid type could end up in any of
    // them, not just in the normal set.
    for (int set = 0; set < TuningDataManager::kSetCount; ++set)
        kept[set] = M()->GetScript(set, slot);
    int n = 0;
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const std::string name = "BadMine" + std::to_string(n++);
        // Reading succeeds: the refusal comes later, when the script finds no value set to
        // register for, and it leaves the object alive but unregistered.
        ASSERT_TRUE(Load(Script("TuningDataScript_LandMine", name,
                                std::string(body) + "Blast:\n{\nForce: { \"1\" }\n}\n")));
        TuningDataScript* script = Find(name);
        ASSERT_NE(script, nullptr);
        EXPECT_FALSE(script->IsRegistered());
        EXPECT_EQ(script->GetValueSet(), TDSTYPE_NUM);
        for (int set = 0; set < TuningDataManager::kSetCount; ++set)
            EXPECT_EQ(M()->GetScript(set, slot), kept[set]) << set;
        EXPECT_EQ(M()->GetValue(1398), tuning::kValues[1398].defaultValue);
        delete script;  // leaves the tables alone
        EXPECT_EQ(M()->GetScript(TDSTYPE_GLOBALNORMAL, slot), kept[TDSTYPE_GLOBALNORMAL]);
    }
}

// Replacing is whole, not a merge. The first script sets only 1412 and the second only 1413, so
// 1412 ends at its default 2.0 instead of 2.0 * 3 = 6.0, while 1413 becomes 20.0 * 0.5 = 10.0.
TEST_F(TuningScriptText, SecondFileScriptOfAClassAndSetReplacesTheFirst) {
    const std::string first = Script("TuningDataScript_Ragdoll", "FirstRagdoll",
                                     "TDS_Type: { \"TDSTYPE_LEVEL\" }\nDrag:\n{\nDrag Factor: { "
                                     "\"3\" }\n}\n");
    const std::string second = Script("TuningDataScript_Ragdoll", "SecondRagdoll",
                                      "TDS_Type: { \"TDSTYPE_LEVEL\" }\nBlast:\n{\nBlastFactor: { "
                                      "\"0.5\" }\n}\n");
    // One after the other, and both in one file.
    for (const std::vector<std::string>& loads :
         {std::vector<std::string>{first, second}, std::vector<std::string>{first + second}}) {
        TuningDataManager::DestroyInstance();
        // In the joined text both scripts have been read before either is reflected, so the first
        // is replaced while the same load is still being worked through.
        for (const std::string& text : loads) ASSERT_TRUE(Load(text));
        TuningDataScript* kept = Find("SecondRagdoll");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(Find("FirstRagdoll"), nullptr);  // deleted when the second registered
        EXPECT_EQ(M()->GetScript(TDSTYPE_LEVEL, TuningDataScript_Ragdoll::kSlot), kept);
        EXPECT_EQ(M()->GetValue(1412), tuning::kValues[1412].defaultValue);
        EXPECT_EQ(M()->GetValue(1413), tuning::kValues[1413].defaultValue * 0.5f);
    }
}

// A file script named like a manager script that already bears its final name is dropped by
// the reader: the manager's script stays with its values.
TEST_F(TuningScriptText, FileScriptNamedLikeARenamedManagerScriptIsDropped) {
    TuningDataScript* own = M()->GetScript(TDSTYPE_GLOBALHARD, TuningDataScript_Tanker::kSlot);
    // Forces the rename now, so that the final name is taken before the file is read. Without this
    // the manager's script would still bear the underscore and the file script would win.
    own->WriteVariables();
    ASSERT_EQ(own->GetName(), "TDS_Tanker_GlobalHard");
    const tuning::ValueInfo& v = tuning::kValues[546];
    ASSERT_TRUE(Load(Script("TuningDataScript_Tanker", "TDS_Tanker_GlobalHard",
                            std::string("TDS_Type: { \"TDSTYPE_GLOBALHARD\" }\n") + v.group +
                                ":\n{\n" + v.name + ": { \"4\" }\n}\n")));
    EXPECT_EQ(M()->GetScript(TDSTYPE_GLOBALHARD, TuningDataScript_Tanker::kSlot), own);
    // The file asked for 4, so the untouched factor of 1.0 shows that nothing of the dropped
    // script got through.
    EXPECT_EQ(M()->GetUnit(TDSTYPE_GLOBALHARD, 546)->GetValue(), 1.0f);
}

// Two values of one group and name share one property: a read sets both, a write shows the
// later one.
TEST_F(TuningScriptText, ValuesSharingAPropertyReadTogetherAndWriteTheLater) {
    // Borrows the Ragdoll slot and its two indices, but registers them under one group and one
    // name, a pairing that the tables themselves do not contain within a class.
    class Twin : public TuningDataScript {
    public:
        Twin() {
            SetSlot(TuningDataScript_Ragdoll::kSlot);
            AddValue(1412, "Factor", "Drag", 2.0f);
            AddValue(1413, "Factor", "Drag", 10.0f);
        }
    };
    auto* twin = new Twin();
    // Sharing the property does not merge the units: each keeps the default it was registered with
    // until a read sets both.
    EXPECT_EQ(twin->GetUnits()[0]->GetValue(), 2.0f);
    EXPECT_EQ(twin->GetUnits()[1]->GetValue(), 10.0f);
    PQVariableSet* drag = twin->GetVariableSet()->FindAs<PQVariableSet>("Drag");
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(drag->GetCount(), 1u);
    // The type has to be set before ReadVariables, which takes the value set from it and registers
    // the script. Left without a valid type, the script would be refused.
    twin->GetVariableSet()
        ->FindAs<PQVariableEnumBase>(TuningDataScript::kTypeVariable)
        ->SetValue(TDSTYPE_LEVEL);
    drag->FindAs<PQVariableFloat>("Factor")->SetValue(3.0f);
    twin->ReadVariables();
    ASSERT_TRUE(twin->IsRegistered());
    // The shared 3.0 acts as the level factor of both indices: 2.0 * 3 = 6.0 and 20.0 * 3 = 60.0.
    EXPECT_EQ(M()->GetValue(1412), tuning::kValues[1412].defaultValue * 3.0f);
    EXPECT_EQ(M()->GetValue(1413), tuning::kValues[1413].defaultValue * 3.0f);
    twin->GetUnits()[0]->SetValue(4.0f);
    twin->GetUnits()[1]->SetValue(5.0f);
    // Units are written in registration order, so the 4.0 of the first is overwritten by the 5.0
    // of the second.
    twin->WriteVariables();
    EXPECT_EQ(drag->FindAs<PQVariableFloat>("Factor")->Get(), 5.0f);
}

}  // namespace
