// SoundFolioElement: one sound of a sound folio's group ("Sound", a sound of any kind).
#pragma once

#include "audio/ResourceSound.h"
#include "resources/ResourcePtr.h"

class SoundFolioElement : public ResourceObject {
    PQ_DECLARE_CLASS(SoundFolioElement)
public:
    SoundFolioElement();

    void DeclareVariables() override;
    // Takes the sound's name (held at once when it exists); does not load.
    void ReadVariables() override;
    void WriteVariables() override;
    // Holds the sound "Sound" names (none when it is not a sound).
    void Load() override;
    void Unload() override;

    ResourceSound* GetSound() const { return m_Sound.Get(); }

private:
    ResourcePtr<ResourceSound> m_Sound;
};
