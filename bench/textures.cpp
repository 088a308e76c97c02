// Textures loaded through handles against their floor, in one run:
//   - 200 DDS files (100 DXT5 1024 x 1024 with their mip chains, 100 A8R8G8B8 512 x 512 of one
//     level), each named by a handle, loaded and let go, against reading the same bytes and
//     uploading the same levels straight into a texture of the device;
//   - SetName over a warm cache of 10,000 names against a plain std::map lookup of the same keys.
// Each load runs on the recording backend (argument 0) and on OpenGL through EGL without a
// display (argument 1), the render device made on that backend.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "packages/FileSystem.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlGfx.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureLoader.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFilesPerKind = 100;
constexpr int kWarmNames = 10000;

struct Picture {
    std::string name;  // as a handle names it
    std::string path;  // on disk
    uint32_t format, width, height;
    uint32_t fileLevels;  // the levels the file holds, after its 128-byte header
    // The levels the loader makes beyond the file's (the same for every picture of a kind).
    std::shared_ptr<std::vector<std::vector<uint8_t>>> made;
};

// The installation: a temporary data root with the pictures, and the render device on it.
class Installation {
public:
    Installation() {
        m_Root = fs::temp_directory_path() / ("tolvenar_bench_textures_" + std::to_string(::getpid()));
        fs::create_directories(m_Root / "Textures" / "Warm");
        DataRootNode().SetName(m_Root.string());
        std::mt19937 rng(5);
        for (int i = 0; i < kFilesPerKind; ++i) {
            m_Dxt.push_back(Write("dxt_" + std::to_string(i) + ".dds", gfx::kFmtDxt5, 1024, 1024, true, rng));
            m_Argb.push_back(Write("argb_" + std::to_string(i) + ".dds", gfx::kFmtA8R8G8B8, 512, 512, false, rng));
        }
        // The warm names: tiny pictures of their own.
        const std::vector<uint8_t> tiny(4 * 4 * 4, 0x33);
        const auto tinyFile = gfx::dds::Write(gfx::kFmtA8R8G8B8, 4, 4, 1, 1, gfx::kRTypeTexture, tiny.data(), tiny.size());
        for (int i = 0; i < kWarmNames; ++i) {
            const std::string name = "Warm\\w" + std::to_string(i) + ".dds";
            std::ofstream((m_Root / "Textures" / "Warm" / ("w" + std::to_string(i) + ".dds")).string(), std::ios::binary)
                .write(reinterpret_cast<const char*>(tinyFile.data()), std::streamsize(tinyFile.size()));
            m_WarmNames.push_back("textures\\" + name);
        }
    }
    ~Installation() {
        TextureManager::Instance().PurgeUnused();
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }

    // The render device on the backend: 0 recording, 1 OpenGL on EGL. False when it cannot be made.
    bool Use(int backend) {
        if (backend == m_Backend) return RenderDevice::Instance().GetDevice() != nullptr;
        TextureManager::Instance().PurgeUnused();
        RenderDevice::DestroyInstance();
        m_Backend = backend;
        gfx::Ref<gfx::System> system;
        if (backend == 0) {
            auto* recording = new gfx::RecordingSystem();
            recording->Log().SetOn(false);
            system = gfx::Ref<gfx::System>(recording);
        } else {
            std::string error;
            system = gfx::CreateGlSystem(gfx::GlSurfaceKind::Surfaceless, error);
        }
        if (!system) return false;
        gfx::SetSystemFactory([system] { return system; });
        RenderDevice& device = RenderDevice::Instance();
        device.CreateD3D();
        device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        return device.GetDevice() != nullptr;
    }

