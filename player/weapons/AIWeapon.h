// AIWeapon: the base of every weapon a human carries, and of the mounted guns. A weapon is a
// dynamic model in the world: lying on the ground (no owner) it is picked up by walking over it;
// carried, it follows its holder (AIWeaponHolder), shows the first-person model when the player
// holds it, plays its sounds, draws its HUD sprites and runs a mode machine paced by the
// lengths of its animations: pick-up, idle, fire, reload, dry click, stow, off-screen and
// throw-away. The holder only asks for a mode (SetDesiredMode); each weapon class runs the
// standard cycle (RunModeCycle) in its own Process and adds its fire rules through the class
// hooks below.
//
// Kept pointers: the owner, the target and the spawner are live pointers, so a holder that
// died counts as none and a spawner that died is not told. The three HUD sprites are the
// weapon's own and go back to the HUD manager with it; the six playables go back to their
// sounds.
//
// Class data: each weapon class keeps one AIWeaponClassData (prompt entries, the animation sets
// of its modes), built by its first instance and counted by its instances; the last one to go
// lets the animation sets go.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ai/AITypes.h"
#include "ai/AIUsable.h"
#include "audio/ResourceSound.h"
#include "core/InternedName.h"
#include "core/LivePointer.h"
#include "models/AnimationBlendSet.h"
#include "models/ModelDetailDynamic.h"
#include "models/ResourceObjectModel.h"
#include "player/weapons/AIWeaponHolder.h"
#include "render/post/ViewZoom.h"
#include "resources/ResourcePtr.h"
#include "resources/ResourceStringTable.h"

class Animation;
class AudioPlayable;
class AudioPlayable3DExtended;
class AIEntity;
class ScreenSprite;

// The animation sets a weapon's modes play, in the order a class looks them up.
enum eAIWeaponAnimSet : int32_t {
    AIWAS_PICKUP = 0,
    AIWAS_INHAND,
    AIWAS_FIRE1,
    AIWAS_FIRE2,
    AIWAS_MODE12,
    AIWAS_INHAND2,
    AIWAS_MODE21,
    AIWAS_RELOAD,
    AIWAS_OFFSCREEN1,
    AIWAS_OFFSCREEN2,
    AIWAS_OFFSCREEN3,
    AIWAS_PUTONBACK,
    AIWAS_TAKEOFFBACK,
    AIWAS_THROWAWAY,
    AIWAS_NUM,
};

// The set names: "PickUp", "InHand", "Fire1", "Fire2", "Mode12", "InHand2", "Mode21", "Reload",
// "OffScreen1", "OffScreen2", "OffScreen3", "PutOnBack", "TakeOffBack", "ThrowAway".
const char* GetWeaponAnimSetName(eAIWeaponAnimSet set);

// One weapon class's shared data.
struct AIWeaponClassData {
    using AnimList = std::vector<Animation*>;

    // The class's keys; the sets it plays (a set it does not play is left empty: its mode
    // takes no time and shows no animation).
    AIWeaponClassData(const char* useKey, const char* pickUpKey, std::vector<eAIWeaponAnimSet> sets)
        : useKey(useKey), pickUpKey(pickUpKey), playedSets(std::move(sets)) {}

    // Counts an instance; the first binds the prompts and looks the sets up in the model.
    void AddInstance(ResourceObjectModel* firstPersonModel);
    // The last instance lets the sets go (the prompts stay).
    void RemoveInstance();
    // Looks the played sets up in the model again when none was found before (the model's
    // sets may be read after the weapon was made); nothing without a model.
    void BindSets(ResourceObjectModel* firstPersonModel);

    const char* useKey;
    const char* pickUpKey;
    std::vector<eAIWeaponAnimSet> playedSets;
    int32_t instances = 0;
    bool setsBound = false;
    ResourcePtr<ResourceStringTable> usePrompt;
    ResourcePtr<ResourceStringTable> pickUpPrompt;
    std::array<AnimList, AIWAS_NUM> anims{};
};

class ParticleSystemMuzzleFlash;
class ParticleSystemTracerFire;

