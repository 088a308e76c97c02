// The six shader resource kinds beside the bump-specular one: properties read from text make the
// kind's shader (its type, pass and name) and reach its fields, fields come back as properties,
// "Blended" is taken once, and each kind's record is its shader's, read into a fresh resource and
// written again to the same bytes; a record that fails keeps the shader the resource had.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/Builder.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariable.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/RenShaderUnlit.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTexBlend3.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "resources/ResourceManager.h"

namespace {

class ResourceKindsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
};

struct ShaderKind {
    const char* what;
    std::function<ResourceShader*()> make;
    const char* keyName;
    bool hasBlended;
    const char* typeName;  // as made with "Blended" set where the kind has it
    uint32_t pass;
    // Property texts given before the shader is made.
    std::vector<std::pair<const char*, const char*>> properties;
    std::function<void(RenShader&)> check;
};

std::vector<ShaderKind> ShaderKinds() {
    return {
        {"two-texture blend", [] { return new ResourceShaderBumpTexBlend2; }, "ShaderBumpTexBlend2", false,
         "TexBlend", 5,
         {{"Diffuse Texture 2", "boards_b.tga"}, {"Texture 2 Scale", "3"}, {"Apply normal to 1st texture only", "1"}},
         [](RenShader& s) {
             auto& t = dynamic_cast<RenShaderBumpTexBlend2&>(s);
             EXPECT_EQ(t.textureScale[1], 3.0f);
             EXPECT_TRUE(t.normalOnFirstOnly);
         }},
        {"anisotropic", [] { return new ResourceShaderAnisotropic; }, "ShaderAnisotropic", true,
         "BumpAnisotropic_Blended", 5, {{"NormalUScale", "4"}, {"AlphaTested", "1"}, {"IgnoreMipmaps", "1"}},
         [](RenShader& s) {
             auto& t = dynamic_cast<RenShaderBumpAnisotropic&>(s);
             EXPECT_EQ(t.uvScale[2], 4.0f);
             EXPECT_TRUE(t.alphaTested && t.ignoreMipmaps);
         }},
        {"unlit", [] { return new ResourceShaderUnlit; }, "ShaderUnlit", true, "Unlit_Blended", 1,
         {{"Alpha Blended", "1"}, {"SrcBlend", "5"}, {"DestBlend", "2"}, {"FogOutFactor", "0.5"}, {"PulseFrequency", "2"}},
         [](RenShader& s) {
             auto& t = dynamic_cast<RenShaderUnlit&>(s);
             EXPECT_TRUE(t.GetMaterial().alphaBlended);
             EXPECT_TRUE(t.IsAlphaBlended());  // drawn with the translucent items
             EXPECT_EQ(t.GetMaterial().srcBlend, 5u);
             EXPECT_EQ(t.GetMaterial().destBlend, 2u);
             EXPECT_EQ(t.m_FogOutFactor, 0.5f);
             EXPECT_EQ(t.GetPulseFrequency(), 2.0f);
         }},
        {"glow", [] { return new ResourceShaderGlow; }, "ShaderGlow", true, "Glow_Blended", 10,
         {{"GlowVScale", "2"}, {"GlowFactor", "0.25"}, {"Glow texture", "ember.tga"}},
         [](RenShader& s) {
             auto& t = dynamic_cast<RenShaderGlow&>(s);
             EXPECT_EQ(t.m_VScale, 2.0f);
             EXPECT_EQ(t.m_GlowFactor, 0.25f);
         }},
        {"tint-distort", [] { return new ResourceShaderTintDistort; }, "ShaderTintDistort", true,
         "TintDistort_Blended", 11, {{"Ambient", "4286611584"}},  // 0xFF808080
         [](RenShader& s) {
             auto& t = dynamic_cast<RenShaderTintDistort&>(s);
             EXPECT_FLOAT_EQ(t.ambient.x, 128.0f / 255.0f);
             EXPECT_FLOAT_EQ(t.ambient.w, 1.0f);
         }},
        {"overlay", [] { return new ResourceShaderOverlay; }, "ShaderOverlay", true, "Overlay_Blended", 8,
         {{"DiffuseVOffset", "0.5"}, {"DepthBias", "3"}, {"Vertex Alpha", "1"}},
         [](RenShader& s) {
             auto& t = dynamic_cast<RenShaderOverlay&>(s);
             EXPECT_EQ(t.uvOffset[1], 0.5f);
             EXPECT_EQ(t.scroll[1], 0.5f);  // the offsets set the scroll position
             EXPECT_EQ(t.depthBias, 3);
             EXPECT_TRUE(t.vertexAlpha);
         }},
    };
}

