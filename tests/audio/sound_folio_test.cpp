// Sound folios: when each group sounds next, which element it picks, which group plays, the
// folio playable playing at once and again when its group's time has passed, and the voices
// given back. A session clock set to chosen times stands for the game's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioPlayableFolio.h"
#include "audio/ResourceSoundFolio.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"
#include "SoundFiles.h"

namespace {

using namespace sound_test;
using namespace play_flags;

constexpr uint32_t kHalf = 0x80000000u;  // draws of 0.5
// A draw stands for draw / 2^32, so the tests can choose the share by hand instead of relying on
// the random generator.
constexpr uint32_t kQuarter = 0x40000000u;

class SoundFolioTest : public SoundTest {
protected:
    // The clock is reset but not yet installed; a test that needs a session time calls At(), which
    // does both.
    void SetUp() override {
        SoundTest::SetUp();
        SeedRandomR250();
        Write("Sounds\\FX\\crack.wav", Wave(Pattern(20)));
        m_Clock.Reset(0.0);
    }
    // The clock is a member of the fixture. The global pointer to it is dropped first, so nothing
    // in the base clean-up or a later test can read a clock that is gone.
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        SoundTest::TearDown();
    }
    void At(double time) {
        GameTime::SetSessionClock(&m_Clock);
        m_Clock.Reset(time);
    }
    // Each of these sounds opens the same file written in SetUp, so tests tell them apart by
    // object name only.
    static ResourceSound* Plain(const std::string& name) {
        return MakeResource(name, {{"Filename", "Sounds\\FX\\crack.wav"}});
    }
    // An empty sound name is allowed and gives an element that can be picked but has no sound.
    static SoundFolioElement* Element(const std::string& name, const std::string& sound) {
        return MakeResource<SoundFolioElement>(name, {{"Sound", sound}});
    }
    // MakeResource has already read the properties before the list is set, so they are read a
    // second time to take in the element names.
    static SoundFolioGroup* Group(const std::string& name, const std::vector<std::string>& elements,
                                  const char* minTime = "5", const char* maxTime = "10") {
        auto* group = MakeResource<SoundFolioGroup>(name, {{"MinTime", minTime}, {"MaxTime", maxTime}});
        SetList(*group, "SoundElements", elements);
        group->ReadVariables();
        return group;
    }
    static ResourceSoundFolio* Folio(const std::string& name, const std::vector<std::string>& groups) {
        auto* folio = MakeResource<ResourceSoundFolio>(name);
        SetList(*folio, "FolioSoundGroups", groups);
        folio->ReadVariables();
        return folio;
    }
    // The result points into the manager's log, so use it before the next play changes the log. It
    // is null when nothing has played.
    static const AudioPlayableManager::PlayRecord* LastPlay() {
        const auto& log = AudioPlayableManager::Instance().GetPlayLog();
        return log.empty() ? nullptr : &log.back();
    }

    GameTime m_Clock;
};

TEST_F(SoundFolioTest, AGroupSoundsWithinItsWindowFromNow) {
    struct Case {
        const char* minTime;
        const char* maxTime;
        uint32_t draw;
        double delay;
    };
    // In the last row 0.25 * 0.3 is rounded to a float before it is widened. That differs slightly
    // from the double 0.075, so the expected value goes through a float too.
    const Case cases[] = {
        {"5", "10", 0, 5.0},
        {"5", "10", kHalf, 7.5},
        {"5", "10", 0xFFFFFFFFu, 10.0},  // the share rounds to 5 in single precision
        {"7", "7", kHalf, 7.0},
        {"10", "5", kHalf, 7.5},  // the maximum below the minimum: between the two
        {"10", "5", 0xFFFFFFFFu, 5.0},
        {"0", "0.3", kQuarter, double(0.075f)},  // the share is a float
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minTime) + " " + c.maxTime + " " + std::to_string(c.draw));
        SoundFolioGroup* group = Group("Window_" + std::to_string(n++), {}, c.minTime, c.maxTime);
        GameTime::SetSessionClock(nullptr);
        group->Schedule(c.draw);  // no session: from game time 0
        EXPECT_EQ(group->GetNextTime(), c.delay);
        At(100.0);
        group->Schedule(c.draw);
        // The window starts from the time of the call, not from the next time set before it.
        EXPECT_EQ(group->GetNextTime(), 100.0 + c.delay);
    }
    // Random draws stay inside too.
    SoundFolioGroup* group = Group("Window_Random", {}, "5", "10");
    // The clock still stands at 100, so the window runs from 105 to 110. Both ends are allowed,
    // since the largest draw can round up to the maximum.
    for (int i = 0; i < 100; ++i) {
        group->Schedule();
        EXPECT_GE(group->GetNextTime(), 105.0);
        EXPECT_LE(group->GetNextTime(), 110.0);
    }
}

