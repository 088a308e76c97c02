// The particle type resource: its properties fill the one render type it owns, older data's
// light factors become colours, names outside the blend table change nothing, a texture is
// taken only once it loads, and every reference by name shares the one type.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcePtr.h"
#include "tests/render/screen/ScreenFixture.h"

namespace {

class ParticleTypeSimpleTest : public ScreenFixture {
protected:
    // Only puff.dds and streak.dds are made, so a test that names missing.dds gets a texture that
    // cannot load. The tests refer to both pictures under the ui folder.
    void SetUp() override {
        ScreenFixture::SetUp();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        Picture("puff.dds", 8, 8);
        Picture("streak.dds", 4, 4);
    }
    // The types and the textures they hold go first, while the screen set up by the base fixture
    // still stands. This is the reverse of the order in SetUp.
    void TearDown() override {
        DestroyTuningAndResources();
        ScreenFixture::TearDown();
    }
    // The loaded list is emptied before the text is read, so that only this text's objects are
    // reflected, and again afterwards, so that nothing is left for the next read. The objects
    // themselves stay findable by name. A failed load is only recorded here, which is why callers
    // assert on what Find returns.
    static void Read(const std::string& text) {
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("types.resources", text));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    // One type object named `name` with the given property lines.
    static std::string Object(const std::string& name, const std::string& lines) {
        // The name becomes the object's __GUID, which is what Find looks up. The lines are pasted
        // in as they are, so each must bring its own tab and line end.
        return "class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"" + name + "\" }\n" + lines + "}\n";
    }
    static std::string Value(ResourceParticleTypeSimple* object, const char* name) {
        PQVariable* v = object->GetVariableSet()->Find(name);
        return v ? v->ToString() : "<none>";
    }
};

TEST_F(ParticleTypeSimpleTest, AFreshObjectWritesTheTypesDefaultsUnderItsBuilderAndKey) {
    Builder* builder = BuilderRegistry::Instance().Find(InternedName("class_ResourceParticleTypeSimple"));
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetFlag(), 0);
    Read(Object("Type_Fresh", ""));
    ResourceParticleTypeSimple* fresh = ResourceParticleTypeSimple::Find("Type_Fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetKeyName(), "ParticleTypeSimple");
    EXPECT_FALSE(fresh->IsPreload());
    fresh->WriteVariables();
    EXPECT_EQ(Value(fresh, "Texture"), "");
    // The expected text comes from a temporary variable of the same colour, so the test does not
    // depend on how colours are spelled. The name "x" plays no part in the comparison.
    EXPECT_EQ(Value(fresh, "Emissive"), PQVariableColour("x", PQColour(0x00000000u)).ToString());
    EXPECT_EQ(Value(fresh, "SrcBlend"), "BLEND_SRCALPHA");
    EXPECT_EQ(Value(fresh, "DestBlend"), "BLEND_INVSRCALPHA");
    // The defaults are opaque black for ambient and opaque white for diffuse, while the emissive
    // colour above has even its alpha at 0.
    EXPECT_EQ(Value(fresh, "AmbientColour"), PQVariableColour("x", PQColour(0xFF000000u)).ToString());
    EXPECT_EQ(Value(fresh, "DiffuseColour"), PQVariableColour("x", PQColour(0xFFFFFFFFu)).ToString());
    // No texture: not loaded, and a reference to it is no failed load.
    EXPECT_FALSE(fresh->IsLoaded());
    ResourcePtr<ResourceParticleTypeSimple> held;
    // This is the only reference taken, hence the count of 1 below. It is let go when held leaves
    // scope at the end of the test.
    held.SetByName("Type_Fresh");
    EXPECT_FALSE(fresh->HasLoadFailed());
    EXPECT_EQ(fresh->GetRefCount(), 1);
}

TEST_F(ParticleTypeSimpleTest, PropertiesReachTheRenderType) {
    struct Case {
        const char* what;
        std::string lines;
        uint32_t src, dest, ambient, diffuse, emissive;
    };
    // With no property given, the factors are 5 (BLEND_SRCALPHA) and 6 (BLEND_INVSRCALPHA). A
    // light factor becomes an opaque grey: it is multiplied by 255, truncated, and its low byte
    // goes into red, green and blue. So 0.5 gives 127.5 and 0x7F, 1.5 gives 382 (0x17E) and 0x7E,
    // and -0.5 gives -127 and 0x81. Colours are written as decimal text: 4278190335 is 0xFF0000FF,
    // a blue that the diffuse factor of 1 replaces with white, and 540033104 is 0x20304050.
    const Case cases[] = {
        {"additive", "\tDestBlend: { \"BLEND_ONE\" }\n", 5, 2, 0xFF000000u, 0xFFFFFFFFu, 0},
        {"invalid name keeps the factor", "\tSrcBlend: { \"__INVALID__\" }\n\tDestBlend: { \"BLEND_ONE\" }\n", 5, 2,
         0xFF000000u, 0xFFFFFFFFu, 0},
        {"a non-name keeps the factor", "\tSrcBlend: { \"BLEND_BRIGHTER\" }\n", 5, 6, 0xFF000000u, 0xFFFFFFFFu, 0},
        {"every factor", "\tSrcBlend: { \"BLEND_ZERO\" }\n\tDestBlend: { \"BLEND_INVBLENDFACTOR\" }\n", 1, 15,
         0xFF000000u, 0xFFFFFFFFu, 0},
        {"ambient factor alone", "\tAmbientFactor: { \"0.5\" }\n", 5, 6, 0xFF7F7F7Fu, 0xFFFFFFFFu, 0},
        {"diffuse factor wins over its colour",
         "\tDiffuseColour: { \"4278190335\" }\n\tDiffuseFactor: { \"1\" }\n", 5, 6, 0xFF000000u, 0xFFFFFFFFu, 0},
        {"factor 0", "\tAmbientColour: { \"4294967295\" }\n\tAmbientFactor: { \"0\" }\n", 5, 6, 0xFF000000u,
         0xFFFFFFFFu, 0},
        {"factor past 1 keeps the low byte", "\tAmbientFactor: { \"1.5\" }\n", 5, 6, 0xFF7E7E7Eu, 0xFFFFFFFFu, 0},
        {"negative factor keeps the low byte", "\tAmbientFactor: { \"-0.5\" }\n", 5, 6, 0xFF818181u, 0xFFFFFFFFu,
         0},
        {"factor not a number leaves the colour", "\tAmbientFactor: { \"bright\" }\n", 5, 6, 0xFF000000u,
         0xFFFFFFFFu, 0},
        {"colours", "\tEmissive: { \"540033104\" }\n\tAmbientColour: { \"4286611584\" }\n", 5, 6, 0xFF808080u,
         0xFFFFFFFFu, 0x20304050u},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own name, because earlier objects stay registered and Find could
        // otherwise return one of them.
        const std::string name = "Type_Case" + std::to_string(n++);
        Read(Object(name, c.lines));
        ResourceParticleTypeSimple* object = ResourceParticleTypeSimple::Find(name);
        ASSERT_NE(object, nullptr);
        const ParticleTypeSimpleTexture& type = *object->GetParticleType();
        EXPECT_EQ(type.m_SrcBlend, c.src);
        EXPECT_EQ(type.m_DestBlend, c.dest);
        EXPECT_EQ(type.m_AmbientColour, c.ambient);
        EXPECT_EQ(type.m_DiffuseColour, c.diffuse);
        EXPECT_EQ(type.m_Emissive, c.emissive);
        // The factors leave the set; the next write has the colour the type holds.
        EXPECT_EQ(object->GetVariableSet()->Find("AmbientFactor"), nullptr);
        // Were a factor to stay in the set, the next read would apply it again over a colour
        // edited since.
        EXPECT_EQ(object->GetVariableSet()->Find("DiffuseFactor"), nullptr);
        // This carries the type's members back into the set, so the two checks below show that a
        // colour derived from a factor is saved as an ordinary colour.
        object->WriteVariables();
        EXPECT_EQ(Value(object, "AmbientColour"), PQVariableColour("x", PQColour(c.ambient)).ToString());
        EXPECT_EQ(Value(object, "DiffuseColour"), PQVariableColour("x", PQColour(c.diffuse)).ToString());
    }
}

TEST_F(ParticleTypeSimpleTest, ATextureIsTakenOnlyOnceItLoadsAndIsWrittenAsTheHandleKeepsIt) {
    // The path is escaped twice, once for C++ and once for the script text, so the property reads
    // as ui\puff.dds with one backslash. The FromString call further down bypasses the script
    // reader and needs only the C++ escape.
    Read(Object("Type_Puff", "\tTexture: { \"ui\\\\puff.dds\" }\n"));
    ResourceParticleTypeSimple* puff = ResourceParticleTypeSimple::Find("Type_Puff");
    ASSERT_NE(puff, nullptr);
    EXPECT_TRUE(puff->IsLoaded());
    EXPECT_TRUE(puff->GetParticleType()->m_Texture.HasDeviceTexture());
    puff->WriteVariables();
    // The written name is the handle's upper-case form, not the spelling in the text, so a read
    // followed by a write can change the case of a path.
    EXPECT_EQ(Value(puff, "Texture"), "UI\\PUFF.DDS");

    // A texture that does not load leaves the one the type had, and the flag follows it.
    puff->GetVariableSet()->Find("Texture")->FromString("ui\\missing.dds", true);
    // FromString changes only the variable in the set. The render type sees the new name when
    // ReadVariables runs.
    puff->ReadVariables();
    // The flag tells whether the type holds a texture, not whether the latest attempt worked:
    // puff.dds is still held, so it stays true.
    EXPECT_TRUE(puff->IsLoaded());
    EXPECT_EQ(puff->GetParticleType()->m_Texture.GetName(), "UI\\PUFF.DDS");

    Read(Object("Type_Lost", "\tTexture: { \"ui\\\\missing.dds\" }\n"));
    ResourceParticleTypeSimple* lost = ResourceParticleTypeSimple::Find("Type_Lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->IsLoaded());
    EXPECT_FALSE(lost->GetParticleType()->m_Texture.HasDeviceTexture());
    // With no earlier texture to fall back on, the handle is empty. Writing puts that empty name
    // over the one that failed, so the missing path does not survive a write.
    lost->WriteVariables();
    EXPECT_EQ(Value(lost, "Texture"), "");
}

TEST_F(ParticleTypeSimpleTest, AnUndeclaredPropertyStaysInTheSetAndIsWrittenBack) {
    Read(Object("Type_Old", "\tGlowHint: { \"soft\" }\n\tDestBlend: { \"BLEND_ONE\" }\n"));
    ResourceParticleTypeSimple* old = ResourceParticleTypeSimple::Find("Type_Old");
    ASSERT_NE(old, nullptr);
    // There is no WriteVariables call before this, so the value seen is the one the reader itself
    // left in the set.
    EXPECT_EQ(Value(old, "GlowHint"), "soft");
    std::ostringstream out;
    // The undeclared property must come out beside the declared one, or loading and saving older
    // data would silently drop it.
    old->WriteText(out, 0);
    EXPECT_NE(out.str().find("GlowHint"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("soft"), std::string::npos);
    EXPECT_NE(out.str().find("BLEND_ONE"), std::string::npos);
}

TEST_F(ParticleTypeSimpleTest, EveryReferenceByNameSharesTheOneRenderTypeAndSeesARead) {
    Read(Object("Type_Shared", "\tTexture: { \"ui\\\\puff.dds\" }\n"));
    ResourcePtr<ResourceParticleTypeSimple> a;
    ResourcePtr<ResourceParticleTypeSimple> b;
    a.SetByName("Type_Shared");
    b.SetByName("Type_Shared");
    ASSERT_NE(a.Get(), nullptr);
    EXPECT_EQ(a.Get(), b.Get());
    // One count for each of a and b. Looking the same name up twice makes no second object.
    EXPECT_EQ(a.Get()->GetRefCount(), 2);
    ParticleTypeSimpleTexture* type = a.Get()->GetParticleType();
    EXPECT_EQ(b.Get()->GetParticleType(), type);
    // The text names no DestBlend, so this is the default, and it differs from the BLEND_ONE set
    // below. Without that difference the check after the re-read would prove nothing.
    EXPECT_EQ(type->m_DestBlend, uint32_t(BLEND_INVSRCALPHA));

    // A re-read of the type changes what both draw with; the type itself stays.
    a.Get()->GetVariableSet()->Find("DestBlend")->FromString("BLEND_ONE", true);
    a.Get()->GetVariableSet()->Find("Texture")->FromString("ui\\streak.dds", true);
    // One read through a is enough for b as well, since both reach the same object and the same
    // render type.
    a.Get()->ReadVariables();
    // The address must not change: whoever kept the pointer from before the read goes on using it
    // and sees the new values in place.
    EXPECT_EQ(b.Get()->GetParticleType(), type);
    EXPECT_EQ(type->m_DestBlend, uint32_t(BLEND_ONE));
    EXPECT_EQ(type->m_Texture.GetName(), "UI\\STREAK.DDS");
    // With BLEND_ONE as its destination factor the type is sorted into list 1, so the re-read also
    // decides which list its particles are drawn from.
    EXPECT_EQ(ParticleType::ListFor(0, b.Get()->GetParticleType()), 1);
}

}  // namespace
