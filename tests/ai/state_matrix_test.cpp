// The key-framed interpolators: which key or interval a time falls in, the rotation and position
// weights, key shifting, the flyer's hover and path, keys riding on a moving component, quick
// saves, and the warrior's keys sent to another machine and rebuilt there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIFlyerTwoStateMatrix.h"
#include "ai/AIFourStateMatrix.h"
#include "ai/AIThreeStateMatrix.h"
#include "ai/AITwoStateMatrix.h"
#include "core/PQVariable.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "platform/net/BitStream.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"

namespace {

using namespace models_test;

using aigeometry::Row;

// An upright pose turned by the heading (degrees) at the position.
Matrix44 Pose(float headingDegrees, const Vec3& at) {
    // The matrix is row based: rows 0 to 2 hold the right, up and forward axes and row 3 the
    // position, which is why the tests read a place as Row(m, 3). Pose(90, ...) has its forward
    // axis along +x.
    Matrix44 m = MatrixRotationY(headingDegrees * 3.14159265f / 180.0f);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

// A pose whose axes are not unit length: orthogonalising it would change it.
Matrix44 Stretched(const Vec3& at) {
    // The diagonal entries can be overwritten because the heading is 0, so the rest of those rows
    // is zero. The axes come out 2 and 3 long; any path that normalises or blends them returns
    // other bytes, so a match proves a plain copy.
    Matrix44 m = Pose(0, at);
    m.m[0][0] = 2.0f;
    m.m[2][2] = 3.0f;
    return m;
}

// Stricter than comparing the floats: 0.0 and -0.0 count as different here, so a key that was
// recomputed can fail even when its values look the same.
bool SameBytes(const Matrix44& a, const Matrix44& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares one Vec3, a single row or position, not a whole matrix; callers loop over the rows when
// they need the full pose. The checks don't stop the test, so a failure shows each wrong component
// under the same label.
void ExpectMatrixNear(const Vec3& got, const Vec3& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The heading (degrees) of a pose's forward axis.
float Heading(const Matrix44& m) {
    // The inverse of Pose for the heading: Pose(90) has the forward axis (1, 0, 0), and atan2(1,
    // 0) is 90 degrees. The result lies between -180 and 180, and the forward axis's y is ignored.
    return std::atan2(m.m[2][0], m.m[2][2]) * 180.0f / 3.14159265f;
}

// Keys 0 .. n-1 at times 0, 1, 2, ... with the given poses and flags.
template <class Interpolator>
Interpolator Keyed(std::vector<Matrix44> poses, std::vector<bool> moving = {}) {
    // With key i at time i, the whole part of a time names the interval and the fraction is its s:
    // 2.7 is s = 0.7 between keys 2 and 3. The list of flags may be shorter than the poses; the
    // size test comes first, so missing flags mean at rest and are not read.
    Interpolator keys;
    for (size_t i = 0; i < poses.size(); ++i)
        keys.SetKey(int(i), double(i), poses[i], i < moving.size() && moving[i]);
    return keys;
}

// Runs each test on a clock driven by hand: Stopwatch replaces the real time source and m_Clock
// becomes the session clock, so frames have exact, repeatable steps. Step moves time with a frame
// step, At jumps without one; tests that depend on the flyer's bank need the first, those that
// only need a time use the second.
class StateMatrixTest : public ModelsTest {
protected:
    // Objects made by a test go into the root zone, which deletes them.
    template <class T>
    static T* Placed(T* object) {
        // The pointer is handed back so that creating and placing fit in one expression. The zone
        // owns the object from here on, so a test must not delete it.
        object->UpdateContext();
        return object;
    }
    void SetUp() override {
        ModelsTest::SetUp();
        GameTime::SetRealTimeSource(&Stopwatch);
        // Static, so it still holds the seconds of the test before; it goes back to 0 before the
        // clock is reset, so that every test starts from the same reading.
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override {
        // m_Clock is a member and dies with the fixture, so the global pointer to it has to be
        // cleared here. The base class is torn down last, the reverse of SetUp.
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        ModelsTest::TearDown();
    }
    // The game time moves on by the step, which becomes the frame's step.
    void Step(double seconds) {
        // The seconds must grow before Advance, which finds the step from the time source; the
        // other way round, the step would arrive one frame late.
        s_Seconds += seconds;
        m_Clock.Advance();
    }
    // The game time set, with no step.
    void At(double time) { m_Clock.Reset(time); }
    // Static because its address is installed as a plain function, which is also why s_Seconds
    // can't be an ordinary member.
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
};

// ---- Which key, which interval, which weights -------------------------------------------------

struct EvaluationCase {
    const char* name;
    // Runs in the loop below the table, not while the table is built. The lambdas hold the test's
    // local poses by reference, so the rows must not outlive the test body.
    std::function<Matrix44()> evaluate;
    Matrix44 expected;
    bool exact;  // the same bytes, not only the same pose
};

TEST_F(StateMatrixTest, KeysIntervalsAndWeights) {
    // From a to b the pose moves 8 along x and turns 90 degrees, so a result's x divided by 8 is
    // the position weight and its heading shows the rotation weight separately.
    const Matrix44 a = Pose(0, {0, 0, 0}), b = Pose(90, {8, 0, 0}), c = Pose(90, {8, 0, 8});
    const Matrix44 odd = Stretched({5, 5, 5});
    // At s = 0.25 the quintic rotation weight is 0.2008; the positions by the flags are
    // 3s^2 - 2s^3 = 0.15625 (rest to rest), s (moving), 1 - (1 - s)^2 = 0.4375 (arriving),
    // s^2 = 0.0625 (starting).
    const float quintic = 0.2008f;
    auto blended = [&](float heading, float x) {
        Matrix44 m = Pose(heading, {x, 0, 0});
        return m;
    };
    // The forward axes (0, 0, 1) and (1, 0, 0) blended with weight w give (w, 0, 1 - w), whose
    // heading is atan2(w, 1 - w). For 0.2008 that is about 14.1 degrees, not the 18.1 that
    // blending the angles would give.
    const float turn = std::atan2(quintic, 1.0f - quintic) * 180.0f / 3.14159265f;
    const float smooth = (3 * 0.0625f - 2 * 0.015625f);  // 3s^2 - 2s^3 at s = 0.25 for the four
    // The same blend of axes with w = 0.15625 gives about 10.5 degrees, far enough from the 14.1
    // above to tell the two rotation weights apart.
    const float smoothTurn = std::atan2(smooth, 1.0f - smooth) * 180.0f / 3.14159265f;
    const std::vector<EvaluationCase> cases = {
        {"two keys, past the last: key 1 exactly",
         [&] {
             Matrix44 m;
             return Keyed<AITwoStateMatrix>({a, odd}).Evaluate(m, 1.5);
         },
         odd, true},
        {"three keys, past the last: key 2 exactly",
         [&] {
             Matrix44 m;
             return Keyed<AIThreeStateMatrix>({a, b, odd}).Evaluate(m, 9.0);
         },
         odd, true},
        {"four keys, past the last: key 3 exactly",
         [&] {
             Matrix44 m;
             return Keyed<AIFourStateMatrix>({a, b, c, odd}).Evaluate(m, 3.5);
         },
         odd, true},
        {"two keys, before the first: key 0 exactly",
         [&] {
             // The two-key interpolator holds key 0 before its time, where the three- and four-key
             // ones below carry on the curve of their first interval.
             Matrix44 m;
             return Keyed<AITwoStateMatrix>({odd, b}).Evaluate(m, -0.5);
         },
         odd, true},
        // s = -0.5 from rest to rest: 3s^2 - 2s^3 = 1, so the position is key 1's.
        {"three keys, before the first: the first interval at s = -0.5",
         [&] {
             // Both keys of the interval have heading 0, so extrapolating the rotation changes
             // nothing and the position alone is tested: 3 x 0.25 + 2 x 0.125 = 1, hence x = 8.
             Matrix44 m;
             return Keyed<AIThreeStateMatrix>({a, Pose(0, {8, 0, 0}), c}).Evaluate(m, -0.5);
         },
         Pose(0, {8, 0, 0}), false},
        {"four keys, before the first: the first interval at s = -0.5",
         [&] {
             Matrix44 m;
             return Keyed<AIFourStateMatrix>({a, Pose(0, {8, 0, 0}), c, c}).Evaluate(m, -0.5);
         },
         Pose(0, {8, 0, 0}), false},
        {"three keys, at key 1's time: weight 1 on key 1",
         [&] {
             // Time 1.0 borders both intervals. Weight 1 in the first and weight 0 in the second
             // both give b, so the choice of interval doesn't show in the pose.
             Matrix44 m;
             return Keyed<AIThreeStateMatrix>({a, b, c}).Evaluate(m, 1.0);
         },
         b, false},
        {"two equal keys inside the interval: the earlier key exactly",
         [&] {
             // Blending two equal stretched keys would still bring their axes back to unit length,
             // so equal bytes mean that the comparison of the keys comes before any blend.
             Matrix44 m;
             return Keyed<AITwoStateMatrix>({odd, odd}).Evaluate(m, 0.5);
         },
         odd, true},
        {"three keys, equal keys 1 and 2: key 1 exactly",
         [&] {
             Matrix44 m;
             return Keyed<AIThreeStateMatrix>({a, odd, odd}).Evaluate(m, 1.3);
         },
         odd, true},
        {"four keys, equal keys 2 and 3: key 2 exactly",
         [&] {
             Matrix44 m;
             return Keyed<AIFourStateMatrix>({a, b, odd, odd}).Evaluate(m, 2.7);
         },
         odd, true},
        {"two keys at rest: position 3s^2 - 2s^3, rotation by the quintic",
         [&] {
             // x is 8 x 0.15625 = 1.25, while the heading follows the other weight: position and
             // rotation are eased separately here.
             Matrix44 m;
             return Keyed<AITwoStateMatrix>({a, b}).Evaluate(m, 0.25);
         },
         blended(turn, 8 * 0.15625f), false},
        {"three keys moving throughout: position s",
         [&] {
             // Two flags are given for three keys; key 2 counts as at rest, which has no effect on
             // the first interval. x is 8 x 0.25 = 2.
             Matrix44 m;
             return Keyed<AIThreeStateMatrix>({a, b, c}, {true, true}).Evaluate(m, 0.25);
         },
         blended(turn, 8 * 0.25f), false},
        {"three keys arriving at rest: position 1 - (1 - s)^2",
         [&] {
             // The flags of the interval's two ends pick the curve. Moving at key 0 and resting at
             // key 1 gives 1 - 0.75 x 0.75 = 0.4375, so x = 3.5, ahead of the steady 2.
             Matrix44 m;
             return Keyed<AIThreeStateMatrix>({a, b, c}, {true, false}).Evaluate(m, 0.25);
         },
         blended(turn, 8 * 0.4375f), false},
        {"three keys starting from rest: position s^2",
         [&] {
             // The mirror case: leaving rest gives 0.25 x 0.25 = 0.0625, so x = 0.5, behind the
             // steady 2.
             Matrix44 m;
             return Keyed<AIThreeStateMatrix>({a, b, c}, {false, true}).Evaluate(m, 0.25);
         },
         blended(turn, 8 * 0.0625f), false},
        {"four keys at rest: rotation and position by the smoothstep",
         [&] {
             // Unlike the two- and three-key cases, one weight of 0.15625 serves both the rotation
             // and the position.
             Matrix44 m;
             return Keyed<AIFourStateMatrix>({a, b, c, c}).Evaluate(m, 0.25);
         },
         blended(smoothTurn, 8 * 0.15625f), false},
        {"two keys of equal time: the later key",
         [&] {
             // An interval of length 0 has no usable s, since (time - start) / 0 is not a number
             // or infinite. The later key is expected as it stands instead.
             AITwoStateMatrix keys;
             keys.SetKey(0, 1.0, a, false);
             keys.SetKey(1, 1.0, odd, false);
             Matrix44 m;
             return keys.Evaluate(m, 1.0);
         },
         odd, true},
        {"three keys, keys 0 and 1 of equal time: the later key",
         [&] {
             AIThreeStateMatrix keys = Keyed<AIThreeStateMatrix>({a, odd, c});
             // Only the time changes, so keys 0 and 1 now share time 0. Time -0.5 lies before
             // both, where this interpolator would otherwise extrapolate across an interval of
             // length 0.
             keys.SetKeyTime(1, 0.0);
             Matrix44 m;
             return keys.Evaluate(m, -0.5);
         },
         odd, true},
        {"four keys, keys 0 and 1 of equal time: the later key",
         [&] {
             AIFourStateMatrix keys = Keyed<AIFourStateMatrix>({a, odd, b, c});
             keys.SetKey(1, 0.0, odd, false);
             Matrix44 m;
             return keys.Evaluate(m, -0.5);
         },
         odd, true},
    };
    for (const EvaluationCase& row : cases) {
        const Matrix44 got = row.evaluate();
        if (row.exact) {
            EXPECT_TRUE(SameBytes(got, row.expected)) << row.name;
            continue;
        }
        // The tolerance leaves room for 0.2008 being rounded to four digits. All four rows are
        // compared, so axes that lost their unit length would fail as well as a wrong heading.
        for (int r = 0; r < 4; ++r) ExpectMatrixNear(Row(got, r), Row(row.expected, r), 2e-3f, row.name);
        for (float v : got.m[0]) EXPECT_TRUE(std::isfinite(v)) << row.name;
    }
}

// Keys turned half a turn apart blend to no forward axis at the middle: the pose takes the
// rotation of the nearer key instead of a degenerate one.
TEST_F(StateMatrixTest, HalfATurnApartNeverGivesADegeneratePose) {
    // The smoothstep is 0.5 at s = 0.5, so the forward axes cancel there almost exactly. At 0.4999
    // the weight is about 0.49985 and the blended axis only about 0.0003 long, which is why the
    // times just beside the middle are tried too.
    AIFourStateMatrix keys = Keyed<AIFourStateMatrix>(
        {Pose(0, {0, 0, 0}), Pose(180, {2, 0, 0}), Pose(180, {2, 0, 0}), Pose(180, {2, 0, 0})});
    for (double t : {0.4999, 0.5, 0.5001}) {
        Matrix44 m;
        keys.Evaluate(m, t);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(Vec3Length(Row(m, r)), 1.0f, 1e-4f) << t;
    }
    AITwoStateMatrix two = Keyed<AITwoStateMatrix>({Pose(0, {0, 0, 0}), Pose(180, {2, 0, 0})});
    Matrix44 m;
    two.Evaluate(m, 0.5);  // the quintic is 0.5 only near there; any s must stay a rotation
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(Vec3Length(Row(m, r)), 1.0f, 1e-4f);
}

// ---- Shifting, applying, quick saves --------------------------------------------------------

TEST_F(StateMatrixTest, ShiftingDropsTheOldestKeys) {
    // Each pose has its own heading and x, so a byte comparison tells exactly which key ended up
    // in which place.
    const Matrix44 k[4] = {Pose(0, {0, 0, 0}), Pose(10, {1, 0, 0}), Pose(20, {2, 0, 0}),
                           Pose(30, {3, 0, 0})};
    // Only key 2 is moving, so the flag seen at place 0 after the shifts proves that flags travel
    // with their keys.
    AIFourStateMatrix four = Keyed<AIFourStateMatrix>({k[0], k[1], k[2], k[3]}, {0, 0, 1, 0});
    four.ShiftKeys();
    four.ShiftKeys();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(SameBytes(four.GetKeyMatrix(i), k[i + 2])) << i;
        EXPECT_EQ(four.GetKeyTime(i), double(i + 2)) << i;
        // After both calls the places hold k2, k3, k2, k3. Moving one place per call and repeating
        // the last key would leave k3 in place 2, so the four-key shift differs from the three-key
        // one below.
        EXPECT_TRUE(SameBytes(four.GetKeyMatrix(i + 2), k[i + 2])) << i;
    }
    EXPECT_TRUE(four.IsKeyMoving(0));
    EXPECT_FALSE(four.IsKeyMoving(1));

    AIThreeStateMatrix three = Keyed<AIThreeStateMatrix>({k[0], k[1], k[2]});
    // One place per call: k0, k1, k2 becomes k1, k2, k2, the last key staying in the place it came
    // from.
    three.ShiftKeys();
    EXPECT_TRUE(SameBytes(three.GetKeyMatrix(0), k[1]));
    EXPECT_TRUE(SameBytes(three.GetKeyMatrix(1), k[2]));
    EXPECT_TRUE(SameBytes(three.GetKeyMatrix(2), k[2]));

    AITwoStateMatrix two = Keyed<AITwoStateMatrix>({k[0], k[1]});
    two.ShiftKeys();
    EXPECT_TRUE(SameBytes(two.GetKeyMatrix(0), k[1]));
    EXPECT_EQ(two.GetKeyTime(0), 1.0);
}

TEST_F(StateMatrixTest, InitialValuesAndApplyingWritesTheOwnersMatrix) {
    AIThreeStateMatrix three;
    AITwoStateMatrix two;
    AIFourStateMatrix four;
    // Exact equality with the double -0.001 holds only while key times are kept in double
    // precision; a float would come back slightly different. The starting time also differs from
    // the -1.0 of the other two.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(three.GetKeyTime(i), -0.001);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(two.GetKeyTime(i), -1.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four.GetKeyTime(i), -1.0);
        EXPECT_TRUE(MatrixIsIdentity(four.GetKeyMatrix(i)));
        EXPECT_EQ(four.GetAttachPart(i), -1);
    }

    auto* owner = Placed(new AITestEntity);
    // The assignment replaces the whole interpolator, so the owner is set after it. Both keys are
    // moving, so the position weight is s itself and x = 4 x 0.5 = 2.
    two = Keyed<AITwoStateMatrix>({Pose(0, {0, 0, 0}), Pose(0, {4, 0, 0})}, {true, true});
    two.SetOwner(owner);
    At(0.5);
    two.ApplyAtGameTime();
    ExpectMatrixNear(owner->GetPosition(), {2, 0, 0}, 1e-5f, "half way");
}

TEST_F(StateMatrixTest, QuickSavesKeepTheKeysWithTimesInSinglePrecision) {
    PQVariableSet parent("QUICKSAVE_Test");
    AIThreeStateMatrix saved = Keyed<AIThreeStateMatrix>(
        {Pose(0, {1, 2, 3}), Pose(45, {4, 5, 6}), Pose(90, {7, 8, 9})}, {true, false, true});
    // Too fine for a float: near 1234 floats lie about 0.00012 apart, so the nearest is about
    // 1234.567871. The loaded time therefore differs from the saved one, and the check below
    // rounds in the same way.
    saved.SetKeyTime(2, 1234.5678901);
    // Declaring comes before writing: the first creates the set of variables under the parent, the
    // second fills it with values.
    saved.DeclareQuickSave(&parent);
    saved.WriteQuickSave(&parent);
    PQVariableSet* set = parent.FindAs<PQVariableSet>("AIThreeStateMatrix");
    ASSERT_NE(set, nullptr);
    std::vector<std::string> names;
    for (PQVariable* v : set->GetMembers()) names.push_back(v->GetName());
    // Pins both the names and their order, which groups the members by kind and not by key.
    // Renaming or reordering a saved member fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"m_AITime_0_", "m_AITime_1_", "m_AITime_2_",
                                               "m_AIMatrix_0_", "m_AIMatrix_1_", "m_AIMatrix_2_",
                                               "m_AIMoving_0_", "m_AIMoving_1_", "m_AIMoving_2_"}));
    AIThreeStateMatrix loaded;
    loaded.ReadQuickSave(&parent);
    EXPECT_EQ(loaded.GetKeyTime(2), double(float(1234.5678901)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameBytes(loaded.GetKeyMatrix(i), saved.GetKeyMatrix(i))) << i;
        EXPECT_EQ(loaded.IsKeyMoving(i), saved.IsKeyMoving(i)) << i;
    }

