// Lights: their modes and the scene lists they are filed in, their axes, bounds, spot matrix and
// clip planes, the values that would make those degenerate, and their pointers that must not
// outlive them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "tests/support/MathExpect.h"

namespace {

constexpr float kPi = 3.14159265f;
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kNone{0, 0, 0, 0};

RenLight Point(const Vec3& position = {}, float range = 100.0f) {
    return RenLight(RenLight::kPoint, {0, 0, 1}, position, range, 0.0f, kNone, kWhite, kWhite, false);
}

RenLight Spot(const Vec3& position, const Vec3& direction, float range, float cone) {
    return RenLight(RenLight::kSpot, direction, position, range, cone, kNone, kWhite, kWhite, true);
}

bool Finite(const Matrix44& m) {
    for (const auto& row : m.m)
        for (float f : row)
            if (!std::isfinite(f)) return false;
    return true;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(LightTest, ModesFollowTypeDetailInfluenceAndTheDynamicFlag) {
    struct Case {
        int32_t type, detail, influence;
        bool dynamic;
        int32_t primary, secondary;
        bool vertexLit;
    };
    const Case cases[] = {
        {RenLight::kPoint, 0, 2, false, 1, 2, true},        {RenLight::kPoint, 0, 2, true, 3, 2, false},
        {RenLight::kPoint, 2, 2, false, 1, 3, true},        {RenLight::kPoint, 2, 2, true, 3, 3, false},
        {RenLight::kPoint, 3, 2, false, 4, 4, false},       {RenLight::kPoint, 3, 2, true, 4, 4, false},
        {RenLight::kSpot, 1, 2, false, 1, 2, true},         {RenLight::kSpot, 1, 2, true, 4, 2, false},
        {RenLight::kSpot, 2, 2, false, 4, 4, false},        {RenLight::kDirectional, 0, 2, false, 4, 4, false},
        {RenLight::kPoint, 0, 1, false, 0, 2, false},       {RenLight::kPoint, 0, 0, false, 1, 0, true},
        {RenLight::kDirectional, 5, 1, true, 0, 4, false},  {RenLight::kDirectional, 5, 0, true, 4, 0, false},
        {7, 0, 2, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " detail " << c.detail << " influence " << c.influence
                                          << " dynamic " << c.dynamic);
        RenLight light(c.type, {0, 0, 1}, {}, 10.0f, 1.0f, kNone, kWhite, kWhite, false);
        light.SetDetailLevel(c.detail);
        light.SetMode(c.influence);
        light.SetFlag(c.dynamic);
        EXPECT_EQ(light.GetPrimaryMode(), c.primary);
        EXPECT_EQ(light.GetSecondaryMode(), c.secondary);
        EXPECT_EQ(light.UsesVertexLighting(), c.vertexLit);
    }
}

TEST(LightTest, ModesFileTheLightInTheScenesLists) {
    RenderScene scene;
    RenLight pixel = Point();
    pixel.SetDetailLevel(3);  // 4 and 4: once among the pixel lights
    pixel.AddToScene(&scene);
    EXPECT_EQ(scene.GetPixelLights(), (std::vector<RenLight*>{&pixel}));
    EXPECT_TRUE(scene.GetSecondaryLights3().empty() && scene.GetSecondaryLights2().empty());

    RenLight vertex = Point();
    vertex.SetFlag(true);  // 3 and 2
    vertex.AddToScene(&scene);
    EXPECT_EQ(scene.GetVertexLights(), (std::vector<RenLight*>{&vertex}));
    EXPECT_EQ(scene.GetSecondaryLights2(), (std::vector<RenLight*>{&vertex}));

    // Re-filed by its new detail level: 3 and 3.
    vertex.SetDetailLevel(1);
    EXPECT_EQ(scene.GetVertexLights(), (std::vector<RenLight*>{&vertex}));
    EXPECT_TRUE(scene.GetSecondaryLights2().empty());
    EXPECT_EQ(scene.GetSecondaryLights3(), (std::vector<RenLight*>{&vertex}));
    // Primary pass only: the secondary list lets it go.
    vertex.SetMode(RenLight::kPrimaryOnly);
    EXPECT_TRUE(scene.GetSecondaryLights3().empty());
    EXPECT_EQ(vertex.GetScenes().size(), 1u);

    // Modes 1 and 0 have no list: the light stays out of the scene, and the scene out of it.
    RenLight none = Point();
    none.SetMode(RenLight::kPrimaryOnly);
    none.AddToScene(&scene);
    EXPECT_TRUE(none.GetScenes().empty());
    EXPECT_EQ(scene.GetPixelLights().size() + scene.GetVertexLights().size(), 2u);
}

TEST(LightTest, TheGlobalSceneGoesLastAndNoSceneTwice) {
    RenderScene first, global, last;
    RenderScene::SetGlobal(&global);
    RenLight light = Point();
    light.SetDetailLevel(3);
    light.AddToScene(&first);
    light.AddToScene(&global);
    light.AddToScene(&last);
    light.AddToScene(&first);
    EXPECT_EQ(light.GetScenes(), (std::list<RenderScene*>{&last, &first, &global}));
    EXPECT_EQ(first.GetPixelLights().size(), 1u);
    light.RemoveFromScene(&first);
    light.RemoveFromScene(&first);  // not there any more: nothing
    EXPECT_TRUE(first.GetPixelLights().empty());
    EXPECT_EQ(light.GetScenes(), (std::list<RenderScene*>{&last, &global}));
    RenderScene::SetGlobal(nullptr);
}

TEST(LightTest, ConstructionBuildsAxesRangeAndBounds) {
    // Straight down: the axes come from (0, 0, -1).
    RenLight down(RenLight::kPoint, {0, -3, 0}, {1, 2, 3}, 0.0f, 0.0f, kNone, kWhite, kWhite, false);
    ExpectNear(down.GetDirection(), {0, -1, 0});
    ExpectNear(down.GetLocalX(), {-1, 0, 0});
    ExpectNear(down.GetLocalY(), {0, 0, -1});
    // A range of 0 is 5000, and the bounds an edge of 10000 around the position.
    EXPECT_EQ(down.GetRange(), 5000.0f);
    ExpectNear(down.GetBounds().minimum, {-4999, -4998, -4997});
    ExpectNear(down.GetBounds().maximum, {5001, 5002, 5003});
    EXPECT_TRUE(down.AreBoundsValid());

    RenLight level(RenLight::kPoint, {1, 0, 0}, {}, 10.0f, 0.0f, kNone, kWhite, kWhite, false);
    ExpectNear(level.GetLocalX(), {0, 0, -1});  // (0, 1, 0) x (1, 0, 0)
    ExpectNear(level.GetLocalY(), {0, 1, 0});

    // A direction of zero length is (0, 0, 1), and a later one keeps the last good direction.
    RenLight zero(RenLight::kPoint, {0, 0, 0}, {}, 10.0f, 0.0f, kNone, kWhite, kWhite, false);
    ExpectNear(zero.GetDirection(), {0, 0, 1});
    zero.SetDirection({0, 2, 0});
    zero.SetDirection({0, 0, 0});
    zero.SetDirection({NAN, 1, 0});
    ExpectNear(zero.GetDirection(), {0, 1, 0});
}

TEST(LightTest, FlagsComeFromTheColoursAndTheType) {
    RenLight light(RenLight::kDirectional, {0, 0, 1}, {}, 10.0f, 0.0f, {0, 0, 0.1f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                   false);
    EXPECT_TRUE(light.IsBlack());  // alphas do not count
    EXPECT_TRUE(light.IsAmbientDirectional());
    light.SetSpecular({0, 0.2f, 0, 0});
    EXPECT_FALSE(light.IsBlack());
    light.SetType(RenLight::kSpot);
    EXPECT_FALSE(light.IsAmbientDirectional());
    EXPECT_FALSE(light.AreBoundsValid());
}

TEST(LightTest, ASpotMatrixIsBuiltForSpotsOnly) {
    RenLight point = Point({5, 5, 5});
    const Matrix44 before = point.GetSpotMatrix();
    const bool matrixValid = point.IsSpotMatrixValid(), boundsValid = point.AreBoundsValid();
    const Vec3 x = point.GetLocalX(), y = point.GetLocalY();
    point.UpdateSpotMatrix();
    ExpectNear(point.GetSpotMatrix(), before, 0.0f);
    EXPECT_EQ(point.IsSpotMatrixValid(), matrixValid);
    EXPECT_EQ(point.AreBoundsValid(), boundsValid);
    ExpectNear(point.GetLocalX(), x, 0.0f);
    ExpectNear(point.GetLocalY(), y, 0.0f);

    // A spot at the origin looking down +z: the centre of its beam lands in the middle of the
    // texture, the beam's upper edge at v 0 and its right edge at u 1.
    RenLight spot = Spot({0, 0, 0}, {0, 0, 1}, 100.0f, kPi / 2);
    spot.BuildVolume();
    EXPECT_TRUE(spot.IsSpotMatrixValid());
    auto project = [&](const Vec3& p) {
        const Vec4 t = Vec3Transform(p, spot.GetSpotMatrix());
        return Vec2{t.x / t.w, t.y / t.w};
    };
    const Vec2 centre = project({0, 0, 50});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(project({0, 50, 50}).y, 0.0f, 1e-5f);
    EXPECT_NEAR(project({50, 0, 50}).x, 1.0f, 1e-5f);
    // Its bounds hold the whole cone, from the position to the far rectangle.
    const RenBounds& b = spot.GetBounds();
    ExpectNear(b.minimum, {-100, -100, 0}, 1e-3f);
    ExpectNear(b.maximum, {100, 100, 100}, 1e-3f);
}

// Points against the six clip planes in the clip space of the frame.
class ClipPlaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameViewProjection = MatrixLookAtLH({-40, 30, -60}, {0, 0, 50}, {0, 1, 0}) *
                              MatrixPerspectiveFovLH(1.2f, 1.333f, 1.0f, 1000.0f);
    }
    void TearDown() override { FrameViewProjection = Matrix44{}; }
    static float Worst(const RenLight& light, const Vec3& p) {
        const Vec4 clip = Vec3Transform(p, FrameViewProjection);
        float worst = INFINITY;
        for (int i = 0; i < 6; ++i) worst = std::min(worst, PlaneDot(light.GetClipPlanes()[i], clip));
        return worst;
    }
};

TEST_F(ClipPlaneTest, APointLightsCubeKeepsItsInsideOnThePositiveSide) {
    RenLight light = Point({10, 5, 100}, 20.0f);
    light.ComputeClipPlanes();
    const Vec3 inside[] = {{10, 5, 100}, {25, -10, 115}, {-9, 24, 81}};
    const Vec3 outside[] = {{31, 5, 100}, {10, -16, 100}, {10, 5, 121}, {10, 26, 100}, {-11, 5, 100}, {10, 5, 79}};
    for (const Vec3& p : inside) EXPECT_GT(Worst(light, p), 0.0f) << p.x << " " << p.y << " " << p.z;
    for (const Vec3& p : outside) EXPECT_LT(Worst(light, p), 0.0f) << p.x << " " << p.y << " " << p.z;
}

TEST_F(ClipPlaneTest, ASpotsFrustumKeepsItsInsideOnThePositiveSide) {
    struct Case {
        float offset, aspect;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{-3.0f, 1.5f}, Case{-0.5f, 0.6f}}) {
        SCOPED_TRACE(c.offset);
        const Vec3 position{5, 0, 40};
        const Vec3 d = Vec3Normalize({1, 0.2f, 1});
        RenLight light = Spot(position, d, 50.0f, kPi / 3);
        light.SetSpotOffset(c.offset);
        light.SetAspectRatio(c.aspect);
        light.UpdateSpotMatrix();
        light.ComputeClipPlanes();
        const Vec3 x = light.GetLocalX(), y = light.GetLocalY();
        const float half = std::tan(kPi / 6);
        // At distance t along the axis the cone's half-height is half x (t - offset).
        auto at = [&](float t, float sx, float sy) {
            const float h = half * (t - c.offset);
            return position + d * t + x * (sx * h * c.aspect) + y * (sy * h);
        };
        for (const Vec3& p : {at(1, 0, 0), at(25, 0, 0), at(49, 0.9f, 0.9f), at(10, -0.9f, 0.5f)})
            EXPECT_GT(Worst(light, p), 0.0f);
        for (const Vec3& p : {at(-1, 0, 0), at(51, 0, 0), at(25, 1.1f, 0), at(25, 0, -1.1f), at(25, -1.2f, 0.3f)})
            EXPECT_LT(Worst(light, p), 0.0f);
    }
}

