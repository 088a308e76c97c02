// Lights: their properties, their registration with the zones, the light blend of contexts,
// the shadow-only marking, and the torch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "world/Atmospherics.h"
#include "world/LightModifier.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectLightTorch.h"
#include "world/WorldObjectPortal.h"
#include "world_support.h"

using namespace world_test;

namespace {

// Asks the render light for the scenes it is in and looks for the context's scene by address. It
// reads the light's side of the link only, so duplicates in a scene's own list need a separate
// check.
bool Registered(const WorldObjectLight* light, WorldObjectContext* context) {
    const auto& scenes = light->GetRenLight()->GetScenes();
    return std::find(scenes.begin(), scenes.end(), &context->GetRenderScene()) != scenes.end();
}

PQVariable* Var(WorldObjectLight* light, const char* name) {
    return light->GetVariableSet()->Find(name);
}

// Sets a property through its text form, whatever its type. The ASSERT names a missing property
// and leaves only this helper; the test itself goes on.
void SetText(WorldObjectLight* light, const char* name, const std::string& text) {
    ASSERT_NE(Var(light, name), nullptr) << name;
    Var(light, name)->FromString(text, true);
}

void SetVector(WorldObjectLight* light, const char* name, const Vec3& v) {
    auto* set = light->GetVariableSet()->FindAs<PQVariableSetVector3>(name);
    ASSERT_NE(set, nullptr) << name;
    set->SetValue(v);
}

// The word holds alpha in its top byte, then red, green and blue: 0x80FF0000 is full red with
// alpha 128.
void SetColour(WorldObjectLight* light, const char* name, uint32_t word) {
    light->GetVariableSet()->FindAs<PQVariableColour>(name)->SetValue(static_cast<PQColour>(word));
}

uint32_t Colour(WorldObjectLight* light, const char* name) {
    return static_cast<uint32_t>(light->GetVariableSet()->FindAs<PQVariableColour>(name)->Get());
}

float Float(WorldObjectLight* light, const char* name) {
    return light->GetVariableSet()->FindAs<PQVariableFloat>(name)->Get();
}

// The report sink is a plain function and has nowhere to keep state, so the texts land in a
// global. It outlives a test, and whoever installs the sink clears it first.
std::vector<std::string> g_Reports;
void CaptureReport(const std::string& text) {
    g_Reports.push_back(text);
}

// Read through ShadowSettings each time the source is asked, so a test changes the settings by
// assigning here without installing the source again.
ContextShadowSettings g_Shadow;
ContextShadowSettings ShadowSettings() {
    return g_Shadow;
}

// Changes nothing on the light and counts the requests instead, which shows when a light's state
// is captured and when it is not.
class TestModifier : public LightModifier {
    PQ_DECLARE_CLASS(TestModifier)
public:
    void SaveLightState() override { ++saves; }
    void RestoreLightState() override { ++restores; }
    int saves = 0;
    int restores = 0;
};

class LightTest : public WorldTest {
protected:
    void TearDown() override {
        // The phase, the report sink, the shadow settings source and the session clock are global.
        // They are put back for every test, also after one that stopped at a failed ASSERT, so
        // nothing leaks into the next.
        ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
        WorldTest::TearDown();
        delete Atmospherics::Existing();
        WorldObjectLight::SetReportSink(nullptr);
        WorldObjectContext::SetShadowSettingsSource(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    // A point light at the position, range 5, filed into the tree.
    WorldObjectLight* Point(const Vec3& position, float range = 5) {
        auto* light = new WorldObjectLight;
        light->SetType(LIGHT_POINT);
        light->SetRange(range);
        light->SetPosition(position);
        return light;
    }
};

TEST_F(LightTest, ANewLightWritesItsDefaults) {
    auto* light = new WorldObjectLight;
    light->WriteVariables();
    EXPECT_EQ(Var(light, "Type")->ToString(), "LIGHT_DIRECTIONAL");
    EXPECT_EQ(Colour(light, "Ambient"), 0xFF404040u);
    EXPECT_EQ(Colour(light, "Diffuse"), 0xFF4D4D4Du);
    EXPECT_EQ(Colour(light, "Specular"), 0xFF000000u);
    EXPECT_FLOAT_EQ(Float(light, "Range"), 35.0f);
    // The default is 0.78 radians, written in degrees: 0.78 * 57.29578 is about 44.6907.
    EXPECT_FLOAT_EQ(Float(light, "Angle"), 44.690708f);
    const Vec3 direction =
        light->GetVariableSet()->FindAs<PQVariableSetVector3>("Direction")->GetValue();
    EXPECT_EQ(direction.y, -1.0f);
    const Vec3 localX = light->GetVariableSet()->FindAs<PQVariableSetVector3>("LocalX")->GetValue();
    EXPECT_EQ(localX.x, -1.0f);
    EXPECT_EQ(Var(light, "On")->ToString(), "1");
    EXPECT_EQ(Var(light, "Priority")->ToString(), "Lowest");
    EXPECT_EQ(Var(light, "Influence")->ToString(), "Both");
    EXPECT_NE(Atmospherics::Existing(), nullptr);  // made by the first light
    EXPECT_EQ(Atmospherics::Instance(), Atmospherics::Existing());
    EXPECT_EQ(Atmospherics::Existing()->GetName(), "Atmosphere");
}

// Radians written as degrees: one product by 57.29578 in single precision, exactly this float.
TEST_F(LightTest, TheAngleIsWrittenInDegreesInSinglePrecision) {
    struct Case {
        float radians;
        float degrees;
    };
    // The first two inputs are neighbouring floats and must give different results. 0.52359879
    // must give 30.0000019 and not a tidy 30, so rounding the result or computing in double
    // precision would show.
    const Case cases[] = {
        {0.78f, 44.6907082f},
        {0.780000031f, 44.690712f},
        {0.52359879f, 30.0000019f},
        {1.57079637f, 90.0f},  // "Angle" 90 as read comes back as 90
        {0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto* light = new WorldObjectLight;
        light->SetAngle(c.radians);
        light->WriteVariables();
        // EXPECT_FLOAT_EQ accepts values up to 4 float steps apart and would let a differently
        // rounded product pass, so this asks for equality.
        EXPECT_EQ(Float(light, "Angle"), c.degrees) << c.radians;
    }
}

TEST_F(LightTest, ColourWords) {
    struct Case {
        uint32_t word;
        Vec4 colour;
    };
    // Each byte maps to its value over 255: 0x80 is 128 / 255 = 0.50196 and 0x40 is 64 / 255 =
    // 0.25098. Only red and alpha are compared directly; the way back to the word covers green and
    // blue as well.
    const Case cases[] = {
        {0x80FF0000u, {1, 0, 0, 0.50196f}},
        {0xFF404040u, {0.25098f, 0.25098f, 0.25098f, 1}},
        {0x00000000u, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec4 read = WorldObjectLight::ColourFromWord(c.word);
        EXPECT_NEAR(read.x, c.colour.x, 1e-5f);
        EXPECT_NEAR(read.w, c.colour.w, 1e-5f);
        EXPECT_EQ(WorldObjectLight::WordFromColour(read), c.word);
    }
    // Channels outside 0 to 1 are clamped before they are packed: 1.5 becomes FF and -0.2 becomes
    // 00. A value left outside the range could spill into a neighbouring channel's byte.
    EXPECT_EQ(WorldObjectLight::WordFromColour({1.5f, -0.2f, 0, 1}), 0xFFFF0000u);
}

TEST_F(LightTest, PropertiesReadIntoTheRenderLight) {
    auto* light = new WorldObjectLight;
    light->GetVariableSet();
    SetText(light, "Type", "LIGHT_SPOT");
    SetText(light, "Angle", "90");
    SetText(light, "SpotOffset", "2");
    SetColour(light, "Diffuse", 0x80FF0000u);
    light->ReadVariables();
    // Degrees by 1/180, then by pi, each step in single precision: exactly this float, one step
    // below the 1.57079649 that one folded factor gives.
    EXPECT_EQ(light->GetAngle(), 1.57079637f);
    // The offset is kept as minus its magnitude, so 2 and -2 mean the same light. That is what
    // lets the written -2 be read again without its sign flipping on each round.
    EXPECT_FLOAT_EQ(light->GetSpotOffset(), -2.0f);
    EXPECT_NEAR(light->GetDiffuse().w, 0.50196f, 1e-5f);
    light->WriteVariables();
    EXPECT_FLOAT_EQ(Float(light, "SpotOffset"), -2.0f);
    EXPECT_EQ(Colour(light, "Diffuse"), 0x80FF0000u);
    light->ReadVariables();  // -2 reads as the same light
    EXPECT_FLOAT_EQ(light->GetSpotOffset(), -2.0f);

    // A direction of zero length keeps the previous one.
    const Vec3 before = light->GetDirection();
    // Scaling a zero vector to unit length divides by zero and gives NaN, which would then spread
    // into whatever uses the direction. Both ways in, the property and the setter, have to refuse
    // it.
    SetVector(light, "Direction", {0, 0, 0});
    light->ReadVariables();
    EXPECT_EQ(light->GetDirection().y, before.y);
    EXPECT_FALSE(std::isnan(light->GetDirection().x));
    light->SetDirection({0, 0, 0});
    EXPECT_EQ(light->GetDirection().y, before.y);
}

TEST_F(LightTest, SpecularIsGreyWithoutTechniqueFour) {
    struct Case {
        const char* priority;
        Vec4 expected;
        uint32_t written;
    };
    // The Lowest light is static and lights terrain only, which gives technique 1 there and none
    // for models. Its specular then takes the alpha in every channel: 0x80FF0000 becomes
    // 0x80808080. The Highest one keeps its red.
    const Case cases[] = {
        {"Lowest", {0.50196f, 0.50196f, 0.50196f, 0.50196f}, 0x80808080u},
        {"Highest", {1, 0, 0, 0.50196f}, 0x80FF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        auto* light = new WorldObjectLight;
        light->GetVariableSet();
        SetText(light, "Type", "LIGHT_POINT");
        SetText(light, "Priority", c.priority);
        SetText(light, "Influence", "Terrain");
        SetText(light, "Dynamic", "0");
        SetColour(light, "Specular", 0x80FF0000u);
        light->ReadVariables();
        EXPECT_NEAR(light->GetSpecular().x, c.expected.x, 1e-5f);
        EXPECT_NEAR(light->GetSpecular().y, c.expected.y, 1e-5f);
        EXPECT_NEAR(light->GetSpecular().w, c.expected.w, 1e-5f);
        light->WriteVariables();
        // Writing gives the colour in use and not the one that was read, so after a read and a
        // write the red of the grey light is gone from the property too.
        EXPECT_EQ(Colour(light, "Specular"), c.written);
        delete light;
    }
}

TEST_F(LightTest, TechniquesByTypePriorityInfluenceAndDynamic) {
    struct Case {
        eLightType type;
        eLightPriority priority;
        eLightInfluence influence;
        bool dynamic;
        int terrain;
        int model;
    };
    // Technique 0 means that the influence leaves that side out. A directional light gets 4 for
    // both even at the lowest priority. For the others a higher priority raises the technique, and
    // a dynamic spot light of low priority gets 4 on terrain while its model technique stays at 2.
    const Case cases[] = {
        {LIGHT_DIRECTIONAL, LIGHTPRIORITY_LOWEST, LIGHTINFLUENCE_BOTH, false, 4, 4},
        {LIGHT_POINT, LIGHTPRIORITY_LOWEST, LIGHTINFLUENCE_BOTH, false, 1, 2},
        {LIGHT_POINT, LIGHTPRIORITY_NORMAL, LIGHTINFLUENCE_BOTH, true, 3, 3},
        {LIGHT_POINT, LIGHTPRIORITY_HIGH, LIGHTINFLUENCE_BOTH, false, 4, 4},
        {LIGHT_POINT, LIGHTPRIORITY_LOWEST, LIGHTINFLUENCE_MODELS, false, 0, 2},
        {LIGHT_POINT, LIGHTPRIORITY_LOWEST, LIGHTINFLUENCE_TERRAIN, false, 1, 0},
        {LIGHT_SPOT, LIGHTPRIORITY_LOW, LIGHTINFLUENCE_BOTH, false, 1, 2},
        {LIGHT_SPOT, LIGHTPRIORITY_LOW, LIGHTINFLUENCE_BOTH, true, 4, 2},
        {LIGHT_SPOT, LIGHTPRIORITY_NORMAL, LIGHTINFLUENCE_BOTH, false, 4, 4},
    };
    for (const Case& c : cases) {
        // The case's address less the start of the array gives its index, which names the failing
        // row.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        auto* light = new WorldObjectLight;
        light->SetType(c.type);
        light->SetPriority(c.priority);
        light->SetInfluence(c.influence);
        light->SetDynamic(c.dynamic);
        EXPECT_EQ(light->GetTerrainTechnique(), c.terrain);
        EXPECT_EQ(light->GetModelTechnique(), c.model);
        delete light;
    }
}

// A directional light has no place of its own, so reading the type locks the position's set with
// state 2, and reading a point light releases it. The pointer is taken once and used after the
// second read: the same set is unlocked, not a new one made.
TEST_F(LightTest, PositionIsLockedForADirectionalLight) {
    auto* light = new WorldObjectLight;
    light->GetVariableSet();
    SetText(light, "Type", "LIGHT_DIRECTIONAL");
    light->ReadVariables();
    auto* position = light->GetVariableSet()->FindAs<PQVariableSet>("Position");
    EXPECT_EQ(position->GetLockState(), 2);
    SetText(light, "Type", "LIGHT_POINT");
    light->ReadVariables();
    EXPECT_EQ(position->GetLockState(), 0);
}

TEST_F(LightTest, SwitchedOffLights) {
    WorldObjectContext* room = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "Room");
    struct Case {
        const char* what;
        bool dynamic;
        bool effect;
        bool stays;
    };
    // A light switched off stays registered only if it is dynamic and not an effect light. A
    // static light leaves its scenes, and so does an effect light even though it is dynamic.
    const Case cases[] = {
        {"dynamic level light", true, false, true},
        {"static level light", false, false, false},
        {"effect light", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldObjectLight* light = Point({0, 0, 0});
        light->SetDynamic(c.dynamic);
        light->SetEffectLight(c.effect);
        // Every light must be registered while it is on, or its absence after the switch would say
        // nothing about the switch.
        ASSERT_TRUE(Registered(light, room));
        light->SetOn(false);
        EXPECT_EQ(Registered(light, room), c.stays);
        EXPECT_EQ(Registered(light, m_Root), c.stays);
        delete light;
    }
}

TEST_F(LightTest, SettingsThatDoNotReRegister) {
    WorldObjectContext* room = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "Room");
    WorldObjectLight* light = Point({0, 0, 0});
    ASSERT_TRUE(Registered(light, room));
    // Taking the light out by hand makes a re-registration visible: a setter that places the light
    // again would put it back into the room.
    light->GetRenLight()->RemoveFromScene(&room->GetRenderScene());
    light->SetOn(true);  // the current value
    light->SetAspectRatio(-2);
    light->SetSpotOffset(3);
    EXPECT_FALSE(Registered(light, room));
    // The sign given to these two does not matter. The aspect ratio is kept positive, so -2
    // becomes 2, and the spot offset negative, so 3 becomes -3.
    EXPECT_FLOAT_EQ(light->GetAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(light->GetSpotOffset(), -3.0f);
    // Shows that the light still reaches the room, so its absence above was due to the setters
    // leaving the registration alone.
    light->Refresh();
    EXPECT_TRUE(Registered(light, room));
}

TEST_F(LightTest, ContextOverridesOverTwoPasses) {
    // With range 8 at the origin the light reaches all three zones. ZoneB and ZoneC lie inside
    // ZoneA and on either side of the light, so keeping one out has no bearing on the other.
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "ZoneA");
    WorldObjectContext* b = MakeContext(a, Box({-5, -5, -5}, {0, 5, 5}), "ZoneB");
    WorldObjectContext* c = MakeContext(a, Box({0.5f, -5, -5}, {5, 5, 5}), "ZoneC");
    auto* light = new WorldObjectLight;
    light->GetVariableSet();
    SetText(light, "Type", "LIGHT_POINT");
    SetText(light, "Range", "8");
    SetText(light, "On", "1");
    auto* overrides = light->GetVariableSet()->FindAs<PQVariableSet>("ContextOverrides_New");
    auto* offB = new PQVariableBool("ZoneB");
    offB->SetValue(false);
    overrides->Add(offB);
    auto* onC = new PQVariableBool("ZoneC");
    onC->SetValue(true);
    overrides->Add(onC);
    // An override may also be a string, as this one is, so the reading has to understand "0" and
    // "1" as well as a bool.
    auto* textA = new PQVariableString("ZoneA");
    textA->SetValue("1");
    overrides->Add(textA);
    auto* unknown = new PQVariableBool("Nowhere");
    unknown->SetValue(false);
    overrides->Add(unknown);

    // First pass: no candidates yet, so nothing is excluded; placing fills the candidates.
    light->ReadVariables();
    EXPECT_TRUE(light->GetExcludedContexts().empty());
    EXPECT_EQ(light->GetCandidateContexts().size(), 3u);
    EXPECT_TRUE(Registered(light, b));
    const uint32_t before = light->GetVertexLightSignature();
    // Second pass: ZoneB is kept out; true, "1" and an unknown zone change nothing.
    light->ReadVariables();
    ASSERT_EQ(light->GetExcludedContexts().size(), 1u);
    EXPECT_EQ(*light->GetExcludedContexts().begin(), b);
    EXPECT_FALSE(Registered(light, b));
    EXPECT_TRUE(Registered(light, a));
    EXPECT_TRUE(Registered(light, c));
    EXPECT_EQ(light->GetCandidateContexts().size(), 3u);  // excluded zones stay candidates
    // The set of excluded zones goes into the signature: neither the light's place nor its colour
    // has changed between the two reads.
    EXPECT_NE(light->GetVertexLightSignature(), before);
    // "0" as text excludes too.
    textA->SetValue("0");
    light->ReadVariables();
    // ZoneA joins ZoneB. ZoneC stays lit although the zone around it is now excluded, for an
    // override counts only for the zone it names.
    EXPECT_EQ(light->GetExcludedContexts().size(), 2u);

    // Written back: one bool per candidate, in the order the zones were made.
    light->WriteVariables();
    // Looked up afresh after the write, so the test does not depend on the old set having been
    // kept.
    overrides = light->GetVariableSet()->FindAs<PQVariableSet>("ContextOverrides_New");
    // The entries were added as ZoneB, ZoneC, ZoneA and Nowhere. Writing replaces them from the
    // candidates, so the unknown name is dropped and the order becomes that of the zones.
    ASSERT_EQ(overrides->GetCount(), 3u);
    EXPECT_EQ(overrides->GetMembers()[0]->GetName(), "ZoneA");
    EXPECT_EQ(overrides->GetMembers()[0]->ToString(), "0");
    EXPECT_EQ(overrides->GetMembers()[2]->GetName(), "ZoneC");
    EXPECT_EQ(overrides->GetMembers()[2]->ToString(), "1");

    // A zone that dies leaves both sets.
    delete b;
    // ZoneA and ZoneC remain as candidates and ZoneA as the excluded one. Both sets hold plain
    // pointers, so a zone left in them after its death would be followed by the next placing or
    // writing.
    EXPECT_EQ(light->GetCandidateContexts().size(), 2u);
    EXPECT_EQ(light->GetExcludedContexts().size(), 1u);
}

// The signature is 0 for a directional light, a dynamic one and one that lights models only. For
// the static point light it is a value that changes with the light's settings, and an unchanged
// light must give the same value on each call.
TEST_F(LightTest, VertexLightSignature) {
    WorldObjectContext* room = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "Room");
    (void)room;
    auto* directional = new WorldObjectLight;
    EXPECT_EQ(directional->GetVertexLightSignature(), 0u);
    WorldObjectLight* dynamic = Point({0, 0, 0});
    dynamic->SetDynamic(true);
    EXPECT_EQ(dynamic->GetVertexLightSignature(), 0u);
    WorldObjectLight* models = Point({0, 0, 0});
    models->SetInfluence(LIGHTINFLUENCE_MODELS);
    EXPECT_EQ(models->GetVertexLightSignature(), 0u);

    WorldObjectLight* light = Point({1, 2, 3});
    const uint32_t first = light->GetVertexLightSignature();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(light->GetVertexLightSignature(), first);  // steady
    // Each step changes one setting and compares with the value just before it, so a failure
    // points to the setting that the signature missed.
    light->SetDiffuse({0.9f, 0.1f, 0.1f, 1});
    const uint32_t diffuse = light->GetVertexLightSignature();
    EXPECT_NE(diffuse, first);
    light->SetRange(7);
    const uint32_t range = light->GetVertexLightSignature();
    EXPECT_NE(range, diffuse);
    light->SetOn(false);
    EXPECT_NE(light->GetVertexLightSignature(), range);
}

TEST_F(LightTest, ModifiersAttachAndABadEntryIsReportedOnce) {
    WorldObjectLight::SetReportSink(&CaptureReport);
    g_Reports.clear();
    auto* modifier = new TestModifier;
    modifier->SetName("Flicker_Test");
    auto* light = new WorldObjectLight;
    light->SetName("Lamp_Test");
    auto* list = light->GetVariableSet()->FindAs<PQVariableListAbstractRef>("Modifiers");
    // The list holds names, which are looked up when the light reads its properties; the modifier
    // has to exist by then. A name that finds nothing is reported and skipped, and the good entry
    // beside it is still attached.
    list->Append("Flicker_Test", true);
    list->Append("Nobody_Here", true);
    light->ReadVariables();
    ASSERT_EQ(light->GetModifiers().size(), 1u);
    EXPECT_EQ(modifier->GetLight(), light);
    EXPECT_EQ(modifier->saves, 1);
    ASSERT_EQ(g_Reports.size(), 1u);
    EXPECT_EQ(g_Reports[0], "Error in: Lamp_Test Light modifier does not exist\n");
    // Attaching to the light it already has captures nothing again.
    light->ReadVariables();
    // The modifier may have changed the light by the time of a second read. A second capture would
    // then store the changed state as the light's own.
    EXPECT_EQ(modifier->saves, 1);
    // A modifier that dies leaves the light's list.
    delete modifier;
    // The list holds plain pointers, so a modifier has to take itself out when it dies, or the
    // light would go on using a dead object.
    EXPECT_TRUE(light->GetModifiers().empty());
}

TEST_F(LightTest, LightBlend) {
    WorldObjectContext* room = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "Room");
    struct Case {
        float blend;
        bool inherits;
    };
    // A blend of 1 turns inheriting off and the smaller values tried here turn it on. The
    // comparison with 1 has a tolerance, so 1.000009 counts as 1, yet the blend is stored as given
    // and not snapped to 1.
    const Case cases[] = {{1.0f, false}, {1.0f + 0.000009f, false}, {0.0f, true}, {0.5f, true}};
    for (const Case& c : cases) {
        room->SetLightBlend(c.blend);
        EXPECT_EQ(room->GetInheritLights(), c.inherits) << c.blend;
        EXPECT_EQ(room->GetLightBlend(), c.blend);
    }
}

TEST_F(LightTest, ADirectionalLightReachesEveryZoneWithoutPropagation) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({100, -10, -10}, {110, 10, 10}), "B");
    // Zone B refuses inherited lights and must still get the sun, which shows that a directional
    // light is registered directly and not handed down from the root.
    b->SetInheritLights(false);
    auto* sun = new WorldObjectLight;
    sun->UpdateContext();
    for (WorldObjectContext* c : {m_Root, a, b}) EXPECT_TRUE(Registered(sun, c));
    // The walk itself never takes it anywhere.
    sun->GetRenLight()->RemoveFromAllScenes();
    ContextSet candidates{a, b};
    a->PropagateLight(sun, candidates, true);
    EXPECT_FALSE(Registered(sun, a));
    // The walk returns without taking the candidates it would have visited out of the set, so both
    // are still there.
    EXPECT_EQ(candidates.size(), 2u);
}

TEST_F(LightTest, PortalsPassLightsStandingBeforeThem) {
    // Two closed rooms side by side along z, a portal on z = 0 facing -z from A into B.
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 0}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({-10, -10, 0.001f}, {10, 10, 10}), "B");
    // With inheriting off in both rooms, a portal is the only way for a light to get from A to B.
    // Without this the light could arrive through the root and the portal checks would prove
    // nothing.
    a->SetInheritLights(false);
    b->SetInheritLights(false);
    auto* portal = new WorldObjectPortal;
    portal->SetObserver(a);
    portal->SetDestination(b);
    portal->UpdateContext();
    // The light stands 2 units before the plane with range 5, so it reaches 3 units into B.
    WorldObjectLight* before = Point({0, 0, -2});
    EXPECT_TRUE(Registered(before, a));
    EXPECT_TRUE(Registered(before, b));
    // Behind the plane (the portal's box still within its reach): not passed, though B lies
    // within the light's reach.
    auto* back = new WorldObjectPortal;
    back->SetObserver(a);
    back->SetDestination(b);
    // Moving the quad to z = -4 puts the light at z = -2 on its far side, 2 units away and well
    // within range 5. Only the side on which the light stands can then keep it out of B.
    for (int i = 0; i < 4; ++i) back->SetVertex(i, back->GetVertex(i) + Vec3{0, 0, -4});
    portal->SetActive(false);
    // The position is the same as before; the call has the light placed again now that only the
    // moved portal is active.
    before->SetPosition({0, 0, -2});
    EXPECT_FALSE(Registered(before, b));

    // A cycle of portals registers each zone once.
    portal->SetActive(true);
    auto* returning = new WorldObjectPortal;
    returning->SetObserver(b);
    returning->SetDestination(a);
    // The way back keeps the first portal's vertex order and so faces the same way, which leaves
    // the light standing before it too. The walk can then go from A to B and on to A, and has to
    // notice that it has been there.
    for (int i = 0; i < 4; ++i) returning->SetVertex(i, portal->GetVertex(i) + Vec3{0, 0, 0.5f});
    before->Refresh();
    for (WorldObjectContext* c : {a, b}) {
        const auto& lights = c->GetRenderScene().GetSecondaryLights2();
        // Counted in the scene's own list, where a second registration would show as a second
        // entry and light the zone twice.
        EXPECT_EQ(std::count(lights.begin(), lights.end(), before->GetRenLight()), 1);
    }
}

