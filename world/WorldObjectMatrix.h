// WorldObjectMatrix: a placed object whose placement is a full world matrix. Its position is
// the matrix's translation; every change of the matrix re-places it in the context tree and
// flags its transform for the network. Abstract: the kind decides where the matrix lives.
#pragma once

#include "world/MatrixAccess.h"
#include "world/WorldObject.h"

class WorldObjectMatrix : public WorldObject, public MatrixAccess {
public:
    WorldObjectMatrix() = default;

    Vec3 GetPosition() const override { return GetMatrixPosition(); }
    void SetPosition(const Vec3& position) override { SetMatrixPosition(position); }
    void GetTransform(Matrix44& out) const override { out = GetMatrix(); }

    void OnEnterContext() override {}
    void OnLeaveContext() override {}
    void UpdateBounds() override {}
    void ReservedWorldHookA() override {}
    void ReservedWorldHookB() override {}

    // UpdateContext, then the transform bit of a live network object.
    void OnMatrixChanged() override;

    // Rotation from yaw y, pitch x and roll z (radians; roll about z, then pitch about x, then
    // yaw about y), keeping the translation.
    void SetRotation(float x, float y, float z);
    // (pitch, yaw, roll) in radians read back from the matrix; finite for every rotation,
    // including a pitch of +-90 degrees and rounding that takes |m32| past 1.
    Vec3 GetAngles() const;
    // The angles of any matrix by the same rule.
    static Vec3 AnglesOf(const Matrix44& m);
};
