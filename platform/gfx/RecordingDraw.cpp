// The recording device's drawing calls: the mirror of settings, bindings and constants, the
// draws with their checks, and state blocks.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <type_traits>

#include "platform/gfx/GfxStates.h"
#include "platform/gfx/RecordingObjects.h"

namespace gfx {

using namespace rec;
using Setting = RecordingDevice::Setting;
using Block = RecordingDevice::Block;

namespace {

// Copies the record's bytes, not its values: an integer member travels as a bit pattern inside a
// float and comes back unchanged through FromFloats. The stored floats are therefore for copying
// only, not for arithmetic. The assertion refuses a type whose size is not a whole number of
// floats.
template <class T>
void ToFloats(const T& value, std::vector<float>& out) {
    static_assert(sizeof(T) % sizeof(float) == 0);
    out.resize(sizeof(T) / sizeof(float));
    std::memcpy(out.data(), &value, sizeof(T));
}

// A record of floats, as the block's store keeps it.
template <class T>
std::vector<float> AsFloats(const T& value) {
    std::vector<float> floats;
    ToFloats(value, floats);
    return floats;
}

// The reverse of ToFloats. The source must hold at least sizeof(T) bytes, which the callers get by
// reserving or storing the matching float count below.
template <class T>
T FromFloats(const float* floats) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(static_cast<void*>(&value), floats, sizeof(T));
    return value;
}

// Record sizes counted in floats. AddAllSettings reserves room by them and FloatCount copies by
// them, so both agree when a record grows.
constexpr size_t kLightFloats = sizeof(Light) / sizeof(float);
constexpr size_t kMaterialFloats = sizeof(Material) / sizeof(float);
constexpr size_t kMatrixFloats = sizeof(Matrix44) / sizeof(float);
constexpr size_t kViewportFloats = sizeof(Viewport) / sizeof(float);

// The floats a setting keeps in its block's store.
size_t FloatCount(const Setting& s) {
    // For constants b is a register count and each register is four floats, so 3 registers take
    // 12. Kinds that fall to the default keep everything in the setting's value or object and need
    // no room. A new kind with floats needs a case here, or Apply into a recording block would
    // copy none of them.
    switch (s.kind) {
        case Setting::kVertexConstants:
        case Setting::kPixelConstants: return size_t{s.b} * 4;
        case Setting::kClipPlane: return 4;
        case Setting::kLight: return kLightFloats;
        case Setting::kMaterial: return kMaterialFloats;
        case Setting::kTransform: return kMatrixFloats;
        case Setting::kViewport: return kViewportFloats;
        default: return 0;
    }
}

// Valid numbers of each kind of state, looked up by a table rather than a search on every call.
struct StateTables {
    // Flags start false and only listed numbers turn true, so gaps in the numbering are refused
    // along with numbers past the limit. Each listed number has to lie below its array's limit
    // because it is used as the index directly.
    bool render[kRenderStateLimit] = {};
    bool sampler[kSamplerStateLimit] = {};
    bool stage[kTextureStageStateLimit] = {};
    StateTables() {
        for (const StateInfo& s : RenderStates()) render[s.number] = true;
        for (const StateInfo& s : SamplerStates()) sampler[s.number] = true;
        for (const StateInfo& s : TextureStageStates()) stage[s.number] = true;
    }
};
const StateTables& Tables() {
    // Built on the first call and only read after that.
    static const StateTables tables;
    return tables;
}
// The limit is tested first, so the table is not indexed past its end.
bool ValidRender(uint32_t state) { return state < kRenderStateLimit && Tables().render[state]; }
bool ValidSampler(uint32_t state) { return state < kSamplerStateLimit && Tables().sampler[state]; }
bool ValidStage(uint32_t state) { return state < kTextureStageStateLimit && Tables().stage[state]; }

// Null passes, since setting null is how a binding is removed. For the rest the dynamic_cast
// checks the real class, which the static_casts in UpdateLayout and DrawIndexedPrimitive rely on
// later.
template <class T>
bool IsOurs(Resource* object) {
    return !object || dynamic_cast<T*>(object) != nullptr;
}

}  // namespace

// ---- Mirror -----------------------------------------------------------------------------------

void RecordingDevice::ResetMirror() {
    // The layout is derived from the mirror's declaration and FVF, so it has to be reset together
    // with them.
    m_Mirror.Reset(m_Params);
    m_Layout = LayoutNeeds{};
}

// Works out which vertex data the draws need and caches it, so that a draw does not repeat the
// work. A declaration takes precedence over the FVF. Whatever changes either of them has to call
// this afterwards, or draws are checked against the former layout.
void RecordingDevice::UpdateLayout() {
    if (m_Mirror.declaration)
        m_Layout = static_cast<const RecVertexDeclaration*>(m_Mirror.declaration.Get())->Needs();
    else
        m_Layout = NeedsOfFvf(m_Mirror.fvf);
}

// Needs an open recording; callers test m_Recording first. Settings are appended without merging,
// so a state set twice leaves two entries and the later one wins when the block is applied in
// order.
void RecordingDevice::Put(Setting&& setting) { m_Recording->settings.push_back(std::move(setting)); }