TEST_F(LightTest, ShadowOnlyMarking) {
    WorldObjectContext::SetShadowSettingsSource(&ShadowSettings);
    WorldObjectContext* seen = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "Seen");
    WorldObjectContext* caster = MakeContext(m_Root, Box({20, -10, -10}, {30, 10, 10}), "Caster");
    seen->AddShadowDependency(caster);
    // A context that names itself must not turn its own scene into a shadow-only one; the checks
    // on seen below cover this.
    seen->AddShadowDependency(seen);
    struct Case {
        int shadows;
        int dependencies;
        bool seenInherits;
        bool casterInherits;
        bool casterQueued;
    };
    // The caster is queued only with shadows at 1, dependencies at 1 and both contexts inheriting
    // lights. Each later row changes one of these four from the first row. A dependency setting of
    // 2 queues nothing, so the value is not a plain on or off.
    const Case cases[] = {
        {1, 1, true, true, true},   {0, 1, true, true, false}, {1, 0, true, true, false},
        {1, 2, true, true, false},  {1, 1, false, true, false}, {1, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        g_Shadow = {c.shadows, c.dependencies};
        seen->SetInheritLights(c.seenInherits);
        caster->SetInheritLights(c.casterInherits);
        seen->MarkSceneVisible(false);
        EXPECT_TRUE(seen->GetRenderScene().IsQueued());
        EXPECT_FALSE(seen->GetRenderScene().IsShadowOnly());
        EXPECT_EQ(caster->GetRenderScene().IsQueued(), c.casterQueued);
        EXPECT_EQ(caster->GetRenderScene().IsShadowOnly(), c.casterQueued);
        // Seen itself later in the frame: drawn fully.
        caster->MarkSceneVisible(false);
        // Being seen wins over being needed for shadows. If the mark stayed, a zone in plain view
        // would be missing from the picture and only its shadows would show.
        EXPECT_FALSE(caster->GetRenderScene().IsShadowOnly());
        for (WorldObjectContext* x : {seen, caster}) {
            // The render manager outlives the case, so both scenes are taken from it and their
            // flags cleared. Otherwise a caster queued in one case would still count as queued in
            // the next.
            RenderManager::Instance().ForgetScene(&x->GetRenderScene());
            x->GetRenderScene().ClearFrameFlags();
        }
    }
}

