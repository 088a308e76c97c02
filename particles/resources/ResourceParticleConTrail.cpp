#include "particles/resources/ResourceParticleConTrail.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceParticleConTrail, 1);

ResourceParticleConTrail::ResourceParticleConTrail() {
    m_KeyName = InternedName("ConTrailResource");
}
