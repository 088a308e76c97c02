// The baby plasma bug's rig: its two models built in memory (boxes on 34 bones, the named
// slots at the bones the bug expects, every animation set with one clip), its effect resource,
// and targets that record what hits them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "core/RandomR250.h"
#include "models/ResourceObjectAnimationSet.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ai/bugs/BugRig.h"
#include "world/CollisionInfo.h"

namespace bug_rig {

// A soldier, the player or a vehicle standing in a box, remembering the damage it takes and
// whether it was killed.
class Target : public AITestEntity {
    PQ_DECLARE_CLASS(Target)
public:
    explicit Target(eAITypeID kind = AITYPEID_HUMAN, eAITypeID also = AITYPEID_ENTITY)
        : AITestEntity(kind), m_Also(also) {
        AABoundingBox box;
        box.Set({-1, 0, -1}, {1, 2, 1});
        SetModelBox(box);
        for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
            GetCollisionInfo().SetCollidable(level, COLLIDABLE_BOUNDINGBOX, 1.0f);
    }
    bool IsA(eAITypeID type) const override { return type == m_Also || AITestEntity::IsA(type); }
    void ApplyDamage(DamageInfo& damage) override { hits.push_back(damage); }
    void Kill(bool, bool gib, float force) override {
        ++kills;
        gibbed = gib;
        gibForce = force;
    }
    std::vector<DamageInfo> hits;
    int kills = 0;
    bool gibbed = false;
    float gibForce = 0.0f;

private:
    eAITypeID m_Also;
};

class BabyPlasmaTest : public BugRigTest {
protected:
    // The bones the slots name, as the sample model lays them out.
    static constexpr int kBoneCount = 34;
    static constexpr int kSlotBones[8] = {11, 1, 14, 15, 17, 8, 33, 24};
    static constexpr const char* kSlotNames[8] = {"FRLeg2_A_Child", "FLLeg2_A_Child", "LTentacle3_A_Child",
                                                  "RTentacle3_A_Child", "MRLeg2_A_Child", "MLLeg2_A_Child",
                                                  "Head_A_Child", "ExpandableAss_A_Child"};

    void SetUp() override {
        BugRigTest::SetUp();
        SeedRandomR250();
        SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
    }
    void TearDown() override {
        BugRigTest::TearDown();
        SetPlaybackAnimationHooks({});
    }

    // Bone i a translation by (0, 1, i / 4): the parts lie along the bug's length.
    static models_test::BoxModel* Body(int bones, const std::vector<std::pair<int, std::string>>& names) {
        std::vector<RenBounds> boxes{models_test::Bounds({-6, 0, -6}, {6, 6, 6})};
        std::vector<Matrix44> parts;
        for (int i = 1; i < bones; ++i) {
            boxes.push_back(models_test::Bounds({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
            parts.push_back(MatrixTranslation(0, 1, float(i) * 0.25f));
        }
        std::vector<RenModelBoneInfo> infos;
        for (const auto& [bone, name] : names) infos.emplace_back(uint32_t(bone), 0u, name);
        return new models_test::BoxModel(std::move(boxes), std::move(parts), std::move(infos));
    }
    // One clip of the length in a set of the role for the model.
    static void Set(const std::string& model, const std::string& role, float length) {
        auto* clip = new ResourceObjectAnimation;
        clip->SetName(model + "_" + role + "_Clip");
        clip->GetPlayback().SetLength(length);
        Load(models_test::ScriptObject("ResourceObjectAnimationSet", model + "_" + role,
                                       "\tAnimation Type: { \"" + role + "\" }\n\tAnimations: { [ \"" +
                                           clip->GetName() + "\" ] }\n\tRef_Model: { \"" + model + "\" }\n"));
    }
    // The two models; the live one lacks the sets named.
    void Models(int bones = kBoneCount, const std::vector<std::string>& without = {}) {
        std::vector<std::pair<int, std::string>> names;
        for (int slot = 0; slot < 8; ++slot)
            if (kSlotBones[slot] < bones) names.emplace_back(kSlotBones[slot], kSlotNames[slot]);
        MakeModel(AIBugBabyPlasma::kModelName, Body(bones, names));
        MakeModel(AIBugBabyPlasma::kDeadModelName, Body(4, {{2, "Body_A_Child"}}));
        for (int anim = 0; anim < AIBugBabyPlasma::ANIM_COUNT; ++anim) {
            const std::string role = AIBugBabyPlasma::GetAnimName(anim);
            if (std::find(without.begin(), without.end(), role) != without.end()) continue;
            Set(AIBugBabyPlasma::kModelName, role, LengthOf(anim));
        }
    }
    // Each set its own length, so that a step shows which set it played.
    static float LengthOf(int anim) {
        switch (anim) {
            case AIBugBabyPlasma::ANIM_ROT15_LEFT:
            case AIBugBabyPlasma::ANIM_ROT15_RIGHT:
                return 1.0f;
            case AIBugBabyPlasma::ANIM_ROT_LEFT:
            case AIBugBabyPlasma::ANIM_ROT_RIGHT:
                return 3.0f;
            case AIBugBabyPlasma::ANIM_DYING:
                return 4.0f;
            default:
                return 2.0f;
        }
    }
    // A bug in play at the point, set up as the level start does it.
    AIBugBabyPlasma* Plasma(const Vec3& at = {0, 0, 0}) {
        auto* bug = new AIBugBabyPlasma;
        bug->SetPosition(at);
        bug->BuildCollidables();
        return bug;
    }
    // A target the bug is held to.
    static void Hold(AIBugBabyPlasma& bug, AIEntity* target) {
        bug.SetForcedTarget(true);
        bug.SetTarget(target, true);
    }
    // Frames until the step ends (key 1 passed) and the next is decided.
    void RunStep(AIBugBabyPlasma& bug) {
        const double end = bug.GetKeyTime(1);
        for (int i = 0; i < 1000 && m_Clock.GetGameTime() <= end; ++i) {
            Frame();
            bug.Process();
        }
    }
    static void SetTuning(int value, float to) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, value)->SetValue(to);
    }
};

}  // namespace bug_rig
