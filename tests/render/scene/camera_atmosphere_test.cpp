// The camera (its eye, its biased projection, its shakes and the current camera) and the
// atmosphere's scattering constants.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"
#include "render/device/RenderSettings.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/View.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/MathExpect.h"

namespace {

// The view matrix stores the eye only implicitly: a row-vector view maps the eye to the origin, so
// the position is the negated translation times the transposed rotation. One case is worked by
// hand, the other goes through a look-at matrix.
TEST(CameraTest, TheEyeIsTheViewsTranslationTakenBackThroughItsRotation) {
    RenCamera camera;
    // Rotation rows (0, 0, 1), (0, 1, 0), (-1, 0, 0); translation (1, 2, 3):
    // x = -(1*0 + 2*0 + 3*1), y = -(1*0 + 2*1 + 3*0), z = -(1*-1 + 2*0 + 3*0).
    Matrix44 view;
    // Only some entries are written; the rest must already be those of an identity matrix, since
    // the expected y of -2 needs m[1][1] to be 1.
    view.m[0][0] = 0, view.m[0][2] = 1;
    view.m[2][0] = -1, view.m[2][2] = 0;
    view.m[3][0] = 1, view.m[3][1] = 2, view.m[3][2] = 3;
    camera.SetView(view);
    ExpectNear(camera.GetPosition(), {-3, -2, 1});
    // The direction is the third column of the rotation, here (1, 0, 0).
    ExpectNear(camera.GetViewDirection(), {1, 0, 0});
    camera.SetView(MatrixLookAtLH({7, -4, 12}, {0, 1, 0}, {0, 1, 0}));
    ExpectNear(camera.GetPosition(), {7, -4, 12}, 1e-4f);
    // Target minus eye: (0, 1, 0) - (7, -4, 12).
    ExpectNear(camera.GetViewDirection(), Vec3Normalize({-7, 5, -12}));
}

TEST(CameraTest, ABiasMovesTheNearPlaneOnly) {
    RenCamera camera;
    camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 1.5f, 2.0f, 500.0f));
    ExpectNear(camera.GetBiasedProjection(0.0f), camera.GetProjection(), 1e-4f);
    ExpectNear(camera.GetBiasedProjection(0.5f), MatrixPerspectiveFovLH(1.0f, 1.5f, 2.5f, 500.0f), 1e-4f);
    ExpectNear(camera.GetBiasedProjection(-1.0f), MatrixPerspectiveFovLH(1.0f, 1.5f, 1.0f, 500.0f), 1e-4f);

    // Orthographic: the depth scale divided by 1 + b.
    camera.SetProjection(MatrixOrthoLH(20.0f, 10.0f, 0.0f, 100.0f));
    // The unbiased depth scale is 1 / (100 - 0) = 0.01, so a bias of 0.25 gives 0.008.
    EXPECT_NEAR(camera.GetBiasedProjection(0.25f).m[2][2], 0.01f / 1.25f, 1e-7f);
    EXPECT_EQ(camera.GetBiasedProjection(-1.0f).m[2][2], 0.01f);  // no depth scale to divide by 0

    // m33 of 0 or 1 encodes no depth range: the projection comes back as it is.
    for (float m33 : {0.0f, 1.0f}) {
        Matrix44 p = MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f);
        // In a left-handed perspective matrix the near plane is -m43 / m33 and the far plane m43 /
        // (1 - m33), so these two values would each make one of the divisions a division by zero.
        p.m[2][2] = m33;
        camera.SetProjection(p);
        const Matrix44 biased = camera.GetBiasedProjection(0.3f);
        ExpectNear(biased, p, 0.0f);
    }
}

