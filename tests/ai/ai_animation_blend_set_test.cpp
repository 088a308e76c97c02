// The AI animation blend set: timed requests turned into entry times and weights, transitions
// that fade the earlier requests out, the quick-save slots, and the sounds a request starts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIAnimationBlendSet.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "tests/ai/AITestEntity.h"
#include "tests/audio/SoundFiles.h"

namespace {

using namespace sound_test;

// A clip of the given length in seconds.
std::unique_ptr<AIAnimation> Clip(float length) {
    auto clip = std::make_unique<AIAnimation>();
    clip->SetLength(length);
    return clip;
}

// Entries stand in the order their requests were queued, so entry 0 is the first request, and the
// weight read is the one the latest Advance worked out.
float Weight(AIAnimationBlendSet& set, uint32_t entry) {
    return set.GetEntry(entry).weight;
}
float Time(AIAnimationBlendSet& set, uint32_t entry) {
    return set.GetEntry(entry).time;
}

// ---- Requests -------------------------------------------------------------------------------

TEST(AIAnimationBlendSetTest, ARequestPlaysItsSpanAndTheLastOneHoldsItsEnd) {
    auto walk = Clip(4.0f);
    // The request spreads the whole 4 s clip over the 2 s from 10 to 12, so at 11 it is half done
    // and stands at 2.0 s. At 13 it holds the clip's end at 4.0 s only while nothing is queued
    // behind it. A wantTime of -1 means the time is not checked, as the entry has no weight then.
    const struct {
        double t;
        bool followed;  // another request queued after it, not yet started
        float wantTime, wantWeight;
    } cases[] = {
        {11.0, false, 2.0f, 1.0f},
        {13.0, false, 4.0f, 1.0f},
        {13.0, true, -1.0f, 0.0f},
        {9.0, false, -1.0f, 0.0f},  // before its start
    };
    for (const auto& c : cases) {
        AIAnimationBlendSet set;
        set.QueueAnimation(walk.get(), 10.0, 12.0, 0.0f, 1.0f, 1.0f, 1.0f);
        // The second request does not start until 20, so at 13 it has no weight itself, yet its
        // being in the queue is enough to end the hold of the first.
        if (c.followed) set.QueueAnimation(walk.get(), 20.0, 22.0, 0.0f, 1.0f, 1.0f, 1.0f);
        set.Advance(c.t);
        EXPECT_FLOAT_EQ(Weight(set, 0), c.wantWeight) << c.t;
        if (c.wantTime >= 0.0f) {
            EXPECT_FLOAT_EQ(Time(set, 0), c.wantTime) << c.t;
        }
    }
    // Two requests at once share the pose by their weights.
    AIAnimationBlendSet set;
    // Weights 3 and 1 add up to 4 and are divided by it, giving 0.75 and 0.25. Halfway through,
    // the first is at fraction 0.25 of the 4 s clip, which is 1.0 s, and the second at 0.75, which
    // is 3.0 s.
    set.QueueAnimation(walk.get(), 0.0, 2.0, 0.0f, 0.5f, 3.0f, 3.0f);
    set.QueueAnimation(walk.get(), 0.0, 2.0, 0.5f, 1.0f, 1.0f, 1.0f);
    set.Advance(1.0);
    EXPECT_FLOAT_EQ(Weight(set, 0), 0.75f);
    EXPECT_FLOAT_EQ(Weight(set, 1), 0.25f);
    EXPECT_FLOAT_EQ(Time(set, 0), 1.0f);
    EXPECT_FLOAT_EQ(Time(set, 1), 3.0f);
    EXPECT_EQ(set.GetHistory().size(), 2u);
}

TEST(AIAnimationBlendSetTest, ATransitionFadesTheEarlierRequestsOut) {
    auto idle = Clip(4.0f);
    auto turn = Clip(1.0f);
    AIAnimationBlendSet set;
    set.QueueAnimation(idle.get(), 19.0, 23.0, 0.0f, 1.0f, 1.0f, 1.0f);
    set.QueueAnimation(idle.get(), 10.0, 15.0, 0.0f, 1.0f, 1.0f, 1.0f);  // ended before
    set.QueueAnimation(idle.get(), 25.0, 30.0, 0.0f, 1.0f, 1.0f, 1.0f);  // starts after
    // The transition begins 0.001 s before the time asked for, at 19.999. The running request is
    // cut to begin there too and to end with the transition at 21.0 instead of 23.0, so both fade
    // over the same span.
    set.QueueTransition(turn.get(), 20.0, 21.0, 0.0f, 1.0f, 0.3f, 0.7f);
    const std::vector<AIAnimationBlend>& blends = set.GetBlends();
    ASSERT_EQ(blends.size(), 4u);
    EXPECT_NEAR(blends[0].startTime, 19.999, 1e-9);
    EXPECT_NEAR(blends[0].GetEndTime(), 21.0, 1e-9);
    EXPECT_FLOAT_EQ(blends[0].weightStart, 1.0f);
    // The span is the signed change of weight, so start plus span is the weight at the end: 1 +
    // (-1) = 0.
    EXPECT_FLOAT_EQ(blends[0].weightStart + blends[0].weightSpan, 0.0f);
    // The animation keeps its pace: 0.999 of the 4 s in, the fraction is 0.24975.
    EXPECT_NEAR(blends[0].animationStart, 0.999f / 4.0f, 1e-6f);
    // Requests that are not running when the transition starts are silenced with zero weights but
    // stay in the list, so the indices of the others do not shift.
    for (int i : {1, 2}) {
        EXPECT_EQ(blends[i].weightStart, 0.0f) << i;
        EXPECT_EQ(blends[i].weightSpan, 0.0f) << i;
    }
    // The new request rises from 0 to 1 whatever weights it was given.
    EXPECT_NEAR(blends[3].startTime, 19.999, 1e-9);
    EXPECT_FLOAT_EQ(blends[3].weightStart, 0.0f);
    EXPECT_FLOAT_EQ(blends[3].weightSpan, 1.0f);
    ASSERT_EQ(set.GetHistory().size(), 4u);
    EXPECT_TRUE(set.GetHistory()[3].transition);
    EXPECT_NEAR(set.GetHistory()[3].startTime, 19.999, 1e-9);
    // The history keeps the weight the caller gave, 0.3, although the blend itself starts from 0;
    // only the start time is recorded as moved.
    EXPECT_FLOAT_EQ(set.GetHistory()[3].weightStart, 0.3f);
    set.Advance(20.5);
    // The fade is 0.501 s into its 1.001 s, so a straight ramp puts both weights close to 0.5.
    // They add up to 1 because one falls as the other rises.
    EXPECT_NEAR(Weight(set, 0) + Weight(set, 3), 1.0f, 1e-6f);
    EXPECT_GT(Weight(set, 3), 0.4f);
}

// Spans that would divide by zero: no weight turns into a number that is none.
TEST(AIAnimationBlendSetTest, RequestsWithoutASpanAreAtTheirEndFromTheirStart) {
    auto clip = Clip(2.0f);
    AIAnimationBlendSet set;
    // Start and end are both 5.0, so the elapsed part of the span would be 0 / 0 at that moment.
    set.QueueAnimation(clip.get(), 5.0, 5.0, 0.0f, 0.5f, 0.2f, 0.6f);
    for (double t : {4.0, 5.0, 6.0}) {
        set.Advance(t);
        const float weight = Weight(set, 0);
        EXPECT_TRUE(std::isfinite(weight)) << t;
        EXPECT_FLOAT_EQ(weight, t < 5.0 ? 0.0f : 1.0f) << t;  // normalised: alone
        // At 5.0 the entry is at the request's end fraction, 0.5 of the 2 s clip. At 6.0, past its
        // end, the expected time is the clip's full 2 s. Before 5.0 the weight is 0 and the time
        // is left unchecked.
        if (t >= 5.0) {
            EXPECT_FLOAT_EQ(Time(set, 0), t == 5.0 ? 1.0f : 2.0f);
        }
    }
    // A transition of no span fades nothing and is at its end at once.
    AIAnimationBlendSet faded;
    faded.QueueAnimation(clip.get(), 0.0, 10.0, 0.0f, 1.0f, 1.0f, 1.0f);
    // Moving the start 0.001 s earlier turns 3.001 into 3.0, the same as the end, so it is the
    // shifted span that comes to nothing.
    faded.QueueTransition(clip.get(), 3.001, 3.0, 0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(faded.GetBlends()[0].weightStart, 1.0f);
    EXPECT_FLOAT_EQ(faded.GetBlends()[0].weightSpan, 0.0f);
    EXPECT_NEAR(faded.GetBlends()[0].GetEndTime(), 10.0, 1e-9);
    for (double t : {2.0, 3.0, 3.5}) {
        faded.Advance(t);
        EXPECT_TRUE(std::isfinite(Weight(faded, 0)) && std::isfinite(Weight(faded, 1))) << t;
    }
}

// ---- Quick saves ----------------------------------------------------------------------------

class BlendSetQuickSaveTest : public ::testing::Test {
protected:
    // Also called from inside a test to get a fresh group, which throws away whatever the slots
    // held.
    void SetUp() override {
        m_Group = std::make_unique<PQVariableSet>("QUICKSAVE_Test");
        // This creates the nested sets that Slot looks up. Slot and Value use the results of their
        // lookups unchecked, so the declaration has to come first.
        AIAnimationBlendSet::DeclareQuickSave(m_Group.get());
    }
    // Slot 3, for example, is the set m_AIAnimationBlends_3_ inside m_AnimSet.
    PQVariableSet* Slot(int slot) {
        return m_Group->FindAs<PQVariableSet>("m_AnimSet")
            ->FindAs<PQVariableSet>("m_AIAnimationBlends_" + std::to_string(slot) + "_");
    }
    std::string Value(int slot, const char* name) { return Slot(slot)->Find(name)->ToString(); }

    std::unique_ptr<PQVariableSet> m_Group;
};

TEST_F(BlendSetQuickSaveTest, TheLastEightRequestsFillTheSlotsOldestFirst) {
    std::vector<std::unique_ptr<AIAnimation>> clips;
    for (int i = 0; i < 11; ++i) clips.push_back(Clip(1.0f + float(i)));
    // With 11 requests the eight slots take clips 3 to 10 and the three oldest drop out. With 3
    // requests, slots 0 to 2 are filled and the rest hold the unused values.
    const struct {
        int count;
        int firstWritten;  // index of the clip in slot 0
    } cases[] = {{11, 3}, {3, 0}};
    // Both cases write into the same group, so the second also proves that slots 3 to 7, filled by
    // the first, are put back to unused.
    for (const auto& c : cases) {
        AIAnimationBlendSet set;
        for (int i = 0; i < c.count; ++i)
            set.QueueAnimation(clips[i].get(), double(i), double(i) + 2.0, 0.0f, 1.0f, 1.0f, 0.5f);
        set.WriteQuickSave(m_Group.get());
        for (int slot = 0; slot < AIAnimationBlendSet::kQuickSaveSlots; ++slot) {
            const int clip = c.firstWritten + slot;
            if (clip < c.count) {
                EXPECT_EQ(Value(slot, "AnimIndex"), std::to_string(clips[clip]->GetId())) << slot;
                // Request i starts at time i, so the start time reads the same as the clip's
                // index. The 2 s length is saved as its inverse, 0.5, and the weights 1.0 to 0.5
                // as their difference, -0.5.
                EXPECT_EQ(Value(slot, "m_dTime0"), std::to_string(clip)) << slot;
                EXPECT_EQ(Value(slot, "m_dInvDTime"), "0.5");
                EXPECT_EQ(Value(slot, "m_fDBlend"), "-0.5");
            } else {
                EXPECT_EQ(Value(slot, "AnimIndex"), "-1") << slot;
                EXPECT_EQ(Value(slot, "m_dInvDTime"), "1");
            }
        }
    }
}

TEST_F(BlendSetQuickSaveTest, ReadingRebuildsPlainRequestsUpToTheFirstUnusableSlot) {
    auto clip = Clip(4.0f);
    auto other = Clip(2.0f);
    // The floats are set directly and not through text, so a value that is no number reaches the
    // slot as it is.
    auto fill = [&](int slot, int index, float time0, float inverse) {
        Slot(slot)->Find("AnimIndex")->FromString(std::to_string(index), true);
        static_cast<PQVariableFloat*>(Slot(slot)->Find("m_dTime0"))->SetValue(time0);
        static_cast<PQVariableFloat*>(Slot(slot)->Find("m_dInvDTime"))->SetValue(inverse);
    };
    const struct {
        const char* what;
        // Ids are known only once the clips exist, so -2 stands in this table for the id of the
        // second clip; other values are used as given.
        int secondIndex;
        float secondInverse;
        size_t want;
    } cases[] = {
        {"two good slots", -2, 0.5f, 2},
        {"an unknown animation", 123456, 0.5f, 1},
        {"an inverse of 0", -2, 0.0f, 1},
        {"an inverse that is no number", -2, std::nanf(""), 1},
    };
    for (const auto& c : cases) {
        // Without a new group the slots of the case before would still be filled. Slot 2 onwards
        // stays as declared, which ends the reading after two good slots.
        SetUp();
        fill(0, clip->GetId(), 1.0f, 0.25f);
        fill(1, c.secondIndex == -2 ? other->GetId() : c.secondIndex, 2.0f, c.secondInverse);
        AIAnimationBlendSet set;
        set.QueueAnimation(other.get(), 0.0, 1.0, 0.0f, 1.0f, 1.0f, 1.0f);  // replaced by the slots
        set.ReadQuickSave(m_Group.get());
        EXPECT_EQ(set.GetBlends().size(), c.want) << c.what;
        EXPECT_EQ(set.GetEntryCount(), c.want) << c.what;
        ASSERT_GE(set.GetBlends().size(), 1u);
        EXPECT_EQ(set.GetEntry(0).animation, clip.get());
        // The length comes back from the inverse: 1.0 + 1 / 0.25 = 5.0.
        EXPECT_NEAR(set.GetBlends()[0].GetEndTime(), 5.0, 1e-6);
        EXPECT_FALSE(set.GetHistory().back().transition);
    }
    // An empty first slot rebuilds nothing.
    SetUp();
    // The request queued here must go as well: reading replaces the set's contents even when the
    // slots give nothing to put in their place.
    AIAnimationBlendSet set;
    set.QueueAnimation(clip.get(), 0.0, 1.0, 0.0f, 1.0f, 1.0f, 1.0f);
    set.ReadQuickSave(m_Group.get());
    EXPECT_TRUE(set.GetBlends().empty());
    EXPECT_EQ(set.GetEntryCount(), 0u);
}

// ---- Sounds ---------------------------------------------------------------------------------

class BlendSetSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The clock is a member of the fixture, so TearDown has to take the pointer back before
        // the fixture is destroyed.
        GameTime::SetSessionClock(&m_Clock);
        Write("Sounds\\creak.wav", Wave(Pattern(20)));
        m_Sound = MakeResource<ResourceSound>(
            "Creak",
            {{"Filename", "Sounds\\creak.wav"}, {"Positional_3D", "1"}, {"StartDelay", "0.25"}});
        m_Sounds.emplace_back(m_Sound);
        m_Clip = Clip(2.0f);
        // SetSounds keeps a bone only up to the matrix count, so 4 lets the bone 3 used below
        // through.
        m_Clip->SetMatrixCount(4);
    }
    void TearDown() override {
        // The clip points at m_Sounds, so it goes before the list is emptied, and the list lets go
        // of the resource before the base class tears down.
        m_Clip.reset();
        m_Sounds.clear();
        GameTime::SetSessionClock(nullptr);
        SoundTest::TearDown();
    }
    AudioPlayableManager& Manager() { return AudioPlayableManager::Instance(); }

