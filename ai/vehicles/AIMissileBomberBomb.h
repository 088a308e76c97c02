// AIMissileBomberBomb: a bomb a bomber drops (or a projectile launcher launches). It falls along a
// timed Hermite curve from the release to its target point, turning from its release velocity to
// one about 45 degrees steeper, and never collides on the way: the impact time comes from the
// launch alone. There it goes off once, as a blast (an explosion and blast damage at its point)
// or as napalm (a line of bursts along its last horizontal heading, each on the ground below),
// and deletes itself.
//
// Properties: the model object's; the group "QUICKSAVE_AIMissileBomberBomb" ("m_AIMatrix_0_",
// "m_AIMatrix_1_", "m_AIVel_0_", "m_AIVel_1_", "m_AITime_0_", "m_AITime_1_", "m_bNapalm"),
// written and read only in quick saves, so that a loaded bomb continues the same fall.
#pragma once

#include <cstdint>

#include "game/objects/Processable.h"
#include "models/ResourceObjectModel.h"
#include "models/WorldObjectModel.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemAnimatedNapalm;

class AIMissileBomberBomb : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileBomberBomb)
public:
    static constexpr const char* kModelName = "AIModel_Bomb";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIMissileBomberBomb";
    enum Tuning : int {
        TUNE_NAPALM_COUNT = 1384,
        TUNE_NAPALM_TIME = 1385,
        TUNE_NAPALM_SIZE = 1386,
        TUNE_NAPALM_FORCE = 1387,
        TUNE_NAPALM_HOTSPOT = 1388,
        TUNE_NAPALM_FALLOFF = 1389,
        TUNE_BLAST_FORCE = 1390,
        TUNE_BLAST_HOTSPOT = 1391,
        TUNE_BLAST_FALLOFF = 1392,
    };
    // The most bursts one napalm drop lays, whatever the tuning says.
    static constexpr int32_t kMostBursts = 100;
    // How far above and below a burst's point the ground is looked for.
    static constexpr float kGroundSearch = 10.0f;

    // On the model "AIModel_Bomb" (by name), as the builder makes it.
    AIMissileBomberBomb();
    explicit AIMissileBomberBomb(ResourcePtr<ResourceObjectModel> model);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Off from the point with the velocity, to the target's position (any object, none for the
    // point the fall reaches on the ground, or 5 seconds along it). A release without velocity
    // has no fall: the bomb goes off where it is on its first frame.
    void Launch(const Vec3& position, const Vec3& velocity, bool napalm, WorldObject* target);
    void Process() override;

    const Matrix44& GetStartKey() const { return m_AIMatrix_0_; }
    const Matrix44& GetEndKey() const { return m_AIMatrix_1_; }
    const Vec3& GetStartVelocity() const { return m_AIVel_0_; }
    const Vec3& GetEndVelocity() const { return m_AIVel_1_; }
    double GetStartTime() const { return m_AITime_0_; }
    double GetImpactTime() const { return m_AITime_1_; }
    bool IsNapalm() const { return m_bNapalm; }
    bool HasGoneOff() const { return m_GoneOff; }
    // The napalm line this bomb laid, while it lives.
    ParticleSystemAnimatedNapalm* GetNapalm() const;

private:
    void Wear(ResourceObjectModel* model);
    void GoOff();
    void Blast(const Vec3& at);
    void LayNapalm(const Vec3& at);

    ResourcePtr<ResourceObjectModel> m_ModelRef;
    Matrix44 m_AIMatrix_0_;
    Matrix44 m_AIMatrix_1_;
    Vec3 m_AIVel_0_{0, 0, 0};
    Vec3 m_AIVel_1_{0, 0, 0};
    double m_AITime_0_ = 0.0;
    double m_AITime_1_ = 0.0;
    bool m_bNapalm = false;
    bool m_GoneOff = false;
    Abstract* m_Napalm = nullptr;  // checked live at each use
};
