// Texture handles and the one cache of texture resources behind them, on the recording device
// with a small installation of pictures in a temporary data root.
#include <filesystem>
#include <fstream>

#include "core/DirectoryNode.h"
#include "packages/FileSystem.h"
#include "platform/gfx/TextureFile.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class TextureHandleTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        fs::create_directories(m_Root.Path() + "/Textures");
        fs::create_directories(m_Root.Path() + "/Models");
    }
    void TearDown() override {
        TextureManager::Instance().SetPurgeUnreferenced(true);
        TextureManager::Instance().PurgeUnused();
        EXPECT_TRUE(TextureManager::Instance().NameMap().empty()) << "a handle outlived its test";
        TextureManager::Instance().NameMap().clear();
        TextureManager::Instance().CountMap().clear();
        DeviceFixture::TearDown();
    }
    // A 32-bit DDS picture of one level under the data root.
    void Picture(const std::string& relative, uint32_t width, uint32_t height, uint32_t format = gfx::kFmtA8R8G8B8) {
        const std::vector<uint8_t> texels(static_cast<size_t>(gfx::RowPitch(format, width)) * gfx::RowCount(format, height), 0x5A);
        const auto file = gfx::dds::Write(format, width, height, 1, 1, gfx::kRTypeTexture, texels.data(), texels.size());
        std::ofstream(m_Root.Path() + "/" + relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // The key a name resolves to: the data root's full path and the rest, upper case.
    std::string Under(const std::string& rest) const { return DataRootNode().GetFullPath() + rest; }
    static int32_t Count(const std::string& path) {
        auto it = TextureManager::Instance().CountMap().find(path);
        return it == TextureManager::Instance().CountMap().end() ? -1 : it->second;
    }
    static gfx::SurfaceDesc TopLevel(const TextureHandle& handle) {
        gfx::SurfaceDesc desc;
        if (auto* texture = static_cast<gfx::Texture*>(handle.GetDeviceTexture())) texture->GetLevelDesc(0, desc);
        return desc;
    }

    TempFolder m_Root{"texroot"};
    DataRootGuard m_Guard{m_Root.Path()};
};

TEST_F(TextureHandleTest, NamesResolveByTheirShape) {
    Start();
    Picture("Textures/Rock.dds", 4, 4);
    Picture("Models/Hull.dds", 4, 4);
    struct Case {
        const char* name;
        std::string path;
        bool loaded;
    };
    const Case cases[] = {
        {"rock.dds", Under("Textures\\ROCK.DDS"), true},
        {"Models\\hull.dds", Under("MODELS\\HULL.DDS"), true},
        {"Models/hull.dds", Under("MODELS/HULL.DDS"), true},
        {"Models\\\\hull.dds", Under("MODELS\\HULL.DDS"), true},
        // A drive name stays as it is; nothing is found there, so the name as given is cached.
        {"C:\\Art\\Rock.dds", "C:\\ART\\ROCK.DDS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureHandle handle(c.name, TextureHandle::kFullSize);
        EXPECT_EQ(handle.GetPath(), c.path);
        EXPECT_EQ(handle.HasDeviceTexture(), c.loaded);
        EXPECT_EQ(Count(c.path), 1);
    }
}

TEST_F(TextureHandleTest, ATgaNameFindsTheCachedDdsOfItsBaseName) {
    Start();
    Picture("Textures/Crate.dds", 8, 8);
    TextureHandle dds("crate.dds", 1);
    TextureHandle tga("CRATE.tga", 1);
    EXPECT_EQ(tga.GetPath(), Under("Textures\\CRATE.DDS"));
    EXPECT_EQ(tga.GetTexture(), dds.GetTexture());
    EXPECT_EQ(Count(Under("Textures\\CRATE.DDS")), 2);
    EXPECT_EQ(TextureManager::Instance().NameMap().size(), 1u);
    // The same name again, in another case, changes no count.
    EXPECT_TRUE(tga.SetName("crate.TGA"));
    EXPECT_TRUE(dds.SetName("Crate.Dds"));
    EXPECT_EQ(Count(Under("Textures\\CRATE.DDS")), 2);
}

TEST_F(TextureHandleTest, AFolderHoldingADotIsCutThereForTheVariants) {
    Start();
    TextureHandle parent("C:\\Game.dds", 0);  // no such file: cached without a texture
    TextureHandle inside("C:\\Game.v2\\Wall.tga", 0);
    EXPECT_EQ(inside.GetPath(), "C:\\GAME.DDS");
    EXPECT_EQ(inside.GetTexture(), parent.GetTexture());
}

TEST_F(TextureHandleTest, AMissingDdsNameFallsBackToItsSibling) {
    Start();
    Picture("Textures/Grass.dds", 4, 4);
    // The file named does not exist; its ".DDS" sibling is loaded and the resource keeps its name.
    TextureHandle handle("grass.tga", 1);
    EXPECT_TRUE(handle.HasDeviceTexture());
    EXPECT_EQ(handle.GetPath(), Under("Textures\\GRASS.TGA"));
    EXPECT_EQ(handle.GetTexture()->GetName(), Under("Textures\\GRASS.DDS"));
}

TEST_F(TextureHandleTest, TextureQualityDividesReducibleTextures) {
    Picture("Textures/Sky.dds", 512, 256);
    struct Case {
        int32_t quality;
        uint8_t kind;
        uint32_t width, height;
    };
    const Case cases[] = {{2, 1, 256, 128}, {20, 1, 64, 32}, {-1, 1, 64, 32}, {0, 1, 512, 256},
                          {4, 1, 128, 64},  {3, 1, 170, 85}, {2, 0, 512, 256}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quality) + " kind " + std::to_string(c.kind));
        textureQuality = c.quality;
        TextureHandle handle("sky.dds", c.kind);
        EXPECT_EQ(TopLevel(handle).width, c.width);
        EXPECT_EQ(TopLevel(handle).height, c.height);
        const gfx::ImageInfo& info = handle.GetTexture()->GetImageInfo();
        EXPECT_EQ(info.width, 512u);
        EXPECT_EQ(info.height, 256u);
    }
}

