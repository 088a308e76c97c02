#include "particles/systems/ParticleSystemBloodSpurt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleBlood.h"

uint64_t ParticleSystemBloodSpurt::s_TotalStarts = 0;
ParticleSystemBloodSpurt::Spurt ParticleSystemBloodSpurt::s_Last;

void ParticleSystemBloodSpurt::Start(const Vec3& position, const Vec3& velocity) {
    for (float v : {position.x, position.y, position.z, velocity.x, velocity.y, velocity.z})
        if (!std::isfinite(v)) return;
    Spurt spurt{position, velocity, GameTime::GetSessionGameTime(), {}, 0, 0};
    // Looked up at each start, so a script unload between two hits leaves nothing dangling.
    if (auto* tuning = dynamic_cast<ResourceParticleBloodSpurt*>(
            ObjectRegistry::Instance().FindByName(ResourceParticleBloodSpurt::kObjectName))) {
        spurt.resource = tuning->GetName();
        spurt.fast = std::clamp(tuning->m_Spurt.launchNum, 0, kMostPerKind);
        spurt.slow = std::clamp(tuning->m_Spray.launchNum, 0, kMostPerKind);
    }
    s_Last = std::move(spurt);
    ++s_TotalStarts;
}
