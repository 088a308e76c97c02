// ResourceShaderTintDistort: the shader resource of effect surfaces that tint what lies behind them
// and bend it (heat haze, thick glass). It owns a RenShaderTintDistort and shows its two
// textures, the "Ambient" tint colour and the texture velocity.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShader.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderTintDistort;

class ResourceShaderTintDistort : public ResourceShader {
    PQ_DECLARE_CLASS(ResourceShaderTintDistort)
public:
    // Type name "ShaderTintDistort"; no shader until its properties are read or its record.
    ResourceShaderTintDistort();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderTintDistort(RenShaderTintDistort* shader);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The shader from two empty textures, a white tint and the name object name + "_ActualShader", in the tint pass.
    void CreateRenderShader(bool blended) override;
    void LoadTextures() override;

    // A new shader read from the record; false (keeping the one it had) when its record fails.
    bool Read(FileReader& reader) override;
    // False without a shader.
    bool Write(FileWriter& writer) override;

    RenShaderTintDistort* GetTintShader() const;
    const std::string& GetTintName() const { return m_TexTint; }
    const std::string& GetDistortName() const { return m_TexDistort; }

private:
    // The properties and the shader fields they stand for (fields null without a shader).
    ShaderPropertyLinks Links();

    std::string m_TexTint;
    std::string m_TexDistort;
};
