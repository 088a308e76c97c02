// Chat scripts and chat lines: lines in "Order" with ties kept as listed, dead speakers' lines
// dropped for good, the narrator for lines without a speaker, the speaker kept for saved games,
// the estimated length and the actions at the end.
#include <functional>
#include <sstream>

#include "ai/AIAction.h"
#include "ai/AIEntity.h"
#include "audio/AudioHost.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/ResourceSound.h"
#include "audio/ResourceSpeechType.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/PQVariableList.h"
#include "core/TextObjectReader.h"
#include "game/ChatLine.h"
#include "game/ChatScript.h"
#include "game/objects/GameTime.h"
#include "level_support.h"
#include "tests/ai/AITestEntity.h"

namespace {

using level_test::LevelTest;

// Three seconds of mono silence.
class SilentStream : public StreamData {
public:
    // The first argument is the length in bytes: three seconds times the rate times two bytes for
    // a sample, with one channel. A timed sound takes its known length from this format, since no
    // data is ever delivered.
    SilentStream() { SetFormat(3 * kAudioOutputRate * 2, kAudioOutputRate, 2, 1); }
    bool Open(const std::string&) override { return true; }

protected:
    // Answers zero bytes to any request, so a playable on this stream has a length but nothing to
    // play.
    uint32_t ReadRaw(uint8_t*, uint32_t, uint32_t) override { return 0; }
};

// A sound of a known length.
class TimedSound : public ResourceSound {
    PQ_DECLARE_CLASS(TimedSound)
public:
    // Each call makes a playable on a stream of its own and passes it through Keep. The sound's
    // GetPlayableCount, which the length test reads before and after deleting the line, counts
    // these.
    AudioPlayable* CreatePlayable() override {
        return Keep(new AudioPlayablePooledStreaming3D(std::make_shared<SilentStream>()));
    }
};
PQ_REGISTER_BUILDER(TimedSound);

class ChatScriptTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        Start();
    }

    // The name must be the one the line's AIEntity text uses, and the tests make the speaker
    // before they load the lines. The fixture keeps no pointer to it, so a test may delete it to
    // play a speaker's death by destruction.
    AIEntity* Speaker(const std::string& name, eAIMode mode = AIMODE_STILL) {
        auto* entity = new AITestEntity;
        entity->SetName(name);
        entity->SetMode(mode);
        return entity;
    }
    // Writes one chat line as script text. The extra text goes in unchanged just before the
    // closing brace, so it has to be whole member lines, each with its tab and its line end.
    static std::string Line(const std::string& name, const std::string& speaker, float order,
                            const std::string& extra = "") {
        std::ostringstream text;
        text << "class_ChatLine:\n{\n\t__GUID: { \"" << name << "\" }\n\tAIEntity: { \"" << speaker
             << "\" }\n\tOrder: { \"" << order << "\" }\n"
             << extra << "}\n";
        return text.str();
    }
    // Writes a chat script that refers to its lines and actions by name. The names need not exist:
    // some tests list an unknown one to see it dropped.
    static std::string Script(const std::string& name, const std::vector<std::string>& lines,
                              const std::vector<std::string>& actions = {}) {
        // Quotes the names and puts the comma before each one but the first: A and B become "A" ,
        // "B". An empty list gives an empty text, which leaves just the brackets.
        auto list = [](const std::vector<std::string>& names) {
            std::string text;
            for (size_t i = 0; i < names.size(); ++i)
                text += (i ? " , \"" : "\"") + names[i] + "\"";
            return text;
        };
        return "class_ChatScript:\n{\n\t__GUID: { \"" + name + "\" }\n\tLines: { [ " + list(lines) +
               " ] }\n\tActions: { [ " + list(actions) + " ] }\n}\n";
    }
    // Takes the joined text of several objects and finishes them as one batch, so a script can
    // stand in the same text as its lines. A failed read returns from this function alone: the
    // batch stays unfinished and the calling test goes on.
    static void Load(const std::string& text) {
        ASSERT_TRUE(LoadScriptText("chat", text));
        GameSession::FinishBatch(false);
    }
    template <class T>
    static T* Find(const std::string& name) {
        // Null stands for two cases: no object has the name, or the one that has it is of another
        // class.
        return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
    }
    static std::vector<std::string> Names(const std::vector<ChatLine*>& lines) {
        std::vector<std::string> names;
        for (ChatLine* line : lines) names.push_back(line->GetName());
        return names;
    }
    // Gives the line names as the script would write them out. WriteVariables has to come first,
    // because the names are read from the variable set and not from the script's own list.
    static std::vector<std::string> WrittenLines(ChatScript* script) {
        script->WriteVariables();
        auto* lines =
            script->GetVariableSet()->FindAs<PQVariableListTemplate<PQVariableAbstractRef>>(
                "Lines");
        std::vector<std::string> names;
        for (size_t i = 0; i < lines->GetCount(); ++i) names.push_back(lines->GetElementText(i));
        return names;
    }
};

