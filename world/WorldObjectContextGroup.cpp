/*
 * Keeps named sets of zones and picks, for a given box, the recently drawn member that shares the
 * largest overlap with it. Each group enters one program-wide list on construction and leaves it
 * on destruction, and the static functions work through that list. Groups hold plain pointers to
 * their contexts and do not delete them.
 */
#include "world/WorldObjectContextGroup.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableSetMath.h"
#include "platform/math/Math.h"
#include "render/scene/RenderManager.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(WorldObjectContextGroup);

namespace {

// Made at first use and never freed, so a group destroyed late in program exit can still erase
// itself from it.
std::list<WorldObjectContextGroup*>& Groups() {
    static auto* groups = new std::list<WorldObjectContextGroup*>;
    return *groups;
}

// A member whose scene was last drawn this many frames ago or more is not chosen.
constexpr uint32_t kRecentFrames = 60;

}  // namespace

WorldObjectContextGroup::WorldObjectContextGroup() {
    m_Box.Set({-1, -1, -1}, {1, 1, 1});
    SetStorageClass(STORAGE_STATIC_KEPT);
    // List iterators survive other insertions and erasures, so the destructor can erase by this
    // position without a search.
    m_Position = Groups().insert(Groups().end(), this);
}

WorldObjectContextGroup::~WorldObjectContextGroup() {
    Groups().erase(m_Position);
    // A member that now points at another group keeps that pointer.
    for (WorldObjectContext* member : m_Members)
        if (member->m_Group == this) member->m_Group = nullptr;
    m_Members.clear();
}

void WorldObjectContextGroup::DeclareVariables() {
    WorldObject::DeclareVariables();
    auto* aabb = new PQVariableSet("AABB");
    aabb->Add(new PQVariableSetVector3("Min"));
    aabb->Add(new PQVariableSetVector3("Max"));
    GetVariableSet()->Add(aabb);
}

void WorldObjectContextGroup::WriteVariables() {
    WorldObject::WriteVariables();
    if (auto* aabb = GetVariableSet()->FindAs<PQVariableSet>("AABB")) {
        if (auto* v = aabb->FindAs<PQVariableSetVector3>("Min")) v->SetValue(m_Box.GetMin());
        if (auto* v = aabb->FindAs<PQVariableSetVector3>("Max")) v->SetValue(m_Box.GetMax());
    }
}

Vec3 WorldObjectContextGroup::GetPosition() const {
    AABoundingBox box = m_Box;
    return box.GetCentre();
}

void WorldObjectContextGroup::Add(WorldObjectContext* context) {
    if (context) context->SetGroup(this);
}

bool WorldObjectContextGroup::AddMember(WorldObjectContext* context) {
    if (Holds(context)) return false;
    m_Members.push_back(context);
    return true;
}

bool WorldObjectContextGroup::Holds(const WorldObjectContext* context) const {
    return std::find(m_Members.begin(), m_Members.end(), context) != m_Members.end();
}

// The score is the squared diagonal of the common box: an overlap of 3 x 4 x 0 scores 25 and beats
// 2 x 2 x 2 with 12. Equal scores keep the earlier member; null when none scores above 0.
WorldObjectContext* WorldObjectContextGroup::FindBestContext(const AABoundingBox& box) const {
    const uint32_t frame = RenderManager::Instance().GetFrameNumber();
    WorldObjectContext* best = nullptr;
    float bestScore = 0.0f;
    for (WorldObjectContext* member : m_Members) {
        // Drawn in frame 100, a member still counts in frame 159 (59) but not in 160 (60).
        if (frame - member->GetRenderScene().GetFrameNumber() >= kRecentFrames) continue;
        const AABoundingBox common = member->GetWorldBox().Intersection(box);
        const Vec3 d = common.GetMax() - common.GetMin();
        const float score = d.x * d.x + d.y * d.y + d.z * d.z;
        if (score > bestScore) {
            best = member;
            bestScore = score;
        }
    }
    return best;
}

const std::list<WorldObjectContextGroup*>& WorldObjectContextGroup::GetAll() {
    return Groups();
}

// Ends because each destructor takes its group off the list.
void WorldObjectContextGroup::DeleteAll() {
    while (!Groups().empty()) delete Groups().front();
}

// Compares pointers only, so the context is not read.
void WorldObjectContextGroup::ForgetContext(const WorldObjectContext* context) {
    for (WorldObjectContextGroup* group : Groups()) std::erase(group->m_Members, context);
}
