#include "world/WorldObjectMatrix.h"

void MatrixAccess::SetMatrix(const Matrix44& matrix) {
    GetMatrix() = matrix;
    OnMatrixChanged();
    m_PositionStale = true;
}

void MatrixAccess::SetPosition(const Vec3& position) {
    Matrix44& matrix = GetMatrix();
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
    m_PositionStale = true;
    OnMatrixChanged();
}

const Vec3& MatrixAccess::GetPosition() const {
    if (m_PositionStale) {
        const Matrix44& matrix = GetMatrix();
        m_Position = {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
        m_PositionStale = false;
    }
    return m_Position;
}

Vec3 WorldObjectMatrix::GetDirection() const {
    const Matrix44& matrix = GetMatrix();
    return {matrix.m[2][0], matrix.m[2][1], matrix.m[2][2]};
}

void WorldObjectMatrix::OnMatrixChanged() {
    UpdateContext();
    SetNetDirty();
}