Result RecordingDevice::Record(Setting setting, Ref<Resource> object, const float* floats, size_t count) {
    setting.object = std::move(object);
    // The payload is a position in the block's float store and not a pointer, because the store
    // may move as it grows.
    setting.payload = m_Recording->Store(floats, count);
    Put(std::move(setting));
    return kOk;
}

Result RecordingDevice::Record(Setting setting, Ref<Resource> object, const std::vector<float>& floats) {
    return Record(std::move(setting), std::move(object), floats.data(), floats.size());
}

// Writes one setting into the mirror, for a block being applied and for the setters with side
// effects. It checks no numbers, so a setting must have been validated before it was stored. The
// pointer already points at this setting's own floats and may be null for a kind that has none.
void RecordingDevice::ApplySetting(const Setting& s, const float* f) {
    RecordingMirror& m = m_Mirror;
    switch (s.kind) {
        case Setting::kRender: m.renderStates[s.a] = s.value; break;
        case Setting::kSampler: m.samplerStates[s.a][s.b] = s.value; break;
        case Setting::kStage: m.stageStates[s.a][s.b] = s.value; break;
        case Setting::kTexture: m.textures[s.a] = Ref<BaseTexture>(static_cast<BaseTexture*>(s.object.Get())); break;
        case Setting::kStream:
            m.streams[s.a] = {Ref<VertexBuffer>(static_cast<VertexBuffer*>(s.object.Get())), s.b, s.value};
            break;
        case Setting::kIndices: m.indices = Ref<IndexBuffer>(static_cast<IndexBuffer*>(s.object.Get())); break;
        case Setting::kDeclaration:
            m.declaration = Ref<VertexDeclaration>(static_cast<VertexDeclaration*>(s.object.Get()));
            // Only a real declaration clears the FVF. Setting a null one leaves the FVF in place,
            // and UpdateLayout then falls back to it.
            if (m.declaration) m.fvf = 0;
            UpdateLayout();
            break;
        case Setting::kFvf:
            m.fvf = s.value;
            // Any FVF, 0 included, removes the declaration; otherwise the declaration would still
            // decide the layout.
            m.declaration = nullptr;
            UpdateLayout();
            break;
        case Setting::kVertexShader:
            m.vertexShader = Ref<VertexShader>(static_cast<VertexShader*>(s.object.Get()));
            break;
        case Setting::kPixelShader: m.pixelShader = Ref<PixelShader>(static_cast<PixelShader*>(s.object.Get())); break;
        // Here a is the first register and b the number of registers: a = 10 and b = 3 copy 48
        // bytes into registers 10 to 12.
        case Setting::kVertexConstants: std::memcpy(m.vertexConstants[s.a], f, s.b * 4 * sizeof(float)); break;
        case Setting::kPixelConstants: std::memcpy(m.pixelConstants[s.a], f, s.b * 4 * sizeof(float)); break;
        case Setting::kClipPlane: std::memcpy(m.clipPlanes[s.a], f, 4 * sizeof(float)); break;
        case Setting::kLight: m.lights[s.a] = FromFloats<Light>(f); break;
        case Setting::kLightEnable:
            // Switching on a light never set gives it the starting light.
            if (!m.lights.count(s.a)) m.lights[s.a] = Light{};
            // The flag has its own map apart from the light's data. Switching off a light that was
            // not set also creates the starting light above, so GetLight then finds it.
            m.lightEnabled[s.a] = s.value != 0;
            break;
        case Setting::kMaterial: m.material = FromFloats<Material>(f); break;
        case Setting::kTransform: m.transforms[s.a] = FromFloats<Matrix44>(f); break;
        case Setting::kViewport: m.viewport = FromFloats<Viewport>(f); break;
    }
}

