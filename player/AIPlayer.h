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

#include "ai/AIPickupItem.h"
#include "ai/humans/AIHuman.h"
#include "core/LivePointer.h"
#include "player/ControlInput.h"
#include "world/PlayerTransformList.h"

class AIMarkerBox;
class AudioPlayable;
class AudioPlayable3DExtended;
class Collider;
class HUDBar;
class HudTextElement;
class PostProcessEffectHit;
class ResourceMaterial;
class ResourceSound;
class ModelAnimated;
class ModelDetailDynamic;
class PlayerBodyAnimator;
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
    // The table of the tuning manager's movement values (1034 the slope in degrees, 1037, 1039
    // to 1041).
    static PlayerSphereTable FromTuning();
};

// The player's damage and shield tuning, copied once when a player is initialised (the
// registered defaults until then): toughness per damage type of the shield and of the health,
// the ducked blast factor, the shield's recharge and the view shake of a health loss.
struct PlayerDamageTuning {
    static constexpr int kTypes = 11;
    std::array<float, kTypes> shieldToughness{};
    std::array<float, kTypes> healthToughness{};
    float crouchBlast = 1.0f;
    float rechargeDelay = 5.0f;
    float rechargeRate = 0.1f;
    float hitShakeLength = 1.0f;
    std::array<float, 3> hitShakeAngles{5.0f, 5.0f, 5.0f};

    PlayerDamageTuning();
    // The values of the tuning manager (1050, 1058 to 1081, 1084 to 1087).
    static PlayerDamageTuning FromTuning();
};

// The player hears what it picks up: ammunition and weapons (the soldier's hook) and objective
// items (the pickup items' own interface).
class AIPlayer : public AIHuman, public AIPickupSoundPlayer {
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
    // Soldiers steer round a sphere of 0.5 about the player; its second volume is a point.
    float AvoidanceVolumeRadius(int index) const override { return index == 0 ? 0.5f : 0.0f; }
    // The local player is set up: the reserve clamped to 0..its capacity, its body hidden, the
    // torch made once, the weapon put away when disabled, the start position remembered.
    void StartInPlay() override;
    void SetUpForPlay() { StartInPlay(); }
    bool HasCollider() const { return m_pCollider != nullptr; }

    // ---- Operations other parts call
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
    // What the world sees of the player as a viewer (the game view's camera, the listener, the
    // statistics' place and heading) is its eye, not its feet.
    void GetTransform(Matrix44& out) const override { out = GetViewMatrix(false); }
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
    void SetViewFromMatrix(const Matrix44& view) override;
    // A manned gun or launcher reads the frame's look and actions, and spends them.
    bool GetMountedControls(MountedControls& out) const override;
    void ClearMountedControls() override;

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

    // ==== Weapons in hand, damage and shield, the player's sounds and hit feedback, HUD items ====
    // (PlayerWeapons.cpp, PlayerDamage.cpp, PlayerSounds.cpp, PlayerHUD.cpp)

    // ---- Weapons in hand and the torch
    // Scripts forbid or allow the weapon: forbidden, it is lowered and nothing fires, switches
    // or throws.
    void SetWeaponEnabled(bool enabled) { m_bDisableWeapon = !enabled; }
    // The torch fades on or off; a request for the state it has does nothing.
    void SwitchTorch(bool on);
    // The player has a torch whose light is lit.
    bool IsTorchOn() const;
    bool IsTorchLit() const override { return IsTorchOn(); }
    // The weapon chosen by this frame's weapon keys, next and previous.
    void SelectWeaponFromInput();
    // The carried weapon in hand is put away (a foreign one let go); the new one (none: the
    // soldier's best) takes its place once that is done.
    void SwitchToWeapon(AIWeapon* weapon) override;
    // The local player's weapon step of a frame (the session's clock, or the given time and step).
    void UpdateWeapon();
    void UpdateWeapon(double now, float step);
    // A weapon in hand that is none of the ten carried ones (a mounted gun being manned).
    bool IsHoldingForeignWeapon() const;
    // The weapon in hand answers; without one every factor is 1 and the flag clear.
    void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const;
    ViewZoomRecord GetViewZoom() const override;
    // The two controls the first-person hand grenade reads this frame.
    struct HandGrenadeControls {
        bool grenade = false;
        bool switching = false;
    };
    const HandGrenadeControls& GetHandGrenadeControls() const { return m_HandGrenadeControls; }
    // The first-person hand grenade, made once and bound to the player (at its set-up for play).
    void MakeHandGrenade();

