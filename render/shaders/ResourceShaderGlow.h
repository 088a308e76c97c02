// ResourceShaderGlow: the shader resource of self-lit surfaces that feed the glow pass. It owns a
// RenShaderGlow and shows its texture, its placement, the emissive, glow and fog factors and its
// texture velocity.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShader.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderGlow;

class ResourceShaderGlow : public ResourceShader {
    PQ_DECLARE_CLASS(ResourceShaderGlow)
public:
    // Type name "ShaderGlow"; no shader until its properties are read or its record.
    ResourceShaderGlow();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderGlow(RenShaderGlow* shader);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The shader from an empty texture and the name object name + "_ActualShader", in the glow pass.
    void CreateRenderShader(bool blended) override;
    void LoadTextures() override;

    // A new shader read from the record; false (keeping the one it had) when its record fails.
    bool Read(FileReader& reader) override;
    // False without a shader.
    bool Write(FileWriter& writer) override;

    RenShaderGlow* GetGlowShader() const;
    const std::string& GetGlowName() const { return m_TexGlow; }

private:
    // The properties and the shader fields they stand for (fields null without a shader).
    ShaderPropertyLinks Links();

    std::string m_TexGlow;
};
