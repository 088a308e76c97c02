// The storm's sky change: while a storm blows, the renderer's scattering moves over the
// resource's "Change Time" from the values it had when the resource changed to the resource's
// own, or back to the level's (recorded by the storm's first change) under "Use Atmosphere
// Settings". The Rayleigh colour is blended as a packed colour, and the dust takes its colour
// from the blend; the rain's count per second ramps with it.
#include <algorithm>
#include <cmath>

#include "game/objects/GameTime.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "render/scene/RenAtmosphere.h"

namespace {

// The second test is a negation so that a NaN, which fails both comparisons, gives 0 and never
// reaches the integer conversion. In between, 0.5 gives 127.5 + 0.5 = 128.
uint32_t ChannelByte(float c) {
    if (c >= 1.0f) return 255u;
    if (!(c > 0.0f)) return 0u;
    return uint32_t(c * 255.0f + 0.5f);
}

// The scattering values the change moves between.
struct Scattering {
    Vec4 rayleighColour, mieColour;
    float rayleighDensity, mieFactor, mieDensity, inScattering;
};

Scattering Present(const RenAtmosphere& air) {
    return {air.m_RayleighColour, air.m_MieColour, air.m_RayleighCoefficient,
            air.m_MieFactor,      air.m_MieCoefficient, air.m_InScatteringModifier};
}

}  // namespace

// Alpha goes in the top byte, then x, y and z: (1, 0.5, 0, 1) packs to 0xFFFF8000. Anything above
// 1 is lost.
uint32_t ParticleSystemDustStorm::PackColour(const Vec4& colour) {
    return ChannelByte(colour.w) << 24 | ChannelByte(colour.x) << 16 | ChannelByte(colour.y) << 8 | ChannelByte(colour.z);
}

Vec4 ParticleSystemDustStorm::UnpackColour(uint32_t colour) {
    constexpr float k = 1.0f / 255.0f;
    return {float((colour >> 16) & 0xFFu) * k, float((colour >> 8) & 0xFFu) * k, float(colour & 0xFFu) * k,
            float(colour >> 24) * k};
}

// Each channel is blended at its own place in the word, and the mask cuts the bits that spill
// below its byte. The two products are truncated apart, so a blend of equal colours can lose one:
// a lowest byte of 255 with 255 at f = 0.5 gives 127 + 127 = 254. The clamp keeps the conversion
// in range when f lies outside 0 to 1.
uint32_t ParticleSystemDustStorm::BlendColour(uint32_t from, uint32_t to, float f) {
    uint32_t result = 0;
    for (uint32_t mask : {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}) {
        const double t = double(to & mask), o = double(from & mask);
        const double sum = std::trunc(t * double(f)) + std::trunc(o * double(1.0f - f));
        result |= uint32_t(std::clamp(sum, 0.0, 4294967295.0)) & mask;
    }
    return result;
}

