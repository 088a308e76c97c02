// Rag-doll bodies and their simulation: bones from a model's component boxes, the pose written
// back, the global count, partial bodies, destruction by phase, saved states (and refused
// ones), and the step's rules: free fall, drag, push-out, impacts, rest and blasts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/CollisionCellStore.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"

namespace {

constexpr float kRagdollEps = 1e-4f;

void ExpectNearRagdoll(const Vec3& a, const Vec3& b, float eps = kRagdollEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Matrix44 At(const Vec3& p) {
    Matrix44 m;
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

// A model with component boxes and matrices that records what the rag-doll tells it.
class FakeModel : public GameObject, public RagDollParent {
    PQ_DECLARE_CLASS(FakeModel)
public:
    struct Impact {
        Vec3 point, normal;
        float strength;
        int component;
    };
    void SetRagDoll(RagDoll* ragDoll) override { ragDollLink = ragDoll; }
    float GetRagDollDensity() const override { return density; }
    size_t GetComponentBoxCount() const override { return boxes.size(); }
    void GetComponentBox(size_t i, Vec3& mn, Vec3& mx) const override {
        mn = boxes[i].first;
        mx = boxes[i].second;
    }
    std::vector<Matrix44>* GetComponentMatrices() override { return &matrices; }
    void OnRagDollImpact(const Vec3& p, const Vec3& n, float s, int c) override { impacts.push_back({p, n, s, c}); }
    void SetRagDollBounds(const Vec3& mn, const Vec3& mx, bool root) override {
        boundsMin = mn;
        boundsMax = mx;
        rootDriven = root;
        ++boundsCalls;
    }
    void UpdateRagDollContext() override { ++contextCalls; }

    // n components, each a unit box, component i placed at (3i, 5, 0).
    void Components(int n) {
        boxes.assign(size_t(n), {{0, 0, 0}, {1, 1, 1}});
        matrices.clear();
        for (int i = 0; i < n; ++i) matrices.push_back(At({3.0f * float(i), 5, 0}));
    }

    float density = 1.0f;
    std::vector<std::pair<Vec3, Vec3>> boxes;
    std::vector<Matrix44> matrices;
    RagDoll* ragDollLink = nullptr;
    std::vector<Impact> impacts;
    Vec3 boundsMin, boundsMax;
    bool rootDriven = false;
    int boundsCalls = 0, contextCalls = 0;
};

class NotAModel : public GameObject {
    PQ_DECLARE_CLASS(NotAModel)
};

std::vector<RagDoll*> g_Added, g_Removed;

class RagDollTest : public ::testing::Test {
protected:
    void SetUp() override {
        TuningDataManager::DestroyInstance();  // drag and blast factors at their defaults
        m_Phase = ObjectRegistry::Instance().GetPhase();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Hooks = GetRagDollListHooks();
        g_Added.clear();
        g_Removed.clear();
        RagDollListHooks hooks;
        hooks.add = [](RagDoll* r) { g_Added.push_back(r); };
        hooks.remove = [](RagDoll* r) { g_Removed.push_back(r); };
        SetRagDollListHooks(hooks);
    }
    void TearDown() override {
        CollisionCellStore::SetCurrent(nullptr);
        SetRagDollListHooks(m_Hooks);
        ObjectRegistry::Instance().SetPhase(m_Phase);
    }
    // A flat ground y = 0 over (-50..50) in x and z, front faces up.
    void Ground() {
        m_Store = std::make_unique<CollisionCellStore>();
        PQColCell* cell = m_Store->AddCell();
        auto vertices = std::make_unique<float[]>(12);
        const float v[12] = {-50, 0, -50, -50, 0, 50, 50, 0, -50, 50, 0, 50};
        std::memcpy(vertices.get(), v, sizeof v);
        auto triangles = std::make_unique<uint32_t[]>(6);
        const uint32_t t[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(triangles.get(), t, sizeof t);
        auto materials = std::make_unique<const ResourceMaterial*[]>(2);
        materials[0] = materials[1] = nullptr;
        cell->SetMesh(std::move(triangles), 2, std::move(vertices), 4, std::move(materials));
        cell->BuildMeshModel();
        CollisionCellStore::SetCurrent(m_Store.get());
    }

    int m_Phase = PHASE_RUNNING;
    RagDollListHooks m_Hooks;
    std::unique_ptr<CollisionCellStore> m_Store;
};

}  // namespace

// ---- Bodies ---------------------------------------------------------------------------------------

TEST_F(RagDollTest, FullBodiesTakeTheModelsComponents) {
    FakeModel three;
    three.Components(3);
    {
        RagDoll ragDoll(&three, true);
        EXPECT_EQ(three.ragDollLink, &ragDoll);
        ASSERT_EQ(ragDoll.GetBones().size(), 2u);
        EXPECT_EQ(ragDoll.GetBones()[0]->BoneRef, 1);
        EXPECT_EQ(ragDoll.GetBones()[1]->BoneRef, 2);
        EXPECT_TRUE(ragDoll.IsActive());
        // The pose is the model's: bone 1 sits at component 1's matrix, at rest.
        const PQRagDoll_Bone& bone = *ragDoll.GetBones()[0];
        ExpectNearRagdoll(bone.PosG, {3.5f, 5.5f, 0.5f});
        for (int i = 0; i < 8; ++i) {
            ExpectNearRagdoll(bone.VertVel[i], {});
            ExpectNearRagdoll(bone.VertPrev[i], bone.VertPos[i]);
        }
        // The root is no bone's: the parent is placed at the centre of the bones' bounds.
        EXPECT_FALSE(three.rootDriven);
        const float r = 0.5f * std::sqrt(3.0f);
        ExpectNearRagdoll(three.boundsMin, {3.5f - r, 5.5f - r, 0.5f - r});
        ExpectNearRagdoll(three.boundsMax, {6.5f + r, 5.5f + r, 0.5f + r});
    }
    EXPECT_EQ(three.ragDollLink, nullptr);  // the destructor in play lets go of the parent

    FakeModel one;
    one.Components(1);
    RagDoll single(&one, true);
    ASSERT_EQ(single.GetBones().size(), 1u);
    EXPECT_EQ(single.GetBones()[0]->BoneRef, 0);
    EXPECT_TRUE(one.rootDriven);  // the bone writes the root matrix itself

    // A parent that cannot carry a rag-doll, or none: no bones, nothing to drive.
    NotAModel stranger;
    RagDoll lost(&stranger, true);
    EXPECT_TRUE(lost.GetBones().empty());
    RagDoll orphan(nullptr, true);
    orphan.Update(0.1f);
    EXPECT_TRUE(orphan.GetBones().empty());
}

TEST_F(RagDollTest, BoneNumbersFromItsBox) {
    RagDoll ragDoll;
    PQRagDoll_Bone* bone = ragDoll.CreateBone(4, {0, 0, 0}, {1, 2, 0.5f}, 0.5f);
    EXPECT_FLOAT_EQ(bone->Mass, 500.0f);
    EXPECT_NEAR(bone->Radius, 0.5f * std::sqrt(5.25f), kRagdollEps);
    ExpectNearRagdoll(bone->CentreL, {0.5f, 1, 0.25f});
    ExpectNearRagdoll(bone->VertLocal[5], {1, 0, 0.5f});
    ExpectNearRagdoll(bone->VertLocal[2], {0, 2, 0});
    EXPECT_FLOAT_EQ(ragDoll.GetMass(), 500.0f);
    ragDoll.ComputeMassProperties();
    EXPECT_FLOAT_EQ(bone->TotalMass, 500.0f);
    ExpectNearRagdoll(bone->CentreL, {0.5f, 1, 0.25f});
    // A box without volume has no mass: its centre is its box's, not a division by zero.
    PQRagDoll_Bone* flat = ragDoll.CreateBone(5, {0, 0, 0}, {1, 0, 0}, 1.0f);
    ragDoll.ComputeMassProperties();
    EXPECT_EQ(flat->Mass, 0.0f);
    ExpectNearRagdoll(flat->CentreL, {0.5f, 0, 0});
    delete bone;
    delete flat;
}

TEST_F(RagDollTest, SyncSnapsOrInheritsTheAnimationsMotion) {
    FakeModel model;
    model.Components(2);
    RagDoll ragDoll(&model, true);
    PQRagDoll_Bone& bone = *ragDoll.GetBones()[0];
    model.matrices[1] = At({3, 6, 0});
    ragDoll.SyncBoneToModel(bone, 0.0000005f);  // below the snap limit
    ExpectNearRagdoll(bone.PosG, {3.5f, 6.5f, 0.5f});
    ExpectNearRagdoll(bone.VertVel[0], {});
    model.matrices[1] = At({3, 7, 0});
    ragDoll.SyncBoneToModel(bone, 0.1f);
    ExpectNearRagdoll(bone.PosG, {3.5f, 6.5f, 0.5f});  // unchanged
    ExpectNearRagdoll(bone.VertVel[7], {0, 10, 0});
    // A bone naming a component the model lacks is left as it is.
    bone.BoneRef = 9;
    ragDoll.SyncBoneToModel(bone, 0);
    ExpectNearRagdoll(bone.PosG, {3.5f, 6.5f, 0.5f});
    ragDoll.ApplyToModel();  // and is not written
    ExpectNearRagdoll(bone.VertVel[7], {0, 10, 0});
}

TEST_F(RagDollTest, GlobalCountOfActiveBodies) {
    const int32_t before = RagDoll::GetActiveCount();
    auto* a = new RagDoll(nullptr, true);
    RagDoll b(nullptr, true);
    EXPECT_EQ(RagDoll::GetActiveCount(), before + 2);
    b.SetActive(1);
    EXPECT_EQ(RagDoll::GetActiveCount(), before + 2);
    delete a;
    EXPECT_EQ(RagDoll::GetActiveCount(), before + 1);
    b.SetActive(0);
    EXPECT_EQ(RagDoll::GetActiveCount(), before);
}

TEST_F(RagDollTest, PartialBodiesGetLimbsLater) {
    FakeModel model;
    model.Components(5);
    RagDoll partial(&model, false);
    EXPECT_TRUE(partial.IsActive());
    EXPECT_TRUE(partial.GetBones().empty());
    for (int i = -1; i < 6; ++i) EXPECT_TRUE(partial.HasNoBoneFor(i));
    partial.AddBone(3);
    EXPECT_FALSE(partial.HasNoBoneFor(3));
    EXPECT_TRUE(partial.HasNoBoneFor(2));
    partial.AddBone(17);  // no such component: nothing added
    EXPECT_EQ(partial.GetBones().size(), 1u);
    partial.ActivateLastBone(0);
    ExpectNearRagdoll(partial.GetBones()[0]->PosG, {9.5f, 5.5f, 0.5f});
    // Completing it: the missing components 1, 2 and 4 join, snapped to the model.
    RagDoll::BoneList added;
    partial.AddMissingBones(added);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[2]->BoneRef, 4);
    ExpectNearRagdoll(added[2]->PosG, {12.5f, 5.5f, 0.5f});
    EXPECT_TRUE(partial.IsFullRagdoll());

    // A partial rag-doll that never gets a bone rests at the first update after 1 s.
    RagDoll empty(&model, false);
    empty.Update(0.5f);
    empty.Update(0.5f);  // exactly 1.0 s: not yet
    EXPECT_TRUE(empty.IsActive());
    empty.Update(0.1f);
    EXPECT_FALSE(empty.IsActive());
    // Inactive, it still writes its (empty) pose every frame so the animation cannot take back
    // its limbs.
    const int calls = model.contextCalls;
    empty.Update(0.1f);
    EXPECT_EQ(model.contextCalls, calls + 1);
}

TEST_F(RagDollTest, DestructionByPhase) {
    FakeModel model;
    model.Components(3);
    auto* ragDoll = new RagDoll(&model, true);
    std::vector<PQRagDoll_Bone*> bones = ragDoll->GetBones();
    // Tearing down: only leaves the list; the bones stay for the session to delete.
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    delete ragDoll;
    ASSERT_EQ(g_Removed.size(), 1u);
    EXPECT_EQ(g_Removed[0], ragDoll);
    EXPECT_EQ(model.ragDollLink, ragDoll);
    for (PQRagDoll_Bone* bone : bones) {
        EXPECT_NE(ObjectRegistry::Instance().FindLiveAs<PQRagDoll_Bone>(bone), nullptr);
        delete bone;
    }
    // In play the bones go with it, and the parent is told.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    ragDoll = new RagDoll(&model, true);
    bones = ragDoll->GetBones();
    delete ragDoll;
    EXPECT_EQ(model.ragDollLink, nullptr);
    for (PQRagDoll_Bone* bone : bones) EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<PQRagDoll_Bone>(bone), nullptr);
    EXPECT_EQ(g_Removed.size(), 1u);
}

// ---- Saved states ---------------------------------------------------------------------------------

TEST_F(RagDollTest, SavedStateWritesItsPoseOnceAfterReading) {
    FakeModel model;
    model.Components(3);
    RagDoll ragDoll(&model, true);
    ragDoll.GetBones()[0]->MatG = At({1, 2, 3});
    ragDoll.SetActive(0);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    ragDoll.WriteVariables();
    for (PQRagDoll_Bone* bone : ragDoll.GetBones()) bone->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    ragDoll.GetBones()[0]->MatG = At({9, 9, 9});
    for (PQRagDoll_Bone* bone : ragDoll.GetBones()) bone->ReadVariables();
    ragDoll.ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_TRUE(ragDoll.GetLastError().empty()) << ragDoll.GetLastError();
    ASSERT_EQ(ragDoll.GetBones().size(), 2u);
    ExpectNearRagdoll(ragDoll.GetBones()[0]->VertPos[7], {2, 3, 4});
    ASSERT_EQ(g_Added.size(), 1u);
    EXPECT_EQ(g_Removed.size(), 1u);  // never listed twice
    EXPECT_TRUE(ragDoll.IsJustLoaded());
    EXPECT_FALSE(ragDoll.IsActive());
    model.matrices[1] = At({0, 0, 0});
    ragDoll.Update(0.1f);  // the restored pose, once
    EXPECT_NEAR(model.matrices[1].m[3][0], 1.0f, kRagdollEps);
    model.matrices[1] = At({0, 0, 0});
    ragDoll.Update(0.1f);
    EXPECT_NEAR(model.matrices[1].m[3][0], 0.0f, kRagdollEps);
    // Outside the saved-state phases nothing is transferred.
    ragDoll.GetBones()[0]->MatG = At({5, 5, 5});
    ragDoll.GetBones()[0]->ReadVariables();
    EXPECT_NEAR(ragDoll.GetBones()[0]->MatG.m[3][0], 5.0f, kRagdollEps);
}

TEST_F(RagDollTest, DamagedSavedStatesAreRefused) {
    FakeModel model;
    model.Components(3);
    NotAModel stranger;
    struct Case {
        const char* name;
        bool strangerParent;
        int32_t boneRef;
    };
    const Case cases[] = {
        {"a parent that is no model", true, 1},
        {"a bone past the model's components", false, 3},
        {"a negative bone", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RagDoll ragDoll(&model, true);
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
        ragDoll.WriteVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        if (c.strangerParent)
            ragDoll.GetVariableSet()->FindAs<PQVariableAbstractRef>("m_ParentObject")->Set(&stranger, true);
        std::vector<PQRagDoll_Bone*> bones = ragDoll.GetBones();
        bones[0]->BoneRef = c.boneRef;
        ragDoll.ReadVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EXPECT_FALSE(ragDoll.GetLastError().empty());
        EXPECT_TRUE(ragDoll.GetBones().empty());
        EXPECT_EQ(ragDoll.GetParentObject(), nullptr);
        EXPECT_FALSE(ragDoll.IsActive());
        ragDoll.Update(0.1f);  // harmless
        for (PQRagDoll_Bone* bone : bones) delete bone;
    }
}

// A saved state lists its objects in no fixed order: a parent read after its rag doll has not
// bound its model yet and shows no components. The bones are then checked at the first update,
// against the components the parent has by then.
TEST_F(RagDollTest, AParentReadAfterItsRagDollIsCheckedAtTheFirstUpdate) {
    const struct {
        const char* name;
        int componentsAtUpdate;
        bool kept;
    } cases[] = {
        {"the parent's model bound by then", 3, true},
        {"still no components", 0, false},
        {"fewer components than the bones name", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModel model;
        model.Components(3);
        RagDoll ragDoll(&model, true);
        ragDoll.SetActive(0);
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
        ragDoll.WriteVariables();
        const std::vector<PQRagDoll_Bone*> bones = ragDoll.GetBones();
        ASSERT_EQ(bones.size(), 2u);  // components 1 and 2
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        model.Components(0);
        model.ragDollLink = nullptr;
        ragDoll.ReadVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EXPECT_TRUE(ragDoll.GetLastError().empty()) << ragDoll.GetLastError();
        EXPECT_EQ(ragDoll.GetBones().size(), 2u);
        EXPECT_EQ(model.ragDollLink, &ragDoll);
        model.Components(c.componentsAtUpdate);
        const int boundsBefore = model.boundsCalls;
        ragDoll.Update(0.1f);
        EXPECT_EQ(ragDoll.GetLastError().empty(), c.kept) << ragDoll.GetLastError();
        EXPECT_EQ(ragDoll.GetBones().size(), c.kept ? 2u : 0u);
        EXPECT_EQ(model.ragDollLink, c.kept ? &ragDoll : nullptr);
        if (c.kept) {
            EXPECT_EQ(model.boundsCalls, boundsBefore + 1);  // the restored pose written
        }
        ragDoll.Update(0.1f);  // harmless either way
        if (!c.kept)
            for (PQRagDoll_Bone* bone : bones) delete bone;
    }
}

// ---- Simulation -----------------------------------------------------------------------------------

TEST_F(RagDollTest, StepRules) {
    FakeModel model;
    model.Components(2);
    struct Case {
        const char* name;
        std::function<void(RagDoll&, PQRagDoll_Bone&)> check;
    };
    const Case cases[] = {
        {"free step of 0.1 s from rest: down 0.1, velocity (0, -1, 0), no energy scaling",
         [&](RagDoll& r, PQRagDoll_Bone& b) {
             const Vec3 before = b.VertPos[3];
             r.Update(0.1f);
             ExpectNearRagdoll(b.VertPos[3], before - Vec3{0, 0.1f, 0});
             for (const Vec3& v : b.VertVel) ExpectNearRagdoll(v, {0, -1, 0});
         }},
        {"drag never reverses a component",
         [&](RagDoll& r, PQRagDoll_Bone& b) {
             b.Mass = 0.001f;  // a huge drag term
             b.TotalMass = 0.001f;
             for (Vec3& v : b.VertVel) v = {3, 0, 0};
             r.Update(0.1f);
             for (const Vec3& v : b.VertVel) {
                 EXPECT_GE(v.x, -kRagdollEps);
                 EXPECT_NEAR(v.x, 0.0f, kRagdollEps);
             }
         }},
        {"a bone that never touched keeps the rag-doll active",
         [&](RagDoll& r, PQRagDoll_Bone&) {
             r.SetTimeActive(10);
             r.Update(0.1f);
             EXPECT_TRUE(r.IsActive());
         }},
        {"after 0.9 s the rest test fails whatever the speeds",
         [&](RagDoll& r, PQRagDoll_Bone& b) {
             r.SetTimeActive(0.9f);
             b.bCollided = true;
             EXPECT_FALSE(r.IsAtRest(0.1f));
             EXPECT_FALSE(b.bFrozen);
         }},
        {"after 10 s the speed limit is 1",
         [&](RagDoll& r, PQRagDoll_Bone& b) {
             r.SetTimeActive(10);
             b.bCollided = true;
             for (Vec3& v : b.VertVel) v = {0.99f, 0, 0};
             EXPECT_TRUE(r.IsAtRest(0.1f));
             EXPECT_TRUE(b.bFrozen);
             b.bFrozen = false;
             b.VertVel[6] = {1.01f, 0, 0};
             EXPECT_FALSE(r.IsAtRest(0.1f));
             EXPECT_FALSE(b.bFrozen);
             // Far below the level a touching bone freezes at any speed.
             b.PosG.y = -2000;
             EXPECT_TRUE(r.IsAtRest(0.1f));
         }},
        {"blasts of zero intensity or damage change nothing",
         [&](RagDoll& r, PQRagDoll_Bone& b) {
             r.SetActive(0);
             b.bFrozen = true;
             DamageInfo blast;
             blast.m_fDamage = 10;
             r.ApplyBlast(blast);
             blast.m_fDamage = 0;
             blast.m_Intensity[DAMAGETYPE_BLAST] = 1;
             r.ApplyBlast(blast);
             EXPECT_FALSE(r.IsActive());
             EXPECT_TRUE(b.bFrozen);
             ExpectNearRagdoll(b.VertVel[0], {});
         }},
        {"a blast pushes away from its origin and wakes the body",
         [&](RagDoll& r, PQRagDoll_Bone& b) {
             r.SetActive(0);
             r.SetTimeActive(5);
             b.bFrozen = true;
             DamageInfo blast;
             blast.m_fDamage = 1;
             blast.m_Intensity[DAMAGETYPE_BLAST] = 1;
             blast.m_Origin = b.PosG - Vec3{0, 2, 0};
             blast.m_Pos = b.PosG;
             r.ApplyBlast(blast);
             EXPECT_TRUE(r.IsActive());
             EXPECT_EQ(r.GetTimeActive(), 0.0f);
             EXPECT_FALSE(b.bFrozen);
             for (const Vec3& v : b.VertVel) EXPECT_GT(v.y, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RagDoll ragDoll(&model, true);
        c.check(ragDoll, *ragDoll.GetBones()[0]);
    }
    // A blast on a rag-doll without bones does not wake it.
    RagDoll empty(&model, false);
    empty.SetActive(0);
    DamageInfo blast;
    blast.m_fDamage = 1;
    blast.m_Intensity[DAMAGETYPE_BLAST] = 1;
    empty.ApplyBlast(blast);
    EXPECT_FALSE(empty.IsActive());
}

TEST_F(RagDollTest, PushOutOfTheWorldAndImpacts) {
    Ground();
    FakeModel model;
    model.Components(2);
    struct Case {
        const char* name;
        float depth;  // below the contact plane y = 0.001
        float step;
        Vec3 prevOffset;  // the vertex's way back
        Vec3 moved;       // where vertex 0 ends (x, y offset from its start)
        bool told;
    };
    const Case cases[] = {
        {"straight back along the normal: corrected by the depth, moved twice that", 0.05f, 0.1f, {0, 1, 0}, {0, 0.1f, 0}, false},
        {"a way back along the plane: straight out", 0.05f, 0.1f, {1, 0, 0}, {0, 0.1f, 0}, false},
        {"a steep path slides no more than the depth", 0.05f, 0.1f, {1, 0.01f, 0}, {0.1f, 0.1f, 0}, false},
        {"depth 0.01 at 0.02 s: strength 2.5, told", 0.01f, 0.02f, {0, 1, 0}, {0, 0.02f, 0}, true},
        {"depth 0.006 at 0.02 s: strength 1.5, not told", 0.006f, 0.02f, {0, 1, 0}, {0, 0.012f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RagDoll ragDoll(&model, true);
        PQRagDoll_Bone& bone = *ragDoll.GetBones()[0];
        // The bone's centre above the ground; only vertex 0 dips below the contact plane.
        bone.PosG = {3.5f, 0.6f, 0.5f};
        for (int i = 0; i < 8; ++i) {
            bone.VertPos[i] = bone.PosG + Vec3{0, 0.5f, 0};
            bone.VertPrev[i] = bone.VertPos[i];
        }
        const Vec3 start{3, 0.001f - c.depth, 0};
        bone.VertPos[0] = start;
        bone.VertPrev[0] = start + c.prevOffset;
        model.impacts.clear();
        ragDoll.CollideWithWorld(c.step);
        EXPECT_TRUE(bone.bCollided);
        ExpectNearRagdoll(bone.VertPos[0], start + c.moved, 1e-3f);
        ASSERT_EQ(model.impacts.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NEAR(model.impacts[0].strength, 2.5f, 1e-2f);
            ExpectNearRagdoll(model.impacts[0].normal, {0, 1, 0});
            EXPECT_EQ(model.impacts[0].component, 1);
        }
    }
}

TEST_F(RagDollTest, FallsOntoTheGroundAndComesToRest) {
    Ground();
    FakeModel model;
    model.Components(3);
    model.matrices[1] = MatrixMultiply(MatrixRotationZ(0.3f), At({0, 3, 0}));
    RagDoll ragDoll(&model, true);
    ragDoll.SetBoneVelocity({1, 0, 0.5f});
    int steps = 0;
    for (; ragDoll.IsActive() && steps < 2000; ++steps) ragDoll.Update(1.0f / 30);
    EXPECT_FALSE(ragDoll.IsActive()) << "still moving after " << steps << " steps";
    for (const PQRagDoll_Bone* bone : ragDoll.GetBones()) {
        EXPECT_TRUE(bone->bFrozen);
        for (const Vec3& p : bone->VertPos) {
            EXPECT_GT(p.y, -0.05f);  // on the ground, not through it
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        EXPECT_LT(bone->PosG.y, 1.0f);  // it came down
    }
    // The pose reached the model.
    EXPECT_NEAR(model.matrices[2].m[3][1], ragDoll.GetBones()[1]->MatG.m[3][1], kRagdollEps);
}

TEST_F(RagDollTest, DegenerateBodiesStayFinite) {
    Ground();
    FakeModel model;
    model.boxes = {{{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    model.matrices = {At({0, 2, 0}), At({0, 0.5f, 0}), At({2, 0, 0})};
    RagDoll ragDoll(&model, true);
    ASSERT_EQ(ragDoll.GetBones().size(), 2u);  // flat in two axes, and a point
    for (int i = 0; i < 60; ++i) ragDoll.Update(1.0f / 30);
    for (const PQRagDoll_Bone* bone : ragDoll.GetBones()) {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(bone->MatG.m[k][j]));
        for (const Vec3& v : bone->VertVel) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    // A contact right at a bone's centre: the bone is left alone that step, no NaN normal.
    PQRagDoll_Bone& bone = *ragDoll.GetBones()[1];
    bone.bFrozen = false;
    bone.PosG = {0.5f, 0, 0};
    for (Vec3& p : bone.VertPos) p = {0.5f, -0.1f, 0};
    ragDoll.CollideWithWorld(0.1f);
    for (const Vec3& p : bone.VertPos) EXPECT_TRUE(std::isfinite(p.y));
}
