// The soldier's weapons: the start weapons by type, the carried and pending weapons, the
// ammunition counts with the player's pickup feedback, manning and leaving a mounted double gun,
// dropping the weapon at death, the gun-on flag and the mounted gun's aim blend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIAnimation.h"
#include "ai/humans/AIHuman.h"
#include "core/Builder.h"
#include "core/PQVariableEnum.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "player/weapons/AIWeaponMoritiaMk2Shotgun.h"
#include "render/models/RenModelInstance.h"
#include "tests/models/ModelsSupport.h"
#include "ui/hud/HUDManager.h"

namespace {

using namespace models_test;

// A weapon of one carried type with a magazine the test sets.
template <eAIWeaponType Type>
class FakeWeapon : public AIWeapon {
    PQ_DECLARE_CLASS(FakeWeapon)
public:
    eAIWeaponType GetWeaponType() const override { return Type; }
    int32_t GetAmmo(int) const override { return magazine; }
    void SetRandomAmmo() override { magazine = 7; }
    int32_t magazine = 0;
};

// The weapon classes a build may not have yet: the fakes stand in under their names (a class
// the build has keeps its own builder).
const BuilderClassTemplate<FakeWeapon<AIWT_MORITIA_MK4>> kMk4(InternedName("class_AIWeaponMoritiaMk4"));
const BuilderClassTemplate<FakeWeapon<AIWT_MORITIA_MK2_SHOTGUN>> kShotgun(InternedName("class_AIWeaponMoritiaMk2Shotgun"));
const BuilderClassTemplate<FakeWeapon<AIWT_MORITIA_MK2_GRENADE>> kGrenade(InternedName("class_AIWeaponMoritiaMk2Grenade"));
const BuilderClassTemplate<FakeWeapon<AIWT_HEAVY_SHOTGUN>> kHeavy(InternedName("class_AIWeaponShotgun"));
const BuilderClassTemplate<FakeWeapon<AIWT_MORITIA_MK2_ZOOM>> kZoom(InternedName("class_AIWeaponMoritiaMk2Zoom"));
const BuilderClassTemplate<FakeWeapon<AIWT_MORITIA_MK2_CARBINE>> kCarbine(InternedName("class_AIWeaponMoritiaMk2Carbine"));
const BuilderClassTemplate<FakeWeapon<AIWT_ROCKET_LAUNCHER>> kRocket(InternedName("class_AIWeaponRocket"));
const BuilderClassTemplate<FakeWeapon<AIWT_RAILGUN>> kRail(InternedName("class_AIWeaponRailgun"));
const BuilderClassTemplate<FakeWeapon<AIWT_MISSILE_LAUNCHER>> kMissile(InternedName("class_AIWeaponMissile"));
const BuilderClassTemplate<FakeWeapon<AIWT_PSIOP_FAKE>> kFake(InternedName("class_AIWeaponPsiOpsFake"));

using MountedGun = FakeWeapon<AIWT_STATIC_DOUBLE>;

// The player's kind as far as the soldier's code asks: it is a player and hears its pickups.
class Recruit : public AIHuman {
    PQ_DECLARE_CLASS(Recruit)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_PLAYER || AIHuman::IsA(type); }
    void PlayPickupSound() override { ++pickupSounds; }
    void SwitchToWeapon(AIWeapon* weapon) override { SetActiveWeapon(weapon); }
    int pickupSounds = 0;
};

class HumanWeaponsTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        SeedRandomR250();
        m_Clock.Reset(10.0);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        ModelsTest::TearDown();
    }
    // A soldier of the type with its start weapons made.
    static std::unique_ptr<AIHuman> Armed(eAIHumanType type) {
        auto human = std::make_unique<AIHuman>();
        human->SetHumanType(type);
        // Without characters the type changes nothing else: its default is flagged here.
        human->ResetStartWeaponFlags();
        human->CreateStartWeapons();
        return human;
    }
    GameTime m_Clock;
};

