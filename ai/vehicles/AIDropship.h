// AIDropship: a flying vehicle that takes off, lands and hovers on script request and puts down
// what it carries. Its three kinds share their machinery here: class-wide data per kind (model,
// the "Landing", "FlyToHover", "Descend" and "Hover" animation sets where the kind has them, two
// contrail resources, speeds and rotation rate from the kind's tuning section, the kind's sound
// set), four contrails that follow the craft (stopped and left to fade when it goes), and the
// landing requests.
//
//   AIDropshipCargo     a transport with no load.
//   AIDropshipGrunt     carries a squad ("Squad", an AISquad; anything else counts as none),
//                       hidden and idle aboard, and lets it climb off on the ground in the
//                       drop-off formation; its pilot speaks ("Speech Resource").
//   AIDropshipMarauder  carries the player ("Marauder"), who may look about within arcs of the
//                       seat's heading and pitch and walks out along the seat's heading once it
//                       disembarks, until the craft's floor ends under its feet.
//
// Properties: the entity's, the kind's above; the group "QUICKSAVE_<kind>" with the contrails
// ("m_pConTrail_0_" to "m_pConTrail_3_") and for the marauder "m_bDisembarking",
// "m_MarauderPos" and "m_MarauderAng", written and read only in quick saves.
#pragma once

#include <cstdint>

#include "ai/vehicles/AIFlyingVehicle.h"
#include "core/LivePointer.h"
#include "particles/systems/ParticleSystemConTrail.h"

class AIPlayer;
class AISquad;
class ResourceObjectSpeechDropship;

class AIDropship : public AIFlyingVehicle {
public:
    enum Kind : int { KIND_CARGO = 0, KIND_GRUNT, KIND_MARAUDER, KIND_COUNT };
    static constexpr int kConTrailCount = 4;
    // Where each kind's contrails leave the craft, in its frame.
    static const Vec3 kConTrailOffsets[KIND_COUNT][kConTrailCount];

    // Contrails stop and go once their vapour is gone; the kind's data loses a user.
    ~AIDropship() override;

    bool IsA(eAITypeID type) const override;
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The flying vehicle's, then the contrails (made when missing, following the craft).
    void BuildCollidables() override;
    void AddClassUser() override;
    void RemoveClassUser() override;
    void FreeClassData() override;
    void LoadClassData() override;
    // 1, 2, 3: slow, medium, fast from the kind's tuning; other numbers change nothing.
    void SetFlightSpeed(int32_t speed) override;
    float GetRotationRate() const override;
    ResourceSound* GetFlyBySound() const override;
    ResourceObjectAnimationSet* GetLandingAnimation() const override;
    ResourceObjectAnimationSet* GetFlyToHoverAnimation() const override;
    ResourceObjectAnimationSet* GetDescendAnimation() const override;
    ResourceObjectAnimationSet* GetHoverAnimation() const override;
    // Takes the kind's sound set when it has none, then flies.
    void Process() override;

    // Takes off at once.
    void Takeoff();
    // With flyToHover: to the hover point from the end of the segment; else with hoverToLand:
    // sinks onto the landing point at once; else lands straight at the end of the segment.
    void Land(bool flyToHover, bool hoverToLand);
    // Lets the load go; nothing to let go here.
    virtual void Disembark() {}

    Kind GetKind() const { return m_Kind; }
    ParticleSystemConTrail* GetConTrail(int index) const;
    static int GetClassUserCount(Kind kind);

protected:
    explicit AIDropship(Kind kind);

private:
    Kind m_Kind;
    SerialPointer<ParticleSystemConTrail> m_pConTrail[kConTrailCount];
};

class AIDropshipCargo : public AIDropship {
    PQ_DECLARE_CLASS(AIDropshipCargo)
public:
    AIDropshipCargo();
    bool IsA(eAITypeID type) const override;
    AIEntity* Clone() override;
};

class AIDropshipGrunt : public AIDropship {
    PQ_DECLARE_CLASS(AIDropshipGrunt)
public:
    AIDropshipGrunt();
    // In play the squad still aboard goes with the craft.
    ~AIDropshipGrunt() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void BuildCollidables() override;
    bool IsA(eAITypeID type) const override;
    // A copy carrying a copy of the squad (stowed); the speech set is shared.
    AIEntity* Clone() override;
    // The squad aboard follows.
    void OnDummyChanged(bool dummy) override;
    // Pilot lines: taking off, landing.
    void OnAscend() override;
    void OnDescend() override;
    // Shown by every frame: a craft never processed stays unseen, whatever its start shows.
    void StartInPlay() override;
    void Process() override;
    // The squad aboard climbs off in the drop-off formation, after the pilot's line; then the
    // craft forgets it, so a second call does nothing.
    void Disembark() override;
    void PlayDisembarkSpeech();

    // Stores the squad; one is stowed at once (its members hidden and idle, the squad too).
    void SetSquad(AISquad* squad);
    AISquad* GetSquad() const;
    void SetSpeech(ResourceObjectSpeechDropship* speech);
    ResourceObjectSpeechDropship* GetSpeech() const;

private:
    void Say(ResourceSound* line);

    SerialPointer<AISquad> m_Squad;
    LivePointer<ResourceObjectSpeechDropship> m_Speech;
    bool m_Processed = false;
};

class AIDropshipMarauder : public AIDropship {
    PQ_DECLARE_CLASS(AIDropshipMarauder)
public:
    enum Tuning : int {
        TUNE_SEAT_X = 1369,
        TUNE_SEAT_Y = 1370,
        TUNE_SEAT_Z = 1371,
        TUNE_HEADING = 1372,
        TUNE_HEADING_ARC = 1373,
        TUNE_PITCH = 1374,
        TUNE_PITCH_ARC = 1375,
        TUNE_RUN_SPEED = 1029,
        TUNE_TURN_SPEED = 1032,
        TUNE_EYE_HEIGHT = 1042,
    };

    AIDropshipMarauder();
    // The rider is let go: it must not keep riding a craft that is gone.
    ~AIDropshipMarauder() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The flying vehicle's, then the seat and the view from the tuning.
    void StartInPlay() override;
    bool IsA(eAITypeID type) const override;
    AIEntity* Clone() override;
    // After the flight the rider is carried, looks about and, disembarking, walks out.
    void Process() override;
    // The rider walks out.
    void Disembark() override;

    // The old rider is let go when another (or none) takes its place; the new one is told.
    void SetRider(AIPlayer* rider);
    AIPlayer* GetRider() const;
    bool IsDisembarking() const { return m_bDisembarking; }
    const Vec3& GetSeat() const { return m_MarauderPos; }
    // Pitch, heading, 0, in radians.
    const Vec3& GetView() const { return m_MarauderAng; }

private:
    void CarryRider(AIPlayer& rider);

    SerialPointer<AIPlayer> m_Rider;
    bool m_bDisembarking = false;
    Vec3 m_MarauderPos{0, 0, 0};
    Vec3 m_MarauderAng{0, 0, 0};
};
