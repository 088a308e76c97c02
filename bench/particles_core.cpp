// The particle core on the processor: the one quad writer against a bare loop that writes the
// same 160 bytes and six indices per billboard from the same fields (the floor), and the
// renderer's collection per system from 100 to 100,000 registered systems of one particle each
// (flat: the time per system should not grow with their number). Compare the two writers' and
// the collection sizes' times per item; and on the GL backend (EGL), 100,000 billboards drawn by
// the particle renderer against a minimal GL loop that writes the same 40-byte vertices into the
// same double-buffered ranges and draws them with one program (the floor). All from one run.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/EglBenchDevice.h"
#include "bench/GlBenchTarget.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlGfx.h"
#include "platform/gfx/GlObjects.h"
#include "platform/math/Math.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenderManager.h"
#include "render/states/FixedRenderObjects.h"

namespace {

// At four vertices and six indices a billboard, one pass fills 8,000 vertices and 12,000 indices.
// The highest vertex number is 7,999, well inside the 16-bit indices.
constexpr int kBillboards = 2000;  // within one locked range of 2048 quads

// Billboards of two types in runs of 50, spread over a box.
struct Billboards {
    // The particles get their full count before the loop, because the run keeps pointers into that
    // vector and a later growth would leave them dangling. The particles also point at smoke and
    // fire in this same object, so it must stay where it was built and not be copied.
    Billboards() : particles(kBillboards) {
        for (int i = 0; i < kBillboards; ++i) {
            Particle& p = particles[size_t(i)];
            // Billboard 85 lands at (5, 2, 0). The third term is an integer division that gives 0
            // for every index below 2000, so the billboards lie in one plane, 40 by 50, no two in
            // the same place.
            p.m_Position = {float(i % 40), float(i / 40 % 50), float(i / 2000)};
            p.m_Width = 0.5f, p.m_Height = 0.7f;
            p.m_Colour = 0xFF000000u | uint32_t(i);
            p.SetRotation(0.01f * float(i));
            // Indices 0 to 49 are fire, 50 to 99 smoke, and so on: 40 runs, with 39 changes of
            // type along the way for the writer to meet.
            p.m_Type = (i / 50) % 2 ? &smoke : &fire;
            run.push_back(&p);
        }
    }
    ParticleTypeSimpleTexture smoke, fire;
    std::vector<Particle> particles;
    ParticleBucket run;
    std::vector<ParticleVertex> vertices = std::vector<ParticleVertex>(ParticleManager::kVertexEntries);
    std::vector<uint16_t> indices = std::vector<uint16_t>(ParticleManager::kIndexEntries);
};

// Times one WriteQuads call per iteration over the whole run, and reports it as kBillboards items
// so that the result compares directly with the bare loop. The new batch is allocated inside the
// timing, so its cost is spread over 2,000 billboards.
void WriteQuadsPerBillboard(benchmark::State& state) {
    Billboards b;
    ParticleManager manager;
    for (auto _ : state) {
        auto* first = new ParticleBatch;
        first->firstParticle = b.run[0];
        ParticleQuadWriter writer;
        writer.batch = first;
        writer.vertices = reinterpret_cast<uint8_t*>(b.vertices.data());
        writer.indices = b.indices.data();
        // The input is a half-open range of particle pointers, not of particles: end is one past
        // the last pointer in the run.
        writer.position = b.run.data();
        writer.end = b.run.data() + b.run.size();
        // The vertex cursor is a byte pointer, so its limit needs the entry count times the vertex
        // size. The index cursor is typed, so its limit below is a plain element count.
        writer.vertexLimit = writer.vertices + b.vertices.size() * sizeof(ParticleVertex);
        writer.indexLimit = writer.indices + b.indices.size();
        writer.manager = &manager;
        benchmark::DoNotOptimize(b.run[0]->WriteQuads(writer));
        // Nothing reads the buffers afterwards. The clobber makes the compiler treat the written
        // memory as observed, so the stores can't be dropped.
        benchmark::ClobberMemory();
        // The batches go as a flush would take them, outside the timing.
        state.PauseTiming();
        // The batch handed over is the one the writer holds after the call, not the local first.
        // The append and reset are repeated per iteration so that batches don't pile up in the
        // manager over the run.
        manager.AppendBatch(writer.batch);
        manager.ResetBatches();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}

// The floors' billboard: its four vertices from the particle's fields, and the six indices of
// its two triangles from vertex `first`.
void WriteBareQuad(const Particle& p, ParticleVertex* v, uint16_t* index, uint16_t first) {
    // Corners are stored as offsets from the centre, hence the halves: a billboard 0.5 by 0.7 has
    // corners at plus or minus 0.25 and 0.35. The four vertices share the centre, colour and
    // rotation, and differ in texture coordinate and corner.
    const float w = p.m_Width * 0.5f, h = p.m_Height * 0.5f;
    const Vec2 r{p.m_RotationSine, p.m_RotationMinusCosine};
    v[0] = {p.m_Position, p.m_Colour, {p.m_U0, p.m_V0}, {-w, -h}, r};
    v[1] = {p.m_Position, p.m_Colour, {p.m_U1, p.m_V0}, {w, -h}, r};
    v[2] = {p.m_Position, p.m_Colour, {p.m_U0, p.m_V1}, {-w, h}, r};
    v[3] = {p.m_Position, p.m_Colour, {p.m_U1, p.m_V1}, {w, h}, r};
    // The triangles (0, 1, 2) and (2, 1, 3) share the edge between vertices 1 and 2 and wind the
    // same way. The casts are needed because adding to a uint16_t gives an int, which a braced
    // list will not narrow silently.
    const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                              uint16_t(first + 2), uint16_t(first + 1), uint16_t(first + 3)};
    std::memcpy(index, quad, sizeof(quad));
}

// The floor: the same vertices and indices from the same fields, with no batching or checks.
void BareLoopPerBillboard(benchmark::State& state) {
    Billboards b;
    for (auto _ : state) {
        ParticleVertex* v = b.vertices.data();
        uint16_t* index = b.indices.data();
        uint16_t first = 0;
        // Walks the particles by value in index order, the same order in which the run was filled,
        // so both writers emit the billboards in the same sequence. This loop has no pointer to
        // follow and doesn't look at the type.
        for (const Particle& p : b.particles) {
            WriteBareQuad(p, v, index, first);
            v += 4, index += 6, first = uint16_t(first + 4);
        }
        benchmark::DoNotOptimize(b.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}

// Times CollectIntoBuckets alone; building and registering the systems happens before the loop.
// With one particle per system, the time per item is both per system and per particle.
void CollectionPerSystem(benchmark::State& state) {
    const auto count = size_t(state.range(0));
    ParticleTypeSimpleTexture type;
    // The systems are held by pointer so that their addresses stay fixed once they are registered,
    // wherever the vector keeps its entries.
    std::vector<std::unique_ptr<ParticleSystemActor>> systems;
    systems.reserve(count);
    ParticleManager manager;
    for (size_t i = 0; i < count; ++i) {
        auto system = std::make_unique<ParticleSystemActor>();
        // System 12345 stands at (45, 23, 28). The x and y grid repeats after 10,000 systems, but
        // the depth cycles over 61 steps, so even at 100,000 no two systems share a place.
        const Vec3 at{float(i % 100), float(i / 100 % 100), 5.0f + float(i % 61)};
        system->ResetBounds(at);
        system->m_Particles.resize(1);
        system->m_Particles[0].m_Position = at;
        system->m_Particles[0].m_Type = &type;
        system->RegisterWithParticleManager(manager);
        systems.push_back(std::move(system));
    }
    ParticleManager::ResetForTests();
    for (auto _ : state) {
        manager.CollectIntoBuckets();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
    // The manager is declared after the systems and so is destroyed before them. Unregistering
    // here happens while both sides still exist.
    for (auto& system : systems) system->UnregisterFromParticleManager();
}

// ---- 100,000 billboards on the GL backend ---------------------------------------------------------

constexpr int kDrawSystems = 400, kDrawPerSystem = 250;
constexpr int kDrawn = kDrawSystems * kDrawPerSystem;
// The 4:3 shape matches the aspect ratio given to DrawProjection; change them together or the
// billboards are stretched.
constexpr uint32_t kWidth = 1024, kHeight = 768;

// Billboard j of system s: on a grid in front of the camera.
Vec3 BillboardAt(int s, int j) {
    // Systems stand in 20 columns and 20 rows, and each holds its 250 billboards as 25 columns by
    // 10 rows. System 21, billboard 30 is at (-7.05, -5.35, 2.21). The columns are 0.03 apart
    // while the billboards are 0.05 wide, so neighbours overlap and blend.
    return {-8.0f + 0.8f * float(s % 20) + 0.03f * float(j % 25), -6.0f + 0.6f * float(s / 20) + 0.05f * float(j / 25),
            2.0f + 0.01f * float(s)};
}

// Both ways of drawing use this camera. It looks along +z from 12 units before the origin, so the
// billboards lie about 14 to 18 units away, between the near and far planes, and the whole grid
// fits in view.
Matrix44 DrawView() { return MatrixLookAtLH({0, 0, -12}, {0, 0, 0}, {0, 1, 0}); }
Matrix44 DrawProjection() { return MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 200.0f); }

struct EngineBillboards {
    std::string error;
    std::unique_ptr<ParticleManager> manager;
    std::unique_ptr<ParticleTypeSimpleTexture> type;
    std::vector<std::unique_ptr<ParticleSystemActor>> systems;
    RenCamera camera;
    gfx::GlDeviceControl* control = nullptr;

    bool Make() {
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 0; };
        UseEglBackend(settings);
        control = MakeEglDevice(reinterpret_cast<gfx::WindowHandle>(0x5A5B), error);
        if (!control) return false;
        camera.SetView(DrawView());
        camera.SetProjection(DrawProjection());
        camera.MakeCurrent();
        // These globals are set once because the camera doesn't move between frames. The transpose
        // is taken from the product just stored, so the two must be updated together.
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);
        manager = std::make_unique<ParticleManager>();
        type = std::make_unique<ParticleTypeSimpleTexture>();
        type->m_DestBlend = BLEND_INVSRCALPHA;
        for (int s = 0; s < kDrawSystems; ++s) {
            auto system = std::make_unique<ParticleSystemActor>();
            system->m_Particles.resize(kDrawPerSystem);
            system->m_BoxMinimum = system->m_BoxMaximum = BillboardAt(s, 0);
            for (int j = 0; j < kDrawPerSystem; ++j) {
                Particle& p = system->m_Particles[size_t(j)];
                p.m_Position = BillboardAt(s, j);
                p.m_Width = p.m_Height = 0.05f;
                // The top byte is the alpha: 0xC0 is 192 of 255, about 0.75, so the billboards are
                // blended rather than opaque. The minimal way uses the same colour and size.
                p.m_Colour = 0xC0FFFFFFu;
                p.m_Type = type.get();
            }
            system->RegisterWithParticleManager(*manager);
            systems.push_back(std::move(system));
        }
        return true;
    }
    void Frame() {
        gfx::Device& d = *RenderDevice::Instance().GetDevice();
        d.BeginScene();
        d.Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        ParticleVertexDecl().Set();
        manager->Prepare();
        manager->Render();
        d.EndScene();
        control->Finish();
    }
    // The order matters: systems go before the manager they are registered with, and the type goes
    // after the particles that point at it. They are released by hand because members are
    // otherwise destroyed after this body, when the device has already ended. This also runs when
    // Make failed, with whatever had been made by then.
    ~EngineBillboards() {
        systems.clear();
        manager.reset();
        type.reset();
        EndEglDevice();
    }
};

// Frames of the billboards drawn one way, after one frame untimed; skipped, saying what is
// `missing`, where that way cannot be made.
template <class Way>
void DrawnBillboards(benchmark::State& state, const char* missing) {
    // A Way needs Make, Frame and an error text. The library may call a benchmark function several
    // times while it settles the iteration count, so Make has to work again after an earlier Way
    // was destroyed.
    Way billboards;
    if (!billboards.Make()) {
        state.SkipWithError((missing + billboards.error).c_str());
        return;
    }
    // Costs that arise on first use, such as driver setup, fall into this frame and stay out of
    // the timing.
    billboards.Frame();
    for (auto _ : state) billboards.Frame();
    state.SetItemsProcessed(state.iterations() * kDrawn);
}

void EglEngineBillboards(benchmark::State& state) {
    DrawnBillboards<EngineBillboards>(state, "no GL device on EGL: ");
}

// The floor: the same vertices (centre, colour, texture coordinate, corner, rotation) written
// each frame into ranges of 2,047 quads of two orphaned buffer pairs taken in turn, one draw a
// range, with a program that spreads the corners along the camera's axes.
struct MinimalBillboards {
    std::unique_ptr<gfx::gl::Context> context;
    GLuint program = 0, vao[2] = {}, vbo[2] = {}, ibo[2] = {}, fbo = 0, colour = 0, depth = 0;
    std::vector<Particle> particles;
    std::vector<ParticleVertex> vertices = std::vector<ParticleVertex>(ParticleManager::kVertexEntries);
    std::vector<uint16_t> indices = std::vector<uint16_t>(ParticleManager::kIndexEntries);
    std::string error;

