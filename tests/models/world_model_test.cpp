// World models: angles read back from matrices, the properties of old layouts, bounds and
// component matrices, collision shapes from the collidable info, shader overrides and the
// conversion to terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <typeinfo>

#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelDetailDynamic.h"
#include "models/ModelTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/models/TerrainDepthMap.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

namespace {

using namespace models_test;

class WorldModelTest : public ModelsTest {};

// Makes the script text of one object: the class header, the name in __GUID, then the body as
// given. The body brings its own tabs and line ends, and since the text closes with "}\n", several
// results can be joined and loaded in one go.
std::string Placed(const std::string& cls, const std::string& name, const std::string& body) {
    return cls + ":\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n";
}

// Angles are written in degrees, while the models answer in radians: a Heading of 90 is read as
// kPi / 2.
std::string AngleBlock(float heading, float pitch, float roll) {
    std::ostringstream out;
    out << "\tAngle:\n\t{\n\t\tHeading: { \"" << heading << "\" }\n\t\tPitch: { \"" << pitch
        << "\" }\n\t\tRoll: { \"" << roll << "\" }\n\t}\n";
    return out.str();
}

// Writes the model's present state into its variable set first, so the value returned is the one
// that would be saved, not the one loaded. A missing set or member gives NAN, which fails every
// EXPECT_NEAR because no comparison with it holds.
float Written(WorldObjectModel& model, const char* set, const char* member) {
    model.WriteVariables();
    auto* group = model.GetVariableSet()->FindAs<PQVariableSet>(set);
    auto* value = group ? group->FindAs<PQVariableFloat>(member) : nullptr;
    return value ? value->Get() : NAN;
}

// Each row goes from text to the model's matrix and back through the written angles. The
// comparison is direct, so a heading of -170 must not come back as 190, though both are the same
// turn. Pitch stops at +-89, since straight up heading and roll turn about the same axis and
// cannot be told apart.
TEST_F(WorldModelTest, AnglesSurviveAWriteAndReadBack) {
    struct Row {
        float heading, pitch, roll;
    };
    // Rolls beyond +-90 degrees come back through the branch for an upside-down up axis.
    const Row rows[] = {{90, 0, 0}, {0, 0, 120}, {45, 30, -135}, {-170, 0, 100}, {10, 89, 0}, {10, -89, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.heading << " " << row.pitch << " " << row.roll);
        Load(Placed("class_WorldObjectModel", "Turned", AngleBlock(row.heading, row.pitch, row.roll)));
        auto* model = Find<WorldObjectModel>("Turned");
        ASSERT_NE(model, nullptr);
        EXPECT_NEAR(Written(*model, "Angle", "Heading"), row.heading, 0.01f);
        EXPECT_NEAR(Written(*model, "Angle", "Pitch"), row.pitch, 0.01f);
        EXPECT_NEAR(Written(*model, "Angle", "Roll"), row.roll, 0.01f);
        // The next row loads another object under the same name, so this one must be gone before
        // Find looks again.
        delete model;
    }
}

TEST_F(WorldModelTest, AnglesStayFiniteStraightUpAndWhenRoundingPassesOne) {
    Matrix44 up = MatrixRotationYawPitchRoll(0.3f, kPi / 2, 0.2f);
    // One float step past -1 where the sine of the pitch stands: an arcsine of it would be NaN.
    // The rest of that row is zero, and the 1e-7 below leaves a trace of rounding in the first
    // row, so the other angles are worked out from almost nothing.
    Matrix44 past = MatrixIdentity();
    past.m[2][1] = -1.0000001f;  // |m32| above 1 by rounding
    past.m[2][0] = past.m[2][2] = 0.0f;
    past.m[0][1] = 1e-7f;
    for (const Matrix44& m : {up, past}) {
        const Vec3 angles = WorldObjectMatrix::AnglesOf(m);
        EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z));
        // The tolerance is wide because the arcsine is steep near 1: an error of 1e-7 in the sine
        // is already sqrt(2e-7), about 0.00045 radians, in the angle. The sign of the pitch is
        // left open.
        EXPECT_NEAR(std::fabs(angles.x), kPi / 2, 1e-3f);
    }
}

