// The light modifier that carries a light along with a bone of an animated model: what it takes
// from the bone matrix, when it leaves the light alone, and what a quick save keeps.
#include <gtest/gtest.h>

#include <memory>

#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "models/LightModifierAnimate.h"
#include "models/ModelAnimated.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"
#include "tests/models/ModelsSupport.h"
#include "world/Atmospherics.h"
#include "world/WorldObjectLight.h"

namespace {

using namespace models_test;

// The checks don't abort, so a failure reports every component that is off and the test goes on to
// its remaining cases and deletes.
void ExpectVec(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Matrices here act on row vectors: rows 0 to 2 are the bone's axes and row 3 is its translation.
// The tests expect row 3 as the light's position, row 1 as its direction and row 0 as its local X.
Vec3 Row(const Matrix44& m, int row) {
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

// The light's own place must differ from the bone's in all three values, or following and staying
// put would look the same: (3, 4, 5) here against (10, 20, 30) for the bone, and untilted axes
// against rotated ones.
const Vec3 kLightPosition{3, 4, 5};
const Vec3 kLightDirection{0, 0, 1};
const Vec3 kLightLocalX{1, 0, 0};

class LightModifierAnimateTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        // Matrices: the world, then one per component; the lantern hangs from the second.
        auto* render = new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1})}, {MatrixIdentity(), MatrixIdentity()});
        // The last argument picks the bone's entry in the instance's matrices, where 0 to 2 are
        // valid here.
        auto* frame = new Bone("Frame", MatrixIdentity(), 0);
        frame->AddChild(new Bone("Lantern", MatrixIdentity(), 2));
        frame->AddChild(new Bone("Broken", MatrixIdentity(), 3));  // one past the instance's matrices
        frame->AddChild(new Bone("Negative", MatrixIdentity(), -4));
        render->SetSkeleton(std::make_unique<Skeleton>(frame));
        MakeModel("Model_Wagon", render);
        Load(Placed("class_ModelAnimated", "Wagon"));
        m_Wagon = Find<ModelAnimated>("Wagon");
        ASSERT_NE(m_Wagon, nullptr);
        std::vector<Matrix44>& matrices = m_Wagon->GetRenderInstance()->GetMatrices();
        // Guards the write to entry 2 below, and keeps entry 3 of "Broken" exactly one past the
        // end.
        ASSERT_EQ(matrices.size(), 3u);
        // Rotation comes first, so row 3 stays exactly (10, 20, 30) and rows 0 and 1 are tilted
        // unit axes. The other order would rotate the translation as well.
        m_Bone = MatrixMultiply(MatrixRotationYawPitchRoll(0.4f, -0.3f, 0.2f), MatrixTranslation(10, 20, 30));
        // Written straight into the instance in place of an animated pose. These tests never call
        // the wagon's Process, so the value stays as set.
        matrices[2] = m_Bone;

        m_Light = new WorldObjectLight;
        m_Light->SetRenderPosition(kLightPosition);
        m_Light->SetDirection(kLightDirection);
        m_Light->SetLocalX(kLightLocalX);
    }
    void TearDown() override {
        // The quick save test changes the global phase, and a failed ASSERT there returns before
        // it is set back. Resetting it here keeps that phase out of later tests.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        delete m_Light;
        ModelsTest::TearDown();
        // Deleting null does nothing, so this also holds when no instance exists.
        delete Atmospherics::Existing();
    }
    static std::string Placed(const std::string& cls, const std::string& name, const std::string& body = "") {
        return cls + ":\n{\n\t__GUID: { \"" + name + "\" }\n\tResourceRef: { \"Model_Wagon\" }\n" + body + "}\n";
    }
    // A modifier read from text, attached to the light.
    LightModifierAnimate* Modifier(const std::string& model, const std::string& bone, bool position,
                                   bool orientation) {
        // The texts go in before ReadVariables, which turns them into the modifier's settings, and
        // the light is attached last, once those are known. The caller deletes the result.
        auto* modifier = new LightModifierAnimate;
        SetText(*modifier, "ModelObject", model);
        SetText(*modifier, "BoneName", bone);
        SetText(*modifier, "AffectPosition", position ? "1" : "0");
        SetText(*modifier, "AffectOrientation", orientation ? "1" : "0");
        modifier->ReadVariables();
        modifier->SetLight(m_Light, true);
        return modifier;
    }
    void ExpectLightAtHome() {
        ExpectVec(m_Light->GetPosition(), kLightPosition);
        ExpectVec(m_Light->GetDirection(), kLightDirection);
        ExpectVec(m_Light->GetLocalX(), kLightLocalX);
    }

    ModelAnimated* m_Wagon = nullptr;
    WorldObjectLight* m_Light = nullptr;
    Matrix44 m_Bone;
};

