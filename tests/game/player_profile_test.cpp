// Player profiles: defaults, the binding block, unlocked items, the score they own, and the
// text they are kept in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "ai/ScoreValues.h"
#include "profile_support.h"

namespace {

// Every binding variable in stored order with its default, as a fresh profile writes it.
const char* const kBlockOrder[] = {
    "BindLookUp1", "BindLookUp2", "BindLookDown1", "BindLookDown2", "BindLookLeft1",
    "BindLookLeft2", "BindLookRight1", "BindLookRight2", "InvertMouse", "MouseSensitivity",
    "CameraShake", "BindMoveForward1", "BindMoveForward2", "BindMoveBackward1",
    "BindMoveBackward2", "BindStrafeLeft1", "BindStrafeLeft2", "BindStrafeRight1",
    "BindStrafeRight2", "BindMoveUp1", "BindMoveUp2", "BindMoveDown1", "BindMoveDown2",
    "BindJump1", "BindJump2", "BindCrouch1", "BindCrouch2", "BindFirePrimary1",
    "BindFirePrimary2", "BindFireSecondary1", "BindFireSecondary2", "BindReload1",
    "BindReload2", "BindGrenade1", "BindGrenade2", "BindNextWeapon1", "BindNextWeapon2",
    "BindPrevWeapon1", "BindPrevWeapon2", "BindTorch1", "BindTorch2", "BindShowInfo1",
    "BindShowInfo2", "BindUse1", "BindUse2", "BindQuickload1", "BindQuickload2",
    "BindQuicksave1", "BindQuicksave2", "BindMPChat1", "BindMPChat2", "BindMPTeamChat1",
    "BindMPTeamChat2", "BindTakeScreenshot1", "BindTakeScreenshot2",
};
// Bindings take two slots each, the second 0 by default. The three single values, 0, 5 and 1 at
// indices 8 to 10, break that rhythm, so pairs start at even indices in the first group and at odd
// ones from index 11 on. 1000 and 1001 are mouse buttons 0 and 1, as the decoding test shows.
const int32_t kBlockDefaults[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1,                          // Look
    17, 0, 31, 0, 30, 0, 32, 0, 16, 0, 44, 0, 57, 0, 46, 0,   // Move
    1000, 0, 1001, 0, 19, 0, 34, 0, 27, 0, 26, 0,             // Shoot
    33, 0, 15, 0, 18, 0, 67, 0, 63, 0, 20, 0, 21, 0, 87, 0,   // Interact
};
// The tests walk both tables with one index, so a table that is too short or too long has to fail
// at compile time.
static_assert(std::size(kBlockOrder) == PlayerProfile::kBindingValueCount);
static_assert(std::size(kBlockDefaults) == PlayerProfile::kBindingValueCount);

// The variables of the four binding groups, in declaration order.
std::vector<PQVariable*> BindingVariables(PlayerProfile& profile) {
    std::vector<PQVariable*> out;
    for (const char* group : {"Look", "Move", "Shoot", "Interact"}) {
        auto* set = profile.GetVariableSet()->FindAs<PQVariableSet>(group);
        // ASSERT macros need a function that returns void, so a missing group is only recorded and
        // then skipped. The result is shorter in that case, and callers must check its size before
        // indexing the tables with it.
        EXPECT_NE(set, nullptr) << group;
        if (set)
            for (PQVariable* variable : set->GetMembers()) out.push_back(variable);
    }
    return out;
}

TEST(PlayerProfile, AFreshProfileWritesEveryDefaultAndTheBlockInOrder) {
    PlayerProfile profile;
    // Brings the variables up to date with the members; the checks below read the variables.
    profile.WriteVariables();
    PQVariableSet* set = profile.GetVariableSet();
    ASSERT_EQ(set->GetCount(), 5u);
    const char* groups[] = {"Profile", "Look", "Move", "Shoot", "Interact"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(set->GetMembers()[i]->GetName(), groups[i]);

    auto* group = set->FindAs<PQVariableSet>("Profile");
    ASSERT_NE(group, nullptr);
    std::vector<std::string> names;
    for (PQVariable* variable : group->GetMembers()) names.push_back(variable->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Language", "LastLevelPlayed",
                                               "LastLevelAttackLevelPlayed", "HUDAlphaModifier",
                                               "HUDCrosshairAlphaModifier", "Score",
                                               "UnlockedItemIDs"}));
    EXPECT_EQ(group->Find("Name")->ToString(), "UNKNOWN");
    EXPECT_EQ(group->Find("Language")->ToString(), "0");
    EXPECT_EQ(group->Find("HUDAlphaModifier")->ToString(), "1");
    EXPECT_EQ(group->Find("HUDCrosshairAlphaModifier")->ToString(), "1");
    EXPECT_EQ(profile.GetDifficulty(), 1);
    // A profile has no score until it is given a name, although its name variable already reads
    // UNKNOWN. Code using a fresh profile must expect null here.
    EXPECT_EQ(profile.GetScore(), nullptr);