    // ---- Damage, shield, health and death
    // Everything that hurts the player: through the shield while it holds any charge, then the
    // health, per damage type at that type's toughness.
    void ApplyDamage(DamageInfo& damage) override;
    // Flags: 0 a loss decided here; 1 a value the server set; 2 a loss a client reported.
    void LoseShield(float amount, int flags);
    void LoseHealth(float amount, int flags);
    // All the shield, then more than all the health: always dies.
    void Kill();
    void Kill(bool /*setOnFire*/, bool /*gib*/, float /*gibForce*/) override { Kill(); }
    // Down at a network round's end, by nobody's hand: nothing is scored whoever struck last,
    // and on the host every machine takes the empty shield and health. A player already
    // falling or down is left as it is.
    void FallAtRoundEnd();
    // The hit screen effect of a hit from that position.
    void ShowHitFromPosition(const Vec3& position);
    // The side of the player a hit comes from: among 4 (or 6) axes of the world matrix, the
    // one of the smallest angle to the incoming direction; a tie keeps the lower index.
    static int ChooseHitSide(const Matrix44& world, const Vec3& incoming, int axes);
    // The flash strength of a light seen at that distance with that facing: the facing term,
    // faded out between the fall-off and the cut-off distance (none when the cut-off is not
    // beyond the fall-off); 0 to 1.
    static float FlashStrength(float facing, float distance, float falloffMin, float cutoffMax);
    // The hit effect all players share; made by the first player, deleted with the last.
    static PostProcessEffectHit* GetHitEffect();
    float m_HitEffectTime = 0.0f;
    int32_t m_HitEffectSide = -1;
    bool m_bHitPositionPending = false;
    Vec3 m_HitPosition{};
    // Set by the host before a networked hit is applied: the players' ids, read from their
    // networked objects (ids, not the objects, which go with their players).
    int32_t m_NetAttackerId = 0;
    int32_t m_NetVictimId = 0;
    // When the player last died in a network game (its wait to come back starts there).
    double m_NetDeathTime = 0.0;

    // ---- The network's player calls (what the host's rules and relays do to this player)
    // The carried weapon of the type in hand, made (stowed, not player-held) on first use; the
    // weapon in hand when it is of that type already; none for a type that is no carried one.
    AIWeapon* CreateWeapon(eAIWeaponType type);
    bool OnNetSelectWeapon(uint8_t weaponType) override { return CreateWeapon(eAIWeaponType(weaponType)) != nullptr; }
    // The flags go to the weapon in hand when it is of that type.
    void OnNetPlayerFire(uint8_t flags, uint8_t weaponType, bool toServer) override;
    // This machine's player took up a carried weapon: the host tells every client, a client the host.
    void SendWeaponSwitch(uint8_t weaponType);
    bool OnNetGetPlayerState(float& health, float& shield, int32_t& mode) const override;
    // Mode 1: the value is the new health (or shield), kept finite and not below 0 (the shield
    // not above 1); modes 0 and 2: a loss. Nothing for a player dying or dead.
    void OnNetLoseHealth(float amount, int mode) override;
    void OnNetLoseShield(float amount, int mode) override;
    void OnNetSetHitPosition(const float at[3]) override;
    void OnNetSetDamageLinks(MultiplayerNetObject* attacker, MultiplayerNetObject* victim) override;
    // The player ids of the last networked hit's attacker and victim (0: none; the attacker
    // -1: a warrior bug).
    int32_t GetNetAttackerId() const { return m_NetAttackerId; }
    static constexpr int32_t kWarriorAttacker = -1;
    // In a network game, a loss this machine decided (mode 0) goes the host's way: a client
    // reports its own player's hits on any player, and a loss nobody caused to its own player, to
    // the host and changes nothing; the host takes every hit but the clients' players' (they
    // come as reports) under the game's rules, tells every client the new health and scores the
    // kills its own player (or a warrior) makes. True when the loss is to be applied here, with
    // the amount the rules leave.
    bool RouteNetworkHealthLoss(float& amount);
    // The shield's way: the machine of the player who struck reports what the victim's shield
    // took (a loss nobody caused: the victim's own machine); the host decides the rest and tells
    // every client. True when it is applied here.
    bool RouteNetworkShieldLoss(float amount);
    // Whether the hit being taken is this machine's to decide: always on the host; on a client
    // only a hit by its own player or by nobody (a replayed shot or a warrior the host runs is
    // decided by the machine it belongs to).
    bool DecidedHere() const;
    // The aggressor of a hit in a network game: its player id (a warrior: kWarriorAttacker).
    void NoteNetAggressor(AIEntity* aggressor);
    int32_t GetNetVictimId() const { return m_NetVictimId; }
    void OnNetShowHit(bool shield, const float at[3], const float towardAttacker[3], float lost,
                      Abstract* attacker) override;
    void OnNetShowHitFeedback(const float towardAttacker[3]) override;
    // Shown only with bit 0x02 and the post-processing setting on, on this machine's player.
    void OnNetShowHitScreenEffect(uint8_t flags, uint8_t kind, float amount) override;
    // Alive again: health and shield 1, moving, a target again.
    void Reincarnate();
    void OnNetReincarnate() override { Reincarnate(); }
    void OnNetPlaceAt(const float at[3]) override;
    bool OnNetGetPosition(float out[3]) const override;