    GameTime m_Clock;
    ResourceSound* m_Sound = nullptr;
    AnimationSoundList m_Sounds;
    std::unique_ptr<AIAnimation> m_Clip;
};

// A request from the beginning starts its sounds at the entity, delayed by the sound's part of
// the animation; one that starts later into the animation does not, a transition does.
TEST_F(BlendSetSoundTest, RequestsFromTheStartPlaceTheirSoundsOnTheEntity) {
    m_Clip->SetSounds(&m_Sounds, 1.0f, 0);
    AITestEntity entity;
    entity.SetPosition({3, 1, -2});
    AIAnimationBlendSet& set = entity.GetAnimationBlendSet();
    set.QueueAnimation(m_Clip.get(), 10.0, 12.0, 0.5f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(set.GetSounds().empty());
    set.QueueAnimation(m_Clip.get(), 10.0, 12.0, 0.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(set.GetSounds().size(), 1u);
    AudioPlayable* sound = set.GetSounds()[0];
    EXPECT_EQ(sound->GetInterface3D()->GetPosition(), (Vec3{3, 1, -2}));
    EXPECT_TRUE(Manager().IsDelayed(sound));
    // It waits for 10 + 2 x 0.25.
    m_Clock.Reset(10.49);
    Manager().Update();
    EXPECT_TRUE(Manager().IsDelayed(sound));
    m_Clock.Reset(10.51);
    Manager().Update();
    EXPECT_FALSE(Manager().IsDelayed(sound));
    EXPECT_TRUE(Manager().IsSounding(sound));
    EXPECT_EQ(AIAnimationBlendSet::kSoundPlayFlags, 0x409u);

    // A fraction of 0.5 kept the first request silent, but here the count grows from 1 to 2, which
    // also shows that the sound already playing is kept.
    set.QueueTransition(m_Clip.get(), 20.0, 21.0, 0.5f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(set.GetSounds().size(), 2u);
    // Clear stops and gives back what has not started; what plays stays.
    set.Clear();
    // The transition's sound is still waiting, as the clock stands at 10.51, so it is given back.
    // The bound is not an exact 1, which allows for the first sound having ended.
    EXPECT_LE(set.GetSounds().size(), 1u);
    EXPECT_TRUE(set.GetHistory().empty());
    EXPECT_EQ(set.GetEntryCount(), 0u);
}

TEST_F(BlendSetSoundTest, ASoundBoneTheModelDoesNotHaveSoundsAtTheEntity) {
    // Bone 3 is within the matrix count of 4, so the clip keeps it and the fall back to the
    // entity's position happens when the sound is placed.
    m_Clip->SetSounds(&m_Sounds, 1.0f, 3);  // no render model: no component 3
    AITestEntity entity;
    entity.SetPosition({-4, 0, 9});
    entity.GetAnimationBlendSet().QueueAnimation(m_Clip.get(), 0.0, 1.0, 0.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(entity.GetAnimationBlendSet().GetSounds().size(), 1u);
    EXPECT_EQ(entity.GetAnimationBlendSet().GetSounds()[0]->GetInterface3D()->GetPosition(),
              (Vec3{-4, 0, 9}));
}

// A draw above the probability starts nothing; a probability of 0 still lets a draw of exactly 0
// start the sounds.
TEST_F(BlendSetSoundTest, TheSoundProbabilityGatesTheSounds) {
    // Seeding makes the twenty draws the same on every run. With a probability of 0 a single draw
    // of exactly 0 would start a sound and fail the check.
    SeedRandomR250();
    m_Clip->SetSounds(&m_Sounds, 0.0f, 0);
    AITestEntity entity;
    for (int i = 0; i < 20; ++i)
        entity.GetAnimationBlendSet().QueueAnimation(m_Clip.get(), 0.0, 1.0, 0.0f, 1.0f, 1.0f,
                                                     1.0f);
    EXPECT_TRUE(entity.GetAnimationBlendSet().GetSounds().empty());
    // R250 makes each number by XOR of earlier table entries, so a table of zeros yields 0, and
    // goes on doing so until the generator is seeded or restored again.
    std::array<uint32_t, RandomR250Generator::kSize> table{};
    GlobalRandomR250().Restore(table, 0);  // the next draw is 0
    entity.GetAnimationBlendSet().QueueAnimation(m_Clip.get(), 0.0, 1.0, 0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(entity.GetAnimationBlendSet().GetSounds().size(), 1u);
}

}  // namespace
