#include "particles/systems/ParticleSystemBloodSpurt.h"

#include <cmath>
#include <initializer_list>

#include "game/objects/GameTime.h"

uint64_t ParticleSystemBloodSpurt::s_TotalStarts = 0;
ParticleSystemBloodSpurt::Spurt ParticleSystemBloodSpurt::s_Last;

void ParticleSystemBloodSpurt::Start(const Vec3& position, const Vec3& velocity) {
    for (float v : {position.x, position.y, position.z, velocity.x, velocity.y, velocity.z})
        if (!std::isfinite(v)) return;
    s_Last = {position, velocity, GameTime::GetSessionGameTime()};
    ++s_TotalStarts;
}
