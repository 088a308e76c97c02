/*
 * Draws model components through their shaders while keeping state changes few. Render and
 * RenderLit make the shader current, drop the instances that need no drawing, then set each
 * remaining instance's parameters and constants and hand the geometry to RenItemModels. The
 * current shader and component are shared by all shaders, so the setup of one stays in effect
 * between draws until another is bound or EndCurrent runs. Constructing a shader enters it in the
 * registry and connects the scene passes to this drawing.
 */
#include "render/shaders/RenShader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/PQVariableEnum.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenCamera.h"
#include "render/scene/View.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderManager.h"
#include "render/shaders/RenShaderParams.h"

PQ_ENUM_NAMES(eShaderRenderMode, "Disable", "Lines", "Normal");

namespace {

// Not owned. Bind and BindImp set it, EndCurrent and the destructor of the shader it names clear
// it, and each draw compares against it to skip repeated setup.
RenShader* g_Current = nullptr;
RenModelComponent* g_CurrentComponent = nullptr;
// The instances of one Render call; kept from call to call so that a frame allocates once.
std::vector<RenSceneInstance*> g_Instances;

// The scene passes draw their items through the shaders.
class ShaderItemDrawer final : public RenItemDrawer {
public:
    void Render(const RenModelComponentRef& item) override {
        if (item.shader) item.shader->Render(item.component);
    }
    void RenderInstance(const RenModelComponentRef& item, RenSceneInstance& instance) override {
        if (item.shader) item.shader->RenderLit(item.component, &instance);
    }
};

// Runs for each shader constructed. The drawer is static, so a repeated call installs the same
// object and the pointer stays valid afterwards.
void InstallDrawing() {
    static ShaderItemDrawer drawer;
    RenItemDrawer::Install(&drawer);
    SetEndCurrentShader(&RenShader::EndCurrent);
}

RenderStatistics& Statistics() { return RenderManager::Instance().GetStatistics(); }

// The first register of the bone palette.
constexpr uint32_t kPaletteRegister = 15;

uint32_t VertexRegisterCount() {
    RenderDevice* device = RenderDevice::Existing();
    if (!device || !device->GetDevice()) return gfx::kMaxVertexConstants;
    return std::min(device->GetCaps().maxVertexShaderConst, gfx::kMaxVertexConstants);
}

void SizeBoneConstants() {
    // Four floats per register: of 256 registers 241 are left from c15 on, which makes 964 floats.
    // The comparison guards the unsigned subtraction, which would wrap to a huge size with fewer
    // than 15 registers.
    const uint32_t registers = VertexRegisterCount();
    RenShader::BoneConstants().resize(registers > kPaletteRegister ? size_t(registers - kPaletteRegister) * 4 : 0);
}

}  // namespace

std::vector<float>& RenShader::BoneConstants() {
    static std::vector<float> constants;
    return constants;
}

uint32_t RenShader::MaxPaletteBones() {
    const uint32_t registers = VertexRegisterCount();
    // Rounded down to whole bones: 241 free registers hold 80 bones and leave one register over.
    return registers > kPaletteRegister ? (registers - kPaletteRegister) / 3 : 0;
}

RenShader::RenShader() {
    InstallDrawing();
    SizeBoneConstants();
    RenShaderManager::Instance().Register(this);
}

RenShader::RenShader(const InternedName& typeName, const InternedName& name, uint32_t passId)
    : m_Name(name), m_TypeName(typeName), m_PassId(passId) {
    InstallDrawing();
    SizeBoneConstants();
    RenShaderManager::Instance().Register(this);
}

RenShader::~RenShader() {
    RenShaderParams::ForgetShader(this);
    RenShaderManager::Instance().Unregister(this);
    // Without this the next Bind would call EndMaterial and End on a destroyed object.
    if (g_Current == this) g_Current = nullptr;
}

RenShader* RenShader::Current() { return g_Current; }
RenModelComponent* RenShader::CurrentComponent() { return g_CurrentComponent; }

