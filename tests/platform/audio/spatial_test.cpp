// 3-D sound on the headless mixer: distance gains, sides, the modes, deferred values and their
// commit, the Doppler shift, and 3-D values from data that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/audio/HeadlessAudio.h"
#include "tests/platform/audio/AudioTestSupport.h"

using namespace sndtest;

namespace {

// The ring holds this one value throughout, so any captured sample divided by it is the gain at
// that moment.
constexpr int16_t kLevel = 20000;

// Each test starts with a looping 3-D voice of constant level and a primary buffer with its
// listener. Tests move the voice through side and the listener through primary, then read the
// result with Heard().
class SpatialTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessConfig config;
        config.callLog = false;
        device = HeadlessDevice::Create(config);
        primary = MakePrimary(*device);
        buffer = MakeBuffer(*device, kControls | kBufCtrl3D, 1, kMixRate, 4410);
        Write(*buffer, Constant(kLevel, 4410));
        ASSERT_EQ(buffer->Get3DBuffer(side), kOk);
        ASSERT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
    }

    // The gain heard on each side after a few frames.
    std::pair<double, double> Heard() {
        // Drops what was captured before, so the indices below count from the first of the 16 new
        // frames.
        device->ClearCapture();
        device->Advance(16);
        const std::vector<int16_t>& out = device->Capture();
        // 16 stereo frames give 32 values; 30 and 31 are the left and right of the last frame.
        return {out[30] / double(kLevel), out[31] / double(kLevel)};
    }

    Ref<HeadlessDevice> device;
    Primary primary;
    Ref<Buffer> buffer;
    Ref<Buffer3D> side;
};

// 1/20000, or 0.00005. Samples are whole numbers, so a gain can't be read back more finely than
// this.
constexpr double kSample = 1.0 / kLevel;  // one step of a sample, as a gain

}  // namespace

// The expected gain is min / (min + rolloff * (d - min)), with d first held between min and max.
TEST_F(SpatialTest, GainFollowsTheClampedInverseDistance) {
    struct Case {
        float distance, rolloff;
        double gain;
    };
    // With min 2 and max 50: distance 10 gives 2 / (2 + 8) = 0.2; 100 is held at 50 and gives 2 /
    // 50 = 0.04; 0 and 1 are raised to 2 and give 1. Rolloff 0 switches the falloff off, and 60 at
    // rolloff 0.5 gives 2 / (2 + 24).
    const Case cases[] = {{0, 1, 1},   {1, 1, 1},   {4, 1, 0.5},      {10, 1, 0.2}, {100, 1, 0.04},
                          {10, 0, 1},  {4, 2, 1 / 3.0}, {60, 0.5, 2 / 26.0}};
    ASSERT_EQ(side->SetMinDistance(2, kApplyImmediate), kOk);
    ASSERT_EQ(side->SetMaxDistance(50, kApplyImmediate), kOk);
    for (const Case& c : cases) {
        SCOPED_TRACE("d " + std::to_string(c.distance) + " rolloff " + std::to_string(c.rolloff));
        ASSERT_EQ(primary.listener->SetRolloffFactor(c.rolloff, kApplyImmediate), kOk);
        // Straight ahead: both sides alike.
        ASSERT_EQ(side->SetPosition({0, 0, c.distance}, kApplyImmediate), kOk);
        const auto [left, right] = Heard();
        // The slack covers rounding to a whole sample: a gain of 1/3 would be 6666.67.
        EXPECT_NEAR(left, c.gain, 1.5 * kSample);
        EXPECT_NEAR(right, c.gain, 1.5 * kSample);
    }
}

TEST_F(SpatialTest, ASourceOnTheRightIsHeardRightUntilTheListenerTurnsAround) {
    // Directly to the right at 4 units, with the minimum distance left at 1: the gain is 1/4, and
    // the far side is silent.
    ASSERT_EQ(side->SetPosition({4, 0, 0}, kApplyImmediate), kOk);
    auto [left, right] = Heard();
    EXPECT_EQ(left, 0.0);
    EXPECT_NEAR(right, 0.25, kSample);
    // Facing backwards with the same top turns the listener's right towards -x, so the source,
    // which has not moved, is now on the left.
    ASSERT_EQ(primary.listener->SetOrientation({0, 0, -1}, {0, 1, 0}, kApplyImmediate), kOk);
    std::tie(left, right) = Heard();
    EXPECT_NEAR(left, 0.25, kSample);
    EXPECT_EQ(right, 0.0);
    // Half way round to the right: p = 1/sqrt(2).
    ASSERT_EQ(primary.listener->SetOrientation({0, 0, 1}, {0, 1, 0}, kApplyImmediate), kOk);
    ASSERT_EQ(side->SetPosition({2, 0, 2}, kApplyImmediate), kOk);
    std::tie(left, right) = Heard();
    // The distance is sqrt(8), so the gain is about 0.354. The near side gets all of it and the
    // far side 1 - p of it, about 0.104.
    const double gain = 1 / std::sqrt(8.0);
    EXPECT_NEAR(left, gain * (1 - 1 / std::sqrt(2.0)), kSample);
    EXPECT_NEAR(right, gain, kSample);
}

