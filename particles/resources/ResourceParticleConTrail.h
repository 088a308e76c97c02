// ResourceParticleConTrail: the look and motion of the vapour a flying craft trails from its
// wing tips and engines. It reads as a smoke trail's resource does ("Rate" puffs a unit, "Life",
// sizes, colours, drag, gravity), under its own class so that craft name contrails apart.
#pragma once

#include "particles/resources/ResourceParticleSmokeTrail.h"

class ResourceParticleConTrail : public ResourceParticleSmokeTrail {
    PQ_DECLARE_CLASS(ResourceParticleConTrail)
public:
    ResourceParticleConTrail();
};
