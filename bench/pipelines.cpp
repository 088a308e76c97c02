// The frame pipelines on the GL backend (EGL, 1024 x 768), each frame timed against a floor in
// the same run: a bare GL loop, in a context of its own, that issues what the frame issued. The
// renderer draws through a device that passes every call on to the GL device and, for one frame,
// notes what the frame asked of the GPU: its render-target switches (sizes and formats), clears,
// copies between surfaces and draws, each draw with its triangles (taken into clip space as the
// frame placed them, a model part's by its instance's matrix), its first set of texture
// coordinates, the states that make a pixel cost (blending, depth, stencil, colour writes,
// culling, user clip planes) and the texture reads of its pixels: each stage that has a texture
// and whose sampler the draw's GL program reads (as the driver compiled it, so a sampler its code
// never reaches is none), with the texture's kind, size, level count and format and the
// sampler's filtering, wrapping and level limits as the GL device set them. The loop makes the
// same passes: the same targets, the same full-screen clears, copies and composites, the same
// triangles once per pass, each pixel shaded by a trivial program that makes the same reads of
// textures of the same shapes (or of the same targets) with the same sampling, at the vertices'
// coordinates, and sums them; vertices the frame gave from memory it uploads before each draw,
// as the device does. Both sides wait for the GPU to finish. What the floor leaves to the frame
// is the shading itself: the programs' arithmetic and constants, and the coordinates a vertex
// program works out for its reads (the floor reads a layer that a program tiles, or projects, at
// the vertices' own coordinates).
// Reported: the frame time of both, what the frame issued (draws, of them model and screen-space
// draws, clears, target switches, copies, the texture reads of the draws and of them the reads
// filtered between two levels of a mipmapped texture) and the ratio frame / floor; the goal is
// at most 1.5.
// Two scenes: a synthetic one of 1,000 items lit by the main light and 8 point lights with shadow
// volumes, each item a small quad drawn by a counting drawer (the scene passes) or shader
// implementation (the light passes of the programmable pipelines); and the sample level, loaded
// and drawn as the game does (the session's frame through its master viewport, which the level's
// overlook camera owns), on a copy of the sample installation.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/EglBenchDevice.h"
#include "app/AppGame.h"
#include "app/AppGameServices.h"
#include "app/Settings.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/SaveGameManager.h"
#include "models/WorldObjectModel.h"
#include "packages/FileSystem.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/scene/RenModelComponentRef.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlGfx.h"
#include "platform/gfx/GlObjects.h"
#include "platform/gfx/ProgramContract.h"
#include "platform/math/Math.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/FramePipelines.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

// ---- What a frame issued, and a bare GL loop that issues the same ------------------------------

// The device the renderer draws through, in front of the GL device: it passes every call on and,
// while it records, notes what a frame asks of the GPU: each change of render target (with its
// size and format), each clear, each draw (its triangles in clip space and its first texture
// coordinates, whether they come from memory or from buffers, the fixed-function states that
// decide how much each pixel costs: blending, depth, stencil, colour writes, culling; and the
// texture reads of its pixels) and each copy between surfaces. The settings themselves are read
// back from the GL device at each draw, so that state blocks count too; which stages a draw reads
// and how it samples them are read from GL once the draw is handed to it.
struct FrameLog {
    struct Target {
        const void* key;  // the surface
        uint32_t width, height, format;
    };
    struct States {
        bool blend = false, depth = true, depthWrite = true, stencil = false, twoSided = false;
        uint32_t depthFunc = gfx::kCmpLessEqual, colourMask = 0xF, cull = gfx::kCullCcw;
        uint32_t stencilFunc = gfx::kCmpAlways, stencilRef = 0, stencilMask = 0xFFFFFFFFu, stencilWriteMask = 0xFFFFFFFFu;
        uint32_t stencilOps[3] = {gfx::kStencilOpKeep, gfx::kStencilOpKeep, gfx::kStencilOpKeep};  // fail, zfail, pass
        uint32_t ccwStencilFunc = gfx::kCmpAlways;
        uint32_t ccwStencilOps[3] = {gfx::kStencilOpKeep, gfx::kStencilOpKeep, gfx::kStencilOpKeep};
        // The user clip planes switched on, in the clip space of the stored vertices.
        uint32_t clipMask = 0;
        float planes[6][4] = {};
        bool operator==(const States&) const = default;
    };
    // A texture the frame read that is none of its targets, by its shape.
    struct Texture {
        const void* key;  // the texture
        uint32_t type, format, width, height, depth, levels;
    };
    // One texture read of a draw's pixels: what is read and how the GL device samples it (the
    // settings of the sampler it bound for the stage).
    struct Read {
        uint32_t stage = 0, type = gfx::kRTypeTexture;
        int target = -1;   // the target read, or -1
        int texture = -1;  // else the index in `textures`
        GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
        GLint wrap[3] = {GL_REPEAT, GL_REPEAT, GL_REPEAT};
        GLfloat lodBias = 0, minLod = -1000, anisotropy = 1;
    };
    struct Op {
        enum Kind { kTarget, kClear, kDraw, kCopy } kind = kDraw;
        int target = 0;  // kTarget: the index in `targets`; kCopy: the source
        gfx::Viewport viewport;
        // kClear
        uint32_t flags = 0, colour = 0, stencil = 0;
        float z = 1.0f;
        // kDraw: `count` vertices (or indices) of mode `mode` from `first`; vertices given from
        // memory (`streamed`) are uploaded before the draw, as the device does with them.
        uint32_t mode = 0, first = 0, count = 0, indexFirst = 0, vertexCount = 0;
        bool indexed = false, streamed = false;
        States states;
        // The texture reads of each pixel, and whether the vertices gave texture coordinates.
        uint32_t readCount = 0;
        Read reads[gfx::kMaxTextureStages];
        bool coordinates = false;
        // kCopy
        int dest = 0;
        gfx::Rect sourceRect, destRect;
    };
    std::vector<Target> targets;
    std::vector<Op> ops;
    std::vector<Texture> textures;
    std::vector<float> clip;         // four floats a vertex
    std::vector<float> coordinates;  // two a vertex: its first set of texture coordinates
    std::vector<uint32_t> indices;
    int draws = 0, modelDraws = 0, screenDraws = 0, clears = 0, switches = 0, copies = 0, unplaced = 0;
    int reads = 0, mipmappedReads = 0;  // the texture reads of the draws, of them filtered between levels

    void Clear() { *this = FrameLog{}; }
    int TargetOf(gfx::Surface* surface) {
        for (size_t i = 0; i < targets.size(); ++i)
            if (targets[i].key == surface) return static_cast<int>(i);
        const gfx::SurfaceDesc desc = surface->GetDesc();
        targets.push_back({surface, desc.width, desc.height, desc.format});
        return static_cast<int>(targets.size() - 1);
    }
    int TextureOf(const Texture& shape) {
        for (size_t i = 0; i < textures.size(); ++i)
            if (textures[i].key == shape.key) return static_cast<int>(i);
        textures.push_back(shape);
        return static_cast<int>(textures.size() - 1);
    }
};

// Where an indexed draw of a vertex program is placed: as one of the level's model parts (its
// world matrix found), as a part of a model buffer whose matrix is not found, or not a model's
// at all (decals, particles and the like, whose vertices are in the world already).
enum class Placement { kPlaced, kUnplaced, kNotModel };
// The placement of a draw, by its vertex buffer and range and the vertex constants it is drawn
// with (kMaxVertexConstants registers of four floats).
using WorldOfDraw = std::function<Placement(const gfx::VertexBuffer* vertices, int32_t baseVertex, uint32_t startIndex,
                                            uint32_t primitives, const float* constants, Matrix44& world)>;

uint32_t VerticesOf(uint32_t type, uint32_t primitives) {
    switch (type) {
        case gfx::kPtPointList: return primitives;
        case gfx::kPtLineList: return primitives * 2;
        case gfx::kPtLineStrip: return primitives + 1;
        case gfx::kPtTriangleList: return primitives * 3;
        case gfx::kPtTriangleStrip:
        case gfx::kPtTriangleFan: return primitives + 2;
        default: return 0;
    }
}

