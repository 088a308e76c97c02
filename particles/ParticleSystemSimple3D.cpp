/*
 * Keeps a record of the quads a creator starts, together with the matrices lent for its slots.
 * Both constructors stamp the session's game time and count the system as made. Start stamps each
 * quad from the same clock, appends it, and raises both the system's own count and the one shared
 * by all systems.
 */
#include "particles/ParticleSystemSimple3D.h"

#include "core/Builder.h"
#include "game/objects/GameTime.h"

PQ_REGISTER_BUILDER(ParticleSystemSimple3D, 1);

uint64_t ParticleSystemSimple3D::s_TotalQuads = 0;
uint64_t ParticleSystemSimple3D::s_Made = 0;

ParticleSystemSimple3D::ParticleSystemSimple3D() {
    SetStorageClass(STORAGE_TRANSIENT);
    m_StartTime = GameTime::GetSessionGameTime();
    ++s_Made;
}

ParticleSystemSimple3D::ParticleSystemSimple3D(const ResourcePtr<ResourceParticleSimple3D>& resource,
                                               const AABoundingBox& kickUpBox, double kickUpRate,
                                               const Vec3& kickUpVelocity, float kickUpVariance, double timeActive,
                                               double startDelay, AIEntity*)
    : m_Resource(resource),
      m_KickUpBox(kickUpBox),
      m_KickUpRate(kickUpRate),
      m_KickUpVelocity(kickUpVelocity),
      m_KickUpVariance(kickUpVariance),
      m_TimeActive(timeActive),
      m_StartDelay(startDelay) {
    SetStorageClass(STORAGE_TRANSIENT);
    m_StartTime = GameTime::GetSessionGameTime();
    ++s_Made;
}

// A null matrix empties the slot.
void ParticleSystemSimple3D::SetAttachmentSlot(int slot, const Matrix44* matrix) {
    if (slot >= 0 && slot < kSlotCount) m_Slots[size_t(slot)] = matrix;
}

const Matrix44* ParticleSystemSimple3D::GetAttachmentSlot(int slot) const {
    return slot >= 0 && slot < kSlotCount ? m_Slots[size_t(slot)] : nullptr;
}

void ParticleSystemSimple3D::Start(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t slot,
                                   float value) {
    Quad quad;
    quad.corners = {p0, p1, p2, p3};
    // Slot 12, for example, is stored as -1, so a recorded slot is a valid index into m_Slots once
    // -1 is ruled out.
    quad.slot = slot >= 0 && slot < kSlotCount ? slot : -1;
    quad.value = value;
    quad.time = GameTime::GetSessionGameTime();
    // The front is the oldest quad, as new ones go to the back. After 5000 starts the list holds
    // 4096 quads while m_QuadCount says 5000.
    if (m_Quads.size() >= kMaxQuads) m_Quads.erase(m_Quads.begin());
    m_Quads.push_back(quad);
    ++m_QuadCount;
    ++s_TotalQuads;
}
