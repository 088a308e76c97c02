/*
 * Keeps N timed key poses and supplies the arithmetic that turns two of them into one. The blend
 * functions weight rotation and position separately, then repair the blended axes. An attached key
 * is stored relative to a component of a world object: AttachKeysToObject records that relation
 * and FollowKeys rebuilds the world pose from it, so attaching comes first. The quick-save methods
 * meet through shared variable names, and the set has to be declared before writing or reading
 * finds anything.
 */
#include "ai/AIStateMatrix.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "core/Geometry.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/WorldObjectModel.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"

namespace statematrix {

// The coefficients sum to 1.000 at s = 1 (8.113 - 12.882 + 5.801 - 0.032), and s = 0.5 gives about
// 0.5. Just above 0 the linear term makes the weight slightly negative.
float QuinticWeight(float s) {
    const float s2 = s * s;
    return (13.522f - 5.409f * s) * s2 * s2 - 12.882f * s2 * s + 5.801f * s2 - 0.032f * s;
}

template <class T>
static T Weight(bool movingFrom, bool movingTo, T s) {
    if (movingFrom && movingTo) return s;
    if (movingFrom) return T(1) - (T(1) - s) * (T(1) - s);  // arrives at rest
    if (movingTo) return s * s;                             // starts from rest
    return T(3) * s * s - T(2) * s * s * s;
}

float PositionWeight(bool movingFrom, bool movingTo, float s) {
    return Weight(movingFrom, movingTo, s);
}

double PositionWeight(bool movingFrom, bool movingTo, double s) {
    return Weight(movingFrom, movingTo, s);
}

// The comparison is by bytes, not by value: 0.0 and -0.0 count as different, so such a pair goes
// through the normal blend.
bool SameMatrix(const Matrix44& a, const Matrix44& b) {
    return std::memcmp(&a, &b, sizeof(Matrix44)) == 0;
}

// Each element depends only on the same element of a and b, so out may be one of them.
void BlendElements(const Matrix44& a, const Matrix44& b, float w, Matrix44& out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = (1.0f - w) * a.m[r][c] + w * b.m[r][c];
}

// The tolerance applies to the squared length, so the length itself may be off by about 0.0005.
static bool IsUnit(float lengthSq) {
    return std::isfinite(lengthSq) && std::fabs(lengthSq - 1.0f) < 1e-3f;
}

// a and b must not be the same object as out, which is changed before the fallback reads them.
// Axes (1,0,0) and (-1,0,0) at w = 0.5 blend to (0,0,0), which has no direction to restore. At
// exactly 0.5 the fallback takes b.
void OrthogonaliseBlend(Matrix44& out, const Matrix44& a, const Matrix44& b, float w) {
    MatrixOrthogonalise(out);
    bool unit = true;
    for (int r = 0; r < 3; ++r)
        unit = unit && IsUnit(out.m[r][0] * out.m[r][0] + out.m[r][1] * out.m[r][1] +
                              out.m[r][2] * out.m[r][2]);
    if (unit) return;
    const Matrix44& nearer = w < 0.5f ? a : b;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[r][c] = nearer.m[r][c];
}

// The result is built in a local matrix, so out may be a or b.
void BlendQuintic(const Matrix44& a, const Matrix44& b, bool movingA, bool movingB, float s,
                  Matrix44& out) {
    const float w = QuinticWeight(s);
    Matrix44 blended;
    BlendElements(a, b, w, blended);
    OrthogonaliseBlend(blended, a, b, w);
    // The element blend has already filled the position row with the rotation weight, so it is
    // written again here. At s = 0.5 with only movingA set, the rotation stands near 0.5 and the
    // position at 0.75.
    const float W = PositionWeight(movingA, movingB, s);
    for (int c = 0; c < 3; ++c) blended.m[3][c] = (1.0f - W) * a.m[3][c] + W * b.m[3][c];
    out = blended;
}

}  // namespace statematrix

double StateMatrixGameTime() {
    return GameTime::GetSessionGameTime();
}

