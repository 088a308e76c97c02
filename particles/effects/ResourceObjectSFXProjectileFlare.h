// ResourceObjectSFXProjectileFlare: the sounds and light of the illumination flare a level's
// projectile launcher shoots: its burn and its pop, the light's colour, its
// ranges while rising and while sinking, the flicker while sinking, and the flight's launch
// speed, fall rate and sway. The flare reads the current one (the last one made) at every step,
// so a change reaches flares in flight. Values are used as they are read: no clamp, no check.
#pragma once

#include <cstdint>

#include "particles/effects/EffectSoundList.h"
#include "platform/math/MathTypes.h"

// The flare's tuning as the resource holds it; its defaults are a flare's without a resource.
struct ProjectileFlareTuning {
    // Red, green, blue, alpha from 0 to 1; "LightColour" in the text, packed 0xAARRGGBB.
    Vec4 lightColour{1.0f, 1.0f, 1.0f, 1.0f};
    float lightRange = 50.0f;
    float rangePart1 = 5.0f;
    float rangePart2 = 100.0f;
    float frequency = 3.1415927f;
    float randomPart2 = 10.0f;
    float launchSpeed = 50.0f;
    float fallRate = 5.0f;
    float waveMagnitude = 0.25f;
    // The rising range's ramp: Range_Part1 x this at the fraction below of the rise. Until a
    // script sets them the rising range stays at Range_Part1.
    float range1PcentAtT = 1.0f;
    float range1T = 1.0f;
    float flickerMinOn = 0.1f;
    float flickerMaxOn = 0.2f;
    float flickerMinOff = 0.1f;
    float flickerMaxOff = 0.2f;
    const Vec4& GetLightColour() const { return lightColour; }
};

class ResourceObjectSFXProjectileFlare : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXProjectileFlare)
public:
    enum Sound : int { SOUND_FLARE = 0, SOUND_POP, SOUND_COUNT };

    // Named "AIResourceObjectSFXProjectileFlare" in the package "global_aiProjectileFlare",
    // white light, and the flight's defaults.
    ResourceObjectSFXProjectileFlare();
    ~ResourceObjectSFXProjectileFlare() override;

    // "SoundProjectileFlare", "SoundProjectileFlarePop", "LightColour", then the floats.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override {}
    void Unload() override {}

    ResourceSound* GetSound(int sound) const { return m_Sounds.Get(sound); }
    ResourceSound* GetSoundProjectileFlare() const { return GetSound(SOUND_FLARE); }
    ResourceSound* GetSoundProjectileFlarePop() const { return GetSound(SOUND_POP); }

    // The one made last; none once any instance is gone.
    static ResourceObjectSFXProjectileFlare* GetInstance() {
        return EffectInstance<ResourceObjectSFXProjectileFlare>::Get();
    }

    ProjectileFlareTuning m_Tuning;

private:
    EffectSoundList m_Sounds;
};
