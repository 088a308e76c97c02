// Shader parameter overrides: the five kinds made by name, their properties and colour
// conversions, binding to the shader's renderer shader, naming, re-pointing, and copies made
// from templates.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "models/CompiledModelRecords.h"
#include "models/ShaderParamsKinds.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderUnlit.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

class ShaderParamsTest : public ModelsTest {
protected:
    // A shader resource around a renderer shader, named.
    static ResourceShader* Shader(const std::string& name, RenShader* drawn) {
        auto* shader = new TestShader(drawn);
        EXPECT_TRUE(shader->SetName(name));
        return shader;
    }
    static RenShader* Unlit(bool blended = false) {
        return new RenShaderUnlit("", RenMaterialColours{}, InternedName("Sign"), blended);
    }
    // An override of the kind, declared, its "Shader" given as text and read.
    static ShaderParams* Read(const char* key, const std::string& name, const std::string& shader) {
        auto* params = dynamic_cast<ShaderParams*>(BuilderRegistry::Instance().CreateByName(InternedName(key)));
        EXPECT_NE(params, nullptr) << key;
        if (!params) return nullptr;
        EXPECT_TRUE(params->SetName(name));
        params->DeclareVariables();
        params->GetVariableSet()->Find("Shader")->FromString(shader, true);
        params->ReadVariables();
        return params;
    }
    static std::vector<std::string> OwnNames(ShaderParams& params) {
        std::vector<std::string> names;
        bool after = false;
        for (const PQVariable* v : params.GetVariableSet()->GetMembers()) {
            if (after) names.push_back(v->GetName());
            after = after || v->GetName() == "Shader";
        }
        return names;
    }
};

// Each kind by its key: its properties in order after "Shader", a block that starts at zero
// and unbound, bound by a shader of its own family (and then holding that shader's values),
// refusing every other family.
TEST_F(ShaderParamsTest, EachKindIsMadeByNameAndBindsOnlyItsOwnFamily) {
    struct Kind {
        const char* key;
        std::function<RenShader*()> own, other;
        std::vector<std::string> properties;
    };
    const Kind kinds[] = {
        {"class_ShaderParamsAnisotropic", [] { return new RenShaderBumpAnisotropic; }, [] { return new RenShaderBumpSpecular; },
         {"Ambient", "Diffuse", "Specular", "DiffuseUScale", "DiffuseVScale", "NormalUScale", "NormalVScale"}},
        {"class_ShaderParamsBumpSpec", [] { return new RenShaderBumpSpecular; }, [] { return new RenShaderBumpAnisotropic; },
         {"Ambient", "Diffuse", "Specular", "DiffuseUScale", "DiffuseVScale", "NormalUScale", "NormalVScale",
          "DiffuseUOffset", "DiffuseVOffset", "NormalUOffset", "NormalVOffset"}},
        {"class_ShaderParamsGlow", [] { return new RenShaderGlow("", InternedName("Ember"), false); },
         [] { return Unlit(); }, {"GlowUScale", "GlowVScale", "EmissiveFactor", "GlowFactor"}},
        {"class_ShaderParamsTexBlend2", [] { return new RenShaderBumpTexBlend2; }, [] { return new RenShaderBumpSpecular; },
         {"Ambient", "Diffuse", "Specular", "Texture 1 Scale", "Texture 2 Scale", "Texture 3 Scale"}},
        {"class_ShaderParamsUnlit", [] { return Unlit(); },
         [] { return new RenShaderGlow("", InternedName("Ember"), false); },
         {"Ambient", "Diffuse", "PulseFrequency", "TextureVelocity"}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.key);
        ResourceShader* own = Shader(std::string("Shader_own_") + k.key, k.own());
        ResourceShader* other = Shader(std::string("Shader_other_") + k.key, k.other());
        ASSERT_NE(BuilderRegistry::Instance().Find(InternedName(k.key)), nullptr);
        EXPECT_EQ(BuilderRegistry::Instance().Find(InternedName(k.key))->GetFlag(), 0);

        std::unique_ptr<ShaderParams> wrong(Read(k.key, std::string("Wrong_") + k.key, other->GetName()));
        ASSERT_NE(wrong, nullptr);
        EXPECT_EQ(OwnNames(*wrong), k.properties);
        EXPECT_EQ(wrong->GetShader(), other);
        EXPECT_EQ(wrong->GetRenderParams()->GetShader(), nullptr);  // another family: unbound

        std::unique_ptr<ShaderParams> fresh(
            dynamic_cast<ShaderParams*>(BuilderRegistry::Instance().CreateByName(InternedName(k.key))));
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetKeyName(), "ShaderParams");
        EXPECT_EQ(ShaderParams::GetRegistry().count(fresh.get()), 1u);
        fresh->DeclareVariables();
        fresh->WriteVariables();
        // Unbound and never read: every value 0, so a colour writes 0 and a float 0.
        for (const std::string& name : k.properties) {
            PQVariable* v = fresh->GetVariableSet()->Find(name);
            ASSERT_NE(v, nullptr) << name;
            if (auto* colour = dynamic_cast<PQVariableColour*>(v)) {
                EXPECT_EQ(uint32_t(colour->Get()), 0u) << name;
            }
            if (auto* number = dynamic_cast<PQVariableFloat*>(v)) {
                EXPECT_EQ(number->Get(), 0.0f) << name;
            }
        }
        // Bound by SetShader with a shader it had none of: from the shader's values on.
        fresh->SetShaderResource(own);
        fresh->SetShader(own);
        EXPECT_EQ(fresh->GetRenderParams()->GetShader(), own->GetShader());
        RenShaderParams* block = fresh->GetRenderParams();
        block->Swap();  // the shader's own values come back out of the block unchanged
        block->Swap();
        fresh->WriteVariables();
        ShaderParams* seen = fresh.get();
        fresh.reset();
        EXPECT_EQ(ShaderParams::GetRegistry().count(seen), 0u);
    }
    // The common base is never made by name.
    EXPECT_EQ(BuilderRegistry::Instance().CreateByName(InternedName("class_ShaderParams")), nullptr);
}

