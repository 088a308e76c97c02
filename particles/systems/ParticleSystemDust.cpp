#include "particles/systems/ParticleSystemDust.h"

#include <algorithm>
#include <cmath>

#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemDust);

namespace {

constexpr int kParticleProcessGroup = 2;

}  // namespace

ParticleSystemDust::ParticleSystemDust() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kParticleProcessGroup);
    SetActive(true);
}

ParticleSystemDust::~ParticleSystemDust() = default;

double ParticleSystemDust::Now() {
    return GameTime::GetSessionGameTime();
}

void ParticleSystemDust::SetCentre(const Vec3& centre) {
    const Vec3 half = (m_KickupBox.GetMax() - m_KickupBox.GetMin()) * 0.5f;
    m_KickupBox.Set(centre - half, centre + half);
}

void ParticleSystemDust::SetDustResource(Abstract* resource) {
    m_Source = resource;
    m_Motes.clear();
    m_LastEmission = kEmitNow;
}

Abstract* ParticleSystemDust::GetDustResource() const {
    return ObjectRegistry::Instance().FindLive(m_Source);
}

void ParticleSystemDust::Emit(int count, float variance, double now) {
    const Vec3& lo = m_KickupBox.GetMin();
    const Vec3& hi = m_KickupBox.GetMax();
    for (int i = 0; i < count && m_Motes.size() < kMaxMotes; ++i) {
        Mote mote;
        mote.position = {lo.x + (hi.x - lo.x) * RandomUnitR250(), lo.y + (hi.y - lo.y) * RandomUnitR250(),
                         lo.z + (hi.z - lo.z) * RandomUnitR250()};
        const float spread = std::max(variance, 0.0f);
        mote.velocity = m_KickupVelocity + Vec3{RandomSignedUnit(), RandomSignedUnit(), RandomSignedUnit()} * spread;
        mote.born = now;
        m_Motes.push_back(mote);
    }
}

void ParticleSystemDust::KickUpBurst(int count, float variance) {
    if (count > 0) Emit(count, variance, Now());
}

void ParticleSystemDust::Process() {
    const double now = Now();
    const GameTime* clock = GameTime::GetSessionClock();
    const float step = clock ? float(clock->GetStep()) : 0.0f;

    m_Motes.erase(std::remove_if(m_Motes.begin(), m_Motes.end(),
                                 [now](const Mote& mote) { return now - mote.born >= kMoteLife; }),
                  m_Motes.end());
    for (Mote& mote : m_Motes) mote.position += mote.velocity * step;

    if (m_KickupRate > 0.0) {
        if (m_LastEmission <= kEmitNow || m_LastEmission > now) {
            // Emitting at once: one mote now, the rate counts from here.
            Emit(1, m_KickupVariance, now);
            m_LastEmission = now;
        } else {
            const double due = std::floor((now - m_LastEmission) * m_KickupRate);
            const int count = int(std::min(due, double(kMaxMotes)));
            if (count > 0) {
                Emit(count, m_KickupVariance, now);
                m_LastEmission += double(count) / m_KickupRate;
            }
        }
    }

    if (m_DeleteWhenFinished && m_KickupRate <= 0.0 && m_Motes.empty() && !m_DeletionQueued) {
        m_DeletionQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}
