// ResourceParticleTypeSimple: a named unlit particle render type. Its properties fill the one
// ParticleTypeSimpleTexture it owns: the texture by name, the emissive colour and the weights of
// the main light's diffuse and ambient colours, and the two blend factors. Systems and their
// resources name it ("ParticleType") and draw their particles with its type.
#pragma once

#include <cstdint>
#include <string>

#include "particles/systems/ParticleType.h"
#include "resources/ResourceObject.h"

class ResourceParticleTypeSimple : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleTypeSimple)
public:
    ResourceParticleTypeSimple();
    ~ResourceParticleTypeSimple() override;

    // "Texture", "Emissive", "DiffuseColour", "AmbientColour", "SrcBlend", "DestBlend".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Takes the texture; the type draws from then on.
    void Load() override;
    void Unload() override;

    ParticleTypeSimpleTexture* GetParticleType() { return &m_Type; }
    // The live resource of that name, or none.
    static ResourceParticleTypeSimple* Find(const std::string& name);

    std::string m_TextureName;
    uint32_t m_Emissive = 0;
    uint32_t m_DiffuseColour = 0xFFFFFFFFu;
    uint32_t m_AmbientColour = 0xFF000000u;
    eBlendType m_SrcBlend = BLEND_SRCALPHA;
    eBlendType m_DestBlend = BLEND_ONE;

private:
    // The fields into the type.
    void Apply();

    ParticleTypeSimpleTexture m_Type;
};
