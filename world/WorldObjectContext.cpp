#include "world/WorldObjectContext.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameTime.h"
#include "game/objects/Package.h"
#include "platform/math/Math.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/ContextModifier.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldObjectDecal.h"
#include "world/WorldObjectDirectRead.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectPortal.h"

PQ_REGISTER_BUILDER(WorldObjectContext, 1);

PQ_ENUM_NAMES(eEnvironmentalFXPreset, "None", "Plain", "Padded Cell", "Room", "Bathroom",
              "Living Room", "Stone Room", "Auditorium", "Concert Hall", "Cave", "Arena", "Hangar",
              "Hallway", "Stone Corridor", "Alley", "Forest", "City", "Mountains", "Quarry",
              "Generic", "SewerPipe", "Underwater", "Drugged", "Dizzy", "Psychotic", "Unused ");

namespace {

WorldObjectContext::ContextList& AllContexts() {
    static auto* contexts = new WorldObjectContext::ContextList;
    return *contexts;
}

WorldObjectContext* g_Root = nullptr;
uint64_t g_NextSerial = 0;
ContextShadowSettings (*g_ShadowSettings)() = nullptr;

const HookDeclaration kShadowSettingsHook("world/WorldObjectContext.h:SetShadowSettingsSource",
                                          [] { return g_ShadowSettings != nullptr; },
    &CountPointerHook<[]() -> auto& { return g_ShadowSettings; }>);

// What a visibility walk carries down its recursion: the camera's view matrix, the world-space
// view frustum and the stack of view-space frustums (the camera's, then one per portal passed).
// The stack holds pointers into the portals, so a walk allocates nothing once it has grown.
struct VisibilityWalk {
    const Matrix44* view = nullptr;
    const Frustum* worldFrustum = nullptr;
    std::vector<const Frustum*> stack;
};
VisibilityWalk g_Walk;
// Beyond this view depth the frustum through a portal ends.
constexpr float kPortalFarDepth = 2500.0f;
// A corner must lie this far inside a plane of the frustum on top for the edge to cut it.
constexpr float kEdgeTolerance = 0.00001f;

// Counts the changes of the tree that can move the end of a descent other than a child joining
// a list at its end: a child leaving, a listed child's box changing, a context dying.
uint64_t g_TreeChanges = 0;

// The last descents: from which context, with which box, where each ended and at which count
// of changes. Loading files one zone after another into the same place asks the same question
// again and again, one level deeper each time; without the memo a level whose zones nest in one
// another costs the square of its zone count. A few are kept, since a load asks by turns for
// kinds of objects with boxes of their own (a zone, a terrain).
struct DescentMemo {
    const WorldObjectContext* from = nullptr;
    Vec3 min, max;
    WorldObjectContext* to = nullptr;
    uint64_t changes = 0;
    uint64_t used = 0;  // when it was last asked or made: a new descent replaces the oldest
};
constexpr size_t kMemoEntries = 8;
DescentMemo g_Memo[kMemoEntries];
uint64_t g_MemoClock = 0;

bool SameCorners(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

constexpr const char* kAABB = "AABB";
constexpr const char* kFlags = "Flags";
constexpr const char* kShadowVolume = "ShadowVolume";
constexpr const char* kUseStaticVolume = "UseStaticVolume";
constexpr const char* kExtrusionDepth = "ExtrusionDepth";
constexpr const char* kTerrainShadow = "TerrainShadow";
constexpr const char* kContextSplitting = "ContextSplitting";
constexpr const char* kAllowSplitting = "AllowSplitting";
constexpr const char* kMaxTreeDepth = "MaxTreeDepth";
constexpr const char* kInheritLights = "InheritLights";
constexpr const char* kTransition = "Transition";
constexpr const char* kEnvironmentalFX = "EnvironmentalFX";
constexpr const char* kAudioFXResource = "AudioFXResource";
constexpr const char* kEAXVolume = "EAX Volume";
// The thickness of the probe outside a face.
constexpr float kFaceProbe = 0.05f;

// ---- Reading a declaration without the set ----------------------------------------------------
//
// A level declares thousands of zones, each naming a few properties. Such a declaration is read
// straight into the fields (see DirectReader), in both passes as the set would be read, when it
// names its properties as the values and blocks the set has them: a pin, the sound resource or a
// property of another form takes the set. What the set does not have is passed over, as merging
// passes it over (the set takes no new members).

// The values the set would hold: a new zone's fields (see the constructor) where the file names
// nothing, the file's where it does.
struct ZoneValues {
    const std::string* package = nullptr;
    Vec3 min{-1, -1, -1}, max{1, 1, 1};
    uint32_t flags = 0;
    bool useStaticVolume = false;
    float extrusionDepth = -5.0f;
    bool terrainShadow = true;
    bool allowSplitting = true;
    int32_t maxTreeDepth = 6;
    bool inheritLights = true;
    bool transition = false;
    eEnvironmentalFXPreset environmentalFX = ENVFX_NONE;
    float eaxVolume = 0.0f;
};

using worldread::TakeFlag;
using worldread::TakeNumber;
using ZoneMember = worldread::Member<ZoneValues>;

void TakeEnvironmentalFX(const Decl& declaration, eEnvironmentalFXPreset& value) {
    // PQVariableEnum: kept unless the text is exactly a name.
    const int index = EnumTableOf<eEnvironmentalFXPreset>().Find(worldread::TextOf(declaration));
    if (index >= 0) value = static_cast<eEnvironmentalFXPreset>(index);
}

constexpr ZoneMember kMinMembers[] = {
    {"x", [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.min.x); }},
    {"y", [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.min.y); }},
    {"z", [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.min.z); }},
};
constexpr ZoneMember kMaxMembers[] = {
    {"x", [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.max.x); }},
    {"y", [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.max.y); }},
    {"z", [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.max.z); }},
};
constexpr ZoneMember kBoxMembers[] = {worldread::Block("Min", kMinMembers),
                                      worldread::Block("Max", kMaxMembers)};
constexpr ZoneMember kShadowMembers[] = {
    {kUseStaticVolume, [](const Decl& d, ZoneValues& v) { TakeFlag(d, v.useStaticVolume); }},
    {kExtrusionDepth, [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.extrusionDepth); }},
};
constexpr ZoneMember kSplittingMembers[] = {
    {kAllowSplitting, [](const Decl& d, ZoneValues& v) { TakeFlag(d, v.allowSplitting); }},
    {kMaxTreeDepth, [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.maxTreeDepth); }},
};
constexpr ZoneMember kZoneMembers[] = {
    {"Package", [](const Decl& d, ZoneValues& v) { v.package = &worldread::TextOf(d); }},
    worldread::Block(kAABB, kBoxMembers),
    {kFlags, [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.flags); }},
    worldread::Block(kShadowVolume, kShadowMembers),
    {kTerrainShadow, [](const Decl& d, ZoneValues& v) { TakeFlag(d, v.terrainShadow); }},
    worldread::Block(kContextSplitting, kSplittingMembers),
    {kInheritLights, [](const Decl& d, ZoneValues& v) { TakeFlag(d, v.inheritLights); }},
    {kTransition, [](const Decl& d, ZoneValues& v) { TakeFlag(d, v.transition); }},
    {kEnvironmentalFX,
     [](const Decl& d, ZoneValues& v) { TakeEnvironmentalFX(d, v.environmentalFX); }},
    {kAudioFXResource, nullptr, nullptr, 0, true},
    {kEAXVolume, [](const Decl& d, ZoneValues& v) { TakeNumber(d, v.eaxVolume); }},
};

