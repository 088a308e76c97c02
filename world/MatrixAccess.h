// MatrixAccess: how anything reads or writes an object's world matrix (row vectors, the
// translation in the fourth row). The object decides where its matrix lives; every change made
// through here is followed by OnMatrixChanged, so that the object can re-place itself.
#pragma once

#include "platform/math/MathTypes.h"

class MatrixAccess {
public:
    MatrixAccess() = default;
    virtual ~MatrixAccess() = default;
    MatrixAccess(const MatrixAccess&) = delete;
    MatrixAccess& operator=(const MatrixAccess&) = delete;

    virtual const Matrix44& GetMatrix() const = 0;
    virtual Matrix44& GetMatrix() = 0;
    // After every change of the matrix made through SetMatrix or SetPosition.
    virtual void OnMatrixChanged() {}

    void SetMatrix(const Matrix44& matrix);
    // Writes the translation row.
    void SetPosition(const Vec3& position);
    // The translation row, cached until the next change made through here.
    const Vec3& GetPosition() const;

private:
    mutable bool m_PositionStale = true;
    mutable Vec3 m_Position;
};
