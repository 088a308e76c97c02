// The atmospherics object: its properties in and out of the renderer's atmosphere, the sun
// light, the single object behind every level entry; and the wind layers it owns.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameTime.h"
#include "platform/os/CRand.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "world/Atmospherics.h"
#include "world/WindField.h"
#include "world/WorldObjectLight.h"
#include "world_support.h"

using namespace world_test;

namespace {

// The atmosphere, the atmospherics object, the object registry and the session clock outlive a
// single test, so the fixture resets them around each one. Tests set properties by name, then call
// Read to push them into the renderer's atmosphere or Write to bring its values back.
class AtmosphericsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RenAtmosphere::DestroyInstance();
        plat::CSrand(7);
        SeedRandomR250();
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override {
        WorldTest::TearDown();
        // Existing may return null when a test never made the object, and deleting null does
        // nothing.
        delete Atmospherics::Existing();
        RenAtmosphere::DestroyInstance();
        // The clock is a member of the fixture and dies with it, so the global pointer must be
        // dropped here.
        GameTime::SetSessionClock(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    }
    // Instance makes the object when there is none, so the first call after a delete starts a
    // fresh one. Pointers taken from the earlier set must not be kept across that.
    PQVariableSet* Set() { return Atmospherics::Instance()->GetVariableSet(); }
    // The result of the lookup is used unchecked: the name must exist and have this type.
    float Float(const char* name) { return Set()->FindAs<PQVariableFloat>(name)->Get(); }
    void SetFloat(const char* name, float value) { Set()->FindAs<PQVariableFloat>(name)->SetValue(value); }
    void Read() { Atmospherics::Instance()->ReadVariables(); }
    void Write() { Atmospherics::Instance()->WriteVariables(); }
    GameTime m_Clock;
};

// The two densities add up to 1 / half distance squared, and the percentage is Mie's share of the
// sum. For 100 and 25 the sum is 0.0001, of which Mie gets 0.000025 and Rayleigh 0.000075.
TEST_F(AtmosphericsTest, FogPairGivesTheTwoDensitiesAndComesBack) {
    struct Case {
        float halfDistance, percentMie;
        float rayleigh, mie;               // densities
        float writtenHalf, writtenPercent;  // read back
    };
    const Case cases[] = {
        {100, 25, 0.000075f, 0.000025f, 100, 25},
        {100, 150, 0.0f, 0.0001f, 100, 100},        // clamped to all Mie
        {100, -20, 0.0001f, 0.0f, 100, 0},          // clamped to no Mie
        {0, 50, 0.5f, 0.5f, 1, 50},                 // a half distance of 0 reads as 1
        {std::nanf(""), std::nanf(""), 1.0f, 0.0f, 1, 0},  // no numbers: as if left out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfDistance + c.percentMie);
        SetFloat("Fog Half Distance", c.halfDistance);
        SetFloat("Fog Percent Mie", c.percentMie);
        Read();
        const RenAtmosphere& atmosphere = RenAtmosphere::Instance();
        // The relative tolerance is zero when the expected density is zero, so a tiny absolute one
        // is added.
        EXPECT_NEAR(atmosphere.m_RayleighCoefficient, c.rayleigh, c.rayleigh * 1e-5f + 1e-12f);
        EXPECT_NEAR(atmosphere.m_MieCoefficient, c.mie, c.mie * 1e-5f + 1e-12f);
        Write();
        EXPECT_NEAR(Float("Fog Half Distance"), c.writtenHalf, c.writtenHalf * 1e-5f);
        EXPECT_NEAR(Float("Fog Percent Mie"), c.writtenPercent, 1e-3f);
        EXPECT_FLOAT_EQ(Float("DEBUG Rayleigh Density"), atmosphere.m_RayleighCoefficient);
        EXPECT_FLOAT_EQ(Float("DEBUG Mie Density"), atmosphere.m_MieCoefficient);
    }
}

TEST_F(AtmosphericsTest, StartsFromTheRenderersValues) {
    // The same rule as for the fog pair: 1 / 277.35 squared is about 0.000013, and 23.08 percent
    // of that is 0.000003 for Mie.
    EXPECT_NEAR(Float("Fog Half Distance"), 277.35f, 0.01f);
    EXPECT_NEAR(Float("Fog Percent Mie"), 23.08f, 0.01f);
    EXPECT_FLOAT_EQ(Float("Mie Factor"), -0.2f);
    EXPECT_FLOAT_EQ(Float("ViewingDistance"), 15000.0f);
    EXPECT_EQ(static_cast<uint32_t>(Set()->FindAs<PQVariableColour>("Rayleigh Colour")->Get()),
              0xFF3D8FFFu);
    auto* current = Set()->FindAs<PQVariableSet>("Wind")->FindAs<PQVariableSet>("Current01");
    EXPECT_FLOAT_EQ(current->FindAs<PQVariableFloat>("Height")->Get(), -25.0f);
    EXPECT_FLOAT_EQ(current->FindAs<PQVariableSet>("Direction")->FindAs<PQVariableFloat>("Z")->Get(), -1.1f);
    // A new object is in no process list: the wind moves only once something activates it.
    EXPECT_FALSE(Atmospherics::Instance()->IsActive());
}

// When both older densities are present they win over the fog pair, are used as they stand and
// leave the set. One alone is ignored and stays in the set. Two zeros have no share to compute and
// no finite half distance, so they are written as 50 percent and 1.0e12.
TEST_F(AtmosphericsTest, OlderDensitiesAreConvertedOnlyAsAPair) {
    struct Case {
        const char* rayleigh;  // null: absent
        const char* mie;
        bool converted;
        float half, percent;
    };
    const Case cases[] = {
        {"0.00001", "0.000003", true, 277.35f, 23.08f},
        {"0", "0", true, 1.0e12f, 50.0f},
        {"0.00001", nullptr, false, 0, 0},
        {nullptr, "0.000003", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rayleigh ? c.rayleigh : "-") + " " + (c.mie ? c.mie : "-"));
        // Both objects go, so that no case sees densities or added properties from the one before.
        RenAtmosphere::DestroyInstance();
        delete Atmospherics::Existing();
        // This pair gives a Rayleigh density of 0.000075, which differs from the older values in
        // the table, so the checks can tell which source was used.
        SetFloat("Fog Half Distance", 100);
        SetFloat("Fog Percent Mie", 25);
        if (c.rayleigh) Set()->Add(new PQVariableString("Rayleigh Density", c.rayleigh));
        if (c.mie) Set()->Add(new PQVariableString("Mie Density", c.mie));
        Read();
        const RenAtmosphere& atmosphere = RenAtmosphere::Instance();
        // Converted cases have both strings, so neither stof call gets a null pointer.
        if (c.converted) {
            EXPECT_FLOAT_EQ(atmosphere.m_RayleighCoefficient, std::stof(c.rayleigh));
            EXPECT_FLOAT_EQ(atmosphere.m_MieCoefficient, std::stof(c.mie));
            EXPECT_NEAR(Float("Fog Half Distance"), c.half, c.half * 1e-4f);
            EXPECT_NEAR(Float("Fog Percent Mie"), c.percent, 0.01f);
            EXPECT_EQ(Set()->Find("Rayleigh Density"), nullptr);
            EXPECT_EQ(Set()->Find("Mie Density"), nullptr);
        } else {
            EXPECT_FLOAT_EQ(atmosphere.m_RayleighCoefficient, 0.000075f);  // the fog pair's
            EXPECT_NE(Set()->Find(c.rayleigh ? "Rayleigh Density" : "Mie Density"), nullptr);
        }
    }
}

