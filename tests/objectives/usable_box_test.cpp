// Usable boxes: the region a player must stand in (a grown box, a sphere around a target, a
// terrain target's box), the usable flag, the prompts and the use icon on the HUD, the required
// item of a multiplayer game, the use reported to the objective manager, the properties a box
// writes, and the uses that other machines report by index.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "ai/AIPickupItem.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "models/ModelTerrain.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/WorldObjectUsableAABB.h"
#include "render/screen/TextElement.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceStringTable.h"
#include "tests/ai/AITestEntity.h"
#include "ui/TextBox.h"
#include "ui/hud/HUDManager.h"

namespace {

class Keycard : public AIPickupItem {
public:
    bool Apply(AIEntity*) override { return true; }
};

// A soldier who can carry an item.
class Courier : public AITestEntity, public AIPickupCarrier {};

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class UsableBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Manager = std::make_unique<AIManager>();
        AIManager::SetCurrent(m_Manager.get());
        HUDManager::Instance().CreateLevelElements();
    }
    void TearDown() override {
        m_Game.reset();
        HUDManager::DestroyInstance();
        ObjectiveManager::DestroyInstance();
        m_Manager.reset();
        Reset();
    }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    // A box of the given corners, read from its properties as a level would give them.
    static std::unique_ptr<WorldObjectUsableAABB> MakeBox(const std::string& name, Vec3 minimum, Vec3 maximum,
                                                          const char* activeArea = "1") {
        auto box = std::make_unique<WorldObjectUsableAABB>();
        box->SetName(name);
        PQVariableSet* set = box->GetVariableSet();
        auto* corners = set->FindAs<PQVariableSet>("AABB");
        corners->FindAs<PQVariableSetVector3>("Min")->SetValue(minimum);
        corners->FindAs<PQVariableSetVector3>("Max")->SetValue(maximum);
        set->Find("ActiveArea")->FromString(activeArea, false);
        return box;
    }
    // A user whose world box runs between the corners.
    template <class Entity = Courier>
    static std::unique_ptr<Entity> MakeUser(Vec3 minimum, Vec3 maximum) {
        auto user = std::make_unique<Entity>();
        user->SetModelBox(Box({0, 0, 0}, maximum - minimum));
        user->SetPosition(minimum);
        return user;
    }
    static TextBoxUserInfo& InfoBox() { return *HUDManager::Instance().GetElements().userInfoBox; }
    static std::wstring InfoText() {
        const auto& lines = InfoBox().GetLines();
        return lines.empty() ? L"" : lines.front()->GetElement()->text;
    }
    void StartMultiplayer(bool server) {
        m_Game = std::make_unique<MultiplayerGame>();
        m_Game->SetServer(server);
    }

    std::unique_ptr<AIManager> m_Manager;
    std::unique_ptr<MultiplayerGame> m_Game;
};

