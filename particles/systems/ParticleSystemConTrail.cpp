#include "particles/systems/ParticleSystemConTrail.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ParticleSystemConTrail);

ParticleSystemConTrail::ParticleSystemConTrail() : ParticleSystemSmokeTrail(NoResource{}) {
    m_ConTrailResource.SetByName(ResourceParticleConTrail::kDefaultName);
}

ParticleSystemConTrail::ParticleSystemConTrail(const ResourcePtr<ResourceParticleConTrail>& resource)
    : ParticleSystemSmokeTrail(NoResource{}) {
    if (resource.Get())
        m_ConTrailResource.Set(resource.Get());
    else
        m_ConTrailResource.SetByName(resource.GetKeptName());
}

bool ParticleSystemConTrail::GetTuning(Tuning& tuning) const {
    const ResourceParticleConTrail* resource = m_ConTrailResource.Get();
    if (!resource) return false;
    tuning.rate = resource->m_Rate;
    tuning.life = resource->m_Life;
    tuning.drag = 0.0f;
    tuning.gravity = resource->m_Gravity;
    tuning.random = resource->m_Random;
    tuning.minSpeed = resource->m_MinVisibleSpeed;
    tuning.inheritVelocity = false;
    return true;
}
