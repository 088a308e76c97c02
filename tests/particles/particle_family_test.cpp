// What every particle system class shares, over every one a builder makes: its builder's key and
// flag; a system made by it is in the particle process group from the start; its quick-save
// group, where it has one, is locked against validation, filled only while a quick save is
// written and read back only while one is loaded; and a system that has ended is gone before
// the next pass of the process lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleSystemDust.h"

namespace {

struct Family {
    const char* name;
    uint8_t flag;
    const char* quickSave;  // the class whose run-time members its quick save keeps, if any
    int baseGroups = 0;     // groups of the class it is built on, declared before its own
    // The group's last members that describe the particles (rebuilt from, written from them)
    // rather than hold a member: they do not come back from a load without particles.
    size_t fromParticles = 0;
};

// Every particle system class registered with a builder.
// A class built on another system keeps that one's group (the dust's emitters).
const Family kFamilies[] = {
    {"ParticleSystemAnimated", 1, "ParticleSystemAnimated"},
    {"ParticleSystemAnimatedNapalm", 1, "ParticleSystemAnimatedNapalm", 1},
    {"ParticleSystemAnimatedOABB", 1, "ParticleSystemAnimatedOABB"},
    {"ParticleSystemBloodSpurt", 0, nullptr},
    {"ParticleSystemConTrail", 0, "ParticleSystemConTrail"},
    {"ParticleSystemDust", 1, "ParticleSystemDust"},
    {"ParticleSystemDustEx", 1, nullptr},
    {"ParticleSystemDustRing", 0, nullptr},
    {"ParticleSystemElectricFence", 0, nullptr},
    {"ParticleSystemExplosion", 1, "ParticleSystemAnimated"},
    {"ParticleSystemFireflySpray", 0, "ParticleSystemFireflySpray", 0, 25},
    {"ParticleSystemFlare", 0, nullptr},
    {"ParticleSystemGeneric", 1, "ParticleSystemGeneric"},
    {"ParticleSystemLightEmitter", 1, "ParticleSystemDust"},
    {"ParticleSystemMoritiaMk4Vent", 0, nullptr},
    {"ParticleSystemNapalm", 1, nullptr},
    {"ParticleSystemNuclearBlast", 1, "ParticleSystemNuclearBlast"},
    {"ParticleSystemSimple3D", 1, nullptr},
    {"ParticleSystemMoritiaMuzzleFlash", 0, nullptr},
    {"ParticleSystemMuzzleFlash", 0, nullptr},
    {"ParticleSystemShotgunMuzzleFlash", 0, nullptr},
    {"ParticleSystemSmokeTrail", 0, "ParticleSystemSmokeTrail", 0, 10},
    {"ParticleSystemTerrainDust", 1, "ParticleSystemDust"},
    {"ParticleSystemWarriorBulletHit", 0, nullptr},
    // The diagnostic dots.
    {"ParticleSystemMatrix_DEBUG", 0, nullptr},
    {"ParticleSystemOABB_DEBUG", 1, nullptr},
    // The placed wandering motes.
    {"ParticleSystemDumb", 1, nullptr},
    // The spark of a Mk4 round where it strikes.
    {"ParticleSystemMoritiaMk4HitFlash", 0, nullptr},
    // Where shots land and the ground blasts.
    {"ParticleSystemBulletHitDebris", 0, nullptr},
    {"ParticleSystemBulletHitDust", 0, nullptr},
    {"ParticleSystemBlastCloud", 0, nullptr},
};

// The quick-save group's members as text, in order, but for the last `skipped`.
std::vector<std::string> Values(const PQVariableSet& group, size_t skipped = 0) {
    std::vector<std::string> values;
    for (const PQVariable* member : group.GetMembers()) values.push_back(member->ToString());
    values.resize(values.size() - std::min(skipped, values.size()));
    return values;
}

// Every plain member that takes it gets another value: 0 where it holds 1, else 1 (a valid
// value of every number, flag and kind). The rest keep theirs.
std::vector<std::string> Mark(PQVariableSet& group) {
    for (PQVariable* member : group.GetMembers())
        if (!member->AsSet() && !member->AsList()) member->FromString(member->ToString() == "1" ? "0" : "1", true);
    return Values(group);
}

class ParticleFamilyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        SetParticleHost({});
    }
    void TearDown() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
};

}  // namespace