TEST_F(HumanWeaponsTest, EachTypeStartsWithItsWeaponInHand) {
    const struct {
        eAIHumanType type;
        eAIWeaponType inHand;  // AIWT_NONE: nothing
    } cases[] = {
        {AIHUMAN_KELTAN_GRUNT, AIWT_MORITIA_MK2_SHOTGUN}, {AIHUMAN_KELTAN_SERGEANT, AIWT_MORITIA_MK2_SHOTGUN},
        {AIHUMAN_KELTAN_MARAUDER, AIWT_MORITIA_MK4},      {AIHUMAN_KELTAN_PSYOP, AIWT_PSIOP_FAKE},
        {AIHUMAN_PILOT, AIWT_NONE},                       {AIHUMAN_ACTOR, AIWT_NONE},
    };
    for (const auto& c : cases) {
        auto human = Armed(c.type);
        AIWeapon* weapon = human->GetActiveWeapon();
        if (c.inHand == AIWT_NONE) {
            EXPECT_EQ(weapon, nullptr) << c.type;
            EXPECT_FALSE(human->GetGunState()) << c.type;
            continue;
        }
        ASSERT_NE(weapon, nullptr) << c.type;
        EXPECT_EQ(weapon->GetWeaponType(), c.inHand);
        EXPECT_EQ(weapon->GetMode(), AIWEAPMODE_INHAND);
        EXPECT_EQ(weapon->GetHolder(), human.get());
        EXPECT_TRUE(human->IsOwnedWeapon(c.inHand));
        EXPECT_FALSE(human->GetStartWeapon(c.inHand));  // consumed
        // A second creation makes nothing.
        human->CreateStartWeapons();
        EXPECT_EQ(human->GetActiveWeapon(), weapon);
    }
    // In a multiplayer game every soldier starts with the Mk4.
    MultiplayerServerGame game;
    auto multiplayer = Armed(AIHUMAN_KELTAN_GRUNT);
    ASSERT_NE(multiplayer->GetActiveWeapon(), nullptr);
    EXPECT_EQ(multiplayer->GetActiveWeapon()->GetWeaponType(), AIWT_MORITIA_MK4);
}

TEST_F(HumanWeaponsTest, TheLowerTypeIsInHandAndTheOtherStowedAndHidden) {
    AIHuman human;
    auto* start = human.GetVariableSet()->FindAs<PQVariableSet>("StartWeapons");
    for (const char* slot : {"StartWeapon_Slot_1", "StartWeapon_Slot_2", "StartWeapon_Slot_3"})
        start->FindAs<PQVariableEnum<eAIWeaponType>>(slot)->Set(AIWT_NONE);
    start->FindAs<PQVariableBool>("AIWT_ROCKET_LAUNCHER")->SetValue(true);
    start->FindAs<PQVariableBool>("AIWT_MORITIA_MK2_SHOTGUN")->SetValue(true);
    human.ReadVariables();
    human.CreateStartWeapons();
    AIWeapon* shotgun = human.GetCarriedWeapon(AIWT_MORITIA_MK2_SHOTGUN);
    AIWeapon* rocket = human.GetCarriedWeapon(AIWT_ROCKET_LAUNCHER);
    ASSERT_NE(shotgun, nullptr);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(human.GetActiveWeapon(), shotgun);
    EXPECT_EQ(rocket->GetMode(), AIWEAPMODE_STOWED);
    EXPECT_FALSE(rocket->GetRenderInstance()->IsVisible());
    EXPECT_TRUE(shotgun->GetRenderInstance()->IsVisible());

    // A deleted weapon empties its slot.
    delete rocket;
    EXPECT_EQ(human.GetCarriedWeapon(AIWT_ROCKET_LAUNCHER), nullptr);
    EXPECT_FALSE(human.HasWeapon(AIWT_ROCKET_LAUNCHER));
}