    const std::vector<PQVariable*> block = BindingVariables(profile);
    // Stops the test on a wrong count, since the loop indexes the two 55-entry tables by position
    // in this list.
    ASSERT_EQ(block.size(), 55u);
    for (size_t i = 0; i < block.size(); ++i) {
        EXPECT_EQ(block[i]->GetName(), kBlockOrder[i]);
        EXPECT_EQ(block[i]->GetTypeName(), "int") << kBlockOrder[i];
        EXPECT_EQ(block[i]->ToString(), std::to_string(kBlockDefaults[i])) << kBlockOrder[i];
        // Slot i of the raw block and variable i of the flattened groups are the same setting.
        // Moving one without the other would load values into the wrong binding.
        EXPECT_EQ(profile.GetBindingBlock()[i], kBlockDefaults[i]) << kBlockOrder[i];
    }
}

TEST(PlayerProfile, PairsReadAndWriteTheirOwnSlots) {
    PlayerProfile profile;
    profile.SetBindJump(40, 1002);
    EXPECT_EQ(profile.GetBindJump(0), 40);
    EXPECT_EQ(profile.GetBindJump(1), 1002);
    // Look right fills slots 6 and 7, the three single values take 8 to 10, and move forward
    // starts at 11. Writing on both sides of the gap shows that neither setter spills into it.
    profile.SetBindLookRight(5, 6);
    profile.SetBindMoveForward(7, 8);
    EXPECT_EQ(profile.GetMouseSensitivity(), 5);  // between the two, untouched
    EXPECT_EQ(profile.GetBindingBlock()[6], 5);
    EXPECT_EQ(profile.GetBindingBlock()[11], 7);
    profile.SetBindTakeScreenshot(1, 2);
    // Slot 54 is the last of the 55, so this pair checks the end of the block.
    EXPECT_EQ(profile.GetBindingBlock()[54], 2);
}

// Zero and negative values are unbound, 1 to 999 are key codes as they stand, and from 1000 on the
// code is the value less 1000, so 1002 is button 2. The sign has to be settled before that
// subtraction, because INT32_MIN less 1000 would overflow.
TEST(PlayerProfile, StoredBindingsDecodeToKeysAndMouseButtons) {
    using D = PlayerProfile::DecodedBinding;
    struct Case {
        int32_t value;
        D::eKind kind;
        int32_t code;
    } cases[] = {
        {0, D::UNBOUND, 0},       {-1, D::UNBOUND, 0},       {1, D::KEY, 1},
        {57, D::KEY, 57},         {999, D::KEY, 999},        {1000, D::MOUSE_BUTTON, 0},
        {1002, D::MOUSE_BUTTON, 2}, {INT32_MIN, D::UNBOUND, 0},
    };
    for (const Case& c : cases) {
        const D decoded = PlayerProfile::DecodeBinding(c.value);
        EXPECT_EQ(decoded.kind, c.kind) << c.value;
        EXPECT_EQ(decoded.code, c.code) << c.value;
    }
}

