// ResourceObjectSFXHandGrenade: the hand grenade's effect resource: the countdown it speaks in
// the player's hand, the whoosh of a thrown one, and how its two glow strips behave: the digit
// strip's brightness while it arms, burns and flashes, and the mouth strip's level over the
// spoken countdown, whose words are timed by the "MouthTiming" pairs (seconds from the moment
// the grenade comes up). The last one made is the current one.
#pragma once

#include <array>

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXHandGrenade : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXHandGrenade)
public:
    enum Sound : int { SOUND_IN_HAND = 0, SOUND_THROWN, SOUND_COUNT };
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

    ResourceSound* GetSoundInHand() const { return GetSound(SOUND_IN_HAND); }
    ResourceSound* GetSoundThrown() const { return GetSound(SOUND_THROWN); }

    // The mouth strip's offset at that time: between the end of "ARMED" and the start of "EM"
    // the mouth waves (0.6 while sin(time x "MouthWaveFrequency" x 6.283) is above 0, else 0.4);
    // otherwise 0.2 inside a word, scanning in order and stopping with 0 at the first word that
    // starts later; 0 after the last.
    float GetMouthLevel(float time) const;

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
    std::array<Span, kWordCount> m_Words{};

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXHandGrenade* GetCurrent();
};