TEST_F(TextureHandleTest, ReloadAllTakesTheNewQuality) {
    Picture("Textures/Sky.dds", 512, 256);
    Start();
    TextureHandle handle("sky.dds", 1);
    EXPECT_EQ(TopLevel(handle).width, 512u);
    textureQuality = 2;
    TextureManager::Instance().ReloadAll();
    EXPECT_EQ(TopLevel(handle).width, 256u);
}

TEST_F(TextureHandleTest, AnEmptyNameIsCachedWithoutATexture) {
    Start();
    TextureHandle handle(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(handle.SetName(""));
    // No texture is missing: the name is not looked for in the texture folder.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(handle.GetTexture(), nullptr);
    EXPECT_FALSE(handle.GetTexture()->HasTexture());
    EXPECT_EQ(handle.GetPath(), "");
    // A second handle of the empty name shares it and asks the file system nothing more.
    TextureHandle again("", 1);
    EXPECT_EQ(again.GetTexture(), handle.GetTexture());
    EXPECT_EQ(Count(""), 2);
}

TEST_F(TextureHandleTest, AnEmptyNameTakesNoPictureFromTheWorkingFolder) {
    Start();
    // A picture whose name is the empty name's ".DDS" sibling, where a bare name is looked for.
    Picture(".DDS", 4, 4);
    const fs::path before = fs::current_path();
    fs::current_path(m_Root.Path());
    TextureHandle handle("", 1);
    fs::current_path(before);
    ASSERT_NE(handle.GetTexture(), nullptr);
    EXPECT_FALSE(handle.GetTexture()->HasTexture());
    EXPECT_FALSE(handle.HasDeviceTexture());
}

TEST_F(TextureHandleTest, CopiesShareOneResourceDeletedOnceWithTheSwitchOn) {
    Picture("Textures/Bolt.dds", 4, 4);
    Start();
    const size_t registered = RenderDevice::Instance().GetResourceCount();
    {
        auto first = std::make_unique<TextureHandle>("bolt.dds", 1);
        {
            TextureHandle copy(*first);
            EXPECT_EQ(copy.GetTexture(), first->GetTexture());
            EXPECT_EQ(Count(first->GetPath()), 2);
        }
        EXPECT_EQ(Count(first->GetPath()), 1);
        EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), registered + 1);
        first.reset();
    }
    EXPECT_TRUE(TextureManager::Instance().NameMap().empty());
    EXPECT_TRUE(TextureManager::Instance().CountMap().empty());
    EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), registered);
}

TEST_F(TextureHandleTest, HandlesThatOutliveTheManagerStillDeleteTheirResourceOnce) {
    // Two resources showing one picture (a texture and a decal's look, say), their manager
    // destroyed first: the next manager takes over the counts, and the last handle deletes.
    Picture("Textures/Soot.dds", 4, 4);
    Start();
    const size_t registered = RenderDevice::Instance().GetResourceCount();
    auto first = std::make_unique<TextureHandle>("soot.dds", 1);
    auto second = std::make_unique<TextureHandle>(*first);
    const std::string path = first->GetPath();
    TextureManager::DestroyInstance();
    EXPECT_EQ(Count(path), 2);
    first.reset();
    EXPECT_EQ(Count(path), 1);
    EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), registered + 1);
    second.reset();
    EXPECT_TRUE(TextureManager::Instance().NameMap().empty());
    EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), registered);
}