bool AcceptsZone(const Abstract& object, const Decl& declaration) {
    if (object.GetClassKey() != WorldObjectContext::StaticClassKey()) return false;
    for (const auto& child : declaration.m_Children)
        if (worldread::IsBaseMemberOnlyTheSetReads(*child)) return false;
    return worldread::Accepts(declaration, kZoneMembers, false);
}

}  // namespace

// What ReadVariables does with a set holding the declaration's values.
void ReadZoneDeclaration(Abstract& object, const Decl& declaration) {
    auto& zone = static_cast<WorldObjectContext&>(object);
    // A level's zones are read long after they were built, and in a large level their records
    // have left the caches by then: the lines the re-filing at the end reads (the collision
    // record, asked whether the zone has shapes, and the package's entry the move to the named
    // package takes out) are asked for now, while the values are taken.
    const char* collision = reinterpret_cast<const char*>(&zone.GetCollisionInfo());
    __builtin_prefetch(collision);
    __builtin_prefetch(collision + sizeof(CollisionInfo) - 1);
    if (const Package* package = zone.GetPackage()) package->PrefetchMember(&zone);
    ZoneValues values;
    worldread::Take(declaration, kZoneMembers, values);
    worldread::ReadBase(zone, values.package);
    zone.m_Box.SetMin(values.min);
    zone.m_Box.SetMax(values.max);
    zone.m_Flags = values.flags;
    zone.m_UseStaticVolume = values.useStaticVolume;
    zone.m_ExtrusionDepth = values.extrusionDepth;
    zone.m_TerrainShadow = values.terrainShadow;
    zone.m_AllowSplitting = values.allowSplitting;
    zone.m_MaxTreeDepth = values.maxTreeDepth;
    zone.SetInheritLights(values.inheritLights);
    zone.m_EnvironmentalFX = values.environmentalFX;
    zone.m_EAXVolume = values.eaxVolume;
    zone.SetTransition(values.transition);
    zone.Refile();
}

namespace {
const bool kWorldObjectContextDirectReader = [] {
    SetDirectReader("class_WorldObjectContext", {AcceptsZone, ReadZoneDeclaration, true});
    return true;
}();
}  // namespace

const WorldObjectContext::ContextList& WorldObjectContext::GetAllContexts() {
    return AllContexts();
}

void WorldObjectContext::SetRoot(WorldObjectContext* root) {
    g_Root = root;
}

WorldObjectContext* WorldObjectContext::GetRoot() {
    return g_Root;
}

WorldObjectContext::WorldObjectContext() {
    m_Box.Set({-1, -1, -1}, {1, 1, 1});
    SetStorageClass(STORAGE_STATIC_KEPT);
    m_Serial = ++g_NextSerial;
    m_GlobalPosition = AllContexts().insert(AllContexts().end(), this);
    UpdateBounds();
    RecomputeRadius();
}

WorldObjectContext::~WorldObjectContext() {
    ++g_TreeChanges;
    ++s_LeafChanges;
    // Out of its group first, so that no object stays here for the group's sake.
    if (m_Group) WorldObjectContextGroup::ForgetContext(this);
    m_Group = nullptr;
    // The lights' sets keep no dead context.
    WorldObjectLight::ForgetContext(this);
    // Portals that lead here lead nowhere now.
    for (WorldObjectPortal* portal : WorldObjectPortal::GetAll())
        if (portal->m_Destination == this) portal->m_Destination = nullptr;
    if (GetParent()) {
        // The portals it observes or holds go with it.
        std::vector<WorldObjectPortal*> doomed;
        for (WorldObjectPortal* portal : WorldObjectPortal::GetAll())
            if (portal->m_Observer == this || portal->GetContext() == this) doomed.push_back(portal);
        for (WorldObjectPortal* portal : doomed) delete portal;
        // A box that contains nothing: every object moves out, normally to the parent.
        m_Box.Set({-FLT_MAX, -FLT_MAX, -FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX});
        WorldObjectContext::UpdateBounds();
        ReplaceObjects();
        RemoveFromContext();
    }
    // Portals still observed from here (a context without parent) forget it.
    while (!m_Portals.empty()) m_Portals.front()->SetObserver(nullptr);
    // Whatever is still listed here (the root's objects, objects pinned here) is left in no
    // context: the objects are not deleted.
    for (WorldObject* object : m_Objects) {
        object->m_Context = nullptr;
        object->m_InCollisionList = false;
    }
    m_Objects.clear();
    m_CollisionList.clear();
    ++s_Changes;
    for (WorldObjectContext* child : m_Children) {
        child->m_InChildren = child->m_InSplitChildren = false;
        child->m_IndexSlot = {};
    }
    m_Children.clear();
    m_ChildIndex.Clear();
    m_SplitChildren.clear();
    // Decals still listed here (the root's) keep no place in this list or in its scene.
    for (WorldObjectDecal* decal : m_Decals) decal->ForgetContext();
    m_Decals.clear();
    // Nothing may stay pinned to a dead context, whether it lies in a context or not.
    for (WorldObject* object : m_PinnedObjects) object->m_LockedContext = nullptr;
    m_PinnedObjects.clear();
    AllContexts().erase(m_GlobalPosition);
    for (WorldObjectContext* other : m_ShadowDependents)
        if (other != this) std::erase(other->m_ShadowDependencies, this);
    for (WorldObjectContext* other : m_ShadowDependencies)
        if (other && other != this) std::erase(other->m_ShadowDependents, this);
    if (g_Root == this) g_Root = nullptr;
    // Re-filing the objects above may have registered lights anew.
    WorldObjectLight::ForgetContext(this);
}

// ---- Properties -----------------------------------------------------------------------------

void WorldObjectContext::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* aabb = new PQVariableSet(kAABB);
    aabb->Add(new PQVariableSetVector3("Min"));
    aabb->Add(new PQVariableSetVector3("Max"));
    set->Add(aabb);
    set->Add(new PQVariableTemplate<uint32_t>(kFlags));
    auto* shadow = new PQVariableSet(kShadowVolume);
    shadow->Add(new PQVariableBool(kUseStaticVolume));
    shadow->Add(new PQVariableFloat(kExtrusionDepth));
    set->Add(shadow);
    set->Add(new PQVariableBool(kTerrainShadow));
    auto* splitting = new PQVariableSet(kContextSplitting);
    splitting->Add(new PQVariableBool(kAllowSplitting));
    splitting->Add(new PQVariableTemplate<int32_t>(kMaxTreeDepth));
    set->Add(splitting);
    set->Add(new PQVariableBool(kInheritLights));
    set->Add(new PQVariableBool(kTransition));
    set->Add(new PQVariableEnum<eEnvironmentalFXPreset>(kEnvironmentalFX));
    set->Add(new PQVariableAbstractRef(kAudioFXResource));
    set->Add(new PQVariableFloat(kEAXVolume));
    // The defaults, as fields hold them now.
    WriteVariables();
}

