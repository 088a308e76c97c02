// Texture resources: the memory estimate of a picture and its levels, loading through a handle,
// the same name given again, and a file that cannot be loaded (reported once, tried again only
// when asked for or renamed).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "platform/gfx/TextureFile.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/ResourceObjectTexture.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceOverrider.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(ResourceTextureMemory, SumsEveryLevel) {
    constexpr uint32_t kNoSuchFormat = 99;
    struct Case {
        const char* what;
        uint32_t width, height, mips, format;
        int32_t bytes;
    };
    const Case cases[] = {
        {"32-bit, three levels", 256, 128, 3, gfx::kFmtA8R8G8B8, 131072 + 32768 + 8192},
        {"24-bit, one level", 256, 128, 1, gfx::kFmtR8G8B8, 98304},
        {"32-bit without alpha", 4, 4, 1, gfx::kFmtX8R8G8B8, 64},
        {"16-bit", 8, 8, 2, gfx::kFmtR5G6B5, 128 + 32},
        {"16-bit, 4 bits a channel", 8, 8, 1, gfx::kFmtX4R4G4B4, 128},
        {"compressed counts 2 bytes", 16, 16, 1, gfx::kFmtDxt1, 512},
        {"compressed, last code", 16, 16, 1, gfx::kFmtDxt5, 512},
        {"a format not counted", 256, 128, 3, kNoSuchFormat, 0},
        {"a floating-point format", 256, 128, 3, gfx::kFmtA16B16G16R16F, 0},
        // Halving is integer halving: 5 x 3, 2 x 1, 1 x 0.
        {"odd sides", 5, 3, 3, gfx::kFmtA8R8G8B8, 60 + 8 + 0},
        // No level count, or more than the picture has: every level down to 1 x 1, then stop.
        {"no level count", 4, 2, 0, gfx::kFmtA8R8G8B8, 32 + 8 + 0},
        {"too many levels", 4, 2, 4000000000u, gfx::kFmtA8R8G8B8, 32 + 8 + 0},
        {"a long thin picture", 1u << 20, 1, 0, gfx::kFmtR5G6B5, (1 << 21)},
        {"an empty picture", 0, 0, 0, gfx::kFmtA8R8G8B8, 0},
        // Larger than a 32-bit count holds: the largest count.
        {"beyond the count", 0xFFFFFFFFu, 0xFFFFFFFFu, 0, gfx::kFmtA8R8G8B8, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResourceObjectTexture::MemorySize(c.width, c.height, c.mips, c.format), c.bytes);
    }
}

class ResourceTextureTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Reset();
        fs::create_directories(m_Root.Path() + "/Textures");
        s_Failures.clear();
        SetResourceFailureHook([](const std::string& message) { s_Failures.push_back(message); });
    }
    void TearDown() override {
        Reset();
        TextureManager::Instance().PurgeUnused();
        EXPECT_TRUE(TextureManager::Instance().NameMap().empty()) << "a handle outlived its test";
        DeviceFixture::TearDown();
    }
    static void Reset() {
        ResourceManager::DestroyInstance();
        SetResourceFailureHook(nullptr);
        GameObjectList::SetCurrent(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        PackageManager::DestroyInstance();
    }

    // A 32-bit DDS picture with its levels under "Textures".
    void Picture(const std::string& file, uint32_t width, uint32_t height, uint32_t levels) {
        std::vector<uint8_t> texels;
        for (uint32_t level = 0, w = width, h = height; level < levels; ++level, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
            texels.resize(texels.size() + size_t(gfx::RowPitch(gfx::kFmtA8R8G8B8, w)) * gfx::RowCount(gfx::kFmtA8R8G8B8, h), 0x3C);
        const auto bytes = gfx::dds::Write(gfx::kFmtA8R8G8B8, width, height, 1, levels, gfx::kRTypeTexture,
                                           texels.data(), texels.size());
        std::ofstream(m_Root.Path() + "/Textures/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A texture resource of the package "embers" whose "Texture" names the file.
    static ResourceObjectTexture* Texture(const std::string& name, const std::string& file) {
        auto* texture = new ResourceObjectTexture;
        texture->SetName(name);
        texture->GetVariableSet()->Find("Package")->FromString("embers", false);
        Name(*texture, file);
        return texture;
    }
    static void Name(ResourceObjectTexture& texture, const std::string& file) {
        texture.GetVariableSet()->Find("Texture")->FromString(file, false);
        texture.ReadVariables();
    }

    static std::vector<std::string> s_Failures;
    TempFolder m_Root{"texres"};
    DataRootGuard m_Guard{m_Root.Path()};
};

std::vector<std::string> ResourceTextureTest::s_Failures;

TEST_F(ResourceTextureTest, LoadsItsFileThroughAReducibleHandle) {
    Start();
    Picture("Ember.dds", 256, 128, 3);
    ResourceObjectTexture* texture = Texture("Tex_Ember", "Ember.dds");
    EXPECT_EQ(texture->GetKeyName(), "Texture");
    EXPECT_TRUE(texture->ArePropertiesRead());
    EXPECT_FALSE(texture->IsLoaded());  // the first reference loads it
    EXPECT_EQ(texture->GetHandle(), nullptr);

    texture->AddRef();
    ASSERT_TRUE(texture->IsLoaded());
    ASSERT_NE(texture->GetHandle(), nullptr);
    EXPECT_EQ(texture->GetHandle()->GetKind(), TextureHandle::kReducible);
    EXPECT_TRUE(texture->GetHandle()->HasDeviceTexture());
    EXPECT_EQ(texture->GetMemorySize(), 172032);
    EXPECT_EQ(ResourceManager::Instance().SumKeyNameCounter("Texture"), 172032);

    // Unloading lets go of the picture; the size stays as the last estimate.
    texture->Unload();
    EXPECT_FALSE(texture->IsLoaded());
    EXPECT_EQ(texture->GetHandle(), nullptr);
    EXPECT_TRUE(TextureManager::Instance().NameMap().empty());
    EXPECT_EQ(texture->GetMemorySize(), 172032);

    // Written back: the name as given; a set made afresh shows it too.
    texture->WriteVariables();
    EXPECT_EQ(texture->GetVariableSet()->Find("Texture")->ToString(), "Ember.dds");
    texture->FreeVariableSet();
    EXPECT_EQ(texture->GetVariableSet()->Find("Texture")->ToString(), "Ember.dds");
    delete texture;
}

TEST_F(ResourceTextureTest, TheSameTextLoadsNothingAnotherReplacesTheFile) {
    Start();
    Picture("Ember.dds", 16, 16, 1);
    Picture("Cinder.dds", 8, 8, 1);
    ResourceObjectTexture* texture = Texture("Tex_Ember", "Ember.dds");
    texture->AddRef();
    ASSERT_TRUE(texture->IsLoaded());
    const TextureHandle* handle = texture->GetHandle();
    const RenTextureResource* picture = handle->GetTexture();

    Name(*texture, "Ember.dds");
    EXPECT_EQ(texture->GetHandle(), handle);
    EXPECT_EQ(texture->GetHandle()->GetTexture(), picture);
    // The comparison is exact: another letter case is another text, and loads again.
    Name(*texture, "ember.dds");
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetFileName(), "ember.dds");

    Name(*texture, "Cinder.dds");
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetMemorySize(), 8 * 8 * 4);
    EXPECT_EQ(texture->GetHandle()->GetTexture()->GetImageInfo().width, 8u);
    EXPECT_EQ(TextureManager::Instance().NameMap().size(), 1u);  // the old picture went
    EXPECT_TRUE(s_Failures.empty());
    delete texture;
}

TEST_F(ResourceTextureTest, ANewNameWaitsForTheFirstReference) {
    Start();
    Picture("Cinder.dds", 8, 8, 1);
    ResourceObjectTexture* texture = Texture("Tex_Ember", "Missing.dds");
    Name(*texture, "Cinder.dds");
    EXPECT_FALSE(texture->IsLoaded());
    EXPECT_EQ(texture->GetHandle(), nullptr);
    EXPECT_TRUE(s_Failures.empty());
    delete texture;
}

TEST_F(ResourceTextureTest, AFailureIsReportedOnceAndTriedAgainOnlyWhenAsked) {
    Start();
    ResourceObjectTexture* texture = Texture("Tex_Ash", "Ash.dds");
    texture->AddRef();
    EXPECT_FALSE(texture->IsLoaded());
    EXPECT_TRUE(texture->HasLoadFailed());
    EXPECT_EQ(texture->GetMemorySize(), 0);
    const TextureHandle* handle = texture->GetHandle();
    ASSERT_NE(handle, nullptr);  // the handle stays, without a device texture
    EXPECT_FALSE(handle->HasDeviceTexture());

    // More references and the level-start preload try nothing and say nothing.
    texture->AddRef();
    ResourceManager::Instance().PreloadAll();
    EXPECT_EQ(texture->GetHandle(), handle);
    EXPECT_EQ(s_Failures, std::vector<std::string>{"Resource Tex_Ash failed to load"});

    // The file arrives; a reload of the package asks for it again.
    Picture("Ash.dds", 4, 4, 1);
    ResourceManager::Instance().ReloadPackage("embers");
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_FALSE(texture->HasLoadFailed());

    // A new name that cannot be loaded fails at once, reported once more; the next new name is
    // tried at once too, since a load is wanted.
    Name(*texture, "Soot.dds");
    EXPECT_FALSE(texture->IsLoaded());
    EXPECT_EQ(s_Failures.size(), 2u);
    texture->AddRef();
    EXPECT_EQ(s_Failures.size(), 2u);
    Name(*texture, "Ash.dds");
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetMemorySize(), 4 * 4 * 4);
    EXPECT_EQ(s_Failures.size(), 2u);
    delete texture;
}

