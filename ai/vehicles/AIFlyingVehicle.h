// AIVehicle: the base of every vehicle the AI drives; it adds only its kind.
//
// AIFlyingVehicle: a craft that flies the level's waypoint chain in timed segments of its
// two-key flight curve (AIFlyerTwoStateMatrix, whose owner it is). Key 0 is where a segment
// starts, key 1 where it ends; an enter step works out key 1 (and for the landing steps key 0)
// for the mode being entered, the frame's handler follows the curve and poses the mode's
// animation, and when the game time passes key 1 the pending mode becomes current. Scripts
// switch it between cruise, a descent to a loiter, hover moves, a climb back to cruise, and the
// landings, hover and take-off (AIFlyingVehicleLanding.cpp).
//
// Over ground whose material names a dust ring the craft raises one under it in the modes that
// hover; its engine loops while it flies, and a close pass by the listener in cruise plays the
// kind's fly-by once. Hits do not hurt it.
//
// Segment times: a displacement D (length L, direction N) flown from V0 to V1 at a mean speed S
// with weights a and b takes 0.5 (L^2 / (D . (a V0 + b N S)) + L^2 / (D . (a V1 + b N S)));
// a half whose denominator is not positive, or not finite, takes L / max(S, 1) instead, and no
// segment lasts less than kShortestSegment. A direction without length (a key on its waypoint,
// two legs that turn straight back, a drift that leaves the up axis flat) keeps the previous
// forward axis.
//
// Properties: the entity's; the group "QUICKSAVE_AIFlyingVehicle" (the curve's members,
// "m_DesSpeed", "m_FVSpecialMode", "m_NextFVSpecialMode", "m_pDustRing"), locked, written and
// read only in quick saves of a non-dummy; a mode out of range is refused.
#pragma once

#include <cstdint>

#include "ai/AIEntity.h"
#include "ai/AIFlyerTwoStateMatrix.h"
#include "ai/humans/AIHumanTypes.h"
#include "core/LivePointer.h"
#include "particles/systems/ParticleSystemDustRing.h"
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"

class AudioPlayable;
class ResourceObjectAnimationSet;
class ResourceSound;

class AIVehicle : public AIEntity {
public:
    ~AIVehicle() override = default;
    bool IsA(eAITypeID type) const override;
};

class AIFlyingVehicle : public AIVehicle, public AIFlyerTwoStateMatrix {
    PQ_DECLARE_CLASS(AIFlyingVehicle)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIFlyingVehicle";
    static constexpr double kShortestSegment = 0.001;
    // Degrees to radians as the vehicles' tuning has it.
    static constexpr float kDegreesPerRadian = 57.3f;
    static constexpr int kRayLengthValue = 1394;
    // Ground fitting on activation and for landings.
    static constexpr float kGroundHalfExtent = 5.0f;
    static constexpr float kGroundRayDistance = 2.001f;
    // How far a landed craft rests above the ground.
    static constexpr float kLandingRest = 0.22f;
    static constexpr double kHoverPeriod = 2.5;
    // The sine of the climb or dive of a slowing or climbing craft (22.5 degrees).
    static constexpr float kPitchOffset = 0.414f;

