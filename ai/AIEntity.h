// AIEntity: the abstract base of every entity the AI drives (bugs, soldiers, the player,
// vehicles, the scripted camera, fake targets, bodiless speakers), a dynamic world model. To the
// model it adds what they all share: group membership, alert state and movement mode, a waypoint
// path, a target and an aggressor (both watched), health with a vulnerability and health
// actions, a queue of timed animation requests, a place in its context's list of targets, a
// health bar over its head, and a block of quick-save members. Scripts and AI code tell the kinds
// apart with IsA over eAITypeID; each kind supplies IsA and its class data.
//
// The movement mode is the life state: below AIMODE_DYING the entity is alive, counts as a target
// and is processed; AIMODE_DEAD refuses any later activation. A dummy entity ("DummyEntity")
// stands outside the world and the process lists and keeps no quick-save members.
//
// Properties, in the group "AIEntity": "Group", "MemberID", "Active", "DummyEntity" (locked
// against ordinary assignment), "AlertState", "MovementMode", "Next_Waypoint", "Prev_Waypoint",
// "Stick_To_Waypoints", "Health", "Vunerability", "Avoidance", "CheckGradient", "ForcedTarget",
// "Target", "HealthActions", "Targettable", and the group "QUICKSAVE_AIEntity" (the blend set's
// slots and twelve members, written only in quick saves). The entity declares the world model's
// properties, not the detail model's.
//
// Kept pointers: the target and the aggressor are watched; the group, the waypoints and the
// health actions are checked alive and typed at each use. A reference of the wrong kind in a
// level file is dropped with a diagnostic.
#pragma once

#include <cstdint>
#include <vector>

#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIAnimationBlendSet.h"
#include "ai/AIStates.h"
#include "audio/SpeechPacing.h"
#include "core/LivePointer.h"
#include "core/Watcher.h"
#include "models/ModelDetailDynamic.h"
#include "render/post/ViewZoom.h"
#include "resources/ResourceStringTable.h"
#include "world/AITypeID.h"
#include "world/WorldObjectContext.h"

class AIAnimation;
class AIEntityHealthAction;
class AIGroup;
class AIWaypoint;
class HUDBar;
class CollisionQuery;
class ResourceObjectRocketTargetInfo;