// The list reads Third (3), SecondB (2), First (1), an unknown name, SecondA (2). Sorting gives
// First, SecondB, SecondA, Third: the tie follows the script's list, although SecondA was loaded
// before SecondB. The unknown name is gone from the lines and from what is written back.
TEST_F(ChatScriptTest, LinesFollowTheirOrderAndTiesKeepTheListedOrder) {
    Speaker("Sergeant_Vell");
    Load(Line("Third", "Sergeant_Vell", 3) + Line("First", "Sergeant_Vell", 1) +
         Line("SecondA", "Sergeant_Vell", 2) + Line("SecondB", "Sergeant_Vell", 2) +
         Script("Talk", {"Third", "SecondB", "First", "Missing", "SecondA"}));
    auto* script = Find<ChatScript>("Talk");
    ASSERT_NE(script, nullptr);
    const std::vector<std::string> expected = {"First", "SecondB", "SecondA", "Third"};
    EXPECT_EQ(Names(script->GetLines()), expected);
    EXPECT_EQ(WrittenLines(script), expected);
}

TEST_F(ChatScriptTest, LinesOfDeadSpeakersAreDroppedForGood) {
    Speaker("Sergeant_Vell");
    AIEntity* medic = Speaker("Medic_Orsa", AIMODE_DEAD);
    Speaker("Pilot_Kade");
    Load(Line("A", "Sergeant_Vell", 1) + Line("B", "Medic_Orsa", 2) + Line("C", "Pilot_Kade", 3) +
         Script("Talk", {"A", "B", "C"}));
    auto* script = Find<ChatScript>("Talk");
    script->Start();
    const std::vector<ChatLine*> lines = script->GetLines();
    // Stops the test here if the count is wrong, as the checks below index both lines. The extra
    // parentheses keep the commas of the braces from being taken as further macro arguments.
    ASSERT_EQ(Names(lines), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(lines[0]->IsFirst());
    EXPECT_FALSE(lines[0]->IsLast());
    // C was read with order 3 but answers 2 once B is gone, so the order no longer has a gap where
    // the dropped line stood.
    EXPECT_FLOAT_EQ(lines[1]->GetOrder(), 2.0f);
    EXPECT_TRUE(lines[1]->IsLast());
    EXPECT_EQ(lines[1]->GetPreviousLine(), lines[0]);
    EXPECT_EQ(lines[1]->GetPreviousSpeaker(), lines[0]->GetSpeaker());
    EXPECT_EQ(lines[0]->GetScript(), script);
    // Queued with their speakers.
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(lines[0]->GetSpeaker())->GetEntries().size(),
              1u);

    medic->SetMode(AIMODE_STILL);  // back on its feet: the line stays dropped
    // A second start works on the list the first one left, and does not look the medic's line up
    // again now that the medic is alive.
    script->Start();
    EXPECT_EQ(script->GetLines().size(), 2u);
}

