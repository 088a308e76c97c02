// The effect resources of the bugs that share one layout: a sound (the ground bugs' death sound
// played once at the bug when it dies, the firefly's fire spurt; the hopper has none) and one
// material whose damage effects every hit shows (the chariot and the cliff mite also show a
// blast on it when they die). Each kind is its own class with its own current instance: the one
// constructed last, cleared by the destruction of any instance of the class (an older one too),
// so that a bug never reads an effect resource that is gone.
#pragma once

#include "audio/ResourceSound.h"
#include "particles/materials/ResourceMaterial.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

class ResourceObjectSFXGroundBug : public ResourceObject {
public:
    ~ResourceObjectSFXGroundBug() override;

    // The sound's property ("SoundDeath" for the ground bugs), then "Material".
    void DeclareVariables() override;
    // Each reference by name; a name of something of another class holds none.
    void ReadVariables() override;
    void WriteVariables() override;
    // Nothing of its own to load: what it names loads when held.
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    ResourceSound* GetSoundDeath() const { return m_SoundDeath.Get(); }
    ResourceSound* GetSoundFireSpurt() const { return m_SoundDeath.Get(); }
    ResourceMaterial* GetMaterial() const { return m_Material.Get(); }

protected:
    // The key name, the package and the default object name of the kind, and the name of its
    // sound's property (none: the kind names no sound).
    ResourceObjectSFXGroundBug(const char* keyName, const char* package, const char* objectName,
                               const char* soundKey = "SoundDeath");

private:
    const char* m_SoundKey;
    ResourcePtr<ResourceSound> m_SoundDeath;
    ResourcePtr<ResourceMaterial> m_Material;
};

#define TOLVENAR_GROUND_BUG_SFX(Kind)                                          \
    class ResourceObjectSFX##Kind : public ResourceObjectSFXGroundBug {        \
        PQ_DECLARE_CLASS(ResourceObjectSFX##Kind)                              \
    public:                                                                    \
        ResourceObjectSFX##Kind();                                             \
        ~ResourceObjectSFX##Kind() override;                                   \
        static ResourceObjectSFX##Kind* GetInstance() { return s_Current; }    \
                                                                               \
    private:                                                                   \
        static inline ResourceObjectSFX##Kind* s_Current = nullptr;            \
    };

TOLVENAR_GROUND_BUG_SFX(Blaster)
TOLVENAR_GROUND_BUG_SFX(Chariot)
TOLVENAR_GROUND_BUG_SFX(CliffMite)
TOLVENAR_GROUND_BUG_SFX(Hopper)
TOLVENAR_GROUND_BUG_SFX(HopperFirefly)

#undef TOLVENAR_GROUND_BUG_SFX
