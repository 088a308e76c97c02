/*
 * Moves a flying entity between two timed keys and banks it into its turns. Evaluate takes the
 * position from a Hermite curve through the keys, then mixes two orientations: one facing the way
 * it travels, with roll, and one blended from the keys' own matrices. The hover value that SetKey
 * derives for each key decides the mix. The roll is simulated from frame to frame, so
 * ApplyAtGameTime, which stores the last position, velocity and roll, relies on being run once per
 * frame. The quick-save methods carry the keys and this running state.
 */
#include "ai/AIFlyerTwoStateMatrix.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIStateMatrix.h"
#include "core/Geometry.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"

namespace {

// The bank: the turn rate that asks for a full roll limit, the roll's acceleration and the
// spring toward the roll the turn asks for.
constexpr float kTurnToRoll = -0.025f;
constexpr float kRollLimit = 2.0f;
// Twice kRollAcceleration. The root of 2 x acceleration x distance is the fastest roll rate that
// can still be braked to rest over that distance, so these two constants have to change together.
constexpr float kRollSpring = 1.5706806f;
constexpr float kRollAcceleration = 0.7853403f;

using aigeometry::Row;
using aigeometry::SetRow;

std::string KeyName(const char* stem, int i) {
    // KeyName("m_AITime_", 1) gives "m_AITime_1_". Declaring, writing and reading all build their
    // names here, so they stay in step.
    return std::string(stem) + std::to_string(i) + "_";
}

template <class T, class V>
void Put(PQVariableSet* set, const std::string& name, const V& value) {
    if (auto* variable = set->FindAs<T>(name)) variable->SetValue(value);
}

}  // namespace

void AIFlyerTwoStateMatrix::Init() {
    for (int i = 0; i < kKeyCount; ++i) {
        // Equal times make Evaluate return a stored matrix without interpolating, so it cannot
        // divide by an empty span before the keys are set.
        m_AITime[i] = -1.0;
        m_AIVel[i] = {};
        m_fHover[i] = 0.0f;
    }
    m_Owner = nullptr;
    m_LastPos = m_LastVel = m_midpointOffset = {};
    m_LastRoll = m_RollRate = 0.0f;
}

void AIFlyerTwoStateMatrix::SetKey(int i, double time, const Matrix44& matrix,
                                   const Vec3& velocity) {
    if (i < 0 || i >= kKeyCount) return;
    m_AITime[i] = time;
    m_AIMatrix[i] = matrix;
    m_AIVel[i] = velocity;
    float c = Vec3Dot(Row(matrix, 2), velocity);
    // Dividing only when c is positive also keeps a zero velocity away from the division.
    if (c > 0.0f) c /= Vec3Length(velocity);
    // 0 when the key flies straight along its facing, 1 when it stands still or moves sideways or
    // backwards. At 60 degrees off a unit facing the cosine is 0.5, and so is the hover value.
    m_fHover[i] = 1.0f - std::clamp(c, 0.0f, 1.0f);
}

void AIFlyerTwoStateMatrix::ShiftKeys() {
    m_AITime[0] = m_AITime[1];
    m_AIMatrix[0] = m_AIMatrix[1];
    m_AIVel[0] = m_AIVel[1];
    m_fHover[0] = m_fHover[1];
    // The offset belongs to the leg just finished. Kept, it would bend the next one as well.
    m_midpointOffset = {};
}

const Matrix44& AIFlyerTwoStateMatrix::CurrentMatrix() const {
    return m_Owner ? m_Owner->GetMatrix() : m_AIMatrix[0];
}

