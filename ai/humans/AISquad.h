// AISquad: up to six human soldiers kept in a formation around a reference point, the squad's
// own position and angle, which the squad leads along a chain of waypoints. A member's place in
// the members list is its member number: it picks the member's row of the formation table and
// its entries in the six-entry arrays (hot spots, cached alert states, near-slot flags), and the
// members are renumbered after every departure.
//
// Each frame (a Processable) the squad counts down its cease-fire call and, by its mode, walks
// its reference point along the path (waiting for members that fall behind, or never passing an
// entity it follows) or lets its members leave a dropship one by one. Every waypoint that becomes
// the next one is kept in a history that members walk behind the leader, so that a squad turning
// a corner does not cut it. Members find their places through GetFormationSlot from their own
// movement; the squad itself never moves them, except when it is placed (PlaceMembersAtSlots).
//
// Chatter: the man-down call when a member dies, one open-fire call when the first member starts
// to fight, a delayed cease-fire call when the last one stops, and scripted lines.
//
// Kept pointers (members, waypoints, the followed entity, hot spots, actions) are checked alive
// and typed before every use: a squad outlives anything it names.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ai/AIActionList.h"
#include "ai/AIGroup.h"
#include "ai/AIHotspot.h"
#include "ai/AISquadSpawnable.h"
#include "ai/AITypes.h"
#include "ai/AIWaypoint.h"
#include "core/LivePointer.h"
#include "ai/humans/AIHumanTypes.h"
#include "game/objects/Processable.h"

class AIHuman;
class PQVariableSet;

class AISquad : public AIGroup, public Processable, public AISquadSpawnable {
    PQ_DECLARE_CLASS(AISquad)
public:
    static constexpr int kMaxMembers = 6;
    static constexpr int kFormations = AISQUADFORMATION_NUMTYPES__DO_NOT_USE;
    // The most waypoints one MoveAlongPath passes: a chain that loops over waypoints standing on
    // one point would otherwise never let the call end. The rest of the distance is dropped.
    static constexpr int kMaxWaypointsPerMove = 1000;

    // One row of the formation table: x to the right, y up, z forward, the heading offset, a
    // value nothing reads, and the kneel-chance scale.
    struct FormationRow {
        float x, y, z, heading, unused, kneelScale;
    };
    static const FormationRow& GetFormationRow(eAISquadFormation formation, int member);

    // Still, in the diamond of spacing 1, at the origin, active; box (-2, 0, -2) to (2, 2, 2).
    AISquad();
    ~AISquad() override;

    // ---- Properties --------------------------------------------------------------------------
    // The group's, then "Members", "Position", "Angle", "Squad_Mode", "Squad_Formation",
    // "Squad_Formation_Spacing", "Next_Waypoint", "Prev_Waypoint", "FollowEntity",
    // "GroupDeathAction", "Active", "MembersToWaitFor", "SearchHotspotType",
    // "SearchHotspotRadius", "Transients"/"Dummy" and the group "QUICKSAVE_AISquad".
    void DeclareVariables() override;
    // Stores without side effects, except the next waypoint (joins the history), the active
    // flag and the dummy state. More than six members or member hot spots keep the first six;
    // a formation outside the table reads as the diamond.
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- World object ------------------------------------------------------------------------
    Vec3 GetPosition() const override { return m_Position; }
    // Stores the reference point and re-places the squad (no member moves).
    void SetPosition(const Vec3& position) override;
    // The reference point and every member's slot.
    void UpdateBounds() override;
    // Play starts: the members renumbered, the history restarted at the next waypoint.
    void StartInPlay() override { ResetPathHistory(); }
    // Keeps the heading as the angle; pitch and roll are ignored.
    void SetRotation(float pitch, float heading, float roll) override;

    // ---- Membership --------------------------------------------------------------------------
    // Refuses null, what is no living human, a seventh member; a member of another group leaves
    // it first. True when the human is a member afterwards and was not before.
    bool AddMember(AIEntity* entity);
    // The script's removal: a listed human is unlinked, then the squad renumbers.
    void RemoveMember(AIHuman* human);
    // The group's hook after an entity left the list (its death, another squad taking it).
    void RemoveMember(AIEntity* entity) override;
    // Member number i is list position i; the cached alert states follow.
    void RenumberMembers();
    // The living members, in list order.
    std::vector<AIHuman*> GetMembers() const;
    // The member at that list position while it lives, else none.
    AIHuman* GetMember(int index) const;
    int32_t GetMemberCount() const { return m_nMembers; }

