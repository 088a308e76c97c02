// The GL backend's system and device, shared by its source files only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/GlFixedFunction.h"
#include "platform/gfx/GlObjects.h"
#include "platform/gfx/RecordingGfx.h"

union SDL_Event;

namespace gfx::gl {

struct AdapterInfo {
    AdapterIdentifier identifier;
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
};

class GlSystem : public System {
public:
    GlSystem(GlSurfaceKind kind, std::unique_ptr<Context> probe, Features features, std::vector<AdapterInfo> adapters);
    uint32_t GetAdapterCount() override;
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier& out) override;
    Result GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps& out) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override;
    Result EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode& out) override;
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) override;
    Result CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                             uint32_t resourceType, uint32_t checkFormat) override;
    Result CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t flags,
                        PresentParameters& params, Ref<Device>& out) override;

    const Features& GetFeatures() const { return m_Features; }
    const AdapterInfo& Adapter(uint32_t index) const { return m_Adapters[index]; }
    GlSurfaceKind Kind() const { return m_Kind; }
    bool ModeSupported(uint32_t adapter, const PresentParameters& params) const;

private:
    GlSurfaceKind m_Kind;
    std::unique_ptr<Context> m_Probe;
    Features m_Features;
    std::vector<AdapterInfo> m_Adapters;
};

// The capabilities of a GL device with the driver's features.
Caps GlCaps(const Features& features);

// One program linked from a vertex and a pixel program, with the places of what the device sets.
struct LinkedProgram {
    GLuint program = 0;  // 0: the pair did not link
    GLint attribute[20] = {};  // location of each prelude input (VertexInputName order), -1 none
    GLint vc = -1, vcCount = 0, pc = -1, pcCount = 0;
    // The registers' elements have locations in a row from vc and pc, so that part of either
    // array can be sent.
    bool vcInRow = false, pcInRow = false;
    GLint positionScale = -1, positionOffset = -1, alphaFunc = -1, alphaRef = -1, clipPlanes = -1;
    GLint textureFactor = -1, bumpMat = -1, bumpLuminance = -1;
    GLint fixed[kFixedUniformCount] = {};
    // What the program last received, by the device's version counters.
    uint64_t vcSeen = 0, pcSeen = 0, positionSeen = 0, clipSeen = 0, fixedSeen = 0, stageSeen = 0;
    uint32_t alphaFuncValue = 0xFFFFFFFFu;
    float alphaRefValue = -1.0f;
};

class GlDevice : public Device, public GlDeviceControl {
public:
    GlDevice(GlSystem& system, std::unique_ptr<Context> context, uint32_t adapter, uint32_t flags,
             const PresentParameters& params);
    ~GlDevice() override;
    bool Valid() const { return m_BackBuffer != nullptr; }

