// Supply crates and ammunition bundles: how much each look gives, when the next look comes, and
// what stays of a bundle once it was taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>

#include "ai/AIManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "player/AIAmmoPickups.h"
#include "player/weapons/AIWeaponHolder.h"
#include "tests/ai/AITestEntity.h"

namespace {

// A player who keeps a reserve per ammunition type up to a room per type.
class AmmoTaker : public AITestEntity, public AIWeaponHolder {
    PQ_DECLARE_CLASS(AmmoTaker)
public:
    AmmoTaker() : AITestEntity(AITYPEID_PLAYER) {}
    AIEntity* GetHolderEntity() override { return this; }
    int32_t GetAmmo(int32_t type) const override {
        auto it = reserve.find(type);
        return it == reserve.end() ? 0 : it->second;
    }
    int32_t TakeAmmo(int32_t, int32_t) override { return 0; }
    int32_t AddAmmo(int32_t type, int32_t amount) override {
        const int32_t added = std::max(0, std::min(amount, room - GetAmmo(type)));
        reserve[type] += added;
        ++offers;
        return added;
    }
    void AddWeapon(AIWeapon*) override {}
    AIWeapon* GetWeaponOfType(eAIWeaponType) const override { return nullptr; }
    void TakePendingWeapon(eAIWeaponType) override {}
    void SwitchToWeapon(AIWeapon*) override {}
    bool IsRemotePlayer() const override { return false; }
    bool IsLocalPlayerInMultiplayer() const override { return false; }

    std::map<int32_t, int32_t> reserve;
    int32_t room = 1000;
    int offers = 0;
};

class AmmoPickupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        AIManager::SetCurrent(&m_AI);
        TuningDataManager::DestroyInstance();
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        AIManager::SetCurrent(nullptr);
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        TuningDataManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    AmmoTaker* Player(const Vec3& at, int32_t room = 1000) {
        auto* player = new AmmoTaker;
        player->SetPosition(at);
        player->room = room;
        m_AI.AddPlayer(player);
        return player;
    }
    template <class T>
    T* Place(T* object, const Vec3& at) {
        object->SetPosition(at);
        object->UpdateBounds();
        return object;
    }
    // One frame at the time: the event queue, then the object.
    template <class T>
    void FrameAt(double time, T* object) {
        m_Clock.Reset(time);
        EventQueue::Instance().Process();
        if (ObjectRegistry::Instance().FindLive(object)) object->Process();
    }
    static void Tune(int index, float value) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, index)->SetValue(value);
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
    AIManager m_AI;
};

TEST_F(AmmoPickupsTest, ABoxServesPortionsFromItsStockAndPausesPerServing) {
    struct Case {
        int32_t total;
        std::vector<int32_t> servings;  // what each look due gives
        int32_t left;
        bool activeAfter;
    };
    const Case cases[] = {
        {-1, {100, 100, 100, 100}, -1, true},  // unlimited: never empties
        {150, {100, 50, 0, 0}, 0, false},      // 100, then the 50 left, then nothing and stopped
        {100, {100, 0}, 0, false},
    };
    for (const Case& c : cases) {
        auto* box = Place(new AIAmmoBox, {0, 0, 0});
        box->SetTotalAmmo(c.total);
        box->SetActive(true);  // the next look is now
        AmmoTaker* player = Player({0.5f, 0, 0});
        double time = 0.0;
        int32_t before = 0;
        for (size_t i = 0; i < c.servings.size(); ++i) {
            // Each serving pauses "TimePerPickup" (1 s); a look just after the pause is due.
            time += 1.01;
            m_Clock.Reset(time);
            if (box->IsActive()) box->Process();
            EXPECT_EQ(player->GetAmmo(AIAT_BULLET) - before, c.servings[i]) << c.total << " look " << i;
            before = player->GetAmmo(AIAT_BULLET);
        }
        EXPECT_EQ(box->GetTotalAmmo(), c.left) << c.total;
        EXPECT_EQ(box->IsActive(), c.activeAfter) << c.total;
        // An emptied box stays in place and in sight.
        EXPECT_TRUE(box->GetRenderInstance()->IsVisible() || !box->GetModel());
        m_AI.RemovePlayer(player);
        delete player;
        delete box;
    }
}

