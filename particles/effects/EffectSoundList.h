// The sound references of an effect resource whose properties are only sounds (the weapons,
// the launchers, the hazards): one property per sound, of the sound's own name, in a fixed
// order. The resource holds the list and hands its declaration, reading and writing to it after
// the base's; the entities read the held sounds by place.
#pragma once

#include <iterator>

#include "audio/ResourceSound.h"
#include "particles/effects/EffectReferenceList.h"
#include "particles/effects/EffectResource.h"

using EffectSoundList = EffectReferenceList<ResourceSound>;

// The members every effect resource made of sounds only declares, inside its class after
// PQ_DECLARE_CLASS; the class's .cpp gives the bodies with EFFECT_SOUND_RESOURCE_BODY. The class
// derives from ResourceObject itself: the list is a member, not a base.
#define EFFECT_SOUND_RESOURCE(Class)                                                            \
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
    /* Nothing to load: the sounds load when they are held. */                                  \
    void Load() override {}                                                                     \
    void Unload() override {}                                                                   \
    static const char* GetSoundName(int sound);                                                 \
    int GetSoundCount() const {                                                                 \
        return m_Sounds.GetCount();                                                             \
    }                                                                                           \
    ResourceSound* GetSound(int sound) const {                                                  \
        return m_Sounds.Get(sound);                                                             \
    }                                                                                           \
    ResourcePtr<ResourceSound>* GetSoundReference(int sound) {                                  \
        return m_Sounds.GetReference(sound);                                                    \
    }                                                                                           \
                                                                                                \
private:                                                                                        \
    EffectSoundList m_Sounds;                                                                   \
                                                                                                \
public:

// `names` is the class's EffectResourceNames, `soundNames` its array of property names in
// declaration order.
#define EFFECT_SOUND_RESOURCE_BODY(Class, names, soundNames)                              \
    Class::Class() : m_Sounds(soundNames, int(std::size(soundNames))) {                   \
        m_bLoadsNothing = true;                                                           \
        effect_resource::BecomeCurrent(this, m_KeyName, names);                           \
    }                                                                                     \
    Class::~Class() {                                                                     \
        EffectInstance<Class>::Drop();                                                    \
    }                                                                                     \
    const char* Class::GetSoundName(int sound) {                                          \
        return sound >= 0 && sound < int(std::size(soundNames)) ? soundNames[sound] : ""; \
    }                                                                                     \
    void Class::DeclareVariables() {                                                      \
        effect_resource::DeclareBase(*this);                                              \
        m_Sounds.Declare(GetVariableSet());                                               \
    }                                                                                     \
    void Class::ReadVariables() {                                                         \
        ResourceObject::ReadVariables();                                                  \
        m_Sounds.Read(FindVariableSet());                                                 \
        m_bPropertiesRead = true;                                                         \
    }                                                                                     \
    void Class::WriteVariables() {                                                        \
        ResourceObject::WriteVariables();                                                 \
        m_Sounds.Write(GetVariableSet());                                                 \
    }