void WorldObjectContext::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* aabb = FindMember<PQVariableSet>(set, kAABB)) {
        if (auto* v = FindMember<PQVariableSetVector3>(aabb, "Min")) m_Box.SetMin(v->GetValue());
        if (auto* v = FindMember<PQVariableSetVector3>(aabb, "Max")) m_Box.SetMax(v->GetValue());
    }
    if (auto* v = FindMember<PQVariableTemplate<uint32_t>>(set, kFlags)) m_Flags = v->Get();
    auto* shadow = FindMember<PQVariableSet>(set, kShadowVolume);
    if (auto* v = FindMember<PQVariableBool>(shadow, kUseStaticVolume)) m_UseStaticVolume = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(shadow, kExtrusionDepth)) m_ExtrusionDepth = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kTerrainShadow)) m_TerrainShadow = v->Get();
    auto* splitting = FindMember<PQVariableSet>(set, kContextSplitting);
    if (auto* v = FindMember<PQVariableBool>(splitting, kAllowSplitting)) m_AllowSplitting = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(splitting, kMaxTreeDepth))
        m_MaxTreeDepth = v->Get();
    auto* inherit = FindMember<PQVariableBool>(set, kInheritLights);
    if (inherit) SetInheritLights(inherit->Get());
    if (auto* v = FindMember<PQVariableEnum<eEnvironmentalFXPreset>>(set, kEnvironmentalFX))
        m_EnvironmentalFX = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kEAXVolume)) m_EAXVolume = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kTransition)) SetTransition(v->Get());
    // A transition takes its light blend from the walk: its "InheritLights" is no input.
    if (inherit) inherit->SetLockState(m_Transition ? kVariableValueLocked : 0);
    Refile();
}

void WorldObjectContext::Refile() {
    UpdateContext();
    ReplaceObjects();
    RecomputeRadius();
}

void WorldObjectContext::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* aabb = FindMember<PQVariableSet>(set, kAABB)) {
        if (auto* v = FindMember<PQVariableSetVector3>(aabb, "Min")) v->SetValue(m_Box.GetMin());
        if (auto* v = FindMember<PQVariableSetVector3>(aabb, "Max")) v->SetValue(m_Box.GetMax());
    }
    if (auto* v = FindMember<PQVariableTemplate<uint32_t>>(set, kFlags)) v->SetValue(m_Flags);
    auto* shadow = FindMember<PQVariableSet>(set, kShadowVolume);
    if (auto* v = FindMember<PQVariableBool>(shadow, kUseStaticVolume)) v->SetValue(m_UseStaticVolume);
    if (auto* v = FindMember<PQVariableFloat>(shadow, kExtrusionDepth)) v->SetValue(m_ExtrusionDepth);
    if (auto* v = FindMember<PQVariableBool>(set, kTerrainShadow)) v->SetValue(m_TerrainShadow);
    auto* splitting = FindMember<PQVariableSet>(set, kContextSplitting);
    if (auto* v = FindMember<PQVariableBool>(splitting, kAllowSplitting)) v->SetValue(m_AllowSplitting);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(splitting, kMaxTreeDepth))
        v->SetValue(m_MaxTreeDepth);
    if (!m_Transition)
        if (auto* v = FindMember<PQVariableBool>(set, kInheritLights)) v->SetValue(m_InheritLights);
    if (auto* v = FindMember<PQVariableBool>(set, kTransition)) v->SetValue(m_Transition);
    if (auto* v = FindMember<PQVariableEnum<eEnvironmentalFXPreset>>(set, kEnvironmentalFX))
        v->Set(m_EnvironmentalFX);
    if (auto* v = FindMember<PQVariableFloat>(set, kEAXVolume)) v->SetValue(m_EAXVolume);
}

void WorldObjectContext::SetInheritLights(bool inherit) {
    m_InheritLights = inherit;
    m_Scene.SetInheritsMainLight(inherit);
}

void WorldObjectContext::SetLightBlend(float blend) {
    m_Scene.SetMainLightExclusion(blend);
    m_InheritLights = !(std::fabs(blend - 1.0f) < 0.00001f);
}

void WorldObjectContext::SetTransition(bool transition) {
    m_Transition = transition;
    m_Scene.SetTransition(transition);
}

void WorldObjectContext::RecomputeRadius() {
    m_Radius = Vec3Length(m_Box.GetMax() - m_Box.GetCentre());
}

// ---- Membership of the context itself -------------------------------------------------------

void WorldObjectContext::OnEnterContext() {
    WorldObjectContext* parent = GetParent();
    if (!parent) return;
    m_ChildPosition = parent->m_Children.insert(parent->m_Children.end(), this);
    m_InChildren = true;
    m_ChildOrder = parent->m_NextChildOrder++;
    parent->m_ChildIndex.Insert(this, m_IndexSlot, m_Box.GetMin(), m_Box.GetMax(), m_ChildOrder);
    // The parent may have had no children: what its objects remember of it no longer holds.
    ++s_LeafChanges;
    if (m_SplitCell) {
        m_SplitChildPosition = parent->m_SplitChildren.insert(parent->m_SplitChildren.end(), this);
        m_InSplitChildren = true;
    }
    // The tree changed under the lights: each registers anew.
    WorldObjectLight::ReregisterAll();
}

void WorldObjectContext::OnLeaveContext() {
    WorldObjectContext* parent = GetParent();
    if (parent && m_InChildren) {
        parent->m_Children.erase(m_ChildPosition);
        parent->m_ChildIndex.Remove(m_IndexSlot);
        ++g_TreeChanges;
    }
    if (parent && m_InSplitChildren) parent->m_SplitChildren.erase(m_SplitChildPosition);
    m_InChildren = m_InSplitChildren = false;
    m_Scene.RemoveAllLights();
}

void WorldObjectContext::UpdateBounds() {
    // The box may have changed: objects filed here check it again. Zones are told of their
    // boxes as they are loaded or edited, not in a frame's moves.
    ++s_LeafChanges;
    m_Scene.SetBounds(m_Box.GetMin(), m_Box.GetMax());
    // Every change of a context's box passes here (whatever changes a box calls UpdateContext):
    // the parent's index learns the new box.
    WorldObjectContext* parent = GetParent();
    if (!parent || !m_InChildren) return;
    ContextChildIndex& index = parent->m_ChildIndex;
    if (index.Holds(m_IndexSlot, m_Box.GetMin(), m_Box.GetMax())) return;
    index.Remove(m_IndexSlot);
    index.Insert(this, m_IndexSlot, m_Box.GetMin(), m_Box.GetMax(), m_ChildOrder);
    ++g_TreeChanges;
}

Vec3 WorldObjectContext::GetPosition() const {
    AABoundingBox box = m_Box;
    return box.GetCentre();
}

void WorldObjectContext::SetPosition(const Vec3& position) {
    const Vec3 size = m_Box.GetMax() - m_Box.GetMin();
    m_Box.SetCentreSize(position, size);
    UpdateContext();
}

void WorldObjectContext::AddChild(WorldObjectContext* child) {
    if (!child || child == this || child->IsAncestorOf(this)) return;
    child->RemoveFromContext();
    child->AddToContext(this);
}

// ---- Tree -----------------------------------------------------------------------------------

WorldObjectContext* WorldObjectContext::FindContaining(const AABoundingBox& box, bool climb) {
    WorldObjectContext* context = this;
    // Climb first, when asked, to a context that contains the box.
    while (context && !context->m_Box.Contains(box))
        context = climb ? context->GetParent() : nullptr;
    return context ? Descend(context, box, nullptr) : nullptr;
}

WorldObjectContext* WorldObjectContext::FindContaining(const WorldObject* object, bool climb) {
    const AABoundingBox& box = object->GetWorldBox();
    WorldObjectContext* context = this;
    while (context && (context == object || !context->m_Box.Contains(box)))
        context = climb ? context->GetParent() : nullptr;
    if (!context) return nullptr;
    return Descend(context, box, object->AsContext());
}