TEST_F(LightModifierAnimateTest, TheLightFollowsWhatTheBoneGivesAndGoesBackWhenStopped) {
    struct Case {
        bool position, orientation;
    };
    // Each flag is tried alone and then both together. With position only, the light must sit at
    // (10, 20, 30) and still point along (0, 0, 1). The case with neither flag is in the next
    // test.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.position << c.orientation);
        LightModifierAnimate* modifier = Modifier("Wagon", "Lantern", c.position, c.orientation);
        EXPECT_EQ(modifier->GetModel(), m_Wagon);
        EXPECT_EQ(modifier->GetBoneKey(), Hash(std::string("Lantern")));
        modifier->Process();
        ExpectVec(m_Light->GetPosition(), c.position ? Row(m_Bone, 3) : kLightPosition);
        ExpectVec(m_Light->GetDirection(), c.orientation ? Row(m_Bone, 1) : kLightDirection);
        ExpectVec(m_Light->GetLocalX(), c.orientation ? Row(m_Bone, 0) : kLightLocalX);
        modifier->SetActive(false);
        ExpectLightAtHome();
        modifier->SetActive(true);
        // Moves the light off its place again; otherwise the check after the delete would pass
        // without the destructor restoring anything.
        modifier->Process();
        delete modifier;  // gives the light back too
        ExpectLightAtHome();
        // The light is shared by all three cases, so a modifier left in its list would be a
        // dangling pointer in the next one.
        EXPECT_TRUE(m_Light->GetModifiers().empty());
    }
}

