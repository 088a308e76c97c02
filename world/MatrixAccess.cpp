/*
 * Writes an object's matrix in place and copies out its translation row only when the position is
 * asked for after a change.
 */
#include "world/MatrixAccess.h"

void MatrixAccess::SetMatrix(const Matrix44& matrix) {
    GetMatrix() = matrix;
    OnMatrixChanged();
    m_PositionStale = true;
}

void MatrixAccess::SetMatrixPosition(const Vec3& position) {
    Matrix44& m = GetMatrix();
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    // Set before OnMatrixChanged, so an override that reads the position gets the new one.
    m_PositionStale = true;
    OnMatrixChanged();
}

const Vec3& MatrixAccess::GetMatrixPosition() const {
    if (m_PositionStale) {
        const Matrix44& m = GetMatrix();
        m_CachedPosition = {m.m[3][0], m.m[3][1], m.m[3][2]};
        m_PositionStale = false;
    }
    return m_CachedPosition;
}
