// ResourceShaderAnisotropic: the shader resource of bump-mapped surfaces with an anisotropic
// highlight (brushed metal, hair). It owns a RenShaderBumpAnisotropic and shows its diffuse,
// normal and anisotropic maps, colours, texture scales and flags.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShaderLinked.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderBumpAnisotropic;

class ResourceShaderAnisotropic : public ResourceShaderLinked {
    PQ_DECLARE_CLASS(ResourceShaderAnisotropic)
public:
    // Type name "ShaderAnisotropic"; no shader until its properties are read or its record.
    ResourceShaderAnisotropic();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderAnisotropic(RenShaderBumpAnisotropic* shader);

    // The shader from three empty textures, a white material and the name object name + "_ActualShader", in pass 5.
    void CreateRenderShader(bool blended) override;

    RenShaderBumpAnisotropic* GetAnisotropicShader() const;
    const std::string& GetDiffuseName() const { return m_TexDiffuse; }
    const std::string& GetNormalName() const { return m_TexNormal; }
    const std::string& GetAnisotropicName() const { return m_TexAnisotropic; }

protected:
    ShaderPropertyLinks Links() override;
    RenShader* KindShader() const override;
    RenShader* MakeEmptyShader() const override;
    bool IsShaderBlended() const override;

private:
    std::string m_TexDiffuse;
    std::string m_TexNormal;
    std::string m_TexAnisotropic;
};
