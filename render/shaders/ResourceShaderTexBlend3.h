// ResourceShaderTexBlend3: the shader resource of surfaces blending three diffuse textures. It
// owns a RenShaderTexBlend3 and shows its three textures, colours and texture scales.
//
// It keeps no texture names of its own: the texture properties hold them until a model uses
// the shader, when they are handed to its textures. It is made from text only: it has no record
// in compiled model files, whose writer refuses it.
#pragma once

#include "render/shaders/ResourceShaderLinked.h"
#include "render/shaders/ResourceShaderLinks.h"

class RenShaderTexBlend3;

class ResourceShaderTexBlend3 : public ResourceShaderLinked {
    PQ_DECLARE_CLASS(ResourceShaderTexBlend3)
public:
    // Type name "ShaderTexBlend3"; no shader until its properties are read.
    ResourceShaderTexBlend3();

    // The shader from three empty textures, a white material and the name object name +
    // "_ActualShader"; `blended` is ignored (the kind draws rigid meshes only).
    void CreateRenderShader(bool blended) override;
    // The texture properties' text to the shader's textures.
    void LoadTextures() override;

    // The base's: reads no bytes (there is no record of this kind) and returns true.
    bool Read(FileReader& reader) override;
    // Writes nothing and returns true; the compiled-model writer refuses the kind itself.
    bool Write(FileWriter& writer) override;

    RenShaderTexBlend3* GetTexBlend3Shader() const;

protected:
    ShaderPropertyLinks Links() override;
    RenShader* KindShader() const override;
    RenShader* MakeEmptyShader() const override { return nullptr; }
    bool HasBlendedProperty() const override { return false; }
    // The colours (written by truncating) and the three scales, after the textures.
    void DeclareExtras(PQVariableSet* set) override;
    void ReadExtras(PQVariableSet* set) override;
    void WriteExtras(PQVariableSet* set) override;
};
