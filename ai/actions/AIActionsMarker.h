// Script actions on the objectives' bookkeeping.
//
// AIA_ObjectiveMarker_SetPos ("PositionValid", "PositionType", "HideMarkerWhenThere", "Position",
// "Radius", "TrackableObject", "SubObjective"): gives the sub-objective its settings anew, at
// every run, with a new HUD marker: at the position, at the trackable object (none without one),
// or none; with "PositionValid" false the marker goes and the sub-objective points nowhere until
// another run gives it settings again. A quick save names the trackable object as the level did.
//
// AIA_ClearUpDeadBodies: every dead body the AI manager keeps goes five seconds of game time
// later (the deletions are queued events, kept in quick saves); the list is empty afterwards, so
// a second run within the five seconds queues nothing. The action itself is no part of a quick
// save.
//
// A sub-objective that is missing, gone or of another class makes the run do nothing.
#pragma once

#include <string>

#include "ai/AIAction.h"
#include "objectives/SubObjective.h"

class AIA_ObjectiveMarker_SetPos : public AIAction {
    PQ_DECLARE_CLASS(AIA_ObjectiveMarker_SetPos)
public:
    // Valid; a world position at the origin, hidden when there, radius 1; no objects.
    AIA_ObjectiveMarker_SetPos();

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    const ObjectiveLocation& GetLocation() const { return m_Location; }
    void SetLocation(const ObjectiveLocation& location) { m_Location = location; }
    void SetPositionValid(bool valid) { m_PositionValid = valid; }
    void SetSubObjective(Abstract* subObjective) { m_SubObjective = subObjective; }
    SubObjective* GetSubObjective() const;  // none when missing, gone or no sub-objective

private:
    bool m_PositionValid = true;
    ObjectiveLocation m_Location;
    Abstract* m_SubObjective = nullptr;  // checked live and of its class before use
    std::string m_KeptTrackableName;
};

class AIA_ClearUpDeadBodies : public AIAction {
    PQ_DECLARE_CLASS(AIA_ClearUpDeadBodies)
public:
    AIA_ClearUpDeadBodies();  // storage class 0
    void Execute(Abstract* triggerer) override;
};