TEST_F(AtmosphericsTest, ColoursConvertBothWays) {
    Set()->FindAs<PQVariableColour>("IndoorDiffuse")->SetValue(static_cast<PQColour>(0x80FF0000u));
    Read();
    const Vec4 colour = RenAtmosphere::Instance().m_IndoorDiffuse;
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.y, 0.0f);
    EXPECT_FLOAT_EQ(colour.z, 0.0f);
    EXPECT_NEAR(colour.w, 0.50196f, 1e-5f);
    RenAtmosphere::Instance().m_IndoorAmbient = {0.5f, 1.5f, -1.0f, 1.0f};
    Write();
    EXPECT_EQ(static_cast<uint32_t>(Set()->FindAs<PQVariableColour>("IndoorAmbient")->Get()),
              0xFF80FF00u);
}

TEST_F(AtmosphericsTest, DebugDensitiesNeverReachText) {
    std::ostringstream text;
    Atmospherics::Instance()->WriteText(text, 0);
    EXPECT_EQ(text.str().find("DEBUG"), std::string::npos) << text.str();
    // Shows that the text was really written; an empty one would pass the check above.
    EXPECT_NE(text.str().find("Fog Half Distance"), std::string::npos) << text.str();
    EXPECT_EQ(Set()->Find("DEBUG Mie Density")->GetLockState(), 2);
}