    // Modes NONE, no dust ring, no effect resource, no sounds; the curve's owner is this craft.
    AIFlyingVehicle();
    // In play the dust ring goes; every sound goes back to the resource that made it.
    ~AIFlyingVehicle() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The model's bounds; outside play the landing animation is posed at its start.
    void UpdateBounds() override;
    // Grounds a craft placed still, sets the slow speed and puts both keys a moment in the
    // past, so that the first frame enters the pending mode; shows the craft.
    void StartInPlay() override;
    // Polygon shapes at levels 0 to 2, a box at level 3; hit by bullets, objects, the player,
    // sight and the fence; the fly-by sound is made.
    void BuildCollidables() override;
    // Only the material's effects: hits do not lower a flying vehicle's health.
    void ApplyDamage(DamageInfo& damage) override;
    // The eye 3.5 ahead and 2.5 up; the chase view 12 up and 12 back, pitched down 30 degrees.
    Matrix44 GetViewMatrix(bool chase) const override;
    bool IsA(eAITypeID type) const override;
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}

    // The engine loop starts on activation (from the second one on: its playable comes with
    // the first frame) and stops on deactivation; then the entity's own reaction.
    void OnProcessActiveChanged(bool active) override;
    void Process() override;

    // ---- What the kinds answer ---------------------------------------------------------------
    // The speed number times 50 here; the kinds map 1, 2, 3 to their tuning.
    virtual void SetFlightSpeed(int32_t speed);
    virtual void PlayEngineSound();
    virtual void PlayHoverSound();
    virtual void PlayAscendSound();
    virtual void PlayDescendSound();
    virtual void OnAscend() {}
    virtual void OnDescend() {}
    // Stores the set; none is ignored.
    virtual void SetEffectResource(ResourceObjectSFXFlyingVehicle* resource);
    virtual void BeforeModelSetup() {}
    virtual ResourceObjectAnimationSet* GetLandingAnimation() const { return nullptr; }
    virtual ResourceObjectAnimationSet* GetFlyToHoverAnimation() const { return nullptr; }
    virtual ResourceObjectAnimationSet* GetDescendAnimation() const { return nullptr; }
    virtual ResourceObjectAnimationSet* GetHoverAnimation() const { return nullptr; }
    virtual float GetRotationRate() const { return 0.7853403f; }
    virtual ResourceSound* GetFlyBySound() const { return nullptr; }

    // ---- Script requests ---------------------------------------------------------------------
    void SetDesiredSpeed(float speed) { m_DesSpeed = speed; }
    float GetDesiredSpeed() const { return m_DesSpeed; }
    // Slows to a stop, descends and loiters, from the end of the current segment.
    void Descend();
    // Climbs back to cruise from the end of the current segment.
    void Ascend();
    // While descending or loitering: moves on to the next waypoint, hovering.
    void HoverMoveToWaypoint();
    // Past key 1 the waypoint reached is passed (while moving, not hovering, landed or
    // loitering) and the keys shift; then the pending mode becomes current and is entered.
    void ApplyNextSpecialMode();
    ResourceObjectSFXFlyingVehicle* GetEffectResource() const;

    eAIFlyingVehicleSpecialMode GetSpecialMode() const { return m_FVSpecialMode; }
    eAIFlyingVehicleSpecialMode GetNextSpecialMode() const { return m_NextFVSpecialMode; }
    void SetNextSpecialMode(eAIFlyingVehicleSpecialMode mode) { m_NextFVSpecialMode = mode; }
    ParticleSystemDustRing* GetDustRing() const;
    AudioPlayable* GetEngineSound() const { return m_Engine; }
    AudioPlayable* GetHoverSound() const { return m_Hover; }
    AudioPlayable* GetAscendSound() const { return m_Ascend; }
    AudioPlayable* GetDescendSound() const { return m_Descend; }
    AudioPlayable* GetFlyBySoundInstance() const { return m_FlyBy; }
    // The progress of the current segment at the time; 1 for a segment of no length.
    float SegmentProgress(double now) const;

    // ---- Enter steps and the landing modes' handlers (public for the dropships' requests) -----
    // Each answers false when a waypoint it needs is missing: processing then stops.
    bool EnterAccel();
    bool EnterDecel();
    bool EnterDescend();
    bool EnterLoiter();
    bool EnterLoiterMove();
    bool EnterAscend();
    bool EnterOldLanding();
    bool EnterOldTakeoff();
    bool EnterOldFlyToHover();
    bool EnterOldHover();
    bool EnterOldHoverToLand();
    void UpdateOldLanding(float t);
    void UpdateOldTakeoff(float t);

    // The travel time of the displacement (see the file's head).
    static double TravelTime(const Vec3& d, const Vec3& v0, const Vec3& v1, float meanSpeed, float a, float b);
    // Rows right = (0, 1, 0) x forward, up = forward x right, the forward and the position; a
    // forward along world up keeps the fallback's right axis.
    static Matrix44 FrameFromForward(const Vec3& forward, const Vec3& position, const Matrix44& fallback);

protected:
    // Poses the animation's first clip at the fraction of its length; none poses nothing.
    void Pose(ResourceObjectAnimationSet* animation, float fraction);
    // The model worn: the render instance takes its mesh and is shown or hidden.
    void WearModel(ResourceObjectModel* model, bool visible);
    // Off the process lists, engine silent.
    void StopProcessing();

private:
    void MakeSounds();
    // The hover loop sounds while the craft holds a hover (the landing hover, the loiter and its
    // drift) and stops as it leaves one.
    void KeepHoverSound();
    void Downdraft();
    void FlyByCheck(const Vec3& before);
    // The landing frame at the waypoint heading along h, fitted to the ground and raised.
    Matrix44 LandingFrame(const Vec3& at, const Vec3& heading);
    // The horizontal direction from a to b, or of the fallback's forward, or +z.
    static Vec3 Heading(const Vec3& from, const Vec3& to, const Matrix44& fallback);
    // The direction between the leg from `from` to `at` and the leg on to `next` (level: its
    // horizontal part); legs without length or that turn straight back keep the fallback's
    // forward (level: its heading).
    static Vec3 Bisector(const Vec3& from, const Vec3& at, const Vec3& next, const Matrix44& fallback, bool level);
    void PlaySound(AudioPlayable* playable, uint32_t flags, bool withSource);
    void WriteQuickSave(PQVariableSet* group);
    void ReadQuickSave(PQVariableSet* group);

    float m_DesSpeed = 0.0f;
    eAIFlyingVehicleSpecialMode m_FVSpecialMode = AIFVSM_NONE;
    eAIFlyingVehicleSpecialMode m_NextFVSpecialMode = AIFVSM_NONE;
    SerialPointer<ParticleSystemDustRing> m_pDustRing;
    LivePointer<ResourceObjectSFXFlyingVehicle> m_EffectResource;
    AudioPlayable* m_Engine = nullptr;
    AudioPlayable* m_Hover = nullptr;
    AudioPlayable* m_Ascend = nullptr;
    AudioPlayable* m_Descend = nullptr;
    AudioPlayable* m_FlyBy = nullptr;
    float m_FlyByRange = 0.0f;
};
