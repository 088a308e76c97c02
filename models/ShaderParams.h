// ShaderParams: a per-instance override of a shader resource's tunable parameters. It names the
// shader whose values it replaces ("Shader") and owns a parameter block in that shader's own
// layout. The block is bound to the shader's renderer shader (UpdateBinding) and filed with the
// owner's render instance (SetOwner); with both in place the renderer exchanges the block's
// values with the shader's around each draw of that instance. Every live override is in one
// class-wide registry. The five kinds (ShaderParamsKinds.h) supply the block and the properties.
#pragma once

#include <set>
#include <string>

#include "render/shaders/ResourceShader.h"
#include "resources/ResourcePtr.h"

class RenShaderParams;
class WorldObjectModel;

class ShaderParams : public ResourceObject {
public:
    ShaderParams();
    // A copy: the same shader, in the source's package, no owner and no name.
    ShaderParams(const ShaderParams& other);
    ShaderParams& operator=(const ShaderParams&) = delete;
    ~ShaderParams() override;

    void DeclareVariables() override;
    // "Shader" by name, then the binding.
    void ReadVariables() override;
    void WriteVariables() override;
    std::string GetKeyName() const override { return "ShaderParams"; }
    void Load() override {}
    void Unload() override {}

    // A new override of the same kind, copied from this one.
    virtual ShaderParams* Clone() const = 0;
    virtual RenShaderParams* GetRenderParams() = 0;

    // The model instance the block applies to: with an owner, the block is filed with the
    // owner's render instance and the override moves into the owner's package; with none, the
    // block leaves its instance. The name is kept.
    void SetOwner(WorldObjectModel* owner);
    WorldObjectModel* GetOwner() const;
    ResourceShader* GetShader() const { return m_Shader.Get(); }
    // Points at a shader without binding or renaming (what a read of "Shader" would hold).
    void SetShaderResource(ResourceShader* shader) { m_Shader.Set(shader); }
    // Re-points the override to a replacement whose renderer shader has the same class name as
    // the current one's ("Unlit" and "Unlit_Blended" differ: such a replacement is ignored),
    // then binds. The replacement being the current shader re-points nothing.
    void SetShader(ResourceShader* replacement);
    // Binds the block to the shader's renderer shader (a block of another family refuses it and
    // keeps its binding); when the binding changed and there is an owner, the override is
    // renamed owner "_" shader "_Override" (a taken name keeps the old one). A block bound for
    // the first time starts from the shader's own values, unless it holds values already (an
    // override read before its shader was there, bound when the shader comes).
    void UpdateBinding();

    static const std::set<ShaderParams*>& GetRegistry();

protected:
    // The block holds values of its own: read from text, or copied from an override that did.
    // A first binding then keeps them (it starts from the shader's values only when not).
    bool m_HoldsValues = false;

private:
    WorldObjectModel* m_Owner = nullptr;
    ResourcePtr<ResourceShader> m_Shader;
};