TEST_F(TextureHandleTest, WithTheSwitchOffResourcesWaitForThePurge) {
    Picture("Textures/Bolt.dds", 4, 4);
    Start();
    TextureManager::Instance().SetPurgeUnreferenced(false);
    RenTextureResource* resource = nullptr;
    {
        TextureHandle first("bolt.dds", 1);
        TextureHandle copy;
        copy = first;
        resource = first.GetTexture();
    }
    ASSERT_EQ(TextureManager::Instance().NameMap().size(), 1u);
    EXPECT_EQ(Count(Under("Textures\\BOLT.DDS")), 0);
    // Named again meanwhile: the same resource, not loaded again.
    const size_t creates = system->Log().Only({"CreateTexture"}).size();
    {
        TextureHandle again("bolt.dds", 1);
        EXPECT_EQ(again.GetTexture(), resource);
    }
    EXPECT_EQ(system->Log().Only({"CreateTexture"}).size(), creates);
    TextureManager::Instance().PurgeUnused();
    EXPECT_TRUE(TextureManager::Instance().NameMap().empty());
    EXPECT_TRUE(TextureManager::Instance().CountMap().empty());
}

// A handle released by hand and then destroyed counts its resource down once, even when the
// resource was purged in between.
TEST_F(TextureHandleTest, ASecondReleaseCountsNothing) {
    Picture("Textures/Bolt.dds", 4, 4);
    Start();
    TextureHandle keeper("bolt.dds", 1);
    {
        TextureHandle other("bolt.dds", 1);
        other.Release();
        other.Release();
        EXPECT_EQ(Count(keeper.GetPath()), 1);
    }
    EXPECT_EQ(Count(keeper.GetPath()), 1);
    EXPECT_TRUE(keeper.HasDeviceTexture());
    TextureManager::Instance().SetPurgeUnreferenced(false);
    {
        TextureHandle last("rock.dds", 1);
        last.Release();
        TextureManager::Instance().PurgeUnused();
    }  // its destructor finds nothing left to release
    EXPECT_EQ(TextureManager::Instance().NameMap().size(), 1u);
}

TEST_F(TextureHandleTest, TexturesGoBeforeAResetAndComeBackAfterIt) {
    Picture("Textures/Bolt.dds", 4, 4);
    Start();
    TextureHandle handle("bolt.dds", 1);
    ASSERT_TRUE(handle.HasDeviceTexture());
    RenderDevice& device = RenderDevice::Instance();
    bool seenEmpty = false;
    onTick = [&] { seenEmpty = seenEmpty || !handle.HasDeviceTexture(); };
    ASSERT_TRUE(device.TryRecoverDevice());  // a full reset: refused while a default-pool texture lives
    EXPECT_TRUE(seenEmpty);
    EXPECT_TRUE(handle.HasDeviceTexture());
}