    gfx::Device* Device() const { return RenderDevice::Instance().GetDevice(); }
    const std::vector<Picture>& Dxt() const { return m_Dxt; }
    const std::vector<Picture>& Argb() const { return m_Argb; }
    const std::vector<std::string>& WarmNames() const { return m_WarmNames; }

private:
    Picture Write(const std::string& name, uint32_t format, uint32_t w, uint32_t h, bool mips, std::mt19937& rng) {
        const uint32_t levels = mips ? gfx::FullMipChain(w, h) : 1;
        Picture p{name, (m_Root / "Textures" / name).string(), format, w, h, levels, nullptr};
        // Colours that vary smoothly with a little noise, as painted pictures do.
        std::uniform_int_distribution<int> noise(-8, 8);
        std::vector<gfx::Colour4> colours(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                colours[size_t(y) * w + x] = {(x % 256) / 255.0f, (y % 256) / 255.0f, ((x + y) % 256 + noise(rng)) / 255.0f,
                                              ((x * y) % 256) / 255.0f};
        std::vector<uint8_t> data;
        for (uint32_t l = 0; l < levels; ++l) {
            const uint32_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l);
            const auto level = l == 0 ? colours : gfx::BoxResample(colours.data(), w, h, 1, lw, lh, 1);
            std::vector<uint8_t> bytes(gfx::LevelSize(format, lw, lh));
            gfx::EncodeLevel(format, level.data(), lw, lh, bytes.data(), gfx::RowPitch(format, lw));
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        const auto file = gfx::dds::Write(format, w, h, 1, levels, gfx::kRTypeTexture, data.data(), data.size());
        std::ofstream(p.path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // The levels the loader makes for a one-level picture, once per kind.
        auto& made = m_Made[format];
        if (!made) {
            gfx::ImageFile image;
            std::string error;
            gfx::ReadImageFile(file.data(), file.size(), image, error);
            made = std::make_shared<std::vector<std::vector<uint8_t>>>(
                gfx::MakeLevels(image, 0, format, w, h, 1, gfx::FullMipChain(w, h)));
        }
        p.made = made;
        return p;
    }

    fs::path m_Root;
    std::vector<Picture> m_Dxt, m_Argb;
    std::vector<std::string> m_WarmNames;
    std::map<uint32_t, std::shared_ptr<std::vector<std::vector<uint8_t>>>> m_Made;
    int m_Backend = -1;
};

Installation& Setup() {
    static Installation installation;
    return installation;
}

// ---- Loading ----------------------------------------------------------------------------------

void LoadThroughHandles(benchmark::State& state, const std::vector<Picture>& pictures, int32_t quality) {
    if (!Setup().Use(int(state.range(0)))) {
        state.SkipWithError("no device on this backend");
        return;
    }
    RenderSettingsHooks settings;
    settings.textureQuality = [quality] { return quality; };
    SetRenderSettingsHooks(settings);
    for (auto _ : state)
        for (const Picture& p : pictures) {
            TextureHandle handle(p.name, TextureHandle::kReducible);
            if (!handle.HasDeviceTexture()) state.SkipWithError("a picture did not load");
        }
    state.SetItemsProcessed(state.iterations() * int64_t(pictures.size()));
    SetRenderSettingsHooks({});
}

// The floor: the file's bytes read, and the same levels written into a new texture.
void UploadDirectly(benchmark::State& state, const std::vector<Picture>& pictures) {
    if (!Setup().Use(int(state.range(0)))) {
        state.SkipWithError("no device on this backend");
        return;
    }
    gfx::Device& device = *Setup().Device();
    for (auto _ : state)
        for (const Picture& p : pictures) {
            std::ifstream in(p.path, std::ios::binary | std::ios::ate);
            std::vector<char> bytes(static_cast<size_t>(in.tellg()));
            in.seekg(0);
            in.read(bytes.data(), std::streamsize(bytes.size()));
            const uint32_t levels = gfx::FullMipChain(p.width, p.height);
            gfx::Ref<gfx::Texture> texture;
            device.CreateTexture(p.width, p.height, levels, 0, p.format, gfx::kPoolDefault, texture);
            size_t offset = gfx::dds::kHeaderSize;
            for (uint32_t l = 0; l < levels; ++l) {
                const uint32_t lw = std::max(1u, p.width >> l), lh = std::max(1u, p.height >> l);
                const auto* source = l < p.fileLevels ? reinterpret_cast<const uint8_t*>(bytes.data()) + offset
                                                      : (*p.made)[l].data();
                offset += gfx::LevelSize(p.format, lw, lh);
                gfx::LockedRect locked;
                texture->LockRect(l, locked, nullptr, 0);
                const size_t row = gfx::RowPitch(p.format, lw);
                for (uint32_t y = 0; y < gfx::RowCount(p.format, lh); ++y)
                    std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, source + y * row, row);
                texture->UnlockRect(l);
            }
        }
    state.SetItemsProcessed(state.iterations() * int64_t(pictures.size()));
}

void BM_Dxt5WithMips_Handles(benchmark::State& state) { LoadThroughHandles(state, Setup().Dxt(), 0); }
void BM_Dxt5WithMips_Floor(benchmark::State& state) { UploadDirectly(state, Setup().Dxt()); }
void BM_Dxt5WithMips_HandlesQuality2(benchmark::State& state) { LoadThroughHandles(state, Setup().Dxt(), 2); }
void BM_Argb512_Handles(benchmark::State& state) { LoadThroughHandles(state, Setup().Argb(), 0); }
void BM_Argb512_Floor(benchmark::State& state) { UploadDirectly(state, Setup().Argb()); }

// Argument: the backend, 0 recording, 1 OpenGL on EGL. Each load beside its floor, backend by backend.
BENCHMARK(BM_Dxt5WithMips_Handles)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5WithMips_Floor)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5WithMips_HandlesQuality2)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Argb512_Handles)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Argb512_Floor)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5WithMips_Handles)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5WithMips_Floor)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5WithMips_HandlesQuality2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Argb512_Handles)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Argb512_Floor)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Naming on a warm cache ----------------------------------------------------------------------

// 10,000 handles hold their textures; one more handle walks over their names.
void BM_SetNameWarm(benchmark::State& state) {
    if (!Setup().Use(0)) {
        state.SkipWithError("no device");
        return;
    }
    const auto& names = Setup().WarmNames();
    std::vector<std::unique_ptr<TextureHandle>> holders;
    for (const std::string& name : names) holders.push_back(std::make_unique<TextureHandle>(name, 0));
    TextureHandle walker(0);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(walker.SetName(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor: the same keys looked up in a std::map of 10,000 paths.
void BM_SetNameWarm_MapFloor(benchmark::State& state) {
    const auto& names = Setup().WarmNames();
    std::map<std::string, int> map;
    std::vector<std::string> keys;
    for (size_t n = 0; n < names.size(); ++n) {
        std::string upper = names[n];
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        const std::string key = DataRootNode().GetFullPath() + upper;
        map[key] = int(n);
        keys.push_back(key);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[i]));
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SetNameWarm);
BENCHMARK(BM_SetNameWarm_MapFloor);

}  // namespace
