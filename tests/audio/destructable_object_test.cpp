// Destructable objects: the defaults a script leaves alone, the strengths read and written, the
// damage rule over the first eight damage types, and the references a script names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/ResourceDestructableObject.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "resources/ResourceManager.h"

namespace {

// Each test builds its resource with new, then works on two sides of it: the variable set, which
// holds the script's text, and the plain fields the game code uses. ReadVariables carries text to
// fields and WriteVariables carries fields back, so a check on one side says nothing about the
// other until the matching call has run.
class DestructableObjectTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test because these are process-wide singletons: a resource named
    // in one test, such as Snd_CrateCrash, must not be found by name in the next.
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    // Reads the text in the variable set, not the field. The empty group still finds names inside
    // nested groups, such as PieceDensity in PiecesMovement. A missing name only records a failure
    // here; if the text is then still empty, std::stof throws and ends the test.
    static float Text(ResourceDestructableObject& object, const char* name) {
        std::string text;
        EXPECT_TRUE(Abstract::FindVariableText(object.GetVariableSet(), name, "", text)) << name;
        return std::stof(text);
    }
};

// Sets one intensity and leaves the others as DamageInfo constructs them. The type indexes the
// array unchecked, so it must stay below kIntensityCount.
DamageInfo HitOf(int type, float intensity, float damage) {
    DamageInfo info;
    info.m_Intensity[type] = intensity;
    info.m_fDamage = damage;
    return info;
}

TEST_F(DestructableObjectTest, DefaultsShowBeforeAReadAndStayWhereTheScriptIsSilent) {
    auto* barrel = new ResourceDestructableObject;
    // The key name and the interned key name are different strings, and neither can stand in for
    // the other.
    EXPECT_EQ(barrel->GetKeyName(), "DestructableObjectResource");
    EXPECT_EQ(barrel->GetInternedKeyName(), InternedName("ResourceDestructableObject"));
    EXPECT_EQ(Text(*barrel, "DAMAGETYPE_PSIOPS"), -1.0f);
    EXPECT_EQ(Text(*barrel, "PieceDensity"), 0.25f);
    EXPECT_EQ(Text(*barrel, "BlastStrength"), 10.0f);
    EXPECT_EQ(Text(*barrel, "BlastExplodeRadius"), 3.0f);
    EXPECT_EQ(Text(*barrel, "SelfDamageWhenOnFire"), 0.0f);
    EXPECT_EQ(barrel->GetVariableSet()->FindAs<PQVariableSet>("DamageStrength")->Find("DAMAGETYPE_LIGHT"), nullptr);

    // Every strength at -1: no type does any damage.
    for (int type = 0; type < DamageInfo::kIntensityCount; ++type)
        EXPECT_EQ(barrel->ComputeDamage(HitOf(type, 10.0f, 50.0f)), 0.0f) << type;

    // This changes only the set's text; the fields keep their values until ReadVariables below.
    ASSERT_TRUE(Abstract::SetVariableText(barrel->GetVariableSet(), "DAMAGETYPE_PSIOPS", "7", ""));
    ASSERT_TRUE(Abstract::SetVariableText(barrel->GetVariableSet(), "DAMAGETYPE_BLAST", "4", ""));
    ASSERT_TRUE(Abstract::SetVariableText(barrel->GetVariableSet(), "BlastExplode", "1", ""));
    barrel->ReadVariables();
    EXPECT_TRUE(barrel->IsLoaded());
    EXPECT_EQ(barrel->m_Strengths[DAMAGETYPE_PSIOPS], 7.0f);  // read, and written back below
    EXPECT_TRUE(barrel->m_BlastExplode);
    EXPECT_EQ(barrel->m_PieceDensity, 0.25f);
    // The script text set above names nothing for this slot, so the read must leave its default in
    // place.
    EXPECT_EQ(barrel->m_Strengths[9], -1.0f);
    // Assigning the field leaves the set's text at 7 until WriteVariables runs.
    barrel->m_Strengths[DAMAGETYPE_PSIOPS] = 3.5f;
    barrel->WriteVariables();
    EXPECT_EQ(Text(*barrel, "DAMAGETYPE_PSIOPS"), 3.5f);
}