TEST_F(ClipPlaneTest, ValuesThatWouldMakeTheGeometryDegenerateAreClampedWhereUsed) {
    struct Case {
        float cone, aspect, range, offset;
    };
    const Case cases[] = {{0.0f, 1.0f, 50.0f, 0.0f},  {kPi, 1.0f, 50.0f, 0.0f},   {4.0f, 1.0f, 50.0f, 0.0f},
                          {-1.0f, 1.0f, 50.0f, 0.0f}, {1.0f, 0.0f, 50.0f, 0.0f},  {1.0f, -2.0f, 50.0f, 0.0f},
                          {1.0f, 1.0f, 0.0f, 0.0f},   {1.0f, 1.0f, -5.0f, -2.0f}, {1.0f, 1.0f, 50.0f, 3.0f},
                          {NAN, NAN, NAN, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cone << " " << c.aspect << " " << c.range << " " << c.offset);
        RenLight light = Spot({1, 2, 3}, {0, 0, 1}, 50.0f, 1.0f);
        light.SetConeAngle(c.cone);
        light.SetAspectRatio(c.aspect);
        light.SetRange(c.range);
        light.SetSpotOffset(c.offset);
        light.BuildVolume();
        light.ComputeClipPlanes();
        EXPECT_TRUE(Finite(light.GetSpotMatrix()));
        EXPECT_TRUE(Finite(light.GetBounds().minimum) && Finite(light.GetBounds().maximum));
        for (int i = 0; i < 6; ++i) {
            const PlaneEquation& p = light.GetClipPlanes()[i];
            EXPECT_TRUE(std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d)) << i;
        }
        // What was given is kept as given: the owner writes it back as it set it.
        EXPECT_EQ(std::isnan(light.GetConeAngle()), std::isnan(c.cone));
    }
    // A local X along the direction leaves no axes: they are built again.
    RenLight along = Spot({}, {0, 0, 1}, 50.0f, 1.0f);
    along.SetLocalX({0, 0, 1});
    along.UpdateSpotMatrix();
    EXPECT_TRUE(Finite(along.GetSpotMatrix()));
    EXPECT_NEAR(Vec3Length(along.GetLocalX()), 1.0f, 1e-5f);
}

