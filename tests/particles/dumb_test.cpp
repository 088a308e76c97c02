// The placed wandering motes: where they are scattered, when a re-read keeps them, how far they
// wander, and which list they are drawn from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Geometry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "particles/systems/ParticleSystemDumb.h"

namespace {

// Systems are created and destroyed with this fixture's list as the current one.
class DumbTest : public ::testing::Test {
protected:
    void SetUp() override { GameObjectList::SetCurrent(&m_Objects); }
    void TearDown() override {
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
    }

    // A system read from its properties: the count, the size and the position given.
    static ParticleSystemDumb* Placed(int count, const Vec3& size, const Vec3& position) {
        auto* system = new ParticleSystemDumb;
        system->GetVariableSet();
        // The properties have to be declared before Set runs, because Set looks each one up by
        // name and uses the result without checking for null.
        system->DeclareVariables();
        Set(system, count, size, position);
        return system;
    }
    static void Set(ParticleSystemDumb* system, int count, const Vec3& size, const Vec3& position) {
        PQVariableSet* set = system->GetVariableSet();
        const Vec3 points[2] = {position, size};
        const char* names[2] = {"Position", "Size"};
        // Position and Size are nested groups of three floats. The two arrays are matched by
        // index, so their order must stay the same.
        for (int i = 0; i < 2; ++i) {
            auto* group = set->FindAs<PQVariableSet>(names[i]);
            group->FindAs<PQVariableFloat>("x")->SetValue(points[i].x);
            group->FindAs<PQVariableFloat>("y")->SetValue(points[i].y);
            group->FindAs<PQVariableFloat>("z")->SetValue(points[i].z);
        }
        set->FindAs<PQVariableInt>("Particles")->SetValue(count);
        set->FindAs<PQVariableBool>("Active")->SetValue(true);
        // Setting the variables alone does not change the system. ReadVariables applies them, and
        // it comes last so that the count, size and position take effect together.
        system->ReadVariables();
    }

