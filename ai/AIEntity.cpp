#include "ai/AIEntity.h"

#include <cmath>

#include "ai/AIGroup.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableStringTableEntry.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIEntity);

namespace {

constexpr int kMostDetailed = 100;

Vec3 Row(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

void SetRow(Matrix44& m, int r, const Vec3& v, float w) {
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
    m.m[r][3] = w;
}

// The unit vector, or false when it has no length (or no finite one).
bool Normalised(const Vec3& v, Vec3& out) {
    const float length = Vec3Length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    out = v / length;
    return true;
}

}  // namespace

const ResourcePtr<ResourceStringTable>& AIEntity::GetCharacterNames() const {
    static const ResourcePtr<ResourceStringTable> none;
    return none;
}

void AIEntity::PickCharacterName(const ResourcePtr<ResourceStringTable>&) {}

std::wstring AIEntity::GetCharacterNameText() const {
    const ResourcePtr<ResourceStringTable>& name = GetCharacterNames();
    return name.Get() ? std::wstring(name.GetText()) : std::wstring();
}

namespace {
const char* const kName = "Name";

std::string EntryText(const ResourcePtr<ResourceStringTable>& name) {
    const std::string table = name.Get() ? name->GetName() : name.ToString();
    return table + ":" + name.GetKey().GetText();
}
}  // namespace

void AIEntity::DeclareCharacterName(PQVariableSet* set, const ResourcePtr<ResourceStringTable>& name) {
    auto* entry = new PQVariableStringTableEntry(kName);
    set->Add(entry);
    entry->FromString(EntryText(name), true);
}

void AIEntity::ReadCharacterName(PQVariableSet* set, ResourcePtr<ResourceStringTable>& name) {
    auto* entry = set ? set->FindAs<PQVariableStringTableEntry>(kName) : nullptr;
    if (!entry) return;
    const std::string key = entry->ResolveKey();
    if (auto* table = dynamic_cast<ResourceStringTable*>(entry->GetTableObject())) name.Set(table);
    if (!key.empty()) name.SetKey(InternedName(key));
}

void AIEntity::WriteCharacterName(PQVariableSet* set, const ResourcePtr<ResourceStringTable>& name) {
    if (auto* entry = set ? set->FindAs<PQVariableStringTableEntry>(kName) : nullptr)
        entry->FromString(EntryText(name), true);
}

AIEntity::~AIEntity() {
    AIEntity::OnLeaveContext();
    // A member that dies in play leaves its group.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        if (AIGroup* group = GetGroup()) group->RemoveIfMember(this);
}

AIGroup* AIEntity::GetGroup() const {
    return ObjectRegistry::Instance().FindLiveAs<AIGroup>(m_Group);
}

void AIEntity::SetGroupAndMemberId(AIGroup* group, int32_t memberId) {
    m_Group = group;
    m_MemberId = memberId;
}

void AIEntity::OnEnterContext() {
    ModelDetailDynamic::OnEnterContext();
    WorldObjectContext* context = GetContext();
    if (m_Dummy || !context) return;
    m_AIPosition = context->AddAIEntity(this);
    m_ListedIn = context;
}

void AIEntity::OnLeaveContext() {
    ModelDetailDynamic::OnLeaveContext();
    if (!m_ListedIn) return;
    m_ListedIn->RemoveAIEntity(m_AIPosition);
    m_ListedIn = nullptr;
}

// ---- Ground fitting -------------------------------------------------------------------------

bool AIEntity::Probe(const Vec3& from, const Vec3& to, WorldObject* spared, Vec3& point, Vec3& normal,
                     int levelBias) {
    Collider collider;
    collider.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    collider.m_LevelBias = levelBias;
    collider.m_Query.Set(from, to, 0.0f, 1, 1, 1);
    if (!WorldQueryManager::Instance().Collide(collider, spared)) return false;
    point = collider.m_Query.m_Contact;
    normal = collider.m_Query.m_Normal;
    return true;
}

bool AIEntity::ArcProbe(const Vec3& start, const Vec3& up, Vec3& point, Vec3& normal, int levelBias) {
    const Vec3 centre = GetMatrixPosition();
    const Vec3 d = start - centre;
    const float length = Vec3Length(d);
    Vec3 w;
    // Straight above or below the centre, or at it, the arc has no plane.
    if (!Normalised(Vec3Cross(d, Vec3Cross(up, d)), w)) return false;
    w *= length;
    Vec3 previousUpper = start;
    Vec3 previousLower = start;
    for (int j = 1; j <= 4; ++j) {
        const float t = 0.25f * float(j);
        const float s = std::sqrt(1.0f - t * t);
        const Vec3 upper = centre + d * s + w * t;
        const Vec3 lower = centre + d * s - w * t;
        if (Probe(upper, previousUpper, this, point, normal, levelBias)) return true;
        if (Probe(previousLower, lower, this, point, normal, levelBias)) return true;
        previousUpper = upper;
        previousLower = lower;
    }
    return false;
}

bool AIEntity::ComputeGroundMatrix(Matrix44& out, float halfWidth, float halfLength, const Matrix44* matrix) {
    const Matrix44 m = matrix ? *matrix : GetMatrix();
    const Vec3 right = Row(m, 0), up = Row(m, 1), forward = Row(m, 2), position = Row(m, 3);
    const float h = (halfWidth + halfLength) * 0.5f;
    Vec3 ground[4];
    for (int k = 0; k < 4; ++k) {
        const float sx = (k == 0 || k == 2) ? -1.0f : 1.0f;
        const float sz = (k == 0 || k == 1) ? -1.0f : 1.0f;
        const Vec3 corner = position + right * (sx * halfWidth) + forward * (sz * halfLength);
        Vec3 normal;
        if (Probe(corner + up * h, corner - up * h, nullptr, ground[k], normal, kMostDetailed)) continue;
        if (!ArcProbe(corner, up, ground[k], normal, kMostDetailed)) return false;
    }
    const Vec3 a = (ground[1] + ground[3]) - (ground[0] + ground[2]);
    const Vec3 b = (ground[2] + ground[3]) - (ground[0] + ground[1]);
    Vec3 newUp, newRight;
    // Coinciding ground points or a flat box span no plane.
    if (!Normalised(Vec3Cross(b, a), newUp) || !Normalised(Vec3Cross(newUp, b), newRight)) return false;
    const Vec3 newForward = Vec3Cross(newRight, newUp);
    SetRow(out, 0, newRight, 0);
    SetRow(out, 1, newUp, 0);
    SetRow(out, 2, newForward, 0);
    SetRow(out, 3, (ground[0] + ground[1] + ground[2] + ground[3]) * 0.25f, 1);
    return true;
}

bool AIEntity::ComputeGroundMatrixByRay(Matrix44& out, const Matrix44* matrix, float distance) {
    const Matrix44 m = matrix ? *matrix : GetMatrix();
    const Vec3 up = Row(m, 1), forward = Row(m, 2), position = Row(m, 3);
    Vec3 point, normal;
    bool hit = false;
    for (float g = 0.5f; g < distance && !hit; g *= 2.0f)
        hit = Probe(position + up * g, position - up * g, this, point, normal, 0);
    if (!hit) {
        const Vec3 d = position - GetMatrixPosition();
        if (!(Vec3Length(d) > 0.0f) || !(d.x * d.x + d.z * d.z > 0.0f)) return false;
        if (!ArcProbe(position, up, point, normal, 0)) return false;
    }
    Vec3 right;
    if (!Normalised(Vec3Cross(normal, forward), right)) return false;
    SetRow(out, 0, right, 0);
    SetRow(out, 1, normal, 0);
    SetRow(out, 2, Vec3Cross(right, normal), 0);
    SetRow(out, 3, point, 1);
    return true;
}

bool AIEntity::SnapToGround() {
    const AABoundingBox& box = GetModelBox();
    const float halfWidth = (box.GetMax().x - box.GetMin().x) * 0.5f;
    const float halfLength = (box.GetMax().z - box.GetMin().z) * 0.5f;
    Matrix44 result;
    const Matrix44 own = GetMatrix();
    if (!ComputeGroundMatrix(result, halfWidth, halfLength, &own) &&
        !ComputeGroundMatrixByRay(result, &own, kSnapRayDistance))
        return false;
    SetMatrix(result);
    return true;
}
