// AIHotspot: a typed spot in a level that soldiers go to and hold: a place to defend, to attack
// from, or any place. A soldier asks the world query manager for switched-on hot spots of a type
// near a point, takes the nearest free one, walks there and, on arrival, lets the hot spot run
// its action list once and take the pose it asks for (kneeling). A hot spot has at most one
// occupant at a time, watched so that it never outlives it; scripts switch it on and off.
//
// Properties: "Type", "Pos_X", "Pos_Y", "Pos_Z", "AngleDegrees", "Kneeling", "On",
// "DropToGround", "Actions" and the group "QUICKSAVE_AIHotspot" ("m_pOccupier",
// "m_bActionsDone"). An older level's "Angle" (radians) is read once and replaced.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AISwitchOnOffable.h"
#include "ai/AITypes.h"
#include "core/LivePointer.h"
#include "core/Watcher.h"
#include "world/WorldObject.h"
#include "world/WorldQueryManager.h"

class AIAction;
class AIEntity;

// What a soldier who can kneel offers a hot spot that asks it to; the soldiers implement it.
class AIKneelingEntity {
public:
    virtual ~AIKneelingEntity() = default;
    virtual void SetKneeling(bool kneeling) = 0;
};

class AIHotspot : public WorldObject, public AISwitchOnOffable, public Watcher, public HotSpotEntry {
    PQ_DECLARE_CLASS(AIHotspot)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIHotspot";

    // Type "AIHST_NONE", heading 0, at the origin, switched on, dropped to the ground; enters
    // the world query manager's list. Storage class 2.
    AIHotspot();
    // Stops watching the occupant and leaves the list; the actions are not its own.
    ~AIHotspot() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The cube of edge 1 around the position.
    void UpdateBounds() override;
    // A hot spot up to 1 unit above the terrain comes to rest on it.
    void StartInPlay() override;

    Vec3 GetPosition() const override { return m_Position; }
    void SetPosition(const Vec3& position) override;

    // ---- HotSpotEntry
    using WorldObject::GetWorldBox;
    bool IsActive() const override { return IsSwitchedOn(); }
    int GetType() const override { return m_Type; }
    const AABoundingBox& GetWorldBox() const override { return WorldObject::GetWorldBox(); }

    // The occupant while it lives.
    AIEntity* GetOccupant() const;
    // Taking the hot spot (or letting it go with none) clears the actions done.
    void SetOccupant(AIEntity* occupant);
    // The occupant reached the spot: the actions run once for it, and a soldier kneels when the
    // hot spot asks.
    void OnOccupantArrived();
    void OnWatchableDestroyed(Watchable* watchable) override;

    // The heading to face on the spot, radians within [-pi, pi].
    float GetAngle() const { return m_Angle; }
    void SetAngleDegrees(float degrees);
    void SetType(eAIHotspotType type) { m_Type = type; }
    bool GetKneeling() const { return m_Kneeling; }
    void SetKneeling(bool kneeling) { m_Kneeling = kneeling; }
    bool GetDropToGround() const { return m_DropToGround; }
    void SetDropToGround(bool drop) { m_DropToGround = drop; }
    bool GetActionsDone() const { return m_ActionsDone; }
    std::vector<AIAction*> GetActions() const;
    void AddAction(AIAction* action);

    // The angle brought within [-pi, pi] with one remainder, so that a huge angle costs no more
    // than a small one; a NaN or infinite angle reads 0.
    static float WrapAngle(float radians);

private:
    eAIHotspotType m_Type = AIHST_NONE;
    float m_Angle = 0.0f;
    Vec3 m_Position{0, 0, 0};
    bool m_DropToGround = true;
    bool m_Kneeling = false;
    bool m_ActionsDone = false;
    WorldQueryManager::Position<HotSpotEntry> m_Entry;
    AIEntity* m_Occupant = nullptr;  // watched while set
    std::vector<SerialPointer<AIAction>> m_Actions;
    PQVariableSet* m_QuickSave = nullptr;
};
