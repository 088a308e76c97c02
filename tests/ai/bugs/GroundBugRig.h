// The rig of the key-framed ground bugs (blaster, chariot, cliff mite): their models built in
// memory (unit boxes on components, the named child points where the kinds look for them, each
// animation set with clips of chosen lengths), their effect resources, and targets that record
// what hits them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ai/AIGroup.h"
#include "ai/EntityCombatant.h"
#include "ai/RegisterManager.h"
#include "ai/bugs/AIBugBlaster.h"
#include "ai/bugs/AIBugChariot.h"
#include "ai/bugs/AIBugCliffMite.h"
#include "core/ObjectRegistry.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "tests/ai/bugs/BabyPlasmaRig.h"

namespace bug_rig {

// The colliders' host of the sight searches: entities answer for their kinds and their wants,
// and every sighting within range succeeds.
struct SightHost : AITestKindHost {
    float GetTargetPriority(WorldObject* viewer, WorldObject* other) override {
        auto* bug = dynamic_cast<AIEntity*>(viewer);
        auto* target = dynamic_cast<AIEntity*>(other);
        return bug && target ? bug->GetTargetPriority(target) : 0.0f;
    }
};

class GroundBugTest : public BabyPlasmaTest {
protected:
    void SetUp() override {
        BabyPlasmaTest::SetUp();
        RegisterKills();
        m_PreviousHost = GetColliderHost();
        SetColliderHost(&m_Sight);
    }
    void TearDown() override {
        SetColliderHost(m_PreviousHost);
        RegisterManager::Instance()->SetServices(nullptr);
        BabyPlasmaTest::TearDown();
    }
    SightHost m_Sight;
    ColliderHost* m_PreviousHost = nullptr;

    // Counts every kill the level's register passes on, by bug, with the last killer.
    struct KillRecorder : RegisterServices {
        void PassDeathToObjectives(CombatEntity* entity, CombatEntity* killer) override {
            ++Kills()[Entity(entity)];
            LastKiller() = Entity(killer);
        }
        static AIEntity* Entity(CombatEntity* entity) {
            const auto* combatant = dynamic_cast<EntityCombatant*>(entity);
            return combatant ? combatant->GetEntity() : nullptr;
        }
    };
    static std::map<const AIEntity*, int>& Kills() {
        static std::map<const AIEntity*, int> kills;
        return kills;
    }
    static AIEntity*& LastKiller() {
        static AIEntity* killer = nullptr;
        return killer;
    }
    static void RegisterKills() {
        static KillRecorder recorder;
        Kills().clear();
        LastKiller() = nullptr;
        RegisterManager::Instance()->SetServices(&recorder);
    }

    // `count` components after the whole-model box, component i a unit box translated by the
    // offset times i; the names on the components given.
    static models_test::BoxModel* Components(int count, const std::vector<std::pair<int, std::string>>& names,
                                             const Vec3& step = {0, 0.1f, 0.1f}) {
        std::vector<RenBounds> boxes{models_test::Bounds({-1, 0, -1}, {1, 1, 1})};
        std::vector<Matrix44> parts;
        for (int i = 1; i <= count; ++i) {
            boxes.push_back(models_test::Bounds({-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}));
            parts.push_back(MatrixTranslation(step.x * float(i), step.y * float(i), step.z * float(i)));
        }
        std::vector<RenModelBoneInfo> infos;
        for (const auto& [component, name] : names) infos.emplace_back(uint32_t(component), 0u, name);
        return new models_test::BoxModel(std::move(boxes), std::move(parts), std::move(infos));
    }
    // A set of the role for the model with one clip per length.
    static void Variants(const std::string& model, const std::string& role, const std::vector<float>& lengths) {
        std::string list;
        for (size_t i = 0; i < lengths.size(); ++i) {
            auto* clip = new ResourceObjectAnimation;
            clip->SetName(model + "_" + role + "_Clip" + std::to_string(i));
            clip->GetPlayback().SetLength(lengths[i]);
            list += (i ? ", \"" : "\"") + clip->GetName() + "\"";
        }
        Load(models_test::ScriptObject("ResourceObjectAnimationSet", model + "_" + role,
                                       "\tAnimation Type: { \"" + role + "\" }\n\tAnimations: { [ " + list +
                                           " ] }\n\tRef_Model: { \"" + model + "\" }\n"));
    }

