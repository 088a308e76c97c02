// The material shaders an exporter's file defines: its records kept raw while the meshes are read
// (from version 1.0 on), then made into shaders and their resources: names after the file, the
// material and the depth, the layouts that change with the version, each kind's fields reaching
// its shader and its resource's properties, and short, odd or deeply nested records.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "models/XFileModel.h"
#include "models/import/XFileMaterialShader.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/RenShaderUnlit.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "tests/models/model_import_support.h"

namespace {

using modelimport::MaterialKind;
using modeltest::ModelFixture;

// An exporter record, field by field.
struct Record {
    // The record so far, with no padding between fields. The chained calls return a reference to
    // this object, so an expression ending in `.bytes` copies them out before the temporary is
    // gone.
    std::vector<uint8_t> bytes;
    // Appends the characters and a closing zero. An empty name still adds that one zero byte, so
    // the fields after it keep their places.
    Record& Name(const std::string& name) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
        return *this;
    }
    // Copies the float's four bytes as they lie in memory, so no rounding comes between the value
    // written here and the one a check compares.
    Record& F(float value) {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
        return *this;
    }
    Record& B(uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    // Ambient, diffuse, specular, the fourth colour (each grey g, alpha 1) and the power.
    Record& Block(float ambient, float diffuse, float specular, float power) {
        // Adds seventeen floats, 68 bytes: four colours of four floats, then the power. The fourth
        // colour is black.
        for (float g : {ambient, diffuse, specular, 0.0f}) F(g).F(g).F(g).F(1.0f);
        return F(power);
    }
};

// An object of the kind's template with the record's bytes, and `inner` inside it.
std::string Object(MaterialKind kind, const std::vector<uint8_t>& bytes, const std::string& inner = "") {
    // Writes the byte count, the bytes as decimal numbers, then the nested objects. The bytes 1,
    // 2, 3 give "{ 3;1,2,3;  }"; an empty record gives "{ 0;;  }", which is still an object.
    std::ostringstream out;
    out << modelimport::MaterialTemplateName(kind) << " { " << bytes.size() << ";";
    // The cast to int makes the stream print a number; a uint8_t would go out as a raw character.
    for (size_t i = 0; i < bytes.size(); ++i) out << (i ? "," : "") << int(bytes[i]);
    out << "; " << inner << " }";
    return out.str();
}

// A file "models\lamp.x" of the exporter version with one triangle of the material `material`
// whose data objects are `objects`.
std::string LampFile(float version, const std::string& objects, const std::string& material = "Glass") {
    // Builds the text in reading order: header, templates, the version in a Stamp object, then the
    // mesh. The record objects go inside the Material, which is how each one comes to belong to
    // that material's name.
    std::ostringstream out;
    out << "xof 0303txt 0032\ntemplate Stamp { <DF5D5095-30DD-412A-B9E6-4E6EFD24A010> FLOAT v; }\n";
    // Declares a template for each kind from the importer's own names and ids, so a kind added
    // there is declared here as well.
    for (size_t k = 0; k < modelimport::kMaterialKindCount; ++k) {
        const auto kind = MaterialKind(k);
        out << "template " << modelimport::MaterialTemplateName(kind) << " { <"
            << modelimport::MaterialTemplate(kind).ToString() << "> DWORD nBytes; array UCHAR bytes[nBytes]; }\n";
    }
    // An open template that is none of the material kinds. Its "[...]" lets it hold any objects,
    // so a known record can be hidden inside it.
    out << "template Stray { <0D15EA5E-0000-4000-8000-00000000BEEF> [...] }\n";
    out << "Stamp { " << version << "; }\n";
    // Three vertices and one face, then a list of one material whose single face index 0 picks it.
    // The numbers in the Material are its face colour, power, specular and emissive colours.
    out << "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material " << material
        << " { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; " << objects << " } } }\n";
    return out.str();
}

// Makes texture names comparable whatever their case, so expected names are given in capitals. The
// cast to unsigned char is needed because toupper is undefined for negative values.
std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Runs a generated file through import and processing, and looks up the results. The property
// helpers record a failure for a missing property and return a fallback value, so a test goes on
// to its other checks without following a null pointer.
class MaterialShaderTest : public ModelFixture {
protected:
    // The file read and its records made into shaders.
    std::unique_ptr<XFileModel> Load(float version, const std::string& objects, const std::string& material = "Glass") {
        // The import only stores the records; the shaders appear with ProcessPendingMaterialData.
        // A test that wants to see the raw records therefore has to call Import itself, since the
        // pending list is empty once this returns.
        auto model = modeltest::Import(LampFile(version, objects, material), "models\\lamp.x");
        EXPECT_TRUE(model->HasMeshes()) << model->GetError();
        model->ProcessPendingMaterialData();
        EXPECT_TRUE(model->GetPendingMaterialData().empty());
        return model;
    }
    // Gives the top-level shader of the material, or null when no record defined it. Nested
    // records are reached through m_ExtraShaders instead.
    static ResourceShader* Defined(const XFileModel& model, const std::string& material = "Glass") {
        auto found = model.GetMaterialDefinitions().find(material);
        return found == model.GetMaterialDefinitions().end() ? nullptr : found->second.m_pShader;
    }
    // The odd fallback value matches no expected number in these tests, so a missing property
    // fails the comparison as well.
    static float FloatProp(ResourceShader& r, const char* name) {
        auto* v = r.GetVariableSet()->FindAs<PQVariableFloat>(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->Get() : -12345.0f;
    }
    // A missing property reads as false, but the failed expectation has been recorded by then, so
    // it can't pass for a real false.
    static bool BoolProp(ResourceShader& r, const char* name) {
        auto* v = r.GetVariableSet()->FindAs<PQVariableBool>(name);
        EXPECT_NE(v, nullptr) << name;
        return v && v->Get();
    }
    static std::string TextureProp(ResourceShader& r, const char* name) {
        auto* v = r.GetVariableSet()->FindAs<PQVariableTexture>(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? Upper(v->ToString()) : std::string();
    }
    // The two velocities sit in a set of their own inside the resource's set. A missing set and a
    // missing member are both reported under the member's name.
    static float Velocity(ResourceShader& r, const char* member) {
        auto* set = r.GetVariableSet()->FindAs<PQVariableSet>("TextureVelocity");
        auto* v = set ? set->FindAs<PQVariableFloat>(member) : nullptr;
        EXPECT_NE(v, nullptr) << member;
        return v ? v->Get() : -12345.0f;
    }
};

TEST_F(MaterialShaderTest, NamesFollowFileMaterialAndDepth) {
    // Two empty names and nothing more: short for both phong and unlit, yet enough for each to
    // define a shader.
    const std::vector<uint8_t> bytes = Record().Name("").Name("").bytes;
    const std::string grandchild = Object(MaterialKind::kGlow, {});
    // The tree is phong at depth 0, unlit and glow at depth 1, and a glow inside the unlit at
    // depth 2.
    const std::string children = Object(MaterialKind::kUnlit, bytes, grandchild) + Object(MaterialKind::kGlow, {});
    auto model = Load(1.0f, Object(MaterialKind::kPhong, bytes, children));
    ASSERT_EQ(model->GetMaterialDefinitions().size(), 1u);
    const XFileMaterialDefinition& top = model->GetMaterialDefinitions().at("Glass");
    ASSERT_NE(top.m_pShader, nullptr);
    EXPECT_EQ(top.m_bUsed, 0);
    // From "models\lamp.x" the name keeps "lamp", without folder or extension. The top record has
    // no depth number; a nested one has its depth after the material, such as "Glass_1".
    EXPECT_EQ(top.m_pShader->GetShader()->GetName(), InternedName("Shader_lamp_Glass_ActualShader"));
    ASSERT_EQ(top.m_ExtraShaders.size(), 2u);
    // Both children carry the same name; the child's own child counts one deeper.
    for (const XFileMaterialDefinition& extra : top.m_ExtraShaders)
        EXPECT_EQ(extra.m_pShader->GetShader()->GetName(), InternedName("Shader_lamp_Glass_1_ActualShader"));
    // Equal names must not make the two children share one resource, since they are of different
    // kinds.
    EXPECT_NE(top.m_ExtraShaders[0].m_pShader, top.m_ExtraShaders[1].m_pShader);
    // The extras keep the order of the records in the file: the unlit was written first.
    EXPECT_NE(dynamic_cast<ResourceShaderUnlit*>(top.m_ExtraShaders[0].m_pShader), nullptr);
    ASSERT_EQ(top.m_ExtraShaders[0].m_ExtraShaders.size(), 1u);
    EXPECT_EQ(top.m_ExtraShaders[0].m_ExtraShaders[0].m_pShader->GetShader()->GetName(),
              InternedName("Shader_lamp_Glass_2_ActualShader"));
    // The grandchild belongs to the unlit alone and does not leak to its sibling.
    EXPECT_TRUE(top.m_ExtraShaders[1].m_ExtraShaders.empty());
}

TEST_F(MaterialShaderTest, VersionsBelowOneKeepNoRecordsAndOneOnKeepsThemWithTheirBytes) {
    const std::string objects = Object(MaterialKind::kGlow, {1, 2, 3}, Object(MaterialKind::kUnlit, {9}));
    // 0.99 lies just under the limit, so rounding the version would be noticed here.
    for (float version : {0.0f, 0.5f, 0.99f}) {
        SCOPED_TRACE(version);
        auto model = modeltest::Import(LampFile(version, objects), "models\\lamp.x");
        EXPECT_TRUE(model->GetPendingMaterialData().empty());
        // Processing with nothing pending is allowed and defines nothing.
        model->ProcessPendingMaterialData();
        EXPECT_TRUE(model->GetMaterialDefinitions().empty());
    }
    // Import is called directly because Load would empty the pending list that is examined next.
    auto model = modeltest::Import(LampFile(1.0f, objects), "models\\lamp.x");
    ASSERT_EQ(model->GetPendingMaterialData().size(), 1u);
    const XFileMaterialData& record = *model->GetPendingMaterialData()[0];
    EXPECT_EQ(record.m_MaterialName, "Glass");
    // A raw record is typed by its template id; no kind has been worked out at this point.
    EXPECT_EQ(record.m_Type, modelimport::MaterialTemplate(MaterialKind::kGlow));
    EXPECT_EQ(record.m_pData, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(record.m_DataSize, 3u);
    ASSERT_EQ(record.m_Children.size(), 1u);
    // The nested record keeps its own bytes, apart from its parent's three.
    EXPECT_EQ(record.m_Children[0]->m_pData, std::vector<uint8_t>{9});
}

TEST_F(MaterialShaderTest, UnknownTemplatesMakeNothingAndHideTheirChildren) {
    const std::string unlit = Object(MaterialKind::kUnlit, Record().Name("").bytes);
    // A stray object first: its child is not visited, and the material's next record defines it.
    auto model = Load(1.0f, "Stray { 1; " + unlit + " } " + unlit);
    // The definition comes from the second unlit, the one beside the stray object. Had the hidden
    // one been visited too, it would have to show up as a definition or an extra.
    ASSERT_NE(Defined(*model), nullptr);
    EXPECT_TRUE(model->GetMaterialDefinitions().at("Glass").m_ExtraShaders.empty());
    // With the stray object alone nothing is defined, which confirms that the shader above did not
    // come from inside it.
    auto alone = Load(1.0f, "Stray { 1; " + unlit + " }");
    EXPECT_TRUE(alone->GetMaterialDefinitions().empty());
}

TEST_F(MaterialShaderTest, TheFirstOfSeveralTopLevelRecordsDefinesTheMaterial) {
    // The glow comes first and wins. The unlit after it neither replaces the definition nor joins
    // it as an extra, because extras come from nesting and not from neighbours.
    auto model = Load(1.0f, Object(MaterialKind::kGlow, Record().Name("").F(3.0f).bytes) +
                                Object(MaterialKind::kUnlit, Record().Name("").bytes));
    EXPECT_NE(dynamic_cast<ResourceShaderGlow*>(Defined(*model)), nullptr);
    EXPECT_TRUE(model->GetMaterialDefinitions().at("Glass").m_ExtraShaders.empty());
}

// Each kind under the versions that change its layout: its fields reach the shader and the
// resource's properties.
TEST_F(MaterialShaderTest, EachKindsFieldsReachItsShaderAndProperties) {
    // One record and the exporter version it is read under. Several cases carry bytes that their
    // version does not read, to show that those bytes are ignored and not taken for another field.
    struct Case {
        const char* what;
        MaterialKind kind;
        float version;
        std::vector<uint8_t> bytes;
        std::function<void(ResourceShader&)> check;
    };
    const std::string noTexture = "NOTEXTURE.TGA", flat = "FLATNORMALS_N.TGA";
    const std::vector<Case> cases = {
        {"phong 1.2: the bytes follow the scales", MaterialKind::kPhong, 1.2f,
         Record().Name("rust.tga").Name("rust_n.tga").Block(0.2f, 0.4f, 0.6f, 9.0f).F(2).F(3).F(4).F(5).B(7).B(0).B(1).B(1).B(1).bytes,
         [&](ResourceShader& r) {
             // The cast doubles as the test of the kind: a phong record has to make this shader
             // class, and any other gives null.
             auto* s = dynamic_cast<RenShaderBumpSpecular*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // The scales 2, 3, 4, 5 fill the array in order. Index 3 is also what the resource
             // shows as NormalVScale.
             EXPECT_EQ(s->uvScale[3], 5.0f);
             // This version has no offsets. Reading them would swallow the flag bytes that come
             // right after the scales.
             EXPECT_EQ(s->uvOffset[0], 0.0f);
             // After the leading 7, the bytes 0, 1, 1 are the shadow, alpha test and alpha blend
             // flags, in that order.
             EXPECT_FALSE(s->GetMaterial().generateShadows);
             EXPECT_TRUE(s->GetMaterial().alphaTested);
             EXPECT_TRUE(s->GetMaterial().alphaBlended);
             EXPECT_FALSE(s->doubleFaced);  // from 1.4 only: the last byte is not read
             // Exact comparison of floats is right here, since the values are carried over and not
             // computed.
             EXPECT_EQ(s->GetMaterial().power, 9.0f);
             EXPECT_EQ(s->GetMaterial().ambient.x, 0.2f);
             EXPECT_EQ(s->GetMaterial().diffuse.x, 0.4f);
             EXPECT_EQ(s->GetMaterial().specular.x, 0.6f);
             EXPECT_EQ(s->GetPassId(), 5u);
             EXPECT_EQ(FloatProp(r, "NormalVScale"), 5.0f);
             EXPECT_TRUE(BoolProp(r, "Alpha Blended"));
             // Missing textures fall back by the normal-map flag.
             EXPECT_EQ(TextureProp(r, "Diffuse texture"), noTexture);
             EXPECT_EQ(TextureProp(r, "Normal map texture"), flat);
         }},
        {"phong 2.1: offsets, double faced, mipmaps", MaterialKind::kPhong, 2.1f,
         Record().Name("").Name("").Block(1, 1, 1, 1).F(1).F(1).F(1).F(1).F(0.25f).F(0.5f).F(0.75f).F(1).B(0).B(1).B(0).B(0).B(1).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderBumpSpecular*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // The four offsets now stand between the scales and the flags: 0.25, 0.5, 0.75, 1, so
             // index 2 is 0.75, shown as NormalUOffset.
             EXPECT_EQ(s->uvOffset[2], 0.75f);
             EXPECT_TRUE(s->GetMaterial().generateShadows);
             // The last two bytes are the double faced and mipmap flags. The same fifth byte was
             // present but ignored in the 1.2 case.
             EXPECT_TRUE(s->doubleFaced);
             EXPECT_TRUE(s->ignoreMipmaps);
             EXPECT_EQ(FloatProp(r, "NormalUOffset"), 0.75f);
             EXPECT_TRUE(BoolProp(r, "IgnoreMipmaps"));
         }},
        {"blend2 1.0: no normal flag", MaterialKind::kBumpTexBlend2, 1.0f,
         Record().Name("a.tga").Name("b.tga").Name("").Block(1, 0.5f, 1, 4).F(2).F(3).F(4).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderBumpTexBlend2*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->textureScale[2], 4.0f);
             // The record does end in a 1, but version 1.0 does not read it, so the flag keeps its
             // default.
             EXPECT_FALSE(s->normalOnFirstOnly);
             EXPECT_EQ(s->colours.diffuse.y, 0.5f);
             EXPECT_EQ(FloatProp(r, "Texture 3 Scale"), 4.0f);
             EXPECT_EQ(TextureProp(r, "Normal map texture"), flat);
             EXPECT_EQ(TextureProp(r, "Diffuse Texture 2"), noTexture);
         }},
        {"blend2 1.1: normal on the first only", MaterialKind::kBumpTexBlend2, 1.1f,
         Record().Name("").Name("").Name("").Block(1, 1, 1, 4).F(1).F(1).F(1).B(1).bytes,
         [&](ResourceShader& r) {
             // The same layout as the 1.0 case, yet from 1.1 the closing byte counts.
             EXPECT_TRUE(dynamic_cast<RenShaderBumpTexBlend2*>(r.GetShader())->normalOnFirstOnly);
             EXPECT_TRUE(BoolProp(r, "Apply normal to 1st texture only"));
         }},
        {"anisotropic 1.3: flags not yet written", MaterialKind::kAnisotropic, 1.3f,
         Record().Name("").Name("").Name("").Block(1, 1, 0.3f, 20).F(6).F(7).F(8).F(9).B(0).B(1).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderBumpAnisotropic*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->uvScale[0], 6.0f);
             // The two closing 1 bytes are what version 2.1 reads as alpha test and double faced;
             // at 1.3 they change nothing.
             EXPECT_FALSE(s->alphaTested);
             EXPECT_FALSE(s->doubleFaced);
             EXPECT_EQ(s->colours.specular.z, 0.3f);
             EXPECT_EQ(TextureProp(r, "Anisotropic map texture"), noTexture);
         }},
        {"anisotropic 2.1: every flag", MaterialKind::kAnisotropic, 2.1f,
         Record().Name("").Name("").Name("").Block(1, 1, 1, 20).F(1).F(1).F(1).F(1).B(0).B(1).B(1).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderBumpAnisotropic*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // The bytes are 0, 1, 1, 1, and the last three are these flags.
             EXPECT_TRUE(s->alphaTested && s->doubleFaced && s->ignoreMipmaps);
             EXPECT_TRUE(BoolProp(r, "AlphaTested"));
             EXPECT_TRUE(BoolProp(r, "DoubleFaced"));
         }},
        {"unlit 1.1: default blend factors", MaterialKind::kUnlit, 1.1f,
         Record().Name("").Block(1, 0.8f, 1, 1).B(0).B(1).B(0).B(1).F(0.5f).F(0.25f).B(5).B(6).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderUnlit*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // The record holds 5 and 6 for the blend factors, but 1.1 does not read them and the
             // defaults 2 and 1 stay.
             EXPECT_EQ(s->GetMaterial().srcBlend, 2u);
             EXPECT_EQ(s->GetMaterial().destBlend, 1u);
             EXPECT_TRUE(s->GetMaterial().alphaBlended);
             EXPECT_TRUE(s->IsAlphaBlended());
             EXPECT_EQ(s->m_FogFactor, 0.5f);
             EXPECT_EQ(s->m_FogOutFactor, 0.25f);
             EXPECT_EQ(FloatProp(r, "FogOutFactor"), 0.25f);
         }},
        {"unlit 1.4: blend bytes, no pulse or velocity", MaterialKind::kUnlit, 1.4f,
         Record().Name("").Block(1, 1, 1, 1).B(0).B(1).B(0).B(0).F(1).F(1).B(5).B(6).F(3).F(0.5f).F(0.5f).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderUnlit*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // From the same place in the record as in the 1.1 case, 5 and 6 are now taken.
             EXPECT_EQ(s->GetMaterial().srcBlend, 5u);
             EXPECT_EQ(s->GetMaterial().destBlend, 6u);
             // The 3 that follows the blend bytes is not read as a pulse. The check is an upper
             // bound, so a default slightly above zero passes too.
             EXPECT_LE(s->GetPulseFrequency(), 0.0001f);
             EXPECT_EQ(s->GetVelocityU(), 0.0f);
             EXPECT_FALSE(s->m_VertexAlpha);
             EXPECT_EQ(Velocity(r, "U"), 0.0f);
         }},
        {"unlit 1.9: pulse, velocity, vertex alpha", MaterialKind::kUnlit, 1.9f,
         Record().Name("").Block(1, 1, 1, 1).B(0).B(1).B(0).B(0).F(1).F(1).B(5).B(6).F(3).F(0.5f).F(-0.25f).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderUnlit*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // The layout of the 1.4 case read through to its end: pulse 3, velocities 0.5 and
             // -0.25, then the vertex alpha byte.
             EXPECT_EQ(s->GetPulseFrequency(), 3.0f);
             EXPECT_EQ(s->GetVelocityV(), -0.25f);
             EXPECT_TRUE(s->m_VertexAlpha);
             EXPECT_EQ(FloatProp(r, "PulseFrequency"), 3.0f);
             EXPECT_EQ(Velocity(r, "V"), -0.25f);
             EXPECT_TRUE(BoolProp(r, "Vertex Alpha"));
         }},
        {"glow 1.5: no velocity, fog 1", MaterialKind::kGlow, 1.5f,
         Record().Name("").F(2).F(3).F(0.5f).F(4).F(9).F(9).F(0.1f).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderGlow*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->m_UScale, 2.0f);
             EXPECT_EQ(s->m_VScale, 3.0f);
             EXPECT_EQ(s->m_EmissiveFactor, 0.5f);
             EXPECT_EQ(s->m_GlowFactor, 4.0f);
             // The record goes on with 9, 9 and 0.1, which this version leaves alone: the velocity
             // stays 0 and the fog stays 1.
             EXPECT_EQ(s->GetVelocityU(), 0.0f);
             EXPECT_EQ(s->m_FogFactor, 1.0f);
             EXPECT_EQ(s->GetPassId(), 10u);
             EXPECT_EQ(FloatProp(r, "GlowFactor"), 4.0f);
             EXPECT_EQ(TextureProp(r, "Glow texture"), noTexture);
         }},
        {"glow 1.8: velocity and fog", MaterialKind::kGlow, 1.8f,
         Record().Name("").F(1).F(1).F(1).F(1).F(0.5f).F(0.25f).F(0.1f).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderGlow*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // All seven floats count now: two scales, emissive, glow, two velocities and fog.
             EXPECT_EQ(s->GetVelocityV(), 0.25f);
             EXPECT_EQ(s->m_FogFactor, 0.1f);
             EXPECT_EQ(FloatProp(r, "FogFactor"), 0.1f);
             EXPECT_EQ(Velocity(r, "U"), 0.5f);
         }},
        {"tint: ambient and velocity", MaterialKind::kTintDistort, 1.0f,
         Record().Name("").Name("").F(0.2f).F(0.4f).F(0.6f).F(1).F(-0.25f).F(0).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderTintDistort*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // The first four floats are the ambient colour with its alpha; the velocities come
             // straight after, with no colour block or power.
             EXPECT_EQ(s->ambient.y, 0.4f);
             EXPECT_EQ(s->GetVelocityU(), -0.25f);
             EXPECT_EQ(s->GetPassId(), 11u);
             EXPECT_EQ(Velocity(r, "U"), -0.25f);
             EXPECT_EQ(TextureProp(r, "Distort texture"), noTexture);
         }},
        {"overlay 1.9: vertex alpha right after the depth bias", MaterialKind::kOverlay, 1.9f,
         Record().Name("").Name("").Block(1, 1, 1, 1).F(1).F(1).F(1).F(1).F(0.5f).F(0.25f).F(0).F(0).B(3).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderOverlay*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // Four scales and four offsets come first, then the depth bias 3 and the vertex alpha
             // 1 as single bytes.
             EXPECT_EQ(s->depthBias, 3);
             EXPECT_TRUE(s->vertexAlpha);
             // No velocity is expected in this version. Looking for one would use up the vertex
             // alpha byte, the last in the record.
             EXPECT_EQ(s->velocityU, 0.0f);
             EXPECT_EQ(s->uvOffset[0], 0.5f);
             EXPECT_EQ(s->scroll[1], 0.25f);  // the offsets are the scroll position
             EXPECT_EQ(s->GetPassId(), 8u);
             EXPECT_TRUE(BoolProp(r, "Vertex Alpha"));
             EXPECT_EQ(FloatProp(r, "DiffuseUOffset"), 0.5f);
         }},
        {"overlay 2.0: velocities between", MaterialKind::kOverlay, 2.0f,
         Record().Name("").Name("").Block(1, 1, 1, 1).F(1).F(1).F(1).F(1).F(0).F(0).F(0).F(0).B(2).F(0.5f).F(-0.5f).B(1).bytes,
         [&](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderOverlay*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->depthBias, 2);
             EXPECT_EQ(s->velocityU, 0.5f);
             EXPECT_EQ(s->velocityV, -0.5f);
             // This tells the two layouts apart. Under the 1.9 order the byte after the bias would
             // be the vertex alpha, and on a little-endian machine that is the first byte of 0.5,
             // a zero, giving false.
             EXPECT_TRUE(s->vertexAlpha);
             EXPECT_EQ(Velocity(r, "V"), -0.5f);
         }},
    };
    // An ASSERT that fails inside a check leaves only that lambda, so the loop goes on; one that
    // fails in the loop body ends the whole test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = Load(c.version, Object(c.kind, c.bytes));
        ResourceShader* resource = Defined(*model);
        ASSERT_NE(resource, nullptr);
        ASSERT_NE(resource->GetShader(), nullptr);
        c.check(*resource);
    }
}