TEST(PlayerProfile, UnlockingAddsEachIdOnce) {
    PlayerProfile profile;
    EXPECT_TRUE(profile.UnlockItem(5));
    EXPECT_FALSE(profile.UnlockItem(5));
    // The return value counts only new ids: 3 is new, 5 is already held and the second 3 is a
    // repeat, so 1. The list keeps the order in which ids were first unlocked.
    EXPECT_EQ(profile.UnlockItems({3, 5, 3}), 1);
    EXPECT_EQ(profile.GetUnlockedItemIDs(), (std::vector<int32_t>{5, 3}));

    // Ids at the ends of the range, 0 and -1 are ids like any other; so are ids that share a
    // slot of the table (65,536 apart) and thousands of them, through every growth of the table.
    for (int32_t id : {0, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_TRUE(profile.UnlockItem(id)) << id;
        EXPECT_FALSE(profile.UnlockItem(id)) << id;
    }
    std::vector<int32_t> many;
    // Odd steps give positive multiples of 65,536 and even ones give zero or negative multiples of
    // 7, so all 5000 ids differ. The largest, 4999 * 65536 = 327,614,464, still fits in 32 bits.
    for (int32_t i = 0; i < 5000; ++i) many.push_back(i % 2 ? i * 65536 : -i * 7);
    EXPECT_EQ(profile.UnlockItems(many), 4999);  // 0 (the first) is held already
    EXPECT_EQ(profile.UnlockItems(many), 0);
    // Clearing has to empty the lookup table along with the list. If the table kept its entries, 5
    // would still count as held and the next call would return false.
    profile.ClearUnlockedItems();
    EXPECT_TRUE(profile.UnlockItem(5));
    EXPECT_TRUE(profile.GetUnlockedItemIDs() == std::vector<int32_t>{5});

    // A list booked into a profile that holds nothing yet (its table never made), repeats
    // within the list itself, and ids that went in as a list found by the single test.
    PlayerProfile fresh;
    EXPECT_EQ(fresh.UnlockItems({}), 0);
    // Two of the four are new, 8 and -1. The repeats of 8 must be caught against ids added earlier
    // in the same call, not only against those held before it.
    EXPECT_EQ(fresh.UnlockItems({8, 8, -1, 8}), 2);
    EXPECT_EQ(fresh.GetUnlockedItemIDs(), (std::vector<int32_t>{8, -1}));
    EXPECT_FALSE(fresh.UnlockItem(-1));
    EXPECT_TRUE(fresh.UnlockItem(9));
}

TEST(PlayerProfile, RenamingMakesANewScoreAndTheSameNameKeepsIt) {
    PlayerProfile profile;
    profile.SetProfileName("Harlan");
    PlayerScore* first = profile.GetScore();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetProfileName(), "Harlan");
    // A non-zero total marks this score, so a replacement can be told from it by its contents.
    first->m_TotalCampaignScore = 90;
    profile.SetProfileName("Harlan");
    EXPECT_EQ(profile.GetScore(), first);
    // The earlier pointer is not used after this rename. The new score is recognised by its name
    // and its zero total, because a new object may be given the address of a freed one and
    // comparing pointers would then mislead.
    profile.SetProfileName("harlan");  // case matters
    ASSERT_NE(profile.GetScore(), nullptr);
    EXPECT_NE(profile.GetScore()->GetProfileName(), "Harlan");
    EXPECT_EQ(profile.GetScore()->m_TotalCampaignScore, 0);
}

TEST(PlayerProfile, ConstructionMakesSureTheScoreTableExists) {
    // Removes the shared table, if there is one, so that the constructor below has to provide it.
    delete ScoreValues::Instance();
    PlayerProfile profile;
    // Asks the registry for a live object and does not just test for null, since a pointer left
    // over from the delete above would be non-null too.
    EXPECT_NE(ObjectRegistry::Instance().FindLiveAs<ScoreValues>(ScoreValues::Instance()), nullptr);
}

TEST(PlayerProfile, NamesThatCannotBeAPlainProfileFileAreRefused) {
    using P = PlayerProfile;
    // The length limit is inclusive: 255 characters pass and 256 do not. The name with an embedded
    // zero byte is built with an explicit length of 5; without it the string would end at the zero
    // and become a plain, acceptable "nul". Spaces are allowed, but a dot is refused wherever it
    // stands.
    struct Case {
        std::string name;
        P::eNameCheck expected;
    } cases[] = {
        {"DEFAULT", P::NAME_OK},
        {"Sgt Orrin Vasquel", P::NAME_OK},
        {"", P::NAME_EMPTY},
        {std::string(256, 'a'), P::NAME_TOO_LONG},
        {std::string(255, 'a'), P::NAME_OK},
        {"..", P::NAME_BAD_CHARACTER},
        {".", P::NAME_BAD_CHARACTER},
        {"../settings", P::NAME_BAD_CHARACTER},
        {"a/b", P::NAME_BAD_CHARACTER},
        {"a\\b", P::NAME_BAD_CHARACTER},
        {"C:x", P::NAME_BAD_CHARACTER},
        {"tab\there", P::NAME_BAD_CHARACTER},
        {std::string("nul\0x", 5), P::NAME_BAD_CHARACTER},
        {"what?", P::NAME_BAD_CHARACTER},
        {"dot.name", P::NAME_BAD_CHARACTER},  // would be listed as a file with an extension
    };
    for (const Case& c : cases) EXPECT_EQ(P::CheckProfileName(c.name), c.expected) << c.name;
}

