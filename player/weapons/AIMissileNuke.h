// AIMissileNuke: the missile of the mounted nuke launcher. It neither collides nor does damage:
// it flies a cubic Hermite curve from the launcher's muzzle frame to a target point, trailing
// flame and smoke, and when its flight time is over it runs its impact actions (the blast is
// whatever they do) and deletes itself. The curve leaves along the launch direction and arrives
// along that direction mirrored about the line to the target and bent downward by the climb
// factor; both ends move at the flight speed.
//
// The flight speed and the climb factor are class-wide: a launcher sets both right before each
// launch, and they stay in force for every later launch until changed again.
//
// Kept pointers: the owner, the impact actions and the trails are live pointers, so a script
// deleted in flight runs nothing and a trail gone is not touched.
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"

class AIAction;
class ParticleSystemSmokeTrail;
class PQVariableSet;

class AIMissileNuke : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileNuke)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIMissileNuke";
    static constexpr const char* kModelName = "AIModel_NukeMissile";
    static constexpr const char* kFlameTrailName = "SmokeTrail_Resource_NukeMissileFlame";
    static constexpr const char* kSmokeTrailName = "SmokeTrail_Resource_NukeMissileSmoke";
    // Behind the missile on its forward axis.
    static constexpr Vec3 kTrailOffset{0.0f, 0.0f, -1.0f};
    // A speed at or below nothing would make the flight endless: it reads as this.
    static constexpr float kLeastSpeed = 0.001f;
    // Beyond these the curve's times and tangents overflow: values are held within them.
    static constexpr float kFastestSpeed = 1.0e6f;
    static constexpr float kSteepestClimb = 1000.0f;

    // Storage class 2, processed in group 0 (inactive until launched), a class user; no model
    // until launched and no collision shape.
    AIMissileNuke();
    // In play the trails stop and go once their puffs are gone.
    ~AIMissileNuke() override;

    // The class data: the model, the two trails' resources and the two class-wide values (read
    // once, by the first user).
    static void AddClassUser();
    static void RemoveClassUser();
    static int32_t GetClassUsers();
    static void SetFlightSpeed(float speed);
    static void SetClimbFactor(float factor);
    static float GetFlightSpeed();
    static float GetClimbFactor();

    // From the launch matrix's position along its forward axis to the target, for the owner; the
    // actions run on arrival. A target at the muzzle itself is reached at once.
    void Launch(const Matrix44& launch, const Vec3& target, Abstract* owner, AIAction* impactActions);
    // The two trails, made once and attached behind the missile; no collision shape.
    void BuildCollidables() override;
    void Process() override;
    // One frame at the game time.
    void Process(double now);

    // "QUICKSAVE_AIMissileNuke": "GetIsActive", then "m_Time0", "m_Time1", "m_Pos0", "m_Pos1",
    // "m_Vel0", "m_Vel1", "m_pOwner", "m_pImpactActions", "m_pFlameTrail", "m_pSmokeTrail";
    // written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    double GetStartTime() const { return m_Time0; }
    double GetEndTime() const { return m_Time1; }
    const Vec3& GetStartPoint() const { return m_Pos0; }
    const Vec3& GetEndPoint() const { return m_Pos1; }
    const Vec3& GetStartTangent() const { return m_Vel0; }
    const Vec3& GetEndTangent() const { return m_Vel1; }
    Abstract* GetOwner() const { return m_Owner.Get(); }
    AIAction* GetImpactActions() const;
    ParticleSystemSmokeTrail* GetFlameTrail() const;
    ParticleSystemSmokeTrail* GetSmokeTrail() const;
    bool HasArrived() const { return m_Arrived; }

private:
    void AttachTrails();

    double m_Time0 = 0.0;
    double m_Time1 = 0.0;
    Vec3 m_Pos0;
    Vec3 m_Pos1;
    Vec3 m_Vel0;
    Vec3 m_Vel1;
    LivePointer<Abstract> m_Owner;
    LivePointer<AIAction> m_ImpactActions;
    LivePointer<ParticleSystemSmokeTrail> m_FlameTrail;
    LivePointer<ParticleSystemSmokeTrail> m_SmokeTrail;
    bool m_Arrived = false;
};
