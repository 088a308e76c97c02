// The HUD's pass on the GL backend (EGL, 1024 x 768): 60, 600 and 6,000 sprites over one to four
// textures and two blend pairs, kept in runs of one texture and blend as the HUD's owners keep
// them, with 500 shown texts; against the landed ScreenQuadBatch drawing the same sprites (with
// their animations advanced the same way) in the same program.
//
// Ratios shown: BM_HUDPass gives "draws" (the sprites' indexed draws of one pass, counted on the
// recording device) beside "predicted" (one per run of a texture and a blend pair, and one more
// for every further 63 quads of a run: the run rule) and "ns_per_sprite"; BM_HUDSprites and
// BM_QuadBatch time the sprites alone, and BM_Ratios, run last, gives "flat" (the HUD's cost per
// sprite at 6,000 over its cost at 60, sprites alone; goal: at most 1.3) and "hud_over_batch" at 6,000 (goal: at
// most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "platform/gfx/GlGfx.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/gfx/TextureFile.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "render/states/FixedRenderObjects.h"
#include "bench/ScreenBenchDevice.h"
#include "ui/hud/HUDDrawState.h"
#include "ui/hud/HUDManager.h"

namespace {

using namespace gfx;

constexpr int kTexts = 500;
constexpr uint32_t kBlendOne = 2, kBlendInverseSourceAlpha = 6;

std::string Folder() {
    static const std::string folder = [] {
        const std::string path = std::filesystem::temp_directory_path().string() + "/tolvenar_hud_pass_bench";
        std::filesystem::create_directories(path + "/UI/hud");
        return path;
    }();
    return folder;
}

void WritePicture(const std::string& name, uint32_t width, uint32_t height, uint32_t colour) {
    std::vector<uint32_t> texels(size_t{width} * height, colour);
    const auto file = dds::Write(kFmtA8R8G8B8, width, height, 1, 1, kRTypeTexture,
                                 reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
    std::ofstream(Folder() + "/UI/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// The run rule: a new draw at every change of texture or blend pair, and after 63 quads.
int Predicted(int sprites, int textures) {
    const int runs = 2 * textures;
    int draws = 0;
    for (int r = 0; r < runs; ++r) {
        const int length = sprites * (r + 1) / runs - sprites * r / runs;
        draws += (length + 62) / 63;
    }
    return draws;
}

struct PassRun {
    bool made = false;
    double seconds = 0.0;  // of the timed passes, all but the first
    uint64_t draws = 0;    // the indexed draws of one pass
};

enum class Drawer { HUD, HUDSpritesOnly, Batch };

// Makes the device on the backend, a HUD with the sprites and texts, and runs the drawer once
// untimed, then once per iteration of the state.
PassRun Run(plat::GfxBackend backend, Drawer drawer, int sprites, int textures, benchmark::State* state) {
    PassRun run;
    const ScreenBenchDevice bench(backend, Folder());
    CreateHUDDrawState();
    if (Device* devicePointer = bench.Get()) {
        Device& device = *devicePointer;
        GlDeviceControl* control = GlControlOf(&device);
        WritePicture("hud/hud.tga", 1024, 512, 0xFFFFFFFFu);
        for (int t = 1; t < 4; ++t) WritePicture("atlas" + std::to_string(t) + ".dds", 256, 256, 0xFF806040u + t);
        std::ofstream(Folder() + "/UI/font02.dat", std::ios::binary) << std::string(256, '\x09');
        WritePicture("font02.dds", 256, 256, 0xFFFFFFFFu);

        HUDManager& hud = HUDManager::Instance();
        hud.LoadFont();
        hud.SetEnabled(true, false, 1.0f);
        const int runs = 2 * textures;
        for (int i = 0; i < sprites; ++i) {
            ScreenSprite* sprite = hud.CreateSprite(false);
            const int r = i * runs / sprites;
            if (r / 2 > 0) sprite->SetTexture(UserInterfaceFolderPath() + "atlas" + std::to_string(r / 2) + ".dds");
            sprite->SetFrame(0, 0, 0, 32, 32);
            sprite->width = 24.0f;
            sprite->height = 24.0f;
            sprite->SetPosition(static_cast<float>((i * 37) % 992) + 16.0f, static_cast<float>((i * 53) % 744) + 12.0f,
                                0.0f);
            sprite->destBlend = r % 2 ? kBlendInverseSourceAlpha : kBlendOne;
        }
        for (int i = 0; i < kTexts; ++i) {
            HudTextElement* text = hud.CreateTextElement(false);
            text->Init(L"R" + std::to_wstring(i), static_cast<float>((i * 71) % 960) + 10.0f,
                       static_cast<float>((i * 29) % 740) + 10.0f, 0.0f, 1, 1, 1, 1, 0.5f, 0x40);
            text->SetShown(drawer == Drawer::HUD);
        }
        ScreenQuadBatch batch(HUDManager::kQuadCapacity);

        const auto pass = [&] {
            device.BeginScene();
            device.Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
            if (drawer == Drawer::Batch) {
                ScreenQuadBatch::UpdateSprites(hud.GetSprites(), 0.016f);
                batch.DrawSprites(hud.GetSprites());
            } else {
                hud.Update(nullptr, 0.016f);
            }
            device.EndScene();
            if (control) control->Finish();
        };
        pass();
        run.draws = hud.GetLastSpriteDraws();
        if (state)
            for (auto _ : *state) {
                const auto start = std::chrono::steady_clock::now();
                pass();
                run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        run.made = true;
        HUDManager::DestroyInstance();
    }
    DestroyHUDDrawState();
    return run;
}

// Seconds per sprite of each drawer and sprite count, for the ratios.
std::map<std::pair<int, int>, double> g_PerSprite;

void Timed(benchmark::State& state, Drawer drawer) {
    const int sprites = static_cast<int>(state.range(0));
    const int textures = static_cast<int>(state.range(1));
    const PassRun counted = Run(plat::GfxBackend::Recording, drawer, sprites, textures, nullptr);
    const PassRun timed = Run(plat::GfxBackend::Egl, drawer, sprites, textures, &state);
    if (!timed.made) {
        state.SkipWithError("no OpenGL on EGL here");
        return;
    }
    const double perPass = timed.seconds / static_cast<double>(state.iterations());
    if (drawer != Drawer::Batch) {
        state.counters["draws"] = static_cast<double>(counted.draws);
        state.counters["predicted"] = Predicted(sprites, textures);
    }
    state.counters["ns_per_sprite"] = perPass * 1e9 / sprites;
    if (textures == 4) g_PerSprite[{static_cast<int>(drawer), sprites}] = perPass / sprites;
}

void BM_HUDPass(benchmark::State& state) { Timed(state, Drawer::HUD); }
void BM_HUDSprites(benchmark::State& state) { Timed(state, Drawer::HUDSpritesOnly); }
void BM_QuadBatch(benchmark::State& state) { Timed(state, Drawer::Batch); }

void BM_Ratios(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_PerSprite.size());
    const auto at = [](Drawer d, int n) {
        const auto found = g_PerSprite.find({static_cast<int>(d), n});
        return found == g_PerSprite.end() ? 0.0 : found->second;
    };
    const double small = at(Drawer::HUDSpritesOnly, 60), large = at(Drawer::HUDSpritesOnly, 6000);
    const double sprites = at(Drawer::HUDSpritesOnly, 6000), batch = at(Drawer::Batch, 6000);
    if (small > 0.0) state.counters["flat"] = large / small;
    if (batch > 0.0) state.counters["hud_over_batch"] = sprites / batch;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int sprites : {60, 600, 6000})
        for (int textures : {1, 4}) b->Args({sprites, textures});
}

BENCHMARK(BM_HUDPass)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HUDSprites)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadBatch)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace
