// ResourceParticleTypeSimple: how a batch of particles is drawn — a texture, the two blend
// factors and the emissive, ambient and diffuse colours — as a named, shared resource. It owns
// one unlit render type, made by the constructor and never replaced; every particle resource
// whose "ParticleType" names this object draws with that one type, so particles of one type
// batch together. The state lives in the render type itself: the properties are not bound to
// fields, a read copies them into the type and a write copies them back.
//
// Systems reach the render type only through a held reference to this resource (a
// ResourcePtr), so the resource outlives every system that draws with its type.
#pragma once

#include <memory>
#include <string>

#include "particles/systems/ParticleType.h"
#include "resources/ResourceObject.h"

class ResourceParticleTypeSimple : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleTypeSimple)
public:
    // Alpha blending (SRCALPHA over INVSRCALPHA); key "ParticleTypeSimple"; not preloaded.
    ResourceParticleTypeSimple();
    ~ResourceParticleTypeSimple() override;

    // "Texture", "Emissive", "SrcBlend", "DestBlend", "AmbientColour", "DiffuseColour", none
    // bound; the set keeps properties it does not declare; then the type's values are written in.
    void DeclareVariables() override;
    // The properties into the type. An "AmbientFactor" or "DiffuseFactor" of older data turns
    // into a grey colour that replaces the matching colour and is removed from the set. Loaded
    // exactly while the type holds a loaded texture.
    void ReadVariables() override;
    void WriteVariables() override;
    // The texture is taken by ReadVariables.
    void Load() override {}
    void Unload() override {}

    ParticleTypeSimpleTexture* GetParticleType() { return m_Type.get(); }
    const ParticleTypeSimpleTexture* GetParticleType() const { return m_Type.get(); }
    // The live type resource of that name, or none (another class's object is none).
    static ResourceParticleTypeSimple* Find(const std::string& name);

    // The grey 0xFF000000 + g × 0x010101 of a factor's text, g the low byte of factor × 255
    // truncated; false (and nothing changed) when the text is no finite number.
    static bool FactorToGrey(const std::string& text, uint32_t& grey);

    // The "Texture" name as last read, tidied by the texture property (empty for none).
    std::string m_TextureName;

private:
    std::unique_ptr<ParticleTypeSimpleTexture> m_Type;
};