GLenum ModeOf(uint32_t type) {
    switch (type) {
        case gfx::kPtPointList: return GL_POINTS;
        case gfx::kPtLineList: return GL_LINES;
        case gfx::kPtLineStrip: return GL_LINE_STRIP;
        case gfx::kPtTriangleStrip: return GL_TRIANGLE_STRIP;
        case gfx::kPtTriangleFan: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

class TracingDevice final : public gfx::Device {
public:
    explicit TracingDevice(gfx::Ref<gfx::Device> inner) : m_Inner(std::move(inner)) {}
    gfx::Device& Inner() { return *m_Inner; }
    void Record(FrameLog* log, WorldOfDraw worldOf) {
        m_Log = log;
        m_WorldOf = std::move(worldOf);
        m_Target = nullptr;
        m_StagesOf.clear();  // GL may have given a program's name to another since
        m_ReadsPending = false;
    }
    void Stop() {
        m_Log = nullptr;
        m_WorldOf = nullptr;
    }

    gfx::Result TestCooperativeLevel() override { return m_Inner->TestCooperativeLevel(); }
    gfx::Result Reset(gfx::PresentParameters& params) override { return m_Inner->Reset(params); }
    gfx::Result Present(const gfx::Rect* s, const gfx::Rect* d, gfx::WindowHandle w) override {
        return m_Inner->Present(s, d, w);
    }
    gfx::Result GetDeviceCaps(gfx::Caps& out) override { return m_Inner->GetDeviceCaps(out); }
    gfx::Result Clear(uint32_t count, const gfx::Rect* rects, uint32_t flags, uint32_t colour, float z,
                      uint32_t stencil) override {
        if (m_Log) NoteClear(flags, colour, z, stencil);
        return m_Inner->Clear(count, rects, flags, colour, z, stencil);
    }
    gfx::Result BeginScene() override { return m_Inner->BeginScene(); }
    gfx::Result EndScene() override { return m_Inner->EndScene(); }
    gfx::Result SetTransform(uint32_t state, const Matrix44& matrix) override {
        return m_Inner->SetTransform(state, matrix);
    }
    gfx::Result GetTransform(uint32_t state, Matrix44& out) override { return m_Inner->GetTransform(state, out); }
    gfx::Result SetViewport(const gfx::Viewport& viewport) override { return m_Inner->SetViewport(viewport); }
    gfx::Result GetViewport(gfx::Viewport& out) override { return m_Inner->GetViewport(out); }
    gfx::Result SetRenderState(uint32_t state, uint32_t value) override { return m_Inner->SetRenderState(state, value); }
    gfx::Result GetRenderState(uint32_t state, uint32_t& out) override { return m_Inner->GetRenderState(state, out); }
    gfx::Result SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override {
        return m_Inner->SetSamplerState(sampler, state, value);
    }
    gfx::Result GetSamplerState(uint32_t sampler, uint32_t state, uint32_t& out) override {
        return m_Inner->GetSamplerState(sampler, state, out);
    }
    gfx::Result SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override {
        return m_Inner->SetTextureStageState(stage, state, value);
    }
    gfx::Result GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& out) override {
        return m_Inner->GetTextureStageState(stage, state, out);
    }
    gfx::Result SetClipPlane(uint32_t index, const float plane[4]) override { return m_Inner->SetClipPlane(index, plane); }
    gfx::Result GetClipPlane(uint32_t index, float out[4]) override { return m_Inner->GetClipPlane(index, out); }
    gfx::Result SetLight(uint32_t index, const gfx::Light& light) override { return m_Inner->SetLight(index, light); }
    gfx::Result GetLight(uint32_t index, gfx::Light& out) override { return m_Inner->GetLight(index, out); }
    gfx::Result LightEnable(uint32_t index, bool enable) override { return m_Inner->LightEnable(index, enable); }
    gfx::Result GetLightEnable(uint32_t index, bool& out) override { return m_Inner->GetLightEnable(index, out); }
    gfx::Result SetMaterial(const gfx::Material& material) override { return m_Inner->SetMaterial(material); }
    gfx::Result GetMaterial(gfx::Material& out) override { return m_Inner->GetMaterial(out); }
    gfx::Result SetTexture(uint32_t stage, gfx::BaseTexture* texture) override { return m_Inner->SetTexture(stage, texture); }
    gfx::Result GetTexture(uint32_t stage, gfx::Ref<gfx::BaseTexture>& out) override {
        return m_Inner->GetTexture(stage, out);
    }
    gfx::Result SetStreamSource(uint32_t stream, gfx::VertexBuffer* buffer, uint32_t offset, uint32_t stride) override {
        return m_Inner->SetStreamSource(stream, buffer, offset, stride);
    }
    gfx::Result GetStreamSource(uint32_t stream, gfx::Ref<gfx::VertexBuffer>& out, uint32_t& offset,
                                uint32_t& stride) override {
        return m_Inner->GetStreamSource(stream, out, offset, stride);
    }
    gfx::Result SetIndices(gfx::IndexBuffer* indices) override { return m_Inner->SetIndices(indices); }
    gfx::Result GetIndices(gfx::Ref<gfx::IndexBuffer>& out) override { return m_Inner->GetIndices(out); }
    gfx::Result SetVertexDeclaration(gfx::VertexDeclaration* declaration) override {
        return m_Inner->SetVertexDeclaration(declaration);
    }
    gfx::Result GetVertexDeclaration(gfx::Ref<gfx::VertexDeclaration>& out) override {
        return m_Inner->GetVertexDeclaration(out);
    }
    gfx::Result SetFVF(uint32_t fvf) override { return m_Inner->SetFVF(fvf); }
    gfx::Result GetFVF(uint32_t& out) override { return m_Inner->GetFVF(out); }
    gfx::Result SetVertexShader(gfx::VertexShader* shader) override { return m_Inner->SetVertexShader(shader); }
    gfx::Result GetVertexShader(gfx::Ref<gfx::VertexShader>& out) override { return m_Inner->GetVertexShader(out); }
    gfx::Result SetPixelShader(gfx::PixelShader* shader) override { return m_Inner->SetPixelShader(shader); }
    gfx::Result GetPixelShader(gfx::Ref<gfx::PixelShader>& out) override { return m_Inner->GetPixelShader(out); }
    gfx::Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override {
        return m_Inner->SetVertexShaderConstantF(start, data, count);
    }
    gfx::Result GetVertexShaderConstantF(uint32_t start, float* out, uint32_t count) override {
        return m_Inner->GetVertexShaderConstantF(start, out, count);
    }
    gfx::Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override {
        return m_Inner->SetPixelShaderConstantF(start, data, count);
    }
    gfx::Result GetPixelShaderConstantF(uint32_t start, float* out, uint32_t count) override {
        return m_Inner->GetPixelShaderConstantF(start, out, count);
    }
    gfx::Result DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) override {
        if (m_Log) NoteStreamDraw(type, startVertex, primitiveCount);
        const gfx::Result result = m_Inner->DrawPrimitive(type, startVertex, primitiveCount);
        if (m_Log) KeepActiveReads();
        return result;
    }
    gfx::Result DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t startIndex, uint32_t primitiveCount) override {
        if (m_Log) NoteIndexedDraw(type, baseVertexIndex, minIndex, numVertices, startIndex, primitiveCount);
        const gfx::Result result =
            m_Inner->DrawIndexedPrimitive(type, baseVertexIndex, minIndex, numVertices, startIndex, primitiveCount);
        if (m_Log) KeepActiveReads();
        return result;
    }
    gfx::Result DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override {
        if (m_Log) NoteMemoryDraw(type, primitiveCount, vertices, stride);
        const gfx::Result result = m_Inner->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
        if (m_Log) KeepActiveReads();
        return result;
    }
    gfx::Result BeginStateBlock() override { return m_Inner->BeginStateBlock(); }
    gfx::Result EndStateBlock(gfx::Ref<gfx::StateBlock>& out) override { return m_Inner->EndStateBlock(out); }
    gfx::Result GetBackBuffer(uint32_t index, gfx::Ref<gfx::Surface>& out) override {
        return m_Inner->GetBackBuffer(index, out);
    }
    gfx::Result SetRenderTarget(uint32_t index, gfx::Surface* surface) override {
        return m_Inner->SetRenderTarget(index, surface);
    }
    gfx::Result GetRenderTarget(uint32_t index, gfx::Ref<gfx::Surface>& out) override {
        return m_Inner->GetRenderTarget(index, out);
    }
    gfx::Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                            gfx::Ref<gfx::Surface>& out) override {
        return m_Inner->CreateOffscreenPlainSurface(width, height, format, pool, out);
    }
    gfx::Result GetRenderTargetData(gfx::Surface* target, gfx::Surface* dest) override {
        return m_Inner->GetRenderTargetData(target, dest);
    }
    gfx::Result StretchRect(gfx::Surface* source, const gfx::Rect* sourceRect, gfx::Surface* dest,
                            const gfx::Rect* destRect) override {
        if (m_Log && source && dest) NoteCopy(source, sourceRect, dest, destRect);
        return m_Inner->StretchRect(source, sourceRect, dest, destRect);
    }
    gfx::Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                              uint32_t pool, gfx::Ref<gfx::Texture>& out) override {
        return m_Inner->CreateTexture(width, height, levels, usage, format, pool, out);
    }
    gfx::Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                  gfx::Ref<gfx::CubeTexture>& out) override {
        return m_Inner->CreateCubeTexture(edge, levels, usage, format, pool, out);
    }
    gfx::Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                    uint32_t format, uint32_t pool, gfx::Ref<gfx::VolumeTexture>& out) override {
        return m_Inner->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, out);
    }
    gfx::Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                   gfx::Ref<gfx::VertexBuffer>& out) override {
        return m_Inner->CreateVertexBuffer(length, usage, fvf, pool, out);
    }
    gfx::Result CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                  gfx::Ref<gfx::IndexBuffer>& out) override {
        return m_Inner->CreateIndexBuffer(length, usage, format, pool, out);
    }
    gfx::Result CreateStateBlock(uint32_t type, gfx::Ref<gfx::StateBlock>& out) override {
        return m_Inner->CreateStateBlock(type, out);
    }
    gfx::Result CreateVertexDeclaration(const gfx::VertexElement* elements,
                                        gfx::Ref<gfx::VertexDeclaration>& out) override {
        return m_Inner->CreateVertexDeclaration(elements, out);
    }
    gfx::Result CreateVertexShader(const gfx::ProgramSource& source, gfx::Ref<gfx::VertexShader>& out) override {
        return m_Inner->CreateVertexShader(source, out);
    }
    gfx::Result CreatePixelShader(const gfx::ProgramSource& source, gfx::Ref<gfx::PixelShader>& out) override {
        return m_Inner->CreatePixelShader(source, out);
    }
    gfx::Result CreateFont(const gfx::FontDesc& desc, gfx::Ref<gfx::Font>& out) override {
        return m_Inner->CreateFont(desc, out);
    }

