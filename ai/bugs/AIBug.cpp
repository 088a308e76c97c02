#include "ai/bugs/AIBug.h"

#include "models/ResourceObjectModel.h"
#include "render/shaders/RenShaderGlow.h"
#include "world/GlowShaderController.h"

AIBug::AIBug() = default;

AIBug::~AIBug() {
    m_GlowControllers.clear();
    m_GibSound.Set(nullptr);
    m_GibSplatSound.Set(nullptr);
}

bool AIBug::IsA(eAITypeID type) const {
    return type == AITYPEID_BUG || type == AITYPEID_ENTITY;
}

float AIBug::GetTargetPriority(AIEntity* other) {
    return other && other->IsA(AITYPEID_HUMAN) ? 1.0f : 0.0f;
}

void AIBug::CreateGlowControllers(double startTime, double endTime, float glowFrom, float glowTo,
                                  float emissiveFrom, float emissiveTo) {
    const ResourceObjectModel* model = GetModel();
    if (!model) return;
    for (const auto& [name, reference] : model->GetRenderMaterials()) {
        const ResourceShader* resource = reference.Get();
        auto* glow = resource ? dynamic_cast<RenShaderGlow*>(resource->GetShader()) : nullptr;
        if (!glow) continue;
        auto controller = std::make_unique<GlowShaderController>(glow, GetRenderInstance());
        // The controller takes the emissive pair first.
        controller->StartPulse(startTime, endTime, emissiveFrom, emissiveTo, glowFrom, glowTo,
                               GlowShaderController::kInverted);
        m_GlowControllers.push_back(std::move(controller));
    }
}
