// ResourceShaderOverlay: the shader resource of alpha-blended layers drawn over other surfaces
// (dirt, markings, moving water). It owns a RenShaderOverlay and shows its textures, colours,
// texture scales and offsets, depth bias, vertex alpha and texture velocity. Offsets read from the
// properties also set the shader's scroll position to them.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "render/shaders/ResourceShaderLinked.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderOverlay;

class ResourceShaderOverlay : public ResourceShaderLinked {
    PQ_DECLARE_CLASS(ResourceShaderOverlay)
public:
    // Type name "ShaderOverlay"; no shader until its properties are read or its record.
    ResourceShaderOverlay();
    // Owns the shader; takes its name as the object name (the first free one) and the texture
    // names from its textures.
    explicit ResourceShaderOverlay(RenShaderOverlay* shader);

    // The shader from two empty textures, a white material and the name object name + "_ActualShader", in pass 8.
    void CreateRenderShader(bool blended) override;

    RenShaderOverlay* GetOverlayShader() const;
    const std::string& GetDiffuseName() const { return m_TexDiffuse; }
    const std::string& GetNormalName() const { return m_TexNormal; }

protected:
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
    std::string m_TexNormal;
};
