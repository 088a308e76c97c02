// Drop pods: the shake track between its keys, the degrees-to-radians factors, the keys and
// sounds a script names, and the one current pod.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "audio/AudioPlayable.h"
#include "audio/ResourceSound.h"
#include "core/RandomR250.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableList.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "player/ResourceObjectDropPod.h"
#include "resources/ResourceManager.h"
#include "tests/player/PlayerTestSupport.h"

namespace {

ResourceObjectDropPodKey* Key(const std::string& name, const char* time, const char* degrees) {
    auto* key = new ResourceObjectDropPodKey;
    key->SetName(name);
    PQVariableSet* set = key->GetVariableSet();
    set->Find("KeyTime")->FromString(time, false);
    set->Find("Shake")->FromString(degrees, false);
    key->ReadVariables();
    return key;
}

// A pod whose track is the named keys, in the order given.
ResourceObjectDropPod* Pod(std::initializer_list<const char*> keys) {
    auto* pod = new ResourceObjectDropPod;
    auto* list = pod->GetVariableSet()->FindAs<PQVariableListAbstractRef>("DataKeys");
    for (const char* key : keys) list->Append(key, false);
    pod->ReadVariables();
    return pod;
}

float Radians(float degrees) { return degrees * ResourceObjectDropPodKey::kRadiansPerDegree; }

class DropPodTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
};

TEST_F(DropPodTest, TheShakeRampsBetweenKeys) {
    Key("Key_A", "1", "10");
    Key("Key_B", "3", "30");
    std::unique_ptr<ResourceObjectDropPod> pod(Pod({"Key_A", "Key_B"}));
    const std::pair<double, float> inside[] = {{0.5, 5.0f}, {2.0, 20.0f}, {2.5, 25.0f}};
    for (auto [time, degrees] : inside) {
        SCOPED_TRACE(time);
        DropPodShake shake;
        ASSERT_TRUE(pod->GetShakeAt(time, shake));
        EXPECT_EQ(shake.time, time);
        EXPECT_FLOAT_EQ(shake.shake, Radians(degrees));
    }
    // After the last key, at a key's own time, at 0 and before: the track is over.
    for (double time : {3.5, 1.0, 3.0, 0.0, -1.0}) {
        SCOPED_TRACE(time);
        DropPodShake untouched{-7.0, -7.0f};
        EXPECT_FALSE(pod->GetShakeAt(time, untouched));
        EXPECT_EQ(untouched.time, -7.0);
        EXPECT_EQ(untouched.shake, -7.0f);
    }
    // Without keys the pod bursts at once.
    std::unique_ptr<ResourceObjectDropPod> bare(Pod({}));
    DropPodShake shake;
    EXPECT_FALSE(bare->GetShakeAt(0.5, shake));
}

TEST_F(DropPodTest, KeysOutOfOrderBracketNothing) {
    Key("Key_Late", "3", "30");
    Key("Key_Early", "1", "10");
    Key("Key_Last", "5", "50");
    std::unique_ptr<ResourceObjectDropPod> pod(Pod({"Key_Late", "Key_Early"}));
    DropPodShake shake;
    EXPECT_TRUE(pod->GetShakeAt(2.0, shake));  // from 0 to the first key as listed
    EXPECT_FLOAT_EQ(shake.shake, Radians(20.0f));
    EXPECT_FALSE(pod->GetShakeAt(3.2, shake));  // the earlier key listed later brackets nothing
    // ... and the walk goes on from it.
    pod.reset(Pod({"Key_Late", "Key_Early", "Key_Last"}));
    ASSERT_TRUE(pod->GetShakeAt(4.0, shake));
    EXPECT_FLOAT_EQ(shake.shake, Radians(40.0f));
}