// Colours read as bytes over 255 and write back rounding; floats pass unchanged.
TEST_F(ShaderParamsTest, ColoursReadAsBytesOver255AndWriteRounding) {
    Shader("Shader_Silk", new RenShaderBumpAnisotropic);
    std::unique_ptr<ShaderParams> params(Read("class_ShaderParamsAnisotropic", "Silk_A", "Shader_Silk"));
    auto& block = static_cast<ShaderParamsAnisotropic&>(*params).GetBlock();
    PQVariableSet* set = params->GetVariableSet();
    set->FindAs<PQVariableColour>("Ambient")->SetValue(PQColour{0x80FF0000u});
    set->FindAs<PQVariableFloat>("NormalVScale")->SetValue(-7.5f);
    params->ReadVariables();
    EXPECT_EQ(block.ambient.x, 1.0f);
    EXPECT_EQ(block.ambient.y, 0.0f);
    EXPECT_EQ(block.ambient.z, 0.0f);
    EXPECT_EQ(block.ambient.w, 128.0f * (1.0f / 255.0f));
    EXPECT_EQ(block.uvScale[3], -7.5f);  // no clamp
    params->WriteVariables();
    EXPECT_EQ(uint32_t(set->FindAs<PQVariableColour>("Ambient")->Get()), 0x80FF0000u);
    const struct {
        float channel;
        uint32_t byte;
    } cases[] = {{0.5f, 128}, {1.5f, 255}, {-0.2f, 0}, {1.0f, 255}, {0.0f, 0}, {0.25f, 64}};
    for (const auto& c : cases) {
        block.diffuse = Vec4{c.channel, 0.0f, 0.0f, 1.0f};
        params->WriteVariables();
        EXPECT_EQ((uint32_t(set->FindAs<PQVariableColour>("Diffuse")->Get()) >> 16) & 0xFFu, c.byte) << c.channel;
    }
}

