// Saving the current frame as a picture: a real DDS file of the asked size and format, drawn
// from the device's back buffer, and nothing written when it cannot be.
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/ByteOrder.h"
#include "render/post/DdsImage.h"
#include "render/post/PostProcessManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class PostProcessTest : public DeviceFixture {
protected:
    void TearDown() override {
        PostProcessManager::DestroyInstance();
        DeviceFixture::TearDown();
    }
    static std::vector<uint8_t> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
    }
    // The colour of a pixel of a 32-bit DDS file (blue, green, red, x in memory).
    static uint32_t Pixel(const std::vector<uint8_t>& file, uint32_t width, uint32_t x, uint32_t y) {
        return GetLE32(file.data() + ::dds::kHeaderSize + (size_t{y} * width + x) * 4) & 0xFFFFFF;
    }
    TempFolder m_Folder{"post"};
};

TEST_F(PostProcessTest, TheFrameIsSavedAsA512By256PictureWithoutAlpha) {
    Start();
    gfx::Device* device = RenderDevice::Instance().GetDevice();
    // The left half of the frame dark red, the right half pale blue.
    gfx::Viewport viewport;
    device->GetViewport(viewport);
    const gfx::Rect left{0, 0, int32_t(viewport.width / 2), int32_t(viewport.height)};
    const gfx::Rect right{int32_t(viewport.width / 2), 0, int32_t(viewport.width),
                          int32_t(viewport.height)};
    device->Clear(1, &left, gfx::kClearTarget, 0xFF800000u, 1.0f, 0);
    device->Clear(1, &right, gfx::kClearTarget, 0xFF80C0FFu, 1.0f, 0);

    const std::string path = m_Folder.Path() + "/_SAVTMP_.DDS";
    ASSERT_TRUE(PostProcessManager::Instance().SaveToFile(path, 512, 256, gfx::kFmtX8R8G8B8,
                                                          PostProcessManager::IMAGE_FILE_DDS));
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_EQ(file.size(), ::dds::kHeaderSize + 512u * 256u * 4u);
    struct Field {
        size_t offset;
        uint32_t value;
    };
    const Field fields[] = {
        {0, 0x20534444},        // "DDS "
        {4, 124},               // description size
        {8, 0x100F},            // caps, height, width, pitch, pixel format
        {12, 256},              // height
        {16, 512},              // width
        {20, 2048},             // pitch
        {28, 0},                // no mip levels
        {76, 32},               // pixel-format size
        {80, 0x40},             // RGB, no alpha
        {84, 0},                // no four-character code
        {88, 32},               // bits per pixel
        {92, 0x00FF0000},       // red mask
        {96, 0x0000FF00},       // green mask
        {100, 0x000000FF},      // blue mask
        {104, 0},               // no alpha mask
        {108, 0x1000},          // a texture
    };
    for (const Field& f : fields) EXPECT_EQ(GetLE32(file.data() + f.offset), f.value) << f.offset;
    EXPECT_EQ(Pixel(file, 512, 0, 0), 0x800000u);
    EXPECT_EQ(Pixel(file, 512, 255, 255), 0x800000u);
    EXPECT_EQ(Pixel(file, 512, 256, 0), 0x80C0FFu);
    EXPECT_EQ(Pixel(file, 512, 511, 255), 0x80C0FFu);
}

TEST_F(PostProcessTest, NothingIsWrittenWhenThePictureCannotBeMade) {
    const std::string path = m_Folder.Path() + "/picture.dds";
    PostProcessManager& post = PostProcessManager::Instance();
    // No device yet.
    EXPECT_FALSE(post.SaveToFile(path, 512, 256, gfx::kFmtX8R8G8B8, PostProcessManager::IMAGE_FILE_DDS));
    Start();
    EXPECT_FALSE(post.SaveToFile(path, 512, 256, gfx::kFmtX8R8G8B8, PostProcessManager::IMAGE_FILE_BMP));
    EXPECT_FALSE(post.SaveToFile(path, 512, 256, gfx::kFmtR5G6B5, PostProcessManager::IMAGE_FILE_DDS));
    EXPECT_FALSE(post.SaveToFile(path, 0, 256, gfx::kFmtX8R8G8B8, PostProcessManager::IMAGE_FILE_DDS));
    EXPECT_FALSE(post.SaveToFile(m_Folder.Path() + "/missing/picture.dds", 512, 256,
                                 gfx::kFmtX8R8G8B8, PostProcessManager::IMAGE_FILE_DDS));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(m_Folder.Path()));
}

}  // namespace
