#include "particles/systems/ParticleSystemExplosion.h"

#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemExplosion, 1);

namespace {

constexpr int kParticleProcessGroup = 2;
// The jitter: draws in [-0.5, 0.5) times this.
constexpr float kJitter = 0.1f;

float Centred() {
    return RandomUnitR250() - 0.5f;
}

}  // namespace

ParticleSystemExplosion::ParticleSystemExplosion() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kParticleProcessGroup);
}

void ParticleSystemExplosion::Trigger(const Vec3& position, float size) {
    const float a = Centred();
    const float b = Centred();
    const float c = Centred();
    m_Position = position + Vec3{c, b, a} * kJitter;
    m_Size = size;
    m_StartTime = m_EndTime = GameTime::GetSessionGameTime();
    m_BoxMinimum = m_Position - Vec3{size, size, size} * 0.5f;
    m_BoxMaximum = m_Position + Vec3{size, size, size} * 0.5f;
}

void ParticleSystemExplosion::Process() {
    if (m_Ending || GameTime::GetSessionGameTime() < m_EndTime) return;
    m_Ending = true;
    new EventDeleteAbstract(this, 0.0);
}
