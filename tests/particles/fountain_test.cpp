// The placed fountain: its particles thrown from the source, aged and thrown again in place,
// faded from full colour, kept or rebuilt by a re-read, and the blend factors its properties
// give its render type.
#include <gtest/gtest.h>

#include <string>

#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "particles/systems/ParticleBlendType.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemFountain.h"

namespace {

// The fixture's list owns the fountains, so no test deletes one. The particles' random sequence is
// reseeded for each test, which keeps the throws independent of the order the tests run in.
class FountainTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
    }
    void TearDown() override {
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
    }

    // The variables must be declared before Set can find them by name. Set reads the whole set
    // again, so the fountain comes back with its particles already thrown.
    static ParticleSystemFountain* Placed(int count) {
        auto* fountain = new ParticleSystemFountain;
        fountain->GetVariableSet();
        fountain->DeclareVariables();
        Set(fountain, "Particles", std::to_string(count));
        return fountain;
    }
    // One property from its text, then the whole set read.
    static void Set(ParticleSystemFountain* fountain, const std::string& path, const std::string& text) {
        // A path has at most one dot: "ParticleSize.Size" finds the inner set "ParticleSize" and
        // then "Size" in it, while "Life" is looked up directly.
        PQVariableSet* set = fountain->GetVariableSet();
        const size_t dot = path.find('.');
        PQVariable* variable = dot == std::string::npos
                                       ? set->Find(path)
                                       : set->FindAs<PQVariableSet>(path.substr(0, dot))->Find(path.substr(dot + 1));
        // A failed ASSERT in a helper leaves just the helper; the test that called it runs on with
        // the old setting.
        ASSERT_NE(variable, nullptr) << path;
        variable->FromString(text, true);
        fountain->ReadVariables();
    }

    GameObjectList m_Objects;
};

TEST_F(FountainTest, ParticlesAreThrownFromTheSourceWithinTheSpread) {
    ParticleSystemFountain* fountain = Placed(0);
    EXPECT_TRUE(fountain->GetParticles().empty());
    fountain->Step(0.1f);  // nothing to do
    // The source is moved while there are no particles, so the 200 made next are thrown round x =
    // 10 with a spread of 1 to either side.
    Set(fountain, "Position.x", "10");
    Set(fountain, "Particles", "200");
    const std::vector<ParticleMoving>& drops = fountain->GetParticles();
    ASSERT_EQ(drops.size(), 200u);
    for (const ParticleMoving& p : drops) {
        ASSERT_GE(p.m_Position.x, 9.0f);
        ASSERT_LT(p.m_Position.x, 11.0f);
        ASSERT_GE(p.m_Velocity.y, 9.0f);
        ASSERT_LT(p.m_Velocity.y, 11.0f);
        ASSERT_GE(p.m_Width, 0.5f);
        ASSERT_LT(p.m_Width, 1.5f);
        // A negative time is a wait before the particle's life begins. Spreading the times over -2
        // to 2 keeps the particles from being thrown all at once.
        ASSERT_GE(p.m_Time, -2.0f);
        ASSERT_LT(p.m_Time, 2.0f);
    }
    for (size_t i = 1; i < drops.size(); ++i) ASSERT_GE(drops[i - 1].m_Depth, drops[i].m_Depth) << "farther first";
    Set(fountain, "Particles", "1000000");
    EXPECT_EQ(fountain->GetParticles().size(), size_t(ParticleSystemFountain::kMaxParticles));
}

TEST_F(FountainTest, AParticlePastItsLifeIsThrownAgainInPlaceAndAgesFromFullColourToBlack) {
    ParticleSystemFountain* fountain = Placed(50);
    Set(fountain, "Emissive", "4286611584");  // 0xFF808080
    fountain->Step(0.0f);
    for (const ParticleMoving& p : fountain->GetParticles()) {
        // A waiting particle has the full colour; after that it fades in a straight line over the
        // life of 2 s. At 1 s the grey is 0x80 x 0.5 = 0x40, with the fraction cut off. Alpha
        // stays 0xFF throughout.
        const uint32_t grey = p.m_Time < 0.0f ? 0x80u : uint32_t(0x80 * ((2.0f - p.m_Time) / 2.0f));
        ASSERT_EQ(p.m_Colour, 0xFF000000u | grey << 16 | grey << 8 | grey) << p.m_Time;
    }
    // Every particle past its life within 2 s; none is lost.
    for (int frame = 0; frame < 45; ++frame) fountain->Step(0.1f);
    ASSERT_EQ(fountain->GetParticles().size(), 50u);
    for (const ParticleMoving& p : fountain->GetParticles()) {
        ASSERT_LE(p.m_Time, 2.0f);
        ASSERT_GE(p.m_Time, -2.0f);
    }
    // A life of 0: thrown every frame, never a division.
    Set(fountain, "Life", "0");
    fountain->Step(0.1f);
    for (const ParticleMoving& p : fountain->GetParticles()) ASSERT_EQ(p.m_Colour >> 24, 0xFFu);
}

