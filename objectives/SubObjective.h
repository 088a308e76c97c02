// SubObjective: the part of an objective's Main phase that happens at a place. It has a location
// (a fixed world position or a world object that may move), its own list of objective actions
// that run one after another, and while it runs it keeps one of the HUD's eight markers pointing
// the player there. The objective's Main phase ends once none of its sub-objectives runs.
//
// A "WorldPosition" location with "HideMarkerWhenThere" gives its marker up for good once the
// first player's entity comes within "MarkerRadius" of the position; a "WorldObject" marker
// follows its object every frame, the height of the object's box above it. When all eight HUD
// markers are taken the sub-objective runs without one (its marker id stays -1).
//
// Actions whose "Complete" flag is set are passed over, one a frame, without being run again:
// after a quick load the sub-objective starts its list over and skips what was done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/AITypes.h"
#include "core/LivePointer.h"
#include "world/WorldObject.h"

class ObjectiveAction;
class PQVariableAbstractRef;

// Where a marker points, and the HUD marker in use. The trackable object is held through a
// reference that turns empty when the object is deleted; the marker is only placed while it
// holds the object.
class ObjectiveLocation {
public:
    ObjectiveLocation(ePositionTarget kind, const Vec3& position, bool hideMarkerWhenThere,
                      float markerRadius, WorldObject* trackable);
    ObjectiveLocation(const ObjectiveLocation& other);
    // Copies everything, the marker id included; the reference points at the other's object.
    ObjectiveLocation& operator=(const ObjectiveLocation& other);
    ~ObjectiveLocation();

    // The trackable object while it lives; none otherwise.
    WorldObject* GetTrackable() const;
    void SetTrackable(WorldObject* object);

    ePositionTarget kind;
    Vec3 position;
    bool hideMarkerWhenThere;
    float markerRadius;
    int markerId = -1;

private:
    std::unique_ptr<PQVariableAbstractRef> m_Trackable;
};

class SubObjective : public WorldObject {
    PQ_DECLARE_CLASS(SubObjective)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_SubObjective";

    // A "WorldPosition" location at the origin, hidden when there, radius 1, no actions;
    // storage class 2.
    SubObjective();
    ~SubObjective() override;

    // After GameObject's (none of WorldObject's): "PositionType", "Position" (x, y, z),
    // "HideMarkerWhenThere", "MarkerRadius", "TrackableObject", "Actions", then the quick-save
    // group ("m_itrAction", "m_bDeRegistedPositionWithHUD"), locked except while a quick save
    // is written.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Nothing for an empty list. Otherwise the marker is placed and the first action is
    // triggered (also when it is complete).
    virtual void Trigger();
    // One frame: the marker follows the location, then the running action runs (or is passed
    // over when complete). True while the sub-objective runs; once finished it gives its marker
    // up and answers false, and run again it runs its last action again.
    virtual bool Process();

    // Places or moves the HUD marker for the location.
    void RegisterMarker();
    // Gives the HUD marker up (when there is one) for good, until a new location is set.
    void ReleaseMarker();
    // With set, a new location with a new marker; without, the marker goes and the location
    // points nowhere.
    void SetLocation(const ObjectiveLocation& location, bool set);
    const ObjectiveLocation& GetLocation() const { return m_Location; }
    bool IsMarkerReleased() const { return m_MarkerReleased; }

    // The location's position; setting it moves the sub-objective's box there, its size kept.
    Vec3 GetPosition() const override { return m_Location.position; }
    void SetPosition(const Vec3& position) override;

    // The live actions, in running order.
    std::vector<ObjectiveAction*> GetActions() const;
    // Replaces the list (for code that builds sub-objectives itself); sorted by Order.
    void SetActions(const std::vector<ObjectiveAction*>& actions);
    // Index of the running action; the list's size when none runs.
    size_t GetActionPosition() const { return m_ActionPosition; }

private:
    // Moves the position to the next action and answers whether there is one.
    bool Advance() {
        if (m_ActionPosition + 1 >= m_Actions.size()) return false;
        ++m_ActionPosition;
        KeepRunningAction();
        return true;
    }
    // The running action's live check follows the list and the position: called whenever
    // either changes, so that a frame asks the check alone, without reading the list.
    void KeepRunningAction() {
        m_CurrentAction.Reset(m_ActionPosition < m_Actions.size() ? m_Actions[m_ActionPosition] : nullptr);
    }

    std::vector<ObjectiveAction*> m_Actions;  // not owned; checked live before use
    size_t m_ActionPosition = 0;
    LivePointer<ObjectiveAction> m_CurrentAction;  // the running action's live check, every frame; see KeepRunningAction
    ObjectiveLocation m_Location;
    bool m_MarkerReleased = false;
};