TEST_F(SpatialTest, ModesTwoAndOneIgnoreTheWorldAndTheListener) {
    // The source ends up about 108 units from the listener, which in normal mode would leave a
    // gain below 0.01. A full 1.0 on both sides shows that the position is ignored.
    ASSERT_EQ(primary.listener->SetPosition({100, 0, 0}, kApplyImmediate), kOk);
    ASSERT_EQ(side->SetPosition({0, 0, 40}, kApplyImmediate), kOk);
    ASSERT_EQ(side->SetMode(kMode3DDisable, kApplyImmediate), kOk);
    auto [left, right] = Heard();
    EXPECT_EQ(left, 1.0);
    EXPECT_EQ(right, 1.0);
    // Head-relative: 2 units ahead of the listener wherever it stands.
    ASSERT_EQ(side->SetMode(kMode3DHeadRelative, kApplyImmediate), kOk);
    ASSERT_EQ(side->SetPosition({0, 0, 2}, kApplyImmediate), kOk);
    std::tie(left, right) = Heard();
    // The listener still stands at x = 100, so 0.5 can only come from the 2 units taken relative
    // to it.
    EXPECT_NEAR(left, 0.5, kSample);
    EXPECT_NEAR(right, 0.5, kSample);
}

TEST_F(SpatialTest, DeferredValuesAreHeardFromTheCommitOn) {
    ASSERT_EQ(side->SetPosition({0, 0, 10}, kApplyDeferred), kOk);
    ASSERT_EQ(primary.listener->SetRolloffFactor(0.5, kApplyDeferred), kOk);
    auto [left, right] = Heard();
    // Until the commit the voice is heard from its starting place, at full gain.
    EXPECT_EQ(left, 1.0);
    Buffer3DParams asked;
    ASSERT_EQ(side->GetAllParameters(asked), kOk);
    // Reading back gives the deferred value at once, before it can be heard.
    EXPECT_EQ(asked.position.z, 10.0f);
    // A commit on the listener applies the deferred values of the buffer's 3-D side as well as its
    // own.
    ASSERT_EQ(primary.listener->CommitDeferredSettings(), kOk);
    std::tie(left, right) = Heard();
    // Distance 10 and minimum 1 at rolloff 0.5: 1 / 5.5, about 0.18. Had only the position been
    // applied, it would be 0.1.
    EXPECT_NEAR(left, 1 / (1 + 0.5 * 9), kSample);
    // Only the last of two deferred positions is heard.
    side->SetPosition({0, 0, 2}, kApplyDeferred);
    side->SetPosition({0, 0, 4}, kApplyDeferred);
    primary.listener->CommitDeferredSettings();
    std::tie(left, right) = Heard();
    // 1 / 2.5 = 0.4 for the position at 4; the replaced position at 2 would have given about 0.67.
    EXPECT_NEAR(left, 1 / (1 + 0.5 * 3), kSample);
}

TEST_F(SpatialTest, ANearingToneIsHeardHigherByTheDopplerShift) {
    struct Case {
        float speed, distanceFactor, dopplerFactor;
        double shift;
    };
    // The shift is c / (c - v), with c = 343.3 divided by the distance factor and v the approach
    // speed times the Doppler factor. At 34.33 that is 343.3 / 308.97, about 1.11. At 3433, ten
    // times the speed of sound, the formula would turn negative; the expected shift stops at 2.
    const Case cases[] = {
        {34.33f, 1, 1, 343.3 / 308.97},
        {-34.33f, 1, 1, 343.3 / 377.63},                  // going away
        {34.33f, 0.5f, 1, 686.6 / (686.6 - 34.33)},       // a unit is half a metre
        {34.33f, 1, 2, 343.3 / (343.3 - 68.66)},
        {34.33f, 1, 0, 1},
        {3433.0f, 1, 1, 2},                               // held below the speed of sound
    };
    // One second of a 1000 Hz tone is a whole number of cycles, so the loop has no jump that could
    // disturb the measured pitch.
    Ref<Buffer> tone = MakeBuffer(*device, kControls | kBufCtrl3D, 1, kMixRate, kMixRate);
    Write(*tone, Tone(1000.0, kMixRate, kMixRate));
    Ref<Buffer3D> toneSide;
    ASSERT_EQ(tone->Get3DBuffer(toneSide), kOk);
    // The tone is placed at distance 100, so this minimum keeps it at full gain.
    ASSERT_EQ(toneSide->SetMinDistance(100, kApplyImmediate), kOk);
    // The fixture's voice would otherwise add its constant level to the tone being measured.
    buffer->Stop();
    tone->Play(0, 0, kPlayLooping);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " " + std::to_string(c.distanceFactor));
        ASSERT_EQ(toneSide->SetPosition({0, 0, 100}, kApplyDeferred), kOk);
        // The source is ahead on +z, so a velocity along -z brings it nearer; a negative speed in
        // the table sends it away.
        ASSERT_EQ(toneSide->SetVelocity({0, 0, -c.speed}, kApplyDeferred), kOk);
        ASSERT_EQ(primary.listener->SetDistanceFactor(c.distanceFactor, kApplyDeferred), kOk);
        ASSERT_EQ(primary.listener->SetDopplerFactor(c.dopplerFactor, kApplyDeferred), kOk);
        // Position, velocity and both factors take effect together, so the capture holds no mix of
        // two rows.
        ASSERT_EQ(primary.listener->CommitDeferredSettings(), kOk);
        device->ClearCapture();
        device->Advance(kMixRate / 2);
        const double hz = MeasuredHz(Channel(device->Capture(), 0), 0);
        EXPECT_NEAR(hz, 1000 * c.shift, 1000 * c.shift * 0.005);
    }
}