TEST_F(FountainTest, AReReadKeepsTheParticlesUnlessASettingChanged) {
    ParticleSystemFountain* fountain = Placed(20);
    fountain->Step(0.25f);
    // Thrown particles get random places, so an unchanged x, compared exactly, shows that the
    // re-read did not throw them again.
    const float x = fountain->GetParticles()[3].m_Position.x;
    fountain->ReadVariables();
    EXPECT_EQ(fountain->GetParticles()[3].m_Position.x, x) << "the same values keep them";
    const struct {
        const char* path;
        const char* text;
    } changes[] = {{"Gravity", "-4"},        {"Spread", "2"},   {"InitialVelocity.y", "3"}, {"ParticleSize.Size", "2"},
                   {"ParticleSize.Variance", "0"}, {"Life", "3"}, {"Emissive", "4278190335"}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.path);
        fountain->Step(0.25f);
        // A copy is needed because Set rebuilds the fountain's own particles. None of the settings
        // changes the count, so the two lists can be compared by index.
        const std::vector<ParticleMoving> before = fountain->GetParticles();
        Set(fountain, change.path, change.text);
        bool rebuilt = false;
        for (size_t i = 0; i < before.size(); ++i)
            rebuilt = rebuilt || before[i].m_Position.x != fountain->GetParticles()[i].m_Position.x;
        EXPECT_TRUE(rebuilt);
    }
}

TEST_F(FountainTest, BlendFactorsOutsideTheDevicesKeepTheTypesAndPickTheList) {
    ParticleSystemFountain* fountain = Placed(4);
    ParticleBucket lists[5];
    fountain->CollectParticles(lists, 0);
    EXPECT_EQ(lists[1].size(), 4u) << "additive by default";
    Set(fountain, "SrcBlend", "__INVALID__");
    EXPECT_EQ(fountain->GetRenderType().m_SrcBlend, uint32_t(BLEND_SRCALPHA));
    Set(fountain, "DestBlend", "BLEND_INVSRCALPHA");
    EXPECT_EQ(fountain->GetRenderType().m_DestBlend, uint32_t(BLEND_INVSRCALPHA));
    // An unknown name keeps the last good factor, here the one set just before, and does not fall
    // back to the default.
    Set(fountain, "DestBlend", "BLEND_NONSENSE");
    EXPECT_EQ(fountain->GetRenderType().m_DestBlend, uint32_t(BLEND_INVSRCALPHA));
    // Fresh lists make sure that the four particles counted come from this call; with an inverse
    // source alpha they move from list 1 to list 0.
    ParticleBucket blended[5];
    fountain->CollectParticles(blended, 0);
    EXPECT_EQ(blended[0].size(), 4u);
}

TEST_F(FountainTest, ASaveInMidFadeWritesTheBaseColour) {
    ParticleSystemFountain* fountain = Placed(10);
    Set(fountain, "Emissive", "4294967295");
    // After 0.7 s some particles have begun to fade. The write must still give the colour that was
    // set, or each save and load would darken the fountain.
    for (int frame = 0; frame < 7; ++frame) fountain->Step(0.1f);
    fountain->WriteVariables();
    EXPECT_EQ(uint32_t(fountain->GetVariableSet()->FindAs<PQVariableColour>("Emissive")->Get()), 0xFFFFFFFFu);
    EXPECT_EQ(fountain->GetVariableSet()->FindAs<PQVariableInt>("Particles")->Get(), 10);
}

}  // namespace