    AIFlyerTwoStateMatrix flyer;
    // The flyer's keys take a velocity where the others take a moving flag. With the nose turned
    // 30 degrees from it, the hover is 1 - cos 30, about 0.134, a value that a hover left at 0 or
    // 1 would not match.
    flyer.SetKey(1, 2.0, Pose(30, {1, 1, 1}), {0, 0, 3});
    flyer.SetMidpointOffset({0, 2, 0});
    flyer.DeclareQuickSave(&parent);
    flyer.WriteQuickSave(&parent);
    ASSERT_NE(parent.FindAs<PQVariableSet>("AIFlyerTwoStateMatrix"), nullptr);
    // A count of every member the flyer saves; adding or removing one has to change this number
    // too.
    EXPECT_EQ(parent.FindAs<PQVariableSet>("AIFlyerTwoStateMatrix")->GetCount(), 13u);
    AIFlyerTwoStateMatrix back;
    back.ReadQuickSave(&parent);
    EXPECT_EQ(back.GetKeyTime(1), 2.0);
    EXPECT_EQ(back.GetKeyVelocity(1), (Vec3{0, 0, 3}));
    EXPECT_EQ(back.GetKeyHover(1), flyer.GetKeyHover(1));
    EXPECT_EQ(back.GetMidpointOffset(), (Vec3{0, 2, 0}));
}