void ParticleSystemDustStorm::UpdateAtmosphere() {
    const double t = GameTime::GetSessionGameTime();
    Switches& switches = GetSwitches();
    RenAtmosphere& air = RenAtmosphere::Instance();
    ResourceParticleDustStorm* resource = GetResource();
    if (switches.changeAtmosphereStart) {
        // The request is used up even when nothing comes of it. Asking again with the same
        // resource name starts no new change, so repeated requests cannot restart a blend under
        // way.
        switches.changeAtmosphereStart = false;
        if (!resource) {
            SetActive(false);
            return;
        }
        const std::string name = resource->GetName();
        if (name != m_LastResourceGuid) {
            m_LastResourceGuid = name;
            // The blend starts from the sky as it stands now, so a resource changed in mid-blend
            // carries on from there without a jump.
            const Scattering now = Present(air);
            m_OldRayleighColour = now.rayleighColour;
            m_OldMieColour = now.mieColour;
            m_OldRayleighDensity = now.rayleighDensity;
            m_OldMieFactor = now.mieFactor;
            m_OldMieDensity = now.mieDensity;
            m_OldInScatteringModifier = now.inScattering;
            m_InterpolatingAtmosphere = true;
            m_InterpolatingStartTime = t;
            m_InterpolatingEndTime = t + double(resource->m_ChangeTime);
            m_InterpolatingDuration = resource->m_ChangeTime;
            // Taken at the first change only: at a later one the sky may already hold another
            // resource's values instead of the level's.
            if (!m_SavedOrigAtmosphereVals) {
                m_SavedOrigAtmosphereVals = true;
                m_OrigRayleighColour = now.rayleighColour;
                m_OrigMieColour = now.mieColour;
                m_OrigRayleighDensity = now.rayleighDensity;
                m_OrigMieFactor = now.mieFactor;
                m_OrigMieDensity = now.mieDensity;
                m_OrigInScatteringModifier = now.inScattering;
            }
        }
    }
    // If the resource goes in mid-blend, the flag and the times stay, so the sky holds its last
    // step until there is a resource again.
    if (!m_InterpolatingAtmosphere || !resource) return;

    const bool level = resource->m_UseAtmosphereSettings;
    const Scattering target =
            level ? Scattering{m_OrigRayleighColour, m_OrigMieColour, m_OrigRayleighDensity,
                               m_OrigMieFactor,      m_OrigMieDensity, m_OrigInScatteringModifier}
                  : Scattering{UnpackColour(resource->m_RayleighColour), UnpackColour(resource->m_MieColour),
                               resource->m_RayleighDensity,              resource->m_MieFactor,
                               resource->m_MieDensity,                   resource->m_InScatteringModifier};
    const int32_t launch = resource->m_LaunchNum;
    // A change time of 0 makes the end equal to the start, so this test fails at once and the
    // other branch sets the target with no division by zero.
    if (t < m_InterpolatingEndTime) {
        const float f = float((t - m_InterpolatingStartTime) / (m_InterpolatingEndTime - m_InterpolatingStartTime));
        auto mix = [f](float old, float to) { return old + f * (to - old); };
        air.m_RayleighCoefficient = mix(m_OldRayleighDensity, target.rayleighDensity);
        air.m_MieFactor = mix(m_OldMieFactor, target.mieFactor);
        air.m_MieCoefficient = mix(m_OldMieDensity, target.mieDensity);
        air.m_InScatteringModifier = mix(m_OldInScatteringModifier, target.inScattering);
        m_CurrentColour = BlendColour(PackColour(m_OldRayleighColour), PackColour(target.rayleighColour), f);
        air.m_RayleighColour = UnpackColour(m_CurrentColour);
        air.m_MieColour = UnpackColour(BlendColour(PackColour(m_OldMieColour), PackColour(target.mieColour), f));
        // Under the level's settings the rain dies away from this resource's count: 400 at f =
        // 0.25 gives 300. Otherwise it ramps from the old count: 100 toward 300 at f = 0.5 gives
        // 200.
        const double rain = level ? double(1.0f - f) * double(launch)
                                  : double(m_OldRainLaunchNum) + double(f) * (double(launch) - double(m_OldRainLaunchNum));
        m_InterpolatingRainLaunchNum = int32_t(std::clamp(std::trunc(rain), -2147483648.0, 2147483647.0));
    } else {
        air.m_RayleighColour = target.rayleighColour;
        air.m_MieColour = target.mieColour;
        air.m_RayleighCoefficient = target.rayleighDensity;
        air.m_MieFactor = target.mieFactor;
        air.m_MieCoefficient = target.mieDensity;
        air.m_InScatteringModifier = target.inScattering;
        m_CurrentColour = resource->m_RayleighColour;
        m_OldRainLaunchNum = launch;
        m_InterpolatingAtmosphere = false;
    }
    air.UpdateScatteringConstants(true);
}
