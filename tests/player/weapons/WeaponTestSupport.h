// What the weapon tests share: a human that holds weapons (an entity that answers for a human
// and implements the holder, keeping a reserve per ammunition type and one slot per carried
// type), a weapon class of known animation lengths (one variant per set, made here, so that the
// mode machine's timing can be read off exactly), and a fixture with an injected clock.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "game/objects/EventQueue.h"
#include "models/animation/Animation.h"
#include "particles/resources/ResourceParticleTracerFire.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "player/weapons/AIWeapon.h"
#include "tests/ai/AITestEntity.h"
#include "tests/world/world_support.h"

class TestHolder : public AITestEntity, public AIWeaponHolder {
    PQ_DECLARE_CLASS(TestHolder)
public:
    TestHolder() : AITestEntity(AITYPEID_HUMAN) {}

    AIEntity* GetHolderEntity() override { return this; }
    int32_t GetAmmo(int32_t type) const override {
        auto it = reserve.find(type);
        return it == reserve.end() ? 0 : it->second;
    }
    int32_t TakeAmmo(int32_t type, int32_t amount) override {
        const int32_t taken = std::min(amount, GetAmmo(type));
        reserve[type] -= taken;
        return taken;
    }
    int32_t AddAmmo(int32_t type, int32_t amount) override {
        const int32_t room = std::max(0, maximum - GetAmmo(type));
        const int32_t added = std::min(amount, room);
        reserve[type] += added;
        return added;
    }
    void AddWeapon(AIWeapon* weapon) override {
        added.push_back(weapon);
        slots[weapon->GetWeaponType()] = weapon;
        weapon->SetOwner(this, playerHeld);
        weapon->SetMode(AIWEAPMODE_STOWED);
    }
    AIWeapon* GetWeaponOfType(eAIWeaponType type) const override {
        auto it = slots.find(type);
        return it == slots.end() ? nullptr : it->second;
    }
    void TakePendingWeapon(eAIWeaponType type) override { pendingTaken.push_back(type); }
    void SwitchToWeapon(AIWeapon* weapon) override { switchedTo.push_back(weapon); }
    bool IsRemotePlayer() const override { return remote; }
    bool IsLocalPlayerInMultiplayer() const override { return localInMultiplayer; }
    bool IsCrouching() const override { return crouching; }

    std::map<int32_t, int32_t> reserve;
    int32_t maximum = 1000;
    std::map<int32_t, AIWeapon*> slots;
    std::vector<AIWeapon*> added;
    std::vector<eAIWeaponType> pendingTaken;
    std::vector<AIWeapon*> switchedTo;
    bool playerHeld = false;
    bool remote = false;
    bool localInMultiplayer = false;
    bool crouching = false;
};

// A weapon class's animations: one variant per set of the given length (a set left out plays
// nothing), kept in the store until the next call.
inline void SetClassAnimLengths(AIWeaponClassData& data, const std::map<eAIWeaponAnimSet, float>& lengths,
                                std::vector<std::unique_ptr<Animation>>& store) {
    store.clear();
    for (auto& list : data.anims) list.clear();
    for (auto [set, length] : lengths) {
        auto anim = std::make_unique<Animation>();
        anim->SetLength(length);
        data.anims[set].push_back(anim.get());
        store.push_back(std::move(anim));
    }
    data.setsBound = true;
}

// A weapon of one variant per set, each of a known length; a magazine of bullets.
class TestWeapon : public AIWeapon {
    PQ_DECLARE_CLASS(TestWeapon)
public:
    static constexpr int32_t kMagazineMax = 30;

    TestWeapon() { Data().AddInstance(nullptr); }
    ~TestWeapon() override { Data().RemoveInstance(); }

    // The class's animations: set -> length (a set left out plays nothing).
    static void SetAnimLengths(const std::map<eAIWeaponAnimSet, float>& lengths) {
        static std::vector<std::unique_ptr<Animation>> made;
        SetClassAnimLengths(Data(), lengths, made);
    }
    static AIWeaponClassData& Data() {
        static AIWeaponClassData data("USETESTWEAPON", "PICKUPTESTWEAPON", {});
        return data;
    }

    eAIWeaponType GetWeaponType() const override { return AIWT_MORITIA_MK2_CARBINE; }
    int32_t GetAmmo(int) const override { return magazine; }
    int32_t GetAmmoType(int fireMode) const override { return fireMode == 0 ? AIAT_BULLET : AIAT_NONE; }
    void TransferAmmoTo(AIWeaponHolder* holder) override {
        GiveAmmoTo(holder, AIAT_BULLET, magazine);
        ++transfers;
    }
    void StartReload() override {
        AIWeapon::StartReload();
        ExtendAnim(AIWAS_RELOAD);
    }
    void Process() override { RunModeCycle(); }
    void ForceMode(eAIWeapMode mode) { SetModeDirect(mode); }

    int32_t magazine = kMagazineMax;
    int transfers = 0;
    int fireBranches = 0;

protected:
    AIWeaponClassData& GetClassData() const override { return Data(); }
    bool WantsFire1() const override { return GetDesiredMode() == AIWEAPMODE_FIRE1 && magazine >= 1; }
    int32_t GetMagazineMax() const override { return kMagazineMax; }
    void AddToMagazine(int32_t count) override { magazine += count; }
    bool RunFireBranches(double now) override {
        if (!WantsFire1()) return false;
        ++fireBranches;
        SetModeDirect(AIWEAPMODE_FIRE1);
        StartAnim(AIWAS_FIRE1, now, true);
        --magazine;
        return true;
    }
};

// The clock, the object list and the registry's phase of a running level; random draws seeded.
class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandomR250();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    void At(double time) { m_Clock.Reset(time); }
    // Binds the tracer to a resource of no rate limit, so that it draws (and records) every shot:
    // a test reads where each shot went from it.
    void TraceEveryShot(ParticleSystemTracerFire* tracer) {
        if (!m_EveryShot) {
            m_EveryShot = std::make_unique<ResourceParticleTracerFire>();
            m_EveryShot->SetName("TracerFire_Resource_EveryShot");
            m_EveryShot->DeclareVariables();
            m_EveryShot->m_NumPerSecond = std::numeric_limits<float>::infinity();
        }
        tracer->SetResourceByName("TracerFire_Resource_EveryShot");
    }
    GameTime m_Clock;
    GameObjectList m_Objects;
    std::unique_ptr<ResourceParticleTracerFire> m_EveryShot;
};

// The same with a world to shoot at: a root context over (-1000, -1000, -1000) to (1000, 1000,
// 1000), made the root, and blocks placed in it.
class WeaponWorldTest : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        m_Root = world_test::MakeContext(nullptr, world_test::Box({-1000, -1000, -1000}, {1000, 1000, 1000}), "Root");
        WorldObjectContext::SetRoot(m_Root);
    }
    void TearDown() override {
        WorldObjectContextGroup::DeleteAll();
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        WeaponTest::TearDown();
    }
    // A block of the box (without a shape when not solid), in the world.
    world_test::Block* Place(const AABoundingBox& box, bool solid = true) {
        auto* block = new world_test::Block(box, solid);
        block->UpdateContext();
        return block;
    }
    WorldObjectContext* m_Root = nullptr;
};
