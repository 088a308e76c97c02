// ResourceSound: a sound resource. This first slice makes and releases the playables that
// speak its sound; the sound data comes with the audio issue.
#pragma once

#include <cstdint>
#include <vector>

#include "core/PQEnumTable.h"
#include "resources/ResourceObject.h"

class AudioPlayable;

// The mixer group a sound plays in ("Type").
enum eSoundGroupName : int32_t {
    SOUNDGROUP_SPECIALFX = 0,
    SOUNDGROUP_MUSIC = 1,
    SOUNDGROUP_SPEECH = 2,
};
PQ_ENUM_TABLE(eSoundGroupName);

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