double StateMatrixFrameStep() {
    return GameTime::GetSessionStep();
}

namespace {

// The keys' variable names ("m_AITime_0_" and on), made once: every quick save and quick load
// of an entity with a state matrix asks for each of them.
enum StateMatrixKey { kTimeKey, kMatrixKey, kMovingKey };
constexpr int kMostStateKeys = 4;

// The index i is not checked and must be below kMostStateKeys. The stems stand in the order of
// StateMatrixKey: kMatrixKey with i = 2 gives "m_AIMatrix_2_". The returned reference stays good
// because the table is static.
const std::string& StateMatrixKeyName(StateMatrixKey key, int i) {
    static const auto names = [] {
        const char* const stems[] = {"m_AITime_", "m_AIMatrix_", "m_AIMoving_"};
        std::array<std::array<std::string, kMostStateKeys>, 3> out;
        for (size_t k = 0; k < out.size(); ++k)
            for (int n = 0; n < kMostStateKeys; ++n) out[k][size_t(n)] = stems[k] + std::to_string(n) + "_";
        return out;
    }();
    return names[size_t(key)][size_t(i)];
}

using aigeometry::Row;

// The current matrix of the object's model component, or null when it has none.
const Matrix44* ComponentMatrix(WorldObject* object, int32_t part) {
    auto* model = dynamic_cast<WorldObjectModel*>(object);
    if (!model || part < 0) return nullptr;
    const std::vector<Matrix44>& matrices = model->GetRenderInstance()->GetMatrices();
    // The collision tests box i against instance matrix i (0 the whole model under the world
    // matrix), so the part hit is the index of the matrix it rides on.
    const size_t index = size_t(part);
    return index < matrices.size() ? &matrices[index] : nullptr;
}

}  // namespace

template <int N>
void AIStateMatrixKeys<N>::InitKeys(double time) {
    for (int i = 0; i < N; ++i) {
        m_AITime[i] = time;
        m_AIMoving[i] = false;
    }
    m_Owner = nullptr;
}

// The attachment is left alone: if this key is attached, the next FollowKeys overwrites the pose
// set here, so attach again after setting it.
template <int N>
void AIStateMatrixKeys<N>::SetKey(int i, double time, const Matrix44& matrix, bool moving) {
    if (!Valid(i)) return;
    m_AITime[i] = time;
    m_AIMatrix[i] = matrix;
    m_AIMoving[i] = moving;
}

// The indices are not checked; callers pass constants within range.
template <int N>
void AIStateMatrixKeys<N>::CopyKey(int to, int from) {
    m_AITime[to] = m_AITime[from];
    m_AIMatrix[to] = m_AIMatrix[from];
    m_AIMoving[to] = m_AIMoving[from];
}

// A null object leaves the present attachments as they are. With a position at height 10, an
// upright axis and a length of 2, the segment runs from 12 down to 8.
template <int N>
void AIStateMatrixKeys<N>::AttachKeysToObject(WorldObject* object, float length) {
    if (!object) return;
    for (int i = 0; i < N; ++i) {
        const Vec3 up = Row(m_AIMatrix[i], 1), position = Row(m_AIMatrix[i], 3);
        Collider collider;
        collider.m_Query.m_TypeMask = COLTYPE_AIWALK;
        const Vec3 from = position + up * length, to = position - up * length;
        collider.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
        // Cleared before the test, so that a miss, or a hit without a matching component, leaves
        // the key free.
        m_AttachPart[i] = -1;
        if (!object->TestCollider(collider)) continue;
        const int32_t part = object->GetCollisionInfo().GetHitPart();
        if (const Matrix44* component = ComponentMatrix(object, part)) {
            m_AttachPart[i] = part;
            InverseTransformBox(m_AIMatrix[i], *component, m_AttachMatrix[i]);
        }
    }
}

