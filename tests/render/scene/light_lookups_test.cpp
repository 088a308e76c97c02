// The light shaders' lookup textures: their fill functions, and the three textures made on the
// recording device with the sample installation's "SpotLight.dds" and without it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/RandomR250.h"
#include "platform/math/Math.h"
#include "render/scene/RenLightTexLookups.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

// Each coordinate c stands for the position 2c - 1. Red, green and blue hold the unit direction
// packed as n x 0.5 + 0.5, and alpha holds 1 minus the squared distance, not below 0. For (0.5,
// 0.25, 0.5) the position is (0, -0.5, 0): green packs -1 to 0, and alpha is 1 - 0.25 = 0.75.
TEST(LightLookupsTest, AttenuationPacksTheDirectionAndFallsOffToTheSphere) {
    struct Case {
        Vec3 coord;
        gfx::Colour4 expected;
    };
    // A component of the unit diagonal in a plane, halved by the packing. (0.75, 0.75, 0.5) is the
    // position (0.5, 0.5, 0), whose squared length 0.5 leaves an alpha of 0.5.
    const float k = 0.70710678f * 0.5f;
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}},          // the centre: (0, 0, 1)
        {{1.0f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.5f, 0.0f}},          // on the sphere
        {{0.5f, 0.25f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.75f}},        // halfway down
        {{0.75f, 0.75f, 0.5f}, {0.5f + k, 0.5f + k, 0.5f, 0.5f}},
        {{0.0f, 0.0f, 0.0f}, {0.5f - 0.57735f * 0.5f, 0.5f - 0.57735f * 0.5f, 0.5f - 0.57735f * 0.5f, 0.0f}},
        {{1.0f - 0.5f / 64, 0.5f / 64, 1.0f - 0.5f / 64}, {0.5f + 0.28868f, 0.5f - 0.28868f, 0.5f + 0.28868f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.coord.x << " " << c.coord.y << " " << c.coord.z);
        const gfx::Colour4 t = FillAttenuationTexel(c.coord);
        EXPECT_NEAR(t.r, c.expected.r, 1e-4f);
        EXPECT_NEAR(t.g, c.expected.g, 1e-4f);
        EXPECT_NEAR(t.b, c.expected.b, 1e-4f);
        EXPECT_NEAR(t.a, c.expected.a, 1e-4f);
    }
}

TEST(LightLookupsTest, NormalisationPacksTheUnitVectorWithinItsJitter) {
    SeedRandomR250();
    // A copy, taken after seeding and before the first fill, so it yields the values the fill
    // function will draw from the global generator. A draw from only one of them would put the two
    // out of step.
    RandomR250Generator replay = GlobalRandomR250();
    const Vec3 directions[] = {{1, 0, 0}, {-0.3f, 0.2f, 1}, {0.9f, -1, 0.1f}, {0, 0, 0}, {-1, -1, -1}};
    for (const Vec3& v : directions) {
        SCOPED_TRACE(::testing::Message() << v.x << " " << v.y << " " << v.z);
        const float length = Vec3Length(v);
        // A zero vector has no direction to divide out; 0.578 in each component is expected
        // instead, packed to 0.789.
        const Vec3 unit = length == 0.0f ? Vec3{0.578f, 0.578f, 0.578f} : v / length;
        const gfx::Colour4 t = FillNormalisationTexel(v);
        // Red, green and blue each take the next value of the generator, in that order.
        const float packed[3] = {unit.x * 0.5f + 0.5f, unit.y * 0.5f + 0.5f, unit.z * 0.5f + 0.5f};
        const float got[3] = {t.r, t.g, t.b};
        for (int i = 0; i < 3; ++i) {
            // Dividing by 2^32 brings the generator's value to 0..1, and the rest centres and
            // scales it: 0 gives -0.005, three quarters of the range gives +0.0025.
            const float jitter = (static_cast<float>(replay.Next()) / 4294967296.0f - 0.5f) * 0.01f;
            EXPECT_NEAR(got[i], packed[i] + jitter, 1e-6f) << i;
            EXPECT_LE(std::fabs(got[i] - packed[i]), 0.005f) << i;
        }
        EXPECT_EQ(t.a, 0.0f);
    }
}

class LookupTexturesTest : public DeviceFixture {
protected:
    void TearDown() override {
        RenLightTexLookups::DestroyInstance();
        DeviceFixture::TearDown();
    }
    // A missing cube counts as 0 levels, so the comparison fails instead of the test crashing on
    // null.
    static uint32_t CubeLevels(gfx::CubeTexture* cube) { return cube ? cube->GetLevelCount() : 0; }
};

