// AIThreeStateMatrix: the interpolator of walking bugs and soldiers, three keys: the pose the
// body left, the end of its current step and the end of the next one.
//
// Evaluate (t) takes the first interval [key i, key i+1] that t does not pass; past the last key
// it is key 2 exactly. Two keys of the same bytes give the earlier one. Otherwise s is the
// fraction of the interval (not clamped: before key 0 the first interval is extrapolated), the
// rotation is the element blend by the quintic weight w(s), orthogonalised, and the position
// goes by the moving flags: s while moving throughout, 1 - (1 - s)^2 arriving at rest, s^2
// starting from rest, 3s^2 - 2s^3 from rest to rest. Keys of equal time give the later key.
#pragma once

#include "ai/AIStateMatrix.h"

class AIThreeStateMatrix : public AIStateMatrixKeys<3> {
public:
    static constexpr const char* kClassName = "AIThreeStateMatrix";

    AIThreeStateMatrix() { Init(); }

    // Times -0.001, no owner, not moving.
    void Init() { InitKeys(-0.001); }
    void SetKeyMatrix(int i, const Matrix44& matrix, bool moving);
    void SetKeyTime(int i, double time);
    // Key 0 := key 1, key 1 := key 2; key 2 keeps its values and the attachments stay.
    void ShiftKeys() {
        CopyKey(0, 1);
        CopyKey(1, 2);
    }
    Matrix44& Evaluate(Matrix44& out, double t) const;
    void ApplyAtGameTime() const;
    void FollowAttachedObject(WorldObject* object);

    void DeclareQuickSave(PQVariableSet* parent) const {
        AIStateMatrixKeys::DeclareQuickSave(parent, kClassName);
    }
    void WriteQuickSave(PQVariableSet* parent) const {
        AIStateMatrixKeys::WriteQuickSave(parent, kClassName);
    }
    void ReadQuickSave(PQVariableSet* parent) {
        AIStateMatrixKeys::ReadQuickSave(parent, kClassName);
    }
};
