#include "particles/systems/ParticleSystemAnimatedNapalm.h"

#include <algorithm>
#include <cmath>

#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "game/objects/GameTime.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemAnimatedNapalm, 1);

namespace {

constexpr int kParticleProcessGroup = 2;

float NotBelowZero(float value) {
    return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
}

}  // namespace

ParticleSystemAnimatedNapalm::ParticleSystemAnimatedNapalm() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kParticleProcessGroup);
    m_LaunchTime = GameTime::GetSessionGameTime();
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
}

void ParticleSystemAnimatedNapalm::SetTarget(float size, float blastForce, float blastHotspot, float blastFalloff) {
    m_Size = std::isfinite(size) ? size : 0.0f;
    m_BlastForce = std::isfinite(blastForce) ? blastForce : 0.0f;
    m_BlastHotspot = NotBelowZero(blastHotspot);
    m_BlastFalloff = NotBelowZero(blastFalloff);
}

void ParticleSystemAnimatedNapalm::Launch(const Vec3& position, float sizeFactor) {
    const double now = GameTime::GetSessionGameTime();
    if (m_Bursts.size() >= kBurstLimit) m_Bursts.erase(m_Bursts.begin());
    m_Bursts.push_back(Burst{position, m_Size * sizeFactor, now});
    ++m_Launches;
    if (m_Bursts.size() == 1) {
        m_BoxMinimum = m_BoxMaximum = position;
    } else {
        m_BoxMinimum = {std::min(m_BoxMinimum.x, position.x), std::min(m_BoxMinimum.y, position.y),
                        std::min(m_BoxMinimum.z, position.z)};
        m_BoxMaximum = {std::max(m_BoxMaximum.x, position.x), std::max(m_BoxMaximum.y, position.y),
                        std::max(m_BoxMaximum.z, position.z)};
    }
    if (m_BlastForce <= 0.0f) return;
    DamageInfo damage(position, {0, 1, 0}, position, nullptr, 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = m_BlastForce;
    ColliderBlast blast(damage, m_BlastHotspot, m_BlastFalloff, nullptr, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
}

void ParticleSystemAnimatedNapalm::Process() {
    const double now = GameTime::GetSessionGameTime();
    m_Bursts.erase(std::remove_if(m_Bursts.begin(), m_Bursts.end(),
                                  [now](const Burst& burst) { return now - burst.start >= kBurstLife; }),
                   m_Bursts.end());
    if (m_Bursts.empty() && now >= m_LaunchTime + kBurstLife && !m_DeleteQueued) {
        m_DeleteQueued = true;
        SetActive(false);
        new EventDeleteAbstract(this, 0.0);
    }
}