    // ---- Slots -------------------------------------------------------------------------------
    // Where the member belongs: on its path segment (followPath), its hot spot, behind the
    // leader along the history (unless ignoreHistory), or its formation slot. A member that is
    // neither numbered nor listed leaves the outputs as they were.
    void GetFormationSlot(AIHuman* member, Vec3& position, float& heading, bool followPath, bool ignoreHistory) const;
    // The slot of member number n, bent along the last stretches of the history when it stands
    // further behind the reference point than the newest stretch reaches.
    void GetSlotPosition(int n, Vec3& position, float& heading) const;
    // The point of the member's path segment nearest to it (a stuck member walks the path).
    void GetPathPoint(AIHuman* member, Vec3& position, float& heading) const;
    // Turns the offset by the angle (written back) and gives the reference point plus it.
    void LocalToWorld(Vec3& offset, Vec3& position) const;
    // Every member turned and moved to its slot, then its first initialisation and start.
    void PlaceMembersAtSlots() override;
    float GetKneelChanceScale(int memberNumber) const;
    // The highest alert among the other members, ignoring those that ignore; idle for none.
    eAIAlert GetHighestAlertOfOthers(int position) const;
    // The target of a member nearest to the point; none when no member has one.
    AIEntity* GetNearestMemberTarget(const Vec3& point) const;
    // A value outside the table is refused.
    void SetFormation(eAISquadFormation formation) {
        if (formation >= 0 && formation < kFormations) m_Formation = formation;
    }
    void SetFormationSpacing(float spacing) { m_fSpacing = spacing; }

    // ---- Speech ------------------------------------------------------------------------------
    // A member has just been killed: another one may call it out.
    void OnMemberDown(int memberNumber);
    // A member's alert changed: open fire on the first to fight, cease fire after the last.
    void OnMemberAlertChanged(int memberNumber, eAIAlert alert);
    // The named member says the line when it is listed and not past dying; otherwise, with
    // anyIfNotHim (or no member named), a random living member. True when one spoke.
    bool SaySpeechBank(int32_t category, AIHuman* human, bool anyIfNotHim);

    // ---- Process and movement ----------------------------------------------------------------
    void Process() override;
    // No change when equal; leaving the hot spots releases them, entering fills the list.
    void SetMode(eAISquadMode mode) {
        if (mode != m_Mode) ChangeMode(mode);
    }
    eAISquadMode GetMode() const { return m_Mode; }
    eAISquadMode GetPrevMode() const { return m_ePrevMode; }
    // The next waypoint (anything but a living waypoint is none), appended to the history
    // unless it is its newest entry.
    void SetWaypoint(Abstract* waypoint) override;
    void SetPrevWaypoint(Abstract* waypoint) override;
    AIWaypoint* GetWaypoint() const { return m_NextWaypoint.Get(); }
    AIWaypoint* GetPrevWaypoint() const { return m_PrevWaypoint.Get(); }
    void ResetPathHistory();
    // The living waypoints of the history, oldest first.
    std::vector<AIWaypoint*> GetHistory() const;
    size_t GetHistoryLength() const { return m_History.size(); }
    // Follow the entity with the mode; without one (and the mode current) stop following.
    void AttachOnPath(AIEntity* entity, eAISquadMode mode);
    // Stops following: a following mode becomes still.
    void Detach() {
        m_FollowEntity.Set(nullptr);
        if (m_Mode == AISQUADMODE_FOLLOWONPATH || m_Mode == AISQUADMODE_FOLLOWFREE) m_Mode = AISQUADMODE_STILL;
    }
    void GoToHotSpots(eAIHotspotType type, float radius);
    bool AssignHotSpots(eAIHotspotType type, float radius);
    void ReleaseHotSpots();
    AIHotspot* GetMemberHotSpot(int memberNumber) const;
    void OnMemberArrived(AIHuman* member);
    int32_t AdvanceMemberPathSegment(AIHuman* member);
    void MoveAlongPath(float distance);
    float CheckMembersCaughtUp(double now);
    // Mode STILL, hot spots released when they were held.
    void Stop();

    // ---- Dropships ---------------------------------------------------------------------------
    void StowMembers(bool stow);
    // The squad stands below the dropship (any object with a world matrix) and lets its
    // members out one every 1.5 seconds, then returns to its mode.
    void StartDisembark(WorldObject* dropship, eAISquadFormation formation);

    // ---- Dummy -------------------------------------------------------------------------------
    void SetDummy(bool dummy) override;
    bool IsDummy() const { return m_Dummy; }

    // ---- What a squad spawner uses -----------------------------------------------------------
    AIGroup* AsGroup() override { return this; }
    // A new squad with this one's mode, formation and waypoints and a copy of every member.
    AISquadSpawnable* CloneSquad() override { return Clone(); }
    AISquad* Clone();
    void SetSquadActive(bool active) override { SetActive(active); }

