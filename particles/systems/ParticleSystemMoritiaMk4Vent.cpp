#include "particles/systems/ParticleSystemMoritiaMk4Vent.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "game/objects/GameTime.h"

PQ_REGISTER_BUILDER(ParticleSystemMoritiaMk4Vent);

uint64_t ParticleSystemMoritiaMk4Vent::s_TotalStarts = 0;

ParticleSystemMoritiaMk4Vent::ParticleSystemMoritiaMk4Vent() {
    SetStorageClass(STORAGE_TRANSIENT);
    m_Resource.SetByName(ResourceParticleMoritiaMk4Vent::kDefaultName);
}

ParticleSystemMoritiaMk4Vent::ParticleSystemMoritiaMk4Vent(const ResourcePtr<ResourceParticleMoritiaMk4Vent>& resource)
    : m_Resource(resource) {
    SetStorageClass(STORAGE_TRANSIENT);
}

void ParticleSystemMoritiaMk4Vent::SetAttachment(const Matrix44* matrix, const Vec3& offset) {
    m_Attachment = matrix;
    m_Offset = offset;
}

Vec3 ParticleSystemMoritiaMk4Vent::GetVentPosition() const {
    if (!m_Attachment) return m_Offset;
    Vec3 at;
    TransformPoint(m_Offset, *m_Attachment, at);
    return at;
}

void ParticleSystemMoritiaMk4Vent::Start(float scale) {
    const ResourceParticleMoritiaMk4Vent* resource = m_Resource.Get();
    const float time = resource ? resource->m_Time : 1.0f;
    const float rate = resource ? resource->m_CloudRate : 10.0f;
    const float s = std::isfinite(scale) ? std::max(0.0f, scale) : 0.0f;
    Vent vent;
    vent.position = GetVentPosition();
    vent.scale = s;
    vent.time = GameTime::GetSessionGameTime();
    const double span = std::isfinite(time) ? std::max(0.0, double(s) * double(time)) : 0.0;
    vent.endTime = vent.time + span;
    const float puffs = std::isfinite(rate) ? rate * s : 0.0f;
    vent.puffs = std::clamp(int32_t(std::min(puffs, float(kMaxPuffsPerStart))), int32_t(0), kMaxPuffsPerStart);
    m_Last = vent;
    ++m_StartCount;
    ++s_TotalStarts;
}
