// The GL backend on EGL: a frame of 1,000 and 10,000 objects, each with its own state block,
// texture, constants and indexed draw, against a minimal GL loop that draws the same triangles
// with one program in the same run (the floor of the draws alone), and against a bare GL loop
// that makes the same changes per object itself (texture, blending, depth, sampler, uniforms):
// the peer that does the device's work, whose difference is the device's own cost (goal: at most
// 1.5 times the peer at 10,000). The floor without texture and state changes is no goal: on the
// software rasteriser a texture bound per draw costs several times the draw itself, so the
// device, which the game asks for a texture per draw, cannot come near it. `DeviceOverPeers`
// times the three frames in turn in each iteration and prints the two ratios as counters
// ("x_peer", the goal, and "x_floor"). And a 1024 x 768 read-back through the device against a
// bare glReadPixels.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/GlBenchTarget.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlObjects.h"
#include "platform/gfx/GlGfx.h"

namespace {

using namespace gfx;

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int kObjectSide = 4;  // each object is a 4 x 4 pixel quad

struct Vertex {
    float x, y, z;
    float u, v;
};

const Vertex kQuad[4] = {{0, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 1, 0}, {0, 1, 0.5f, 0, 1}, {1, 1, 0.5f, 1, 1}};
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

// Where object i sits, as an offset in the old clip space, and its size there.
void Placement(int i, float out[4]) {
    const int columns = kWidth / kObjectSide, rows = kHeight / kObjectSide;
    const int cell = i % (columns * rows);
    out[0] = -1.0f + 2.0f * static_cast<float>((cell % columns) * kObjectSide) / kWidth;
    out[1] = 1.0f - 2.0f * static_cast<float>((cell / columns + 1) * kObjectSide) / kHeight;
    out[2] = 2.0f * kObjectSide / kWidth;
    out[3] = 2.0f * kObjectSide / kHeight;
}

constexpr const char* kVertexBody =
    "void main() { oPos = vec4(vc[0].xy + aPosition0.xy * vc[0].zw, 0.5, 1.0); vT0 = aTexCoord0; vD0 = vc[1]; }";
constexpr const char* kPixelBody = "void main() { oC0 = texture(s0, vT0.xy) * vD0; }";

// A device on EGL with the objects of one frame.
struct DeviceScene {
    Ref<System> system;
    Ref<Device> device;
    GlDeviceControl* control = nullptr;
    Ref<VertexBuffer> vertices;
    Ref<IndexBuffer> indices;
    Ref<VertexDeclaration> declaration;
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    std::vector<Ref<Texture>> textures;
    std::vector<Ref<StateBlock>> blocks;
    std::vector<std::array<float, 8>> constants;
    std::string error;

    bool Make(int objects) {
        system = CreateGlSystem(GlSurfaceKind::Surfaceless, error);
        if (!system) return false;
        PresentParameters p;
        p.backBufferWidth = kWidth;
        p.backBufferHeight = kHeight;
        p.backBufferFormat = kFmtA8R8G8B8;
        p.windowed = true;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = kFmtD24S8;
        if (system->CreateDevice(0, kDevTypeHal, nullptr, kCreateHardwareVertexProcessing, p, device) != kOk) return false;
        control = GlControlOf(device.Get());
        device->CreateVertexBuffer(sizeof kQuad, kUsageWriteOnly, 0, kPoolDefault, vertices);
        void* data = nullptr;
        vertices->Lock(0, 0, &data, 0);
        std::memcpy(data, kQuad, sizeof kQuad);
        vertices->Unlock();
        device->CreateIndexBuffer(sizeof kIndices, kUsageWriteOnly, kFmtIndex16, kPoolDefault, indices);
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, kIndices, sizeof kIndices);
        indices->Unlock();
        const VertexElement elements[] = {{0, 0, kDeclTypeFloat3, 0, kDeclUsagePosition, 0},
                                          {0, 12, kDeclTypeFloat2, 0, kDeclUsageTexCoord, 0},
                                          kVertexElementEnd};
        device->CreateVertexDeclaration(elements, declaration);
        ProgramSource source;
        source.text = kVertexBody;
        device->CreateVertexShader(source, vs);
        source.text = kPixelBody;
        device->CreatePixelShader(source, ps);
        for (int i = 0; i < objects; ++i) {
            Ref<Texture> texture;
            device->CreateTexture(4, 4, 1, 0, kFmtA8R8G8B8, kPoolManaged, texture);
            LockedRect locked;
            texture->LockRect(0, locked, nullptr, 0);
            for (int t = 0; t < 4; ++t)
                std::memset(static_cast<uint8_t*>(locked.bits) + t * locked.pitch, 0x40 + (i * 7 + t) % 0xB0, 16);
            texture->UnlockRect(0);
            textures.push_back(texture);
            // Each object's own settings: blending, depth and filtering that differ between
            // neighbours, as a scene's materials do.
            device->BeginStateBlock();
            device->SetRenderState(kRsAlphaBlendEnable, i % 2);
            device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
            device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
            device->SetRenderState(kRsZEnable, (i / 2) % 2);
            device->SetRenderState(kRsCullMode, kCullNone);
            device->SetSamplerState(0, kSampMinFilter, i % 3 == 0 ? kTexFLinear : kTexFPoint);
            Ref<StateBlock> block;
            device->EndStateBlock(block);
            blocks.push_back(block);
            std::array<float, 8> c{};
            Placement(i, c.data());
            c[4] = c[5] = c[6] = 1.0f;
            c[7] = 0.75f;
            constants.push_back(c);
        }
        return vs && ps && control;
    }

