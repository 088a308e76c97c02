#include "particles/systems/ParticleSystemWarriorBulletHit.h"

#include <algorithm>
#include <cmath>

#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemWarriorBulletHit);

namespace {

constexpr int kParticleProcessGroup = 2;

}  // namespace

ParticleSystemWarriorBulletHit::ParticleSystemWarriorBulletHit() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    ++s_Live;
}

ParticleSystemWarriorBulletHit::~ParticleSystemWarriorBulletHit() {
    --s_Live;
}

void ParticleSystemWarriorBulletHit::Start(const Vec3& position, const Vec3& velocity, float scale) {
    m_Position = position;
    m_Velocity = velocity;
    m_Scale = scale;
    m_StartTime = GameTime::GetSessionGameTime();
    m_EndTime = m_StartTime + std::sqrt(double(std::max(scale, 0.0f)));
    m_BoxMinimum = position - Vec3{1, 1, 1};
    m_BoxMaximum = position + Vec3{1, 1, 1};
}

void ParticleSystemWarriorBulletHit::Process() {
    if (m_Ending || GameTime::GetSessionGameTime() < m_EndTime) return;
    m_Ending = true;
    new EventDeleteAbstract(this, 0.0);
}
