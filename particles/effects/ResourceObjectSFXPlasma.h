// ResourceObjectSFXPlasma: the plasma bug's effect resource: the fire and burst sounds of its
// bolt, the light both plasma bolts carry ("LightColour", "LightRange"; the baby bolt's range is
// this times the baby plasma scale), and the materials a hit shows: the head while the bug tracks
// the player, its rear, the rest, and the head while it cowers or fires.
#pragma once

#include "particles/effects/EffectBugResource.h"

class ResourceObjectSFXPlasma : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXPlasma)
public:
    enum Part : int { PART_HEAD = 0, PART_REAR, PART_BODY, PART_HEAD_COWER, PART_COUNT };
    static constexpr float kDefaultLightRange = 50.0f;
    // Red and green 0.375, blue 1, alpha 0: written 0x006060FF.
    static constexpr Vec4 kDefaultLightColour = {0.375f, 0.375f, 1.0f, 0.0f};

    ResourceObjectSFXPlasma();
    ~ResourceObjectSFXPlasma() override;
    static ResourceObjectSFXPlasma* GetInstance() { return EffectInstance<ResourceObjectSFXPlasma>::Get(); }

    // "SoundBoltFire", "SoundBoltExplode", "LightColour", "LightRange", "MaterialHead",
    // "MaterialRear", "MaterialBody", "MaterialHeadCower".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override {}
    void Unload() override {}

    ResourceSound* GetSoundBoltFire() const { return m_Sounds.Get(0); }
    ResourceSound* GetSoundBoltExplode() const { return m_Sounds.Get(1); }
    const Vec4& GetLightColour() const { return m_LightColour; }
    float GetLightRange() const { return m_LightRange; }
    ResourceMaterial* GetMaterial(int part) const { return m_Materials.Get(part); }
    ResourcePtr<ResourceSound>* GetSoundReference(int sound) { return m_Sounds.GetReference(sound); }
    ResourcePtr<ResourceMaterial>* GetMaterialReference(int part) { return m_Materials.GetReference(part); }

private:
    EffectSoundList m_Sounds;
    Vec4 m_LightColour = kDefaultLightColour;
    float m_LightRange = kDefaultLightRange;
    EffectMaterialList m_Materials;
};
