// AIProjectileLauncher: an invisible box in a level that fires projectiles on its own: while it
// is active, at random intervals between "Min_Time" and "Max_Time" it makes one projectile of
// its "Type" at a random point of its box and launches it at its "Target" entity, or, without
// one, at the point "NoTarget_LaunchDistance" away along "NoTarget_LaunchHeading" and
// "LaunchAngle". Levels use it for scripted bombardments and for flares.
//
// The projectiles live above the AI (the player's weapons, the bugs' missiles, the bomber's
// bombs): the launcher works out each launch and hands it to the projectile maker that the
// application installs; a kind nobody makes launches nothing, and the fire time still advances.
//
// Properties: "Active", the group "AABB" ("Min_X" ... "Max_Z"), "Type", "Target", "Min_Time",
// "Max_Time", "LaunchAngle", "NoTarget_LaunchHeading", "NoTarget_LaunchDistance" and the group
// "QUICKSAVE_AIProjectileLauncher" ("m_nextFireTime").
#pragma once

#include <functional>

#include "ai/AITypes.h"
#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "world/WorldObject.h"

class AIEntity;

// One launch as the launcher works it out, for the projectile's maker.
struct ProjectileLaunch {
    eAIProjectileLaunchType type = AIPROJ_PLASMABOLT;
    Vec3 from{0, 0, 0};
    // The aim point: the target's, or the no-target point.
    Vec3 to{0, 0, 0};
    // Plasma bolts at a target are lobbed along the launch direction (0, sin a, cos a); without
    // a target they fly straight to the point. A cliff mite's spit flies along the unit
    // direction from the launch point to the aim point.
    Vec3 direction{0, 0, 1};
    bool lobbed = false;
    // Bombs and napalm: the launch velocity.
    Vec3 velocity{0, 0, 0};
    bool napalm = false;
    // Flares: the launch angle in degrees.
    float angleDegrees = 0.0f;
    // The target entity while it lives; none without one.
    AIEntity* target = nullptr;
};

class AIProjectileLauncher : public WorldObject, public Processable {
    PQ_DECLARE_CLASS(AIProjectileLauncher)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIProjectileLauncher";
    // Degrees to radians as the launcher's tuning has it: the float nearest 1/57.3.
    static constexpr float kToRadians = 0.017452007f;

    // Makes and launches the projectile; false when nothing was launched.
    using ProjectileMaker = std::function<bool(const ProjectileLaunch& launch)>;
    static void SetProjectileMaker(ProjectileMaker maker);
    static bool HasProjectileMaker();

    // Plasma bolts every 6 to 10 s at 45 degrees, no target; box (-1, -1, -1) to (1, 1, 1).
    AIProjectileLauncher();
    ~AIProjectileLauncher() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void UpdateBounds() override {}
    // The first launch a random delay from now.
    void StartInPlay() override;

    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& position) override;

    // Switched on or off, the next launch is "Min_Time" ahead.
    void OnProcessActiveChanged(bool active) override;
    void Process() override;
    void PostProcess() override {}

    void SetType(eAIProjectileLaunchType type) { m_Type = type; }
    void SetTimes(float minimum, float maximum);
    void SetTarget(Abstract* target) { m_Target.Set(target); }
    void SetBox(const Vec3& minimum, const Vec3& maximum);
    // Degrees; the derived directions follow.
    void SetAngles(float launchAngle, float noTargetHeading, float noTargetDistance);

    eAIProjectileLaunchType GetType() const { return m_Type; }
    double GetNextFireTime() const { return m_NextFireTime; }
    const Vec3& GetLaunchDirection() const { return m_LaunchDirection; }
    const Vec3& GetNoTargetOffset() const { return m_NoTargetOffset; }
    // The launch that Process would make now from the point (none when the kind launches
    // nothing or the launch has no direction).
    bool MakeLaunch(const Vec3& from, ProjectileLaunch& out) const;

private:
    void UpdateDirections();
    double RandomDelay() const;
    // The target when it still lives and is an entity.
    AIEntity* GetLiveTarget() const;

    eAIProjectileLaunchType m_Type = AIPROJ_PLASMABOLT;
    SerialPointer<Abstract> m_Target;
    float m_MinTime = 6.0f;
    float m_MaxTime = 10.0f;
    double m_NextFireTime = 0.0;
    float m_LaunchAngle = 45.0f;
    Vec3 m_LaunchDirection{0, 0, 1};
    float m_NoTargetHeading = 0.0f;
    Vec3 m_NoTargetOffset{0, 0, 0};
    float m_NoTargetDistance = 100.0f;
    PQVariableSet* m_QuickSave = nullptr;
};