// The reverse of ApplySetting: refreshes one setting from the mirror in place. Kind and index stay
// as they are, so a block keeps its selection of settings while the values change. Floats go into
// room that must already have been reserved at the setting's payload.
void RecordingDevice::CaptureSetting(Setting& s, Block& block) const {
    const RecordingMirror& m = m_Mirror;
    // For a setting without floats this may point at the end of the store; those cases do not use
    // it.
    float* f = block.floats.data() + s.payload;
    switch (s.kind) {
        case Setting::kRender: s.value = m.renderStates[s.a]; break;
        case Setting::kSampler: s.value = m.samplerStates[s.a][s.b]; break;
        case Setting::kStage: s.value = m.stageStates[s.a][s.b]; break;
        case Setting::kTexture: s.object = m.textures[s.a]; break;
        case Setting::kStream:
            s.object = m.streams[s.a].buffer;
            // For a stream b is the offset and is captured with the rest. For constants b is the
            // register count and has to stay, as it sets how much is copied.
            s.b = m.streams[s.a].offset;
            s.value = m.streams[s.a].stride;
            break;
        case Setting::kIndices: s.object = m.indices; break;
        case Setting::kDeclaration: s.object = m.declaration; break;
        case Setting::kFvf: s.value = m.fvf; break;
        case Setting::kVertexShader: s.object = m.vertexShader; break;
        case Setting::kPixelShader: s.object = m.pixelShader; break;
        case Setting::kVertexConstants: std::memcpy(f, m.vertexConstants[s.a], s.b * 4 * sizeof(float)); break;
        case Setting::kPixelConstants: std::memcpy(f, m.pixelConstants[s.a], s.b * 4 * sizeof(float)); break;
        case Setting::kClipPlane: std::memcpy(f, m.clipPlanes[s.a], 4 * sizeof(float)); break;
        case Setting::kLight: {
            // Looked up with find, because operator[] would insert an entry and the mirror is
            // const here. A light that was not set is captured as the starting light.
            auto it = m.lights.find(s.a);
            const Light light = it != m.lights.end() ? it->second : Light{};
            std::memcpy(f, &light, sizeof light);
            break;
        }
        case Setting::kLightEnable: {
            auto it = m.lightEnabled.find(s.a);
            // A light without an entry in the map counts as switched off.
            s.value = (it != m.lightEnabled.end() && it->second) ? 1 : 0;
            break;
        }
        case Setting::kMaterial: std::memcpy(f, &m.material, sizeof m.material); break;
        case Setting::kTransform: {
            auto it = m.transforms.find(s.a);
            // A transform that was not set is captured as a default Matrix44, the same answer
            // GetTransform gives.
            const Matrix44 matrix = it != m.transforms.end() ? it->second : Matrix44{};
            std::memcpy(f, &matrix, sizeof matrix);
            break;
        }
        case Setting::kViewport: std::memcpy(f, &m.viewport, sizeof m.viewport); break;
    }
}

// Settings with floats take room in the block's store for them; their values come from Capture.
void RecordingDevice::AddAllSettings(uint32_t type, Block& block) const {
    // The All type takes both halves, and the other two types one half each. Textures, streams,
    // indices, clip planes, the material, transforms and the viewport go into All only.
    const bool vertex = type == kStateBlockAll || type == kStateBlockVertex;
    const bool pixel = type == kStateBlockAll || type == kStateBlockPixel;
    auto add = [&](Setting::Kind kind, uint32_t a = 0, uint32_t b = 0, size_t floats = 0) {
        Setting s;
        s.kind = kind;
        s.a = a;
        s.b = b;
        // The payload is the store's size before it grows, so each setting starts where the one
        // before it ended. If one clip plane lies at position p, the next lies at p + 4.
        s.payload = static_cast<uint32_t>(block.floats.size());
        block.floats.resize(block.floats.size() + floats);
        block.settings.push_back(std::move(s));
    };
    // Render states go into a block of either half, without being split between vertex and pixel.
    for (const StateInfo& state : RenderStates()) add(Setting::kRender, state.number);
    if (pixel) {
        for (uint32_t sampler = 0; sampler < kMaxSamplers; ++sampler)
            for (const StateInfo& state : SamplerStates()) add(Setting::kSampler, sampler, state.number);
        for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
            for (const StateInfo& state : TextureStageStates()) add(Setting::kStage, stage, state.number);
        add(Setting::kPixelShader);
        add(Setting::kPixelConstants, 0, kMaxPixelConstants, kMaxPixelConstants * 4);
    }
    if (vertex) {
        // Only the one in force is added, because applying an FVF removes the declaration and
        // applying a declaration clears the FVF. With neither set, the block holds FVF 0.
        add(m_Mirror.declaration ? Setting::kDeclaration : Setting::kFvf);
        add(Setting::kVertexShader);
        add(Setting::kVertexConstants, 0, kMaxVertexConstants, kMaxVertexConstants * 4);
        // Only lights known to the mirror at this moment are added. A later Capture refreshes them
        // but does not pick up lights that were set afterwards.
        for (const auto& [index, light] : m_Mirror.lights) {
            add(Setting::kLight, index, 0, kLightFloats);
            add(Setting::kLightEnable, index);
        }
    }
    if (type == kStateBlockAll) {
        for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) add(Setting::kTexture, stage);
        for (uint32_t stream = 0; stream < kMaxStreams; ++stream) add(Setting::kStream, stream);
        add(Setting::kIndices);
        for (uint32_t plane = 0; plane < kMaxClipPlanes; ++plane) add(Setting::kClipPlane, plane, 0, 4);
        add(Setting::kMaterial, 0, 0, kMaterialFloats);
        // These three are in the block even when they were not set. The loop after it adds the
        // other transforms that the mirror holds and skips these, so that none is listed twice.
        for (uint32_t t : {uint32_t(kTransformView), uint32_t(kTransformProjection), uint32_t(kTransformWorld)})
            add(Setting::kTransform, t, 0, kMatrixFloats);
        for (const auto& [state, matrix] : m_Mirror.transforms)
            if (state != kTransformView && state != kTransformProjection && state != kTransformWorld)
                add(Setting::kTransform, state, 0, kMatrixFloats);
        add(Setting::kViewport, 0, 0, kViewportFloats);
    }
}

// ---- Transforms and viewport ------------------------------------------------------------------

