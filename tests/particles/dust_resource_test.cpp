// The dust resource: its properties read from a text and written back, the render type it binds
// by default, the pass names, and the look a dust system takes from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "game/objects/GameObjectList.h"
#include "packages/ScriptLoader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/resources/ResourceParticleDust.h"
#include "particles/systems/ParticleSystemDust.h"
#include "resources/ResourceManager.h"

namespace {

// Takes a dust resource from script text to the look a dust system draws with. A test writes its
// text with DustText, Read loads and reflects it into live objects, Dust fetches the result from
// the registry by name, and Property reaches the variable behind a field. Objects stay alive after
// Read, so a later Read can supply a render type that an earlier resource already names, and each
// resource gets a name of its own to keep the lookup plain. The resources are torn down after the
// fixture's object list has been emptied.
class DustResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&m_Objects);
    }
    // The order matters: objects in the list go first, while the resources they may point at still
    // exist. The current-list pointer is cleared next so that it cannot outlive m_Objects, and the
    // resources go last.
    void TearDown() override {
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        DestroyTuningAndResources();
    }
    // The shared loaded list is cleared before the load so that nothing left from an earlier one
    // is reflected again, and after it so that nothing of this text stays for the next. A text
    // that fails to load is recorded without stopping the test.
    static void Read(const std::string& text) {
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("dust.resources", text));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    // The cast gives null when the object found is of another class, so a fresh read is followed
    // by an assert before the pointer is used.
    static ResourceParticleDust* Dust(const std::string& name) {
        return dynamic_cast<ResourceParticleDust*>(ObjectRegistry::Instance().FindByName(name));
    }
    // The body goes in as it stands and must bring its own tabs and line ends. An empty body
    // leaves a block with just the GUID, which is how the tests get a resource made of defaults.
    static std::string DustText(const std::string& name, const std::string& body) {
        return "class_ResourceParticleDust:\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n";
    }
    // Handles one level of nesting: "Wind/x" splits at the first slash into the set Wind and its
    // variable x, while "Drag" is looked up directly. A missing nested set gives null instead of
    // being searched.
    static PQVariable* Property(ResourceParticleDust* dust, const std::string& path) {
        PQVariableSet* set = dust->GetVariableSet();
        const size_t slash = path.find('/');
        if (slash == std::string::npos) return set->Find(path);
        auto* nested = set->FindAs<PQVariableSet>(path.substr(0, slash));
        return nested ? nested->Find(path.substr(slash + 1)) : nullptr;
    }

    GameObjectList m_Objects;
};

// Each property: its path, the default its field holds, a text, and the field it reads into.
struct PropertyRow {
    // A slash marks a property inside a nested set and also decides how the test lays out its
    // text.
    const char* path;
    float byDefault;
    const char* text;
    // Differs from byDefault in every row, so a text that was ignored cannot pass for one that was
    // read.
    float read;
    std::function<float(const ResourceParticleDust&)> field;
};

