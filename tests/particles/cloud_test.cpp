// Clouds of drifting motes in a box and the atmosphere that carries its cloud with an entity:
// an empty cloud, the bounce off a wall, the chance of a turn, the colour that empties a cloud,
// and a source that moves or goes away.
#include <gtest/gtest.h>

#include <string>

#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemCloud.h"
#include "resources/ResourceManager.h"

namespace {

// Something to follow.
class Wanderer : public AIEntity {
public:
    // A Wanderer answers to the plain entity type alone, and its class-data hooks do nothing, so
    // the test can create one without loading any class data.
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

// Builds one line of script text: Property("Colour", "5") gives a tab, then Colour: { "5" } and a
// newline. The same text also serves inside a nested group such as ParticlePhysics, where the
// braces, not the indentation, do the grouping.
std::string Property(const std::string& name, const std::string& value) {
    return "\t" + name + ": { \"" + value + "\" }\n";
}

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is made current before any cloud or entity is created, and the reseeding makes
        // scatter and turns start from the same random sequence in each test.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
    }
    void TearDown() override {
        // Objects go first, while their list is still current. Resources go last, because the
        // clouds were given pointers to them through SetResource.
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        DestroyTuningAndResources();
    }
    // Loads a cloud resource whose body is the given property text. The running number makes each
    // name new (Cloud_Look_1, Cloud_Look_2), so FindByName returns the one just loaded. The loaded
    // list is cleared before loading so that reflection handles just this object, and again
    // afterwards to leave nothing for the next call. A failed load is recorded but does not stop
    // here; the result may then be null.
    ResourceParticleCloud* Look(const std::string& body) {
        const std::string name = "Cloud_Look_" + std::to_string(++m_Made);
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("cloud.resources", "class_ResourceParticleCloud:\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n"));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceParticleCloud*>(ObjectRegistry::Instance().FindByName(name));
    }
    // Makes a cloud of type T, ParticleSystemCloud unless told otherwise. The look and the count
    // are set before Populate, which creates the motes from m_Count; changing the count later has
    // no effect on the motes until Populate runs again.
    template <class T = ParticleSystemCloud>
    T* Cloud(int count, const std::string& look) {
        auto* cloud = new T;
        cloud->SetResource(Look(look));
        cloud->m_Count = count;
        cloud->Populate();
        return cloud;
    }

    GameObjectList m_Objects;
    int m_Made = 0;
};

TEST_F(CloudTest, AnEmptyCloudKeepsItsBoxAndAFullOneFillsIt) {
    ParticleSystemCloud* empty = Cloud(0, "");
    empty->Step(0.1f);
    EXPECT_TRUE(empty->GetParticles().empty());
    EXPECT_EQ(empty->GetWorldBox().GetMax().x, 10.0f);
    ParticleSystemCloud* full = Cloud(300, Property("Colour", "4294967295"));
    ASSERT_EQ(full->GetParticles().size(), 300u);
    for (const ParticleMoving& p : full->GetParticles()) {
        // The range is half open: a mote may start exactly on the lower wall at -10 but not on the
        // upper one at 10.
        ASSERT_GE(p.m_Position.x, -10.0f);
        ASSERT_LT(p.m_Position.x, 10.0f);
    }
    // 1 << 24 asks for 16,777,216 motes, and Populate must cut that to kMaxParticles.
    full->m_Count = 1 << 24;
    full->Populate();
    EXPECT_EQ(full->GetParticles().size(), size_t(ParticleSystemCloud::kMaxParticles));
}

