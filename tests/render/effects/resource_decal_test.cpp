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

// Puts values into a decal through its variable set or a DecalDescription, then checks the window,
// colours, texture handles and shader that come out. Values in the set reach the decal when
// ReadVariables runs, and WriteVariables carries them back. A shader comes from TryLoad, from
// InitFromDescription, or from ReadVariables on a decal that is already loaded. The shader count
// and the programs are static, so they outlast a single decal, and the exact counts hold only if
// earlier decals are gone.
class ResourceDecalTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test. Destroying the resource manager also deletes the decals a
    // test did not delete itself, which is why some tests create them with new and leave them.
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
    // The packed order is alpha, red, green, blue from the top byte down: 0xFF336699 gives x =
    // 0x33 / 255, y = 0x66 / 255 and z = 0x99 / 255, and the 0x80 at the top of the ambient colour
    // lands in w.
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
    // The pointer in first is stale from here on, so the shader has to be asked for again. No
    // second TryLoad is needed, because ReadVariables rebuilds the shader of a loaded decal.
    ASSERT_NE(scorch->GetShader(), nullptr);
    EXPECT_FLOAT_EQ(scorch->GetShader()->GetMaterial().diffuse.x, 1.0f);
    // Still one: the replaced shader was deleted, not left beside the new one.
    EXPECT_EQ(DecalShaderBumpSpecular::GetInstanceCount(), 1);

    ResourceManager::DestroyInstance();  // deletes the resource and its shader
    EXPECT_EQ(DecalShaderBumpSpecular::GetInstanceCount(), 0);
    // Programs are shared by the shader's instances and go with the last one, so this holds only
    // while no other decal shader is alive.
    EXPECT_EQ(DecalShaderBumpSpecular::GetProgram(0), nullptr);
}

// The centre is (min + max) / 2 and the half size (max - min) / 2. With U from 0.75 to 0.25 the
// centre stays 0.5 and the half width is (0.25 - 0.75) / 2 = -0.25; the sign carries the
// mirroring, so it must not be dropped.
TEST_F(ResourceDecalTest, TheTextureWindowGivesItsCentreAndHalfSizesBackwardsMirrored) {
    struct Case {
        float minU, maxU, centreU, halfWidthU;
    };
    for (const Case& c : {Case{0.25f, 0.75f, 0.5f, 0.25f}, Case{0.75f, 0.25f, 0.5f, -0.25f}, Case{0.0f, 1.0f, 0.5f, 0.5f}}) {
        SCOPED_TRACE(c.minU);
        auto* splash = new ResourceDecal;
        PQVariableSet* set = splash->GetVariableSet();
        set->FindAs<PQVariableFloat>("MinU")->SetValue(c.minU);
        set->FindAs<PQVariableFloat>("MaxU")->SetValue(c.maxU);
        // MaxV is left at its default of 1, which gives the centre (0.5 + 1) / 2 = 0.75 and the
        // half height (1 - 0.5) / 2 = 0.25 expected below.
        set->FindAs<PQVariableFloat>("MinV")->SetValue(0.5f);
        splash->ReadVariables();
        EXPECT_FLOAT_EQ(splash->m_CentreU, c.centreU);
        EXPECT_FLOAT_EQ(splash->m_HalfWidthU, c.halfWidthU);
        EXPECT_FLOAT_EQ(splash->m_CentreV, 0.75f);
        EXPECT_FLOAT_EQ(splash->m_HalfHeightV, 0.25f);
        // What the script left out keeps the constructor's values.
        EXPECT_FLOAT_EQ(splash->m_SizeAverage, 1.0f);
        EXPECT_FLOAT_EQ(splash->m_SizeRange, 0.5f);
        EXPECT_FLOAT_EQ(splash->m_LifeTime, 60.0f);
        EXPECT_FLOAT_EQ(splash->m_FadeTime, 10.0f);
        EXPECT_EQ(splash->m_IconColour, PQColour{0xFFFFFFFFu});
        EXPECT_EQ(splash->GetPackageName(), "decals");
        EXPECT_EQ(splash->GetInternedKeyName(), InternedName("ResourceDecal"));
        EXPECT_EQ(splash->GetKeyName(), "ResourceDecal");
    }
}

TEST_F(ResourceDecalTest, ColoursAreWrittenFromTheShaderTruncatedToBytes) {
    struct Case {
        float channel;
        uint32_t byte;
    };
    for (const Case& c : {Case{1.0f, 255u}, Case{0.999f, 254u}, Case{0.5f, 127u}, Case{0.0f, 0u}}) {
        SCOPED_TRACE(c.channel);
        // Only red varies here, so its byte must appear in bits 16 to 23 under a full alpha: 0.5
        // packs to 0xFF7F0000.
        EXPECT_EQ(static_cast<uint32_t>(ResourceDecal::PackColour({c.channel, 0.0f, 0.0f, 1.0f})),
                  0xFF000000u | c.byte << 16);
        auto* scorch = new ResourceDecal;
        DecalDescription description;
        description.name = "Scorch";
        description.texture = "Decals\\scorch.tga";
        // The same value in all four channels shows that alpha is cut like the colours: 0.5 must
        // come back as 0x7F7F7F7F.
        description.diffuse = {c.channel, c.channel, c.channel, c.channel};
        scorch->InitFromDescription(description);
        scorch->WriteVariables();
        const auto written = static_cast<uint32_t>(scorch->GetVariableSet()->FindAs<PQVariableColour>("Diffuse")->Get());
        EXPECT_EQ(written, c.byte << 24 | c.byte << 16 | c.byte << 8 | c.byte);
        // Deleted in each round, so the next decal called Scorch is set up with no earlier one
        // still holding the name.
        delete scorch;
    }
}