private:
    // The stages whose sampler the GL program current in the device's context reads, as the
    // driver compiled it (ProgramContract.h names the samplers by stage): a stage's sampler that
    // the program's code never reaches is not active. Every stage when the program has none.
    uint32_t ActiveStages() {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        if (program <= 0) return 0xFFu;
        if (auto it = m_StagesOf.find(static_cast<GLuint>(program)); it != m_StagesOf.end()) return it->second;
        GLint count = 0;
        glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_UNIFORMS, &count);
        uint32_t stages = 0;
        for (GLint u = 0; u < count; ++u) {
            char name[64] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(static_cast<GLuint>(program), static_cast<GLuint>(u), sizeof name, nullptr, &size, &type,
                               name);
            for (uint32_t stage = 0; stage < gfx::kMaxSamplers; ++stage)
                for (uint32_t kind : {gfx::kRTypeTexture, gfx::kRTypeCubeTexture, gfx::kRTypeVolumeTexture})
                    if (gfx::SamplerName(stage, kind) == name) stages |= 1u << stage;
        }
        return m_StagesOf[static_cast<GLuint>(program)] = stages;
    }
    // The settings of the sampler the device bound for a stage, as GL holds them.
    static void Sampling(FrameLog::Read& read) {
        GLint unit = GL_TEXTURE0, sampler = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glActiveTexture(GL_TEXTURE0 + read.stage);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glActiveTexture(static_cast<GLenum>(unit));
        if (sampler <= 0) return;
        const auto object = static_cast<GLuint>(sampler);
        glGetSamplerParameteriv(object, GL_TEXTURE_MIN_FILTER, &read.minFilter);
        glGetSamplerParameteriv(object, GL_TEXTURE_MAG_FILTER, &read.magFilter);
        glGetSamplerParameteriv(object, GL_TEXTURE_WRAP_S, &read.wrap[0]);
        glGetSamplerParameteriv(object, GL_TEXTURE_WRAP_T, &read.wrap[1]);
        glGetSamplerParameteriv(object, GL_TEXTURE_WRAP_R, &read.wrap[2]);
        glGetSamplerParameterfv(object, GL_TEXTURE_LOD_BIAS, &read.lodBias);
        glGetSamplerParameterfv(object, GL_TEXTURE_MIN_LOD, &read.minLod);
        glGetSamplerParameterfv(object, GL_TEXTURE_MAX_ANISOTROPY, &read.anisotropy);
    }
    // After the draw is handed to GL, in the device's context: the draw's reads are those of the
    // stages its program reads, each with the sampling the device gave it.
    void KeepActiveReads() {
        if (!m_ReadsPending) return;
        m_ReadsPending = false;
        FrameLog::Op& op = m_Log->ops.back();
        const uint32_t active = ActiveStages();
        uint32_t kept = 0;
        for (uint32_t i = 0; i < op.readCount; ++i) {
            FrameLog::Read read = op.reads[i];
            if (!(active & (1u << read.stage))) continue;
            Sampling(read);
            ++m_Log->reads;
            const bool betweenLevels = read.minFilter == GL_LINEAR_MIPMAP_LINEAR || read.minFilter == GL_NEAREST_MIPMAP_LINEAR;
            if (betweenLevels && read.target < 0 && m_Log->textures[static_cast<size_t>(read.texture)].levels > 1)
                ++m_Log->mipmappedReads;
            op.reads[kept++] = read;
        }
        op.readCount = kept;
    }
    uint32_t State(uint32_t state) {
        uint32_t value = 0;
        m_Inner->GetRenderState(state, value);
        return value;
    }
    // The current target and viewport, noted as a switch when the target changed.
    FrameLog::Op Begin(FrameLog::Op::Kind kind) {
        gfx::Ref<gfx::Surface> target;
        m_Inner->GetRenderTarget(0, target);
        if (target && target.Get() != m_Target) {
            m_Target = target.Get();
            FrameLog::Op change;
            change.kind = FrameLog::Op::kTarget;
            change.target = m_Log->TargetOf(target.Get());
            m_Log->ops.push_back(change);
            ++m_Log->switches;
        }
        FrameLog::Op op;
        op.kind = kind;
        m_Inner->GetViewport(op.viewport);
        return op;
    }
    void NoteClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
        FrameLog::Op op = Begin(FrameLog::Op::kClear);
        op.flags = flags;
        op.colour = colour;
        op.z = z;
        op.stencil = stencil;
        m_Log->ops.push_back(op);
        ++m_Log->clears;
    }
    void NoteCopy(gfx::Surface* source, const gfx::Rect* sourceRect, gfx::Surface* dest, const gfx::Rect* destRect) {
        FrameLog::Op op = Begin(FrameLog::Op::kCopy);
        op.target = m_Log->TargetOf(source);
        op.dest = m_Log->TargetOf(dest);
        const auto whole = [](const FrameLog::Target& t) {
            return gfx::Rect{0, 0, static_cast<int32_t>(t.width), static_cast<int32_t>(t.height)};
        };
        op.sourceRect = sourceRect ? *sourceRect : whole(m_Log->targets[static_cast<size_t>(op.target)]);
        op.destRect = destRect ? *destRect : whole(m_Log->targets[static_cast<size_t>(op.dest)]);
        m_Log->ops.push_back(op);
        ++m_Log->copies;
    }

    // Where the position of a vertex lies in the current layout, and whether it is already on the
    // screen (pre-transformed).
    bool Position(uint32_t& offset, uint32_t& floats, bool& screen) {
        gfx::Ref<gfx::VertexDeclaration> declaration;
        m_Inner->GetVertexDeclaration(declaration);
        if (declaration) {
            for (const gfx::VertexElement& e : declaration->GetElements()) {
                if (e.stream != 0 || e.usageIndex != 0) continue;
                if (e.usage != gfx::kDeclUsagePosition && e.usage != gfx::kDeclUsagePositionT) continue;
                if (e.type != gfx::kDeclTypeFloat3 && e.type != gfx::kDeclTypeFloat4) return false;
                offset = e.offset;
                floats = e.type == gfx::kDeclTypeFloat4 ? 4 : 3;
                screen = e.usage == gfx::kDeclUsagePositionT;
                return true;
            }
            return false;
        }
        uint32_t fvf = 0;
        m_Inner->GetFVF(fvf);
        offset = 0;
        screen = (fvf & gfx::kFvfPositionMask) == gfx::kFvfXyzRhw;
        floats = screen ? 4 : 3;
        return (fvf & gfx::kFvfPositionMask) != 0;
    }
    // Where the first set of texture coordinates lies in the current layout, as two floats or
    // more; false when the vertices have none.
    bool Coordinates(uint32_t& offset) {
        gfx::Ref<gfx::VertexDeclaration> declaration;
        m_Inner->GetVertexDeclaration(declaration);
        std::vector<gfx::VertexElement> elements;
        if (declaration) {
            elements = declaration->GetElements();
        } else {
            uint32_t fvf = 0;
            m_Inner->GetFVF(fvf);
            if (!gfx::DeclarationFromFvf(fvf, elements)) return false;
        }
        for (const gfx::VertexElement& e : elements)
            if (e.stream == 0 && e.usage == gfx::kDeclUsageTexCoord && e.usageIndex == 0 &&
                e.type >= gfx::kDeclTypeFloat2 && e.type <= gfx::kDeclTypeFloat4) {
                offset = e.offset;
                return true;
            }
        return false;
    }
    // The matrix from a vertex's position to the clip space of the frame; `model` is left true
    // only for a draw of a model part (or any indexed draw without a vertex program).
    Matrix44 ClipMatrix(bool& model, int32_t baseVertex, uint32_t startIndex, uint32_t primitives) {
        gfx::Ref<gfx::VertexShader> program;
        m_Inner->GetVertexShader(program);
        if (!program) {
            Matrix44 world, view, projection;
            m_Inner->GetTransform(gfx::kTransformWorld, world);
            m_Inner->GetTransform(gfx::kTransformView, view);
            m_Inner->GetTransform(gfx::kTransformProjection, projection);
            return world * view * projection;
        }
        Matrix44 world = MatrixIdentity();
        gfx::Ref<gfx::VertexBuffer> vertices;
        uint32_t offset = 0, stride = 0;
        m_Inner->GetStreamSource(0, vertices, offset, stride);
        if (model) {
            float constants[gfx::kMaxVertexConstants * 4] = {};
            m_Inner->GetVertexShaderConstantF(0, constants, gfx::kMaxVertexConstants);
            const Placement placement = m_WorldOf ? m_WorldOf(vertices.Get(), baseVertex, startIndex, primitives,
                                                              constants, world)
                                                  : Placement::kUnplaced;
            if (placement != Placement::kPlaced) world = MatrixIdentity();
            if (placement == Placement::kUnplaced) ++m_Log->unplaced;
            model = placement != Placement::kNotModel;
        }
        return world * FrameViewProjection;
    }
    // The enabled clip planes, as planes of the stored clip-space vertices: a vertex program's
    // planes are in the old clip space already; without one they are in world space.
    void ClipPlanes(FrameLog::States& s, bool screen) {
        s.clipMask = screen ? 0 : State(gfx::kRsClipPlaneEnable) & 0x3F;
        if (!s.clipMask) return;
        gfx::Ref<gfx::VertexShader> program;
        m_Inner->GetVertexShader(program);
        Matrix44 fromClip = MatrixIdentity();
        if (!program) {
            Matrix44 view, projection;
            m_Inner->GetTransform(gfx::kTransformView, view);
            m_Inner->GetTransform(gfx::kTransformProjection, projection);
            MatrixInverse(fromClip, nullptr, view * projection);
        }
        for (int i = 0; i < 6; ++i) {
            if (!(s.clipMask & (1u << i))) continue;
            float p[4] = {};
            m_Inner->GetClipPlane(static_cast<uint32_t>(i), p);
            float q[4];
            for (int j = 0; j < 4; ++j)
                q[j] = fromClip.m[j][0] * p[0] + fromClip.m[j][1] * p[1] + fromClip.m[j][2] * p[2] + fromClip.m[j][3] * p[3];
            // Stored depth is 2 z - w.
            s.planes[i][0] = q[0];
            s.planes[i][1] = q[1];
            s.planes[i][2] = 0.5f * q[2];
            s.planes[i][3] = q[3] + 0.5f * q[2];
        }
    }
    FrameLog::States States(bool screen) {
        FrameLog::States s;
        ClipPlanes(s, screen);
        s.blend = State(gfx::kRsAlphaBlendEnable) != 0;
        s.depth = State(gfx::kRsZEnable) != 0;
        s.depthWrite = State(gfx::kRsZWriteEnable) != 0;
        s.depthFunc = State(gfx::kRsZFunc);
        s.colourMask = State(gfx::kRsColorWriteEnable) & 0xF;
        s.cull = State(gfx::kRsCullMode);
        s.stencil = State(gfx::kRsStencilEnable) != 0;
        if (s.stencil) {
            s.stencilFunc = State(gfx::kRsStencilFunc);
            s.stencilRef = State(gfx::kRsStencilRef);
            s.stencilMask = State(gfx::kRsStencilMask);
            s.stencilWriteMask = State(gfx::kRsStencilWriteMask);
            s.stencilOps[0] = State(gfx::kRsStencilFail);
            s.stencilOps[1] = State(gfx::kRsStencilZFail);
            s.stencilOps[2] = State(gfx::kRsStencilPass);
            s.twoSided = State(gfx::kRsTwoSidedStencilMode) != 0;
            if (s.twoSided) {
                s.ccwStencilFunc = State(gfx::kRsCcwStencilFunc);
                s.ccwStencilOps[0] = State(gfx::kRsCcwStencilFail);
                s.ccwStencilOps[1] = State(gfx::kRsCcwStencilZFail);
                s.ccwStencilOps[2] = State(gfx::kRsCcwStencilPass);
            }
        }
        return s;
    }
    // The texture reads a draw's pixels may make: each stage that has a texture, up to the
    // first stage switched off when there is no pixel program. KeepActiveReads keeps those the
    // GL program reads.
    void NoteReads(FrameLog::Op& op) {
        gfx::Ref<gfx::PixelShader> program;
        m_Inner->GetPixelShader(program);
        for (uint32_t stage = 0; stage < gfx::kMaxTextureStages; ++stage) {
            if (!program) {
                uint32_t colourOp = gfx::kTopDisable;
                m_Inner->GetTextureStageState(stage, gfx::kTssColorOp, colourOp);
                if (colourOp == gfx::kTopDisable) break;
            }
            gfx::Ref<gfx::BaseTexture> texture;
            m_Inner->GetTexture(stage, texture);
            if (!texture) continue;
            FrameLog::Read read;
            read.stage = stage;
            read.type = texture->GetType();
            FrameLog::Texture shape{texture.Get(), read.type, gfx::kFmtA8R8G8B8, 1, 1, 1, texture->GetLevelCount()};
            if (read.type == gfx::kRTypeTexture) {
                auto* plain = static_cast<gfx::Texture*>(texture.Get());
                gfx::Ref<gfx::Surface> level;
                plain->GetSurfaceLevel(0, level);
                for (size_t i = 0; i < m_Log->targets.size(); ++i)
                    if (level && m_Log->targets[i].key == level.Get()) read.target = static_cast<int>(i);
                gfx::SurfaceDesc desc;
                plain->GetLevelDesc(0, desc);
                shape.format = desc.format, shape.width = desc.width, shape.height = desc.height;
            } else if (read.type == gfx::kRTypeCubeTexture) {
                gfx::SurfaceDesc desc;
                static_cast<gfx::CubeTexture*>(texture.Get())->GetLevelDesc(0, desc);
                shape.format = desc.format, shape.width = shape.height = desc.width;
            } else if (read.type == gfx::kRTypeVolumeTexture) {
                gfx::VolumeDesc desc;
                static_cast<gfx::VolumeTexture*>(texture.Get())->GetLevelDesc(0, desc);
                shape.format = desc.format, shape.width = desc.width, shape.height = desc.height, shape.depth = desc.depth;
            } else {
                continue;
            }
            if (read.target < 0) read.texture = m_Log->TextureOf(shape);
            op.reads[op.readCount++] = read;
        }
        m_ReadsPending = true;
    }
    // A draw of `vertices` vertices of `stride` bytes (and `indices` of them, when indexed), into
    // the log's clip-space store.
    void NoteDraw(uint32_t type, const uint8_t* vertices, uint32_t count, uint32_t stride, const uint32_t* indices,
                  uint32_t indexCount, bool streamed, bool fromModelBuffers, int32_t baseVertex = 0,
                  uint32_t startIndex = 0, uint32_t primitives = 0) {
        FrameLog::Op op = Begin(FrameLog::Op::kDraw);
        uint32_t offset = 0, floats = 3;
        bool screen = false;
        ++m_Log->draws;
        if (!vertices || !Position(offset, floats, screen)) return;
        bool model = fromModelBuffers && !screen;
        const Matrix44 toClip = screen ? MatrixIdentity() : ClipMatrix(model, baseVertex, startIndex, primitives);
        op.first = static_cast<uint32_t>(m_Log->clip.size() / 4);
        uint32_t coordinates = 0;
        op.coordinates = Coordinates(coordinates);
        const float w = std::max(1.0f, static_cast<float>(op.viewport.width));
        const float h = std::max(1.0f, static_cast<float>(op.viewport.height));
        for (uint32_t i = 0; i < count; ++i) {
            float p[4] = {0, 0, 0, 1};
            std::memcpy(p, vertices + static_cast<size_t>(i) * stride + offset, floats * sizeof(float));
            Vec4 c;
            if (screen) {
                c = Vec4{(p[0] - static_cast<float>(op.viewport.x) + 0.5f) / w * 2.0f - 1.0f,
                         1.0f - (p[1] - static_cast<float>(op.viewport.y) + 0.5f) / h * 2.0f, p[2], 1.0f};
            } else {
                c = Vec4Transform(Vec4{p[0], p[1], p[2], 1.0f}, toClip);
            }
            // Depth 0 to w in the old clip space, -w to w in GL's.
            m_Log->clip.insert(m_Log->clip.end(), {c.x, c.y, 2.0f * c.z - c.w, c.w});
            float uv[2] = {0, 0};
            if (op.coordinates) std::memcpy(uv, vertices + static_cast<size_t>(i) * stride + coordinates, sizeof uv);
            m_Log->coordinates.insert(m_Log->coordinates.end(), {uv[0], uv[1]});
        }
        op.mode = ModeOf(type);
        op.vertexCount = count;
        op.streamed = streamed;
        if (indices) {
            op.indexed = true;
            op.indexFirst = static_cast<uint32_t>(m_Log->indices.size());
            op.count = indexCount;
            m_Log->indices.insert(m_Log->indices.end(), indices, indices + indexCount);
        } else {
            op.count = count;
        }
        op.states = States(screen);
        NoteReads(op);
        if (screen)
            ++m_Log->screenDraws;
        else if (model)
            ++m_Log->modelDraws;
        m_Log->ops.push_back(op);
    }
    void NoteMemoryDraw(uint32_t type, uint32_t primitives, const void* vertices, uint32_t stride) {
        NoteDraw(type, static_cast<const uint8_t*>(vertices), VerticesOf(type, primitives), stride, nullptr, 0, true,
                 false);
    }
    void NoteStreamDraw(uint32_t type, uint32_t startVertex, uint32_t primitives) {
        gfx::Ref<gfx::VertexBuffer> buffer;
        uint32_t offset = 0, stride = 0;
        m_Inner->GetStreamSource(0, buffer, offset, stride);
        const uint32_t count = VerticesOf(type, primitives);
        void* data = nullptr;
        if (!buffer || !stride ||
            buffer->Lock(offset + startVertex * stride, count * stride, &data, gfx::kLockReadOnly) != gfx::kOk)
            data = nullptr;
        NoteDraw(type, static_cast<const uint8_t*>(data), count, stride, nullptr, 0, false, false);
        if (data) buffer->Unlock();
    }
    void NoteIndexedDraw(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                         uint32_t startIndex, uint32_t primitives) {
        gfx::Ref<gfx::VertexBuffer> buffer;
        gfx::Ref<gfx::IndexBuffer> indexBuffer;
        uint32_t offset = 0, stride = 0;
        m_Inner->GetStreamSource(0, buffer, offset, stride);
        m_Inner->GetIndices(indexBuffer);
        const uint32_t indexCount = VerticesOf(type, primitives);
        const uint32_t size = indexBuffer && indexBuffer->GetFormat() == gfx::kFmtIndex32 ? 4 : 2;
        void* vertexData = nullptr;
        void* indexData = nullptr;
        const int64_t firstVertex = static_cast<int64_t>(baseVertex) + minIndex;
        if (buffer && indexBuffer && stride && firstVertex >= 0 &&
            buffer->Lock(offset + static_cast<uint32_t>(firstVertex) * stride, numVertices * stride, &vertexData,
                         gfx::kLockReadOnly) != gfx::kOk)
            vertexData = nullptr;
        if (vertexData &&
            indexBuffer->Lock(startIndex * size, indexCount * size, &indexData, gfx::kLockReadOnly) != gfx::kOk)
            indexData = nullptr;
        std::vector<uint32_t> indices(indexCount);
        for (uint32_t i = 0; indexData && i < indexCount; ++i) {
            const uint32_t index = size == 4 ? static_cast<const uint32_t*>(indexData)[i]
                                             : static_cast<const uint16_t*>(indexData)[i];
            // From the draw's first vertex on; an index outside the range reads its first vertex.
            indices[i] = index >= minIndex && index - minIndex < numVertices ? index - minIndex : 0;
        }
        NoteDraw(type, indexData ? static_cast<const uint8_t*>(vertexData) : nullptr, numVertices, stride,
                 indices.data(), indexCount, false, true, baseVertex, startIndex, primitives);
        if (indexData) indexBuffer->Unlock();
        if (vertexData) buffer->Unlock();
    }

    gfx::Ref<gfx::Device> m_Inner;
    FrameLog* m_Log = nullptr;
    WorldOfDraw m_WorldOf;
    const gfx::Surface* m_Target = nullptr;
    // The stages each GL program reads, and whether the last draw noted waits for its program.
    std::unordered_map<GLuint, uint32_t> m_StagesOf;
    bool m_ReadsPending = false;
};

