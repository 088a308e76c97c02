// AIJumpPlanner: moves a jumping bug by hops instead of steps. Given the bug's matrix, the time
// and a target point it lays a grid of landing points in front of the bug, tries them nearest
// to the target first (the nearest always, each further one with a chance of one in sixteen, so
// that a plan costs a few landing tests), fits the bug's footprint onto the ground there, checks
// the landing against the other bodies' planned moves and a jump arc over a list of heights for
// obstacles. The result is a landing matrix and a jump height; when no jump is possible the bug
// turns in place towards the target.
//
// The grid and the height lists come from counts made of a span and a wanted resolution; every
// count is held to 1..64, and a count of 1 is the minimum alone. Gradient tests here are strict:
// a surface exactly at the maximum gradient is refused (the walker's planner accepts it).
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AIPlannerBody.h"
#include "platform/math/MathTypes.h"

class AIEntity;

class AIJumpPlanner : public AIPlannerBody {
public:
    static constexpr int kMaxCount = 64;
    // How long a hop takes, and the probes' half-lengths in jump heights.
    static constexpr double kJumpTime = 1.0;
    static constexpr float kProbeFactor = 1.75f;

    struct Candidate {
        float x = 0.0f;  // lateral offset in the target frame
        float y = 0.0f;
        float z = 0.0f;  // forward distance
        float distanceSq = 0.0f;
    };

    AIJumpPlanner() = default;

    // ---- Configuration, from the owner's tuning ---------------------------------------------
    // (The owner, probe, base size, capsule offset and gradient: AIPlannerBody.)
    // The landing grid: forward from length min to length max, across the width.
    void SetGrid(float lengthMin, float lengthMax, float width, float lateralResolution,
                 float forwardResolution);
    // The jump heights from min to max; the reach is the larger of min and the step.
    void SetJumpHeights(float minimum, float maximum, float resolution);
    // Heights above the jump maximum, tried last when the owner asks for them.
    void SetExtraJumpHeights(float maximum, float resolution);
    bool* GetUseExtraHeights() { return &m_UseExtraHeights; }

    int GetForwardCount() const { return m_ForwardCount; }
    int GetLateralCount() const { return m_LateralCount; }
    float GetForwardStep() const { return m_ForwardStep; }
    float GetLateralStep() const { return m_LateralStep; }
    int GetJumpCount() const { return m_JumpCount; }
    float GetJumpStep() const { return m_JumpStep; }
    int GetExtraCount() const { return m_ExtraCount; }
    float GetExtraStep() const { return m_ExtraStep; }
    float GetReachSq() const { return m_ReachSq; }

    // ---- Planning -------------------------------------------------------------------------
    // One hop; whether the result stands within reach of the target. Never fails outright:
    // without a hop the result is the start turned towards the target.
    bool Plan(const Matrix44& start, double time, const Vec3& target);
    // The grid in the target frame, nearest the target first.
    void BuildCandidates(const Matrix44& frame, const Vec3& target);
    // The footprint fitted to the ground at the point; false when the ground is missing or too
    // steep under it or under a corner.
    bool FindLanding(const Matrix44& start, const Vec3& from, const Vec3& point, float reach,
                     Matrix44& landing);
    // The other bodies' planned moves against the drop onto the landing.
    bool IsLandingUnobstructed(double fromTime, const Matrix44& landing, double toTime);
    // The first height, nearest the ideal one first, whose arc on both sides hits nothing.
    bool TestArc(const Matrix44& start, const Matrix44& landing);

    // ---- Results ----------------------------------------------------------------------------
    const Matrix44& GetResultMatrix() const { return m_Result; }
    float GetJumpHeight() const { return m_JumpHeight; }
    const std::vector<Candidate>& GetCandidates() const { return m_Candidates; }
    // How many candidates the last plan tried (the nearest always).
    int GetTriedCount() const { return m_Tried; }

private:
    // A walk cast from a to b through the world, sparing the owner.
    bool Cast(const Vec3& a, const Vec3& b, Vec3& point, Vec3& normal) const;

    bool m_AvoidanceEnabled = true;
    Matrix44 m_Result;
    float m_JumpHeight = 0.0f;
    float m_LengthMin = -1.0f, m_LengthMax = -1.0f, m_GridWidth = -1.0f;
    float m_LateralStep = -1.0f, m_ForwardStep = -1.0f;
    int32_t m_LateralCount = -1, m_ForwardCount = -1;
    float m_JumpMin = -1.0f, m_JumpMax = -1.0f, m_JumpStep = -1.0f;
    int32_t m_JumpCount = -1;
    bool m_UseExtraHeights = false;
    float m_ExtraMax = -1.0f, m_ExtraStep = -1.0f;
    int32_t m_ExtraCount = -1;
    float m_ReachSq = 0.0f;
    std::vector<Candidate> m_Candidates;
    int m_Tried = 0;
};
