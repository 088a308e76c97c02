// AIMissileFlare: a burning flare that falls under gravity and bounces off whatever it meets at
// half its speed, carrying a ParticleSystemFlare on its own matrix, and deletes itself once that
// flare has burnt out. Level or script data give it its position, velocity and flare
// ("PosX" ... "VelZ", "Flare"); code starts one with Launch, which also makes its flare.
//
// A flare made from data without a "Flare" makes its flare at its first update, as Launch would;
// one at rest tests its own position.
#pragma once

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"

class ParticleSystemFlare;

class AIMissileFlare : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileFlare)
public:
    static constexpr const char* kModelName = "AIModel_Flare";
    static constexpr float kGravity = 10.0f;
    // How far the path test reaches beyond both ends, so that a flare lying on a surface keeps
    // meeting it instead of sinking through.
    static constexpr float kReach = 0.1f;

    // Storage class 2, process group 2, the model "AIModel_Flare" shown, no flare.
    AIMissileFlare();
    // In play its flare goes with it.
    ~AIMissileFlare() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void BuildCollidables() override {}

    // Places it, gives it its velocity, and makes its flare on its matrix when it has none.
    void Launch(const Vec3& position, const Vec3& velocity);
    void Process() override;
    void PostProcess() override {}

    const Vec3& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vec3& velocity) { m_Velocity = velocity; }
    ParticleSystemFlare* GetFlare() const;
    bool IsDeletionQueued() const { return m_DeletionQueued; }

private:
    void MakeFlare();

    LivePointer<ParticleSystemFlare> m_Flare;
    Vec3 m_Velocity{0, 0, 0};
    bool m_DeletionQueued = false;
};
