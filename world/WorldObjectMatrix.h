// WorldObjectMatrix: a placed object whose placement is a full world matrix (MatrixAccess). Its
// position is the matrix's translation; a change of the matrix re-places the object in the
// context tree and marks its transform for the network. Abstract: the concrete class decides
// where the matrix lives.
#pragma once

#include "world/MatrixAccess.h"
#include "world/WorldObject.h"

class WorldObjectMatrix : public WorldObject, public MatrixAccess {
    PQ_DECLARE_CLASS(WorldObjectMatrix)
public:
    WorldObjectMatrix() = default;
    ~WorldObjectMatrix() override = default;

    Vec3 GetPosition() const override { return MatrixAccess::GetPosition(); }
    void SetPosition(const Vec3& position) override { MatrixAccess::SetPosition(position); }
    void GetTransform(Matrix44& out) const override { out = GetMatrix(); }
    // The third row of the matrix: the object's forward axis.
    Vec3 GetDirection() const override;

    // Re-places the object and marks its transform for the network.
    void OnMatrixChanged() override;
};
