/*
 * Runs the HUD's effects and gathers the post-process effects they submit for the frame. Each
 * effect's Process may add to the manager's list, which UpdateEffects applies and empties, while
 * effects no longer active are deleted on the way.
 */
#include "ui/hud/HUDEffect.h"

#include "render/post/PostProcessFilters.h"
#include "render/post/PostProcessManager.h"
#include "ui/hud/HUDHost.h"
#include "ui/hud/HUDManager.h"

HUDEffect::~HUDEffect() = default;

HUDEffectZoom::HUDEffectZoom() {
    m_Effect = std::make_unique<PostProcessEffectZoom>();
    m_Active = true;
}

PostProcessEffectZoom* HUDEffectZoom::GetZoom() const { return static_cast<PostProcessEffectZoom*>(m_Effect.get()); }

void HUDEffectZoom::Process() {
    ViewZoomRecord record;
    // Returning early leaves m_Active set, so the zoom stays in the list and asks again on the
    // next run.
    if (!hudhost::ViewZoom(record)) return;
    // A factor of no number is no magnification.
    if (!record.active || !(record.factor > 1.0f)) return;
    GetZoom()->record = record;
    HUDManager::Instance().AddPostProcessEffect(GetZoom());
}

void HUDManager::AddEffect(std::unique_ptr<HUDEffect> effect) {
    if (effect) m_Effects.push_back(std::move(effect));
}

// The manager's effect step lives here, beside the effects and away from the screen sprites'
// own vertex type.
void HUDManager::UpdateEffects() {
    ++m_EffectUpdates;
    RunEffects();
    if (!m_PostProcess.empty()) PostProcessManager::Instance().ApplyList(m_PostProcess);
    m_PostProcess.clear();
}

void HUDManager::UpdateEffectList() {
    // Runs the effects without keeping what they submit: with 2 entries queued and one added, the
    // list goes from 3 back to 2.
    const size_t submitted = m_PostProcess.size();
    RunEffects();
    m_PostProcess.resize(submitted);
}

void HUDManager::RunEffects() {
    for (auto it = m_Effects.begin(); it != m_Effects.end();) {
        HUDEffect* effect = it->get();
        effect->Process();
        if (effect->IsActive()) {
            ++it;
            continue;
        }
        // The erase below deletes the effect, so the plain pointer to it must be cleared first.
        if (effect == m_Elements.zoom) m_Elements.zoom = nullptr;
        it = m_Effects.erase(it);
    }
}
