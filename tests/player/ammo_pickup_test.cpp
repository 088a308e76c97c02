// Ammunition pickups: a new one gives nothing, a script sets the seven amounts and names the
// model, and only a model resource is held by the "Model" reference.
#include <gtest/gtest.h>

#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "player/ResourceAmmoPickup.h"
#include "resources/ResourceManager.h"

namespace {

class AmmoPickupTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
};

// A stand-in of the model resource: what the reference accepts is decided by class name.
class ResourceObjectModel : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectModel)
public:
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }
};

TEST_F(AmmoPickupTest, ANewPickupGivesNothingAndKeepsItsPackage) {
    auto* pickup = new ResourceAmmoPickup;
    EXPECT_EQ(pickup->GetKeyName(), "AmmoPickupResource");
    EXPECT_EQ(pickup->GetInternedKeyName(), InternedName("ResourceAmmoPickup"));
    EXPECT_EQ(pickup->GetPackageName(), "global_aiammopickup");
    for (int type = -1; type <= AIAT_NUM; ++type) EXPECT_EQ(pickup->GetPickupAmount(type), 0) << type;
    EXPECT_EQ(pickup->GetModel(), nullptr);
    // Before a read the properties show the constructor's values; "AIAT_NONE" has none.
    PQVariableSet* set = pickup->GetVariableSet();
    auto* amounts = set->FindAs<PQVariableSet>("PickupAmount");
    ASSERT_NE(amounts, nullptr);
    EXPECT_EQ(amounts->GetCount(), 7u);
    EXPECT_EQ(amounts->Find("AIAT_NONE"), nullptr);
    EXPECT_EQ(amounts->Find("AIAT_SLUG")->ToString(), "0");
    // Counted before its script is read, it does not count as a failed load.
    pickup->AddRef();
    EXPECT_FALSE(pickup->HasLoadFailed());
    pickup->Release();
}

TEST_F(AmmoPickupTest, AScriptSetsTheAmountsAndNamesTheModel) {
    auto* crate = new ResourceObjectModel;
    crate->SetName("Model_AmmoCrate");
    auto* other = new ResourceAmmoPickup;  // not a model
    other->SetName("Not_A_Model");
    ASSERT_TRUE(LoadScriptText("global_aiammopickup.resources",
                               "class_ResourceAmmoPickup:\n{\n"
                               "\t__GUID: { \"AmmoPickupResource_Bullet_100\" }\n"
                               "\tModel: { \"Model_AmmoCrate\" }\n"
                               "\tPickupAmount:\n\t{\n"
                               "\t\tAIAT_BULLET: { \"100\" }\n"
                               "\t\tAIAT_HANDGRENADE: { \"2\" }\n"
                               "\t}\n"
                               "}\n"
                               "class_ResourceAmmoPickup:\n{\n"
                               "\t__GUID: { \"AmmoPickupResource_Odd\" }\n"
                               "\tModel: { \"Not_A_Model\" }\n"
                               "}\n"));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    auto* bullets = ObjectRegistry::Instance().FindLiveAs<ResourceAmmoPickup>(
        ObjectRegistry::Instance().FindByName("AmmoPickupResource_Bullet_100"));
    ASSERT_NE(bullets, nullptr);
    EXPECT_TRUE(bullets->IsLoaded());
    EXPECT_TRUE(bullets->ArePropertiesRead());
    struct Case {
        int type;
        int32_t amount;
    };
    for (const Case& c : {Case{AIAT_NONE, 0}, Case{AIAT_BULLET, 100}, Case{AIAT_GRENADE, 0}, Case{AIAT_HANDGRENADE, 2}})
        EXPECT_EQ(bullets->GetPickupAmount(c.type), c.amount) << c.type;
    EXPECT_EQ(bullets->GetModel(), crate);
    EXPECT_EQ(crate->GetRefCount(), 1);
    bullets->WriteVariables();
    EXPECT_EQ(bullets->GetVariableSet()->Find("Model")->ToString(), "Model_AmmoCrate");

    auto* odd = ObjectRegistry::Instance().FindLiveAs<ResourceAmmoPickup>(
        ObjectRegistry::Instance().FindByName("AmmoPickupResource_Odd"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetModel(), nullptr);  // another class is never held
}

}  // namespace