// A context that dies leaves every dependency list that names it, and the lists it names forget
// it, whatever the order of the deaths (each step checked under the address checker).
TEST_F(LightTest, ShadowDependenciesForgetDeadContexts) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {0, 10, 10}), "Apse");
    WorldObjectContext* b = MakeContext(m_Root, Box({0, -10, -10}, {10, 10, 10}), "Byre");
    WorldObjectContext* c = MakeContext(m_Root, Box({10, -10, -10}, {20, 10, 10}), "Croft");
    // The links cover the awkward shapes: a repeated one from a to b, a and c naming each other,
    // and b naming itself. Deleting b has to remove all of its entries from a's list and leave c
    // in place.
    a->AddShadowDependency(b);
    a->AddShadowDependency(c);
    a->AddShadowDependency(b);
    c->AddShadowDependency(a);
    b->AddShadowDependency(b);
    delete b;
    EXPECT_EQ(a->GetShadowDependencies(), (std::vector<WorldObjectContext*>{c}));
    c->ClearShadowDependencies();
    c->AddShadowDependency(a);
    // Here a names c and c names a, so both directions must be undone: c's list loses a, and c
    // must not keep a record of a as a context that names it.
    delete a;
    EXPECT_TRUE(c->GetShadowDependencies().empty());
    // A context that names itself is at both ends of the link, so clearing its list also changes
    // the record of who names it while that same context is being worked on.
    c->AddShadowDependency(c);
    c->ClearShadowDependencies();
    EXPECT_TRUE(c->GetShadowDependencies().empty());
}