Result RecordingDevice::SetTransform(uint32_t state, const Matrix44& matrix) {
    if (Logging()) m_Log->Add("SetTransform " + std::to_string(state));
    // While a block records, the call goes into the block and the mirror keeps its value, so
    // GetTransform still answers the former matrix. The other setters split the same way. The
    // braces fill kind, a, b and value in that order.
    if (m_Recording) return Record({Setting::kTransform, state, 0, 0}, {}, &matrix.m[0][0], kMatrixFloats);
    m_Mirror.transforms[state] = matrix;
    return kOk;
}

Result RecordingDevice::GetTransform(uint32_t state, Matrix44& out) {
    if (Logging()) m_Log->Add("GetTransform " + std::to_string(state));
    auto it = m_Mirror.transforms.find(state);
    // A transform that was not set is not an error: the caller gets a default Matrix44.
    out = it != m_Mirror.transforms.end() ? it->second : Matrix44{};
    return kOk;
}

Result RecordingDevice::SetViewport(const Viewport& viewport) {
    // The viewport must lie inside render target 0. Without a target both sides count as 0, and
    // only an empty viewport at the origin passes.
    const auto* target = AsRec(m_Targets[0].Get());
    const uint64_t w = target ? target->GetDesc().width : 0, h = target ? target->GetDesc().height : 0;
    Result r = kOk;
    // The sums are made in 64 bits so that they cannot wrap: x = 4294967295 with width 2 gives
    // 4294967297, where 32 bits would give 1 and pass.
    if (static_cast<uint64_t>(viewport.x) + viewport.width > w || static_cast<uint64_t>(viewport.y) + viewport.height > h)
        r = kErrInvalidCall;
    if (Logging()) {
        std::ostringstream entry;
        entry << "SetViewport " << viewport.x << ' ' << viewport.y << ' ' << viewport.width << ' ' << viewport.height;
        m_Log->Add(WithResult(entry.str(), r));
    }
    // The entry is logged before this return, so refused calls show in the log with their result.
    if (r != kOk) return r;
    // The check against the target has been made by now; applying the block later does not repeat
    // it.
    if (m_Recording) return Record({Setting::kViewport, 0, 0, 0}, {}, AsFloats(viewport));
    m_Mirror.viewport = viewport;
    return kOk;
}

Result RecordingDevice::GetViewport(Viewport& out) {
    if (Logging()) m_Log->Add("GetViewport");
    out = m_Mirror.viewport;
    return kOk;
}

// ---- Settings ---------------------------------------------------------------------------------

Result RecordingDevice::SetRenderState(uint32_t state, uint32_t value) {
    // Validated before recording as well as before a direct write, because ApplySetting later uses
    // the number as an array index unchecked.
    const Result r = ValidRender(state) ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetRenderState " + std::to_string(state) + " " + std::to_string(value), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kRender, state, 0, value});
    m_Mirror.renderStates[state] = value;
    return kOk;
}

Result RecordingDevice::GetRenderState(uint32_t state, uint32_t& out) {
    // On failure the output keeps the caller's value.
    if (!ValidRender(state)) return kErrInvalidCall;
    out = m_Mirror.renderStates[state];
    return kOk;
}

Result RecordingDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) {
    // Both numbers index the mirror's two-dimensional array, so both are checked, the sampler
    // against its count and the state against the table.
    const Result r = (sampler < kMaxSamplers && ValidSampler(state)) ? kOk : kErrInvalidCall;
    if (Logging())
        m_Log->Add(WithResult("SetSamplerState " + std::to_string(sampler) + " " + std::to_string(state) + " " +
                                  std::to_string(value),
                              r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kSampler, sampler, state, value});
    m_Mirror.samplerStates[sampler][state] = value;
    return kOk;
}

Result RecordingDevice::GetSamplerState(uint32_t sampler, uint32_t state, uint32_t& out) {
    if (sampler >= kMaxSamplers || !ValidSampler(state)) return kErrInvalidCall;
    out = m_Mirror.samplerStates[sampler][state];
    return kOk;
}

Result RecordingDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    const Result r = (stage < kMaxTextureStages && ValidStage(state)) ? kOk : kErrInvalidCall;
    if (Logging())
        m_Log->Add(WithResult("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(state) + " " +
                                  std::to_string(value),
                              r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kStage, stage, state, value});
    m_Mirror.stageStates[stage][state] = value;
    return kOk;
}

Result RecordingDevice::GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& out) {
    if (stage >= kMaxTextureStages || !ValidStage(state)) return kErrInvalidCall;
    out = m_Mirror.stageStates[stage][state];
    return kOk;
}

// The limit is the lower of what the adapter offers and what the mirror can hold. An adapter with
// no clip planes refuses every index. A null plane is refused here, before its four floats are
// read.
Result RecordingDevice::SetClipPlane(uint32_t index, const float plane[4]) {
    const Result r = (index < std::min(m_AdapterConfig.caps.maxUserClipPlanes, kMaxClipPlanes) && plane)
                         ? kOk
                         : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetClipPlane " + std::to_string(index), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kClipPlane, index, 0, 0}, {}, plane, 4);
    std::copy(plane, plane + 4, m_Mirror.clipPlanes[index]);
    return kOk;
}