TEST_F(WorldModelTest, OldLayoutsAreConverted) {
    // Both resources exist before the scripts name them. None is made as Editor_Model_Warrior, so
    // the second object can find its model only through the renaming.
    MakeModel("AIModel_Warrior");
    MakeModel("Model_Skiff");
    // The old override member is dropped; the nested entity set gives model and placement.
    Load(Placed("class_WorldObjectModel", "Skiff",
                "\tShader Overrides: { [ ] }\n"
                "\tAIEntity:\n\t{\n\t\tResourceRef: { \"Model_Skiff\" }\n"
                "\t\tPosition:\n\t\t{\n\t\t\tx: { \"5\" }\n\t\t\ty: { \"6\" }\n\t\t\tz: { \"7\" }\n\t\t}\n" +
                    std::string("\t\tAngle:\n\t\t{\n\t\t\tHeading: { \"90\" }\n\t\t}\n") +
                    "\t\tDummyEntity: { \"0\" }\n\t}\n"));
    auto* skiff = Find<WorldObjectModel>("Skiff");
    ASSERT_NE(skiff, nullptr);
    PQVariableSet* set = skiff->GetVariableSet();
    EXPECT_EQ(set->Find("Shader Overrides"), nullptr);
    EXPECT_EQ(skiff->GetModel(), Find<ResourceObjectModel>("Model_Skiff"));
    EXPECT_NEAR(skiff->GetPosition().x, 5, 1e-5);
    EXPECT_NEAR(skiff->GetPosition().z, 7, 1e-5);
    EXPECT_NEAR(skiff->GetAngles().y, kPi / 2, 1e-4);
    auto* nested = set->FindAs<PQVariableSet>("AIEntity");
    ASSERT_NE(nested, nullptr);
    // Members taken over by the object leave the nested set, while DummyEntity, which the
    // conversion does not use, keeps its place there. The set itself therefore stays.
    EXPECT_EQ(nested->Find("ResourceRef"), nullptr);
    EXPECT_EQ(nested->Find("Position"), nullptr);
    EXPECT_NE(nested->Find("DummyEntity"), nullptr);

    // Without a model reference the nested set is left alone; the old warrior name is renamed.
    Load(Placed("class_WorldObjectModel", "Walker",
                "\tResourceRef: { \"Editor_Model_Warrior\" }\n"
                "\tAIEntity:\n\t{\n\t\tPosition:\n\t\t{\n\t\t\tx: { \"9\" }\n\t\t}\n\t}\n"));
    auto* walker = Find<WorldObjectModel>("Walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetModel(), Find<ResourceObjectModel>("AIModel_Warrior"));
    // The nested x of 9 is not taken over: the reference stands on the object itself and not in
    // the nested set, so the conversion does not apply and Position remains where it was read.
    EXPECT_EQ(walker->GetPosition().x, 0.0f);
    EXPECT_NE(walker->GetVariableSet()->FindAs<PQVariableSet>("AIEntity")->Find("Position"), nullptr);
    delete skiff;
    delete walker;
}

TEST_F(WorldModelTest, ShadowAtlasFlagsBelongToThePlainClassAndTheReceiverIsLocked) {
    const std::string flags = "\tShadowAtlasCaster: { \"1\" }\n\tShadowAtlasReceiver: { \"1\" }\n";
    // Both objects get the same two flags, so the difference in the answers can come only from
    // their class.
    Load(Placed("class_WorldObjectModel", "Plain", flags) + Placed("class_ModelDetailDynamic", "Derived", flags));
    auto* plain = Find<WorldObjectModel>("Plain");
    auto* derived = Find<WorldObjectModel>("Derived");
    ASSERT_TRUE(plain && derived);
    EXPECT_TRUE(plain->IsShadowAtlasCaster());
    EXPECT_TRUE(plain->IsShadowAtlasReceiver());
    EXPECT_FALSE(derived->IsShadowAtlasCaster());
    EXPECT_FALSE(derived->IsShadowAtlasReceiver());
    plain->WriteVariables();
    // The lock is looked at after WriteVariables, on the member as the write leaves it in the set.
    EXPECT_EQ(plain->GetVariableSet()->Find("ShadowAtlasReceiver")->GetLockState(), 2);
    // Without a model "Render" is neither applied nor written.
    EXPECT_FALSE(plain->GetRenderInstance()->IsVisible());
    delete plain;
    delete derived;
}

TEST_F(WorldModelTest, BoundsComeFromTheEightTransformedCornersAndComponentsFollowTheWorld) {
    Matrix44 part = MatrixTranslation(0, 2, 0);
    // The first box is that of the whole model and the second that of its one part. The instance's
    // matrices follow the same order: entry 0 is the world matrix, entry 1 the part's.
    ResourceObjectModel* resource =
        MakeModel("Model_Post", new BoxModel({Bounds({0, 0, 0}, {4, 1, 2}), Bounds({0, 0, 0}, {1, 1, 1})}, {part}));
    auto* post = new WorldObjectModel;
    post->SetName("Post");
    post->SetModel(resource);
    post->SetRotation(0, kPi / 2, 0);  // heading 90: x goes to -z
    post->SetPosition({10, 0, 10});
    // Worked through for the far corner: (4, 1, 2) turned by 90 degrees is (2, 1, -4), and moved
    // by (10, 0, 10) it is (12, 1, 6). The model's origin lands on (10, 0, 10), so x runs from 10
    // to 12 and z from 6 to 10.
    const AABoundingBox& box = post->GetWorldBox();
    EXPECT_NEAR(box.GetMin().x, 10, 1e-4);
    EXPECT_NEAR(box.GetMax().x, 12, 1e-4);
    EXPECT_NEAR(box.GetMin().z, 6, 1e-4);
    EXPECT_NEAR(box.GetMax().z, 10, 1e-4);
    const std::vector<Matrix44>& matrices = post->GetRenderInstance()->GetMatrices();
    ASSERT_EQ(matrices.size(), 2u);
    // Vectors are rows, so the part's own transform comes first and the world second. The part
    // lifted by 2 ends at (10, 2, 10); the other order would turn and move before lifting.
    const Matrix44 expected = MatrixMultiply(part, matrices[0]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(matrices[1].m[r][c], expected.m[r][c]);
    // Placed in the root: the instance joined its render scene.
    EXPECT_EQ(post->GetContext(), m_Root);
    EXPECT_EQ(post->GetRenderInstance()->GetScene(), &m_Root->GetRenderScene());
    delete post;
}

// The box the eight corners of the model box give through the matrix, each corner transformed.
AABoundingBox CornerBox(const AABoundingBox& model, const Matrix44& world) {
    const Vec3 minimum = model.GetMin();
    // The far corners are built as minimum plus extent and not taken from the maximum: in floats,
    // minimum + (maximum - minimum) can miss the maximum by the last bit, and the test below
    // compares without tolerance.
    const Vec3 extent = model.GetMax() - minimum;
    AABoundingBox box;
    box.Reset();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                box.AddPoint(Vec3TransformCoord(
                    {minimum.x + float(i) * extent.x, minimum.y + float(j) * extent.y, minimum.z + float(k) * extent.z},
                    world));
    return box;
}

TEST_F(WorldModelTest, BoundsEqualTheEightCornersBitForBit) {
    // A negative scale swaps which corner gives the smallest x, and the two shears let y add to x
    // and z add to y, so the extremes of one axis depend on several model axes.
    Matrix44 sheared = MatrixScaling(-1.5f, 0.25f, 3);
    sheared.m[1][0] = 0.7f;
    sheared.m[2][1] = -1.3f;
    sheared.m[3][0] = -7.1f;
    // Near a million, floats are 0.0625 apart, so 1.0e6f + 0.37f is stored as 1000000.375. Adding
    // the same terms in another order rounds differently here, which makes this case sensitive to
    // how the box is summed.
    Matrix44 far = MatrixRotationYawPitchRoll(0.3f, -1.1f, 2.9f);
    far.m[3][0] = 1.0e6f + 0.37f;
    far.m[3][2] = -3.3e5f;
    // With these two elements the w of a corner is 0.1 * x + 2: 1.9 at x = -1 and 2.1 at x = 1.
    // Corners are divided by different values, so the box cannot be put together axis by axis from
    // separate minima and maxima.
    Matrix44 projecting = MatrixRotationY(0.4f);
    projecting.m[0][3] = 0.1f;
    projecting.m[3][3] = 2.0f;
    struct Case {
        const char* why;
        Vec3 minimum, maximum;
        Matrix44 world;
    };
    const Case cases[] = {
        {"turned, pitched and rolled", {-0.3f, 0.1f, -2.7f}, {1.9f, 4.4f, 0.6f},
         MatrixRotationYawPitchRoll(2.2f, 0.7f, -0.4f) * MatrixTranslation(12.5f, -3.25f, 40.1f)},
        {"mirrored and sheared", {-1, -2, -3}, {0.5f, 0.1f, 7}, sheared},
        {"far from the origin", {0.001f, 0, -0.001f}, {0.3f, 2.9f, 0.1f}, far},
        {"a flat box", {1, 1, 1}, {1, 3, 1}, MatrixRotationAxis({1, 2, 3}, 0.9f)},
        {"a projecting matrix (the corners' own way)", {-1, -1, -1}, {1, 2, 1}, projecting},
    };
    // One model serves all the cases, so a box or matrix left over from the case before would show
    // as a mismatch.
    auto* model = new WorldObjectModel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AABoundingBox local;
        local.Set(c.minimum, c.maximum);
        model->SetModelBox(local);
        model->SetMatrix(c.world);
        // The expected values come from the same box and matrix through the plain eight-corner
        // way, and are compared with EXPECT_EQ: a result off by one rounding step fails.
        const AABoundingBox expected = CornerBox(local, c.world);
        const AABoundingBox& box = model->GetWorldBox();
        EXPECT_EQ(box.GetMin().x, expected.GetMin().x);
        EXPECT_EQ(box.GetMin().y, expected.GetMin().y);
        EXPECT_EQ(box.GetMin().z, expected.GetMin().z);
        EXPECT_EQ(box.GetMax().x, expected.GetMax().x);
        EXPECT_EQ(box.GetMax().y, expected.GetMax().y);
        EXPECT_EQ(box.GetMax().z, expected.GetMax().z);
        // The render instance reads the same box.
        EXPECT_EQ(model->GetRenderInstance()->GetWorldBounds().maximum.y, expected.GetMax().y);
    }
    delete model;
}

TEST_F(WorldModelTest, ComponentMatricesReadAfterSeveralMovesFollowTheLastOne) {
    // The two part transforms differ in kind, one a pure lift and the other a turn with a shift,
    // so mixed-up entries or a wrong order of multiplication cannot pass unnoticed.
    const Matrix44 lift = MatrixTranslation(0, 2, 0);
    const Matrix44 tilt = MatrixRotationX(0.5f) * MatrixTranslation(1, 0, 0);
    ResourceObjectModel* resource = MakeModel(
        "Model_Lamp", new BoxModel({Bounds({0, 0, 0}, {1, 3, 1}), Bounds({0, 0, 0}, {1, 1, 1}),
                                    Bounds({0, 0, 0}, {1, 1, 1})},
                                   {lift, tilt}));
    // Has one part fewer than the lamp's first model, so the count of matrices alone tells whether
    // the swap further down took effect.
    ResourceObjectModel* other =
        MakeModel("Model_Stool", new BoxModel({Bounds({0, 0, 0}, {1, 1, 1}), Bounds({0, 0, 0}, {1, 1, 1})}, {tilt}));
    auto* lamp = new WorldObjectModel;
    lamp->SetModel(resource);
    // Checks entry 0 against the world matrix and entries 1 and 2 against lift and tilt times the
    // world, without tolerance. A failed ASSERT inside leaves just this lambda, and the test goes
    // on.
    auto expectFollows = [&](const std::vector<Matrix44>& matrices, const char* why) {
        SCOPED_TRACE(why);
        ASSERT_EQ(matrices.size(), 3u);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(matrices[0].m[r][c], lamp->GetMatrix().m[r][c]);
                EXPECT_EQ(matrices[1].m[r][c], MatrixMultiply(lift, lamp->GetMatrix()).m[r][c]);
                EXPECT_EQ(matrices[2].m[r][c], MatrixMultiply(tilt, lamp->GetMatrix()).m[r][c]);
            }
    };
    // Several moves of every kind, nothing read between them.
    lamp->SetMatrix(MatrixRotationZ(0.2f) * MatrixTranslation(3, 4, 5));
    lamp->SetPosition({-20, 1, 6});
    lamp->SetRotation(0.1f, 1.2f, -0.3f);
    lamp->SetMatrix(MatrixRotationY(-2.0f) * MatrixTranslation(7, 0, -9));
    // Only the last SetMatrix may count: entry 1 has to stand at (7, 2, -9), the lift of 2 on top
    // of the last translation, with nothing left of the position or rotation set before it.
    expectFollows(lamp->GetRenderInstance()->GetMatrices(), "through the instance");
    // A read, then a move: the next read follows it again, through the bone boxes too.
    lamp->SetPosition({30, 2, 1});
    const AnimatedBoneBoxes* bones = lamp->GetAnimatedBoneBoxes();
    ASSERT_NE(bones, nullptr);
    // Asked again unchanged, the bone boxes keep their stamp (the lamp's writable GetMatrix
    // below counts as a change).
    const uint64_t stamp = bones->stamp;
    // Zero is ruled out as a stamp of boxes that have been filled, and a second request with
    // nothing changed between must give the same stamp. Whoever keeps the stamp can thus tell
    // whether the boxes need reading again.
    EXPECT_NE(stamp, 0u);
    EXPECT_EQ(lamp->GetAnimatedBoneBoxes()->stamp, stamp);
    ASSERT_EQ(bones->matrices.size(), 3u);
    EXPECT_EQ(bones->matrices[2].m[3][0], MatrixMultiply(tilt, lamp->GetMatrix()).m[3][0]);
    EXPECT_EQ(bones->matrices[2].m[3][1], MatrixMultiply(tilt, lamp->GetMatrix()).m[3][1]);
    // A part written through the instance after the boxes were read shows in them at once.
    lamp->GetRenderInstance()->GetMatrices()[1].m[3][1] = 40;
    // Writing to the matrices directly passes by the model's setters, yet the stamp must change
    // and the 40 must arrive in the bone boxes.
    EXPECT_NE(lamp->GetAnimatedBoneBoxes()->stamp, stamp);
    EXPECT_EQ(lamp->GetAnimatedBoneBoxes()->matrices[1].m[3][1], 40);
    // A move works out the parts from their own transforms again, so the 40 written by hand is
    // lost: entry 1 must be lift times the world once more.
    lamp->SetRotation(0, 0.6f, 0);
    // Reading through a const reference must bring pending moves up to date as well; a stale
    // answer here would still hold the matrices from before the rotation.
    const RenModelInstance& instance = *lamp->GetRenderInstance();
    expectFollows(instance.GetMatrices(), "through a const instance");
    EXPECT_EQ(lamp->GetAnimatedBoneBoxes()->matrices[1].m[3][1], MatrixMultiply(lift, lamp->GetMatrix()).m[3][1]);
    // A new model after a move starts from its own part transforms until the next move.
    lamp->SetPosition({5, 5, 5});
    // The position set just before is still unread when the model changes. It must not be worked
    // into the new model's parts: entry 1 is exactly tilt, with an x of 1, until the next
    // SetPosition multiplies it by the world.
    lamp->SetModel(other);
    const std::vector<Matrix44>& fresh = lamp->GetRenderInstance()->GetMatrices();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(lamp->GetAnimatedBoneBoxes()->matrices.size(), 2u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(fresh[1].m[r][c], tilt.m[r][c]);
    lamp->SetPosition({6, 5, 5});
    EXPECT_EQ(lamp->GetRenderInstance()->GetMatrices()[1].m[3][0], MatrixMultiply(tilt, lamp->GetMatrix()).m[3][0]);
    delete lamp;
}

// A material that is only a flag word, through the material table.
class FakeMaterial : public ResourceObject {
    PQ_DECLARE_CLASS(FakeMaterial)
public:
    // Nothing is read from anywhere; loading and unloading just switch the flag, so the material
    // can be used like any other resource.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }
    uint32_t flags = 0;
};
// Null for anything that is not a FakeMaterial, a null pointer included. Otherwise the object's
// address goes out under the type the table asks for, and FakeFlags casts it back before reading,
// so the two functions must change together.
const ResourceMaterial* AsFake(const ResourceObject* r) {
    return dynamic_cast<const FakeMaterial*>(r) ? reinterpret_cast<const ResourceMaterial*>(r) : nullptr;
}
uint32_t FakeFlags(const ResourceMaterial* m) { return reinterpret_cast<const FakeMaterial*>(m)->flags; }
// The table takes free functions, which have no object to count in, hence the global. The test
// sets it to zero before each ApplyDamage.
int g_Effects = 0;
void FakeEffects(const ResourceMaterial*, DamageInfo&) { ++g_Effects; }

TEST_F(WorldModelTest, CollisionShapesFollowTheCollidableInfoAndFlagsTheMaterial) {
    MaterialAccess access;
    access.asMaterial = &AsFake;
    access.collisionFlags = &FakeFlags;
    access.applyDamageEffects = &FakeEffects;
    // The table is global and applies to whatever asks about materials from here on. The empty one
    // set at the end of the test takes the fakes out again.
    SetMaterialAccess(access);
    // Three of the four shapes are given. The fourth, index 3, is left out on purpose and must
    // come out as the plain base shape.
    Load(Placed("class_ResourceObjectCollidableInfo", "CollidableInfo_Post",
                "\tCollidable_Types:\n\t{\n\t\tCollidable_0_Near: { \"COLLIDABLE_BONEBOXES\" }\n"
                "\t\tCollidable_1: { \"COLLIDABLE_BONEBOXES\" }\n"
                "\t\tCollidable_2: { \"COLLIDABLE_BOUNDINGBOX\" }\n\t}\n"));
    auto* material = new FakeMaterial;
    material->SetName("Stone");
    material->flags = 0xFF;
    struct Row {
        std::string defaultMaterial;
        uint32_t flags;
    };
    // Both rows expect 0x5E: without a material the flags stand as they are, and with Stone they
    // are masked with 0xFF, which takes nothing away.
    for (const Row& row : {Row{"_NULL_", 0x5E}, Row{"Stone", 0x5E & 0xFF}}) {
        // In the row without a default material Stone's flags are 0. Were they masked in by
        // mistake, the result would be 0 and not 0x5E.
        material->flags = row.defaultMaterial == "Stone" ? 0xFF : 0;
        const std::string name = "Model_Block_" + row.defaultMaterial;
        Load(Placed("class_ResourceObjectModel", name,
                    "\tDefaultPhysicalMaterial: { \"" + row.defaultMaterial +
                        "\" }\n\tCollidableResource: { \"CollidableInfo_Post\" }\n"));
        auto* block = new WorldObjectModel;
        block->SetModel(Find<ResourceObjectModel>(name));
        // Comes after SetModel, because shapes, flags and material are all found through the
        // model's resource.
        block->BuildCollidables();
        CollisionInfo& collision = block->GetCollisionInfo();
        EXPECT_EQ(collision.GetFlags(), row.flags);
        EXPECT_NE(dynamic_cast<CollidableAnimatedOABB*>(collision.GetCollidable(0)), nullptr);
        EXPECT_NE(dynamic_cast<CollidableAABB*>(collision.GetCollidable(2)), nullptr);
        const Collidable* neverHits = collision.GetCollidable(3);
        ASSERT_NE(neverHits, nullptr);
        // A dynamic_cast to Collidable would succeed for every derived shape too; comparing the
        // typeid shows that it is the base class itself.
        EXPECT_EQ(typeid(*neverHits), typeid(Collidable));
        // Plays the part of a hit on the object's own material, whose effects ApplyDamage then
        // applies. In the first row there is no material, so the effects must not be called.
        collision.SetHitMaterial(collision.GetOwnMaterial());
        DamageInfo damage;
        g_Effects = 0;
        block->ApplyDamage(damage);
        EXPECT_EQ(g_Effects, row.defaultMaterial == "Stone" ? 1 : 0);
        delete block;
    }
    SetMaterialAccess({});
}

// With Auto_Ranges off the ranges come from the file: Range_0_1 is the far distance of index 0,
// and Range_2_3 that of index 2.
TEST_F(WorldModelTest, GivenRangesOrAutoRanges) {
    Load(Placed("class_ResourceObjectCollidableInfo", "CollidableInfo_Fixed",
                "\tAuto_Ranges: { \"0\" }\n\tCollidable_Ranges:\n\t{\n\t\tRange_0_1: { \"3\" }\n"
                "\t\tRange_1_2: { \"4\" }\n\t\tRange_2_3: { \"5\" }\n\t}\n") +
         Placed("class_ResourceObjectModel", "Model_Fixed", "\tCollidableResource: { \"CollidableInfo_Fixed\" }\n"));
    auto* block = new WorldObjectModel;
    block->SetModel(Find<ResourceObjectModel>("Model_Fixed"));
    block->BuildCollidables();
    EXPECT_EQ(block->GetCollisionInfo().GetFarDistance(0), 3.0f);
    EXPECT_EQ(block->GetCollisionInfo().GetFarDistance(2), 5.0f);
    delete block;
}

TEST_F(WorldModelTest, OverridesAreNamedAndDiscardedByThePhase) {
    auto* shader = new TestShader(nullptr);
    shader->SetName("Shader_Gloss");
    auto* withShader = new TestShaderParams;
    withShader->SetName("Template_A");
    withShader->SetShaderResource(shader);
    // Has no shader resource, so the name of its override falls back to Unknown_Shader where the
    // shader's name would stand.
    auto* without = new TestShaderParams;
    without->SetName("Template_B");
    auto* lamp = new WorldObjectModel;
    lamp->SetName("Lamp");
    // The variable set has to exist before the overrides are applied, since the test then counts
    // the entries of its ShaderOverrides list.
    lamp->DeclareVariables();
    // A referenced override already under the name gives it up.
    auto* holder = new TestShaderParams;
    holder->SetName("Lamp_Shader_Gloss_Override");
    ResourcePtr<ShaderParams> keep(holder);
    lamp->ApplyShaderOverrides({withShader, without});
    std::vector<ShaderParams*> overrides = lamp->GetShaderOverrides();
    ASSERT_EQ(overrides.size(), 2u);
    EXPECT_EQ(overrides[0]->GetName(), "Lamp_Shader_Gloss_Override");
    EXPECT_EQ(overrides[1]->GetName(), "Lamp_Unknown_Shader_Override");
    EXPECT_EQ(holder->GetName(), "RENAMED_Lamp_Shader_Gloss_Override");
    EXPECT_EQ(overrides[0]->GetOwner(), lamp);
    EXPECT_EQ(lamp->GetVariableSet()->FindAs<PQVariableListAbstractRef>("ShaderOverrides")->GetCount(), 2u);
    EXPECT_EQ(ShaderParams::GetRegistry().count(overrides[0]), 1u);

    // In the building phase a model that goes sets its overrides aside; otherwise they go.
    ShaderParams* first = overrides[0];
    // In this phase the overrides outlive their model, but under another name and package and with
    // no owner, so they neither hold on to the lamp's name nor point to a deleted object.
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    delete lamp;
    // The phase is global. It goes back at once, because the second half of the test needs a model
    // deleted outside the building phase.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // Looks the pointer up among the live objects without following it. This is an ASSERT because
    // the next lines do read through the pointer.
    ASSERT_NE(ObjectRegistry::Instance().FindLiveAs<ShaderParams>(first), nullptr);
    EXPECT_EQ(first->GetName(), "DELETEME_Lamp_Shader_Gloss_Override");
    EXPECT_EQ(first->GetPackageName(), "deleteme");
    EXPECT_EQ(first->GetOwner(), nullptr);

    auto* second = new WorldObjectModel;
    second->SetName("Torch");
    second->ApplyShaderOverrides({without});
    ShaderParams* copy = second->GetShaderOverrides().at(0);
    delete second;
    // The override went with its model, so the pointer serves here just as a key to look up and
    // must not be followed.
    EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<ShaderParams>(copy), nullptr);
    EXPECT_EQ(ShaderParams::GetRegistry().count(copy), 0u);
}

