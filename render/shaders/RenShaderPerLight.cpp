/*
 * Works out the colour terms of the current light and the constants of the vertex lights for the
 * per-light shaders. CurrentLightColours gives the light's colours and scale, AddInstanceLight
 * then adjusts a direct term for one instance, and AccumulateExtraLights reduces a list of lights
 * to one colour for that instance's box. The current light, scene, pass and pass light lists are
 * shared state that is read here but not set, so they must be up to date before these calls.
 */
#include "render/shaders/RenShaderPerLight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/states/FixedRenderObjects.h"

using namespace ShaderCommon;

namespace PerLightShading {

namespace {

// Null while no render device exists; the constant setters then skip their upload.
gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

Vec4 Lerp(const Vec4& a, const Vec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

}  // namespace

int32_t PassMode() { return LightPassTerms; }

// The test of CurrentLight keeps a missing light from matching a missing main light, as two null
// pointers would compare equal.
bool CurrentIsMainLight() {
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    return atmosphere && CurrentLight && atmosphere->m_MainLight == CurrentLight;
}

LightColours CurrentLightColours() {
    LightColours c;
    const RenLight* light = CurrentLight;
    if (!light) return c;
    // The scale is handed out apart: the colours below are not multiplied by it, so the caller has
    // to do that. A multiplier of 1 gives 0.5.
    c.k = light->GetMultiplier() * 0.5f;
    c.ambient = light->GetAmbient();
    c.diffuse = light->GetDiffuse();
    c.specular = light->GetSpecular();
    c.spot = light->GetType() == RenLight::kSpot;
    c.mainLight = CurrentIsMainLight();
    if (c.mainLight) {
        // Can be dereferenced without a test, as mainLight is true only when the atmosphere
        // exists.
        const RenAtmosphere& atmosphere = *RenAtmosphere::Existing();
        float t = CurrentScene ? CurrentScene->GetMainLightExclusion() : 0.0f;
        // Finiteness is tested first because clamp would let a NaN through into every colour. With
        // t = 0.25, an ambient of 0.8 and an indoor value of 0.4 give 0.7.
        t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
        c.ambient = Lerp(c.ambient, atmosphere.m_IndoorAmbient, t);
        c.diffuse = Lerp(c.diffuse, atmosphere.m_IndoorDiffuse, t);
        c.specular = Lerp(c.specular, atmosphere.m_IndoorSpecular, t);
    }
    return c;
}

namespace {

uint32_t VertexLightCount(const std::vector<RenLight*>& lights) {
    if (RenderSettings::GraphicsDynamicLights() == 0) return 0;
    return static_cast<uint32_t>(std::min<size_t>(lights.size(), kMaxVertexLights));
}

}  // namespace

void SetVertexLightPositions(const std::vector<RenLight*>& lights) {
    if (lights.empty()) return;
    const uint32_t n = VertexLightCount(lights);
    float v[kMaxVertexLights * 4] = {};
    // Fills all four slots, so that no light of an earlier draw stays in the registers. With two
    // lights, slots 2 and 3 are parked far away, as is the slot of a null entry.
    for (uint32_t i = 0; i < kMaxVertexLights; ++i) {
        float* e = v + i * 4;
        if (i < n && lights[i]) {
            const Vec3& p = lights[i]->GetPosition();
            e[0] = p.x;
            e[1] = p.y;
            e[2] = p.z;
            e[3] = lights[i]->GetRange();
        } else {
            e[1] = -10000.0f;
            e[3] = 0.01f;
        }
    }
    if (gfx::Device* d = Device()) d->SetVertexShaderConstantF(kVertexLightPositionRegister, v, kMaxVertexLights);
}

void SetVertexLightColours(const std::vector<RenLight*>& lights, const Vec4& material) {
    if (lights.empty()) return;
    const uint32_t n = VertexLightCount(lights);
    if (n == 0) return;
    float v[kMaxVertexLights * 4] = {};
    for (uint32_t i = 0; i < n; ++i) {
        const RenLight* light = lights[i];
        // A null entry keeps its slot, left at zero, so that the colours stay in step with the
        // positions.
        if (!light) continue;
        const Vec4& c = light->GetDiffuse();
        // A diffuse of 0.8, a material of 0.5 and a multiplier of 2 give k = 1 and a colour of
        // 0.4.
        const float k = light->GetMultiplier() * 0.5f;
        v[i * 4 + 0] = c.x * material.x * k;
        v[i * 4 + 1] = c.y * material.y * k;
        v[i * 4 + 2] = c.z * material.z * k;
        v[i * 4 + 3] = light->GetAttenuation();
    }
    // Sends n registers only; the later ones keep their old colours.
    if (gfx::Device* d = Device()) d->SetVertexShaderConstantF(kVertexLightColourRegister, v, n);
}

void AddInstanceLight(RenSceneInstance* instance, Vec4& direct) {
    if (!instance || !CurrentIsMainLight()) return;
    const int32_t shadows = RenderSettings::Shadows();
    if (shadows == 1 || shadows == 4) {
        const float s = instance->GetTerrainShadow();
        if (s > 0.0f) {
            // A shadow of 0.25 keeps 0.75 of the direct term, and 1 or more keeps none. The extra
            // lights are added afterwards, so the terrain shadow does not dim them.
            const float keep = 1.0f - std::min(s, 1.0f);
            direct.x *= keep;
            direct.y *= keep;
            direct.z *= keep;
        }
    }
    for (const std::vector<RenLight*>* list : {&PassLightsC, &PassLightsB}) {
        if (list->empty()) continue;
        const Vec4 extra = RenShader::AccumulateExtraLights(instance, *list);
        direct.x += extra.x;
        direct.y += extra.y;
        direct.z += extra.z;
    }
}

bool ObjectNeedsLightColours(uint32_t prelitPass) {
    const int32_t shadows = RenderSettings::Shadows();
    if (shadows == 1 || shadows == 4) return true;
    return CurrentIsMainLight() && (!PassLightsB.empty() || !PassLightsC.empty()) &&
           CurrentPassId != static_cast<int32_t>(prelitPass);
}

}  // namespace PerLightShading

using namespace PerLightShading;

// ---- RenShader's extra lights ---------------------------------------------------------------------

Vec4 RenShader::AccumulateExtraLights(RenSceneInstance* instance, const std::vector<RenLight*>& lights) {
    Vec4 sum{};
    if (!instance) return sum;
    const RenBounds& box = instance->GetWorldBounds();
    const Vec3 extent = box.maximum - box.minimum;
    for (RenLight* light : lights) {
        if (!light) continue;
        const int32_t type = light->GetType();
        if (type != RenLight::kPoint && type != RenLight::kSpot) continue;
        Vec3 centre = light->GetPosition();
        float r = light->GetRange();
        if (type == RenLight::kSpot) {
            // The reach of a spot is taken as a sphere moved along its direction: range 10 with
            // offset 2 gives a centre moved by 2 and a radius of 8.
            centre = centre + light->GetDirection() * light->GetSpotOffset();
            r -= light->GetSpotOffset();
        }
        // A light without reach (range 0, or a spot whose offset eats its range) adds nothing.
        if (!(r > 0.0f) || !std::isfinite(r)) continue;
        // Skips the light when the box is at least twice the radius along any axis: with r = 5, a
        // box 10 wide gets nothing from it.
        if (extent.x / r >= 2.0f || extent.y / r >= 2.0f || extent.z / r >= 2.0f) continue;
        // The point of the box closest to the centre; a centre inside the box is its own nearest
        // point, which makes q 0 and the weight 1.
        const Vec3 nearest{std::clamp(centre.x, box.minimum.x, box.maximum.x),
                           std::clamp(centre.y, box.minimum.y, box.maximum.y),
                           std::clamp(centre.z, box.minimum.z, box.maximum.z)};
        const Vec3 d = nearest - centre;
        const float q = Vec3Dot(d, d) / (r * r);
        if (type == RenLight::kPoint) {
            if (q > 1.0f) continue;
        } else {
            if (!light->IsSpotMatrixValid()) light->UpdateSpotMatrix();
            const Vec3 mid = (box.minimum + box.maximum) * 0.5f;
            const Vec4 p = Vec4Transform(Vec4{mid.x, mid.y, mid.z, 1.0f}, light->GetSpotMatrix());
            // The box's middle must lie in front of the spot and within r. This also keeps the
            // division below from meeting a zero w.
            if (!(p.w > 0.0f && p.w < r)) continue;
            const float x = p.x / p.w - 0.5f, y = p.y / p.w - 0.5f;
            // The cone is a circle of radius 0.5 around (0.5, 0.5), hence 0.25. A point at (0.9,
            // 0.5) gives 0.16 and passes; (0.9, 0.9) gives 0.32 and is skipped.
            if (x * x + y * y > 0.25f) continue;
        }
        // q is already a squared ratio, so the falloff goes with the fourth power of distance.
        // With an attenuation up to 0.9 the factor is 1: half the radius gives q = 0.25 and a
        // weight of 0.9375, the full radius 0.
        const float weight = 1.0f - std::max(light->GetAttenuation() + 0.1f, 1.0f) * q * q;
        const Vec4& c = light->GetDiffuse();
        sum.x += 0.5f * weight * c.x;
        sum.y += 0.5f * weight * c.y;
        sum.z += 0.5f * weight * c.z;
        sum.w += 0.5f * weight * c.w;
    }
    sum.w = 0.0f;
    return sum;
}