    // ---- Device
    Result TestCooperativeLevel() override;
    Result Reset(PresentParameters& params) override;
    Result Present(const Rect* source, const Rect* dest, WindowHandle window) override;
    Result GetDeviceCaps(Caps& out) override;
    Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result SetTransform(uint32_t state, const Matrix44& matrix) override;
    Result GetTransform(uint32_t state, Matrix44& out) override;
    Result SetViewport(const Viewport& viewport) override;
    Result GetViewport(Viewport& out) override;
    Result SetRenderState(uint32_t state, uint32_t value) override;
    Result GetRenderState(uint32_t state, uint32_t& out) override;
    Result SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override;
    Result GetSamplerState(uint32_t sampler, uint32_t state, uint32_t& out) override;
    Result SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
    Result GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& out) override;
    Result SetClipPlane(uint32_t index, const float plane[4]) override;
    Result GetClipPlane(uint32_t index, float out[4]) override;
    Result SetLight(uint32_t index, const Light& light) override;
    Result GetLight(uint32_t index, Light& out) override;
    Result LightEnable(uint32_t index, bool enable) override;
    Result GetLightEnable(uint32_t index, bool& out) override;
    Result SetMaterial(const Material& material) override;
    Result GetMaterial(Material& out) override;
    Result SetTexture(uint32_t stage, BaseTexture* texture) override;
    Result GetTexture(uint32_t stage, Ref<BaseTexture>& out) override;
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    Result GetStreamSource(uint32_t stream, Ref<VertexBuffer>& out, uint32_t& offset, uint32_t& stride) override;
    Result SetIndices(IndexBuffer* indices) override;
    Result GetIndices(Ref<IndexBuffer>& out) override;
    Result SetVertexDeclaration(VertexDeclaration* declaration) override;
    Result GetVertexDeclaration(Ref<VertexDeclaration>& out) override;
    Result SetFVF(uint32_t fvf) override;
    Result GetFVF(uint32_t& out) override;
    Result SetVertexShader(VertexShader* shader) override;
    Result GetVertexShader(Ref<VertexShader>& out) override;
    Result SetPixelShader(PixelShader* shader) override;
    Result GetPixelShader(Ref<PixelShader>& out) override;
    Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    Result GetVertexShaderConstantF(uint32_t start, float* out, uint32_t count) override;
    Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    Result GetPixelShaderConstantF(uint32_t start, float* out, uint32_t count) override;
    Result DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) override;
    Result DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex, uint32_t numVertices,
                                uint32_t startIndex, uint32_t primitiveCount) override;
    Result DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;
    Result BeginStateBlock() override;
    Result EndStateBlock(Ref<StateBlock>& out) override;
    Result GetBackBuffer(uint32_t index, Ref<Surface>& out) override;
    Result SetRenderTarget(uint32_t index, Surface* surface) override;
    Result GetRenderTarget(uint32_t index, Ref<Surface>& out) override;
    Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                       Ref<Surface>& out) override;
    Result GetRenderTargetData(Surface* target, Surface* dest) override;
    Result StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect) override;
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                         uint32_t pool, Ref<Texture>& out) override;
    Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                             Ref<CubeTexture>& out) override;
    Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                               uint32_t format, uint32_t pool, Ref<VolumeTexture>& out) override;
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                              Ref<VertexBuffer>& out) override;
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                             Ref<IndexBuffer>& out) override;
    Result CreateStateBlock(uint32_t type, Ref<StateBlock>& out) override;
    Result CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out) override;
    Result CreateVertexShader(const ProgramSource& source, Ref<VertexShader>& out) override;
    Result CreatePixelShader(const ProgramSource& source, Ref<PixelShader>& out) override;
    Result CreateFont(const FontDesc& desc, Ref<Font>& out) override;

    // ---- Controls
    void InjectLoss(int lostAnswers) override;
    void InjectDriverError() override;
    void InjectContextReset() override;
    void FailNextResets(int count) override { m_FailResets = count; }
    int LiveDefaultPoolObjects() const override;
    std::string RendererName() const override { return m_Shared->features.renderer; }
    bool UsesClipControl() const override { return m_Shared->features.clipControl; }
    bool UsesCompressedTextures() const override { return m_Shared->features.compressedTextures; }
    size_t LinkedProgramCount() const override { return m_Linked.size(); }
    void Finish() override;
    void WatchDraws(std::function<void(const DeviceMirror&)> watch) override { m_DrawWatch = std::move(watch); }

    // ---- For the device's objects
    // GL names that are going away: the device drops what it keeps of them.
    void ForgetImage(uint64_t surfaceSerial);
    void ForgetTexture(GLuint texture);
    void ForgetBuffer(GLuint buffer);
    void ForgetProgram(uint64_t serial);
    // GL state the device keeps track of has been changed behind its back (a font's drawing).
    void InvalidateGlState();
    // Binds the current target for drawing beside the device (screen text); false while lost.
    bool BeginOverlay(uint32_t& width, uint32_t& height);
    const std::shared_ptr<Shared>& GetShared() const { return m_Shared; }

    // One setting, as the device makes it or a state block keeps it.
    struct Setting {
        enum Kind : uint8_t {
            kRender, kSampler, kStage, kTexture, kStream, kIndices, kDeclaration, kFvf, kVertexShader,
            kPixelShader, kVertexConstants, kPixelConstants, kClipPlane, kLight, kLightEnable, kMaterial,
            kTransform, kViewport,
        };
        Kind kind = kRender;
        uint32_t a = 0, b = 0, value = 0;
        Ref<Resource> object;
        std::vector<float> floats;
        Light light;
        Material material;
        Matrix44 matrix;
        Viewport viewport;
    };
    void ApplySetting(const Setting& setting);
    // The settings the game makes most, applied to the mirror straight away outside a state
    // block's recording.
    void ApplyRenderState(uint32_t state, uint32_t value);
    void ApplySamplerState(uint32_t sampler, uint32_t state, uint32_t value);
    void ApplyTexture(uint32_t stage, BaseTexture* texture);
    void ApplyConstants(float* to, const float* from, size_t floats, uint64_t& version, uint64_t* stamps);
    void CaptureSetting(Setting& setting) const;
    bool IsUsable() const { return m_Status == Status::Ok; }