Result RecordingDevice::GetClipPlane(uint32_t index, float out[4]) {
    if (index >= std::min(m_AdapterConfig.caps.maxUserClipPlanes, kMaxClipPlanes) || !out) return kErrInvalidCall;
    std::copy(m_Mirror.clipPlanes[index], m_Mirror.clipPlanes[index] + 4, out);
    return kOk;
}

Result RecordingDevice::SetLight(uint32_t index, const Light& light) {
    // The type test is a range, so it depends on kLightPoint being the lowest and
    // kLightDirectional the highest of the light types.
    const Result r = (index < kMaxLights && light.type >= kLightPoint && light.type <= kLightDirectional)
                         ? kOk
                         : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetLight " + std::to_string(index), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kLight, index, 0, 0}, {}, AsFloats(light));
    m_Mirror.lights[index] = light;
    return kOk;
}

Result RecordingDevice::GetLight(uint32_t index, Light& out) {
    auto it = m_Mirror.lights.find(index);
    // Unlike GetTransform, asking for a light that has no entry is an error.
    if (it == m_Mirror.lights.end()) return kErrInvalidCall;
    out = it->second;
    return kOk;
}

Result RecordingDevice::LightEnable(uint32_t index, bool enable) {
    const Result r = index < kMaxLights ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("LightEnable " + std::to_string(index) + " " + std::to_string(enable), r));
    if (r != kOk) return r;
    // Built as a setting even for a direct call, so that LightEnable and an applied block share
    // the one place that creates the starting light.
    Setting s;
    s.kind = Setting::kLightEnable;
    s.a = index;
    s.value = enable ? 1 : 0;
    if (m_Recording)
        Put(std::move(s));
    else
        ApplySetting(s, nullptr);
    return kOk;
}

Result RecordingDevice::GetLightEnable(uint32_t index, bool& out) {
    auto it = m_Mirror.lights.find(index);
    // The light's own entry decides whether the call succeeds. A light that was set but not
    // switched on answers kOk and false.
    if (it == m_Mirror.lights.end()) return kErrInvalidCall;
    auto enabled = m_Mirror.lightEnabled.find(index);
    out = enabled != m_Mirror.lightEnabled.end() && enabled->second;
    return kOk;
}

Result RecordingDevice::SetMaterial(const Material& material) {
    if (Logging()) m_Log->Add("SetMaterial");
    if (m_Recording) return Record({Setting::kMaterial, 0, 0, 0}, {}, AsFloats(material));
    m_Mirror.material = material;
    return kOk;
}

Result RecordingDevice::GetMaterial(Material& out) {
    out = m_Mirror.material;
    return kOk;
}

// ---- Bindings ---------------------------------------------------------------------------------

Result RecordingDevice::SetTexture(uint32_t stage, BaseTexture* texture) {
    // Null passes each test and clears the stage. Any other object has to be one of this device's
    // three texture classes.
    const bool ours = IsOurs<RecTexture>(texture) || IsOurs<RecCubeTexture>(texture) ||
                      IsOurs<RecVolumeTexture>(texture);
    const Result r = (stage < kMaxTextureStages && ours) ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetTexture " + std::to_string(stage) + " " + NameOf(texture), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kTexture, stage, 0, 0}, Ref<Resource>(texture));
    m_Mirror.textures[stage] = Ref<BaseTexture>(texture);
    return kOk;
}

Result RecordingDevice::GetTexture(uint32_t stage, Ref<BaseTexture>& out) {
    // Cleared first, so a refused call does not leave a former texture in the caller's reference.
    out = nullptr;
    if (stage >= kMaxTextureStages) return kErrInvalidCall;
    out = m_Mirror.textures[stage];
    return kOk;
}

Result RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    // A buffer needs a stride above 0. With a null buffer, which unbinds the stream, any stride is
    // accepted.
    const Result r = (stream < std::min(m_AdapterConfig.caps.maxStreams, kMaxStreams) &&
                      IsOurs<RecVertexBuffer>(buffer) && (!buffer || stride > 0))
                         ? kOk
                         : kErrInvalidCall;
    if (Logging())
        m_Log->Add(WithResult("SetStreamSource " + std::to_string(stream) + " " + NameOf(buffer) + " " +
                                  std::to_string(offset) + " " + std::to_string(stride),
                              r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kStream, stream, offset, stride}, Ref<Resource>(buffer));
    m_Mirror.streams[stream] = {Ref<VertexBuffer>(buffer), offset, stride};
    return kOk;
}

Result RecordingDevice::GetStreamSource(uint32_t stream, Ref<VertexBuffer>& out, uint32_t& offset, uint32_t& stride) {
    // On a bad stream number the buffer comes back null, while offset and stride keep the caller's
    // values.
    out = nullptr;
    if (stream >= kMaxStreams) return kErrInvalidCall;
    out = m_Mirror.streams[stream].buffer;
    offset = m_Mirror.streams[stream].offset;
    stride = m_Mirror.streams[stream].stride;
    return kOk;
}

Result RecordingDevice::SetIndices(IndexBuffer* indices) {
    // This check is what lets DrawIndexedPrimitive cast the bound buffer to RecIndexBuffer without
    // asking again.
    const Result r = IsOurs<RecIndexBuffer>(indices) ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetIndices " + NameOf(indices), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kIndices, 0, 0, 0}, Ref<Resource>(indices));
    m_Mirror.indices = Ref<IndexBuffer>(indices);
    return kOk;
}