TEST_F(DustResourceTest, EachPropertyKeepsItsDefaultReadsItsTextAndWritesItBack) {
    const std::vector<PropertyRow> rows = {
        {"TexCoord/Min_U", 0.0f, "0.25", 0.25f, [](const auto& r) { return r.m_MinU; }},
        {"TexCoord/Max_U", 1.0f, "0.5", 0.5f, [](const auto& r) { return r.m_MaxU; }},
        {"TexCoord/Min_V", 0.0f, "0.125", 0.125f, [](const auto& r) { return r.m_MinV; }},
        {"TexCoord/Max_V", 1.0f, "0.75", 0.75f, [](const auto& r) { return r.m_MaxV; }},
        {"StartSize", 0.25f, "0.5", 0.5f, [](const auto& r) { return r.m_StartSize; }},
        {"EndSize", 4.0f, "6", 6.0f, [](const auto& r) { return r.m_EndSize; }},
        {"LifeTime", 4.0f, "0", 0.0f, [](const auto& r) { return r.m_LifeTime; }},
        {"Gravity", 0.01f, "-0.5", -0.5f, [](const auto& r) { return r.m_Gravity; }},
        {"Drag", 1.0f, "2", 2.0f, [](const auto& r) { return r.m_Drag; }},
        {"Wind/x", 0.0f, "3", 3.0f, [](const auto& r) { return r.m_WindX; }},
        {"Wind/y", 0.0f, "-1", -1.0f, [](const auto& r) { return r.m_WindY; }},
        {"Wind/z", 0.0f, "7", 7.0f, [](const auto& r) { return r.m_WindZ; }},
        {"Diffusion", 0.1f, "0", 0.0f, [](const auto& r) { return r.m_Diffusion; }},
        {"LODFactor", 1.125f, "1.5", 1.5f, [](const auto& r) { return r.m_LODFactor; }},
        {"DontDrawProcessDist", 100.0f, "250", 250.0f, [](const auto& r) { return r.m_DontDrawProcessDist; }},
    };
    // One resource from an empty body supplies the defaults for all the rows. Each row then reads
    // a resource of its own that names a single property, so no row leans on the value of another.
    Read(DustText("Dust_Plain", ""));
    ResourceParticleDust* plain = Dust("Dust_Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetKeyName(), "DustCloudResource");
    EXPECT_EQ(plain->m_Colour, 0xFFFFFFFFu);
    EXPECT_EQ(plain->m_RenderTarget, PARTICLERENDERTARGET_SCREEN);
    for (const PropertyRow& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.field(*plain), row.byDefault);

        const std::string path = row.path;
        const size_t slash = path.find('/');
        const std::string value = std::string("{ \"") + row.text + "\" }\n";
        // A nested path needs the braces of its set round the property: "Wind/x" with 3 becomes a
        // Wind block holding x, while "Drag" is a single line.
        const std::string body = slash == std::string::npos
                                     ? "\t" + path + ": " + value
                                     : "\t" + path.substr(0, slash) + ":\n\t{\n\t\t" + path.substr(slash + 1) + ": " +
                                           value + "\t}\n";
        // The rows lie next to each other in the vector and row is a reference, so the address
        // difference is the row's index: StartSize, the fifth row, gives Dust_4. A copied row
        // would break this.
        const std::string name = "Dust_" + std::to_string(&row - rows.data());
        Read(DustText(name, body));
        ResourceParticleDust* dust = Dust(name);
        ASSERT_NE(dust, nullptr);
        EXPECT_EQ(row.field(*dust), row.read);

        // The field written back is what the property holds, and a read of that gives it again.
        PQVariable* property = Property(dust, row.path);
        ASSERT_NE(property, nullptr);
        // No row reads a 9, so this puts a wrong value in the property first. The check after
        // WriteVariables then passes only if the field was really written over it.
        property->FromString("9", true);
        dust->WriteVariables();
        EXPECT_EQ(std::stof(property->ToString()), row.read);
        // Reads the property back into the field. Had the 9 survived the write, it would show up
        // here.
        dust->ReadVariables();
        EXPECT_EQ(row.field(*dust), row.read);
    }
}

// Both resources are read while neither type exists. The name is kept as a link that may stay
// open, so the load order of types and dust does not matter.
TEST_F(DustResourceTest, ATextWithoutATypeBindsTheBlendTypeOnceItExists) {
    Read(DustText("Dust_Untyped", "") + DustText("Dust_Typed", "\tParticleType: { \"Type_Cinder\" }\n"));
    ResourceParticleDust* untyped = Dust("Dust_Untyped");
    ResourceParticleDust* typed = Dust("Dust_Typed");
    ASSERT_TRUE(untyped && typed);
    EXPECT_EQ(untyped->m_ParticleType.Get(), nullptr);

    // The types arrive in a later load, and the two resources find them without being read again.
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"ParticleType_Blend\" }\n}\n"
         "class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Cinder\" }\n}\n");
    EXPECT_EQ(untyped->m_ParticleType.Get(), ResourceParticleTypeSimple::Find("ParticleType_Blend"));
    EXPECT_EQ(typed->m_ParticleType.Get(), ResourceParticleTypeSimple::Find("Type_Cinder"));
    // Writing back puts the default name into the property, although the text never gave one.
    untyped->WriteVariables();
    EXPECT_EQ(Property(untyped, "ParticleType")->ToString(), "ParticleType_Blend");
}

