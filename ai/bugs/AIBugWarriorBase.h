// AIBugWarriorBase: the warrior bugs, every kind of which derives from it (the royal warriors,
// the tigers and the rhino reach it through IsA). This slice holds what level scripts set on a
// warrior and the requests they make of it; the warriors' behaviour is not built yet, so a
// request is recorded (the pending special action, the scripted animation) for the decision
// step that will act on it.
//
// Properties: "Waypoints_Narrow" (bool), "Override_AnimSet" (an animation set: while set, the
// warrior plays animations of that set in place of its own decisions), "Moving_ZigZag" (bool),
// "Allow_Fast_Run" (the speed mode, 1 no fast running, 2 fast running allowed), "Special_Mode";
// the ignore radius and its height band are set by scripts only.
//
// Class-wide: the two distances of the warriors' rumble, how far away a charging warrior is
// heard at most and where it falls silent; -1 until the first warrior sets them from its
// tuning; the audio tweakers read and write them.
//
// Until the warriors' own behaviour is built, a warrior walks: toward its next waypoint (a
// spawner hands its first) at kWalkSpeed, turned to face it, its walk queued again on its blend
// set each time the last one has run out; within kWaypointReach of the waypoint, the one after it
// becomes the next. Without a waypoint, or from dying on, it stands. It wears the model named
// kModelName and walks the first animation of the set named kWalkSetName, where the level's
// resources hold them (looked up by name once it is first processed; a level without them
// leaves its warriors bare, standing and drawing no random number).
//
// In a multiplayer game the host alone runs the warriors. At the end of each of its think steps
// a warrior sends its four timed keys to the players within kNetKeyRange and its newly queued
// animation requests to those within kNetAnimRange; a client's copy moves by the keys and plays
// the requests. Damage is the host's: a client reports its own player's hits and changes
// nothing, the host applies them and every client takes the health it answers.
#pragma once

#include <cstdint>

#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIFourStateMatrix.h"
#include "ai/bugs/AIBug.h"
#include "ai/bugs/AIBugSpecialModes.h"
#include "models/ResourceObjectAnimationSet.h"

class AIBugWarriorBase : public AIBug {
    PQ_DECLARE_CLASS(AIBugWarriorBase)
public:
    static inline float ms_fRumbleMaxDist = -1.0f;
    static inline float ms_fRumbleCutoffDist = -1.0f;

    // The speed modes of "Allow_Fast_Run".
    static constexpr int32_t kSpeedNoFastRun = 1;
    static constexpr int32_t kSpeedFastRun = 2;
    // How near a player must be to be sent the keys, and the animation requests.
    static constexpr float kNetKeyRange = 75.0f;
    static constexpr float kNetAnimRange = 50.0f;
    // What one unit of a damage type's intensity times the amount costs, until the warriors'
    // own strengths are read.
    static constexpr float kHitStrength = 100.0f;
    // The walk.
    static constexpr float kWalkSpeed = 2.0f;
    static constexpr float kWaypointReach = 0.25f;
    static constexpr const char* kModelName = "AIModel_Warrior";
    static constexpr const char* kWalkSetName = "AIAnimSet_Warrior_Walk";

    AIBugWarriorBase();

    bool IsA(eAITypeID type) const override;
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // With a next waypoint, the jump becomes the pending special action and the warrior decides
    // at once; without one nothing happens.
    void Jump();
    // Refused from dying on; otherwise the animation is kept and played as the pending special
    // action at once.
    void PlayScriptedAnimation(AIAnimation* animation, bool keepCurrentAngle) override;
    void SetZigzag(bool zigzag);
    // Modes 1 and 2 only; any other value is ignored.
    void SetMaxSpeed(int32_t mode);
    void SetIgnoreRadius(float radius, bool useDeltaY, float deltaY);

    bool GetZigzag() const { return m_MoveZigZag; }
    float GetZigzagWeight() const { return m_ZigzagWeight; }
    int32_t GetMaxSpeed() const { return m_AllowFastRun; }
    float GetIgnoreRadius() const { return m_IgnoreRadius; }
    bool GetIgnoreUseDeltaY() const { return m_IgnoreUseDeltaY; }
    float GetIgnoreDeltaY() const { return m_IgnoreDeltaY; }
    bool GetWaypointsNarrow() const { return m_MoveWPTight; }
    void SetWaypointsNarrow(bool narrow) { m_MoveWPTight = narrow; }
    ResourceObjectAnimationSet* GetOverrideAnimSet() const { return m_OverrideAnimSet.Get(); }
    void SetOverrideAnimSet(ResourceObjectAnimationSet* set) { m_OverrideAnimSet.Set(set); }
    eAIBugSpecialMode GetSpecialMode() const { return m_SpecialMode; }
    eAIBugSpecialMode GetPendingSpecialAction() const { return m_PendingSpecial; }
    AIAnimation* GetScriptedAnimation() const { return m_ScriptedAnimation; }
    // How many times the decision step ran for a request.
    int32_t GetDecisionCount() const { return m_Decisions; }