    // ---- The body another machine's player is seen by (PlayerRemoteBody.cpp)
    // A network game sets its players up: the type becomes the network game's soldier; this
    // machine's player takes its pending weapons in hand, any other player is processed and
    // shown, collides with shots, players and fences, carries its start weapons stowed and gets
    // its body animator (made once). Every player has one dead body, made on the first set-up.
    void SetUpMultiplayerBody();
    // Another machine's player's frame: the body moves and animates, the shield recharges
    // without sounds.
    void UpdateRemoteBody();
    void UpdateRemoteBody(double now, float dt);
    PlayerBodyAnimator* GetBodyAnimator() const { return m_pBodyAnimator.get(); }
    ModelAnimated* GetDeadBody() const;
    PlayerRemoteBody* GetNetRemoteBody() override;
    bool OnNetGetMotion(uint8_t& flags, float& heading, float& pitch, float velocity[3]) const override;
    // The set-up; this machine's player also gets its HUD items back (a lobby released them).
    void OnNetSetUpPlayerBody() override;
    void OnNetStartThrow() override;
    // The dead player comes back: weapons the start did not give go back to the pending slots,
    // every load is reset, the ammunition is the set-up's again and the first kept weapon is
    // taken up.
    void RestoreCarriedWeapons();
    // The dead body is shown where the player stands, on the ground under it if there is any
    // within reach, and its time noted; none without a dead body.
    ModelAnimated* PlaceDeadBody(double now);
    // The dead body is left where the player fell, posed at the end of its fall.
    void LeaveDeadBody(double now);
    // When the dead body was last laid down or left (game seconds); it hides 10 s later.
    double m_DeadBodyShownTime = 0.0;
    static constexpr double kDeadBodyShownFor = 10.0;
    std::unique_ptr<PlayerBodyAnimator> m_pBodyAnimator;

    // The class-wide copy of the damage tuning.
    static PlayerDamageTuning& DamageTuning();
    // Once per player, from its initialisation: the damage tuning copied, the HUD items and
    // the playables made.
    void InitDamageAndFeedback();

    // ---- The player's sounds, the flash and the shield's recharge
    // The player's playables from the current player effect resource (once per entry).
    void CreateSoundPlayables();
    AudioPlayable* GetSoundEffect(int index) const;
    AudioPlayable* GetDamageSoundPlayable(int index) const;
    // The local player's shield step (the session's clock, or the given time and step).
    void RegenerateShield(bool withSounds);
    void RegenerateShield(bool withSounds, double now, float step);
    void PlayDamageSound(int index);
    void PlayPickupSound() override;
    void PlayHopperAttackSound();
    void PlayWarriorAttackSound();
    // The flash laid over the screen by a blinding light, 0 to 1.
    void SpawnFlashParticles(float strength);
    // The flash's opacity byte: trunc(strength² × 255), the strength clamped to 0…1.
    static uint8_t FlashOpacity(float strength);
    uint8_t GetLastFlashOpacity() const { return m_LastFlashOpacity; }
    int GetFlashCount() const { return m_FlashCount; }

    // ---- HUD items
    // The two meters and four numbers, each made once (again after a release).
    void CreateHUD();
    // The items given back to the HUD (while it lives); the fields cleared.
    void ReleaseHUD();
    // The four numbers of the weapon in hand, written into the items that exist.
    void UpdateHUDNumbers();
    HUDBar* m_pHealthMeter = nullptr;
    HUDBar* m_pShieldMeter = nullptr;
    HudTextElement* m_pLoadedAmmoText = nullptr;
    HudTextElement* m_pSecondaryAmmoText = nullptr;
    HudTextElement* m_pGrenadeCountText = nullptr;
    HudTextElement* m_pStowedAmmoText = nullptr;

