// The speech queue heard through the headless mixer's capture at 30 frames a second: each line a
// constant level of its own, so the capture tells which line sounds. Priorities, interruptions,
// the pacing of a chat script's lines (previous lines and delays), the speaker's death, the
// flags a line plays with, captions, and the resume of a script when the queue runs empty.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessAudioTest.h"
#include "SoundFiles.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioTweaks.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "audio/TweakerManager.h"
#include "game/objects/GameObject.h"
#include "game/objects/GameTime.h"
#include "platform/audio/HeadlessAudio.h"
#include "world/WorldObject.h"

namespace {

using namespace sound_test;

constexpr uint32_t kSpeechFrame = 1470;  // a 30th of a second at 44,100 Hz

// A talking entity; dies when told.
class Talker : public WorldObject {
    PQ_DECLARE_CLASS(Talker)
public:
    bool dead = false;
    bool bodiless = false;
};

class Script : public GameObject, public SpeechScript {
    PQ_DECLARE_CLASS(Script)
public:
    void SetSpeechScriptState(int32_t value) override {
        if (value == 1 && state != 1) ++finishes;
        state = value;
    }
    size_t GetSpeechLineCount() const override { return lines; }
    int32_t state = -1;
    int finishes = 0;
    size_t lines = 0;
};

// A line with a sound of its own (a constant level), a speaker and, for a script line, its
// script and previous line.
class QueuedLine : public GameObject, public SpeechLine {
    PQ_DECLARE_CLASS(QueuedLine)
public:
    ~QueuedLine() override {
        if (playable) ResourceSound::GiveBack(playable);
    }
    Abstract* GetLineSpeaker() const override { return speaker; }
    void SetLineSpeaker(Abstract* s) override { speaker = s; }
    int32_t GetLinePriority() const override { return priority; }
    bool IsScriptLine() const override { return script != nullptr; }
    AudioPlayable* GetLinePlayable() const override { return AudioPlayable::FindLive(playable); }
    float GetLineDelay() const override { return delay; }
    bool IsLineSubtitled() const override { return subtitled; }
    const wchar_t* GetLineText() const override { return text.empty() ? nullptr : text.c_str(); }
    Abstract* GetLineScript() const override { return script; }
    Abstract* GetPreviousSpeechLine() const override { return previous; }
    int32_t GetLineState() const override { return state; }
    void SetLineState(int32_t s) override { state = s; }
    float GetLineDueTime() const override { return due; }
    void SetLineDueTime(float t) override { due = t; }
    bool IsLineResuming() const override { return resuming; }

    Abstract* speaker = nullptr;
    int32_t priority = 1;
    AudioPlayable* playable = nullptr;
    float delay = 0.0f;
    bool subtitled = false;
    std::wstring text;
    Abstract* script = nullptr;
    Abstract* previous = nullptr;
    int32_t state = 0;
    float due = 0.0f;
    bool resuming = false;
};

struct Caption {
    std::wstring text;
    uint32_t colour;
    float seconds;
};

class SpeechQueueTest : public HeadlessAudioTest {
protected:
    void SetUp() override {
        HeadlessAudioTest::SetUp();
        AudioManager::DestroyInstance();
        SpeechQueueManager::DestroyInstance();
        AudioHost host;
        host.speechVolume = [] { return 1.0f; };
        host.audioQuality = [] { return 1; };
        host.subtitles = [this] { return subtitlesOn ? 1 : 0; };
        host.speakerDead = [](Abstract* s) { return dynamic_cast<Talker*>(s) && static_cast<Talker*>(s)->dead; };
        host.speakerBodiless = [](Abstract* s) {
            return dynamic_cast<Talker*>(s) && static_cast<Talker*>(s)->bodiless;
        };
        host.speakerName = [](Abstract* s) { return s ? std::wstring(L"Sgt Orvane: ") : std::wstring(); };
        host.addSubtitle = [this](const std::wstring& t, uint32_t c, float s) { subtitles.push_back({t, c, s}); };
        host.showCaption = [this](const std::wstring& t, uint32_t c, float s) { captions.push_back({t, c, s}); };
        SetAudioHost(host);
        StartAudio();
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        talker = std::make_unique<Talker>();
    }
    void TearDown() override {
        SpeechQueueManager::DestroyInstance();
        lines.clear();
        scripts.clear();
        talker.reset();
        listener.reset();
        HeadlessAudioTest::TearDown();
        AudioManager::DestroyInstance();
        TweakerManager::DestroyInstance();
        delete AudioTweaks::FindInstance();
        GameTime::SetSessionClock(nullptr);
        snd::SetDeviceFactory({});
        device = nullptr;
    }