TEST_F(WorldModelTest, ConvertingToTerrainNeedsAPolygonShape) {
    Load(Placed("class_ResourceObjectCollidableInfo", "CollidableInfo_Rock",
                "\tCollidable_Types:\n\t{\n\t\tCollidable_0_Near: { \"COLLIDABLE_POLYGON\" }\n\t}\n") +
         Placed("class_ResourceObjectModel", "Model_Rock", "\tCollidableResource: { \"CollidableInfo_Rock\" }\n") +
         Placed("class_ResourceObjectModel", "Model_Bush", "\tCollidableResource: { \"CollidableInfo_DEFAULT\" }\n"));
    auto* rock = new WorldObjectModel;
    rock->SetName("Rock");
    rock->SetModel(Find<ResourceObjectModel>("Model_Rock"));
    EXPECT_FALSE(rock->ConvertToTerrain());  // not shown
    rock->SetRender(true);
    rock->SetPosition({3, 0, 0});
    ASSERT_TRUE(rock->ConvertToTerrain());
    // The source object is not deleted by the conversion but renamed, and the terrain takes a name
    // made from the old one. Both are left for the caller to delete.
    EXPECT_EQ(rock->GetName(), "REMOVE_ME_Rock");
    auto* terrain = Find<ModelTerrain>("Rock_Converted");
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetModel(), rock->GetModel());
    EXPECT_EQ(terrain->GetPosition().x, 3.0f);
    EXPECT_TRUE(terrain->IsTerrainModel());
    EXPECT_EQ(terrain->GetCollisionInfo().GetFlags(), 79u);
    auto* bush = new WorldObjectModel;
    bush->SetModel(Find<ResourceObjectModel>("Model_Bush"));
    // The bush is shown like the rock, so its refusal can come only from its collision shape.
    bush->SetRender(true);
    EXPECT_FALSE(bush->ConvertToTerrain());
    delete rock;
    delete terrain;
    delete bush;
}

