// AIFourStateMatrix: the interpolator of the warrior bugs, four keys that are replaced two at a
// time. Its rotation follows the smoothstep 3s^2 - 2s^3 on the axes and the fourth column, its
// position the moving flags as AIThreeStateMatrix's does, and it is orthogonalised last.
//
// Its keys travel to the other machines of a network game: SyncStates sends the compact form
// (the moving flags, ages and seven values of an upright pose per key, in 1/64 units, clamped
// to 16 bits), a ghost update the whole FourStateNetRecord. SetNetState takes a record on the
// receiver's clock; a record holding a value that is not finite, a position beyond
// kMaxNetCoordinate or a pose that is not a rotation is ignored whole.
#pragma once

#include <cstdint>

#include "Multiplayer/FourStateNetRecord.h"
#include "ai/AIStateMatrix.h"

class AIFourStateMatrix : public AIStateMatrixKeys<4> {
public:
    static constexpr const char* kClassName = "AIFourStateMatrix";
    // Farther than any level reaches.
    static constexpr float kMaxNetCoordinate = 1.0e6f;
    // How far a received axis may be from unit length, or two axes from a right angle (the
    // compact form truncates each value to 1/64).
    static constexpr float kNetRotationTolerance = 0.05f;

    AIFourStateMatrix() { Init(); }

    // Times -1.0, identity poses, no owner, not moving.
    void Init();
    // Key 0 := key 2, key 1 := key 3; keys 2 and 3 keep their values, the attachments stay.
    void ShiftKeys() {
        CopyKey(0, 2);
        CopyKey(1, 3);
    }
    Matrix44& Evaluate(Matrix44& out, double t) const;
    void ApplyAtGameTime() const;
    void FollowAttachedObject(WorldObject* object);

    // With an owner that has a network object: the keys' compact form to the connections of
    // the mask (MultiplayerNetObject::SendStateMatrix).
    void SyncStates(uint32_t connections) const;
    // The whole record, ages before the current game time; false (the record untouched)
    // without an owner.
    bool GetNetState(FourStateNetRecord& record) const;
    // Every key from the record, its time the current game time less its age. False, no key
    // changed, for a record that is refused (see above).
    bool SetNetState(const FourStateNetRecord& record);
    // Whether SetNetState takes the record.
    static bool IsAcceptableNetState(const FourStateNetRecord& record);
    // x in 1/64 units, truncated toward zero and clamped to 16 bits (0 for a value that is not
    // a number).
    static int16_t ToNetUnits(double x);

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