TEST_F(ShaderParamsTest, BindingAndNamesFollowTheShaderAndTheOwner) {
    ResourceShader* lamp = Shader("Shader_Lamp", Unlit());
    ResourceShader* beacon = Shader("Shader_Beacon", Unlit());
    ResourceShader* blended = Shader("Shader_Haze", Unlit(true));
    auto* post = new WorldObjectModel;
    post->SetName("Gatepost");
    post->DeclareVariables();

    std::unique_ptr<ShaderParams> attached(Read("class_ShaderParamsUnlit", "Post_Unlit", "Shader_Lamp"));
    attached->SetOwner(post);
    RenShaderParams* block = attached->GetRenderParams();
    EXPECT_EQ(block->GetShader(), lamp->GetShader());
    EXPECT_EQ(post->GetRenderInstance()->FindShaderParams(lamp->GetShader()), block);
    EXPECT_EQ(attached->GetName(), "Post_Unlit");  // SetOwner does not rename

    // The same name again: neither binding nor name changes.
    attached->ReadVariables();
    EXPECT_EQ(attached->GetName(), "Post_Unlit");
    // Another shader of the kind: rebound, renamed after the owner and the new shader, and moved
    // in the render instance from the old shader to the new.
    attached->GetVariableSet()->Find("Shader")->FromString("Shader_Beacon", true);
    attached->ReadVariables();
    EXPECT_EQ(block->GetShader(), beacon->GetShader());
    EXPECT_EQ(attached->GetName(), "Gatepost_Shader_Beacon_Override");
    EXPECT_EQ(post->GetRenderInstance()->FindShaderParams(lamp->GetShader()), nullptr);
    EXPECT_EQ(post->GetRenderInstance()->FindShaderParams(beacon->GetShader()), block);

    // A template (no owner) is rebound and keeps its name.
    std::unique_ptr<ShaderParams> pattern(Read("class_ShaderParamsUnlit", "Pattern_Unlit", "Shader_Lamp"));
    pattern->GetVariableSet()->Find("Shader")->FromString("Shader_Beacon", true);
    pattern->ReadVariables();
    EXPECT_EQ(pattern->GetRenderParams()->GetShader(), beacon->GetShader());
    EXPECT_EQ(pattern->GetName(), "Pattern_Unlit");

    // "Unlit_Blended" is another class than "Unlit": the override stays where it was.
    attached->SetShader(blended);
    EXPECT_EQ(attached->GetShader(), beacon);
    EXPECT_EQ(block->GetShader(), beacon->GetShader());

    // A taken name keeps the old one.
    auto* squatter = new TestShaderParams;
    ASSERT_TRUE(squatter->SetName("Gatepost_Shader_Lamp_Override"));
    attached->SetShader(lamp);
    EXPECT_EQ(attached->GetShader(), lamp);
    EXPECT_EQ(block->GetShader(), lamp->GetShader());
    EXPECT_EQ(attached->GetName(), "Gatepost_Shader_Beacon_Override");
    EXPECT_EQ(attached->GetVariableSet()->Find("Shader")->ToString(), "Shader_Lamp");
    delete squatter;

    // SetShader with the current shader re-points nothing and binds a block not yet bound.
    auto* loose = dynamic_cast<ShaderParams*>(BuilderRegistry::Instance().CreateByName(InternedName("class_ShaderParamsUnlit")));
    ASSERT_NE(loose, nullptr);
    loose->SetShaderResource(lamp);
    EXPECT_EQ(loose->GetRenderParams()->GetShader(), nullptr);
    static_cast<RenShaderUnlit*>(lamp->GetShader())->GetMaterial().diffuse = Vec4{0.5f, 0.25f, 1.0f, 1.0f};
    loose->SetShader(lamp);
    EXPECT_EQ(loose->GetShader(), lamp);
    EXPECT_EQ(loose->GetRenderParams()->GetShader(), lamp->GetShader());
    // A block bound for the first time starts from the shader's own values.
    EXPECT_EQ(static_cast<ShaderParamsUnlit*>(loose)->GetBlock().diffuse.y, 0.25f);
    delete loose;

    // Destroyed, an override leaves the registry and the render instance.
    ShaderParams* gone = attached.get();
    attached.reset();
    EXPECT_EQ(ShaderParams::GetRegistry().count(gone), 0u);
    EXPECT_EQ(post->GetRenderInstance()->FindShaderParams(lamp->GetShader()), nullptr);
    delete post;
}

