#include "world/WorldObject.h"

#include <limits>

#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/TextObjectReader.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/PlayerTransformList.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldObjectDirectRead.h"

PQ_REGISTER_BUILDER(WorldObject);

namespace {

const char* const kPackageVariable = "Package";
const char* const kLockedContext = "LockedContext";
const char* const kDebugContext = "DebugContext";
const char* const kQuickSaveGroup = "QUICKSAVE_WorldObject";
const char* const kQuickSaveContext = "m_pContext";
// The network state bit of a transform.
constexpr uint32_t kNetTransformBit = 1u << 2;

bool IsClosedOrTransition(const WorldObjectContext* context) {
    return !context->GetInheritLights() || context->IsTransition();
}

// Most objects of a level are plain world objects that name their package and nothing else.
// Such a declaration is read without a variable set: the set would hold the package's name
// (the last "Package" value kept, as merging keeps it) and default references, and reading it
// sets the package and unpins the object. The second reading changes nothing.
bool AcceptsDirect(const Abstract& object, const Decl& declaration) {
    if (object.GetClassKey() != WorldObject::StaticClassKey()) return false;
    for (const auto& child : declaration.m_Children)
        if (!worldread::IsGuid(*child) && !worldread::IsPackageValue(*child)) return false;
    return true;
}

void ReadDirect(Abstract& object, const Decl& declaration) {
    // Records are in reverse file order; merging keeps the last one of a name.
    const std::string* name = nullptr;
    for (const auto& child : declaration.m_Children)
        if (worldread::IsPackageValue(*child))
            name = &static_cast<const ValueDecl&>(*child).m_Value;
    worldread::ReadBase(static_cast<WorldObject&>(object), name);
}

const bool kDirectReader = [] {
    SetDirectReader("class_WorldObject", {AcceptsDirect, ReadDirect});
    return true;
}();

}  // namespace

namespace worldread {

bool IsGuid(const Decl& declaration) {
    return declaration.GetKind() == Decl::Kind::kValue && declaration.m_Name == "__GUID";
}

bool IsPackageValue(const Decl& declaration) {
    return declaration.GetKind() == Decl::Kind::kValue && declaration.m_Name == kPackageVariable;
}

bool IsBaseMemberOnlyTheSetReads(const Decl& declaration) {
    const std::string& name = declaration.m_Name;
    return name == kLockedContext || name == kDebugContext || name == kQuickSaveGroup ||
           (name == kPackageVariable && declaration.GetKind() != Decl::Kind::kValue);
}

void ReadBase(WorldObject& object, const std::string* package) {
    // As GameObject::ReadVariables reads "Package"; an empty name, or none (the set then holds
    // none, or the name of the package a new object is in, the default), means the default.
    const std::string empty;
    const std::string& text = package ? *package : empty;
    const Package* current = object.GetPackage();
    if (!(current && !text.empty() && text == current->GetName())) {
        // The move takes the object out of its package's table, which in a large level is far
        // larger than the caches: its entry is asked for while the new package is found.
        if (current) current->PrefetchMember(&object);
        object.SetPackageByName(
            text.empty() ? PackageManager::Instance().GetDefaultPackage()->GetName() : text);
    }
    // As WorldObject::ReadVariables reads a pin the file does not name.
    object.SetLockedContext(nullptr);
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && object.GetContext()) {
        object.RemoveFromContext();
        object.AddToContext(nullptr);
    }
}

}  // namespace worldread

WorldObject::WorldObject() : m_CollisionInfo(std::make_unique<CollisionInfo>(this)) {}

WorldObject::~WorldObject() {
    // Only this class's part of leaving runs now: the kind's own OnLeaveContext is gone.
    if (m_Context) LeaveContextLists();
    SetLockedContext(nullptr);
}

void WorldObject::SetLockedContext(WorldObjectContext* context) {
    if (context == m_LockedContext) return;
    if (m_LockedContext) std::erase(m_LockedContext->m_PinnedObjects, this);
    m_LockedContext = context;
    if (context) context->m_PinnedObjects.push_back(this);
}