// ---- The flyer ------------------------------------------------------------------------------

TEST_F(StateMatrixTest, FlyerHoverComesFromTheNoseAndTheVelocity) {
    // This local Row hides aigeometry::Row inside the test.
    struct Row {
        Vec3 velocity;
        float hover;
    };
    // The rows fit 1 minus the cosine between nose and velocity, held at 1 once the flyer goes
    // sideways or backwards: for (3, 0, 3) it is 1 - 0.7071 = 0.2929. Speed doesn't matter, as
    // 0.25 forward still gives 0, but standing still counts as full hover.
    const Row rows[] = {{{0, 0, 5}, 0.0f},  {{0, 0, 0}, 1.0f},        {{5, 0, 0}, 1.0f},
                        {{0, 0, -5}, 1.0f}, {{3, 0, 3}, 0.29289323f}, {{0, 0, 0.25f}, 0.0f}};
    for (const Row& row : rows) {
        AIFlyerTwoStateMatrix flyer;
        flyer.SetKey(0, 0.0, Pose(0, {0, 0, 0}), row.velocity);
        EXPECT_NEAR(flyer.GetKeyHover(0), row.hover, 1e-5f)
            << row.velocity.x << " " << row.velocity.z;
    }
}

TEST_F(StateMatrixTest, FlyerWithCoincidentKeysTurnsInPlaceWithoutItsVelocities) {
    AIFlyerTwoStateMatrix flyer;
    // The velocities are large on purpose for the check: on a Hermite curve they would push the
    // middle by (v0 - v1) / 8, that is 6.25 along x and -6.25 along y. The keys are 0.0005 apart,
    // so the expected middle shows that they were left out.
    flyer.SetKey(0, 0.0, Pose(0, {3, 4, 5}), {50, 0, 0});
    flyer.SetKey(1, 1.0, Pose(90, {3, 4, 5.0005f}), {0, 50, 0});
    // Gives the frame a real step, so that the roll of 0 below comes from the coincident keys and
    // not from a frame without time.
    Step(0.1);
    Matrix44 m;
    flyer.Evaluate(m, 0.5, true);
    ExpectMatrixNear(Row(m, 3), {3, 4, 5.00025f}, 1e-5f, "the positions blended");
    EXPECT_NEAR(Heading(m), 45.0f, 0.01f);
    EXPECT_EQ(flyer.GetLastRoll(), 0.0f);
    EXPECT_EQ(flyer.GetLastPosition(), (Vec3{0, 0, 0}));  // nothing remembered
}

