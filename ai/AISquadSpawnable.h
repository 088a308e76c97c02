// AISquadSpawnable: what a squad spawner needs of a squad. Squads live above the AI framework
// (they are made of soldiers), so the spawner reaches them through this interface, which the
// squad implements.
#pragma once

class AIGroup;
class Abstract;

class AISquadSpawnable {
public:
    virtual ~AISquadSpawnable() = default;

    // The squad as a group (its members, its box, moving it).
    virtual AIGroup* AsGroup() = 0;
    // A new squad with this one's settings and waypoints and a copy of each member, the copies
    // active and not dummies; the new squad is not a dummy. None when it cannot be made.
    virtual AISquadSpawnable* CloneSquad() = 0;
    // Nothing when unchanged. A dummy squad leaves the per-frame work and its members become
    // inactive dummies; a non-dummy one works again, its members no longer dummies.
    virtual void SetDummy(bool dummy) = 0;
    // Keeps the heading (radians) as the squad's angle.
    virtual void SetRotation(float pitch, float heading, float roll) = 0;
    virtual void SetPrevWaypoint(Abstract* waypoint) = 0;
    virtual void SetWaypoint(Abstract* waypoint) = 0;
    // Moves every member to its formation slot around the squad.
    virtual void PlaceMembersAtSlots() = 0;
    // Switches the squad's own per-frame work on or off.
    virtual void SetSquadActive(bool active) = 0;
};
