// Decals and particles on the GL backend (EGL): 50,000 particles in 200 systems of four types,
// and 10,000 decals of 20 resources in ten scenes, drawn by the decal renderer and the particle
// renderer through the render device; against a minimal GL loop that uploads and draws the same
// quads and triangles in the same batch sizes with one program (the floor), in the same run.
// Counters: the engine's draw calls per frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/EglBenchDevice.h"
#include "bench/GlBenchTarget.h"
#include "core/Abstract.h"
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
#include "render/effects/DecalShaderBumpSpecular.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/TextureHandle.h"
#include "world/Decal.h"

namespace {

// The counts multiply out to the totals the engine and the floor share: 200 systems of 250 give
// 50,000 particles, and 10,000 decals over 20 resources give 500 each. DecalAt and Fill rely on
// these divisions leaving no remainder, so change the numbers together.
constexpr int kSystems = 200, kParticlesPerSystem = 250, kTypes = 4;
constexpr int kDecals = 10000, kResources = 20, kScenes = 10;
constexpr uint32_t kWidth = 1024, kHeight = 768;

// Decal i: a small square on a grid in the plane z = 0, in view of the camera.
Vec3 DecalAt(int i) { return {-9.0f + 0.18f * float(i % 100), -7.0f + 0.14f * float(i / 100), 0.0f}; }
// Particle j of system s: a point in a box before the decals.
Vec3 ParticleAt(int s, int j) {
    // Systems stand in 20 columns and 10 rows, each a patch of 25 by 10 particles. A patch is 0.72
    // wide and 0.36 high against a spacing of 0.8 and 1.2, so patches do not overlap in x and y.
    // Depth runs from -1 for system 0 to -4.98 for system 199, nearer the camera at z = -12 than
    // the decals at z = 0.
    return {-8.0f + 0.8f * float(s % 20) + 0.03f * float(j % 25), -6.0f + 1.2f * float(s / 20) + 0.04f * float(j / 25),
            -1.0f - 0.02f * float(s)};
}

// Stands in for the plain texture type so that particle batches can be counted from outside the
// particle manager, which reports no count here.
class CountingType : public ParticleTypeSimpleTexture {
public:
    bool BeginBatch(bool fogged) override {
        // Counted before the base class answers, so a batch is counted whatever BeginBatch
        // returns.
        ++draws;
        return ParticleTypeSimpleTexture::BeginBatch(fogged);
    }
    // Shared by all four types, so it holds the sum over them; Frame sets it back to zero before
    // drawing.
    static inline int draws = 0;
};

// One decal resource built in code instead of read from a script. It derives from Abstract because
// DecalGeometry hands its resource over as an Abstract, and from DecalLook to supply the shader.
class BenchLook : public Abstract, public DecalLook {
public:
    // Both texture handles are default-made, so no texture is loaded; the shade in the first
    // colour is what tells one resource from another.
    explicit BenchLook(float shade)
        : m_Shader(TextureHandle(), TextureHandle(), {{shade, shade, shade, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}},
                   false) {}
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    const InternedName& GetClassKey() const override {
        static const InternedName key("class_BenchLook");
        return key;
    }
    // The interface wants a mutable shader from a const method. The cast is well defined because
    // every BenchLook here is created non-const, and the shader stays owned by the look, so the
    // pointer is good only while the look lives.
    DecalShader* GetDecalShader() const override { return const_cast<DecalShaderBumpSpecular*>(&m_Shader); }

private:
    DecalShaderBumpSpecular m_Shader;
};

// Owns everything the engine side draws. Make must succeed first, Place then hands the decals to
// the scenes once, and Frame can be repeated after that. Particles point to their types and scenes
// are given pointers into placed, so those containers must not lose or move their elements while
// frames are drawn.
struct EngineEffects {
    std::string error;
    std::vector<std::unique_ptr<BenchLook>> looks;
    std::vector<std::unique_ptr<Decal>> decals;
    std::vector<std::unique_ptr<DecalRenderer>> scenes;
    std::unique_ptr<ParticleManager> particles;
    std::vector<std::unique_ptr<CountingType>> types;
    std::vector<std::unique_ptr<ParticleSystemActor>> systems;
    std::unique_ptr<RenLight> sun;
    RenCamera camera;
    gfx::GlDeviceControl* control = nullptr;
    int drawCalls = 0;

