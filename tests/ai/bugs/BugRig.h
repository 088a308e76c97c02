// The bugs' test rig: a world of a root zone and collision cells, the session's clock, a render
// model of boxes on bones built in memory, and a plain walking bug to carry it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "ai/bugs/AIBugWalker.h"
#include "game/objects/GameTime.h"
#include "tests/models/ModelsSupport.h"
#include "tests/support/CollisionTerrain.h"
#include "world/DamageInfo.h"
#include "world/CollisionCellStore.h"

namespace bug_rig {

// A walking bug of no kind of its own, counting its class users.
class RigBug : public AIBugWalker {
    PQ_DECLARE_CLASS(RigBug)
public:
    void AddClassUser() override { ++classUsers; }
    void RemoveClassUser() override { --classUsers; }
    void FreeClassData() override {}
    void LoadClassData() override {}
    int classUsers = 0;
};

// Ground that remembers the damage it takes.
class RecordingGround : public ModelTerrain {
public:
    void ApplyDamage(DamageInfo& damage) override { hits.push_back(damage); }
    std::vector<DamageInfo> hits;
};

class BugRigTest : public models_test::ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        m_Store = std::make_unique<CollisionCellStore>();
        CollisionCellStore::SetCurrent(m_Store.get());
        m_Clock.Reset(20.0);
        GameTime::SetSessionClock(&m_Clock);
        AIManager::SetCurrent(&m_Manager);
    }
    void TearDown() override {
        AIManager::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        ModelsTest::TearDown();
        CollisionCellStore::SetCurrent(nullptr);
        m_Store.reset();
    }

    // One frame of the clock: a fixed step of kStep seconds.
    static constexpr double kStep = GameTime::kFixedStep;
    void Frame() {
        m_Clock.SetPaused(false);
        m_Clock.Advance();
    }

    // A render model of `bones` unit boxes, bone i a translation by (0, 0, i).
    static models_test::BoxModel* Skeleton(int bones) {
        std::vector<RenBounds> boxes{models_test::Bounds({-6, 0, -6}, {6, 6, 6})};
        std::vector<Matrix44> parts;
        for (int i = 1; i <= bones; ++i) {
            boxes.push_back(models_test::Bounds({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
            parts.push_back(MatrixTranslation(0, 0, float(i)));
        }
        return new models_test::BoxModel(std::move(boxes), std::move(parts));
    }
    // A rig bug at the point with a model of the bones.
    RigBug* Bug(const Vec3& at = {0, 0, 0}, int bones = 24) {
        auto* bug = new RigBug;
        ResourceObjectModel* model = MakeModel("BugRig_Model_" + std::to_string(++m_Models), Skeleton(bones));
        bug->SetModel(model);
        bug->GetRenderInstance()->SetModel(model->GetRenderModel());
        AABoundingBox box;
        box.Set({-6, 0, -6}, {6, 6, 6});
        bug->SetModelBox(box);
        bug->SetPosition(at);
        return bug;
    }
    // Sets the bone's matrix to a translation, as an animation pose would.
    static void PoseBone(AIBug& bug, int bone, const Vec3& at) {
        bug.GetRenderInstance()->GetMatrices()[size_t(bone)] = MatrixTranslation(at.x, at.y, at.z);
    }
    // Level ground at height y over x and z in [-50, 50].
    template <class Terrain = ModelTerrain>
    static Terrain* Floor(float y = 0.0f, const ResourceMaterial* material = nullptr) {
        return MakeCollisionTerrain<Terrain>({{-50, y, -50}, {-50, y, 50}, {50, y, -50}, {50, y, 50}},
                                             {0, 1, 2, 2, 1, 3}, material);
    }

    std::unique_ptr<CollisionCellStore> m_Store;
    GameTime m_Clock{true};
    AIManager m_Manager;
    int m_Models = 0;
};

}  // namespace bug_rig
