// The objective manager's bookkeeping: the objectives panel across a quick load, the saved
// group (and the older one that saves before it held), the deaths it hands to the kill tallies,
// the chime and banner of a new objective, and the multiplayer record of the inventory items.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "ai/CombatEntity.h"
#include "ai/KillTally.h"
#include "core/PQVariableList.h"
#include "core/PQVariableStringTableEntry.h"
#include "models/WorldObjectModel.h"
#include "objective_support.h"
#include "render/models/RenModelInstance.h"
#include "resources/ResourceStringTable.h"
#include "tests/audio/SoundFiles.h"

namespace {

using namespace objective_test;

// The keys of the panel's texts, joined by blanks.
std::string PanelKeys() {
    std::vector<ResourcePtr<ResourceStringTable>> texts;
    ObjectiveManager::Instance().GetObjectiveTexts(texts);
    std::string joined;
    for (const auto& text : texts) joined += (joined.empty() ? "" : " ") + text.GetKey().GetText();
    return joined;
}

class ObjectiveManagerTest : public ObjectiveTest {
protected:
    static PQVariableSet* Group(PQVariableSet& set) {
        return set.FindAs<PQVariableSet>(ObjectiveManager::kQuickSaveGroup);
    }
    static std::string Text(PQVariableSet& set, const char* member) { return Group(set)->Find(member)->ToString(); }
    template <class List>
    static std::vector<std::string> Elements(PQVariableSet& set, const char* member) {
        std::vector<std::string> texts;
        auto* list = Group(set)->FindAs<List>(member);
        for (size_t i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetElementName(i) + "=" + list->GetElementText(i));
        return texts;
    }
};

// Quick load inside objective 3 of 5: objective 3 is triggered again and the panel lists the
// global objective and the descriptions of 1 and 2 (not the designer phase between them), then,
// once 3 is past its preamble, 3's own.
TEST_F(ObjectiveManagerTest, AQuickLoadInsideTheThirdOfFiveListsThoseBeforeItThenItself) {
    auto level = [](const std::string& savedThird) {
        std::string text = Object("ResourceStringTable", "Texts") + Step("Third_Intro", 2);
        const struct {
            const char* name;
            const char* number;
            const char* extra;
        } objectives[] = {{"One", "1", ""},
                          {"Two", "2", ""},
                          {"Aside", "2.5", "\tDesigner Phase: { \"1\" }\n"},
                          {"Three", "3", "\tPreamble:\n\t{\n\t\tActions: { [ \"Third_Intro\" ] }\n\t}\n"},
                          {"Four", "4", ""},
                          {"Five", "5", ""}};
        for (const auto& o : objectives)
            text += Object("Objective", o.name,
                           std::string("\tNumber: { \"") + o.number + "\" }\n\tDescription: { \"Texts:OBJ_" + o.name +
                               "\" }\n" + o.extra + (std::string(o.name) == "Three" ? savedThird : ""));
        return text;
    };
    Load(level(""));
    ObjectiveManager& manager = ObjectiveManager::Instance();
    manager.SetGlobalObjective(ResourcePtr<ResourceStringTable>(Find<ResourceStringTable>("Texts"), InternedName("OBJ_Valley")));
    StartLevel();
    for (int frame = 0; frame < 20 && manager.GetCurrentObjective()->GetName() != "Three"; ++frame) Frame();
    ASSERT_EQ(manager.GetCurrentObjective()->GetName(), "Three");
    EXPECT_EQ(PanelKeys(), "OBJ_Valley OBJ_One OBJ_Two");
    PQVariableSet saved("QuickSave");
    manager.DeclareQuickSave(saved);
    manager.WriteQuickSave(saved);
    EXPECT_EQ(Text(saved, "CurrentObjective"), "3");
    EXPECT_EQ(Text(saved, "m_GlobalObjectives"), "Texts:OBJ_Valley");

    // The quick load: the level's objects go, the manager is emptied (here made anew) and they
    // come back from the save, the third in its preamble.
    for (Abstract* object : m_Objects) delete ObjectRegistry::Instance().FindLive(object);
    m_Objects.clear();
    ObjectiveManager::DestroyInstance();
    LoadSaved(level("\tQUICKSAVE_Objective:\n\t{\n\t\tm_pState: { \"Preamble\" }\n\t\tm_itrOA: { \"0\" }\n\t}\n"));
    ObjectiveManager& restored = ObjectiveManager::Instance();
    restored.ReadQuickSave(saved);
    restored.OrderObjectives();
    g_Log.clear();
    restored.ResumeCurrentObjective();
    restored.RebuildGlobalObjectives();
    ASSERT_NE(restored.GetCurrentObjective(), nullptr);
    EXPECT_EQ(restored.GetCurrentObjective()->GetName(), "Three");
    EXPECT_EQ(g_Log, (std::vector<std::string>{"trigger Third_Intro", "process Third_Intro"}));
    EXPECT_EQ(PanelKeys(), "OBJ_Valley OBJ_One OBJ_Two");
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(restored.GetCurrentObjective()->GetState(), ObjectiveState_Main::Instance());
    EXPECT_EQ(PanelKeys(), "OBJ_Valley OBJ_One OBJ_Two OBJ_Three");
}

// The six members in the group: the used-object table as two lists in name order, the collected
// items, the global objective, the time; and the older group is never written.
TEST_F(ObjectiveManagerTest, TheSavedGroupHoldsTheBookkeeping) {
    ObjectiveManager& manager = ObjectiveManager::Instance();
    manager.AwaitObjectUse("Winch_B");
    manager.AwaitObjectUse("Winch_A");
    manager.SetObjectUsed("Winch_B");
    manager.AddCollectedItem("Cage_Key");
    manager.AddCollectedItem("Ash_Map");
    manager.Process(2.5);  // no objective: only the time counts
    PQVariableSet saved("QuickSave");
    manager.DeclareQuickSave(saved);
    manager.WriteQuickSave(saved);
    EXPECT_EQ(Text(saved, "CurrentObjective"), "-1");  // none is current
    EXPECT_EQ(Elements<PQVariableListString>(saved, "ObjectUseGUID"),
              (std::vector<std::string>{"Name=Winch_A", "Name=Winch_B"}));
    EXPECT_EQ(Elements<PQVariableListBool>(saved, "ObjectUseFlag"), (std::vector<std::string>{"Flag=0", "Flag=1"}));
    EXPECT_EQ(Elements<PQVariableListString>(saved, "ObjectsCollected"),
              (std::vector<std::string>{"Name=Ash_Map", "Name=Cage_Key"}));
    EXPECT_EQ(Text(saved, "m_TimeElapsed"), "2.5");
    std::ostringstream written;
    saved.WriteText(written, 0);
    EXPECT_EQ(written.str().find(ObjectiveManager::kOlderQuickSaveGroup), std::string::npos);
}

// Reading the group: lists of one length restore everything; lists of different lengths only the
// current Number (the used objects stay empty, nothing else is taken); a save holding only the
// older group gives its Number alone.
TEST_F(ObjectiveManagerTest, ASavedGroupIsReadWholeOnlyWhenItsObjectUseListsAgree) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> flags;
        bool newGroup;
        float expectedNumber;
        size_t expectedUsed;
        bool restored;  // the collected items, the global objective and the time
    };
    const Case cases[] = {
        {"lists of one length", {"Gate", "Winch"}, {"1", "0"}, true, 4.0f, 2, true},
        {"a flag too few", {"Gate", "Winch"}, {"1"}, true, 4.0f, 0, false},
        {"a name too few", {"Gate"}, {"1", "0"}, true, 4.0f, 0, false},
        {"only the older group", {}, {}, false, 7.0f, 0, false},
    };
    Make<ResourceStringTable>("Texts");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectiveManager::DestroyInstance();
        ObjectiveManager& manager = ObjectiveManager::Instance();
        manager.AwaitObjectUse("Before");  // what the load had before
        manager.AddCollectedItem("Kept");
        PQVariableSet saved("QuickSave");
        manager.DeclareQuickSave(saved);
        if (c.newGroup) {
            PQVariableSet* group = Group(saved);
            group->Find("CurrentObjective")->FromString("4", true);
            for (const std::string& name : c.names)
                group->FindAs<PQVariableListString>("ObjectUseGUID")->AppendFromString("Name", name, true);
            for (const std::string& flag : c.flags)
                group->FindAs<PQVariableListBool>("ObjectUseFlag")->AppendFromString("Flag", flag, true);
            group->FindAs<PQVariableListString>("ObjectsCollected")->AppendFromString("Name", "Lamp", true);
            group->Find("m_GlobalObjectives")->FromString("Texts:OBJ_SAVED", true);
            group->Find("m_TimeElapsed")->FromString("99", true);
        } else {
            saved.FindAs<PQVariableSet>(ObjectiveManager::kOlderQuickSaveGroup)
                ->Find("m_CurrentObjective")
                ->FromString("7", true);
        }
        manager.ReadQuickSave(saved);
        EXPECT_EQ(manager.GetSavedCurrentNumber(), c.expectedNumber);
        if (c.newGroup) {
            EXPECT_EQ(manager.GetUsedObjects().size(), c.expectedUsed);
            EXPECT_FALSE(manager.GetUsedObjects().count("Before"));
        } else {
            EXPECT_TRUE(manager.GetUsedObjects().count("Before"));
        }
        EXPECT_EQ(manager.IsItemCollected("Lamp"), c.restored);
        EXPECT_EQ(manager.IsItemCollected("Kept"), !c.restored);
        EXPECT_EQ(manager.GetTimeElapsed(), c.restored ? 99.0 : 0.0);
        EXPECT_EQ(manager.GetGlobalObjective().GetKey().GetText(), c.restored ? "OBJ_SAVED" : "");
        EXPECT_EQ(manager.IsObjectUsed("Gate"), c.restored);
    }
}

