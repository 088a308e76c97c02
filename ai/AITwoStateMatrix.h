// AITwoStateMatrix: the interpolator of bodies that move between two keys (generic entities,
// the blaster, cliff mite, plasma and sentinel bugs). Before the first key it holds key 0 and
// after the last key 1, exactly; between them the rotation follows the quintic weight and the
// position the moving flags (see AIThreeStateMatrix for the blend).
#pragma once

#include "ai/AIStateMatrix.h"

class AITwoStateMatrix : public AIStateMatrixKeys<2> {
public:
    static constexpr const char* kClassName = "AITwoStateMatrix";

    AITwoStateMatrix() { Init(); }

    // Times -1.0, no owner, not moving.
    void Init() { InitKeys(-1.0); }
    // Only the key's time; its pose and flag stay.
    void SetKeyTime(int i, double time) {
        if (Valid(i)) m_AITime[i] = time;
    }
    // Key 0 := key 1; the attachments stay.
    void ShiftKeys() { CopyKey(0, 1); }
    // The pose at time t. Keys of equal time give the later key.
    Matrix44& Evaluate(Matrix44& out, double t) const;
    // The pose at the current game time into the owner's matrix.
    void ApplyAtGameTime() const;
    // Attached keys follow their components; when one moved the pose is applied again.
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
