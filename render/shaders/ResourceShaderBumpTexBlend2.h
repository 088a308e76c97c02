// ResourceShaderBumpTexBlend2: the shader resource of two diffuse textures blended over one normal
// map, lit per light (rigid meshes only: the kind has no "Blended"). It owns a
// RenShaderBumpTexBlend2 and shows its three textures, colours, the three texture scales and
// whether the normal map lights the first texture only.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShaderLinked.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderBumpTexBlend2;

class ResourceShaderBumpTexBlend2 : public ResourceShaderLinked {
    PQ_DECLARE_CLASS(ResourceShaderBumpTexBlend2)
public:
    // Type name "ShaderBumpTexBlend2"; no shader until its properties are read or its record.
    ResourceShaderBumpTexBlend2();
    // Type name "ShaderBumpTexBlend2_LowQ" (the model compiler's shader). Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderBumpTexBlend2(RenShaderBumpTexBlend2* shader);

    // The shader from three empty textures, a white material and the name object name + "_ActualShader", in pass 5; `blended` is ignored (the kind draws rigid meshes only).
    void CreateRenderShader(bool blended) override;

    RenShaderBumpTexBlend2* GetTexBlendShader() const;
    const std::string& GetFirstName() const { return m_TexFirst; }
    const std::string& GetSecondName() const { return m_TexSecond; }
    const std::string& GetNormalName() const { return m_TexNormal; }

protected:
    ShaderPropertyLinks Links() override;
    RenShader* KindShader() const override;
    RenShader* MakeEmptyShader() const override;
    bool HasBlendedProperty() const override { return false; }

private:
    std::string m_TexFirst;
    std::string m_TexSecond;
    std::string m_TexNormal;
};
