#include "particles/systems/ParticleSystemDustStorm.h"

ResourcePtr<ResourceParticleDustStorm>& ParticleSystemDustStorm::SharedResource() {
    // Never destroyed: the reference must not outlive the object registry at exit.
    static auto* shared = new ResourcePtr<ResourceParticleDustStorm>();
    return *shared;
}

void ParticleSystemDustStorm::SetResource(ResourceParticleDustStorm* resource) {
    SharedResource().Set(resource);
    ApplyResource();
}

void ParticleSystemDustStorm::ApplyResource() {
    const ResourceParticleDustStorm* resource = SharedResource().Get();
    if (!resource) return;
    m_Applied = resource;
    // The render types are resources of their own, not built yet: the particles draw untyped.
    m_DustTemplate.m_Type = nullptr;
    m_DustTemplate.m_Colour = resource->m_Colour;
    m_DustTemplate.m_Width = m_DustTemplate.m_Height = resource->m_StartSize;
    m_RainTemplate.m_Type = nullptr;
    m_RainTemplate.m_Colour = resource->m_ColourStart;
    m_RainTemplate.m_Width = m_RainTemplate.m_Height = resource->m_StartSize;
}