TEST_F(DestructableObjectTest, TheDamageRuleSumsTheFirstEightTypesWithAPositiveStrength) {
    auto* crate = new ResourceDestructableObject;
    // Strengths go straight into the fields, with no script read; the types not assigned here keep
    // -1 and add nothing.
    crate->m_Strengths[DAMAGETYPE_PIERCESOFT] = 2.0f;
    crate->m_Strengths[DAMAGETYPE_BLAST] = 0.0f;  // immune
    crate->m_Strengths[DAMAGETYPE_ELECTRICITY] = 4.0f;
    crate->m_Strengths[DAMAGETYPE_PSIOPS] = 1.0f;  // no part in the rule
    struct Case {
        int type;
        float intensity;
        float expected;
    };
    // A type adds damage * intensity / strength: 10 * 1 / 2 = 5 for PIERCESOFT and 10 * 2 / 4 = 5
    // for ELECTRICITY. A strength of 0 gives 0 instead of a division by zero. PSIOPS would give 10
    // * 5 / 1 = 50 if it counted.
    for (const Case& c : {Case{DAMAGETYPE_PIERCESOFT, 1.0f, 5.0f}, Case{DAMAGETYPE_BLAST, 3.0f, 0.0f},
                          Case{DAMAGETYPE_ELECTRICITY, 2.0f, 5.0f}, Case{DAMAGETYPE_PSIOPS, 5.0f, 0.0f}})
        EXPECT_FLOAT_EQ(crate->ComputeDamage(HitOf(c.type, c.intensity, 10.0f)), c.expected) << c.type;
    // Two types in one hit give 5 + 5 = 10, which tells a sum from a rule that takes only the
    // strongest type.
    DamageInfo both = HitOf(DAMAGETYPE_PIERCESOFT, 1.0f, 10.0f);
    both.m_Intensity[DAMAGETYPE_ELECTRICITY] = 2.0f;
    EXPECT_FLOAT_EQ(crate->ComputeDamage(both), 10.0f);
}

TEST_F(DestructableObjectTest, ASoundNamedByTheScriptIsHeldAndANameOfNothingLeavesItEmpty) {
    // The sound must exist under its name before the crate's ReadVariables, which is where the
    // name is looked up.
    auto* crash = new ResourceSound;
    crash->SetName("Snd_CrateCrash");
    auto* crate = new ResourceDestructableObject;
    ASSERT_TRUE(Abstract::SetVariableText(crate->GetVariableSet(), "SoundDeath", "Snd_CrateCrash", ""));
    ASSERT_TRUE(Abstract::SetVariableText(crate->GetVariableSet(), "ModelWhole", "Model_Nowhere", ""));
    crate->ReadVariables();
    EXPECT_EQ(crate->GetSoundDeath(), crash);
    // The crate's hold is the only reference counted; the test's own raw pointer adds none.
    EXPECT_EQ(crash->GetRefCount(), 1);
    EXPECT_EQ(crate->GetModelWhole(), nullptr);
    // The ModelWhole field is null by now, yet writing must not blank its text, or a read followed
    // by a write would lose a reference that could not be resolved.
    crate->WriteVariables();
    EXPECT_EQ(crate->GetVariableSet()->Find("ModelWhole")->ToString(), "Model_Nowhere");
    EXPECT_EQ(crate->GetVariableSet()->Find("SoundDeath")->ToString(), "Snd_CrateCrash");
}

