// Pitched and randomised sounds: the variants offered, the rate a pitched play sets, the pick of
// each randomised play, and the inner playables given back.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioPlayablePitched.h"
#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/AudioPlayableRandomised.h"
#include "audio/ResourceSoundFolio.h"
#include "audio/ResourceSoundPitched.h"
#include "audio/ResourceSoundRandomised.h"
#include "core/RandomR250.h"
#include "SoundFiles.h"

namespace {

using namespace sound_test;
using namespace play_flags;

class CompoundSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        SeedRandomR250();
        Write("Sounds\\a.wav", Wave(Pattern(20, 1)));
        Write("Sounds\\b.wav", Wave(Pattern(40, 2)));
        Write("Sounds\\c.wav", Wave(Pattern(60, 3)));
    }
    static ResourceSound* Plain(const std::string& name, const std::string& file,
                                const Properties& more = {}) {
        Properties properties = {{"Filename", "Sounds\\" + file}};
        properties.insert(properties.end(), more.begin(), more.end());
        return MakeResource(name, properties);
    }
    // The next random numbers, without drawing them.
    static std::vector<uint32_t> NextDraws(size_t count) {
        RandomR250Generator copy = GlobalRandomR250();
        std::vector<uint32_t> draws;
        for (size_t i = 0; i < count; ++i) draws.push_back(copy.Next());
        return draws;
    }
    static AudioPlayable* LastPlayed() {
        const auto& log = AudioPlayableManager::Instance().GetPlayLog();
        return log.empty() ? nullptr : const_cast<AudioPlayable*>(log.back().playable);
    }
};

TEST_F(CompoundSoundTest, APitchedPlaySetsTheInnerRateFromItsShift) {
    Plain("Shot", "a.wav", {{"Positional_3D", "1"}});
    struct Case {
        float shift;
        int32_t frequency;
    };
    for (const Case& c : {Case{12.0f, 93936}, Case{0.0f, 44100}, Case{-2.0f, 38878}}) {
        SCOPED_TRACE(c.shift);
        auto* pitched = MakeResource<ResourceSoundPitched>("Pitched_" + std::to_string(int(c.shift)), {{"Sound", "Shot"}});
        EXPECT_EQ(pitched->GetLimit(), ResourceSound::kCompoundLimit);
        EXPECT_EQ(pitched->GetKeyName(), "SoundPitched");
        pitched->SetSemitoneShift(c.shift);
        AudioPlayable* playable = pitched->CreatePlayable();
        ASSERT_NE(playable, nullptr);
        EXPECT_EQ(playable->GetResource()->GetName(), "Shot");  // the wrapped sound
        EXPECT_EQ(playable->GetKind(), 4);
        auto* placed = dynamic_cast<AudioPlayable3DExtended*>(playable);
        placed->SetPosition({1, 2, 3});  // kept until there is an inner playable to give it to
        playable->SetVolume(0.6f);
        ASSERT_TRUE(playable->Play(kLoop));
        auto* outer = dynamic_cast<AudioPlayablePitched*>(playable);
        AudioPlayable* inner = outer->GetInner();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(LastPlayed(), inner);
        EXPECT_EQ(AudioPlayableManager::Instance().GetPlayLog().back().flags, kLoop | kPlayBeside);
        EXPECT_EQ(inner->GetFrequency(), c.frequency);
        EXPECT_EQ(inner->GetVolume(), 0.6f);
        EXPECT_EQ(inner->GetInterface3D()->GetPosition().y, 2.0f);
        placed->SetVelocity({0, 0, 9});  // passed on now
        EXPECT_EQ(inner->GetInterface3D()->GetVelocity().z, 9.0f);
        // The next play reuses the inner playable; giving the pitched one back gives it back.
        ASSERT_TRUE(playable->Play(0));
        EXPECT_EQ(outer->GetInner(), inner);
        EXPECT_EQ(playable->GetInterface3D(), inner->GetInterface3D());
        pitched->DestroyPlayable(playable);
        EXPECT_EQ(AudioPlayable::FindLive(inner), nullptr);
        EXPECT_EQ(AudioPlayable::FindLive(playable), nullptr);
    }
}