TEST_F(TextureHandleTest, ARefusedFileGivesNoTextureAndSaysWhich) {
    Start();
    std::ofstream(m_Root.Path() + "/Textures/Broken.dds", std::ios::binary) << "DDS not really a picture";
    testing::internal::CaptureStderr();
    TextureHandle handle("broken.dds", 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(handle.HasDeviceTexture());
    // The path as it is on disk, not as the handle keeps the name.
    EXPECT_NE(said.find("Texture " + m_Root.Path() + "/Textures/Broken.dds is refused: "), std::string::npos) << said;
    EXPECT_EQ(handle.GetTexture()->GetImageInfo(), gfx::ImageInfo{});
    // A missing file is said once, with the path it was looked for at, its name as it was given
    // (not in the letter case the handle keeps), and leaves no texture.
    testing::internal::CaptureStderr();
    TextureHandle missing("nothing_here.dds", 1);
    TextureHandle again("nothing_here.dds", 1);
    const std::string missingSaid = testing::internal::GetCapturedStderr();
    const std::string line =
        "Texture " + m_Root.Path() + "/Textures/nothing_here.dds is missing; what uses it is drawn without it\n";
    EXPECT_NE(missingSaid.find(line), std::string::npos) << missingSaid;
    EXPECT_EQ(missingSaid.find(line), missingSaid.rfind(line)) << missingSaid;
    EXPECT_FALSE(missing.HasDeviceTexture());
    // A name that is already a full path under the data root gets no second root before it.
    testing::internal::CaptureStderr();
    TextureHandle full(m_Root.Path() + "\\Textures\\Gone.dds", 1);
    const std::string fullSaid = testing::internal::GetCapturedStderr();
    EXPECT_NE(fullSaid.find("Texture " + m_Root.Path() + "/Textures/Gone.dds is missing"), std::string::npos)
        << "[" << fullSaid << "]";
}

TEST_F(TextureHandleTest, AMovieNameLoadsOnlyItsPicture) {
    Start();
    std::ofstream(m_Root.Path() + "/Textures/Intro.avi") << "RIFF....AVI ";
    testing::internal::CaptureStderr();
    TextureHandle movie("intro.avi", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(movie.HasDeviceTexture());
    Picture("Textures/Credits.dds", 4, 4);
    TextureHandle still("credits.mpg", 0);
    EXPECT_TRUE(still.HasDeviceTexture());
}

// ---- The texture report -------------------------------------------------------------------------

TEST_F(TextureHandleTest, TheReportCountsEachTextureAtFullSize) {
    Start();
    Picture("Textures/Small.dds", 4, 4, gfx::kFmtDxt1);   // one level: counted as 3, 8 bytes each
    Picture("Textures/Wide.dds", 1024, 512);                // 11 levels by the report's rule... see below
    Picture("Textures/Flat.dds", 8, 2, gfx::kFmtR5G6B5);   // halving stops when the height is 1
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0};
    tga.resize(tga.size() + 16, 9);
    std::ofstream(m_Root.Path() + "/Textures/Icon.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
    textureQuality = 2;  // the report counts the files' sizes, not the reduced ones
    TextureHandle small("small.dds", 1), wide("wide.dds", 1), flat("flat.dds", 1), icon("icon.tga", 1);
    TextureHandle missing("missing.dds", 1);  // no texture: not counted

    // Wide: 1024x512 counts while the height halves to 1: 1024x512 ... 2x1, ten levels.
    uint64_t wideBytes = 0;
    for (uint64_t w = 1024, h = 512; h >= 1 && w >= 1; w /= 2, h /= 2) wideBytes += w * h * 4;
    const uint64_t flatBytes = 8 * 2 * 2 + 4 * 1 * 2;
    const uint64_t iconBytes = 2 * 2 * 4 + 1 * 1 * 4;
    const uint64_t total = 24 + wideBytes + flatBytes + iconBytes;

    RenderDevice& device = RenderDevice::Instance();
    EXPECT_EQ(device.WriteTextureUsageReport(""), total);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Root.Path()), fs::directory_iterator()), 2);  // nothing new

    const std::string path = m_Root.Path() + "/report.txt";
    EXPECT_EQ(device.WriteTextureUsageReport(path), total);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto row = [](int index, const std::string& name, uint32_t w, uint32_t h, uint32_t mips, uint64_t bytes,
                  const std::string& full) {
        char line[512];
        std::snprintf(line, sizeof line, "%4d%35s%6u%6u%6u%6llu (%s)\n", index, name.c_str(), w, h, mips,
                      static_cast<unsigned long long>(bytes >> 10), full.c_str());
        return std::string(line);
    };
    char header[128];
    std::snprintf(header, sizeof header, "%4s%35s%6s%6s%6s%6s Fullpath\n\n", "#", "Filename", "XRes", "YRes", "Mips",
                  "KB's");
    auto summary = [](size_t count, uint64_t bytes) {
        return "\n[ Summary ]\n\nTexture count : " + std::to_string(count) +
               "\nMemory used   : " + std::to_string(bytes >> 20) + " MB\n\n";
    };
    const std::string expected =
        "[ Current Texture Usage ]\n\n(These values represent memory usage when Texture Divider = 1)\n\n\n" +
        std::string(header) + row(1, "ICON.TGA", 2, 2, 2, iconBytes, Under("Textures\\ICON.TGA")) +
        summary(1, iconBytes) + header + row(1, "WIDE.DDS", 1024, 512, 10, wideBytes, Under("Textures\\WIDE.DDS")) +
        row(2, "FLAT.DDS", 8, 2, 2, flatBytes, Under("Textures\\FLAT.DDS")) +
        row(3, "SMALL.DDS", 4, 4, 3, 24, Under("Textures\\SMALL.DDS")) + summary(3, wideBytes + flatBytes + 24) +
        "\n\n--------------------------------------------\n\n[ Totals Summary ]\n\nTexture count : 4\nMemory used   : " +
        std::to_string(total >> 20) + " MB\n";
    EXPECT_EQ(text, expected);
}

}  // namespace