    GameObjectList m_Objects;
};

TEST_F(DumbTest, MotesAreUnitBillboardsSpreadOverTheSizeAroundTheOrigin) {
    struct Case {
        int count;
        Vec3 position;
        size_t made;
    } cases[] = {
        {10, {0, 0, 0}, 10},
        {10, {50, 7, -30}, 10},  // the position moves the box, not the motes
        {0, {0, 0, 0}, 0},
        {-4, {0, 0, 0}, 0},
        {1 << 20, {0, 0, 0}, size_t(ParticleSystemDumb::kMaxParticles)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The size is a half extent: 2 spreads the motes over -2 up to but not including 2, and 0
        // on y puts them all at exactly 0.
        ParticleSystemDumb* system = Placed(c.count, {2, 0, 2}, c.position);
        const std::vector<Particle>& motes = system->GetMotes();
        // Zero and negative counts make no motes, and 1 << 20, or 1,048,576, is cut to
        // kMaxParticles.
        ASSERT_EQ(motes.size(), c.made);
        for (const Particle& mote : motes) {
            ASSERT_EQ(mote.m_Width, 1.0f);
            ASSERT_EQ(mote.m_Height, 1.0f);
            ASSERT_EQ(mote.m_Position.y, 0.0f);
            ASSERT_GE(mote.m_Position.x, -2.0f);
            ASSERT_LT(mote.m_Position.x, 2.0f);
            ASSERT_GE(mote.m_Position.z, -2.0f);
            ASSERT_LT(mote.m_Position.z, 2.0f);
        }
        // Depths must not increase along the list. Starting at 1 lets the comparison look back one
        // place and skips the empty cases altogether.
        for (size_t i = 1; i < motes.size(); ++i) ASSERT_GE(motes[i - 1].m_Depth, motes[i].m_Depth) << "farther first";
        const Vec3 centre = system->GetPosition();
        EXPECT_EQ(centre.x, c.position.x);
        EXPECT_EQ(centre.z, c.position.z);
        system->WriteVariables();
        // The property reports the motes actually made, not the number asked for: a count of -4 is
        // written back as 0.
        EXPECT_EQ(system->GetVariableSet()->FindAs<PQVariableInt>("Particles")->Get(), int(c.made));
        delete system;
    }
}

TEST_F(DumbTest, TheSameCountKeepsTheWanderedMotesAndANewOneReplacesThem) {
    ParticleSystemDumb* system = Placed(10, {2, 0, 2}, {0, 0, 0});
    for (int frame = 0; frame < 3; ++frame) system->Process();
    // A copy, because the system goes on changing its own motes.
    const std::vector<Particle> wandered = system->GetMotes();
    // Reading the same count again must leave each mote where it wandered to. The comparison is
    // exact, so even a fresh scatter within the same box would fail.
    Set(system, 10, {2, 0, 2}, {0, 0, 0});
    ASSERT_EQ(system->GetMotes().size(), 10u);
    for (size_t i = 0; i < wandered.size(); ++i) {
        EXPECT_EQ(system->GetMotes()[i].m_Position.x, wandered[i].m_Position.x);
        EXPECT_EQ(system->GetMotes()[i].m_Position.z, wandered[i].m_Position.z);
    }
    // A different count scatters anew. With a y size of 0 each new mote lies at y = 0, whereas
    // motes that had wandered could have left that plane.
    Set(system, 12, {2, 0, 2}, {0, 0, 0});
    ASSERT_EQ(system->GetMotes().size(), 12u);
    for (const Particle& mote : system->GetMotes()) EXPECT_EQ(mote.m_Position.y, 0.0f) << "scattered again";
    delete system;
}

TEST_F(DumbTest, AHundredFramesWanderAtMostTenPerAxisAndAnInactiveSystemIsStill) {
    ParticleSystemDumb* system = Placed(50, {3, 3, 3}, {0, 0, 0});
    const std::vector<Particle> start = system->GetMotes();
    // Ten units in 100 frames allows an average of 0.1 per axis per frame. Start and end are
    // paired by index, so Process must keep the motes in order.
    for (int frame = 0; frame < 100; ++frame) system->Process();
    bool moved = false;
    for (size_t i = 0; i < start.size(); ++i) {
        const Vec3 d = system->GetMotes()[i].m_Position - start[i].m_Position;
        EXPECT_LE(std::fabs(d.x), 10.0f);
        EXPECT_LE(std::fabs(d.y), 10.0f);
        EXPECT_LE(std::fabs(d.z), 10.0f);
        moved = moved || d.x != 0.0f;
    }
    // Without this check, motes that never moved would satisfy the limits above. One mote that
    // moved along x is enough.
    EXPECT_TRUE(moved);
    // The flag takes effect when the variables are read again, not when it is set.
    system->GetVariableSet()->FindAs<PQVariableBool>("Active")->SetValue(false);
    system->ReadVariables();
    EXPECT_FALSE(system->IsActive());
    delete system;
}

TEST_F(DumbTest, TheDestinationBlendPicksTheList) {
    struct Case {
        uint32_t destBlend;
        int list;
    } cases[] = {{BLEND_ONE, 1}, {BLEND_INVSRCALPHA, 0}};
    for (const Case& c : cases) {
        ParticleSystemDumb* system = Placed(6, {1, 1, 1}, {0, 0, 0});
        // The blend is changed after the motes were made, so the list has to be chosen at the time
        // of collecting. BLEND_ONE leads to list 1 and BLEND_INVSRCALPHA to list 0.
        system->GetRenderType().m_DestBlend = c.destBlend;
        ParticleBucket lists[5];
        system->CollectParticles(lists, 0);
        // All five lists are checked, so a mote put into two of them would be noticed.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(lists[i].size(), i == c.list ? 6u : 0u) << "list " << i;
        ParticleBucket second;
        system->CollectSecondPassParticles(second, 0);
        // The second pass receives all six motes under either blend.
        EXPECT_EQ(second.size(), 6u);
        delete system;
    }
}

}  // namespace