// ---- The torch ------------------------------------------------------------------------------

class TorchTest : public LightTest {
protected:
    void SetUp() override {
        LightTest::SetUp();
        GameTime::SetSessionClock(&m_Clock);
        m_Torch = new WorldObjectLightTorch;
    }
    void At(double time) { m_Clock.Reset(time); }
    GameTime m_Clock;
    WorldObjectLightTorch* m_Torch = nullptr;
};

TEST_F(TorchTest, ANewTorch) {
    EXPECT_FALSE(m_Torch->IsOn());
    EXPECT_FALSE(m_Torch->IsActive());
    // The two times start as different values below zero, so neither can be taken for a switch
    // made on a clock that starts at 0.
    EXPECT_EQ(m_Torch->GetTimeOn(), -1.0);
    EXPECT_EQ(m_Torch->GetTimeOff(), -2.0);
    EXPECT_EQ(m_Torch->GetType(), LIGHT_SPOT);
    // In radians, just under 75 degrees.
    EXPECT_FLOAT_EQ(m_Torch->GetAngle(), 1.3089006f);
    EXPECT_FLOAT_EQ(m_Torch->GetRange(), 25.0f);
    EXPECT_FLOAT_EQ(m_Torch->GetMultiplier(), 2.0f);
    EXPECT_EQ(m_Torch->GetPriority(), LIGHTPRIORITY_HIGH);
    EXPECT_TRUE(m_Torch->GetDynamic());
    EXPECT_EQ(m_Torch->GetDirection().y, 1.0f);
    const std::string& texture = m_Torch->GetSpotTexture().GetName();
    EXPECT_NE(texture.find("TEXTURES"), std::string::npos) << texture;
    // Only the last 11 characters, the length of the file name, are compared, because the folder
    // part in front of them is left open here.
    EXPECT_EQ(texture.substr(texture.size() - 11), "TORCH2D.TGA") << texture;
    // Its text: the game object's properties and the quick-save set, no light's.
    PQVariableSet* set = m_Torch->GetVariableSet();
    // The torch does not offer the usual light properties, so its range or type cannot be changed
    // through the property text; what its constructor sets stays in force.
    for (const char* name : {"Type", "Range", "Position", "Modifiers"})
        EXPECT_EQ(set->Find(name), nullptr) << name;
    EXPECT_NE(set->Find("QUICKSAVE_WorldObjectLightTorch"), nullptr);
}

