// The textures of shader resources on the recording device with pictures in a temporary data
// root: named but not loaded before a model uses the shader, loaded by the first use, reloaded
// at once by a later change, swapped between two properties without a texture deleted and read
// again, and shown afterwards as the texture cache keeps the names.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/PQVariablePath.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "platform/gfx/TextureFile.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderTexBlend3.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderTexBlend3.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"
#include "resources/ResourceManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class ShaderTexturesTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        fs::create_directories(m_Root.Path() + "/Textures/Brennock");
        for (const char* name : {"Slate", "Reed", "Ochre", "Fern"}) Picture(std::string("Textures/Brennock/") + name + ".dds");
        Start();
    }
    void TearDown() override {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        TextureManager::Instance().SetPurgeUnreferenced(true);
        TextureManager::Instance().PurgeUnused();
        DeviceFixture::TearDown();
    }
    void Picture(const std::string& relative) {
        const std::vector<uint8_t> texels(size_t(gfx::RowPitch(gfx::kFmtA8R8G8B8, 4)) * gfx::RowCount(gfx::kFmtA8R8G8B8, 4), 0x5A);
        const auto file = gfx::dds::Write(gfx::kFmtA8R8G8B8, 4, 4, 1, 1, gfx::kRTypeTexture, texels.data(), texels.size());
        std::ofstream(m_Root.Path() + "/" + relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    static void Set(ResourceShader& r, const char* property, const std::string& text) {
        ASSERT_TRUE(r.GetVariableSet()->FindAs<PQVariableTexture>(property)->FromString(text, false)) << property;
    }
    static std::string Shown(ResourceShader& r, const char* property) {
        return r.GetVariableSet()->FindAs<PQVariableTexture>(property)->ToString();
    }
    // The cached texture objects of files by resolved path (the shared empty one left out): an
    // object that stays the same was neither deleted nor read again.
    size_t Creates() const { return system->Log().Only({"CreateTexture"}).size(); }
    static std::map<std::string, RenTextureResource*> Cached() {
        std::map<std::string, RenTextureResource*> files = TextureManager::Instance().NameMap();
        files.erase(std::string());
        return files;
    }

    TempFolder m_Root{"shadertex"};
    DataRootGuard m_Guard{m_Root.Path()};
};

TEST_F(ShaderTexturesTest, LoadedOnFirstUseReloadedOnChangeSwappedWithoutReloading) {
    auto* resource = new ResourceShaderAnisotropic;
    resource->DeclareVariables();
    Set(*resource, "Diffuse texture", "Textures\\\\Brennock\\\\slate.dds");
    Set(*resource, "Normal map texture", "Textures\\Brennock\\reed.dds");
    resource->ReadVariables();
    RenShaderBumpAnisotropic* shader = resource->GetAnisotropicShader();
    ASSERT_NE(shader, nullptr);
    // Not in use: named, nothing loaded.
    EXPECT_TRUE(shader->diffuse.GetName().empty());
    EXPECT_TRUE(Cached().empty());

    resource->AddModelUse();
    ASSERT_TRUE(shader->diffuse.HasDeviceTexture());
    ASSERT_TRUE(shader->normalMap.HasDeviceTexture());
    const auto before = Cached();
    ASSERT_EQ(before.size(), 2u);
    const std::string slate = shader->diffuse.GetPath(), reed = shader->normalMap.GetPath();

    // The two swap their files: the same two textures, none made again.
    const size_t creates = Creates();
    Set(*resource, "Diffuse texture", "Textures\\Brennock\\reed.dds");
    Set(*resource, "Normal map texture", "Textures\\Brennock\\slate.dds");
    resource->ReadVariables();
    EXPECT_EQ(Creates(), creates);
    EXPECT_EQ(Cached().size(), 2u);
    EXPECT_EQ(shader->diffuse.GetPath(), reed);
    EXPECT_EQ(shader->normalMap.GetPath(), slate);
    EXPECT_TRUE(TextureManager::Instance().IsPurgeUnreferenced());

    // A change on a shader in use loads at once; the file let go of is deleted at the end.
    Set(*resource, "Diffuse texture", "Textures\\Brennock\\ochre.dds");
    resource->ReadVariables();
    EXPECT_TRUE(shader->diffuse.HasDeviceTexture());
    EXPECT_EQ(Creates(), creates + 1);
    EXPECT_EQ(Cached().size(), 2u);
    EXPECT_EQ(Cached().count(shader->normalMap.GetPath()), 1u);
    EXPECT_EQ(Cached().count(shader->diffuse.GetPath()), 1u);

    // Shown as the cache keeps names: upper case, single backslashes.
    resource->WriteVariables();
    EXPECT_EQ(Shown(*resource, "Diffuse texture"), "TEXTURES\\BRENNOCK\\OCHRE.DDS");
    EXPECT_EQ(Shown(*resource, "Normal map texture"), "TEXTURES\\BRENNOCK\\SLATE.DDS");
    delete resource;
}

TEST_F(ShaderTexturesTest, AnOffSwitchStaysOffAndNothingIsPurged) {
    TextureManager::Instance().SetPurgeUnreferenced(false);
    auto* resource = new ResourceShaderAnisotropic;
    resource->DeclareVariables();
    Set(*resource, "Diffuse texture", "Textures\\Brennock\\fern.dds");
    resource->ReadVariables();
    resource->AddModelUse();
    Set(*resource, "Diffuse texture", "Textures\\Brennock\\slate.dds");
    resource->ReadVariables();
    EXPECT_FALSE(TextureManager::Instance().IsPurgeUnreferenced());
    EXPECT_EQ(Cached().size(), 2u);  // the fern stays cached, held by nothing
    delete resource;
}

TEST_F(ShaderTexturesTest, TheThreeTextureBlendNamesItsTexturesFromItsPropertiesOnFirstUse) {
    auto* resource = new ResourceShaderTexBlend3;
    resource->DeclareVariables();
    Set(*resource, "Diffuse Texture 1", "Textures\\Brennock\\slate.dds");
    Set(*resource, "Diffuse Texture 2", "Textures\\Brennock\\reed.dds");
    Set(*resource, "Diffuse Texture 3", "Textures\\Brennock\\ochre.dds");
    resource->ReadVariables();
    RenShaderTexBlend3* shader = resource->GetTexBlend3Shader();
    ASSERT_NE(shader, nullptr);
    for (const TextureHandle& t : shader->textures) EXPECT_TRUE(t.GetName().empty());
    // Written before any use: the properties stay as read.
    resource->WriteVariables();
    EXPECT_EQ(Shown(*resource, "Diffuse Texture 2"), "Textures\\Brennock\\reed.dds");
    resource->AddModelUse();
    for (const TextureHandle& t : shader->textures) EXPECT_TRUE(t.HasDeviceTexture());
    EXPECT_EQ(Cached().size(), 3u);
    delete resource;
}

}  // namespace