// A line the list names twice is kept once: it would otherwise be queued twice and be its own
// previous line.
TEST_F(ChatScriptTest, ALineNamedTwiceIsKeptOnce) {
    Speaker("Sergeant_Vell");
    Load(Line("Warn", "Sergeant_Vell", 1) + Line("Reply", "Sergeant_Vell", 2) +
         Script("Talk", {"Warn", "Reply", "Warn", "Warn"}));
    auto* script = Find<ChatScript>("Talk");
    ASSERT_NE(script, nullptr);
    script->Start();
    const std::vector<ChatLine*> lines = script->GetLines();
    ASSERT_EQ(Names(lines), (std::vector<std::string>{"Warn", "Reply"}));
    EXPECT_EQ(lines[0]->GetPreviousLine(), nullptr);
    EXPECT_EQ(lines[1]->GetPreviousLine(), lines[0]);
    EXPECT_FLOAT_EQ(lines[1]->GetOrder(), 2.0f);
    // Both lines belong to one speaker and so share one queue. The script's list has four entries,
    // of which the two repeats of Warn add nothing.
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(lines[0]->GetSpeaker())->GetEntries().size(),
              2u);
    EXPECT_EQ(WrittenLines(script), (std::vector<std::string>{"Warn", "Reply"}));
}

TEST_F(ChatScriptTest, DestroyedSpeakerLeavesTheLineWithoutOneAndNothingQueues) {
    AIEntity* pilot = Speaker("Pilot_Kade");
    Load(Line("Only", "Pilot_Kade", 1) + Script("Talk", {"Only"}));
    auto* line = Find<ChatLine>("Only");
    ASSERT_EQ(line->GetSpeaker(), pilot);
    // The line must notice its speaker's destruction by itself: nothing is loaded or started
    // between this and the next check.
    delete pilot;
    EXPECT_EQ(line->GetSpeaker(), nullptr);
    auto* script = Find<ChatScript>("Talk");
    // The state is set beforehand so that the check after Start means something: a script left
    // without lines must not come out as running, since no line would be there to finish it.
    script->SetState(ChatScript::STATE_FINISHED);
    script->Start();
    EXPECT_TRUE(script->GetLines().empty());
    EXPECT_EQ(script->GetState(), ChatScript::STATE_FINISHED);
    // Not even an empty queue is made for a script that has nothing to say.
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueueCount(), 0u);
}

TEST_F(ChatScriptTest, LineWithoutSpeakerSpeaksThroughTheNarrator) {
    // No narrator exists yet, so the empty speaker name gives no speaker and the line still loads.
    Load(Line("Unheard", "", 1));
    EXPECT_EQ(Find<ChatLine>("Unheard")->GetSpeaker(), nullptr);

    // The narrator is an ordinary entity found by its name. It has to be there before the line is
    // loaded, which is why a second line is read here instead of asking the first again.
    AIEntity* narrator = Speaker(ChatLine::NarratorObjectName());
    Load(Line("Narrated", "", 1));
    EXPECT_EQ(Find<ChatLine>("Narrated")->GetSpeaker(), narrator);
}

TEST_F(ChatScriptTest, LineIsNamedAfterItsSoundAndKnowsItsLength) {
    // The sound is made and named before the load, because the line refers to it by name.
    auto* sound = new TimedSound;
    sound->SetName("Vell_Greeting");
    Speaker("Sergeant_Vell");
    Load(Line("Greeting", "Sergeant_Vell", 1, "\tSound: { \"Vell_Greeting\" }\n") +
         Line("Silent", "Sergeant_Vell", 2) + Script("Talk", {"Greeting", "Silent"}));
    // A line with a sound goes by the sound's name behind a fixed prefix, not by the "Greeting"
    // its text gives. Code that looks a line up by its written name has to allow for this.
    ChatLine* line = Find<ChatLine>("ChatLine_Vell_Greeting");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetSound(), sound);
    EXPECT_NE(line->GetPlayable3D(), nullptr);
    EXPECT_EQ(sound->GetPlayableCount(), 1u);  // the earlier read's playable was given back
    EXPECT_FLOAT_EQ(Find<ChatScript>("Talk")->GetEstimatedDuration(), 13.0f);
    // Deleting the line hands its playable back to the sound, which itself lives on: the count
    // falls from one to zero.
    delete line;
    EXPECT_EQ(sound->GetPlayableCount(), 0u);
}