WorldObjectContext* WorldObjectContext::Descend(WorldObjectContext* context,
                                                const AABoundingBox& box,
                                                const WorldObjectContext* skip) {
    const Vec3& min = box.GetMin();
    const Vec3& max = box.GetMax();
    // The last descent from here with this box chose, at every level, the first child that
    // contained it. Unless a child has left or a box has changed since, those are still the
    // first ones (a child that joined since comes after them), so this one goes on from where
    // that one ended. The context passed over must lie on no such path: one in no tree does not.
    const bool memo = !skip || !skip->GetParent();
    WorldObjectContext* from = context;
    // Every context a descent passes is marked with where it ended, so that a later one with the
    // same box, from anywhere on that path, goes on from its end: objects filed at different
    // depths of a chain while it grew each ask from their own context, and without the marks
    // each would walk the rest of the chain again.
    auto marked = [&](const WorldObjectContext* c) -> WorldObjectContext* {
        const DescentMark& m = c->m_DescentMark;
        return m.to && m.changes == g_TreeChanges && SameCorners(m.min, min) &&
                       SameCorners(m.max, max)
                   ? m.to
                   : nullptr;
    };
    static std::vector<WorldObjectContext*> passed;  // kept to save allocating per descent
    passed.clear();
    DescentMemo* entry = nullptr;
    if (memo) {
        for (DescentMemo& m : g_Memo)
            if (m.from == from && m.changes == g_TreeChanges && SameCorners(m.min, min) &&
                SameCorners(m.max, max)) {
                entry = &m;
                context = m.to;
                break;
            }
        if (!entry)
            if (WorldObjectContext* to = marked(context)) context = to;
    }
    while (WorldObjectContext* deeper = context->m_ChildIndex.FindFirstContaining(min, max, skip)) {
        context = deeper;
        if (!memo) continue;
        passed.push_back(context);
        if (WorldObjectContext* to = marked(context)) context = to;
    }
    if (memo) {
        if (!entry) {
            entry = &g_Memo[0];
            for (DescentMemo& m : g_Memo)
                if (m.used < entry->used) entry = &m;
        }
        *entry = {from, min, max, context, g_TreeChanges, ++g_MemoClock};
        const DescentMark mark{min, max, context, g_TreeChanges};
        from->m_DescentMark = mark;
        for (WorldObjectContext* c : passed) c->m_DescentMark = mark;
    }
    return context;
}

bool WorldObjectContext::IsAncestorOf(const WorldObjectContext* context) const {
    if (!context) return false;
    for (const WorldObjectContext* c = context->GetParent(); c; c = c->GetParent())
        if (c == this) return true;
    return false;
}

WorldObjectContext* WorldObjectContext::GetUnsplitParent() {
    WorldObjectContext* c = GetParent();
    while (c && c->m_SplitCell) c = c->GetParent();
    if (c) return c;
    if (g_Root) return g_Root;
    c = this;
    while (c->GetParent()) c = c->GetParent();
    return c;
}