TEST_F(WorldModelTest, TerrainReadsItsMatrixExactlyAndShrinksItsBox) {
    MakeModel("Model_Ground", new BoxModel({Bounds({0, 0, 0}, {10, 10, 10})}));
    std::string matrix = "\tWorldMatrix:\n\t{\n";
    const char* names[] = {"_11", "_12", "_13", "_14", "_21", "_22", "_23", "_24",
                           "_31", "_32", "_33", "_34", "_41", "_42", "_43", "_44"};
    // The 0.5 in _12 cannot be expressed by position and angles, so it survives only if the matrix
    // is taken as it stands. All values are exact in the six decimals std::to_string writes, which
    // allows the exact comparison below.
    const float values[] = {2, 0.5f, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 7, 8, 9, 1};  // scale and shear
    for (int i = 0; i < 16; ++i)
        matrix += std::string("\t\t") + names[i] + ": { \"" + std::to_string(values[i]) + "\" }\n";
    matrix += "\t}\n";
    Load(Placed("class_ModelTerrain", "Ground",
                "\tResourceRef: { \"Model_Ground\" }\n\tPosition:\n\t{\n\t\tx: { \"100\" }\n\t}\n" + matrix));
    auto* ground = Find<ModelTerrain>("Ground");
    ASSERT_NE(ground, nullptr);
    // Row i / 4, column i % 4: element 12 is _41, m[3][0], and must be 7. The file also gives a
    // Position with x = 100, so the matrix wins over it.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ground->GetMatrix().m[i / 4][i % 4], values[i]) << names[i];
    // The model's box from 0 to 10 is drawn in by 0.001 on each side, giving 0.001 to 9.999.
    EXPECT_NEAR(ground->GetModelBox().GetMin().x, 0.001f, 1e-6);
    EXPECT_NEAR(ground->GetModelBox().GetMax().y, 9.999f, 1e-6);
    EXPECT_EQ(ground->GetStorageClass(), 0);
    EXPECT_TRUE(ground->GetRenderInstance()->IsVisible());
    ground->WriteVariables();
    auto* written = ground->GetVariableSet()->FindAs<PQVariableSet>("WorldMatrix");
    EXPECT_EQ(written->FindAs<PQVariableFloat>("_12")->Get(), 0.5f);
    EXPECT_EQ(ground->GetVariableSet()->Find("ResourceRef")->ToString(), "Model_Ground");
    delete ground;
}

