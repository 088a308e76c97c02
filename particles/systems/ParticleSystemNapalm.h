// ParticleSystemNapalm: fire placed in a level. Each launch (an EventNapalmLaunch, also placed)
// makes a blob: a ball of flame particles that spreads from the launch point while it passes from
// the flame's start colour to its end colour and fades, then, once the flames are out, smoke that
// drifts on from where they were and fades too. A launch may also deal one blast of blast and
// heat damage around the point. The system is read inactive and waits for the level's logic to
// switch it on; once on, it deletes itself after a frame with no blob left. It is tuned by a
// ResourceParticleNapalm, by default "Napalm_Resource".
//
// A blob has at most 512 particles of each kind: the count grows with the cube of the launch's
// size over "Flame_End_Size", and a size of 0 or less there gives none.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "particles/resources/ResourceParticleNapalm.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"

class ParticleSystemNapalm : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemNapalm)
public:
    static constexpr size_t kMostParticles = 512;

    struct Blob {
        bool ended = false;
        Vec3 position;
        Vec3 direction;
        double start = 0.0, flameEnd = 0.0, smokeEnd = 0.0;
        uint32_t startRed = 0, endRed = 0, startGreen = 0, endGreen = 0, startBlue = 0, endBlue = 0;
        float smokeStartSize = 1.0f, smokeEndSize = 1.0f, flameStartSize = 1.0f, flameEndSize = 1.0f;
        std::vector<ParticleMoving> flames;  // velocity: the offset at full spread
        std::vector<ParticleMoving> smoke;   // velocity: the drift, units per second
    };

    // Active in group 2, storage class 2, no blob.
    ParticleSystemNapalm();

    // One blob at the point, of the size times 0.75 to 1.25 (a draw of the particles' generator).
    void Launch(const Vec3& position, const Vec3& direction, float size);

    void Process() override;
    // Each blob's smoke, then its flames, each by its own render type.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // "NapalmParticleResource", the set "Position" ("PosX", "PosY", "PosZ"), "Size",
    // "DamageHotspot", "DamageFalloff", "DamageValue".
    void DeclareVariables() override;
    // Made inactive first, to wait for the level's logic.
    void ReadVariables() override;
    void WriteVariables() override;

    ResourceParticleNapalm* GetResource() const { return m_Resource.Get(); }
    void SetResource(ResourceParticleNapalm* resource) { m_Resource.Set(resource); }
    const std::vector<std::unique_ptr<Blob>>& GetBlobs() const { return m_Blobs; }

    Vec3 m_Position{0, 0, 0};
    float m_Size = 1.0f;
    float m_DamageHotspot = 0.0f;
    float m_DamageFalloff = 0.0f;
    float m_DamageValue = 0.0f;

    // One blob's look at the game time: false once it has ended.
    static bool UpdateBlob(Blob& blob, double time, float step);

private:
    std::vector<std::unique_ptr<Blob>> m_Blobs;
    ResourcePtr<ResourceParticleNapalm> m_Resource;
    bool m_DeleteQueued = false;
};
