// AIPlayer: the soldier the person at the keyboard plays. A soldier (AIHuman) driven by its
// player's control input instead of the soldiers' state tree, with a shield in front of its
// health, a torch, a first-person eye and a body that collides as a column of spheres.
//
// Life: built by class name from level text or a quick save; ReadVariables makes it a player
// whatever "Human_Type" the text gave; on its first activation in play Init (once: it returns
// when the collider exists) copies the tuning values and builds the sphere table, and
// SetUpForPlay readies the local player. The class-wide tuning copies are shared by every player.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/humans/AIHuman.h"
#include "core/LivePointer.h"
#include "player/ControlInput.h"
#include "world/PlayerTransformList.h"

class AIMarkerBox;
class Collider;
class ModelDetailDynamic;
class WorldObjectLightTorch;

// The body's column of spheres, built from the movement tuning: the lowest centre rides over a
// step on the steepest walkable slope, the ducked body ends at sphere `duckTop`, the standing
// body at sphere `standTop` (indexes into `heights`).
struct PlayerSphereTable {
    static constexpr size_t kMaxSpheres = 32;
    static constexpr float kDefaultRadius = 0.375f;
    std::vector<float> heights;
    int duckTop = 0;
    int standTop = 0;
    float radius = kDefaultRadius;

    // A radius that is not a positive finite number takes the default; the counts from the
    // heights are bounded so that the table never holds more than kMaxSpheres.
    static PlayerSphereTable Build(float radius, float stepHeight, float heightDuck, float heightStand,
                                   float cosMaxGradient);
};

class AIPlayer : public AIHuman {
    PQ_DECLARE_CLASS(AIPlayer)
public:
    // The player may switch its torch (a script switch; new sessions set it, saves keep it).
    static inline bool ms_bTorchEnabled = false;

    // Process group 1, moving, in the current AI manager's player list, its eye in the
    // viewpoint list.
    AIPlayer();
    // Out of the AI manager's list, the player records and the viewpoint list; the collider
    // goes.
    ~AIPlayer() override;

    // ---- Properties: the soldier's, then
    // the group "AmmoStowed" (the reserve of kinds 1 to 7), "StartInDropPod", "DropPodJustEnd",
    // "DisableWeapon" and the group "QUICKSAVE_AIPlayer".
    void DeclareVariables() override;
    // Always a player: "Human_Type" is set to "AIHUMAN_PLAYER" before the soldier reads it. The
    // quick-save members are taken only while a quick save is read, references only when they
    // name a live object of the field's class.
    void ReadVariables() override;
    // The quick-save members are written only while a quick save is written.
    void WriteVariables() override;

    bool IsA(eAITypeID type) const override {
        return type == AITYPEID_ENTITY || type == AITYPEID_HUMAN || type == AITYPEID_PLAYER;
    }

    // ---- Activation in play
    // Once: the soldier's initialisation, then the tuning copied (the carrying capacities
    // too) and the sphere table built, the eye reset, the collider made and the weapon in hand
    // made the player's.
    void BuildCollidables() override;
    void Init() { BuildCollidables(); }
    // The local player is set up: the reserve clamped to 0..its capacity, its body hidden, the
    // torch made once, the weapon put away when disabled, the start position remembered.
    void StartInPlay() override;
    void SetUpForPlay() { StartInPlay(); }
    bool HasCollider() const { return m_pCollider != nullptr; }

    // ---- Operations other parts call
    // A weapon is in hand that is none of the carried ones (a mounted gun being manned).
    bool IsHoldingForeignWeapon() const;
    // The kick starts in the air: a foreign weapon is let go, the velocity grows, the feet rise
    // 0.1.
    void AddVelocity(float x, float y, float z);
    // The vehicle the player drives; the weapon is disabled while there is one.
    void SetMarauder(AIEntity* marauder);
    AIEntity* GetMarauder() const { return m_pMarauder.Get(); }
    // The player does not react to what it sees.
    void OnEntitySighted(AIEntity* /*other*/) override {}
    // The soldiers' post-animation work is not done for the player.
    void PostAnimUpdate() override {}
    Vec3 GetMoveVelocity() const { return m_Vel; }
    bool IsDucking() const { return m_DuckVal > 0.0f; }

