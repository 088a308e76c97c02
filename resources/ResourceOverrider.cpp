#include "resources/ResourceOverrider.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "resources/ResourceObject.h"

PQ_REGISTER_BUILDER(ResourceOverrider, 1);

namespace {

const char* const kOverrideObject = "Override Object";
const char* const kOverrideSet = "Override Set";
// The name every object's own property set carries, and so the copy of the resource's set in
// the override set.
const char* const kObjectSetName = "UnnamedVariableSet";

PQVariableSet* CloneSet(const PQVariableSet& set) {
    return static_cast<PQVariableSet*>(set.Clone());
}

// The values to the resource, which then reads them. An overrider is there to override: the
// merge is forced past members locked against validation.
void GiveValues(ResourceObject& target, const PQVariableSet& values) {
    PQVariableSet* own = target.GetVariableSet();
    own->SetAcceptsNewMembers(true);
    values.CopyInto(*own, false, true);
    target.ReadVariables();
}

}  // namespace

ResourceOverrider::ResourceOverrider() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

ResourceOverrider::~ResourceOverrider() {
    if (ResourceObject* target = GetTarget())
        if (m_SavedValues) GiveValues(*target, *m_SavedValues);
}

ResourceObject* ResourceOverrider::GetTarget() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObject>(m_Target);
}

void ResourceOverrider::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kOverrideObject));
    auto* overrides = new PQVariableSet(kOverrideSet);
    overrides->SetAcceptsNewMembers(true);
    set->Add(overrides);
}

void ResourceOverrider::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* reference = set->FindAs<PQVariableAbstractRef>(kOverrideObject);
    m_Target = reference ? reference->GetTargetAs<ResourceObject>() : nullptr;
    if (!m_Target) return;
    const int phase = ObjectRegistry::Instance().GetPhase();
    if (phase != PHASE_BUILDING && phase != PHASE_QUICKSAVE_READ) return;

    // The values the script gave, kept while the set is made afresh.
    std::unique_ptr<PQVariableSet> given(CloneSet(*set));
    FreeVariableSet();
    set = GetVariableSet();

    // The resource's current values under the override set; the first time, kept as its own.
    m_Target->WriteVariables();
    const PQVariableSet& current = *m_Target->GetVariableSet();
    auto* overrides = set->FindAs<PQVariableSet>(kOverrideSet);
    if (overrides) overrides->Add(CloneSet(current));
    if (!m_SavedValues) m_SavedValues.reset(CloneSet(current));

    // The script's values over the resource's, then to the resource.
    set->SetAcceptsNewMembers(true);
    given->CopyInto(*set, false, true);
    set->SetAcceptsNewMembers(false);
    PQVariableSet* values = overrides ? overrides->FindAs<PQVariableSet>(kObjectSetName) : nullptr;
    if (values) GiveValues(*m_Target, *values);
}

void ResourceOverrider::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    ResourceObject* target = GetTarget();
    // Without a living resource the reference keeps the name it waits under.
    if (!target) return;
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kOverrideObject))
        reference->Set(target, true);
    auto* overrides = set->FindAs<PQVariableSet>(kOverrideSet);
    if (!overrides || overrides->Find(kObjectSetName)) return;
    // Offered with the values the resource holds now, not those its set last showed.
    target->WriteVariables();
    overrides->Add(CloneSet(*target->GetVariableSet()));
}
