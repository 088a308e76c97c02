// ResourceObjectSFXHuman: the effects every human soldier shares: the sound of a severed body
// part bouncing (which is also the soldiers' hit sound) and the two surface materials whose
// damage effects show where a player in marauder armour is hit, on the body and on the shield.
//
// The first one made while none is current becomes the current instance and takes the key
// name, the package "Global_AIGrunt" and the name "AIResourceObjectSFXHuman"; a later one never
// replaces it. Destroying any instance leaves none current, the first one too.
#pragma once

#include "audio/ResourceSound.h"
#include "particles/effects/EffectResource.h"
#include "particles/materials/ResourceMaterial.h"
#include "resources/ResourcePtr.h"

class ResourceObjectSFXHuman : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXHuman)
public:
    ResourceObjectSFXHuman();
    ~ResourceObjectSFXHuman() override;

    // "SoundGibBounce", "MaterialMPMarauder", "MaterialMPMarauderShield": references, each read
    // by name; one that names a resource of another class reads as none.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Nothing to load: the sound and materials load when they are held.
    void Load() override {}
    void Unload() override {}

    static ResourceObjectSFXHuman* GetInstance() {
        return EffectInstance<ResourceObjectSFXHuman>::Get();
    }

    ResourceSound* GetGibBounceSound() const { return m_SoundGibBounce.Get(); }
    ResourceMaterial* GetMaterialMPMarauder() const { return m_MaterialMPMarauder.Get(); }
    ResourceMaterial* GetMaterialMPMarauderShield() const {
        return m_MaterialMPMarauderShield.Get();
    }

private:
    ResourcePtr<ResourceSound> m_SoundGibBounce;
    ResourcePtr<ResourceMaterial> m_MaterialMPMarauder;
    ResourcePtr<ResourceMaterial> m_MaterialMPMarauderShield;
};