TEST_F(HumanWeaponsTest, AQuickLoadOwnsTheLoadedWeaponsAgainAndMakesNone) {
    auto human = std::make_unique<AIHuman>();
    auto* loaded = new FakeWeapon<AIWT_MORITIA_MK4>;
    auto* gun = new MountedGun;
    human->AddWeapon(loaded);  // a soldier takes up nothing but a mounted gun
    human->SetActiveWeapon(loaded);
    loaded->SetOwner(nullptr, false);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    human->CreateStartWeapons();
    EXPECT_EQ(loaded->GetHolder(), human.get());
    EXPECT_EQ(human->GetCarriedWeapon(AIWT_MORITIA_MK2_SHOTGUN), nullptr);
    EXPECT_TRUE(human->GetStartWeapon(AIWT_MORITIA_MK2_SHOTGUN));  // not consumed

    // A mounted gun in hand is manned again only while the soldier is active.
    for (bool active : {false, true}) {
        human->SetSpecialModeValue(AIHSM_NONE);
        human->SetActiveWeapon(gun);
        human->SetActive(active);
        human->CreateStartWeapons();
        EXPECT_EQ(human->GetSpecialMode() == AIHSM_MANSTATICGUN, active);
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    human.reset();
    delete gun;
}

TEST_F(HumanWeaponsTest, AmmunitionStaysWithinItsMaximumAndOnlyTheLocalPlayerHearsIt) {
    const struct {
        bool player;
        int32_t kind, count, add;
        int32_t added;
        bool notice, sound;
    } cases[] = {
        {false, 1, 0, 25, 0, false, false},   // a soldier has no room
        {true, 1, 990, 25, 10, true, true},   // the room left
        {true, 1, 1000, 25, 0, true, false},  // full: a notice of 0, no sound
        {true, 0, 0, 25, 0, false, false},   // kind 0 has no notice
        {true, 8, 0, 25, 0, false, false},   // no such kind
        {true, 3, 10, -5, 0, false, false},  // a negative amount changes nothing
    };
    for (const auto& c : cases) {
        std::unique_ptr<AIHuman> human(c.player ? new Recruit : new AIHuman);
        if (c.player)
            for (int kind = 1; kind < AIHuman::kAmmoKinds; ++kind) human->SetMaxAmmo(kind, 1000);
        human->AddAmmo(c.kind, c.count);
        auto* recruit = dynamic_cast<Recruit*>(human.get());
        if (recruit) recruit->pickupSounds = 0;
        HUDManager::DestroyInstance();
        HUDManager& hud = HUDManager::Instance();
        EXPECT_EQ(human->AddAmmo(c.kind, c.add), c.added) << c.kind << " " << c.count;
        EXPECT_EQ(human->GetAmmo(c.kind), c.kind >= 0 && c.kind < 8 ? std::min(c.count, human->GetMaxAmmo(c.kind)) + c.added : 0);
        EXPECT_EQ(!hud.GetPickupNotices().empty(), c.notice) << c.kind << " " << c.count;
        if (c.notice) {
            EXPECT_EQ(hud.GetPickupNotices().front().kind, c.kind - 1);
            EXPECT_EQ(hud.GetPickupNotices().front().amount, c.added);
        }
        if (recruit) {
            EXPECT_EQ(recruit->pickupSounds > 0, c.sound) << c.kind << " " << c.count;
        }
    }
    // A remote player's copy counts but neither sounds nor shows.
    MultiplayerClientGame game;
    SetMultiplayerJoined(true);
    Recruit remote;
    remote.SetMaxAmmo(2, 100);
    HUDManager::DestroyInstance();
    HUDManager& hud = HUDManager::Instance();
    EXPECT_EQ(remote.AddAmmo(2, 5), 5);
    EXPECT_EQ(remote.pickupSounds, 0);
    EXPECT_TRUE(hud.GetPickupNotices().empty());
    EXPECT_TRUE(remote.IsRemoteCopy());
    // A take takes what is there.
    EXPECT_EQ(remote.TakeAmmo(2, 9), 5);
    EXPECT_EQ(remote.TakeAmmo(2, 9), 0);
    SetMultiplayerJoined(false);
    HUDManager::DestroyInstance();
}

TEST_F(HumanWeaponsTest, TheBestCarriedWeaponHasAmmunitionOrIsTheLowest) {
    AIHuman human;
    auto* carbine = new FakeWeapon<AIWT_MORITIA_MK2_CARBINE>;
    auto* rail = new FakeWeapon<AIWT_RAILGUN>;
    human.AddWeapon(rail);
    human.AddWeapon(carbine);
    EXPECT_EQ(human.GetBestCarriedWeapon(), carbine);  // all empty: the lowest type
    rail->magazine = 3;
    EXPECT_EQ(human.GetBestCarriedWeapon(), rail);
    human.SetSwitchWeapon(nullptr);
    EXPECT_EQ(human.GetSwitchWeapon(), rail);
    AIHuman empty;
    EXPECT_EQ(empty.GetBestCarriedWeapon(), nullptr);
}

TEST_F(HumanWeaponsTest, ManningStowsTheRifleAndLeavingTakesTheBest) {
    auto human = Armed(AIHUMAN_KELTAN_GRUNT);
    AIWeapon* rifle = human->GetActiveWeapon();
    ASSERT_NE(rifle, nullptr);
    // The build's own rifle starts loaded: emptied, the zoom rifle below is the one with ammunition.
    if (auto* real = dynamic_cast<AIWeaponMoritiaMk2Shotgun*>(rifle)) real->SetAmmo(0);
    auto* zoom = new FakeWeapon<AIWT_MORITIA_MK2_ZOOM>;
    zoom->magazine = 4;
    human->AddWeapon(zoom);
    // His body shows its look at a gun (its first component set) while he mans one.
    models_test::BoxModel body({}), atGun({});
    body.SetComponentSets({&atGun});
    RenModel* const ownModel = human->GetRenderInstance()->GetModel();
    human->GetRenderInstance()->SetModel(&body);
    auto* gun = new MountedGun;
    gun->SetMatrix(MatrixRotationY(1.5707964f) * MatrixTranslation(5, 0, 5));
    human->SwitchToWeapon(gun);
    EXPECT_EQ(human->GetActiveWeapon(), gun);
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_MANSTATICGUN);
    human->UpdateBounds();
    EXPECT_EQ(human->GetRenderInstance()->GetModel(), &atGun);
    EXPECT_EQ(rifle->GetDesiredMode(), AIWEAPMODE_STOWED);
    EXPECT_FALSE(rifle->GetRenderInstance()->IsVisible());
    EXPECT_NEAR(human->GetMatrixPosition().x, 4.0f, 1e-5f);  // one unit behind the gun
    EXPECT_EQ(gun->GetHolder(), human.get());
    // A soldier takes up nothing else.
    human->SwitchToWeapon(rifle);
    EXPECT_EQ(human->GetActiveWeapon(), gun);

    human->LeaveStaticGun();
    EXPECT_EQ(human->GetActiveWeapon(), zoom);  // the only one with ammunition
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_NONE);
    EXPECT_EQ(human->GetRenderInstance()->GetModel(), &body);
    human->GetRenderInstance()->SetModel(ownModel);
    EXPECT_EQ(gun->GetHolder(), nullptr);
    EXPECT_DOUBLE_EQ(human->GetKeyTime(2), 10.0);

    // Without a carried weapon the hand stays empty; a psi-ops soldier mans nothing.
    AIHuman bare;
    bare.SwitchToWeapon(gun);
    bare.LeaveStaticGun();
    EXPECT_EQ(bare.GetActiveWeapon(), nullptr);
    auto seer = Armed(AIHUMAN_KELTAN_PSYOP);
    seer->ManStaticGun(gun);
    EXPECT_NE(seer->GetActiveWeapon(), gun);
    delete gun;
}