// Both entries carry the same GUID and name different properties. The 900 of the first must
// survive the second, which does not mention it, so an entry changes only what it lists. No Read
// is called here: loading and reflecting alone bring the values to the renderer and the wind.
TEST_F(AtmosphericsTest, EveryLevelEntryConfiguresTheOneObject) {
    const std::string text =
        "class_Atmospherics:\n{\n\t__GUID: { \"Atmosphere\" }\n\tViewingDistance: { \"900\" }\n}\n"
        "class_Atmospherics:\n{\n\t__GUID: { \"Atmosphere\" }\n\tMie Factor: { \"-0.5\" }\n"
        "\tWind:\n\t{\n\t\tCurrent Block Size: { \"3\" }\n\t}\n}\n";
    Atmospherics* before = Atmospherics::Instance();
    ASSERT_TRUE(LoadScriptText("atmosphere", text));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    EXPECT_EQ(Atmospherics::Existing(), before);
    EXPECT_FLOAT_EQ(RenAtmosphere::Instance().m_ViewingDistance, 900.0f);
    EXPECT_FLOAT_EQ(RenAtmosphere::Instance().m_MieFactor, -0.5f);
    EXPECT_FLOAT_EQ(before->GetWind().m_BandHalfHeight, 3.0f);
}

// The lamp is made first but is a point light, so the search passes over it. The chosen light also
// gets its detail level and influence set.
TEST_F(AtmosphericsTest, TheFirstDirectionalLightMetBecomesTheSun) {
    auto* lamp = new WorldObjectLight;
    lamp->SetType(LIGHT_POINT);
    lamp->SetPosition({1, 1, 1});
    auto* first = new WorldObjectLight;
    first->UpdateContext();
    auto* second = new WorldObjectLight;
    second->UpdateContext();
    Read();
    EXPECT_EQ(Atmospherics::Instance()->GetSunLight(), first);
    EXPECT_EQ(RenAtmosphere::Instance().m_MainLight, first->GetRenLight());
    EXPECT_EQ(first->GetRenLight()->GetDetailLevel(), 4);
    EXPECT_EQ(first->GetRenLight()->GetInfluence(), 2);
    Write();
    EXPECT_EQ(Set()->FindAs<PQVariableAbstractRef>("SunLight")->GetTarget(), first);

    // A named light wins; a reference to something that is not a light falls back.
    Set()->FindAs<PQVariableAbstractRef>("SunLight")->Set(second, true);
    Read();
    EXPECT_EQ(RenAtmosphere::Instance().m_MainLight, second->GetRenLight());
    // The second light was the sun until now. Falling back to the first shows that the search runs
    // anew and the last sun is not kept.
    Set()->FindAs<PQVariableAbstractRef>("SunLight")->Set(m_Root, true);
    Read();
    EXPECT_EQ(RenAtmosphere::Instance().m_MainLight, first->GetRenLight());

    // A sun that dies is forgotten, never used.
    delete first;
    // The second light is still alive, but nothing takes the dead sun's place until the next read.
    // The reference was last set to the root, so the null found after Write was put there by
    // Write.
    EXPECT_EQ(Atmospherics::Instance()->GetSunLight(), nullptr);
    Write();
    EXPECT_EQ(Set()->FindAs<PQVariableAbstractRef>("SunLight")->GetTarget(), nullptr);
}

// Layers step at most about ten seconds apart, so a step is due at 60 seconds. Process is called
// by hand because a new object is not active. The wind is copied first, since the layer changes it
// in place, and only x and z are compared because y does not wander.
TEST_F(AtmosphericsTest, ProcessAdvancesTheWind) {
    Atmospherics* atmospherics = Atmospherics::Instance();
    const Vec3 before = atmospherics->GetWind().GetFirstLayer()->m_Wind;
    m_Clock.Reset(60.0);
    atmospherics->Process();
    const Vec3 after = atmospherics->GetWind().GetFirstLayer()->m_Wind;
    EXPECT_TRUE(after.x != before.x || after.z != before.z);
}