// Fading in takes 0.1 seconds and fading out 0.5. At 10.05 the brightness is 0.05 / 0.1 = 0.5, and
// at 20.1 it is 1 - 0.1 / 0.5 = 0.8.
TEST_F(TorchTest, FadesInAndOut) {
    At(10);
    m_Torch->Switch(true);
    EXPECT_TRUE(m_Torch->IsOn());
    EXPECT_TRUE(m_Torch->IsActive());
    At(10.05);
    m_Torch->Process();
    EXPECT_NEAR(m_Torch->GetBrightness(), 0.5f, 1e-4f);
    EXPECT_NEAR(m_Torch->GetDiffuse().x, 0.5f, 1e-4f);
    // IsOn is true from the moment of the switch, while IsSwitchedOn waits until the fade-in is
    // complete. The difference decides whether a later switch off is accepted.
    EXPECT_FALSE(m_Torch->IsSwitchedOn());
    At(10.11);
    m_Torch->Process();
    EXPECT_EQ(m_Torch->GetBrightness(), 1.0f);
    EXPECT_TRUE(m_Torch->IsSwitchedOn());
    EXPECT_FALSE(m_Torch->IsActive());
    EXPECT_EQ(m_Torch->GetSpecular().x, 1.0f);

    At(20);
    m_Torch->Switch(false);
    At(20.1);
    m_Torch->Process();
    EXPECT_NEAR(m_Torch->GetBrightness(), 0.8f, 1e-4f);
    // The torch counts as on until the fade-out has finished, for it still gives light. Only the
    // Process call past 20.5 clears the states.
    EXPECT_TRUE(m_Torch->IsOn());
    At(20.51);
    m_Torch->Process();
    EXPECT_EQ(m_Torch->GetBrightness(), 0.0f);
    EXPECT_FALSE(m_Torch->IsOn());
    EXPECT_FALSE(m_Torch->IsSwitchedOn());
    EXPECT_FALSE(m_Torch->IsActive());
}

