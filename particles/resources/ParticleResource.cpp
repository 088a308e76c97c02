/*
 * Links the properties of a variable set to the plain fields of a particle resource. Numbers,
 * bools and colours are bound by pointer, so one store or fetch over the set moves them. Type
 * references, other references and the render pass are not bound: a derived class has to call
 * their read and write helpers itself, beside that store or fetch. Bound variables point into the
 * resource, so its fields must stay in place while the set is in use.
 */
#include "particles/resources/ParticleResource.h"

#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"

namespace {

const char* const kParticleResourceParticleType = "ParticleType";

// A colour variable bound to a plain 32-bit field (0xAARRGGBB).
class BoundColour : public PQVariableColour {
public:
    BoundColour(const char* name, uint32_t* field) : PQVariableColour(name, PQColour(*field)), m_Field(field) {}
    // Store runs from the variable to the field, Fetch from the field to the variable; swapping
    // them would overwrite what the text has just set.
    void Store() override { *m_Field = uint32_t(Get()); }
    void Fetch() override { SetValue(PQColour(*m_Field)); }

private:
    uint32_t* m_Field;
};

// The field is read here to give the variable its first value, so it must already hold its default
// when the property is declared.
template <class Variable, class Field>
void AddBound(PQVariableSet* set, const char* name, Field* field) {
    auto* variable = new Variable(name, *field);
    variable->Bind(field);
    set->Add(variable);
}

}  // namespace

ParticleResource::ParticleResource(const char* keyName) {
    m_KeyName = InternedName(keyName);
    m_bPreload = false;
}

void ParticleResource::Float(PQVariableSet* set, const char* name, float* field) {
    AddBound<PQVariableFloat>(set, name, field);
}

void ParticleResource::Int(PQVariableSet* set, const char* name, int32_t* field) {
    AddBound<PQVariableInt>(set, name, field);
}

void ParticleResource::Bool(PQVariableSet* set, const char* name, bool* field) {
    AddBound<PQVariableBool>(set, name, field);
}

// Colours bypass AddBound because the field is a bare 32-bit word, which BoundColour converts to
// and from PQColour.
void ParticleResource::Colour(PQVariableSet* set, const char* name, uint32_t* field) {
    set->Add(new BoundColour(name, field));
}

PQVariableSet* ParticleResource::Nested(PQVariableSet* set, const char* name) {
    auto* nested = new PQVariableSet(name);
    set->Add(nested);
    return nested;
}

// A null set gives null, so lookups can be chained without a check between them.
PQVariableSet* ParticleResource::Member(const PQVariableSet* set, const char* name) {
    PQVariable* member = set ? set->Find(name) : nullptr;
    return member ? member->AsSet() : nullptr;
}

void ParticleResource::DeclareType(PQVariableSet* set) {
    set->Add(new PQVariableAbstractRef(kParticleResourceParticleType));
}

// Passes on the name and not an object, so a type that is not made yet can still be waited for.
// With no set or no such variable, the reference stays as it was.
void ParticleResource::ReadType(const PQVariableSet* set, ParticleTypeRef& type) {
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(kParticleResourceParticleType) : nullptr;
    if (reference) type.SetByName(reference->GetKeptName());
}

void ParticleResource::ReadReference(const PQVariableSet* set, const char* name, ResourceBasePtr& reference) {
    if (auto* variable = set ? set->FindAs<PQVariableAbstractRef>(name) : nullptr)
        reference.SetByName(variable->GetKeptName());
}

void ParticleResource::WriteReference(PQVariableSet* set, const char* name, const ResourceBasePtr& reference) {
    WriteReference(set ? set->FindAs<PQVariableAbstractRef>(name) : nullptr, reference);
}

// A reference that holds nothing still writes its kept name, so saving before the target exists
// does not lose the link.
void ParticleResource::WriteReference(PQVariableAbstractRef* variable, const ResourceBasePtr& reference) {
    if (!variable) return;
    if (ResourceObject* held = reference.GetResource())
        variable->Set(held, true);
    else
        variable->FromString(reference.GetKeptName(), true);
}

void ParticleResource::WriteType(PQVariableSet* set, const ParticleTypeRef& type) {
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(kParticleResourceParticleType) : nullptr;
    if (reference) reference->Set(type.GetResource());
}

// The variable starts at the screen pass whatever the resource's field holds, as it is not bound
// to it.
void ParticleResource::DeclarePass(PQVariableSet* set) {
    set->Add(new PQVariableEnum<eParticleRenderTargets>("Render_Target", PARTICLERENDERTARGET_SCREEN));
}

// The set must not be null here. If it has no such variable, renderTarget keeps its value.
void ParticleResource::ReadPass(const PQVariableSet* set, int32_t& renderTarget) {
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>("Render_Target")) renderTarget = target->Get();
}

void ParticleResource::WritePass(PQVariableSet* set, int32_t renderTarget) {
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>("Render_Target"))
        target->Set(eParticleRenderTargets(renderTarget));
}

// The field is a plain integer and may hold a number outside the enum; the result is one of the
// three named passes.
eParticleRenderTargets ParticleResource::PassOf(int32_t renderTarget) {
    switch (renderTarget) {
        case PARTICLERENDERTARGET_GLOW: return PARTICLERENDERTARGET_GLOW;
        case PARTICLERENDERTARGET_DISTORT: return PARTICLERENDERTARGET_DISTORT;
        default: return PARTICLERENDERTARGET_SCREEN;
    }
}
