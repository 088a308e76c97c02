// ResourceShaderTintDistort: the shader resource of effect surfaces that tint what lies behind them
// and bend it (heat haze, thick glass). It owns a RenShaderTintDistort and shows its two
// textures, the "Ambient" tint colour and the texture velocity.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShaderLinked.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderTintDistort;

class ResourceShaderTintDistort : public ResourceShaderLinked {
    PQ_DECLARE_CLASS(ResourceShaderTintDistort)
public:
    // Type name "ShaderTintDistort"; no shader until its properties are read or its record.
    ResourceShaderTintDistort();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderTintDistort(RenShaderTintDistort* shader);

    // The shader from two empty textures, a white tint and the name object name + "_ActualShader", in the tint pass.
    void CreateRenderShader(bool blended) override;

    RenShaderTintDistort* GetTintShader() const;
    const std::string& GetTintName() const { return m_TexTint; }
    const std::string& GetDistortName() const { return m_TexDistort; }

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

private:
    std::string m_TexTint;
    std::string m_TexDistort;
};
