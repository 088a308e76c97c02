// The decal resource: its properties, the decal shader each load makes anew (colours from bytes),
// and the shader deleted with the resource, the programs with the last shader.
#include <gtest/gtest.h>

#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourceManager.h"

namespace {

class ResourceDecalTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
};

TEST_F(ResourceDecalTest, EachLoadMakesTheShaderAnewFromTheProperties) {
    auto* scorch = new ResourceDecal;
    PQVariableSet* set = scorch->GetVariableSet();
    ASSERT_NE(set->FindAs<PQVariableTexture>("TexDiffuse"), nullptr);
    ASSERT_NE(set->FindAs<PQVariableTexture>("TexNormal"), nullptr);
    set->FindAs<PQVariableColour>("Diffuse")->SetValue(PQColour{0xFF336699u});
    set->FindAs<PQVariableColour>("Ambient")->SetValue(PQColour{0x80FF0000u});
    set->FindAs<PQVariableColour>("Specular")->SetValue(PQColour{0x00000000u});
    scorch->ReadVariables();
    EXPECT_EQ(scorch->GetDecalShader(), nullptr);  // nothing until it loads
    EXPECT_TRUE(scorch->TryLoad());
    DecalShaderBumpSpecular* first = scorch->GetShader();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scorch->GetDecalShader(), first);
    const DecalMaterial& m = first->GetMaterial();
    EXPECT_FLOAT_EQ(m.diffuse.x, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(m.diffuse.y, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(m.diffuse.z, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(m.ambient.x, 1.0f);
    EXPECT_FLOAT_EQ(m.ambient.w, 0x80 / 255.0f);
    EXPECT_EQ(m.specular.x, 0.0f);
    EXPECT_EQ(DecalShaderBumpSpecular::GetInstanceCount(), 1);

    // New properties on a loaded resource: the old shader goes, a new one takes them.
    set->FindAs<PQVariableColour>("Diffuse")->SetValue(PQColour{0xFFFFFFFFu});
    scorch->ReadVariables();
    ASSERT_NE(scorch->GetShader(), nullptr);
    EXPECT_FLOAT_EQ(scorch->GetShader()->GetMaterial().diffuse.x, 1.0f);
    EXPECT_EQ(DecalShaderBumpSpecular::GetInstanceCount(), 1);

    ResourceManager::DestroyInstance();  // deletes the resource and its shader
    EXPECT_EQ(DecalShaderBumpSpecular::GetInstanceCount(), 0);
    EXPECT_EQ(DecalShaderBumpSpecular::GetProgram(0), nullptr);
}

}  // namespace
