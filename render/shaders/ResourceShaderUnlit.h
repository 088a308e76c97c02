// ResourceShaderUnlit: the shader resource of surfaces lit by their own colour only (signs, lamps,
// skies). It owns a RenShaderUnlit and shows its texture, material colours and flags, blend
// factors, fog factors, pulse and texture velocity.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShaderLinked.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderUnlit;

class ResourceShaderUnlit : public ResourceShaderLinked {
    PQ_DECLARE_CLASS(ResourceShaderUnlit)
public:
    // Type name "ShaderUnlit"; no shader until its properties are read or its record.
    ResourceShaderUnlit();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderUnlit(RenShaderUnlit* shader);

    // The shader from an empty texture, a white material and the name object name + "_ActualShader", in the unlit pass.
    void CreateRenderShader(bool blended) override;

    RenShaderUnlit* GetUnlitShader() const;
    const std::string& GetDiffuseName() const { return m_TexDiffuse; }

protected:
    // The render-mode properties are shown but never applied: a read takes the plain object's
    // properties in their place.
    bool ReadsRenderModes() const override { return false; }
    ShaderPropertyLinks Links() override;
    RenShader* KindShader() const override;
    RenShader* MakeEmptyShader() const override;
    bool IsShaderBlended() const override;
    void DeclareExtras(PQVariableSet* set) override;
    void ReadExtras(PQVariableSet* set) override;
    void WriteExtras(PQVariableSet* set) override;
    void OnRecordRead() override;

private:
    std::string m_TexDiffuse;
};
