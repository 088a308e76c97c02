/*
 * Keeps an override's shader reference, its parameter block's binding and its owner in step.
 * Reading or replacing the shader ends in UpdateBinding, which binds the block once the renderer
 * shader exists and may first fill it from that shader. SetOwner files the block with a render
 * instance independently of this, so the two can happen in either order.
 */
#include "models/ShaderParams.h"

#include "models/WorldObjectModel.h"
#include "render/shaders/RenShader.h"
#include "render/shaders/RenShaderParams.h"

namespace {

const char* const kShader = "Shader";

std::set<ShaderParams*>& Registry() {
    // Never deleted, so an override destroyed during static shutdown can still erase itself.
    static auto* registry = new std::set<ShaderParams*>;
    return *registry;
}

}  // namespace

ShaderParams::ShaderParams() {
    m_KeyName = InternedName("ShaderParams");
    // Nothing to load: a reference taken to an override is no failed load.
    m_bLoadsNothing = true;
    Registry().insert(this);
}

ShaderParams::ShaderParams(const ShaderParams& other) : ResourceObject() {
    m_KeyName = InternedName("ShaderParams");
    m_bLoadsNothing = true;
    m_Shader.Set(other.m_Shader.Get());
    // Carried over so that the first binding of a copy does not replace held values with the
    // shader's.
    m_HoldsValues = other.m_HoldsValues;
    SetPackage(other.GetPackage());
    Registry().insert(this);
}

ShaderParams::~ShaderParams() { Registry().erase(this); }

const std::set<ShaderParams*>& ShaderParams::GetRegistry() { return Registry(); }

void ShaderParams::DeclareVariables() {
    ResourceObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kShader));
}

void ShaderParams::ReadVariables() {
    ResourceObject::ReadVariables();
    if (PQVariableSet* set = FindVariableSet())
        if (auto* shader = set->FindAs<PQVariableAbstractRef>(kShader)) m_Shader.SetByName(shader->ToString());
    // Runs before the kinds read their own properties, so values captured here are then
    // overwritten by those read.
    UpdateBinding();
}

void ShaderParams::WriteVariables() {
    ResourceObject::WriteVariables();
    if (auto* shader = GetVariableSet()->FindAs<PQVariableAbstractRef>(kShader)) shader->Set(m_Shader.Get());
}

void ShaderParams::UpdateBinding() {
    ResourceShader* shader = m_Shader.Get();
    RenShaderParams* block = GetRenderParams();
    // No shader: the block keeps its binding.
    if (!shader || !block) return;
    RenShader* drawn = shader->GetShader();
    if (!drawn || block->GetShader() == drawn) return;
    // Has to be noted before SetResource, which changes the binding it asks about.
    const bool fresh = block->GetShader() == nullptr;
    // Refused by a block of another family: its binding stays, the name is still set below.
    if (block->SetResource(drawn) && fresh && !m_HoldsValues) block->Capture();
    if (WorldObjectModel* owner = GetOwner()) SetName(owner->GetName() + "_" + shader->GetName() + "_Override");
}

void ShaderParams::SetShader(ResourceShader* replacement) {
    ResourceShader* current = m_Shader.Get();
    if (!replacement) return;
    // Without a renderer shader on either side there is no class to compare: a plain re-point.
    const RenShader* now = current ? current->GetShader() : nullptr;
    const RenShader* next = replacement->GetShader();
    if (now && next && now->GetTypeName() != next->GetTypeName()) return;
    if (replacement != current) {
        m_Shader.Set(replacement);
        // The declared property follows too, so that it names the same shader as m_Shader.
        if (PQVariableSet* set = FindVariableSet())
            if (auto* shader = set->FindAs<PQVariableAbstractRef>(kShader)) shader->Set(replacement);
    }
    // Also runs when the shader is unchanged: its renderer shader may have appeared since the last
    // attempt.
    UpdateBinding();
}

// The owner is not held, so one that has been destroyed comes back as null.
WorldObjectModel* ShaderParams::GetOwner() const { return ObjectRegistry::Instance().FindLiveAs<WorldObjectModel>(m_Owner); }

void ShaderParams::SetOwner(WorldObjectModel* owner) {
    m_Owner = owner;
    RenShaderParams* block = GetRenderParams();
    if (!owner) {
        if (block) block->AttachTo(nullptr);
        return;
    }
    if (block) block->AttachTo(owner->GetRenderInstance());
    SetPackage(owner->GetPackage());
}