TEST_F(HumanWeaponsTest, ADeadPsiOpsSoldierLeavesNoWeapon) {
    for (eAIHumanType type : {AIHUMAN_KELTAN_PSYOP, AIHUMAN_KELTAN_GRUNT}) {
        auto human = Armed(type);
        AIWeapon* weapon = human->GetActiveWeapon();
        ASSERT_NE(weapon, nullptr);
        human->DropActiveWeapon();
        EXPECT_EQ(human->GetActiveWeapon(), nullptr);
        EXPECT_FALSE(human->HasWeapon(weapon ? AIWT_PSIOP_FAKE : AIWT_NONE));
        const bool left = ObjectRegistry::Instance().FindLiveAs<AIWeapon>(weapon) != nullptr;
        EXPECT_EQ(left, type != AIHUMAN_KELTAN_PSYOP);
        if (left) {
            EXPECT_EQ(weapon->GetHolder(), nullptr);
            // The drop's random magazine: the stand-in's 7, or within the build's rifle's drop range.
            if (dynamic_cast<AIWeaponMoritiaMk2Shotgun*>(weapon)) {
                EXPECT_GE(weapon->GetAmmo(0), 0);
                EXPECT_LE(weapon->GetAmmo(0), 100);
            } else {
                EXPECT_EQ(weapon->GetAmmo(0), 7);
            }
            delete weapon;
        }
    }
}

