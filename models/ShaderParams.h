// ShaderParams: a per-instance override of a shader resource's tunable parameters. It names the
// shader whose values it replaces ("Shader") and owns a parameter block that, once bound to a
// model instance (SetModel), the renderer swaps in while it draws that instance. Every live
// override is in one class-wide registry. The five kinds (colours, scales, glow...) derive from
// it and supply the block and their properties; this first slice holds the common part.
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

    // The model instance the block applies to: with a model, the block is filed with the
    // model's render instance and the override moves into the model's package; with none, the
    // block leaves its instance. The name is kept.
    void SetModel(WorldObjectModel* model);
    WorldObjectModel* GetModel() const;
    ResourceShader* GetShader() const { return m_Shader.Get(); }
    void SetShaderResource(ResourceShader* shader) { m_Shader.Set(shader); }
    // Renames an owned override by the naming rule when its shader changed.
    void UpdateBinding();

    static const std::set<ShaderParams*>& GetRegistry();

private:
    WorldObjectModel* m_Model = nullptr;
    ResourcePtr<ResourceShader> m_Shader;
    const ResourceShader* m_NamedFor = nullptr;
};