Result RecordingDevice::GetIndices(Ref<IndexBuffer>& out) {
    out = m_Mirror.indices;
    return kOk;
}

Result RecordingDevice::SetVertexDeclaration(VertexDeclaration* declaration) {
    const Result r = IsOurs<RecVertexDeclaration>(declaration) ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetVertexDeclaration " + NameOf(declaration), r));
    if (r != kOk) return r;
    // Goes through ApplySetting because a declaration also clears the FVF and refreshes the cached
    // layout. Writing the mirror alone would leave draws checked against the former layout.
    Setting s;
    s.kind = Setting::kDeclaration;
    s.object = Ref<Resource>(declaration);
    if (m_Recording)
        Put(std::move(s));
    else
        ApplySetting(s, nullptr);
    return kOk;
}

Result RecordingDevice::GetVertexDeclaration(Ref<VertexDeclaration>& out) {
    out = m_Mirror.declaration;
    return kOk;
}

Result RecordingDevice::SetFVF(uint32_t fvf) {
    // 0 is accepted as "no FVF". Any other code must describe a vertex of some size; one for which
    // FvfVertexSize answers 0 is refused.
    const Result r = (fvf == 0 || FvfVertexSize(fvf) != 0) ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetFVF " + Hex(fvf), r));
    if (r != kOk) return r;
    // Like a declaration, an FVF has side effects, which ApplySetting carries out both for this
    // call and for blocks.
    Setting s;
    s.kind = Setting::kFvf;
    s.value = fvf;
    if (m_Recording)
        Put(std::move(s));
    else
        ApplySetting(s, nullptr);
    return kOk;
}

Result RecordingDevice::GetFVF(uint32_t& out) {
    out = m_Mirror.fvf;
    return kOk;
}

// ---- Programs and constants ---------------------------------------------------------------------

Result RecordingDevice::SetVertexShader(VertexShader* shader) {
    // Null is accepted and unbinds the program; an object of another class is refused.
    const Result r = IsOurs<RecVertexShader>(shader) ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetVertexShader " + NameOf(shader), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kVertexShader, 0, 0, 0}, Ref<Resource>(shader));
    m_Mirror.vertexShader = Ref<VertexShader>(shader);
    return kOk;
}

Result RecordingDevice::GetVertexShader(Ref<VertexShader>& out) {
    out = m_Mirror.vertexShader;
    return kOk;
}

Result RecordingDevice::SetPixelShader(PixelShader* shader) {
    const Result r = IsOurs<RecPixelShader>(shader) ? kOk : kErrInvalidCall;
    if (Logging()) m_Log->Add(WithResult("SetPixelShader " + NameOf(shader), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kPixelShader, 0, 0, 0}, Ref<Resource>(shader));
    m_Mirror.pixelShader = Ref<PixelShader>(shader);
    return kOk;
}

Result RecordingDevice::GetPixelShader(Ref<PixelShader>& out) {
    out = m_Mirror.pixelShader;
    return kOk;
}

namespace {
// Compares count with the room left instead of adding start and count, which could wrap. With a
// limit of 256, start 250 leaves room for 6, so a count of 10 fails. The test of start comes
// first, which keeps the subtraction from going below 0. A count of 0 and null data are refused.
bool ConstantsFit(uint32_t start, uint32_t count, uint32_t limit, const void* data) {
    return data && count > 0 && start < limit && count <= limit - start;
}
}  // namespace

Result RecordingDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    // Writes are held to the adapter's register count when that is lower than the mirror's,
    // whereas reads below may reach the mirror's whole range.
    const uint32_t limit = std::min(m_AdapterConfig.caps.maxVertexShaderConst, kMaxVertexConstants);
    const Result r = ConstantsFit(start, count, limit, data) ? kOk : kErrInvalidCall;
    if (Logging())
        m_Log->Add(WithResult("SetVertexShaderConstantF " + std::to_string(start) + " " + std::to_string(count), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kVertexConstants, start, count, 0}, {}, data, size_t{count} * 4);
    // Each register is four floats, so 2 registers copy 32 bytes.
    std::memcpy(m_Mirror.vertexConstants[start], data, size_t{count} * 4 * sizeof(float));
    return kOk;
}

Result RecordingDevice::GetVertexShaderConstantF(uint32_t start, float* out, uint32_t count) {
    if (!ConstantsFit(start, count, kMaxVertexConstants, out)) return kErrInvalidCall;
    std::memcpy(out, m_Mirror.vertexConstants[start], size_t{count} * 4 * sizeof(float));
    return kOk;
}

Result RecordingDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    const Result r = ConstantsFit(start, count, kMaxPixelConstants, data) ? kOk : kErrInvalidCall;
    if (Logging())
        m_Log->Add(WithResult("SetPixelShaderConstantF " + std::to_string(start) + " " + std::to_string(count), r));
    if (r != kOk) return r;
    if (m_Recording) return Record({Setting::kPixelConstants, start, count, 0}, {}, data, size_t{count} * 4);
    std::memcpy(m_Mirror.pixelConstants[start], data, size_t{count} * 4 * sizeof(float));
    return kOk;
}

