// AIBomber: a flying vehicle that flies its waypoint run like any other (descents, climbs, hover
// moves and flight speeds work on it too) and drops a bomb whenever a script asks, trailing two
// contrails from its wing tips. A bomber at rest drops nothing (its bomb would have no fall) and
// says so once.
//
// Properties: the entity's; the group "QUICKSAVE_AIBomber" ("m_pConTrail_1", "m_pConTrail_2"),
// after the flying vehicle's, written and read only in quick saves.
//
// Class data: the model "AIModel_Bomber", the bombs' model "AIModel_Bomb" and the contrail
// resource "ConTrail_Resource_Bomber1", loaded with the first bomber and let go with the last;
// the sound set is the last "ResourceObjectSFXBomber" made.
#pragma once

#include <cstdint>

#include "ai/vehicles/AIFlyingVehicle.h"
#include "core/LivePointer.h"
#include "particles/systems/ParticleSystemConTrail.h"

class AIMissileBomberBomb;

class AIBomber : public AIFlyingVehicle {
    PQ_DECLARE_CLASS(AIBomber)
public:
    static constexpr const char* kModelName = "AIModel_Bomber";
    static constexpr const char* kBombModelName = "AIModel_Bomb";
    static constexpr const char* kConTrailName = "ConTrail_Resource_Bomber1";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBomber";
    enum Tuning : int {
        TUNE_SPEED_SLOW = 1380,
        TUNE_SPEED_MEDIUM = 1381,
        TUNE_SPEED_FAST = 1382,
        TUNE_ROTATION_RATE = 1383,
    };
    static constexpr int kConTrailCount = 2;
    // Where the contrails leave the wing tips, in the bomber's frame.
    static const Vec3 kConTrailOffsets[kConTrailCount];

    AIBomber();
    // Contrails stop and go once their vapour is gone; the class data loses a user.
    ~AIBomber() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The flying vehicle's, then the contrails (made when missing, following the bomber).
    void BuildCollidables() override;
    bool IsA(eAITypeID type) const override;
    AIEntity* Clone() override;
    void AddClassUser() override;
    void RemoveClassUser() override;
    void FreeClassData() override;
    void LoadClassData() override;
    // 1, 2, 3: slow, medium, fast from the tuning; other numbers change nothing.
    void SetFlightSpeed(int32_t speed) override;
    float GetRotationRate() const override;
    ResourceSound* GetFlyBySound() const override;
    // Takes the class-wide sound set when it has none, then flies.
    void Process() override;

    // One bomb from where the bomber's curve is now, with its velocity along the curve, to the
    // target (none: where the fall meets the ground). None from a bomber at rest.
    AIMissileBomberBomb* DropBomb(bool napalm, WorldObject* target);

    ParticleSystemConTrail* GetConTrail(int index) const;
    static int GetClassUserCount();

private:
    SerialPointer<ParticleSystemConTrail> m_pConTrail[kConTrailCount];
    bool m_ToldAtRest = false;
};