TEST_F(StateMatrixTest, FlyerFollowsItsHermitePathAndBanksIntoTurns) {
    auto* owner = Placed(new AITestEntity);
    AIFlyerTwoStateMatrix flyer;
    flyer.SetOwner(owner);
    // The direction of travel runs from where the owner stands to the next point of the path, so
    // the owner has to start at key 0's position for the first frame to look along the curve.
    owner->SetMatrix(Pose(0, {0, 10, 0}));
    // Flying along its nose (hover 0): the travel pose alone.
    flyer.SetKey(0, 0.0, Pose(0, {0, 10, 0}), {0, 0, 10});
    // The expected middle follows from the keys: the mean position (5, 10, 5) plus (v0 - v1) / 8 =
    // (-1.25, 0, 1.25) gives (3.75, 10, 6.25).
    flyer.SetKey(1, 1.0, Pose(90, {10, 10, 10}), {10, 0, 0});
    std::vector<Vec3> path;
    // Ten steps of 0.1 cover the interval, so path[4] is the frame at s = 0.5 and path[9] the one
    // at s = 1.
    for (int frame = 0; frame < 10; ++frame) {
        Step(0.1);
        flyer.ApplyAtGameTime();
        path.push_back(owner->GetPosition());
        const Matrix44& m = owner->GetMatrix();
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(Vec3Length(Row(m, r)), 1.0f, 1e-4f) << frame;
    }
    // The Hermite curve: at s = 0.5 the middle of the chords plus the tangents' pull.
    ExpectMatrixNear(path[4], {3.75f, 10, 6.25f}, 1e-3f, "s = 0.5");
    ExpectMatrixNear(path[9], {10, 10, 10}, 1e-3f, "s = 1");
    // Turning to the right, the bank rolls the body: its right axis leaves the horizontal.
    EXPECT_NE(flyer.GetLastRoll(), 0.0f);
    // The y part of the right axis is 0 while the body is level, whatever its heading, so a value
    // other than 0 here means that the roll reached the owner's matrix.
    EXPECT_GT(std::fabs(owner->GetMatrix().m[0][1]), 1e-3f);

    // A frame without a step keeps the bank as it was.
    const float roll = flyer.GetLastRoll(), rate = flyer.GetRollRate();
    // Resetting the clock to its own current time leaves the point on the path unchanged and takes
    // away only the step.
    At(m_Clock.GetGameTime());  // step 0
    flyer.ApplyAtGameTime();
    EXPECT_EQ(flyer.GetLastRoll(), roll);
    EXPECT_EQ(flyer.GetRollRate(), rate);

    // Before key 0 the owner stays as it stands.
    const Matrix44 before = owner->GetMatrix();
    Matrix44 m;
    // Unlike the two-key interpolator, which gives key 0 before its time, the flyer gives back its
    // owner's matrix byte for byte.
    flyer.Evaluate(m, -0.5, false);
    EXPECT_TRUE(SameBytes(m, before));
}

