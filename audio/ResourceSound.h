// ResourceSound: a sound resource. This first slice makes and releases the playables that
// speak its sound; the sound data comes with the audio issue.
#pragma once

#include <vector>

#include "resources/ResourceObject.h"

class AudioPlayable;

class ResourceSound : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceSound)
public:
    ResourceSound();
    ~ResourceSound() override;  // releases every playable still made

    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // A new playable owned through this resource; of unknown length here.
    virtual AudioPlayable* CreatePlayable();
    // Releases a playable this resource made; others are left alone.
    void ReleasePlayable(AudioPlayable* playable);
    size_t GetPlayableCount() const { return m_Playables.size(); }

protected:
    AudioPlayable* Keep(AudioPlayable* playable);

private:
    std::vector<AudioPlayable*> m_Playables;
};