TEST_F(DropPodTest, DegreesAndRadiansBy57Point3) {
    ResourceObjectDropPodKey* key = Key("Key_One", "2.5", "57.3");
    EXPECT_EQ(key->GetShake(), 1.0f);  // exactly, not 1.000073 as pi/180 would give
    EXPECT_EQ(key->GetKeyTime(), 2.5);
    key->WriteVariables();
    EXPECT_EQ(key->GetVariableSet()->Find("Shake")->ToString(), "57.3");
    EXPECT_EQ(key->GetVariableSet()->Find("KeyTime")->ToString(), "2.5");
    EXPECT_EQ(key->GetPackageName(), "global_aidroppod");
    EXPECT_EQ(key->GetKeyName(), "ResourceDropPodKey");
}

TEST_F(DropPodTest, AKeyThatWasDestroyedCountsAsAbsent) {
    ResourceObjectDropPodKey* first = Key("Key_A", "1", "20");
    Key("Key_B", "3", "30");
    std::unique_ptr<ResourceObjectDropPod> pod(Pod({"Key_A", "Key_B"}));
    DropPodShake shake;
    ASSERT_TRUE(pod->GetShakeAt(2.0, shake));
    EXPECT_FLOAT_EQ(shake.shake, Radians(25.0f));
    // Keys are resources of their own: their package may delete them under the pod.
    delete first;
    ASSERT_EQ(pod->GetKeys().size(), 1u);
    ASSERT_TRUE(pod->GetShakeAt(2.0, shake));
    EXPECT_FLOAT_EQ(shake.shake, Radians(20.0f));  // from 0 straight to the second key
    ResourceManager::Instance().DeleteUnreferencedInPackage(InternedName("global_aidroppod"));
    pod.release();  // deleted with its package
    EXPECT_EQ(ResourceObjectDropPod::GetCurrent(), nullptr);
}

TEST_F(DropPodTest, AScriptNamesKeysAndSounds) {
    auto* descent = new ResourceSound;
    descent->SetName("Snd_PodWhistle");
    Key("Key_A", "1", "10");
    auto* stray = new ResourceSound;  // not a key
    stray->SetName("Snd_Stray");
    ASSERT_TRUE(LoadScriptText(
        "global_aidroppod.resources",
        "class_ResourceObjectDropPod:\n{\n"
        "\tPackage: { \"global_aidroppod\" }\n"
        "\tSoundDescentResource: { \"Snd_PodWhistle\" }\n"
        "\tSoundBurstResource: { \"Snd_Nowhere\" }\n"
        "\tDataKeys: { [ \"Snd_Stray\" , \"Key_A\" , \"Key_Missing\" ] }\n"
        "\tBlastVal: { \"12.5\" }\n"
        "}\n"));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();

    ResourceObjectDropPod* pod = ResourceObjectDropPod::GetCurrent();
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->GetName(), "AIResourceObjectDropPod");
    EXPECT_EQ(pod->GetPackageName(), "global_aidroppod");
    EXPECT_EQ(pod->GetKeyName(), "ResourceDropPod");
    EXPECT_EQ(pod->GetDescentSound(), descent);
    EXPECT_EQ(descent->GetRefCount(), 1);
    EXPECT_EQ(pod->GetBurstSound(), nullptr);
    ASSERT_EQ(pod->GetKeys().size(), 1u);  // the sound and the missing name are skipped
    EXPECT_EQ(pod->GetKeys()[0]->GetName(), "Key_A");
    EXPECT_EQ(pod->GetBlastVal(), 12.5f);
    EXPECT_EQ(pod->GetPodDensity(), ResourceObjectDropPod::kDefaultPodDensity);  // left out

    // Written back: the list as given, the sound it holds.
    pod->WriteVariables();
    PQVariableSet* set = pod->GetVariableSet();
    EXPECT_EQ(set->FindAs<PQVariableListAbstractRef>("DataKeys")->GetCount(), 3u);
    EXPECT_EQ(set->Find("SoundDescentResource")->ToString(), "Snd_PodWhistle");
    EXPECT_EQ(set->Find("PodDensity")->ToString(), "1");
}