TEST_F(StateMatrixTest, FlyerStandingAtItsNextPositionKeepsItsForwardAxis) {
    auto* owner = Placed(new AITestEntity);
    AIFlyerTwoStateMatrix flyer;
    flyer.SetOwner(owner);
    // The speed equals the 4 units between the keys and is the same at both ends, so the tangents
    // cancel in the middle and the path is at exactly (0, 0, 2) for s = 0.5.
    flyer.SetKey(0, 0.0, Pose(0, {0, 0, 0}), {0, 0, 4});
    flyer.SetKey(1, 1.0, Pose(0, {0, 0, 4}), {0, 0, 4});
    // The owner already stands where the path is at s = 0.5: no direction of travel.
    Matrix44 there = Pose(30, {0, 0, 2});
    owner->SetMatrix(there);
    Step(0.5);
    Matrix44 m;
    flyer.Evaluate(m, 0.5, true);
    for (int r = 0; r < 4; ++r)
        for (float v : m.m[r]) EXPECT_TRUE(std::isfinite(v));
    // Heading 30 belongs to the owner; both keys have heading 0, so the result can't have come
    // from them. Normalising the zero distance travelled would have given values that are not
    // numbers.
    EXPECT_NEAR(Heading(m), 30.0f, 1e-3f);  // its own forward axis
    ExpectMatrixNear(Row(m, 3), {0, 0, 2}, 1e-5f, "on the path");
}

