#include "particles/systems/ParticleSystemTracerFire.h"

#include <cstdlib>
#include <string>

#include "core/Geometry.h"
#include "game/objects/GameTime.h"
#include "resources/ResourceObject.h"

uint64_t ParticleSystemTracerFire::s_TotalFires = 0;

ParticleSystemTracerFire::ParticleSystemTracerFire() {
    SetStorageClass(STORAGE_TRANSIENT);
}

float ParticleSystemTracerFire::GetRate() const {
    ResourceObject* resource = m_Resource.GetResource();
    std::string text;
    if (!resource || !Abstract::FindVariableText(resource->FindVariableSet(), "Rate", "", text)) return 0.0f;
    const float rate = std::strtof(text.c_str(), nullptr);
    return rate > 0.0f ? rate : 0.0f;
}

bool ParticleSystemTracerFire::Fire(const Vec3& from, const Vec3& to, const Vec3& offset, const Matrix44& matrix) {
    const double now = GameTime::GetSessionGameTime();
    const float rate = GetRate();
    if (m_Fired && rate > 0.0f && now - m_Last.time < 1.0 / double(rate)) return false;
    m_Last.from = from;
    m_Last.to = to;
    TransformPoint(offset, matrix, m_Last.muzzle);
    m_Last.time = now;
    m_Fired = true;
    ++m_FireCount;
    ++s_TotalFires;
    return true;
}