TEST_F(LightModifierAnimateTest, LeavesTheLightAloneWhenItCannotFollow) {
    // The crate uses the same render model, skeleton included, so a "Lantern" bone exists there
    // too and only the object's class sets this case apart.
    Load(Placed("class_ModelDetailDynamic", "Crate"));
    struct Case {
        const char* what;
        const char* model;
        const char* bone;
        bool affect;
        bool lightOff;
    };
    const Case cases[] = {
        {"no bone of that name", "Wagon", "Mast", true, false},
        {"bone entry past the matrices", "Wagon", "Broken", true, false},
        {"negative bone entry", "Wagon", "Negative", true, false},
        {"a model that is not animated", "Crate", "Lantern", true, false},
        {"no model", "", "Lantern", true, false},
        {"nothing to affect", "Wagon", "Lantern", false, false},
        {"the light is off", "Wagon", "Lantern", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Light->SetOn(!c.lightOff);
        LightModifierAnimate* modifier = Modifier(c.model, c.bone, c.affect, c.affect);
        modifier->Process();
        // Checked before the delete, because deleting a modifier gives the light back and would
        // hide a wrong move.
        ExpectLightAtHome();
        delete modifier;
    }
    // The last case left the light off. Still off, it would stay in place for that reason alone,
    // and the check below would prove nothing about the dead model.
    m_Light->SetOn(true);

    // A model that dies under the modifier is never read again.
    LightModifierAnimate* modifier = Modifier("Wagon", "Lantern", true, true);
    delete m_Wagon;
    EXPECT_EQ(modifier->GetModel(), nullptr);
    EXPECT_EQ(modifier->FindBoneMatrix(), nullptr);
    modifier->Process();
    ExpectLightAtHome();
    delete modifier;
}

TEST_F(LightModifierAnimateTest, AQuickSaveKeepsTheLightsOwnPlace) {
    LightModifierAnimate* modifier = Modifier("Wagon", "Lantern", true, true);
    // Without this step the light's current place and its own place would be equal, and the save
    // could hold either one unnoticed. Now the light is at (10, 20, 30) while (3, 4, 5) must be
    // saved.
    modifier->Process();  // the light hangs from the bone now

    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    modifier->WriteVariables();
    PQVariableSet* set = modifier->GetVariableSet();
    EXPECT_EQ(set->FindAs<PQVariableAbstractRef>("ModelObject")->ToString(), "Wagon");
    auto* group = set->FindAs<PQVariableSet>("QUICKSAVE_LightModifierAnimate");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLockState(), 2);
    ExpectVec(group->FindAs<PQVariableSetVector3>("m_OriginalPosition")->GetValue(), kLightPosition);
    ExpectVec(group->FindAs<PQVariableSetVector3>("m_OriginalDirection")->GetValue(), kLightDirection);
    ExpectVec(group->FindAs<PQVariableSetVector3>("m_OriginalLocalX")->GetValue(), kLightLocalX);

    // The quick load: the light re-attaches its modifier where the bone put it, which captures
    // nothing; the saved place comes from the save.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    auto* loaded = new LightModifierAnimate;
    // The saved variables are copied in before ReadVariables takes them up, and the phase must
    // still be the quick save read at that point.
    set->CopyInto(*loaded->GetVariableSet(), true, true);
    loaded->SetLight(m_Light, true);
    loaded->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(loaded->GetModel(), m_Wagon);
    EXPECT_EQ(loaded->GetBoneName(), "Lantern");
    ExpectVec(loaded->GetSavedPosition(), kLightPosition);
    ExpectVec(loaded->GetSavedDirection(), kLightDirection);
    ExpectVec(loaded->GetSavedLocalX(), kLightLocalX);
    // Both modifiers refer to the same light, so the first lets go of it before the loaded one is
    // stopped and its saved values are put to the test.
    modifier->SetLight(nullptr, false);
    delete modifier;
    loaded->SetActive(false);
    ExpectLightAtHome();
    delete loaded;
}

TEST_F(LightModifierAnimateTest, ALevelsLightAttachesItByName) {
    // The lamp names a modifier that is defined after it in the text, so the reference has to
    // resolve whatever the order of the objects.
    Load("class_WorldObjectLight:\n{\n\t__GUID: { \"Lamp\" }\n\tType: { \"LIGHT_POINT\" }\n"
         "\tModifiers: { [ \"Swing\" ] }\n}\n"
         "class_LightModifierAnimate:\n{\n\t__GUID: { \"Swing\" }\n\tModelObject: { \"Wagon\" }\n"
         "\tBoneName: { \"Lantern\" }\n\tAffectPosition: { \"1\" }\n}\n");
    auto* lamp = Find<WorldObjectLight>("Lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->GetModifiers().size(), 1u);
    auto* swing = dynamic_cast<LightModifierAnimate*>(lamp->GetModifiers()[0]);
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->GetLight(), lamp);
    EXPECT_TRUE(swing->IsActive());
    // The text gives the lamp no position, so its starting place is read here, before Process
    // moves it.
    const Vec3 home = lamp->GetPosition();
    swing->Process();
    ExpectVec(lamp->GetPosition(), Row(m_Bone, 3));
    // The modifier goes first, while the lamp still exists to be given back its place and checked.
    // The fixture deletes only its own light, so the lamp is deleted here.
    delete swing;
    ExpectVec(lamp->GetPosition(), home);
    delete lamp;
}

}  // namespace
