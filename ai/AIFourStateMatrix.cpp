/*
 * Blends a pose from the two of four timed keys that enclose a moment, and carries the keys over
 * the network in a compact or a whole form. Evaluate relies on key times that do not fall from key
 * 0 to key 3. Both network forms hold ages: the sender takes each key time from its own game time
 * and SetNetState takes the age from the receiver's, so the two clocks need not agree.
 */
#include "ai/AIFourStateMatrix.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "platform/math/Math.h"

void AIFourStateMatrix::Init() {
    InitKeys(-1.0);
    for (Matrix44& key : m_AIMatrix) key = Matrix44{};
}

Matrix44& AIFourStateMatrix::Evaluate(Matrix44& out, double t) const {
    // Stops at the first span whose end is not before t. The negated test also carries a t that is
    // not a number on to i == 3, so it gives the last key, as a t past key 3 does.
    int i = 0;
    while (i < 3 && !(t <= m_AITime[i + 1])) ++i;
    if (i == 3) return out = m_AIMatrix[3];
    const Matrix44& a = m_AIMatrix[i];
    const Matrix44& b = m_AIMatrix[i + 1];
    if (statematrix::SameMatrix(a, b)) return out = a;
    // Equal times would divide by zero below. Only span 0 can bring them here: in a later span t
    // is above the start and not above the end.
    if (m_AITime[i + 1] == m_AITime[i]) return out = b;
    // With keys at 10 and 12 and t = 10.5, s is 0.25 and d is 0.1875 - 0.03125 = 0.15625.
    const double s = (t - m_AITime[i]) / (m_AITime[i + 1] - m_AITime[i]);
    const float d = float(3.0 * s * s - 2.0 * s * s * s);
    const float W = float(statematrix::PositionWeight(m_AIMoving[i], m_AIMoving[i + 1], s));
    Matrix44 pose;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) pose.m[r][c] = (1.0f - d) * a.m[r][c] + d * b.m[r][c];
    for (int c = 0; c < 3; ++c) pose.m[3][c] = (1.0f - W) * a.m[3][c] + W * b.m[3][c];
    pose.m[3][3] = (1.0f - d) * a.m[3][3] + d * b.m[3][3];
    // Mixing two rotations entry by entry shortens the axes: halfway between two axes at a right
    // angle the length is about 0.71. This needs every row of the pose filled first.
    statematrix::OrthogonaliseBlend(pose, a, b, d);
    return out = pose;
}

void AIFourStateMatrix::ApplyAtGameTime() const {
    Matrix44 pose;
    WriteOwnerMatrix(Evaluate(pose, StateMatrixGameTime()));
}

void AIFourStateMatrix::FollowAttachedObject(WorldObject* object) {
    if (FollowKeys(object)) ApplyAtGameTime();
}

// 1.99 becomes 127.36 and then 127; 600 becomes 38400 and is held at 32767, just under 512 units.
int16_t AIFourStateMatrix::ToNetUnits(double x) {
    const double units = std::trunc(x * double(FourStateNetCompact::kUnitsPerSecond));
    if (std::isnan(units)) return 0;
    // Beyond 16 bits the value is held at the limit: a wrapped value would jump the key to the
    // other side of the world.
    if (units >= 32767.0) return 32767;
    if (units <= -32768.0) return -32768;
    return int16_t(units);
}

void AIFourStateMatrix::SyncStates(uint32_t connections) const {
    if (!m_Owner) return;
    MultiplayerNetObject* net = m_Owner->GetNetObject();
    if (!net) return;
    const double now = StateMatrixGameTime();
    uint8_t flags = 0;
    std::vector<int16_t> ages, poses;
    ages.reserve(kKeyCount);
    poses.reserve(FourStateNetCompact::kValueCount);
    for (int i = 0; i < kKeyCount; ++i) {
        if (m_AIMoving[i]) flags = uint8_t(flags | (1u << i));
        // A key that is not of numbers is not sent at all (the receiver would take a wrong key).
        if (!std::isfinite(now - m_AITime[i])) return;
        ages.push_back(ToNetUnits(now - m_AITime[i]));
        const Matrix44& m = m_AIMatrix[i];
        // An upright pose needs only the x and z parts of its first and third axes besides the
        // position; a tilt would be lost here.
        for (float value :
             {m.m[0][0], m.m[0][2], m.m[2][0], m.m[2][2], m.m[3][0], m.m[3][1], m.m[3][2]}) {
            if (!std::isfinite(value)) return;
            poses.push_back(ToNetUnits(value));
        }
    }
    net->SendStateMatrix(flags, std::move(ages), std::move(poses), connections);
}

bool AIFourStateMatrix::GetNetState(FourStateNetRecord& record) const {
    if (!m_Owner) return false;
    const MultiplayerNetObject* net = m_Owner->GetNetObject();
    const double now = StateMatrixGameTime();
    record.word = net ? net->GetId() : 0u;
    for (int i = 0; i < kKeyCount; ++i) {
        record.moving[i] = m_AIMoving[i] ? 1 : 0;
        record.age[i] = float(now - m_AITime[i]);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) record.pose[i][r * 3 + c] = m_AIMatrix[i].m[r][c];
    }
    return true;
}

bool AIFourStateMatrix::IsAcceptableNetState(const FourStateNetRecord& record) {
    // Bounds for squared lengths, which spares a square root: 0.95 and 1.05 become 0.9025 and
    // 1.1025.
    const float low = (1.0f - kNetRotationTolerance) * (1.0f - kNetRotationTolerance);
    const float high = (1.0f + kNetRotationTolerance) * (1.0f + kNetRotationTolerance);
    for (int i = 0; i < kKeyCount; ++i) {
        if (!std::isfinite(record.age[i])) return false;
        float v[FourStateNetRecord::kPoseValues];
        for (int k = 0; k < FourStateNetRecord::kPoseValues; ++k) {
            v[k] = record.pose[i][k];
            if (!std::isfinite(v[k])) return false;
        }
        for (int k = 9; k < 12; ++k)
            if (std::fabs(v[k]) > kMaxNetCoordinate) return false;
        const Vec3 axes[3] = {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}};
        for (int r = 0; r < 3; ++r) {
            const float lengthSq = Vec3LengthSq(axes[r]);
            if (!(lengthSq >= low && lengthSq <= high)) return false;
            const float cosine = Vec3Dot(axes[r], axes[(r + 1) % 3]);
            if (!(std::fabs(cosine) <= kNetRotationTolerance)) return false;
        }
    }
    return true;
}

bool AIFourStateMatrix::SetNetState(const FourStateNetRecord& record) {
    // The whole record is checked before the first key is written, so a refusal cannot leave some
    // keys new and others old.
    if (!IsAcceptableNetState(record)) return false;
    const double now = StateMatrixGameTime();
    for (int i = 0; i < kKeyCount; ++i) {
        m_AITime[i] = now - double(record.age[i]);
        Matrix44 key;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c) key.m[r][c] = record.pose[i][r * 3 + c];
            key.m[r][3] = r == 3 ? 1.0f : 0.0f;
        }
        m_AIMatrix[i] = key;
        m_AIMoving[i] = record.moving[i] != 0;
    }
    return true;
}
