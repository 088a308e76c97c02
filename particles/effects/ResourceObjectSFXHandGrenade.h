// ResourceObjectSFXHandGrenade: the hand grenade's effect resource: the countdown it speaks in
// the player's hand, the whoosh of a thrown one, and how its two glow strips behave: the digit
// strip's brightness while it arms, burns and flashes, and the mouth strip's level over the
// spoken countdown, whose words are timed by the "MouthTiming" pairs (seconds from the moment
// the grenade comes up). The one made last is the current one; none once any instance is gone.
// The numbers are bound to their fields: one StoreAll reads them all, one FetchAll writes them.
#pragma once

#include <array>

#include "audio/ResourceSound.h"
#include "audio/ResourceSoundRandomised.h"
#include "particles/effects/EffectResource.h"
#include "resources/ResourcePtr.h"

class ResourceObjectSFXHandGrenade : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXHandGrenade)
public:
    // The spoken words, in the order the mouth scans them: "ON", "LINE", "FOUR", "THREE", "TWO",
    // "ONE", "ARMED", "EM", "ER", "GEN", "CY", "SHUT", "DOWN", each a "_start" and an "_end".
    static constexpr int kWordCount = 13;
    enum Word : int { WORD_ARMED = 6, WORD_EM = 7 };
    struct Span {
        float start = 0.0f;
        float end = 0.0f;
    };
    static const char* GetWordName(int word);

    ResourceObjectSFXHandGrenade();
    ~ResourceObjectSFXHandGrenade() override;

    // The sounds, the floats and the group "MouthTiming".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Nothing to load: the sounds load when they are held.
    void Load() override {}
    void Unload() override {}

    static ResourceObjectSFXHandGrenade* GetInstance() {
        return EffectInstance<ResourceObjectSFXHandGrenade>::Get();
    }

    ResourceSound* GetSoundInHand() const { return m_SoundInHand.Get(); }
    ResourceSoundRandomised* GetSoundThrown() const { return m_SoundThrown.Get(); }

    // The mouth strip's offset at that time: between the end of "ARMED" and the start of "EM"
    // the mouth waves (0.6 while sin(time x "MouthWaveFrequency" x 6.283) is above 0, else 0.4);
    // otherwise 0.2 inside a word, scanning in order and stopping with 0 at the first word that
    // starts later; 0 after the last.
    float GetMouthOffset(float time) const;

    float m_ActivateTime = 0.5f;
    float m_FlashFrequency = 5.0f;
    float m_BrightnessOff = 0.25f;
    float m_BrightnessActivate = 1.0f;
    float m_BrightnessOn = 0.75f;
    float m_BrightnessFlash0 = 0.5f;
    float m_BrightnessFlash1 = 1.0f;
    float m_MouthTalkFrequency = 5.0f;
    float m_MouthWaveFrequency = 5.0f;
    float m_TalkTimeActivate = 2.5f;
    float m_TalkTimeDeactivate = 1.0f;
    // Zero until read: the mouth stays closed outside the wave.
    std::array<Span, kWordCount> m_Words{};

private:
    ResourcePtr<ResourceSound> m_SoundInHand;
    ResourcePtr<ResourceSoundRandomised> m_SoundThrown;
};
