// The burst resource in its full form: each property's default, its text read and written back,
// the pass names, and the tuning a burst takes from it, the four forces acting as one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "packages/ScriptLoader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleDustEx.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemDustEx.h"
#include "resources/ResourceManager.h"

namespace {

// Both tests work on real bursts, so the fixture gives them a session clock at 0 and a current
// object list. Resources go through the script loader into the registry, and stay there until the
// teardown.
class DustBurstResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The phase is global and decides what reading and writing variables does, so each test
        // sets it rather than taking over what an earlier one left.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
    }
    void TearDown() override {
        // The order matters: the objects go while the current list and clock are still set, the
        // globals are cleared before the two members they point at end with the fixture, and the
        // resources go last, after the bursts that hold them.
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        DestroyTuningAndResources();
    }
    // Wraps the body in a one-object script, loads it and looks the object up by name. The body is
    // pasted in before the closing brace, so each of its lines brings its own tabs and newline.
    // The result is null when the name is not found or belongs to another class, hence the null
    // checks in the tests.
    ResourceParticleDustEx* Burst(const std::string& body) {
        // A counter makes the names differ (Burst_Look_1, Burst_Look_2), so the lookup finds the
        // resource just loaded and not one made earlier in the same test.
        const std::string name = "Burst_Look_" + std::to_string(++m_Made);
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("burst.resources",
                                   "class_ResourceParticleDustEx:\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n"));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceParticleDustEx*>(ObjectRegistry::Instance().FindByName(name));
    }
    // Finds a property by the paths of the table below, which go at most one level down: "Force
    // 3/z" is the variable z in the set "Force 3". A missing set or variable gives null.
    static PQVariable* Property(ResourceParticleDustEx* burst, const std::string& path) {
        PQVariableSet* set = burst->GetVariableSet();
        const size_t slash = path.find('/');
        if (slash == std::string::npos) return set->Find(path);
        auto* nested = set->FindAs<PQVariableSet>(path.substr(0, slash));
        return nested ? nested->Find(path.substr(slash + 1)) : nullptr;
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
    int m_Made = 0;
};

TEST_F(DustBurstResourceTest, EachPropertyKeepsItsDefaultReadsItsTextAndWritesItBack) {
    // One property: where it sits, its default, a text that differs from that default, and the
    // value the text must give. The field function turns flags and numbers alike into a float, so
    // one column serves them all.
    struct Row {
        const char* path;
        float byDefault;
        const char* text;
        float read;
        std::function<float(const ResourceParticleDustEx&)> field;
    };
    const std::vector<Row> rows = {
        {"TexCoord/Max_U", 1.0f, "0.5", 0.5f, [](const auto& r) { return r.m_MaxU; }},
        {"TexCoord/Min_V", 0.0f, "0.25", 0.25f, [](const auto& r) { return r.m_MinV; }},
        {"StartSize", 0.25f, "0.5", 0.5f, [](const auto& r) { return r.m_StartSize; }},
        {"EndSize", 4.0f, "1.5", 1.5f, [](const auto& r) { return r.m_EndSize; }},
        {"LifeTime", 4.0f, "0", 0.0f, [](const auto& r) { return r.m_LifeTime; }},
        {"Gravity", 0.01f, "-0.2", -0.2f, [](const auto& r) { return r.m_Gravity; }},
        {"GravityAlongNormal", 0.0f, "1", 1.0f, [](const auto& r) { return float(r.m_GravityAlongNormal); }},
        {"Drag", 1.0f, "3", 3.0f, [](const auto& r) { return r.m_Drag; }},
        {"Diffusion", 0.0f, "0.3", 0.3f, [](const auto& r) { return r.m_Diffusion; }},
        {"EndDiffusion", 0.0f, "0.05", 0.05f, [](const auto& r) { return r.m_EndDiffusion; }},
        {"Kickup Rate", 0.0f, "96", 96.0f, [](const auto& r) { return r.m_KickupRate; }},
        {"Kickup Velocity/y", 0.0f, "2.5", 2.5f, [](const auto& r) { return r.m_KickupVelocity.y; }},
        {"Kickup Variance", 0.0f, "1.5", 1.5f, [](const auto& r) { return r.m_KickupVariance; }},
        {"Moving", 1.0f, "0", 0.0f, [](const auto& r) { return float(r.m_Moving); }},
        {"NotMovingLife", 0.0f, "0.25", 0.25f, [](const auto& r) { return r.m_NotMovingLife; }},
        {"StartPopulatedPcent", 0.0f, "50", 50.0f, [](const auto& r) { return r.m_StartPopulatedPcent; }},
        {"LockToBoneTime", 0.0f, "0.5", 0.5f, [](const auto& r) { return r.m_LockToBoneTime; }},
        {"Force 3/z", 0.0f, "-2", -2.0f, [](const auto& r) { return r.m_Force[2].z; }},
    };
    // An empty body leaves only the name in the script, so what the fields hold here are the
    // defaults.
    ResourceParticleDustEx* plain = Burst("");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetKeyName(), "DustExCloudResource");
    EXPECT_EQ(plain->m_Colour, 0xFFFFFFFFu);
    EXPECT_EQ(plain->m_RenderTarget, PARTICLERENDERTARGET_SCREEN);
    // A burst names its render type: none by default.
    EXPECT_EQ(plain->m_ParticleType.Get(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.field(*plain), row.byDefault);
        const std::string path = row.path;
        const size_t slash = path.find('/');
        const std::string value = std::string("{ \"") + row.text + "\" }\n";
        // A path with a slash becomes a nested block: "TexCoord/Max_U" is written as a TexCoord
        // block holding Max_U. A plain path becomes a single line.
        ResourceParticleDustEx* burst = Burst(slash == std::string::npos
                                                  ? "\t" + path + ": " + value
                                                  : "\t" + path.substr(0, slash) + ":\n\t{\n\t\t" +
                                                        path.substr(slash + 1) + ": " + value + "\t}\n");
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(row.field(*burst), row.read);
        // Written back from the field, and read again the same.
        PQVariable* property = Property(burst, row.path);
        ASSERT_NE(property, nullptr);
        // A foreign value is put in the property, not in the field. The write must replace it from
        // the field: for LifeTime, a write that did nothing would leave 9 there and the read would
        // bring back 9 instead of 0.
        property->FromString("9", true);
        burst->WriteVariables();
        burst->ReadVariables();
        EXPECT_EQ(row.field(*burst), row.read);
    }
}