TEST_F(CompoundSoundTest, ARandomPitchStaysWithinTheShift) {
    Plain("Chirp", "a.wav");
    auto* pitched = MakeResource<ResourceSoundPitched>("Chirps", {{"Sound", "Chirp"}});
    pitched->SetSemitoneShift(2.0f);
    pitched->SetRandom(true);
    std::unique_ptr<AudioPlayable> playable(pitched->CreatePlayable());
    ASSERT_TRUE(playable->GetRandomPitch());
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(playable->Play(0));
        const int32_t frequency = dynamic_cast<AudioPlayablePitched*>(playable.get())->GetInner()->GetFrequency();
        EXPECT_GE(frequency, 38878);
        EXPECT_LE(frequency, 50023);
        seen.insert(frequency);
    }
    EXPECT_GT(seen.size(), 50u);
    pitched->DestroyPlayable(playable.release());
}

TEST_F(CompoundSoundTest, APitchedSoundWithNothingToPlayRefusesAndIsHandedBack) {
    Plain("NotASoundTarget", "a.wav");
    auto* pitched = MakeResource<ResourceSoundPitched>("Hollow", {{"Sound", "Nowhere"}});
    AudioPlayable* playable = pitched->CreatePlayable();
    EXPECT_FALSE(playable->Play(0));
    EXPECT_EQ(AudioPlayableManager::Instance().Play(playable, kPlayReleased, nullptr, 0), kAudioRefused);
    EXPECT_EQ(AudioPlayable::FindLive(playable), nullptr);
    EXPECT_EQ(pitched->GetPlayableCount(), 0u);
    // The sound it names may come later: the reference takes it up.
    Plain("Nowhere", "b.wav");
    EXPECT_EQ(pitched->GetSound()->GetName(), "Nowhere");
    // Handed back through the wrapped sound (the manager's way), it still reaches its maker.
    AudioPlayable* late = pitched->CreatePlayable();
    ASSERT_TRUE(late->Play(0));
    AudioPlayable* inner = dynamic_cast<AudioPlayablePitched*>(late)->GetInner();
    pitched->GetSound()->DestroyPlayable(late);
    EXPECT_EQ(AudioPlayable::FindLive(late), nullptr);
    EXPECT_EQ(AudioPlayable::FindLive(inner), nullptr);
}

