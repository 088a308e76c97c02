// Collidable information: the four shape kinds and three ranges a model's instances use, as a
// new resource shows them, as scripts give them (or leave them out) and as they are written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"
#include "world/ResourceObjectCollidableInfo.h"

namespace {

class CollidableInfoTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // The tuning manager's scripts are resources: destroying the resource manager under a
        // living tuning manager would empty its tables, and every later tuning value (the
        // collision ranges among them) would read 0 in the tests that follow. Both go.
        TuningDataManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        SetResourceFailureHook(nullptr);
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    // Reads one collidable info from a script with the given property lines.
    static ResourceObjectCollidableInfo* Read(const std::string& name, const std::string& body) {
        const std::string script = "class_ResourceObjectCollidableInfo:\n{\n\t__GUID: { \"" +
                                   name + "\" }\n" + body + "}\n";
        EXPECT_TRUE(LoadScriptText("collidable.resources", script));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceObjectCollidableInfo*>(
            ObjectRegistry::Instance().FindByName(name));
    }

    static std::string Text(ResourceObjectCollidableInfo& info) {
        std::ostringstream out;
        info.WriteText(out, 0);
        return out.str();
    }
};

TEST_F(CollidableInfoTest, ANewResourceShowsItsDefaults) {
    ResourceObjectCollidableInfo info;
    info.SetName("CollidableInfo_DEFAULT");
    EXPECT_EQ(info.GetKeyName(), "CollidableInfo");
    EXPECT_EQ(info.GetInternedKeyName(), InternedName("ResourceCollidableInfo"));
    EXPECT_EQ(info.GetCollidableType(0), COLLIDABLE_BONEBOXES);
    EXPECT_EQ(info.GetCollidableType(3), COLLIDABLE_NONE);
    EXPECT_TRUE(info.IsAutoRanges());
    // Written before any read: the set and property names as declared, kinds by name.
    EXPECT_EQ(Text(info),
              "// ----------------------------------------------------------------------\n"
              "// -- CollidableInfo_DEFAULT -- class_ResourceObjectCollidableInfo\n\n"
              "class_ResourceObjectCollidableInfo:\n{\n"
              "__GUID: { \"CollidableInfo_DEFAULT\" }\n"
              "\t\tPackage: { \"default\" }\n"
              "\t\tCollidable_Types:\n\t\t{\n"
              "\t\t\tCollidable_0_Near: { \"COLLIDABLE_BONEBOXES\" }\n"
              "\t\t\tCollidable_1: { \"COLLIDABLE_BONEBOXES\" }\n"
              "\t\t\tCollidable_2: { \"COLLIDABLE_BOUNDINGBOX\" }\n"
              "\t\t\tCollidable_3_Far: { \"COLLIDABLE_NONE\" }\n"
              "\t\t}\n"
              "\t\tAuto_Ranges: { \"1\" }\n"
              "\t\tCollidable_Ranges:\n\t\t{\n"
              "\t\t\tRange_0_1: { \"25\" }\n"
              "\t\t\tRange_1_2: { \"75\" }\n"
              "\t\t\tRange_2_3: { \"250\" }\n"
              "\t\t}\n"
              "}\n\n");
    // Nothing to load, so a reference finds it loaded and no failure is reported.
    info.AddRef();
    EXPECT_TRUE(info.IsLoaded());
    EXPECT_FALSE(info.HasLoadFailed());
    info.Unload();
    EXPECT_TRUE(info.IsLoaded());
}

TEST_F(CollidableInfoTest, ScriptsAreTakenAsGiven) {
    // No "Collidable_1", an unknown kind, ranges that fall, and no "Range_1_2".
    ResourceObjectCollidableInfo* info =
        Read("CollidableInfo_Crate",
             "\tCollidable_Types:\n\t{\n"
             "\t\tCollidable_0_Near: { \"COLLIDABLE_POLYGON\" }\n"
             "\t\tCollidable_2: { \"COLLIDABLE_CAPSULE\" }\n"
             "\t\tCollidable_3_Far: { \"COLLIDABLE_BOUNDINGBOX\" }\n"
             "\t}\n"
             "\tAuto_Ranges: { \"0\" }\n"
             "\tCollidable_Ranges:\n\t{\n"
             "\t\tRange_0_1: { \"300\" }\n"
             "\t\tRange_2_3: { \"-5\" }\n"
             "\t}\n");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->ArePropertiesRead());
    EXPECT_EQ(info->GetCollidableType(0), COLLIDABLE_POLYGON);
    EXPECT_EQ(info->GetCollidableType(1), COLLIDABLE_NONE);  // left out: the first name
    EXPECT_EQ(info->GetCollidableType(2), COLLIDABLE_NONE);  // refused: the first name kept
    EXPECT_EQ(info->GetCollidableType(3), COLLIDABLE_BOUNDINGBOX);
    EXPECT_FALSE(info->IsAutoRanges());
    EXPECT_EQ(info->GetRange(0), 300.0f);  // neither sorted nor clamped
    EXPECT_EQ(info->GetRange(1), 75.0f);   // left out: a new resource's value
    EXPECT_EQ(info->GetRange(2), -5.0f);
    // Outside the levels and ranges: nothing.
    EXPECT_EQ(info->GetCollidableType(4), COLLIDABLE_NONE);
    EXPECT_EQ(info->GetCollidableType(-1), COLLIDABLE_NONE);
    EXPECT_EQ(info->GetRange(3), 0.0f);

    // Written back as read.
    const std::string text = Text(*info);
    EXPECT_NE(text.find("Collidable_0_Near: { \"COLLIDABLE_POLYGON\" }"), std::string::npos);
    EXPECT_NE(text.find("Collidable_1: { \"COLLIDABLE_NONE\" }"), std::string::npos);
    EXPECT_NE(text.find("Range_0_1: { \"300\" }"), std::string::npos);
    EXPECT_NE(text.find("Range_2_3: { \"-5\" }"), std::string::npos);
    EXPECT_NE(text.find("Auto_Ranges: { \"0\" }"), std::string::npos);
}

}  // namespace
