// ResourceObjectSFXBabyPlasma: the baby plasma bug's effect resource: the fire and burst sounds
// of its bolt, the scale of the bolt's effects, and the surface materials its head, its abdomen
// and the rest of its body show when hit. The one made last is the current one, which the bugs
// and their bolts read; the destruction of any instance leaves none current.
#pragma once

#include "particles/effects/EffectBugResource.h"

class ResourceObjectSFXBabyPlasma : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXBabyPlasma)
public:
    // The parts of the body a hit shows.
    enum Part : int { PART_HEAD = 0, PART_REAR, PART_BODY, PART_COUNT };
    static constexpr float kDefaultScaleFactor = 0.5f;

    ResourceObjectSFXBabyPlasma();
    ~ResourceObjectSFXBabyPlasma() override;
    static ResourceObjectSFXBabyPlasma* GetInstance() { return EffectInstance<ResourceObjectSFXBabyPlasma>::Get(); }

    // "SoundBoltFire", "SoundBoltExplode", "ScaleFactor", "MaterialHead", "MaterialRear",
    // "MaterialBody".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override {}
    void Unload() override {}

    ResourceSound* GetSoundBoltFire() const { return m_Sounds.Get(0); }
    ResourceSound* GetSoundBoltExplode() const { return m_Sounds.Get(1); }
    float GetScaleFactor() const { return m_ScaleFactor; }
    // None for a part out of range or without a material.
    ResourceMaterial* GetMaterial(int part) const { return m_Materials.Get(part); }
    ResourcePtr<ResourceSound>* GetSoundReference(int sound) { return m_Sounds.GetReference(sound); }
    ResourcePtr<ResourceMaterial>* GetMaterialReference(int part) { return m_Materials.GetReference(part); }

private:
    EffectSoundList m_Sounds;
    float m_ScaleFactor = kDefaultScaleFactor;
    EffectMaterialList m_Materials;
};