Matrix44& AIFlyerTwoStateMatrix::Evaluate(Matrix44& out, double t, bool update) {
    const Matrix44& a = m_AIMatrix[0];
    const Matrix44& b = m_AIMatrix[1];
    if (statematrix::SameMatrix(a, b)) return out = a;
    // Returns before the division by the time span below.
    if (m_AITime[1] == m_AITime[0]) return out = b;
    const double s = (t - m_AITime[0]) / (m_AITime[1] - m_AITime[0]);
    const float sf = float(s);
    // Eases in and out: at s = 0.25 it gives 0.1875 - 0.03125 = 0.15625. It is used for turning;
    // the position has its own curve.
    const float smooth = float(3.0 * s * s - 2.0 * s * s * s);
    const Vec3 p0 = Row(a, 3), p1 = Row(b, 3);

    // Keys in one place: the body turns where it is.
    if (Vec3LengthSq(p1 - p0) < kCoincidentSq) {
        Matrix44 pose;
        statematrix::BlendElements(a, b, smooth, pose);
        statematrix::OrthogonaliseBlend(pose, a, b, smooth);
        return out = pose;
    }
    // Up to the time of key 0 the owner keeps its present matrix, and the stored motion state is
    // left alone.
    if (s <= 0.0) return out = CurrentMatrix();

    Vec3 p;
    HermiteInterpolate(p, t, m_AITime[0], m_AITime[1], p0, p1, m_AIVel[0], m_AIVel[1]);
    const Vec3& offset = m_midpointOffset;
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f) {
        const float bulge = 4.0f * (sf - sf * sf);
        // The weight is 0 at both keys and 1 halfway; at s = 0.25 it is 0.75 squared, 0.5625.
        // Squaring also flattens it at the ends, so the offset does not disturb the velocities at
        // the keys.
        const float o = bulge * bulge;
        p.x += o * offset.x;
        p.z += o * offset.z;
        // Height is pulled towards a fixed level instead of being shifted like x and z. Halfway it
        // is exactly the mean height of the keys plus offset.y, whatever the curve gave.
        p.y += o * ((p0.y + p1.y) / 2.0f + offset.y - p.y);
    }

    const float dt = float(StateMatrixFrameStep());
    // Without a step there is no velocity to read: the last one stands, and so does the bank.
    const bool stepped = dt > 0.0f;
    const Vec3 v =
        stepped ? Vec3{(p.x - m_LastPos.x) / dt, 0.0f, (p.z - m_LastPos.z) / dt} : m_LastVel;
    const float h = (1.0f - sf) * m_fHover[0] + sf * m_fHover[1];
    // The weight of the keyed orientation against the travel one. Squaring favours the keyed one
    // early: a hover of 0.5 already gives 0.75.
    const float u = 1.0f - (1.0f - h) * (1.0f - h);

    const Matrix44& current = CurrentMatrix();
    Matrix44 travel, keyed, pose;
    // Either matrix may be left unbuilt below yet still enters the sum, where its weight is then
    // 0. The zeros keep that sum well defined.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) travel.m[r][c] = keyed.m[r][c] = 0.0f;
    if (u < 1.0f) {
        Vec3 f = Vec3Normalize(p - Row(current, 3));
        // Not moving from the owner's place: no direction of travel, so keep the one it has.
        if (Vec3LengthSq(f) == 0.0f) f = Vec3Normalize(Row(current, 2));
        // A level side vector at right angles to f, since f.z x f.x - f.x x f.z is 0.
        Vec3 r{f.z, 0.0f, -f.x};
        if (update) {
            if (stepped) {
                // The horizontal cross product of the new and last velocity: 0 on a straight path,
                // with a sign that tells the side of the turn.
                const float n = v.x * m_LastVel.z - v.z * m_LastVel.x;
                const float q = std::sqrt(m_LastVel.x * m_LastVel.x + m_LastVel.z * m_LastVel.z);
                float rate = q > 0.0f ? n / q / dt : n;
                // Turn rate becomes the roll asked for: a rate of 40 gives -1, and anything beyond
                // 80 either way is held at 2.
                rate = std::clamp(rate * kTurnToRoll, -kRollLimit, kRollLimit);
                // The sign also keeps the value under the root from going negative, whichever side
                // of the target roll the body is on.
                const float sign = rate < m_LastRoll ? -1.0f : 1.0f;
                const float wanted = sign * std::sqrt((rate - m_LastRoll) * sign * kRollSpring);
                // The roll rate may change by at most this much per step, so the body eases into a
                // bank instead of snapping to it.
                const float accel = dt * kRollAcceleration;
                if (wanted > m_RollRate + accel)
                    m_RollRate += accel;
                else if (wanted < m_RollRate - accel)
                    m_RollRate -= accel;
                else
                    m_RollRate = wanted;
                m_LastRoll += dt * m_RollRate;
            }
            // The cubic term strengthens deeper banks: a roll of 0.5 tilts by 0.5 x 1.25 = 0.625.
            // Without update the side vector stays level.
            r.y = m_LastRoll * (m_LastRoll * m_LastRoll + 1.0f);
        }
        r = Vec3Normalize(r);
        const Vec3 up = Vec3Cross(f, r);
        travel = Matrix44{};
        SetRow(travel, 0, r, 0.0f);
        SetRow(travel, 1, up, 0.0f);
        SetRow(travel, 2, f, 0.0f);
        SetRow(travel, 3, {0, 0, 0}, 1.0f);
    }
    if (u > 0.0f) {
        statematrix::BlendElements(a, b, smooth, keyed);
        statematrix::OrthogonaliseBlend(keyed, a, b, smooth);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pose.m[r][c] = u * keyed.m[r][c] + (1.0f - u) * travel.m[r][c];
    // A weighted sum of two rotations is not itself a rotation, so the axes are squared up again.
    statematrix::OrthogonaliseBlend(pose, a, b, sf);
    // Written last, because the blending above also mixed the translation row.
    SetRow(pose, 3, p, 1.0f);
    // Only an updating call may store these. Otherwise a query for another time would falsify the
    // velocity measured in the next frame.
    if (update) {
        m_LastPos = p;
        m_LastVel = v;
    }
    return out = pose;
}