// A level that gives a loaded texture another file while it is loaded: the new picture at once,
// the resource's own back when the level's overrider goes.
TEST_F(ResourceTextureTest, AnOverrideSwapsThePictureUntilItGoes) {
    Start();
    Picture("Ember.dds", 16, 16, 1);
    Picture("Cinder.dds", 8, 8, 1);
    ResourceObjectTexture* texture = Texture("Tex_Ember", "Ember.dds");
    texture->AddRef();
    ASSERT_TRUE(texture->IsLoaded());

    auto* overrider = new ResourceOverrider;
    PQVariableSet* set = overrider->GetVariableSet();
    set->FindAs<PQVariableAbstractRef>("Override Object")->FromString("Tex_Ember", false);
    auto* given = new PQVariableSet("UnnamedVariableSet");
    given->Add(new PQVariableString("Texture", "Cinder.dds"));
    set->FindAs<PQVariableSet>("Override Set")->Add(given);
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    overrider->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(texture->GetFileName(), "Cinder.dds");
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetMemorySize(), 8 * 8 * 4);

    delete overrider;
    EXPECT_EQ(texture->GetFileName(), "Ember.dds");
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetMemorySize(), 16 * 16 * 4);
    EXPECT_TRUE(s_Failures.empty());
    delete texture;
}

TEST_F(ResourceTextureTest, WithoutADeviceNothingLoads) {
    Picture("Ember.dds", 16, 16, 1);
    ResourceObjectTexture* texture = Texture("Tex_Ember", "Ember.dds");
    texture->AddRef();
    EXPECT_FALSE(texture->IsLoaded());
    EXPECT_EQ(s_Failures.size(), 1u);
    delete texture;
}

}  // namespace
