// ResourceShaderUnlit: the shader resource of surfaces lit by their own colour only (signs, lamps,
// skies). It owns a RenShaderUnlit and shows its texture, material colours and flags, blend
// factors, fog factors, pulse and texture velocity.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShader.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderUnlit;

class ResourceShaderUnlit : public ResourceShader {
    PQ_DECLARE_CLASS(ResourceShaderUnlit)
public:
    // Type name "ShaderUnlit"; no shader until its properties are read or its record.
    ResourceShaderUnlit();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderUnlit(RenShaderUnlit* shader);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The shader from an empty texture, a white material and the name object name + "_ActualShader", in the unlit pass.
    void CreateRenderShader(bool blended) override;
    void LoadTextures() override;

    // A new shader read from the record; false (keeping the one it had) when its record fails.
    bool Read(FileReader& reader) override;
    // False without a shader.
    bool Write(FileWriter& writer) override;

    RenShaderUnlit* GetUnlitShader() const;
    const std::string& GetDiffuseName() const { return m_TexDiffuse; }

private:
    // The properties and the shader fields they stand for (fields null without a shader).
    ShaderPropertyLinks Links();

    std::string m_TexDiffuse;
};