    // Struck by its model's polygons at every level (bullets, objects, the player, sight and the
    // electric fence); a warrior without a model is struck by nothing, as before it wears one.
    static constexpr uint32_t kCollisionFlags = 0xD6;
    void BuildCollidables() override;
    // One step of the walk at the time, `step` seconds long; whether the warrior moved.
    bool Walk(double now, float step);

    // ---- The network game
    // The host: the keys follow where the warrior stands, then go to the players in range. A
    // client's copy moves by the keys it was sent.
    void Process() override;
    // The host's selections of the players to send to (bit i: player id i; id 32 has none):
    // the keys within kNetKeyRange, the animation requests within kNetAnimRange.
    void SelectNetPlayers(uint32_t& keys, uint32_t& anims) const;
    // The host's share of a think step: the keys and the requests to the players in range.
    void SyncNet();
    // The requests queued since the last gathering (the latest ten), with their ages now; each
    // names its animation by its id in the game's table.
    void GatherNetAnims(WarriorAnimRecord& out);
    // The host's requests on the copy, in order: the second one, when it is no transition,
    // first clears the blend set; an id the game's table does not hold ends the record there.
    void ApplyNetAnims(const WarriorAnimRecord& record);
    // A hit: ignored unless the warrior is active or its health is gone. Outside a network game
    // it is applied at once; in one only the hits of this machine's player count: a client
    // reports them to the host, the host applies them, credits a kill and tells every client.
    void ApplyDamage(DamageInfo& damage) override;
    // The hit applied type by type (the hit material chooses the limb; -1: none); a copy only
    // shows it, its health being the host's.
    virtual void ApplyDamageTypes(const DamageInfo& damage, int32_t material);
    int32_t GetNetPose() const { return m_NetPose; }
    void SetNetPose(int32_t level) { m_NetPose = level; }
    AIFourStateMatrix& GetStateMatrix() { return m_StateMatrix; }

    // The warrior's side of the network calls.
    void OnNetSetStates(const FourStateNetRecord& record) override;
    bool OnNetGetWarriorState(WarriorNetState& out) const override;
    void OnNetSetDetailLevel(int32_t level) override { SetNetPose(level); }
    void OnNetApplyDamageTypes(const NetDamageRecord& damage, int32_t material) override;
    void OnNetSetHealth(float health) override;
    void OnNetApplyAnims(const WarriorAnimRecord& record) override { ApplyNetAnims(record); }
    // The copy of a hit the record carries: no aggressor, amount 1, then the record's values.
    static DamageInfo DamageFromRecord(const NetDamageRecord& record);
    static NetDamageRecord RecordFromDamage(const DamageInfo& damage);

protected:
    // The decision step: the special action pending becomes the warrior's special mode.
    void Decide();
    // Its fall is not built: a warrior whose death starts is dead at once.
    void DecideDeath() override;

private:
    bool m_MoveWPTight = false;
    ResourcePtr<ResourceObjectAnimationSet> m_OverrideAnimSet;
    bool m_MoveZigZag = false;
    float m_ZigzagWeight = 0.0f;
    int32_t m_AllowFastRun = kSpeedFastRun;
    float m_IgnoreRadius = 0.0f;
    bool m_IgnoreUseDeltaY = false;
    float m_IgnoreDeltaY = 0.0f;
    eAIBugSpecialMode m_SpecialMode = AIBUGSM_NONE;
    eAIBugSpecialMode m_PendingSpecial = AIBUGSM_NONE;
    AIAnimation* m_ScriptedAnimation = nullptr;  // the action's resource holds it
    int32_t m_Decisions = 0;
    AIFourStateMatrix m_StateMatrix;
    int32_t m_NetPose = 0;
    size_t m_SentRequests = 0;  // the blend set's history already gathered
    bool m_KindLooked = false;  // the model and the walk looked up
};
