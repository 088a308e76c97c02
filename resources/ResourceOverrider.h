// ResourceOverrider: a level object that overrides properties of one resource while the level
// that holds it is loaded. Its "Override Set" holds one group, "UnnamedVariableSet" (the name
// every object's own property set carries), with the resource's properties and the overriding
// values; a new overrider offers every property of its resource there.
//
// The override takes effect when the level's objects are read (or a quick save is), not while
// the game runs. The resource's own values are kept from the first override on and put back
// when the overrider is destroyed, unless the resource went first.
#pragma once

#include <memory>

#include "game/objects/GameObject.h"

class PQVariableSet;
class ResourceObject;

class ResourceOverrider : public GameObject {
    PQ_DECLARE_CLASS(ResourceOverrider)
public:
    ResourceOverrider();  // storage class 0
    // Puts the resource's own values back when it still lives.
    ~ResourceOverrider() override;

    // After "Package": "Override Object" (the resource) and "Override Set" (a group that takes
    // members of any name).
    void DeclareVariables() override;
    // Finds the resource and, while objects are built or a quick save is read, merges the
    // overriding values into it and lets it read them.
    void ReadVariables() override;
    // Points "Override Object" at the resource; a new overrider's "Override Set" gets a copy of
    // the resource's properties, with their current values, to edit.
    void WriteVariables() override;

    // The overridden resource while it lives; none otherwise.
    ResourceObject* GetTarget() const;
    // The resource's values from before the first override; none before it.
    const PQVariableSet* GetSavedValues() const { return m_SavedValues.get(); }

private:
    ResourceObject* m_Target = nullptr;  // not counted: checked alive before every use
    std::unique_ptr<PQVariableSet> m_SavedValues;
};
