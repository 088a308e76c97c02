// The objective actions that tell the player something and finish at once: a line in the HUD's
// message box (ObjectiveActionTextMessage, white for ten seconds), a new global objective for
// the objectives panel (ObjectiveActionUpdateGlobalObjective) and a new place, or none, for a
// sub-objective's marker (ObjectiveActionUpdateObjectiveLocation). Each works once: a complete
// action ignores later triggers.
#pragma once

#include "objectives/ObjectiveAction.h"
#include "objectives/SubObjective.h"
#include "resources/ResourceStringTable.h"

// A kind that tells a text: its one property names a string table and a key in it, and the
// table is held for the action's whole life.
class ObjectiveActionTextEntry : public ObjectiveAction {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    const ResourcePtr<ResourceStringTable>& GetText() const { return m_Text; }

protected:
    explicit ObjectiveActionTextEntry(const char* property) : m_Property(property) {}

    ResourcePtr<ResourceStringTable> m_Text;

private:
    const char* m_Property;
};

class ObjectiveActionTextMessage : public ObjectiveActionTextEntry {
    PQ_DECLARE_CLASS(ObjectiveActionTextMessage)
public:
    static constexpr double kDisplaySeconds = 10.0;

    // "String".
    ObjectiveActionTextMessage() : ObjectiveActionTextEntry("String") {}
    ~ObjectiveActionTextMessage() override = default;

    void Trigger() override;
};

class ObjectiveActionUpdateGlobalObjective : public ObjectiveActionTextEntry {
    PQ_DECLARE_CLASS(ObjectiveActionUpdateGlobalObjective)
public:
    // "Description".
    ObjectiveActionUpdateGlobalObjective() : ObjectiveActionTextEntry("Description") {}
    ~ObjectiveActionUpdateGlobalObjective() override = default;

    void Trigger() override;
};

class ObjectiveActionUpdateObjectiveLocation : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionUpdateObjectiveLocation)
public:
    // A world position at the origin, hidden when there, radius 1; the position is valid.
    ObjectiveActionUpdateObjectiveLocation();
    ~ObjectiveActionUpdateObjectiveLocation() override = default;

    // "PositionValid", "PositionType", "HideMarkerWhenThere", "Position" (x, y, z), "Radius",
    // "TrackableObject", "SubObjective".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The sub-objective (when it lives) takes the location with a new marker, or, with the
    // position not valid, gives its marker up.
    void Trigger() override;

    const ObjectiveLocation& GetLocation() const { return m_Location; }
    SubObjective* GetSubObjective() const;

    bool m_PositionValid = true;

private:
    ObjectiveLocation m_Location;
    SubObjective* m_SubObjective = nullptr;  // checked alive before use
};
