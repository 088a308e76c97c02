// The soldiers' animation queue, read through the requests its blend set records: where pushed
// entries start, when two segments blend and over how long, the weights and phases of the
// blend, what a play-in-full segment does, playing at once, and the blend-in time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIAnimationBlendSet.h"
#include "ai/humans/AIAnimationQueue.h"
#include "game/objects/GameTime.h"

namespace {

constexpr double kEps = 1e-6;

std::unique_ptr<AIAnimation> Clip(float length) {
    auto clip = std::make_unique<AIAnimation>();
    clip->SetLength(length);
    return clip;
}

class AnimationQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(10.0);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override { GameTime::SetSessionClock(nullptr); }
    void At(double time) { m_Clock.Reset(time); }
    const std::vector<AIAnimationRequest>& Requests() const { return m_Set.GetHistory(); }
    // Pushes a whole clip with weights 1.
    void Push(AIAnimation* clip, int32_t pose, int32_t flags) {
        m_Queue.PushAnimation(clip, pose, flags, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
    }

    GameTime m_Clock;
    AIAnimationBlendSet m_Set;
    AIAnimationQueue m_Queue{&m_Set};
};

TEST_F(AnimationQueueTest, PushesFollowTheCurrentSegmentAndOneThinkPlaysTogether) {
    auto level = Clip(1.0f), slope = Clip(1.0f);
    // Nothing playing: the entry starts just before now.
    Push(level.get(), 0, 2);
    m_Queue.PushAnimation(slope.get(), 0, 2, 0.25f, 0.25f, 0.0f, 0.5f, 0.0);
    const AIAnimationQueue::Segment& pending = m_Queue.GetSegment(1);
    ASSERT_EQ(pending.entries.size(), 2u);
    EXPECT_NEAR(pending.entries[0].startTime, 10.0 - 0.001, kEps);
    EXPECT_NEAR(pending.entries[1].startTime, pending.entries[0].startTime, kEps);
    EXPECT_NEAR(pending.entries[1].endTime, 10.499, kEps);  // half the clip
    EXPECT_NEAR(pending.endTime, 10.999, kEps);
    EXPECT_NEAR(m_Queue.Update(), 10.999, kEps);
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_NEAR(Requests()[1].weightStart, 0.25f, kEps);
    EXPECT_NEAR(Requests()[1].startTime, Requests()[0].startTime, kEps);

    // The next think's push starts where the current segment ends; a given duration wins.
    At(10.5);
    m_Queue.PushAnimation(level.get(), 0, 2, 1.0f, 1.0f, 0.0f, 1.0f, 0.3);
    EXPECT_NEAR(m_Queue.GetSegment(1).startTime, 10.999, kEps);
    EXPECT_NEAR(m_Queue.GetSegment(1).endTime, 11.299, kEps);
    // Nothing for a null animation; without a blend set nothing plays and the time comes back.
    m_Queue.PushAnimation(nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
    EXPECT_EQ(m_Queue.GetSegment(1).entries.size(), 1u);
    AIAnimationQueue bare;
    bare.PushAnimation(level.get(), 2, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
    EXPECT_DOUBLE_EQ(bare.Update(), 10.5);
    EXPECT_DOUBLE_EQ(bare.PlayNow(level.get(), 2, 0, 0.25f, 0.0f, 1.0f, 0.0), 10.5);
}

TEST_F(AnimationQueueTest, SegmentsOfOneNonZeroPoseOrOutOfPlaceAreNotBlended) {
    auto idle = Clip(2.0f), turn = Clip(0.5f);
    const struct {
        int32_t currentPose, pendingPose;
    } cases[] = {{2, 2}, {1, 2}, {2, 1}};
    for (const auto& c : cases) {
        At(10.0);
        AIAnimationBlendSet set;
        AIAnimationQueue queue(&set);
        queue.PushAnimation(idle.get(), c.currentPose, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
        queue.Update();
        queue.PushAnimation(turn.get(), c.pendingPose, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
        EXPECT_NEAR(queue.Update(), 11.999 + 0.5, kEps) << c.currentPose << c.pendingPose;
        ASSERT_EQ(set.GetHistory().size(), 1u);
        EXPECT_FALSE(set.GetHistory()[0].transition);
        EXPECT_NEAR(set.GetHistory()[0].startTime, 11.999, kEps);
    }
}

TEST_F(AnimationQueueTest, AWalkFadesIntoAStillPoseOverTheWalksCycle) {
    const struct {
        float walkLength;
        int32_t pendingFlags;
        double blend;      // B
        double wantThink;  // Update's result
    } cases[] = {
        {1.0f, 0, 1.0, 0},      // cut at T3
        {0.05f, 0, 0.1, 0},     // a cyclic segment blends at least 0.1 s
        {1.0f, 1, 1.0, 2.0},    // played in full from T3
    };
    for (const auto& c : cases) {
        At(10.0);
        AIAnimationBlendSet set;
        AIAnimationQueue queue(&set);
        auto walk = Clip(c.walkLength), idle = Clip(2.0f);
        queue.PushAnimation(walk.get(), 0, 2, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
        const double t0 = queue.Update();
        queue.PushAnimation(idle.get(), 2, c.pendingFlags, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
        const double t3 = t0 + c.blend;
        EXPECT_NEAR(queue.Update(), t3 + c.wantThink, kEps) << c.walkLength;
        const auto& r = set.GetHistory();
        ASSERT_EQ(r.size(), c.pendingFlags & 1 ? 7u : 6u);
        const double times[4] = {t0, t0 + 0.25 * c.blend, t0 + 0.75 * c.blend, t3};
        const float outWeights[4] = {1.0f, 0.9f, 0.1f, 0.0f}, inWeights[4] = {0.0f, 0.1f, 0.9f, 1.0f};
        const float outPhases[4] = {0.0f, 0.25f, 0.75f, 1.0f};  // the walk keeps cycling
        for (int i = 0; i < 3; ++i) {
            const AIAnimationRequest& out = r[size_t(i)];
            const AIAnimationRequest& in = r[size_t(3 + i)];
            EXPECT_NEAR(out.startTime, times[i], kEps);
            EXPECT_NEAR(out.endTime, times[i + 1], kEps);
            EXPECT_NEAR(out.weightStart, outWeights[i], kEps);
            EXPECT_NEAR(out.weightEnd, outWeights[i + 1], kEps);
            EXPECT_NEAR(out.animationStart, outPhases[i], kEps);
            EXPECT_NEAR(in.weightStart, inWeights[i], kEps);
            EXPECT_NEAR(in.weightEnd, inWeights[i + 1], kEps);
            // The still pose holds its first frame while it fades in.
            EXPECT_EQ(in.animationStart, 0.0f);
            EXPECT_EQ(in.animationEnd, 0.0f);
        }
        const AIAnimationQueue::Segment& now = queue.GetSegment(0);
        if (c.pendingFlags & 1) {
            EXPECT_NEAR(r[6].startTime, t3, kEps);
            EXPECT_NEAR(r[6].endTime, t3 + 2.0, kEps);
            EXPECT_NEAR(now.endTime, t3 + 2.0, kEps);
        } else {
            EXPECT_NEAR(now.endTime, t3, kEps);
        }
        EXPECT_TRUE(queue.GetSegment(1).IsEmpty());
    }
}

TEST_F(AnimationQueueTest, NeitherCyclicBlendsOverTheShorterWithoutAMinimum) {
    auto shot = Clip(0.04f), idle = Clip(2.0f);
    Push(shot.get(), 8, 0);
    const double t0 = m_Queue.Update();
    Push(idle.get(), 2, 0);
    EXPECT_NEAR(m_Queue.GetBlendInTime(), t0 + 0.04, kEps);
    EXPECT_NEAR(m_Queue.Update(), t0 + 0.04, kEps);
    // A segment that does not cycle holds its last frame while it fades out.
    EXPECT_EQ(Requests()[0].animationStart, 1.0f);
    EXPECT_EQ(Requests()[0].animationEnd, 1.0f);
}

TEST_F(AnimationQueueTest, AThinkThatPushesNothingEmptiesTheQueue) {
    auto idle = Clip(2.0f);
    Push(idle.get(), 2, 0);
    m_Queue.Update();
    At(11.0);
    EXPECT_DOUBLE_EQ(m_Queue.Update(), 11.0);
    EXPECT_TRUE(m_Queue.GetSegment(0).IsEmpty());
    // The blend-in time over an empty current segment is the pending start.
    Push(idle.get(), 2, 0);
    EXPECT_NEAR(m_Queue.GetBlendInTime(), 11.0 - 0.001, kEps);
    EXPECT_TRUE(m_Queue.HasPose(2, 1));
    EXPECT_FALSE(m_Queue.HasPose(2, 0));
}

TEST_F(AnimationQueueTest, PlayNowStartsAtOnceAndDropsWhatWasPending) {
    auto walk = Clip(1.0f), scripted = Clip(3.0f), wave = Clip(2.0f);
    const struct {
        int32_t pose, flags;
        size_t requests;
        bool firstIsTransition;
        float fadeEndPhase, playWeightStart;
    } cases[] = {
        {1, 0, 1, false, 0.0f, 1.0f},   // out of place: cleared, no fade
        {2, 0, 2, true, 0.0f, 0.0f},    // the first frame held while it fades in
        {2, 2, 2, true, 0.25f, 0.25f},  // a cyclic one runs on while it fades in
    };
    for (const auto& c : cases) {
        At(20.0);
        AIAnimationBlendSet set;
        AIAnimationQueue queue(&set);
        queue.PushAnimation(walk.get(), 0, 2, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
        queue.Update();
        queue.PushAnimation(wave.get(), 2, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);  // dropped
        const size_t before = c.pose == 1 ? 0 : set.GetHistory().size();
        EXPECT_NEAR(queue.PlayNow(scripted.get(), c.pose, c.flags, 0.25f, 0.0f, 1.0f, 0.0), 23.0, kEps);
        const auto& r = set.GetHistory();
        ASSERT_EQ(r.size(), before + c.requests) << c.pose << c.flags;
        EXPECT_EQ(r[before].transition, c.firstIsTransition);
        if (c.firstIsTransition) {
            EXPECT_NEAR(r[before].endTime, 20.75, kEps);
            EXPECT_EQ(r[before].animationEnd, c.fadeEndPhase);
            EXPECT_NEAR(r[before + 1].startTime, 20.75, kEps);
            EXPECT_NEAR(r[before + 1].weightStart, c.playWeightStart, kEps);
        } else {
            EXPECT_NEAR(r[before].startTime, 20.0, kEps);
            EXPECT_NEAR(r[before].endTime, 23.0, kEps);
        }
        // The animation is what plays now; nothing is pending.
        ASSERT_EQ(queue.GetSegment(0).entries.size(), 1u);
        EXPECT_EQ(queue.GetSegment(0).entries[0].animation, scripted.get());
        EXPECT_EQ(queue.GetSegment(0).kind, c.pose);
        EXPECT_TRUE(queue.GetSegment(1).IsEmpty());
    }
}

}  // namespace