// With four elements the range 0 to 100 is cut into bands of 25, and an element is taken only when
// f lies strictly inside its band. On a bound no band matches and the index is left as it was.
TEST_F(SoundFolioTest, EachElementHasAQuarterAndABoundKeepsThePreviousChoice) {
    for (int i = 0; i < 4; ++i) Element("Quarter_" + std::to_string(i), "");
    SoundFolioGroup* group = Group("Quarters", {"Quarter_0", "Quarter_1", "Quarter_2", "Quarter_3"});
    EXPECT_EQ(group->GetCurrentElement(), -1);
    group->PickElement(0);  // f = 0: on the first bound, nothing chosen yet
    EXPECT_EQ(group->GetCurrentElement(), -1);
    struct Case {
        uint32_t draw;  // f = draw / 2^32 * 100
        int32_t element;
    };
    // The order of the rows matters, because a row on a bound expects the element chosen by the
    // row before it. The last row goes from 3 back to 1, showing that the choice can also move
    // down.
    const Case cases[] = {
        {1, 0},
        {kQuarter - 256, 0},
        {kQuarter, 0},  // f = 25 exactly: the previous choice stays
        {kQuarter + 256, 1},
        {kHalf, 1},  // 50
        {kHalf + 256, 2},
        {kHalf + kQuarter, 2},  // 75
        {kHalf + kQuarter + 256, 3},
        {0xFFFFFFFFu, 3},  // rounds to 100: the last bound
        {kHalf - 256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        group->PickElement(c.draw);
        EXPECT_EQ(group->GetCurrentElement(), c.element);
    }
    SoundFolioGroup* empty = Group("Quarters_None", {});
    // This draw would pick the second of four elements; with none the index stays -1 and asking
    // for the sound gives null.
    empty->PickElement(kQuarter + 256);
    EXPECT_EQ(empty->GetCurrentElement(), -1);
    EXPECT_EQ(empty->GetCurrentSound(), nullptr);
}

TEST_F(SoundFolioTest, TheEarliestGroupPlaysAndTiesKeepTheFirst) {
    Plain("Crack");
    Plain("Boom");
    Element("El_Crack", "Crack");
    Element("El_Boom", "Boom");
    Element("El_Silent", "");
    SoundFolioGroup* crack = Group("G_Crack", {"El_Crack"});
    SoundFolioGroup* boom = Group("G_Boom", {"El_Boom"});
    SoundFolioGroup* silent = Group("G_Silent", {"El_Silent"});
    ResourceSoundFolio* folio = Folio("Battle", {"G_Crack", "G_Boom", "G_NotThere", "G_Silent"});
    // The name that matches no object keeps its place in the list, so the silent group has index 3
    // and not 2.
    ASSERT_EQ(folio->GetGroups().Size(), 4u);
    // A draw of 0 falls on the lowest bound and picks nothing, which leaves the groups without a
    // current element.
    for (SoundFolioGroup* group : {crack, boom, silent}) group->PickElement(0);
    EXPECT_EQ(folio->SelectNextSound(), nullptr);  // every group at 0: the first of equals...
    EXPECT_EQ(folio->GetCurrentGroupIndex(), 0);   // ... but its element was never picked
    // A single element has the whole band from 0 to 100, so f = 50 picks it.
    crack->PickElement(kHalf);
    boom->PickElement(kHalf);
    silent->PickElement(kHalf);

    struct Case {
        double crack, boom, silent;
        int32_t group;
        const char* sound;
    };
    // Row order matters here as well: the last row expects group 1 because the row before chose
    // it. In the third row the earliest time wins even though that group has nothing to play, so
    // the folio yields no sound and does not turn to the next group.
    const Case cases[] = {
        {12.0, 12.0, 20.0, 0, "Crack"},
        {12.0, 11.0, 20.0, 1, "Boom"},
        {12.0, 11.0, 3.0, 3, nullptr},  // its element has no sound
        {ResourceSoundFolio::kNeverTime, 9999999.0, ResourceSoundFolio::kNeverTime, 1, "Boom"},
        // Nothing before the never time: the group chosen before stays.
        {ResourceSoundFolio::kNeverTime, ResourceSoundFolio::kNeverTime, 1e9, 1, "Boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // With the clock at 0 the chosen time is the group's minimum itself, with nothing added.
        At(0.0);
        // Scheduling with the minimum equal to the maximum puts a group at a chosen time.
        auto place = [](SoundFolioGroup* group, double time) {
            SetProperties(*group, {{"MinTime", std::to_string(time)}, {"MaxTime", std::to_string(time)}});
            group->ReadVariables();
            group->Schedule(0);
        };
        place(crack, c.crack);
        place(boom, c.boom);
        place(silent, c.silent);
        ResourceSound* sound = folio->SelectNextSound();
        EXPECT_EQ(folio->GetCurrentGroupIndex(), c.group);
        // Null and a missing name both become "none", so one comparison covers the row without a
        // sound.
        EXPECT_EQ(sound ? sound->GetName() : std::string("none"), c.sound ? c.sound : "none");
    }
    // Advancing reschedules only the current group.
    At(50.0);
    const double before = crack->GetNextTime();
    // The last row left group 1 as the current one, so the first group's time must not move.
    folio->AdvanceCurrentGroup();
    EXPECT_GE(boom->GetNextTime(), 50.0);
    EXPECT_EQ(crack->GetNextTime(), before);

    // A folio without groups has no current group to look up; selecting, advancing and asking
    // whether it is due must all cope with that.
    ResourceSoundFolio* empty = Folio("Quiet", {});
    EXPECT_EQ(empty->SelectNextSound(), nullptr);
    empty->AdvanceCurrentGroup();
    EXPECT_FALSE(empty->IsCurrentGroupDue());
}

TEST_F(SoundFolioTest, TheFolioPlaysAtOnceAndAgainWhenItsGroupIsDue) {
    Plain("Shot");
    Element("El_Shot", "Shot");
    SoundFolioGroup* group = Group("G_Shot", {"El_Shot"}, "2", "4");
    ResourceSoundFolio* folio = Folio("Skirmish", {"G_Shot"});
    EXPECT_EQ(folio->GetLimit(), ResourceSound::kCompoundLimit);
    EXPECT_EQ(folio->GetKeyName(), "SoundFolio");
    // Set before the playable is made and played, so the window of 2 to 4 puts the next time
    // between 12 and 14.
    At(10.0);
    AudioPlayable* playable = folio->CreatePlayable();
    ASSERT_NE(playable, nullptr);
    EXPECT_EQ(folio->GetCurrentGroupIndex(), 0);
    EXPECT_EQ(playable->GetKind(), 4);
    EXPECT_EQ(playable->GetResource(), folio);
    EXPECT_EQ(playable->GetFirstGroup()->GetKind(), SOUNDGROUP_SPECIALFX);
    EXPECT_EQ(playable->GetVolume(), ResourceSound::kDefaultVolume);
    dynamic_cast<AudioPlayable3DExtended*>(playable)->SetPosition({3, 3, 3});
    AudioPlayableManager& manager = AudioPlayableManager::Instance();

    ASSERT_EQ(manager.Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
    auto* folioPlayable = dynamic_cast<AudioPlayableFolio*>(playable);
    // The folio playable makes no sound of its own. It plays a second playable, its voice, made by
    // the sound that the current group picked.
    AudioPlayable* first = folioPlayable->GetVoice();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetResource()->GetName(), "Shot");
    EXPECT_EQ(LastPlay()->playable, first);
    EXPECT_EQ(first->GetVolume(), ResourceSound::kDefaultVolume);
    // The rate is that of the voice; a folio playable that has no voice reports 0.
    EXPECT_EQ(playable->GetFrequency(), 44100);
    const double due = group->GetNextTime();
    EXPECT_GE(due, 12.0);
    EXPECT_LE(due, 14.0);

    const uint64_t plays = manager.GetPlayCount();
    At(due);  // not yet: strictly later only
    manager.Update();
    EXPECT_EQ(manager.GetPlayCount(), plays);
    EXPECT_TRUE(manager.IsSounding(playable));
    At(due + 0.01);
    manager.Update();
    // One more play is counted for the new voice. The folio playable itself goes on and is not
    // played again.
    EXPECT_EQ(manager.GetPlayCount(), plays + 1);
    AudioPlayable* second = folioPlayable->GetVoice();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LastPlay()->playable, second);
    // The old voice has been given back by now, otherwise the count would be 2. The two voice
    // pointers are not compared, because the new one may reuse the old address.
    EXPECT_EQ(dynamic_cast<ResourceSound*>(ObjectRegistry::Instance().FindByName("Shot"))->GetPlayableCount(), 1u);
    // The update ran at due + 0.01 and the shortest wait is 2, which gives due + 2.01.
    EXPECT_GE(group->GetNextTime(), due + 2.01);  // scheduled again from now

    // Stopped, it is no longer updated; given back, its voice goes back too.
    EXPECT_EQ(manager.Stop(playable), kAudioOk);
    EXPECT_FALSE(manager.IsSounding(playable));
    folio->DestroyPlayable(playable);
    // The address is only looked up, never read through, because the voice has been deleted
    // together with its owner.
    EXPECT_EQ(AudioPlayable::FindLive(second), nullptr);
    EXPECT_EQ(folio->GetPlayableCount(), 0u);
}

// Two ways to have nothing: no groups at all, and a group whose only element names no sound. In
// both the playable is still created, and it is the play that is refused.
TEST_F(SoundFolioTest, AFolioWithNothingToPlayRefusesItsPlay) {
    Element("El_Empty", "");
    Group("G_Empty", {"El_Empty"});
    for (const std::vector<std::string>& groups : {std::vector<std::string>{}, std::vector<std::string>{"G_Empty"}}) {
        SCOPED_TRACE(groups.size());
        ResourceSoundFolio* folio = Folio("Silent_" + std::to_string(groups.size()), groups);
        AudioPlayable* playable = folio->CreatePlayable();
        EXPECT_EQ(AudioPlayableManager::Instance().Play(playable, kPlayBeside, nullptr, 0), kAudioRefused);
        EXPECT_EQ(playable->GetFrequency(), 0);
        // The volume range runs from -10000 to 0 with both ends allowed. It is checked even when
        // there is no voice to pass the value on to.
        EXPECT_EQ(playable->SetBufferVolume(1), kAudioFail);
        EXPECT_EQ(playable->SetBufferVolume(-10001), kAudioFail);
        EXPECT_EQ(playable->SetBufferVolume(-10000), kAudioOk);
        EXPECT_EQ(playable->SetBufferVolume(0), kAudioOk);
        folio->DestroyPlayable(playable);
    }
}

TEST_F(SoundFolioTest, AScriptNamesItsGroupsAndElementsInAnyOrder) {
    // Each reference points forward: the folio comes before its groups, the groups before their
    // elements, and the elements before the sound. "Ridge_Far_A" belongs to both groups, so an
    // element may be shared.
    const std::string script =
        "class_ResourceSoundFolio:\n{\n\t__GUID: { \"Ridge_Ambience\" }\n"
        "\tFolioSoundGroups: { [ \"Ridge_Far\" , \"Ridge_Near\" ] }\n}\n"
        "class_SoundFolioGroup:\n{\n\t__GUID: { \"Ridge_Far\" }\n"
        "\tSoundElements: { [ \"Ridge_Far_A\" ] }\n\tMinTime: { \"8\" }\n\tMaxTime: { \"12\" }\n}\n"
        "class_SoundFolioGroup:\n{\n\t__GUID: { \"Ridge_Near\" }\n"
        "\tSoundElements: { [ \"Ridge_Near_A\" , \"Ridge_Far_A\" ] }\n}\n"
        "class_SoundFolioElement:\n{\n\t__GUID: { \"Ridge_Far_A\" }\n\tSound: { \"Ridge_Crack\" }\n}\n"
        "class_SoundFolioElement:\n{\n\t__GUID: { \"Ridge_Near_A\" }\n\tSound: { \"Ridge_Crack\" }\n}\n"
        "class_ResourceSound:\n{\n\t__GUID: { \"Ridge_Crack\" }\n"
        "\tFilename: { \"Sounds\\\\FX\\\\crack.wav\" }\n}\n";
    ASSERT_TRUE(LoadScriptText("ridge", script));
    // The names can be resolved only now that the whole text has been loaded and each named object
    // exists.
    ReflectLoadedObjects(true);
    auto* folio = dynamic_cast<ResourceSoundFolio*>(ObjectRegistry::Instance().FindByName("Ridge_Ambience"));
    ASSERT_NE(folio, nullptr);
    ASSERT_EQ(folio->GetGroups().Size(), 2u);
    SoundFolioGroup* far = folio->GetGroups().Get(0);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->GetMinTime(), 8.0);
    EXPECT_EQ(far->GetMaxTime(), 12.0);
    SoundFolioGroup* near = folio->GetGroups().Get(1);
    ASSERT_EQ(near->GetElements().Size(), 2u);
    // The script gives this group no times, so it keeps the defaults.
    EXPECT_EQ(near->GetMinTime(), SoundFolioGroup::kDefaultMinTime);
    ASSERT_NE(near->GetElements().Get(0), nullptr);
    EXPECT_EQ(near->GetElements().Get(0)->GetSound()->GetName(), "Ridge_Crack");
    // The sets were freed after reading: the lists write back what they hold.
    folio->WriteVariables();
    near->WriteVariables();
    std::string groups, elements;
    auto* groupList = folio->GetVariableSet()->FindAs<PQVariableListAbstractRef>("FolioSoundGroups");
    ASSERT_EQ(groupList->GetCount(), 2u);
    EXPECT_EQ(groupList->GetElementText(1), "Ridge_Near");
    auto* elementList = near->GetVariableSet()->FindAs<PQVariableListAbstractRef>("SoundElements");
    ASSERT_EQ(elementList->GetCount(), 2u);
    EXPECT_EQ(elementList->GetElementText(0), "Ridge_Near_A");
    // The lists must not be emptied or filled twice by another load: the count stays 2.
    folio->Load();  // a reload keeps them
    EXPECT_EQ(folio->GetGroups().Size(), 2u);
    std::unique_ptr<AudioPlayable> playable(folio->CreatePlayable());
    EXPECT_NE(folio->SelectNextSound(), nullptr);
    // The pointer is released first because DestroyPlayable deletes the playable; the unique_ptr
    // would otherwise delete it again.
    folio->DestroyPlayable(playable.release());
}

}  // namespace