// Names match in exact case and numbers are not taken for names: "glow" and "3" leave the field at
// its default, the screen.
TEST_F(DustResourceTest, RenderTargetNamesReadAndUnknownOnesKeepTheValue) {
    struct Row {
        const char* text;
        int32_t field;
    };
    const std::vector<Row> rows = {{"GLOW", PARTICLERENDERTARGET_GLOW},
                                   {"DISTORT", PARTICLERENDERTARGET_DISTORT},
                                   {"SCREEN", PARTICLERENDERTARGET_SCREEN},
                                   {"glow", PARTICLERENDERTARGET_SCREEN},
                                   {"3", PARTICLERENDERTARGET_SCREEN}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string name = std::string("Dust_Pass_") + std::to_string(&row - rows.data());
        Read(DustText(name, std::string("\tRender_Target: { \"") + row.text + "\" }\n"));
        ResourceParticleDust* dust = Dust(name);
        ASSERT_NE(dust, nullptr);
        EXPECT_EQ(dust->m_RenderTarget, row.field);
        dust->WriteVariables();
        // Indexed by the field's value, so the order must follow the constants: screen 0, glow 1,
        // distort 2. For an unknown text such as "glow" the write is expected to replace it with
        // SCREEN.
        const char* const names[] = {"SCREEN", "GLOW", "DISTORT"};
        EXPECT_EQ(Property(dust, "Render_Target")->ToString(), names[row.field]);
    }
    // A value set from outside the three acts as the screen.
    ResourceParticleDust* dust = Dust("Dust_Pass_0");
    // Both -1 and 3 lie just outside the range 0 to 2. The field keeps the odd value;
    // GetRenderTarget is what maps it to the screen.
    for (int32_t value : {-1, 3, 1000}) {
        dust->m_RenderTarget = value;
        EXPECT_EQ(dust->GetRenderTarget(), PARTICLERENDERTARGET_SCREEN) << value;
    }
}