void WorldObject::LeaveContextLists() {
    m_LeafChanges = 0;
    m_Context->m_Objects.erase(m_AllPosition);
    if (m_InCollisionList) {
        ++WorldObjectContext::s_Changes;
        // A walk over the context is running: its entry is emptied, the walk erases it.
        if (m_Context->m_WalkDepth > 0)
            *m_CollisionPosition = nullptr;
        else
            m_Context->m_CollisionList.erase(m_CollisionPosition);
        m_InCollisionList = false;
    }
    m_Context = nullptr;
}

// ---- Properties -----------------------------------------------------------------------------

void WorldObject::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kLockedContext));
    auto* debug = new PQVariableAbstractRef(kDebugContext);
    debug->SetLockState(kVariableValueLocked);
    set->Add(debug);
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set->Add(group);
    auto* context = new PQVariableAbstractRef(kQuickSaveContext);
    group->Add(context);
    group->SetLocked(kVariableValueLocked);
    m_QuickSaveGroup = group;
    m_QuickSaveContext = context;
}

void WorldObject::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* locked = set->FindAs<PQVariableAbstractRef>(kLockedContext);
    if (IsTerrainModel()) {
        if (locked) locked->SetLockState(kVariableValueLocked);
        SetLockedContext(nullptr);
    } else {
        SetLockedContext(locked ? locked->GetTargetAs<WorldObjectContext>() : nullptr);
    }
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && m_QuickSaveContext) {
        auto* saved = m_QuickSaveContext->GetTargetAs<WorldObjectContext>();
        if (saved != m_Context) {
            RemoveFromContext();
            AddToContext(saved);
        }
    }
}

void WorldObject::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* locked = set->FindAs<PQVariableAbstractRef>(kLockedContext)) {
        if (IsTerrainModel()) {
            locked->SetLockState(0);
            locked->Set(nullptr, true);
            locked->SetLockState(kVariableValueLocked);
        } else {
            locked->Set(m_LockedContext, true);
        }
    }
    if (auto* debug = set->FindAs<PQVariableAbstractRef>(kDebugContext)) {
        debug->SetLockState(0);
        debug->Set(m_Context, true);
        debug->SetLockState(kVariableValueLocked);
    }
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && m_QuickSaveGroup) {
        m_QuickSaveGroup->SetLocked(0);
        m_QuickSaveContext->Set(m_Context, true);
        m_QuickSaveGroup->SetLocked(kVariableValueLocked);
    }
}

// ---- Context membership ---------------------------------------------------------------------

void WorldObject::AddToContext(WorldObjectContext* context) {
    if (m_Context) RemoveFromContext();
    m_LeafChanges = 0;
    m_Context = m_LockedContext ? m_LockedContext : context;
    if (!m_Context) return;
    m_AllPosition = m_Context->m_Objects.insert(m_Context->m_Objects.end(), this);
    if (m_CollisionInfo->HasCollidables()) {
        ObjectList& list = m_Context->m_CollisionList;
        // Terrain is tested before everything else of the context.
        m_CollisionPosition = list.insert(IsTerrainModel() ? list.begin() : list.end(), this);
        ++WorldObjectContext::s_Changes;
        m_InCollisionList = true;
    }
    OnEnterContext();
}

void WorldObject::RemoveFromContext() {
    if (!m_Context) return;
    OnLeaveContext();
    // OnLeaveContext may itself have taken the object out.
    if (m_Context) LeaveContextLists();
}