TEST_F(ChatScriptTest, SavedStateKeepsTheLevelsSpeaker) {
    Speaker("Sergeant_Vell");
    AIEntity* other = Speaker("Pilot_Kade");
    Load(Line("Order", "Sergeant_Vell", 1));
    auto* line = Find<ChatLine>("Order");
    line->SetSpeaker(other);  // a speech type gave the line to someone else
    // The phase is shared by the whole registry and decides what the same call writes: during a
    // quicksave the speaker the level gave, otherwise the present one. It is put back before the
    // second write, which also shows that the quicksave left the present speaker in place.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    line->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(line->GetVariableSet()->Find("AIEntity")->ToString(), "Sergeant_Vell");
    line->WriteVariables();
    EXPECT_EQ(line->GetVariableSet()->Find("AIEntity")->ToString(), "Pilot_Kade");
}

TEST_F(ChatScriptTest, ActionsRunOnceEachWithoutATriggerer) {
    auto* first = new AIAction;
    first->SetName("Open_Gate");
    auto* second = new AIAction;
    second->SetName("Sound_Alarm");
    // The actions exist before the script that names them is loaded. "Nowhere" matches no object,
    // so the count below is two and not three.
    Load(Script("Quiet", {}) + Script("Talk", {}, {"Open_Gate", "Nowhere", "Sound_Alarm"}));
    Find<ChatScript>("Quiet")->RunActions();  // nothing to run
    auto* script = Find<ChatScript>("Talk");
    EXPECT_EQ(script->GetActionCount(), 2u);
    script->RunActions();
    EXPECT_EQ(first->GetRunCount(), 1u);
    EXPECT_EQ(second->GetRunCount(), 1u);
    // Actions add nothing to the estimate: a script without lines lasts zero seconds.
    EXPECT_FLOAT_EQ(script->GetEstimatedDuration(), 0.0f);
}

TEST_F(ChatScriptTest, SpeechTypeCollectsItsLinesOnce) {
    auto* type = new ResourceSpeechType;
    type->SetName("Greetings");
    Speaker("Sergeant_Vell");
    Load(Line("Hello", "Sergeant_Vell", 1, "\tSpeechType: { \"Greetings\" }\n") +
         Line("Hi", "Sergeant_Vell", 2, "\tSpeechType: { \"Greetings\" }\n"));
    EXPECT_EQ(type->GetLines().size(), 2u);
    // Losing one of the two lines empties the type's whole list, although "Hi" is still alive. A
    // caller cannot count on the survivors staying listed.
    delete Find<ChatLine>("Hello");
    EXPECT_TRUE(type->GetLines().empty());
}

