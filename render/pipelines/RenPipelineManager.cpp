#include "render/pipelines/RenPipelineManager.h"

#include <algorithm>

#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"

namespace {

RenPipelineManager*& Slot() {
    static RenPipelineManager* manager = nullptr;
    return manager;
}

}  // namespace

RenPipelineManager& RenPipelineManager::Instance() {
    if (!Slot()) Slot() = new RenPipelineManager;
    return *Slot();
}

RenPipelineManager* RenPipelineManager::Existing() { return Slot(); }

void RenPipelineManager::DestroyInstance() {
    RenPipelineManager* manager = Slot();
    Slot() = nullptr;
    delete manager;
}

RenPipelineManager::~RenPipelineManager() {
    m_Active = nullptr;
    m_Pipelines.clear();
}

void RenPipelineManager::AddPipeline(RenPipeline* pipeline) {
    if (!pipeline) return;
    const bool held = std::any_of(m_Pipelines.begin(), m_Pipelines.end(),
                                  [pipeline](const auto& p) { return p.get() == pipeline; });
    if (held) return;
    std::unique_ptr<RenPipeline> owned(pipeline);
    if (!owned->IsSupported()) return;
    m_Pipelines.push_back(std::move(owned));
    if (m_Pipelines.size() == 1) Select(0);
}

void RenPipelineManager::Select(int index) {
    if (index == m_ActiveIndex || index < 0 || index >= GetPipelineCount()) return;
    if (m_Active) m_Active->Deactivate();
    m_Active = m_Pipelines[static_cast<size_t>(index)].get();
    m_ActiveIndex = index;
    m_Active->Activate();
    RenderSettings::SetGraphicsPipeline(index);
}

RenPipeline* RenPipelineManager::GetActive() {
    const int wanted = RenderSettings::GraphicsPipeline();
    if (wanted != m_ActiveIndex) Select(wanted);
    return m_Active;
}

RenPipeline* RenPipelineManager::GetPipeline(int index) const {
    if (index < 0 || index >= GetPipelineCount()) return nullptr;
    return m_Pipelines[static_cast<size_t>(index)].get();
}

void RenPipelineManager::AcquireActiveTargets() {
    RenPipelineManager* manager = Existing();
    if (manager && manager->m_Active) manager->m_Active->AcquireTargets();
}

std::string RenPipelineManager::PixelProfileForVendor(uint32_t vendorId) {
    if (vendorId == 0x10DE) return "ps_2_a";
    if (vendorId == 0x1002) return "ps_2_b";
    return "ps_2_0";
}

std::string RenPipelineManager::GetPixelProfile() {
    const RenderDevice* device = RenderDevice::Existing();
    const gfx::AdapterIdentifier* adapter = device ? device->GetAdapterIdentifier(device->GetCurrentAdapter()) : nullptr;
    return PixelProfileForVendor(adapter ? adapter->vendorId : 0);
}