// Loaders free the variable sets of what they read; the next read (an override, a package
// reload) starts from a set written afresh and must not lose the track or the sounds.
TEST_F(DropPodTest, AFreedSetKeepsTheTrackAndTheSounds) {
    auto* whistle = new ResourceSound;
    whistle->SetName("Snd_PodWhistle");
    Key("Key_A", "1", "10");
    Key("Key_B", "3", "30");
    std::unique_ptr<ResourceObjectDropPod> pod(Pod({"Key_A", "Key_B"}));
    PQVariableSet* set = pod->GetVariableSet();
    set->Find("SoundDescentResource")->FromString("Snd_PodWhistle", false);
    set->Find("SoundBurstResource")->FromString("Snd_NotYetLoaded", false);
    pod->ReadVariables();
    ASSERT_EQ(pod->GetDescentSound(), whistle);

    pod->FreeVariableSet();
    pod->WriteVariables();
    pod->ReadVariables();
    EXPECT_EQ(pod->GetKeys().size(), 2u);
    EXPECT_EQ(pod->GetDescentSound(), whistle);
    // The sound that does not exist yet is still awaited under its name.
    auto* burst = new ResourceSound;
    burst->SetName("Snd_NotYetLoaded");
    EXPECT_EQ(pod->GetBurstSound(), burst);
}

TEST_F(DropPodTest, DestroyingAnyPodLeavesNoCurrentPod) {
    auto* first = new ResourceObjectDropPod;
    EXPECT_EQ(ResourceObjectDropPod::GetCurrent(), first);
    auto* second = new ResourceObjectDropPod;
    EXPECT_EQ(ResourceObjectDropPod::GetCurrent(), second);
    EXPECT_NE(second->GetName(), "AIResourceObjectDropPod");  // the first one holds the name
    delete first;
    EXPECT_EQ(ResourceObjectDropPod::GetCurrent(), nullptr);
    auto* third = new ResourceObjectDropPod;
    EXPECT_EQ(ResourceObjectDropPod::GetCurrent(), third);
    delete third;
    EXPECT_EQ(ResourceObjectDropPod::GetCurrent(), nullptr);
    delete second;
}

TEST_F(DropPodTest, ThePodsOwnTrackTakesItsKeysInTimeOrder) {
    Key("Key_Late", "3", "30");
    Key("Key_Early", "1", "10");
    Key("Key_Twin", "3", "50");
    std::unique_ptr<ResourceObjectDropPod> pod(Pod({"Key_Late", "Key_Early"}));
    DropPodShake shake;
    ASSERT_TRUE(pod->GetShakeBetweenKeys(2.0, shake));
    EXPECT_FLOAT_EQ(shake.shake, Radians(20.0f));
    // Before the first key and after the last the track covers nothing.
    for (double time : {0.5, 1.0, 3.0, 3.5}) EXPECT_FALSE(pod->GetShakeBetweenKeys(time, shake)) << time;
    // Keys of one time bracket no time between them.
    pod.reset(Pod({"Key_Twin", "Key_Late"}));
    EXPECT_FALSE(pod->GetShakeBetweenKeys(3.0, shake));
}

// The player's start inside the pod: made at the set-up for play, shaking while its track
// covers the game time, bursting after, the view lying back throughout.
class PlayerPodTest : public player_test::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        SeedRandomR250();
        m_Descent = Sound("PodDescent");
        m_Burst = Sound("PodBurst");
        m_Descent->SetName("Snd_Pod_Descent");
        m_Burst->SetName("Snd_Pod_Burst");
    }
    void TearDown() override {
        delete m_Pod;
        PlayerFixture::TearDown();
    }
    // The current pod resource with that track (keys at those times, 10 degrees each).
    ResourceObjectDropPod* Resource(std::initializer_list<const char*> times) {
        std::vector<std::string> names;
        for (const char* time : times) {
            names.push_back(std::string("Key_At_") + time + "_" + std::to_string(++m_Keys));
            Key(names.back(), time, "10");
        }
        delete m_Pod;
        auto* pod = m_Pod = new ResourceObjectDropPod;
        auto* list = pod->GetVariableSet()->FindAs<PQVariableListAbstractRef>("DataKeys");
        for (const std::string& name : names) list->Append(name.c_str(), false);
        pod->GetVariableSet()->Find("SoundDescentResource")->FromString("Snd_Pod_Descent", false);
        pod->GetVariableSet()->Find("SoundBurstResource")->FromString("Snd_Pod_Burst", false);
        pod->ReadVariables();
        return pod;
    }
    AIPlayer* Start(bool inPod, bool justEnd) {
        const std::string body = std::string("\tStartInDropPod: { \"") + (inPod ? "1" : "0") +
                                 "\" }\n\tDropPodJustEnd: { \"" + (justEnd ? "1" : "0") + "\" }\n";
        AIPlayer* player = MakePlayer("Harrick_Dune_" + std::to_string(++m_Keys), body);
        if (!player) return nullptr;
        player->Init();
        player->SetUpForPlay();
        return player;
    }
    ResourceObjectDropPod* m_Pod = nullptr;
    ResourceSound* m_Descent = nullptr;
    ResourceSound* m_Burst = nullptr;
    int m_Keys = 0;
};