// Waits until the renderer's device has run every command given so far.
void FinishGpu() {
    auto* tracer = static_cast<TracingDevice*>(RenderDevice::Instance().GetDevice());
    if (gfx::GlDeviceControl* control = tracer ? gfx::GlControlOf(&tracer->Inner()) : nullptr) control->Finish();
}

// The GL system on EGL, making its devices behind a tracing device.
class TracingSystem final : public gfx::System {
public:
    explicit TracingSystem(gfx::Ref<gfx::System> inner) : m_Inner(std::move(inner)) {}
    uint32_t GetAdapterCount() override { return m_Inner->GetAdapterCount(); }
    gfx::Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, gfx::AdapterIdentifier& out) override {
        return m_Inner->GetAdapterIdentifier(adapter, flags, out);
    }
    gfx::Result GetDeviceCaps(uint32_t adapter, uint32_t deviceType, gfx::Caps& out) override {
        return m_Inner->GetDeviceCaps(adapter, deviceType, out);
    }
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override {
        return m_Inner->GetAdapterModeCount(adapter, format);
    }
    gfx::Result EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, gfx::DisplayMode& out) override {
        return m_Inner->EnumAdapterModes(adapter, format, index, out);
    }
    gfx::Result GetAdapterDisplayMode(uint32_t adapter, gfx::DisplayMode& out) override {
        return m_Inner->GetAdapterDisplayMode(adapter, out);
    }
    gfx::Result CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                                  uint32_t resourceType, uint32_t checkFormat) override {
        return m_Inner->CheckDeviceFormat(adapter, deviceType, adapterFormat, usage, resourceType, checkFormat);
    }
    gfx::Result CreateDevice(uint32_t adapter, uint32_t deviceType, gfx::WindowHandle focusWindow, uint32_t flags,
                             gfx::PresentParameters& params, gfx::Ref<gfx::Device>& out) override {
        gfx::Ref<gfx::Device> inner;
        const gfx::Result result = m_Inner->CreateDevice(adapter, deviceType, focusWindow, flags, params, inner);
        out = inner ? gfx::Ref<gfx::Device>(new TracingDevice(inner)) : nullptr;
        return result;
    }

