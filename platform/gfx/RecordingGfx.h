// The recording backend: a graphics system without hardware, the default for tests and
// headless runs. Adapters, capabilities and display modes come from a configuration; surfaces
// and render targets are images in memory whose clear, copy and read-back really happen (a clear
// of a whole image is kept as a colour until something reads the pixels); every setting,
// binding and constant is kept in a mirror that tests read; draws are checked and counted but
// not rasterised; every call of the system and its devices is written to one log that tests
// compare, while the log is on (it starts off, so that a headless run pays nothing for it);
// and device loss can be injected.
//
// Loss follows the hardware's rules: once lost, Present answers lost and TestCooperativeLevel
// answers lost (as many times as asked) and then not-reset; Reset refuses while any object of
// the default pool (textures, buffers and surfaces made there, state blocks, fonts, outside
// references to the back buffer) is still alive; a failed Reset leaves the device not-reset.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DeviceMirror.h"
#include "platform/gfx/DrawChecks.h"
#include "platform/gfx/Gfx.h"
#include "platform/os/CallLog.h"

namespace gfx {

struct RecordingAdapter {
    AdapterIdentifier identifier;
    Caps caps;
    DisplayMode desktop{1024, 768, 60, kFmtX8R8G8B8};
    // Every mode of every format, in the order the adapter lists them.
    std::vector<DisplayMode> modes;
    bool hardwareVertexProcessing = true;  // false: creation asking for it is refused
    bool creationFails = false;            // every device creation is refused
    bool floatTargets = true;              // render targets of the float formats can be made
};

// The drawing capabilities of a recording adapter with shaders of the version (0: none): the
// vertex constants, six clip planes, two-sided stencil, the blend factor, cube and volume maps
// with mips and no power-of-two limit.
Caps RecordingCaps(uint32_t shaderVersion);

struct RecordingConfig {
    std::vector<RecordingAdapter> adapters;
};

// One adapter with pixel shaders 2.0, a 1024x768 desktop and the usual 32-bit modes.
RecordingConfig DefaultRecordingConfig();

// The classes of hardware the frame pipelines tell apart, as adapters of the default
// configuration with other shader versions: vertex and pixel shaders 1.1; vertex shaders 2.0 with
// pixel shaders 1.4; both 2.0; vertex shaders 2.0 and no pixel programs at all.
enum class RecordingShaderProfile { kShaders11, kVertex20Pixel14, kShaders20, kNoPixelPrograms };
RecordingConfig RecordingProfileConfig(RecordingShaderProfile profile, uint32_t vendorId = 0x1234);

// A small text form, one line per statement ('#' starts a comment):
//     adapter <vendor> <device> <pixel shader major>.<minor> <description...>
//     vertex-shader <major>.<minor>     (the vertex shader version, when not the pixel one's)
//     no-float-targets                  (float formats cannot be render targets)
//     desktop <width> <height> <refresh> <format name>
//     mode <width> <height> <refresh> <format name>
//     device-type <hal|ref|sw>
//     software-only
// Vendor and device are hexadecimal (an "0x" before them is allowed), the other numbers decimal.
// Formats are named A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5. Lines before the first
// adapter, unknown statements, words a statement does not take and bad numbers are refused with
// a message naming the line; a refused text leaves `out` as it was.
bool ParseRecordingConfig(const std::string& text, RecordingConfig& out, std::string& error);

// The configuration of a headless run: the file named by TOLVENAR_GFX_CONFIG when it is set and
// reads well, else the default (a file that does not read well is reported on standard error).
RecordingConfig RecordingConfigFromEnvironment();

// The shared call log of a recording system and its devices.
using CallLog = plat::CallLog;

class RecordingDevice;

// What a recording device holds, as tests read it.
using RecordingMirror = DeviceMirror;

// The text a recording program was made from, or null for another object.
const std::string* RecordingProgramText(const Resource* program);
// The number of settings a recording state block holds (-1 for another object).
int RecordingStateBlockSize(const StateBlock* block);

class RecordingSystem : public System {
public:
    explicit RecordingSystem(RecordingConfig config = DefaultRecordingConfig());
    ~RecordingSystem() override;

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

    RecordingConfig& Config() { return m_Config; }
    CallLog& Log() { return *m_Log; }
    // The most recently made device that is still alive, or null.
    RecordingDevice* CurrentDevice() const;

private:
    friend class RecordingDevice;


// The text a recording program was made from, or null for another object.
const std::string* RecordingProgramText(const Resource* program);
// The number of settings a recording state block holds (-1 for another object).
int RecordingStateBlockSize(const StateBlock* block);
    RecordingConfig m_Config;
    std::shared_ptr<CallLog> m_Log;
    std::shared_ptr<std::vector<RecordingDevice*>> m_Devices;
};

class RecordingDevice : public Device {
public:
    ~RecordingDevice() override;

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