TEST_F(SpatialTest, ValuesOutOfRangeOrNotFiniteAreRefusedAndTheLastKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_EQ(side->SetPosition({0, 0, 4}, kApplyImmediate), kOk);
    ASSERT_EQ(side->SetMinDistance(2, kApplyImmediate), kOk);
    // Distance 4 with minimum 2 gives a gain of 0.5, so a wrongly accepted value can be heard: the
    // position {1, 1, 1} would raise it to 1.
    const auto heard = Heard();
    Buffer3DParams before3D;
    ListenerParams beforeListener;
    side->GetAllParameters(before3D);
    primary.listener->GetAllParameters(beforeListener);

    Buffer3DParams badCone = before3D;
    // Both angles are within range by themselves; the set is refused because the inside cone is
    // wider than the outside one.
    badCone.insideConeAngle = 200;
    badCone.outsideConeAngle = 100;
    ListenerParams badOrientation = beforeListener;
    badOrientation.orientTop = {0, 0, 2};  // parallel to the front
    // The calls are only stored here and run in the loop below, after the values to compare with
    // have been taken.
    const std::pair<const char*, std::function<Result()>> calls[] = {
        {"NaN position", [&] { return side->SetPosition({nan, 0, 0}, kApplyImmediate); }},
        {"infinite velocity", [&] { return side->SetVelocity({0, inf, 0}, kApplyDeferred); }},
        {"negative minimum", [&] { return side->SetMinDistance(-1, kApplyImmediate); }},
        {"zero maximum", [&] { return side->SetMaxDistance(0, kApplyImmediate); }},
        {"NaN minimum", [&] { return side->SetMinDistance(nan, kApplyImmediate); }},
        {"mode 3", [&] { return side->SetMode(3, kApplyImmediate); }},
        {"apply 2", [&] { return side->SetPosition({1, 1, 1}, 2); }},
        {"cone 400", [&] { return side->SetConeAngles(10, 400, kApplyImmediate); }},
        {"cone volume", [&] { return side->SetConeOutsideVolume(1, kApplyImmediate); }},
        {"all, crossed cone", [&] { return side->SetAllParameters(badCone, kApplyImmediate); }},
        {"listener NaN", [&] { return primary.listener->SetPosition({0, nan, 0}, kApplyImmediate); }},
        {"distance factor 0", [&] { return primary.listener->SetDistanceFactor(0, kApplyImmediate); }},
        {"distance factor -1", [&] { return primary.listener->SetDistanceFactor(-1, kApplyImmediate); }},
        {"distance factor inf", [&] { return primary.listener->SetDistanceFactor(inf, kApplyImmediate); }},
        {"rolloff -3", [&] { return primary.listener->SetRolloffFactor(-3, kApplyImmediate); }},
        {"rolloff 11", [&] { return primary.listener->SetRolloffFactor(11, kApplyImmediate); }},
        {"doppler NaN", [&] { return primary.listener->SetDopplerFactor(nan, kApplyImmediate); }},
        {"zero front", [&] { return primary.listener->SetOrientation({0, 0, 0}, {0, 1, 0}, kApplyImmediate); }},
        {"all, parallel axes", [&] { return primary.listener->SetAllParameters(badOrientation, kApplyImmediate); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        EXPECT_EQ(call(), kErrInvalidParam);
        // Brings out anything a refused call may have left waiting, which matters for the deferred
        // velocity: without a commit it could go unnoticed.
        primary.listener->CommitDeferredSettings();
        Buffer3DParams after3D;
        ListenerParams afterListener;
        side->GetAllParameters(after3D);
        primary.listener->GetAllParameters(afterListener);
        // Comparing the whole structures also catches a refused call that changed some field other
        // than the one it was given.
        EXPECT_EQ(std::memcmp(&after3D, &before3D, sizeof after3D), 0);
        EXPECT_EQ(std::memcmp(&afterListener, &beforeListener, sizeof afterListener), 0);
        // Exact equality holds because the ring is constant: the same gain gives the same samples
        // wherever the play cursor stands.
        EXPECT_EQ(Heard(), heard);
    }
}