private:
    gfx::Ref<gfx::System> m_Inner;
};

// The floor: a frame's log issued again with bare GL in a context of its own: the same targets
// (sizes and formats), clears, copies and draws (the same triangles, already in clip space, with
// the same blending, depth, stencil, colour writes and culling; the vertices the frame gave from
// memory uploaded before their draw). Each pixel's shading is a trivial program that makes the
// draw's texture reads and sums them: a texture of the same kind, size, level count and format
// as each one the frame read (filled once, with any texels), or the target it read, through a
// sampler of the same filters, wrapping, level bias and limit; at the vertices' first texture
// coordinates, interpolated across the triangles as the frame's, or, for vertices without any,
// at the pixel's place with one texel a pixel.
struct BareReplay {
    std::unique_ptr<gfx::gl::Context> context;
    std::string error;
    FrameLog log;
    std::vector<float> vertices;  // six floats a vertex: its clip-space position, its coordinates
    GLuint vao = 0, vbo = 0, ibo = 0, stream = 0, standIn = 0;
    struct Target {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        uint32_t width = 0, height = 0;
    };
    std::vector<Target> targets;
    std::vector<GLuint> depths;
    // The textures made for the log's, by index, and what each is bound to.
    std::vector<GLuint> textures;
    std::vector<GLenum> textureKinds;
    // One program for each kind of shading: its reads' kinds and whether it reads at texture
    // coordinates.
    struct Program {
        std::string key;
        GLuint program = 0;
        GLint planes = -1;
    };
    std::vector<Program> programs;
    // One sampler for each set of settings.
    struct Sampler {
        FrameLog::Read settings;
        GLuint sampler = 0;
    };
    std::vector<Sampler> samplers;
    // Per draw op: its program, and the texture, its binding point and the sampler of each read.
    struct Shading {
        int program = 0;
        GLuint texture[gfx::kMaxTextureStages] = {};
        GLenum kind[gfx::kMaxTextureStages] = {};
        GLuint sampler[gfx::kMaxTextureStages] = {};
    };
    std::vector<Shading> shadings;