    // ---- For tests
    // The device is lost: Present answers lost, TestCooperativeLevel answers lost `lostAnswers`
    // times (at least once) and not-reset after that.
    void InjectLoss(int lostAnswers = 1);
    // TestCooperativeLevel answers a driver error until a loss is injected or a Reset succeeds.
    void InjectDriverError();
    // The next `count` Resets fail even when nothing holds them back.
    void FailNextResets(int count) { m_FailResets = count; }
    // The next `count` creations of buffers, textures and surfaces fail as if video memory ran out.
    void FailNextCreations(int count) { m_FailCreations = count; }
    // Objects of the default pool still alive (the back buffer counted by its outside references).
    int LiveDefaultPoolObjects() const;
    const PresentParameters& GetPresentParameters() const { return m_Params; }
    uint32_t GetCreationFlags() const { return m_Flags; }
    uint32_t GetAdapter() const { return m_Adapter; }
    int PresentCount() const { return m_Presents; }
    float DepthAt(uint32_t x, uint32_t y) const;
    uint8_t StencilAt(uint32_t x, uint32_t y) const;
    // The log line for a device call made by a caller above (tests mark their own steps with it).
    void Note(const std::string& entry) { m_Log->Add(entry); }
    // The settings, bindings and constants in effect.
    const RecordingMirror& Mirror() const { return m_Mirror; }
    // Draws that passed their checks (on a usable device), and draws refused by them.
    uint64_t DrawCount() const { return m_Draws; }
    uint64_t RefusedDrawCount() const { return m_RefusedDraws; }
    // Vertices and primitives of the draws that passed.
    uint64_t PrimitiveCount() const { return m_Primitives; }

    struct State;    // shared with the objects the device makes
    struct Setting;  // one setting of a state block
    struct Block;    // the settings of a state block

private:
    friend class RecordingSystem;
    friend class RecStateBlock;
    RecordingDevice(RecordingSystem& system, uint32_t adapter, uint32_t flags, const PresentParameters& params);
    void MakeSwapChain();
    static bool ModeSupported(const RecordingAdapter& adapter, const PresentParameters& params);
    // The starting settings: every state at its starting value, nothing bound.
    void ResetMirror();
    // Records a setting into the block being recorded.
    void Put(Setting&& setting);
    // Records a setting with its object and floats; answers kOk.
    Result Record(Setting setting, Ref<Resource> object = {}, const float* floats = nullptr, size_t count = 0);
    Result Record(Setting setting, Ref<Resource> object, const std::vector<float>& floats);
    // Makes a setting current; `floats` are its floats (constants, planes, lights and so on).
    void ApplySetting(const Setting& setting, const float* floats);
    void CaptureSetting(Setting& setting, Block& block) const;
    void AddAllSettings(uint32_t type, Block& block) const;
    void UpdateLayout();
    bool Logging() const { return m_Log->On(); }
    // A draw's common checks: in a scene, not recording, device usable; the result to answer
    // when the draw stops here, or kOk to go on.
    Result DrawPreamble(bool& drawNothing) const;
    Result RefuseDraw(const std::string& call, const char* reason);

    enum class Status { Ok, Lost, NotReset, DriverError };

    std::shared_ptr<CallLog> m_Log;
    std::shared_ptr<std::vector<RecordingDevice*>> m_Devices;
    RecordingAdapter m_AdapterConfig;
    uint32_t m_Adapter = 0;
    uint32_t m_Flags = 0;
    PresentParameters m_Params;
    std::shared_ptr<State> m_State;
    Status m_Status = Status::Ok;
    int m_LostAnswers = 0;
    int m_FailResets = 0;
    int m_FailCreations = 0;
    // Whether this creation is one to fail (counting it).
    bool CreationFails();
    int m_Presents = 0;
    bool m_InScene = false;
    Ref<Surface> m_BackBuffer;
    Ref<Surface> m_Targets[4];
    // The depth and stencil images; a clear of the whole image is kept as its value until read.
    std::vector<float> m_Depth;
    std::vector<uint8_t> m_Stencil;
    bool m_DepthPending = false, m_StencilPending = false;
    float m_PendingDepth = 1.0f;
    uint8_t m_PendingStencil = 0;
    RecordingMirror m_Mirror;
    // What the current vertex layout reads, for the draw checks.
    LayoutNeeds m_Layout;
    // The streams as a draw binds them for its checks: each draw fills those its layout reads,
    // and the checks read no other (clearing all of them was a fifth of a draw's time).
    StreamBinding m_DrawStreams[kMaxStreams];
    // The block being recorded between BeginStateBlock and EndStateBlock, and whether the
    // device was lost meanwhile.
    std::unique_ptr<Block> m_Recording;
    bool m_RecordingSawLoss = false;
    uint64_t m_Draws = 0;
    uint64_t m_RefusedDraws = 0;
    uint64_t m_Primitives = 0;
    DrawRefusals m_Refusals;

    void MaterialiseDepth();
    void MaterialiseStencil();
};

}  // namespace gfx
