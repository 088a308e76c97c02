// What the creatures' and the vehicles' effect resources hold beyond references: the rippler's
// light defaults, which live in its declared variables; the plasma bolts' light and scale, which
// live in the fields; and the resources no creature reads yet, which still load and write back
// what they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "particles/effects/ResourceObjectSFXBabyPlasma.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "particles/effects/ResourceObjectSFXHopperRippler.h"
#include "particles/effects/ResourceObjectSFXPlasma.h"
#include "particles/effects/ResourceObjectSFXRhino.h"
#include "particles/effects/ResourceObjectSFXWarrior.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

// The quiet sounds the scripts name are registered by the family's table test in this program.

class CreatureEffectResourcesTest : public ModelsTest {
protected:
    // The base fixture is set up first, then three named materials. They are stored in the order
    // of the names, so m_Materials[0] is Mat_Chitin, [1] is Mat_Slag and [2] is Mat_Glass. The
    // tests compare by these indices, so reordering the names changes what they expect.
    void SetUp() override {
        ModelsTest::SetUp();
        for (const char* name : {"Mat_Chitin", "Mat_Slag", "Mat_Glass"}) {
            auto* material = new ResourceMaterial;
            ASSERT_TRUE(material->SetName(name));
            m_Materials.push_back(material);
        }
    }
    void TearDown() override {
        // The materials belong to this fixture and are deleted before the base class takes down
        // what it set up.
        for (ResourceMaterial* material : m_Materials) delete material;
        ModelsTest::TearDown();
    }
    // The text a property writes back.
    static std::string Written(Abstract& object, const char* name) {
        // A property that was not declared yields "<missing>" instead of a null dereference, so
        // the comparison fails with a readable text.
        const PQVariable* variable = object.GetVariableSet()->Find(name);
        return variable ? variable->ToString() : "<missing>";
    }
    // A colour as the text gives it, and as a colour variable writes it.
    static std::string Hex(uint32_t value) { return std::to_string(value); }
    // Expected texts come from the variable classes' own ToString, so a test checks the value
    // without fixing its text format. Hex, by contrast, yields the decimal digits a script
    // carries: 0x80FF0000 becomes 2164195328.
    static std::string Colour(uint32_t value) { return PQVariableColour("c", PQColour(value)).ToString(); }
    static std::string Number(float value) { return PQVariableFloat("f", value).ToString(); }

    std::vector<ResourceMaterial*> m_Materials;
};

// Returns the instance the class itself hands out, which the plasma test compares with the object
// it finds by name.
template <class T>
T* Only() {
    return T::GetInstance();
}