// One bullet fire of a rifle, its tuning converted: bursts of a number of rounds with a pause
// after each, the time between rounds, the hit scan's range, spread (the first round since a
// rest at its own) and strength, and the camera shake of a player's round.
struct BulletFireTuning {
    int32_t burstNumber = 1000;
    double burstPause = 0.0;
    double interval = 1.0 / 11.0;
    float range = 100.0f;
    float spread = 5.0f;
    float spreadFirst = 1.0f;
    float strength = 5.0f;
    double shakeTime = 0.1;
    Vec3 shakeAngles;
};

// A rifle's bullet fire from its tuning's raw values: the seven of its fire (BurstNumber,
// BurstPause, FireRate, Range, Spread, SpreadFirst, Strength) and the four of its camera shake
// (Time, AngleX, AngleY, AngleZ in degrees). Counts of at least 1, rates of at least 0.001 a
// second, no negative times, values of no number read 0.
BulletFireTuning MakeBulletFireTuning(const float* fire, const float* shake);

class AIWeapon : public ModelDetailDynamic, public AIUsable {
    PQ_DECLARE_CLASS(AIWeapon)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeapon";
    static constexpr const char* kStringTableName = "GlobalStringTable";
    static constexpr int kSoundCount = 6;
    static constexpr int kSpriteCount = 3;
    // The sound slots.
    enum SoundSlot : int32_t {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_SHOT_SECONDARY = 1,
        SOUND_RELOAD = 2,
        SOUND_EMPTY = 3,
        SOUND_TAILOFF_PRIMARY = 4,
        SOUND_TAILOFF_SECONDARY = 5,
    };
    // The multiplayer fire flags of one message.
    enum FireFlag : uint8_t {
        FIRE_PRIMARY_STOPPED = 1,
        FIRE_PRIMARY_STARTED = 2,
        FIRE_SECONDARY_STOPPED = 4,
        FIRE_SECONDARY_STARTED = 8,
        FIRE_PRIMARY_SHOT = 16,
        FIRE_SECONDARY_SHOT = 32,
    };
    // Tuning: the clicks on an empty magazine before an automatic reload.
    static constexpr int kClicksBeforeReloadValue = 1095;
    // Tuning: the crouched shot's spread factor.
    static constexpr int kCrouchAccuracyValue = 1049;
    // A frame advances through at most this many modes: a mode of no length (a class without
    // the animation) would otherwise loop for ever.
    static constexpr int kMaxTransitionsPerFrame = 64;
    // The squared distance under which a human walking by picks the weapon up.
    static constexpr float kPickUpDistanceSq = 4.0f;
    static constexpr double kDryFireInterval = 1.0;
    static constexpr double kObstructedPoll = 0.01;
    // The most effect-only rounds a remote copy fires in one frame to catch up.
    static constexpr int kMaxRemoteShotsPerFrame = 64;
    // A burst count read from a quick save is kept to 0 up to this.
    static constexpr int32_t kMaxSavedBurstNum = 1 << 20;

    // Storage class 2, processing inactive in process group 2, "Density" 0.25, no models.
    AIWeapon();
    // Tells a live spawner in play, gives the sprites back to the HUD and the playables back.
    ~AIWeapon() override;

    // ---- Class operations (the base's behaviour; each class overrides its own)
    virtual eAIWeaponType GetWeaponType() const { return AIWT_NONE; }
    virtual ResourcePtr<ResourceStringTable> GetUsePrompt() const;
    virtual ResourcePtr<ResourceStringTable> GetPickUpPrompt() const;
    // Moves the magazine into the holder's reserve (the classes do; the base has nothing).
    virtual void TransferAmmoTo(AIWeaponHolder* /*holder*/) {}
    // Gives without taking; false in the base.
    virtual bool ShareAmmoWith(AIWeaponHolder* /*holder*/) { return false; }
    virtual void CreateHUDSprites() {}
    // Five factors 1 and the flag clear; the unzoomed argument is not read here.
    virtual void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const;
    virtual bool IsLowAmmo() const { return false; }
    // Whether the counter sprite pulses: low on a magazine that is not empty (a class whose
    // magazine refills itself pulses as it heats).
    virtual bool ShouldPulseCounter() const { return IsLowAmmo() && GetAmmo(0) != 0; }
    // The distances at which a soldier may use a fire mode (1000000 or more: never).
    virtual float GetMinRange(int fireMode) const { return float(fireMode) * 1000000.0f + 1.0f; }
    virtual float GetMaxRange(int fireMode) const { return float(fireMode) * 1000000.0f + 100.0f; }
    virtual int32_t GetAmmo(int /*fireMode*/) const { return 0; }
    // The unit direction to the target's aim point in the matrix's frame ((0, 0, 1) when the
    // point is at the frame's origin).
    virtual void GetDirectionToTarget(Vec3& out, const Matrix44& frame, AIEntity* target, float lookAhead) const;
    virtual float GetFireInterval(int /*fireMode*/) const { return 0.1f; }
    // What a soldier's fight step asks: whether the mode can fire now (the weapon in hand or
    // firing, with ammunition in the mode) and how long one shot of it takes.
    virtual bool IsReadyToFire(int fireMode) const;
    // In hand in any of the modes a shot can start from (in hand, the second stance, firing).
    bool IsInFiringMode() const;
    virtual double GetFireTime(int fireMode) const { return double(GetFireInterval(fireMode)); }
    // Whether a ray along the weapon (steep: at the target's box) first meets the target.
    virtual bool HasLineOfFire(int fireMode);
    virtual void SetRandomAmmo() {}
    // Shows the sprites when player-held, hides them otherwise.
    virtual void UpdateHUD();
    virtual void ShowWeaponName(const std::wstring& name);
    virtual void HideWeaponName();
    virtual int32_t GetAmmoType(int /*fireMode*/) const { return AIAT_NONE; }
    virtual void RemoteFirePrimary() {}
    virtual void RemoteFireSecondary() {}
    // The dry clicks and a rifle's burst start again (the classes also fill their magazines).
    virtual void RefillAmmo() {
        m_DryClicks = 0;
        m_BurstNum = 0;
    }
    virtual bool IsObstructed() { return false; }
    // Mode RELOAD chained on the previous end, the clicks cleared, the reload sound played.
    virtual void StartReload();
    virtual void UpdateDryFire(double now);
    virtual bool ShouldAutoReload();