void WorldObjectContext::ReplaceObjects() {
    const std::vector<WorldObject*> objects(m_Objects.begin(), m_Objects.end());
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // A re-filing may delete objects (or contexts) that are still on the copy. The list holds
    // living objects only, so until something dies each one on the copy is still alive.
    const uint64_t deaths = registry.GetDeathCount();
    // The objects of a zone read late in a large load are no longer in the caches: each one's
    // record and collision record are asked for a few objects ahead of its re-filing.
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i + kAhead < objects.size()) {
            const char* ahead = reinterpret_cast<const char*>(objects[i + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        // Only while nothing has died: the next one is then surely a living world object.
        if (i + 1 < objects.size() && registry.GetDeathCount() == deaths)
            __builtin_prefetch(&objects[i + 1]->GetCollisionInfo());
        WorldObject* object = objects[i];
        if (registry.GetDeathCount() == deaths || registry.FindLive(object) == object)
            object->UpdateContext();
    }
}

void WorldObjectContext::CollectSubtreeObjects(std::vector<WorldObject*>& out) const {
    out.insert(out.end(), m_Objects.begin(), m_Objects.end());
    for (const WorldObjectContext* child : m_Children) child->CollectSubtreeObjects(out);
}

void WorldObjectContext::CollectObjectsInBox(std::vector<WorldObject*>& out,
                                             const AABoundingBox& box) const {
    for (WorldObject* object : m_Objects)
        if (object->GetWorldBox().Overlaps(box)) out.push_back(object);
    for (const WorldObjectContext* child : m_Children) child->CollectObjectsInBox(out, box);
}

void WorldObjectContext::DeleteAllObjects() {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const std::vector<WorldObjectContext*> children(m_Children.begin(), m_Children.end());
    for (WorldObjectContext* child : children) {
        if (!registry.FindLiveAs<WorldObjectContext>(child)) continue;
        child->DeleteAllObjects();
        if (registry.FindLive(this) != this) return;
    }
    // A deletion may delete other objects of the list: take the front each time.
    while (!m_Objects.empty()) delete m_Objects.front();
}

WorldObjectContext::ObjectList::iterator WorldObjectContext::AddAIEntity(WorldObject* entity) {
    ++s_Changes;
    return m_AIEntities.insert(m_AIEntities.end(), entity);
}

void WorldObjectContext::RemoveAIEntity(ObjectList::iterator position) {
    if (position == m_AIEntities.end()) return;
    ++s_Changes;
    m_AIEntities.erase(position);
}

WorldObjectContext::ObjectList::iterator WorldObjectContext::AddThirdListObject(
    WorldObject* object) {
    ++s_Changes;
    return m_ThirdList.insert(m_ThirdList.end(), object);
}

void WorldObjectContext::RemoveThirdListObject(ObjectList::iterator position) {
    if (position == m_ThirdList.end()) return;
    ++s_Changes;
    m_ThirdList.erase(position);
}

void WorldObjectContext::Split(int depth, float minimumSize) {
    if (depth >= m_MaxTreeDepth || !m_AllowSplitting || (m_Flags & 1)) return;
    const Vec3& mn = m_Box.GetMin();
    const Vec3& mx = m_Box.GetMax();
    // The vertical extent never decides.
    const float dx = mx.x - mn.x;
    const float dz = mx.z - mn.z;
    const bool alongZ = dz > dx;
    const float longest = alongZ ? dz : dx;
    ++depth;
    if (!(longest > minimumSize)) return;
    const float middle = alongZ ? (mn.z + mx.z) * 0.5f : (mn.x + mx.x) * 0.5f;
    for (int half = 0; half < 2; ++half) {
        auto* cell = new WorldObjectContext;
        cell->m_SplitCell = true;
        cell->SetName(GetName() + (half == 0 ? "_sc1_" : "_sc2_") + std::to_string(depth));
        Vec3 cmin = mn, cmax = mx;
        if (half == 0)
            (alongZ ? cmax.z : cmax.x) = middle;
        else
            (alongZ ? cmin.z : cmin.x) = middle;
        cell->m_Box.Set(cmin, cmax);
        cell->m_TerrainShadow = m_TerrainShadow;
        cell->SetInheritLights(m_InheritLights);
        // Written and read back: reading files the cell into the tree.
        cell->WriteVariables();
        cell->ReadVariables();
        cell->m_UseStaticVolume = m_UseStaticVolume;
        cell->m_ExtrusionDepth = m_ExtrusionDepth;
        cell->m_MaxTreeDepth = m_MaxTreeDepth;
        cell->Split(depth, minimumSize);
    }
}

void WorldObjectContext::FindFaceNeighbours(std::vector<WorldObjectContext*>& out, int face,
                                            bool siblingsOnly) {
    out.clear();
    AABoundingBox probe = m_Box;
    Vec3 mn = m_Box.GetMin(), mx = m_Box.GetMax();
    if (face >= 0 && face < 6) {
        float* lo = face < 2 ? &mn.x : (face < 4 ? &mn.y : &mn.z);
        float* hi = face < 2 ? &mx.x : (face < 4 ? &mx.y : &mx.z);
        if (face % 2 == 0) {
            *hi = *lo;
            *lo -= kFaceProbe;
        } else {
            *lo = *hi;
            *hi += kFaceProbe;
        }
        probe.Set(mn, mx);
    }
    std::vector<WorldObjectContext*> candidates;
    if (siblingsOnly) {
        if (WorldObjectContext* parent = GetParent())
            for (WorldObjectContext* c : parent->m_Children)
                if (c != this) candidates.push_back(c);
    } else {
        WorldObjectContext* root = GetUnsplitParent();
        while (root->GetParent()) root = root->GetParent();
        for (WorldObjectContext* c : AllContexts())
            if (c != this && c != root && c != g_Root) candidates.push_back(c);
    }
    for (WorldObjectContext* c : candidates)
        if (c->m_Box.Overlaps(probe)) out.push_back(c);
}

// ---- Collision walk -------------------------------------------------------------------------

WorldObject* WorldObjectContext::Query(Collider& collider, WorldObject* ignored, int kind) {
    collider.Begin();
    Collide(collider, ignored, kind);
    collider.End();
    return collider.m_Accepted;
}

void WorldObjectContext::Collide(Collider& collider, WorldObject* ignored, int kind) {
    const AABoundingBox& box = collider.m_Query.m_SweptBox;
    if (!box.IsBounded()) return;
    // The descent's memos serve objects filed again and again with the same box; a query's box
    // is seldom asked twice in a row, and keeping the memos would cost a read and a write on
    // every zone passed: the plain descent ends at the same zone.
    WorldObjectContext* start = this;
    while (start && !start->m_Box.Contains(box)) start = start->GetParent();
    if (start)
        while (WorldObjectContext* deeper = start->m_ChildIndex.FindFirstContaining(box.GetMin(), box.GetMax(), nullptr))
            start = deeper;
    if (!start) {
        // Partly outside the whole tree: the walk starts at the top.
        start = this;
        while (start->GetParent()) start = start->GetParent();
    }
    // A visit may delete contexts: the walk goes over a copy of the child list (on the stack
    // for the few children a zone usually has). The list holds living contexts only, so until
    // something dies each child on the copy is still the living context it was; once anything
    // has died, each is checked alive before its visit.
    constexpr size_t kKeptChildren = 16;
    WorldObjectContext* kept[kKeptChildren];
    std::vector<WorldObjectContext*> more;
    WorldObjectContext** children = kept;
    size_t count = 0;
    if (start->m_Children.size() <= kKeptChildren) {
        for (WorldObjectContext* child : start->m_Children) kept[count++] = child;
    } else {
        more.assign(start->m_Children.begin(), start->m_Children.end());
        children = more.data();
        count = more.size();
    }
    const uint64_t deaths = ObjectRegistry::DeathCount();
    for (size_t i = 0; i < count; ++i) {
        WorldObjectContext* child = children[i];
        const bool alive = ObjectRegistry::DeathCount() == deaths
                               ? !child->IsUntracked()
                               : ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(child) != nullptr;
        if (alive) child->CollideSubtree(collider, ignored, kind);
    }
    for (WorldObjectContext* c = start; c; c = c->GetParent()) c->CollideObjects(collider, ignored, kind);
}

void WorldObjectContext::CollideSubtree(Collider& collider, WorldObject* ignored, int kind) {
    CollideObjects(collider, ignored, kind);
    const AABoundingBox& box = collider.m_Query.m_SweptBox;
    for (auto it = m_Children.begin(); it != m_Children.end();) {
        WorldObjectContext* child = *it++;
        if (child->m_Box.Overlaps(box)) child->CollideSubtree(collider, ignored, kind);
    }
}

namespace {

// A bit for each of a block's four boxes (six rows of four: lows x, y, z, then highs) that
// overlaps the box from `low` to `high` as AABoundingBox::Overlaps does, strictly: a bound that
// is not a number never overlaps.
inline unsigned StrictBoxBlockMarks(const float* block, const float low[3], const float high[3]) {
#if defined(__SSE2__)
    __m128 meet = _mm_and_ps(_mm_cmplt_ps(_mm_loadu_ps(block), _mm_set1_ps(high[0])),
                             _mm_cmplt_ps(_mm_set1_ps(low[0]), _mm_loadu_ps(block + 12)));
    meet = _mm_and_ps(meet, _mm_cmplt_ps(_mm_loadu_ps(block + 4), _mm_set1_ps(high[1])));
    meet = _mm_and_ps(meet, _mm_cmplt_ps(_mm_set1_ps(low[1]), _mm_loadu_ps(block + 16)));
    meet = _mm_and_ps(meet, _mm_cmplt_ps(_mm_loadu_ps(block + 8), _mm_set1_ps(high[2])));
    meet = _mm_and_ps(meet, _mm_cmplt_ps(_mm_set1_ps(low[2]), _mm_loadu_ps(block + 20)));
    return unsigned(_mm_movemask_ps(meet));
#else
    unsigned marks = 0;
    for (int k = 0; k < 4; ++k)
        if (block[k] < high[0] && low[0] < block[12 + k] && block[4 + k] < high[1] && low[1] < block[16 + k] &&
            block[8 + k] < high[2] && low[2] < block[20 + k])
            marks |= 1u << k;
    return marks;
#endif
}

}  // namespace

inline void WorldObjectContext::QueryRun::KnowStrikes(Entry& entry, const Collider& collider) {
    if (!entry.strikeKnown || entry.strikeMask != collider.m_Query.m_TypeMask ||
        entry.strikeBias != collider.m_LevelBias)
        AskStrikes(entry, collider);
}

void WorldObjectContext::QueryRun::AskStrikes(Entry& entry, const Collider& collider) {
    // Asking moves nothing and kills nothing: what was gathered stands.
    const size_t first = m_StrikeParts.size(), firstRecords = m_RecordBlocks.size();
    if (!entry.object->StrikeBounds(collider, entry.strikeLow, entry.strikeHigh, m_StrikeParts, m_RecordBlocks,
                                    entry.partsKnown))
        for (int a = 0; a < 3; ++a) {
            entry.strikeLow[a] = -std::numeric_limits<float>::infinity();
            entry.strikeHigh[a] = std::numeric_limits<float>::infinity();
        }
    if (!entry.partsKnown) {
        m_StrikeParts.resize(first);
        m_RecordBlocks.resize(firstRecords);
    }
    entry.partsFirst = uint32_t(first);
    entry.partsCount = uint32_t(m_StrikeParts.size() - first);
    entry.blocksFirst = uint32_t(m_StrikeBlocks.size());
    for (uint32_t group = 0; group < entry.partsCount; group += 4) {
        // Past the last part, bounds that miss every box (and are masked off besides).
        float low[4][3], high[4][3];
        const size_t n = std::min<size_t>(4, entry.partsCount - group);
        for (size_t k = 0; k < n; ++k) {
            const StrikePart& part = m_StrikeParts[first + group + k];
            std::copy(part.posedLow, part.posedLow + 3, low[k]);
            std::copy(part.posedHigh, part.posedHigh + 3, high[k]);
        }
        AppendBoxBlock(m_StrikeBlocks, low, high, n);
    }
    entry.strikeKnown = true;
    entry.strikeMask = collider.m_Query.m_TypeMask;
    entry.strikeBias = collider.m_LevelBias;
}

void WorldObjectContext::CollideObjects(Collider& collider, WorldObject* ignored, int kind) {
    ++m_WalkDepth;
    const AABoundingBox& box = collider.m_Query.m_SweptBox;
    if (box.Overlaps(m_Box)) {
        ObjectList* list = nullptr;
        if (kind & 3)
            list = &m_CollisionList;
        else if (kind & 8)
            list = &m_AIEntities;
        else if (kind & 4)
            list = &m_ThirdList;
        QueryRun* run = s_Run;
        if (list && run && run->m_Box.Contains(box)) {
            const QueryRun::Gathered gathered = run->Gather(*list);
            const uint64_t deaths = ObjectRegistry::DeathCount(), changes = s_Changes;
            // The strict overlap of AABoundingBox::Overlaps, against the gathered box.
            const Vec3 &bn = box.GetMin(), &bx = box.GetMax();
            const bool strikes = collider.m_VisitOnlyStrikes && collider.m_Query.m_Radius == 0;
            // The index's blocks are found again at each four: a visit may grow the run's arrays.
            const bool indexed = strikes && run->IndexStrikes(gathered, collider);
            const size_t indexFirst = indexed ? run->m_Indexes[gathered.slot].first : 0;
            unsigned groupMarks = 0;
            for (size_t i = 0; i < gathered.count; ++i) {
                if (indexed) {
                    // Four entries at a time, against the swept box as it stands: a hit only
                    // shortens the ray, so one passed over would fail its own tests later too,
                    // and each one picked meets them all again below.
                    if ((i & 3) == 0) {
                        const float* block = run->m_StrikeIndex.data() + indexFirst + i * 12;
                        const float sweptLow[3] = {bn.x, bn.y, bn.z}, sweptHigh[3] = {bx.x, bx.y, bx.z};
                        groupMarks =
                            StrictBoxBlockMarks(block, sweptLow, sweptHigh) & BoxBlockMarks(block + 24, sweptLow, sweptHigh);
                        if (!groupMarks) {
                            i += 3;
                            continue;
                        }
                    }
                    if (!((groupMarks >> (i & 3)) & 1u)) continue;
                }
                QueryRun::Entry& entry = run->m_Entries[gathered.first + i];
                if (!(entry.low[0] < bx.x && bn.x < entry.high[0] && entry.low[1] < bx.y && bn.y < entry.high[1] &&
                      entry.low[2] < bx.z && bn.z < entry.high[2]))
                    continue;
                WorldObject* object = entry.object;
                if (object == ignored) continue;
                bool admitted = false;
                if (strikes) {
                    run->KnowStrikes(entry, collider);
                    // The moving shapes' cull, which keeps what meets the bounds at a face.
                    if (!PQColCell::RayMayMeet(bn, bx, entry.strikeLow, entry.strikeHigh)) continue;
                    if (entry.partsKnown) {
                        // Every part the ray may meet, handed to the shape's test, which then
                        // carries the ray into those parts' frames alone.
                        // (The posed bounds compared four parts at a time, then the frames.)
                        const StrikePart* parts = run->m_StrikeParts.data() + entry.partsFirst;
                        const float* block = run->m_StrikeBlocks.data() + entry.blocksFirst;
                        const float* records = run->m_RecordBlocks.data();
                        const Vec3 &from = collider.m_Query.m_Start, &to = collider.m_Query.m_End;
                        const float sweptLow[3] = {bn.x, bn.y, bn.z}, sweptHigh[3] = {bx.x, bx.y, bx.z};
                        run->m_Admitted.clear();
                        for (uint32_t first = 0; first < entry.partsCount; first += 4, block += 24) {
                            // The posed bounds, compared as PQColCell::RayMayMeet compares them.
                            unsigned marks = BoxBlockMarks(block, sweptLow, sweptHigh);
                            if (entry.partsCount - first < 4) marks &= (1u << (entry.partsCount - first)) - 1;
                            for (; marks; marks &= marks - 1) {
                                const StrikePart& part = parts[first + uint32_t(std::countr_zero(marks))];
                                if (part.MayMeetInFrame(from, to, records)) run->m_Admitted.push_back(part.bone);
                            }
                        }
                        if (run->m_Admitted.empty()) continue;
                        run->m_AdmittedObject = object;
                        run->m_AdmittedQuery = &collider.m_Query;
                        admitted = true;
                    }
                }
                const ObjectList::iterator at = entry.at;
                collider.Visit(object);
                if (admitted) {
                    run->m_AdmittedObject = nullptr;
                    run->m_AdmittedQuery = nullptr;
                }
                if (ObjectRegistry::DeathCount() != deaths || s_Changes != changes) {
                    // The visit changed the world: what was gathered may be stale, and the
                    // walk goes on over the list itself. A walk empties entries rather than
                    // erasing them, so the visited one still holds its place.
                    CollideList(*list, std::next(at), collider, ignored);
                    break;
                }
            }
        } else if (list) {
            CollideList(*list, list->begin(), collider, ignored);
        }
    }
    --m_WalkDepth;
}

void WorldObjectContext::CollideList(ObjectList& list, ObjectList::iterator from, Collider& collider,
                                     WorldObject* ignored) {
    const AABoundingBox& box = collider.m_Query.m_SweptBox;
    for (auto it = from; it != list.end();) {
        WorldObject* object = *it;
        if (!object) {
            // Only the outermost walk over the context erases emptied entries.
            it = m_WalkDepth == 1 ? list.erase(it) : std::next(it);
            continue;
        }
        ++it;
        if (object != ignored && object->GetWorldBox().Overlaps(box)) collider.Visit(object);
    }
}

WorldObjectContext::QueryRun::QueryRun(const AABoundingBox& box) : m_Box(box) {
    if (s_Run) return;
    s_Run = this;
    m_Deaths = ObjectRegistry::DeathCount();
    m_Changes = s_Changes;
    m_Number = ++s_Numbers;
}

WorldObjectContext::QueryRun::~QueryRun() {
    if (s_Run == this) s_Run = nullptr;
}

const WorldObjectContext::QueryRun* WorldObjectContext::QueryRun::Open() {
    return s_Run && !s_Run->Stale() ? s_Run : nullptr;
}

bool WorldObjectContext::QueryRun::Stale() const {
    return m_Deaths != ObjectRegistry::DeathCount() || m_Changes != s_Changes;
}

WorldObjectContext::QueryRun::Gathered WorldObjectContext::QueryRun::Gather(ObjectList& list) {
    if (Stale()) {
        m_Lists.clear();
        m_Entries.clear();
        m_StrikeParts.clear();
        m_StrikeBlocks.clear();
        m_RecordBlocks.clear();
        m_Indexes.clear();
        m_StrikeIndex.clear();
        m_Deaths = ObjectRegistry::DeathCount();
        m_Changes = s_Changes;
        m_Number = ++s_Numbers;
    }
    for (const Gathered& gathered : m_Lists)
        if (gathered.list == &list) return gathered;
    Gathered gathered{&list, m_Entries.size(), 0, m_Lists.size()};
    for (auto it = list.begin(); it != list.end(); ++it) {
        WorldObject* object = *it;
        if (!object) continue;
        const AABoundingBox& box = object->GetWorldBox();
        if (!box.Overlaps(m_Box)) continue;
        const Vec3 &low = box.GetMin(), &high = box.GetMax();
        Entry& entry = m_Entries.emplace_back();
        entry.at = it;
        entry.object = object;
        const float bounds[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        std::copy(bounds, bounds + 3, entry.low);
        std::copy(bounds + 3, bounds + 6, entry.high);
    }
    gathered.count = m_Entries.size() - gathered.first;
    m_Lists.push_back(gathered);
    m_Indexes.emplace_back();
    return gathered;
}

const float* WorldObjectContext::QueryRun::IndexStrikes(const Gathered& gathered, const Collider& collider) {
    StrikeIndex& index = m_Indexes[gathered.slot];
    if (index.built)
        return index.mask == collider.m_Query.m_TypeMask && index.bias == collider.m_LevelBias
                   ? m_StrikeIndex.data() + index.first
                   : nullptr;
    index.built = true;
    index.mask = collider.m_Query.m_TypeMask;
    index.bias = collider.m_LevelBias;
    index.first = m_StrikeIndex.size();
    for (size_t group = 0; group < gathered.count; group += 4) {
        float low[4][3], high[4][3], strikeLow[4][3], strikeHigh[4][3];
        const size_t n = std::min<size_t>(4, gathered.count - group);
        for (size_t k = 0; k < n; ++k) {
            Entry& entry = m_Entries[gathered.first + group + k];
            KnowStrikes(entry, collider);
            std::copy(entry.low, entry.low + 3, low[k]);
            std::copy(entry.high, entry.high + 3, high[k]);
            std::copy(entry.strikeLow, entry.strikeLow + 3, strikeLow[k]);
            std::copy(entry.strikeHigh, entry.strikeHigh + 3, strikeHigh[k]);
        }
        AppendBoxBlock(m_StrikeIndex, low, high, n);
        AppendBoxBlock(m_StrikeIndex, strikeLow, strikeHigh, n);
    }
    return m_StrikeIndex.data() + index.first;
}

// ---- Groups ---------------------------------------------------------------------------------

void WorldObjectContext::SetGroup(WorldObjectContextGroup* group) {
    m_Group = group;
    if (!group) return;
    if (group->m_Members.empty()) {
        group->m_Box = m_Box;
        group->AddMember(this);
    } else if (group->AddMember(this)) {
        group->m_Box.AddPoint(m_Box.GetMin());
        group->m_Box.AddPoint(m_Box.GetMax());
    }
    group->UpdateContext();
}

// ---- Visibility -----------------------------------------------------------------------------

WorldObjectPortal* WorldObjectContext::AddPortal(WorldObjectContext* destination,
                                                 const AABoundingBox& box) {
    if (!destination || destination == this) return nullptr;
    auto* portal = new WorldObjectPortal;
    portal->SetObserver(this);
    portal->SetDestination(destination);
    const Vec3& mn = box.GetMin();
    const Vec3& mx = box.GetMax();
    const float z = (mn.z + mx.z) * 0.5f;
    portal->SetVertex(0, {mn.x, mn.y, z});
    portal->SetVertex(1, {mn.x, mx.y, z});
    portal->SetVertex(2, {mx.x, mx.y, z});
    portal->SetVertex(3, {mx.x, mn.y, z});
    return portal;
}

void WorldObjectContext::SnapPortalsToFaces() {
    const std::vector<WorldObjectPortal*> portals(m_Portals.begin(), m_Portals.end());
    for (WorldObjectPortal* portal : portals) portal->SnapToContextFace(this);
}

void WorldObjectContext::TranslatePortals(const Vec3& offset) {
    const std::vector<WorldObjectPortal*> portals(m_Portals.begin(), m_Portals.end());
    for (WorldObjectPortal* portal : portals) portal->Translate(offset);
}

void WorldObjectContext::CollectVisibleContexts(WorldObjectContext* start,
                                                std::vector<WorldObjectContext*>& out,
                                                const Matrix44& view, bool walk,
                                                const Frustum& worldFrustum,
                                                const Frustum& viewFrustum) {
    if (!start) return;
    g_Walk.view = &view;
    g_Walk.worldFrustum = &worldFrustum;
    g_Walk.stack.clear();
    g_Walk.stack.push_back(&viewFrustum);
    start->VisitContext(out, walk, true, nullptr);
    for (WorldObjectContext* c = start; WorldObjectContext* p = c->GetParent(); c = p) {
        if (!c->m_InheritLights && p->m_InheritLights) break;
        p->VisitContext(out, false, true, nullptr);
    }
    g_Walk.stack.clear();
    g_Walk.view = nullptr;
    g_Walk.worldFrustum = nullptr;
}

namespace {

// Rebuilds the portal's view-space frustum: the eye plane, the far limit, then one plane per
// edge through the eye, or the top frustum's plane when neither corner lies inside it.
void NarrowFrustum(Frustum& frustum, const Frustum& top, const Vec3 q[4]) {
    if (frustum.GetPlanes().size() < Frustum::kPlaneCount)
        frustum.GetPlanes().resize(Frustum::kPlaneCount);
    frustum.GetPlane(0).FromNormalDistance({0, 0, 1}, 0);
    frustum.GetPlane(1).FromNormalDistance({0, 0, -1}, kPortalFarDepth);
    static const int kEdges[4][2] = {{0, 3}, {2, 1}, {1, 0}, {3, 2}};
    const Vec3 eye{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const int plane = i + 2;
        const Vec3& a = q[kEdges[i][0]];
        const Vec3& b = q[kEdges[i][1]];
        const bool topHasPlane = top.GetPlanes().size() > static_cast<size_t>(plane);
        bool cuts = !topHasPlane;
        if (topHasPlane) {
            const Plane& t = top.GetPlane(plane);
            cuts = Vec3Dot(t.normal, a) + t.distance > kEdgeTolerance ||
                   Vec3Dot(t.normal, b) + t.distance > kEdgeTolerance;
        }
        if (cuts)
            frustum.GetPlane(plane).FromPoints(eye, a, b);
        else
            frustum.GetPlane(plane) = top.GetPlane(plane);
    }
}

}  // namespace

void WorldObjectContext::VisitContext(std::vector<WorldObjectContext*>& out, bool walk,
                                      bool propagate, WorldObjectContext* origin) {
    if (m_Visiting) return;
    m_Visiting = true;
    if (origin) {
        if (!g_Walk.worldFrustum->TestBox(m_Box)) {
            m_Visiting = false;
            return;
        }
        if (m_Transition) SetLightBlend(origin->GetLightBlend());
    }
    if (propagate) {
        const Matrix44& view = *g_Walk.view;
        for (WorldObjectPortal* portal : m_Portals) {
            if (!portal->IsPassable()) continue;
            Vec3 n;
            TransformVector(portal->m_Plane.normal, view, n);
            Vec3 q[4];
            for (int i = 0; i < 4; ++i) TransformPoint(portal->m_Corners[i], view, q[i]);
            if (!(-Vec3Dot(q[0], n) > 0)) continue;
            if (q[0].z <= 0 && q[1].z <= 0 && q[2].z <= 0 && q[3].z <= 0) continue;
            const Frustum& top = *g_Walk.stack.back();
            if (top.ClassifyQuad(q, nullptr) == 0) continue;
            NarrowFrustum(portal->m_Frustum, top, q);
            g_Walk.stack.push_back(&portal->m_Frustum);
            portal->m_Destination->VisitContext(out, walk, portal->m_PropagateVisibility, this);
            g_Walk.stack.pop_back();
        }
    }
    if (!m_Drawn) {
        if (walk) {
            for (WorldObjectContext* child : m_Children)
                if (child->m_Portals.empty() && child->m_InheritLights == m_InheritLights)
                    child->VisitContext(out, true, true, this);
        } else {
            for (WorldObjectContext* child : m_SplitChildren)
                if (child->m_Portals.empty()) child->VisitContext(out, false, true, this);
        }
        out.push_back(this);
        m_Drawn = true;
    }
    if (m_InheritLights && g_Root && !g_Root->m_Drawn) {
        out.insert(out.begin(), g_Root);
        g_Root->m_Drawn = true;
    }
    m_Visiting = false;
}

// ---- Lights and shadows ---------------------------------------------------------------------

void WorldObjectContext::AddLight(WorldObjectLight* light) {
    if (light && light->GetRenLight()) light->GetRenLight()->AddToScene(&m_Scene);
}

void WorldObjectContext::PropagateLight(WorldObjectLight* light, ContextSet& candidates,
                                        bool force) {
    RenLight* ren = light ? light->GetRenLight() : nullptr;
    if (!ren || ren->GetType() == RenLight::kDirectional) return;
    auto found = candidates.find(this);
    if (found != candidates.end()) {
        AddLight(light);
        candidates.erase(found);
    } else if (!force) {
        return;
    }
    WorldObjectContext* parent = GetParent();
    if (parent && parent != g_Root && parent->m_InheritLights == m_InheritLights)
        parent->PropagateLight(light, candidates, false);
    for (auto it = m_Children.begin(); it != m_Children.end();) {
        WorldObjectContext* child = *it++;
        if (child->m_SplitCell || child->m_InheritLights == m_InheritLights)
            child->PropagateLight(light, candidates, false);
    }
    for (WorldObjectPortal* portal : m_Portals) {
        if (!portal->IsPassable()) continue;
        const float d = Vec3Dot(ren->GetPosition() - portal->m_Corners[0], portal->m_Plane.normal);
        if (d < 0) continue;
        ren->BuildVolume();
        const RenBounds& bounds = ren->GetBounds();
        AABoundingBox lit;
        lit.Set(bounds.minimum, bounds.maximum);
        if (portal->GetWorldBox().Overlaps(lit))
            portal->m_Destination->PropagateLight(light, candidates, false);
    }
}

void WorldObjectContext::ClearShadowDependencies() {
    for (WorldObjectContext* other : m_ShadowDependencies) {
        if (!other) continue;
        auto& dependents = other->m_ShadowDependents;
        auto entry = std::find(dependents.begin(), dependents.end(), this);
        if (entry != dependents.end()) dependents.erase(entry);
    }
    m_ShadowDependencies.clear();
}

void WorldObjectContext::AddShadowDependency(WorldObjectContext* context) {
    m_ShadowDependencies.push_back(context);
    if (context) context->m_ShadowDependents.push_back(this);
}

void WorldObjectContext::MarkSceneVisible(bool shadowOnly) {
    m_Scene.QueueForFrame(shadowOnly);
    if (!m_InheritLights || shadowOnly) return;
    const ContextShadowSettings settings = GetShadowSettings();
    if (settings.shadows == 0 || settings.shadowDependencies != 1) return;
    for (WorldObjectContext* other : m_ShadowDependencies)
        if (other != this && other->m_InheritLights) other->MarkSceneVisible(true);
}

bool WorldObjectContext::HasShadowCastingLight() const {
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    const RenLight* sun = atmosphere ? atmosphere->m_MainLight : nullptr;
    for (const RenLight* light : m_Scene.GetPixelLights()) {
        if (!light->CastsShadows()) continue;
        if (light != sun) return true;
        if (m_InheritLights || m_Transition) return true;
    }
    // A zone closed to the outside light casts shadows while a modifier fades that light in.
    if (!m_InheritLights)
        for (const ContextModifier* modifier : ContextModifier::GetAll())
            if (modifier->GetContext() == this && modifier->GetTargetValue() < 1.0f) return true;
    return false;
}

void WorldObjectContext::MarkSubtreeVisible() {
    MarkSceneVisible(false);
    for (WorldObjectContext* child : m_Children) child->MarkSubtreeVisible();
}

void WorldObjectContext::SetShadowSettingsSource(ContextShadowSettings (*source)()) {
    g_ShadowSettings = source;
}

ContextShadowSettings WorldObjectContext::GetShadowSettings() {
    return g_ShadowSettings ? g_ShadowSettings() : ContextShadowSettings{};
}

void WorldObjectContext::SetDecalLimits(float density, float removalSizeFactor,
                                        float removalOverlapFactor) {
    m_DecalDensity = density;
    m_DecalRemovalSizeFactor = removalSizeFactor;
    m_DecalRemovalOverlapFactor = removalOverlapFactor;
}

// ---- Decals -------------------------------------------------------------------------------

namespace {

float HorizontalFootprint(const AABoundingBox& box) {
    return (box.GetMax().x - box.GetMin().x) * (box.GetMax().z - box.GetMin().z);
}

float BoxVolume(const AABoundingBox& box) {
    const Vec3 d = box.GetMax() - box.GetMin();
    return d.x * d.y * d.z;
}

}  // namespace

WorldObjectContext::DecalList::iterator WorldObjectContext::AddDecal(WorldObjectDecal* decal) {
    // A zone without floor area gives no share: only the count limits it.
    const float area = HorizontalFootprint(GetWorldBox());
    const float share = area > 0.0f ? HorizontalFootprint(decal->GetWorldBox()) / area : 0.0f;
    decal->m_CoverageShare = std::isfinite(share) ? share : 0.0f;
    m_DecalCoverage += decal->m_CoverageShare;
    return m_Decals.insert(m_Decals.end(), decal);
}

void WorldObjectContext::RemoveDecal(DecalList::iterator position) {
    m_DecalCoverage -= (*position)->m_CoverageShare;
    (*position)->m_CoverageShare = 0.0f;
    m_Decals.erase(position);
    // Rounding leaves no coverage behind an empty list.
    if (m_Decals.empty()) m_DecalCoverage = 0.0f;
}

double WorldObjectContext::DecalLifetime(int effectQuality, float adaptiveLoad, bool visible) {
    double lifetime = -1.0;
    if (effectQuality == 0) lifetime = 15.0;
    else if (effectQuality == 1) lifetime = 30.0;
    else if (effectQuality == 3 && adaptiveLoad > 0.0f) lifetime = (1.0 - adaptiveLoad) * 30.0 + 5.0;
    if (!visible) lifetime *= 0.75;
    return lifetime;
}

void WorldObjectContext::EnforceDecalBudget(float maxCoverage, float sizeWeight, float /*overlapFactor*/) {
    auto overBudget = [&] { return m_DecalCoverage > maxCoverage || GetDecalCount() > kMaxDecals; };
    if (!overBudget()) return;
    RenderManager* renderer = RenderManager::FindInstance();
    const float load = renderer ? renderer->GetStatistics().adaptiveFactor : 0.0f;
    const double lifetime = DecalLifetime(WorldObjectDecal::GetEffectQuality(), load, IsVisible());
    const double now = GameTime::GetSessionGameTime();
    for (;;) {
        int candidates = 0;
        WorldObjectDecal* best = nullptr;
        double bestScore = 0.0;
        for (WorldObjectDecal* decal : m_Decals) {
            if (decal->IsPermanent()) continue;
            ++candidates;
            const double volume = BoxVolume(decal->GetWorldBox());
            const double age = (now - decal->GetCreationTime()) / lifetime;
            const double score = lifetime > 0.0 && age > 1.0 ? age / volume
                                                             : sizeWeight / std::sqrt(volume) + 1.0;
            if (score > bestScore) {
                bestScore = score;
                best = decal;
            }
        }
        // Nothing scored above 0 (only permanent decals, or a negative size weight): done.
        if (!best) return;
        delete best;
        --candidates;
        if (!overBudget() || candidates <= 0) return;
    }
}