    ~BareReplay() { Release(); }
    void Release() {
        if (!context) return;
        context->MakeCurrent();
        for (Target& t : targets) {
            glDeleteFramebuffers(1, &t.framebuffer);
            glDeleteTextures(1, &t.colour);
        }
        targets.clear();
        glDeleteRenderbuffers(static_cast<GLsizei>(depths.size()), depths.data());
        depths.clear();
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        textures.clear();
        textureKinds.clear();
        for (Program& p : programs) glDeleteProgram(p.program);
        programs.clear();
        for (Sampler& s : samplers) glDeleteSamplers(1, &s.sampler);
        samplers.clear();
        shadings.clear();
        GLuint buffers[3] = {vbo, ibo, stream};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &vao);
        glDeleteTextures(1, &standIn);
        vbo = ibo = stream = vao = standIn = 0;
    }

    static GLenum KindOf(uint32_t type) {
        return type == gfx::kRTypeCubeTexture ? GL_TEXTURE_CUBE_MAP
               : type == gfx::kRTypeVolumeTexture ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    }
    // The program that makes the reads of `op`, made on first need: each read a texture look-up
    // summed into the colour, a cube read along the direction of its coordinates, a volume read
    // at the middle of its depth.
    int ProgramOf(const FrameLog::Op& op, std::string& compileLog) {
        // A draw without reads has no use for its coordinates.
        std::string key = op.readCount == 0 ? "" : op.coordinates ? "uv" : "screen";
        for (uint32_t i = 0; i < op.readCount; ++i)
            key += op.reads[i].type == gfx::kRTypeCubeTexture ? 'c' : op.reads[i].type == gfx::kRTypeVolumeTexture ? 'v' : 't';
        for (size_t i = 0; i < programs.size(); ++i)
            if (programs[i].key == key) return static_cast<int>(i);
        const char* vs = "#version 330 core\nlayout(location = 0) in vec4 p; layout(location = 1) in vec2 q;\n"
                         "uniform vec4 planes[6]; out vec2 uv; out float gl_ClipDistance[6];\n"
                         "void main() { gl_Position = p; uv = q;\n"
                         "    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(p, planes[i]); }\n";
        std::string fs = "#version 330 core\nin vec2 uv; out vec4 c;\n";
        std::string body = "void main() {\n    vec4 sum = vec4(0.5);\n";
        for (uint32_t i = 0; i < op.readCount; ++i) {
            const std::string t = "t" + std::to_string(i);
            const uint32_t type = op.reads[i].type;
            fs += std::string("uniform ") +
                  (type == gfx::kRTypeCubeTexture ? "samplerCube " : type == gfx::kRTypeVolumeTexture ? "sampler3D " : "sampler2D ") +
                  t + ";\n";
            const std::string at =
                op.coordinates ? "uv" : "gl_FragCoord.xy / vec2(textureSize(" + t + ", 0).xy)";
            if (type == gfx::kRTypeCubeTexture)
                body += "    sum += texture(" + t + ", vec3(" + at + " * 2.0 - 1.0, 1.0));\n";
            else if (type == gfx::kRTypeVolumeTexture)
                body += "    sum += texture(" + t + ", vec3(" + at + ", 0.5));\n";
            else
                body += "    sum += texture(" + t + ", " + at + ");\n";
        }
        fs += body + "    c = sum * 0.25;\n}\n";
        const GLuint v = gfx::gl::CompileShader(GL_VERTEX_SHADER, vs, compileLog);
        const GLuint f = gfx::gl::CompileShader(GL_FRAGMENT_SHADER, fs.c_str(), compileLog);
        Program made;
        made.key = key;
        made.program = glCreateProgram();
        glAttachShader(made.program, v);
        glAttachShader(made.program, f);
        glLinkProgram(made.program);
        glDeleteShader(v);
        glDeleteShader(f);
        made.planes = glGetUniformLocation(made.program, "planes");
        glUseProgram(made.program);
        for (uint32_t i = 0; i < op.readCount; ++i)
            glUniform1i(glGetUniformLocation(made.program, ("t" + std::to_string(i)).c_str()), static_cast<GLint>(i));
        glUseProgram(0);
        programs.push_back(made);
        return static_cast<int>(programs.size() - 1);
    }
    // The sampler of a read's settings.
    GLuint SamplerOf(const FrameLog::Read& r) {
        const auto same = [&](const FrameLog::Read& s) {
            return s.minFilter == r.minFilter && s.magFilter == r.magFilter && std::equal(s.wrap, s.wrap + 3, r.wrap) &&
                   s.lodBias == r.lodBias && s.minLod == r.minLod && s.anisotropy == r.anisotropy;
        };
        for (const Sampler& s : samplers)
            if (same(s.settings)) return s.sampler;
        Sampler made{r, 0};
        glGenSamplers(1, &made.sampler);
        glSamplerParameteri(made.sampler, GL_TEXTURE_WRAP_S, r.wrap[0]);
        glSamplerParameteri(made.sampler, GL_TEXTURE_WRAP_T, r.wrap[1]);
        glSamplerParameteri(made.sampler, GL_TEXTURE_WRAP_R, r.wrap[2]);
        glSamplerParameteri(made.sampler, GL_TEXTURE_MIN_FILTER, r.minFilter);
        glSamplerParameteri(made.sampler, GL_TEXTURE_MAG_FILTER, r.magFilter);
        if (r.anisotropy > 1.0f) glSamplerParameterf(made.sampler, GL_TEXTURE_MAX_ANISOTROPY, r.anisotropy);
        glSamplerParameterf(made.sampler, GL_TEXTURE_LOD_BIAS, r.lodBias);
        glSamplerParameterf(made.sampler, GL_TEXTURE_MIN_LOD, r.minLod);
        samplers.push_back(made);
        return made.sampler;
    }
    // A texture of the shape, its every level filled with texels of no pattern, in the format
    // the GL device gives the frame's (compressed ones as blocks).
    GLuint MakeTexture(const FrameLog::Texture& t, const gfx::gl::Features& features) {
        gfx::gl::FormatInfo info;
        const GLenum kind = KindOf(t.type);
        // No volume texture is held as blocks.
        if (!gfx::gl::LookupFormat(t.format, features, info) || info.internal == 0 ||
            (info.compressed && kind == GL_TEXTURE_3D))
            info = gfx::gl::FormatInfo{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        GLuint made = 0;
        glGenTextures(1, &made);
        glBindTexture(kind, made);
        const uint32_t levels = std::max(1u, t.levels);
        glTexParameteri(kind, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(kind, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        std::vector<uint32_t> texels;
        for (uint32_t level = 0; level < levels; ++level) {
            const uint32_t w = std::max(1u, t.width >> level), h = std::max(1u, t.height >> level);
            const uint32_t d = t.type == gfx::kRTypeVolumeTexture ? std::max(1u, t.depth >> level) : 1u;
            const size_t blocks = size_t((w + 3) / 4) * ((h + 3) / 4) * d;
            const size_t bytes = info.compressed ? blocks * (info.internal == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ? 8 : 16)
                                                 : size_t(w) * h * d * 4;
            texels.resize((bytes + 3) / 4);
            for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint32_t>((i + level) * 2654435761u);
            const auto image = [&](GLenum target) {
                const GLsizei gw = static_cast<GLsizei>(w), gh = static_cast<GLsizei>(h), gd = static_cast<GLsizei>(d);
                const GLint l = static_cast<GLint>(level);
                if (kind == GL_TEXTURE_3D)
                    glTexImage3D(target, l, static_cast<GLint>(info.internal), gw, gh, gd, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                 texels.data());
                else if (info.compressed)
                    glCompressedTexImage2D(target, l, info.internal, gw, gh, 0, static_cast<GLsizei>(bytes), texels.data());
                else
                    glTexImage2D(target, l, static_cast<GLint>(info.internal), gw, gh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                 texels.data());
            };
            if (kind == GL_TEXTURE_CUBE_MAP)
                for (GLenum face = 0; face < 6; ++face) image(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
            else
                image(kind);
        }
        return made;
    }
    static void Formats(uint32_t format, GLenum& internal, GLenum& pixel, GLenum& type) {
        switch (format) {
            case gfx::kFmtA16B16G16R16F: internal = GL_RGBA16F, pixel = GL_RGBA, type = GL_HALF_FLOAT; return;
            case gfx::kFmtA32B32G32R32F: internal = GL_RGBA32F, pixel = GL_RGBA, type = GL_FLOAT; return;
            case gfx::kFmtG16R16F: internal = GL_RG16F, pixel = GL_RG, type = GL_HALF_FLOAT; return;
            case gfx::kFmtR16F: internal = GL_R16F, pixel = GL_RED, type = GL_HALF_FLOAT; return;
            case gfx::kFmtR32F: internal = GL_R32F, pixel = GL_RED, type = GL_FLOAT; return;
            default: internal = GL_RGBA8, pixel = GL_RGBA, type = GL_UNSIGNED_BYTE; return;
        }
    }

    // Takes the log of a frame and makes what issuing it again needs.
    bool Build(FrameLog frame) {
        if (!context) {
            context = gfx::gl::MakeSurfacelessContext(error);
            if (!context) return false;
        }
        Release();
        log = std::move(frame);
        context->MakeCurrent();
        gfx::gl::Features features;
        features.compressedTextures = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
        features.floatTargets = true;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glGenBuffers(1, &stream);
        // Each vertex its clip-space position and its texture coordinates.
        const size_t vertexCount = log.clip.size() / 4;
        vertices.assign(vertexCount * 6, 0.0f);
        for (size_t i = 0; i < vertexCount; ++i) {
            std::memcpy(&vertices[i * 6], &log.clip[i * 4], 4 * sizeof(float));
            std::memcpy(&vertices[i * 6 + 4], &log.coordinates[i * 2], 2 * sizeof(float));
        }
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(log.indices.size() * sizeof(uint32_t)),
                     log.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // What a read of the target being drawn into reads instead (a target is never read while
        // it is drawn into).
        std::vector<uint32_t> texels(256 * 256);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
        glGenTextures(1, &standIn);
        glBindTexture(GL_TEXTURE_2D, standIn);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        for (const FrameLog::Texture& t : log.textures) {
            textures.push_back(MakeTexture(t, features));
            textureKinds.push_back(KindOf(t.type));
        }
        std::vector<std::pair<uint64_t, GLuint>> depthBySize;
        for (const FrameLog::Target& t : log.targets) {
            Target made;
            made.width = t.width;
            made.height = t.height;
            GLenum internal, pixel, type;
            Formats(t.format, internal, pixel, type);
            glGenTextures(1, &made.colour);
            glBindTexture(GL_TEXTURE_2D, made.colour);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(t.width),
                         static_cast<GLsizei>(t.height), 0, pixel, type, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // One depth and stencil buffer for the targets of a size, as the device keeps.
            const uint64_t size = (static_cast<uint64_t>(t.width) << 32) | t.height;
            GLuint depth = 0;
            for (const auto& [s, d] : depthBySize)
                if (s == size) depth = d;
            if (!depth) {
                glGenRenderbuffers(1, &depth);
                glBindRenderbuffer(GL_RENDERBUFFER, depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(t.width),
                                      static_cast<GLsizei>(t.height));
                depthBySize.emplace_back(size, depth);
                depths.push_back(depth);
            }
            glGenFramebuffers(1, &made.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made.colour, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
            targets.push_back(made);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Each draw's shading, with the target it draws into known for its reads of targets.
        std::string compileLog;
        int current = -1;
        for (const FrameLog::Op& op : log.ops) {
            if (op.kind == FrameLog::Op::kTarget) current = op.target;
            Shading shading;
            if (op.kind == FrameLog::Op::kDraw) {
                shading.program = ProgramOf(op, compileLog);
                for (uint32_t i = 0; i < op.readCount; ++i) {
                    const FrameLog::Read& r = op.reads[i];
                    if (r.target >= 0) {
                        shading.texture[i] = r.target != current ? targets[static_cast<size_t>(r.target)].colour : standIn;
                        shading.kind[i] = GL_TEXTURE_2D;
                    } else {
                        shading.texture[i] = textures[static_cast<size_t>(r.texture)];
                        shading.kind[i] = textureKinds[static_cast<size_t>(r.texture)];
                    }
                    shading.sampler[i] = SamplerOf(r);
                }
            }
            shadings.push_back(shading);
        }
        return glGetError() == GL_NO_ERROR || (error = "the replay's objects", false);
    }

    static GLenum Compare(uint32_t cmp) { return cmp >= gfx::kCmpNever && cmp <= gfx::kCmpAlways ? GL_NEVER + (cmp - 1) : GL_ALWAYS; }
    static GLenum StencilOp(uint32_t op) {
        static const GLenum ops[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
        return op >= 1 && op <= 8 ? ops[op - 1] : GL_KEEP;
    }
    static void Enable(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }
    // The picture keeps its orientation in clip space: the front faces are the clockwise ones, as
    // in the frame.
    static void Apply(const FrameLog::States& s) {
        Enable(GL_BLEND, s.blend);
        glBlendFunc(GL_ONE, GL_ONE);
        Enable(GL_DEPTH_TEST, s.depth);
        glDepthFunc(Compare(s.depthFunc));
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        glColorMask((s.colourMask & 1) != 0, (s.colourMask & 2) != 0, (s.colourMask & 4) != 0, (s.colourMask & 8) != 0);
        glFrontFace(GL_CW);
        Enable(GL_CULL_FACE, s.cull == gfx::kCullCw || s.cull == gfx::kCullCcw);
        glCullFace(s.cull == gfx::kCullCw ? GL_FRONT : GL_BACK);
        for (int i = 0; i < 6; ++i) Enable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(i), (s.clipMask & (1u << i)) != 0);
        Enable(GL_STENCIL_TEST, s.stencil);
        if (!s.stencil) return;
        glStencilMask(s.stencilWriteMask);
        glStencilFuncSeparate(GL_FRONT, Compare(s.stencilFunc), static_cast<GLint>(s.stencilRef), s.stencilMask);
        glStencilOpSeparate(GL_FRONT, StencilOp(s.stencilOps[0]), StencilOp(s.stencilOps[1]), StencilOp(s.stencilOps[2]));
        const uint32_t backFunc = s.twoSided ? s.ccwStencilFunc : s.stencilFunc;
        const uint32_t* backOps = s.twoSided ? s.ccwStencilOps : s.stencilOps;
        glStencilFuncSeparate(GL_BACK, Compare(backFunc), static_cast<GLint>(s.stencilRef), s.stencilMask);
        glStencilOpSeparate(GL_BACK, StencilOp(backOps[0]), StencilOp(backOps[1]), StencilOp(backOps[2]));
    }
    // The viewport in GL's rows, which count from the bottom.
    static void Viewport(const gfx::Viewport& v, const Target& t) {
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(t.height) - static_cast<GLint>(v.y + v.height),
                   static_cast<GLsizei>(v.width), static_cast<GLsizei>(v.height));
    }

    void Frame() {
        context->MakeCurrent();
        glBindVertexArray(vao);
        const auto attributes = [] {
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
        };
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        attributes();
        bool fromStream = false;
        GLuint boundTexture[gfx::kMaxTextureStages] = {}, boundSampler[gfx::kMaxTextureStages] = {};
        GLenum boundKind[gfx::kMaxTextureStages] = {};
        const Target* current = targets.empty() ? nullptr : &targets[0];
        bool statesSet = false;
        FrameLog::States states;
        int program = -1;
        size_t index = 0;
        gfx::Viewport viewport{};
        const Target* viewportOf = nullptr;
        const auto setViewport = [&](const gfx::Viewport& v) {
            if (viewportOf == current && v.x == viewport.x && v.y == viewport.y && v.width == viewport.width &&
                v.height == viewport.height)
                return;
            Viewport(v, *current);
            viewport = v;
            viewportOf = current;
        };
        for (const FrameLog::Op& op : log.ops) {
            const Shading& shading = shadings[index++];
            switch (op.kind) {
                case FrameLog::Op::kTarget:
                    current = &targets[static_cast<size_t>(op.target)];
                    glBindFramebuffer(GL_FRAMEBUFFER, current->framebuffer);
                    break;
                case FrameLog::Op::kClear: {
                    if (!current) break;
                    setViewport(op.viewport);
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(static_cast<GLint>(op.viewport.x),
                              static_cast<GLint>(current->height) - static_cast<GLint>(op.viewport.y + op.viewport.height),
                              static_cast<GLsizei>(op.viewport.width), static_cast<GLsizei>(op.viewport.height));
                    GLbitfield mask = 0;
                    if (op.flags & gfx::kClearTarget) {
                        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                        glClearColor(static_cast<float>((op.colour >> 16) & 0xFF) / 255.0f,
                                     static_cast<float>((op.colour >> 8) & 0xFF) / 255.0f,
                                     static_cast<float>(op.colour & 0xFF) / 255.0f,
                                     static_cast<float>(op.colour >> 24) / 255.0f);
                        mask |= GL_COLOR_BUFFER_BIT;
                    }
                    if (op.flags & gfx::kClearZBuffer) {
                        glDepthMask(GL_TRUE);
                        glClearDepth(op.z);
                        mask |= GL_DEPTH_BUFFER_BIT;
                    }
                    if (op.flags & gfx::kClearStencil) {
                        glStencilMask(0xFFFFFFFFu);
                        glClearStencil(static_cast<GLint>(op.stencil));
                        mask |= GL_STENCIL_BUFFER_BIT;
                    }
                    glClear(mask);
                    glDisable(GL_SCISSOR_TEST);
                    statesSet = false;  // the masks changed
                    break;
                }
                case FrameLog::Op::kCopy: {
                    const Target& from = targets[static_cast<size_t>(op.target)];
                    const Target& to = targets[static_cast<size_t>(op.dest)];
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
                    const auto flip = [](const gfx::Rect& r, const Target& t, GLint out[4]) {
                        out[0] = r.left;
                        out[1] = static_cast<GLint>(t.height) - r.bottom;
                        out[2] = r.right;
                        out[3] = static_cast<GLint>(t.height) - r.top;
                    };
                    GLint s[4], d[4];
                    flip(op.sourceRect, from, s);
                    flip(op.destRect, to, d);
                    const bool same = s[2] - s[0] == d[2] - d[0] && s[3] - s[1] == d[3] - d[1];
                    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                    glBlitFramebuffer(s[0], s[1], s[2], s[3], d[0], d[1], d[2], d[3], GL_COLOR_BUFFER_BIT,
                                      same ? GL_NEAREST : GL_LINEAR);
                    statesSet = false;
                    if (current) glBindFramebuffer(GL_FRAMEBUFFER, current->framebuffer);
                    break;
                }
                case FrameLog::Op::kDraw: {
                    if (!current || op.vertexCount == 0) break;
                    setViewport(op.viewport);
                    bool planesChanged = false;
                    if (!statesSet || !(op.states == states)) {
                        planesChanged = !statesSet || std::memcmp(op.states.planes, states.planes, sizeof states.planes) != 0;
                        Apply(op.states);
                        states = op.states;
                        statesSet = true;
                    }
                    if (shading.program != program) {
                        program = shading.program;
                        glUseProgram(programs[static_cast<size_t>(program)].program);
                        planesChanged = true;
                    }
                    if (planesChanged && states.clipMask)
                        glUniform4fv(programs[static_cast<size_t>(program)].planes, 6, &states.planes[0][0]);
                    for (uint32_t i = 0; i < op.readCount; ++i) {
                        if (boundTexture[i] != shading.texture[i] || boundKind[i] != shading.kind[i]) {
                            glActiveTexture(GL_TEXTURE0 + i);
                            if (boundKind[i] && boundKind[i] != shading.kind[i]) glBindTexture(boundKind[i], 0);
                            glBindTexture(shading.kind[i], shading.texture[i]);
                            boundTexture[i] = shading.texture[i];
                            boundKind[i] = shading.kind[i];
                        }
                        if (boundSampler[i] != shading.sampler[i]) {
                            glBindSampler(i, shading.sampler[i]);
                            boundSampler[i] = shading.sampler[i];
                        }
                    }
                    if (op.streamed) {
                        // Vertices from memory: uploaded into a fresh buffer, then drawn.
                        const size_t bytes = static_cast<size_t>(op.vertexCount) * 6 * sizeof(float);
                        glBindBuffer(GL_ARRAY_BUFFER, stream);
                        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), &vertices[size_t(op.first) * 6],
                                     GL_STREAM_DRAW);
                        if (!fromStream) attributes();
                        fromStream = true;
                        glDrawArrays(op.mode, 0, static_cast<GLsizei>(op.count));
                        break;
                    }
                    if (fromStream) {
                        glBindBuffer(GL_ARRAY_BUFFER, vbo);
                        attributes();
                        fromStream = false;
                    }
                    if (op.indexed)
                        glDrawElementsBaseVertex(op.mode, static_cast<GLsizei>(op.count), GL_UNSIGNED_INT,
                                                 reinterpret_cast<void*>(size_t(op.indexFirst) * sizeof(uint32_t)),
                                                 static_cast<GLint>(op.first));
                    else
                        glDrawArrays(op.mode, static_cast<GLint>(op.first), static_cast<GLsizei>(op.count));
                    break;
                }
            }
        }
        glFinish();
    }
};

constexpr int kItems = 1000;
constexpr int kPointLights = 8;
constexpr int kVolumes = 100;

struct QuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
constexpr uint32_t kQuadFvf = gfx::kFvfXyzRhw | gfx::kFvfDiffuse;

// A 16-pixel quad somewhere on a 1024 x 768 screen, by the item's key.
void DrawQuad(gfx::Device& device, uintptr_t key) {
    const float x = static_cast<float>((key * 37) % 1000), y = static_cast<float>((key * 53) % 740);
    const QuadVertex v[4] = {{x, y, 0.5f, 1, 0xFF808080u},
                             {x + 16, y, 0.5f, 1, 0xFF808080u},
                             {x, y + 16, 0.5f, 1, 0xFF808080u},
                             {x + 16, y + 16, 0.5f, 1, 0xFF808080u}};
    device.DrawPrimitiveUP(gfx::kPtTriangleStrip, 2, v, sizeof(QuadVertex));
}

void BindQuad(gfx::Device& device) {
    device.SetVertexShader(nullptr);
    device.SetPixelShader(nullptr);
    device.SetTexture(0, nullptr);
    device.SetFVF(kQuadFvf);
}

class QuadDrawer final : public RenItemDrawer {
public:
    explicit QuadDrawer(gfx::Device& device) : m_Device(device) {}
    void Render(const RenModelComponentRef& item) override {
        BindQuad(m_Device);
        DrawQuad(m_Device, item.vertexBuffer);
    }
    void RenderInstance(const RenModelComponentRef& item, RenSceneInstance&) override {
        Render(item);
    }

private:
    gfx::Device& m_Device;
};

class QuadImp : public RenShaderImp {
public:
    explicit QuadImp(gfx::Device& device) : m_Device(device) {}
    void DrawItem(const RenModelComponentRef& item, RenSceneInstance*) override {
        BindQuad(m_Device);
        DrawQuad(m_Device, item.vertexBuffer);
    }
    void Begin(RenShader*) override {}
    void BindMaterial(RenShader*) override {}
    void EndMaterial(RenShader*) override {}
    void End(RenShader*) override {}

private:
    gfx::Device& m_Device;
};

class QuadShader : public RenShader {
public:
    explicit QuadShader(RenShaderImp* imp)
        : RenShader(InternedName("QuadShader"), InternedName("bench"), 1), m_Imp(imp) {}
    RenShaderImp* GetImp() const override { return m_Imp; }

private:
    RenShaderImp* m_Imp;
};

struct Bench {
    std::string error;
    std::unique_ptr<QuadImp> imp;
    std::unique_ptr<QuadShader> shader;
    std::unique_ptr<QuadDrawer> drawer;
    std::unique_ptr<RenderScene> scene;
    std::vector<std::unique_ptr<RenModelComponentRef>> items;
    std::vector<std::unique_ptr<RenLight>> lights;
    RenCamera camera;
    gfx::Device* device = nullptr;
    // The shaders' own drawer, which the level draws through.
    RenItemDrawer* shaderDrawer = nullptr;

    ~Bench() {
        RenItemDrawer::Install(nullptr);
        if (RenAtmosphere* atmosphere = RenAtmosphere::Existing())
            atmosphere->m_MainLight = nullptr;
        lights.clear();
        scene.reset();
    }

    bool Make() {
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 0; };
        settings.shaderQuality = [] { return 3; };  // the float targets are made
        settings.shadows = [] { return 3; };
        settings.graphicsDynamicLights = [] { return 2; };
        UseEglBackend(settings);
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing())
                                                    m->ReleaseAll();
                                            });
        // The GL system on EGL, its devices behind the tracing device.
        gfx::SetSystemFactory([] {
            std::string ignored;
            gfx::Ref<gfx::System> inner = gfx::CreateGlSystem(gfx::GlSurfaceKind::Surfaceless, ignored);
            return inner ? gfx::Ref<gfx::System>(new TracingSystem(inner)) : gfx::Ref<gfx::System>();
        });
        CreateFixedRenderObjects();
        RenderDevice& renderer = RenderDevice::Instance();
        if (!renderer.CreateD3D()) return (error = "no graphics system"), false;
        renderer.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        device = renderer.GetDevice();
        if (!device) return (error = "no device"), false;
        if (!gfx::GlControlOf(&static_cast<TracingDevice*>(device)->Inner())) return (error = "no GL device"), false;

        camera.SetView(MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 5000.0f));
        camera.MakeCurrent();
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameFrustum.SetFromMatrix(FrameViewProjection);

        imp = std::make_unique<QuadImp>(*device);
        shader = std::make_unique<QuadShader>(imp.get());
        drawer = std::make_unique<QuadDrawer>(*device);
        shaderDrawer = RenItemDrawer::Get();
        RenItemDrawer::Install(drawer.get());  // after the first shader
        scene = std::make_unique<RenderScene>();
        const auto add = [&](int pass, bool lit) {
            auto& item = items.emplace_back(std::make_unique<RenModelComponentRef>());
            item->vertexBuffer = items.size();
            if (lit) item->shader = shader.get();
            scene->AddItem(item.get(), pass);
        };
        for (int i = 0; i < kItems; ++i) add(1, false);
        for (int i = 0; i < kItems; ++i) add(4, true);
        for (int i = 0; i < kVolumes; ++i) add(2, false);
        const Vec4 black{0, 0, 0, 1}, white{1, 1, 1, 1};
        lights.push_back(std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{},
                                                    5000.0f, 0.0f, black, white, white, false));
        RenAtmosphere::Instance().m_MainLight = lights.back().get();
        lights.back()->AddToScene(scene.get());
        for (int i = 0; i < kPointLights; ++i) {
            lights.push_back(std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, 0, 1},
                                                        Vec3{float(i * 10 - 40), 0, 60}, 30.0f,
                                                        0.0f, black, white, white, true));
            lights.back()->SetDetailLevel(3);
            lights.back()->AddToScene(scene.get());
        }
        RenPipelineManager::SetPipelineOffer(&OfferFramePipelines);
        return RenPipelineManager::Instance().GetPipelineCount() == 3 ||
               (error = "not every pipeline", false);
    }

    // One frame of the pipeline, finished by the GPU.
    void PipelineFrame(RenPipeline& pipeline) {
        device->BeginScene();
        pipeline.AddScene(scene.get());
        pipeline.Render();
        device->EndScene();
        RenderDevice::Instance().Present();
        FinishGpu();
    }
};

