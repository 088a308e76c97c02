// DecalShaderBumpSpecular: the shader a decal resource makes for itself, holding the decal's
// diffuse texture, normal map and material colours. The decal renderer calls Begin once per pass
// (light, camera and the pass's lighting terms) and BindMaterial once per decal resource. Its
// programs are bump-mapped diffuse-and-specular and ambient programs, with overbright forms for
// lights brighter than 1.0 (the colours halved, the program doubling them back).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/MathTypes.h"
#include "render/scene/DecalRenderer.h"
#include "render/textures/TextureHandle.h"

class RenShaderProgram;

// The material colours, each channel from 0 to 1.
struct DecalMaterial {
    Vec4 diffuse;
    Vec4 ambient;
    Vec4 specular;
};

class DecalShaderBumpSpecular final : public DecalShader {
public:
    static constexpr int kProgramCount = 20;
    // The programs, in the order they are made and deleted. Only the first eight are chosen:
    // decals are drawn in the main light's pass alone, which is directional. Their registers
    // (c9 the vertex colour, c3 the fall-off) differ from the model shaders' programs of the
    // same light, so every name starts with "Decal" and no model shader loads one by mistake.
    static const char* const kProgramNames[kProgramCount];

    // The first shader loads the 20 programs.
    DecalShaderBumpSpecular(const TextureHandle& diffuse, const TextureHandle& normalMap,
                            const DecalMaterial& material, bool skinned);
    // The last shader deletes them.
    ~DecalShaderBumpSpecular();
    DecalShaderBumpSpecular(const DecalShaderBumpSpecular&) = delete;
    DecalShaderBumpSpecular& operator=(const DecalShaderBumpSpecular&) = delete;

    // The pass set-up for the current light, camera and LightPassTerms.
    void Begin() override;
    // This resource's textures and lit colours.
    void BindMaterial() override;

    const DecalMaterial& GetMaterial() const { return m_Material; }
    // The name its decal resource gives it (the resource's name and "_ActualShader").
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }
    const TextureHandle& GetDiffuse() const { return m_Diffuse; }
    const TextureHandle& GetNormalMap() const { return m_NormalMap; }

    static int32_t GetInstanceCount() { return s_InstanceCount; }
    // 2 when Begin met a light brighter than 1.0, else 1.
    static int32_t GetOverbrightFactor() { return s_OverbrightFactor; }
    static RenShaderProgram* GetProgram(int index);
    // The pixel constants c0 to c2 as last uploaded.
    static const float* GetPixelConstants() { return s_PixelConstants; }

private:
    TextureHandle m_Diffuse;
    TextureHandle m_NormalMap;
    DecalMaterial m_Material;
    Vec4 m_VertexColour{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_Skinned = false;
    std::string m_Name;

    static int32_t s_InstanceCount;
    static int32_t s_OverbrightFactor;
    static float s_PixelConstants[12];
};
