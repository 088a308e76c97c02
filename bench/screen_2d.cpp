// The 2-D layer on the GL backend (EGL, 1024 x 768): one frame of 2,000 sprites over 20 textures
// (kept in runs of one texture, as owners keep them) drawn through a ScreenQuadBatch, and 5,000
// glyphs in two bitmap fonts (2,500 each, in strings of 50) drawn in batches, against a minimal
// GL loop drawing the same 7,000 textured quads: one program, the vertices (computed once,
// outside the timing) streamed into one buffer per frame, one draw per texture run.
//
// Ratios shown: BM_Screen2DFrame gives "draw_calls" per frame (goal: one per texture run of the
// sprites, within the batch's capacity, and one per 512 glyphs of a font: 20 + 10) and its frame
// time; BM_MinimalGlQuads, run after it in the same program, gives "screen_over_floor", the 2-D
// frame's time over the minimal loop's (what building the vertices, the device's state and the
// batching add; goal: at most 2).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlObjects.h"
#include "platform/gfx/GlGfx.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/gfx/TextureFile.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "bench/ScreenBenchDevice.h"
#include "render/states/FixedRenderObjects.h"

namespace {

using namespace gfx;

constexpr int kSprites = 2000;
constexpr int kTextures = 20;
constexpr int kGlyphs = 5000;
constexpr int kStringLength = 50;
constexpr uint32_t kBatchCapacity = 256;  // up to 127 quads a draw

double g_ScreenFrameSeconds = 0.0;

std::string Folder() {
    static const std::string folder = [] {
        const std::string path = std::filesystem::temp_directory_path().string() + "/tolvenar_screen_2d_bench";
        std::filesystem::create_directories(path + "/UI");
        return path;
    }();
    return folder;
}

void WritePicture(const std::string& name, uint32_t size, uint32_t colour) {
    std::vector<uint32_t> texels(size_t{size} * size, colour);
    const auto file = dds::Write(kFmtA8R8G8B8, size, size, 1, 1, kRTypeTexture,
                                 reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
    std::ofstream(Folder() + "/UI/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// Where quad i of n sits in the virtual screen (32 x 24 units each, wrapping).
void Place(int i, float& x, float& y) {
    x = static_cast<float>((i * 37) % 992) + 16.0f;
    y = static_cast<float>((i * 53) % 744) + 12.0f;
}

std::wstring Line(int i) {
    std::wstring text;
    for (int k = 0; k < kStringLength; ++k) text.push_back(static_cast<wchar_t>(L'A' + (i + k) % 58));
    return text;
}

// Makes the device on the backend, the sprites and the fonts, and runs `frames` frames; the
// seconds of the timed ones (all but the first) and, on the recording backend, the draw calls of
// one frame.
struct ScreenRun {
    bool made = false;
    double seconds = 0.0;
    uint64_t drawCalls = 0;
};

ScreenRun RunScreen(plat::GfxBackend backend, benchmark::State* state) {
    ScreenRun run;
    const ScreenBenchDevice bench(backend, Folder());
    if (Device* devicePointer = bench.Get()) {
        Device& device = *devicePointer;
        GlDeviceControl* control = GlControlOf(&device);
        for (int t = 0; t < kTextures; ++t) WritePicture("sprite" + std::to_string(t) + ".dds", 64, 0xFF406080u + t);
        std::vector<std::unique_ptr<ScreenSprite>> sprites;
        std::list<ScreenSprite*> list;
        for (int i = 0; i < kSprites; ++i) {
            float x, y;
            Place(i, x, y);
            const int texture = i / (kSprites / kTextures);
            sprites.push_back(std::make_unique<ScreenSprite>(
                UserInterfaceFolderPath() + "sprite" + std::to_string(texture) + ".dds", x, y, 0.0f, 32.0f, 24.0f,
                0, 0, 64, 64));
            sprites.back()->SetColour(1.0f, 1.0f, 1.0f, 0.75f);
            list.push_back(sprites.back().get());
        }
        ScreenQuadBatch batch(kBatchCapacity);
        std::ofstream(Folder() + "/UI/bench_font.dat", std::ios::binary) << std::string(256, '\x09');
        WritePicture("bench_font1.dds", 256, 0xFFFFFFFFu);
        WritePicture("bench_font2.dds", 256, 0xFFC0C0C0u);
        std::unique_ptr<RenFont> fonts[2] = {std::make_unique<RenFont>("bench_font1.dds", "bench_font.dat"),
                                             std::make_unique<RenFont>("bench_font2.dds", "bench_font.dat")};
        std::vector<std::wstring> lines;
        for (int i = 0; i < kGlyphs / 2 / kStringLength; ++i) lines.push_back(Line(i));

        const auto frame = [&] {
            device.BeginScene();
            device.Clear(0, nullptr, kClearTarget, 0xFF000000u, 1.0f, 0);
            ScreenQuadBatch::UpdateSprites(list, 0.016f);
            batch.DrawSprites(list);
            Set2DRenderState();
            for (auto& font : fonts) {
                font->BeginBatch();
                for (size_t i = 0; i < lines.size(); ++i) {
                    float x, y;
                    Place(static_cast<int>(i), x, y);
                    font->DrawString(lines[i], x * 0.5f, y, 0xFFFFFFFFu, 0xFF808080u, 1.0f, 0);
                }
                font->EndBatch();
            }
            Reset2DRenderState();
            device.EndScene();
            if (control) control->Finish();
        };
        const uint64_t before = bench.DrawCount();
        frame();
        run.drawCalls = bench.DrawCount() - before;
        if (state)
            for (auto _ : *state) {
                const auto start = std::chrono::steady_clock::now();
                frame();
                run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        run.made = true;
    }
    return run;
}

void Screen2DFrame(benchmark::State& state) {
    const ScreenRun counted = RunScreen(plat::GfxBackend::Recording, nullptr);
    const ScreenRun timed = RunScreen(plat::GfxBackend::Egl, &state);
    if (!timed.made) {
        state.SkipWithError("no OpenGL on EGL here");
        return;
    }
    state.counters["draw_calls"] = static_cast<double>(counted.drawCalls);
    g_ScreenFrameSeconds = timed.seconds / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = g_ScreenFrameSeconds * 1e3;
}

struct QuadVertex {
    float x, y, u, v;
    uint32_t colour;
};

void MinimalGlQuads(benchmark::State& state) {
    std::string error;
    std::unique_ptr<gl::Context> context = gl::MakeSurfacelessContext(error);
    if (!context) {
        state.SkipWithError(("no GL context on EGL: " + error).c_str());
        return;
    }
    context->MakeCurrent();
    const char* vs = "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                     "layout(location=2) in vec4 c; out vec2 vt; out vec4 vc;\n"
                     "void main() { gl_Position = vec4(p.x / 512.0 - 1.0, 1.0 - p.y / 384.0, 0.5, 1.0); vt = t; vc = c; }\n";
    const char* fs = "#version 330 core\nin vec2 vt; in vec4 vc; out vec4 o; uniform sampler2D s;\n"
                     "void main() { o = texture(s, vt) * vc; }\n";
    std::string log;
    const GLuint v = gl::CompileShader(GL_VERTEX_SHADER, vs, log), f = gl::CompileShader(GL_FRAGMENT_SHADER, fs, log);
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glUseProgram(program);
    GLuint fbo = 0, colour = 0, vao = 0, vbo = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glViewport(0, 0, 1024, 768);
    // The textures: 20 for the sprites, two for the fonts.
    std::vector<GLuint> textures(kTextures + 2);
    glGenTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (size_t t = 0; t < textures.size(); ++t) {
        const uint32_t size = t < kTextures ? 64 : 256;
        std::vector<uint32_t> texels(size_t{size} * size, 0xFF406080u + static_cast<uint32_t>(t));
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(size), static_cast<GLsizei>(size), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, texels.data());
    }
    // The same quads, as two triangles each: the sprites, then the glyphs.
    std::vector<QuadVertex> vertices;
    std::vector<std::pair<GLuint, GLsizei>> runs;  // texture, quads
    const auto quad = [&](float x, float y, float w, float h, uint32_t c) {
        const QuadVertex q[6] = {{x, y + h, 0, 1, c}, {x, y, 0, 0, c},         {x + w, y, 1, 0, c},
                                 {x + w, y, 1, 0, c}, {x + w, y + h, 1, 1, c}, {x, y + h, 0, 1, c}};
        vertices.insert(vertices.end(), q, q + 6);
    };
    for (int t = 0; t < kTextures; ++t) {
        for (int i = 0; i < kSprites / kTextures; ++i) {
            float x, y;
            Place(t * (kSprites / kTextures) + i, x, y);
            quad(x - 16, y - 12, 32, 24, 0xBFFFFFFFu);
        }
        runs.emplace_back(textures[static_cast<size_t>(t)], kSprites / kTextures);
    }
    for (int font = 0; font < 2; ++font) {
        for (int i = 0; i < kGlyphs / 2; ++i) {
            float x, y;
            Place(i / kStringLength, x, y);
            quad(x * 0.5f + static_cast<float>(i % kStringLength) * 10, y, 10, 16, 0xFFFFFFFFu);
        }
        runs.emplace_back(textures[kTextures + static_cast<size_t>(font)], kGlyphs / 2);
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), reinterpret_cast<void*>(16));
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto frame = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Streamed every frame, as dynamic vertices are.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        GLint first = 0;
        for (const auto& [texture, quads] : runs) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glDrawArrays(GL_TRIANGLES, first, 6 * quads);
            first += 6 * quads;
        }
        glFinish();
    };
    frame();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double floor = seconds / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = static_cast<double>(runs.size());
    state.counters["frame_ms"] = floor * 1e3;
    state.counters["screen_over_floor"] = floor > 0 && g_ScreenFrameSeconds > 0 ? g_ScreenFrameSeconds / floor : 0.0;
}

}  // namespace

BENCHMARK(Screen2DFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalGlQuads)->Unit(benchmark::kMillisecond);
