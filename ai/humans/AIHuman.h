// AIHuman: the computer-controlled human soldier, an AI entity with a skinned body, a character
// (the look it wears and the voice it speaks with), carried weapons and ammunition, a schedule of
// three timed key poses (AIThreeStateMatrix) and queued, blended animations chosen by slot from
// the table every soldier shares. The player's soldier derives from it.
//
// Life: built as a grunt; loaded (the text object format fills the properties; a quick load the
// quick-save members on top); on its first activation in play Initialise and StartInPlay run
// once each (never for a dummy); alive while the movement mode is below AIMODE_DYING, after which
// position and heading are refused.
//
// Class-wide data (the animation table, the dead-body model) is counted by users: the first
// soldier made loads it, the last one destroyed frees it.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AIHotspot.h"
#include "ai/AIPickupItem.h"
#include "ai/AIThreeStateMatrix.h"
#include "ai/AITypes.h"
#include "ai/humans/AIAnimationQueue.h"
#include "ai/humans/AIHumanAnimationTable.h"
#include "ai/humans/AIHumanState.h"
#include "ai/humans/AIHumanTypes.h"
#include "ai/humans/ResourceHumanCharacter.h"
#include "audio/SpeechLine.h"
#include "core/LivePointer.h"
#include "models/PostAnimUpdater.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/AIWeaponHolder.h"

class AIAction;
class AIAnimation;
class AIHotspot;
class AIMovementPlanner;
class AISquad;
class AudioPlayable;
class AvoidanceVolume;
class PQVariable;
class ResourceObjectModel;
class ResourceObjectAnimationSet;
class ResourceSound;

