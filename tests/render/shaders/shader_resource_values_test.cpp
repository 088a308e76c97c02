// What the shader resources do with the values they carry: the two colour writers (truncating
// for the bump kinds, rounding elsewhere) on every float a compiled file may hold, the colour
// bytes that survive read then write, the texture names kept inside the data folder, and a
// resource whose shader cannot write itself failing its record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/FileWriter.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderLinks.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "resources/ResourceManager.h"

namespace {

class ShaderValuesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
};

uint32_t Byte(PQColour colour) { return uint32_t(colour) & 0xFFu; }  // the blue channel

TEST(ShaderColourWriters, TruncatingAndRoundingOnEveryKindOfFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        uint32_t truncated, rounded;
    } cases[] = {
        {0.0f, 0, 0},
        {0.5f, 127, 128},
        {1.0f, 255, 255},
        {1.5f, 126, 255},        // 382 keeps its low 8 bits; the rounding writer clamps
        {1.7f, 177, 255},        // trunc(433.5) = 433
        {-0.1f, 231, 0},         // trunc(-25.5) = -25, low 8 bits of its two's complement
        {nan, 0, 0},
        {inf, 255, 255},         // clamped to the largest 32-bit integer first
        {-inf, 0, 0},            // and to the smallest
        {1e30f, 255, 255},
        {-1e30f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Vec4 colour{0.0f, 0.0f, c.value, 0.0f};
        EXPECT_EQ(Byte(shaderprops::TruncatedColour(colour)), c.truncated);
        EXPECT_EQ(Byte(shaderprops::RoundedColour(colour)), c.rounded);
    }
}

TEST(ShaderColourWriters, EveryByteSurvivesReadingThenEitherWriter) {
    for (uint32_t b = 0; b < 256; ++b) {
        const PQColour colour{(b << 24) | (b << 16) | (b << 8) | b};
        const Vec4 floats = ResourceShaderPhong::ColourToFloats(colour);
        EXPECT_EQ(uint32_t(shaderprops::TruncatedColour(floats)), uint32_t(colour)) << b;
        EXPECT_EQ(uint32_t(shaderprops::RoundedColour(floats)), uint32_t(colour)) << b;
    }
}

// The kinds use their own writer: 0.5 is 127 in the anisotropic shader and 128 in the overlay.
TEST_F(ShaderValuesTest, EachKindWritesItsColoursWithItsOwnWriter) {
    auto* anisotropic = new ResourceShaderAnisotropic;
    auto* overlay = new ResourceShaderOverlay;
    const struct {
        ResourceShader* resource;
        Vec4* (*diffuse)(RenShader*);
        uint32_t half, oneAndAHalf;
    } kinds[] = {
        {anisotropic, [](RenShader* s) { return &dynamic_cast<RenShaderBumpAnisotropic*>(s)->colours.diffuse; }, 127, 126},
        {overlay, [](RenShader* s) { return &dynamic_cast<RenShaderOverlay*>(s)->GetMaterial().diffuse; }, 128, 255},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.resource->GetKeyName());
        k.resource->DeclareVariables();
        k.resource->ReadVariables();
        ASSERT_NE(k.resource->GetShader(), nullptr);
        auto* diffuse = k.resource->GetVariableSet()->FindAs<PQVariableColour>("Diffuse");
        ASSERT_NE(diffuse, nullptr);
        for (auto [value, expected] : {std::pair{0.5f, k.half}, std::pair{1.5f, k.oneAndAHalf}}) {
            *k.diffuse(k.resource->GetShader()) = Vec4{value, value, value, value};
            k.resource->WriteVariables();
            EXPECT_EQ(uint32_t(diffuse->Get()), expected * 0x01010101u) << value;
        }
    }
    delete anisotropic;
    delete overlay;
}

TEST_F(ShaderValuesTest, AnisotropicColoursStartBlackAndKeepTheirBytes) {
    auto* resource = new ResourceShaderAnisotropic;
    resource->DeclareVariables();
    PQVariableSet* set = resource->GetVariableSet();
    ASSERT_TRUE(set->FindAs<PQVariableColour>("Specular")->FromString("2164228096", false));  // 0x80FF8000
    resource->ReadVariables();
    const RenShaderBumpAnisotropic* shader = resource->GetAnisotropicShader();
    ASSERT_NE(shader, nullptr);
    // No "Ambient" in the text: black with alpha 0, though the shader was made white.
    EXPECT_EQ(shader->colours.ambient.x, 0.0f);
    EXPECT_EQ(shader->colours.ambient.w, 0.0f);
    EXPECT_EQ(shader->colours.specular.x, 1.0f);
    EXPECT_FLOAT_EQ(shader->colours.specular.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(shader->colours.specular.w, 128.0f / 255.0f);
    set->FindAs<PQVariableColour>("Specular")->SetValue(PQColour{0});
    resource->WriteVariables();
    EXPECT_EQ(uint32_t(set->FindAs<PQVariableColour>("Specular")->Get()), 0x80FF8000u);
    delete resource;
}

TEST(ShaderTextureNames, NamesStayInsideTheDataFolder) {
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"", true},
        {"heron_wing.tga", true},
        {"Textures\\Kelmar\\heron_wing.tga", true},
        {"Textures\\..\\Textures\\heron_wing.tga", true},
        {"..\\..\\outside.tga", false},
        {"Textures\\..\\..\\outside.tga", false},
        {"/etc/outside.tga", false},
        {"C:\\Outside\\heron_wing.tga", false},
    };
    for (const auto& c : cases) {
        const std::string resolved = shaderprops::DataTextureName(c.name);
        EXPECT_EQ(resolved, c.kept ? std::string(c.name) : std::string()) << c.name;
    }
}

// A shader whose record cannot be written.
class UnwritableShader : public RenShaderBumpSpecular {
public:
    bool Write(FileWriter&) override { return false; }
};

TEST_F(ShaderValuesTest, AShaderThatCannotWriteFailsTheResourcesRecord) {
    std::unique_ptr<ResourceShaderPhong> resource(new ResourceShaderPhong(new UnwritableShader));
    FileWriter writer;
    EXPECT_FALSE(resource->Write(writer));
}

}  // namespace