    bool Make() {
        context = gfx::gl::MakeSurfacelessContext(error);
        if (!context) return false;
        const char* vs = "#version 330 core\n"
                         "layout(location = 0) in vec3 p; layout(location = 1) in vec4 c;\n"
                         "layout(location = 2) in vec2 t; layout(location = 3) in vec2 k;\n"
                         "uniform mat4 m; uniform vec3 right; uniform vec3 up; out vec4 colour; out vec2 uv;\n"
                         "void main() { gl_Position = m * vec4(p + k.x * right + k.y * up, 1.0);"
                         " colour = c; uv = t; }\n";
        const char* fs = "#version 330 core\nin vec4 colour; in vec2 uv; out vec4 o;"
                         " void main() { o = colour; }\n";
        std::string log;
        const GLuint v = gfx::gl::CompileShader(GL_VERTEX_SHADER, vs, log);
        const GLuint f = gfx::gl::CompileShader(GL_FRAGMENT_SHADER, fs, log);
        if (!v || !f) return (error = log), false;
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glUseProgram(program);
        const Matrix44 view = DrawView();
        const Matrix44 vp = view * DrawProjection();
        // The matrices are for row vectors, view before projection, and stored row by row. GL
        // reads the same memory column by column, which amounts to a transpose, so the shader's m
        // * vec4 gives the same result without asking for one.
        glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE, &vp.m[0][0]);
        // With row vectors the camera's axes are the columns of the view matrix: right is column 0
        // and up is column 1. For this camera they are (1, 0, 0) and (0, 1, 0).
        glUniform3f(glGetUniformLocation(program, "right"), view.m[0][0], view.m[1][0], view.m[2][0]);
        glUniform3f(glGetUniformLocation(program, "up"), view.m[0][1], view.m[1][1], view.m[2][1]);
        glGenVertexArrays(2, vao);
        glGenBuffers(2, vbo);
        glGenBuffers(2, ibo);
        for (int k = 0; k < 2; ++k) {
            glBindVertexArray(vao[k]);
            glBindBuffer(GL_ARRAY_BUFFER, vbo[k]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo[k]);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(0));
            // The offsets follow ParticleVertex: 12 bytes of centre, 4 of colour, 8 each of
            // texture coordinate, corner and rotation, 40 in all. The colour's bytes are read in
            // memory order, so on a little-endian machine alpha comes fourth, and red and blue
            // would swap for a colour that isn't grey or white.
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 40, reinterpret_cast<void*>(12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(16));
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(24));
            for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
        }
        MakeOffscreenTarget(kWidth, kHeight, colour, depth, fbo);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        particles.resize(kDrawn);
        for (int i = 0; i < kDrawn; ++i) {
            Particle& p = particles[size_t(i)];
            // Numbers the billboards system by system, as the engine's way does: index 5280 is
            // system 21, billboard 30.
            p.m_Position = BillboardAt(i / kDrawPerSystem, i % kDrawPerSystem);
            p.m_Width = p.m_Height = 0.05f;
            p.m_Colour = 0xC0FFFFFFu;
        }
        return true;
    }
    void Frame() {
        context->MakeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        constexpr int kRange = 2047;
        int pair = 0;
        for (int first = 0; first < kDrawn; first += kRange, pair ^= 1) {
            // 100,000 billboards take 49 ranges: 48 of 2,047 and a last one of 1,744.
            const int n = std::min(kRange, kDrawn - first);
            ParticleVertex* v = vertices.data();
            uint16_t* index = indices.data();
            for (int q = 0; q < n; ++q) {
                // Vertex numbers restart at 0 in each range, since each range is drawn by its own
                // call. The highest is 2046 * 4 + 3 = 8,187.
                WriteBareQuad(particles[size_t(first + q)], v, index, uint16_t(q * 4));
                v += 4, index += 6;
            }
            glBindVertexArray(vao[pair]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ParticleVertex)), nullptr,
                         GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(n) * 4 * sizeof(ParticleVertex)), vertices.data());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(size_t(n) * 12), indices.data());
            glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        // Waits until GL has finished the drawing, so the frame's time covers the rendering and
        // not just the handing over of commands.
        glFinish();
    }
};

void EglMinimalBillboards(benchmark::State& state) {
    DrawnBillboards<MinimalBillboards>(state, "no GL context on EGL: ");
}

}  // namespace

BENCHMARK(WriteQuadsPerBillboard);
BENCHMARK(BareLoopPerBillboard);
BENCHMARK(CollectionPerSystem)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
// An iteration is a frame of 100,000 billboards, so one millisecond here means 10 nanoseconds a
// billboard.
BENCHMARK(EglEngineBillboards)->Unit(benchmark::kMillisecond);
BENCHMARK(EglMinimalBillboards)->Unit(benchmark::kMillisecond);