TEST_F(TorchTest, SwitchesDuringAFade) {
    At(10);
    m_Torch->Switch(true);
    At(10.05);
    m_Torch->Switch(false);  // ignored: the fade-in has not completed
    // The time kept for switching on is the end of the fade, 10 + 0.1, and the ignored switch must
    // leave it as it was.
    EXPECT_NEAR(m_Torch->GetTimeOn(), 10.1, 1e-12);
    m_Torch->Toggle();  // restarts the fade-in
    EXPECT_EQ(m_Torch->GetTimeOff(), 10.05);
    m_Torch->Process();
    // Processed at the very moment of the restart, so the brightness is 0 and not the 0.5 that the
    // first fade would have reached by 10.05.
    EXPECT_EQ(m_Torch->GetBrightness(), 0.0f);
    EXPECT_TRUE(m_Torch->IsOn());
}

TEST_F(TorchTest, SetImmediate) {
    m_Torch->SetImmediate(false);  // already off
    EXPECT_FALSE(m_Torch->IsOn());
    // The off state leaves a specular of 0.1 and not 0, and it is applied even though the torch
    // was off already.
    EXPECT_EQ(m_Torch->GetSpecular().x, 0.1f);
    m_Torch->SetImmediate(true);
    EXPECT_TRUE(m_Torch->IsOn());
    EXPECT_TRUE(m_Torch->IsSwitchedOn());
    // The switch takes full effect in the call itself: no fade is started, so no Process call is
    // needed to finish it.
    EXPECT_FALSE(m_Torch->IsActive());
    EXPECT_EQ(m_Torch->GetDiffuse().x, 1.0f);
}

