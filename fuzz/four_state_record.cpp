// A warrior's key poses as they arrive from another machine: the first input byte chooses the
// whole ghost record (the next 216 bytes, as the ghost update reads its 1728 bits) or the
// compact call (a flags byte, then an age count and a value count, each a byte, then that many
// 16-bit values), which goes through the network object's handler to the entity.
//
// Promises:
// - A record that is refused changes no key (time, pose or moving flag), and one holding a
//   value that is not finite is always refused.
// - A record that is taken sets every key from it, and the interpolator then gives, at every
//   time from the first key on (the key times, between them and after the last), a finite pose
//   whose axes are unit length and at right angles within the record check's tolerance.
// - The compact call is taken only with four ages and 28 values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIFourStateMatrix.h"
#include "core/Abstract.h"
#include "platform/math/Math.h"

namespace {

// A stand-in for the warrior: an object with four keys that answers the state call.
class Warrior : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Warrior)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    void OnNetSetStates(const FourStateNetRecord& record) override {
        taken = keys.SetNetState(record);
        ++calls;
    }
    AIFourStateMatrix keys;
    bool taken = false;
    int calls = 0;
};

struct Snapshot {
    double time[4];
    Matrix44 pose[4];
    bool moving[4];
};

Snapshot Take(const AIFourStateMatrix& keys) {
    Snapshot s;
    for (int i = 0; i < 4; ++i) {
        s.time[i] = keys.GetKeyTime(i);
        s.pose[i] = keys.GetKeyMatrix(i);
        s.moving[i] = keys.IsKeyMoving(i);
    }
    return s;
}

bool Same(const Snapshot& a, const Snapshot& b) {
    for (int i = 0; i < 4; ++i)
        if (std::memcmp(&a.time[i], &b.time[i], sizeof(double)) != 0 ||
            std::memcmp(&a.pose[i], &b.pose[i], sizeof(Matrix44)) != 0 ||
            a.moving[i] != b.moving[i])
            return false;
    return true;
}

bool AllFinite(const FourStateNetRecord& record) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(record.age[i])) return false;
        for (int k = 0; k < FourStateNetRecord::kPoseValues; ++k)
            if (!std::isfinite(record.pose[i][k])) return false;
    }
    return true;
}

// Finite, and a rotation within the tolerance the record check allows.
void CheckPose(const Matrix44& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c])) __builtin_trap();
    const float tolerance = AIFourStateMatrix::kNetRotationTolerance + 1e-4f;
    Vec3 axes[3];
    for (int r = 0; r < 3; ++r) {
        axes[r] = {m.m[r][0], m.m[r][1], m.m[r][2]};
        if (std::fabs(Vec3Length(axes[r]) - 1.0f) > tolerance) __builtin_trap();
    }
    for (int r = 0; r < 3; ++r)
        if (std::fabs(Vec3Dot(axes[r], axes[(r + 1) % 3])) > tolerance) __builtin_trap();
}

void CheckTaken(const AIFourStateMatrix& keys) {
    const double first = keys.GetKeyTime(0);
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        times.push_back(keys.GetKeyTime(i));
        if (i < 3) times.push_back(0.5 * (keys.GetKeyTime(i) + keys.GetKeyTime(i + 1)));
        times.push_back(keys.GetKeyTime(i) + 0.25);
    }
    times.push_back(keys.GetKeyTime(3) + 1.0);
    for (double t : times) {
        if (!(t >= first)) continue;  // before the first key the blend extrapolates, by design
        Matrix44 pose;
        keys.Evaluate(pose, t);
        CheckPose(pose);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Warrior warrior;
    warrior.CreateNetObject(1, 1, 0, 1);
    MultiplayerNetObject* net = warrior.GetNetObject();
    if (!net) __builtin_trap();
    const Snapshot before = Take(warrior.keys);

    if (data[0] % 2 == 0) {
        if (size < 1 + sizeof(FourStateNetRecord)) return 0;
        FourStateNetRecord record;
        std::memcpy(&record, data + 1, sizeof record);
        const bool taken = warrior.keys.SetNetState(record);
        if (taken != AIFourStateMatrix::IsAcceptableNetState(record)) __builtin_trap();
        if (!taken) {
            if (!Same(before, Take(warrior.keys))) __builtin_trap();
            return 0;
        }
        if (!AllFinite(record)) __builtin_trap();
        CheckTaken(warrior.keys);
        return 0;
    }

    if (size < 4) return 0;
    NetCallRecord call;
    call.call = NETCALL_4STATEMATRIX_SETSTATES;
    call.flags = data[1];
    const size_t ageCount = data[2], valueCount = data[3];
    size_t at = 4;
    auto next = [&]() -> int16_t {
        if (at + 2 > size) return 0;
        const int16_t v = int16_t(uint16_t(data[at]) | uint16_t(data[at + 1]) << 8);
        at += 2;
        return v;
    };
    for (size_t i = 0; i < ageCount; ++i) call.ages.push_back(next());
    for (size_t i = 0; i < valueCount; ++i) call.poses.push_back(next());
    net->Receive(call);
    const bool rightSize = ageCount == 4 && valueCount == 28;
    if (warrior.calls != (rightSize ? 1 : 0)) __builtin_trap();
    if (!warrior.taken) {
        if (!Same(before, Take(warrior.keys))) __builtin_trap();
        return 0;
    }
    CheckTaken(warrior.keys);
    return 0;
}