    // A line of that priority whose sound is `seconds` long at a level of its own.
    QueuedLine* MakeLine(int32_t priority, double seconds = 0.5, bool positional = false) {
        const int16_t level = int16_t(1000 * (lines.size() + 1));
        const std::string name = "Line" + std::to_string(lines.size());
        Write("Sounds\\Speech\\" + name + ".wav", Wave(Level(size_t(seconds * 44100), level)));
        Properties properties = {{"Filename", "Sounds\\Speech\\" + name + ".wav"}, {"Default Volume", "1"}};
        if (positional) properties.push_back({"Positional_3D", "1"});
        ResourceSound* sound = MakeResource(name + "_Sound", properties);
        auto line = std::make_unique<QueuedLine>();
        line->SetName(name);
        line->speaker = talker.get();
        line->priority = priority;
        line->playable = sound->CreatePlayable();
        levels.push_back(level);
        lines.push_back(std::move(line));
        return lines.back().get();
    }
    // A script of those lines in order, each waiting for the one before it.
    Script* MakeScript(const std::vector<QueuedLine*>& members) {
        scripts.push_back(std::make_unique<Script>());
        Script* script = scripts.back().get();
        script->lines = members.size();
        Abstract* previous = nullptr;
        for (QueuedLine* line : members) {
            line->script = script;
            line->previous = previous;
            previous = line;
        }
        return script;
    }
    SpeechQueue& Queue() { return *SpeechQueueManager::Instance().GetQueue(talker.get()); }