TEST_F(TorchTest, QuickSaveInSinglePrecision) {
    PQVariableSet* group =
        m_Torch->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_WorldObjectLightTorch");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLockState(), 2);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    m_Torch->WriteVariables();
    EXPECT_EQ(group->Find("GetIsOn")->ToString(), "0");
    EXPECT_EQ(group->Find("GetIsActive")->ToString(), "0");
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_dTimeOn")->Get(), -1.0f);
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_dTimeOff")->Get(), -2.0f);
    // The set is locked before the write and locked again after it, so writing must not leave it
    // open. The test has to unlock it below before it can change the values.
    EXPECT_EQ(group->GetLockState(), 2);

    group->SetLocked(0);
    group->FindAs<PQVariableFloat>("m_dTimeOn")->SetValue(10.1f);
    group->Find("GetIsOn")->FromString("1", true);
    group->Find("m_bSwitchedOn")->FromString("1", true);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    m_Torch->ReadVariables();
    // The torch keeps its times in double precision but the save holds floats, so 10.1 comes back
    // as the float nearest to it, about 10.1000004. Comparing with 10.1 itself would fail.
    EXPECT_EQ(m_Torch->GetTimeOn(), static_cast<double>(10.1f));
    EXPECT_TRUE(m_Torch->IsOn());
    EXPECT_TRUE(m_Torch->IsSwitchedOn());
    // Outside a quick save nothing is read.
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    // A value that differs from the one already read, so that taking it over outside a quick save
    // would show.
    group->FindAs<PQVariableFloat>("m_dTimeOn")->SetValue(3.0f);
    m_Torch->ReadVariables();
    EXPECT_EQ(m_Torch->GetTimeOn(), static_cast<double>(10.1f));
}

