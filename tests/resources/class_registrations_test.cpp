// The builders every script may name from start-up, each with its flag, the two builders that
// do not simply make a new object of their own key's class, and the global names that exist
// before the program's entry runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/Builder.h"
#include "core/InternedName.h"
#include "core/StartupConstants.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "models/WorldObjectModel.h"
#include "resources/ResourceManager.h"
#include "world/Atmospherics.h"
#include "world/ContextModifier.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"

namespace {

// Rows written with three values leave waitingFor null, so their checks run; a row with a fourth
// value is reported as skipped, with that text as the reason.
struct Registration {
    // Looked up in the registry and also used as the suffix of the test's name, so no two rows may
    // share a key, and a key may hold only letters, digits and underscores.
    const char* key;
    const char* builds;  // the class key of what the builder makes
    uint8_t flag;
    const char* waitingFor = nullptr;  // not on this branch yet: the row is skipped with this reason
};

// Key and built class are the same in every row but class_ModelDetail, which builds a
// class_WorldObjectModel. The third value is compared exactly, so a registration whose flag
// changes needs its row changed too.
const Registration kRegistrations[] = {
    {"class_PQRagDoll_Bone", "class_PQRagDoll_Bone", 0},
    {"class_RagDoll", "class_RagDoll", 0},
    {"class_ResourceAmmoPickup", "class_ResourceAmmoPickup", 1},
    {"class_ResourceDecal", "class_ResourceDecal", 1},
    {"class_ResourceDestructableObject", "class_ResourceDestructableObject", 1},
    {"class_ResourceHumanCharacter", "class_ResourceHumanCharacter", 1},
    {"class_ResourceMaterial", "class_ResourceMaterial", 1},
    {"class_ResourceObjectAnimation", "class_ResourceObjectAnimation", 0},
    {"class_ResourceObjectAnimationSet", "class_ResourceObjectAnimationSet", 0},
    {"class_ResourceObjectCollidableInfo", "class_ResourceObjectCollidableInfo", 0},
    {"class_ResourceObjectDropPodKey", "class_ResourceObjectDropPodKey", 0},
    {"class_ResourceObjectDropPod", "class_ResourceObjectDropPod", 0},
    {"class_ResourceObjectModel", "class_ResourceObjectModel", 1},
    {"class_ResourceObjectRocketTargetInfo", "class_ResourceObjectRocketTargetInfo", 1},
    {"class_ResourceObjectRocketTargetNode", "class_ResourceObjectRocketTargetNode", 0},
    {"class_ResourceObjectSpeechDropship", "class_ResourceObjectSpeechDropship", 1},
    {"class_ResourceObjectTexture", "class_ResourceObjectTexture", 1},
    {"class_ResourceOverrider", "class_ResourceOverrider", 1},
    {"class_ResourceSound", "class_ResourceSound", 1},
    {"class_ResourceSoundRandomised", "class_ResourceSoundRandomised", 1},
    {"class_ResourceSoundPitched", "class_ResourceSoundPitched", 1},
    {"class_SoundFolioElement", "class_SoundFolioElement", 1},
    {"class_SoundFolioGroup", "class_SoundFolioGroup", 1},
    {"class_ResourceSoundFolio", "class_ResourceSoundFolio", 1},
    {"class_ResourceSpeechBankComms", "class_ResourceSpeechBankComms", 1},
    {"class_ResourceSpeechBankGrunt", "class_ResourceSpeechBankGrunt", 1},
    {"class_ResourceSpeechBankLeader", "class_ResourceSpeechBankLeader", 1},
    {"class_ResourceSpeechBankMarauder", "class_ResourceSpeechBankMarauder", 1},
    {"class_ResourceSpeechBankMechanic", "class_ResourceSpeechBankMechanic", 1},
    {"class_ResourceSpeechBankMedic", "class_ResourceSpeechBankMedic", 1},
    {"class_ResourceSpeechBankPsiOps", "class_ResourceSpeechBankPsiOps", 1},
    {"class_ResourceSpeechBankSexyDropshipPilot", "class_ResourceSpeechBankSexyDropshipPilot", 1},
    {"class_ResourceSpeechType", "class_ResourceSpeechType", 1},
    {"class_ResourceStringTable", "class_ResourceStringTable", 1},
    {"class_Atmospherics", "class_Atmospherics", 0},
    {"class_EventColliderBlast", "class_EventColliderBlast", 0},
    {"class_ContextModifier", "class_ContextModifier", 1},
    {"class_LightModifierAnimate", "class_LightModifierAnimate", 0},
    {"class_LightModifierFlicker", "class_LightModifierFlicker", 0},
    {"class_LightModifierSetColor", "class_LightModifierSetColor", 0},
    {"class_WorldObjectContext", "class_WorldObjectContext", 1},
    {"class_WorldObjectDecal", "class_WorldObjectDecal", 1},
    {"class_EventDecal", "class_EventDecal", 0},
    {"class_WorldObjectLight", "class_WorldObjectLight", 1},
    {"class_WorldObjectLightTorch", "class_WorldObjectLightTorch", 0},
    {"class_WorldObjectModel", "class_WorldObjectModel", 1},
    {"class_ModelDetail", "class_WorldObjectModel", 0},
    {"class_WorldObjectPortal", "class_WorldObjectPortal", 1},
    {"class_WorldObjectUsableAABB", "class_WorldObjectUsableAABB", 1},
    {"class_ShaderParamsAnisotropic", "class_ShaderParamsAnisotropic", 0},
    {"class_ShaderParamsBumpSpec", "class_ShaderParamsBumpSpec", 0},
    {"class_ShaderParamsGlow", "class_ShaderParamsGlow", 0},
    {"class_ShaderParamsTexBlend2", "class_ShaderParamsTexBlend2", 0},
    {"class_ShaderParamsUnlit", "class_ShaderParamsUnlit", 0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Registration. Without it a failing row would be printed as the raw bytes of the struct, pointers
// included.
void PrintTo(const Registration& row, std::ostream* out) {
    *out << row.key;
}

class ClassRegistrationTest : public ::testing::TestWithParam<Registration> {
protected:
    // Runs after each row, also when an ASSERT or the skip has left the body early, so that a
    // manager or a current list that a builder may have brought into use does not stay for the
    // next row.
    void TearDown() override {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
};

TEST_P(ClassRegistrationTest, IsRegisteredWithItsFlagAndBuildsItsClass) {
    const Registration& row = GetParam();
    if (row.waitingFor) GTEST_SKIP() << row.waitingFor;
    const Builder* builder = BuilderRegistry::Instance().Find(InternedName(row.key));
    // An unregistered key gives a null builder, so this has to end the test before the calls
    // through the pointer.
    ASSERT_NE(builder, nullptr) << row.key;
    EXPECT_EQ(builder->GetKey(), InternedName(row.key));
    EXPECT_EQ(builder->GetFlag(), row.flag) << row.key;
    Abstract* made = builder->Create();
    ASSERT_NE(made, nullptr) << row.key;
    // An EXPECT, so that a wrong class still reaches the delete below.
    EXPECT_EQ(made->GetClassKey(), InternedName(row.builds)) << row.key;
    // A new object belongs to the caller. A shared one, as for class_Atmospherics, is handed out
    // again by later calls, which would return a dangling pointer if it were deleted here.
    if (!builder->HandsBackSharedObject()) delete made;
}

INSTANTIATE_TEST_SUITE_P(Table, ClassRegistrationTest, ::testing::ValuesIn(kRegistrations),
                         [](const ::testing::TestParamInfo<Registration>& info) {
                             // Gives names that end in the key, such as /class_RagDoll, so that a
                             // single row can be run with a test filter.
                             return std::string(info.param.key);
                         });

TEST(ClassRegistrations, ModelDetailMakesANewWorldModelEachTime) {
    const InternedName key("class_ModelDetail");
    Abstract* first = BuilderRegistry::Instance().CreateByName(key);
    Abstract* second = BuilderRegistry::Instance().CreateByName(key);
    EXPECT_NE(dynamic_cast<WorldObjectModel*>(first), nullptr);
    EXPECT_NE(dynamic_cast<WorldObjectModel*>(second), nullptr);
    // Both objects are still alive here, so equal addresses could not come from reused memory; the
    // deletes must stay below this line.
    EXPECT_NE(first, second);
    delete first;
    delete second;
}

// Compares pointers, so it holds whether or not the table's row has already made the object in
// this process. Nothing is deleted, because the object is shared.
TEST(ClassRegistrations, AtmosphericsIsOneObjectHoweverOftenItIsMade) {
    const InternedName key("class_Atmospherics");
    Abstract* first = BuilderRegistry::Instance().CreateByName(key);
    EXPECT_EQ(BuilderRegistry::Instance().CreateByName(key), first);
    EXPECT_EQ(first, Atmospherics::Instance());
    // This answer is what keeps the table's test from deleting the object.
    EXPECT_TRUE(BuilderRegistry::Instance().Find(key)->HandsBackSharedObject());
}

// Classes without a flag of their own keep 0.
TEST(ClassRegistrations, AnUnflaggedRegistrationKeepsZero) {
    // This class has no row in the table above, so its flag is checked here.
    const Builder* builder = BuilderRegistry::Instance().Find(InternedName("class_AIHuman"));
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetFlag(), 0);
}

TEST(ClassRegistrations, GlobalNamesAndListsExistFromStartUp) {
    EXPECT_STREQ(startup::kSaveThumbnailName, "_SAVTMP_.DDS");
    EXPECT_STREQ(startup::kSaveExtension, ".SAV");
    // A lower bound, not an exact count, and asked before the two accessors below are called in
    // this test.
    EXPECT_GE(InternedName::GetTextCount("Compression"), 1);
    EXPECT_GE(InternedName::GetTextCount("Position"), 1);
    EXPECT_EQ(startup::GetCompressionName().GetText(), "Compression");
    EXPECT_EQ(startup::GetPositionName().GetText(), "Position");
    // The three lists are shared by the whole process, so this also needs other tests to destroy
    // the modifiers and contexts they make, as the table's test does with its own.
    EXPECT_TRUE(ContextModifier::GetAll().empty());
    EXPECT_TRUE(WorldObjectContext::GetAllContexts().empty());
    EXPECT_TRUE(WorldObjectContextGroup::GetAll().empty());
}

}  // namespace
