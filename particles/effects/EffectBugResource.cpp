/*
 * Keeps a fixed list of material references beside a borrowed array of their property names; an
 * index picks the same place in both, and declaring, reading and writing walk them in that order.
 */
#include "particles/effects/EffectBugResource.h"

// The names are not copied, so the array must outlive the list. A negative count gives an empty
// list.
EffectMaterialList::EffectMaterialList(const char* const* names, int count)
    : m_Names(names), m_Materials(size_t(count > 0 ? count : 0)) {}

EffectMaterialList::~EffectMaterialList() {
    // Releases from last to first; testing before the decrement ends the loop after index 0 and
    // copes with an empty list.
    for (size_t i = m_Materials.size(); i-- > 0;) m_Materials[i].Release();
}

const char* EffectMaterialList::GetName(int material) const {
    return material >= 0 && material < GetCount() ? m_Names[material] : "";
}

ResourceMaterial* EffectMaterialList::Get(int material) const {
    return material >= 0 && material < GetCount() ? m_Materials[size_t(material)].Get() : nullptr;
}

ResourcePtr<ResourceMaterial>* EffectMaterialList::GetReference(int material) {
    return material >= 0 && material < GetCount() ? &m_Materials[size_t(material)] : nullptr;
}

void EffectMaterialList::Declare(PQVariableSet* set) const {
    for (int i = 0; i < GetCount(); ++i) effect_resource::DeclareReference(set, m_Names[i]);
}

void EffectMaterialList::Read(const PQVariableSet* set) {
    for (int i = 0; i < GetCount(); ++i)
        effect_resource::ReadReference(set, m_Names[i], m_Materials[size_t(i)]);
}

void EffectMaterialList::Write(PQVariableSet* set) const {
    for (int i = 0; i < GetCount(); ++i)
        effect_resource::WriteReference(set, m_Names[i], m_Materials[size_t(i)]);
}