    // One frame: the game clock steps, the queues and the audio update, the frame is mixed.
    void Frame() {
        clock.Advance();
        SpeechQueueManager::Instance().UpdateAll();
        AudioManager::Instance().Update();
        listener->Commit();
        device->Advance(kSpeechFrame);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // The line whose level the last mixed sample carries (-1: silence, -2: another mix).
    int Sounding() const {
        const std::vector<int16_t>& capture = device->Capture();
        if (capture.empty()) return -1;
        const int sample = capture[capture.size() - 2];
        if (sample == 0) return -1;
        for (size_t i = 0; i < levels.size(); ++i)
            if (std::abs(sample - levels[i]) <= 2) return int(i);
        return -2;
    }
    // The lines in the order they started sounding, over that many frames.
    std::vector<int> Heard(int frames) {
        std::vector<int> order;
        for (int i = 0; i < frames; ++i) {
            Frame();
            const int now = Sounding();
            if (now >= 0 && (order.empty() || order.back() != now)) order.push_back(now);
        }
        return order;
    }
    const AudioPlayableManager::PlayRecord* LastPlay() const {
        const auto& log = AudioPlayableManager::Instance().GetPlayLog();
        return log.empty() ? nullptr : &log.back();
    }

    GameTime clock{true};
    std::unique_ptr<Talker> talker;
    std::vector<std::unique_ptr<QueuedLine>> lines;
    std::vector<std::unique_ptr<Script>> scripts;
    std::vector<int16_t> levels;
    bool subtitlesOn = false;
    std::vector<Caption> subtitles;
    std::vector<Caption> captions;
};

TEST_F(SpeechQueueTest, LinesAddedToABusyQueueAreSaidByPriority) {
    QueuedLine* first = MakeLine(2, 0.3);  // high: nothing waiting interrupts it
    Queue().Add(first);
    Frame();
    // Lines of a script always queue: the plain queue drops lines while one is said.
    std::vector<QueuedLine*> waiting = {MakeLine(1, 0.3), MakeLine(2, 0.3), MakeLine(1, 0.3)};
    Script* script = MakeScript({});
    for (QueuedLine* line : waiting) line->script = script;
    for (QueuedLine* line : waiting) Queue().Add(line);
    // A voice sounds on until the pool frees it, up to a second after its data ended.
    EXPECT_EQ(Heard(240), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_TRUE(Queue().IsFinished());
}

TEST_F(SpeechQueueTest, AHighPriorityLineInterruptsALowOneAndDropsTheWaitingLines) {
    QueuedLine* low = MakeLine(0, 2.0);
    Queue().Add(low);
    Frames(3);
    Script* script = MakeScript({});
    QueuedLine* waiting = MakeLine(1, 0.3);
    waiting->script = script;
    Queue().Add(waiting);
    QueuedLine* high = MakeLine(2, 0.3);
    high->script = script;
    Queue().Add(high);
    EXPECT_EQ(Sounding(), 0);
    Frame();  // the interruption
    EXPECT_EQ(Queue().GetCurrentLine(), high);
    EXPECT_TRUE(Queue().GetEntries().empty());
    EXPECT_FALSE(low->GetLinePlayable()->IsPlaying());
    EXPECT_EQ(Heard(30), (std::vector<int>{2}));
}

TEST_F(SpeechQueueTest, ADelayedScriptLineStartsOnTheFirstUpdateAfterItsDueTime) {
    QueuedLine* first = MakeLine(1, 0.2);
    QueuedLine* second = MakeLine(1, 0.2);
    Script* script = MakeScript({first, second});
    second->delay = 2.0f;
    clock.Reset(9.8);
    clock.SetPaused(false);
    Queue().Add(first);
    Queue().Add(second);
    // The second waits for its delay from the update that finds the first finished (its
    // playable no longer playing), and starts on the first update after that.
    double started = 0.0, ended = 0.0;
    for (int i = 0; i < 300 && started == 0.0; ++i) {
        Frame();
        if (ended == 0.0 && Queue().GetCurrentLine() != first && !first->GetLinePlayable()->IsPlaying())
            ended = clock.GetGameTime();
        if (Sounding() == 1) started = clock.GetGameTime();
    }
    ASSERT_GT(ended, 9.9);
    EXPECT_EQ(script->state, 0);
    EXPECT_EQ(first->state, 2);
    EXPECT_GE(second->due, float(ended + 2.0));
    EXPECT_LT(second->due, float(ended + 2.0 + 2.5 / 30.0));
    EXPECT_GT(started, double(second->due));
    EXPECT_LE(started, double(second->due) + 1.5 / 30.0);
}

TEST_F(SpeechQueueTest, TheSpeakersDeathSilencesItsLineFromTheNextFrame) {
    QueuedLine* line = MakeLine(1, 2.0);
    Queue().Add(line);
    Frames(3);
    EXPECT_EQ(Sounding(), 0);
    talker->dead = true;
    Frame();
    Frame();
    EXPECT_EQ(Sounding(), -1);
    EXPECT_TRUE(Queue().IsFinished());
    EXPECT_EQ(Queue().GetCurrentLine(), nullptr);
}

TEST_F(SpeechQueueTest, ALineIsPlacedAtItsSpeakerOrHeardEverywhereByItsSpeakersBody) {
    struct Case {
        bool positional;
        bool bodiless;
        uint32_t flags;
        int32_t priority;
    };
    const Case cases[] = {{true, false, 0x009, 2}, {false, false, 0x209, 6}, {true, true, 0x209, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags + c.bodiless);
        SpeechQueueManager::Instance().Clear();
        talker->bodiless = c.bodiless;
        QueuedLine* line = MakeLine(1, 0.2, c.positional);
        Queue().Add(line);  // the first line of a bodiless speaker counts too
        Frame();
        const AudioPlayableManager::PlayRecord* play = LastPlay();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->playable, line->playable);
        EXPECT_EQ(play->flags, c.flags);
        EXPECT_EQ(play->priority, c.priority);
        Frames(10);
    }
}

TEST_F(SpeechQueueTest, ASubtitledLineAlwaysReachesTheCaptionBoxAndTheSubtitlesWhenTheyAreOn) {
    QueuedLine* line = MakeLine(1, 0.2);
    line->subtitled = true;
    line->text = L"Hold the ridge.";
    Queue().Add(line);
    Frame();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].text, L"Sgt Orvane: Hold the ridge.");
    EXPECT_EQ(captions[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(captions[0].seconds, 10.0f);
    EXPECT_TRUE(subtitles.empty());
    Frames(60);
    subtitlesOn = true;
    QueuedLine* missing = MakeLine(1, 0.2);
    missing->subtitled = true;
    Queue().Add(missing);
    Frame();
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_EQ(subtitles[0].text, L"Sgt Orvane: Invalid String Table entry");
    EXPECT_EQ(captions.size(), 2u);
}

TEST_F(SpeechQueueTest, RunningEmptyAfterAResumingLineFinishesItsScriptAndReadiesItsLines) {
    QueuedLine* first = MakeLine(1, 0.2);
    QueuedLine* last = MakeLine(1, 0.2);
    Script* script = MakeScript({first, last});
    last->resuming = true;
    Queue().Add(first);
    Queue().Add(last);
    Frames(150);
    EXPECT_EQ(script->state, 1);
    EXPECT_EQ(script->finishes, 1);
    EXPECT_EQ(first->state, 0);
    EXPECT_EQ(last->state, 0);
    EXPECT_TRUE(Queue().IsFinished());
}

// A script of one line: that line has no line before it, and is its script's last all the same.
TEST_F(SpeechQueueTest, AScriptOfOneLineFinishesOnceItsLineIsSaid) {
    QueuedLine* only = MakeLine(1, 0.2);
    Script* script = MakeScript({only});
    only->resuming = true;
    Queue().Add(only);
    Frames(3);
    EXPECT_EQ(script->finishes, 0) << "finished while its line sounds";
    Frames(150);
    EXPECT_EQ(script->state, 1);
    EXPECT_EQ(script->finishes, 1);
    EXPECT_EQ(only->state, 0);
    EXPECT_TRUE(Queue().IsFinished());
}

// Two scripts whose last lines are both said before the queue runs empty: each finishes, the one
// said first as well as the one said after it.
TEST_F(SpeechQueueTest, TwoScriptsEndingInTheSameQueueBothFinish) {
    QueuedLine* first = MakeLine(1, 0.2);
    QueuedLine* last = MakeLine(1, 0.2);
    Script* pair = MakeScript({first, last});
    last->resuming = true;
    QueuedLine* only = MakeLine(1, 0.2);
    Script* single = MakeScript({only});
    only->resuming = true;
    Queue().Add(first);
    Queue().Add(last);
    Queue().Add(only);
    Frames(300);
    EXPECT_EQ(pair->finishes, 1);
    EXPECT_EQ(single->finishes, 1);
    EXPECT_EQ(pair->state, 1);
    EXPECT_EQ(single->state, 1);
    EXPECT_TRUE(Queue().IsFinished());
}

TEST_F(SpeechQueueTest, ACycleOfPreviousLinksEndsTheWalkBack) {
    QueuedLine* a = MakeLine(1, 0.2);
    QueuedLine* b = MakeLine(1, 0.2);
    Script* script = MakeScript({a, b});
    b->resuming = true;
    Queue().Add(a);
    Queue().Add(b);
    Frames(3);
    a->previous = b;  // a cycle, as damaged data could give
    Frames(150);
    EXPECT_EQ(script->state, 1);
    EXPECT_EQ(b->state, 0);
}

TEST_F(SpeechQueueTest, LinesThatGoAreSaidOrPassedOverAndAPlainLineWithAPreviousLineIsSaid) {
    // A current line that dies counts as said.
    QueuedLine* dying = MakeLine(1, 2.0);
    Queue().Add(dying);
    Frames(2);
    lines.front().reset();
    Frames(2);
    EXPECT_EQ(Queue().GetCurrentLine(), nullptr);
    EXPECT_TRUE(Queue().IsFinished());
    // A line outside a script that names a previous line is said as a plain line.
    QueuedLine* loose = MakeLine(1, 0.3);
    loose->previous = MakeLine(1, 0.3);
    Queue().Add(loose);
    EXPECT_EQ(Heard(5), (std::vector<int>{1}));
}

}  // namespace