// Gives true when at least one key is attached, even if its component has not moved. A null object
// frees every attached key, and a freed key keeps its last pose.
template <int N>
bool AIStateMatrixKeys<N>::FollowKeys(WorldObject* object) {
    bool changed = false;
    for (int i = 0; i < N; ++i) {
        if (m_AttachPart[i] < 0) continue;
        // The object may have changed its model since: a component it no longer has frees
        // the key.
        const Matrix44* component = ComponentMatrix(object, m_AttachPart[i]);
        if (!component) {
            m_AttachPart[i] = -1;
            continue;
        }
        // The key's local matrix comes first and the component's second, since vectors are rows
        // here; swapping them would give another pose.
        m_AIMatrix[i] = MatrixMultiply(m_AttachMatrix[i], *component);
        changed = true;
    }
    return changed;
}

// The owner is a bare pointer, so it has to stay alive until SetOwner or InitKeys replaces it.
template <int N>
void AIStateMatrixKeys<N>::WriteOwnerMatrix(const Matrix44& matrix) const {
    if (m_Owner) m_Owner->SetMatrix(matrix);
}

template <int N>
void AIStateMatrixKeys<N>::DeclareQuickSave(PQVariableSet* parent, const char* className) const {
    if (!parent) return;
    auto* set = new PQVariableSet(className);
    for (int i = 0; i < N; ++i) set->Add(new PQVariableFloat(StateMatrixKeyName(kTimeKey, i), 0.0f));
    for (int i = 0; i < N; ++i) set->Add(new PQVariableSetMatrix(StateMatrixKeyName(kMatrixKey, i)));
    for (int i = 0; i < N; ++i) set->Add(new PQVariableBool(StateMatrixKeyName(kMovingKey, i), false));
    parent->Add(set);
}

// Needs the set that DeclareQuickSave added under the same class name; without it nothing is
// written. The times lose precision as floats: 100000.001 becomes 100000.0.
template <int N>
void AIStateMatrixKeys<N>::WriteQuickSave(PQVariableSet* parent, const char* className) const {
    PQVariableSet* set = parent ? parent->FindAs<PQVariableSet>(className) : nullptr;
    if (!set) return;
    for (int i = 0; i < N; ++i) {
        if (auto* v = set->FindAs<PQVariableFloat>(StateMatrixKeyName(kTimeKey, i)))
            v->SetValue(float(m_AITime[i]));
        if (auto* v = set->FindAs<PQVariableSetMatrix>(StateMatrixKeyName(kMatrixKey, i)))
            v->SetValue(m_AIMatrix[i]);
        if (auto* v = set->FindAs<PQVariableBool>(StateMatrixKeyName(kMovingKey, i)))
            v->SetValue(m_AIMoving[i]);
    }
}

// A value missing from the set leaves its field unchanged. Attachments keep their state, so an
// attached key is placed anew by the next FollowKeys.
template <int N>
void AIStateMatrixKeys<N>::ReadQuickSave(PQVariableSet* parent, const char* className) {
    PQVariableSet* set = parent ? parent->FindAs<PQVariableSet>(className) : nullptr;
    if (!set) return;
    for (int i = 0; i < N; ++i) {
        if (auto* v = set->FindAs<PQVariableFloat>(StateMatrixKeyName(kTimeKey, i)))
            m_AITime[i] = double(v->Get());
        if (auto* v = set->FindAs<PQVariableSetMatrix>(StateMatrixKeyName(kMatrixKey, i)))
            m_AIMatrix[i] = v->GetValue();
        if (auto* v = set->FindAs<PQVariableBool>(StateMatrixKeyName(kMovingKey, i)))
            m_AIMoving[i] = v->Get();
    }
}

// The 4 here is the largest N instantiated below. A larger one needs both numbers raised, or
// StateMatrixKeyName would be read past its end.
static_assert(kMostStateKeys >= 4, "every matrix made below has its key names");
// The member bodies exist only in this source, so another N needs a line here and an extern line
// in the header.
template class AIStateMatrixKeys<2>;
template class AIStateMatrixKeys<3>;
template class AIStateMatrixKeys<4>;