TEST_F(UsableBoxTest, TheBoxGrownByTheActiveAreaMustOverlapTheUser) {
    auto box = MakeBox("Usable_Well", {0, 0, 0}, {2, 2, 2});
    box->ReadVariables();
    box->SetUsableFlag(true);
    struct Case {
        const char* what;
        Vec3 minimum, maximum;
        bool usable;
    };
    const Case cases[] = {
        {"inside the margin", {2.5f, 0, 0}, {3.5f, 1, 1}, true},
        {"touching the margin only", {3, 0, 0}, {4, 1, 1}, false},
        {"below the margin", {0, -5, 0}, {1, -3, 1}, false},
        {"inside the box", {0.5f, 0.5f, 0.5f}, {1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto user = MakeUser(c.minimum, c.maximum);
        HUDManager::Instance().SetUseIconVisible(false);
        EXPECT_EQ(box->IsUsable(user.get()), c.usable);
        EXPECT_EQ(HUDManager::Instance().IsUseIconVisible(), c.usable);
    }

    // The flag clear: nothing, even inside.
    box->SetUsableFlag(false);
    HUDManager::Instance().SetUseIconVisible(false);
    auto inside = MakeUser({0.5f, 0.5f, 0.5f}, {1, 1, 1});
    EXPECT_FALSE(box->IsUsable(inside.get()));
    EXPECT_FALSE(HUDManager::Instance().IsUseIconVisible());
    EXPECT_TRUE(InfoBox().GetLines().empty());
    EXPECT_FALSE(box->IsUsable(nullptr));
}

TEST_F(UsableBoxTest, ATargetGivesASphereAndATerrainTargetItsBox) {
    auto marker = std::make_unique<AITestEntity>();
    marker->SetName("Cinder_Marker");
    marker->SetPosition({10, 0, 0});
    auto box = MakeBox("Usable_Marker", {0, 0, 0}, {2, 2, 2}, "1.5");
    box->GetVariableSet()->Find("TargetObject")->FromString("Cinder_Marker", false);
    box->ReadVariables();
    box->SetUsableFlag(true);
    EXPECT_EQ(box->GetTargetObject(), marker.get());
    EXPECT_FALSE(box->IsBoxFromTerrain());
    // The box is ignored: only the sphere of radius 1.5 around (10, 0, 0) counts.
    auto nearBox = MakeUser({2.5f, 0, 0}, {3.5f, 1, 1});
    EXPECT_FALSE(box->IsUsable(nearBox.get()));
    auto nearTarget = MakeUser({11, 0, 0}, {12, 1, 1});
    EXPECT_TRUE(box->IsUsable(nearTarget.get()));
    auto outside = MakeUser({11.6f, 0, 0}, {12, 1, 1});
    EXPECT_FALSE(box->IsUsable(outside.get()));

    // A target that died counts as none: the box is used again.
    marker.reset();
    EXPECT_EQ(box->GetTargetObject(), nullptr);
    EXPECT_TRUE(box->IsUsable(nearBox.get()));

    // A terrain target lends its world box, which is written as the box.
    auto terrain = std::make_unique<ModelTerrain>();
    terrain->SetName("Cinder_Ground");
    terrain->GetWorldBox() = Box({-20, -1, -20}, {20, 0, 20});
    auto ground = MakeBox("Usable_Ground", {0, 0, 0}, {0, 0, 0});
    ground->GetVariableSet()->Find("TargetObject")->FromString("Cinder_Ground", false);
    ground->ReadVariables();
    ground->SetUsableFlag(true);
    EXPECT_TRUE(ground->IsBoxFromTerrain());
    EXPECT_TRUE(ground->IsUsable(MakeUser({5, 0.5f, 5}, {6, 1.5f, 6}).get()));  // within 1 above it
    ground->WriteVariables();
    auto* corners = ground->GetVariableSet()->FindAs<PQVariableSet>("AABB");
    EXPECT_EQ(corners->FindAs<PQVariableSetVector3>("Min")->GetValue(), Vec3(-20, -1, -20));
    EXPECT_EQ(corners->FindAs<PQVariableSetVector3>("Max")->GetValue(), Vec3(20, 0, 20));
}

TEST_F(UsableBoxTest, PromptsShowInWhiteForATenthOfASecondAndBracketedWithoutATable) {
    auto table = std::make_unique<ResourceStringTable>();
    table->SetName("Cinder_Strings");
    auto box = MakeBox("Usable_Lever", {0, 0, 0}, {2, 2, 2});
    box->GetVariableSet()->Find("UsePrompt")->FromString("Cinder_Strings:CINDER_USE_LEVER", false);
    box->ReadVariables();
    box->SetUsableFlag(true);
    EXPECT_EQ(box->GetUsePrompt().Get(), table.get());
    table.reset();  // the prompt keeps its key
    auto user = MakeUser({0.5f, 0.5f, 0.5f}, {1, 1, 1});
    EXPECT_TRUE(box->IsUsable(user.get()));
    ASSERT_EQ(InfoBox().GetLines().size(), 1u);
    const TextBoxLine& line = *InfoBox().GetLines().front();
    EXPECT_EQ(line.GetElement()->text, L"[CINDER_USE_LEVER]");
    EXPECT_FLOAT_EQ(line.lifetime, 0.1f);
    EXPECT_EQ(line.red, 255.0f);
    EXPECT_EQ(line.green, 255.0f);
    EXPECT_EQ(line.blue, 255.0f);
    EXPECT_EQ(line.alpha, 255.0f);

    // Asked again every frame, the box keeps only the latest prompt; the pass hides the icon.
    EXPECT_TRUE(box->IsUsable(user.get()));
    EXPECT_EQ(InfoBox().GetLines().size(), 1u);
    EXPECT_TRUE(HUDManager::Instance().IsUseIconVisible());
    HUDManager::Instance().Update(nullptr, 0.0f);
    EXPECT_FALSE(HUDManager::Instance().IsUseIconVisible());

    // A box without any prompt shows the icon alone.
    auto silent = MakeBox("Usable_Silent", {0, 0, 0}, {2, 2, 2});
    silent->ReadVariables();
    silent->SetUsableFlag(true);
    HUDManager::Instance().CreateLevelElements();
    EXPECT_TRUE(silent->IsUsable(user.get()));
    EXPECT_TRUE(InfoBox().GetLines().empty());
    EXPECT_TRUE(HUDManager::Instance().IsUseIconVisible());
}

TEST_F(UsableBoxTest, SinglePlayerUsesReachTheObjectiveManagerWhateverIsCarried) {
    Keycard card;
    card.SetName("Cinder_Keycard");
    auto box = MakeBox("Usable_Door", {0, 0, 0}, {2, 2, 2});
    box->GetVariableSet()->Find("InvItem")->FromString("Cinder_Keycard", false);
    box->ReadVariables();
    box->SetUsableFlag(true);
    EXPECT_EQ(box->GetRequiredItem(), &card);
    EXPECT_EQ(ObjectiveManager::Instance().GetInventoryItems().count("Cinder_Keycard"), 1u);

    ObjectiveManager& objectives = ObjectiveManager::Instance();
    auto user = MakeUser({0.5f, 0.5f, 0.5f}, {1, 1, 1});  // carries nothing
    EXPECT_TRUE(box->IsUsable(user.get()));
    // A use that no objective awaits is ignored.
    box->Use(user.get());
    EXPECT_FALSE(objectives.IsObjectUsed("Usable_Door"));
    EXPECT_TRUE(objectives.GetUsedObjects().empty());
    objectives.AwaitObjectUse("Usable_Door");
    EXPECT_FALSE(objectives.IsObjectUsed("Usable_Door"));
    box->Use(user.get());
    EXPECT_TRUE(objectives.IsObjectUsed("Usable_Door"));
    // Waiting again sets it back.
    objectives.AwaitObjectUse("Usable_Door");
    EXPECT_FALSE(objectives.IsObjectUsed("Usable_Door"));

    // Single player ignores a use reported by index and one applied remotely.
    box->OnUsedRemotely(user.get(), true);
    EXPECT_FALSE(WorldObjectUsableAABB::OnUseReported(0, user.get()));
    EXPECT_FALSE(objectives.IsObjectUsed("Usable_Door"));
}

TEST_F(UsableBoxTest, MultiplayerNeedsTheRequiredItemAndUsesItUp) {
    Keycard card;
    card.SetName("Cinder_Keycard");
    Keycard other;
    other.SetName("Cinder_PowerCell");
    auto table = std::make_unique<ResourceStringTable>();
    table->SetName("Cinder_Strings");
    auto box = MakeBox("Usable_Door", {0, 0, 0}, {2, 2, 2});
    PQVariableSet* set = box->GetVariableSet();
    set->Find("InvItem")->FromString("Cinder_Keycard", false);
    set->Find("CannotUsePrompt")->FromString("Cinder_Strings:CINDER_NEED_KEYCARD", false);
    set->Find("UsePrompt")->FromString("Cinder_Strings:CINDER_OPEN_DOOR", false);
    box->ReadVariables();
    table.reset();
    box->SetUsableFlag(true);
    StartMultiplayer(true);
    box->RegisterWith(*m_Game);
    EXPECT_EQ(box->GetNetworkIndex(), 0);
    ObjectiveManager::Instance().AwaitObjectUse("Usable_Door");

    auto user = MakeUser({0.5f, 0.5f, 0.5f}, {1, 1, 1});
    user->SetCarriedItem(&other);
    EXPECT_FALSE(box->IsUsable(user.get()));
    EXPECT_FALSE(HUDManager::Instance().IsUseIconVisible());
    EXPECT_EQ(InfoText(), L"[CINDER_NEED_KEYCARD]");
    EXPECT_FLOAT_EQ(InfoBox().GetLines().front()->lifetime, 0.1f);

    user->SetCarriedItem(&card);
    EXPECT_TRUE(box->IsUsable(user.get()));
    EXPECT_EQ(InfoText(), L"[CINDER_OPEN_DOOR]");
    box->Use(user.get());
    EXPECT_EQ(user->GetCarriedItem(), nullptr);
    EXPECT_TRUE(ObjectiveManager::Instance().IsObjectUsed("Usable_Door"));

    // A user that carries nothing, or that cannot carry at all, is refused.
    EXPECT_FALSE(box->IsUsable(user.get()));
    auto creature = MakeUser<AITestEntity>({0.5f, 0.5f, 0.5f}, {1, 1, 1});
    EXPECT_FALSE(box->IsUsable(creature.get()));

    // A carried item that died is carried no more.
    {
        Keycard brief;
        user->SetCarriedItem(&brief);
    }
    EXPECT_EQ(user->GetCarriedItem(), nullptr);
}

TEST_F(UsableBoxTest, AClientUsesUpTheItemButOnlyTheServerReportsTheUse) {
    Keycard card;
    card.SetName("Cinder_Keycard");
    auto box = MakeBox("Usable_Door", {0, 0, 0}, {2, 2, 2});
    box->GetVariableSet()->Find("InvItem")->FromString("Cinder_Keycard", false);
    box->ReadVariables();
    box->SetUsableFlag(true);
    StartMultiplayer(false);
    ObjectiveManager::Instance().AwaitObjectUse("Usable_Door");
    auto user = MakeUser({0.5f, 0.5f, 0.5f}, {1, 1, 1});
    user->SetCarriedItem(&card);

    // Not known to the game: nothing happens.
    box->Use(user.get());
    EXPECT_EQ(user->GetCarriedItem(), &card);
    box->RegisterWith(*m_Game);
    // A user that cannot carry items is no human: nothing happens either.
    auto creature = MakeUser<AITestEntity>({0.5f, 0.5f, 0.5f}, {1, 1, 1});
    box->Use(creature.get());
    box->Use(user.get());
    EXPECT_EQ(user->GetCarriedItem(), nullptr);
    EXPECT_FALSE(ObjectiveManager::Instance().IsObjectUsed("Usable_Door"));
}

TEST_F(UsableBoxTest, UsesReportedByIndexCountOnlyForLiveUsableBoxes) {
    StartMultiplayer(true);
    ObjectiveManager& objectives = ObjectiveManager::Instance();
    auto box = MakeBox("Usable_Gate", {0, 0, 0}, {2, 2, 2});
    box->ReadVariables();
    box->RegisterWith(*m_Game);
    auto stray = std::make_unique<AITestEntity>();  // listed, but no usable box
    stray->SetName("Usable_Stray");
    const int32_t strayIndex = m_Game->RegisterUsable(stray.get());
    EXPECT_EQ(m_Game->RegisterUsable(nullptr), -1);
    objectives.AwaitObjectUse("Usable_Gate");
    objectives.AwaitObjectUse("Usable_Stray");

    for (int32_t index : {-1, 2, 1000, strayIndex}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(m_Game->GetUsableById(index) == nullptr, index != strayIndex);
        EXPECT_FALSE(WorldObjectUsableAABB::OnUseReported(index, nullptr));
    }
    EXPECT_FALSE(objectives.IsObjectUsed("Usable_Stray"));

    // An entry taken out of the game counts no more, though it is still listed.
    m_Game->ScheduleUsableRespawn(box->GetNetworkIndex(), false);
    EXPECT_EQ(m_Game->GetUsableById(box->GetNetworkIndex()), nullptr);
    EXPECT_EQ(m_Game->GetUsableEntry(box->GetNetworkIndex()), box.get());
    EXPECT_FALSE(WorldObjectUsableAABB::OnUseReported(box->GetNetworkIndex(), nullptr));
    m_Game->ScheduleUsableRespawn(box->GetNetworkIndex(), true);
    m_Game->ScheduleUsableRespawn(99, true);  // out of range: nothing
    EXPECT_TRUE(WorldObjectUsableAABB::OnUseReported(box->GetNetworkIndex(), nullptr));
    EXPECT_TRUE(objectives.IsObjectUsed("Usable_Gate"));

    // A box that died is no longer found by its index.
    const int32_t index = box->GetNetworkIndex();
    box.reset();
    EXPECT_EQ(m_Game->GetUsableById(index), nullptr);
    EXPECT_EQ(m_Game->GetUsableEntry(index), nullptr);
    EXPECT_FALSE(WorldObjectUsableAABB::OnUseReported(index, nullptr));
}

TEST_F(UsableBoxTest, AFreshBoxWritesItsFirstValuesAndCanBeUsedOnlyInQuickSaves) {
    WorldObjectUsableAABB box;
    PQVariableSet* set = box.GetVariableSet();
    EXPECT_EQ(set->Find("ActiveArea")->ToString(), "1");
    auto* corners = set->FindAs<PQVariableSet>("AABB");
    EXPECT_EQ(corners->FindAs<PQVariableSetVector3>("Min")->GetValue(), Vec3(0, 0, 0));
    EXPECT_EQ(corners->FindAs<PQVariableSetVector3>("Max")->GetValue(), Vec3(0, 0, 0));
    EXPECT_EQ(set->Find("TargetObject")->ToString(), "");
    EXPECT_EQ(set->Find("InvItem")->ToString(), "");
    EXPECT_FALSE(box.GetUsableFlag());
    EXPECT_EQ(box.GetStorageClass(), GameObject::STORAGE_INSTANCE);
    // The box never names a model: none of the world model's own properties.
    EXPECT_EQ(set->Find("ResourceRef"), nullptr);

    auto* group = set->FindAs<PQVariableSet>(WorldObjectUsableAABB::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    auto* canBeUsed = group->FindAs<PQVariableBool>("CanBeUsed");
    box.SetUsableFlag(true);
    box.WriteVariables();  // a level file: the group keeps what it held
    EXPECT_FALSE(canBeUsed->Get());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    box.WriteVariables();
    EXPECT_TRUE(canBeUsed->Get());

    // Read back: only a quick-save load takes the flag.
    box.SetUsableFlag(false);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    box.ReadVariables();
    EXPECT_FALSE(box.GetUsableFlag());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    box.ReadVariables();
    EXPECT_TRUE(box.GetUsableFlag());
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

TEST_F(UsableBoxTest, ANonWorldTargetOrANonPickupItemCountsAsNone) {
    auto lantern = std::make_unique<AITestEntity>();  // a world object, but no pickup item
    lantern->SetName("Cinder_Lantern");
    auto table = std::make_unique<ResourceStringTable>();  // no world object
    table->SetName("Cinder_Table");
    auto box = MakeBox("Usable_Odd", {0, 0, 0}, {2, 2, 2});
    PQVariableSet* set = box->GetVariableSet();
    set->Find("TargetObject")->FromString("Cinder_Table", false);
    set->Find("InvItem")->FromString("Cinder_Lantern", false);
    box->ReadVariables();
    EXPECT_EQ(box->GetTargetObject(), nullptr);
    EXPECT_EQ(box->GetRequiredItem(), nullptr);
    EXPECT_TRUE(ObjectiveManager::Instance().GetInventoryItems().empty());
    box->SetUsableFlag(true);
    StartMultiplayer(true);
    // No required item: any human may use it; the box's own region counts.
    EXPECT_TRUE(box->IsUsable(MakeUser({2.5f, 0, 0}, {3.5f, 1, 1}).get()));
}

}  // namespace