void RenShader::EndCurrent() {
    if (!g_Current) return;
    RenShader* current = g_Current;
    // Cleared before the end calls, so an EndCurrent reached from inside them finds nothing
    // current and the shader is not ended twice.
    g_Current = nullptr;
    if (RenShaderImp* imp = current->GetImp()) {
        imp->EndMaterial(current);
        imp->End(current);
        return;
    }
    current->EndMaterial();
    current->End();
}

void RenShader::BindImp() {
    // Consecutive items of one shader: it is current with its own type name and program set
    // (tested before the class's implementation is asked for).
    if (g_Current == this) return;
    RenShaderImp* imp = GetImp();
    if (!imp) return;
    RenderStatistics& statistics = Statistics();
    if (g_Current) {
        if (RenShaderImp* currentImp = g_Current->GetImp()) {
            // The class setup is kept only when type name and program variant both match; two
            // shaders of one type with different variants go through End and Begin.
            if (g_Current->GetTypeName() == GetTypeName() && g_Current->GetProgramVariant() == GetProgramVariant()) {
                if (g_Current != this) {
                    currentImp->EndMaterial(g_Current);
                    imp->BindMaterial(this);
                    ++statistics.shaderSwitches[1];
                }
                g_Current = this;
                return;
            }
            currentImp->EndMaterial(g_Current);
            currentImp->End(g_Current);
        }
    }
    imp->Begin(this);
    imp->BindMaterial(this);
    ++statistics.shaderSwitches[0];
    ++statistics.shaderSwitches[1];
    g_Current = this;
}

float RenShader::InstanceSizeThreshold(uint32_t modeWidth, int32_t* unscaled) {
    // Model detail 1 in a mode 2048 wide gives 10 x 2048 / 1024 = 20. A setting outside 0 to 2
    // takes the adaptive threshold: a factor of 0.5 gives 2 + 15 = 17 unscaled. A factor that is
    // not finite counts as 0, since casting it to an integer would be undefined.
    int32_t threshold = 2;
    switch (RenderSettings::ModelDetail()) {
        case 0: threshold = 30; break;
        case 1: threshold = 10; break;
        case 2: threshold = 2; break;
        default: {
            const float factor = RenderManager::Instance().GetStatistics().adaptiveFactor;
            threshold = 2 + static_cast<int32_t>(30.0f * (std::isfinite(factor) ? factor : 0.0f));
        }
    }
    if (unscaled) *unscaled = threshold;
    return static_cast<float>(threshold) * static_cast<float>(modeWidth) / 1024.0f;
}

void RenShader::Bind() {
    if (g_Current == this) return;
    // Counter 0 counts class setups and counter 1 material changes. Starting with no current
    // shader, binding A1, A2 and B1, where A1 and A2 share a type name, adds 2 and 3.
    RenderStatistics& statistics = Statistics();
    if (!g_Current) {
        Begin();
        BindMaterial();
        ++statistics.shaderSwitches[0];
        ++statistics.shaderSwitches[1];
    } else if (g_Current->GetTypeName() != GetTypeName()) {
        g_Current->EndMaterial();
        g_Current->End();
        Begin();
        BindMaterial();
        ++statistics.shaderSwitches[0];
        ++statistics.shaderSwitches[1];
    } else if (g_Current != this) {
        g_Current->EndMaterial();
        BindMaterial();
        ++statistics.shaderSwitches[1];
    }
    g_Current = this;
}

bool RenShader::SkipsShadow(const RenSceneInstance& instance) const {
    if (m_PassId != RenderScene::kShadowVolumePass) return false;
    if (!instance.GetCastsShadows()) return true;
    // In "Shadows" 4 the main light's shadow of an excluded instance comes from the atlas.
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    if (atmosphere && CurrentLight && atmosphere->m_MainLight == CurrentLight && RenderSettings::Shadows() == 4 &&
        instance.IsMainLightShadowExcluded())
        return true;
    const uint32_t frame = RenderManager::Instance().GetFrameNumber();
    // An instance already drawn in this frame keeps its shadow even when flagged, because the flag
    // holds the result of the last size test and that may be from an earlier frame.
    return instance.GetLastDrawnFrame() != frame && instance.IsShadowCulled();
}