TEST_F(CompoundSoundTest, APitchedPlayableWhoseInnerWentIsPlacedOnItsOwn) {
    Plain("Placed", "a.wav", {{"Positional_3D", "1"}});
    auto* pitched = MakeResource<ResourceSoundPitched>("Placed_Pitched", {{"Sound", "Placed"}});
    AudioPlayable* playable = pitched->CreatePlayable();
    ASSERT_EQ(AudioPlayableManager::Instance().Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
    // The groups go (as after a level) and with them the inner playable, a member of one.
    AudioPlayableManager::DestroyInstance();
    auto* outer = dynamic_cast<AudioPlayablePitched*>(playable);
    EXPECT_EQ(outer->GetInner(), nullptr);
    // Placed again, the settings stay with it and reach the next inner playable.
    EXPECT_EQ(playable->GetInterface3D(), dynamic_cast<AudioPlayable3DExtended*>(playable));
    playable->GetInterface3D()->SetPosition({5, 0, 0});
    ASSERT_TRUE(playable->Play(0));
    ASSERT_NE(outer->GetInner(), nullptr);
    EXPECT_EQ(outer->GetInner()->GetInterface3D()->GetPosition().x, 5.0f);
    pitched->DestroyPlayable(playable);
}

TEST_F(CompoundSoundTest, ARandomisedSoundOffersOnlyVariantsThatCanBeHeard) {
    Plain("Var_A", "a.wav");
    Plain("Var_B", "b.wav");
    auto* unread = new ResourceSound;  // its properties come later
    unread->SetName("Var_Unread");
    MakeResource<ResourceSoundPitched>("Var_Pitched", {{"Sound", "Var_A"}});
    MakeResource<ResourceSoundFolio>("Var_Folio");
    MakeResource<SoundFolioGroup>("Var_NotASound");
    auto* random = MakeResource<ResourceSoundRandomised>("Random");
    SetList(*random, "Sounds", {"Var_A", "Var_Pitched", "Var_NotASound", "Var_Unread", "Var_Folio", "Var_B", "Var_Later"});
    random->ReadVariables();
    EXPECT_EQ(random->GetVariants().Size(), 7u);  // every entry keeps its place
    EXPECT_EQ(random->GetVariants().Get(2), nullptr);
    EXPECT_FALSE(random->IsPositional3D());
    std::unique_ptr<AudioPlayable> playable(random->CreatePlayable());
    auto* randomised = dynamic_cast<AudioPlayableRandomised*>(playable.get());
    ASSERT_NE(randomised, nullptr);
    EXPECT_EQ(randomised->GetVariantCount(), 3u);  // A, the unread one and B
    EXPECT_TRUE(random->IsPositional3D());
    EXPECT_EQ(playable->GetResource(), random);
    EXPECT_EQ(playable->GetInterface3D(), dynamic_cast<AudioPlayable3DExtended*>(playable.get()));
    EXPECT_EQ(playable->GetFirstGroup()->GetKind(), SOUNDGROUP_SPECIALFX);
    EXPECT_EQ(random->GetLimit(), ResourceSound::kCompoundLimit);
    random->DestroyPlayable(playable.release());

    // A variant made later is taken up by name.
    Plain("Var_Later", "c.wav");
    std::unique_ptr<AudioPlayable> later(random->CreatePlayable());
    EXPECT_EQ(dynamic_cast<AudioPlayableRandomised*>(later.get())->GetVariantCount(), 4u);
    random->DestroyPlayable(later.release());

    // None to offer: a playable that plays nothing.
    auto* empty = MakeResource<ResourceSoundRandomised>("Random_Empty");
    AudioPlayable* silent = empty->CreatePlayable();
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->Play(0));
    EXPECT_EQ(silent->GetFrequency(), 0);
    empty->DestroyPlayable(silent);
}

TEST_F(CompoundSoundTest, EachRandomisedPlayPicksAVariantByTheNextNumber) {
    const std::vector<std::string> names = {"Pick_A", "Pick_B", "Pick_C"};
    Plain(names[0], "a.wav");
    Plain(names[1], "b.wav");
    Plain(names[2], "c.wav");
    auto* random = MakeResource<ResourceSoundRandomised>("Picker");
    SetList(*random, "Sounds", names);
    random->ReadVariables();
    AudioPlayable* playable = random->CreatePlayable();
    auto* randomised = dynamic_cast<AudioPlayableRandomised*>(playable);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const uint32_t draw = NextDraws(1)[0];
        ASSERT_TRUE(playable->Play(0));
        AudioPlayable* inner = randomised->GetInner();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetResource()->GetName(), names[draw % 3]);
        EXPECT_EQ(LastPlayed(), inner);
        // The inner playable of the play before was given back.
        size_t made = 0;
        for (const std::string& name : names)
            made += dynamic_cast<ResourceSound*>(ObjectRegistry::Instance().FindByName(name))->GetPlayableCount();
        EXPECT_EQ(made, 1u);
    }
    // A format question picks ahead; Reselect picks anew and the play keeps that pick.
    random->DestroyPlayable(playable);
    playable = random->CreatePlayable();
    randomised = dynamic_cast<AudioPlayableRandomised*>(playable);
    const uint32_t first = NextDraws(1)[0];
    EXPECT_EQ(playable->GetLengthBytes(), int32_t(20 * (first % 3 + 1)));
    const uint32_t second = NextDraws(1)[0];
    playable->Reselect();
    AudioPlayable* chosen = randomised->GetInner();
    EXPECT_EQ(chosen->GetResource()->GetName(), names[second % 3]);
    ASSERT_TRUE(playable->Play(0));
    EXPECT_EQ(randomised->GetInner(), chosen);
    // Given back, it gives back its inner playable.
    random->DestroyPlayable(playable);
    EXPECT_EQ(AudioPlayable::FindLive(chosen), nullptr);
}

