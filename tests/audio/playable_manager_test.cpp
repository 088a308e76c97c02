// The playable manager: what each word of play flags does, the queue, stopping, priority sounds
// lowering the others, positional sounds, playables handed back to their sounds, and playables
// deleted while the manager or a group still lists them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/SoundGroup.h"
#include "SoundFiles.h"
#include "world/WorldObject.h"

namespace {

using namespace sound_test;
using namespace play_flags;

// A playable that records its plays, stops and volume applications; it sounds from a play
// until it is stopped when `holds` is set.
class RecordingPlayable : public AudioPlayablePooledStreaming {
public:
    explicit RecordingPlayable(bool accepts = true, bool holds = false)
        : AudioPlayablePooledStreaming(nullptr), m_Accepts(accepts), m_Holds(holds) {}
    bool Play(uint32_t flags) override {
        plays.push_back(flags);
        if (m_Accepts && m_Holds) m_Sounding = true;
        return m_Accepts;
    }
    bool Stop() override {
        ++stops;
        m_Sounding = false;
        return true;
    }
    uint32_t GetStatus() override { return m_Sounding ? 1u : 0u; }
    bool IsPrioritySound() override { return priority; }
    void SetVolume(float volume) override {
        ++volumeApplications;
        AudioPlayablePooledStreaming::SetVolume(volume);
    }
    void UpdateSource() override { ++updates; }

