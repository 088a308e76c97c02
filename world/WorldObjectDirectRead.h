// What the direct readers of world objects share (see DirectReader in core/TextObjectReader.h):
// a kind that reads some declarations straight into its fields does first what
// GameObject::ReadVariables and WorldObject::ReadVariables would do with the set.
#pragma once

#include <string>

class Decl;
class WorldObject;

namespace worldread {

// A "__GUID" value: it names the object and makes no member.
bool IsGuid(const Decl& declaration);
// A "Package" value, the one member of the base classes a direct read takes.
bool IsPackageValue(const Decl& declaration);
// The base classes' members that only the set can read: the pin and the saved context
// ("LockedContext", "DebugContext", "QUICKSAVE_WorldObject", and "Package" as anything but a
// value). A declaration naming one goes through the set.
bool IsBaseMemberOnlyTheSetReads(const Decl& declaration);

// What the base classes read from a set that holds this package text (the last "Package" value
// the merge kept, or none: the set's own, which comes to the same) and no pin: the package is
// set as GameObject::ReadVariables sets it, the pin is cleared, and while a quick save is read
// the object leaves its context as it would for the empty saved context.
void ReadBase(WorldObject& object, const std::string* package);

}  // namespace worldread
