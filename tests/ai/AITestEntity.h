// A concrete AI entity of no particular kind for tests: it answers IsA for AITYPEID_ENTITY and
// for the one extra kind it is given, and counts the hooks the entity base calls. Also the
// waypoints of the tests' paths.
#pragma once

#include "ai/AIEntity.h"
#include "ai/AIWaypoint.h"
#include "world/Collider.h"

// A new waypoint at the point, which the previous one (when given) leads to.
inline AIWaypoint* MakeWaypoint(const Vec3& at, AIWaypoint* previous = nullptr) {
    auto* waypoint = new AIWaypoint;
    waypoint->SetPosition(at);
    if (previous) previous->SetNextWaypoint(waypoint);
    return waypoint;
}

class AITestEntity : public AIEntity {
    PQ_DECLARE_CLASS(AITestEntity)
public:
    explicit AITestEntity(eAITypeID kind = AITYPEID_ENTITY) : m_Kind(kind) {}

    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY || type == m_Kind; }
    void AddClassUser() override { ++m_ClassUsers; }
    void RemoveClassUser() override { --m_ClassUsers; }
    void FreeClassData() override {}
    void LoadClassData() override {}

    void OnDummyChanged(bool) override { ++dummyChanges; }
    void OnAlertChanged(eAIAlert) override { ++alertChanges; }
    void OnVariablesRead() override { ++variableReads; }
    void StartInPlay() override { ++starts; }
    void BuildCollidables() override {
        ++builds;
        AIEntity::BuildCollidables();
    }

    int GetClassUsers() const { return m_ClassUsers; }
    int dummyChanges = 0;
    int alertChanges = 0;
    int variableReads = 0;
    int starts = 0;
    int builds = 0;

private:
    eAITypeID m_Kind;
    int m_ClassUsers = 0;
};

// The colliders' host of tests that select entities by kind: an entity is of the kinds it says,
// and nothing else is asked of the game.
struct AITestKindHost : ColliderHost {
    bool IsA(WorldObject* entity, int type) override {
        AIEntity* ai = AIEntity::From(entity);
        return ai && ai->IsA(eAITypeID(type));
    }
    float GetTargetPriority(WorldObject*, WorldObject*) override { return 0.0f; }
    Vec3 GetTargetPoint(WorldObject* entity) override { return entity->GetWorldBox().GetCentre(); }
    bool IsSinglePlayer() override { return true; }
    bool GetPlayerPosition(Vec3&) override { return false; }
    double GetGameTime() override { return 0.0; }
    void StartCameraShake(double, double, const Vec3&) override {}
    float Random() override { return 0.0f; }
    void RailGunHitEffect(const Vec3&, const Vec3&) override {}
};
