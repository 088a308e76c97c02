#include "ai/AITwoStateMatrix.h"

Matrix44& AITwoStateMatrix::Evaluate(Matrix44& out, double t) const {
    if (t < m_AITime[0]) return out = m_AIMatrix[0];
    if (t > m_AITime[1]) return out = m_AIMatrix[1];
    if (statematrix::SameMatrix(m_AIMatrix[0], m_AIMatrix[1])) return out = m_AIMatrix[0];
    // Both keys at this very time: no fraction exists, and the later key is the plan.
    if (m_AITime[1] == m_AITime[0]) return out = m_AIMatrix[1];
    const float s = float((t - m_AITime[0]) / (m_AITime[1] - m_AITime[0]));
    statematrix::BlendQuintic(m_AIMatrix[0], m_AIMatrix[1], m_AIMoving[0], m_AIMoving[1], s, out);
    return out;
}

void AITwoStateMatrix::ApplyAtGameTime() const {
    Matrix44 pose;
    WriteOwnerMatrix(Evaluate(pose, StateMatrixGameTime()));
}

void AITwoStateMatrix::FollowAttachedObject(WorldObject* object) {
    if (FollowKeys(object)) ApplyAtGameTime();
}