// All eight kinds as their builders make them: the key name, the shader class and pass the
// first read makes, the render modes taken from the second read on (never by the two kinds that
// read only the plain object's properties), and a second CreateRenderShader that changes nothing.
TEST_F(ResourceKindsTest, EveryKindFromItsBuilder) {
    const struct {
        const char* builderKey;
        const char* keyName;
        const char* typeName;
        uint32_t pass;
        bool appliesModes;
    } kinds[] = {
        {"class_ResourceShaderPhong", "ShaderPhong", "BumpSpecular", 5, true},
        {"class_ResourceShaderBumpTexBlend2", "ShaderBumpTexBlend2", "TexBlend", 5, true},
        {"class_ResourceShaderAnisotropic", "ShaderAnisotropic", "BumpAnisotropic", 5, true},
        {"class_ResourceShaderUnlit", "ShaderUnlit", "Unlit", 1, false},
        {"class_ResourceShaderGlow", "ShaderGlow", "Glow", 10, true},
        {"class_ResourceShaderTintDistort", "ShaderTintDistort", "TintDistort", 11, false},
        {"class_ResourceShaderOverlay", "ShaderOverlay", "Overlay", 8, true},
        {"class_ResourceShaderTexBlend3", "ShaderTexBlend3", "TexBlend", 5, true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.builderKey);
        Builder* builder = BuilderRegistry::Instance().Find(InternedName(k.builderKey));
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetFlag(), 1u);
        auto* resource = dynamic_cast<ResourceShader*>(builder->Create());
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetKeyName(), k.keyName);
        EXPECT_FALSE(resource->IsPreload());
        ASSERT_TRUE(resource->SetName(std::string("Shader_tarn_") + k.keyName));
        resource->DeclareVariables();
        auto* instanceMode = resource->GetVariableSet()->FindAs<PQVariableEnumBase>("Instance Render Mode");
        ASSERT_NE(instanceMode, nullptr);
        instanceMode->FromString("Lines", false);
        resource->ReadVariables();
        RenShader* shader = resource->GetShader();
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetTypeName().GetText(), k.typeName);
        EXPECT_EQ(shader->GetPassId(), k.pass);
        EXPECT_TRUE(resource->ArePropertiesRead() && resource->IsLoaded());
        // The read that made the shader does not give it the modes; the next one does.
        EXPECT_EQ(shader->GetInstanceRenderMode(), SHADERRENDERMODE_NORMAL);
        resource->ReadVariables();
        EXPECT_EQ(shader->GetInstanceRenderMode(), k.appliesModes ? SHADERRENDERMODE_LINES : SHADERRENDERMODE_NORMAL);
        resource->CreateRenderShader(true);
        EXPECT_EQ(resource->GetShader(), shader);
        EXPECT_EQ(shader->GetTypeName().GetText(), k.typeName);
    }
}

