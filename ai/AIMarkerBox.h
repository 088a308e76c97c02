// AIMarkerBox: an axis-aligned box with a kind and a facing that a level designer places to mark
// a region for one rule (player-only walls, ladders, regions moving AI keeps out of, bug walls,
// no-grenade regions, flyer zones, fire priority, multiplayer spawn points). The box itself does
// next to nothing: each rule asks the world query manager for switched-on boxes of its kind that
// overlap a region. Scripts switch boxes on and off. Player walls alone have behaviour of their
// own: they collide with the player while on.
//
// Properties, after the world object's: "Type", "Min_X" ... "Max_Z", "Angle" (degrees; the
// conversion uses 57.3 degrees a radian as the level tools always have), "On".
#pragma once

#include "ai/AISwitchOnOffable.h"
#include "world/WorldObject.h"
#include "world/WorldQueryManager.h"

class AIMarkerBox : public WorldObject, public AISwitchOnOffable, public MarkerBoxEntry {
    PQ_DECLARE_CLASS(AIMarkerBox)
public:
    // Degrees a radian in the stored "Angle".
    static constexpr float kDegreesPerRadian = 57.3f;
    // The collision-type flag a switched-on player wall carries.
    static constexpr uint32_t kPlayerWallFlags = 16;

    // Kind none, facing +z, switched on, the box (-1, -1, -1) to (1, 1, 1), storage class 2, and
    // registered with the world query manager.
    AIMarkerBox();
    ~AIMarkerBox() override;

    void DeclareVariables() override;
    // The box marked changed and re-placed; "On" sets the flag without running the state hook
    // (collidables built at level start do that).
    void ReadVariables() override;
    void WriteVariables() override;

    // The box comes only from the properties and SetPosition.
    void UpdateBounds() override {}
    // A player wall gets a box collidable on each level and the flags of its state; the other
    // kinds never block anything.
    void BuildCollidables() override;
    // A player wall collides with the player while on.
    void OnSwitchedChanged() override;

    Vec3 GetPosition() const override;
    // Re-centres the box, same size and facing, re-places it and tells its networked object.
    void SetPosition(const Vec3& position) override;

    eAIMarkerBoxType GetType() const { return m_Type; }
    void SetType(eAIMarkerBoxType type) { m_Type = type; }
    const Vec3& GetFacing() const { return m_Facing; }
    float GetAngle() const { return m_Angle; }
    // The heading in radians: facing (-sin a, 0, -cos a).
    void SetAngle(float radians);

    // MarkerBoxEntry.
    bool IsActive() const override { return IsSwitchedOn(); }
    eAIMarkerBoxType GetKind() const override { return m_Type; }
    const AABoundingBox& GetWorldBox() const override { return WorldObject::GetWorldBox(); }
    using WorldObject::GetWorldBox;

private:
    eAIMarkerBoxType m_Type = AIMBT_NONE;
    Vec3 m_Facing{0, 0, 1};
    float m_Angle = 0.0f;
    WorldQueryManager::Position<MarkerBoxEntry> m_Listed;
};