TEST_F(DustResourceTest, ADustSystemTakesItsLookFromADustResourceAndKeepsItsOwnOtherwise) {
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Ember\" }\n}\n" +
         DustText("Dust_Glowing", "\tParticleType: { \"Type_Ember\" }\n\tRender_Target: { \"GLOW\" }\n"
                                  "\tColour: { \"2164260863\" }\n\tLifeTime: { \"2.5\" }\n"
                                  "\tLODFactor: { \"1.25\" }\n\tDontDrawProcessDist: { \"40\" }\n"
                                  "\tTexCoord:\n\t{\n\t\tMax_U: { \"0.5\" }\n\t}\n") +
         "class_ResourceParticleConTrail:\n{\n\t__GUID: { \"Trail_NotDust\" }\n}\n");
    ResourceParticleDust* resource = Dust("Dust_Glowing");
    ASSERT_NE(resource, nullptr);

    auto* dust = new ParticleSystemDust;
    // Taken by value, because a reference to the system's look would change along with it and the
    // comparison below would compare the look with itself.
    const ParticleSystemDust::Look own = dust->GetLook();
    // A trail resource is a live object but no dust resource, so setting it must leave the look as
    // it was.
    dust->SetResource(ObjectRegistry::Instance().FindByName("Trail_NotDust"));
    EXPECT_EQ(dust->GetLook().lifeTime, own.lifeTime);
    EXPECT_EQ(dust->GetLook().colour, own.colour);
    EXPECT_STREQ(dust->GetLook().typeName, "ParticleType_Blend");

    dust->SetResource(resource);
    // The reference serves up to the gravity check; SetResource is not called again before that.
    const ParticleSystemDust::Look& look = dust->GetLook();
    EXPECT_EQ(look.type, RenderTypeOf(resource->m_ParticleType));
    EXPECT_NE(look.type, nullptr);
    EXPECT_EQ(look.target, PARTICLERENDERTARGET_GLOW);
    EXPECT_EQ(look.colour, 2164260863u);
    EXPECT_EQ(look.lifeTime, 2.5f);
    EXPECT_EQ(look.lodFactor, 1.25f);
    EXPECT_EQ(look.dontDrawProcessDist, 40.0f);
    EXPECT_EQ(look.maxU, 0.5f);
    // The text names neither the end size nor the gravity, so the resource's defaults of 4 and
    // 0.01 come through.
    EXPECT_EQ(look.endSize, 4.0f);
    EXPECT_EQ(look.gravity, 0.01f);

    // A resource out of range on its pass draws on the screen; one that dies leaves the last look.
    resource->m_RenderTarget = 9;
    // The look is a copy taken when the resource is set, so the resource is set again for the
    // changed pass to reach the system.
    dust->SetResource(resource);
    EXPECT_EQ(dust->GetLook().target, PARTICLERENDERTARGET_SCREEN);
    // The system must notice the deletion by itself: its link turns null instead of pointing at
    // freed memory.
    delete resource;
    EXPECT_EQ(dust->GetResource(), nullptr);
    dust->SetResource(nullptr);
    EXPECT_EQ(dust->GetLook().lifeTime, 2.5f);
}

// The shared dust of the sample scripts tunes the motes as a dust system does on its own, so the
// bugs' dust looks the same whether or not the scripts are loaded.
TEST_F(DustResourceTest, TheSampleDustTunesTheMotesAsASystemDoesOnItsOwn) {
    LoadedObjectList().clear();
    // The path starts at the source directory given by the build, so the test does not depend on
    // the directory it is run from.
    ASSERT_TRUE(LoadScriptFile(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Scripts/Global_Particles.resources"));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    ResourceParticleDust* resource = Dust(ResourceParticleDust::kDefaultName);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->m_ParticleType.Get(), ResourceParticleTypeSimple::Find("ParticleType_Blend"));

    const ParticleSystemDust::Look own;
    // LookOf builds the look from the resource alone, so no system has to be made for the
    // comparison.
    const ParticleSystemDust::Look read = ParticleSystemDust::LookOf(*resource);
    const struct {
        const char* name;
        float own, read;
    } rows[] = {{"lifeTime", own.lifeTime, read.lifeTime},       {"startSize", own.startSize, read.startSize},
                {"endSize", own.endSize, read.endSize},          {"diffusion", own.diffusion, read.diffusion},
                {"gravity", own.gravity, read.gravity},          {"drag", own.drag, read.drag},
                {"lodFactor", own.lodFactor, read.lodFactor},    {"dontDraw", own.dontDrawProcessDist, read.dontDrawProcessDist},
                {"minU", own.minU, read.minU},                   {"maxU", own.maxU, read.maxU},
                {"minV", own.minV, read.minV},                   {"maxV", own.maxV, read.maxV}};
    // The floats are compared exactly. Changing a default of the look therefore means changing the
    // sample script by the same value, and the reverse.
    for (const auto& row : rows) EXPECT_EQ(row.read, row.own) << row.name;
    // Colour and target stay out of the rows because a float cannot hold every 32-bit colour
    // exactly.
    EXPECT_EQ(read.colour, own.colour);
    EXPECT_EQ(read.target, own.target);
}

}  // namespace