// A combatant of one kind, as the tallies see it.
class TestCombatant : public CombatEntity {
public:
    explicit TestCombatant(eAITypeID type) : m_Type(type) {}
    bool IsA(eAITypeID type) const override { return type == m_Type || type == AITYPEID_ENTITY; }
    std::string GetObjectName() const override { return "Combatant"; }
    const AIGroup* GetGroup() const override { return nullptr; }
    Vec3 GetPosition() const override { return {}; }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return AIMODE_DEAD; }
    float GetHealth() const override { return 0.0f; }

private:
    eAITypeID m_Type;
};

TEST_F(ObjectiveManagerTest, DeathsReachTheTalliesOnlyWhileAnObjectiveIsCurrent) {
    KillTally tally;
    tally.SetType(AITYPEID_BUG);
    tally.SetCounting(true);
    TestCombatant bug(AITYPEID_BUG), human(AITYPEID_HUMAN);
    ObjectiveManager& manager = ObjectiveManager::Instance();
    manager.RegisterDeath(&bug, nullptr);  // no objective yet
    EXPECT_EQ(tally.GetCount(), 0);
    auto* objective = Make<Objective>("Cull");
    Make<TestStepAction>("Cull_Wait")->m_Frames = 100;
    objective->SetActions(Objective::LIST_PREAMBLE, {Find<ObjectiveAction>("Cull_Wait")});
    StartLevel();
    manager.RegisterDeath(&bug, &human);
    manager.RegisterDeath(&human, &bug);
    EXPECT_EQ(tally.GetCount(), 1);
    delete objective;  // the current objective went: none is current
    manager.RegisterDeath(&bug, nullptr);
    EXPECT_EQ(tally.GetCount(), 1);
}

