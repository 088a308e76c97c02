#include "particles/systems/ParticleSystemConTrail.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ParticleSystemConTrail);

namespace {

ResourcePtr<ResourceParticleSmokeTrail> AsTrail(const ResourcePtr<ResourceParticleConTrail>& resource) {
    ResourcePtr<ResourceParticleSmokeTrail> trail;
    if (ResourceParticleConTrail* held = resource.Get())
        trail.Set(held);
    else
        trail.SetByName(resource.GetKeptName());
    return trail;
}

}  // namespace

ParticleSystemConTrail::ParticleSystemConTrail() = default;

ParticleSystemConTrail::ParticleSystemConTrail(const ResourcePtr<ResourceParticleConTrail>& resource)
    : ParticleSystemSmokeTrail(AsTrail(resource)) {}
