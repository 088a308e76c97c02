// The usable-object list that the player walks (newest first, each object removing exactly its
// own entry) and the first slice of pickup items: their properties, the quick-save group, and
// what taking and giving back an item does without a network peer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "ai/AIPickupItem.h"
#include "ai/AIUsable.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "tests/ai/AITestEntity.h"

namespace {

// Adds nothing of its own, so what the list tests see comes from AIUsable's own construction and
// destruction.
class Lever : public AIUsable {};

// Copies the manager's list into a vector so that one comparison checks length and order together.
// The entries are compared as pointers only.
std::vector<AIUsable*> Listed(const AIManager& manager) {
    return {manager.GetUsables().begin(), manager.GetUsables().end()};
}

TEST(AIUsableTest, TheNewestStandsFirstAndEachLeavesItsOwnEntry) {
    AIManager manager;
    // Holds only while no earlier test has left a manager current. Nothing here clears it by hand:
    // the manager's destruction does, as the next test checks.
    EXPECT_EQ(AIManager::GetCurrent(), nullptr);
    // Must come before the levers are made, since they join the current manager's list while being
    // constructed and nothing hands them a manager later.
    AIManager::SetCurrent(&manager);
    auto first = std::make_unique<Lever>();
    auto second = std::make_unique<Lever>();
    auto third = std::make_unique<Lever>();
    EXPECT_EQ(Listed(manager), (std::vector<AIUsable*>{third.get(), second.get(), first.get()}));
    EXPECT_EQ(first->GetUsableManager(), &manager);

    // A clear flag keeps the object listed; the base answers the flag whoever asks.
    EXPECT_FALSE(second->IsUsable(nullptr));
    second->SetUsableFlag(true);
    EXPECT_TRUE(second->IsUsable(nullptr));

    // The order of removal covers each position: second goes from the middle of three, third from
    // the front of two, and first as the sole entry.
    second.reset();
    EXPECT_EQ(Listed(manager), (std::vector<AIUsable*>{third.get(), first.get()}));
    third.reset();
    EXPECT_EQ(Listed(manager), (std::vector<AIUsable*>{first.get()}));
    first.reset();
    EXPECT_TRUE(manager.GetUsables().empty());
}

TEST(AIUsableTest, AnObjectOutlivingItsManagerLeavesNothing) {
    auto manager = std::make_unique<AIManager>();
    AIManager::SetCurrent(manager.get());
    Lever lever;
    // The manager dies while the lever is still listed. It has to clear the lever's link to it, or
    // the lever's destructor at the end of the scope would reach into a freed list.
    manager.reset();
    EXPECT_EQ(AIManager::GetCurrent(), nullptr);
    EXPECT_EQ(lever.GetUsableManager(), nullptr);
    Lever orphan;  // made without a manager: in no list
    EXPECT_EQ(orphan.GetUsableManager(), nullptr);
}

class PowerCell : public AIPickupItem {
public:
    // Counts the calls and reports success, so a test can tell whether PickUp applied the item or
    // only hid it.
    bool Apply(AIEntity*) override {
        ++applied;
        return true;
    }
    int applied = 0;
};

// Shares the counter but answers that it is not carried, which sends PickUp down the path that
// leaves the carrier's item alone.
class Medkit : public PowerCell {
public:
    bool IsCarried() const override { return false; }
};

// Entity and carrier in one object, so the courier given to PickUp can then be asked what it
// carries.
class Courier : public AITestEntity, public AIPickupCarrier {};

class PickupItemTest : public ::testing::Test {
protected:
    // The registry is shared by the whole process and keeps its phase between tests, and the
    // quick-save test ends in a read phase.
    void SetUp() override { ObjectRegistry::Instance().SetPhase(PHASE_RUNNING); }
    void TearDown() override {
        // The remover set by a test captures that test's local vector by reference, so it must not
        // outlive the test.
        AIPickupItem::SetCollectedItemRemover(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
};

TEST_F(PickupItemTest, AFreshItemWritesItsFirstValues) {
    PowerCell cell;
    cell.WriteVariables();
    PQVariableSet* set = cell.GetVariableSet();
    struct Case {
        const char* name;
        const char* text;
    };
    // The values are compared as text, an enum by its name. PowerCell sets no type, so the one
    // expected here is AIPickupItem's own first value.
    const Case cases[] = {{"ReActivateTime", "0"}, {"TimeHidden", "0"},   {"NeverHide", "0"},
                          {"OnceOnly", "1"},       {"PickupRadius", "0.001"}, {"Type", "PICKUP_POWERCELL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(set->Find(c.name), nullptr);
        EXPECT_EQ(set->Find(c.name)->ToString(), c.text);
    }
    EXPECT_EQ(cell.GetStorageClass(), GameObject::STORAGE_INSTANCE);
    EXPECT_FALSE(cell.IsHidden());
    EXPECT_EQ(cell.GetPickupIndex(), -1);
}

TEST_F(PickupItemTest, PropertiesReadByNameAndTheHiddenFlagOnlyFromAQuickSave) {
    PowerCell card;
    PQVariableSet* set = card.GetVariableSet();
    set->Find("Type")->FromString("PICKUP_KEYCARD", false);
    set->Find("TimeHidden")->FromString("30", false);
    set->Find("NeverHide")->FromString("1", false);
    set->Find("PickupRadius")->FromString("2", false);
    card.ReadVariables();
    EXPECT_EQ(card.GetType(), PICKUP_KEYCARD);
    EXPECT_EQ(card.GetTimeHidden(), 30.0);
    EXPECT_TRUE(card.GetNeverHide());
    EXPECT_EQ(card.GetPickupRadius(), 2.0f);

    auto* group = set->FindAs<PQVariableSet>(AIPickupItem::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    // Makes the item's state differ from the false still held in the group, so each write below
    // shows whether it touched the group.
    card.SetAvailable(false);
    card.WriteVariables();  // a level file: the group keeps what it held
    EXPECT_FALSE(group->FindAs<PQVariableBool>("m_bHidden")->Get());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    card.WriteVariables();
    EXPECT_TRUE(group->FindAs<PQVariableBool>("m_bHidden")->Get());

    PowerCell restored;
    // Sets the stored variable and not the item's state. The same stored true is then read twice:
    // ignored in the running phase, taken in the quick-save read phase.
    restored.GetVariableSet()->FindAs<PQVariableSet>(AIPickupItem::kQuickSaveGroup)
        ->FindAs<PQVariableBool>("m_bHidden")->SetValue(true);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    restored.ReadVariables();
    EXPECT_FALSE(restored.IsHidden());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    restored.ReadVariables();
    EXPECT_TRUE(restored.IsHidden());
}

TEST_F(PickupItemTest, AnItemGivenBackLeavesTheCollectedSet) {
    std::vector<std::string> removed;
    AIPickupItem::SetCollectedItemRemover([&](const std::string& name) { removed.push_back(name); });
    PowerCell cell;
    cell.SetName("Cinder_PowerCell");
    // Hiding alone does not call the remover; making the item available again does, once, with the
    // item's name.
    cell.SetAvailable(false);
    EXPECT_TRUE(cell.IsHidden());
    EXPECT_TRUE(removed.empty());
    cell.SetAvailable(true);
    EXPECT_FALSE(cell.IsHidden());
    EXPECT_EQ(removed, std::vector<std::string>{"Cinder_PowerCell"});
    cell.PickUp(nullptr, false);
    EXPECT_TRUE(cell.IsHidden());
    cell.Reactivate();
    EXPECT_FALSE(cell.IsHidden());
}

TEST_F(PickupItemTest, TakenInAMultiplayerGameAnObjectiveItemIsCarriedAndAHealthItemUsedUp) {
    Courier courier;
    PowerCell cell;
    Medkit medkit;
    // Single player: the item only hides; its effect is the item's own business.
    cell.PickUp(&courier, true);
    EXPECT_EQ(cell.applied, 0);
    EXPECT_TRUE(cell.IsHidden());
    EXPECT_EQ(courier.GetCarriedItem(), nullptr);

    // Its existence alone switches PickUp to the multiplayer path, as it is passed to nothing. It
    // must stay alive for the rest of the test.
    MultiplayerGame game;
    // The cell is still hidden from the first PickUp, and being hidden does not stop it from being
    // applied and carried now.
    cell.PickUp(&courier, true);
    EXPECT_EQ(cell.applied, 1);
    EXPECT_EQ(courier.GetCarriedItem(), &cell);
    medkit.PickUp(&courier, true);
    EXPECT_EQ(medkit.applied, 1);
    EXPECT_TRUE(medkit.IsHidden());
    EXPECT_EQ(courier.GetCarriedItem(), &cell);
    // Without apply, nothing is given.
    PowerCell spare;
    spare.PickUp(&courier, false);
    EXPECT_EQ(spare.applied, 0);
    EXPECT_EQ(courier.GetCarriedItem(), &cell);
}

TEST(PickupTypeTest, TheTypesReadByName) {
    // Listed in the order of the enum's indices, because the loop compares each name's position
    // with GetIndex.
    const char* const names[] = {"PICKUP_HEALTH", "PICKUP_POWERCELL", "PICKUP_KEYCARD", "PICKUP_MINELAYERS",
                                 "PICKUP_EXPLOSIVES"};
    PQVariableEnum<ePickupType> type("Type");
    EXPECT_EQ(type.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(type.FromString(names[i], false));
        EXPECT_EQ(type.GetIndex(), i);
    }
    // One letter longer than a valid name: a name must match whole, not just at its beginning.
    EXPECT_FALSE(type.FromString("PICKUP_KEYCARDS", false));
}

}  // namespace