// The sample's global shaders, read from their text into shaders of their classes, with their
// values where they were given.
TEST_F(ResourceKindsTest, TheSampleDefinesItsShadersInText) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Scripts/Global_Shaders.resources");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    LoadedObjectList().clear();
    ASSERT_TRUE(LoadScriptText("Global_Shaders.resources", text));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    const struct {
        const char* name;
        const char* typeName;
    } shaders[] = {
        {"Shader_Emberworks_Slag", "BumpSpecular"},       {"Shader_Emberworks_Cinderfloor", "TexBlend"},
        {"Shader_Emberworks_Ladle", "BumpAnisotropic"},   {"Shader_Emberworks_Spoilheap", "TexBlend"},
        {"Shader_Emberworks_Soot", "Overlay"},            {"Shader_Emberworks_Furnacemouth", "Glow"},
        {"Shader_Emberworks_Heatshimmer", "TintDistort"}, {"Shader_Emberworks_Sparkrain", "Unlit"},
    };
    for (const auto& s : shaders) {
        SCOPED_TRACE(s.name);
        auto* resource = dynamic_cast<ResourceShader*>(ObjectRegistry::Instance().FindByName(s.name));
        ASSERT_NE(resource, nullptr);
        ASSERT_NE(resource->GetShader(), nullptr);
        EXPECT_EQ(resource->GetShader()->GetTypeName().GetText(), s.typeName);
        EXPECT_EQ(resource->GetModelUseCount(), 0);
    }
    EXPECT_NE(dynamic_cast<ResourceShaderTexBlend3*>(ObjectRegistry::Instance().FindByName("Shader_Emberworks_Spoilheap")),
              nullptr);
    auto* ladle = dynamic_cast<ResourceShaderAnisotropic*>(ObjectRegistry::Instance().FindByName("Shader_Emberworks_Ladle"));
    ASSERT_NE(ladle, nullptr);
    ladle->WriteVariables();
    EXPECT_EQ(uint32_t(ladle->GetVariableSet()->FindAs<PQVariableColour>("Specular")->Get()), 0x80FF8000u);
    auto* soot = dynamic_cast<ResourceShaderOverlay*>(ObjectRegistry::Instance().FindByName("Shader_Emberworks_Soot"));
    ASSERT_NE(soot, nullptr);
    EXPECT_EQ(dynamic_cast<RenShaderOverlay*>(soot->GetShader())->depthBias, -3);
    auto* rain = dynamic_cast<ResourceShaderUnlit*>(ObjectRegistry::Instance().FindByName("Shader_Emberworks_Sparkrain"));
    ASSERT_NE(rain, nullptr);
    const RenMaterial& sparks = dynamic_cast<RenShaderUnlit*>(rain->GetShader())->GetMaterial();
    EXPECT_TRUE(sparks.alphaBlended);
    EXPECT_EQ(sparks.srcBlend, 5u);
    EXPECT_EQ(sparks.destBlend, 2u);
}

TEST_F(ResourceKindsTest, PropertiesMakeTheKindsShaderAndComeBack) {
    for (const ShaderKind& k : ShaderKinds()) {
        SCOPED_TRACE(k.what);
        ResourceShader* resource = k.make();
        EXPECT_EQ(resource->GetKeyName(), k.keyName);
        ASSERT_TRUE(resource->SetName(std::string("Shader_pier_") + k.keyName));
        resource->DeclareVariables();
        PQVariableSet* set = resource->GetVariableSet();
        auto* blended = set->FindAs<PQVariableBool>("Blended");
        EXPECT_EQ(blended != nullptr, k.hasBlended);
        if (blended) blended->SetValue(true);
        for (const auto& [name, text] : k.properties) {
            PQVariable* v = set->Find(name);
            ASSERT_NE(v, nullptr) << name;
            EXPECT_TRUE(v->FromString(text, false)) << name;
        }
        // Moving at half a texture a second.
        if (auto* velocity = set->FindAs<PQVariableSet>("TextureVelocity"))
            velocity->FindAs<PQVariableFloat>("U")->SetValue(0.5f);
        resource->ReadVariables();
        RenShader* shader = resource->GetShader();
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetTypeName().GetText(), k.typeName);
        EXPECT_EQ(shader->GetName().GetText(), std::string("Shader_pier_") + k.keyName + "_ActualShader");
        EXPECT_EQ(shader->GetPassId(), k.pass);
        k.check(*shader);

        // Fields come back as the texts given; "Blended" is locked from now on.
        resource->WriteVariables();
        for (const auto& [name, text] : k.properties) {
            PQVariable* v = set->Find(name);
            if (dynamic_cast<PQVariableTexture*>(v)) continue;  // shown as the handle names it
            auto* asFloat = dynamic_cast<PQVariableFloat*>(v);
            if (asFloat) {
                EXPECT_EQ(asFloat->Get(), std::stof(text)) << name;
            } else {
                EXPECT_EQ(v->ToString(), text) << name;
            }
        }
        if (auto* velocity = set->FindAs<PQVariableSet>("TextureVelocity")) {
            EXPECT_EQ(velocity->FindAs<PQVariableFloat>("U")->Get(), 0.5f);
        }
        if (blended) {
            EXPECT_TRUE(blended->Get());
            EXPECT_FALSE(blended->FromString("0", false));
        }
        resource->ReadVariables();
        EXPECT_EQ(resource->GetShader(), shader);  // made once
    }
}

