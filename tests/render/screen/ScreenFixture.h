// The recording device with a small user-interface folder in a temporary data root: pictures
// written as 32-bit DDS files, widths files as raw bytes, and the draws of the log.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "platform/gfx/TextureFile.h"
#include "render/screen/ScreenSprite.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/TextureManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

class ScreenFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        std::filesystem::create_directories(m_Root.Path() + "/UI");
        SetUserInterfaceFolderSource([] { return DataRootNode().GetFullPath() + "UI\\"; });
        CreateFixedRenderObjects();
        Start();
        // Draws count only inside a scene.
        Rec().BeginScene();
    }
    void TearDown() override {
        SetUserInterfaceFolderSource(nullptr);
        TextureManager::Instance().SetPurgeUnreferenced(true);
        TextureManager::Instance().PurgeUnused();
        TextureManager::Instance().NameMap().clear();
        TextureManager::Instance().CountMap().clear();
        // The fixed objects registered with this device; the next test's device makes its own.
        DestroyFixedRenderObjects();
        DeviceFixture::TearDown();
    }

    // A 32-bit picture in the user-interface folder; texel (x, y) from `texel`, else opaque
    // white.
    template <class Texel = uint32_t (*)(uint32_t, uint32_t)>
    void Picture(const std::string& name, uint32_t width, uint32_t height, Texel texel = nullptr) {
        std::vector<uint32_t> texels(size_t{width} * height, 0xFFFFFFFFu);
        if (texel)
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) texels[size_t{y} * width + x] = texel(x, y);
        const auto file = gfx::dds::Write(gfx::kFmtA8R8G8B8, width, height, 1, 1, gfx::kRTypeTexture,
                                          reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
        Write(name, std::string(file.begin(), file.end()));
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_Root.Path() + "/UI/" + name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string Path(const std::string& name) { return UserInterfaceFolderPath() + name; }

    // The draw calls of the log so far, then forgets the log.
    std::vector<std::string> TakeDraws() {
        std::vector<std::string> draws;
        for (const std::string& e : Entries())
            if (e.rfind("Draw", 0) == 0) draws.push_back(e);
        system->Log().Clear();
        return draws;
    }

    TempFolder m_Root{"screenroot"};
    DataRootGuard m_Guard{m_Root.Path()};
};
