// The sample level's AI props, run through the application's own services: the smithy's bellows
// (a generic entity) works one stroke of its "Default" set after another, a new one chosen as
// each ends, its matrix its two keys' evaluation at every frame; the scarecrow by the kegs (a
// fake target with a health action at half its health) is hurt by the fire gas that goes up at
// four seconds and its action starts the narrator's line about it (heard in the headless run's
// recording, tests/entry). The frames run on a
// stopwatch of 1/30 s a frame.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ai/AIFakeTarget.h"
#include "models/animation/Animation.h"
#include "game/ChatLine.h"
#include "game/ChatScript.h"
#include "game/GameSession.h"
#include "tests/app/AppHooksSupport.h"

namespace {

bool Same(const Matrix44& a, const Matrix44& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

using SampleLevelPropsTest = AppHooksTest;

}  // namespace

TEST_F(SampleLevelPropsTest, TheBellowsWorkOneDefaultStrokeAfterAnother) {
    struct Seen {
        double time;
        double key0, key1;
        const Animation* clip;
        bool onItsKeys;
    };
    std::vector<Seen> frames;
    RunSampleLevel(300, [&](GameSession& session) {
        auto* bellows = Named<AIEntityGeneric>("Cinderholt_Bellows");
        if (!bellows) return;
        const double now = session.GetClock().GetGameTime();
        const AITwoStateMatrix& keys = bellows->GetStateMatrix();
        Matrix44 expected;
        keys.Evaluate(expected, now);
        frames.push_back({now, keys.GetKeyTime(0), keys.GetKeyTime(1),
                          bellows->GetCurrentAnimation(), Same(bellows->GetMatrix(), expected)});
    });
    ASSERT_EQ(frames.size(), 300u);
    int strokes = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const Seen& before = frames[i - 1];
        const Seen& now = frames[i];
        EXPECT_TRUE(now.onItsKeys) << i;
        ASSERT_NE(now.clip, nullptr) << i;
        // A stroke ends at its key 1: the next frame past it starts the next one there.
        if (now.time > before.key1) {
            ++strokes;
            EXPECT_DOUBLE_EQ(now.key0, before.key1) << i;
            EXPECT_DOUBLE_EQ(now.key1 - now.key0, now.clip->GetLength()) << i;
        } else {
            EXPECT_EQ(now.key1, before.key1) << i;
            EXPECT_EQ(now.clip, before.clip) << i;
        }
    }
    // Ten seconds of strokes of 1.5 and 2.5 s.
    EXPECT_GE(strokes, 3);
}

namespace {

bool LevelHas(const std::string& name) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) +
                     "/data/OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("__GUID: { \"" + name + "\" }") != std::string::npos;
}

}  // namespace

// The fire gas goes up at four seconds: the scarecrow, whole until then, falls through half its
// health in that frame, and its health action starts the remark in the same frame.
TEST_F(SampleLevelPropsTest, TheFireGasTearsTheScarecrowAndItsActionStartsTheRemark) {
    if (!LevelHas("Cinderholt_FirePocket")) GTEST_SKIP() << "the level has no fire gas yet";
    struct Seen {
        double time;
        float health;
        bool started;  // the remark's line was handed to its speaker's queue
    };
    std::vector<Seen> frames;
    RunSampleLevel(300, [&](GameSession& session) {
        auto* scarecrow = Named<AIFakeTarget>("Cinderholt_Scarecrow");
        auto* remark = Named<ChatScript>("Cinderholt_Scarecrow_Remark");
        if (!scarecrow || !remark || remark->GetLines().size() != 1) return;
        frames.push_back({session.GetClock().GetGameTime(), scarecrow->GetHealth(),
                          remark->GetLines()[0]->GetScript() == remark});

    });
    ASSERT_EQ(frames.size(), 300u);
    size_t torn = 0;
    while (torn < frames.size() && frames[torn].health > 0.5f) ++torn;
    ASSERT_LT(torn, frames.size()) << "the scarecrow was never torn";
    EXPECT_GE(frames[torn].time, 4.0 - 1e-6);
    ASSERT_GT(torn, 0u);
    EXPECT_LT(frames[torn - 1].time, 4.0 + 1.0 / 30.0);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].started, i >= torn) << i;
}
