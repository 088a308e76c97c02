// The bump-specular shader's record with its material, and the Phong shader resource: its
// record is the shader's, its properties reach the shader and come back, "Blended" is taken only
// when the shader is made, and colours are written back rounded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "resources/ResourceManager.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, so 5 becomes 05 00 00 00 whatever the byte order of the machine that
// runs the test.
void PhongAddU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Takes the bits through memcpy, because reading a float through an integer pointer would be
// undefined. 1.0f is appended as 00 00 80 3F.
void PhongAddFloat(Bytes& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PhongAddU32(out, u);
}
// The characters, then one zero byte. An empty string therefore still adds one byte to the record.
void PhongAddString(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// The managers and the current object list are global state, so they are cleared both before and
// after each test. Nothing a test registers can reach the next one, even when an assertion ends
// the test early.
class PhongTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
};

// The record is built by hand, compared with what Write gives, then read back and written again.
// The second write catches a field that Read drops or puts in the wrong place.
TEST(BumpSpecularRecordTest, ShaderMaterialNamesScalesOffsetsAndFlags) {
    RenMaterialColours colours;
    colours.diffuse = Vec4{0.25f, 0.5f, 0.75f, 1.0f};
    colours.specular = Vec4{0.1f, 0.2f, 0.3f, 1.0f};
    colours.power = 12.0f;
    RenShaderBumpSpecular shader(TextureHandle(), TextureHandle(), colours, InternedName("Rock_BumpSpecular"), true, 5);
    // One scale and one offset are moved off their defaults at different indices, so a wrong order
    // or a mixed-up pair changes the bytes.
    shader.uvScale[1] = 2.0f;
    shader.uvOffset[3] = 0.5f;
    shader.doubleFaced = true;
    Bytes expected;
    PhongAddString(expected, "BumpSpecular_Blended");
    PhongAddString(expected, "Rock_BumpSpecular");
    PhongAddU32(expected, 5);
    // Sixteen floats, 64 bytes. Ambient and emissive were not set above, so their defaults must be
    // written too, between and after the two that were.
    for (const Vec4& c : {colours.diffuse, colours.ambient, colours.specular, colours.emissive})
        for (float f : {c.x, c.y, c.z, c.w}) PhongAddFloat(expected, f);
    PhongAddFloat(expected, 12.0f);
    // The material's blended byte is 0 although the shader was made blended. The record says so in
    // its type name, and IsBlended must still hold after the read below.
    expected.insert(expected.end(), {1, 0, 0});  // shadows, blended, tested
    PhongAddU32(expected, 5);
    PhongAddU32(expected, 6);
    // Both textures are empty handles, and each one is stored as an empty name, a single zero
    // byte.
    PhongAddString(expected, "");
    PhongAddString(expected, "");
    // Four scales, then four offsets: uvScale[1] is the second float and uvOffset[3] the eighth.
    for (float f : {1.0f, 2.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f}) PhongAddFloat(expected, f);
    expected.insert(expected.end(), {1, 1, 0, 0});
    FileWriter writer;
    ASSERT_TRUE(shader.Write(writer));
    EXPECT_EQ(writer.GetBytes(), expected);

    RenShaderBumpSpecular read;
    FileReader reader = FileReader::FromBytes(expected);
    ASSERT_TRUE(read.Read(reader));
    EXPECT_TRUE(reader.AtEnd());
    FileWriter again;
    read.Write(again);
    EXPECT_EQ(again.GetBytes(), expected);
    EXPECT_TRUE(read.IsBlended());
    EXPECT_EQ(read.GetMaterial().power, 12.0f);

    // A record that ends before its pass id is refused.
    RenShaderBumpSpecular cut;
    // Thirty bytes hold the 21 of the type name with its zero and then "Rock_Bump", so the record
    // stops inside the second string.
    FileReader shortReader = FileReader::FromBytes(Bytes(expected.begin(), expected.begin() + 30));
    EXPECT_FALSE(cut.Read(shortReader));
}

// The 18 bytes hold one whole colour and two bytes that cannot make a float. The read still
// succeeds, and the fields after diffuse keep the values the constructor gave them.
TEST(BumpSpecularRecordTest, MaterialFieldsThatDoNotFitKeepTheirValues) {
    RenMaterial material;
    Bytes bytes;
    for (int i = 0; i < 4; ++i) PhongAddFloat(bytes, 0.5f);  // diffuse only, then two bytes
    bytes.push_back(9);
    bytes.push_back(9);
    FileReader reader = FileReader::FromBytes(bytes);
    EXPECT_TRUE(material.Read(reader));
    EXPECT_EQ(material.diffuse.x, 0.5f);
    EXPECT_EQ(material.ambient.x, 1.0f);
    EXPECT_EQ(material.power, 32.0f);
    EXPECT_EQ(material.srcBlend, RenMaterial::kBlendSrcAlpha);
}

