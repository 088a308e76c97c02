// ParticleSystemAnimatedNapalm: a line of burning napalm, burst by burst. Whoever drops it sets
// the size of a burst and the blast each burst deals (SetTarget), then schedules the bursts as
// events (EventAnimatedNapalmLaunch) that start them one after another (Launch). Each burst
// deals its blast where it starts and burns for kBurstLife seconds. The system deletes itself
// once its last scheduled launch is past and every burst has burnt out, so a drop that brings
// no bursts at all goes on its own too.
//
// It starts, blasts and ages the bursts; it draws no flames or smoke for them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

class ParticleSystemAnimatedNapalm : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemAnimatedNapalm)
public:
    static constexpr double kBurstLife = 3.0;
    // The most bursts one line keeps burning at once.
    static constexpr size_t kBurstLimit = 128;

    struct Burst {
        Vec3 position;
        float size = 0.0f;
        double start = 0.0;
    };

    // Active (processed in group 2); its last launch time is now.
    ParticleSystemAnimatedNapalm();

    // The size of a burst at factor 1, and the blast each deals (radii below 0 count as 0).
    void SetTarget(float size, float blastForce, float blastHotspot, float blastFalloff);
    // Starts one burst at the point with the factor of its size, and deals its blast there.
    void Launch(const Vec3& position, float sizeFactor);

    void Process() override;

    // The game time of the last launch scheduled; each new launch event moves it.
    double m_LaunchTime = 0.0;

    float GetSize() const { return m_Size; }
    float GetBlastForce() const { return m_BlastForce; }
    float GetBlastHotspot() const { return m_BlastHotspot; }
    float GetBlastFalloff() const { return m_BlastFalloff; }
    const std::vector<Burst>& GetBursts() const { return m_Bursts; }
    int32_t GetLaunchCount() const { return m_Launches; }

private:
    float m_Size = 1.0f;
    float m_BlastForce = 0.0f;
    float m_BlastHotspot = 0.0f;
    float m_BlastFalloff = 0.0f;
    std::vector<Burst> m_Bursts;
    int32_t m_Launches = 0;
    bool m_DeleteQueued = false;
};