// ---- The sample level ------------------------------------------------------------------------

class BenchApp : public AppGame {};

struct LevelBench {
    std::string error;
    std::filesystem::path folder;
    std::unique_ptr<BenchApp> app;
    GameSession* session = nullptr;
    // The parts of every model's every instance: where the floor places the frame's draws from
    // the model buffers.
    struct Part {
        const RenModelComponent* component;
        const RenModelInstance* instance;
    };
    std::vector<Part> parts;

    bool Make(RenItemDrawer* shaderDrawer) {
        RenItemDrawer::Install(shaderDrawer);
        if (RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->m_MainLight = nullptr;
        std::string pattern = (std::filesystem::temp_directory_path() / "pipelinebench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return (error = "no temporary folder"), false;
        folder = pattern;
        std::error_code ec;
        std::filesystem::copy(std::string(ENGINE_SOURCE_DIR) + "/data", folder / "data",
                              std::filesystem::copy_options::recursive, ec);
        if (ec) return (error = "cannot copy the sample installation"), false;
        DataRootNode().SetName((folder / "data").string());
        setenv("TOLVENAR_DOCUMENTS", (folder / "docs").c_str(), 1);
        app = std::make_unique<BenchApp>();
        InstallAppGameServices(*app);
        app->SetUserFolders();
        Settings::Instance()->GetProfileList().SetProfilesFolder(app->GetProfilesFolder().GetFullPath());
        SaveGameManager::Instance()->SetSavesFolder(app->GetSavesFolder().GetFullPath());
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
        app->CreateGameWindow();
        app->ScanGlobalScripts();
        const LevelLoadResult loaded = app->LoadLevel("Level_Cinderholt");
        if (!loaded.loaded) return (error = "the level does not load: " + loaded.error), false;
        session = app->GetSession();
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* camera = registry.FindLiveAs<WorldObject>(registry.FindByName("Camera_Overlook"));
        if (!camera) return (error = "no overlook camera"), false;
        session->SetMasterViewportOwner(camera);
        CollectParts();
        if (parts.empty()) return (error = "the level has no model parts"), false;
        // Past the first frames of a level, which are blanked.
        for (int i = 0; i < 5; ++i) Frame();
        return true;
    }
    ~LevelBench() {
        GameSession::DestroyCurrent();
        if (app) {
            app->DestroyGameWindow();
            UninstallAppGameServices(*app);
        }
        app.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    // One frame as the frame tick draws it, finished by the GPU.
    void Frame() {
        session->BeginFrame();
        session->RenderFrame();
        session->EndFrame();
        RenderDevice::Instance().Present();
        FinishGpu();
    }
    // Every model's parts, the terrain's and the props' among them, once for each instance.
    void CollectParts() {
        parts.clear();
        for (const RenModel* model : RenModel::GetAllModels())
            for (const RenModelInstance* instance : model->GetInstances())
                for (const RenModelComponentRef* item : model->GetItems())
                    if (item->component && item->component->mesh && item->component->FitsMesh())
                        parts.push_back({item->component, instance});
    }
    // How far a matrix is from the object rows of the vertex constants: the programs take a
    // part's matrix transposed, its first three rows at least, at a register of their own.
    static float Distance(const Matrix44& m, const float* constants) {
        float best = 3.4e38f;
        for (uint32_t reg = 0; reg + 3 <= gfx::kMaxVertexConstants; ++reg) {
            float d = 0;
            for (uint32_t r = 0; r < 3; ++r)
                for (uint32_t k = 0; k < 4; ++k) d += std::abs(m.m[k][r] - constants[(reg + r) * 4 + k]);
            best = std::min(best, d);
        }
        return best;
    }
    // The part drawn with this range: the props share the pools of the model buffers, and the
    // instances of a model share its parts' ranges, so among the instances whose part has the
    // range it is the one whose matrix the draw's vertex constants hold.
    Placement WorldOf(const gfx::VertexBuffer* vertices, int32_t baseVertex, uint32_t startIndex, uint32_t primitives,
                      const float* constants, Matrix44& world) const {
        bool modelBuffer = false;
        const Matrix44* best = nullptr;
        float bestDistance = 0;
        for (const auto& [part, instance] : parts) {
            if (part->mesh->GetVertexBuffer()->GetBuffer() != vertices) continue;
            modelBuffer = true;
            if (static_cast<int32_t>(part->baseVertexIndex) != baseVertex || part->startIndex != startIndex ||
                part->primitiveCount != primitives)
                continue;
            const std::vector<Matrix44>& matrices = instance->GetMatrices();
            if (part->firstMatrix >= matrices.size()) continue;
            const float d = Distance(matrices[part->firstMatrix], constants);
            if (!best || d < bestDistance) {
                best = &matrices[part->firstMatrix];
                bestDistance = d;
            }
        }
        if (!best) return modelBuffer ? Placement::kUnplaced : Placement::kNotModel;
        world = *best;
        return Placement::kPlaced;
    }
};

Bench* g_Bench = nullptr;
LevelBench* g_Level = nullptr;

// Everything the bench made goes before the program's own statics (the registries that the
// programs and resources leave as they go, the shared objects the effects make on their first
// frame): each benchmark registers the handler again once its frames ran, so that the last
// registration runs first, before any of them is destroyed. The later runs find nothing left.
void TearDown() {
    delete g_Level;
    g_Level = nullptr;
    delete g_Bench;
    g_Bench = nullptr;
    RenItemDrawer::Install(nullptr);
    RenPipelineManager::DestroyInstance();
    RenPipelineManager::SetPipelineOffer(nullptr);
    PostProcessManager::DestroyInstance();
    RenAtmosphere::DestroyInstance();
    RenderDevice::DestroyInstance();
    RenRTManager::DestroyInstance();
    DestroyFixedRenderObjects();
    gfx::SetSystemFactory(nullptr);
}

Bench& TheBench() {
    if (!g_Bench) {
        g_Bench = new Bench;
        if (g_Bench->Make()) {
            // Each pipeline activated once: the shader classes' shared state exists from here on.
            for (int i = 0; i < 3; ++i) RenPipelineManager::Instance().Select(i);
        }
        std::atexit(&TearDown);
    }
    return *g_Bench;
}

// Notes what one frame issues and makes the floor's replay of it; false when the replay cannot
// be made.
template <class Frame>
bool RecordFrame(benchmark::State& state, BareReplay& replay, Frame frame, WorldOfDraw worldOf = nullptr) {
    auto* tracer = static_cast<TracingDevice*>(RenderDevice::Instance().GetDevice());
    FrameLog log;
    tracer->Record(&log, std::move(worldOf));
    frame();
    tracer->Stop();
    if (!replay.Build(std::move(log))) {
        state.SkipWithError(("the bare GL loop: " + replay.error).c_str());
        return false;
    }
    // Once through before it is timed, as the frame ran before it was noted: the driver builds
    // its code for each program and setting at their first draw.
    replay.Frame();
    return true;
}

// Times the frame against the floor's replay of it, by turns in each iteration, and reports both
// with their ratio and what the frame issued.
template <class Frame>
void TimeAgainstFloor(benchmark::State& state, BareReplay& replay, Frame frame) {
    double pipelineSeconds = 0, floorSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto a = Clock::now();
        frame();
        const auto b = Clock::now();
        replay.Frame();
        const auto c = Clock::now();
        pipelineSeconds += std::chrono::duration<double>(b - a).count();
        floorSeconds += std::chrono::duration<double>(c - b).count();
        state.SetIterationTime(std::chrono::duration<double>(b - a).count());
    }
    const double n = static_cast<double>(state.iterations());
    const FrameLog& log = replay.log;
    state.counters["draws"] = log.draws;
    state.counters["model_draws"] = log.modelDraws;
    state.counters["screen_draws"] = log.screenDraws;
    state.counters["clears"] = log.clears;
    state.counters["targets"] = log.switches;
    state.counters["copies"] = log.copies;
    if (log.unplaced) state.counters["unplaced"] = log.unplaced;
    state.counters["reads"] = log.reads;
    state.counters["mip_reads"] = log.mipmappedReads;
    state.counters["pipeline_ms"] = 1000.0 * pipelineSeconds / n;
    state.counters["floor_ms"] = 1000.0 * floorSeconds / n;
    state.counters["ratio"] = floorSeconds > 0 ? pipelineSeconds / floorSeconds : 0.0;
}

void BM_PipelineFrame(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.error.empty()) {
        state.SkipWithError(("no GL device on EGL: " + bench.error).c_str());
        return;
    }
    RenPipelineManager& manager = RenPipelineManager::Instance();
    manager.Select(static_cast<int>(state.range(0)));
    RenPipeline& pipeline = *manager.GetActive();
    bench.PipelineFrame(pipeline);
    BareReplay replay;
    if (!RecordFrame(state, replay, [&] { bench.PipelineFrame(pipeline); })) return;
    TimeAgainstFloor(state, replay, [&] { bench.PipelineFrame(pipeline); });
    state.SetLabel(pipeline.GetName());
    std::atexit(&TearDown);
}
BENCHMARK(BM_PipelineFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

LevelBench& TheLevel() {
    if (!g_Level) {
        TheBench();  // the device, the fixed objects and the tear-down
        g_Level = new LevelBench;
        if (g_Bench->error.empty()) g_Level->Make(g_Bench->shaderDrawer);
        else g_Level->error = g_Bench->error;
    }
    return *g_Level;
}

void BM_SampleLevelFrame(benchmark::State& state) {
    LevelBench& level = TheLevel();
    if (!level.error.empty()) {
        state.SkipWithError(("the sample level: " + level.error).c_str());
        return;
    }
    // "ShaderQuality" 1, 2 and 3 pick the pipelines; the frame switches at its start.
    Settings::Instance()->SetShaderQuality(static_cast<int32_t>(state.range(0)) + 1);
    level.Frame();
    level.Frame();
    BareReplay replay;
    level.CollectParts();  // the models as they are now
    const auto worldOf = [&level](const gfx::VertexBuffer* vertices, int32_t base, uint32_t start, uint32_t primitives,
                                  const float* constants, Matrix44& world) {
        return level.WorldOf(vertices, base, start, primitives, constants, world);
    };
    if (!RecordFrame(state, replay, [&] { level.Frame(); }, worldOf)) return;
    TimeAgainstFloor(state, replay, [&] { level.Frame(); });
    if (RenPipeline* pipeline = RenPipelineManager::Instance().GetActive()) state.SetLabel(pipeline->GetName());
    std::atexit(&TearDown);
}
BENCHMARK(BM_SampleLevelFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
