// The dust-storm resource: the two scattering densities made from the half distance and the Mie
// share (clamped, a half distance of 0 read as 1), older texts that named the densities
// converted once, and the one-shot copy of the atmosphere.
#include <gtest/gtest.h>

#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/TextObjectReader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "render/scene/RenAtmosphere.h"
#include "resources/ResourceManager.h"

namespace {

// Checks that the storm resource keeps its fog settings and its two scattering densities in step,
// whichever of them the text gives. Read makes a resource from properties written by Property, and
// the conversions have run by the time it returns. The atmosphere is a shared instance, so
// TearDown destroys it to keep one test's values out of the next.
class DustStormResourceTest : public ::testing::Test {
protected:
    void SetUp() override { ObjectRegistry::Instance().SetPhase(PHASE_RUNNING); }
    void TearDown() override {
        DestroyTuningAndResources();
        RenAtmosphere::DestroyInstance();
    }
    static ResourceParticleDustStorm* Read(const std::string& name, const std::string& properties) {
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("storm.resources",
                                   "class_ResourceParticleDustStorm:\n{\n\t__GUID: { \"" + name + "\" }\n" + properties + "}\n"));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceParticleDustStorm*>(ObjectRegistry::Instance().FindByName(name));
    }
    static std::string Property(const std::string& name, const std::string& value) {
        return "\t" + name + ": { \"" + value + "\" }\n";
    }
};

TEST_F(DustStormResourceTest, TheDensitiesComeFromTheHalfDistanceAndTheMieShare) {
    struct Case {
        const char* half;
        const char* percent;
        float rayleigh, mie, halfRead, percentRead;
    };
    // The densities add up to one over the half distance squared: 10 gives 0.01, and a share of 25
    // splits that into 0.0025 Mie and 0.0075 Rayleigh. Squaring is why -10 gives the same
    // densities while the field keeps its sign.
    const Case cases[] = {
        {"10", "25", 0.0075f, 0.0025f, 10.0f, 25.0f},
        {"10", "150", 0.0f, 0.01f, 10.0f, 100.0f},  // the share is clamped
        {"10", "-20", 0.01f, 0.0f, 10.0f, 0.0f},
        {"0", "50", 0.5f, 0.5f, 1.0f, 50.0f},        // no distance: 1
        {"-10", "25", 0.0075f, 0.0025f, -10.0f, 25.0f},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.half << " " << c.percent);
        ResourceParticleDustStorm* storm = Read("Storm_" + std::to_string(++made),
                                                Property("Fog Half Distance", c.half) + Property("Fog Percent Mie", c.percent));
        ASSERT_NE(storm, nullptr);
        EXPECT_NEAR(storm->m_RayleighDensity, c.rayleigh, 1e-7f);
        EXPECT_NEAR(storm->m_MieDensity, c.mie, 1e-7f);
        // The corrected inputs are kept in the fields too: a distance of 0 reads back as 1 and a
        // share of 150 as 100.
        EXPECT_EQ(storm->m_FogHalfDistance, c.halfRead);
        EXPECT_EQ(storm->m_FogPercentMie, c.percentRead);
    }
}

TEST_F(DustStormResourceTest, OlderTextsNamingTheDensitiesAreConvertedOnce) {
    // The same sum backwards: 0.0075 and 0.0025 make 0.01, whose inverse square root is 10, and
    // the Mie part is 25 percent of it.
    ResourceParticleDustStorm* storm =
        Read("Storm_Old", Property("RayLeigh Density", "0.0075") + Property("Mie Density", "0.0025"));
    ASSERT_NE(storm, nullptr);
    EXPECT_NEAR(storm->m_FogHalfDistance, 10.0f, 1e-4f);
    EXPECT_NEAR(storm->m_FogPercentMie, 25.0f, 1e-4f);
    // The old variables leave the set once converted, so a later read cannot convert them again
    // over newer values.
    EXPECT_EQ(storm->GetVariableSet()->Find("RayLeigh Density"), nullptr);
    EXPECT_EQ(storm->GetVariableSet()->Find("Mie Density"), nullptr);
    // With a density of 0 and one that is no number there is no total to invert, so a huge but
    // finite distance and an even share are expected.
    ResourceParticleDustStorm* still = Read("Storm_Still", Property("RayLeigh Density", "0") + Property("Mie Density", "x"));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->m_FogHalfDistance, 1e12f);
    EXPECT_EQ(still->m_FogPercentMie, 50.0f);
}

TEST_F(DustStormResourceTest, GrabbingTheAtmosphereCopiesItOnce) {
    // The atmosphere is filled in before the text is read, because the copy happens during that
    // read.
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    atmosphere.m_RayleighColour = {1.0f, 0.5f, 0.0f, 1.0f};
    atmosphere.m_MieFactor = -0.4f;
    atmosphere.m_RayleighCoefficient = 0.0075f;
    atmosphere.m_MieCoefficient = 0.0025f;
    ResourceParticleDustStorm* storm = Read("Storm_Grab", Property("Grap from Atmosphere", "1"));
    ASSERT_NE(storm, nullptr);
    // Packed with alpha in the top byte, then red, green and blue; the green of 0.5 becomes 0x80.
    EXPECT_EQ(storm->m_RayleighColour, 0xFFFF8000u);
    EXPECT_EQ(storm->m_MieFactor, -0.4f);
    EXPECT_NEAR(storm->m_FogHalfDistance, 10.0f, 1e-4f);
    // The request resets itself to 0, which is what makes the copy happen once.
    EXPECT_EQ(storm->GetVariableSet()->Find("Grap from Atmosphere")->ToString(), "0");
    // Read again without a new request: the storm's own values stay.
    atmosphere.m_MieFactor = -0.9f;
    storm->ReadVariables();
    EXPECT_EQ(storm->m_MieFactor, -0.4f);
}

}  // namespace
