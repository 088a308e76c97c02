// ResourceObjectSFXSoundSet: the part every weapon's effect resource shares: a fixed list of
// sound references, each a property of its own name, taken up by name (a sound made later is
// taken up when it comes). The classes name their sounds in their properties' declared order and
// keep their own "last one made" instance, which the weapons copy their sound references from.
#pragma once

#include <vector>

#include "audio/ResourceSound.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

class ResourceObjectSFXSoundSet : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXSoundSet)
public:
    // The sound properties' names, in declared order (kept, not copied); the resource key and
    // the package "global_aiweapons".
    ResourceObjectSFXSoundSet(const char* keyName, const char* const* soundNames, int soundCount);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    int GetSoundCount() const { return int(m_Sounds.size()); }
    const char* GetSoundName(int sound) const;
    // The sound of that place in the list; none outside it or while unresolved.
    ResourceSound* GetSound(int sound) const;

private:
    const char* const* m_SoundNames;
    std::vector<ResourcePtr<ResourceSound>> m_Sounds;
};