namespace {

// One instance's draw, inline in Render's loop: what stays the same over a Render call (the
// models, the frame number) comes from the caller.
inline RenShaderParams* ParamsFor(RenShader* shader, RenSceneInstance& instance) {
    if (instance.GetDetailLevel() != 0) return nullptr;
    return instance.FindShaderParams(shader);
}

inline void DrawWith(RenShader* shader, RenItemModels* models, uint32_t frame, RenModelComponent& component,
                     RenSceneInstance& instance, RenSceneInstance* object) {
    RenShaderParams* params = ParamsFor(shader, instance);
    const auto rebind = [shader, params] { params->SendExchanged(*shader); };
    // The exchange object stays in scope over SetObject and the draw and goes on return, before
    // the next instance's parameters are taken up.
    const RenShaderParamsExchange exchange(params, rebind);
    instance.SetLastDrawnFrame(frame);
    shader->SetObject(object);
    if (models) models->DrawPrimitives(component);
}

}  // namespace

RenShaderParams* RenShader::InstanceParams(RenSceneInstance& instance) const {
    return ParamsFor(const_cast<RenShader*>(this), instance);
}

void RenShader::DrawInstance(RenModelComponent& component, RenSceneInstance& instance, RenSceneInstance* object) {
    DrawWith(this, RenItemModels::Get(), RenderManager::Instance().GetFrameNumber(), component, instance, object);
}

namespace {

// What the screen-size test of one Render call needs, prepared once.
struct InstanceCulling {
    Vec3 eye, look, diagonal;
    Matrix44 viewProjection;
    int32_t unscaled = 0;
    float threshold = 0.0f, width = 0.0f, height = 0.0f;
    bool usable = false;
};
InstanceCulling g_Culling;

void PrepareCulling() {
    InstanceCulling c;
    if (const RenCamera* current = RenCamera::Current()) {
        const RenCamera& camera = *current;
        const Matrix44& v = camera.GetView();
        // The matrix multiplies row vectors, so its first three columns are the camera's axes in
        // world space. The third is the viewing direction; the first plus the second points to the
        // upper right of the screen, and CullsInstance chooses box corners by its signs.
        c.look = Vec3{v.m[0][2], v.m[1][2], v.m[2][2]};
        c.diagonal = Vec3{v.m[0][0] + v.m[0][1], v.m[1][0] + v.m[1][1], v.m[2][0] + v.m[2][1]};
        c.viewProjection = v * camera.GetProjection();
        c.eye = View::GetCameraPosition();
        RenderDevice* device = RenderDevice::Existing();
        const gfx::DisplayMode mode = device ? device->GetCurrentMode() : gfx::DisplayMode{};
        c.threshold = RenShader::InstanceSizeThreshold(mode.width, &c.unscaled);
        c.width = static_cast<float>(mode.width);
        c.height = static_cast<float>(mode.height);
        c.usable = true;
    }
    // Stored without a camera too: usable is then false, and the values of an earlier call cannot
    // be taken for current ones.
    g_Culling = c;
}

}  // namespace