TEST_F(DustBurstResourceTest, ThePassNamesReadAndAnUnknownOneKeepsTheValue) {
    // The last two rows are refused: names are matched by case, and a number is not taken for a
    // pass. Both leave the default, the screen.
    const struct {
        const char* text;
        eParticleRenderTargets target;
    } rows[] = {{"GLOW", PARTICLERENDERTARGET_GLOW},
                {"DISTORT", PARTICLERENDERTARGET_DISTORT},
                {"glow", PARTICLERENDERTARGET_SCREEN},
                {"7", PARTICLERENDERTARGET_SCREEN}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ResourceParticleDustEx* burst = Burst(std::string("\tRender_Target: { \"") + row.text + "\" }\n");
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->GetRenderTarget(), row.target);
        EXPECT_EQ(ParticleSystemDustEx::TuningFrom(burst).target, row.target);
    }
    // A value outside the three that reaches the field draws on the screen.
    ResourceParticleDustEx* odd = Burst("");
    // Set straight in the field, past the reading of text, so it is the getter that has to catch
    // it.
    odd->m_RenderTarget = 5;
    EXPECT_EQ(odd->GetRenderTarget(), PARTICLERENDERTARGET_SCREEN);
}

TEST_F(DustBurstResourceTest, ABurstTakesItsTuningFromTheResourceAndTheFourForcesActAsOne) {
    // Gravity is 0, so the sinking checked below can come from the forces only. The life of 5 s
    // outlasts the one second simulated, so no particle dies of age before the heights are
    // compared.
    const std::string still = "\tMoving: { \"0\" }\n\tNotMovingLife: { \"0.2\" }\n\tLifeTime: { \"5\" }\n"
                              "\tKickup Rate: { \"20\" }\n\tGravity: { \"0\" }\n";
    const auto force = [](int i, float y) {
        return "\tForce " + std::to_string(i) + ":\n\t{\n\t\ty: { \"" + std::to_string(y) + "\" }\n\t}\n";
    };
    // Four forces of -1 along y against a single one of -4: the sums are equal, so the two bursts
    // must behave alike.
    ResourceParticleDustEx* four = Burst(still + force(1, -1) + force(2, -1) + force(3, -1) + force(4, -1));
    ResourceParticleDustEx* one = Burst(still + force(1, -4));
    ASSERT_TRUE(four && one);
    const ParticleSystemDustEx::Tuning tuning = ParticleSystemDustEx::TuningFrom(four);
    EXPECT_DOUBLE_EQ(tuning.kickupRate, 20.0);
    EXPECT_FALSE(tuning.moving);
    EXPECT_FLOAT_EQ(tuning.notMovingLife, 0.2f);
    EXPECT_FLOAT_EQ(tuning.lifeTime, 5.0f);
    EXPECT_FLOAT_EQ(four->GetForce().y, -4.0f);

    // The same draws for both: each burst's particles sink alike.
    std::vector<float> heights[2];
    for (int b = 0; b < 2; ++b) {
        // Without a fresh seed the second burst would go on from where the first left the
        // generator, and its particles would differ for a reason other than the forces.
        ReseedParticleRandom();
        auto* burst = new ParticleSystemDustEx(ResourcePtr<ResourceParticleDustEx>(b == 0 ? four : one), nullptr, 0);
        burst->Start(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr);
        for (int i = 1; i <= 10; ++i) burst->Simulate(0.1 * i, 0.1f);
        const auto& particles = burst->GetParticles();
        // An empty burst would make the comparison pass without comparing anything, and the
        // minimum below would be taken of an empty range.
        ASSERT_GT(burst->GetLiveCount(), 0u);
        for (size_t i = particles.GetFirstLive(); i < particles.GetSize(); ++i)
            heights[b].push_back(particles[i].m_Position.y);
    }
    ASSERT_EQ(heights[0].size(), heights[1].size());
    for (size_t i = 0; i < heights[0].size(); ++i) EXPECT_NEAR(heights[0][i], heights[1][i], 1e-5f);
    // Two bursts that both ignored their forces would also match, so this shows that the force
    // really moved something.
    EXPECT_LT(*std::min_element(heights[0].begin(), heights[0].end()), -0.5f) << "the oldest has sunk";
}

}  // namespace
