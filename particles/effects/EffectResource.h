// What every effect resource shares. An effect resource binds sounds, materials and a few
// numbers to one kind of entity; the entity finds it by class, through the class's current
// instance, never by a search by name:
//   - the constructor makes the new object its class's current instance (the one exception,
//     the soldiers' resource, only while none is current) and gives it the class's key name,
//     package and default object name (a taken name is left as it is);
//   - the destructor clears the current instance, whichever instance of the class it was, so a
//     reader must test GetInstance for null and behave as for an empty reference;
//   - properties are declared after the base's, each reference re-pointed only when its name
//     changed, each number kept as the field holds it when a text leaves it out.
#pragma once

#include <cstdint>
#include <string>

#include "core/InternedName.h"
#include "core/PQVariable.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

// The names a class gives the object that becomes its current instance.
struct EffectResourceNames {
    const char* keyName;
    const char* package;  // found case-blind, made when missing
    const char* objectName;
};

// The current instance of one class: a plain pointer, set by the constructor and cleared by the
// destructor, so reading it is one load (no lock, no search).
template <class T>
class EffectInstance {
public:
    static T* Get() { return s_Instance; }
    static void Take(T* object) { s_Instance = object; }
    static void Drop() { s_Instance = nullptr; }

private:
    static inline T* s_Instance = nullptr;
};

namespace effect_resource {

// The constructor's steps after the fields: the object becomes its class's current instance and
// takes the class's names. (The soldiers' resource tests the current instance first.)
template <class T>
void BecomeCurrent(T* object, InternedName& keyName, const EffectResourceNames& names);

// Gives the object the class's names: the key name into `keyName` (the resource's own field),
// the package, and the default object name, which is left alone when another object holds it.
void TakeNames(ResourceObject& object, InternedName& keyName, const EffectResourceNames& names);

// The base's properties, written from the object at once, so that a text naming no package
// leaves the object in the one its constructor chose.
void DeclareBase(ResourceObject& object);

// A reference property: declared as a reference to nothing; read by re-pointing the typed
// reference by the variable's text (nothing happens when the name is the one held, a name of
// another class's object holds nothing, a name not made yet waits for it); written as the held
// resource or nothing.
void DeclareReference(PQVariableSet* set, const char* name);
void ReadReference(const PQVariable* variable, ResourceBasePtr& field);
void WriteReference(PQVariable* variable, const ResourceBasePtr& field);
void ReadReference(const PQVariableSet* set, const char* name, ResourceBasePtr& field);
void WriteReference(PQVariableSet* set, const char* name, const ResourceBasePtr& field);

// A float property copied one way or the other; a missing variable changes nothing. Declared
// with the field's value, so that a text leaving it out leaves the field as it is.
void DeclareFloat(PQVariableSet* set, const char* name, float field);
void ReadFloat(const PQVariableSet* set, const char* name, float& field);
void WriteFloat(PQVariableSet* set, const char* name, float field);

// A colour property: 0xAARRGGBB in the text, four floats (red, green, blue, alpha) in the object.
// Declared as the field packed, so that a text leaving it out reads the field back (to the
// nearest 1/255).
void DeclareColour(PQVariableSet* set, const char* name, const Vec4& field);
void ReadColour(const PQVariable* variable, Vec4& field);
void WriteColour(PQVariable* variable, const Vec4& field);
void ReadColour(const PQVariableSet* set, const char* name, Vec4& field);
void WriteColour(PQVariableSet* set, const char* name, const Vec4& field);

// Each byte × 1/255.
Vec4 ColourToFloats(uint32_t argb);
// A channel not below 1 gives 255, not above 0 gives 0 (NaN among them), otherwise the integer
// part of channel × 255 + 0.5.
uint8_t ChannelToByte(float channel);
uint32_t FloatsToColour(const Vec4& colour);

}  // namespace effect_resource

template <class T>
void effect_resource::BecomeCurrent(T* object, InternedName& keyName,
                                    const EffectResourceNames& names) {
    EffectInstance<T>::Take(object);
    TakeNames(*object, keyName, names);
}