TEST_F(StateMatrixTest, FlyerMidpointOffsetBulgesThePathAndShiftingClearsIt) {
    AIFlyerTwoStateMatrix flyer;
    flyer.SetKey(0, 0.0, Pose(0, {0, 0, 0}), {0, 0, 0});
    flyer.SetKey(1, 1.0, Pose(0, {0, 0, 4}), {0, 0, 0});
    // With both velocities 0 the middle of the path is (0, 0, 2), and the whole offset is added
    // there, giving (1, 3, 2).
    flyer.SetMidpointOffset({1, 3, 0});
    Step(0.5);
    Matrix44 m;
    flyer.Evaluate(m, 0.5, false);
    ExpectMatrixNear(Row(m, 3), {1, 3, 2}, 1e-5f, "the middle raised and pushed");
    // The offset belongs to the interval being left; kept, it would bend the next one as well.
    flyer.ShiftKeys();
    EXPECT_EQ(flyer.GetMidpointOffset(), (Vec3{0, 0, 0}));
}

// ---- Riding on a moving component ------------------------------------------------------------

TEST_F(StateMatrixTest, KeysFollowTheComponentTheyStandOn) {
    // A platform: its second box is the deck, hanging from instance matrix 1.
    ResourceObjectModel* resource = MakeModel(
        "Model_Platform",
        new BoxModel({Bounds({-10, -10, -10}, {10, 10, 10}), Bounds({-2, -1, -2}, {2, 0, 2})},
                     {MatrixIdentity()}));
    auto* platform = Placed(new WorldObjectModel);
    platform->SetModel(resource);
    platform->GetRenderInstance()->SetModel(resource->GetRenderModel());
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        platform->GetCollisionInfo().SetCollidable(level, 2, 1.0f);
    platform->GetWorldBox().Set({-10, -10, -10}, {10, 10, 10});
    // Index 1 is written directly further down, so the test stops here if the instance has no
    // second matrix.
    ASSERT_GE(platform->GetRenderInstance()->GetMatrices().size(), 2u);

    auto* rider = Placed(new AITestEntity);
    AIThreeStateMatrix keys =
        Keyed<AIThreeStateMatrix>({Pose(0, {0, 0, 0}), Pose(0, {1, 0, 0}), Pose(0, {30, 0, 0})});
    keys.SetOwner(rider);
    // Attached while the deck is still in its first place, so the later move of 5 is exactly what
    // the keys have to follow. Keys 0 and 1, at x = 0 and 1, stand on the deck, which spans -2 to
    // 2; key 2 at x = 30 does not.
    keys.AttachKeysToObject(platform, 2.0f);
    EXPECT_EQ(keys.GetAttachPart(0), 1);
    EXPECT_EQ(keys.GetAttachPart(1), 1);
    EXPECT_EQ(keys.GetAttachPart(2), -1);  // off the deck

    // The deck moves 5 along z: the attached keys go with it, the free one stays.
    platform->GetRenderInstance()->GetMatrices()[1] = MatrixTranslation(0, 0, 5);
    // The time is set before following because that call also places the rider at the current game
    // time. With keys 0 and 1 both moved to z = 5, the rider belongs at x = 0.15625, z = 5.
    At(0.25);
    keys.FollowAttachedObject(platform);
    ExpectMatrixNear(Row(keys.GetKeyMatrix(0), 3), {0, 0, 5}, 1e-5f, "key 0");
    ExpectMatrixNear(Row(keys.GetKeyMatrix(1), 3), {1, 0, 5}, 1e-5f, "key 1");
    ExpectMatrixNear(Row(keys.GetKeyMatrix(2), 3), {30, 0, 0}, 1e-5f, "key 2");
    Matrix44 now;
    ExpectMatrixNear(rider->GetPosition(), Row(keys.Evaluate(now, 0.25), 3), 1e-6f, "applied");

    // A model without that component any more frees the keys rather than reading past it.
    platform->GetRenderInstance()->SetModel(nullptr);
    keys.FollowAttachedObject(platform);
    EXPECT_EQ(keys.GetAttachPart(0), -1);
}

// ---- Keys on the network --------------------------------------------------------------------

// A warrior's stand-in: four keys that answer the state call.
class FourKeyEntity : public AITestEntity {
public:
    // The keys point back at the entity that contains them, so both live and die together and no
    // call can find an owner already gone.
    FourKeyEntity() { keys.SetOwner(this); }
    // The receiving end: the record rebuilt by the network object goes straight to the keys, with
    // the receiver's own clock deciding the key times.
    void OnNetSetStates(const FourStateNetRecord& record) override { keys.SetNetState(record); }
    AIFourStateMatrix keys;
};

