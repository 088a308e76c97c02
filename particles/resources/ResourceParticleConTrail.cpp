#include "particles/resources/ResourceParticleConTrail.h"

#include "core/Builder.h"


ResourceParticleConTrail::ResourceParticleConTrail() {
    m_KeyName = InternedName("ConTrailResource");
}