Result RecordingDevice::GetPixelShaderConstantF(uint32_t start, float* out, uint32_t count) {
    if (!ConstantsFit(start, count, kMaxPixelConstants, out)) return kErrInvalidCall;
    std::memcpy(out, m_Mirror.pixelConstants[start], size_t{count} * 4 * sizeof(float));
    return kOk;
}

// ---- Draws ------------------------------------------------------------------------------------

Result RecordingDevice::DrawPreamble(bool& drawNothing) const {
    drawNothing = false;
    // Draws are valid only inside a scene, and a draw cannot be part of a recorded block.
    if (!m_InScene || m_Recording) return kErrInvalidCall;
    // A lost device takes the frame's draws and makes nothing of them.
    drawNothing = m_Status != Status::Ok;
    return kOk;
}

// Counts every refusal, while m_Refusals.Count() decides whether this one is also written out.
// Returns the error so that the caller can assign it directly.
Result RecordingDevice::RefuseDraw(const std::string& call, const char* reason) {
    ++m_RefusedDraws;
    if (m_Refusals.Count()) DrawRefusals::Write(call + ": " + reason);
    return kErrInvalidCall;
}

namespace {
void BindStreams(const RecordingMirror& mirror, const LayoutNeeds& layout, StreamBinding* out) {
    for (uint32_t s = 0; s < kMaxStreams; ++s) {
        // Only streams the layout reads are filled in: a mask of 5 stands for streams 0 and 2. The
        // other entries keep what an earlier draw left there and must not be relied on. A needed
        // stream without a buffer gets length 0.
        if (!(layout.streams & (1u << s))) continue;
        const auto& stream = mirror.streams[s];
        out[s] = {stream.buffer ? stream.buffer->GetLength() : 0u, stream.offset, stream.stride};
    }
}
}  // namespace

Result RecordingDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    bool nothing = false;
    Result r = DrawPreamble(nothing);
    const char* why = nullptr;
    // A lambda, so that the text is put together only for a refusal or a log entry and not on
    // every draw.
    auto call = [&] {
        return "DrawPrimitive " + std::to_string(type) + " " + std::to_string(startVertex) + " " +
               std::to_string(primitiveCount);
    };
    if (r == kOk && !nothing) {
        StreamBinding* streams = m_DrawStreams;
        BindStreams(m_Mirror, m_Layout, streams);
        // Null means the draw is accepted; otherwise the text gives the reason and ends up in both
        // the refusal and the log.
        why = CheckDraw(m_Layout, streams, type, startVertex, primitiveCount);
        if (why) {
            r = RefuseDraw(call(), why);
        } else {
            // The counters take accepted draws only: neither refused draws nor those on a lost
            // device are added.
            ++m_Draws;
            m_Primitives += primitiveCount;
        }
    }
    if (Logging()) m_Log->Add(WithResult(call(), r) + (why ? std::string(" (") + why + ")" : ""));
    return r;
}

Result RecordingDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex,
                                             uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) {
    bool nothing = false;
    Result r = DrawPreamble(nothing);
    const char* why = nullptr;
    auto call = [&] {
        return "DrawIndexedPrimitive " + std::to_string(type) + " " + std::to_string(baseVertexIndex) + " " +
               std::to_string(minIndex) + " " + std::to_string(numVertices) + " " + std::to_string(startIndex) + " " +
               std::to_string(primitiveCount);
    };
    if (r == kOk && !nothing) {
        StreamBinding* streams = m_DrawStreams;
        BindStreams(m_Mirror, m_Layout, streams);
        // Stays at its defaults when no index buffer is bound, and CheckIndexedDraw receives it in
        // that state.
        IndexBinding indices;
        if (const auto* ib = static_cast<const RecIndexBuffer*>(m_Mirror.indices.Get())) {
            // Both pointers refer to the buffer's own data and are used only for the check that
            // follows.
            indices.bounds = &ib->Bounds();
            indices.indexSize = ib->IndexSize();
            indices.indices = ib->Bytes();
        }
        // minIndex and numVertices appear in the log text only; the check is given the index
        // buffer's bounds and bytes instead.
        why = CheckIndexedDraw(m_Layout, streams, indices, type, baseVertexIndex, startIndex, primitiveCount);
        if (why) {
            r = RefuseDraw(call(), why);
        } else {
            ++m_Draws;
            m_Primitives += primitiveCount;
        }
    }
    if (Logging()) m_Log->Add(WithResult(call(), r) + (why ? std::string(" (") + why + ")" : ""));
    return r;
}