TEST_F(StateMatrixTest, SynchronisedKeysLoseTheirTiltAndAreTruncatedTo64ths) {
    auto* sender = Placed(new FourKeyEntity);
    sender->CreateNetObject(1, 42, 0, 1);
    At(10.05);
    Matrix44 tilted = MatrixRotationYawPitchRoll(0.6f, 0.15f, 0.1f);
    tilted.m[3][0] = 1.23456f;
    tilted.m[3][1] = -2.0001f;
    tilted.m[3][2] = 600.0f;  // beyond 511.98: held at the 16-bit limit
    sender->keys.SetKey(0, 10.0, tilted, true);
    sender->keys.SetKey(1, 10.5, Pose(45, {1, 2, 3}), false);
    // The age is (10.05 + 600) x 64 = 39043, more than 16 bits can hold, so it is sent as 32767.
    sender->keys.SetKey(2, -600.0, Pose(90, {-1, 0, 0}), true);  // an age past the limit
    sender->keys.SetKey(3, 11.0, Pose(135, {-700, 0, 0}), false);
    sender->keys.SyncStates(0x5);

    const auto& calls = sender->GetNetObject()->GetSentCalls();
    ASSERT_EQ(calls.size(), 1u);
    const NetCallRecord& call = calls[0];
    EXPECT_EQ(call.call, NETCALL_4STATEMATRIX_SETSTATES);
    EXPECT_EQ(call.connections, 0x5u);
    // One bit for each moving key: keys 0 and 2 give 1 + 4 = 5. That it equals the connection mask
    // is a coincidence of this test.
    EXPECT_EQ(call.flags, 0x5);
    // Fractions are cut towards zero: 0.05 x 64 = 3.2 becomes 3 and -0.45 x 64 = -28.8 becomes
    // -28, where rounding down would give -29. Negative ages are keys still ahead of the sender's
    // clock.
    EXPECT_EQ(call.ages, (std::vector<int16_t>{3, -28, 32767, -60}));  // (now - time) x 64
    // Seven values for each of four keys: four parts of the horizontal axes, then x, y and z, so
    // key k's x is at 7k + 4.
    ASSERT_EQ(call.poses.size(), 28u);
    EXPECT_EQ(call.poses[4], 79);  // trunc(1.23456 x 64)
    EXPECT_EQ(call.poses[5], -128);
    EXPECT_EQ(call.poses[6], 32767);
    EXPECT_EQ(call.poses[3 * 7 + 4], -32768);

    // The receiver, on its own clock, rebuilds the record and takes it.
    auto* receiver = Placed(new FourKeyEntity);
    receiver->CreateNetObject(1, 42, 0, 1);
    // A clock far from the sender's 10.05 shows that key times are rebuilt from ages: key 0 lands
    // at 100 - 3/64 = 99.953125 and key 1 at 100 + 28/64 = 100.4375.
    At(100.0);
    receiver->GetNetObject()->Receive(call);
    const Matrix44& key = receiver->keys.GetKeyMatrix(0);
    EXPECT_EQ(Row(key, 1), (Vec3{0, 1, 0}));  // the tilt is gone
    // The axes stay as truncated and are not normalised again, so each part may be short by almost
    // 1/64.
    EXPECT_EQ(key.m[0][0], std::trunc(tilted.m[0][0] * 64) / 64);
    EXPECT_EQ(key.m[0][2], std::trunc(tilted.m[0][2] * 64) / 64);
    EXPECT_EQ(key.m[2][0], std::trunc(tilted.m[2][0] * 64) / 64);
    EXPECT_EQ(key.m[3][0], 79.0f / 64);
    EXPECT_EQ(key.m[3][1], -2.0f);
    EXPECT_EQ(key.m[3][3], 1.0f);
    EXPECT_EQ(receiver->keys.GetKeyTime(0), 100.0 - 3.0 / 64);
    EXPECT_EQ(receiver->keys.GetKeyTime(1), 100.0 + 28.0 / 64);
    EXPECT_TRUE(receiver->keys.IsKeyMoving(0));
    EXPECT_FALSE(receiver->keys.IsKeyMoving(1));
    EXPECT_TRUE(receiver->keys.IsKeyMoving(2));

    // A call that lost a value, and one without a live owner or network object, change nothing.
    NetCallRecord shortCall = call;
    shortCall.poses.pop_back();
    // A copy, not a reference, so that it keeps the old key should the short call change it.
    const Matrix44 before = receiver->keys.GetKeyMatrix(3);
    receiver->GetNetObject()->Receive(shortCall);
    EXPECT_TRUE(SameBytes(receiver->keys.GetKeyMatrix(3), before));
    AIFourStateMatrix ownerless;
    ownerless.SyncStates(0xFFFFFFFF);  // no owner: nothing to send, nothing breaks
    FourStateNetRecord record;
    EXPECT_FALSE(ownerless.GetNetState(record));
}