class AIEntity : public ModelDetailDynamic,
                 public Watchable,
                 public Watcher,
                 public MultiplayerNetEntity {
public:
    // The distance SnapToGround's ray search gives up at (the float nearest 128.001).
    static constexpr float kSnapRayDistance = 128.001007f;
    // The most waypoints one PassWaypoints passes: a path that loops over coincident waypoints
    // would otherwise never let the call end.
    static constexpr int kMaxWaypointsPassed = 256;
    // The most segments the steering look-ahead walks.
    static constexpr int kMaxSteerSegments = 100;

    // Storage class 2; the blend set's owner is this entity.
    AIEntity();
    // Leaves its context; in play leaves its group; destroys its health bar.
    ~AIEntity() override;

    // ---- Properties -----------------------------------------------------------------------------
    void DeclareVariables() override;
    // Reading twice gives the same entity: every step sets, none accumulates.
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- Kind and class data: each kind answers for its own type and those it derives from.
    // The object as an entity, or null: the entity's own mark, no cast through the type names.
    static AIEntity* From(WorldObject* object) {
        return object && object->IsEntity() ? static_cast<AIEntity*>(object) : nullptr;
    }
    static const AIEntity* From(const WorldObject* object) {
        return object && object->IsEntity() ? static_cast<const AIEntity*>(object) : nullptr;
    }
    virtual bool IsA(eAITypeID type) const = 0;
    // The class-wide user count; the first user loads the class data, the last frees it.
    virtual void AddClassUser() = 0;
    virtual void RemoveClassUser() = 0;
    virtual void FreeClassData() = 0;
    virtual void LoadClassData() = 0;

    // ---- Life state and small setters -----------------------------------------------------------
    eAIMode GetMode() const { return m_Mode; }
    // Changes only while the mode is below AIMODE_IMMOBILE, or forward: from IMMOBILE on the mode
    // only moves along IMMOBILE, DYING, RAGDOLL, DEAD, DESTROYED. AIMODE_DEAD also refuses any
    // later activation. A speaker's death ends its lines.
    void SetMode(eAIMode mode);
    // A network game's player comes back from death: MOVING again, activation allowed again.
    void ReviveMode();
    bool IsAlive() const { return m_Mode < AIMODE_DYING; }
    eAIAlert GetAlertState() const { return m_Alert; }
    // Stores the state, then OnAlertChanged.
    void SetAlertState(eAIAlert alert);
    AIGroup* GetGroup() const;
    int32_t GetMemberId() const { return m_MemberId; }
    // Stores both, then OnVariablesRead.
    void SetGroupAndMemberId(AIGroup* group, int32_t memberId);
    bool IsDummy() const { return m_Dummy; }
    bool IsDummyEntity() const override { return m_Dummy; }
    // Nothing when unchanged. A dummy leaves its context, is deactivated and takes storage class
    // 0; a non-dummy joins the root context and takes storage class 2. While a script is built
    // the "DummyEntity" variable follows. Last OnDummyChanged.
    void SetDummyEntity(bool dummy);
    bool GetNetFlag() const { return m_NetFlag; }
    void SetNetFlag(bool flag) { m_NetFlag = flag; }
    bool GetAvoidance() const { return m_Avoidance; }
    void SetAvoidance(bool avoidance) { m_Avoidance = avoidance; }
    bool GetCheckGradient() const { return m_CheckGradient; }
    void SetCheckGradient(bool check) { m_CheckGradient = check; }
    bool GetForcedTarget() const { return m_ForcedTarget; }
    void SetForcedTarget(bool forced) { m_ForcedTarget = forced; }
    bool GetStickToWaypoints() const { return m_StickToWaypoints; }
    void SetStickToWaypoints(bool stick) { m_StickToWaypoints = stick; }
    AIAnimationBlendSet& GetAnimationBlendSet() { return m_AnimSet; }

    // ---- Hooks of the kinds ---------------------------------------------------------------------
    // Run by ReadVariables and SetGroupAndMemberId.
    virtual void OnVariablesRead() {}
    virtual void OnDummyChanged(bool /*dummy*/) {}
    virtual void OnAlertChanged(eAIAlert /*alert*/) {}
    // Scripts call it after changing "CheckGradient".
    virtual void ApplyCheckGradient() {}
    // A new entity with this one's state (CopyStateTo); none here.
    virtual AIEntity* Clone() { return nullptr; }
    virtual void OnEntityNear(AIEntity* /*other*/) {}
    virtual void OnEntitySighted(AIEntity* /*other*/) {}
    virtual void Kill(bool /*setOnFire*/, bool /*gib*/, float /*gibForce*/) {}
    virtual void PlayScriptedAnimation(AIAnimation* /*animation*/, bool /*flag*/) {}
    // The rocket-target zones of the kind; none here.
    virtual ResourceObjectRocketTargetInfo* GetRocketTargetInfo() { return nullptr; }
    // Whether the entity carries a lit torch (the player's kind answers); the sight search of
    // the others looks for such a player further.
    virtual bool IsTorchLit() const { return false; }

    // ---- Character name: the string-table entry whose text captions show as the speaker's
    // name. Kinds without one answer a shared empty reference and ignore a new one.
    virtual const ResourcePtr<ResourceStringTable>& GetCharacterNames() const;
    virtual void PickCharacterName(const ResourcePtr<ResourceStringTable>& entry);
    // The name's text; empty without a table.
    std::wstring GetCharacterNameText() const;

    // ---- World and frame ------------------------------------------------------------------------
    // The model's entry, then the target list while alive.
    void OnEnterContext() override;
    void OnLeaveContext() override;
    // Empty: the kinds bind bones and build collision here.
    void StartInPlay() override {}
    // A dummy moves without joining a context.
    void OnMatrixChanged() override;
    // On activation in play BuildCollidables and StartInPlay first; any activation registers as
    // a target, a deactivation leaves the list.
    void OnProcessActiveChanged(bool active) override;
    // Places the health bar over the entity's head and shows its health.
    void PostProcess() override;
    // The watched target or aggressor went away.
    void OnWatchableDestroyed(Watchable* gone) override;

    // ---- Targets (AIEntityTargets.cpp) ----------------------------------------------------------
    AIEntity* GetTarget() const { return m_Target; }
    // Moves the watch to the new target (none allowed), stores the can-see flag, and with a
    // target in sight remembers its position.
    void SetTarget(AIEntity* target, bool canSee);
    bool CanSeeTarget() const { return m_CanSeeTarget; }
    const Vec3& GetLastTargetPosition() const { return m_LastTargetPosition; }
    AIEntity* GetAggressor() const { return m_Aggressor; }
    void SetAggressor(AIEntity* aggressor);
    bool IsTargettable() const { return m_Targettable; }
    // Nothing when unchanged; registers or leaves the list.
    void SetTargettable(bool targettable);
    bool IsRegisteredAsTarget() const { return m_ListedIn != nullptr; }
    // Targettable, active, in a context and not listed yet: into the context's list.
    void RegisterAsTarget();
    void UnregisterAsTarget();
    // None with "Stick_To_Waypoints"; the current target while it lives with "ForcedTarget";
    // otherwise the best entity a sight search from the eye finds, and failing that the first
    // player with a lit torch when the sight range factor is above 1.
    AIEntity* FindTarget(float minimumRange, float maximumRange, float chance, int32_t coneExponent,
                         bool sightNeededNear);
    // How much this entity wants the other as a target; 0 or less: not at all.
    virtual float GetTargetPriority(AIEntity* /*other*/) { return 0.0f; }
    // The point others aim at, at a fraction of the height; the box centre here.
    virtual Vec3 GetTargetPoint(float heightFraction);
    virtual float GetSightRangeFactor() { return 1.0f; }

    // ---- Health (AIEntityTargets.cpp) -----------------------------------------------------------
    float GetHealth() const { return m_Health; }
    // Stores the value, runs the health actions with the old one, and removes the health bar at
    // 0 or below.
    void SetHealth(float health);
    void SetHealthValue(float health) { SetHealth(health); }
    void SubtractHealth(float amount);
    // health += amount, clamped to 1 when asked; no health action runs.
    virtual void AddHealth(float amount, bool clamp);
    // Every health action's Check, in vector order.
    void OnHealthChanged(float oldHealth);
    // The one entry for health damage. Single player and the server: the health falls by the
    // amount times the vulnerability, and the server sends the new health to the clients. A
    // client takes the server's value (fromServer) as its health, and ignores its own damage.
    void ApplyHealthDamage(float amount, bool fromServer);
    void OnNetApplyDamage(float health) override { ApplyHealthDamage(health, true); }
    // A pickup call on this entity's network object: kind 1 (a pickup item) goes to the pickup
    // item's handlers; a player that takes other kinds answers those itself.
    void OnNetPickedUp(int32_t index, int32_t kind, bool apply, bool request) override;
    float GetVulnerability() const { return m_Vulnerability; }
    void SetVulnerability(float vulnerability) { m_Vulnerability = vulnerability; }
    void SetNextVulnerability(float vulnerability);
    void ApplyNextVulnerability();
    // A HUD meter over the entity's head showing its health, made once; it goes when the health
    // falls to 0 or below, or with the entity.
    void AddHealthBar();
    void RemoveHealthBar();
    // The bar while the HUD still holds it.
    HUDBar* GetHealthBar() const;
    bool HasHealthBar() const { return GetHealthBar() != nullptr; }
    // The living health actions, in vector order.
    std::vector<AIEntityHealthAction*> GetHealthActions() const;
    void AddHealthAction(AIEntityHealthAction* action);

    // ---- Waypoints and motion (AIEntityMotion.cpp) ----------------------------------------------
    AIWaypoint* GetNextWaypoint() const;
    AIWaypoint* GetPrevWaypoint() const;
    void SetNextWaypoint(AIWaypoint* waypoint);
    void SetPrevWaypoint(AIWaypoint* waypoint);
    bool IsEndOfWaypointChain() const { return m_EndOfWPChain; }
    // A walker that arrived asks for the waypoints at the point to be passed at its next think
    // (their triggers may re-key it, so not in the middle of its planning).
    void SetNeedToAdvanceWaypoints(const Vec3& at) {
        m_NeedToAdvanceWP = true;
        m_NeedToAdvanceWPPos = at;
    }
    // The request, taken: whether there was one, and its point.
    bool TakeNeedToAdvanceWaypoints(Vec3& at) {
        if (!m_NeedToAdvanceWP) return false;
        m_NeedToAdvanceWP = false;
        at = m_NeedToAdvanceWPPos;
        return true;
    }
    // Advances the path past every waypoint the position (the entity's own when none) has
    // reached, offering each one's triggers the entity; at most kMaxWaypointsPassed a call.
    // Whether one was passed. The entity does not move.
    bool PassWaypoints(const Vec3* position = nullptr);
    // The previous waypoint becomes the next one's place, the next its follower, and the
    // reached waypoint's triggers are offered the entity.
    void AdvanceWaypoint();
    // A point look-ahead along the path from the entity; sets the end-of-chain flag when the path
    // ends or turns back within it.
    Vec3 GetWaypointSteerPoint(float lookAhead, bool followSegment);
    // The matrix fitted to the segment between the previous and the next waypoint; false, out =
    // in, without both.
    bool SnapToWaypointSegment(Matrix44& out, const Matrix44* in = nullptr) const;
    // The world matrix; with chase, 4 box diagonals back along the forward axis.
    virtual Matrix44 GetViewMatrix(bool chase) const;
    // How the view through the entity's eyes is magnified, as the HUD's zoom effect reads it:
    // an entity that does not zoom answers factor 1 and no flag (the player asks its weapon).
    virtual ViewZoomRecord GetViewZoom() const { return {}; }
    // The view that follows the entity narrows its field of view by the same magnification.
    float GetZoom() const override { return GetViewZoom().factor; }
    virtual Vec3 GetVelocity() const { return m_Velocity; }
    // velocity = the move since the last call over the frame's step.
    void UpdateVelocity();
    // A turn about the vertical axis by the angle; the position stays.
    virtual void SetHeading(float radians);
    // The first rocket-target zone the query hits, or -1.
    int FindRocketTargetZone(CollisionQuery& query);
    // The zone's world point, or the box centre without zones.
    Vec3 GetRocketTargetPoint(int zone);
    // This entity's state into the other (a clone); the kinds copy what they add.
    void CopyStateTo(AIEntity* other);

    // ---- Ground fitting: terrain-only probes; false (and `out` undefined) when the ground
    // cannot be found or gives no plane.
    // A matrix on the ground points under the four corners (+-halfWidth along the right axis,
    // +-halfLength along the forward axis) of `matrix` (the own matrix when none).
    bool ComputeGroundMatrix(Matrix44& out, float halfWidth, float halfLength,
                             const Matrix44* matrix = nullptr);
    // A matrix on the ground straight under `matrix`, searching up to `distance` above and
    // below, upright along the ground's normal.
    bool ComputeGroundMatrixByRay(Matrix44& out, const Matrix44* matrix, float distance);
    // Places the entity on the ground under it; the matrix stays as it was on failure.
    bool SnapToGround();

protected:
    // "Name", a string-table entry, for the kinds that carry a character name: declared with
    // the field's default ("Table:Key"), read into the field (a key read without its table keeps
    // the field's table), written from it.
    static constexpr const char* kCharacterNameTable = "CharacterNames_StringTable";
    static void DeclareCharacterName(PQVariableSet* set,
                                     const ResourcePtr<ResourceStringTable>& name);
    static void ReadCharacterName(PQVariableSet* set, ResourcePtr<ResourceStringTable>& name);
    static void WriteCharacterName(PQVariableSet* set,
                                   const ResourcePtr<ResourceStringTable>& name);

    // The "AIEntity" group of the variable set; none without a set.
    PQVariableSet* FindEntityGroup() const;
    // The "DummyEntity" variable set around its lock.
    void WriteDummyVariable(bool dummy);

private:
    // Terrain probe from a to b; the hit point and normal.
    bool Probe(const Vec3& from, const Vec3& to, WorldObject* spared, Vec3& point, Vec3& normal,
               int levelBias);
    // The arc probes around the cached position, from `start` downwards along the arc.
    bool ArcProbe(const Vec3& start, const Vec3& up, Vec3& point, Vec3& normal, int levelBias);
    void ReadQuickSaveMembers(PQVariableSet* group);
    void WriteQuickSaveMembers(PQVariableSet* group);

    eAIAlert m_Alert = AIALERT_IDLE;
    eAIMode m_Mode = AIMODE_MOVING;
    float m_Vulnerability = 1.0f;
    bool m_Avoidance = true;
    bool m_CheckGradient = true;
    bool m_ForcedTarget = false;
    AIAnimationBlendSet m_AnimSet{this};
    bool m_EndOfWPChain = false;
    SerialPointer<AIGroup> m_Group;
    int32_t m_MemberId = -1;
    bool m_Dummy = false;
    bool m_NetFlag = true;
    SerialPointer<AIWaypoint> m_PrevWaypoint;
    SerialPointer<AIWaypoint> m_NextWaypoint;
    bool m_StickToWaypoints = false;
    AIEntity* m_Target = nullptr;  // watched
    float m_Health = 1.0f;
    float m_NextVulnerability = 1.0f;
    bool m_NextVulnerabilityIsSet = false;
    bool m_Targettable = true;
    WorldObjectContext* m_ListedIn = nullptr;  // the context whose target list holds the entity
    WorldObject::ObjectList::iterator m_AIPosition{};
    std::vector<SerialPointer<AIEntityHealthAction>> m_HealthActions;  // not owned
    AIEntity* m_Aggressor = nullptr;                                   // watched
    Vec3 m_LastPos{0, 0, 0};
    Vec3 m_Velocity{0, 0, 0};
    bool m_NeedToAdvanceWP = false;
    Vec3 m_NeedToAdvanceWPPos{0, 0, 0};
    bool m_CanSeeTarget = false;
    Vec3 m_LastTargetPosition{0, 0, 0};
    HUDBar* m_HealthBar = nullptr;  // the HUD's; asked for before each use
};