    bool Make() {
        RenderSettingsHooks settings;
        // The hook pins forced antialiasing to 0, and it has to be set before the settings go to
        // the backend that makes the device.
        settings.forcedFSAA = [] { return 0; };
        UseEglBackend(settings);
        control = MakeEglDevice(reinterpret_cast<gfx::WindowHandle>(0x5A5A), error);
        if (!control) return false;

        camera.SetView(MatrixLookAtLH({0, 0, -12}, {0, 0, 0}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 200.0f));
        camera.MakeCurrent();
        // View comes before projection because these matrices multiply row vectors. The camera
        // stays still, so both globals are set once here and not in Frame.
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);
        sun = std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0.2f, -0.3f, 0.9f}, Vec3{}, 0.0f, 0.0f,
                                         Vec4{0.3f, 0.3f, 0.3f, 1}, Vec4{0.8f, 0.8f, 0.8f, 1}, Vec4{1, 1, 1, 1}, false);

        // Shades run from 0.5 for resource 0 to 0.88 for resource 19, so no two resources share
        // the same colour constants.
        for (int r = 0; r < kResources; ++r) looks.push_back(std::make_unique<BenchLook>(0.5f + 0.02f * float(r)));
        for (int s = 0; s < kScenes; ++s) scenes.push_back(std::make_unique<DecalRenderer>());
        const Vec3 n{0, 0, -1};
        for (int i = 0; i < kDecals; ++i) {
            auto decal = std::make_unique<Decal>();
            const Vec3 c = DecalAt(i);
            const float h = 0.06f;
            // Corners go lower left, upper left, lower right, upper right, with v growing
            // downwards. Both triangles wind clockwise as the camera sees them, sharing the edge
            // between corners 1 and 2. A square is 0.12 wide on a grid of 0.18 by 0.14, so
            // neighbours do not overlap.
            decal->SetGeometry({{{c.x - h, c.y - h, c.z}, n, {0, 1}}, {{c.x - h, c.y + h, c.z}, n, {0, 0}},
                                {{c.x + h, c.y - h, c.z}, n, {1, 1}}, {{c.x + h, c.y + h, c.z}, n, {1, 0}}},
                               {{0, 1, 2}, {2, 1, 3}});
            // The resource is read through the decal renderer's interface only.
            decals.push_back(std::move(decal));
        }
        particles = std::make_unique<ParticleManager>();
        for (int t = 0; t < kTypes; ++t) {
            types.push_back(std::make_unique<CountingType>());
            types.back()->m_DestBlend = t == 3 ? 2u : 6u;  // one additive type
        }
        for (int s = 0; s < kSystems; ++s) {
            auto system = std::make_unique<ParticleSystemActor>();
            system->m_Particles.resize(kParticlesPerSystem);
            // The box is a single point, the first particle's position, and does not grow to
            // enclose the other 249.
            system->m_BoxMinimum = system->m_BoxMaximum = ParticleAt(s, 0);
            for (int j = 0; j < kParticlesPerSystem; ++j) {
                Particle& p = system->m_Particles[static_cast<size_t>(j)];
                p.m_Position = ParticleAt(s, j);
                p.m_Width = p.m_Height = 0.05f;
                p.m_Colour = 0xC0FFFFFFu;
                // Each system holds two types in two runs of 125. System 3, for example, gives
                // particles 0 to 124 type 3 and particles 125 to 249 type 0.
                p.m_Type = types[static_cast<size_t>((s + j / 125) % kTypes)].get();
            }
            // Registering before the move is fine: moving the unique_ptr leaves the actor at the
            // same address.
            system->RegisterWithParticleManager(*particles);
            systems.push_back(std::move(system));
        }
        return true;
    }

    // Decals of 20 resources: decal i uses resource i % 20, in scene i % 10.
    struct Placed final : DecalGeometry {
        // Joins a shared look to a decal's geometry; it owns neither, and both must outlive it.
        Decal* decal = nullptr;
        Abstract* look = nullptr;
        Abstract* GetDecalResource() const override { return look; }
        int32_t GetVertexCount() const override { return decal->GetVertexCount(); }
        int32_t GetTriangleCount() const override { return decal->GetTriangleCount(); }
        void WriteGeometry(void* v, uint16_t* i, uint16_t base) const override { decal->WriteGeometry(v, i, base); }
    };
    std::vector<Placed> placed;
    void Place() {
        // Sized in full before the first address is taken, since a later reallocation would leave
        // the scenes with dangling pointers.
        placed.resize(kDecals);
        for (int i = 0; i < kDecals; ++i) {
            placed[static_cast<size_t>(i)].decal = decals[static_cast<size_t>(i)].get();
            placed[static_cast<size_t>(i)].look = looks[static_cast<size_t>(i % kResources)].get();
            // As 20 is a multiple of 10, a resource never spans two scenes: decal 37 uses resource
            // 17 in scene 7, and scene 7 holds just resources 7 and 17, 500 decals of each.
            scenes[static_cast<size_t>(i % kScenes)]->AddDecal(&placed[static_cast<size_t>(i)]);
        }
    }

    void Frame() {
        gfx::Device& d = *RenderDevice::Instance().GetDevice();
        d.BeginScene();
        d.Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        // Both counts are cleared at the start, so the sum taken at the end covers one frame only.
        DecalRenderer::ResetFrameCounters();
        CountingType::draws = 0;
        CurrentLight = sun.get();
        LightPassTerms = 2;
        d.SetRenderState(gfx::kRsAlphaBlendEnable, 1);
        // Every scene submits before the single RenderAll, so the renderer has the decals of all
        // ten scenes when it draws. The scenes keep their decals between frames; only the
        // submission is repeated.
        for (auto& scene : scenes) scene->SubmitDecals();
        DecalRenderer::RenderAll();
        DecalRenderer::ResetAll();
        ParticleVertexDecl().Set();
        particles->Prepare();
        particles->Render();
        d.EndScene();
        // The finish belongs to the timed frame, as glFinish does in the floor, so the two times
        // cover the same span of work.
        control->Finish();
        drawCalls = static_cast<int>(DecalRenderer::GetBatchDrawCount()) + CountingType::draws;
    }

    // Order matters: the global light pointer is dropped before the light it points to, the
    // systems go before the manager they registered with, and the device ends after the scenes and
    // looks. It also runs after a failed Make, when the containers are empty and the pointers
    // null.
    ~EngineEffects() {
        CurrentLight = nullptr;
        systems.clear();
        particles.reset();
        scenes.clear();
        looks.clear();
        sun.reset();
        EndEglDevice();
    }
};