// ---- Wind layers --------------------------------------------------------------------------

class WindTest : public ::testing::Test {
protected:
    // The wind field is a member and is built before SetUp runs, so these seeds govern only the
    // random draws made after its construction.
    void SetUp() override {
        plat::CSrand(11);
        SeedRandomR250();
    }
    WindField m_Wind;
};

// A layer centred at -25 with a half height of 10 covers -35 to -15, both ends left out. At 30 and
// at exactly -15 the remaining layers give z = 2.
TEST_F(WindTest, SamplesAddTheLayersWhoseBandHoldsThePoint) {
    const Vec3 high = m_Wind.SampleWindAtHeight({5, 30, 5});
    EXPECT_EQ(high.x, 0.0f);
    EXPECT_EQ(high.y, 0.0f);
    EXPECT_EQ(high.z, 2.0f);
    // The first layer's band is (-35, -15): its edge is outside.
    const Vec3 edge = m_Wind.SampleWindAtHeight({0, -15.0f, 0});
    EXPECT_EQ(edge.z, 2.0f);
    // Inside the band the first layer's z of -1.1 is scaled by a factor that varies between
    // samples, from 1 up to but not including 2. The total therefore lies above -0.2 and at most
    // at 0.9, and a hundred samples try the range.
    for (int i = 0; i < 100; ++i) {
        const Vec3 inside = m_Wind.SampleWindAtHeight({0, -15.1f, 0});
        EXPECT_LE(inside.z, 2.0f - 1.1f);
        EXPECT_GT(inside.z, 2.0f - 2.2f);
        EXPECT_EQ(inside.x, 0.0f);
        EXPECT_EQ(inside.y, 0.0f);
    }
}

// Runs 3000 seconds at 30 frames a second. With steps 5 to 10 seconds apart each layer takes some
// 300 to 600 of them, well over the 100 asked for below.
TEST_F(WindTest, LayersWanderWithinTheirLimitsAtTheirOwnPace) {
    std::vector<Vec3> start;
    for (int i = 0; i < WindField::kDefaultLayerCount; ++i) start.push_back(m_Wind.GetLayer(i)->m_Wind);
    std::vector<double> steps[WindField::kDefaultLayerCount];
    const double frame = 1.0 / 30.0;
    for (int n = 1; n < 30 * 3000; ++n) {
        const double now = n * frame;
        std::vector<float> last;
        // Taken before the update: a step is recognised only by the change of this time.
        for (int i = 0; i < WindField::kDefaultLayerCount; ++i) last.push_back(m_Wind.GetLayer(i)->m_LastStepTime);
        m_Wind.Update(now);
        for (int i = 0; i < WindField::kDefaultLayerCount; ++i) {
            const WindLayer* layer = m_Wind.GetLayer(i);
            ASSERT_LE(std::fabs(layer->m_Wind.x), 4.0f);
            ASSERT_LE(std::fabs(layer->m_Wind.z), 4.0f);
            ASSERT_EQ(layer->m_Wind.y, start[i].y);
            if (layer->m_LastStepTime != last[i]) steps[i].push_back(layer->m_LastStepTime);
        }
    }
    for (const auto& times : steps) {
        ASSERT_GT(times.size(), 100u);
        for (size_t k = 1; k < times.size(); ++k) {
            const double gap = times[k] - times[k - 1];
            EXPECT_GT(gap, 5.0);
            // A step happens on the first frame after it falls due, so it can be up to a frame
            // late. The last term allows for the step time being stored as a float.
            EXPECT_LE(gap, 10.0 + frame + 1e-3);
        }
    }
}

// The field starts with three layers, so the new one gets index 3, and an index outside the list
// on either side gives null. The field takes ownership of the layer.
TEST_F(WindTest, AddedLayersGoAtTheEnd) {
    m_Wind.AddLayer(std::make_unique<WindLayer>(Vec3{1, 0, 0}, 100.0f));
    EXPECT_EQ(m_Wind.GetLayer(3)->m_Height, 100.0f);
    EXPECT_EQ(m_Wind.GetLayer(4), nullptr);
    EXPECT_EQ(m_Wind.GetLayer(-1), nullptr);
}

}  // namespace
