#include "world/WorldObjectContext.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/PQVariableTemplate.h"
#include "world/WorldObjectContextGroup.h"

PQ_REGISTER_BUILDER(WorldObjectContext);

namespace {

WorldObjectContext::ContextList& AllContexts() {
    static auto* contexts = new WorldObjectContext::ContextList;
    return *contexts;
}

const char* const kInheritLights = "InheritLights";
const char* const kTransition = "Transition";

}  // namespace

const WorldObjectContext::ContextList& WorldObjectContext::GetAllContexts() {
    return AllContexts();
}

WorldObjectContext::WorldObjectContext() {
    m_GlobalPosition = AllContexts().insert(AllContexts().end(), this);
}

WorldObjectContext::~WorldObjectContext() {
    if (m_Parent) m_Parent->m_Children.erase(m_ChildPosition);
    m_Parent = nullptr;
    for (WorldObjectContext* child : m_Children) child->m_Parent = nullptr;
    m_Children.clear();
    for (WorldObject* object : m_Objects) object->m_Context = nullptr;
    m_Objects.clear();
    AllContexts().erase(m_GlobalPosition);
    for (WorldObjectContext* other : AllContexts()) {
        std::erase_if(other->m_Portals, [this](const Portal& p) { return p.farContext == this; });
        std::erase(other->m_ShadowDependencies, this);
    }
    WorldObjectContextGroup::ForgetContext(this);
}

void WorldObjectContext::DeclareVariables() {
    WorldObject::DeclareVariables();
    auto* inherit = new PQVariableBool(kInheritLights);
    inherit->Bind(&m_InheritLights);
    GetVariableSet()->Add(inherit);
    auto* transition = new PQVariableBool(kTransition);
    transition->Bind(&m_Transition);
    GetVariableSet()->Add(transition);
}

void WorldObjectContext::ReadVariables() {
    WorldObject::ReadVariables();
    if (PQVariableSet* set = FindVariableSet()) set->Store();
}

void WorldObjectContext::WriteVariables() {
    WorldObject::WriteVariables();
    GetVariableSet()->Fetch();
}

void WorldObjectContext::AddChild(WorldObjectContext* child) {
    if (!child || child == this) return;
    if (child->m_Parent) child->m_Parent->m_Children.erase(child->m_ChildPosition);
    child->m_ChildPosition = m_Children.insert(m_Children.end(), child);
    child->m_Parent = this;
}

void WorldObjectContext::AddPortal(WorldObjectContext* farContext, const AABoundingBox& box) {
    if (!farContext || farContext == this) return;
    m_Portals.push_back({farContext, box});
}

WorldObjectContext* WorldObjectContext::FindContaining(const AABoundingBox& box, bool climb) {
    WorldObjectContext* context = this;
    // Climb first, when asked, to a context that contains the box.
    while (context && !context->GetWorldBox().Contains(box))
        context = climb ? context->m_Parent : nullptr;
    if (!context) return nullptr;
    for (;;) {
        WorldObjectContext* deeper = nullptr;
        for (WorldObjectContext* child : context->m_Children) {
            if (child->GetWorldBox().Contains(box)) {
                deeper = child;
                break;
            }
        }
        if (!deeper) return context;
        context = deeper;
    }
}

void WorldObjectContext::CollectObjectsInBox(std::vector<WorldObject*>& out,
                                             const AABoundingBox& box) const {
    for (WorldObject* object : m_Objects) {
        const Vec3& a0 = object->GetWorldBox().GetMin();
        const Vec3& a1 = object->GetWorldBox().GetMax();
        const Vec3& b0 = box.GetMin();
        const Vec3& b1 = box.GetMax();
        // Touching boxes do not overlap.
        if (a0.x < b1.x && b0.x < a1.x && a0.y < b1.y && b0.y < a1.y && a0.z < b1.z && b0.z < a1.z)
            out.push_back(object);
    }
    for (const WorldObjectContext* child : m_Children) child->CollectObjectsInBox(out, box);
}

void WorldObjectContext::CollectVisible(std::vector<WorldObjectContext*>& out,
                                        const Frustum& frustum, bool climb) {
    // Contexts seen through portals, breadth first, each once.
    std::vector<WorldObjectContext*> open;
    auto take = [&](WorldObjectContext* context) {
        if (context->m_Drawn) return;
        context->m_Drawn = true;
        out.push_back(context);
        open.push_back(context);
    };
    WorldObjectContext* start = this;
    for (;;) {
        take(start);
        while (!open.empty()) {
            WorldObjectContext* context = open.back();
            open.pop_back();
            for (const Portal& portal : context->m_Portals)
                if (!portal.farContext->m_Drawn && frustum.TestBox(portal.box))
                    take(portal.farContext);
        }
        if (!climb) return;
        WorldObjectContext* parent = start->m_Parent;
        if (!parent) return;
        if (!start->m_InheritLights && parent->m_InheritLights) return;
        start = parent;
    }
}

void WorldObjectContext::SetDecalLimits(float density, float removalSizeFactor,
                                        float removalOverlapFactor) {
    m_DecalDensity = density;
    m_DecalRemovalSizeFactor = removalSizeFactor;
    m_DecalRemovalOverlapFactor = removalOverlapFactor;
}
