/*
 * Holds the arguments of one launch call and passes them to a napalm system when the event runs.
 * The system is kept as a bare address and resolved through GetNapalm, so one deleted in the
 * meantime makes Execute do nothing. The seven floats are bound to variables by name: reading
 * stores the variables into the fields, writing fetches the fields into the variables.
 */
#include "particles/systems/EventNapalmLaunch.h"

#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleSystemNapalm.h"

PQ_REGISTER_BUILDER(EventNapalmLaunch, 0);

namespace {

using bound_variables::BoundFloat;

const char* const kEventNapalmLaunchNapalm = "Napalm";
// The order must match the fields arrays in DeclareVariables and ReadVariables, which pair with it
// by index.
const char* const kEventNapalmLaunchFloats[] = {"PosX", "PosY", "PosZ", "DirX", "DirY", "DirZ", "Size"};

}  // namespace

ParticleSystemNapalm* EventNapalmLaunch::GetNapalm() const {
    // The address is not dereferenced here; it only serves as the key of the lookup.
    return ObjectRegistry::Instance().FindLiveAs<ParticleSystemNapalm>(m_pNapalm);
}

void EventNapalmLaunch::SetNapalm(ParticleSystemNapalm* napalm) {
    m_pNapalm = napalm;
}

void EventNapalmLaunch::Execute() {
    if (ParticleSystemNapalm* napalm = GetNapalm()) napalm->Launch(m_Pos, m_Dir, m_Size);
}

void EventNapalmLaunch::DeclareVariables() {
    Event::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kEventNapalmLaunchNapalm));
    float* fields[] = {&m_Pos.x, &m_Pos.y, &m_Pos.z, &m_Dir.x, &m_Dir.y, &m_Dir.z, &m_Size};
    for (size_t i = 0; i < std::size(kEventNapalmLaunchFloats); ++i) set->Add(BoundFloat(kEventNapalmLaunchFloats[i], fields[i]));
}

void EventNapalmLaunch::ReadVariables() {
    Event::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // With no variable set, the system, place, direction and size stay as they are.
    if (!set) return;
    if (auto* napalm = set->FindAs<PQVariableAbstractRef>(kEventNapalmLaunchNapalm))
        m_pNapalm = napalm->GetTargetAs<ParticleSystemNapalm>();
    float* fields[] = {&m_Pos.x, &m_Pos.y, &m_Pos.z, &m_Dir.x, &m_Dir.y, &m_Dir.z, &m_Size};
    for (size_t i = 0; i < std::size(kEventNapalmLaunchFloats); ++i) {
        // A value that is not a finite number keeps the one before.
        const float before = *fields[i];
        if (PQVariable* v = set->Find(kEventNapalmLaunchFloats[i])) v->Store();
        // Checked after the store because the variable writes straight into the field; a NaN in
        // PosY, for instance, restores only m_Pos.y.
        if (!std::isfinite(*fields[i])) *fields[i] = before;
    }
}

void EventNapalmLaunch::WriteVariables() {
    Event::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // Goes through GetNapalm, so the address of a deleted system is not handed to the reference.
    if (auto* napalm = set->FindAs<PQVariableAbstractRef>(kEventNapalmLaunchNapalm)) napalm->Set(GetNapalm(), true);
    for (const char* name : kEventNapalmLaunchFloats)
        if (PQVariable* v = set->Find(name)) v->Fetch();
}
