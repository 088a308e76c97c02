/*
 * Runs a single billboard and an optional point light through a timed fade. Binding a resource
 * gives the billboard its type and may create the light, dark; Start picks the texture cell, sets
 * the span and lights it; Process carries the offset through the matrix, fades both together, then
 * puts them out and goes inactive. The light is a separate object looked up anew whenever it is
 * needed.
 */
#include "particles/systems/ParticleSystemMoritiaMuzzleFlash.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleType.h"
#include "world/LightTypes.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(ParticleSystemMoritiaMuzzleFlash, 0);

namespace {

// The word is alpha, red, green, blue from the top byte down, while the result is ordered red,
// green, blue, alpha: 0xFF0000FF gives (0, 0, 1, 1).
Vec4 MoritiaMuzzleFlashChannels(uint32_t argb) {
    return {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
            float(argb >> 24) / 255.0f};
}

}  // namespace

ParticleSystemMoritiaMuzzleFlash::ParticleSystemMoritiaMuzzleFlash() {
    SetStorageClass(STORAGE_TRANSIENT);
    m_Billboard.m_User = this;
    m_Billboard.m_Width = m_Billboard.m_Height = 0.0f;
    ResetBounds({-1, -1, -1});
    GrowBounds({1, 1, 1});
    SetResourceByName(ResourceParticleMoritiaMuzzleFlash::kMk4Name);
}

ParticleSystemMoritiaMuzzleFlash::~ParticleSystemMoritiaMuzzleFlash() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    if (WorldObjectLight* light = GetLight()) delete light;
}

// The stored pointer is a key for the registry and is not dereferenced here, because the light may
// have been deleted elsewhere; callers must handle null.
WorldObjectLight* ParticleSystemMoritiaMuzzleFlash::GetLight() const {
    return m_Light ? ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light) : nullptr;
}

void ParticleSystemMoritiaMuzzleFlash::SetResourceByName(const std::string& name) {
    m_Resource.SetByName(name);
    const ResourceParticleMoritiaMuzzleFlash* resource = m_Resource.Get();
    m_Billboard.m_Type = resource ? RenderTypeOf(resource->m_ParticleType) : nullptr;
    // A live light is kept when another resource is bound: its colours stay those it was made
    // with, while Process reads the range from the new resource.
    if (GetLight() || !resource || ParticleDynamicLights() == 0 || ParticlePipeline() == 0) return;
    auto* light = new WorldObjectLight;
    light->SetStorageClass(STORAGE_TRANSIENT);
    light->SetLight(LIGHT_POINT, {0, 0, 0}, {0, 0, 0}, resource->m_LightRange, 0.0f, MoritiaMuzzleFlashChannels(resource->m_LightAmbient),
                    MoritiaMuzzleFlashChannels(resource->m_LightDiffuse), MoritiaMuzzleFlashChannels(resource->m_LightSpecular), false);
    light->SetOn(false);
    light->SetPosition({0, 0, 0});
    light->SetPriority(LIGHTPRIORITY_LOWEST);
    light->SetDynamic(true);
    light->SetInfluence(LIGHTINFLUENCE_BOTH);
    light->SetAttenuation(1.0f);
    light->SetEffectLight(true);
    m_Light = light;
}

void ParticleSystemMoritiaMuzzleFlash::Start(const Matrix44* matrix, const Vec3& offset) {
    m_Matrix = matrix;
    m_Offset = offset;
    const double now = GameTime::GetSessionGameTime();
    const ResourceParticleMoritiaMuzzleFlash* resource = m_Resource.Get();
    m_StartTime = now;
    // Without a resource the span is empty, and the next Process puts the flash out.
    m_EndTime = now + double(resource ? resource->m_Time : 0.0f);
    // Cell 2 covers U from 0.5 to 0.75. The counter then moves on, so between starts m_Cell names
    // the cell to be shown next.
    m_Billboard.m_U0 = float(m_Cell) * 0.25f;
    m_Billboard.m_U1 = float(m_Cell) * 0.25f + 0.25f;
    m_Billboard.m_V0 = 1.0f;
    m_Billboard.m_V1 = 0.0f;
    m_Cell = m_Cell >= 3 ? 0 : m_Cell + 1;
    if (WorldObjectLight* light = GetLight()) {
        // Switched off first so that the light is turned on from the off state even when an
        // earlier flash is still burning.
        light->SetOn(false);
        light->SetOn(true);
    }
    SetActive(true);
}

void ParticleSystemMoritiaMuzzleFlash::Process() {
    const double now = GameTime::GetSessionGameTime();
    const ResourceParticleMoritiaMuzzleFlash* resource = m_Resource.Get();
    WorldObjectLight* light = GetLight();
    if (resource && now < m_EndTime) {
        const double span = m_EndTime - m_StartTime;
        const float f = span > 0.0 ? float((now - m_StartTime) / span) : 1.0f;
        Vec3 P = m_Offset;
        // Done every frame, so the flash follows a moving matrix; without one the offset itself is
        // the position.
        if (m_Matrix) TransformPoint(m_Offset, *m_Matrix, P);
        ResetBounds({P.x - 0.25f, P.y - 0.25f, P.z - 0.25f});
        GrowBounds({P.x + 0.25f, P.y + 0.25f, P.z + 0.25f});
        m_Billboard.m_Position = P;
        m_Billboard.m_Width = m_Billboard.m_Height = 0.5f;
        // A quarter into the span f is 0.25, giving 191.25, so alpha 191, and the light has three
        // quarters of its range.
        const float a = 255.0f * (1.0f - f);
        const uint32_t alpha = a > 0.0f ? std::min(uint32_t(a), 255u) : 0u;
        m_Billboard.m_Colour = (alpha << 24) | 0x00FFFFFFu;
        if (light) {
            light->SetRange((1.0f - f) * resource->m_LightRange);
            light->SetPosition(P);
        }
        return;
    }
    // The zero size is what hides a finished flash, as the collecting methods below push the
    // billboard without testing whether the system is active.
    m_Billboard.m_Width = m_Billboard.m_Height = 0.0f;
    if (light) {
        light->SetRange(0.0f);
        light->SetOn(false);
    }
    SetActive(false);
}

void ParticleSystemMoritiaMuzzleFlash::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // The list is worked out from the billboard's type at collection, since binding a resource
    // sets the type alone.
    lists[ParticleType::ListFor(m_Billboard.m_RenderList, m_Billboard.m_Type)].push_back(&m_Billboard);
}

void ParticleSystemMoritiaMuzzleFlash::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    list.push_back(&m_Billboard);
}
