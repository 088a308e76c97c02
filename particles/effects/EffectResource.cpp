/*
 * Carries an effect resource's references, floats and colours between its fields and the named
 * variables of a property set. A declare step adds the variable, a read step copies it into the
 * field and a write step copies the field back. Reading and writing look the variable up by name,
 * so they have an effect only once it has been declared. The set overloads for references and
 * colours find the variable and pass it to the single-variable overloads.
 */
#include "particles/effects/EffectResource.h"

#include <cmath>

#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"

namespace effect_resource {

void TakeNames(ResourceObject& object, InternedName& keyName, const EffectResourceNames& names) {
    keyName = InternedName(names.keyName);
    object.SetPackageByName(names.package);
    // A second object of the class may find the name taken; it stays unnamed, as it was.
    (void)object.SetName(names.objectName);
}

void DeclareBase(ResourceObject& object) {
    // The qualified calls bypass virtual dispatch. Derived DeclareVariables overrides call this
    // function, so a virtual call here would re-enter them without end.
    object.ResourceObject::DeclareVariables();
    object.ResourceObject::WriteVariables();
}

void DeclareReference(PQVariableSet* set, const char* name) {
    set->Add(new PQVariableAbstractRef(name));
}

void ReadReference(const PQVariable* variable, ResourceBasePtr& field) {
    // The cast gives null for a null pointer as well as for a variable of another type, and either
    // way the field keeps its reference.
    if (auto* reference = dynamic_cast<const PQVariableAbstractRef*>(variable))
        field.SetByName(reference->GetKeptName());
}

void WriteReference(PQVariable* variable, const ResourceBasePtr& field) {
    if (auto* reference = dynamic_cast<PQVariableAbstractRef*>(variable))
        reference->Set(field.GetResource());
}

void ReadReference(const PQVariableSet* set, const char* name, ResourceBasePtr& field) {
    if (set) ReadReference(set->Find(name), field);
}

void WriteReference(PQVariableSet* set, const char* name, const ResourceBasePtr& field) {
    if (set) WriteReference(set->Find(name), field);
}

void DeclareFloat(PQVariableSet* set, const char* name, float field) {
    // Unlike the read and write steps, the declare steps use the set untested, so it must not be
    // null.
    set->Add(new PQVariableFloat(name, field));
}

void ReadFloat(const PQVariableSet* set, const char* name, float& field) {
    if (auto* v = set ? set->FindAs<PQVariableFloat>(name) : nullptr) field = v->Get();
}

void WriteFloat(PQVariableSet* set, const char* name, float field) {
    if (auto* v = set ? set->FindAs<PQVariableFloat>(name) : nullptr) v->SetValue(field);
}

void DeclareColour(PQVariableSet* set, const char* name, const Vec4& field) {
    set->Add(new PQVariableColour(name, PQColour(FloatsToColour(field))));
}

void ReadColour(const PQVariable* variable, Vec4& field) {
    auto* colour = dynamic_cast<const PQVariableColour*>(variable);
    if (!colour) return;
    field = ColourToFloats(uint32_t(colour->Get()));
}

void WriteColour(PQVariable* variable, const Vec4& field) {
    if (auto* colour = dynamic_cast<PQVariableColour*>(variable))
        colour->SetValue(PQColour(FloatsToColour(field)));
}

void ReadColour(const PQVariableSet* set, const char* name, Vec4& field) {
    if (set) ReadColour(set->Find(name), field);
}

void WriteColour(PQVariableSet* set, const char* name, const Vec4& field) {
    if (set) WriteColour(set->Find(name), field);
}

Vec4 ColourToFloats(uint32_t argb) {
    constexpr float kByte = 1.0f / 255.0f;
    auto channel = [argb](int shift) { return float((argb >> shift) & 0xFFu) * kByte; };
    // Red comes first and alpha last, although alpha is the top byte: 0xFF804020 gives about
    // (0.502, 0.251, 0.125, 1).
    return {channel(16), channel(8), channel(0), channel(24)};
}

uint8_t ChannelToByte(float channel) {
    if (channel >= 1.0f) return 255;
    // Written so that NaN, which compares false with everything, lands here too: a float-to-int
    // conversion of it would be undefined.
    if (!(channel > 0.0f)) return 0;
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The tests above keep the
    // sum below 256, so it fits.
    return uint8_t(channel * 255.0f + 0.5f);
}

uint32_t FloatsToColour(const Vec4& colour) {
    // Each byte is widened before its shift, because a plain uint8_t would promote to signed int
    // and 255 << 24 does not fit there.
    return (uint32_t(ChannelToByte(colour.w)) << 24) | (uint32_t(ChannelToByte(colour.x)) << 16) |
           (uint32_t(ChannelToByte(colour.y)) << 8) | uint32_t(ChannelToByte(colour.z));
}

}  // namespace effect_resource