private:
    enum class Status { Ok, Lost, NotReset, DriverError };

    // What GL holds now, so that draws change only what differs.
    struct GlCache {
        bool valid = false;
        uint32_t enables = 0;  // bits of kCap*
        GLenum blendSrc = 0, blendDst = 0, blendSrcA = 0, blendDstA = 0, blendOp = 0, blendOpA = 0;
        uint32_t blendColour = 0;
        GLenum depthFunc = 0;
        GLboolean depthMask = GL_TRUE;
        GLenum stencilFunc[2] = {}, stencilFail[2] = {}, stencilZFail[2] = {}, stencilPass[2] = {};
        GLint stencilRef = 0;
        GLuint stencilMask = 0, stencilWriteMask = 0;
        GLenum cullFace = 0, polygonMode = 0;
        uint32_t colourMask = 0xFF;
        float depthBias = 0, slopeBias = 0;
        uint32_t clipEnables = 0;
        Rect scissor{-1, -1, -1, -1};
        Viewport viewport{0xFFFFFFFFu, 0, 0, 0, -1, -1};
        GLuint framebuffer = 0xFFFFFFFFu;
        GLuint program = 0xFFFFFFFFu;
        GLuint boundTexture[kMaxTextureStages] = {};
        GLenum boundTarget[kMaxTextureStages] = {};
        GLuint sampler[kMaxTextureStages] = {};
        GLuint elementBuffer = 0xFFFFFFFFu;
        float pointSize = -1.0f;
    };

    struct Layout {
        std::vector<VertexElement> elements;
        LayoutNeeds needs;
        bool pretransformed = false;
        bool hasNormal = false, hasColor[2] = {};
        uint8_t texDims[8] = {};
    };

    friend class GlStateBlock;
    void ResetMirror();
    bool MakeSwapChain();
    // The GL objects of the device's own (vertex array, buffers, framebuffers, caches of
    // programs and samplers), made in the current context and released from it.
    void MakeGlObjects();
    void ReleaseGlObjects();
    // A fresh context after a reset, with every object that lives through it restored.
    bool RenewContext();
    // Sees a reset of the context or the full-screen window's loss of focus.
    void NoticeLoss();
    void Put(Setting&& setting);
    Result CheckRecording(bool& recorded);
    void AddAllSettings(uint32_t type, std::vector<Setting>& out) const;
    void UpdateLayout();

    // ---- Drawing
    Result DrawPreamble() const;
    bool PrepareDraw();
    void BindTarget();
    GLuint FramebufferFor(GlSurface& surface, bool withDepth);
    LinkedProgram* SelectProgram();
    LinkedProgram* Link(const GlShaderObject* vs, GLuint vsShader, uint64_t vsSerial, const std::string& vsName,
                        GLuint psShader, uint64_t psSerial, const std::string& psName);
    GLuint FixedShader(bool vertex, const std::string& key, const std::string& body, uint64_t& serial,
                       bool alphaTested = false);
    void UploadUniforms(LinkedProgram& program);
    void ApplyRenderStates();
    void BindTextures();
    void BindSamplers();
    void SpecifyAttributes(const LinkedProgram& program, GLuint upBuffer, uint32_t upStride);
    void SetEnable(uint32_t cap, bool on);
    void SetScissor(const Rect* rect);
    void SetColourMask(uint32_t mask);
    void SetDepthMask(bool on);
    void SetStencilWriteMask(uint32_t mask);
    void UseProgram(GLuint program);
    void BindFramebuffer(GLuint framebuffer);
    void ApplyViewport();
    bool WindowLosesDevice() const;
    // The window takes the mode: full screen in it, or a window of its size.
    void ApplyWindowMode();
    static int WatchWindow(void* device, ::SDL_Event* event);
    uint32_t TargetWidth() const;
    uint32_t TargetHeight() const;

    std::shared_ptr<Shared> m_Shared;
    uint32_t m_Adapter;
    uint32_t m_Flags;
    GlSurfaceKind m_Kind;
    AdapterInfo m_AdapterInfo;
    Caps m_Caps;
    PresentParameters m_Params;
    Status m_Status = Status::Ok;
    bool m_WindowLoss = false;    // lost because the full-screen window lost focus
    bool m_WindowActive = true;  // the window has its focus and is not minimised
    bool m_ContextLost = false;  // the context was reset: Reset makes a new one
    int m_LostAnswers = 0;
    int m_FailResets = 0;
    bool m_InScene = false;

    DeviceMirror m_M;
    std::function<void(const DeviceMirror&)> m_DrawWatch;
    Ref<Surface> m_BackBuffer;
    Ref<Surface> m_Target;
    GLuint m_Depth = 0;  // the automatic depth-stencil renderbuffer
    uint32_t m_DepthWidth = 0, m_DepthHeight = 0;
    std::unordered_map<uint64_t, GLuint> m_Framebuffers;  // by surface serial (and depth bit)
    GLuint m_ReadFramebuffer = 0;
    uint64_t m_BoundTargetKey = 0;  // the target (serial and depth bit) whose framebuffer GL holds
    GLuint m_BoundTargetFramebuffer = 0xFFFFFFFFu;

    // Recording of a state block.
    std::unique_ptr<std::vector<Setting>> m_Recording;
    bool m_RecordingSawLoss = false;

    // Dirty marks and version counters.
    bool m_RenderStatesDirty = true;
    bool m_LayoutDirty = true;
    bool m_AttributesDirty = true;
    bool m_FixedVertexDirty = true, m_FixedPixelDirty = true;
    uint32_t m_TexturesDirty = 0xFF, m_SamplersDirty = 0xFF;
    uint64_t m_VcVersion = 1, m_PcVersion = 1, m_PositionVersion = 1, m_ClipVersion = 1, m_FixedVersion = 1,
             m_StageVersion = 1;
    // The version at which each constant register last changed, and the version from which every
    // register counts as changed (a new context): a program receives only the registers that
    // changed since it last drew, not all 256 on every draw that follows a constant write.
    uint64_t m_VcStamp[kMaxVertexConstants] = {}, m_PcStamp[kMaxPixelConstants] = {};
    uint64_t m_VcAll = 1, m_PcAll = 1;

    Layout m_Layout;
    GlCache m_Gl;
    GLuint m_Vao = 0;
    bool m_VaoBound = false;
    GLuint m_UpBuffer = 0;
    GLuint m_IndexBufferBound = 0;
    uint32_t m_EnabledAttributes = 0;

    // Programs: the stand-ins by key, and every linked pair.
    std::unordered_map<std::string, std::pair<GLuint, uint64_t>> m_FixedVertexShaders, m_FixedPixelShaders;
    std::string m_FixedVertexKey, m_FixedPixelKey;
    uint64_t m_FixedVertexSerial = 0, m_FixedPixelSerial = 0;
    GLuint m_FixedVertexShader = 0, m_FixedPixelShader = 0;
    // The pixel stand-in of the current stages with the alpha test compiled in, made at its first
    // alpha-tested draw, and the stand-in's body it is compiled from.
    GLuint m_FixedAlphaTestedShader = 0;
    uint64_t m_FixedAlphaTestedSerial = 0;
    std::string m_FixedPixelBody;
    std::map<std::pair<uint64_t, uint64_t>, LinkedProgram> m_Linked;
    LinkedProgram* m_Program = nullptr;
    std::pair<uint64_t, uint64_t> m_ProgramSerials;  // the vertex and pixel program of m_Program
    using SamplerKey = std::array<uint32_t, kSamplerStateLimit>;
    struct SamplerKeyHash {
        size_t operator()(const SamplerKey& key) const {
            uint64_t h = 1469598103934665603ull;
            for (uint32_t v : key) h = (h ^ v) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<SamplerKey, GLuint, SamplerKeyHash> m_Samplers;  // by the sampler's settings
};

GlDevice* AsGlDevice(Device* device);

}  // namespace gfx::gl
