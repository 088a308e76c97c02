// AIProjectileFlare: the illumination flare a level's projectile launcher shoots. It rises along
// a slowing straight path to a point above its target, then sinks onto the target swaying along
// its launch direction, burning with a flickering point light and two pairs of smoke trails
// (the first pair while it rises, the second while it sinks), and is deleted when it reaches the
// target. Its motion is a function of game time between three key points (start, top, target),
// not a simulation, and it meets nothing on the way. Its tuning is the current flare effect
// resource's (ResourceObjectSFXProjectileFlare), read at every step.
//
// A launch with no horizontal distance to its target has no rise and no sway: it sinks (or
// stays) straight onto the target. The elevation is kept within 89.9 degrees and the fall rate
// at least 0.001 a second, so that no time is a quotient by nothing.
//
// Class data (a count of flares): the model "AIModel_BabyPlasmaBolt" and the trails
// "SmokeTrail_Resource_ProjectileFlare_1" to "_4". The light is made only with dynamic lights on.
#pragma once

#include <array>
#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/ProjectileSound.h"

class ParticleSystemSmokeTrail;
class WorldObjectLight;

class AIProjectileFlare : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIProjectileFlare)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIProjectileFlare";
    static constexpr const char* kModelName = "AIModel_BabyPlasmaBolt";
    static constexpr float kDegreesToRadians = 0.017452f;
    static constexpr float kMostElevation = 89.9f;
    static constexpr float kLeastFallRate = 0.001f;
    // The launch sound plays looped and positional; the descent's is played once.
    static constexpr uint32_t kLaunchSoundFlags = 0x109;
    static constexpr uint32_t kDescentSoundFlags = 9;
    // The trails' colour scale while the light is off.
    static constexpr float kDimColourScale = 0.25f;
    enum Trail : int { TRAIL_FLARE1 = 0, TRAIL_SMOKE1, TRAIL_FLARE2, TRAIL_SMOKE2, TRAIL_COUNT };

    // No trails, no light; storage class 2 in process group 2, the class model shown, the two
    // sounds made from the current effect resource.
    AIProjectileFlare();
    // In play the trails stop and go once their smoke is gone and the light is deleted; a level
    // torn down keeps both.
    ~AIProjectileFlare() override;

    // The group "QUICKSAVE_AIProjectileFlare", written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The four trails on the flare's matrix (those missing made) and the light (with dynamic
    // lights on), in place of collision shapes.
    void BuildCollidables() override;

    // From the start at the elevation (degrees) towards the target.
    void Launch(const Vec3& start, const Vec3& target, float angleDegrees);
    void Process() override;
    void PostProcess() override {}

    // The light range the last update gave (0 while the light is off).
    float GetLightRange() const { return m_LightRange; }
    bool GetLightStatus() const { return m_LightStatus; }
    double GetNextLightChange() const { return m_NextLightChange; }
    WorldObjectLight* GetLight() const;
    ParticleSystemSmokeTrail* GetTrail(int trail) const;
    const Vec3& GetStart() const { return m_Pos0; }
    const Vec3& GetTop() const { return m_Pos1; }
    const Vec3& GetTarget() const { return m_Pos2; }
    const Vec3& GetWave() const { return m_WaveVec; }
    double GetLaunchTime() const { return m_Time0; }
    double GetTopTime() const { return m_Time1; }
    double GetEndTime() const { return m_Time2; }
    // The brightness over the descent: 0 at the top and at the target, 1 half way.
    static float Envelope(float v);
    bool IsDeletionQueued() const { return m_DeletionQueued; }
    const ProjectileSound& GetFlareSound() const { return m_FlareSound; }

    static int32_t GetClassUsers();

private:
    ProjectileSound m_FlareSound;
    ProjectileSound m_PopSound;
    bool m_DescentSoundPlayed = false;
    std::array<LivePointer<ParticleSystemSmokeTrail>, TRAIL_COUNT> m_Trails{};
    LivePointer<WorldObjectLight> m_Light;
    Vec3 m_Vel0{0, 0, 0};
    Vec3 m_Vel1{0, 0, 0};
    Vec3 m_Pos0{0, 0, 0};
    Vec3 m_Pos1{0, 0, 0};
    Vec3 m_Pos2{0, 0, 0};
    double m_Time0 = 0.0;
    double m_Time1 = 0.0;
    double m_Time2 = 0.0;
    Vec3 m_WaveVec{0, 0, 0};
    bool m_LightStatus = false;
    double m_NextLightChange = 0.0;
    float m_LightRange = 0.0f;
    bool m_DeletionQueued = false;
    PQVariableSet* m_QuickSave = nullptr;
};