    std::vector<uint32_t> plays;
    int stops = 0;
    int volumeApplications = 0;
    int updates = 0;
    bool priority = false;

private:
    bool m_Accepts;
    bool m_Holds;
    bool m_Sounding = false;
};

// A world object at a place of its own.
class Marker : public WorldObject {
public:
    Vec3 GetPosition() const override { return {4, 5, 6}; }
};

class PlayableManagerTest : public SoundTest {
protected:
    static AudioPlayableManager& Manager() { return AudioPlayableManager::Instance(); }
};

TEST_F(PlayableManagerTest, EachWordOfFlagsPlaysQueuesOrRefuses) {
    struct Case {
        uint32_t flags;
        int32_t result;
        bool sounding;
        bool queued;
        bool played;
    };
    const Case cases[] = {
        {0x0009, kAudioOk, true, false, true},
        {0x0109, kAudioOk, true, false, true},
        {0x0005, kAudioOk, true, false, true},
        {0x0001, kAudioFail, false, false, false},
        {0x0002, kAudioFail, false, false, false},
        {0x0000, kAudioFail, false, false, false},
        {0x0008, kAudioFail, false, false, false},
        {0x0012, kAudioOk, false, true, false},
        {0x0022, kAudioOk, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        RecordingPlayable playable;
        EXPECT_EQ(Manager().Play(&playable, c.flags, nullptr, 0), c.result);
        EXPECT_EQ(Manager().IsSounding(&playable), c.sounding);
        EXPECT_EQ(Manager().IsQueued(&playable), c.queued);
        // The playable's own play receives the bits from 8 up.
        EXPECT_EQ(playable.plays, c.played ? std::vector<uint32_t>{c.flags & 0xFF00u} : std::vector<uint32_t>{});
        ASSERT_FALSE(Manager().GetPlayLog().empty());
        EXPECT_EQ(Manager().GetPlayLog().back().playable, &playable);
        EXPECT_EQ(Manager().GetPlayLog().back().flags, c.flags);
        EXPECT_EQ(Manager().GetPlayLog().back().result, c.result);
    }
    EXPECT_EQ(Manager().Play(nullptr, kPlayBeside, nullptr, 0), kAudioFail);
    EXPECT_EQ(Manager().GetSoundingCount(), 0u);  // each went with its deletion
}

TEST_F(PlayableManagerTest, ARefusedPlayIsHandedBackWhenItWasToBe) {
    RecordingPlayable refusing(false);
    EXPECT_EQ(Manager().Play(&refusing, kPlayBeside, nullptr, 0), kAudioRefused);
    EXPECT_FALSE(Manager().IsSounding(&refusing));
    EXPECT_FALSE(refusing.GetReturnToResource());
    // Made by no sound and played with 0x800: the manager owns it and deletes it.
    auto* owned = new RecordingPlayable(false);
    EXPECT_EQ(Manager().Play(owned, kPlayReleased, nullptr, 0), kAudioRefused);
    EXPECT_EQ(AudioPlayable::FindLive(owned), nullptr);
    auto* alone = new RecordingPlayable(true);
    EXPECT_EQ(Manager().Play(alone, kNow | kAutoRelease, nullptr, 0), kAudioFail);
    EXPECT_EQ(AudioPlayable::FindLive(alone), nullptr);

    // One of a sound goes back to the sound, which deletes it once its voice ends (here stopped).
    Write("Sounds\\blip.wav", Wave(Pattern(20)));
    auto* sound = MakeResource("Blip", {{"Filename", "Sounds\\blip.wav"}});
    AudioPlayable* playable = sound->CreatePlayable();
    EXPECT_EQ(Manager().Play(playable, kPlayReleased, nullptr, 0), kAudioOk);
    EXPECT_TRUE(playable->GetReturnToResource());
    EXPECT_EQ(sound->GetPlayableCount(), 1u);
    Manager().Update();  // still sounding: its voice plays the ring's lap
    EXPECT_EQ(sound->GetPlayableCount(), 1u);
    EXPECT_EQ(Manager().Stop(playable), kAudioOk);
    EXPECT_EQ(sound->GetPlayableCount(), 0u);
    EXPECT_EQ(AudioPlayable::FindLive(playable), nullptr);
}

TEST_F(PlayableManagerTest, TheQueueStartsItsFrontAtTheUpdateWhileItIsMarked) {
    RecordingPlayable blocking, behind, first;
    Manager().Play(&blocking, kQueue | kQueueBack, nullptr, 0);  // not marked to start
    Manager().Play(&behind, kQueue | kQueueBack | kBeside, nullptr, 0);
    Manager().Update();
    EXPECT_TRUE(blocking.plays.empty());
    EXPECT_TRUE(behind.plays.empty());  // held behind the unmarked entry
    EXPECT_EQ(Manager().Stop(&blocking), kAudioOk);
    EXPECT_EQ(blocking.stops, 1);
    Manager().Play(&first, kQueue | kQueueFront | kBeside | kLoop, nullptr, 0);
    Manager().Update();
    EXPECT_EQ(first.plays, std::vector<uint32_t>{kLoop});
    EXPECT_EQ(behind.plays, std::vector<uint32_t>{0});
    EXPECT_FALSE(Manager().IsQueued(&behind));
    EXPECT_EQ(Manager().Stop(&blocking), kAudioFail);  // nowhere now
}

TEST_F(PlayableManagerTest, SoundingPlayablesAreUpdatedUntilTheyStop) {
    RecordingPlayable holding(true, true), brief(true, false), other(true, true);
    Manager().Play(&holding, kPlayBeside, nullptr, 0);
    Manager().Play(&brief, kPlayBeside, nullptr, 0);
    Manager().Update();
    EXPECT_EQ(holding.updates, 1);
    EXPECT_EQ(brief.updates, 1);
    EXPECT_TRUE(Manager().IsSounding(&holding));
    EXPECT_FALSE(Manager().IsSounding(&brief));  // not sounding: dropped
    // Stop every sounding one first.
    EXPECT_EQ(Manager().Play(&other, kNow | kStopOthers, nullptr, 0), kAudioOk);
    EXPECT_EQ(holding.stops, 1);
    EXPECT_FALSE(Manager().IsSounding(&holding));
    EXPECT_TRUE(Manager().IsSounding(&other));
    EXPECT_EQ(Manager().Stop(&other), kAudioOk);
    EXPECT_EQ(other.stops, 1);
    EXPECT_FALSE(Manager().IsSounding(&other));
}

TEST_F(PlayableManagerTest, APrioritySoundLowersTheOthersUntilNoneSounds) {
    Write("Sounds\\alarm.wav", Wave(Pattern(20)));
    auto* alarm = MakeResource("Alarm", {{"Filename", "Sounds\\alarm.wav"}, {"Priority", "1"}});
    RecordingPlayable music(true, true);
    Manager().Play(&music, kPlayBeside, nullptr, 0);
    const int before = music.volumeApplications;
    // A sound whose resource has "Priority" plays with 0x200 whatever it was given.
    std::unique_ptr<AudioPlayable> siren(alarm->CreatePlayable());
    EXPECT_EQ(Manager().Play(siren.get(), kPlayBeside, nullptr, 0), kAudioOk);
    EXPECT_TRUE(Manager().IsAttenuating());
    EXPECT_EQ(music.volumeApplications, before + 1);
    auto* pooled = dynamic_cast<AudioPlayablePooledStreaming*>(siren.get());
    EXPECT_EQ(pooled->GetLastPlayFlags(), kPriority);
    // While the priority playable sounds the others stay low; once none does, they come back.
    RecordingPlayable announcer(true, true);
    announcer.priority = true;
    Manager().Play(&announcer, kPlayBeside | kPriority, nullptr, 0);
    Manager().Update();
    EXPECT_TRUE(Manager().IsAttenuating());
    Manager().Stop(&announcer);
    Manager().Update();
    EXPECT_TRUE(Manager().IsAttenuating());  // the siren still sounds
    Manager().Stop(siren.get());
    Manager().Update();
    EXPECT_FALSE(Manager().IsAttenuating());
    EXPECT_EQ(music.volumeApplications, before + 3);
}

TEST_F(PlayableManagerTest, APositionalSoundFollowsItsObjectAndLosesItsProcessingForPriority) {
    Write("Sounds\\hum.wav", Wave(Pattern(20)));
    auto* hum = MakeResource("Hum", {{"Filename", "Sounds\\hum.wav"}, {"Positional_3D", "1"}});
    Marker marker;
    struct Case {
        uint32_t flags;
        int32_t mode;
    };
    for (const Case& c : {Case{0x0009, 0}, Case{0x0209, 2}, Case{0x1009, 2}, Case{0x0109, 0}}) {
        SCOPED_TRACE(c.flags);
        std::unique_ptr<AudioPlayable> playable(hum->CreatePlayable());
        playable->GetInterface3D()->SetMode(7);
        Manager().Play(playable.get(), c.flags, &marker, 3);
        EXPECT_EQ(playable->GetInterface3D()->GetMode(), c.mode);
        const Vec3 at = playable->GetInterface3D()->GetPosition();
        EXPECT_EQ(at.x, 4.0f);
        EXPECT_EQ(at.z, 6.0f);
        EXPECT_EQ(playable->GetPriority(), 3);
    }
}

TEST_F(PlayableManagerTest, ADeletedPlayableLeavesEverythingThatListedIt) {
    auto* sounding = new RecordingPlayable(true, true);
    auto* queued = new RecordingPlayable;
    Manager().Play(sounding, kPlayBeside, nullptr, 0);
    Manager().Play(queued, kQueue | kQueueBack, nullptr, 0);
    Manager().AddToGroup(SoundGroup::kSpeech, sounding);
    Manager().AddToGroup(SoundGroup::kEffects, sounding);
    Manager().AddToGroup(7, queued);  // no such group
    Manager().AddToGroup(SoundGroup::kMusic, nullptr);
    EXPECT_EQ(sounding->GetGroups().size(), 2u);
    EXPECT_EQ(sounding->GetFirstGroup()->GetKind(), SoundGroup::kSpeech);
    delete sounding;
    delete queued;
    EXPECT_EQ(Manager().GetSoundingCount(), 0u);
    EXPECT_FALSE(Manager().IsQueued(queued));
    EXPECT_TRUE(Manager().FindGroup(SoundGroup::kSpeech)->GetMembers().empty());
    EXPECT_TRUE(Manager().FindGroup(SoundGroup::kEffects)->GetMembers().empty());
    Manager().Update();  // nothing dangling

    // A group that goes deletes the playables still in it; a holder finds them gone.
    auto* member = new RecordingPlayable(true, true);
    Manager().AddToGroup(SoundGroup::kMusic, member);
    Manager().Play(member, kPlayBeside, nullptr, 0);
    member->LeaveGroup(Manager().FindGroup(SoundGroup::kEffects));  // not a member: nothing
    AudioPlayableManager::DestroyInstance();
    EXPECT_EQ(AudioPlayable::FindLive(member), nullptr);
}

}  // namespace
