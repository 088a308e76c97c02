/*
 * Runs a two-billboard flash that is reused for every shot instead of being made anew. Start picks
 * the clock, texture halves and size and makes the system active; Process then places both
 * billboards on the attachment and sets their alpha from the elapsed share of the flash's time.
 * The two share only members, so a second Start during a fade simply overwrites the first.
 * Billboard sizes are written by Process, so a first flash has no extent until the next Process.
 */
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"

#include <algorithm>
#include <utility>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"

PQ_REGISTER_BUILDER(ParticleSystemShotgunMuzzleFlash, 0);

uint64_t ParticleSystemShotgunMuzzleFlash::s_TotalStarts = 0;

ParticleSystemShotgunMuzzleFlash::ParticleSystemShotgunMuzzleFlash() {
    SetStorageClass(STORAGE_TRANSIENT);
    // Zero size keeps both billboards from covering anything until Process sizes them for a flash.
    for (ParticleMoving& billboard : m_Billboards) {
        billboard.m_User = this;
        billboard.m_Width = billboard.m_Height = 0.0f;
    }
    ResetBounds({-1, -1, -1});
    GrowBounds({1, 1, 1});
    SetResourceByName(ResourceParticleMoritiaMuzzleFlash::kShotgunName);
}

void ParticleSystemShotgunMuzzleFlash::SetResourceByName(const std::string& name) {
    m_Resource.SetByName(name);
    // A name that yields no resource leaves a null render type on both billboards.
    const ResourceParticleMoritiaMuzzleFlash* resource = m_Resource.Get();
    ParticleType* type = resource ? RenderTypeOf(resource->m_ParticleType) : nullptr;
    for (ParticleMoving& billboard : m_Billboards) billboard.m_Type = type;
}

void ParticleSystemShotgunMuzzleFlash::SetAttachment(const Matrix44* matrix, const Vec3& offset) {
    m_Attachment = matrix;
    m_Offset = offset;
}

void ParticleSystemShotgunMuzzleFlash::Start(int32_t variant) {
    const double now = GameTime::GetSessionGameTime();
    const ResourceParticleMoritiaMuzzleFlash* resource = m_Resource.Get();
    m_StartTime = now;
    // Without a resource the end equals the start, so the next Process finds the flash over and
    // hides it.
    m_EndTime = now + double(resource ? resource->m_Time : 0.0f);
    // The left half of the texture on the first billboard, the right half on the second.
    const float halves[2][2] = {{0.5f, 0.0f}, {1.0f, 0.5f}};
    bool mirrorU = false, mirrorV = false;
    for (int i = 0; i < 2; ++i) {
        const uint32_t draw = ParticleRandomR250();
        ParticleMoving& billboard = m_Billboards[size_t(i)];
        // The unswapped u runs backwards: the first billboard goes from 0.5 to 0, and bit 0 of the
        // draw turns that into 0 to 0.5. Bit 1 does the same for v, so each half keeps to its own
        // part of the texture.
        float u0 = halves[i][0], u1 = halves[i][1], v0 = 1.0f, v1 = 0.0f;
        if (draw & 1u) std::swap(u0, u1);
        if (draw & 2u) std::swap(v0, v1);
        billboard.m_U0 = u0;
        billboard.m_U1 = u1;
        billboard.m_V0 = v0;
        billboard.m_V1 = v1;
        if (i == 0) {
            mirrorU = (draw & 1u) != 0;
            mirrorV = (draw & 2u) != 0;
        }
    }
    // The clamp keeps the index inside kSizes: variant 7 gives index 3, size 2. The record below
    // keeps the unclamped variant.
    m_SizeIndex = std::clamp(variant, 0, 3);
    SetActive(true);

    Flash flash;
    if (m_Attachment)
        TransformPoint(m_Offset, *m_Attachment, flash.position);
    else
        flash.position = m_Offset;
    flash.offset = m_Offset;
    flash.variant = variant;
    flash.mirrorU = mirrorU;
    flash.mirrorV = mirrorV;
    flash.time = now;
    m_Last = flash;
    ++m_StartCount;
    ++s_TotalStarts;
}

void ParticleSystemShotgunMuzzleFlash::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (now < m_EndTime) {
        Vec3 P = m_Offset;
        if (m_Attachment) TransformPoint(m_Offset, *m_Attachment, P);
        const float s = kSizes[size_t(std::clamp(m_SizeIndex, 0, 3))];
        ResetBounds({P.x - 0.5f * s, P.y - 0.5f * s, P.z - 0.5f * s});
        GrowBounds({P.x + 0.5f * s, P.y + 0.5f * s, P.z + 0.5f * s});
        const double span = m_EndTime - m_StartTime;
        const float f = span > 0.0 ? float((now - m_StartTime) / span) : 1.0f;
        // Halfway through (f = 0.5) the first alpha is 63.75 and the second 191.25, stored as 63
        // and 191.
        const float alphas[2] = {255.0f * (1.0f - f) * (1.0f - f), 255.0f * (1.0f - f * f)};
        for (int i = 0; i < 2; ++i) {
            ParticleMoving& billboard = m_Billboards[size_t(i)];
            billboard.m_Position = P;
            billboard.m_Width = billboard.m_Height = s;
            // Limited to 0 to 255 before the shift, as a larger value would lose its high bits and
            // wrap to a faint alpha.
            const uint32_t alpha = alphas[i] > 0.0f ? std::min(uint32_t(alphas[i]), 255u) : 0u;
            billboard.m_Colour = (alpha << 24) | 0x00FFFFFFu;
        }
        return;
    }
    for (ParticleMoving& billboard : m_Billboards) billboard.m_Width = billboard.m_Height = 0.0f;
    SetActive(false);
}

void ParticleSystemShotgunMuzzleFlash::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // One list serves both, since SetResourceByName gives the two billboards the same type.
    ParticleBucket& list = lists[ParticleType::ListFor(m_Billboards[0].m_RenderList, m_Billboards[0].m_Type)];
    for (ParticleMoving& billboard : m_Billboards) list.push_back(&billboard);
}

void ParticleSystemShotgunMuzzleFlash::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& billboard : m_Billboards) list.push_back(&billboard);
}