    // ---- Weapon step state
    bool m_bPrevGrenadeInput = false;
    Vec3 m_WeaponSwayDir{};
    Vec3 m_WeaponSwayOffset{};
    float m_WeaponBobPhase = 1000.0f;

private:
    // The shared hit effect is counted by the players that live (a member, so that the
    // player's own construction and destruction need not know of it).
    struct HitEffectUser {
        HitEffectUser();
        ~HitEffectUser();
        HitEffectUser(const HitEffectUser&) = delete;
        HitEffectUser& operator=(const HitEffectUser&) = delete;
    };
    // The player's playables, given back to their sounds when the player goes.
    struct SoundSlot {
        ResourcePtr<ResourceSound> maker;
        AudioPlayable* playable = nullptr;
        AudioPlayable3DExtended* position = nullptr;
    };
    struct SoundTable {
        std::array<SoundSlot, 17> effects;
        std::array<SoundSlot, 11> damage;
        // The drop pod's descent and burst, made when they play and given back with the player.
        std::array<SoundSlot, 2> pod;
        SoundTable() = default;
        ~SoundTable();
        SoundTable(const SoundTable&) = delete;
        SoundTable& operator=(const SoundTable&) = delete;
        static void Release(SoundSlot& slot);
    };
    // The HUD items go back to the HUD with the player.
    struct HUDItemsOwner {
        AIPlayer* player;
        explicit HUDItemsOwner(AIPlayer* p) : player(p) {}
        ~HUDItemsOwner();
        HUDItemsOwner(const HUDItemsOwner&) = delete;
        HUDItemsOwner& operator=(const HUDItemsOwner&) = delete;
    };
    // To take x of a damage type: the shield's or the health's toughness of it (to the shield
    // while it holds any charge, unless the caller decided once for several types).
    void TakeDamage(int type, float intensity, float damage);
    void TakeDamage(int type, float intensity, float damage, bool shield);
    // Starts the hit effect on a side (nothing but the time without post-processing or when
    // not the local player).
    void StartHitEffect(int side);
    void SetHitColour(int colour);
    // The light flash of an aggressor: blocked by what lies between, else taken and shown.
    void ApplyFlash(const DamageInfo& damage, AIEntity* aggressor);
    void Die();
    void Play(SoundSlot& slot, uint32_t flags, int32_t priority, bool placeAtPlayer);
    void ReleaseHUDItems();
    void SetTextNumber(HudTextElement* text, int32_t value);
    void SetTextEmpty(HudTextElement* text);

    HandGrenadeControls m_HandGrenadeControls;
    uint8_t m_LastFlashOpacity = 0;
    int m_FlashCount = 0;
    HitEffectUser m_HitEffectUser;
    SoundTable m_Sounds;
    HUDItemsOwner m_HUDItemsOwner{this};
    // ==== end of the weapons, damage, sounds and HUD block ====

    // ==== Movement, the per-frame process and the drop-pod start ====
    // (PlayerMovement.cpp, PlayerProcess.cpp, PlayerDropPod.cpp)
public:
    // ---- The frame
    // The session's frame for the player (its clock's time and step), or the given ones: the
    // controls smoothed, the shield, meters and warnings, the hit effect's fade, the movement
    // of the kind of frame this is, the kill plane, the torch, the screenshot, the use of what
    // is in reach, and last the controls cleared.
    void Process() override;
    void Process(double now, float dt);

    // ---- Movement
    // One frame of walking, falling and sliding: the body pushed out of the world after each
    // sub-step of at most half a sphere radius (at most kMaxSubSteps a frame).
    void MoveAndCollide();
    void MoveAndCollide(double now, float dt);
    // One frame on the ladder held in m_pLadder.
    void ClimbLadder();
    void ClimbLadder(double now, float dt);
    // The ground under the feet within a sub-step: true on walkable ground (or a ledge the
    // player steps onto).
    bool GroundProbe();
    // The body's spheres within a sub-step: false when one touched the world and the player
    // was pushed out.
    bool PushOutBody();
    // A ladder to mount after a move, into m_pLadder.
    void FindLadder();
    // In play the box is the column of the body, its height blended by the duck; otherwise
    // the soldier's.
    void UpdateBounds() override;
    // The face of a ladder its climber stands at: the box side its facing points out of, or its
    // centre when it faces along no axis.
    static Vec3 LadderFacePoint(const AIMarkerBox& ladder);