// A shake that moves the camera's view a step a frame for a number of frames. Its counts live
// outside it, since the camera deletes it.
class StepShaker : public RenCameraShaker {
public:
    StepShaker(RenCamera& camera, int frames, int& deleted, int* updates = nullptr)
        : m_Frames(frames), m_Deleted(deleted), m_Updates(updates) {
        // Registering here hands ownership to the camera, so the tests can write a bare new and
        // must not delete the shaker themselves.
        camera.AddShaker(this);
    }
    ~StepShaker() override { ++m_Deleted; }
    bool UpdateShake(RenCamera& camera) override {
        if (m_Updates) ++*m_Updates;
        Matrix44 view = camera.GetView();
        view.m[3][0] += 1.0f;
        camera.SetView(view);
        // False asks the camera to drop the shaker. A count of 3 returns true, true, false, so it
        // gets exactly three updates.
        return --m_Frames > 0;
    }

private:
    int m_Frames;
    // Refers to a counter in the test, which has to outlive the camera because the destructor
    // still writes to it.
    int& m_Deleted;
    int* m_Updates;
};

class ShakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSettingsHooks hooks;
        // The hook reads the member on every call, so a test can switch the option between two
        // updates.
        hooks.cameraShake = [this] { return shake; };
        SetRenderSettingsHooks(hooks);
    }
    // The hook holds a pointer to this fixture and must be gone before the fixture is destroyed.
    void TearDown() override { SetRenderSettingsHooks({}); }
    int shake = 1;
};

TEST_F(ShakerTest, ShakesRunOnlyWithTheProfilesOptionAndEndAtOnce) {
    int deleted = 0;
    auto camera = std::make_unique<RenCamera>();
    int longerUpdates = 0;
    new StepShaker(*camera, 1, deleted);  // ends on its first update
    auto* longer = new StepShaker(*camera, 3, deleted, &longerUpdates);
    // Adding the same shaker again is ignored; a second entry would make the count 3 and risk a
    // double delete.
    camera->AddShaker(longer);  // held once
    EXPECT_EQ(camera->GetShakerCount(), 2u);

    camera->UpdateShakers();
    EXPECT_EQ(deleted, 1);  // the brief one, in that same call
    EXPECT_EQ(camera->GetShakerCount(), 1u);
    // Removing the first shaker during the pass must not skip the second: 0 + 1 + 1 = 2.
    EXPECT_EQ(camera->GetView().m[3][0], 2.0f);  // both moved the view

    shake = 0;  // frozen: neither moved nor removed
    camera->UpdateShakers();
    camera->UpdateShakers();
    EXPECT_EQ(longerUpdates, 1);
    EXPECT_EQ(camera->GetShakerCount(), 1u);

    shake = 1;
    camera->UpdateShakers();
    camera->UpdateShakers();
    // One update before the freeze and two after it use up the three frames, and the last one
    // deletes the shaker.
    EXPECT_EQ(longerUpdates, 3);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(camera->GetShakerCount(), 0u);

    // What is left goes with ClearShakers, or with the camera.
    new StepShaker(*camera, 5, deleted);
    camera->ClearShakers();
    EXPECT_EQ(deleted, 3);
    new StepShaker(*camera, 5, deleted);
    camera.reset();
    EXPECT_EQ(deleted, 4);
}

TEST(CameraTest, TheCurrentCameraNeverOutlivesItsCamera) {
    auto current = std::make_unique<RenCamera>();
    current->MakeCurrent();
    {
        // The destructor may clear the current camera only when it is the one being destroyed.
        RenCamera other;  // not current: destroying it changes nothing
    }
    EXPECT_EQ(RenCamera::Current(), current.get());
    current.reset();
    EXPECT_EQ(RenCamera::Current(), nullptr);
}

// The empty override leaves the camera as it was built, which the default field of view checked
// below depends on.
class TestView : public View {
public:
    void UpdateCamera() override {}
};

TEST(CameraTest, AViewsCameraIsCurrentWithItAndGoesWithIt) {
    auto view = std::make_unique<TestView>();
    TestView other;
    view->MakeCurrent();
    EXPECT_EQ(RenCamera::Current(), &view->GetRenCamera());
    other.MakeCurrent();
    EXPECT_EQ(RenCamera::Current(), &other.GetRenCamera());
    // Made current again so that destroying it has something to clear. The other view is still
    // alive but does not take over: both current pointers become null.
    view->MakeCurrent();
    view.reset();
    EXPECT_EQ(RenCamera::Current(), nullptr);
    EXPECT_EQ(View::Current(), nullptr);
    EXPECT_EQ(other.GetRenCamera().GetFieldOfView(), RenCamera::kDefaultFieldOfView);
}

