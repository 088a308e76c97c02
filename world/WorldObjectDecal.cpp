/*
 * Places decals in the zones of the world and keeps each one's record, list entry and drawn
 * geometry in step. Spawn measures how crowded the spot is and, if there is room, makes a decal
 * that Place fills in; decals read from variables get their geometry later, in BuildCollidables.
 * OnEnterContext and OnLeaveContext then move the decal in and out of the zone's list and its
 * decal renderer. The centre and normal have no fields of their own: they are read back from the
 * matrix, so whatever changes the matrix moves the decal.
 */
#include "world/WorldObjectDecal.h"

#include <cmath>

#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "render/effects/ResourceDecal.h"
#include "world/Decal.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(WorldObjectDecal, 1);

namespace {

// DeclareVariables, ReadVariables and WriteVariables look members up by these names, so a changed
// string no longer matches data stored under the old one.
const char* const kResource = "Resource";
const char* const kPermanent = "Permanent";
const char* const kCentre = "Centre";
const char* const kNormal = "Normal";
const char* const kRadius = "Radius";

// "TemporaryDecals_MaxOverlap", filed under "Decals".
constexpr int kMaxOverlapTuning = 1;
constexpr int32_t kStoragePermanent = 0;
constexpr int32_t kStorageTemporary = 2;

int (*g_EffectQualitySource)() = nullptr;
const HookDeclaration kEffectQualityHook("world/WorldObjectDecal.h:SetEffectQualitySource",
                                         [] { return g_EffectQualitySource != nullptr; },
    &CountPointerHook<[]() -> auto& { return g_EffectQualitySource; }>);

float Volume(const AABoundingBox& box) {
    const Vec3 d = box.GetMax() - box.GetMin();
    return d.x * d.y * d.z;
}

// Takes half the edge: a decal of size 1.5 gets a cube of edge 3, centred on it.
AABoundingBox CubeAround(const Vec3& centre, float halfEdge) {
    AABoundingBox box;
    box.SetCentreSize(centre, {2 * halfEdge, 2 * halfEdge, 2 * halfEdge});
    return box;
}

}  // namespace

void WorldObjectDecal::SetEffectQualitySource(int (*source)()) { g_EffectQualitySource = source; }
// Without a source the quality reads as 2, so callers need no null check of their own.
int WorldObjectDecal::GetEffectQuality() { return g_EffectQualitySource ? g_EffectQualitySource() : 2; }

WorldObjectDecal::WorldObjectDecal() {
    SetStorageClass(kStorageTemporary);
    SetPackageByName("Decals");
    UpdateContext();
    m_CreationTime = GameTime::GetSessionGameTime();
}

WorldObjectDecal::~WorldObjectDecal() {
    // Out while this class's OnLeaveContext still runs: the zone's list and the scene's.
    RemoveFromContext();
    // Freed only after the decal has left its context, because OnLeaveContext still uses the
    // geometry to take it out of the scene.
    m_Geometry.reset();
}

// For the normal (0, 1, 0), t is (0, 0, 1) and s is (1, 0, 0), which gives an unrotated matrix.
// The lengths follow the normal: (0, 2, 0) gives a t of length 2 and an s of length 4. GetCentre
// and GetNormal depend on this row order.
Matrix44 WorldObjectDecal::MatrixFrom(const Vec3& centre, const Vec3& normal) {
    const Vec3 t = Vec3Cross({1, 0, 0}, normal);
    const Vec3 s = Vec3Cross(normal, t);
    Matrix44 m;
    const Vec3 rows[4] = {s, normal, t, centre};
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
        m.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return m;
}

float WorldObjectDecal::DrawSize(const ResourceDecal& resource, float size) {
    // A size of 0 or more comes back unchanged, so a size already drawn can pass through here
    // again and stay the same.
    if (!(size < 0.0f)) return size;
    const double u = double(RandomR250()) / 4294967296.0;
    // With an average of 2 and a range of 1, u = 0.25 gives 2.25; the results lie within half the
    // range on either side of the average.
    return resource.m_SizeAverage + resource.m_SizeRange * float(0.5 - u);
}

ResourceDecal* WorldObjectDecal::GetResource() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceDecal>(m_Resource);
}

Vec3 WorldObjectDecal::GetCentre() const { return {m_Matrix.m[3][0], m_Matrix.m[3][1], m_Matrix.m[3][2]}; }
Vec3 WorldObjectDecal::GetNormal() const { return {m_Matrix.m[1][0], m_Matrix.m[1][1], m_Matrix.m[1][2]}; }

// ---- Placement ------------------------------------------------------------------------------

bool WorldObjectDecal::Spawn(ResourceDecal* resource, const Vec3& centre, const Vec3& normal, float size) {
    ResourceDecal* live = ObjectRegistry::Instance().FindLiveAs<ResourceDecal>(resource);
    if (!live) return false;
    // Drawn before the box is made, since the overlap test depends on the final size. Place
    // receives the positive result and does not draw again.
    size = DrawSize(*live, size);
    // No volume to share out (and none to divide by).
    if (!(size > 0.0f) || !std::isfinite(size)) return false;
    const AABoundingBox box = CubeAround(centre, size);
    const float volume = Volume(box);
    // A tiny size can pass the test above and still give a volume that underflows to 0, which
    // would spoil the division below.
    if (!(volume > 0.0f)) return false;
    WorldObjectContext* root = WorldObjectContext::GetRoot();
    WorldObjectContext* context = root ? root->FindContaining(box, true) : nullptr;
    if (!context) return false;
    // Overlaps are summed one decal at a time, so space shared by two decals counts twice and the
    // ratio can exceed 1.
    float covered = 0.0f;
    for (const WorldObjectDecal* other : context->GetDecals())
        covered += Volume(other->GetWorldBox().Intersection(box));
    const TuningDataManager* tuning = TuningDataManager::Instance();
    // Size 0.5 gives a volume of 1; two decals overlapping it by 0.25 each cover 0.5. A limit of
    // 0.6 lets the new decal in, a limit of 0.5 does not, as the test is strict.
    if (!(tuning->GetValue(kMaxOverlapTuning) > covered / volume)) return false;
    auto* decal = new WorldObjectDecal;
    decal->Place(live, centre, normal, size);
    decal->SetPermanent(false);
    return true;
}