TEST_F(CompoundSoundTest, ARandomisedPlayHandedBackLeavesItsInnerPlayableSounding) {
    Plain("Only", "a.wav", {{"Positional_3D", "1"}});
    auto* random = MakeResource<ResourceSoundRandomised>("Released");
    SetList(*random, "Sounds", {"Only"});
    random->ReadVariables();
    AudioPlayable* playable = random->CreatePlayable();
    dynamic_cast<AudioPlayable3DExtended*>(playable)->SetPosition({7, 0, 0});
    // Its own play answers false with 0x800, so the manager hands it back at once.
    EXPECT_EQ(AudioPlayableManager::Instance().Play(playable, kPlayReleased, nullptr, 2), kAudioRefused);
    EXPECT_EQ(AudioPlayable::FindLive(playable), nullptr);
    // ... while the inner playable, also played with 0x800, goes back once its voice ends (here
    // stopped).
    const auto& log = AudioPlayableManager::Instance().GetPlayLog();
    ASSERT_GE(log.size(), 2u);
    auto* inner = const_cast<AudioPlayable*>(log.back().playable);
    ASSERT_NE(AudioPlayable::FindLive(inner), nullptr);
    EXPECT_EQ(log.back().flags, kPlayReleased);
    EXPECT_EQ(log.back().priority, 2);
    EXPECT_EQ(inner->GetInterface3D()->GetPosition().x, 7.0f);
    AudioPlayableManager::Instance().Update();
    EXPECT_NE(AudioPlayable::FindLive(inner), nullptr);
    AudioPlayableManager::Instance().Stop(inner);
    EXPECT_EQ(AudioPlayable::FindLive(inner), nullptr);
}

// A script may make a sound play itself, directly or through other kinds; the circle plays
// nothing after a few turns instead of overflowing the stack, and everything goes back.
TEST_F(CompoundSoundTest, ASoundThatPlaysItselfStopsAfterAFewTurns) {
    auto* self = MakeResource<ResourceSoundPitched>("Circle_Self", {{"Sound", "Circle_Self"}});
    auto* pitched = MakeResource<ResourceSoundPitched>("Circle_Pitched", {{"Sound", "Circle_Folio"}});
    MakeResource<SoundFolioElement>("Circle_Element", {{"Sound", "Circle_Pitched"}});
    auto* group = MakeResource<SoundFolioGroup>("Circle_Group");
    SetList(*group, "SoundElements", {"Circle_Element"});
    group->ReadVariables();
    auto* folio = MakeResource<ResourceSoundFolio>("Circle_Folio");
    SetList(*folio, "FolioSoundGroups", {"Circle_Group"});
    folio->ReadVariables();
    auto* random = MakeResource<ResourceSoundRandomised>("Circle_Random");
    SetList(*random, "Sounds", {"Circle_Random"});
    random->ReadVariables();
    // A folio among its own elements' sounds: its voice, asked for its rate, makes a voice.
    MakeResource<SoundFolioElement>("Circle_OwnElement", {{"Sound", "Circle_Own"}});
    auto* ownGroup = MakeResource<SoundFolioGroup>("Circle_OwnGroup");
    SetList(*ownGroup, "SoundElements", {"Circle_OwnElement"});
    ownGroup->ReadVariables();
    auto* own = MakeResource<ResourceSoundFolio>("Circle_Own");
    SetList(*own, "FolioSoundGroups", {"Circle_OwnGroup"});
    own->ReadVariables();

    const std::vector<ResourceSound*> sounds = {self, pitched, folio, random, own};
    for (ResourceSound* sound : sounds) {
        SCOPED_TRACE(sound->GetName());
        for (uint32_t flags : {kPlayBeside, kPlayReleased}) {
            AudioPlayable* playable = sound->CreatePlayable();
            ASSERT_NE(playable, nullptr);
            const int32_t result = AudioPlayableManager::Instance().Play(playable, flags, nullptr, 0);
            EXPECT_NE(result, kAudioOk);
            if (AudioPlayable::FindLive(playable)) ResourceSound::GiveBack(playable);
            EXPECT_EQ(AudioPlayable::FindLive(playable), nullptr);
            for (ResourceSound* maker : sounds)
                EXPECT_EQ(maker->GetPlayableCount(), 0u) << maker->GetName();
        }
    }
}

}  // namespace