class AtmosphereTest : public DeviceFixture {
protected:
    void TearDown() override {
        // The next test needs a new instance with default coefficients; values left by the last
        // scattering case would make the eighth constant 0.
        RenAtmosphere::DestroyInstance();
        DeviceFixture::TearDown();
    }
};

TEST_F(AtmosphereTest, ScatteringRegistersFollowTheColoursAndCoefficients) {
    struct Case {
        Vec4 rayleigh, mie;
        float rayleighCoefficient, mieCoefficient, mieFactor;
        // Two registers of four: Rayleigh colour times its coefficient, then the Mie factor; Mie
        // colour times its coefficient, then 1 / (sum of both coefficients). In the second case
        // 0.5 x 0.5 = 0.25 is the second value and 1 / (0.5 + 0.25) the last.
        float expected[8];
    };
    const Case cases[] = {
        // The defaults.
        {{0.24f, 0.56f, 1.0f, 1.0f},
         {1, 1, 1, 1},
         0.00001f,
         0.000003f,
         -0.2f,
         {0.0000024f, 0.0000056f, 0.00001f, -0.2f, 0.000003f, 0.000003f, 0.000003f, 1.0f / 0.000013f}},
        // Alphas are not used.
        {{1, 0.5f, 0.25f, 0}, {0.5f, 1, 2, 9}, 0.5f, 0.25f, 0.6f, {0.5f, 0.25f, 0.125f, 0.6f, 0.125f, 0.25f, 0.5f, 1.0f / 0.75f}},
        // No scattering: the reciprocal of a vanishing sum is 0, not infinite.
        {{1, 1, 1, 1}, {1, 1, 1, 1}, 0.0f, 0.0f, 0.1f, {0, 0, 0, 0.1f, 0, 0, 0, 0}},
        {{1, 1, 1, 1}, {1, 1, 1, 1}, 4e-31f, 4e-31f, 0.0f, {4e-31f, 4e-31f, 4e-31f, 0, 4e-31f, 4e-31f, 4e-31f, 0}},
    };
    RenAtmosphere& a = RenAtmosphere::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rayleighCoefficient);
        a.m_RayleighColour = c.rayleigh;
        a.m_MieColour = c.mie;
        a.m_RayleighCoefficient = c.rayleighCoefficient;
        a.m_MieCoefficient = c.mieCoefficient;
        a.m_MieFactor = c.mieFactor;
        a.UpdateScatteringConstants(true);
        // The tolerance is relative, so an expected 0 must be met exactly and values near 1e-31
        // are still really compared.
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(a.GetScatteringConstants()[i], c.expected[i], std::fabs(c.expected[i]) * 1e-5f) << i;
    }
}

TEST_F(AtmosphereTest, TheFogConstantsGoToVertexRegisters11And12) {
    Start();
    RenAtmosphere& a = RenAtmosphere::Instance();
    a.SetFogConstants();
    float uploaded[8];
    ASSERT_EQ(Rec().GetVertexShaderConstantF(11, uploaded, 2), gfx::kOk);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(uploaded[i], a.GetScatteringConstants()[i]) << i;
    // Guards against comparing two blocks of zeros: the default reciprocal is about 76923.
    EXPECT_NE(uploaded[7], 0.0f);

    // False switches scattering off by zeroing all eight values, the Mie factor included. The
    // device sees this only after the next SetFogConstants.
    a.UpdateScatteringConstants(false);
    a.SetFogConstants();
    ASSERT_EQ(Rec().GetVertexShaderConstantF(11, uploaded, 2), gfx::kOk);
    for (float f : uploaded) EXPECT_EQ(f, 0.0f);
    // Exactly one upload for each SetFogConstants, both registers in a single call, and none from
    // the update itself.
    EXPECT_EQ(system->Log().Only({"SetVertexShaderConstantF"}),
              (std::vector<std::string>{"SetVertexShaderConstantF 11 2", "SetVertexShaderConstantF 11 2"}));
}

}  // namespace