// The chime of a new objective: made from "SndGameObjectiveAdded" once, played now and beside
// the others (flags 9), stopped and played again at the next announcement; without the sound the
// banner still shows.
class AnnouncementTest : public ObjectiveManagerTest {
protected:
    AnnouncementTest() : m_Guard(m_Root.Path()) {}
    void SetUp() override {
        ObjectiveManagerTest::SetUp();
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
    }
    void TearDown() override {
        ObjectiveManagerTest::TearDown();
        AudioPlayableManager::DestroyInstance();
    }
    TempFolder m_Root{"chime"};
    DataRootGuard m_Guard;
};

TEST_F(AnnouncementTest, TheChimePlaysWithEachBannerAndTheBannerShowsWithoutIt) {
    HUDManager::Instance().CreateLevelElements();
    ObjectiveManager& manager = ObjectiveManager::Instance();
    manager.AnnounceNewObjective();  // no sound yet: silent
    EXPECT_TRUE(HUDManager::Instance().IsBannerVisible());
    EXPECT_EQ(manager.GetNewObjectivePlayable(), nullptr);

    const std::string path = m_Root.Path() + "/Sounds/chime.wav";
    std::filesystem::create_directories(m_Root.Path() + "/Sounds");
    const sound_test::Bytes wave = sound_test::Wave(sound_test::Pattern(4000));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
    auto* chime = sound_test::MakeResource(ObjectiveManager::kNewObjectiveSound,
                                           {{"Filename", DataRootNode().GetFullPath() + "Sounds\\chime.wav"}});
    m_Objects.push_back(chime);
    ASSERT_TRUE(chime->IsLoaded());
    HUDManager::Instance().SetBannerVisible(false);
    manager.AnnounceNewObjective();
    AudioPlayable* playable = manager.GetNewObjectivePlayable();
    ASSERT_NE(playable, nullptr);
    AudioPlayableManager& audio = AudioPlayableManager::Instance();
    ASSERT_FALSE(audio.GetPlayLog().empty());
    EXPECT_EQ(audio.GetPlayLog().back().playable, playable);
    EXPECT_EQ(audio.GetPlayLog().back().flags, 9u);
    EXPECT_TRUE(audio.IsSounding(playable));
    EXPECT_TRUE(HUDManager::Instance().IsBannerVisible());
    manager.AnnounceNewObjective();
    EXPECT_EQ(manager.GetNewObjectivePlayable(), playable);  // the same one, started again
    EXPECT_EQ(audio.GetPlayCount(), 2u);
    EXPECT_EQ(chime->GetPlayableCount(), 1u);
    ObjectiveManager::DestroyInstance();  // gives the chime back
    EXPECT_EQ(chime->GetPlayableCount(), 0u);
}