// Records shorter than their kind's fields: what the bytes hold is read, the rest keeps its
// default; a texture name runs to the record's end and no further.
TEST_F(MaterialShaderTest, ShortRecordsKeepDefaultsPastTheirEnd) {
    struct Case {
        const char* what;
        MaterialKind kind;
        std::vector<uint8_t> bytes;
        std::function<void(ResourceShader&)> check;
    };
    const std::vector<Case> cases = {
        {"empty phong", MaterialKind::kPhong, {},
         [](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderBumpSpecular*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             // With no bytes at all the record still makes a shader of its kind, holding the
             // defaults.
             EXPECT_EQ(s->uvScale[0], 1.0f);
             EXPECT_TRUE(s->GetMaterial().generateShadows);
         }},
        {"a name without its end", MaterialKind::kGlow, {'l', 'a', 'm', 'p'},
         [](ResourceShader& r) {
             // The unterminated name takes all four bytes, so no float is left and the scale and
             // fog keep 1.
             auto* s = dynamic_cast<RenShaderGlow*>(r.GetShader());
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->m_UScale, 1.0f);
             EXPECT_EQ(s->m_FogFactor, 1.0f);
         }},
        {"glow cut inside its second float", MaterialKind::kGlow, Record().Name("").F(2).B(0).B(0).bytes,
         [](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderGlow*>(r.GetShader());
             // The first scale is whole and is read as 2. The two bytes left can't fill a float,
             // so they are not used, and the second scale and everything after it stay at 1.
             EXPECT_EQ(s->m_UScale, 2.0f);
             EXPECT_EQ(s->m_VScale, 1.0f);
             EXPECT_EQ(s->m_GlowFactor, 1.0f);
         }},
        {"unlit without its blend bytes", MaterialKind::kUnlit, Record().Name("").Block(1, 1, 1, 1).B(0).B(0).bytes,
         [](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderUnlit*>(r.GetShader());
             EXPECT_FALSE(s->GetMaterial().generateShadows);
             EXPECT_FALSE(s->GetMaterial().alphaTested);
             // The record ends after two flag bytes. The blend factors fall back to the same 2 and
             // 1 that versions without blend bytes get.
             EXPECT_EQ(s->GetMaterial().srcBlend, 2u);
             EXPECT_EQ(s->GetMaterial().destBlend, 1u);
             EXPECT_EQ(s->m_FogFactor, 1.0f);
         }},
        {"overlay cut after its scales, a float not finite", MaterialKind::kOverlay,
         Record().Name("").Name("").Block(1, 1, 1, 1).F(2).F(std::numeric_limits<float>::quiet_NaN()).F(1).F(1).bytes,
         [](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderOverlay*>(r.GetShader());
             EXPECT_EQ(s->uvScale[0], 2.0f);
             // The second scale is not a number. It is replaced by the default 1, while the 2
             // before it is kept: a bad value costs its own field and not the record.
             EXPECT_EQ(s->uvScale[1], 1.0f);
             EXPECT_EQ(s->uvOffset[0], 0.0f);
             EXPECT_EQ(s->depthBias, 0);
             EXPECT_TRUE(s->GetMaterial().alphaBlended);  // an overlay always blends
         }},
        {"tint with a colour cut short", MaterialKind::kTintDistort, Record().Name("").Name("").F(0.5f).bytes,
         [](ResourceShader& r) {
             auto* s = dynamic_cast<RenShaderTintDistort*>(r.GetShader());
             // A colour is filled component by component: the one float present becomes red, and
             // green keeps its default 1.
             EXPECT_EQ(s->ambient.x, 0.5f);
             EXPECT_EQ(s->ambient.y, 1.0f);
             EXPECT_EQ(s->GetVelocityU(), 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The highest version used in these tests, so a field at its default is missing because
        // the record ends and not because the layout lacks it.
        auto model = Load(2.1f, Object(c.kind, c.bytes));
        ResourceShader* resource = Defined(*model);
        ASSERT_NE(resource, nullptr);
        c.check(*resource);
    }
}

TEST(MaterialObjectBytesTest, CountAndValuesBoundTheBytes) {
    struct Case {
        const char* what;
        const char* values;
        std::vector<uint8_t> bytes;
    };
    // Each text is a count followed by values. The count is an upper limit: 9 with two values
    // gives two bytes, 1 with two values gives one. The first value that doesn't fit a byte stops
    // the reading, so "3; 7,256,8;" gives just 7 and the 8 is lost.
    const Case cases[] = {
        {"whole", "3; 1,2,255;", {1, 2, 255}},
        {"count past the values", "9; 7,8;", {7, 8}},
        {"fewer than the values", "1; 7,8;", {7}},
        {"a value over a byte ends it", "3; 7,256,8;", {7}},
        {"a fraction ends it", "3; 7,0.5,8;", {7}},
        {"a negative count", "-2; 7;", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The open template lets the parser accept whatever the case holds, even a fraction or
        // nothing, so the limits are tested in MaterialObjectBytes and not in the parser.
        const std::string text =
            std::string("xof 0303txt 0032\ntemplate Blob { <0D15EA5E-0000-4000-8000-000000000001> [...] }\nBlob { ") +
            c.values + " }\n";
        xfile::Document doc;
        ASSERT_TRUE(doc.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size())) << doc.GetError();
        ASSERT_EQ(doc.GetTopLevel().size(), 1u);
        EXPECT_EQ(modelimport::MaterialObjectBytes(*doc.GetTopLevel()[0]), c.bytes);
    }
}

// The sample installation's models carry the exporter's records of all seven kinds, in the text
// and the binary form alike.
TEST_F(MaterialShaderTest, TheSampleModelsDefineEveryKind) {
    struct Case {
        const char* file;
        const char* material;
        std::function<bool(ResourceShader*)> top;
        std::function<bool(ResourceShader*)> extra;  // null: none
    };
    // Builds a test for a resource class. The null pointer passed in serves for its type alone,
    // and the inner lambda uses it just in decltype, so it captures nothing. A null shader casts
    // to null and fails the test.
    auto is = [](auto* typed) { return [](ResourceShader* r) { return dynamic_cast<decltype(typed)>(r) != nullptr; }; };
    const std::vector<Case> cases = {
        {"ArtAssets/Globals/Models/HingeArm.x", "ArmSleeve", is((ResourceShaderAnisotropic*)nullptr), nullptr},
        {"ArtAssets/Globals/Models/HingeArm_Bin.x", "ArmBrass", is((ResourceShaderPhong*)nullptr),
         is((ResourceShaderTintDistort*)nullptr)},
        {"ArtAssets/Globals/Models/LanternPost.x", "LanternGlass", is((ResourceShaderUnlit*)nullptr),
         is((ResourceShaderGlow*)nullptr)},
        {"ArtAssets/Globals/Models/LanternPost_Bin.x", "LanternGlass", is((ResourceShaderUnlit*)nullptr),
         is((ResourceShaderGlow*)nullptr)},
        {"OV/Level_Cinderholt/Models/gate.x", "GateTimber", is((ResourceShaderPhong*)nullptr),
         is((ResourceShaderOverlay*)nullptr)},
        {"OV/Level_Cinderholt/Models/supply_crate.x", "CrateBoards", is((ResourceShaderBumpTexBlend2*)nullptr),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Binary mode keeps the bytes as stored; newline translation could damage the binary
        // models.
        std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/" + c.file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that can't be opened reads as empty, so it is caught here and not as a confusing
        // import error.
        ASSERT_FALSE(bytes.empty());
        auto model = modeltest::Import(bytes, c.file);
        ASSERT_TRUE(model->HasMeshes()) << model->GetError();
        EXPECT_EQ(model->GetExporterVersion(), 2.1f);
        model->ProcessPendingMaterialData();
        auto found = model->GetMaterialDefinitions().find(c.material);
        ASSERT_NE(found, model->GetMaterialDefinitions().end());
        EXPECT_TRUE(c.top(found->second.m_pShader));
        // The count is checked exactly, and before the first extra is accessed below.
        ASSERT_EQ(found->second.m_ExtraShaders.size(), c.extra ? 1u : 0u);
        if (c.extra) {
            EXPECT_TRUE(c.extra(found->second.m_ExtraShaders[0].m_pShader));
        }
        // The records name textures that ship beside the model.
        const std::string diffuse = TextureProp(*found->second.m_pShader, dynamic_cast<ResourceShaderBumpTexBlend2*>(
                                                                              found->second.m_pShader)
                                                                              ? "Diffuse Texture 1"
                                                                              : "Diffuse texture");
        // The fallback name stands in for a texture that wasn't found, so its absence shows that
        // the record's own texture was.
        EXPECT_EQ(diffuse.find("NOTEXTURE"), std::string::npos) << diffuse;
    }
}

TEST_F(MaterialShaderTest, MaterialDataNestedDeeperThanEightIsDropped) {
    // Ten glow records, each inside the one before.
    std::string nested;
    // Wraps from the inside out: the last object built is the outermost.
    for (int i = 0; i < 10; ++i) nested = Object(MaterialKind::kGlow, {}, nested);
    auto model = modeltest::Import(LampFile(1.0f, nested), "models\\lamp.x");
    // Import is used without Load, because the depth is counted on the raw records first and on
    // the definitions afterwards.
    size_t depth = 0;
    // Follows the first child down until a record has none. `at` throws if nothing is pending, so
    // an empty list can't be indexed.
    for (const XFileMaterialData* r = model->GetPendingMaterialData().at(0).get(); r;
         r = r->m_Children.empty() ? nullptr : r->m_Children[0].get())
        ++depth;
    // The top record is depth 0 and the limit itself is still allowed, so a limit of 8 keeps nine
    // of the ten records and drops the innermost.
    EXPECT_EQ(depth, XFileModel::kMaxMaterialDepth + 1);
    model->ProcessPendingMaterialData();
    depth = 0;
    for (const XFileMaterialDefinition* d = &model->GetMaterialDefinitions().at("Glass"); d;
         d = d->m_ExtraShaders.empty() ? nullptr : &d->m_ExtraShaders[0])
        ++depth;
    // The definitions reach just as deep, so processing loses no further level.
    EXPECT_EQ(depth, XFileModel::kMaxMaterialDepth + 1);
}

}  // namespace