    // ---- View and position
    // The eye. The chase view looks from one unit up and four back; otherwise, off a ladder,
    // the eye bobs with the distance walked (not with time), so a player standing still has a
    // still eye.
    Matrix44 GetViewMatrix(bool chase) const override;
    // Where enemies aim: the box's centre led by the velocity over `lead` seconds, raised by a
    // quarter of the box's height.
    Vec3 GetTargetPoint(float lead) override;
    // The feet. Placing the player moves the world matrix with them, never the eye.
    Vec3 GetPosition() const override { return m_Position; }
    void SetPosition(const Vec3& position) override;
    // A door or lift that reports itself moving is remembered for this step when its box
    // strictly overlaps the player's (boxes that only touch do not push).
    void OnMoverPreMove(WorldObject* mover) override;
    void OnMoverPostMove(WorldObject* mover) override { OnMoverPreMove(mover); }
    // A vehicle or a manned gun gives the eye: the body stands upright under it, turned to its
    // heading, the feet the eye height below it; positive pitch looks down.
    void SetViewFromMatrix(const Matrix44& view);

    // ---- Quick-save members: the fields copied into the group "QUICKSAVE_AIPlayer" (unlocked
    // for it and locked again), and back (references only when they name a live object of the
    // field's class). WriteVariables and ReadVariables do it in their phases only.
    void WriteQuickSave();
    void ReadQuickSave();

    // ---- The application's player records
    // The running session's records take the soldier (one record per name); ReadVariables
    // registers, the destructor lets go.
    void RegisterWithSession();
    void UnregisterFromSession();

    // ---- Class-wide
    static int GetPlayerCount() { return s_PlayerCount; }
    static const PlayerSphereTable& GetSphereTable() { return s_Spheres; }
    static float GetEyeHeightTuning() { return s_EyeHeight; }

    // ---- Fields scripts and the other player parts use
    float m_ViewPitch = 0.0f;
    ControlInput m_ControlInput;
    eAIWeapMode m_WeaponDesMode = AIWEAPMODE_INHAND;
    Vec3 m_Position{};
    Vec3 m_PrevPosition{};
    float m_VelFactor = 1.0f;
    Vec3 m_Vel{};
    Vec3 m_FloorVel{};
    bool m_bDropping = true;
    float m_DuckVal = 0.0f;
    bool m_bDuckControl = false;
    SerialPointer<ModelDetailDynamic> m_pFloorObject;
    int32_t m_FloorObjectBoneNum = -1;
    Matrix44 m_FloorObjectMatrix;
    SerialPointer<AIMarkerBox> m_pLadder;
    // The first-person hand grenade (its class is built with the grenade).
    SerialPointer<GameObject> m_pHandGrenade;
    bool m_bDesHandGrenade = false;
    bool m_bLocalPlayer = false;
    float m_ShieldVal = 1.0f;
    float m_ShieldDamageTime = -999.0f;
    SerialPointer<WorldObjectLightTorch> m_pTorch;
    bool m_bStartInDropPod = false;
    bool m_bDropPodJustEnd = true;
    SerialPointer<ModelDetailDynamic> m_pDropPod;
    bool m_bDisableWeapon = false;
    bool m_bEvilEyeOn = false;
    float m_StepDistance = 0.0f;
    // The door or lift that pushed the player in this movement step.
    SerialPointer<WorldObject> m_pPushingObject;
    // The eye: rows right, up, forward and the eye point.
    Matrix44 m_ViewMatrix;

private:
    friend struct AIPlayerQuickSave;
    // The eye at the world matrix, raised by the eye height.
    void ResetViewMatrix();

    SerialPointer<AIEntity> m_pMarauder;
    std::unique_ptr<Collider> m_pCollider;
    PlayerTransformList::Entry m_ViewpointEntry;
    // The group and its members in order, as DeclareVariables made them for the set they
    // belong to, so that a quick save looks nothing up.
    bool FindQuickSaveVariables();
    PQVariableSet* m_QuickSaveSet = nullptr;
    PQVariableSet* m_QuickSaveOwner = nullptr;
    std::vector<PQVariable*> m_QuickSaveVariables;

    static int s_PlayerCount;
    static PlayerSphereTable s_Spheres;
    static float s_EyeHeight;
};