void WorldObjectDecal::Place(ResourceDecal* resource, const Vec3& centre, const Vec3& normal, float size) {
    RemoveFromContext();
    ResourceDecal* live = ObjectRegistry::Instance().FindLiveAs<ResourceDecal>(resource);
    if (live) size = DrawSize(*live, size);
    // Set before the matrix, because UpdateBounds works out the box from the size and, for a
    // negative size, from the resource.
    m_Size = size;
    m_Permanent = false;
    m_Resource = live;
    const Matrix44 matrix = MatrixFrom(centre, normal);
    if (!m_Geometry) m_Geometry = std::make_unique<Decal>();
    m_Geometry->Build(live, centre, normal, size, 1.0f);
    SetMatrix(matrix);
    SetStorageClass(kStorageTemporary);
}

void WorldObjectDecal::BuildCollidables() {
    ResourceDecal* live = GetResource();
    WorldObjectContext* context = GetContext();
    if (!live || !context) return;
    // The drawn size is stored, so a later call cuts the same size and WriteVariables saves it
    // instead of the negative marker.
    m_Size = DrawSize(*live, m_Size);
    m_Geometry = std::make_unique<Decal>();
    // OnEnterContext adds only geometry that exists at that moment, so geometry made after
    // entering has to be added here.
    m_Geometry->AddToScene(context->GetRenderScene().GetDecalRenderer());
    m_Geometry->Build(live, GetCentre(), GetNormal(), m_Size, 1.0f);
}

// ---- Context --------------------------------------------------------------------------------

void WorldObjectDecal::OnEnterContext() {
    WorldObjectContext* context = GetContext();
    if (!context) return;
    // The position and its context are kept together, so that leaving can erase the entry without
    // searching the list.
    m_ListPosition = context->AddDecal(this);
    m_ListContext = context;
    if (m_Geometry) m_Geometry->AddToScene(context->GetRenderScene().GetDecalRenderer());
}

void WorldObjectDecal::OnLeaveContext() {
    // A null m_ListContext means the decal is not listed and m_ListPosition must not be used; a
    // second call therefore skips the list.
    if (m_ListContext) {
        m_ListContext->RemoveDecal(m_ListPosition);
        m_ListContext = nullptr;
    }
    if (m_Geometry) m_Geometry->RemoveFromScene();
}

// Unlike OnLeaveContext, this leaves the zone's list alone, and clearing m_ListContext keeps a
// later leave from touching it.
void WorldObjectDecal::ForgetContext() {
    m_ListContext = nullptr;
    if (m_Geometry) m_Geometry->RemoveFromScene();
}

void WorldObjectDecal::UpdateBounds() {
    float r = m_Size;
    if (r < 0.0f) {
        const ResourceDecal* live = GetResource();
        r = live ? live->m_SizeAverage : 1.0f;
    }
    GetWorldBox() = CubeAround(GetCentre(), r);
}

// ---- Properties -----------------------------------------------------------------------------

void WorldObjectDecal::DeclareVariables() {
    WorldObjectMatrix::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kResource));
    set->Add(new PQVariableBool(kPermanent));
    set->Add(new PQVariableSetVector3(kCentre));
    set->Add(new PQVariableSetVector3(kNormal));
    set->Add(new PQVariableFloat(kRadius));
}

void WorldObjectDecal::ReadVariables() {
    WorldObjectMatrix::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A name that denotes anything but a decal resource counts as none.
    auto* resource = set->FindAs<PQVariableAbstractRef>(kResource);
    // A missing or unsuitable resource clears the old one, whereas a missing Permanent or Radius
    // keeps the current value.
    m_Resource = resource ? resource->GetTargetAs<ResourceDecal>() : nullptr;
    if (auto* v = set->FindAs<PQVariableBool>(kPermanent)) m_Permanent = v->Get();
    // Both start at zero, so a set lacking one of them replaces the old value with zero rather
    // than keeping it.
    Vec3 centre{0, 0, 0}, normal{0, 0, 0};
    if (auto* v = set->FindAs<PQVariableSetVector3>(kCentre)) centre = v->GetValue();
    if (auto* v = set->FindAs<PQVariableSetVector3>(kNormal)) normal = v->GetValue();
    if (auto* v = set->FindAs<PQVariableFloat>(kRadius)) m_Size = v->Get();
    SetMatrix(MatrixFrom(centre, normal));
    SetStorageClass(m_Permanent ? kStoragePermanent : kStorageTemporary);
}

void WorldObjectDecal::WriteVariables() {
    WorldObjectMatrix::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kResource)) v->Set(GetResource(), true);
    if (auto* v = set->FindAs<PQVariableBool>(kPermanent)) v->SetValue(m_Permanent);
    if (auto* v = set->FindAs<PQVariableSetVector3>(kCentre)) v->SetValue(GetCentre());
    if (auto* v = set->FindAs<PQVariableSetVector3>(kNormal)) v->SetValue(GetNormal());
    if (auto* v = set->FindAs<PQVariableFloat>(kRadius)) v->SetValue(m_Size);
}