// The diffuse name swaps the extension for .DDS and the normal name puts _N.TGA after the stem,
// both in upper case. Only the last dot starts an extension, so pit.old.bmp keeps PIT.OLD, and a
// name without a dot gets the endings appended.
TEST_F(ResourceDecalTest, ADescriptionNamesTheDecalItsTexturesAndItsShader) {
    struct Case {
        const char* texture;
        const char* diffuse;
        const char* normal;
    };
    for (const Case& c : {Case{"Decals\\hole.tga", "DECALS\\HOLE.DDS", "DECALS\\HOLE_N.TGA"},
                          Case{"pit.old.bmp", "PIT.OLD.DDS", "PIT.OLD_N.TGA"}, Case{"crack", "CRACK.DDS", "CRACK_N.TGA"}}) {
        SCOPED_TRACE(c.texture);
        auto* hole = new ResourceDecal;
        // Differs from the constructor's 1.0, so the last check can tell a size left alone from
        // one set back to its default.
        hole->m_SizeAverage = 3.0f;
        DecalDescription description;
        description.name = "Hole";
        description.texture = c.texture;
        // Each axis gets one edge and keeps the default for the other: U runs from 0.5 to 1 with
        // centre 0.75, and V from 0 to 0.5 with half height 0.25.
        description.minU = 0.5f;
        description.maxV = 0.5f;
        description.lifeTime = 5.0f;
        hole->InitFromDescription(description);
        EXPECT_EQ(hole->GetName(), "ResourceDecal_Hole");
        ASSERT_NE(hole->GetDiffuseHandle(), nullptr);
        EXPECT_EQ(hole->GetDiffuseHandle()->GetName(), c.diffuse);
        EXPECT_EQ(hole->GetNormalHandle()->GetName(), c.normal);
        ASSERT_NE(hole->GetShader(), nullptr);
        EXPECT_EQ(hole->GetShader()->GetName(), "ResourceDecal_Hole_ActualShader");
        EXPECT_FLOAT_EQ(hole->m_CentreU, 0.75f);
        EXPECT_FLOAT_EQ(hole->m_HalfHeightV, 0.25f);
        EXPECT_FLOAT_EQ(hole->m_LifeTime, 5.0f);
        EXPECT_FLOAT_EQ(hole->m_SizeAverage, 3.0f);  // left as it was
        delete hole;
    }
}

TEST_F(ResourceDecalTest, ReadingALoadedDecalAgainReplacesItsShaderKeepsItsHandlesAndRenamesNothing) {
    auto* splat = new ResourceDecal;
    splat->SetName("ResourceDecal_Splat");
    PQVariableSet* set = splat->GetVariableSet();
    set->FindAs<PQVariableTexture>("TexDiffuse")->FromString("splat.tga", true);
    splat->ReadVariables();
    ASSERT_TRUE(splat->TryLoad());
    const TextureHandle* diffuse = splat->GetDiffuseHandle();
    const TextureHandle* normal = splat->GetNormalHandle();
    ASSERT_NE(diffuse, nullptr);
    // Names read from variables keep their extension and only change case, unlike those taken from
    // a description.
    EXPECT_EQ(diffuse->GetName(), "SPLAT.TGA");
    EXPECT_EQ(normal->GetName(), "");  // an empty name gives an empty handle
    EXPECT_EQ(splat->GetShader()->GetName(), "ResourceDecal_Splat_ActualShader");

    set->FindAs<PQVariableTexture>("TexDiffuse")->FromString("splat2.tga", true);
    set->FindAs<PQVariableTexture>("TexNormal")->FromString("splat2_n.tga", true);
    splat->ReadVariables();
    // The handles are renamed in place, so pointers taken before the second read stay valid and
    // show the new names.
    EXPECT_EQ(splat->GetDiffuseHandle(), diffuse);
    EXPECT_EQ(splat->GetNormalHandle(), normal);
    EXPECT_EQ(diffuse->GetName(), "SPLAT2.TGA");
    EXPECT_EQ(normal->GetName(), "SPLAT2_N.TGA");
    EXPECT_EQ(splat->GetName(), "ResourceDecal_Splat");
    EXPECT_EQ(DecalShaderBumpSpecular::GetInstanceCount(), 1);
    EXPECT_EQ(splat->GetShader()->GetDiffuse().GetName(), "SPLAT2.TGA");
    // Written back, the texture names are the handles' (upper case).
    splat->WriteVariables();
    EXPECT_EQ(set->FindAs<PQVariableTexture>("TexNormal")->ToString(), "SPLAT2_N.TGA");
}

}  // namespace
