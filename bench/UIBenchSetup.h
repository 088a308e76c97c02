// What the menus' benchmarks share: the recording device with its log off (as in a headless
// run), a folder of the interface's files (the two fonts, the atlas and the square pictures
// asked for) and the manager's resources, made once for the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/DirectoryNode.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/gfx/TextureFile.h"
#include "render/device/RenderDevice.h"
#include "render/screen/ScreenSprite.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/support/SolidTga.h"
#include "ui/UIManager.h"

namespace uibench {

// Pictures by name, each this many texels square.
using Pictures = std::vector<std::pair<std::string, uint32_t>>;

inline void WriteFile(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/UI/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline void WritePicture(const std::string& folder, const std::string& name, uint32_t size) {
    std::vector<uint32_t> texels(size_t{size} * size, 0xFFFFFFFFu);
    const auto file = gfx::dds::Write(gfx::kFmtA8R8G8B8, size, size, 1, 1, gfx::kRTypeTexture,
                                      reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
    WriteFile(folder, name, std::string(file.begin(), file.end()));
}

// The data root in the temporary folder `name`, its interface files, the device and the manager's
// resources, on a recording system of that configuration. Only the first call of a program does
// anything.
inline void PrepareInterface(const std::string& name, const Pictures& pictures,
                             gfx::RecordingConfig config = gfx::DefaultRecordingConfig()) {
    static bool made = false;
    if (made) return;
    made = true;
    static const std::string folder = std::filesystem::temp_directory_path().string() + "/" + name;
    std::filesystem::create_directories(folder + "/UI");
    static gfx::Ref<gfx::RecordingSystem> system(new gfx::RecordingSystem(std::move(config)));
    system->Log().SetOn(false);
    gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(system); });
    DataRootNode().SetName(folder);
    // Named as the game names its interface folder: below the data root, in its separators, so
    // that a texture's name is seen to start with the root and is not looked for twice.
    SetUserInterfaceFolderSource([] { return DataRootNode().GetFullPath() + "UI" + kPathSeparator; });
    for (const char* font : {"font01", "font02"}) {
        WritePicture(folder, std::string(font) + ".dds", 512);
        WriteFile(folder, std::string(font) + ".dat", std::string(256, '\x13'));
    }
    WriteFile(folder, "ui01.tga", SolidTga(1024, 512));
    for (const auto& [picture, size] : pictures) WritePicture(folder, picture, size);
    CreateFixedRenderObjects();
    RenderDevice& device = RenderDevice::Instance();
    device.CreateD3D();
    device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
    device.GetDevice()->BeginScene();
    UIManager::Instance().LoadResources();
}

}  // namespace uibench
