// AISquad: up to six human soldiers kept together, a group with per-frame work of its own. This
// slice holds the members, in the order they joined (each points back to the squad with its
// place as member id), the scripted line a squad member says, and what a squad spawner needs:
// copying a template squad, its angle and waypoints, and placing the members in their slots
// (two units apart, in widening rows behind the leader).
#pragma once

#include <vector>

#include "ai/AIGroup.h"
#include "ai/AISquadSpawnable.h"
#include "core/LivePointer.h"
#include "game/objects/Processable.h"

class AIHuman;

class AISquad : public AIGroup, public Processable, public AISquadSpawnable {
    PQ_DECLARE_CLASS(AISquad)
public:
    static constexpr size_t kMaxMembers = 6;

    AISquad() = default;

    // Refuses null, a human already dead, one already listed and a seventh member.
    bool AddMember(AIHuman* human);
    // The members still alive, in joining order.
    std::vector<AIHuman*> GetMembers() const;
    // The named member says the speech set when it is in the squad, has a character and is not
    // past dying; otherwise, when anyIfNotHim is set or no member was named, a random member
    // with a character that is not yet dying says it. True when a line was queued.
    bool SaySpeechBank(int32_t speechSet, AIHuman* human, bool anyIfNotHim);

    // ---- What a squad spawner uses -----------------------------------------------------------
    AIGroup* AsGroup() override { return this; }
    AISquadSpawnable* CloneSquad() override;
    void SetDummy(bool dummy) override;
    bool IsDummy() const { return m_Dummy; }
    void SetAngle(float pitch, float heading, float roll) override;
    float GetAngle() const { return m_Angle; }
    void SetPrevWaypoint(Abstract* waypoint) override { m_PrevWaypoint.Set(waypoint); }
    void SetWaypoint(Abstract* waypoint) override { m_NextWaypoint.Set(waypoint); }
    Abstract* GetPrevWaypoint() const { return m_PrevWaypoint.Get(); }
    Abstract* GetWaypoint() const { return m_NextWaypoint.Get(); }
    void PlaceMembersInFormation() override;
    void SetSquadActive(bool active) override { SetActive(active); }
    // The position and heading of the slot of the member at that place.
    void GetFormationSlot(size_t place, Vec3& position, float& heading) const;

private:
    float m_Angle = 0.0f;
    bool m_Dummy = false;
    SerialPointer<Abstract> m_PrevWaypoint;
    SerialPointer<Abstract> m_NextWaypoint;
};
