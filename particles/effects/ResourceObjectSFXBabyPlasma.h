// ResourceObjectSFXBabyPlasma: the baby plasma bug's effect resource: the fire and burst sounds
// of its bolt, a scale factor, and the surface materials its head, its abdomen and the rest of
// its body show when hit. The one made last is the current one, which the bugs and their bolts
// read; its destruction leaves none current.
#pragma once

#include "audio/ResourceSound.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"
#include "world/MaterialAccess.h"

class ResourceMaterial;

class ResourceObjectSFXBabyPlasma : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXBabyPlasma)
public:
    // The parts of the body a hit shows.
    enum Part : int { PART_HEAD = 0, PART_REAR, PART_BODY, PART_COUNT };

    // The current one, in the package "global_aibugs"; scale 1.
    ResourceObjectSFXBabyPlasma();
    ~ResourceObjectSFXBabyPlasma() override;

    // "SoundBoltFire", "SoundBoltExplode", "ScaleFactor", "MaterialHead", "MaterialRear",
    // "MaterialBody".
    void DeclareVariables() override;
    // Each reference by name; a name of something that is no material holds none.
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    ResourceSound* GetSoundBoltFire() const { return m_SoundBoltFire.Get(); }
    ResourceSound* GetSoundBoltExplode() const { return m_SoundBoltExplode.Get(); }
    float GetScaleFactor() const { return m_ScaleFactor; }
    // None for a part out of range or without a material.
    const ResourceMaterial* GetMaterial(int part) const;

    static ResourceObjectSFXBabyPlasma* GetCurrent();

private:
    ResourcePtr<ResourceSound> m_SoundBoltFire;
    ResourcePtr<ResourceSound> m_SoundBoltExplode;
    float m_ScaleFactor = 1.0f;
    MaterialRef m_Materials[PART_COUNT];
};