TEST_F(HumanWeaponsTest, TheGunOffStaysHiddenWhenTheBodyShows) {
    auto human = Armed(AIHUMAN_KELTAN_GRUNT);
    AIWeapon* weapon = human->GetActiveWeapon();
    ASSERT_NE(weapon, nullptr);
    human->SetGunOn(false);
    EXPECT_FALSE(weapon->GetRenderInstance()->IsVisible());
    human->SetRender(true);
    EXPECT_FALSE(weapon->GetRenderInstance()->IsVisible());
    human->SetGunOn(true);
    human->SetRender(false);
    EXPECT_FALSE(weapon->GetRenderInstance()->IsVisible());
    human->SetRender(true);
    EXPECT_TRUE(weapon->GetRenderInstance()->IsVisible());
}

TEST_F(HumanWeaponsTest, PendingWeaponsWaitForAnEmptySlotOfTheirType) {
    Recruit recruit;
    recruit.SetMaxAmmo(1, 1000);
    recruit.AddAmmo(1, 40);
    recruit.CreatePendingWeapons(true);
    EXPECT_EQ(recruit.GetSavedAmmo()[1], 40);
    for (int t = 0; t < AIHuman::kCarriedWeapons; ++t) {
        const bool start = recruit.GetStartWeapon(eAIWeaponType(t));
        EXPECT_EQ(recruit.GetPendingWeapon(eAIWeaponType(t)) != nullptr, t < 8 && !start) << t;
    }
    AIWeapon* pending = recruit.GetPendingWeapon(AIWT_RAILGUN);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->GetMode(), AIWEAPMODE_STOWED);
    recruit.TakePendingWeapon(AIWT_RAILGUN);
    EXPECT_EQ(recruit.GetCarriedWeapon(AIWT_RAILGUN), pending);
    EXPECT_EQ(recruit.GetPendingWeapon(AIWT_RAILGUN), nullptr);
    // Nothing pending, or a carried weapon of the type already: nothing changes.
    recruit.TakePendingWeapon(AIWT_RAILGUN);
    EXPECT_EQ(recruit.GetCarriedWeapon(AIWT_RAILGUN), pending);
}

TEST_F(HumanWeaponsTest, TheMountedGunsAimBlendsTheNineAimSlotsWeightZeroIncluded) {
    SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
    ResourceObjectModel* model = MakeModel("Model_Gunner");
    std::vector<std::string> roles;
    for (int i = 0; i < 9; ++i) roles.push_back(kHumanAnimationSlots[59 + i].name);
    std::vector<ResourceObjectAnimation*> clips;
    for (size_t i = 0; i < roles.size(); ++i) {
        auto* clip = new ResourceObjectAnimation;
        clip->SetName("Clip_" + roles[i]);
        clip->GetPlayback().SetLength(float(i + 1));
        clips.push_back(clip);
        Load(ScriptObject("ResourceObjectAnimationSet", "Set_" + roles[i],
                          "\tAnimation Type: { \"" + roles[i] + "\" }\n\tAnimations: { [ \"" + clip->GetName() +
                              "\" ] }\n\tRef_Model: { \"Model_Gunner\" }\n"));
    }
    Load(ScriptObject("ResourceHumanCharacter", "Char_Gunner",
                      "\tHumanType: { \"AIHUMAN_KELTAN_MARAUDER\" }\n\tModel: { \"Model_Gunner\" }\n"));
    AIHuman human;
    human.SetHumanType(AIHUMAN_KELTAN_MARAUDER);
    ASSERT_EQ(human.GetModel(), model);
    const float weights[9] = {0.0f, 0.5f, 0.0f, 0.25f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f};
    AnimationBlendSet blend;
    human.BuildStaticGunAimBlend(weights, 0.5f, blend);
    ASSERT_EQ(blend.GetEntryCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(blend.GetEntry(i).animation, &clips[i]->GetPlayback());
        EXPECT_FLOAT_EQ(blend.GetEntry(i).time, 0.5f * float(i + 1));
        EXPECT_FLOAT_EQ(blend.GetEntry(i).weight, weights[i]);
    }
    SetPlaybackAnimationHooks({});
}

}  // namespace
