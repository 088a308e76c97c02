/*
 * Finds the key interval holding a time, blends its two poses and writes the result for the
 * current game time into the owner's matrix.
 */
#include "ai/AIThreeStateMatrix.h"

void AIThreeStateMatrix::SetKeyMatrix(int i, const Matrix44& matrix, bool moving) {
    if (!Valid(i)) return;
    m_AIMatrix[i] = matrix;
    m_AIMoving[i] = moving;
}

void AIThreeStateMatrix::SetKeyTime(int i, double time) {
    if (Valid(i)) m_AITime[i] = time;
}

Matrix44& AIThreeStateMatrix::Evaluate(Matrix44& out, double t) const {
    // With key times 1, 2 and 3, t = 2.5 gives i = 1 and s = 0.5. The negated test sends a NaN
    // time to key 2.
    int i = 0;
    while (i < 2 && !(t <= m_AITime[i + 1])) ++i;
    if (i == 2) return out = m_AIMatrix[2];
    if (statematrix::SameMatrix(m_AIMatrix[i], m_AIMatrix[i + 1])) return out = m_AIMatrix[i];
    if (m_AITime[i + 1] == m_AITime[i]) return out = m_AIMatrix[i + 1];
    const float s = float((t - m_AITime[i]) / (m_AITime[i + 1] - m_AITime[i]));
    statematrix::BlendQuintic(m_AIMatrix[i], m_AIMatrix[i + 1], m_AIMoving[i], m_AIMoving[i + 1], s,
                              out);
    return out;
}

void AIThreeStateMatrix::ApplyAtGameTime() const {
    Matrix44 pose;
    WriteOwnerMatrix(Evaluate(pose, StateMatrixGameTime()));
}

void AIThreeStateMatrix::FollowAttachedObject(WorldObject* object) {
    if (FollowKeys(object)) ApplyAtGameTime();
}
