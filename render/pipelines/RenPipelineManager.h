// RenPipelineManager: owns the frame pipelines the adapter can run and keeps the active one.
// A pipeline's index is its place in the order the pipelines were offered (0 the shader-model-1
// pipeline, 1 the shader-model-1.5 one, 2 the shader-model-2 one, whichever exist); the active
// index is kept in the "GraphicsPipeline" setting, and a changed setting switches pipelines at
// the next GetActive. Made on first use, lives until shut-down.
//
// The pipelines themselves stand above the scenes and the shaders: their library installs an
// offer (SetPipelineOffer) that the manager runs once when it is made, after choosing the program
// profiles, and then selects index 1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/pipelines/RenPipeline.h"

class RenPipelineManager {
public:
    using Offer = std::function<void(RenPipelineManager&)>;

    static RenPipelineManager& Instance();
    // The manager when it has been made, else null; never makes it.
    static RenPipelineManager* Existing();
    static void DestroyInstance();
    // What a manager made from now on offers itself (empty: nothing).
    static void SetPipelineOffer(Offer offer);

    RenPipelineManager(const RenPipelineManager&) = delete;
    RenPipelineManager& operator=(const RenPipelineManager&) = delete;

    // Takes the pipeline. One the adapter cannot run is deleted; one already held is ignored.
    // The first pipeline kept is selected.
    void AddPipeline(RenPipeline* pipeline);
    // Deactivates the active pipeline and activates the one at the index, which is written to
    // "GraphicsPipeline". The active index, a negative one and one past the pipelines are ignored.
    void Select(int index);
    // The active pipeline, selected again first when "GraphicsPipeline" names another; null when
    // no pipeline is held.
    RenPipeline* GetActive();
    // The pipeline at the index, or null.
    RenPipeline* GetPipeline(int index) const;
    int GetActiveIndex() const { return m_ActiveIndex; }
    int GetPipelineCount() const { return static_cast<int>(m_Pipelines.size()); }

    // The program profiles of the programmable pipelines, chosen once per process from the render
    // device's adapter: vertex programs "vs_2_0"; pixel programs "ps_2_a" on an adapter of vendor
    // 0x10DE, "ps_2_b" on 0x1002, else "ps_2_0". Without a device nothing is chosen, and the
    // getters answer for vendor 0 until a choice is made.
    static void ChooseShaderProfiles();
    static std::string GetVertexProfile();
    static std::string GetPixelProfile();
    static std::string PixelProfileForVendor(uint32_t vendorId);
    // Tests only: the next ChooseShaderProfiles chooses again.
    static void ForgetShaderProfiles();

    // The active pipeline takes its render targets again; nothing when the manager was never
    // made (it is not made here) or no pipeline is active.
    static void AcquireActiveTargets();
    // Every pipeline lets go of a scene or light that goes (nothing when no manager exists).
    static void ForgetScene(const RenderScene* scene);
    static void ForgetLight(const RenLight* light);

private:
    RenPipelineManager() = default;
    ~RenPipelineManager();

    std::vector<std::unique_ptr<RenPipeline>> m_Pipelines;
    RenPipeline* m_Active = nullptr;
    int m_ActiveIndex = -1;
};