TEST_F(AmmoPickupsTest, ABoxLooksAgainAfterCheckTimeForAFullPlayerAndTwoPlayersDelayItTwice) {
    auto* box = Place(new AIAmmoBox, {0, 0, 0});
    box->SetActive(true);
    AmmoTaker* full = Player({0, 0, 0.5f}, 0);
    FrameAt(0.05, box);
    EXPECT_EQ(full->GetAmmo(AIAT_BULLET), 0);
    EXPECT_EQ(full->offers, 1);
    EXPECT_NEAR(box->GetNextCheckTime(), 0.1, 1e-6);  // one "CheckTime" on, no pause
    FrameAt(0.08, box);                                // not due yet: nobody is asked
    EXPECT_EQ(full->offers, 1);

    full->room = 1000;
    AmmoTaker* second = Player({0.3f, 0, 0.3f});
    FrameAt(0.2, box);
    EXPECT_EQ(full->GetAmmo(AIAT_BULLET), 100);
    EXPECT_EQ(second->GetAmmo(AIAT_BULLET), 100);
    EXPECT_NEAR(box->GetNextCheckTime(), 0.1 + 2.0, 1e-6);
    // Out of reach ("CheckRadius" 1 from the box's centre) nobody is served.
    AmmoTaker* far = Player({0, 0, 1.0f});
    FrameAt(2.2, box);
    EXPECT_EQ(far->offers, 0);
}

// The pickups keep what each listed player is between frames: a player that dies and an object
// made at its very address (no holder of ammunition) must be told apart, and the one after it
// (a holder again) served.
TEST_F(AmmoPickupsTest, AnObjectMadeWhereADeadPlayerStoodIsSeenForWhatItIs) {
    auto* box = Place(new AIAmmoBox, {0, 0, 0});
    box->SetActive(true);
    // One block of the game-object pool, made into three objects in turn.
    constexpr size_t kSize = std::max(sizeof(AmmoTaker), sizeof(AITestEntity));
    void* storage = GameObject::operator new(kSize);
    auto* first = ::new (storage) AmmoTaker;
    first->SetPosition({0.5f, 0, 0});
    m_AI.AddPlayer(first);
    FrameAt(0.05, box);
    EXPECT_EQ(first->GetAmmo(AIAT_BULLET), 100);
    first->~AmmoTaker();

    auto* stranger = ::new (storage) AITestEntity(AITYPEID_PLAYER);
    stranger->SetPosition({0.5f, 0, 0});
    ASSERT_EQ(static_cast<void*>(stranger), static_cast<void*>(first));
    FrameAt(2.2, box);  // listed, alive, in reach, and no holder: nothing is offered
    stranger->~AITestEntity();

    auto* second = ::new (storage) AmmoTaker;
    second->SetPosition({0.5f, 0, 0});
    FrameAt(4.4, box);
    EXPECT_EQ(second->GetAmmo(AIAT_BULLET), 100);
    m_AI.RemovePlayer(second);
    second->~AmmoTaker();
    GameObject::operator delete(storage, kSize);
    delete box;
}

// A player served at the last look that has died since, though still listed, is passed over at
// the next, and the player listed after it is served.
TEST_F(AmmoPickupsTest, APlayerDeadSinceTheLastLookIsPassedOverAndTheNextServed) {
    auto* box = Place(new AIAmmoBox, {0, 0, 0});
    box->SetActive(true);
    AmmoTaker* gone = Player({0.5f, 0, 0});
    AmmoTaker* next = Player({0, 0, 0.5f});
    FrameAt(0.05, box);
    EXPECT_EQ(gone->GetAmmo(AIAT_BULLET), 100);
    EXPECT_EQ(next->GetAmmo(AIAT_BULLET), 100);
    delete gone;  // left in the list
    FrameAt(2.2, box);
    EXPECT_EQ(next->GetAmmo(AIAT_BULLET), 200);
    EXPECT_EQ(next->offers, 2);
    m_AI.RemovePlayer(gone);
    m_AI.RemovePlayer(next);
    delete next;
    delete box;
}

TEST_F(AmmoPickupsTest, ActivationBringsTheNextLookToNowSoNoBurstFollowsAPause) {
    auto* box = Place(new AIAmmoBox, {0, 0, 0});
    AmmoTaker* player = Player({0, 0, 0.5f}, 0);
    box->SetActive(false);
    m_Clock.Reset(60.0);
    box->SetActive(true);
    EXPECT_DOUBLE_EQ(box->GetNextCheckTime(), 60.0);
    for (double t : {60.05, 60.15, 60.25}) FrameAt(t, box);
    EXPECT_EQ(player->offers, 3);  // one look per frame, never the 600 looks of the pause
}