TEST_F(PlayerPodTest, NoPodUnlessAskedAndAPodThatJustEndsBurstsInTheFirstFrameWithoutDescent) {
    Resource({"5", "15"});
    AIPlayer* walker = Start(false, false);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->m_pDropPod.Get(), nullptr);

    AIPlayer* player = Start(true, true);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->m_pDropPod.Get(), nullptr);
    EXPECT_EQ(m_Descent->GetPlayableCount(), 0u);
    player->Process(10.0, 1.0f / 30.0f);
    EXPECT_EQ(player->m_pDropPod.Get(), nullptr);
    EXPECT_FALSE(player->m_bStartInDropPod);
    EXPECT_EQ(m_Burst->GetPlayableCount(), 1u);
}

TEST_F(PlayerPodTest, ThePodShakesWhileItsTrackCoversNowAndBurstsOnceItDoesNot) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> keys;
        bool shakes;
    };
    const Case cases[] = {
        {"the track covers now", {"5", "15"}, true},
        {"it starts after now", {"20", "30"}, false},
        {"it is over", {"1", "2"}, false},
        {"keys out of order", {"15", "5"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resource(c.keys);
        AIPlayer* player = Start(true, false);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->m_pDropPod.Get(), nullptr);
        const Vec3 start = player->m_Position;
        for (int i = 0; i < 3; ++i) {
            player->m_ControlInput.ClearActions();
            player->m_ControlInput.movement.z = 1.0f;
            player->Process(10.0 + i / 30.0, 1.0f / 30.0f);
            // Lying back in the pod, never walking.
            EXPECT_EQ(player->m_ViewPitch, 0.5235988f);
            EXPECT_EQ(player->m_Position.z, start.z);
        }
        EXPECT_EQ(player->m_pDropPod.Get() != nullptr, c.shakes);
    }
}

TEST_F(PlayerPodTest, ThePodBurstsInTheMiddleHalfOfItsBox) {
    Resource({});
    Vec3 last{};
    for (int i = 0; i < 20; ++i) {
        AIPlayer* player = Start(true, true);
        ASSERT_NE(player, nullptr);
        ModelDetailDynamic* pod = player->m_pDropPod.Get();
        ASSERT_NE(pod, nullptr);
        // The box of a pod model: two units wide, three high, around the player.
        pod->GetWorldBox().Set({-1, 0, -1}, {1, 3, 1});
        player->Process(10.0, 1.0f / 30.0f);
        const Vec3 p = last = player->m_DropPodBurstPoint;
        EXPECT_GE(p.x, -0.5f);
        EXPECT_LE(p.x, 0.5f);
        EXPECT_GE(p.y, 0.75f);
        EXPECT_LE(p.y, 2.25f);
        EXPECT_GE(p.z, -0.5f);
        EXPECT_LE(p.z, 0.5f);
        // The blast is the rag doll's, the burst heard where it went off.
        EXPECT_NE(pod->GetRagDoll(), nullptr);
    }
    // The burst sound is placed at the burst.
    const auto& log = AudioPlayableManager::Instance().GetPlayLog();
    ASSERT_FALSE(log.empty());
    AudioPlayable3DExtended* placed = log.back().playable->GetInterface3D();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetPosition(), last);
}

}  // namespace