bool RenShader::CullsInstance(RenModelComponent& component, RenSceneInstance& instance, bool& prepared) {
    if (m_PassId == RenderScene::kShadowVolumePass) return false;
    RenItemModels* models = RenItemModels::Get();
    if (!models || models->GetModelType(component) != RENMODELTYPE_INSTANCED) return false;
    // The caller passes false for the first instance of a call and keeps the variable for the
    // rest, so the camera values are worked out once, and only when an instanced model turns up.
    if (!prepared) {
        PrepareCulling();
        prepared = true;
    }
    const InstanceCulling& c = g_Culling;
    if (!c.usable) return false;
    const RenBounds& box = instance.GetWorldBounds();
    const float r = 0.5f * Vec3Length(box.maximum - box.minimum);
    // The centre is pushed one radius along the view axis before the angle test, so a box around
    // the eye still passes: a centre 3 behind the eye with radius 10 gives a point 7 in front of
    // it.
    const Vec3 p = (box.minimum + box.maximum) * 0.5f + c.look * r;
    // Behind the camera or more than 45 degrees off its axis: not drawn, the flag kept.
    const Vec3 n = Vec3Normalize(p - c.eye);
    if (Vec3Dot(n, c.look) < 0.707f) return true;
    if (c.unscaled <= 0) return false;
    Vec4 a{box.minimum.x, box.minimum.y, box.minimum.z, 1.0f};
    Vec4 b{box.maximum.x, box.maximum.y, box.maximum.z, 1.0f};
    // After the swaps a is the corner lowest along screen right plus up, and b the opposite one.
    // With a diagonal of (1, -1, 0) a takes the largest y. A fixed minimum and maximum pair could
    // fall on nearly the same screen point from some directions.
    if (c.diagonal.x < 0) std::swap(a.x, b.x);
    if (c.diagonal.y < 0) std::swap(a.y, b.y);
    if (c.diagonal.z < 0) std::swap(a.z, b.z);
    const Vec4 ta = Vec4Transform(a, c.viewProjection);
    const Vec4 tb = Vec4Transform(b, c.viewProjection);
    // Too near the eye to measure: drawn, the flag kept.
    if (ta.w <= 5.0f || tb.w <= 5.0f) return false;
    const float sx = std::fabs(ta.x / ta.w - tb.x / tb.w) * c.width;
    const float sy = std::fabs(ta.y / ta.w - tb.y / tb.w) * c.height;
    // The larger extent decides, so a tall thin object is kept for its height alone. The flag is
    // written for both results, which also clears one left by an earlier test.
    const bool small = std::max(sx, sy) < c.threshold;
    instance.SetShadowCulled(small);
    return small;
}

void RenShader::Render(RenModelComponent* component) {
    // Consecutive items of one shader: tested here, without the call.
    if (g_Current != this) Bind();
    g_CurrentComponent = component;
    RenItemModels* models = RenItemModels::Get();
    if (!component || !models) return;
    // The list is taken whole before drawing: a shader's SetObject must not reach a later call's.
    std::vector<RenSceneInstance*> instances;
    instances.swap(g_Instances);
    models->GetVisibleInstances(*component, CurrentScene, instances);
    if (!instances.empty()) {
        // The pass, the model's type and the frame hold for the whole call: asked once.
        const bool shadows = m_PassId == RenderScene::kShadowVolumePass;
        const bool instanced = !shadows && models->GetModelType(*component) == RENMODELTYPE_INSTANCED;
        const bool prelit = CurrentPassId == RenderScene::kPrelitLightPass;
        const uint32_t frame = RenderManager::Instance().GetFrameNumber();
        bool prepared = false;
        for (RenSceneInstance* instance : instances) {
            if (shadows && SkipsShadow(*instance)) continue;
            if (instanced && CullsInstance(*component, *instance, prepared)) continue;
            // In the pre-lit pass SetObject gets no instance, while the parameter block and the
            // frame mark still belong to the instance being drawn.
            DrawWith(this, models, frame, *component, *instance, prelit ? nullptr : instance);
        }
    }
    instances.clear();
    g_Instances.swap(instances);
}

void RenShader::RenderLit(RenModelComponent* component, RenSceneInstance* instance) {
    if (!instance || SkipsShadow(*instance)) return;
    // Binding comes before the size test, so an instance that is culled below still leaves this
    // shader current.
    if (g_Current != this) Bind();
    g_CurrentComponent = component;
    if (!component) return;
    bool prepared = false;
    if (CullsInstance(*component, *instance, prepared)) return;
    DrawInstance(*component, *instance, instance);
}

bool RenShader::Read(FileReader& reader) {
    std::string typeName;
    std::string name;
    reader.ReadString(typeName).ReadString(name);
    m_TypeName = InternedName(typeName);
    m_Name = InternedName(name);
    // The reader's position tells whether the pass id was there. A false answer still leaves the
    // names just read in place.
    const uint32_t before = reader.Tell();
    reader.ReadU32(m_PassId);
    return reader.Tell() != before;
}

bool RenShader::Write(FileWriter& writer) {
    writer.WriteString(m_TypeName.GetText());
    writer.WriteString(m_Name.GetText());
    writer.WriteU32(m_PassId);
    return true;
}