// A script line waiting out its delay is not asked again every frame: its queue keeps the
// answer. Every change to what the line waits on must still be seen on the next frame.
TEST_F(ChatScriptTest, AWaitingLineSeesEveryChangeToWhatItWaitsOnAtTheNextFrame) {
    // What one case works on. The pointers own nothing, and the speaker's dangles after the case
    // that deletes it, so the checks of that case go through the queue.
    struct Scene {
        AIEntity* speaker;
        ChatScript* script;
        ChatLine* call;   // said first
        ChatLine* reply;  // waits 100 s after the call
        ChatLine* shout;  // a line outside the script, of higher priority than the reply
        SpeechQueue* queue;
        GameTime* clock;
    };
    // One change to a waiting line and what must hold a single frame later. The event text names
    // the case in a failure.
    struct Case {
        const char* event;
        std::function<void(Scene&)> apply;
        std::function<void(Scene&)> check;
    };
    // Takes a member pointer because the table is built before any scene exists; the line it means
    // is looked up when the check runs. The inner function copies the pointer, as the outer
    // parameter is gone by then.
    auto said = [](ChatLine* Scene::*line) {
        return [line](Scene& s) { EXPECT_EQ(s.queue->GetCurrentLine(), s.*line); };
    };
    // Reads the queue after its speaker has died or been deleted, so it relies on the queue
    // outliving the speaker through the frame that finishes it.
    auto silenced = [](Scene& s) {
        EXPECT_TRUE(s.queue->IsFinished());
        EXPECT_TRUE(s.queue->GetEntries().empty());
        EXPECT_EQ(s.queue->GetCurrentLine(), nullptr);
    };
    // Most checks look for a line being said. The stopped script and the restarted call are
    // checked the other way: one frame must turn the state the change set back again, which
    // happens just when the waiting line is looked at anew.
    const Case cases[] = {
        {"a line added", [](Scene& s) { s.queue->Add(s.shout); }, said(&Scene::shout)},
        {"the line made interrupting", [](Scene& s) { s.reply->SetInterrupting(true); },
         said(&Scene::reply)},
        {"its due time moved back",
         [](Scene& s) { s.reply->SetStartTime(float(s.clock->GetGameTime() - 1.0)); },
         said(&Scene::reply)},
        {"its delay read again as 0",
         [](Scene& s) {
             // The text alone changes the variable; ReadVariables then carries it into the line,
             // which would otherwise keep its delay of 100.
             s.reply->GetVariableSet()->Find("Delay")->FromString("0", false);
             s.reply->ReadVariables();
         },
         said(&Scene::reply)},
        {"its script stopped", [](Scene& s) { s.script->SetState(ChatScript::STATE_FINISHED); },
         [](Scene& s) { EXPECT_EQ(s.script->GetState(), ChatScript::STATE_NOT_FINISHED); }},
        {"the line before it restarted",
         [](Scene& s) { s.call->SetStatus(ChatLine::STATUS_PLAYING); },
         [](Scene& s) { EXPECT_EQ(s.call->GetStatus(), ChatLine::STATUS_FINISHED); }},
        {"its speaker dead", [](Scene& s) { s.speaker->SetMode(AIMODE_DEAD); }, silenced},
        {"its speaker destroyed", [](Scene& s) { delete s.speaker; }, silenced},
    };
    // The application's rule for a dead speaker and a clock of the test's own; the previous
    // hooks and clock come back at the end.
    struct Guard {
        // Both values are taken as the guard is made, before anything is replaced. The destructor
        // also runs when an ASSERT leaves the test early, so later tests do not inherit the hook
        // or a clock that has gone.
        AudioHost saved = GetAudioHost();
        GameTime* sessionClock = GameTime::GetSessionClock();
        ~Guard() {
            SetAudioHost(saved);
            GameTime::SetSessionClock(sessionClock);
        }
    } guard;
    // Starts from a copy of the present host, so the other hooks stay as they were.
    AudioHost host = guard.saved;
    // A speaker that is no AIEntity, or none at all, counts as alive. Modes from AIMODE_DEAD
    // upwards count as dead.
    host.speakerDead = [](Abstract* speaker) {
        const auto* entity = dynamic_cast<AIEntity*>(speaker);
        return entity && entity->GetMode() >= AIMODE_DEAD;
    };
    SetAudioHost(host);
    GameTime clock(true);
    clock.SetPaused(false);
    GameTime::SetSessionClock(&clock);
    // The clock moves before the queues are updated, so each update already sees the new frame's
    // time.
    auto frames = [&clock](int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance();
            SpeechQueueManager::Instance().UpdateAll();
        }
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Objects of earlier cases stay alive and are found by name, so each case numbers its own.
        // Having their own speakers also keeps the cases' queues apart.
        const std::string tag = std::to_string(index++);
        Scene scene{
            Speaker("Scout_Ferrel" + tag), nullptr, nullptr, nullptr, nullptr, nullptr, &clock};
        // The shout is loaded but not listed in the script, so Start does not queue it; the first
        // case adds it by hand.
        Load(Line("Call" + tag, "Scout_Ferrel" + tag, 1) +
             Line("Reply" + tag, "Scout_Ferrel" + tag, 2, "\tDelay: { \"100\" }\n") +
             Line("Shout" + tag, "Scout_Ferrel" + tag, 3, "\tPriority: { \"Medium Priority\" }\n") +
             Script("Talk" + tag, {"Call" + tag, "Reply" + tag}));
        scene.script = Find<ChatScript>("Talk" + tag);
        scene.call = Find<ChatLine>("Call" + tag);
        scene.reply = Find<ChatLine>("Reply" + tag);
        scene.shout = Find<ChatLine>("Shout" + tag);
        ASSERT_TRUE(scene.script && scene.call && scene.reply && scene.shout);
        scene.script->Start();
        scene.queue = SpeechQueueManager::Instance().GetQueue(scene.speaker);
        // The call is said, then the reply waits for its delay, frame after frame.
        frames(10);
        ASSERT_EQ(scene.queue->GetCurrentLine(), nullptr);
        // The one entry left is the reply. Nobody is speaking, yet its status below is already
        // PLAYING: that status covers the wait for the delay as well.
        ASSERT_EQ(scene.queue->GetEntries().size(), 1u);
        EXPECT_EQ(scene.call->GetStatus(), ChatLine::STATUS_FINISHED);
        EXPECT_EQ(scene.reply->GetStatus(), ChatLine::STATUS_PLAYING);
        // The start time is the moment the wait began plus the delay of 100. The clock had already
        // moved by then, hence more than 100 and not equal to it.
        EXPECT_GT(scene.reply->GetStartTime(), 100.0f);
        c.apply(scene);
        // One frame and no more: a longer run would also pass if the queue noticed the change
        // late.
        frames(1);
        c.check(scene);
    }
}