    // ---- The blaster
    static float BlasterLength(int anim) {
        switch (anim) {
            case AIBugBlaster::ANIM_SMALL_HOP:
                return 1.0f;
            case AIBugBlaster::ANIM_BIG_HOP:
                return 3.0f;
            case AIBugBlaster::ANIM_SPIT_HOP:
                return 2.0f;
            case AIBugBlaster::ANIM_ATTACK_LEG:
                return 1.5f;
            default:
                return 2.5f;
        }
    }
    // The two models; the live one lacks the sets named. The mouth is component 2, the legs
    // 3 and 4, the body 6.
    void BlasterModels(const std::vector<std::string>& without = {}) {
        MakeModel(AIBugBlaster::kModelName,
                  Components(7, {{2, "Object13_Child"}, {3, "Object17_Child"}, {4, "Object21_Child"}}));
        MakeModel(AIBugBlaster::kDeadModelName, Components(2, {}));
        for (int anim = 0; anim < AIBugBlaster::ANIM_COUNT; ++anim) {
            const std::string role = AIBugBlaster::GetAnimName(anim);
            if (std::find(without.begin(), without.end(), role) != without.end()) continue;
            const float length = BlasterLength(anim);
            Variants(AIBugBlaster::kModelName, role,
                     anim == AIBugBlaster::ANIM_ATTACK_LEG ? std::vector<float>{length, length}
                                                           : std::vector<float>{length});
        }
    }
    // A blaster in play at the point, set up as the level start does it.
    AIBugBlaster* Blaster(const Vec3& at = {0, 0, 0}) {
        auto* bug = new AIBugBlaster;
        bug->SetPosition(at);
        bug->BuildCollidables();
        bug->SetActive(true);
        return bug;
    }
    // Frames until key 1 is passed and the next move is decided.
    template <class Bug>
    void RunMove(Bug& bug) {
        const double end = bug.GetKeyTime(1);
        for (int i = 0; i < 2000 && m_Clock.GetGameTime() <= end; ++i) {
            Frame();
            bug.Process();
        }
    }
    // ---- The cliff mite: the jaw is component 2, the back 3; "Idle" has `idleVariants` clips
    // (2 s, then 1.25 s for the turn).
    void MiteModels(int idleVariants = 2, const std::vector<std::string>& without = {}) {
        MakeModel(AIBugCliffMite::kModelName, Components(4, {{2, "Cliff_TJaw_Child"}, {3, "Cliff_Back_Child"}}));
        MakeModel(AIBugCliffMite::kDeadModelName, Components(2, {}));
        for (int anim = 0; anim < AIBugCliffMite::ANIM_COUNT; ++anim) {
            const std::string role = AIBugCliffMite::GetAnimName(anim);
            if (std::find(without.begin(), without.end(), role) != without.end()) continue;
            const std::string& model = anim == AIBugCliffMite::ANIM_DEAD ? AIBugCliffMite::kDeadModelName
                                                                          : AIBugCliffMite::kModelName;
            std::vector<float> lengths{anim == AIBugCliffMite::ANIM_OUT_OF_GROUND ? 3.0f : 2.0f};
            if (anim == AIBugCliffMite::ANIM_IDLE) {
                lengths = {2.0f, 1.25f};
                lengths.resize(size_t(idleVariants));
            }
            if (!lengths.empty()) Variants(model, role, lengths);
        }
    }
    AIBugCliffMite* PlaceMite(const Vec3& at = {0, 0, 0}) {
        auto* bug = new AIBugCliffMite;
        bug->SetPosition(at);
        bug->BuildCollidables();
        bug->SetActive(true);
        return bug;
    }

    // ---- The chariot: the body is component 2.
    void ChariotModels(const std::vector<std::string>& without = {}) {
        MakeModel(AIBugChariot::kModelName, Components(3, {{2, "Chariot_Body_Child"}}));
        MakeModel(AIBugChariot::kDeadModelName, Components(2, {}));
        for (int anim = 0; anim < AIBugChariot::ANIM_COUNT; ++anim) {
            const std::string role = AIBugChariot::GetAnimName(anim);
            if (std::find(without.begin(), without.end(), role) != without.end()) continue;
            Variants(anim >= AIBugChariot::ANIM_DYING ? AIBugChariot::kDeadModelName : AIBugChariot::kModelName, role,
                     {2.0f});
        }
    }
    AIBugChariot* PlaceChariot(const Vec3& at = {0, 0, 0}) {
        auto* bug = new AIBugChariot;
        bug->SetPosition(at);
        bug->BuildCollidables();
        bug->SetActive(true);
        return bug;
    }
    // A group holding the members, made for the test.
    static AIGroup* Group(std::initializer_list<AIEntity*> members) {
        auto* group = new AIGroup;
        int32_t id = 0;
        for (AIEntity* member : members) {
            group->AddMember(member);
            member->SetGroupAndMemberId(group, id++);
        }
        return group;
    }
    // The target in the world where the bugs' searches find it.
    static void Listed(Target& target, const Vec3& at) {
        target.SetPosition(at);
        target.UpdateContext();
        target.SetActive(true);
        target.GetRenderInstance()->SetVisible(true);
        target.SetTargettable(true);
        target.RegisterAsTarget();
    }
    // The bug is held to the target: its searches give that one.
    static void HoldTo(AIEntity& bug, AIEntity* target) {
        bug.SetForcedTarget(true);
        bug.SetTarget(target, true);
    }

    static DamageInfo Hit(eDamageType type, float intensity, AIEntity* by = nullptr, float scale = 1.0f) {
        DamageInfo info({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, by, scale);
        info.m_Intensity[type] = intensity;
        return info;
    }
};

}  // namespace bug_rig