TEST(LightTest, ADestroyedLightLeavesNothingBehind) {
    RenderScene scene;
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    {
        RenLight light = Point();
        light.SetFlag(true);  // a vertex light
        light.AddToScene(&scene);
        EXPECT_TRUE(scene.SuspendLight(&light));
        CurrentLight = &light;
        atmosphere.m_MainLight = &light;
        atmosphere.m_SecondLight = &light;
    }
    EXPECT_EQ(CurrentLight, nullptr);
    EXPECT_EQ(atmosphere.m_MainLight, nullptr);
    EXPECT_EQ(atmosphere.m_SecondLight, nullptr);
    EXPECT_TRUE(scene.GetSuspendedLights().empty());
    EXPECT_EQ(scene.GetSuspendedCount(), 0);
    scene.RestoreSuspendedLights();
    EXPECT_TRUE(scene.GetVertexLights().empty());

    // A type changed while registered files the light where its old modes do not look; leaving
    // the scene still takes every trace of it.
    {
        RenLight light = Spot({}, {0, 0, 1}, 10.0f, 1.0f);
        light.SetDetailLevel(1);  // a spot of detail 1: modes 1 and 2
        light.AddToScene(&scene);
        ASSERT_EQ(scene.GetSecondaryLights2().size(), 1u);
        light.SetType(RenLight::kPoint);  // a point of detail 1: modes 1 and 3
    }
    EXPECT_TRUE(scene.GetSecondaryLights2().empty());
    EXPECT_TRUE(scene.GetSecondaryLights3().empty());
    RenAtmosphere::DestroyInstance();
}

}  // namespace