void WorldObject::UpdateContext() {
    ++WorldObjectContext::s_Changes;
    UpdateBounds();
    if (m_LockedContext) {
        if (m_LockedContext == m_Context) return;
        RemoveFromContext();
        AddToContext(m_LockedContext);
        return;
    }
    // Still inside the zone without children it is in: the descent would end there.
    if (LeafStillHolds()) return;
    WorldObjectContext* root = WorldObjectContext::GetRoot();
    if (!m_Context) {
        if (root && root != this) AddToContext(root->FindContaining(this, true));
        RememberLeaf();
        return;
    }
    WorldObjectContext* current = m_Context;
    WorldObjectContext* target = current->FindContaining(this, true);
    if (!target) target = root != this ? root : nullptr;
    if (target == current) {
        RememberLeaf();
        return;
    }
    if (target && IsClosedOrTransition(current) && !IsClosedOrTransition(target)) {
        WorldObjectContextGroup* group = current->GetGroup();
        const bool targetIsAncestor = target->IsAncestorOf(current);
        bool keep = true;
        if (group && group != target->GetGroup() && targetIsAncestor &&
            m_Box.Overlaps(group->GetWorldBox()))
            keep = false;
        if ((targetIsAncestor && m_Box.Overlaps(current->GetWorldBox())) || !keep) {
            if (!group) return;
            WorldObjectContext* best = group->FindBestContext(m_Box);
            if (!best || best == current || best == target) return;
            target = best;
        }
    }
    RemoveFromContext();
    AddToContext(target);
    RememberLeaf();
}

bool WorldObject::LeafStillHolds() const {
    if (m_LeafChanges != WorldObjectContext::s_LeafChanges || !m_Context) return false;
    const Vec3 &min = m_Box.GetMin(), &max = m_Box.GetMax();
    // As AABoundingBox::Contains: faces touching count as inside, a coordinate that is not a
    // number as outside.
    return min.x >= m_LeafMin.x && min.y >= m_LeafMin.y && min.z >= m_LeafMin.z &&
           max.x <= m_LeafMax.x && max.y <= m_LeafMax.y && max.z <= m_LeafMax.z;
}

void WorldObject::RememberLeaf() {
    m_LeafChanges = 0;
    // A pinned object is placed by its pin.
    WorldObjectContext* zone = m_Context;
    if (!zone || m_LockedContext || zone->m_ChildIndex.GetCount() != 0 ||
        !zone->m_Box.Contains(m_Box))
        return;
    m_LeafMin = zone->m_Box.GetMin();
    m_LeafMax = zone->m_Box.GetMax();
    m_LeafChanges = WorldObjectContext::s_LeafChanges;
}

// ---- Collision ------------------------------------------------------------------------------

Collidable* WorldObject::ShapeFor(const Collider& collider) const {
    const CollisionInfo& info = *m_CollisionInfo;
    if (!(collider.m_Query.m_TypeMask & info.GetFlags())) return nullptr;
    // A single shape serves at every distance: the distance to the players is not needed.
    const float distance = info.IsSingle() ? 0.0f : PlayerTransformList::Instance().MinDistanceToBox(m_Box);
    return info.SelectCollidable(distance, collider.m_LevelBias);
}

bool WorldObject::TestCollider(Collider& collider) {
    CollisionInfo& info = *m_CollisionInfo;
    if (!(collider.m_Query.m_TypeMask & info.GetFlags())) return false;
    info.SetLevel(-1);
    info.SetHitPart(-1);
    info.SetHitMaterial(info.GetOwnMaterial());
    Collidable* shape = ShapeFor(collider);
    return shape && shape->Test(collider.m_Query);
}

bool WorldObject::StrikeBounds(const Collider& collider, float low[3], float high[3], std::vector<StrikePart>& parts,
                               std::vector<float>& recordBlocks, bool& partsKnown) {
    if (Collidable* shape = ShapeFor(collider))
        return shape->StrikeBounds(collider.m_Query, low, high, parts, recordBlocks, partsKnown);
    partsKnown = true;
    for (int a = 0; a < 3; ++a) {
        low[a] = std::numeric_limits<float>::infinity();
        high[a] = -std::numeric_limits<float>::infinity();
    }
    return true;
}

void WorldObject::SetNetDirty() {
    if (MultiplayerNetObject* net = GetNetObject()) net->SetMaskBits(kNetTransformBit);
}