class AIHuman : public AIEntity,
                public AIThreeStateMatrix,
                public AIHumanStateData,
                public PostAnimUpdater,
                public HumanSpeaker,
                public AIWeaponHolder,
                public AIKneelingEntity,
                public AIPickupCarrier {
    PQ_DECLARE_CLASS(AIHuman)
public:
    static constexpr int kCarriedWeapons = AIWT_NUMCARRIEDWEAPS;
    static constexpr int kAmmoKinds = 8;
    static constexpr int kStartWeaponSlots = 3;
    // Eye height above the feet along the body's up axis.
    static constexpr float kEyeHeight = 1.75f;
    static constexpr int kTableRows = AIHUMAN_MAX_TYPES__DO_NOT_USE;

    AIHuman();  // a grunt
    // In play the weapons go; the planner, queue and avoidance volumes; a class user.
    ~AIHuman() override;

    // ---- Properties --------------------------------------------------------------------------
    // The entity's, then "Human_Type", "Character", "Weapon_Active", "Weapon_Stowed1" to "10",
    // "CanBreakIgnore", the personal chances, "StartWeapons", "Death", "Name", "GunVisible",
    // "DropToGround", "DoSalute", "SaluteRadius" and the group "QUICKSAVE_AIHuman".
    void DeclareVariables() override;
    // "AIHUMAN_NOTYPE" (and any value past the last type) reads as a grunt; start-weapon slots
    // switch their type's flag on and read back "AIWT_NONE".
    void ReadVariables() override;
    void WriteVariables() override;
    // The squad is the entity's group when that is a squad; the member id follows.
    void OnVariablesRead() override;

    // ---- Kind and class data
    bool IsA(eAITypeID type) const override { return type == AITYPEID_HUMAN || type == AITYPEID_ENTITY; }
    void AddClassUser() override;
    void RemoveClassUser() override;
    void FreeClassData() override;
    void LoadClassData() override;
    static int GetClassUsers();
    // The table every soldier shares; null while no soldier lives.
    static AIHumanAnimationTable* GetAnimationTable();

    // ---- Type and character
    eAIHumanType GetHumanType() const { return m_eHumanType; }
    eAIHumanType GetSpeakerHumanType() const override { return m_eHumanType; }
    ResourceHumanCharacter* GetCharacter() const { return m_Character.Get(); }
    // One of the characters of that type, in the resource manager's order, at a random index
    // below the last (the only one when there is one); nothing changes when there is none.
    void PickCharacter(eAIHumanType type);
    // The type, a character for it (a grunt's when it has none), the character's model, the
    // animation row, the bones and the type's default start weapon.
    void SetHumanType(eAIHumanType type);
    void ApplyCharacterOverrides();
    bool Say(int32_t speechSet);
    const ResourcePtr<ResourceStringTable>& GetCharacterNames() const override { return m_CharacterNames; }
    void PickCharacterName(const ResourcePtr<ResourceStringTable>& entry) override { m_CharacterNames = entry; }
    static constexpr const char* kDefaultCharacterName = "GRUNT";
    // The default start weapon of a type; AIWT_NONE for none or a value outside the types.
    static eAIWeaponType GetDefaultStartWeapon(eAIHumanType type);
    // The flags cleared; the type's default flagged (the Mk4 alone in a multiplayer game).
    void ResetStartWeaponFlags();
    bool GetStartWeapon(eAIWeaponType type) const;
    bool IsOwnedWeapon(eAIWeaponType type) const;

    // ---- Placement
    // The spine point while a scripted animation plays; while a quick save is written of a body
    // flying after a blast, where the flight began; otherwise the matrix's translation.
    Vec3 GetPosition() const override;
    // Refused from AIMODE_DYING on; otherwise SetPositionAndKeys.
    void SetPosition(const Vec3& position) override;
    // The translation, the matrix made upright, all three keys.
    void SetPositionAndKeys(const Vec3& position);
    // Refused from AIMODE_DYING on: a turn about the vertical axis, keeping the position; all
    // three keys take it.
    void SetHeading(float radians) override;
    // Up (0, 1, 0), side = up x forward, forward = side x up, translation kept; a copy while a
    // quick save is read. A forward that has no horizontal part keeps the matrix.
    static void MakeUpright(const Matrix44& in, Matrix44& out);

    // ---- Start and first initialisation
    // Once per soldier, never for a dummy: timers, dropped to the ground, keys and eye.
    void StartInPlay() override;
    // Once per soldier, never for a dummy: collision, the planner from tuning, the hit sound,
    // then the start weapons.
    void BuildCollidables() override;
    bool HasStarted() const { return m_bStartedInPlay; }
    // Builds the flagged start weapons (the lowest type in hand) and consumes the flags; after a
    // quick load the loaded weapons are owned again instead.
    void CreateStartWeapons();

    // ---- Weapons and ammunition
    // A new weapon of the carried type's class; none for another type or a class this build
    // does not have.
    static AIWeapon* MakeWeapon(eAIWeaponType type);
    AIWeapon* GetActiveWeapon() const { return m_pActiveWeapon.Get(); }
    void SetActiveWeapon(AIWeapon* weapon) { m_pActiveWeapon.Set(weapon); }
    // The carried weapon of the type; none for a type outside the carried ones.
    AIWeapon* GetCarriedWeapon(eAIWeaponType type) const;
    AIWeapon* GetPendingWeapon(eAIWeaponType type) const;
    AIWeapon* GetSwitchWeapon() const { return m_pSwitchWeapon.Get(); }
    AIEntity* GetHolderEntity() override { return this; }
    // Kinds outside 0 to 7 count nothing.
    int32_t GetAmmo(int32_t kind) const override;
    int32_t GetMaxAmmo(int32_t kind) const;
    // Only the player sets maxima; a soldier accepts no ammunition.
    void SetMaxAmmo(int32_t kind, int32_t maximum);
    const std::array<int32_t, kAmmoKinds>& GetSavedAmmo() const { return m_anSavedAmmo; }
    // At most the count; a negative amount or a kind outside takes nothing.
    int32_t TakeAmmo(int32_t kind, int32_t amount) override;
    // At most the room left; the local player hears it and the HUD shows what was added.
    int32_t AddAmmo(int32_t kind, int32_t amount) override;
    bool HasWeapon(eAIWeaponType type) const { return GetCarriedWeapon(type) != nullptr; }
    AIWeapon* GetWeaponOfType(eAIWeaponType type) const override { return GetCarriedWeapon(type); }
    bool HasWeaponOfType(eAIWeaponType type) const override { return HasWeapon(type); }
    // Into the slot of its type, owned, stowed and hidden; taken up when nothing is in hand.
    void AddWeapon(AIWeapon* weapon) override;
    void TakePendingWeapon(eAIWeaponType type) override;
    // The weapons the player may pick up later, made in advance (not the start weapons', the
    // missile launcher's or the fake's); the ammunition is kept for a restart.
    void CreatePendingWeapons(bool playerHeld);
    // A soldier takes up only a mounted double gun; the player takes anything.
    void SwitchToWeapon(AIWeapon* weapon) override;
    // Stands one unit behind the gun, facing as it does, and mans it; the weapon in hand is
    // stowed and hidden. A psi-ops soldier mans nothing.
    void ManStaticGun(AIWeapon* gun);
    // The mounted gun in hand is let go and the best carried weapon taken up (none without one).
    void LeaveStaticGun();
    // The first carried weapon with ammunition, else the first carried, else none.
    AIWeapon* GetBestCarriedWeapon() const;
    void SetSwitchWeapon(AIWeapon* weapon);
    // The switch is done: no weapon waits to be taken up.
    void ClearSwitchWeapon() { m_pSwitchWeapon.Set(nullptr); }
    // The carried slot of the type holds the weapon (none empties it); a type outside the
    // carried ones changes nothing.
    void SetCarriedWeapon(eAIWeaponType type, AIWeapon* weapon) {
        if (type >= 0 && type < kCarriedWeapons) m_apCarriedWeapons[size_t(type)].Set(weapon);
    }
    // The pending slot of the type holds the weapon (none empties it); a type outside the
    // carried ones changes nothing.
    void SetPendingWeapon(eAIWeaponType type, AIWeapon* weapon) {
        if (type >= 0 && type < kCarriedWeapons) m_apPendingWeapons[size_t(type)].Set(weapon);
    }
    // The ammunition counts go back to the copy the pending weapons' set-up saved.
    void RestoreSavedAmmo() { m_anAmmo = m_anSavedAmmo; }
    // The weapon in hand leaves the soldier: dropped into the world with some ammunition, or gone
    // with a psi-ops soldier.
    void DropActiveWeapon();
    // The carried weapons are deleted and the hand emptied (a mounted gun is forgotten).
    void DeleteAllWeapons();
    // "GunVisible": the weapon in hand is shown or hidden at once, and stays so with the body.
    void SetGunOn(bool on) {
        m_bGunState = on;
        if (AIWeapon* weapon = m_pActiveWeapon.Get()) weapon->SetRender(on);
    }
    // In a multiplayer game, a soldier that is not this machine's player.
    bool IsRemoteCopy() const;
    bool IsRemotePlayer() const override { return IsRemoteCopy(); }
    bool IsLocalPlayerInMultiplayer() const override;
    // The player's pickup sound; a soldier has none.
    virtual void PlayPickupSound() {}
    // A pick-up call for this holder: kind 0 is a weapon (the weapons' own rule), any other kind
    // a pickup item (the entity's).
    void OnNetPickedUp(int32_t index, int32_t kind, bool apply, bool request) override;
    // The mounted double gun blends its aim: the nine aim slots (59 to 67) take the gun's nine
    // weights in order, each at its animation's length times the time scale.
    void BlendStaticGunAim(const float weights[9], float timeScale);
    // The gun hands the soldier who mans it its weights and phase each frame.
    void PoseAtMountedGun(const float weights[9], float phase) override { BlendStaticGunAim(weights, phase); }
    // The blend BlendStaticGunAim applies: one entry per aim slot that has an animation, in
    // slot order, a weight of 0 included.
    void BuildStaticGunAimBlend(const float weights[9], float timeScale, AnimationBlendSet& out) const;
    // Refused while flying.
    void SetSpecialMode(eAIHumanSpecialMode mode) {
        if (m_HumanSpecialMode != AIHSM_FLYING) m_HumanSpecialMode = mode;
    }
    bool HasInitialised() const { return m_bInitialised; }

    // ---- Copies
    AIEntity* Clone() override;
    void CopyHumanStateTo(AIHuman* target);

    // ---- Body and bones
    void SetRender(bool render) override;
    // The box stands on the position (or follows the spine bone while a scripted animation
    // plays); the body is animated, or stands in its idle pose without animations.
    void UpdateBounds() override;
    // The weapon goes to the hand after the body was animated, unless a mounted gun is manned.
    void PostAnimUpdate() override;
    // The weapon in hand at the gun bone, turned by the grip.
    void PlaceWeaponAtGunBone();
    void RebindBones();
    int32_t GetSpineBone() const { return m_nSpineBone; }
    int32_t GetGunBone() const { return m_nGunBone; }
    int32_t GetLeftHandBone() const { return m_nLeftHandBone; }
    Matrix44 GetViewMatrix(bool chase) const override;
    const Matrix44& GetEyeMatrix() const { return m_mEyeMatrix; }

    // ---- Animation
    AIAnimationQueue& GetAnimationQueue() { return *m_pAnimationQueue; }
    // Fills the type's row from the model (once a row); without a model the soldier is hidden
    // and every cell is emptied.
    void BuildAnimationTable(eAIHumanType type);
    // The slot's set for the soldier's type, pushed with its pose and flags.
    void PlayAnimSlot(int slot, int variant);
    void PlayAnimSlot(int slot, int variant, float weightStart, float weightEnd);
    void PlayAnimSlot(int slot, int variant, float weightStart, float weightEnd, float phaseStart,
                      float phaseEnd, double duration);
    // Slot a (random variant) when a random fraction is not above the chance, else slot b.
    void PlayAnimSlotByChance(int slotA, int slotB, float chance);
    // Plays the slot at once, re-keying the schedule to end with it.
    void PlayAnimSlotNow(int slot, int variant, float transition);
    // A scripted animation played in place: the body turns (unless keepOrientation) and moves
    // so that the animation's spine starts where the spine stands, and ends at m_mWorldEndAnim.
    void PlayScriptedAnimation(AIAnimation* animation, bool keepOrientation) override;
    const Matrix44& GetWorldEndAnim() const { return m_mWorldEndAnim; }

    // ---- Accessors
    eAIHumanSpecialMode GetSpecialMode() const { return m_HumanSpecialMode; }
    void SetSpecialModeValue(eAIHumanSpecialMode mode) { m_HumanSpecialMode = mode; }
    const Vec3& GetSize() const { return m_vSize; }
    AIMovementPlanner* GetMovementPlanner() const { return m_pMovementPlanner.get(); }
    AvoidanceVolume* GetAvoidance(int index) const;
    // The soldier's squad while it lives; answered here, without a call, while no object has
    // died since the last look (script actions ask it of every soldier they set off).
    AISquad* GetSquad() const {
        AISquad* squad = nullptr;
        return m_pSquad.GetIfChecked(squad) ? squad : CheckSquad();
    }
    int32_t GetSquadMemberId() const { return m_nSquadMemberID; }
    bool GetGunState() const { return m_bGunState; }
    bool GetDropToGround() const { return m_bDropToGround; }
    bool GetShouldUsePelvisPos() const { return m_bShouldUsePelvisPos; }
    void SetShouldUsePelvisPos(bool use) { m_bShouldUsePelvisPos = use; }
    const Vec3& GetBonePos() const { return m_vBonePos; }
    ResourceSound* GetHitSoundResource() const;
    // One key of a body thrown by a blast: where it is after the time step, and whether it is
    // the last (the landing).
    struct FlightKey {
        Matrix44 matrix;
        float time = 0.0f;
        int32_t index = 0;
        bool last = false;
    };
    void AddFlightKey(const Matrix44& key) { m_FlightPath.push_back({key, 0.0f, int32_t(m_FlightPath.size()), false}); }
    void AddFlightKey(const FlightKey& key) { m_FlightPath.push_back(key); }
    size_t GetFlightKeyCount() const { return m_FlightPath.size(); }
    const std::deque<FlightKey>& GetFlightPath() const { return m_FlightPath; }

    // ---- Squad membership (the squad writes these)
    void SetSquadMemberId(int32_t id) { m_nSquadMemberID = id; }
    int32_t GetSquadPathSegment() const { return m_nSquadPathSegment; }
    void SetSquadPathSegment(int32_t segment) { m_nSquadPathSegment = segment; }
    double GetLastManDownTime() const { return m_dLastManDownTime; }
    void SetLastManDownTime(double time) { m_dLastManDownTime = time; }
    int32_t GetDropshipSide() const { return m_nDropShipSide; }
    void SetDropshipSide(int32_t side) { m_nDropShipSide = side; }
    const Vec3& GetAttachOffset() const { return m_vAttachOffset; }
    void SetAttachOffset(const Vec3& offset) { m_vAttachOffset = offset; }
    float GetBackupVulnerability() const { return m_fBackupVulnerability; }
    // The squad lets the soldier out of its dropship: shown, processed again, in the dropship's
    // special mode and out of harm's way until it stands (its vulnerability kept aside).
    void LeaveDropship();

    // ---- Behaviour operations (AIHumanBehaviour.cpp): what scripts, the squad, the states and
    // the damage code call to change what the soldier does.
    // Refused on the dead, on the dying unless to death, and when unchanged; the mode before an
    // effective change is kept as the previous one.
    void SetMode(eAIMode mode);
    eAIMode GetPrevMode() const { return m_ePrevMode; }
    // Told to ignore while attacking: the mode it had before it stopped to fight.
    void OnAlertChanging(eAIAlert alert);
    // The squad hears of it.
    void OnAlertChanged(eAIAlert alert) override;
    void IgnoreTemporarily(float seconds);
    double GetTemporaryIgnoreTime() const { return m_dTemporaryIgnoreTime; }
    eAIAlert GetBackupAlertState() const { return m_eBackupAlertState; }
    // Only an alert soldier kneels, at its personal chance; the hot spot it holds decides.
    void SetKneeling(bool kneel) override;
    bool IsKneeling() const { return m_bKneeling; }
    void SetPersonalKneelChance(float percent) { m_fPersonalKneelChance = percent; }
    // The nearest free hot spot of the type within the radius becomes the soldier's.
    void GoToHotSpots(eAIHotspotType type, float radius);
    void StopGoToHotSpots();
    AIHotspot* GetHotSpot() const;
    // The object whose matrix the soldier rides on (a dropship); none allowed.
    void SetAttachMatrixObject(Abstract* object);
    Abstract* GetAttachMatrixObject() const { return m_pAttachMatrixObject.Get(); }
    // Whether the player came strictly within the salute radius (once).
    bool CheckSalute();
    void DoSalute();
    void SetDoSalute(bool salute) { m_bDoSalute = salute; }
    void SetSaluteRadius(float radius) { m_fSaluteRadius = radius; }
    // A scripted animation (or a set's variants) looped for a time, or a number of times.
    void PlayAnimLoop(AIAnimation* animation, ResourceObjectAnimationSet* set, eAIHumanStandardPose pose,
                      double maxTime, int32_t maxReps, bool now);
    void PlayLoopAnimRepetition();
    double GetLoopAnimMaxTime() const { return m_dLoopAnimMaxTime; }
    int32_t GetLoopAnimMaxReps() const { return m_nLoopAnimMaxReps; }
    int32_t GetLoopAnimReps() const { return m_nLoopAnimReps; }
    // Played now, or kept to be played after the delay (a later call replaces it).
    void PlaySound(ResourceSound* resource, int32_t rank, double delay);
    AudioPlayable* GetEffectSound() const { return m_pEffectSound; }
    void TryNoticePlayer(double now);
    void TryIdleComment(double now);
    // A hopper came near: the soldier ducks (not a psi-ops one) and may say so.
    void OnEntityNear(AIEntity* other) override;
    // The soldier killed the entity: a kill line, perhaps a celebration, else it looks again.
    void OnEntitySighted(AIEntity* killed) override;
    bool GetForceToSpot() const { return m_bForceToSpot; }
    // The next man-down line of any soldier waits a random interval after the time.
    static void ScheduleManDown(double time);
    // The class-wide speech timers.
    static double GetNextNoticePlayerTime();
    static double GetNextCommentTime();
    static double GetNextManDownTime();
    static double GetLastThankPlayerTime();
    static double GetLastGreatShotTime();
    static double GetLastBlindedTime();
    // A negative strength makes the soldier immune; whether its health is gone.
    bool LoseHealth(float amount, float strength);
    void ResetStuckTimer() { m_nStuckTimer = 0; }
    void AddStuckTime() { ++m_nStuckTimer; }
    bool IsStuck() const { return m_nStuckTimer > 3; }
    int32_t GetStuckTimer() const { return m_nStuckTimer; }
    // Hidden and off the process lists, and so in its properties (a boarded dropship).
    void Stow();

    // ---- Think (AIHumanThink.cpp): the frame, turning, spotting and fighting.
    // The body follows its key schedule every frame; at the end of each animation segment the
    // soldier thinks through the state tree. Nothing while a mounted gun is manned.
    void Process() override;
    // With a positive lead time where the soldier will be then, else where it is: three quarters
    // up its box.
    Vec3 GetTargetPoint(float leadTime) override;
    // Only bugs, by kind.
    float GetTargetPriority(AIEntity* entity) override;
    // The rag-doll of a dead soldier hit the world hard: blood and the hit sound above 25.
    void OnImpact(const Vec3& position, const Vec3& direction, float strength, int part);
    void OnRagDollImpact(const Vec3& position, const Vec3& direction, float strength, int part) override {
        OnImpact(position, direction, strength, part);
    }
    // Picks a target and sets the alert state; whether the soldier has a target afterwards.
    bool Spot(double now);
    // One attack step: a grenade, or fire (or hold) with the aiming animations blended.
    void FightTarget(double now);
    void ResetAim() { m_vLastAim = {0, 0, 1}; }
    const Vec3& GetLastAim() const { return m_vLastAim; }
    void SetLastAim(const Vec3& aim) { m_vLastAim = aim; }
    // The turn decision: an object, else a heading in [-pi, pi], else the target (or the
    // break-ignore target), the squad slot's heading, the hot spot's angle, else an attract turn
    // by chance unless attacking. Whether a turn animation was started.
    bool TryTurnTo(Abstract* object, float angle, float tolerance, int leftSlot, int rightSlot);
    bool TurnTowardsPoint(const Vec3& point, float tolerance, int leftSlot, int rightSlot);
    bool TurnToHeading(float heading, float tolerance, int leftSlot, int rightSlot);
    // A scripted turn: what to face (watched), the heading when there is no object, and the
    // actions run once it faces it; the mode becomes AIHSM_TURN unless flying.
    void TurnToFace(Abstract* object, float angle, const std::vector<AIAction*>& actions);
    void SetTurnToFaceActions(const std::vector<AIAction*>& actions);
    Abstract* GetTurnToFaceObject() const { return m_pTurnToFaceObject.Get(); }
    float GetTurnToFaceAngle() const { return m_fTurnToFaceAngle; }
    size_t GetTurnToFaceActionCount() const { return m_pTurnToFaceActionList.size(); }
    // ---- Grenades and the psi-ops beam (AIHumanGrenade.cpp)
    bool TryThrowGrenade(double now);
    void FirePsiOpsBeam();
    void ShowPsiOpsBeam(const Vec3& start, const Vec3& end);
    // ---- Damage and death (AIHumanDamage.cpp)
    // Hurt by type (the player's and other soldiers' shots take nothing), blinded by light; a
    // death by a blast or a punch throws the body, by heat burns it, otherwise it falls fitted
    // to the ground; the dead drop their weapon and grenades.
    void ApplyDamage(DamageInfo& info) override;
    void Kill(bool setOnFire, bool gib, float gibForce) override;
    // The death slot by the direction in the soldier's frame; the body posed at its end, laid on
    // the ground and pushed off what it would lie in.
    void PlayDeathAnimation(const Vec3& direction, int leftSlot, int rightSlot, int frontSlot, int backSlot);
    // The flight of a body thrown away from the origin: at most 11 tries, each tilted upwards,
    // for a landing on level ground.
    void LaunchBody(const Vec3& origin, const Vec3& direction, float strength);
    // The dead-body model under rag-doll control; with finish the death is completed.
    void Gib(float force, bool finish);
    // One or more hand-grenade pickups thrown from the body (never more than ten).
    void DropAmmoBundles();
    // The last of a death: out of its group, no target, no avoidance, dead and not processed,
    // its detail level held.
    void BecomeCorpse();
    // The think's members the states and tests read.
    double GetRethinkTime() const { return m_dRethinkTime; }
    void SetRethinkTime(double time) { m_dRethinkTime = time; }
    bool GetBypassSequencerAdvance() const { return m_bBypassSeuquencerAdvance; }
    void SetForceToSpot(bool force) { m_bForceToSpot = force; }
    double GetLastSpottingTime() const { return m_dLastSpottingTime; }
    double GetLastFireTime() const { return m_dLastFireTime; }
    void SetLastFireTime(double time) { m_dLastFireTime = time; }
    double GetLastGrenadeTime() const { return m_dLastGrenadeTime; }
    void SetLastGrenadeTime(double time) { m_dLastGrenadeTime = time; }
    double GetNextAttractTime() const { return m_dNextAttractTime; }
    float GetBlindTime() const { return m_fBlindTime; }
    void SetBlindTime(float time) { m_fBlindTime = time; }
    float GetKneelTimer() const { return m_fKneelTimer; }
    AIEntity* GetBreakIgnoreTarget() const { return m_pBreakIgnoreTarget.Get(); }
    void SetBreakIgnoreTarget(AIEntity* target) { m_pBreakIgnoreTarget.Set(target); }
    bool GetBreakIgnore() const { return m_bBreakIgnore; }
    void SetBreakIgnore(bool can) { m_bBreakIgnore = can; }
    void SetGunStateValue(bool on) { m_bGunState = on; }
    void SetPersonalGrenadeChance(float percent) { m_fPersonalGrenadeChance = percent; }
    void SetPersonalAttractTurnChance(float percent) { m_fPersonalAttractTurnChance = percent; }
    int32_t GetPreviousSpeed() const { return m_nPreviousSpeed; }
    bool WasSentry() const { return m_bWasSentry; }
    void SetWasSentry(bool was) { m_bWasSentry = was; }
    int32_t GetSaluteStage() const { return m_nSaluteStage; }
    int32_t GetDropshipStage() const { return m_nDropShipStage; }
    void SetDropshipStage(int32_t stage) { m_nDropShipStage = stage; }
    void SetAccuratePoints(bool accurate, float headingDegrees) {
        m_bAccuratePoints = accurate;
        m_fAccuratePointHeading = headingDegrees;
    }
    bool GetAccuratePoints() const { return m_bAccuratePoints; }
    void SetGibNotLaunch(bool gib, float force) {
        m_bGibNotLaunch = gib;
        m_fGibForce = force;
    }

    // Per-frame counters the session's statistics print ("AIHumans: animated/processed").
    static uint16_t s_nHumansProcessed;
    static uint16_t s_nHumansAnimated;

protected:
    // The radius of avoidance volume 0 or 1 the set-up gives (computer-controlled entities steer
    // round it): a soldier's capsule for both; the player keeps its own.
    virtual float AvoidanceVolumeRadius(int index) const;

    // The reserve counts themselves, for the player's "AmmoStowed" properties (bound before the
    // maxima are known) and its clamp at set-up.
    std::array<int32_t, kAmmoKinds>& AmmoCounts() { return m_anAmmo; }

private:
    friend struct AIHumanQuickSave;
    friend class AIHumanStateRoot;
    friend class AIHumanStateIdle;
    friend class AIHumanStateAlert;
    friend class AIHumanStateAttack;
    friend class AIHumanStateDying;
    friend class AIHumanStateMoving;
    friend class AIHumanStateSpecial;
    friend class AIHumanStateSpecialGrenade;
    friend class AIHumanStateSpecialAnim;
    friend class AIHumanStateSpecialAnimLoop;
    friend class AIHumanStateSpecialStaticGun;
    friend class AIHumanStateSpecialDropship;
    friend class AIHumanStateSpecialSentry;
    friend class AIHumanStateSpecialTurn;
    friend class AIHumanStateSpecialLookPlayer;
    // The turn step: the slot's first variant played, keys 1 and 2 turned about the vertical
    // axis by the angle (positive to the right) from key 1, upright, not moving.
    void TurnStep(float angle, int slot);
    // The class-wide dead-body model; none while it is not loaded.
    static ResourceObjectModel* DeadBodyModel();
    // The first variant's length of the slot; 0 without one.
    double SlotLength(int slot) const;
    // The clear moving flags of keys 1 and 2.
    void StopKeys();
    template <class F>
    void VisitQuickSave(PQVariableSet* group, F visit);
    // The carried weapon in hand shown with the body, unless the gun is off.
    void RenderWeaponInHand(bool render);
    // A scripted animation plays: the weapon in hand is held and aims at nothing.
    void HoldWeaponForScript();
    // The hit sound of the soldiers' effects resource; none without one.
    static ResourceSound* EffectsHitSound();
    // A class-wide animation set of the slot for the soldier's type.
    ResourceObjectAnimationSet* SlotSet(int slot) const;
    int32_t SlotPose(int slot) const;
    int32_t SlotFlags(int slot) const;
    // The spine's posed matrix (world space); the world matrix without a spine bone.
    Matrix44 SpineMatrix() const;
    // The centre of the spine bone's box.
    Vec3 SpineCentre() const;
    float LowestBodyPoint() const;
    void PoseAt(AIAnimation* animation, float time);
    void DropToGround();
    void DeclareQuickSave(PQVariableSet* set);
    // The effect sound's playable handed back to its sound.
    void ReleaseEffectSound();
    void ReadQuickSave();
    void WriteQuickSave();
    // GetSquad's look after a death: the squad checked alive and a squad again.
    AISquad* CheckSquad() const;

    // What the scripts' soldier and squad actions set, first of the soldier's own fields and
    // next to the special mode: an action reaches the soldier through its first line (the class
    // test), and of a level's thousands of soldiers each spans two pages; a field far from that
    // line is on the other page as often as not, one more address translation per action.
    SerialPointer<AISquad> m_pSquad;
    // The squad reads these two of every member whenever it places one: side by side.
    int32_t m_nSquadMemberID = -1;
    int32_t m_nSquadPathSegment = 0;
    SerialPointer<AIWeapon> m_pActiveWeapon;
    SerialPointer<AIEntity> m_pBreakIgnoreTarget;
    bool m_bBreakIgnore = false;
    bool m_bGunState = true;
    bool m_bAccuratePoints = false;
    bool m_bWasSentry = false;
    float m_fAccuratePointHeading = 0.0f;
    float m_fPersonalGrenadeChance = 100.0f;
    float m_fPersonalAttractTurnChance = 100.0f;
    float m_fPersonalKneelChance = 100.0f;
    // What every frame of a soldier reads and writes (its think, its pose, its bounds), side by
    // side: a level holds thousands of soldiers, and each field on a line of its own is one more
    // miss per soldier per frame.
    eAIHumanSpecialMode m_HumanSpecialMode = AIHSM_NONE;
    int32_t m_nSpineBone = 0;
    Vec3 m_vSize{1, 2, 1};
    bool m_bShouldUsePelvisPos = false;
    bool m_bBypassSeuquencerAdvance = false;
    float m_fKneelTimer = -1.0f;
    float m_fBlindTime = 0.0f;
    RenModel* m_pBodyModel = nullptr;  // compared only, never followed
    double m_dRethinkTime = -1.0;
    double m_DelayedSFX_Time = -999.0;
    double m_dLastAnimUpdateTime = 0.0;
    Vec3 m_vBonePos{0, 0, 0};
    SerialPointer<Abstract> m_pAttachMatrixObject;
    Matrix44 m_mEyeMatrix;
    eAIHumanType m_eHumanType = AIHUMAN_KELTAN_GRUNT;
    ResourcePtr<ResourceHumanCharacter> m_Character;
    std::array<SerialPointer<AIWeapon>, kCarriedWeapons> m_apCarriedWeapons;
    std::array<SerialPointer<AIWeapon>, kCarriedWeapons> m_apPendingWeapons;
    SerialPointer<AIWeapon> m_pSwitchWeapon;
    std::array<bool, kCarriedWeapons> m_abStartWeapons{};
    std::array<bool, kCarriedWeapons> m_abOwnedWeapons{};
    std::array<int32_t, kAmmoKinds> m_anMaxAmmo{};
    std::array<int32_t, kAmmoKinds> m_anAmmo{};
    std::array<int32_t, kAmmoKinds> m_anSavedAmmo{};
    std::unique_ptr<AIAnimationQueue> m_pAnimationQueue;
    AudioPlayable* m_pHitSound = nullptr;  // made from m_HitSoundResource
    ResourcePtr<ResourceSound> m_HitSoundResource;
    Vec3 m_vLastAim{0, 0, 1};
    Matrix44 m_mWorldEndAnim;
    double m_dLastSpottingTime = -1.0;
    double m_dNextAttractTime = 0.0;
    bool m_bJustTurned = false;
    bool m_bTargetDied = false;
    double m_dLastFriendlyFireTime = 0.0;
    double m_dLastPlayerLookTime = 0.0;
    double m_dLastLowHealthTime = 0.0;
    double m_dLastManDownTime = 0.0;
    double m_dLastThankPlayerTime = 0.0;
    double m_dLastGreatShotTime = 0.0;
    double m_dLastBlindedTime = 0.0;
    double m_dLastHurtTime = 0.0;
    double m_dLastAttackTime = 0.0;
    bool m_bThrowingGrenade = false;
    double m_dLastGrenadeTime = 0.0;
    double m_dLastFireTime = 0.0;
    int32_t m_nGunBone = 0;
    int32_t m_nLeftHandBone = 0;
    std::string m_SpineBoneName, m_GunBoneName, m_LeftHandBoneName, m_LeftHandBoneName2;
    std::unique_ptr<AIMovementPlanner> m_pMovementPlanner;
    std::array<std::unique_ptr<AvoidanceVolume>, 2> m_apAvoidance;
    float m_fPreviousGradient = 0.0f;
    int32_t m_nPreviousSpeed = 0;
    eAIMode m_ePrevMode = AIMODE_STILL;
    AIAnimation* m_pLoopAnim = nullptr;  // found again by id in the animation registry
    SerialPointer<Abstract> m_pLoopAnimSet;
    double m_dLoopAnimMaxTime = 0.0;
    int32_t m_nLoopAnimReps = 0;
    int32_t m_nLoopAnimMaxReps = 0;
    double m_dLoopAnimTimeStart = 0.0;
    eAIHumanStandardPose m_eLoopAnimStandardPose = STANDARD_POSE_NONE;
    int32_t m_nStuckTimer = 0;
    // Keys of a body thrown by a blast; the first is where the flight began.
    std::deque<FlightKey> m_FlightPath;
    bool m_bStartedInPlay = false;
    bool m_bInitialised = false;
    Vec3 m_vAttachOffset{0, 0, 0};
    int32_t m_nDropShipStage = 0;
    int32_t m_nDropShipSide = 0;
    bool m_bKneeling = false;
    int32_t m_nAccuratePointWait = 0;
    bool m_bGibNotLaunch = false;
    float m_fGibForce = 5.0f;
    SerialPointer<Abstract> m_pHotSpot;
    bool m_bForceToSpot = false;
    SerialPointer<Abstract> m_pTurnToFaceObject;
    float m_fTurnToFaceAngle = -3.14159265f;
    std::vector<SerialPointer<Abstract>> m_pTurnToFaceActionList;
    ResourcePtr<ResourceStringTable> m_CharacterNames{std::string(kCharacterNameTable)};
    float m_fBackupVulnerability = 0.0f;
    eAIAlert m_eBackupAlertState = AIALERT_IDLE;
    SerialPointer<Abstract> m_DelayedSFX_Resource;
    AudioPlayable* m_pEffectSound = nullptr;  // made by m_EffectSoundResource
    AudioPlayable* m_pEffectSound3D = nullptr;  // the same playable when it is positional
    SerialPointer<ResourceSound> m_EffectSoundResource;
    int32_t m_DelayedSFX_Rank = 0;
    int32_t m_nPlayerValueA = 0;
    int32_t m_nPlayerValueB = -1;
    bool m_bDropToGround = true;
    bool m_bDoSalute = false;
    int32_t m_nSaluteStage = 0;
    float m_fSaluteAngle = 0.0f;
    float m_fSalutePrevAngle = 0.0f;
    float m_fSaluteRadius = 10.0f;
    double m_dTemporaryIgnoreTime = -1.0;
    // The quick-save variables in group order, kept so that reading and writing look nothing up.
    std::vector<PQVariable*> m_QuickSaveVariables;
    PQVariableSet* m_QuickSaveSet = nullptr;
};
