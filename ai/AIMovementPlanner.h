// AIMovementPlanner: plans the next two steps of a walking body (walking bugs, warrior bugs,
// soldiers). Given the pose the body will have when its current step ends (the base), the pose
// it has now, the time and a target point, it chooses a speed level and a heading from a fixed
// fan of candidate turns, tries each candidate step against the ground and the walls (walk
// casts through the world query manager) and against the other bodies' planned moves (the
// avoidance probe), and gives two ground-fitted key matrices for the body's interpolator. There
// is no path search: it looks one step pair ahead, best candidate first, and stops at the first
// that passes.
//
// The slowest level is taken untested; when nothing faster passes the body creeps there, and it
// counts as stalled when a faster level was wanted and the creep is straight ahead. A base
// turned more than about 45 degrees from the body's present heading gives only a turn.
//
// The number of candidate turns comes once for the program from the tuning value
// "NumberAngleToCheck" ("Navigator"), clamped to 2..64. A candidate whose ground gives no
// orientation (a cross product without length) is dropped: a plan never holds a NaN matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/AIPlannerBody.h"
#include "core/LivePointer.h"
#include "platform/math/MathTypes.h"

class AIEntity;
class ResourceSound;
class WorldObject;

// One speed level: the distance one step pair covers, the time of one step, and its fan of
// candidate turns, from -maximum turn to +maximum turn in equal steps, as directions in the
// base's frame.
struct NavigatorSpeed {
    float m_StepLength = 0.0f;
    double m_StepTime = 0.0;
    std::vector<Vec3> m_Directions;
    std::vector<float> m_Angles;
};

class AIMovementPlanner : public AIPlannerBody {
public:
    static constexpr int kAngleCountValue = 7;  // "NumberAngleToCheck"
    static constexpr int kMinAngleCount = 2;
    static constexpr int kMaxAngleCount = 64;
    static constexpr int kMaxSpeedLevels = 8;
    // A base turned further than this from the present heading (its cosine) only turns.
    static constexpr float kTurnFirstCosine = 0.707f;

    AIMovementPlanner();
    ~AIMovementPlanner();
    AIMovementPlanner(const AIMovementPlanner&) = delete;
    AIMovementPlanner& operator=(const AIMovementPlanner&) = delete;

    // The number of candidate turns of every planner.
    static int GetAngleCount();

    // ---- Configuration, from the owner's tuning ---------------------------------------------
    // (The owner, probe, base size, capsule offset and gradient: AIPlannerBody.)
    // Grows the list with empty levels up to the index (below kMaxSpeedLevels; others are
    // ignored), then sets the level's step and its fan of candidate turns.
    void SetSpeedData(int index, float stepLength, double stepTime, float maxTurn);
    void SetStepTime(int index, double time);
    // 0 for a level that does not exist.
    double GetStepTime(int index) const;
    const std::vector<NavigatorSpeed>& GetSpeeds() const { return m_Speeds; }
    // The level asked for; negative, or beyond the levels, asks for the fastest.
    void SetSpeedIndex(int index) { m_SpeedIndex = index; }
    int GetSpeedIndex() const { return m_SpeedIndex; }
    void SetZigzag(float factor) { m_Zigzag = factor; }
    void SetAvoidanceEnabled(bool enabled) { m_AvoidanceEnabled = enabled; }
    // Soldiers plan upright: their keys stand straight whatever the ground's slope.
    void SetUpright(bool upright) { m_Upright = upright; }
    void SetTestSecondStep(bool test) { m_TestSecondStep = test; }
    void SetStalled(bool stalled) { m_Stalled = stalled; }
    void SetChosenSpeed(int index) { m_ChosenSpeed = index; }