    // ---- Inherited
    // Player-held: the box is the weapon's position alone.
    void UpdateBounds() override;
    void BuildCollidables() override {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Picks the weapon up when the user walks over it; always false (no use prompt).
    bool IsUsable(AIEntity* user) override;
    // A human user switches to this weapon.
    void Use(AIEntity* user) override;
    void Process() override {}

    // ---- The holder's handles
    // Processing follows: off for NOOWNER and STOWED, on otherwise; nothing when unchanged.
    void SetMode(eAIWeapMode mode);
    eAIWeapMode GetMode() const { return m_Mode; }
    void SetDesiredMode(eAIWeapMode mode) { m_DesMode = mode; }
    eAIWeapMode GetDesiredMode() const { return m_DesMode; }
    void SetTarget(WorldObject* target) { m_Target.Reset(target); }
    WorldObject* GetTarget() const { return m_Target.Get(); }
    // The holder and whether a player holds it. A holder without a living entity leaves the
    // weapon unheld; one not held by a player loses its target and aim, and the player sees
    // the first-person model where everyone else sees the third-person one.
    void SetOwner(AIWeaponHolder* holder, bool playerHeld);
    // The owner while it lives; none otherwise.
    AIEntity* GetOwner() const;
    AIWeaponHolder* GetHolder() const;
    bool IsPlayerHeld() const { return m_PlayerHeld; }
    // The holder's view matrix, followed by the shots (player-held only).
    void SetAimMatrix(const Matrix44* aim) { m_AimMatrix = m_PlayerHeld ? aim : nullptr; }
    const Matrix44* GetAimMatrix() const { return m_AimMatrix; }
    // The spawner that placed the weapon; told (once, in play) when the weapon is taken.
    void SetSpawner(Abstract* spawner, std::function<void(Abstract* spawner, AIWeapon* weapon)> taken);
    Abstract* GetSpawner() const { return m_Spawner.Get(); }

    // ---- Sounds
    void SetSound(int slot, ResourceSound* sound);
    ResourceSound* GetSound(int slot) const;
    AudioPlayable* GetPlayable(int slot) const;
    // The slot's positional view, none for a sound without one.
    AudioPlayable3DExtended* GetPlayable3D(int slot) const {
        return slot >= 0 && slot < kSoundCount ? m_Playables3D[slot] : nullptr;
    }
    // New playables for the sounds that are set, the old ones given back.
    void RefreshSounds();
    // The slot's playable through the playable manager with 9, the weapon's flags and priority
    // (positional at the source when given); nothing without it.
    void PlayWeaponSound(int slot, WorldObject* source);
    int32_t GetSoundPriority() const { return m_SoundPriority; }
    uint32_t GetSoundFlags() const { return m_SoundFlags; }

    // ---- Multiplayer fire flags
    void SendFireFlags(uint8_t flags);
    void SetPrimaryFiring(bool on, bool send);
    void SetSecondaryFiring(bool on, bool send);
    // 2 sets the primary flag, 1 clears it, 8 and 4 the secondary, then 16 and 32 fire.
    void ApplyFireFlags(uint8_t flags);
    bool IsPrimaryFiring() const { return m_PrimaryFiring; }
    bool IsSecondaryFiring() const { return m_SecondaryFiring; }
    void SendPrimaryShot() { SendFireFlags(FIRE_PRIMARY_SHOT); }
    void SendSecondaryShot() { SendFireFlags(FIRE_SECONDARY_SHOT); }
    // What a player's entity does with the fire message it receives (the values come from the
    // network): a type that is no carried weapon, or one the holder does not carry, is ignored;
    // the server applies the flags and sends them on to the clients from the holder's net
    // object; a client applies them unless the holder is its own player.
    static void ReceivePlayerFire(AIWeaponHolder* holder, uint8_t flags, uint8_t weaponType, bool toServer);
    // The same for a pick-up message: kind 0 is a weapon, found by its index in the game's
    // usable list (an index it does not know is ignored); the server applies it and confirms it
    // to the clients, a client applies it as the flag says.
    static void ReceivePlayerPickedUp(AIWeaponHolder* holder, int32_t index, int32_t kind, bool apply, bool toServer);

    // ---- Pick-up, throw-away, obstruction
    // The pick-up as the server and the network messages apply it.
    void OnPickedUp(AIWeaponHolder* holder, bool apply);
    // The end of THROWAWAY: ownerless, inactive, falling as a rag doll.
    void ThrowAway();
    // Whether anything lies between the two points of the weapon's frame.
    bool IsPathBlocked(const Vec3& from, const Vec3& to);
    void UpdateAmmoWarning();
    // The multiplayer index of the weapon in the game's usable list (-1: none).
    int32_t GetNetIndex() const { return m_NetIndex; }
    void SetNetIndex(int32_t index) { m_NetIndex = index; }

    // ---- Hit-scan fire: one ray per pellet, scattered in a cube of side spread around the
    // end point; each object hit takes a damage record. Answers (and writes) the last point:
    // the last hit, or the last pellet's end, or the origin without pellets.
    Vec3& FireHitScan(Vec3& lastPoint, const Vec3& origin, const Vec3& direction, float range, float spread,
                      float pierceSoft, float pierceHard, int32_t pellets, float damageScale);
    // The rounds (pellets) player-held weapons have fired by hit scan in this process, and how
    // many of them struck an entity (a creature, a soldier, a target): the player's aim as a
    // run's statistics tell it.
    static uint64_t GetPlayerRoundsFired() { return s_PlayerRoundsFired; }
    static uint64_t GetPlayerRoundsHit() { return s_PlayerRoundsHit; }
    // When the last shots of player-held weapons were fired (session game time, one entry a
    // shot however many pellets it holds), the newest last: the run's own record of its shots,
    // for the scripted runs that look for each one in their capture. A shot of a session whose
    // clock has started again clears the older ones.
    static constexpr size_t kPlayerShotRecords = 256;
    static const std::deque<double>& GetPlayerShotTimes() { return s_PlayerShotTimes; }
    // What the last hit-scan shot's last struck pellet hit (none if all missed, or once gone).
    WorldObject* GetLastShotHit() const { return m_LastShotHit.Get(); }
    // Where a bullet shot starts and where it goes: the aim matrix's translation and forward
    // row, otherwise the muzzle point (0, 0.1, 0.75) and the weapon's forward row.
    void GetShotRay(Vec3& origin, Vec3& direction) const;

    // ---- State
    Animation* GetCurrentAnim() const { return m_pAnim; }
    double GetModeStartTime() const { return m_ModeStartTime; }
    double GetModeEndTime() const { return m_ModeEndTime; }
    void SetModeTimes(double start, double end) {
        m_ModeStartTime = start;
        m_ModeEndTime = end;
    }
    bool GetFiredSinceRest() const { return m_FiredSinceRest; }
    void SetFiredSinceRest(bool fired) { m_FiredSinceRest = fired; }
    uint32_t GetDryClicks() const { return m_DryClicks; }
    void AddDryClick() { ++m_DryClicks; }
    void ClearDryClicks() { m_DryClicks = 0; }
    static uint32_t GetClicksBeforeReload();
    // ---- The classes' tuning
    // The values of the ids first to first + count - 1, in order.
    static void ReadTuningValues(int first, int count, float* out);
    // A dropped weapon's random load: a + floor(u x (b - a + 1)), a and b the values of the two
    // ids truncated, u the next random draw over 2^32.
    static int32_t DrawTuningAmmo(int minValue, int maxValue);
    // Whether the ammunition of fire mode 0 is below the value of the id.
    bool IsAmmoBelowTuning(int value) const;

    double GetLastDryFireTime() const { return m_LastDryFireTime; }
    ScreenSprite* GetHUDSprite(int index) const { return index >= 0 && index < kSpriteCount ? m_Sprites[index] : nullptr; }
    ResourceObjectModel* GetFirstPersonModel() const { return m_FirstPersonModel.Get(); }
    ResourceObjectModel* GetThirdPersonModel() const { return m_ThirdPersonModel.Get(); }
    // A rifle's rounds of the current burst, its muzzle flash and its tracer.
    int32_t GetBurstNum() const { return m_BurstNum; }
    ParticleSystemMuzzleFlash* GetMuzzleFlash() const;
    ParticleSystemTracerFire* GetTracer() const;

    // What the weapons need from above them: the player's "AutoReload" setting. The
    // application installs it; without it there is no automatic reload.
    using AutoReloadSetting = bool (*)();
    static void SetAutoReloadSetting(AutoReloadSetting setting);
    static AutoReloadSetting GetAutoReloadSetting();

protected:
    // ---- The standard mode cycle and its class hooks
    // One frame of the cycle: remote simulation for another machine's player, else the cut-short
    // rules, the chained transitions (at most kMaxTransitionsPerFrame), the pose, the
    // multiplayer flags, the counter sprite and the dry fire.
    void RunModeCycle();
    // The class's shared data; the base's own by default.
    virtual AIWeaponClassData& GetClassData() const;
    // The class's wishes from the desired mode (ammunition allowing).
    virtual bool WantsFire1() const { return false; }
    virtual bool WantsFire2() const { return false; }
    // The magazine maximum of the class (0: it never reloads).
    virtual int32_t GetMagazineMax() const { return 0; }
    // The reserve taken when a reload ends is added to the magazine.
    virtual void AddToMagazine(int32_t /*count*/) {}
    // Whether a reload would fill anything: the magazine short and the holder's reserve of its
    // type not empty (a class of two magazines asks for either).
    virtual bool CanReload(AIWeaponHolder* holder) const;
    // The end of a reload: the magazine filled from the holder's reserve (a class of two
    // magazines fills both).
    virtual void FinishReload(AIWeaponHolder* holder);
    // After the cut-short rules, before the frame's transitions: what a class runs in a mode of
    // its own each frame (a launcher's lock-on sweep), which may change the mode.
    virtual void BeforeTransitions(double /*now*/) {}
    // After the frame's transitions, before the pose: what a class does within the frame (a
    // launcher's grenade leaving part-way into its fire mode).
    virtual void AfterTransitions(double /*now*/) {}
    // The class's fire branches in INHAND, after the reload wish; true when one was taken.
    virtual bool RunFireBranches(double /*now*/) { return false; }
    // The bullet weapons' remote copies fire effect-only shots while a firing flag is set.
    virtual void RunRemoteSimulation(double /*now*/) {}
    // The HUD name key looked up for the weapon name (none: no name shown).
    virtual const char* GetHUDNameKey() const { return nullptr; }
    // Whether the class has a secondary automatic fire (its flag follows FIRE2).
    virtual bool HasSecondaryAutoFire() const { return false; }
    // Whether the primary firing flag follows FIRE1 (a weapon whose every shot sends its own
    // one-shot flag has none).
    virtual bool HasPrimaryAutoFire() const { return true; }
    // A reload the class still owes (one asked for while it could not start): wished again each
    // frame until a reload starts.
    virtual bool HasPendingReload() const { return false; }
    // The class's own transition out of the current mode (a second stance's modes, or a fire
    // mode that returns to it); false leaves the mode to the standard cycle.
    virtual bool AdvanceClassMode(double /*now*/) { return false; }
    // The cycle of a class with a second stance (the zoom, the guided shot), run from its
    // AdvanceClassMode: the way up and a shot in the stance end in the stance, the way down ends
    // in hand. In the stance a wish to leave it (a reload, the weapon lost or put away, the
    // second fire pressed again) starts the way down; otherwise the stance is held, its
    // animation played on, unless the class wants its first fire. The step says what is left
    // to the class.
    enum class SecondStanceStep {
        kNotInIt,  // a mode the standard cycle runs
        kMoved,    // the way up, a shot in the stance or the way down ended
        kLeaving,  // the way down started (IsReloadWished says whether for a reload)
        kFire,     // in the stance, the class's first fire wished: the class fires
        kHeld,     // in the stance, nothing wished
    };
    SecondStanceStep StepSecondStance(double now);

    // Enters a variant of the set: from now, or chained on the previous mode end, for its
    // length (half of it when asked). A set without variants gives a mode of no length.
    void StartAnim(eAIWeaponAnimSet set, double now, bool chained, bool half = false);
    // The same set's variant added to the current end (a reload's length).
    void ExtendAnim(eAIWeaponAnimSet set);
    // The rifles' three sprites when player-held: the magazine counter (two frames: loaded,
    // empty), the weapon's icon (its frame at x of the HUD texture's row 100) and the sight.
    void CreateRifleHUDSprites(int iconFrameX, int sightFrameY = 0);
    // The same three sprites of any weapon, hidden, when player-held: the counter's two frames
    // at x 512 and 608 of the row, the icon at its x of the row, the square sight's frame.
    struct HUDPanelFrames {
        int row;
        int iconX;
        int sightX;
        int sightY;
        int sightSize;
    };
    void CreatePanelHUDSprites(const HUDPanelFrames& frames);
    // The magnification of a weapon with a zoomed second stance: the factor while up (INHAND2,
    // FIRE2), rising over MODE12 and falling over MODE21 with the stage's part gone by, 1
    // otherwise.
    float GetSecondStanceZoom(float zoomFactor) const;
    // Every positional sound of the weapon at the point of its frame.
    void PlaceSoundsAt(const Vec3& local);
    // What a bullet weapon's collidables are: the world model until it has one, and its muzzle
    // flash and tracer made once, beside the weapon, from their resources' names.
    void BuildBulletWeaponCollidables(const std::string& flashResource, const std::string& tracerResource);
    // ---- The rifles' bullet fire
    // One round of the fire mode (0 primary, 1 secondary) with the damage scale; a class with
    // bullet fire makes it with FireBullet.
    virtual void Shoot(int /*fireMode*/, float /*damageScale*/) {}
    // One round: its shot sound from the weapon; for a player on this machine (another
    // machine's player spends and shakes on its own) a round off the magazine, never below
    // nothing, and the camera shake; the muzzle flash at the first-person or the world muzzle,
    // the hit scan (a crouching holder's spread narrowed) and the tracer to where it ended.
    void FireBullet(const BulletFireTuning& fire, SoundSlot shot, int32_t& magazine, const Vec3& muzzlePlayer,
                    const Vec3& muzzleWorld, float damageScale, bool tracer = true);
    // A fire wish taken in hand: the burst counted and the fire mode entered; a round each
    // interval until the burst is over, then a pause in hand (with the tail-off, from the
    // source, when it takes time); the firing flag sent once for a player of a network game.
    // The animations are the fire mode's and the pause's sets (a second stance has its own).
    void RunBurst(const BulletFireTuning& fire, int fireMode, double now, WorldObject* tailOffSource,
                  eAIWeaponAnimSet fireAnim = AIWAS_FIRE1, eAIWeaponAnimSet pauseAnim = AIWAS_INHAND);
    void SetBurstNum(int32_t count) { m_BurstNum = count; }
    // This frame's reload wish, for a class's own transitions.
    bool IsReloadWished() const { return m_ReloadWish; }
    // A remote copy firing the mode: the next round's time is kept in the mode start time, and
    // a long frame catches up within kMaxRemoteShotsPerFrame, so that a stale time never fires
    // a flood.
    void CatchUpRemoteShots(double now, int fireMode, double interval);
    // The burst count kept across a quick save, in the class's own group ("m_BurstNum"): the
    // group declared, read back in a quick-save read, written in a quick-save write.
    // The group is answered, for a class that keeps more in it.
    PQVariableSet* DeclareBurstQuickSave(const char* group);
    void ReadBurstQuickSave(PQVariableSet* set, const char* group);
    void WriteBurstQuickSave();
    // The HUD text of the class's name key ("" without one).
    std::wstring GetHUDName() const;

    // The mode alone, processing untouched (the class's own transitions).
    void SetModeDirect(eAIWeapMode mode) { m_Mode = mode; }
    // The ammunition of the magazine into the holder's reserve, as far as it fits; the count
    // keeps the rest, and the weapon's deletion is queued when nothing is left.
    void GiveAmmoTo(AIWeaponHolder* holder, int32_t type, int32_t& count);

    void SetFirstPersonModel(const std::string& name) { m_FirstPersonModel.SetByName(name); }
    void SetThirdPersonModel(const std::string& name) { m_ThirdPersonModel.SetByName(name); }
    void SetHUDSprite(int index, ScreenSprite* sprite) { m_Sprites[index] = sprite; }
    // The class data of the base itself.
    static AIWeaponClassData& BaseClassData();

private:
    // One pass of the transition loop by the current mode; false when Process must return.
    bool AdvanceMode(double now);
    // Desired RELOAD (or an automatic reload due), not reloading, the magazine short and the
    // holder's reserve not empty. Asked once a frame: the automatic reload spends the clicks.
    bool WantsReload();
    void ApplyPose(double now);
    void ShowRender(bool shown);

    ResourcePtr<ResourceObjectModel> m_FirstPersonModel;
    ResourcePtr<ResourceObjectModel> m_ThirdPersonModel;
    LivePointer<AIEntity> m_Owner;
    AIWeaponHolder* m_Holder = nullptr;  // read only while m_Owner lives
    bool m_PlayerHeld = false;
    eAIWeapMode m_Mode = AIWEAPMODE_NOOWNER;
    eAIWeapMode m_DesMode = AIWEAPMODE_NOOWNER;
    const Matrix44* m_AimMatrix = nullptr;
    LivePointer<WorldObject> m_Target;
    LivePointer<WorldObject> m_LastShotHit;
    Animation* m_pAnim = nullptr;
    double m_ModeStartTime = 0.0;
    double m_ModeEndTime = 0.0;
    double m_LastDryFireTime = 0.0;
    bool m_FiredSinceRest = false;
    static inline uint64_t s_PlayerRoundsFired = 0;
    static inline uint64_t s_PlayerRoundsHit = 0;
    static inline std::deque<double> s_PlayerShotTimes;
    std::array<ResourcePtr<ResourceSound>, kSoundCount> m_Sounds;
    std::array<AudioPlayable*, kSoundCount> m_Playables{};
    std::array<ResourceSound*, kSoundCount> m_PlayableMakers{};
    std::array<AudioPlayable3DExtended*, kSoundCount> m_Playables3D{};
    std::array<ScreenSprite*, kSpriteCount> m_Sprites{};
    uint32_t m_DryClicks = 0;
    LivePointer<Abstract> m_Spawner;
    std::function<void(Abstract*, AIWeapon*)> m_SpawnerTaken;
    bool m_PrimaryFiring = false;
    bool m_SecondaryFiring = false;
    int32_t m_SoundPriority = 1;
    uint32_t m_SoundFlags = 0;
    int32_t m_NetIndex = -1;
    bool m_ReloadWish = false;
    AnimationBlendSet m_Pose;
    PQVariableSet* m_QuickSave = nullptr;
    // The rifles' burst, muzzle flash and tracer (none for a weapon without bullet fire).
    int32_t m_BurstNum = 0;
    PQVariableSet* m_BurstQuickSave = nullptr;
    LivePointer<ParticleSystemMuzzleFlash> m_MuzzleFlash;
    LivePointer<ParticleSystemTracerFire> m_Tracer;
};
