// Shared pieces of the tests of the objective action kinds: a fighter that is an AI entity and
// a fighter the kill tallies hear of, a plain victim of a kind and a group, and a fixture whose
// level has one current objective (with markers and the HUD's level elements) and whose first
// player is an entity the test places.
#pragma once

#include <string>

#include "ai/AIGroup.h"
#include "ai/CombatEntity.h"
#include "ai/RegisterManager.h"
#include "objective_support.h"
#include "objectives/ObjectiveHooks.h"
#include "platform/math/Math.h"
#include "tests/ai/AITestEntity.h"

namespace objective_test {

// An AI entity that the kill tallies can name as a killer.
class TestFighter : public AITestEntity, public CombatEntity {
    PQ_DECLARE_CLASS(TestFighter)
public:
    explicit TestFighter(eAITypeID kind = AITYPEID_HUMAN) : AITestEntity(kind) {}
    bool IsA(eAITypeID type) const override { return AITestEntity::IsA(type); }
    std::string GetObjectName() const override { return const_cast<TestFighter*>(this)->GetName(); }
    const AIGroup* GetGroup() const override { return AIEntity::GetGroup(); }
    Vec3 GetPosition() const override { return AITestEntity::GetPosition(); }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return GetMode(); }
    float GetHealth() const override { return AIEntity::GetHealth(); }
};

// A death as the statistics report it: of a kind, maybe of a group.
class TestVictim : public CombatEntity {
public:
    explicit TestVictim(eAITypeID kind, const AIGroup* group = nullptr) : m_Kind(kind), m_Group(group) {}
    bool IsA(eAITypeID type) const override {
        return type == m_Kind || (type == AITYPEID_BUG && m_Kind >= AITYPEID_BUG && m_Kind <= AITYPEID_BUGMIND);
    }
    std::string GetObjectName() const override { return "victim"; }
    const AIGroup* GetGroup() const override { return m_Group; }
    Vec3 GetPosition() const override { return Vec3(0, 0, 0); }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return AIMODE_DEAD; }
    float GetHealth() const override { return 0.0f; }

private:
    eAITypeID m_Kind;
    const AIGroup* m_Group;
};

class ObjectiveKindsTest : public ObjectiveTest {
protected:
    void SetUp() override {
        ObjectiveTest::SetUp();
        HUDManager::Instance().CreateMarkers();
        HUDManager::Instance().CreateLevelElements();
    }
    void TearDown() override {
        ObjectiveTest::TearDown();
        SetObjectiveHooks({});
    }

    // A level of one objective, current and in its Main phase.
    Objective* StartOneObjective() {
        auto* objective = Make<Objective>("Task_Lone");
        StartLevel();
        return objective;
    }
    static int StateOf(const Objective* objective) {
        return objective->GetState() ? objective->GetState()->GetId() : -1;
    }
    // The player stands in for the first player record's entity.
    void PlacePlayer(WorldObject* player) {
        m_Player = player;
        ObjectiveHooks hooks;
        hooks.firstPlayerEntity = [this] { return m_Player; };
        SetObjectiveHooks(hooks);
        RegisterManager::Instance()->SetNumDestroyedObjects(0);
    }
    // An entity of a one-unit box standing at the point.
    template <class T = AITestEntity>
    T* Stander(const std::string& name, const Vec3& at) {
        auto* entity = Make<T>(name);
        entity->GetWorldBox().Set(at - Vec3(0.5f, 0.5f, 0.5f), at + Vec3(0.5f, 0.5f, 0.5f));
        return entity;
    }
    static void Move(WorldObject* entity, const Vec3& at) {
        entity->GetWorldBox().Set(at - Vec3(0.5f, 0.5f, 0.5f), at + Vec3(0.5f, 0.5f, 0.5f));
    }
    // Steps the action (the clock first) until it answers false, at most `limit` times; the
    // number of steps taken.
    int RunOut(ObjectiveAction& action, int limit = 100000) {
        int steps = 0;
        bool running = true;
        while (running && steps < limit) {
            m_Clock.Advance();
            running = action.Process();
            ++steps;
        }
        return steps;
    }
    bool StepOnce(ObjectiveAction& action) {
        m_Clock.Advance();
        return action.Process();
    }
    static void WriteSavedState(Abstract& object) {
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
        object.WriteVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    static void ReadSavedState(Abstract& object) {
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        object.ReadVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    static PQVariable* Saved(Abstract& object, const char* name) {
        auto* group = object.GetVariableSet()->FindAs<PQVariableSet>(ObjectiveAction::kQuickSaveGroup);
        return group ? group->Find(name) : nullptr;
    }

    WorldObject* m_Player = nullptr;
};

}  // namespace objective_test
