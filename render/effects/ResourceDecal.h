// ResourceDecal: the look of a kind of decal (a scorch, a bullet hole, a splash of blood): its
// diffuse texture ("TexDiffuse") and normal map ("TexNormal"), its shader colours ("Ambient",
// "Diffuse", "Specular"), the window of the texture it shows ("MinU", "MinV", "MaxU", "MaxV"),
// the spread of its size ("SizeAverage" ± "SizeRange"/2), its life and fade times and an icon
// colour. Decal resources live in the package "Decals", named "ResourceDecal_" and a name.
//
// The resource owns its two texture handles and its decal shader. Each load makes the shader
// anew from the handles and the colours (after deleting the previous one), and so does every
// read of a loaded decal; the world's decals name the resource and the decal renderer draws
// them with its shader. Written back, the colours come from the shader (each channel times 255,
// truncated), the texture names from the handles (upper case).
#pragma once

#include <memory>
#include <string>

#include "core/PQVariableTemplate.h"
#include "render/effects/DecalShaderBumpSpecular.h"
#include "resources/ResourceObject.h"

class PQVariableTexture;

// What InitFromDescription builds a decal from: colours as floats from 0 to 1.
struct DecalDescription {
    std::string name;
    std::string texture;
    float minU = 0.0f, minV = 0.0f, maxU = 1.0f, maxV = 1.0f;
    float lifeTime = 60.0f;
    float fadeTime = 10.0f;
    Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 specular{0.0f, 0.0f, 0.0f, 1.0f};
};

class ResourceDecal : public ResourceObject, public DecalLook {
    PQ_DECLARE_CLASS(ResourceDecal)
public:
    // In the package "Decals"; no textures and no shader yet.
    ResourceDecal();
    ~ResourceDecal() override;  // deletes the shader and the handles

    void DeclareVariables() override;
    // The bound floats and the icon colour; the handles (made when missing) take the texture
    // names; the colours are kept; the texture window's centre and half sizes are derived.
    void ReadVariables() override;
    void WriteVariables() override;
    // The decal's textures as the asset compiler would register them; nothing here.
    void CollectAssetFiles(CompiledAssetList& assets) override;

    // Makes the decal shader from the handles and colours (the old one deleted first).
    void Load() override;
    // Deletes the shader.
    void Unload() override;

    // A decal made without a script: renamed "ResourceDecal_" + name, textures named after the
    // description's texture (its extension cut) with ".dds" and "_n.tga", a new shader, the
    // window and the times copied. The size spread and the icon colour stay as they were.
    void InitFromDescription(const DecalDescription& description);

    DecalShader* GetDecalShader() const override { return m_Shader.get(); }
    DecalShaderBumpSpecular* GetShader() const { return m_Shader.get(); }
    // None before the first read.
    const TextureHandle* GetDiffuseHandle() const { return m_DiffuseHandle.get(); }
    const TextureHandle* GetNormalHandle() const { return m_NormalHandle.get(); }

    // A packed colour (alpha, red, green, blue bytes) as four floats from 0 to 1.
    static Vec4 ColourOf(PQColour colour);
    // Four floats from 0 to 1 packed as alpha, red, green, blue bytes, each the float times 255
    // truncated toward zero (kept within a byte).
    static PQColour PackColour(const Vec4& colour);

    // The colours as read (the shader's when written while one exists).
    PQColour m_Diffuse{0xFFFFFFFFu};
    PQColour m_Ambient{0xFFFFFFFFu};
    PQColour m_Specular{0xFF000000u};
    // The texture window and what the decal geometry derives from it.
    float m_MinU = 0.0f, m_MinV = 0.0f, m_MaxU = 1.0f, m_MaxV = 1.0f;
    float m_CentreU = 0.5f, m_CentreV = 0.5f, m_HalfWidthU = 0.5f, m_HalfHeightV = 0.5f;
    float m_SizeAverage = 1.0f;
    float m_SizeRange = 0.5f;
    float m_LifeTime = 60.0f;
    float m_FadeTime = 10.0f;
    PQColour m_IconColour{0xFFFFFFFFu};

private:
    void DeriveWindow();
    void MakeShader(const DecalMaterial& material);

    std::unique_ptr<TextureHandle> m_DiffuseHandle;
    std::unique_ptr<TextureHandle> m_NormalHandle;
    std::unique_ptr<DecalShaderBumpSpecular> m_Shader;
};
