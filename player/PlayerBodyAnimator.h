// PlayerBodyAnimator: the body of a player another machine drives, seen from outside. It turns
// what the network reports (position, heading, view pitch, velocity, crouch, a grenade throw, a
// death) into a weighted blend of the 96 body animations each frame, places the player where
// the body stands, and when the death has played lays the dead body down in the player's place.
//
// The 96 animation sets are looked up once for every animator of the process, in a table the
// first animator builds from its model and the last one frees. Column = 16 x move block + 8 x
// pose + 4 x stance + aim: blocks Back, Forwards, Left, Right, Static, Die; poses Shoulder,
// Standard; stances Stood, Kneel; aims Gun_Down, Gun_Mid, Gun_Up, Grenade.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Multiplayer/PlayerRemoteBody.h"
#include "models/AnimationBlendSet.h"
#include "platform/math/Math.h"

class AIPlayer;
class ResourceObjectAnimationSet;

class PlayerBodyAnimator : public PlayerRemoteBody {
public:
    enum eMove { MOVE_STATIC, MOVE_FORWARDS, MOVE_BACK, MOVE_LEFT, MOVE_RIGHT, MOVE_DIE, MOVE_COUNT };
    enum eAim { AIM_GUN_DOWN, AIM_GUN_MID, AIM_GUN_UP, AIM_GRENADE, AIM_COUNT };
    static constexpr int kColumns = 96;
    // The throw's own clip, whose length times the throw.
    static constexpr int kGrenadeColumn = 75;

    // Heading, pitch and position from the player as it stands; counted among the animators.
    explicit PlayerBodyAnimator(AIPlayer* player);
    // The last animator frees the shared table.
    ~PlayerBodyAnimator() override;
    PlayerBodyAnimator(const PlayerBodyAnimator&) = delete;
    PlayerBodyAnimator& operator=(const PlayerBodyAnimator&) = delete;

    // The shared table from the player's model, unless built already. Without a model the
    // player is hidden and the table emptied.
    void BuildAnimationTable();
    // The frame (the session's clock, or the given time and step).
    void Update();
    void Update(double now, float step);

    // ---- What the network writes (PlayerRemoteBody)
    void SetNetPosition(const float at[3]) override;
    void SetHeading(float heading) override { ReceiveHeading(heading); }
    void SetPitch(float pitch) override;
    void SetVelocity(const float velocity[3]) override;
    void SetDucking(bool ducking) override;
    bool IsDucking() const override { return m_bDucking; }
    float GetPitch() const override { return m_Pitch; }
    void GetVelocity(float out[3]) const override;
    void MarkFresh() override { m_bFresh = true; }
    void Extrapolate(float step) override;
    void ReceiveHeading(float heading);

    // ---- Events
    // A hand-grenade throw, timed by the throw clip's length (0 s without the clip).
    void StartGrenadeThrow();
    void StartGrenadeThrow(double now);
    // The death starts; its length is fixed by the first blend built after it.
    void StartDeath();
    void StartDeath(double now);
    // The dead player comes back: processed and shown again, the death and crouch undone.
    void Reset();

    // ---- State, for the body's readers
    const AnimationBlendSet& GetBlendSet() const { return m_BlendSet; }
    float GetHeading() const { return m_Heading; }
    float GetHeadingRate() const { return m_HeadingRate; }
    const Vec3& GetPosition() const { return m_Position; }
    float GetMoveWeight(int move) const { return m_MoveWeights[size_t(move)]; }
    float GetAimWeight(int aim) const { return m_AimWeights[size_t(aim)]; }
    float GetPoseWeight(int pose) const { return m_PoseWeights[size_t(pose)]; }
    float GetStanceWeight(int stance) const { return m_StanceWeights[size_t(stance)]; }
    float GetGrenadeBlend() const { return m_GrenadeBlend; }
    bool IsThrowingGrenade() const { return m_bThrowingGrenade; }
    bool IsDying() const { return m_bDying; }
    double GetDeathEndTime() const { return m_DeathEndTime; }
    double GetGrenadeEndTime() const { return m_GrenadeEndTime; }

    // ---- Class-wide
    // The set name of a column ("Back_Shoulder_Stood_Gun_Down" for 0); empty outside 0 to 95.
    static std::string ColumnName(int column);
    // The column of a move block (eMove), pose, stance and aim.
    static int Column(int move, int pose, int stance, int aim);
    static int GetAnimatorCount() { return s_AnimatorCount; }
    // The shared table's set of a column; none while no table is built or outside 0 to 95.
    static ResourceObjectAnimationSet* GetTableSet(int column);
    static bool IsTableBuilt();
    // The sets looked up by name since the process began (96 for each table built).
    static int GetTableLookups() { return s_TableLookups; }

private:
    void ComputeWeights(float step, double now);
    void BuildBlend(double now);
    void LayDown(double now);

    AIPlayer* m_pPlayer;
    AnimationBlendSet m_BlendSet;
    float m_Heading = 0.0f;
    float m_HeadingRate = 0.0f;
    float m_Pitch = 0.0f;
    Vec3 m_Position{};
    Vec3 m_Velocity{};
    std::array<float, MOVE_COUNT> m_MoveWeights{};
    std::array<float, 2> m_PoseWeights{0.0f, 1.0f};
    std::array<float, 2> m_StanceWeights{1.0f, 0.0f};
    std::array<float, AIM_COUNT> m_AimWeights{};
    bool m_bDying = false;
    double m_DeathStartTime = 0.0;
    double m_DeathEndTime = 0.0;
    bool m_bDeathFirstFrame = false;
    bool m_bDucking = false;
    float m_DuckBlend = 0.0f;
    bool m_bThrowingGrenade = false;
    float m_GrenadeBlend = 0.0f;
    double m_GrenadeStartTime = 0.0;
    double m_GrenadeEndTime = 0.0;
    double m_GrenadeFadeTime = 0.0;
    // A position arrived since the last frame.
    bool m_bFresh = false;

    static int s_AnimatorCount;
    static int s_TableLookups;
};