// Every bound property, in its group and the order the data lists them, reads into its own field.
TEST_F(DestructableObjectTest, EachBoundPropertyReadsIntoItsOwnFieldInItsGroup) {
    auto* tank = new ResourceDestructableObject;
    PQVariableSet* set = tank->GetVariableSet();
    // Lists direct members only, so a nested group shows up as a single name.
    auto names = [](const PQVariableSet* group) {
        std::vector<std::string> out;
        for (const PQVariable* member : group->GetMembers()) out.push_back(member->GetName());
        return out;
    };
    // The comparison is exact in content and order, so adding, removing or moving a property means
    // changing these lists too.
    EXPECT_EQ(names(set), (std::vector<std::string>{"Package", "ModelWhole", "ModelDead", "ModelPieces",
                                                    "SoundDeath", "DamageStrength", "Dynamic",
                                                    "SetOnFireAtHealthPercent", "SelfDamageWhenOnFire",
                                                    "PiecesMovement"}));
    EXPECT_EQ(names(set->FindAs<PQVariableSet>("PiecesMovement")),
              (std::vector<std::string>{"PieceDensity", "BlastStrength", "BlastExplode", "BlastExplodeRadius",
                                        "FlamingBits"}));
    EXPECT_EQ(set->FindAs<PQVariableSet>("DamageStrength")->GetCount(), 9u);

    struct Case {
        const char* group;  // nullptr: the top of the set
        const char* name;
        const char* text;
        float expected;
        // A captureless lambda converts to this function pointer, and returning float lets one
        // table check flags and numbers alike.
        float (*field)(const ResourceDestructableObject&);
    };
    // The values other than 1 all differ, so a number read into another's field shows up. They are
    // also exact in binary, which lets the final check use plain equality.
    const Case cases[] = {
        {"DamageStrength", "DAMAGETYPE_PIERCESOFT", "1.5", 1.5f,
         [](const ResourceDestructableObject& o) { return o.m_Strengths[DAMAGETYPE_PIERCESOFT]; }},
        {"DamageStrength", "DAMAGETYPE_ELECTRICITY", "2.5", 2.5f,
         [](const ResourceDestructableObject& o) { return o.m_Strengths[DAMAGETYPE_ELECTRICITY]; }},
        {nullptr, "Dynamic", "1", 1.0f, [](const ResourceDestructableObject& o) { return float(o.m_Dynamic); }},
        {nullptr, "SetOnFireAtHealthPercent", "1", 1.0f,
         [](const ResourceDestructableObject& o) { return float(o.m_SetOnFireAtHealthPercent); }},
        {nullptr, "SelfDamageWhenOnFire", "6", 6.0f,
         [](const ResourceDestructableObject& o) { return o.m_SelfDamageWhenOnFire; }},
        {"PiecesMovement", "PieceDensity", "0.5", 0.5f,
         [](const ResourceDestructableObject& o) { return o.m_PieceDensity; }},
        {"PiecesMovement", "BlastStrength", "12", 12.0f,
         [](const ResourceDestructableObject& o) { return o.m_BlastStrength; }},
        {"PiecesMovement", "BlastExplode", "1", 1.0f,
         [](const ResourceDestructableObject& o) { return float(o.m_BlastExplode); }},
        {"PiecesMovement", "BlastExplodeRadius", "4.5", 4.5f,
         [](const ResourceDestructableObject& o) { return o.m_BlastExplodeRadius; }},
        {"PiecesMovement", "FlamingBits", "1", 1.0f,
         [](const ResourceDestructableObject& o) { return float(o.m_FlamingBits); }},
    };
    for (const Case& c : cases) {
        // Looking in the named group itself, not searching from the top, makes a property bound in
        // the wrong group fail.
        PQVariableSet* group = c.group ? set->FindAs<PQVariableSet>(c.group) : set;
        ASSERT_NE(group, nullptr) << c.group;
        PQVariable* variable = group->Find(c.name);
        ASSERT_NE(variable, nullptr) << c.name;
        ASSERT_TRUE(variable->FromString(c.text, true)) << c.name;
    }
    // A single read after all the texts are set also catches one property overwriting another's
    // field.
    tank->ReadVariables();
    for (const Case& c : cases) EXPECT_EQ(c.field(*tank), c.expected) << c.name;
}

}  // namespace