Result RecordingDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices,
                                        uint32_t stride) {
    bool nothing = false;
    Result r = DrawPreamble(nothing);
    const char* why = nullptr;
    auto call = [&] {
        return "DrawPrimitiveUP " + std::to_string(type) + " " + std::to_string(primitiveCount) + " " +
               std::to_string(stride);
    };
    if (r == kOk && !nothing) {
        // The caller's memory stands in for the bound streams, so no stream bindings are gathered
        // here.
        why = CheckDrawUP(m_Layout, type, primitiveCount, vertices, stride);
        if (why) {
            r = RefuseDraw(call(), why);
        } else {
            ++m_Draws;
            m_Primitives += primitiveCount;
        }
    }
    // The caller's vertices were stream 0 for the draw only.
    if (r == kOk) m_Mirror.streams[0] = {};
    if (Logging()) m_Log->Add(WithResult(call(), r) + (why ? std::string(" (") + why + ")" : ""));
    return r;
}

// ---- State blocks -----------------------------------------------------------------------------

Result RecordingDevice::BeginStateBlock() {
    // Recordings do not nest. A second call is refused and the open recording goes on unchanged.
    const Result r = m_Recording ? kErrInvalidCall : kOk;
    if (Logging()) m_Log->Add(WithResult("BeginStateBlock", r));
    if (r != kOk) return r;
    m_Recording = std::make_unique<Block>();
    // Noted at the start because the device may have recovered by EndStateBlock, which looks at
    // this flag as well as at the current status.
    m_RecordingSawLoss = m_Status != Status::Ok;
    return kOk;
}

Result RecordingDevice::EndStateBlock(Ref<StateBlock>& out) {
    out = nullptr;
    Result r = kOk;
    if (!m_Recording) {
        r = kErrInvalidCall;
    } else {
        // Moving the block out closes the recording whatever the outcome, so setters write to the
        // mirror again. If the recording is refused, the block is destroyed at the end of this
        // branch.
        std::unique_ptr<Block> block = std::move(m_Recording);
        // A recording the loss went through records nothing the device would keep.
        if (m_RecordingSawLoss || m_Status != Status::Ok)
            r = kErrDeviceLost;
        else
            out = Ref<StateBlock>(new RecStateBlock(m_State, std::move(block), 0));
    }
    if (Logging()) m_Log->Add(WithResult("EndStateBlock " + NameOf(out.Get()), r));
    return r;
}

Result RecordingDevice::CreateStateBlock(uint32_t type, Ref<StateBlock>& out) {
    out = nullptr;
    // The range test depends on kStateBlockAll being the lowest type and kStateBlockVertex the
    // highest. A block cannot be created while another one records.
    Result r = (type < kStateBlockAll || type > kStateBlockVertex || m_Recording) ? kErrInvalidCall : kOk;
    if (r == kOk) {
        auto block = std::make_unique<Block>();
        AddAllSettings(type, *block);
        // AddAllSettings only picks the settings and reserves their room; this loop fills in the
        // values from the mirror.
        for (Setting& s : block->settings) CaptureSetting(s, *block);
        out = Ref<StateBlock>(new RecStateBlock(m_State, std::move(block), type));
    }
    if (Logging()) m_Log->Add(WithResult("CreateStateBlock " + std::to_string(type), r));
    return r;
}

namespace {
std::string BlockName(const RecStateBlock& block, uint32_t type) {
    return type ? std::to_string(type) : NameOf(&block);
}
}  // namespace

Result RecStateBlock::Capture() {
    State& state = m_Counted.GetState();
    // A block may still be held when its device is gone; the call then fails but is still logged
    // through the shared state.
    const Result r = state.device ? kOk : kErrInvalidCall;
    if (state.log->On()) state.log->Add(WithResult("StateBlock::Capture " + BlockName(*this, m_Type), r));
    if (r != kOk) return r;
    // Refreshes just the settings the block already has. Values come from the mirror, so calls
    // going into an open recording do not affect them.
    for (RecordingDevice::Setting& s : m_Block->settings) state.device->CaptureSetting(s, *m_Block);
    return kOk;
}

Result RecStateBlock::Apply() {
    State& state = m_Counted.GetState();
    RecordingDevice* device = state.device;
    const Result r = device ? kOk : kErrInvalidCall;
    if (state.log->On()) state.log->Add(WithResult("StateBlock::Apply " + BlockName(*this, m_Type), r));
    if (r != kOk) return r;
    if (device->m_Recording) {
        // Applied while another block records: that block takes these settings.
        for (const RecordingDevice::Setting& s : m_Block->settings) {
            RecordingDevice::Setting copy = s;
            // The copied payload is a position in this block's store and would be wrong in the
            // other one. The floats are stored again there and the copy gets their new position.
            copy.payload = device->m_Recording->Store(m_Block->floats.data() + s.payload, FloatCount(s));
            device->Put(std::move(copy));
        }
        return kOk;
    }
    const float* floats = m_Block->floats.data();
    // Applied in stored order, so when a recording set the same state to 1 and then 2, the mirror
    // ends with 2.
    for (const RecordingDevice::Setting& s : m_Block->settings) device->ApplySetting(s, floats + s.payload);
    return kOk;
}

int RecordingStateBlockSize(const StateBlock* block) {
    // The cast gives null both for a null block and for one of another class, and both answer -1.
    // An empty recording answers 0.
    const auto* rec = dynamic_cast<const RecStateBlock*>(block);
    return rec ? static_cast<int>(rec->Size()) : -1;
}

}  // namespace gfx