TEST_F(AmmoPickupsTest, AQuickSaveKeepsTheNextLookAtFloatPrecision) {
    auto* box = Place(new AIAmmoBox, {0, 0, 0});
    m_Clock.Reset(12.3456789);
    box->SetActive(false);  // the look is due when it is switched on or off
    box->SetActive(true);
    box->EnsureVariableSet();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    box->WriteVariables();
    auto* group = box->GetVariableSet()->FindAs<PQVariableSet>(AIAmmoBox::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    const float saved = group->FindAs<PQVariableFloat>("m_NextCheckTime")->Get();
    EXPECT_EQ(saved, float(12.3456789));
    // Outside a quick save's reading the member is not taken.
    m_Clock.Reset(0.0);
    auto* restored = Place(new AIAmmoBox, {0, 0, 0});
    restored->EnsureVariableSet();
    restored->GetVariableSet()->FindAs<PQVariableSet>(AIAmmoBox::kQuickSaveGroup)->FindAs<PQVariableFloat>("m_NextCheckTime")->SetValue(saved);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    restored->ReadVariables();
    EXPECT_NE(restored->GetNextCheckTime(), double(saved));
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    restored->ReadVariables();
    EXPECT_EQ(restored->GetNextCheckTime(), double(saved));
}

// The pickup types of the bundle tests: five grenades, or nothing at all.
class BundleTest : public AmmoPickupsTest {
protected:
    void SetUp() override {
        AmmoPickupsTest::SetUp();
        m_Grenades = new ResourceAmmoPickup;
        m_Grenades->SetName("AmmoPickupResource_Grenade_5");
        m_Grenades->EnsureVariableSet();
        m_Grenades->GetVariableSet()->FindAs<PQVariableSet>("PickupAmount")->FindAs<PQVariableInt>("AIAT_GRENADE")->SetValue(5);
        m_Grenades->ReadVariables();
    }
    void TearDown() override {
        AmmoPickupsTest::TearDown();
        delete m_Grenades;
    }
    ResourceAmmoPickup* m_Grenades = nullptr;
};

TEST_F(BundleTest, ABundleGivesWhatThePlayerHasRoomForAndIsDeletedAtTheNextQueue) {
    auto* bundle = Place(new AIAmmoBundle(m_Grenades), {0, 0, 0});
    AmmoTaker* player = Player({0, 0, 0.5f}, 3);
    FrameAt(0.05, bundle);
    EXPECT_EQ(player->GetAmmo(AIAT_GRENADE), 3);  // the other 2 are lost
    EXPECT_NE(ObjectRegistry::Instance().FindLive(bundle), nullptr);  // not under its own call
    FrameAt(0.1, bundle);
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(bundle), nullptr);
}

TEST_F(BundleTest, ABundleWithARespawnTimeHidesAndComesBackToBeTakenAgain) {
    auto* bundle = Place(new AIAmmoBundle(m_Grenades), {0, 0, 0});
    bundle->SetRespawnTime(30.0);
    AmmoTaker* player = Player({0, 0, 0.5f});
    FrameAt(0.05, bundle);
    EXPECT_EQ(player->GetAmmo(AIAT_GRENADE), 5);
    EXPECT_FALSE(bundle->GetRenderInstance()->IsVisible());
    EXPECT_NEAR(bundle->GetNextCheckTime(), 30.0, 1e-9);
    FrameAt(29.9, bundle);
    EXPECT_FALSE(bundle->GetRenderInstance()->IsVisible());
    EXPECT_EQ(player->GetAmmo(AIAT_GRENADE), 5);
    // Back after 30 s, and the player still standing there takes it at once.
    FrameAt(30.05, bundle);
    EXPECT_EQ(player->GetAmmo(AIAT_GRENADE), 10);
    EXPECT_FALSE(bundle->GetRenderInstance()->IsVisible());
    EXPECT_NE(ObjectRegistry::Instance().FindLive(bundle), nullptr);
    m_AI.RemovePlayer(player);
    FrameAt(60.05, bundle);
    EXPECT_TRUE(bundle->GetRenderInstance()->IsVisible());
}

TEST_F(BundleTest, ABundleWithoutAPickupTypeIsNeverTaken) {
    // Neither made without one nor named so by a level ("AmmoPickupType" naming no pickup).
    auto* made = Place(new AIAmmoBundle(nullptr), {0, 0, 0});
    auto* named = Place(new AIAmmoBundle(m_Grenades), {0, 0, 0});
    named->EnsureVariableSet();
    named->GetVariableSet()->FindAs<PQVariableAbstractRef>("AmmoPickupType")->Set(made, true);
    named->ReadVariables();
    EXPECT_EQ(named->GetPickupType(), nullptr);
    AmmoTaker* player = Player({0, 0, 0.5f});
    for (double t = 0.05; t < 1.0; t += 0.1) {
        FrameAt(t, made);
        FrameAt(t, named);
    }
    EXPECT_TRUE(player->reserve.empty());
    EXPECT_EQ(player->offers, 0);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(made), nullptr);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(named), nullptr);
}

TEST_F(BundleTest, ANewBundlesPropertiesShowItsPickupType) {
    auto* bundle = new AIAmmoBundle(m_Grenades);
    bundle->EnsureVariableSet();
    EXPECT_EQ(bundle->GetVariableSet()->Find("AmmoPickupType")->ToString(), "AmmoPickupResource_Grenade_5");
    EXPECT_EQ(bundle->GetVariableSet()->FindAs<PQVariableFloat>("RespawnTime")->Get(), -1.0f);
    delete bundle;
}

}  // namespace
