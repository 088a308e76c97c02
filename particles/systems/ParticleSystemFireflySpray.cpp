#include "particles/systems/ParticleSystemFireflySpray.h"

#include "core/Builder.h"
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
    SetKickupRate(spraying ? kSprayRate : 0.0);
    ParticleSystemDust::Process();
}