    // ---- Planning -------------------------------------------------------------------------
    // The candidate search; whether the base is where the target is (arriving).
    bool PlanStep(const Matrix44& current, const Matrix44& base, double time, const Vec3& target);
    // Two steps straight at the target, on any slope, without a search.
    bool PlanStraight(const Matrix44& current, const Matrix44& base, double time,
                      const Vec3& target);
    // The step of a body that keeps to its waypoint path (walking bugs on their network,
    // soldiers and bugs told to stick to their waypoints): the owner gives the point on its path
    // to make for, and the two steps go straight at it on any slope (as PlanStraight: the body
    // keeps to the line a search would bend round a steep bank, and arriving stands on the point
    // itself). Only another body's planned move in the way of those steps turns the body off
    // its line: then the step is the search's (PlanStep), round it, and the next plan makes for
    // the point again. There is no path search here: the path is the owner's waypoints.
    bool PlanAlongPath(const Matrix44& current, const Matrix44& base, double time,
                       const Vec3& target);
    // IsMoveClear (not recording the direction), then IsMoveUnobstructed; when the second
    // fails the ground object is what it was before the call.
    bool TryMove(const Matrix44& from, double fromTime, double toTime, Matrix44& to);
    // The ground and wall test of a move; on success `to` becomes the ground-fitted pose.
    bool IsMoveClear(const Matrix44& from, Matrix44& to, bool recordDirection);
    // The avoidance test of a move: the capsule point's sweep from one pose to the other.
    bool IsMoveUnobstructed(const Matrix44& from, double fromTime, const Matrix44& to,
                            double toTime);
    // Whether the point is within half a step of the second level from the matrix (height
    // counting a sixteenth); false without a second level.
    bool IsWithinHalfStep(const Matrix44& matrix, const Vec3& point) const;
    // Whether a body at the matrix stands on the path point (a squad slot, a hot spot): within
    // half a walking step of it, as above.
    bool IsInsidePathPoint(const Matrix44& matrix, const Vec3& point) const {
        return IsWithinHalfStep(matrix, point);
    }

    // ---- Results ----------------------------------------------------------------------------
    const Matrix44& GetStepMatrix() const { return m_FirstStep; }
    const Matrix44& GetSecondStepMatrix() const { return m_SecondStep; }
    int GetChosenSpeed() const { return m_ChosenSpeed; }
    float GetTurnAngle() const { return m_TurnAngle; }
    const Vec3& GetGroundDirection() const { return m_GroundDirection; }
    // The object under the last accepted second step; checked alive before it is given.
    WorldObject* GetGroundObject() const;
    bool IsStalled() const { return m_Stalled; }
    // The ground's gradient (rise over the horizontal run) of the planned step (base to the
    // first pose) and of the one after it (first to second pose); 0 for a step that does not
    // move across the ground.
    void GetStepGradients(float& first, float& second) const;
    // The sound a step of this body makes on the ground; none unless the owner gave one.
    ResourceSound* GetFootstepSound() const;
    void SetFootstepSound(ResourceSound* sound);

private:
    struct Hit;
    // A walk cast from a to b, the height maps first when asked, then the world sparing the
    // owner.
    bool Cast(const Vec3& a, const Vec3& b, bool heightMaps, Hit& hit) const;
    // Speed level, arriving flag and direction for a plan (steps 3 to 5); false when the
    // target is already reached (arrived set).
    bool ChooseSpeed(const Matrix44& base, const Vec3& target, int& level, Vec3& direction,
                     bool& arrived) const;
    void SetGroundObject(WorldObject* object);

    std::vector<NavigatorSpeed> m_Speeds;
    bool m_TestSecondStep = true;
    bool m_Upright = false;
    int m_SpeedIndex = -1;
    float m_Zigzag = 0.0f;
    bool m_AvoidanceEnabled = true;
    Matrix44 m_FirstStep;
    Matrix44 m_SecondStep;
    Vec3 m_BasePosition{0, 0, 0};
    SerialPointer<ResourceSound> m_FootstepSound;
    int m_ChosenSpeed = 0;
    float m_TurnAngle = 0.0f;
    Vec3 m_GroundDirection{0, 0, 1};
    WorldObject* m_GroundObject = nullptr;  // checked alive before use
    bool m_Stalled = false;
    // Scratch, made once with the candidate count.
    int m_AngleCount;
    std::unique_ptr<Vec3[]> m_WorldDirections;
    std::unique_ptr<float[]> m_Scores;
    std::unique_ptr<int32_t[]> m_Order;
    std::vector<bool> m_ValidAtLevel1;
    std::unique_ptr<Matrix44[]> m_StoredFirstSteps;
};