TEST_F(StateMatrixTest, TheKeysCallKeepsItsBytesOnTheWire) {
    // The bytes a peer of any build reads: the flags, a count of 4 and the ages, a count of 28
    // and the seven values of each key, every value 16 bits little-endian. One key of each sort:
    // a quarter turn, an upright pose, values past the 16 bits, a key ahead of the clock.
    auto* sender = Placed(new FourKeyEntity);
    sender->CreateNetObject(1, 43, 0, 1);
    At(10.0);
    // Written out instead of built by Pose because the values are truncated: 1 x 64 is 64, but a
    // sine or cosine a hair below 1 would be sent as 63.
    const float rows[4][3][3] = {
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    const Vec3 at[4] = {{10, 0, -3.5f}, {1, 2, 3}, {600, -700, 0.01f}, {-1.5f, 0, 2}};
    // Against the clock at 10 the ages are 0.5, 0.25, 1010 and -0.125 seconds; times 64 that is
    // 32, 16, a value held at 32767, and -8.
    const double times[4] = {9.5, 9.75, -1000.0, 10.125};
    for (int i = 0; i < 4; ++i) {
        Matrix44 key;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) key.m[r][c] = rows[i][r][c];
        key.m[3][0] = at[i].x, key.m[3][1] = at[i].y, key.m[3][2] = at[i].z;
        sender->keys.SetKey(i, times[i], key, i == 1 || i == 2);
    }
    sender->keys.SyncStates(0x4);
    ASSERT_EQ(sender->GetNetObject()->GetSentCalls().size(), 1u);
    size_t call = 0;
    NetCallArgs args;
    ASSERT_TRUE(NetCallRecordToArgs(sender->GetNetObject()->GetSentCalls().back(), call, args));
    EXPECT_EQ(call, size_t(FindNetCall("rpc4StateMatrix_SetStates")));
    net::BitStream out(256);
    ASSERT_TRUE(WriteNetCallArgs(call, args, out));
    const std::vector<uint8_t> expected = {
        0x06, 0x04, 0x20, 0x00, 0x10, 0x00, 0xFF, 0x7F, 0xF8, 0xFF,  // flags, 4 ages: 32 16 32767 -8
        0x1C,                                                        // 28 values
        0x00, 0x00, 0xC0, 0xFF, 0x40, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x20, 0xFF,
        0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00, 0x80, 0x00, 0xC0, 0x00,
        0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00,
        0xC0, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xC0, 0xFF, 0xA0, 0xFF, 0x00, 0x00, 0x80, 0x00,
    };
    // The length is checked first, so the comparison below reads no further than what was written,
    // and a stray extra bit would already fail here.
    ASSERT_EQ(out.getBitPosition(), expected.size() * 8);
    EXPECT_EQ(std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + expected.size()), expected);
}

TEST_F(StateMatrixTest, TheWholeRecordTravelsAndBadRecordsAreIgnored) {
    auto* sender = Placed(new FourKeyEntity);
    sender->CreateNetObject(1, 7, 0, 1);
    // The keys stand at 19, 19.5, 20 and 20.5, so their ages are 1, 0.5, 0 and -0.5. Floats hold
    // these exactly, which allows the exact comparisons below.
    At(20.0);
    for (int i = 0; i < 4; ++i)
        sender->keys.SetKey(i, 19.0 + 0.5 * i, Pose(30.0f * float(i), {float(i), 1, 2}), i % 2);
    FourStateNetRecord record;
    ASSERT_TRUE(sender->keys.GetNetState(record));
    // The word is the second number given to CreateNetObject above.
    EXPECT_EQ(record.word, 7u);
    EXPECT_EQ(record.age[0], 1.0f);
    EXPECT_EQ(record.moving[1], 1);
    // The record holds twelve floats for each key, three axes and then the position, so index 9 is
    // x. They are full floats, which is why the rebuilt matrices match to the byte, unlike the
    // truncated values of the call.
    EXPECT_EQ(record.pose[2][9], 2.0f);

    AIFourStateMatrix received;
    At(50.0);
    ASSERT_TRUE(received.SetNetState(record));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(SameBytes(received.GetKeyMatrix(i), sender->keys.GetKeyMatrix(i))) << i;
        EXPECT_EQ(received.GetKeyTime(i), 50.0 - double(record.age[i])) << i;
    }

    struct Damage {
        const char* name;
        std::function<void(FourStateNetRecord&)> apply;
    };
    // The four damaged poses belong to keys 1, 3, 0 and 2, so a check that looked at only some of
    // the keys would let one of them through.
    const Damage damages[] = {
        {"an age not a number", [](FourStateNetRecord& r) { r.age[2] = std::nanf(""); }},
        {"an infinite position", [](FourStateNetRecord& r) { r.pose[1][10] = INFINITY; }},
        {"a position beyond any level", [](FourStateNetRecord& r) { r.pose[3][9] = 2e6f; }},
        {"an axis without length",
         [](FourStateNetRecord& r) { r.pose[0][6] = r.pose[0][7] = r.pose[0][8] = 0.0f; }},
        {"two equal axes",
         [](FourStateNetRecord& r) {
             // Copies the second axis over the first. Each still has unit length, so testing
             // lengths alone would not notice that they no longer span a rotation.
             for (int k = 0; k < 3; ++k) r.pose[2][k] = r.pose[2][3 + k];
         }},
    };
    for (const Damage& damage : damages) {
        FourStateNetRecord bad = record;
        damage.apply(bad);
        AIFourStateMatrix keys;
        EXPECT_FALSE(keys.SetNetState(bad)) << damage.name;
        // The keys start as identity, so any write shows. A record whose damage is in key 3 must
        // leave keys 0 to 2 alone too, which means that the whole record is checked before the
        // first key is stored.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(MatrixIsIdentity(keys.GetKeyMatrix(i)));
    }
}

}  // namespace