TEST_F(WorldModelTest, DynamicBoundsSkipTheWholeModelBoxAndAnimatedModelsNeverMove) {
    Matrix44 part = MatrixTranslation(5, 0, 0);
    // Each box would show if it were wrongly counted: with the fan at x = 1 the whole-model box
    // would reach from -8 to 10, and the flat one, moved by its part's 5, would stretch the
    // maximum to 6.
    ResourceObjectModel* resource = MakeModel(
        "Model_Fan", new BoxModel({Bounds({-9, -9, -9}, {9, 9, 9}), Bounds({0, 0, 0}, {1, 1, 1}),
                                   Bounds({0, 0, 0}, {0, 1, 1})},
                                  {MatrixIdentity(), part}));
    auto* fan = new ModelDetailDynamic;
    fan->SetModel(resource);
    fan->SetPosition({1, 0, 0});
    AABoundingBox bounds;
    fan->GetWorldBounds(bounds);
    // Box 1 through matrix 1 (the world); box 2 is flat and skipped.
    EXPECT_NEAR(bounds.GetMin().x, 1, 1e-5);
    EXPECT_NEAR(bounds.GetMax().x, 2, 1e-5);
    delete fan;

    // The file asks for a movable object, and the class must refuse it all the same.
    Load(Placed("class_ModelAnimated", "Sign", "\tMovable: { \"1\" }\n"));
    auto* sign = Find<ModelDetailDynamic>("Sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->IsMovable());
    delete sign;
}

// The compiled terrain's depth map answers the terrain shadow of the models of the context the
// terrain stands in, and only while it stands there.
class TerrainShadowTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        // The factory must be in place before CreateD3D asks for a system. It captures this
        // fixture, so TearDown has to take it out again.
        gfx::SetSystemFactory([this] { return gfx::Ref<gfx::System>(system); });
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        ASSERT_NE(system->CurrentDevice(), nullptr);
    }
    void TearDown() override {
        // The order matters: the objects go first, while the device they may hold resources of
        // still exists, then the device, and last the factory.
        ModelsTest::TearDown();
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
    }
    // A 4 x 4 map over (-10, -10, -10) to (10, 10, 10) with identity matrices (world points are
    // map points): full light but for the texel at column 2, row 1, where the terrain's shadow
    // falls (the texel under (0.1, 0.1)).
    std::unique_ptr<TerrainDepthMap> MakeMap() {
        gfx::Ref<gfx::Texture> texture;
        EXPECT_EQ(system->CurrentDevice()->CreateTexture(4, 4, 1, 0, gfx::kFmtA8R8G8B8,
                                                         gfx::kPoolSystemMem, texture),
                  gfx::kOk);
        gfx::LockedRect locked;
        EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), gfx::kOk);
        for (uint32_t v = 0; v < 4; ++v)
            for (uint32_t u = 0; u < 4; ++u) {
                // Rows are stepped by the pitch the lock returned, which may be larger than the 16
                // bytes of four texels.
                uint8_t* texel = static_cast<uint8_t*>(locked.bits) + v * locked.pitch + u * 4;
                texel[0] = texel[1] = texel[2] = texel[3] = 255;
                // In memory the bytes of A8R8G8B8 run blue, green, red, alpha, so this clears red
                // and alpha. A texel covers 5 units: x = 0.1 gives 10.1 / 5 = 2.02, column 2, and
                // with rows counted down from y = 10, y = 0.1 gives 9.9 / 5 = 1.98, row 1.
                if (u == 2 && v == 1) texel[2] = texel[3] = 0;
            }
        texture->UnlockRect(0);
        auto map = std::make_unique<TerrainDepthMap>();
        map->SetTexture(texture);
        map->SetMatrices(Matrix44{}, Matrix44{});
        RenBounds box;
        box.SetCentreSize({0, 0, 0}, {20, 20, 20});
        map->SetBox(box);
        return map;
    }
    gfx::Ref<gfx::RecordingSystem> system{new gfx::RecordingSystem()};
};