void AIFlyerTwoStateMatrix::ApplyAtGameTime() {
    Matrix44 pose;
    // A second call in the same frame would find no movement since m_LastPos and read the velocity
    // as zero, which upsets the roll.
    Evaluate(pose, StateMatrixGameTime(), true);
    if (m_Owner) m_Owner->SetMatrix(pose);
}

void AIFlyerTwoStateMatrix::DeclareQuickSave(PQVariableSet* parent) const {
    if (!parent) return;
    auto* set = new PQVariableSet(kClassName);
    for (int i = 0; i < kKeyCount; ++i) set->Add(new PQVariableFloat(KeyName("m_AITime_", i), 0));
    for (int i = 0; i < kKeyCount; ++i)
        set->Add(new PQVariableSetMatrix(KeyName("m_AIMatrix_", i)));
    for (int i = 0; i < kKeyCount; ++i) set->Add(new PQVariableSetVector3(KeyName("m_AIVel_", i)));
    for (int i = 0; i < kKeyCount; ++i) set->Add(new PQVariableFloat(KeyName("m_fHover_", i), 0));
    set->Add(new PQVariableSetVector3("m_LastPos"));
    set->Add(new PQVariableSetVector3("m_LastVel"));
    set->Add(new PQVariableFloat("m_LastRoll", 0.0f));
    set->Add(new PQVariableFloat("m_RollRate", 0.0f));
    set->Add(new PQVariableSetVector3("m_midpointOffset"));
    parent->Add(set);
}

void AIFlyerTwoStateMatrix::WriteQuickSave(PQVariableSet* parent) const {
    PQVariableSet* set = parent ? parent->FindAs<PQVariableSet>(kClassName) : nullptr;
    if (!set) return;
    for (int i = 0; i < kKeyCount; ++i) {
        // Times are held as double but saved as float, so they come back with float precision.
        Put<PQVariableFloat>(set, KeyName("m_AITime_", i), float(m_AITime[i]));
        Put<PQVariableSetMatrix>(set, KeyName("m_AIMatrix_", i), m_AIMatrix[i]);
        Put<PQVariableSetVector3>(set, KeyName("m_AIVel_", i), m_AIVel[i]);
        Put<PQVariableFloat>(set, KeyName("m_fHover_", i), m_fHover[i]);
    }
    Put<PQVariableSetVector3>(set, "m_LastPos", m_LastPos);
    Put<PQVariableSetVector3>(set, "m_LastVel", m_LastVel);
    Put<PQVariableFloat>(set, "m_LastRoll", m_LastRoll);
    Put<PQVariableFloat>(set, "m_RollRate", m_RollRate);
    Put<PQVariableSetVector3>(set, "m_midpointOffset", m_midpointOffset);
}

void AIFlyerTwoStateMatrix::ReadQuickSave(PQVariableSet* parent) {
    PQVariableSet* set = parent ? parent->FindAs<PQVariableSet>(kClassName) : nullptr;
    if (!set) return;
    auto getFloat = [set](const std::string& name, float& out) {
        // An absent variable leaves the field as it was; the vector reader below does the same.
        if (auto* v = set->FindAs<PQVariableFloat>(name)) out = v->Get();
    };
    auto getVector = [set](const std::string& name, Vec3& out) {
        if (auto* v = set->FindAs<PQVariableSetVector3>(name)) out = v->GetValue();
    };
    for (int i = 0; i < kKeyCount; ++i) {
        // Read separately because m_AITime is double and cannot bind to the float reference of
        // getFloat.
        if (auto* v = set->FindAs<PQVariableFloat>(KeyName("m_AITime_", i)))
            m_AITime[i] = double(v->Get());
        if (auto* v = set->FindAs<PQVariableSetMatrix>(KeyName("m_AIMatrix_", i)))
            m_AIMatrix[i] = v->GetValue();
        getVector(KeyName("m_AIVel_", i), m_AIVel[i]);
        getFloat(KeyName("m_fHover_", i), m_fHover[i]);
    }
    // The running state has to come back along with the keys. Otherwise the first step after
    // loading would measure its velocity from an unrelated position and jerk the bank.
    getVector("m_LastPos", m_LastPos);
    getVector("m_LastVel", m_LastVel);
    getFloat("m_LastRoll", m_LastRoll);
    getFloat("m_RollRate", m_RollRate);
    getVector("m_midpointOffset", m_midpointOffset);
}