// The torch, as the atmosphere's second light, lights every zone it overlaps, without the walk.
TEST_F(TorchTest, AsTheSecondLightItLightsEveryZoneItOverlaps) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "A");
    // The gap between the zones and their closed inheriting leave no ordinary way from A to B. The
    // torch at x = 8 with range 25 still overlaps both boxes, and being the second light is what
    // brings it into B.
    WorldObjectContext* b = MakeContext(m_Root, Box({10.5f, -10, -10}, {20, 10, 10}), "B");
    a->SetInheritLights(false);
    b->SetInheritLights(false);
    RenAtmosphere::Instance().m_SecondLight = m_Torch->GetRenLight();
    m_Torch->SetImmediate(true);
    m_Torch->SetPosition({8, 0, 0});
    EXPECT_TRUE(Registered(m_Torch, a));
    EXPECT_TRUE(Registered(m_Torch, b));  // no portal leads there
    // The atmosphere is a single shared object holding a plain pointer to the torch's render
    // light, so the pointer is cleared before the torch goes. The refresh then places the torch by
    // the ordinary walk, which cannot reach B.
    RenAtmosphere::Instance().m_SecondLight = nullptr;
    m_Torch->Refresh();
    EXPECT_FALSE(Registered(m_Torch, b));
}

}  // namespace
