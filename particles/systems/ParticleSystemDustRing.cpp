#include "particles/systems/ParticleSystemDustRing.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemDustRing);

namespace {

constexpr int kParticleProcessGroup = 2;
// The golden angle: successive puffs leave the rim evenly spread, whatever their count.
constexpr float kPuffSpacing = 2.3999632f;

}  // namespace

ParticleSystemDustRing::ParticleSystemDustRing() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
}

void ParticleSystemDustRing::SetResource(ResourceParticleDustRing* resource) {
    m_Resource.Set(resource);
}

void ParticleSystemDustRing::Start(const Vec3& position, const Vec3& normal, float strength) {
    m_Centre = position;
    const float length = Vec3Length(normal);
    // A normal without length keeps the last ground's.
    if (length > 0.0f && std::isfinite(length)) m_Normal = normal / length;
    m_Strength = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
    m_LastStart = GameTime::GetSessionGameTime();
}

void ParticleSystemDustRing::Throw(const ResourceParticleDustRing& resource, float angle) {
    // Two axes across the ground's normal.
    const Vec3 across = std::fabs(m_Normal.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = Vec3Normalize(Vec3Cross(across, m_Normal));
    const Vec3 v = Vec3Cross(m_Normal, u);
    const Vec3 out = u * std::cos(angle) + v * std::sin(angle);
    const float life = resource.m_Life > 0.0f ? resource.m_Life : 1.0f;
    const float speed = (resource.m_EndRadius - resource.m_StartRadius) / life;
    if (m_Puffs.size() >= kPuffLimit) m_Puffs.pop_front();
    m_Puffs.push_back(Puff{m_Centre + out * resource.m_StartRadius, out * speed, 0.0f});
}

void ParticleSystemDustRing::Process() {
    const double now = GameTime::GetSessionGameTime();
    const float dt = float(GameTime::GetSessionStep());
    const ResourceParticleDustRing* resource = m_Resource.Get();
    const float life = resource && resource->m_Life > 0.0f ? resource->m_Life : 0.0f;
    if (resource && life > 0.0f && now - m_LastStart <= kRestartGap) {
        m_Owed += float(resource->GetPuffCount()) * m_Strength * dt / life;
        // One frame throws no more than one ring's worth.
        m_Owed = std::min(m_Owed, float(resource->GetPuffCount()));
        while (m_Owed >= 1.0f) {
            m_Owed -= 1.0f;
            Throw(*resource, m_Angle);
            m_Angle = std::fmod(m_Angle + kPuffSpacing, 6.2831855f);
        }
    } else {
        m_Owed = 0.0f;
    }
    bool first = true;
    for (auto it = m_Puffs.begin(); it != m_Puffs.end();) {
        it->age += dt;
        if (!(it->age < life)) {
            it = m_Puffs.erase(it);
            continue;
        }
        it->position = it->position + it->velocity * dt;
        if (first) {
            m_BoxMinimum = m_BoxMaximum = it->position;
            first = false;
        } else {
            m_BoxMinimum = {std::min(m_BoxMinimum.x, it->position.x), std::min(m_BoxMinimum.y, it->position.y),
                            std::min(m_BoxMinimum.z, it->position.z)};
            m_BoxMaximum = {std::max(m_BoxMaximum.x, it->position.x), std::max(m_BoxMaximum.y, it->position.y),
                            std::max(m_BoxMaximum.z, it->position.z)};
        }
        ++it;
    }
}