TEST(PlayerProfile, WrittenAndReadBackEveryFieldIsEqual) {
    // Lives outside the block below, so the text is all that is carried over once the first
    // profile and its score are gone.
    std::string text;
    {
        PlayerProfile profile;
        profile.SetProfileName("Tamsin Rook");
        // The profile name and the object name are separate. The first creates the score, the
        // second is the one the lookup after reading goes by, so both are set.
        ASSERT_TRUE(profile.SetName("Tamsin Rook"));
        profile.SetLanguage(3);
        profile.SetLastLevelPlayed("Level_Carrow");
        profile.SetLastLevelAttackLevelPlayed("Level_Drenn Gap");
        profile.SetHUDAlphaModifier(0.4f);
        profile.SetHUDCrosshairAlphaModifier(0.6f);
        profile.UnlockItems({7, 2, 11});
        // Every slot gets a value of its own, 100 + pair in the first and 1000 + pair in the
        // second. A swapped pair or a shift by one slot would therefore show up when read back.
        for (int pair = 0; pair < PlayerProfile::BIND_PAIR_COUNT; ++pair)
            profile.SetBind(static_cast<PlayerProfile::eBindingPair>(pair), 100 + pair, 1000 + pair);
        profile.SetInvertMouse(1);
        profile.SetMouseSensitivity(9);
        profile.SetCameraShake(0);
        profile.GetScore()->m_TotalCampaignScore = 12345;
        profile.GetScore()->m_TotalCampaignBugsKilled = 678;
        // The level must be synced before its record is looked up, as the result on the next line
        // is used without a null check.
        profile.GetScore()->SyncLevelRecords({"Level_Carrow"});
        profile.GetScore()->FindLevelRecord("Level_Carrow")->UpdateBestScore(4400);
        profile.SetDifficulty(2);  // run-time only

        ObjectSet set;
        profile.WriteVariables();
        set.Add(&profile);
        profile.CollectSaveObjects(set);
        std::vector<Abstract*> objects(set.GetObjects().begin(), set.GetObjects().end());
        // One profile, one score, one level record and the 20 death records of that level: 23
        // objects. The profile was added by hand just above.
        EXPECT_EQ(objects.size(), 1u + 1u + 1u + 20u);
        text = WriteText(objects);
    }
    // Makes sure the written profile is really gone; otherwise the lookup after reading could
    // return it and the comparison would prove nothing.
    ASSERT_EQ(FindNamed<PlayerProfile>("Tamsin Rook"), nullptr);
    ReadText(text);
    // The test takes ownership of the profile the reader created, so it does not outlive the test
    // and turn up in a later lookup.
    std::unique_ptr<PlayerProfile> read(FindNamed<PlayerProfile>("Tamsin Rook"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "Tamsin Rook");
    EXPECT_EQ(read->GetLanguage(), 3);
    EXPECT_EQ(read->GetLastLevelPlayed(), "Level_Carrow");
    EXPECT_EQ(read->GetLastLevelAttackLevelPlayed(), "Level_Drenn Gap");
    // Compared exactly and not within a tolerance: the text has to carry enough digits for 0.4f to
    // come back as the same float.
    EXPECT_EQ(read->GetHUDAlphaModifier(), 0.4f);
    EXPECT_EQ(read->GetHUDCrosshairAlphaModifier(), 0.6f);
    EXPECT_EQ(read->GetUnlockedItemIDs(), (std::vector<int32_t>{7, 2, 11}));
    for (int pair = 0; pair < PlayerProfile::BIND_PAIR_COUNT; ++pair) {
        const auto id = static_cast<PlayerProfile::eBindingPair>(pair);
        EXPECT_EQ(read->GetBind(id, 0), 100 + pair);
        EXPECT_EQ(read->GetBind(id, 1), 1000 + pair);
    }
    EXPECT_EQ(read->GetInvertMouse(), 1);
    EXPECT_EQ(read->GetMouseSensitivity(), 9);
    EXPECT_EQ(read->GetCameraShake(), 0);
    // Difficulty was set to 2 but is not stored, so the profile read back has the default of 1.
    EXPECT_EQ(read->GetDifficulty(), 1);
    PlayerScore* score = read->GetScore();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetProfileName(), "Tamsin Rook");
    EXPECT_EQ(score->m_TotalCampaignScore, 12345);
    EXPECT_EQ(score->m_TotalCampaignBugsKilled, 678);
    LevelRecord* record = score->FindLevelRecord("Level_Carrow");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetBestScore(), 4400);
    EXPECT_EQ(record->GetDeathRecords().size(), 20u);
}