TEST_F(ParticleFamilyTest, EveryBuilderMakesASystemOfThePattern) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        const std::string key = std::string("class_") + family.name;
        const Builder* builder = BuilderRegistry::Instance().Find(InternedName(key));
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetFlag(), family.flag);

        Abstract* made = builder->Create();
        auto* system = dynamic_cast<ParticleSystemActor*>(made);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetClassKey(), InternedName(key));
        EXPECT_EQ(system->GetProcessGroup(), 2);

        PQVariableSet* set = system->GetVariableSet();
        ASSERT_NE(set, nullptr);
        PQVariableSet* group = nullptr;
        int groups = 0;
        for (PQVariable* member : set->GetMembers())
            if (member->AsSet() && member->GetName().starts_with("QUICKSAVE_")) {
                ++groups;
                group = member->AsSet();  // the last: the class's own
            }
        EXPECT_EQ(groups, (family.quickSave ? 1 : 0) + family.baseGroups);
        if (family.quickSave && group) {
            EXPECT_EQ(group->GetName(), std::string("QUICKSAVE_") + family.quickSave);
        }
        if (group) {
            EXPECT_EQ(group->GetLockState(), 2);
            registry.SetPhase(PHASE_QUICKSAVE_WRITE);
            system->WriteVariables();
            const std::vector<std::string> own = Values(*group);
            EXPECT_EQ(group->GetLockState(), 2) << "locked again after the quick save's write";

            // Outside a quick save the group is neither written nor read.
            registry.SetPhase(PHASE_RUNNING);
            const std::vector<std::string> marked = Mark(*group);
            system->WriteVariables();
            EXPECT_EQ(Values(*group), marked);
            system->ReadVariables();
            registry.SetPhase(PHASE_QUICKSAVE_WRITE);
            system->WriteVariables();
            EXPECT_EQ(Values(*group), own);

            // A quick load takes them.
            registry.SetPhase(PHASE_RUNNING);
            const std::vector<std::string> loaded = Mark(*group);
            registry.SetPhase(PHASE_QUICKSAVE_READ);
            system->ReadVariables();
            Mark(*group);  // back to other values: the write must bring the loaded ones
            registry.SetPhase(PHASE_QUICKSAVE_WRITE);
            system->WriteVariables();
            std::vector<std::string> members = loaded;
            members.resize(members.size() - family.fromParticles);
            EXPECT_EQ(Values(*group, family.fromParticles), members);
            registry.SetPhase(PHASE_RUNNING);
        }
        delete made;
    }
}

TEST_F(ParticleFamilyTest, AnEndedSystemIsDeletedBeforeTheNextProcessPass) {
    auto* dust = dynamic_cast<ParticleSystemDust*>(BuilderRegistry::Instance().CreateByType<ParticleSystemDust>());
    ASSERT_NE(dust, nullptr);
    dust->m_KickupRate = 20.0;
    dust->m_TimeActive = 0.5;
    dust->m_AutoDelete = true;
    GameTime steady(true);  // 1/30 s a frame
    steady.SetPaused(false);
    GameTime::SetSessionClock(&steady);
    for (int frame = 0; frame < 900 && !dust->IsDeletionQueued(); ++frame) {
        steady.Advance();
        dust->Process();
    }
    EXPECT_GT(steady.GetGameTime(), 0.5);
    ASSERT_TRUE(dust->IsDeletionQueued());
    // Queued at game time 0: due whatever the clock says, so the queue's next pass (which the
    // session runs before its process lists) deletes it.
    EventQueue::Instance().ProcessUntil(0.0);
    EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<ParticleSystemDust>(dust), nullptr);
    GameTime::SetSessionClock(&m_Clock);
}