TEST_F(LookupTexturesTest, WithoutTheSpotPictureOnlyTheSpotCubeIsMissing) {
    TempFolder empty{"lookups"};
    // The data root must point at the empty folder before the device starts and the lookups look
    // for their picture.
    DataRootGuard guard(empty.Path());
    Start();
    RenLightTexLookups& lookups = RenLightTexLookups::Instance();
    gfx::VolumeTexture* volume = lookups.GetAttenuationVolume();
    ASSERT_NE(volume, nullptr);
    gfx::VolumeDesc desc;
    ASSERT_EQ(volume->GetLevelDesc(0, desc), gfx::kOk);
    EXPECT_EQ(desc.width, 64u);
    EXPECT_EQ(desc.height, 64u);
    EXPECT_EQ(desc.depth, 64u);
    EXPECT_EQ(desc.format, gfx::kFmtA8R8G8B8);
    EXPECT_EQ(volume->GetLevelCount(), 1u);
    EXPECT_EQ(volume->GetPool(), gfx::kPoolManaged);
    EXPECT_EQ(lookups.GetSpotLightCube(), nullptr);
    ASSERT_NE(lookups.GetNormalisationCube(), nullptr);
    EXPECT_EQ(CubeLevels(lookups.GetNormalisationCube()), 3u);  // the adapter filters cube levels
    EXPECT_EQ(lookups.GetNormalisationCube()->GetPool(), gfx::kPoolManaged);

    // The centre texel of the volume is the fill function's.
    gfx::LockedBox box;
    ASSERT_EQ(volume->LockBox(0, box, nullptr, gfx::kLockReadOnly), gfx::kOk);
    // Texel (32, 32, 32), at 4 bytes a texel. A8R8G8B8 lies in memory as blue, green, red, alpha,
    // hence alpha at 3, red at 2 and blue at 0.
    const auto* bytes = static_cast<const uint8_t*>(box.bits) + 32 * box.slicePitch + 32 * box.rowPitch + 32 * 4;
    // The centre of texel 32 is 32.5 / 64, just off the middle of the volume, so the direction is
    // the diagonal and alpha about 0.9993, or 254.8 of 255.
    const gfx::Colour4 expected = FillAttenuationTexel({32.5f / 64, 32.5f / 64, 32.5f / 64});
    EXPECT_NEAR(bytes[3], expected.a * 255.0f, 1.0f);
    EXPECT_NEAR(bytes[2], expected.r * 255.0f, 1.0f);
    EXPECT_NEAR(bytes[0], expected.b * 255.0f, 1.0f);
    volume->UnlockBox(0);

    // Deleting unbinds every stage first, then lets the textures go.
    system->Log().Clear();
    lookups.DeleteDeviceObjects();
    EXPECT_EQ(system->Log().Only({"SetTexture"}).size(), 8u);
    EXPECT_EQ(lookups.GetAttenuationVolume(), nullptr);
    EXPECT_EQ(lookups.GetNormalisationCube(), nullptr);
}

TEST_F(LookupTexturesTest, TheSpotCubeIsTheInstallationsPictureWithItsLevels) {
    DataRootGuard guard(std::string(ENGINE_SOURCE_DIR) + "/data");
    // Without filtering of cube levels the normalisation cube has the whole chain.
    system->Config().adapters[0].caps.textureCaps &= ~gfx::kTextureCapsMipCubeMap;
    Start();
    RenLightTexLookups& lookups = RenLightTexLookups::Instance();
    gfx::CubeTexture* spot = lookups.GetSpotLightCube();
    ASSERT_NE(spot, nullptr);
    // An edge of 32 halves down to 1 in six levels; the normalisation cube's edge of 64 takes
    // seven.
    EXPECT_EQ(spot->GetLevelCount(), 6u);
    EXPECT_EQ(spot->GetPool(), gfx::kPoolManaged);
    gfx::SurfaceDesc desc;
    ASSERT_EQ(spot->GetLevelDesc(0, desc), gfx::kOk);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(CubeLevels(lookups.GetNormalisationCube()), 7u);
    // The beam is bright along +z and black behind.
    gfx::LockedRect rect;
    ASSERT_EQ(spot->LockRect(gfx::kCubeFacePositiveZ, 0, rect, nullptr, gfx::kLockReadOnly), gfx::kOk);
    // The alpha byte of texel (16, 16), beside the middle of the 32 x 32 face.
    EXPECT_EQ(static_cast<const uint8_t*>(rect.bits)[16 * rect.pitch + 16 * 4 + 3], 255);
    spot->UnlockRect(gfx::kCubeFacePositiveZ, 0);
    ASSERT_EQ(spot->LockRect(gfx::kCubeFaceNegativeZ, 0, rect, nullptr, gfx::kLockReadOnly), gfx::kOk);
    EXPECT_EQ(static_cast<const uint8_t*>(rect.bits)[16 * rect.pitch + 16 * 4 + 3], 0);
    spot->UnlockRect(gfx::kCubeFaceNegativeZ, 0);

    // Made before the device, they come with it; a reset keeps them (the managed pool).
    RenLightTexLookups::DestroyInstance();
    RenderDevice::DestroyInstance();
    // With no device yet the instance holds no textures; the Start below has to find it and fill
    // it.
    RenLightTexLookups::Instance();
    EXPECT_EQ(RenLightTexLookups::Existing()->GetAttenuationVolume(), nullptr);
    Start();
    gfx::VolumeTexture* volume = RenLightTexLookups::Existing()->GetAttenuationVolume();
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(RenderDevice::Instance().TryRecoverDevice());
    // The same pointer as before the recovery: the texture was kept, not made again.
    EXPECT_EQ(RenLightTexLookups::Existing()->GetAttenuationVolume(), volume);
}

}  // namespace