TEST(PlayerProfile, AnEmptyUnlockedListReadEmptiesTheMembers) {
    PlayerProfile profile;
    profile.UnlockItems({1, 2});
    // Puts 1 and 2 into the list variable first, so that clearing it below is a real change that
    // differs from the members.
    profile.WriteVariables();
    auto* list = profile.GetVariableSet()->FindAs<PQVariableSet>("Profile")->FindAs<PQVariableListInt>(
        "UnlockedItemIDs");
    list->Clear();
    // Reading replaces the member list and does not merge into it. An empty list is a valid value,
    // not a sign that nothing was stored.
    profile.ReadVariables();
    EXPECT_TRUE(profile.GetUnlockedItemIDs().empty());
}

// The text names a score that is not in it. The profile must still end up with a usable score that
// carries its own profile name and zero totals, since callers read through the pointer.
TEST(PlayerProfile, AScoreReferenceThatResolvesToNoScoreGivesANewEmptyOne) {
    const std::string text =
        "class_PlayerProfile:\n{\n__GUID: { \"Wren Aldous\" }\n\tProfile:\n\t{\n"
        "\t\tName: { \"Wren Aldous\" }\n\t\tScore: { \"NoSuchScore\" }\n\t}\n}\n";
    ReadText(text);
    std::unique_ptr<PlayerProfile> read(FindNamed<PlayerProfile>("Wren Aldous"));
    ASSERT_NE(read, nullptr);
    PlayerScore* score = read->GetScore();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetProfileName(), "Wren Aldous");
    EXPECT_EQ(score->m_TotalCampaignScore, 0);
    EXPECT_EQ(score->m_TotalCampaignBugsKilled, 0);
    // Both reflect passes ran: still one score, and the reference now names it.
    read->WriteVariables();
    // The variable still came from the text, so it is checked after writing: the reference must
    // now lead to the replacement, or the next save would keep the dead name.
    auto* reference = read->GetVariableSet()->FindAs<PQVariableSet>("Profile")->FindAs<PQVariableAbstractRef>("Score");
    EXPECT_EQ(reference->GetTarget(), score);
}

TEST(PlayerProfile, AScoreAnotherProfileHoldsIsNotTakenASecondTime) {
    PlayerProfile holder;
    holder.SetProfileName("Ilse Marrow");
    // The object name of the score, not the profile name, is what a reference is stored as; it
    // goes into the text below.
    const std::string scoreName = holder.GetScore()->GetName();
    const std::string text =
        "class_PlayerProfile:\n{\n__GUID: { \"Ned Corrie\" }\n\tProfile:\n\t{\n"
        "\t\tName: { \"Ned Corrie\" }\n\t\tScore: { \"" + scoreName + "\" }\n\t}\n}\n";
    ReadText(text);
    std::unique_ptr<PlayerProfile> read(FindNamed<PlayerProfile>("Ned Corrie"));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetScore(), nullptr);
    // A profile owns its score, so sharing one would give it two owners. The second profile gets a
    // new score under its own name, and the holder keeps the one it had.
    EXPECT_NE(read->GetScore(), holder.GetScore());
    EXPECT_EQ(read->GetScore()->GetProfileName(), "Ned Corrie");
}

}  // namespace