TEST_F(CloudTest, AMoteBouncesBackOffTheWall) {
    // With a factor of 0 no random turn can change the velocity, so the wall alone accounts for
    // the result.
    ParticleSystemCloud* cloud = Cloud(1, "\tParticlePhysics:\n\t{\n" + Property("BrownianFactor", "0") + "\t}\n");
    ParticleMoving& p = cloud->GetParticles()[0];
    p.m_Position = {9.95f, 0.0f, 0.0f};
    p.m_Velocity = {1.0f, 0.0f, 0.0f};
    // The step would reach 9.95 + 1.0 * 0.1 = 10.05, beyond the wall at 10. The velocity flips and
    // the mote moves 0.1 back from where it was, to 9.85. Mirroring the overshoot at the wall
    // would give 9.95 instead, which the tolerance rules out.
    cloud->Step(0.1f);
    EXPECT_NEAR(cloud->GetParticles()[0].m_Position.x, 9.85f, 1e-5f);
    EXPECT_EQ(cloud->GetParticles()[0].m_Velocity.x, -1.0f);
}

TEST_F(CloudTest, TheBrownianFactorIsTheChanceOfATurnEachFrame) {
    struct Case {
        const char* factor;
        bool turns;
    } cases[] = {{"0", false}, {"1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        ParticleSystemCloud* cloud = Cloud(20, "\tParticlePhysics:\n\t{\n" + Property("BrownianFactor", c.factor) + "\t}\n");
        for (int frame = 0; frame < 5; ++frame) {
            // The velocities are copied because Step changes the particles in place. Comparing by
            // index relies on Step keeping their number and order.
            std::vector<Vec3> before;
            for (const ParticleMoving& p : cloud->GetParticles()) before.push_back(p.m_Velocity);
            cloud->Step(0.001f);  // too short a step to reach a wall
            int turned = 0;
            for (size_t i = 0; i < before.size(); ++i)
                turned += cloud->GetParticles()[i].m_Velocity.y != before[i].y;
            // Factors 0 and 1 are the certain ends of the chance, so the count is exact in each of
            // the five frames: none of the 20 motes, or all of them.
            EXPECT_EQ(turned, c.turns ? 20 : 0);
        }
    }
}

TEST_F(CloudTest, AnAlphaOfOneEmptiesTheCloudInTheFirstFrame) {
    struct Case {
        const char* colour;
        size_t left;
    } cases[] = {{"33554431", 0}, {"50331647", 8}};  // 0x01FFFFFF, 0x02FFFFFF
    // The top byte of the colour is its alpha. An alpha of 1 loses all eight motes in a single
    // step, while an alpha of 2 keeps all eight through the same step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        ParticleSystemCloud* cloud = Cloud(8, Property("Colour", c.colour));
        cloud->Step(0.1f);
        EXPECT_EQ(cloud->GetParticles().size(), c.left);
    }
}

TEST_F(CloudTest, TheAtmosphereCarriesItsMotesWithItsSourceAndForgetsAGoneOne) {
    auto* source = new Wanderer;
    source->SetPosition({5.0f, 0.0f, 0.0f});
    auto* air = Cloud<ParticleSystemAtmosphere>(12, "\tParticlePhysics:\n\t{\n" + Property("BrownianFactor", "0") +
                                                            Property("DriftSpeed", "0") + "\t}\n");
    air->SetSourceEntity(source);
    // Activate already places the atmosphere at its source. The mote positions are therefore
    // recorded after it, so that the later difference is just the move from 5 to 6.
    air->Activate();
    EXPECT_EQ(air->GetPosition().x, 5.0f);
    std::vector<Vec3> before;
    for (const ParticleMoving& p : air->GetParticles()) before.push_back(p.m_Position);
    source->SetPosition({6.0f, 0.0f, 0.0f});
    // Turns and drift are both 0 in this look, so each mote must shift by exactly the source's 1
    // unit.
    air->Process();
    EXPECT_EQ(air->GetPosition().x, 6.0f);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(air->GetParticles()[i].m_Position.x, before[i].x + 1.0f, 1e-5f);
    // Destroying the source must clear the atmosphere's pointer to it; otherwise the next Process
    // would follow a dead entity.
    delete source;
    EXPECT_EQ(air->GetSourceEntity(), nullptr);
    air->Process();  // nothing to follow: nothing moves
    EXPECT_EQ(air->GetPosition().x, 6.0f);
}

}  // namespace