// A render instance holds one block per renderer shader; either of two blocks filed under the
// same shader takes the entry out when it leaves, and an instance that goes first leaves no
// block pointing at it.
TEST_F(ShaderParamsTest, OneBlockPerShaderInAnInstanceAndNoLinkToADeadOne) {
    ResourceShader* lamp = Shader("Shader_Lamp", Unlit());
    for (const bool destroyFirst : {false, true}) {
        SCOPED_TRACE(destroyFirst ? "destroying the first" : "detaching the second");
        auto* post = new WorldObjectModel;
        post->SetName("Gatepost");
        std::unique_ptr<ShaderParams> first(Read("class_ShaderParamsUnlit", "First", "Shader_Lamp"));
        std::unique_ptr<ShaderParams> second(Read("class_ShaderParamsUnlit", "Second", "Shader_Lamp"));
        first->SetOwner(post);
        second->SetOwner(post);
        EXPECT_EQ(post->GetRenderInstance()->FindShaderParams(lamp->GetShader()), second->GetRenderParams());
        if (destroyFirst)
            first.reset();
        else
            second->SetOwner(nullptr);
        EXPECT_EQ(post->GetRenderInstance()->FindShaderParams(lamp->GetShader()), nullptr);
        delete post;
        for (ShaderParams* left : {first.get(), second.get()})
            if (left) {
                EXPECT_EQ(left->GetRenderParams()->GetInstance(), nullptr);
            }
    }
    // Both still filed when the instance goes.
    auto* post = new WorldObjectModel;
    std::unique_ptr<ShaderParams> first(Read("class_ShaderParamsUnlit", "First", "Shader_Lamp"));
    std::unique_ptr<ShaderParams> second(Read("class_ShaderParamsUnlit", "Second", "Shader_Lamp"));
    first->SetOwner(post);
    second->SetOwner(post);
    delete post;
    EXPECT_EQ(first->GetRenderParams()->GetInstance(), nullptr);
    EXPECT_EQ(second->GetRenderParams()->GetInstance(), nullptr);
    // The renderer shader deleted with its resource: the blocks bound to it are unbound.
    delete lamp;
    EXPECT_EQ(first->GetRenderParams()->GetShader(), nullptr);
}

// Copies of a character's templates: named after the instance and the shader, bound before
// any read, reaching the render instance as soon as they are attached.
TEST_F(ShaderParamsTest, ClonesOfTemplatesAreBoundBeforeTheirFirstRead) {
    ResourceShader* ember = Shader("Shader_Ember", new RenShaderGlow("", InternedName("Ember"), false));
    std::unique_ptr<ShaderParams> pattern(Read("class_ShaderParamsGlow", "Pattern_Glow", "Shader_Ember"));
    pattern->GetVariableSet()->FindAs<PQVariableFloat>("GlowFactor")->SetValue(0.25f);
    pattern->ReadVariables();
    auto* soldier = new WorldObjectModel;
    soldier->SetName("Ardell_Vessa");
    soldier->DeclareVariables();
    soldier->ApplyShaderOverrides({pattern.get()});
    ASSERT_EQ(soldier->GetShaderOverrides().size(), 1u);
    ShaderParams* copy = soldier->GetShaderOverrides()[0];
    EXPECT_EQ(copy->GetName(), "Ardell_Vessa_Shader_Ember_Override");
    EXPECT_NE(dynamic_cast<ShaderParamsGlow*>(copy), nullptr);
    EXPECT_EQ(copy->GetRenderParams()->GetShader(), ember->GetShader());
    EXPECT_EQ(soldier->GetRenderInstance()->FindShaderParams(ember->GetShader()), copy->GetRenderParams());
    EXPECT_EQ(copy->GetVariableSet()->FindAs<PQVariableFloat>("GlowFactor")->Get(), 0.25f);
    EXPECT_EQ(pattern->GetRenderParams()->GetInstance(), nullptr);  // the template stays unfiled
    // Applied again, the old copy goes (nothing else holds it) and a new one takes the name.
    const size_t live = ShaderParams::GetRegistry().size();
    soldier->ApplyShaderOverrides({pattern.get()});
    EXPECT_EQ(ShaderParams::GetRegistry().size(), live);
    ASSERT_EQ(soldier->GetShaderOverrides().size(), 1u);
    EXPECT_EQ(soldier->GetShaderOverrides()[0]->GetName(), "Ardell_Vessa_Shader_Ember_Override");
    delete soldier;
}

