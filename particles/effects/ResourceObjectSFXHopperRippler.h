// ResourceObjectSFXHopperRippler: the rippler's effect resource: "Material", whose damage effects
// every hit shows, and the light the rippler carries: "LightOn", "LightColour" (0xAARRGGBB in the
// text) and "LightRange". A text leaving a light property out gives it its default (off, opaque
// white, 10), put into the declared variables; the constructor gives the fields the same values,
// so that a write before the first read writes those.
#pragma once

#include "particles/effects/EffectBugResource.h"

class ResourceObjectSFXHopperRippler : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXHopperRippler)
public:
    static constexpr float kDefaultLightRange = 10.0f;
    static constexpr uint32_t kDefaultLightColour = 0xFFFFFFFFu;

    ResourceObjectSFXHopperRippler();
    ~ResourceObjectSFXHopperRippler() override;
    static ResourceObjectSFXHopperRippler* GetInstance() {
        return EffectInstance<ResourceObjectSFXHopperRippler>::Get();
    }

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override {}
    void Unload() override {}

    ResourceMaterial* GetMaterial() const { return m_Material.Get(); }
    ResourcePtr<ResourceMaterial>& GetMaterialReference() { return m_Material; }
    bool IsLightOn() const { return m_LightOn; }
    const Vec4& GetLightColour() const { return m_LightColour; }
    float GetLightRange() const { return m_LightRange; }

private:
    ResourcePtr<ResourceMaterial> m_Material;
    bool m_LightOn = false;
    Vec4 m_LightColour = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_LightRange = kDefaultLightRange;
};
