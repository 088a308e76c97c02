/*
 * Chooses which shadow effect sits in the shared shadow list and where the frame's glow items are
 * drawn. Effects are made on first use and lent to the lists as raw pointers, so the destructor
 * and DropShadowEffects both withdraw them before they are freed. The comparison with the previous
 * shadow settings, and the emptying of the list, happen in the base class.
 */
#include "render/pipelines/frame/RenPipelineBackBuffer.h"

#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/ParticleManager.h"

RenPipelineBackBuffer::RenPipelineBackBuffer() = default;

RenPipelineBackBuffer::~RenPipelineBackBuffer() {
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
}

PostProcessEffect* RenPipelineBackBuffer::GetDarkenShadows() const {
    return m_DarkenShadows.get();
}
PostProcessEffect* RenPipelineBackBuffer::GetSoftShadows() const {
    return m_SoftShadows.get();
}
PostProcessEffect* RenPipelineBackBuffer::GetGlowEffect() const {
    return m_GlowEffect.get();
}

void RenPipelineBackBuffer::UpdateShadowList() {
    if (!m_DarkenShadows) m_DarkenShadows = std::make_unique<PostProcessEffectDarkenShadows>();
    if (!m_SoftShadows) m_SoftShadows = std::make_unique<PostProcessEffectSoftShadows>();
    bool soft = false;
    // False leaves nothing to add: either the settings are unchanged, or shadows are 0 and the
    // list was just emptied.
    if (!TakeShadowSettings(soft)) return;
    PostProcessManager::Instance().AddEffect(
        soft ? static_cast<PostProcessEffect*>(m_SoftShadows.get()) : m_DarkenShadows.get(),
        PostProcessManager::kShadows);
}

void RenPipelineBackBuffer::DropShadowEffects() {
    EmptyList(PostProcessManager::kShadows);
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
    m_DarkenShadows.reset();
    m_SoftShadows.reset();
}

bool RenPipelineBackBuffer::FrameHasGlow() const {
    // The scene scan comes last, so a request already raised spares it.
    return DebugMode() == 0 && RenderSettings::Glow() != 0 &&
           (Requests().glow || ParticleGlowPassWanted || AnyDrawnSceneHas(10));
}

void RenPipelineBackBuffer::RenderGlowItems() {
    if (RenderSettings::Glow() == 2) {
        AddGlowOntoPicture();
        return;
    }
    BeginGlowTarget();
    FinishGlowTarget();
}

void RenPipelineBackBuffer::ClearBackBuffer() {
    // Clear acts on the bound target, so the back buffer has to be bound first.
    if (RenderDevice* device = RenderDevice::Existing()) device->RestoreBackBuffer();
    ClearToClearColour();
}
