// The effect resources of the bugs that are made of references only: first their sounds, then
// the materials whose damage effects a hit (or a death) shows, each a property of its own name
// in a fixed order. The class derives from ResourceObject itself and holds two lists; the bugs
// read the held resources by place or through the class's named accessors.
#pragma once

#include "audio/ResourceSound.h"
#include "particles/effects/EffectReferenceList.h"
#include "particles/effects/EffectResource.h"
#include "particles/effects/EffectSoundList.h"
#include "particles/materials/ResourceMaterial.h"

// The material references of such a resource, in their declared order.
using EffectMaterialList = EffectReferenceList<ResourceMaterial>;

// Inside the class after PQ_DECLARE_CLASS; the .cpp gives the bodies with EFFECT_BUG_RESOURCE_BODY.
#define EFFECT_BUG_RESOURCE(Class)                                                              \
public:                                                                                         \
    Class();                                                                                    \
    ~Class() override;                                                                          \
    /* The current instance: the one made last, none once any instance of the class is gone. */ \
    static Class* GetInstance() {                                                               \
        return EffectInstance<Class>::Get();                                                    \
    }                                                                                           \
    void DeclareVariables() override;                                                           \
    void ReadVariables() override;                                                              \
    void WriteVariables() override;                                                             \
    /* Nothing to load: what it names loads when held. */                                       \
    void Load() override {}                                                                     \
    void Unload() override {}                                                                   \
    ResourceSound* GetSound(int sound) const {                                                  \
        return m_Sounds.Get(sound);                                                             \
    }                                                                                           \
    ResourceMaterial* GetMaterial(int material) const {                                         \
        return m_Materials.Get(material);                                                       \
    }                                                                                           \
    ResourcePtr<ResourceSound>* GetSoundReference(int sound) {                                  \
        return m_Sounds.GetReference(sound);                                                    \
    }                                                                                           \
    ResourcePtr<ResourceMaterial>* GetMaterialReference(int material) {                         \
        return m_Materials.GetReference(material);                                              \
    }                                                                                           \
                                                                                                \
private:                                                                                        \
    EffectSoundList m_Sounds;                                                                   \
    EffectMaterialList m_Materials;                                                             \
                                                                                                \
public:

// `names` is the class's EffectResourceNames; the sound and material names are arrays of the
// class's own (a count of 0 for none), declared sounds first.
#define EFFECT_BUG_RESOURCE_BODY(Class, names, soundNames, soundCount, materialNames, materialCount) \
    Class::Class() : m_Sounds(soundNames, soundCount), m_Materials(materialNames, materialCount) {   \
        m_bLoadsNothing = true;                                                                      \
        effect_resource::BecomeCurrent(this, m_KeyName, names);                                      \
    }                                                                                                \
    Class::~Class() {                                                                                \
        EffectInstance<Class>::Drop();                                                               \
    }                                                                                                \
    void Class::DeclareVariables() {                                                                 \
        effect_resource::DeclareBase(*this);                                                         \
        m_Sounds.Declare(GetVariableSet());                                                          \
        m_Materials.Declare(GetVariableSet());                                                       \
    }                                                                                                \
    void Class::ReadVariables() {                                                                    \
        ResourceObject::ReadVariables();                                                             \
        m_Sounds.Read(FindVariableSet());                                                            \
        m_Materials.Read(FindVariableSet());                                                         \
        m_bPropertiesRead = true;                                                                    \
    }                                                                                                \
    void Class::WriteVariables() {                                                                   \
        ResourceObject::WriteVariables();                                                            \
        m_Sounds.Write(GetVariableSet());                                                            \
        m_Materials.Write(GetVariableSet());                                                         \
    }