    // ---- Accessors ---------------------------------------------------------------------------
    float GetAngle() const { return m_Angle; }
    eAISquadFormation GetFormation() const { return m_Formation; }
    float GetFormationSpacing() const { return m_fSpacing; }
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    int32_t GetMembersToWaitFor() const { return m_MembersToWaitFor; }
    void SetMembersToWaitFor(int32_t count) { m_MembersToWaitFor = count; }
    AIEntity* GetFollowEntity() const { return m_FollowEntity.Get(); }
    void SetSearchHotspots(eAIHotspotType type, float radius) {
        m_SearchHotspotType = type;
        m_fSearchHotspotRadius = radius;
    }
    bool AreMembersAtTempHotspots() const { return m_bMembersAtTempHotspots; }
    bool IsMemberNearSlot(int memberNumber) const;
    bool NeedsToCatchUp() const { return m_bNeedToCatchup; }
    double GetCeaseFireTime() const { return m_dCeaseFireTime; }
    int32_t GetNextToDisembark() const { return m_nNextToDisembark; }
    eAIAlert GetCachedAlert(int memberNumber) const;
    AIActionRefList& GetGroupDeathActions() { return m_GroupDeathActions; }

private:
    // A random living member with a character whose last man-down line is far enough back.
    AIHuman* PickCaller(int exceptNumber) const;
    void ProcessFollowOnPath(double now, double dt);
    void CatchUpCheck(double now);
    // False when the step ends early (no context update that frame).
    bool DisembarkStep(double now);
    void WriteQuickSave(PQVariableSet* set);
    void ReadQuickSave(PQVariableSet* set);
    // The inline forms of LocalToWorld and GetSlotPosition, for this library's own calls; they
    // and Rotated are defined (and only used) where the slots are.
    Vec3 Rotated(const Vec3& offset) const;
    void Place(Vec3& offset, Vec3& position) const;
    void SlotPosition(int n, Vec3& position, float& heading) const;
    // SetMode past its no-change test.
    void ChangeMode(eAISquadMode mode);

    // One waypoint of the history and its position as last read, so that a member's slot finds
    // the points it bends along in the history itself, not in each waypoint. The kept position
    // is read again after any waypoint has moved.
    struct HistoryEntry {
        explicit HistoryEntry(AIWaypoint* w)
            : waypoint(w), position(w->GetPosition()), positionAt(AIWaypoint::PositionChanges()) {}
        SerialPointer<AIWaypoint> waypoint;
        Vec3 position;
        uint64_t positionAt;
    };
    // The living waypoint of history entry i (in range) and its present position.
    AIWaypoint* HistoryPoint(size_t i, Vec3& position) const;
    void AppendHistory(AIWaypoint* waypoint) { m_History.emplace_back(waypoint); }

    int32_t m_nMembers = 0;
    eAISquadMode m_Mode = AISQUADMODE_STILL;
    eAISquadMode m_ePrevMode = AISQUADMODE_STILL;
    eAISquadFormation m_Formation = AISQUADFORMATION_DIAMOND;
    float m_fSpacing = 1.0f;
    Vec3 m_Position{0, 0, 0};
    float m_Angle = 0.0f;
    // With the fields above, what every member's slot reads: a few lines per squad.
    bool m_bMembersAtTempHotspots = false;
    // Contiguous, oldest first: the newest entries, which every slot behind the squad reads, lie
    // side by side, with no block map between them and the squad and no waypoint to visit.
    mutable std::vector<HistoryEntry> m_History;
    SerialPointer<AIWaypoint> m_NextWaypoint;
    SerialPointer<AIWaypoint> m_PrevWaypoint;
    float m_fSpeed = 3.0f;
    SerialPointer<AIEntity> m_FollowEntity;
    std::vector<SerialPointer<AIHotspot>> m_HotSpotList;
    std::array<SerialPointer<AIHotspot>, kMaxMembers> m_MemberHotSpots;
    std::array<int32_t, kMaxMembers> m_MemberAlert{};
    std::array<bool, kMaxMembers> m_bMemberNearSlot{true, true, true, true, true, true};
    double m_dTime0 = 0.0;
    double m_dTime1 = 0.0;
    int32_t m_nNextToDisembark = 0;
    int32_t m_MembersToWaitFor = 0;
    double m_dLastCheckMemberDistanceTime = 0.0;
    bool m_bNeedToCatchup = false;
    eAIHotspotType m_SearchHotspotType = AIHST_NONE;
    float m_fSearchHotspotRadius = 100.0f;
    double m_dCeaseFireTime = -1.0;
    AIActionRefList m_GroupDeathActions;
    bool m_Dummy = false;
    bool m_bGroupDeathRun = false;
};

inline AIWaypoint* AISquad::HistoryPoint(size_t i, Vec3& position) const {
    HistoryEntry& entry = m_History[i];
    AIWaypoint* waypoint = entry.waypoint.Get();
    if (!waypoint) return nullptr;
    const uint64_t changes = AIWaypoint::PositionChanges();
    if (entry.positionAt != changes) {
        entry.position = waypoint->GetPosition();
        entry.positionAt = changes;
    }
    position = entry.position;
    return waypoint;
}
