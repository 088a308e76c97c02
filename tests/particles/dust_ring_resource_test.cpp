// The dust ring's resource in its full form: the particles' and the launch's sets read into the
// ring's tuning, the defaults of a text that names nothing, and a life that is no positive number.
#include <gtest/gtest.h>

#include <string>

#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleDustRing.h"
#include "particles/systems/ParticleSystemDustRing.h"
#include "resources/ResourceManager.h"

namespace {

// Turns script text into a dust ring resource and checks the tuning made from it. Ring wraps a
// body of properties in a class block, loads and reflects it and looks the object up by name;
// TuningFrom then gives the values a ring runs on. The cases leave out properties or give bad
// ones, so the defaults are covered as well.
class DustRingResourceTest : public ::testing::Test {
protected:
    void SetUp() override { ObjectRegistry::Instance().SetPhase(PHASE_RUNNING); }
    void TearDown() override {
        DestroyTuningAndResources();
    }
    // The counter gives each call a new name, Ring_Look_1 onward, since earlier rings stay alive
    // until TearDown.
    ResourceParticleDustRing* Ring(const std::string& body) {
        const std::string name = "Ring_Look_" + std::to_string(++m_Made);
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("ring.resources", "class_ResourceParticleDustRing:\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n"));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceParticleDustRing*>(ObjectRegistry::Instance().FindByName(name));
    }
    int m_Made = 0;
};

TEST_F(DustRingResourceTest, TheSetsReadIntoTheRingsTuning) {
    struct Case {
        std::string body;
        float rate, velUp, velOut, size, life, maxU;
        uint32_t colour;
    } cases[] = {
        {"", 100.0f, 1.0f, 10.0f, 4.0f, 2.0f, 1.0f, 0xFFFFFFFFu},
        {"\tParticles:\n\t{\n\t\tMaxU: { \"0.5\" }\n\t\tColour: { \"2164260863\" }\n\t\tSize: { \"14\" }\n\t\tLife: { \"1.6\" }\n\t}\n"
         "\tLaunch:\n\t{\n\t\tRate: { \"20\" }\n\t\tVelUp: { \"0\" }\n\t\tVelOut: { \"15\" }\n\t}\n",
         20.0f, 0.0f, 15.0f, 14.0f, 1.6f, 0.5f, 2164260863u},
        {"\tParticles:\n\t{\n\t\tLife: { \"0\" }\n\t}\n", 100.0f, 1.0f, 10.0f, 4.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
        // Texts that are no numbers leave the defaults.
        {"\tParticles:\n\t{\n\t\tLife: { \"nan\" }\n\t\tSize: { \"inf\" }\n\t}\n", 100.0f, 1.0f, 10.0f, 4.0f, 2.0f, 1.0f, 0xFFFFFFFFu},
        {"\tParticles:\n\t{\n\t\tLife: { \"-3\" }\n\t}\n", 100.0f, 1.0f, 10.0f, 4.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
    };
    // Two kinds of bad life end differently: 0 and -3 are numbers and become 1, while "nan" is
    // refused as text and leaves the default of 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ResourceParticleDustRing* ring = Ring(c.body);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->GetKeyName(), "DustRing_Resource");
        // The tuning is taken straight from the resource, so the fixture needs neither a ring
        // system nor a clock.
        const ParticleSystemDustRing::Tuning tuning = ParticleSystemDustRing::TuningFrom(ring);
        EXPECT_FLOAT_EQ(tuning.rate, c.rate);
        EXPECT_FLOAT_EQ(tuning.velUp, c.velUp);
        EXPECT_FLOAT_EQ(tuning.velOut, c.velOut);
        EXPECT_FLOAT_EQ(tuning.size, c.size);
        EXPECT_FLOAT_EQ(tuning.life, c.life);
        EXPECT_FLOAT_EQ(tuning.maxU, c.maxU);
        EXPECT_EQ(tuning.colour, c.colour);
    }
}

}  // namespace
