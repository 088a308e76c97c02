// ResourceObjectSpeechDropship: what the troop dropship's pilot says when it lands, takes off
// and drops off its squad: three lists of sounds, each with a chance in percent. One shared
// object, in the package "Global_SpeechDropship".
#pragma once

#include "audio/ResourceSound.h"
#include "resources/ResourcePtrList.h"

class ResourceObjectSpeechDropship : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSpeechDropship)
public:
    static constexpr float kDefaultChance = 100.0f;

    ResourceObjectSpeechDropship();

    // The three chances, then "SpeechLanding", "SpeechTakingOff", "SpeechDroppingOffSquad".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // A sound of the list when a roll of 0 to 99 lies strictly below the chance (0 never
    // speaks, 100 always does); none for an empty list or an entry that is no sound.
    ResourceSound* PickLandingSound() const;
    ResourceSound* PickTakingOffSound() const;
    ResourceSound* PickDroppingOffSquadSound() const;

    float GetLandingChance() const { return m_LandingChance; }
    float GetTakingOffChance() const { return m_TakingOffChance; }
    float GetDroppingOffChance() const { return m_DroppingOffChance; }
    const ResourcePtrList<ResourceSound>& GetLandingSounds() const { return m_Landing; }

private:
    static ResourceSound* Pick(float chance, const ResourcePtrList<ResourceSound>& sounds);

    float m_LandingChance = kDefaultChance;
    float m_TakingOffChance = kDefaultChance;
    float m_DroppingOffChance = kDefaultChance;
    ResourcePtrList<ResourceSound> m_Landing;
    ResourcePtrList<ResourceSound> m_TakingOff;
    ResourcePtrList<ResourceSound> m_DroppingOff;
};