TEST_F(CreatureEffectResourcesTest, ARipplersLightTakesItsDefaultsFromTheDeclarationAndTheConstructor) {
    // Written before it was ever read: the constructor's fields are the declared defaults.
    {
        // The inner scope destroys this object before any text is loaded, so it cannot be mistaken
        // for a loaded one.
        ResourceObjectSFXHopperRippler fresh;
        EXPECT_FALSE(fresh.IsLightOn());
        // The variables have to exist before WriteVariables can copy the fields into them. No
        // ReadVariables runs in between, so the written texts show the constructor's values.
        fresh.DeclareVariables();
        fresh.WriteVariables();
        EXPECT_EQ(Written(fresh, "LightOn"), PQVariableBool("b", false).ToString());
        EXPECT_EQ(Written(fresh, "LightColour"), Colour(0xFFFFFFFFu));
        EXPECT_EQ(Written(fresh, "LightRange"), Number(10.0f));
    }
    // A text that sets only the material: the light stays off, white, of range 10.
    Load(ScriptObject("ResourceObjectSFXHopperRippler", "Sfx_Rippler", "\tMaterial: { \"Mat_Glass\" }\n") +
         ScriptObject("ResourceObjectSFXHopperRippler", "Sfx_RipplerLit",
                      "\tLightOn: { \"1\" }\n\tLightColour: { \"" + Hex(0x80FF0000u) +
                          "\" }\n\tLightRange: { \"-4\" }\n"));
    auto* plain = Find<ResourceObjectSFXHopperRippler>("Sfx_Rippler");
    auto* lit = Find<ResourceObjectSFXHopperRippler>("Sfx_RipplerLit");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(lit, nullptr);
    // Index 2 is Mat_Glass, the one property this text sets.
    EXPECT_EQ(plain->GetMaterial(), m_Materials[2]);
    EXPECT_FALSE(plain->IsLightOn());
    const Vec4 white = plain->GetLightColour();
    // All four components are compared at once: each byte of 0xFFFFFFFF is 255, and 255 / 255
    // gives 1.
    EXPECT_EQ(std::vector<float>({white.x, white.y, white.z, white.w}), std::vector<float>({1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(plain->GetLightRange(), 10.0f);
    // A negative range is read as it stands: the light takes its size.
    EXPECT_TRUE(lit->IsLightOn());
    // The colour is packed with alpha in the top byte, then red, green and blue, while the vector
    // holds red in x and alpha in w. For 0x80FF0000, red 0xFF gives 1.0 and alpha 0x80 gives 128 /
    // 255, about 0.502.
    EXPECT_FLOAT_EQ(lit->GetLightColour().x, 1.0f);
    EXPECT_FLOAT_EQ(lit->GetLightColour().w, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(lit->GetLightRange(), -4.0f);
    // The lit rippler's text names no material, and an unset reference reads as null.
    EXPECT_EQ(lit->GetMaterial(), nullptr);
}

TEST_F(CreatureEffectResourcesTest, ThePlasmaBoltsLightAndScaleKeepTheirValuesWhenATextLeavesThemOut) {
    {
        // Both objects live only in this scope. They are gone before the texts load, so
        // GetInstance further down is expected to return the loaded plasma and not this one.
        ResourceObjectSFXPlasma plasma;
        ResourceObjectSFXBabyPlasma baby;
        plasma.DeclareVariables();
        plasma.WriteVariables();
        baby.DeclareVariables();
        baby.WriteVariables();
        // The default has an alpha of 0 and still has to be written back with all its bytes
        // unchanged.
        EXPECT_EQ(Written(plasma, "LightColour"), Colour(0x006060FFu));
        EXPECT_FLOAT_EQ(plasma.GetLightRange(), 50.0f);
        EXPECT_EQ(Written(plasma, "LightRange"), Number(50.0f));
        EXPECT_EQ(Written(baby, "ScaleFactor"), Number(0.5f));
    }
    Load(ScriptObject("QuietSound", "Snd_Spit", "") + ScriptObject("QuietSound", "Snd_Pop", "") +
         ScriptObject("ResourceObjectSFXPlasma", "Sfx_Plasma",
                      "\tSoundBoltFire: { \"Snd_Spit\" }\n\tSoundBoltExplode: { \"Snd_Pop\" }\n"
                      "\tMaterialHead: { \"Mat_Chitin\" }\n\tMaterialHeadCower: { \"Mat_Slag\" }\n") +
         ScriptObject("ResourceObjectSFXBabyPlasma", "Sfx_BabyPlasma",
                      "\tSoundBoltFire: { \"Snd_Spit\" }\n\tMaterialRear: { \"Mat_Glass\" }\n"));
    auto* plasma = Find<ResourceObjectSFXPlasma>("Sfx_Plasma");
    auto* baby = Find<ResourceObjectSFXBabyPlasma>("Sfx_BabyPlasma");
    ASSERT_NE(plasma, nullptr);
    ASSERT_NE(baby, nullptr);
    // Loading from text also makes the object the one its class hands out.
    EXPECT_EQ(Only<ResourceObjectSFXPlasma>(), plasma);
    EXPECT_FLOAT_EQ(plasma->GetLightRange(), 50.0f);
    // The colour goes from bytes to floats and back. Byte 0x60 is 96, held as 96 / 255, about
    // 0.376, and it must return as 96 and not 95.
    EXPECT_EQ(effect_resource::FloatsToColour(plasma->GetLightColour()), 0x006060FFu);
    EXPECT_FLOAT_EQ(baby->GetScaleFactor(), 0.5f);
    // Each row pairs the material a part returns with the one its text named. A part the text left
    // out gives null, and so do PART_COUNT and -1, which lie just outside the valid parts:
    // GetMaterial has to check its index at both ends.
    const struct {
        const ResourceMaterial* shown;
        const ResourceMaterial* expected;
    } regions[] = {
        {plasma->GetMaterial(ResourceObjectSFXPlasma::PART_HEAD), m_Materials[0]},
        {plasma->GetMaterial(ResourceObjectSFXPlasma::PART_HEAD_COWER), m_Materials[1]},
        {plasma->GetMaterial(ResourceObjectSFXPlasma::PART_REAR), nullptr},
        {plasma->GetMaterial(ResourceObjectSFXPlasma::PART_COUNT), nullptr},
        {baby->GetMaterial(ResourceObjectSFXBabyPlasma::PART_REAR), m_Materials[2]},
        {baby->GetMaterial(ResourceObjectSFXBabyPlasma::PART_HEAD), nullptr},
        {baby->GetMaterial(-1), nullptr},
    };
    // The row number is printed on failure, since two pointers alone would not tell which part was
    // wrong.
    for (size_t i = 0; i < std::size(regions); ++i) EXPECT_EQ(regions[i].shown, regions[i].expected) << i;
    EXPECT_NE(plasma->GetSoundBoltFire(), nullptr);
    // The baby's text gives a firing sound but no exploding one, so this reference stays null.
    EXPECT_EQ(baby->GetSoundBoltExplode(), nullptr);
}

TEST_F(CreatureEffectResourcesTest, ResourcesNoCreatureReadsLoadAndWriteBackWhatTheyRead) {
    struct Case {
        const char* kind;
        std::vector<std::pair<const char*, const char*>> properties;
    };
    // Each row gives a class and the references its text sets. The values are names, because that
    // is what a reference variable writes back.
    const std::vector<Case> cases = {
        {"ResourceObjectSFXTanker",
         {{"MaterialHead", "Mat_Chitin"}, {"MaterialRear", "Mat_Slag"}, {"MaterialBody", "Mat_Glass"}}},
        {"ResourceObjectSFXTankerBaby", {{"MaterialHead", "Mat_Slag"}, {"MaterialBody", "Mat_Slag"}}},
        {"ResourceObjectSFXWarrior", {{"Material", "Mat_Chitin"}}},
        {"ResourceObjectSFXTiger", {{"MaterialBody", "Mat_Glass"}, {"MaterialShields", "Mat_Chitin"}}},
        // The firefly's text may give its material first; it is written back sound first.
        {"ResourceObjectSFXHopperFirefly", {{"Material", "Mat_Glass"}, {"SoundFireSpurt", "Snd_Hiss"}}},
    };
    // The sound is loaded once, ahead of the loop, so that the firefly's reference to it can be
    // resolved.
    Load(ScriptObject("QuietSound", "Snd_Hiss", ""));
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The counter keeps the names apart (Sfx_Kept0, Sfx_Kept1 and so on), so Find cannot
        // return a resource from an earlier row.
        const std::string name = "Sfx_Kept" + std::to_string(made++);
        std::string body;
        for (const auto& [property, value] : c.properties)
            body += std::string("\t") + property + ": { \"" + value + "\" }\n";
        Load(ScriptObject(c.kind, name, body));
        // The base type is enough here: declaring and writing variables go through the common
        // interface, so one loop serves all five classes.
        auto* resource = Find<ResourceObject>(name);
        ASSERT_NE(resource, nullptr);
        // The variables are declared and then filled from the object's fields, so a property that
        // was loaded but not kept in a field would show up as a wrong text.
        resource->DeclareVariables();
        resource->WriteVariables();
        for (const auto& [property, value] : c.properties) EXPECT_EQ(Written(*resource, property), value) << property;
        // Deleted inside the loop, before TearDown deletes the materials it refers to.
        delete resource;
    }
    ResourceObjectSFXHopperFirefly firefly;
    firefly.DeclareVariables();
    // Collects the names of the reference variables in declaration order. The filter leaves out
    // members of other kinds, which the set may also hold.
    std::vector<std::string> own;
    for (const PQVariable* member : firefly.GetVariableSet()->GetMembers())
        if (dynamic_cast<const PQVariableAbstractRef*>(member)) own.push_back(member->GetName());
    // Vectors compare element by element, so this fixes the order as well as the names. The sound
    // comes first although the row above gave the material first.
    EXPECT_EQ(own, (std::vector<std::string>{"SoundFireSpurt", "Material"}));
}

}  // namespace