// A line of one speaker waits for the line before it, which another speaker's queue says after
// a line of its own: the waiting line follows once that line has been said.
TEST_F(ChatScriptTest, ALineWaitingForAnotherSpeakersLineFollowsItOnceSaid) {
    struct Guard {
        GameTime* sessionClock = GameTime::GetSessionClock();
        ~Guard() { GameTime::SetSessionClock(sessionClock); }
    } guard;
    GameTime clock(true);
    clock.SetPaused(false);
    GameTime::SetSessionClock(&clock);
    Speaker("Sergeant_Vell");
    AIEntity* pilot = Speaker("Pilot_Kade");
    Load(Line("Intro", "Sergeant_Vell", 1) + Line("Call", "Sergeant_Vell", 2) +
         Line("Reply", "Pilot_Kade", 3) + Script("Talk", {"Intro", "Call", "Reply"}));
    auto* call = Find<ChatLine>("Call");
    auto* reply = Find<ChatLine>("Reply");
    Find<ChatScript>("Talk")->Start();
    // Minus one means that the line has not been seen to start; a reply that never starts fails
    // the comparison after the loop.
    int callFrame = -1, replyFrame = -1;
    for (int frame = 0; frame < 30 && replyFrame < 0; ++frame) {
        clock.Advance();
        SpeechQueueManager::Instance().UpdateAll();
        if (callFrame < 0 && call->GetStatus() != ChatLine::STATUS_NOT_PLAYED) callFrame = frame;
        if (reply->GetStatus() != ChatLine::STATUS_NOT_PLAYED) replyFrame = frame;
    }
    // The same speaker says Intro first, so the call cannot start in frame 0.
    ASSERT_GE(callFrame, 1);
    ASSERT_GT(replyFrame, callFrame);
    // With the call starting in frame 1, the reply may start in frame 2 or 3. A later start would
    // mean that the pilot's queue missed the end of the call.
    EXPECT_LE(replyFrame, callFrame + 2);
    // The loop ended in the very frame the reply started, so it must still be the pilot's current
    // line.
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(pilot)->GetCurrentLine(), reply);
}

}  // namespace
