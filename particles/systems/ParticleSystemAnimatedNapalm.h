// ParticleSystemAnimatedNapalm: a line of burning napalm, launch by launch. Whoever drops it sets
// the size of a launch and the heat it deals (SetSizeAndDamage), then schedules the launches as
// events (EventAnimatedNapalmLaunch). Each launch starts a flip-book flame at its point (the
// newest one burns), plays the bomb sound every fourth launch, deals a heat blast on the ground
// beneath it and sends up a puff of smoke. The system lives until its last scheduled launch has
// burnt out, then deletes itself.
//
// The flame, the grid and the smoke are tuned by the default explosion resource
// ("ParticleAnimatedExplosion_Resource"); the sound is "SndExplodeBomb".
#pragma once

#include <cstdint>
#include <vector>

#include "audio/ResourceSound.h"
#include "particles/systems/ParticleSystemAnimated.h"

class ParticleSystemAnimatedNapalm : public ParticleSystemAnimated {
    PQ_DECLARE_CLASS(ParticleSystemAnimatedNapalm)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ParticleSystemAnimatedNapalm";
    static constexpr const char* kSound = "SndExplodeBomb";
    // The most smoke particles one launch sends up, and one line keeps.
    static constexpr size_t kMostSmokePerLaunch = 512;
    static constexpr size_t kMostSmoke = 4096;

    ParticleSystemAnimatedNapalm();

    // The size of a launch at factor 1, the heat it deals and the blast's two radii.
    void SetSizeAndDamage(float particleSize, float damageValue, float innerRadius, float outerRadius);
    // One launch at the point with the factor of its size.
    void Launch(const Vec3& position, float sizeFactor);
    // A launch is due then: the system lives at least until that time.
    void ExtendTo(double time);

    // The flame, then the smoke rises, grows and fades.
    void Process() override;
    // The flame's frames, then the smoke.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The group "QUICKSAVE_ParticleSystemAnimatedNapalm" ("m_fParticleSize", "m_fDamageRad1",
    // "m_fDamageRad2", "m_fDamageVal") after the flip-book's.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    float GetParticleSize() const { return m_fParticleSize; }
    float GetDamageValue() const { return m_fDamageVal; }
    float GetInnerRadius() const { return m_fDamageRad1; }
    float GetOuterRadius() const { return m_fDamageRad2; }
    int32_t GetLaunchCount() const { return m_LaunchCount; }
    const std::vector<ParticleMoving>& GetSmoke() const { return m_Smoke; }

private:
    ParticleMoving m_SmokeTemplate;
    std::vector<ParticleMoving> m_Smoke;
    ResourcePtr<ResourceSound> m_BombSound;
    float m_fParticleSize = 1.0f;
    float m_fDamageRad1 = 0.0f;
    float m_fDamageRad2 = 0.0f;
    float m_fDamageVal = 0.0f;
    int32_t m_LaunchCount = 0;
};
