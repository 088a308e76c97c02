// ResourceSoundRandomised: several sounds ("Sounds") of which each play picks one at random.
// Its playable holds the variants that can be heard and is placed like a positional sound.
#pragma once

#include "audio/ResourceSound.h"
#include "resources/ResourcePtrList.h"

class ResourceSoundRandomised : public ResourceSound {
    PQ_DECLARE_CLASS(ResourceSoundRandomised)
public:
    ResourceSoundRandomised();  // limit 15

    // The properties of a resource, then "Limit" and "Sounds".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The variants, one per entry of "Sounds" (an entry that is no sound holds nothing).
    void Load() override;
    void Unload() override;

    AudioPlayable* CreatePlayable() override;
    const ResourcePtrList<ResourceSound>& GetVariants() const { return m_Variants; }

protected:
    // A playable handed back by the manager after a play with 0x800 leaves its inner playable
    // sounding: that one goes back by itself when it ends.
    void ReleaseInner(AudioPlayable& playable) override;

private:
    ResourcePtrList<ResourceSound> m_Variants;
};