// A property replaced by a text of its name is passed over by the read (the field keeps what the
// property of its own class gave) and keeps its text through a write; the next resource of the
// kind, whose properties are of their own classes again, still reads them.
TEST_F(ResourceKindsTest, AMemberOfAnotherClassUnderAPropertysNameIsPassedOver) {
    for (const ShaderKind& k : ShaderKinds()) {
        SCOPED_TRACE(k.what);
        for (const bool replaced : {false, true, false}) {
            SCOPED_TRACE(replaced ? "replaced by texts" : "own classes");
            std::unique_ptr<ResourceShader> resource(k.make());
            resource->DeclareVariables();
            PQVariableSet* set = resource->GetVariableSet();
            for (const auto& [name, text] : k.properties) ASSERT_TRUE(set->Find(name)->FromString(text, false));
            resource->ReadVariables();
            RenShader* shader = resource->GetShader();
            ASSERT_NE(shader, nullptr);
            if (replaced) {
                for (const auto& [name, text] : k.properties) set->Add(new PQVariableString(name, "7"));
                resource->ReadVariables();
                resource->WriteVariables();
                for (const auto& [name, text] : k.properties) EXPECT_EQ(set->Find(name)->ToString(), "7") << name;
            }
            k.check(*shader);
        }
    }
}

TEST_F(ResourceKindsTest, RecordsAreTheShadersAndReadBackWhole) {
    for (const ShaderKind& k : ShaderKinds()) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<ResourceShader> empty(k.make());
        FileWriter nothing;
        EXPECT_FALSE(empty->Write(nothing));
        EXPECT_EQ(nothing.Size(), 0u);

        ResourceShader* made = k.make();
        ASSERT_TRUE(made->SetName(std::string("Shader_quay_") + k.keyName));
        made->DeclareVariables();
        for (const auto& [name, text] : k.properties) made->GetVariableSet()->Find(name)->FromString(text, false);
        made->ReadVariables();
        FileWriter writer;
        ASSERT_TRUE(made->Write(writer));
        FileWriter direct;
        made->GetShader()->Write(direct);
        EXPECT_EQ(writer.GetBytes(), direct.GetBytes());

        std::unique_ptr<ResourceShader> read(k.make());
        FileReader reader = FileReader::FromBytes(writer.GetBytes());
        ASSERT_TRUE(read->Read(reader));
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_TRUE(read->IsLoaded());
        ASSERT_NE(read->GetShader(), nullptr);
        k.check(*read->GetShader());
        FileWriter again;
        ASSERT_TRUE(read->Write(again));
        EXPECT_EQ(again.GetBytes(), writer.GetBytes());

        // A record cut inside the names fails and keeps the shader read before.
        RenShader* kept = read->GetShader();
        FileReader cut = FileReader::FromBytes(std::vector<uint8_t>{'T', 0});
        EXPECT_FALSE(read->Read(cut));
        EXPECT_EQ(read->GetShader(), kept);
    }
}

// Every member's text, those of the sets within included, in order.
std::vector<std::string> ShownTexts(const PQVariableSet& set) {
    std::vector<std::string> texts;
    for (PQVariable* member : set.GetMembers()) {
        if (PQVariableSet* inner = member->AsSet()) {
            for (std::string& text : ShownTexts(*inner)) texts.push_back(member->GetName() + "." + text);
        } else {
            texts.push_back(member->GetName() + "=" + member->ToString());
        }
    }
    return texts;
}

