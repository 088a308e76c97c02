// FourStateNetRecord: the four timed key poses of a warrior's interpolator as they travel in a
// ghost update, 216 bytes sent as 1728 raw bits. Ages are seconds before the sender's game time,
// so that the receiver places the keys on its own clock; a pose is the right, up, forward and
// position rows of the key, the fourth column being (0, 0, 0, 1) and not sent.
//
// Layout (little-endian floats): 0 a word receivers ignore; 4 the moving flags (non-zero:
// moving); 8 the four ages; 24 the four poses of 12 floats.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct FourStateNetRecord {
    static constexpr int kKeyCount = 4;
    static constexpr int kPoseValues = 12;

    uint32_t word = 0;
    uint8_t moving[kKeyCount] = {};
    float age[kKeyCount] = {};
    float pose[kKeyCount][kPoseValues] = {};
};
#pragma pack(pop)

static_assert(sizeof(FourStateNetRecord) == 216, "a ghost update carries 1728 bits");
static_assert(offsetof(FourStateNetRecord, moving) == 4 && offsetof(FourStateNetRecord, age) == 8 &&
              offsetof(FourStateNetRecord, pose) == 24);

// The compact form "rpc4StateMatrix_SetStates" carries: for each key seven values of an upright
// pose turned about the vertical axis (right.x, right.z, forward.x, forward.z and the position),
// and each key's age, all in units of 1/64.
struct FourStateNetCompact {
    static constexpr int kValuesPerKey = 7;
    static constexpr int kValueCount = FourStateNetRecord::kKeyCount * kValuesPerKey;
    static constexpr float kUnitsPerSecond = 64.0f;
};
