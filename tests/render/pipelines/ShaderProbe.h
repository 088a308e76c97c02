// Stands in for the models of items that a pipeline test gives real material shaders: it answers
// one instance per item and, when a shader draws the item, writes down what the shader had set
// on the device for that draw, so that a test reads the modes a frame drove the shader through.
#pragma once

#include <map>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/math/MathTypes.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderScene.h"
#include "render/textures/RenTexRenderTarget.h"

namespace frametest {

class ShaderProbe : public RenItemModels {
public:
    struct Draw {
        int32_t pass = 0;
        int32_t terms = 0;                  // LightPassTerms
        bool intoDistortionTarget = false;  // the post-processing's distortion target was bound
        uint32_t sourceBlend = 0;
        Vec4 pixel[3];  // pixel constants c0 to c2
    };

    explicit ShaderProbe(gfx::RecordingDevice& device) : m_Device(device) {}

    // The item's component is drawn for the instance.
    void Add(const RenModelComponent* component, RenSceneInstance* instance) {
        m_Instances[component] = instance;
    }

    eRenModelType GetModelType(const RenModelComponent&) const override {
        return RENMODELTYPE_GENERIC;
    }
    void GetVisibleInstances(const RenModelComponent& component, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out.clear();
        auto it = m_Instances.find(&component);
        if (it != m_Instances.end()) out.push_back(it->second);
    }
    void DrawPrimitives(RenModelComponent&) const override {
        Draw draw;
        draw.pass = CurrentPassId;
        draw.terms = LightPassTerms;
        const auto* distortion = dynamic_cast<const RenTargetHandleSingle*>(
            PostProcessManager::Instance().GetDistortionTarget());
        draw.intoDistortionTarget = distortion && distortion->GetTarget() &&
                                    RenTexRenderTarget::GetCurrent() == distortion->GetTarget();
        m_Device.GetRenderState(gfx::kRsSrcBlend, draw.sourceBlend);
        for (uint32_t i = 0; i < 3; ++i) {
            float v[4] = {};
            m_Device.GetPixelShaderConstantF(i, v, 1);
            draw.pixel[i] = {v[0], v[1], v[2], v[3]};
        }
        draws.push_back(draw);
    }

    mutable std::vector<Draw> draws;

private:
    gfx::RecordingDevice& m_Device;
    std::map<const RenModelComponent*, RenSceneInstance*> m_Instances;
};

}  // namespace frametest
