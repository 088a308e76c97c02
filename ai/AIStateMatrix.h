// The shared part of the key-framed interpolators. AI bodies are not moved by integrating
// velocities: their AI plans a few timed key poses (world matrices) ahead, and each frame the
// body's world matrix becomes the pose the interpolator gives for the game time. A key may ride
// on a component of a moving world object (a lift, a vehicle): it is then kept in that
// component's frame and follows it.
//
// AIStateMatrixKeys<N> holds the N keys (time, pose, moving flag) with their attachments and
// the owner whose matrix is written; each interpolator (AITwoStateMatrix, AIThreeStateMatrix,
// AIFourStateMatrix) adds its own evaluation and key shifting. None has virtual operations.
//
// A key index outside 0..N-1 is ignored by the setters; the getters clamp it.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"

class AIEntity;
class PQVariableSet;
class WorldObject;

// The blends the interpolators share.
namespace statematrix {

// The rotation weight of the two-, three-key members: 0 at 0, 1.000 at 1.
float QuinticWeight(float s);
// The position weight from the moving flags of the interval's two keys.
float PositionWeight(bool movingFrom, bool movingTo, float s);
double PositionWeight(bool movingFrom, bool movingTo, double s);
// Whether two key matrices are the same bytes.
bool SameMatrix(const Matrix44& a, const Matrix44& b);
// out = (1 - w) a + w b on every element.
void BlendElements(const Matrix44& a, const Matrix44& b, float w, Matrix44& out);
// MatrixOrthogonalise; when the blended axes have no length (keys turned half a turn apart)
// the rotation of the key with the larger weight is taken instead, so that a pose is never
// degenerate. The position row stays.
void OrthogonaliseBlend(Matrix44& out, const Matrix44& a, const Matrix44& b, float w);
// The interval blend of the two- and three-key members at fraction s: every element by the
// quintic weight, orthogonalised, then the position by the moving flags.
void BlendQuintic(const Matrix44& a, const Matrix44& b, bool movingA, bool movingB, float s,
                  Matrix44& out);

}  // namespace statematrix

template <int N>
class AIStateMatrixKeys {
public:
    static constexpr int kKeyCount = N;

    AIEntity* GetOwner() const { return m_Owner; }
    void SetOwner(AIEntity* owner) { m_Owner = owner; }

    // The key's time, pose and moving flag.
    void SetKey(int i, double time, const Matrix44& matrix, bool moving);
    double GetKeyTime(int i) const { return m_AITime[Index(i)]; }
    const Matrix44& GetKeyMatrix(int i) const { return m_AIMatrix[Index(i)]; }
    bool IsKeyMoving(int i) const { return m_AIMoving[Index(i)]; }
    // The model component of the object the key rides on; -1 when it is free.
    int32_t GetAttachPart(int i) const { return m_AttachPart[Index(i)]; }
    // The key in that component's frame.
    const Matrix44& GetAttachMatrix(int i) const { return m_AttachMatrix[Index(i)]; }

    // For each key, a walk segment from length above to length below the key's position along
    // its up axis is tested against the object; a hit on one of the object's model components
    // attaches the key to it (the key kept in the component's frame), anything else frees it.
    void AttachKeysToObject(WorldObject* object, float length);

    // The quick-save set named after the class, holding "m_AITime_<i>_" (float),
    // "m_AIMatrix_<i>_" (matrix) and "m_AIMoving_<i>_" (bool) for every key, added to the
    // parent. Writing copies the keys in (times rounded to float), reading copies them back.
    // Neither the owner nor the attachments are saved.
    void DeclareQuickSave(PQVariableSet* parent, const char* className) const;
    void WriteQuickSave(PQVariableSet* parent, const char* className) const;
    void ReadQuickSave(PQVariableSet* parent, const char* className);

protected:
    // Every key free.
    AIStateMatrixKeys() {
        for (int32_t& part : m_AttachPart) part = -1;
    }
    // Every key at the time, the owner none, the moving flags clear; the poses and the
    // attachments as they were.
    void InitKeys(double time);
    // Every attached key becomes its attachment through the component's current matrix;
    // whether one changed.
    bool FollowKeys(WorldObject* object);
    // The pose for the game time written into the owner's matrix.
    void WriteOwnerMatrix(const Matrix44& matrix) const;
    static int Index(int i) { return i < 0 ? 0 : (i >= N ? N - 1 : i); }
    static bool Valid(int i) { return i >= 0 && i < N; }
    // Key to = key from, without the attachment.
    void CopyKey(int to, int from);

    double m_AITime[N] = {};
    AIEntity* m_Owner = nullptr;
    Matrix44 m_AIMatrix[N];
    bool m_AIMoving[N] = {};
    int32_t m_AttachPart[N] = {};
    Matrix44 m_AttachMatrix[N];
};

extern template class AIStateMatrixKeys<2>;
extern template class AIStateMatrixKeys<3>;
extern template class AIStateMatrixKeys<4>;

// The current game time of the session (0 without one) and its frame step.
double StateMatrixGameTime();
double StateMatrixFrameStep();