// The benchmark library may call this several times while it settles the iteration count, so the
// device and all objects are made and released within one call.
void EngineEffectsFrame(benchmark::State& state) {
    EngineEffects effects;
    if (!effects.Make()) {
        state.SkipWithError(("no GL device on EGL: " + effects.error).c_str());
        return;
    }
    effects.Place();
    // One frame runs untimed, so work done only on first use stays out of the measurement.
    effects.Frame();
    for (auto _ : state) effects.Frame();
    state.counters["draws"] = effects.drawCalls;
}

// The floor: the same quads (40-byte vertices) and triangles (32-byte vertices) uploaded each
// frame into orphaned buffers and drawn in batches of the engine's sizes, with one program.
struct MinimalEffects {
    std::unique_ptr<gfx::gl::Context> context;
    // Index 0 of each pair is for particles, index 1 for decals.
    GLuint program = 0, vao[2] = {}, vbo[2] = {}, ibo[2] = {}, fbo = 0, colour = 0, depth = 0;
    std::vector<uint8_t> particleVertices, decalVertices;
    std::vector<uint16_t> particleIndices, decalIndices;
    std::string error;
    int drawCalls = 0;

    bool Make() {
        context = gfx::gl::MakeSurfacelessContext(error);
        if (!context) return false;
        const char* vs = "#version 330 core\nlayout(location = 0) in vec3 p; uniform mat4 m;\n"
                         "void main() { gl_Position = m * vec4(p, 1.0); }\n";
        const char* fs = "#version 330 core\nout vec4 c; void main() { c = vec4(1.0, 1.0, 1.0, 0.75); }\n";
        std::string log;
        const GLuint v = gfx::gl::CompileShader(GL_VERTEX_SHADER, vs, log);
        const GLuint f = gfx::gl::CompileShader(GL_FRAGMENT_SHADER, fs, log);
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glUseProgram(program);
        Matrix44 vp = MatrixLookAtLH({0, 0, -12}, {0, 0, 0}, {0, 1, 0}) *
                      MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 200.0f);
        // No transpose is asked for: GL reads the row-major, row-vector matrix as column-major,
        // which is already the transpose that m * vec4(p, 1.0) needs.
        glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE, &vp.m[0][0]);
        glGenVertexArrays(2, vao);
        glGenBuffers(2, vbo);
        glGenBuffers(2, ibo);
        const GLsizei strides[2] = {40, 32};
        for (int k = 0; k < 2; ++k) {
            // The vertex array must be bound first, because it records the index buffer binding
            // and the attribute's source. glVertexAttribPointer takes whichever buffer is bound to
            // GL_ARRAY_BUFFER at that moment, so vbo[k] has to be bound before it.
            glBindVertexArray(vao[k]);
            glBindBuffer(GL_ARRAY_BUFFER, vbo[k]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo[k]);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, strides[k], nullptr);
            glEnableVertexAttribArray(0);
        }
        MakeOffscreenTarget(kWidth, kHeight, colour, depth, fbo);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // Room for the largest fill: 2047 particle quads need 8,188 vertices and 12,282 indices,
        // and 500 decals need 2,000 vertices and 3,000 indices. Fill does not check bounds, so a
        // larger batch needs larger arrays.
        particleVertices.resize(size_t(8192) * 40);
        decalVertices.resize(size_t(8190) * 32);
        particleIndices.resize(12288);
        decalIndices.resize(8190);
        return true;
    }

    // Writes `count` quads of `stride` bytes from `at`, and their indices.
    static void Fill(std::vector<uint8_t>& vertices, std::vector<uint16_t>& indices, size_t stride, int first,
                     int count, Vec3 (*at)(int)) {
        for (int q = 0; q < count; ++q) {
            const Vec3 c = at(first + q);
            for (int k = 0; k < 4; ++k) {
                // Only the first 12 bytes of a vertex are written; the rest keep the zeros from
                // resize and are uploaded just for their size.
                float* v = reinterpret_cast<float*>(&vertices[(size_t(q) * 4 + size_t(k)) * stride]);
                // Bit 1 of k picks the side in x and bit 0 the side in y, which gives the same
                // corner order as the engine's decals.
                v[0] = c.x + (k & 2 ? 0.06f : -0.06f);
                v[1] = c.y + (k & 1 ? 0.06f : -0.06f);
                v[2] = c.z;
            }
            // Indices are 16 bits wide, so a fill must stay at or below 16,384 quads; the largest
            // here ends at index 8,187. Quad 3 gives 12, 13, 14, 14, 13, 15.
            const uint16_t b = static_cast<uint16_t>(q * 4);
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1),
                                      uint16_t(b + 3)};
            std::copy(std::begin(quad), std::end(quad), &indices[size_t(q) * 6]);
        }
    }
    void Draw(int kind, const std::vector<uint8_t>& vertices, const std::vector<uint16_t>& indices, size_t stride,
              int quads, int drawsPerUpload) {
        glBindVertexArray(vao[kind]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size()), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(quads) * 4 * stride), vertices.data());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(size_t(quads) * 12), indices.data());
        // Rounded up, so drawsPerUpload is a ceiling on the draws: 2047 quads in 8 draws give 256
        // each, with 255 left for the last.
        const int per = (quads + drawsPerUpload - 1) / drawsPerUpload;
        for (int first = 0; first < quads; first += per) {
            const int n = std::min(per, quads - first);
            // With an index buffer bound, the last argument is a byte offset: six indices of two
            // bytes make 12 bytes per quad.
            glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(size_t(first) * 12));
            ++drawCalls;
        }
    }
    void Frame() {
        context->MakeCurrent();
        drawCalls = 0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Decals: per resource (500 decals each), one upload and draw.
        for (int r = 0; r < kResources; ++r) {
            const int perResource = kDecals / kResources;
            // Fill takes a plain function pointer, so the lambdas passed to it cannot capture
            // anything.
            Fill(decalVertices, decalIndices, 32, r * perResource, perResource, [](int i) { return DecalAt(i); });
            Draw(1, decalVertices, decalIndices, 32, perResource, 1);
        }
        // Particles: fills of 2047 quads, each drawn in as many runs as the four types make.
        const int total = kSystems * kParticlesPerSystem;
        // 50,000 particles take 24 full fills and one of 872, each drawn in 8 parts. That makes
        // 200 draws, and 220 for the frame with the 20 for decals.
        for (int first = 0; first < total; first += 2047) {
            const int n = std::min(2047, total - first);
            Fill(particleVertices, particleIndices, 40, first, n, [](int i) {
                return ParticleAt(i / kParticlesPerSystem, i % kParticlesPerSystem);
            });
            Draw(0, particleVertices, particleIndices, 40, n, 8);
        }
        // Waits until GL has completed the work, so the time includes the drawing and not just the
        // queueing of commands.
        glFinish();
    }
};

void MinimalGlEffectsFrame(benchmark::State& state) {
    MinimalEffects effects;
    if (!effects.Make()) {
        state.SkipWithError(("no GL context on EGL: " + effects.error).c_str());
        return;
    }
    effects.Frame();
    for (auto _ : state) effects.Frame();
    // The count of the last frame alone, since Frame starts it again from zero.
    state.counters["draws"] = effects.drawCalls;
}

}  // namespace

// The two are timed as separate benchmarks and no ratio is computed; compare their times and their
// draws counters by hand.
BENCHMARK(EngineEffectsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalGlEffectsFrame)->Unit(benchmark::kMillisecond);
