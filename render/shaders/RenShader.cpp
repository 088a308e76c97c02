#include "render/shaders/RenShader.h"

#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/PQVariableEnum.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderParams.h"

PQ_ENUM_NAMES(eShaderRenderMode, "Disable", "Lines", "Normal");

namespace {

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

void InstallDrawing() {
    static ShaderItemDrawer drawer;
    RenItemDrawer::Install(&drawer);
    SetEndCurrentShader(&RenShader::EndCurrent);
}

RenderStatistics& Statistics() { return RenderManager::Instance().GetStatistics(); }

}  // namespace

RenShader::RenShader() { InstallDrawing(); }

RenShader::RenShader(const InternedName& typeName, const InternedName& name, uint32_t passId)
    : m_Name(name), m_TypeName(typeName), m_PassId(passId) {
    InstallDrawing();
}

RenShader::~RenShader() {
    if (g_Current == this) g_Current = nullptr;
}

RenShader* RenShader::Current() { return g_Current; }
RenModelComponent* RenShader::CurrentComponent() { return g_CurrentComponent; }

void RenShader::EndCurrent() {
    if (!g_Current) return;
    RenShader* current = g_Current;
    g_Current = nullptr;
    current->EndMaterial();
    current->End();
}

void RenShader::Bind() {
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
    const uint32_t frame = RenderManager::Instance().GetFrameNumber();
    return instance.GetLastDrawnFrame() != frame && instance.IsShadowCulled();
}

RenShaderParams* RenShader::SwapInParams(RenSceneInstance& instance) {
    if (instance.GetDetailLevel() != 0) return nullptr;
    RenShaderParams* params = instance.FindShaderParams(this);
    if (!params) return nullptr;
    params->Swap();
    BindMaterial();
    return params;
}

void RenShader::DrawInstance(RenModelComponent& component, RenSceneInstance& instance, RenSceneInstance* object) {
    RenShaderParams* params = SwapInParams(instance);
    instance.SetLastDrawnFrame(RenderManager::Instance().GetFrameNumber());
    SetObject(object);
    if (RenItemModels* models = RenItemModels::Get()) models->DrawPrimitives(component);
    if (params) {
        params->Swap();
        BindMaterial();
    }
}

void RenShader::Render(RenModelComponent* component) {
    Bind();
    g_CurrentComponent = component;
    RenItemModels* models = RenItemModels::Get();
    if (!component || !models) return;
    // The list is taken whole before drawing: a shader's SetObject must not reach a later call's.
    std::vector<RenSceneInstance*> instances;
    instances.swap(g_Instances);
    models->GetVisibleInstances(*component, CurrentScene, instances);
    for (RenSceneInstance* instance : instances) {
        if (SkipsShadow(*instance)) continue;
        DrawInstance(*component, *instance, CurrentPassId == RenderScene::kPrelitLightPass ? nullptr : instance);
    }
    instances.clear();
    g_Instances.swap(instances);
}

void RenShader::RenderLit(RenModelComponent* component, RenSceneInstance* instance) {
    if (!instance || SkipsShadow(*instance)) return;
    Bind();
    g_CurrentComponent = component;
    if (component) DrawInstance(*component, *instance, instance);
}

bool RenShader::Read(FileReader& reader) {
    std::string typeName;
    std::string name;
    reader.ReadString(typeName).ReadString(name);
    m_TypeName = InternedName(typeName);
    m_Name = InternedName(name);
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