// A character's template read before its model's shaders exist (the character's text comes
// before the model is loaded): bound when the model's shader map points it at the shader, it
// keeps the values it read, and so do the soldiers' copies.
TEST_F(ShaderParamsTest, ATemplateReadBeforeItsShaderKeepsItsValuesWhenBoundLater) {
    std::unique_ptr<ShaderParams> pattern(Read("class_ShaderParamsBumpSpec", "Moss_Template", "Shader_Weave"));
    pattern->GetVariableSet()->FindAs<PQVariableColour>("Diffuse")->SetValue(PQColour{0xFF4F5F48u});
    pattern->GetVariableSet()->FindAs<PQVariableFloat>("DiffuseUScale")->SetValue(3.0f);
    pattern->ReadVariables();
    EXPECT_EQ(pattern->GetRenderParams()->GetShader(), nullptr);
    auto* drawn = new RenShaderBumpSpecular;
    drawn->GetMaterial().diffuse = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
    ResourceShader* weave = Shader("Shader_Weave", drawn);
    pattern->SetShader(weave);
    EXPECT_EQ(pattern->GetRenderParams()->GetShader(), drawn);
    auto& block = static_cast<ShaderParamsBumpSpec&>(*pattern).GetBlock();
    EXPECT_EQ(block.diffuse.y, 0x5F / 255.0f);
    EXPECT_EQ(block.uvScale[0], 3.0f);
    auto* soldier = new WorldObjectModel;
    soldier->SetName("Tarrow_Quill");
    soldier->DeclareVariables();
    soldier->ApplyShaderOverrides({pattern.get()});
    ASSERT_EQ(soldier->GetShaderOverrides().size(), 1u);
    auto& copy = static_cast<ShaderParamsBumpSpec&>(*soldier->GetShaderOverrides()[0]).GetBlock();
    EXPECT_EQ(copy.GetShader(), drawn);
    EXPECT_EQ(copy.diffuse.y, 0x5F / 255.0f);
    EXPECT_EQ(copy.uvScale[0], 3.0f);
    delete soldier;
}

// A shader made again under the old name (a model compiled anew): every override of the old one
// points at the new one; attached ones are renamed, templates keep their names.
TEST_F(ShaderParamsTest, ReimportedShadersTakeTheirOverridesAlong) {
    ResourceShader* old = Shader("Shader_Hull_Paint", new RenShaderBumpSpecular);
    auto* hull = new WorldObjectModel;
    hull->SetName("Barge");
    std::unique_ptr<ShaderParams> attached(Read("class_ShaderParamsBumpSpec", "Barge_Paint", "Shader_Hull_Paint"));
    attached->SetOwner(hull);
    std::unique_ptr<ShaderParams> pattern(Read("class_ShaderParamsBumpSpec", "Pattern_Paint", "Shader_Hull_Paint"));
    ResourcePtr<ResourceShader> stillDrawn(old);
    ASSERT_TRUE(old->SetName("RENAMED_Shader_Hull_Paint"));
    ResourceShader* fresh = Shader("Shader_Hull_Paint", new RenShaderBumpSpecular);
    RepointShaderParams(old, fresh);
    for (ShaderParams* p : {attached.get(), pattern.get()}) {
        EXPECT_EQ(p->GetShader(), fresh) << p->GetName();
        EXPECT_EQ(p->GetRenderParams()->GetShader(), fresh->GetShader()) << p->GetName();
    }
    EXPECT_EQ(attached->GetName(), "Barge_Shader_Hull_Paint_Override");
    EXPECT_EQ(pattern->GetName(), "Pattern_Paint");
    EXPECT_EQ(hull->GetRenderInstance()->FindShaderParams(fresh->GetShader()), attached->GetRenderParams());
    EXPECT_EQ(attached->GetVariableSet()->Find("Shader")->ToString(), "Shader_Hull_Paint");
    delete hull;
}

}  // namespace
