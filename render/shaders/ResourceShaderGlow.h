// ResourceShaderGlow: the shader resource of self-lit surfaces that feed the glow pass. It owns a
// RenShaderGlow and shows its texture, its placement, the emissive, glow and fog factors and its
// texture velocity.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShaderLinked.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderGlow;

class ResourceShaderGlow : public ResourceShaderLinked {
    PQ_DECLARE_CLASS(ResourceShaderGlow)
public:
    // Type name "ShaderGlow"; no shader until its properties are read or its record.
    ResourceShaderGlow();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderGlow(RenShaderGlow* shader);

    // The shader from an empty texture and the name object name + "_ActualShader", in the glow pass.
    void CreateRenderShader(bool blended) override;

    RenShaderGlow* GetGlowShader() const;
    const std::string& GetGlowName() const { return m_TexGlow; }

protected:
    ShaderPropertyLinks Links() override;
    RenShader* KindShader() const override;
    RenShader* MakeEmptyShader() const override;
    bool IsShaderBlended() const override;
    void DeclareExtras(PQVariableSet* set) override;
    void ReadExtras(PQVariableSet* set) override;
    void WriteExtras(PQVariableSet* set) override;

private:
    std::string m_TexGlow;
};
