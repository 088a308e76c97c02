// The simple particle type resource: its properties fill the render type it owns, a blend name
// outside the table keeps the default, and a generic emitter naming it draws its particles with
// that type and the burst's size.
#include <gtest/gtest.h>

#include <string>

#include "core/InternedName.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcePtr.h"

namespace {

// Each test feeds script text through the real loader, looks the resulting resources up by name
// and compares them with the values in the text. The later tests also start a generic particle
// system from a loaded resource and inspect the particles it makes. The resources live in shared
// registries, so the teardown after each test destroys them, and a test deletes its own system
// before that happens.
class ParticleTypeResourceTest : public ::testing::Test {
protected:
    void SetUp() override { ObjectRegistry::Instance().SetPhase(PHASE_RUNNING); }
    void TearDown() override {
        DestroyTuningAndResources();
    }
    static void Read(const std::string& text) {
        // The loaded-object list is shared state: clearing it before and after the load keeps one
        // call's objects out of the next call's reflection.
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("types.resources", text));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
};

TEST_F(ParticleTypeResourceTest, ThePropertiesFillTheTypeAndAnUnknownBlendKeepsItsDefault) {
    // The colours are written as decimal text: 540033104 is 0x20304050 and 4286611584 is
    // 0xFF808080. The second exceeds the signed 32-bit range, so it also checks that the top bit
    // survives parsing.
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Embers\" }\n"
         "\tTexture: { \"Textures\\\\Particles\\\\ember_sheet.tga\" }\n"
         "\tEmissive: { \"540033104\" }\n\tDiffuseColour: { \"4286611584\" }\n"
         "\tSrcBlend: { \"BLEND_ONE\" }\n\tDestBlend: { \"BLEND_BRIGHTER\" }\n}\n");
    ResourceParticleTypeSimple* embers = ResourceParticleTypeSimple::Find("Type_Embers");
    ASSERT_NE(embers, nullptr);
    const ParticleTypeSimpleTexture& type = *embers->GetParticleType();
    EXPECT_EQ(type.m_Emissive, 0x20304050u);
    EXPECT_EQ(type.m_DiffuseColour, 0xFF808080u);
    // The text gives no ambient colour, so this is the value the type starts with.
    EXPECT_EQ(type.m_AmbientColour, 0xFF000000u);
    EXPECT_EQ(type.m_SrcBlend, uint32_t(BLEND_ONE));
    EXPECT_EQ(type.m_DestBlend, uint32_t(BLEND_INVSRCALPHA));  // the default: the name is no blend
    // The texture property keeps the name tidied: the doubled separators collapse.
    EXPECT_EQ(embers->m_TextureName, "Textures\\Particles\\ember_sheet.tga");
    EXPECT_EQ(ResourceParticleTypeSimple::Find("Type_Missing"), nullptr);
    // An empty name finds nothing, just like an unknown one.
    EXPECT_EQ(ResourceParticleTypeSimple::Find(""), nullptr);
}

TEST_F(ParticleTypeResourceTest, AGenericBurstDrawsWithTheTypeItsResourceNames) {
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Soot\" }\n"
         "\tDestBlend: { \"BLEND_INVSRCALPHA\" }\n}\n"
         "class_ResourceParticleGeneric:\n{\n\t__GUID: { \"Generic_Soot\" }\n"
         "\tParticleType: { \"Type_Soot\" }\n\tLaunchInfo:\n\t{\n\t\tLaunchNum: { \"3\" }\n"
         "\t\tSize_Start: { \"0.5\" }\n\t}\n}\n");
    ResourcePtr<ResourceParticleGeneric> soot;
    soot.SetByName("Generic_Soot");
    ASSERT_NE(soot.Get(), nullptr);
    // The generic resource names its type as text, and the reference must resolve to the very
    // object that Find returns.
    EXPECT_EQ(soot.Get()->m_ParticleType.Get(), ResourceParticleTypeSimple::Find("Type_Soot"));
    auto* system = new ParticleSystemGeneric;
    const Vec3 at{1, 2, 3};
    const float scale = 2.0f;
    system->Start(soot, &at, nullptr, nullptr, &scale, 0);
    const auto& particles = system->GetParticles();
    // This stops the test if the count is wrong, so the loop below can't pass by visiting no
    // particles.
    ASSERT_EQ(particles.GetLiveCount(), 3u);
    ParticleType* type = ResourceParticleTypeSimple::Find("Type_Soot")->GetParticleType();
    // Without "ScaleSize" the scale leaves the size as the resource gives it.
    for (size_t i = particles.GetFirstLive(); i < particles.GetSize(); ++i) {
        EXPECT_EQ(particles[i].m_Type, type);
        // LaunchNum gives three particles and Size_Start gives 0.5 for both sides; had the scale
        // of 2 been applied, they would be 1.0. Exact comparison works because 0.5 has an exact
        // float form.
        EXPECT_EQ(particles[i].m_Width, 0.5f);
        EXPECT_EQ(particles[i].m_Height, 0.5f);
    }
    ParticleBucket lists[kParticleListCount];
    system->CollectParticles(lists, 0);
    EXPECT_EQ(lists[0].size(), 3u);  // blended: list 0
    delete system;
}

TEST_F(ParticleTypeResourceTest, ABurstKeepsItsTypeThroughAnUnloadOfTheTypesPackage) {
    // Only the type is put in the package; the generic resource that names it gives none.
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Cinders\" }\n\tPackage: { \"Level_Kettleby\" }\n}\n"
         "class_ResourceParticleGeneric:\n{\n\t__GUID: { \"Generic_Cinders\" }\n"
         "\tParticleType: { \"Type_Cinders\" }\n\tLaunchInfo:\n\t{\n\t\tLaunchNum: { \"2\" }\n\t}\n}\n");
    ResourcePtr<ResourceParticleGeneric> cinders;
    cinders.SetByName("Generic_Cinders");
    ResourceParticleTypeSimple* type = ResourceParticleTypeSimple::Find("Type_Cinders");
    ASSERT_TRUE(cinders.Get() && type);
    // The count is taken after the generic resource is resolved and before the system starts, so
    // the later difference is the system's own reference.
    const int before = type->GetRefCount();
    auto* system = new ParticleSystemGeneric;
    system->Start(cinders, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(system->GetTypeResource(), type);
    EXPECT_EQ(type->GetRefCount(), before + 1);
    // The level's unload deletes what nobody holds: the type stays while its particles may draw.
    const InternedName package(type->GetPackageName());
    ResourceManager::Instance().DeleteUnreferencedInPackage(package);
    // Finding the same pointer by name shows the type is still registered, not replaced by a new
    // object.
    ASSERT_EQ(ResourceParticleTypeSimple::Find("Type_Cinders"), type);
    const auto& particles = system->GetParticles();
    for (size_t i = particles.GetFirstLive(); i < particles.GetSize(); ++i)
        EXPECT_EQ(particles[i].m_Type, type->GetParticleType());
    delete system;
    // Deleting the system gives back exactly the one reference it took.
    EXPECT_EQ(type->GetRefCount(), before);
}

}  // namespace
