#include "particles/systems/ParticleSystemFireflySpray.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/RandomR250.h"
#include "core/ObjectRegistry.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemFireflySpray);

ParticleSystemFireflySpray::ParticleSystemFireflySpray(const std::string& resourceName) {
    m_Resource.SetByName(resourceName);
    m_KickupVariance = 1.0f;
}

Abstract* ParticleSystemFireflySpray::GetOwner() const {
    return ObjectRegistry::Instance().FindLive(m_Owner);
}

bool ParticleSystemFireflySpray::IsSpraying() const {
    const double now = Now();
    return m_SprayEnd > m_SprayStart && now >= m_SprayStart && now < m_SprayEnd;
}

void ParticleSystemFireflySpray::Process() {
    const bool spraying = m_Source && GetOwner() && IsSpraying();
    if (spraying) {
        const Matrix44& nozzle = *m_Source;
        const Vec3 at{nozzle.m[3][0], nozzle.m[3][1], nozzle.m[3][2]};
        AABoundingBox box;
        box.Set(at, at);
        SetKickupBox(box);
        m_KickupVelocity = Vec3Normalize({nozzle.m[2][0], nozzle.m[2][1], nozzle.m[2][2]}) * kSpraySpeed;
    }
    const double now = Now();
    const float step = FrameStep();
    m_Motes.erase(std::remove_if(m_Motes.begin(), m_Motes.end(),
                                 [now](const Mote& mote) { return now - mote.born >= kMoteLife; }),
                  m_Motes.end());
    for (Mote& mote : m_Motes) mote.position += mote.velocity * step;
    if (!spraying) {
        m_LastEmission = kNever;
        return;
    }
    if (m_LastEmission <= kNever || m_LastEmission > now) {
        EmitMotes(1, now);
        m_LastEmission = now;
        return;
    }
    const int due = int(std::min(std::floor((now - m_LastEmission) * kSprayRate), double(kMaxMotes)));
    if (due > 0) {
        EmitMotes(due, now);
        m_LastEmission += double(due) / kSprayRate;
    }
}

void ParticleSystemFireflySpray::EmitMotes(int count, double now) {
    const Vec3& lo = GetKickupBox().GetMin();
    const Vec3& hi = GetKickupBox().GetMax();
    for (int i = 0; i < count && m_Motes.size() < kMaxMotes; ++i) {
        Mote mote;
        mote.position = {lo.x + (hi.x - lo.x) * RandomUnitR250(), lo.y + (hi.y - lo.y) * RandomUnitR250(),
                         lo.z + (hi.z - lo.z) * RandomUnitR250()};
        const float spread = std::max(m_KickupVariance, 0.0f);
        mote.velocity = m_KickupVelocity + Vec3{RandomSignedUnit(), RandomSignedUnit(), RandomSignedUnit()} * spread;
        mote.born = now;
        m_Motes.push_back(mote);
    }
}
