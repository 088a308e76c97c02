// Sound resources: the folder rule, the file each one opens (the Ogg sibling or the named file),
// the playables they make, their pitch and volume, and the stream a playable keeps when its
// sound loads another file or unloads.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/SoundGroup.h"
#include "audio/StreamDataVorbisFile.h"
#include "core/PQVariableEnum.h"
#include "SoundFiles.h"
#include "tests/support/VorbisEncoder.h"

namespace {

using namespace sound_test;

// The failure hook is a plain function pointer and cannot carry the fixture with it, so the
// messages are gathered here at namespace scope. Tests compare the whole list, which also proves
// how many messages came.
std::vector<std::string> g_Failures;
void RecordFailure(const std::string& message) {
    g_Failures.push_back(message);
}

class ResourceSoundTest : public SoundTest {
protected:
    // The list outlives each test, so it is emptied here before the hook goes in; otherwise a
    // message from an earlier test would break the checks that expect an empty list.
    void SetUp() override {
        SoundTest::SetUp();
        g_Failures.clear();
        SetResourceFailureHook(&RecordFailure);
    }
    // The default rate is half the 44100 the wave files report, so the frequency of an opened
    // stream tells which of the two files was taken.
    static Bytes Ogg(long rate = 22050) {
        return vorbis_encoder::Encode(vorbis_encoder::Tone(330.0, 0.25, 1, rate), 1, rate);
    }
    // Moves the file's write time by that many seconds from now.
    void Touch(const std::string& relative, int seconds) {
        // The clock is read again on each call, so two calls with the same seconds still give
        // slightly different times. A negative number puts the file in the past.
        std::filesystem::last_write_time(
            PathOf(relative), std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }
    // Compares addresses, not names or kinds. The group is used without a null check, so pass only
    // a kind the manager has a group for.
    static bool IsMemberOf(int32_t kind, SoundGroupElement* element) {
        SoundGroup* group = AudioPlayableManager::Instance().FindGroup(kind);
        for (SoundGroupElement* member : group->GetMembers())
            if (member == element) return true;
        return false;
    }
};

// Each row gives a "Type" and a "MaxDistance" that the folder may overrule. Under Speech a
// distance of 50 becomes 100, while 60 stays 60; the other folders leave the distance as given. No
// file is written to disk here, so the outcome rests on the name alone.
TEST_F(ResourceSoundTest, TheFolderDecidesTheGroupAndAShortSpeechDistance) {
    struct Case {
        const char* file;
        const char* type;
        const char* maxDistance;
        eSoundGroupName group;
        float maxAfter;
    };
    const Case cases[] = {
        {"Sounds\\FX\\boom.wav", "Music", "50", SOUNDGROUP_SPECIALFX, 50.0f},
        {"Sounds\\fx\\boom.wav", "Music", "50", SOUNDGROUP_MUSIC, 50.0f},  // letter case as written
        {"Sounds\\Speech\\hail.wav", "Special FX", "50", SOUNDGROUP_SPEECH, 100.0f},
        {"Sounds\\Speech\\hail.wav", "Special FX", "60", SOUNDGROUP_SPEECH, 60.0f},
        {"Sounds\\Music\\theme.wav", "Speech", "50", SOUNDGROUP_MUSIC, 50.0f},
        {"Sounds\\FX\\Speech\\both.wav", "Music", "50", SOUNDGROUP_SPECIALFX, 50.0f},  // the first rule
        {"Sounds\\Ambience\\wind.wav", "Speech", "50", SOUNDGROUP_SPEECH, 50.0f},  // "Type" kept
        {"Sounds\\Speeches\\top.wav", "Music", "50", SOUNDGROUP_MUSIC, 50.0f},  // a whole folder name
        // The rule reads the name as written, not the path the data root puts before it: a
        // folder right below the root has no backslash in front of it.
        {"Speech\\top.wav", "Music", "50", SOUNDGROUP_MUSIC, 50.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The running number keeps the object names apart, since two rows use the same speech
        // file.
        auto* sound = MakeResource("Rule_" + std::to_string(n++),
                                   {{"Filename", c.file}, {"Type", c.type}, {"MaxDistance", c.maxDistance}});
        EXPECT_EQ(sound->GetGroup(), c.group);
        EXPECT_EQ(sound->GetMaxDistance(), c.maxAfter);
        // The rule must give the same answer when applied to its own result: the speech row at 50
        // stays at 100 on the second read.
        sound->ReadVariables();  // read again: the same result
        EXPECT_EQ(sound->GetGroup(), c.group);
        EXPECT_EQ(sound->GetMaxDistance(), c.maxAfter);
        // The group that the rule chose is what gets written, so the first row, given "Music",
        // writes the text for special effects. The file name goes out with its backslashes and
        // letter case untouched.
        sound->WriteVariables();
        EXPECT_EQ(sound->GetVariableSet()->Find("Type")->ToString(),
                  EnumTableOf<eSoundGroupName>().GetText(c.group));
        EXPECT_EQ(sound->GetVariableSet()->Find("Filename")->ToString(), c.file);
    }
}

// The sibling wins only when the setting is exactly 1, its time is equal to or later than the
// wave's, and it can be decoded. If one of these fails and the wave exists, the wave is opened
// instead. With no wave on disk there is no time to compare.
TEST_F(ResourceSoundTest, TheOggSiblingIsTakenWhenItIsNotOlder) {
    struct Case {
        const char* what;
        // A number and not a flag: the row with 2 shows that a nonzero value other than 1 leaves
        // the sibling unused.
        int useOgg;
        const char* name;         // "Filename"
        bool writeWave;           // the named file exists
        const char* ogg;          // the sibling written, none when empty
        // Positive means the Ogg file is newer. Read only when both files are written.
        int oggSeconds;           // its time against the wave's
        bool damagedOgg;
        bool takesOgg;
    };
    const Case cases[] = {
        {"the same time", 1, "a1.wav", true, "a1.ogg", 0, false, true},
        {"newer", 1, "a2.wav", true, "a2.ogg", 30, false, true},
        {"older", 1, "a3.wav", true, "a3.ogg", -30, false, false},
        {"the setting off", 0, "a4.wav", true, "a4.ogg", 30, false, false},
        {"the setting at 2", 2, "a5.wav", true, "a5.ogg", 30, false, false},
        {"newer but damaged", 1, "a6.wav", true, "a6.ogg", 30, true, false},
        {"a name without extension", 1, "a7", false, "a7.ogg", 0, false, true},
        {"only the sibling there", 1, "a8.wav", false, "a8.ogg", 0, false, true},
        {"a dot in a folder only", 1, "v1.2\\a9", false, "v1.2\\a9.ogg", 0, false, true},
        {"no sibling", 1, "b1.wav", true, "", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied to a local and captured by value, so the function given to the host does not
        // refer to the loop's row once that row is over.
        int useOgg = c.useOgg;
        AudioHost host;
        host.useOggSound = [useOgg] { return useOgg; };
        // The host must be in place before the sound is made, because MakeResource reads the
        // properties and opens the file at once.
        SetAudioHost(host);
        const std::string wave = std::string("Sounds\\") + c.name;
        if (c.writeWave) Write(wave, Wave(Pattern(100)));
        if (*c.ogg) {
            const std::string ogg = std::string("Sounds\\") + c.ogg;
            // The damaged sibling is 3000 patterned bytes with no Ogg structure. Its time is
            // newer, so only the failed decoding can send the sound back to the wave.
            Write(ogg, c.damagedOgg ? Pattern(3000) : Ogg());
            if (c.writeWave) {
                Touch(wave, 0);
                // Equal times are equal to the nanosecond: copied from the wave.
                if (c.oggSeconds == 0)
                    std::filesystem::last_write_time(PathOf(ogg), std::filesystem::last_write_time(PathOf(wave)));
                else
                    Touch(ogg, c.oggSeconds);
            }
        }
        auto* sound = MakeResource(std::string("Ogg_") + c.name, {{"Filename", wave}});
        ASSERT_TRUE(sound->IsLoaded());
        ASSERT_NE(sound->GetStream(), nullptr);
        // The stream's class shows which reader was used; the frequency and memory checks below
        // confirm it by other means.
        const bool isOgg = dynamic_cast<StreamDataVorbisFile*>(sound->GetStream().get()) != nullptr;
        EXPECT_EQ(isOgg, c.takesOgg);
        EXPECT_EQ(sound->GetStream()->GetFrequency(), c.takesOgg ? 22050 : (c.writeWave ? 44100 : 0));
        // The wave's 100 data bytes count as the sound's memory, while a sound on an Ogg stream
        // reports 0.
        EXPECT_EQ(sound->GetMemorySize(), c.takesOgg ? 0 : (c.writeWave ? 100 : 0));
    }
    // Only a dot after the last backslash starts an extension. Here the dot belongs to the folder
    // "b.c", so ".ogg" is appended to "d" and nothing is cut off.
    EXPECT_EQ(ResourceSound::OggSiblingName("a\\b.c\\d"), "a\\b.c\\d.ogg");
    EXPECT_EQ(ResourceSound::OggSiblingName("a\\b.wav"), "a\\b.ogg");
    // Just the last extension is replaced: ".aiff" goes and ".x" stays.
    EXPECT_EQ(ResourceSound::OggSiblingName("a\\b.x.aiff"), "a\\b.x.ogg");
}

// The two flags pick the kind: positional gives kind 4 with one channel and wins over stereo,
// stereo alone gives kind 2 with two channels, and neither gives kind 1. The other settings must
// reach the playable whatever its kind.
TEST_F(ResourceSoundTest, APlayableOfEachKindCarriesTheSoundsSettings) {
    Write("Sounds\\tone.wav", Wave(Pattern(200)));
    struct Case {
        const char* what;
        const char* positional;
        const char* stereo;
        int32_t kind;
        int32_t channels;
    };
    const Case cases[] = {
        {"positional", "1", "0", 4, 1},
        {"positional and stereo: positional", "1", "1", 4, 1},
        {"stereo", "0", "1", 2, 2},
        {"plain", "0", "0", 1, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* sound = MakeResource("Kind_" + std::to_string(n++),
                                   {{"Filename", "Sounds\\tone.wav"}, {"Positional_3D", c.positional},
                                    {"Stereo", c.stereo}, {"MinDistance", "3"}, {"MaxDistance", "75"},
                                    {"Type", "Music"}, {"Default Volume", "0.25"}, {"Random", "1"},
                                    {"FrontEndSound", "1"}});
        // Held by a unique_ptr so that the playable can be deleted directly below, without passing
        // through the sound's DestroyPlayable.
        std::unique_ptr<AudioPlayable> playable(sound->CreatePlayable());
        ASSERT_NE(playable, nullptr);
        EXPECT_EQ(playable->GetKind(), c.kind);
        EXPECT_EQ(playable->GetChannels(), c.channels);
        EXPECT_EQ(playable->GetResource(), sound);
        EXPECT_EQ(playable->GetCreator(), sound);
        // 0.25 has an exact binary form, so text to float and back compares equal without a
        // tolerance.
        EXPECT_EQ(playable->GetVolume(), 0.25f);
        EXPECT_TRUE(playable->GetRandomPitch());
        EXPECT_TRUE(playable->IsFrontEndSound());
        EXPECT_EQ(playable->GetFrequency(), 44100);
        EXPECT_EQ(playable->GetLengthBytes(), 200);
        // 200 bytes at 2 bytes a sample make 100 samples. The stereo row expects the same, so the
        // length follows the file and not the playable's channel count.
        EXPECT_EQ(playable->GetLengthSamples(), 100);
        EXPECT_TRUE(IsMemberOf(SOUNDGROUP_MUSIC, playable.get()));
        EXPECT_EQ(sound->GetPlayableCount(), 1u);
        auto* pooled = dynamic_cast<AudioPlayablePooledStreaming*>(playable.get());
        ASSERT_NE(pooled, nullptr);
        // The playable shares the sound's stream object and does not open the file a second time.
        EXPECT_EQ(pooled->GetStream(), sound->GetStream());
        AudioPlayable3DExtended* placed = playable->GetInterface3D();
        EXPECT_EQ(playable->Has3DInterface(), c.kind == 4);
        if (c.kind == 4) {
            // The 3D interface is the playable itself seen through another base class, not a
            // separate object, so it must not be deleted on its own.
            ASSERT_EQ(placed, dynamic_cast<AudioPlayable3DExtended*>(playable.get()));
            EXPECT_EQ(placed->GetMinDistance(), 3.0f);
            EXPECT_EQ(placed->GetMaxDistance(), 75.0f);
        } else {
            EXPECT_EQ(placed, nullptr);
        }
        playable.reset();  // deleted elsewhere: the sound and the group let it go
        EXPECT_EQ(sound->GetPlayableCount(), 0u);
        // An entry left behind would be a dangling pointer in the group, and the next row's
        // membership checks would run against it.
        EXPECT_TRUE(AudioPlayableManager::Instance().FindGroup(SOUNDGROUP_MUSIC)->GetMembers().empty());
    }
}

TEST_F(ResourceSoundTest, TheShiftSetsTheRateFromTheOutputRate) {
    Write("Sounds\\slow.wav", Wave(Pattern(200), 1, 22050));
    struct Case {
        const char* shift;
        int32_t frequency;
    };
    // The shifted rates fit 44100 * 2^(shift / 11) with the fraction dropped: shift 1 gives
    // 46968.3, shift 12 gives 93936.6, shift -1 gives 41406.8. The base is 44100 and not the
    // file's 22050, so any shift other than 0 leaves the file's own rate behind.
    const Case cases[] = {
        {"0", 22050},  // the stream's own rate
        {"1", 46968},  {"-1", 41406}, {"12", 93936}, {"2", 50023}, {"-2", 38878},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        auto* sound = MakeResource(std::string("Shift_") + c.shift,
                                   {{"Filename", "Sounds\\slow.wav"}, {"Streaming", "1"}, {"SemitoneShift", c.shift}});
        std::unique_ptr<AudioPlayable> playable(sound->CreatePlayable());
        ASSERT_NE(playable, nullptr);
        EXPECT_EQ(playable->GetFrequency(), c.frequency);
        EXPECT_EQ(playable->GetSemitoneShift(), sound->GetSemitoneShift());
    }
}

TEST_F(ResourceSoundTest, VolumesAreClamped) {
    auto* sound = MakeResource("Volume");
    // Each pair is the volume given and the volume kept. Values outside 0 to 1 move to the nearer
    // end, and those inside come back bit for bit, so 0.3f is compared exactly.
    const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}};
    for (auto [given, kept] : cases) {
        SCOPED_TRACE(given);
        sound->SetVolume(given);
        EXPECT_EQ(sound->GetVolume(), kept);
        // The playable clamps by itself: it has no sound behind it here that could have done so
        // first.
        AudioPlayablePooledStreaming playable(nullptr);
        playable.SetVolume(given);
        EXPECT_EQ(playable.GetVolume(), kept);
    }
}

TEST_F(ResourceSoundTest, AFileIsReadOnceUntilItsNameChangesAndPlayablesKeepTheirStream) {
    Write("Sounds\\first.wav", Wave(Pattern(64, 1)));
    Write("Sounds\\second.wav", Wave(Pattern(32, 9)));
    auto* sound = MakeResource("Reload", {{"Filename", "Sounds\\first.wav"}});
    // This copy keeps the first stream alive for the whole test. Without it a new stream might be
    // placed at the freed address, and the pointer comparisons below would prove nothing.
    const std::shared_ptr<StreamData> first = sound->GetStream();
    ASSERT_NE(first, nullptr);
    sound->ReadVariables();  // the same name: not read again
    EXPECT_EQ(sound->GetStream(), first);

    // Made while the first file is loaded, so it holds a share of that stream across the change of
    // name.
    std::unique_ptr<AudioPlayable> early(sound->CreatePlayable());
    SetProperties(*sound, {{"Filename", "Sounds\\second.wav"}});
    sound->ReadVariables();
    ASSERT_NE(sound->GetStream(), first);
    // The second file has 32 data bytes against 64 in the first, so the length shows that the new
    // file was really read.
    EXPECT_EQ(sound->GetStream()->GetLength(), 32);
    // The playable made before still reads the first file's bytes.
    auto* pooled = dynamic_cast<AudioPlayablePooledStreaming*>(early.get());
    ASSERT_EQ(pooled->GetStream(), first);
    Bytes bytes(64);
    // Reading all 64 bytes from the start returns -1 and still fills the buffer, so the result
    // alone does not show success; the bytes are compared as well.
    EXPECT_EQ(pooled->GetStream()->Read(bytes.data(), 64, 0, false), -1);
    EXPECT_EQ(bytes, Pattern(64, 1));

    // Unloaded with its package, the sound lets its stream go; the playable keeps reading it.
    std::unique_ptr<AudioPlayable> late(sound->CreatePlayable());
    sound->Unload();
    EXPECT_EQ(sound->GetStream(), nullptr);
    // The memory count falls to 0 with the unload, although a playable still holds the stream and
    // its bytes.
    EXPECT_EQ(sound->GetMemorySize(), 0);
    auto* latePooled = dynamic_cast<AudioPlayablePooledStreaming*>(late.get());
    ASSERT_NE(latePooled->GetStream(), nullptr);
    Bytes again(32);
    latePooled->GetStream()->Read(again.data(), 32, 0, false);
    EXPECT_EQ(again, Pattern(32, 9));
    // Neither the change of file nor the unload may count as a failed load.
    EXPECT_TRUE(g_Failures.empty());
}

// A sound counted before its properties are read (a kept music action's reference binding as
// soon as a restarted level's script names the sound) is not a failure: it loads when its
// properties come, and later counts find it loaded. Without a file name once read it fails.
TEST_F(ResourceSoundTest, ACountBeforeThePropertiesIsNoFailureAndThePropertiesLoadTheSound) {
    ResourceManager::Instance();
    Write("Sounds\\Music\\theme.wav", Wave(Pattern(48, 3)));
    // Built by hand because MakeResource reads the properties at once, which would skip the state
    // under test.
    auto* sound = new ResourceSound;
    sound->SetName("Kept_Theme");
    sound->AddRef();
    EXPECT_FALSE(sound->IsLoaded());
    // Neither loaded nor failed: a sound whose properties are unread is still waiting. Were it
    // marked as failed here, the load below could be refused.
    EXPECT_FALSE(sound->HasLoadFailed());
    SetProperties(*sound, {{"Filename", "Sounds\\Music\\theme.wav"}});
    sound->ReadVariables();
    EXPECT_TRUE(sound->IsLoaded());
    sound->AddRef();
    EXPECT_TRUE(sound->TryLoad());
    // The message is built only when the check fails, and then the list has an entry, so front()
    // is never called on an empty list.
    EXPECT_TRUE(g_Failures.empty()) << g_Failures.front();

    // The properties of this sound have been read but hold no file name. Making it reports
    // nothing; the count that follows asks for a load, and that load fails. The message ends
    // without a path since there is none to give.
    auto* nameless = MakeResource("Nameless");
    nameless->AddRef();
    EXPECT_TRUE(nameless->HasLoadFailed());
    EXPECT_EQ(g_Failures, std::vector<std::string>{"Resource Nameless failed to load"});
}

TEST_F(ResourceSoundTest, AFileThatCannotBeReadIsSaidOnceWithItsPathAndPlaysSilence) {
    Write("Sounds\\noise.wav", Bytes(40, 0x5A));  // no RIFF header
    struct Case {
        // The name as a script writes it, with backslashes; the next field is the same file with
        // forward slashes, used to build the path expected in the message.
        const char* file;
        const char* relative;
        const char* says;
    };
    const Case cases[] = {{"Sounds\\gone.wav", "Sounds/gone.wav", " is missing"},
                          {"Sounds\\noise.wav", "Sounds/noise.wav",
                           " does not read as a sound this resource can play"}};
    for (const Case& c : cases) {
        for (const char* streaming : {"0", "1"}) {
            SCOPED_TRACE(std::string(c.file) + " streaming " + streaming);
            // Each pass expects exactly one message, so those of the pass before must be gone.
            g_Failures.clear();
            auto* sound = MakeResource(std::string("Unread_") + c.relative + streaming,
                                       {{"Filename", c.file}, {"Streaming", streaming}});
            // Together with the read inside MakeResource this makes three reads of the same name,
            // and still a single message.
            sound->ReadVariables();
            sound->ReadVariables();
            // Unlike a sound without a file name, one whose file cannot be read counts as loaded.
            // It holds a silent stream, so the callers get a playable as usual.
            EXPECT_TRUE(sound->IsLoaded());
            EXPECT_EQ(g_Failures, std::vector<std::string>{
                                      "Resource " + sound->GetName() +
                                      " failed to load: " + PathOf(c.relative).string() + c.says});
            std::unique_ptr<AudioPlayable> playable(sound->CreatePlayable());
            ASSERT_NE(playable, nullptr);
            EXPECT_EQ(playable->GetLengthBytes(), 0);
            EXPECT_TRUE(playable->Play(0));  // it plays, and its stream gives only silence
            // Filled with a nonzero byte first, so the zeros found afterwards must have been
            // written by Read.
            Bytes out(16, 0xAA);
            EXPECT_EQ(sound->GetStream()->Read(out.data(), 16, 0, true), -1);
            EXPECT_EQ(out, Bytes(16, 0));
        }
    }
}

TEST_F(ResourceSoundTest, SoundsThatCannotBePlayedGiveNoPlayable) {
    // No file name: never loaded, nothing to play.
    auto* unnamed = MakeResource("Unnamed");
    EXPECT_FALSE(unnamed->IsLoaded());
    EXPECT_EQ(unnamed->CreatePlayable(), nullptr);
    // Properties not read yet.
    Write("Sounds\\early.wav", Wave(Pattern(10)));
    // The file name is set as a property, but ReadVariables is left out on purpose: until it runs
    // the sound has nothing to play, even though the file exists.
    auto* early = new ResourceSound;
    early->SetName("Early");
    SetProperties(*early, {{"Filename", "Sounds\\early.wav"}});
    EXPECT_EQ(early->CreatePlayable(), nullptr);
    // A streaming sound flagged Ogg Vorbis is heard only through its Ogg file.
    Write("Sounds\\only.wav", Wave(Pattern(10)));
    auto* oggOnly = MakeResource("OggOnly", {{"Filename", "Sounds\\only.wav"}, {"Streaming", "1"}, {"OggVorbis", "1"}});
    EXPECT_TRUE(oggOnly->IsLoaded());
    // The wave is on disk but has no Ogg sibling. The sound counts as loaded with no stream at
    // all, and this is not reported as a failure.
    EXPECT_EQ(oggOnly->GetStream(), nullptr);
    std::unique_ptr<AudioPlayable> silent(oggOnly->CreatePlayable());
    ASSERT_NE(silent, nullptr);
    // With no stream the playable refuses to play, unlike one for a missing file, which has a
    // silent stream and does play.
    EXPECT_FALSE(silent->Play(0));
    EXPECT_TRUE(g_Failures.empty());
}

TEST_F(ResourceSoundTest, PlayablesGoBackToTheSoundThatMadeThem) {
    Write("Sounds\\a.wav", Wave(Pattern(10)));
    auto* a = MakeResource("Maker_A", {{"Filename", "Sounds\\a.wav"}});
    auto* b = MakeResource("Maker_B", {{"Filename", "Sounds\\a.wav"}});
    // Raw pointers on purpose: the sound owns what it makes, and a smart pointer here would delete
    // the playables a second time.
    AudioPlayable* fromA = a->CreatePlayable();
    AudioPlayable* other = a->CreatePlayable();
    b->DestroyPlayable(nullptr);
    b->DestroyPlayable(fromA);  // handed to the wrong sound: it goes back to its maker
    // From here on the pointer dangles. FindLive looks for the address among the living playables,
    // so it may be asked about a deleted one.
    EXPECT_EQ(AudioPlayable::FindLive(fromA), nullptr);
    EXPECT_EQ(a->GetPlayableCount(), 1u);
    // DestroyPlayable must find out whether the pointer is still live before it reads anything
    // through it.
    a->DestroyPlayable(fromA);  // given back twice: nothing happens
    // It lives on the stack, so if the sound deleted it the program would break.
    AudioPlayablePooledStreaming stray(nullptr);
    a->DestroyPlayable(&stray);  // made by no sound: left alone
    EXPECT_EQ(AudioPlayable::FindLive(&stray), &stray);
    // A sound that goes deletes what it made and was never given back.
    delete a;
    EXPECT_EQ(AudioPlayable::FindLive(other), nullptr);
}

TEST_F(ResourceSoundTest, PropertiesWriteBackAsRead) {
    // No "Type" is given, so the group written back further down comes from the Speech folder in
    // the file name.
    auto* sound = MakeResource(
        "Written", {{"Filename", "Sounds\\Speech\\hail.wav"}, {"Limit", "3"}, {"Priority", "1"},
                    {"CullByDistance", "0"}, {"StartDelay", "2.5"}, {"SemitoneShift", "-3"}});
    EXPECT_EQ(sound->GetLimit(), 3);
    EXPECT_TRUE(sound->IsPriority());
    EXPECT_FALSE(sound->GetCullByDistance());
    EXPECT_EQ(sound->GetStartDelay(), 2.5);
    EXPECT_EQ(sound->GetKeyName(), "Sound");
    sound->WriteVariables();
    std::string text;
    // "CullByDistance" is written inside the nested block "Default3DParameters", so the search has
    // to name that block.
    ASSERT_TRUE(Abstract::FindVariableText(sound->GetVariableSet(), "CullByDistance", "Default3DParameters", text));
    EXPECT_EQ(text, "0");
    EXPECT_EQ(sound->GetVariableSet()->Find("Type")->ToString(), "Speech");
    // Numbers keep their sign on the way through text.
    EXPECT_EQ(sound->GetVariableSet()->Find("SemitoneShift")->ToString(), "-3");
    // A new sound shows its defaults.
    auto* fresh = new ResourceSound;
    fresh->SetName("Fresh");
    // ReadVariables has not run on this sound, so the texts come from the values its members start
    // with.
    PQVariableSet* set = fresh->GetVariableSet();
    EXPECT_EQ(set->Find("Limit")->ToString(), "5");
    EXPECT_EQ(set->Find("Default Volume")->ToString(), "0.5");
    EXPECT_EQ(set->Find("Type")->ToString(), "Special FX");
    ASSERT_TRUE(Abstract::FindVariableText(set, "MaxDistance", "", text));
    // The default distance is a billion, which text output shortens to this form; a comparison
    // with the digits written out would fail.
    EXPECT_EQ(text, "1e+09");
}

}  // namespace
