// ResourceSoundPitched: another sound ("Sound") played at a pitch of its own. It has no file:
// its playable makes a playable of the wrapped sound on each play and sets that one's rate from
// the semitone shift (at random within plus and minus the shift when "random" is set).
#pragma once

#include "audio/ResourceSound.h"
#include "resources/ResourcePtr.h"

class ResourceSoundPitched : public ResourceSound {
    PQ_DECLARE_CLASS(ResourceSoundPitched)
public:
    ResourceSoundPitched();  // limit 15

    // The properties of a resource, then "Limit" and "Sound".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override;
    void Unload() override { m_bLoaded = false; }

    // A pitched playable whose resource reference is the wrapped sound, with this resource's
    // shift and random flag.
    AudioPlayable* CreatePlayable() override;
    ResourceSound* GetSound() const { return m_Sound.Get(); }

protected:
    void ReleaseInner(AudioPlayable& playable) override;

private:
    ResourcePtr<ResourceSound> m_Sound;
};
