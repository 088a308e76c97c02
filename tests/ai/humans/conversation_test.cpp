// Conversations: who speaks next (a living soldier other than the last speaker), every line once
// per round in a new order, the pause after a line, lines that cannot tell their length, and the
// properties read from a level.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "ai/humans/AIConversation.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "tests/ai/AITestEntity.h"
#include "tests/audio/SilentPlayable.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

// A line of the given length in whole seconds (none: it cannot tell).
class TalkLine : public GameObject, public SpeechLine {
    // The pointer has no owner here; the conversation sets it through SetLineSpeaker when the line
    // is handed out.
    PQ_DECLARE_CLASS(TalkLine)
public:
    // A negative length leaves the playable null, so GetLinePlayable returns null; a length of 0
    // would still make one, with no samples.
    TalkLine(const std::string& name, int seconds) {
        SetName(name);
        if (seconds >= 0) {
            m_Playable = std::make_unique<SilentPlayable>();
            // The length is held in samples, so the seconds are multiplied by the playable's own
            // frequency and come back as the same number at any rate.
            m_Playable->lengthSamples = seconds * m_Playable->frequency;
        }
    }
    Abstract* GetLineSpeaker() const override { return m_Speaker; }
    void SetLineSpeaker(Abstract* speaker) override { m_Speaker = speaker; }
    int32_t GetLinePriority() const override { return 1; }
    bool IsScriptLine() const override { return false; }
    AudioPlayable* GetLinePlayable() const override { return m_Playable.get(); }

private:
    Abstract* m_Speaker = nullptr;
    std::unique_ptr<SilentPlayable> m_Playable;
};

class ConversationTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        SeedRandomR250();
        // Test times count from 10 s: a run until 20.0 lasts ten seconds.
        m_Clock.Reset(10.0);
        GameTime::SetSessionClock(&m_Clock);
        SpeechQueueManager::Instance().Clear();
    }
    void TearDown() override {
        // The queues are emptied and the clock detached while the objects still live. The clock is
        // a member of the fixture, so the pointer GameTime holds must not outlast it.
        SpeechQueueManager::Instance().Clear();
        GameTime::SetSessionClock(nullptr);
        // The registry is asked first, since a test may have deleted an object itself; such a
        // pointer is passed over instead of being deleted twice.
        for (Abstract* object : m_Made)
            if (ObjectRegistry::Instance().FindLive(object)) delete object;
        ModelsTest::TearDown();
    }
    template <class T>
    T* Keep(T* object) {
        // Hands the object to the fixture, which deletes it in TearDown, and gives back the typed
        // pointer so that a call can be nested in another.
        m_Made.push_back(object);
        return object;
    }
    // Runs frames of 0.05 s up to the time, noting who was given which line and when.
    struct Said {
        double at;
        Abstract* speaker;
        Abstract* line;
    };
    // Starts from the clock's present time, so a second call goes on where the first ended and
    // repeats its last frame.
    std::vector<Said> RunUntil(AIConversation& conversation, double until) {
        std::vector<Said> said;
        Abstract* last = nullptr;
        // Adding 0.05 repeatedly gathers rounding errors; the 1e-9 keeps the last frame from being
        // lost to them.
        for (double t = m_Clock.GetGameTime(); t <= until + 1e-9; t += 0.05) {
            m_Clock.Reset(t);
            conversation.Process();
            Abstract* line = conversation.GetCurrentLine();
            // The line pointer alone is not enough: the last line of one round may be the first of
            // the next, and then only the changed time of the next line shows that it was said
            // again.
            if (line && (line != last || said.empty() || conversation.GetNextLineTime() != m_LastNext)) {
                said.push_back({t, conversation.GetLastSpeaker(), line});
                m_LastNext = conversation.GetNextLineTime();
            }
            last = line;
        }
        return said;
    }
    GameTime m_Clock;
    // Kept between calls of RunUntil, unlike the list of what was said, which starts empty each
    // time.
    double m_LastNext = -1;
    std::vector<Abstract*> m_Made;
};

// After the first line the lone soldier is the last speaker and nobody else can follow, so the two
// remaining lines stay unsaid although the ten seconds would hold them.
TEST_F(ConversationTest, OneSoldierSaysOneLineAndThenWaitsForAnother) {
    AIConversation* talk = Keep(new AIConversation);
    auto* alone = Keep(new AITestEntity);
    talk->AddHuman(alone);
    for (int i = 0; i < 3; ++i) talk->AddChatLine(Keep(new TalkLine("Ember_" + std::to_string(i), 1)));
    const auto said = RunUntil(*talk, 20.0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].speaker, alone);
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(alone)->GetEntries().size(), 1u);
}