    // ---- The drop-pod start
    // The pod of the global drop-pod resource made around the player (its set-up for play,
    // when "StartInDropPod" is set and no pod runs yet).
    void StartDropPod();
    // One frame inside the pod: it shakes while the shake track covers the game time, and bursts
    // in the first frame after, handing its panels to the rag-doll list and freeing the player.
    // The view lies back 30 degrees throughout and the player does not move.
    void UpdateDropPod();
    void UpdateDropPod(double now, float dt);
    // Where the pod burst (the last burst), in the middle half of its box on every axis.
    Vec3 m_DropPodBurstPoint{};

    // A frame is cut into at most this many sub-steps; the rest of its time is dropped.
    static constexpr int kMaxSubSteps = 1000;
    // The tries of one sub-step before the player is put back (and, pushed by a mover, crushed).
    static constexpr int kMaxPushTries = 101;

    // Contacts of the frame.
    Vec3 m_GroundPoint{};
    Vec3 m_GroundNormal{};
    Vec3 m_WallNormal{};
    std::array<const ResourceMaterial*, 2> m_pContactSurface{};
    std::array<Vec3, 2> m_ContactPoint{};
    bool m_bCrushed = false;
    // The sub-steps of the last frame (for the frame's bound).
    int m_LastSubSteps = 0;
    // Smoothed look (pitch, heading) and lagged movement (strafe, forward) of the last frame.
    float m_PrevLook[2] = {0.0f, 0.0f};
    float m_PrevMove[2] = {0.0f, 0.0f};
    bool m_bCriticalHealthSound = false;
    // The torch control's state last frame (one press toggles once).
    static inline bool s_bLastTorchControl = false;

    // The movement tuning, copied once when a player is initialised (the registered defaults
    // until then).
    struct MovementTuning {
        float runSpeed = 5.0f;
        float duckSpeed = 2.5f;
        float moveLag = 8.0f;
        float turnSpeed = 3.1415927f;
        float turnLag = 25.0f;
        float cosMaxGradient = 0.0f;
        float cosSlideGradient = 0.0f;
        float maxSlideSpeed = 6.0f;
        float stepHeight = 0.25f;
        float stepLength = 0.25f;
        float heightStand = 1.875f;
        float heightDuck = 1.25f;
        float eyeHeight = 1.75f;
        float jumpVelUp = 4.0f;
        float duckRate = 5.0f;
        float criticalHealth = 0.25f;
        float punchStrength = 180.0f;
        float minHeight = 5.0f;
        float maxHeight = 10.0f;
        float killPlaneHeight = 1.0f;
        MovementTuning();
        // The values of the tuning manager (1029 to 1044, 1061, 1083, 1090 to 1092).
        static MovementTuning FromTuning();
    };
    static MovementTuning& Movement();

private:
    // The pieces of the frame.
    void ProcessDeadFrame();
    void NameTargetPlayer();
    void UpdateMetersAndWarnings(double now);
    void FadeHitEffect(float dt);
    void SmoothControls(float dt);
    void UseUsables();
    void UpdateEvilEye(float dt);
    void ApplyContactDamage(float dt);
    void PlayFootstep();
    // One of the player's own sound effects at the player, with the play flags.
    void PlayEffect(int index, uint32_t flags);
    // The collider's query against the world (the player itself spared or not); the object hit.
    WorldObject* Query(const Vec3& start, const Vec3& end, float radius, uint32_t mask, WorldObject* spared);
    // The matrix of the floor object's bone; false for a floor that went or a bone it lacks.
    bool FloorBoneMatrix(Matrix44& out) const;
    void LookAt(float pitchDelta, float headingDelta, float pitchLimit, float& heading);
    // The frame's end: the body to m_Position, turned to the angles (as SetPosition, then
    // SetRotation).
    void PlaceAndTurn(float pitch, float heading, float roll);
    float m_Step = 0.0f;
    double m_Now = 0.0;
    // The collision types of the pass running (the player's blockers, then the terrain).
    uint32_t m_PassMask = 16;
    bool m_bLadderRightFoot = false;
    // The pod's sound of that slot (0 descent, 1 burst) made afresh from the sound and played at
    // the point.
    void PlayPodSound(int slot, ResourceSound* sound, const Vec3& at);
    // ==== end of the movement, process and drop-pod block ====

private:
    friend struct AIPlayerQuickSave;
    // The eye at the world matrix, raised by the eye height.
    void ResetViewMatrix();
    // The torch's light becomes the atmosphere's second light (none without a torch).
    void LightAtmosphereWithTorch();

    SerialPointer<AIEntity> m_pMarauder;
    SerialPointer<ModelAnimated> m_pDeadBody;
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