// A record read shows its values in the properties, whether the read makes the property set
// (the set's own declaration fills it) or the set was made before, holding other values; and a
// set declared again after the read (the read lends its links to its own declaration only)
// shows them too. A declaration shows the shader's values as a write of the properties after it
// would, the velocity and the render modes included. The texture names are left out: no such
// file is here, so the shader keeps none.
TEST_F(ResourceKindsTest, ARecordReadShowsItsValuesInAFreshOrAnEarlierSet) {
    const auto texture = [](const char* text) { return std::string(text).ends_with(".tga"); };
    for (const ShaderKind& k : ShaderKinds()) {
        SCOPED_TRACE(k.what);
        ResourceShader* made = k.make();
        ASSERT_TRUE(made->SetName(std::string("Shader_sluice_") + k.keyName));
        made->DeclareVariables();
        for (const auto& [name, text] : k.properties) made->GetVariableSet()->Find(name)->FromString(text, false);
        // Values a declaration of zeros would not show.
        if (auto* velocity = made->GetVariableSet()->FindAs<PQVariableSet>("TextureVelocity"))
            velocity->FindAs<PQVariableFloat>("V")->SetValue(0.75f);
        made->ReadVariables();
        made->WriteVariables();
        FileWriter writer;
        ASSERT_TRUE(made->Write(writer));

        for (const bool earlierSet : {false, true}) {
            SCOPED_TRACE(earlierSet ? "set made before the read" : "set made by the read");
            std::unique_ptr<ResourceShader> read(k.make());
            if (earlierSet) {
                PQVariableSet* set = read->GetVariableSet();
                ASSERT_NE(set, nullptr);
                // Values the record does not hold, so that a set left unwritten shows.
                for (const auto& [name, text] : k.properties)
                    if (!texture(text)) set->Find(name)->FromString("0", false);
            }
            EXPECT_EQ(read->FindVariableSet() != nullptr, earlierSet);
            FileReader reader = FileReader::FromBytes(writer.GetBytes());
            ASSERT_TRUE(read->Read(reader));
            for (const bool declaredAgain : {false, true}) {
                SCOPED_TRACE(declaredAgain ? "set declared again after the read" : "set of the read");
                if (declaredAgain) {
                    // A mode the record does not hold: the declaration must show the shader's.
                    read->GetShader()->SetInstanceRenderMode(SHADERRENDERMODE_LINES);
                    read->FreeVariableSet();
                    read->GetVariableSet();
                }
                const PQVariableSet* shown = read->FindVariableSet();
                ASSERT_NE(shown, nullptr);
                for (const auto& [name, text] : k.properties) {
                    if (texture(text)) continue;
                    const PQVariable* value = shown->Find(name);
                    ASSERT_NE(value, nullptr) << name;
                    EXPECT_EQ(value->ToString(), made->GetVariableSet()->Find(name)->ToString()) << name;
                }
                EXPECT_EQ(shown->GetCount(), made->GetVariableSet()->GetCount());
                const std::vector<std::string> declared = ShownTexts(*shown);
                read->WriteVariables();
                EXPECT_EQ(declared, ShownTexts(*shown));
            }
        }
    }
}

TEST_F(ResourceKindsTest, AResourceAroundAShaderTakesItsNameAndTextures) {
    TextureHandle tint(TextureHandle::kReducible), distort(TextureHandle::kReducible);
    auto* first = new RenShaderTintDistort(tint, distort, Vec4{0.5f, 0.5f, 0.5f, 1.0f},
                                           InternedName("Shader_mill_Haze_ActualShader"), false);
    first->SetTextureVelocity(0.25f, 0.0f);
    auto* resource = new ResourceShaderTintDistort(first);
    EXPECT_EQ(resource->GetName(), "Shader_mill_Haze_ActualShader");
    EXPECT_EQ(resource->GetShader(), first);
    resource->WriteVariables();
    auto* velocity = resource->GetVariableSet()->FindAs<PQVariableSet>("TextureVelocity");
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(velocity->FindAs<PQVariableFloat>("U")->Get(), 0.25f);
    EXPECT_FALSE(resource->GetVariableSet()->FindAs<PQVariableBool>("Blended")->Get());
    // A second shader of the same name: the resource takes the next free name.
    auto* second = new ResourceShaderTintDistort(new RenShaderTintDistort(
        tint, distort, Vec4{}, InternedName("Shader_mill_Haze_ActualShader"), false));
    EXPECT_NE(second->GetName(), resource->GetName());
    EXPECT_EQ(second->GetName().rfind("Shader_mill_Haze_ActualShader", 0), 0u);
    // The model compiler's two-texture blend carries its own type name; the builder's does not.
    auto* compiled = new ResourceShaderBumpTexBlend2(new RenShaderBumpTexBlend2());
    EXPECT_EQ(compiled->GetKeyName(), "ShaderBumpTexBlend2_LowQ");
}

}  // namespace