TEST_F(ConversationTest, TwoSoldiersAlternateEveryLineOncePerRoundWithThePauseAfterIt) {
    AIConversation* talk = Keep(new AIConversation);
    auto* ossa = Keep(new AITestEntity);
    auto* brell = Keep(new AITestEntity);
    talk->AddHuman(ossa);
    talk->AddHuman(brell);
    std::map<Abstract*, int> length;
    for (int i = 0; i < 3; ++i) {
        auto* line = Keep(new TalkLine("Cinder_" + std::to_string(i), i + 1));
        length[line] = i + 1;
        talk->AddChatLine(line);
    }
    // A round takes at most 1 + 2 + 3 s of speech and three gaps of up to 1.05 s, about 9.2 s, so
    // fifty seconds leave ample room for the three rounds asked for.
    const auto said = RunUntil(*talk, 60.0);
    ASSERT_GE(said.size(), 9u);
    for (size_t i = 1; i < said.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(said[i].speaker, said[i - 1].speaker) << "the speakers alternate";
        const double gap = said[i].at - said[i - 1].at;
        // The gap is governed by the line before it: after the line of 2 s the next one comes
        // between 2.5 and 3.05 s later.
        const double l = length[said[i - 1].line];
        EXPECT_GE(gap, l + 0.5 - 1e-9);
        EXPECT_LE(gap, l + 1.0 + 0.05 + 1e-9);  // the frame that notices
    }
    // An unfinished last round is left out: with 10 lines the rounds start at 0, 3 and 6, and 9 +
    // 3 exceeds 10.
    for (size_t round = 0; round + 3 <= said.size(); round += 3) {
        std::set<Abstract*> lines;
        for (size_t i = round; i < round + 3; ++i) lines.insert(said[i].line);
        EXPECT_EQ(lines.size(), 3u) << "round " << round / 3;
    }
    // Stopped and started again, it goes on where it was.
    talk->Stop();
    EXPECT_FALSE(talk->IsActive());
    // Start must leave the planned time alone; a newly drawn pause would move it.
    const double next = talk->GetNextLineTime();
    talk->Start();
    EXPECT_EQ(talk->GetNextLineTime(), next);
}

TEST_F(ConversationTest, DyingSoldiersAndLinesWithoutALengthAreLeftOut) {
    AIConversation* talk = Keep(new AIConversation);
    auto* dying = Keep(new AITestEntity);
    auto* living = Keep(new AITestEntity);
    dying->SetMode(AIMODE_DYING);
    talk->AddHuman(dying);
    talk->AddHuman(living);
    talk->AddChatLine(Keep(new TalkLine("Mute_Line", -1)));
    talk->AddChatLine(Keep(new TalkLine("Spoken_Line", 1)));
    RunUntil(*talk, 30.0);
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(dying)->GetEntries().size(), 0u);
    // The mute line is passed over; the living soldier says the other, then waits for a partner.
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(living)->GetEntries().size(), 1u);

    // Without lines nothing is said; a soldier that goes leaves the list.
    AIConversation* empty = Keep(new AIConversation);
    // Not given to Keep, because the test deletes it below to see the conversation drop it.
    auto* gone = new AITestEntity;
    empty->AddHuman(gone);
    empty->AddHuman(living);
    RunUntil(*empty, 32.0);
    EXPECT_EQ(empty->GetCurrentLine(), nullptr);
    delete gone;
    EXPECT_EQ(empty->GetHumans().size(), 1u);
}

TEST_F(ConversationTest, ALevelStartsItOnlyWhenItSaysSo) {
    auto* speaker = Keep(new AITestEntity);
    speaker->SetName("Talk_Speaker");
    Keep(new TalkLine("Talk_Line", 1));
    // Both named objects exist before the script that refers to them is read. The list of humans
    // deliberately names a line as well, so one of its two entries is kept.
    Load(ScriptObject("AIConversation", "Talk_Quiet",
                      "\tHumans: { [ \"Talk_Speaker\" , \"Talk_Line\" ] }\n\tChatLines: { [ \"Talk_Line\" ] }\n") +
         ScriptObject("AIConversation", "Talk_Loud", "\tActive: { \"1\" }\n\tDelayMin: { \"2\" }\n\tDelayMax: { \"3\" }\n"));
    auto* quiet = Find<AIConversation>("Talk_Quiet");
    auto* loud = Find<AIConversation>("Talk_Loud");
    ASSERT_TRUE(quiet && loud);
    // Loaded objects are added by hand, after the assertion, so no null pointer gets into the
    // list.
    m_Made.push_back(quiet);
    m_Made.push_back(loud);
    EXPECT_FALSE(quiet->IsActive());
    EXPECT_TRUE(loud->IsActive());
    EXPECT_EQ(quiet->GetHumans().size(), 1u) << "only AI entities";
    EXPECT_EQ(quiet->GetChatLineCount(), 1u);
    EXPECT_EQ(quiet->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    // Writing copies the members into the variable set, so the checks below see what the object
    // holds and not merely the text that was read.
    loud->WriteVariables();
    EXPECT_EQ(loud->GetVariableSet()->FindAs<PQVariableFloat>("DelayMax")->Get(), 3.0f);
    EXPECT_TRUE(loud->GetVariableSet()->FindAs<PQVariableBool>("Active")->Get());
}

}  // namespace