// The game-state record of a multiplayer game: item i (in name order) collected at byte 20 + i
// and used at 25 + i. An item picked up on the server is hidden on the client that reads the
// record and shown again when a record no longer marks it; an item used at an awaited object
// marks that object used. Items beyond five, and records shorter than 30 bytes, are left alone.
TEST_F(ObjectiveManagerTest, TheRecordCarriesTheFirstFiveInventoryItemsInNameOrder) {
    const std::vector<std::string> items = {"Gem", "Cage_Key", "Fuse", "Bolt", "Lens", "Map", "Zinc"};
    std::vector<WorldObjectModel*> models;
    for (const std::string& item : items) {
        auto* model = Make<WorldObjectModel>(item);
        model->SetRender(true);
        models.push_back(model);
    }
    auto shown = [&](const std::string& item) {
        return models[size_t(std::find(items.begin(), items.end(), item) - items.begin())]->GetRenderInstance()->IsVisible();
    };
    ObjectiveManager& server = ObjectiveManager::Instance();
    for (const std::string& item : items) server.AddInventoryItem(item);
    server.AwaitObjectUse("Winch");
    server.AwaitObjectUse("Gate");
    server.SetItemUsedAt("Fuse", "Winch");
    server.SetItemUsedAt("Fuse", "Gate");  // the later use replaces the earlier
    server.SetItemUsedAt("Lens", "Not_Awaited");
    server.SetObjectUsed("Gate");
    server.AddCollectedItem("Cage_Key");
    server.AddCollectedItem("Map");  // the sixth in name order: beyond the record
    std::array<uint8_t, 32> record;
    record.fill(0xEE);
    server.WriteObjectUseState(record);
    // Bolt, Cage_Key, Fuse, Gem, Lens.
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 20, record.begin() + 25), (std::vector<uint8_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 25, record.begin() + 30), (std::vector<uint8_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(record[19], 0xEE);
    EXPECT_EQ(record[30], 0xEE);

    // The client has the same items and waits for the same objects.
    ObjectiveManager::DestroyInstance();
    ObjectiveManager& client = ObjectiveManager::Instance();
    for (const std::string& item : items) client.AddInventoryItem(item);
    client.AwaitObjectUse("Gate");
    client.SetItemUsedAt("Fuse", "Gate");
    client.AddCollectedItem("Gem");
    client.ReadObjectUseState(record);
    EXPECT_EQ(client.GetCollectedItems(), (std::set<std::string>{"Cage_Key"}));
    EXPECT_FALSE(shown("Cage_Key"));
    EXPECT_TRUE(shown("Gem"));
    EXPECT_TRUE(client.IsObjectUsed("Gate"));
    // The server no longer marks it: shown again.
    record[21] = 0;
    client.ReadObjectUseState(record);
    EXPECT_TRUE(shown("Cage_Key"));
    EXPECT_TRUE(client.GetCollectedItems().empty());
    // Nothing beyond the fifth item, and nothing of a short record.
    models[5]->SetRender(false);
    record[21] = 1;
    client.ReadObjectUseState(std::span<const uint8_t>(record.data(), 29));
    EXPECT_TRUE(shown("Cage_Key"));
    client.ReadObjectUseState(record);
    EXPECT_FALSE(shown("Map"));
    EXPECT_TRUE(shown("Zinc"));
    std::array<uint8_t, 29> shortRecord;
    shortRecord.fill(0xEE);
    client.WriteObjectUseState(shortRecord);
    EXPECT_EQ(shortRecord[21], 0xEE);
}

}  // namespace