TEST_F(PhongTest, RecordIsTheShadersAndNeedsAShader) {
    ResourceShaderPhong empty;
    FileWriter nothing;
    // Without a shader, Write has to fail before it puts out a byte, so the writer stays empty.
    EXPECT_FALSE(empty.Write(nothing));
    EXPECT_EQ(nothing.Size(), 0u);

    // The resource takes the raw pointer and the test does not delete it. The pointer is used
    // again below to write the shader directly.
    auto* shader = new RenShaderBumpSpecular(TextureHandle(), TextureHandle(), RenMaterialColours(),
                                             InternedName("Stone_BumpSpecular"), false, 5);
    ResourceShaderPhong made(shader);
    EXPECT_TRUE(made.IsLoaded());
    FileWriter writer;
    ASSERT_TRUE(made.Write(writer));
    FileWriter direct;
    shader->Write(direct);
    // Equal bytes show that the resource adds nothing of its own before or after the shader's
    // record.
    EXPECT_EQ(writer.GetBytes(), direct.GetBytes());

    ResourceShaderPhong read;
    FileReader reader = FileReader::FromBytes(writer.GetBytes());
    ASSERT_TRUE(read.Read(reader));
    ASSERT_NE(read.GetBumpShader(), nullptr);
    EXPECT_EQ(read.GetShader()->GetName().GetText(), "Stone_BumpSpecular");
    EXPECT_TRUE(read.IsLoaded());
    // A record that fails leaves the resource without a new shader.
    ResourceShaderPhong bad;
    // A one-letter type name with its zero, and then the data ends.
    FileReader cut = FileReader::FromBytes(Bytes{'B', 0});
    EXPECT_FALSE(bad.Read(cut));
    EXPECT_EQ(bad.GetShader(), nullptr);
}

// The order counts: the name is set, the variables are declared and filled, and only then does
// ReadVariables carry them to the shader. The shader's name is the resource's with "_ActualShader"
// added.
TEST_F(PhongTest, PropertiesReachTheShaderAndBlendedIsTakenOnce) {
    auto* phong = new ResourceShaderPhong();
    ASSERT_TRUE(phong->SetName("Shader_cairn_Moss"));
    phong->DeclareVariables();
    PQVariableSet* set = phong->GetVariableSet();
    set->FindAs<PQVariableBool>("Blended")->SetValue(true);
    // Packed as alpha, red, green, blue: 0x80 is red 128 and 0x20 is blue 32, which gives the
    // 128/255 and 32/255 checked below.
    set->FindAs<PQVariableColour>("Diffuse")->SetValue(PQColour{0xFF804020u});
    set->FindAs<PQVariableFloat>("NormalVScale")->SetValue(3.0f);
    set->FindAs<PQVariableBool>("Alpha Tested")->SetValue(true);
    phong->ReadVariables();
    RenShaderBumpSpecular* shader = phong->GetBumpShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetTypeName().GetText(), "BumpSpecular_Blended");
    EXPECT_EQ(shader->GetName().GetText(), "Shader_cairn_Moss_ActualShader");
    EXPECT_EQ(shader->GetPassId(), 5u);
    EXPECT_FLOAT_EQ(shader->GetMaterial().diffuse.x, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(shader->GetMaterial().diffuse.z, 32.0f / 255.0f);
    EXPECT_EQ(shader->uvScale[3], 3.0f);
    EXPECT_TRUE(shader->GetMaterial().alphaTested);
    // Written back, "Blended" is locked: text cannot change it.
    phong->WriteVariables();
    auto* blended = set->FindAs<PQVariableBool>("Blended");
    EXPECT_TRUE(blended->Get());
    EXPECT_FALSE(blended->FromString("0", false));
    phong->ReadVariables();
    // The same pointer: a second ReadVariables updates the existing shader and does not make
    // another.
    EXPECT_EQ(phong->GetShader(), shader);
}

TEST(PhongColourTest, WrittenRoundedAndClamped) {
    // 0.5 * 255 = 127.5 rounds up to 0x80, 1.5 is clamped to 0xFF and -1 to 0x00. With alpha 0xFF
    // on top, that packs to 0xFF80FF00.
    EXPECT_EQ(uint32_t(ResourceShaderPhong::FloatsToColour(Vec4{0.5f, 1.5f, -1.0f, 1.0f})), 0xFF80FF00u);
    const Vec4 back = ResourceShaderPhong::ColourToFloats(PQColour{0x80FF0000u});
    EXPECT_FLOAT_EQ(back.x, 1.0f);
    EXPECT_FLOAT_EQ(back.w, 128.0f / 255.0f);
}

}  // namespace
