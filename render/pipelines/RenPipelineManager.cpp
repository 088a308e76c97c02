/*
 * Keeps one process-wide manager, made on the first Instance call, which owns the frame pipelines
 * and tracks which one is active. Making it chooses the shader profiles, then runs the stored
 * offer, whose AddPipeline calls fill the list. Select makes every switch and writes the index
 * back to the settings, while GetActive compares the two and follows a changed setting. The chosen
 * profiles live outside the manager, so they outlast DestroyInstance.
 */
#include "render/pipelines/RenPipelineManager.h"

#include <algorithm>

#include "core/HookRegistry.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"

namespace {

RenPipelineManager*& Slot() {
    static RenPipelineManager* manager = nullptr;
    return manager;
}

RenPipelineManager::Offer& OfferSlot() {
    static RenPipelineManager::Offer offer;
    return offer;
}

struct Profiles {
    std::string vertex;
    std::string pixel;
};

const HookDeclaration kOfferHook{"render/pipelines/RenPipelineManager.h:SetPipelineOffer", &OfferSlot};

Profiles& ChosenProfiles() {
    static Profiles profiles;
    return profiles;
}

}  // namespace

RenPipelineManager& RenPipelineManager::Instance() {
    if (!Slot()) {
        // Published before the offer runs: a pipeline's Activate may ask for the manager.
        Slot() = new RenPipelineManager;
        ChooseShaderProfiles();
        if (OfferSlot()) {
            // Runs a copy, so an offer that calls SetPipelineOffer replaces the stored function
            // and not the one still executing.
            const Offer offer = OfferSlot();
            offer(*Slot());
            // If just one pipeline was kept, index 1 is out of range and ignored, and pipeline 0,
            // selected by AddPipeline, stays active.
            Slot()->Select(1);
        }
    }
    return *Slot();
}

void RenPipelineManager::SetPipelineOffer(Offer offer) { OfferSlot() = std::move(offer); }

RenPipelineManager* RenPipelineManager::Existing() { return Slot(); }

void RenPipelineManager::DestroyInstance() {
    RenPipelineManager* manager = Slot();
    // Cleared before the delete, so Existing returns null while the pipelines are destroyed and a
    // ForgetScene or ForgetLight from their destructors does nothing.
    Slot() = nullptr;
    delete manager;
}

RenPipelineManager::~RenPipelineManager() {
    m_Active = nullptr;
    m_ActiveIndex = -1;
    // In the order offered, each out of the list before it goes: a pipeline's destructor that
    // reaches the manager finds only pipelines that still live.
    while (!m_Pipelines.empty()) {
        std::unique_ptr<RenPipeline> pipeline = std::move(m_Pipelines.front());
        m_Pipelines.erase(m_Pipelines.begin());
        pipeline.reset();
    }
}

void RenPipelineManager::AddPipeline(RenPipeline* pipeline) {
    if (!pipeline) return;
    // Checked before ownership is taken: a second unique_ptr to a held pipeline would delete it
    // while the list still points to it.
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
    // Keeps the setting equal to m_ActiveIndex; with the old value left there, the next GetActive
    // would switch back.
    RenderSettings::SetGraphicsPipeline(index);
}

RenPipeline* RenPipelineManager::GetActive() {
    const int wanted = RenderSettings::GraphicsPipeline();
    // A setting outside the list changes nothing: with three pipelines and a setting of 5, Select
    // returns at once and the former pipeline is still returned.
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

void RenPipelineManager::ChooseShaderProfiles() {
    Profiles& chosen = ChosenProfiles();
    if (!chosen.vertex.empty() && !chosen.pixel.empty()) return;
    const RenderDevice* device = RenderDevice::Existing();
    gfx::System* system = device ? device->GetD3D() : nullptr;
    gfx::AdapterIdentifier adapter;
    // Failure leaves both strings empty, so a later call tries again once a device exists.
    if (!system || gfx::Failed(system->GetAdapterIdentifier(0, 0, adapter))) return;
    chosen.vertex = "vs_2_0";
    chosen.pixel = PixelProfileForVendor(adapter.vendorId);
}

std::string RenPipelineManager::GetVertexProfile() { return "vs_2_0"; }

std::string RenPipelineManager::GetPixelProfile() {
    ChooseShaderProfiles();
    const Profiles& chosen = ChosenProfiles();
    return chosen.pixel.empty() ? PixelProfileForVendor(0) : chosen.pixel;
}

void RenPipelineManager::ForgetShaderProfiles() { ChosenProfiles() = Profiles{}; }

// Asks inactive pipelines too, since one switched away from may still hold scenes it was given
// earlier.
void RenPipelineManager::ForgetScene(const RenderScene* scene) {
    if (RenPipelineManager* manager = Existing())
        for (const auto& pipeline : manager->m_Pipelines) pipeline->ForgetScene(scene);
}

void RenPipelineManager::ForgetLight(const RenLight* light) {
    if (RenPipelineManager* manager = Existing())
        for (const auto& pipeline : manager->m_Pipelines) pipeline->ForgetLight(light);
}
