// ResourceDecal: the look of a kind of decal (a scorch, a bullet hole): its diffuse texture
// ("TexDiffuse"), its normal map ("TexNormal") and its material colours ("Diffuse", "Ambient",
// "Specular", bytes from 0 to 255). Each load makes the resource's decal shader anew, after
// deleting the previous one; the world's decals name the resource and the decal renderer draws
// them with its shader.
#pragma once

#include <memory>
#include <string>

#include "core/PQVariableTemplate.h"
#include "render/effects/DecalShaderBumpSpecular.h"
#include "resources/ResourceObject.h"

class ResourceDecal : public ResourceObject, public DecalLook {
    PQ_DECLARE_CLASS(ResourceDecal)
public:
    ResourceDecal();
    ~ResourceDecal() override;  // deletes the shader

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Makes the decal shader from the properties (the old one deleted first).
    void Load() override;
    // Deletes the shader.
    void Unload() override;

    DecalShader* GetDecalShader() const override { return m_Shader.get(); }
    DecalShaderBumpSpecular* GetShader() const { return m_Shader.get(); }

    // A packed colour (alpha, red, green, blue bytes) as four floats from 0 to 1.
    static Vec4 ColourOf(PQColour colour);

    std::string m_TexDiffuse;
    std::string m_TexNormal;
    PQColour m_Diffuse{0xFFFFFFFFu};
    PQColour m_Ambient{0xFFFFFFFFu};
    PQColour m_Specular{0xFF000000u};
    float m_SizeAverage = 1.0f;
    float m_SizeRange = 0.5f;

private:
    std::unique_ptr<DecalShaderBumpSpecular> m_Shader;
};
