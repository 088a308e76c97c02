// Avoidance volumes and probes: how moving AI bodies keep out of one another's way. Every body
// that moves by planned steps owns an AvoidanceVolume, a sphere sweeping in a straight line
// from a start position at a start time to an end position at an end time (its current planned
// move), registered with the world query manager for the body's whole life. A planner that
// considers a new move aims its AvoidanceProbe (the same kind of sweep, not registered) along it
// and asks WorldQueryManager::IsMoveClear; the manager tries the probe against every volume
// whose box strictly overlaps the probe's with IsClearOf, which is Intersects. A volume tells
// the manager whenever its box changes, since the manager files volumes by where they are.
//
// Both keep their box around the whole sweep, grown by the radius; until a volume's first path
// is set its positions are -FLT_MAX and its box overlaps nothing.
#pragma once

#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"
#include "world/WorldQueryManager.h"

class AIEntity;

// The sweep both share: an owner, a radius, a path in space and time, and the box around it.
class AvoidanceSweep : public AvoidanceVolumeEntry {
public:
    float GetRadius() const override { return m_Radius; }
    const Vec3& GetStart() const override { return m_Start; }
    const Vec3& GetEnd() const override { return m_End; }
    const AABoundingBox& GetBox() const override { return m_Box; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    AIEntity* GetOwner() const { return m_Owner; }

    // The box follows.
    void SetRadius(float radius);
    // The box again from the path and the radius.
    void UpdateBounds();

protected:
    AvoidanceSweep() { UpdateBounds(); }
    // After every change of the box.
    virtual void BoundsChanged() {}
    void SetSweep(const Vec3& start, double startTime, const Vec3& end, double endTime);

    AIEntity* m_Owner = nullptr;
    float m_Radius = 1.0f;
    Vec3 m_Start;
    Vec3 m_End;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    AABoundingBox m_Box;
};

// The move a planner asks about. Volumes of a smaller radius than the ignore radius never
// block it; without its check-volumes flag only the avoidance marker boxes are tested.
class AvoidanceProbe final : public AvoidanceSweep {
public:
    AvoidanceProbe() = default;

    void SetOwner(AIEntity* owner) { m_Owner = owner; }
    void SetIgnoreRadius(float radius) { m_IgnoreRadius = radius; }
    float GetIgnoreRadius() const { return m_IgnoreRadius; }
    void SetPath(const Vec3& start, double startTime, const Vec3& end, double endTime,
                 bool checkVolumes);
    bool GetCheckVolumes() const { return m_CheckVolumes; }

    bool GetAvoidOthers() const override { return m_CheckVolumes; }
    // A probe is not registered: nothing asks it about others.
    bool IsClearOf(const AvoidanceVolumeEntry&) const override { return true; }

private:
    float m_IgnoreRadius = 0.0f;
    bool m_CheckVolumes = true;
};

class AvoidanceVolume final : public AvoidanceSweep {
public:
    // Radius 1, positions at -FLT_MAX, times 0; registered with the world query manager.
    explicit AvoidanceVolume(AIEntity* owner);
    // Leaves the world query manager's list.
    ~AvoidanceVolume() override;
    AvoidanceVolume(const AvoidanceVolume&) = delete;
    AvoidanceVolume& operator=(const AvoidanceVolume&) = delete;

    void SetPath(const Vec3& start, double startTime, const Vec3& end, double endTime) {
        SetSweep(start, startTime, end, endTime);
    }
    // The path of a point of the body (its capsule offset) carried by two key matrices.
    void SetPathFromMatrices(const Vec3& local, const Matrix44& from, double fromTime,
                             const Matrix44& to, double toTime);

    // True when the probe does not meet this volume: a body never blocks itself, a volume
    // smaller than the probe's ignore radius never blocks, and otherwise the probe is sampled
    // at 16 times along its path (not at its start) against where this volume is then. A
    // sample where the probe's start already lies within 0.9 R^2 of this volume is skipped,
    // so a body crowded at its start may still move away.
    bool Intersects(const AvoidanceProbe& probe) const;
    // Intersects for a probe; any other entry is not blocked by a volume.
    bool IsClearOf(const AvoidanceVolumeEntry& other) const override;
    // Registered volumes are not moves being asked about.
    bool GetAvoidOthers() const override { return false; }

    // The samples of Intersects.
    static constexpr int kSampleCount = 16;

private:
    // The world query manager files the volume again where its box now is.
    void BoundsChanged() override;

    WorldQueryManager::Position<AvoidanceVolumeEntry> m_Registration;
};
