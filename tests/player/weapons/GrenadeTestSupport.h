// What the grenade tests share: a world of boxes (a floor and a wall, terrain or objects), a
// clock whose steps the test gives, the collider host that tells the AI kinds apart, and a
// player that holds hand grenades.
#pragma once

#include <gtest/gtest.h>

#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "tests/player/weapons/WeaponTestSupport.h"
#include "tests/world/world_support.h"
#include "world/Collider.h"

// A player: a human who is a player too.
class TestPlayer : public TestHolder {
    PQ_DECLARE_CLASS(TestPlayer)
public:
    TestPlayer() { playerHeld = true; }
    bool IsA(eAITypeID type) const override { return type == AITYPEID_PLAYER || TestHolder::IsA(type); }
};

// Entities answer for their own kinds.
class KindsHost : public ColliderHost {
public:
    bool IsA(WorldObject* object, int type) override {
        auto* entity = dynamic_cast<AIEntity*>(object);
        return entity && entity->IsA(eAITypeID(type));
    }
    float GetTargetPriority(WorldObject*, WorldObject*) override { return 0.0f; }
    Vec3 GetTargetPoint(WorldObject* entity) override { return entity->GetWorldBox().GetCentre(); }
    bool IsSinglePlayer() override { return true; }
    bool GetPlayerPosition(Vec3&) override { return false; }
    double GetGameTime() override { return GameTime::GetSessionGameTime(); }
    void StartCameraShake(double, double, const Vec3&) override {}
    float Random() override { return 0.5f; }
    void RailGunHitEffect(const Vec3&, const Vec3&) override {}
};

class GrenadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandomR250();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        m_Root = world_test::MakeContext(nullptr, world_test::Box({-1000, -1000, -1000}, {1000, 1000, 1000}), "Root");
        WorldObjectContext::SetRoot(m_Root);
        m_PreviousHost = GetColliderHost();
        SetColliderHost(&m_Host);
    }
    void TearDown() override {
        SetColliderHost(m_PreviousHost);
        WorldObjectContextGroup::DeleteAll();
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        TuningDataManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    // The game time moves on by the step (at most 0.1 s), which becomes the frame's step.
    void Step(double seconds) {
        s_Seconds += seconds;
        m_Clock.Advance();
    }
    void RunEvents() { EventQueue::Instance().Process(); }
    static void SetTuning(int id, float value) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, id)->SetValue(value);
    }
    // A box of the world: an object (bullets and throws meet it) or terrain.
    world_test::Block* Place(const AABoundingBox& box, bool terrain = false) {
        auto* block = new world_test::Block(box, true, terrain);
        if (terrain) block->GetCollisionInfo().SetFlags(COLTYPE_TERRAIN);
        block->UpdateContext();
        return block;
    }
    // A floor whose top is y = 0.
    world_test::Block* Floor(bool terrain = false) {
        return Place(world_test::Box({-100, -1, -100}, {100, 0, 100}), terrain);
    }
    // An entity standing with its box centre at the point.
    template <class T>
    T* Stand(T* entity, const Vec3& at) {
        AABoundingBox box;
        box.Set({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
        entity->SetModelBox(box);
        entity->SetPosition(at);
        entity->UpdateContext();
        entity->SetActive(true);
        entity->GetRenderInstance()->SetVisible(true);
        entity->SetTargettable(true);
        entity->RegisterAsTarget();
        return entity;
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    WorldObjectContext* m_Root = nullptr;
    KindsHost m_Host;
    ColliderHost* m_PreviousHost = nullptr;
};
