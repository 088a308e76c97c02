// MatrixAccess: the interface through which anything reads or writes an object's world matrix
// (row vectors: rows 1 to 3 the right, up and forward axes, row 4 the position). The concrete
// class decides where the matrix lives; this part keeps a cached copy of the position that is
// refreshed only when asked for after a change.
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
    // The matrix was written; the object re-places itself.
    virtual void OnMatrixChanged() {}

    // Copies the matrix in, tells the object, then marks the cached position stale.
    void SetMatrix(const Matrix44& matrix);
    // Writes the translation row, marks the cached position stale, tells the object.
    void SetMatrixPosition(const Vec3& position);
    // The translation row, through the cache.
    const Vec3& GetMatrixPosition() const;
    void MarkPositionStale() { m_PositionStale = true; }

private:
    mutable bool m_PositionStale = true;
    mutable Vec3 m_CachedPosition;
};
