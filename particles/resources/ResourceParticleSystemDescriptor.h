// ResourceParticleSystemDescriptor: what a sprayed fire needs besides its tuning: the model it
// shows, the firefly-spray resource its particles are made from, and three sounds for the start,
// the loop and the end of the fire. It holds no numbers of its own.
//
// Unlike the particle resources it stays preloaded; it has no data of its own, so loading it
// does nothing and never fails. Each reference is re-pointed only when its name changes, so a
// second read of the same names keeps what is held and its counts.
#pragma once

#include "audio/ResourceSound.h"
#include "models/ResourceObjectModel.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

class ResourceParticleSystemDescriptor : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleSystemDescriptor)
public:
    static constexpr const char* kTankerName = "ResourceParticleSystemDescriptor_Tanker";
    static constexpr const char* kRoyalName = "ResourceParticleSystemDescriptor_RoyalX";

    // Five empty references; key "ResourceParticleSystemDescriptor".
    ResourceParticleSystemDescriptor();
    // The references go in reverse order: end, start and loop sounds, spray, model.
    ~ResourceParticleSystemDescriptor() override;

    // "ResourceObjectModel", "ResourceParticleSystem", "SoundFireLoop", "SoundFireStart",
    // "SoundFireEnd": plain object references at the top level.
    void DeclareVariables() override;
    // Each typed reference takes the name its property gives; the ready and loaded flags are
    // left as they are.
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override {}
    void Unload() override {}

    ResourcePtr<ResourceObjectModel> m_Model;
    ResourcePtr<ResourceParticleFireflySpray> m_ParticleSystem;
    ResourcePtr<ResourceSound> m_SoundFireLoop;
    ResourcePtr<ResourceSound> m_SoundFireStart;
    ResourcePtr<ResourceSound> m_SoundFireEnd;
};
