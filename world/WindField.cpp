/*
 * Keeps a chain of wind layers in which each owns the next, steps them by a clock and sums them on
 * request. Update hands one time to every layer, and each decides for itself whether it is due.
 * Sampling changes no layer but draws one random number per layer that counts.
 */
#include "world/WindField.h"

#include <algorithm>

#include "core/RandomR250.h"
#include "game/objects/GameTime.h"

WindLayer::~WindLayer() {
    // Unlinked first, so a long chain never deletes itself recursively.
    std::unique_ptr<WindLayer> next = std::move(m_Next);
    while (next) next = std::move(next->m_Next);
}

void WindLayer::Step(float now) {
    // Drawn anew on every call, so the due time shifts between frames: after a step at 0, a draw
    // of 0.2 gives 6 and 0.8 gives 9.
    const float next = m_LastStepTime + m_Interval + m_Interval * RandomUnitR250();
    if (next >= now) return;
    // The whole seconds of the clock choose the directions of the step.
    const auto seconds = static_cast<int64_t>(now);
    // At 3 seconds x rises and z falls; at 5 both rise.
    if (seconds & 1)
        m_Wind.x = std::min(m_Wind.x + m_Rate + m_Rate * RandomUnitR250(), m_Limit);
    else
        m_Wind.x = std::max(m_Wind.x - (m_Rate + m_Rate * RandomUnitR250()), -m_Limit);
    if (seconds & 4)
        m_Wind.z = std::min(m_Wind.z + m_Rate + m_Rate * RandomUnitR250(), m_Limit);
    else
        m_Wind.z = std::max(m_Wind.z - (m_Rate + m_Rate * RandomUnitR250()), -m_Limit);
    // Storing now means a long gap yields one step, with no catching up.
    m_LastStepTime = now;
}

WindField::WindField() {
    AddLayer(std::make_unique<WindLayer>(Vec3{0.0f, 0.0f, -1.1f}, -25.0f));
    AddLayer(std::make_unique<WindLayer>(Vec3{0.0f, 0.05f, 0.0f}, 0.0f));
    AddLayer(std::make_unique<WindLayer>(Vec3{0.0f, 0.0f, 0.0f}, 15.0f));
}

void WindField::AddLayer(std::unique_ptr<WindLayer> layer) {
    if (!layer) return;
    layer->m_Next.reset();
    // Walking the links themselves lets an empty chain need no special case.
    std::unique_ptr<WindLayer>* end = &m_Layers;
    while (*end) end = &(*end)->m_Next;
    *end = std::move(layer);
}

void WindField::Update() {
    const GameTime* clock = GameTime::GetSessionClock();
    Update(clock ? clock->GetGameTime() : 0.0);
}

void WindField::Update(double now) {
    const auto time = static_cast<float>(now);
    for (WindLayer* layer = m_Layers.get(); layer; layer = layer->m_Next.get()) layer->Step(time);
}

Vec3 WindField::SampleWindAtHeight(const Vec3& p) const {
    return SampleWindAtHeight(p, GlobalRandomR250());
}

Vec3 WindField::SampleWindAtHeight(const Vec3& p, RandomR250Generator& gusts) const {
    Vec3 w = m_BaseWind;
    for (const WindLayer* layer = m_Layers.get(); layer; layer = layer->m_Next.get()) {
        // Bands may overlap or leave gaps: by default y = 7 lies in two layers, y = -12 in none.
        if (!(layer->m_Height - m_BandHalfHeight < p.y && p.y < layer->m_Height + m_BandHalfHeight))
            continue;
        // One factor scales all three axes, so a gust keeps the layer's direction.
        const float gust = 1.0f + static_cast<float>(gusts.Next()) * 2.3283064e-10f;  // 2^-32
        w.x += layer->m_Wind.x * gust;
        w.y += layer->m_Wind.y * gust;
        w.z += layer->m_Wind.z * gust;
    }
    return w;
}

WindLayer* WindField::GetLayer(int index) const {
    WindLayer* layer = m_Layers.get();
    for (int i = 0; layer && i < index; ++i) layer = layer->m_Next.get();
    return index < 0 ? nullptr : layer;
}