TEST_F(TerrainShadowTest,
       AModelUnderTheTerrainsShadowIsShadowedWhileTheCompiledTerrainStandsInItsContext) {
    // The crate is so small that it lies wholly under the dark texel: from 0.1 to 0.2 in x and y
    // it stays in column 2, row 1.
    MakeModel("Model_Crate", new BoxModel({Bounds({0, 0, 0}, {0.1f, 0.1f, 0.1f})}));
    Load(Placed("class_WorldObjectModel", "Crate",
                "\tResourceRef: { \"Model_Crate\" }\n\tPosition:\n\t{\n\t\tx: { \"0.1\" }\n\t\ty: "
                "{ \"0.1\" }\n"
                "\t\tz: { \"0.5\" }\n\t}\n"));
    auto* crate = Find<WorldObjectModel>("Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->GetContext(), m_Root);
    RenModelInstance& instance = *crate->GetRenderInstance();
    EXPECT_EQ(instance.GetTerrainShadow(), 0.0f);  // no compiled terrain yet

    auto* terrain = new ModelTerrainCompiled;
    std::unique_ptr<TerrainDepthMap> map = MakeMap();
    // Taken before the move, after which map is empty. The terrain owns the depth map from then
    // on, and this pointer is used for comparing alone.
    TerrainDepthMap* kept = map.get();
    terrain->SetDepthMap(std::move(map));
    terrain->AddToContext(m_Root);
    EXPECT_EQ(m_Root->GetRenderScene().GetTerrainDepthMap(), kept);
    // The instance keeps its last answer, the 0 from before the terrain came. Without dropping it
    // the new map would not be asked.
    instance.InvalidateCache();
    EXPECT_GT(instance.GetTerrainShadow(), 0.0f);

    // Leaving the context, and going, the terrain takes its map with it.
    terrain->RemoveFromContext();
    EXPECT_EQ(m_Root->GetRenderScene().GetTerrainDepthMap(), nullptr);
    // Put back so that the delete meets a terrain still standing in the context: the scene must
    // lose its pointer on that way too, or it would keep one to a freed map.
    terrain->AddToContext(m_Root);
    delete terrain;
    EXPECT_EQ(m_Root->GetRenderScene().GetTerrainDepthMap(), nullptr);
    instance.InvalidateCache();
    EXPECT_EQ(instance.GetTerrainShadow(), 0.0f);
    delete crate;
}

}  // namespace
