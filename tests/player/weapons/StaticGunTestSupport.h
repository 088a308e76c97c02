// What the mounted gun tests share: warrior bugs with a box shape that keep the damage they
// take, a soldier that records the gun's pose, a player whose controls the test sets, and a
// fixture that places a gun at a matrix with round tuning.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "player/weapons/AIStaticGunDouble.h"
#include "tests/player/weapons/GrenadeTestSupport.h"

// An entity of the kind with its box as its shape (bullets and sight rays meet it).
class ShapedEntity : public AITestEntity {
    PQ_DECLARE_CLASS(ShapedEntity)
public:
    explicit ShapedEntity(eAITypeID kind = AITYPEID_BUGWARRIORBASE) : AITestEntity(kind) {
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
    }
    void ApplyDamage(DamageInfo& damage) override { hits.push_back(damage); }
    std::vector<DamageInfo> hits;
};

// A soldier at the gun: it keeps the last pose the gun handed it.
class PosedSoldier : public TestHolder {
    PQ_DECLARE_CLASS(PosedSoldier)
public:
    void PoseAtMountedGun(const float weights[9], float phase) override {
        poses.emplace_back(weights, weights + 9);
        phases.push_back(phase);
    }
    std::vector<std::vector<float>> poses;
    std::vector<float> phases;
};

// A player whose controls of the frame the test sets; the gun spends them.
class MountedPlayer : public TestPlayer {
    PQ_DECLARE_CLASS(MountedPlayer)
public:
    bool GetMountedControls(MountedControls& out) const override {
        out = controls;
        return true;
    }
    void ClearMountedControls() override {
        controls = MountedControls{};
        ++clears;
    }
    void SetViewFromMatrix(const Matrix44& view) override {
        this->view = view;
        ++views;
    }
    MountedControls controls;
    Matrix44 view = MatrixIdentity();
    int views = 0;
    int clears = 0;
};

// What a level's properties set of a gun.
struct GunProperties {
    float headingDegrees = 45.0f;
    float hitRate = 1.0f;
    float spread = 10.0f;
};

class StaticGunTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        m_Saved = AIStaticGunDouble::GetTuning();
    }
    void TearDown() override {
        GrenadeTest::TearDown();
        AIStaticGunDouble::SetTuning(m_Saved);
    }
    // A gun placed at the matrix as a level places it: its properties read, its collidables
    // built and its play started, with the default tuning.
    AIStaticGunDouble* Gun(const Matrix44& placement = MatrixIdentity(), const GunProperties& properties = {}) {
        AIStaticGunDouble::SetTuning(StaticGunTuning{});
        auto* gun = new AIStaticGunDouble;
        gun->DeclareVariables();
        PQVariableSet* set = gun->GetVariableSet();
        PQVariableSet* parameters = FindMember<PQVariableSet>(set, "Gun_Parameters");
        FindMember<PQVariableFloat>(parameters, "AngleRangeHeading")->SetValue(properties.headingDegrees);
        FindMember<PQVariableFloat>(parameters, "Spread")->SetValue(properties.spread);
        FindMember<PQVariableFloat>(FindMember<PQVariableSet>(set, "AI_Parameters"), "HitRate")
            ->SetValue(properties.hitRate);
        ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
        gun->ReadVariables();
        gun->SetMatrix(placement);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        gun->BuildCollidables();
        gun->StartInPlay();
        return gun;
    }
    // The tuning with one change.
    template <class F>
    static void Tune(F change) {
        StaticGunTuning t = AIStaticGunDouble::GetTuning();
        change(t);
        AIStaticGunDouble::SetTuning(t);
    }
    // A warrior (or another kind) standing with its box centre at the point.
    ShapedEntity* Entity(const Vec3& at, eAITypeID kind = AITYPEID_BUGWARRIORBASE) {
        return Stand(new ShapedEntity(kind), at);
    }
    // A wall that stops bullets and sight.
    world_test::Block* Wall(const AABoundingBox& box) {
        world_test::Block* wall = Place(box);
        wall->GetCollisionInfo().SetFlags(COLTYPE_SIGHT | 2);
        return wall;
    }
    // Frames of the step until the time has passed.
    void Frames(AIStaticGunDouble* gun, double seconds, float step = 0.1f) {
        const int count = int(std::lround(seconds / double(step)));
        for (int i = 0; i < count; ++i) {
            m_Now += double(step);
            gun->Process(m_Now, step);
        }
    }
    // The point at the gun's pivot height, the distance ahead and the heading (radians) off.
    static Vec3 Ahead(float distance, float heading = 0.0f, float pitch = 0.0f) {
        return {distance * std::sin(heading) * std::cos(pitch),
                AIStaticGunDouble::kPivotHeight + distance * std::sin(pitch),
                distance * std::cos(heading) * std::cos(pitch)};
    }
    double m_Now = 0.0;
    StaticGunTuning m_Saved;
};