    void Frame() {
        device->BeginScene();
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
        device->SetVertexDeclaration(declaration.Get());
        device->SetStreamSource(0, vertices.Get(), 0, sizeof(Vertex));
        device->SetIndices(indices.Get());
        device->SetVertexShader(vs.Get());
        device->SetPixelShader(ps.Get());
        for (size_t i = 0; i < blocks.size(); ++i) {
            blocks[i]->Apply();
            device->SetTexture(0, textures[i].Get());
            device->SetVertexShaderConstantF(0, constants[i].data(), 2);
            device->DrawIndexedPrimitive(kPtTriangleList, 0, 0, 4, 0, 2);
        }
        device->EndScene();
        control->Finish();
    }
};

// The floor: the same triangles with one program, one vertex array and a uniform per object.
// With `sameWork`, the peer: also each object's texture, blending, depth test and sampler.
struct MinimalScene {
    bool sameWork = false;
    std::vector<GLuint> textures;
    GLuint samplers[2] = {};
    std::unique_ptr<gl::Context> context;
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, fbo = 0, colour = 0, depth = 0;
    GLint offset = -1;
    std::vector<std::array<float, 4>> placements;
    std::string error;

    bool Make(int objects) {
        context = gl::MakeSurfacelessContext(error);
        if (!context) return false;
        const char* vs = "#version 330 core\nin vec3 p; uniform vec4 o;\n"
                         "void main() { gl_Position = vec4(o.xy + p.xy * o.zw, 0.5, 1.0); }\n";
        const char* fs = sameWork ? "#version 330 core\nout vec4 c; uniform sampler2D t;\n"
                                    "void main() { c = texture(t, vec2(0.5)) * vec4(1.0, 1.0, 1.0, 0.75); }\n"
                                  : "#version 330 core\nout vec4 c; void main() { c = vec4(1.0, 1.0, 1.0, 0.75); }\n";
        std::string log;
        const GLuint v = gl::CompileShader(GL_VERTEX_SHADER, vs, log), f = gl::CompileShader(GL_FRAGMENT_SHADER, fs, log);
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        offset = glGetUniformLocation(program, "o");
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(0);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kIndices, kIndices, GL_STATIC_DRAW);
        MakeOffscreenTarget(kWidth, kHeight, colour, depth, fbo);
        glUseProgram(program);
        for (int i = 0; i < objects; ++i) {
            std::array<float, 4> p{};
            Placement(i, p.data());
            placements.push_back(p);
        }
        if (sameWork) {
            textures.resize(static_cast<size_t>(objects));
            glGenTextures(objects, textures.data());
            std::vector<uint8_t> texels(64, 0x80);
            for (GLuint t : textures) {
                glBindTexture(GL_TEXTURE_2D, t);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
            }
            glGenSamplers(2, samplers);
            glSamplerParameteri(samplers[0], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glSamplerParameteri(samplers[1], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        return true;
    }

    void Frame() {
        context->MakeCurrent();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < placements.size(); ++i) {
            if (sameWork) {
                if (i % 2) glEnable(GL_BLEND); else glDisable(GL_BLEND);
                if ((i / 2) % 2) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
                glBindSampler(0, samplers[i % 3 == 0 ? 0 : 1]);
                glBindTexture(GL_TEXTURE_2D, textures[i]);
            }
            glUniform4fv(offset, 1, placements[i].data());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
};

void DeviceFrame(benchmark::State& state) {
    DeviceScene scene;
    if (!scene.Make(static_cast<int>(state.range(0)))) {
        state.SkipWithError(("no GL device on EGL: " + scene.error).c_str());
        return;
    }
    scene.Frame();
    for (auto _ : state) scene.Frame();
    state.counters["objects"] = static_cast<double>(state.range(0));
}

void MinimalGlFrame(benchmark::State& state) {
    MinimalScene scene;
    if (!scene.Make(static_cast<int>(state.range(0)))) {
        state.SkipWithError(("no GL context on EGL: " + scene.error).c_str());
        return;
    }
    scene.Frame();
    for (auto _ : state) scene.Frame();
    state.counters["objects"] = static_cast<double>(state.range(0));
}

void SameWorkGlFrame(benchmark::State& state) {
    MinimalScene scene;
    scene.sameWork = true;
    if (!scene.Make(static_cast<int>(state.range(0)))) {
        state.SkipWithError(("no GL context on EGL: " + scene.error).c_str());
        return;
    }
    scene.Frame();
    for (auto _ : state) scene.Frame();
    state.counters["objects"] = static_cast<double>(state.range(0));
}

double SecondsOf(const std::function<void()>& frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DeviceOverPeers(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    DeviceScene device;
    MinimalScene floor, peer;
    peer.sameWork = true;
    if (!device.Make(objects) || !floor.Make(objects) || !peer.Make(objects)) {
        state.SkipWithError("no GL device or context on EGL");
        return;
    }
    device.Frame();
    floor.Frame();
    peer.Frame();
    double spentDevice = 0, spentFloor = 0, spentPeer = 0;
    for (auto _ : state) {
        const double d = SecondsOf([&] { device.Frame(); });
        spentFloor += SecondsOf([&] { floor.Frame(); });
        spentPeer += SecondsOf([&] { peer.Frame(); });
        spentDevice += d;
        state.SetIterationTime(d);
    }
    state.counters["x_peer"] = spentDevice / spentPeer;
    state.counters["x_floor"] = spentDevice / spentFloor;
    state.counters["objects"] = objects;
}

void DeviceReadBack(benchmark::State& state) {
    DeviceScene scene;
    if (!scene.Make(1)) {
        state.SkipWithError(("no GL device on EGL: " + scene.error).c_str());
        return;
    }
    scene.Frame();
    Ref<Surface> back, copy;
    scene.device->GetBackBuffer(0, back);
    scene.device->CreateOffscreenPlainSurface(kWidth, kHeight, kFmtA8R8G8B8, kPoolSystemMem, copy);
    for (auto _ : state) {
        scene.device->GetRenderTargetData(back.Get(), copy.Get());
        LockedRect locked;
        copy->LockRect(locked, nullptr, kLockReadOnly);
        benchmark::DoNotOptimize(locked.bits);
        copy->UnlockRect();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void MinimalReadBack(benchmark::State& state) {
    MinimalScene scene;
    if (!scene.Make(1)) {
        state.SkipWithError(("no GL context on EGL: " + scene.error).c_str());
        return;
    }
    scene.Frame();
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (auto _ : state) {
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

}  // namespace

// Frame time is wall time (the rasteriser's threads included, as glFinish waits for them); the
// CPU column is the whole process's, which moves less than wall time on a loaded machine.
BENCHMARK(DeviceFrame)->Arg(1000)->Arg(10000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalGlFrame)->Arg(1000)->Arg(10000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SameWorkGlFrame)->Arg(1000)->Arg(10000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceOverPeers)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalReadBack)->Unit(benchmark::kMillisecond);
