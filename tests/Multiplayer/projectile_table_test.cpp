// The projectile table: 150 entries for each of the 32 player ids, handed out from a cursor,
// stored at a peer's index, found only with a non-zero value and only while alive; bad ids and
// indexes touch nothing and are reported, at most one line a second for each kind of line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/ProjectileTable.h"
#include "core/Abstract.h"
#include "platform/net/NetLog.h"

namespace {

class Shell : public Abstract {
    PQ_DECLARE_CLASS(Shell)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

class ProjectileTableTest : public ::testing::Test {
protected:
    void SetUp() override { net::ClearLogLines(); }
    Shell* Make() {
        m_Shells.push_back(std::make_unique<Shell>());
        return m_Shells.back().get();
    }
    static std::vector<std::string> Lines() { return net::RecentLogLines(); }
    std::vector<std::unique_ptr<Shell>> m_Shells;
};

TEST_F(ProjectileTableTest, AddHandsOutIndexesFromTheCursorAndWrapsToFreedOnes) {
    ProjectileTable table;
    for (int32_t i = 0; i < ProjectileTable::kEntries; ++i) ASSERT_EQ(table.Add(4, 5, Make()), i);
    EXPECT_EQ(table.GetCount(4), 150);
    EXPECT_EQ(table.GetCursor(4), 150);
    // The 151st live projectile: -1, nothing changes.
    Shell* extra = Make();
    EXPECT_EQ(table.Add(4, 5, extra), -1);
    EXPECT_EQ(table.GetCount(4), 150);
    EXPECT_EQ(table.GetCursor(4), 150);
    // A freed entry is handed out again once the cursor has wrapped.
    table.Remove(4, 3);
    EXPECT_EQ(table.GetCount(4), 149);
    EXPECT_EQ(table.Add(4, 5, extra), 3);
    EXPECT_EQ(table.Get(4, 3), extra);
    EXPECT_EQ(table.GetCursor(4), 4);
    // Other players' records are their own.
    EXPECT_EQ(table.Add(5, 5, Make()), 0);
    EXPECT_EQ(table.GetCount(5), 1);
}

TEST_F(ProjectileTableTest, AddAtReplacesWithoutCountingTwiceAndLeavesTheCursor) {
    ProjectileTable table;
    Shell* first = Make();
    Shell* second = Make();
    ASSERT_TRUE(table.AddAt(9, 5, 40, first));
    ASSERT_TRUE(table.AddAt(9, 5, 40, second));
    EXPECT_EQ(table.GetCount(9), 1);
    EXPECT_EQ(table.Get(9, 40), second);
    EXPECT_EQ(table.GetCursor(9), 0);
    // The firing side's next entry starts at the cursor, past a peer's stored entries.
    ASSERT_TRUE(table.AddAt(9, 5, 0, Make()));
    EXPECT_EQ(table.Add(9, 5, Make()), 1);
    EXPECT_EQ(table.GetCount(9), 3);
}

TEST_F(ProjectileTableTest, AnEntryOfValueZeroIsNeverFoundButStillFreed) {
    ProjectileTable table;
    Shell* grenade = Make();
    const int32_t at = table.Add(2, 0, grenade);
    ASSERT_EQ(at, 0);
    EXPECT_TRUE(table.IsInUse(2, at));
    EXPECT_EQ(table.Get(2, at), nullptr);
    EXPECT_EQ(table.GetCount(2), 1);
    table.Remove(2, at);
    EXPECT_FALSE(table.IsInUse(2, at));
    EXPECT_EQ(table.GetCount(2), 0);
    // Removing a free entry changes nothing.
    table.Remove(2, at);
    EXPECT_EQ(table.GetCount(2), 0);
}

TEST_F(ProjectileTableTest, AnEntryOfAnotherKindIsNotTakenForOnesOwn) {
    ProjectileTable table;
    Shell* shell = Make();
    ASSERT_TRUE(table.AddAt(3, 5, 7, shell, 1));
    EXPECT_EQ(table.Get(3, 7, 1), shell);
    EXPECT_EQ(table.Get(3, 7, 2), nullptr);
    EXPECT_EQ(table.Get(3, 7), shell);
}

TEST_F(ProjectileTableTest, AProjectileThatDiedLeavesItsEntryFree) {
    ProjectileTable table;
    auto shell = std::make_unique<Shell>();
    ASSERT_TRUE(table.AddAt(6, 5, 12, shell.get()));
    ASSERT_EQ(table.Add(6, 5, Make()), 0);
    shell.reset();
    // An object made later at the same address is not the dead one.
    auto other = std::make_unique<Shell>();
    EXPECT_EQ(table.Get(6, 12), nullptr);
    EXPECT_FALSE(table.IsInUse(6, 12));
    EXPECT_EQ(table.GetCount(6), 1);
    // Freed, the entry can be stored again.
    ASSERT_TRUE(table.AddAt(6, 5, 12, other.get()));
    EXPECT_EQ(table.GetCount(6), 2);
}

TEST_F(ProjectileTableTest, BadIdsAndIndexesTouchNothingAndAreReported) {
    struct Case {
        const char* what;
        int32_t id;
        int32_t index;
        const char* line;  // the line of a Remove
    };
    const Case cases[] = {
        {"id 0", 0, 5, "REMOVE PROJECTILE PID 0 WID 5"},
        {"id 33", 33, 5, "REMOVE PROJECTILE PID 33 WID 5"},
        {"id -1", -1, 5, "REMOVE PROJECTILE PID -1 WID 5"},
        {"index 150", 1, 150, "REMOVE PROJECTILE PID 1 WID 150"},
        // Not cut to 8 bits: 300 is no entry 44.
        {"index 300", 1, 300, "REMOVE PROJECTILE PID 1 WID 300"},
        // A full table's -1, all 32 bits set on the wire.
        {"index -1", 1, -1, "REMOVE PROJECTILE PID 1 WID -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectileTable table;
        Shell* at44 = Make();
        ASSERT_TRUE(table.AddAt(1, 5, 44, at44));
        net::ClearLogLines();
        table.Remove(c.id, c.index);
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_EQ(Lines()[0], c.line);
        EXPECT_FALSE(table.AddAt(c.id, 5, c.index, Make()));
        EXPECT_EQ(table.Get(c.id, c.index), nullptr);
        ASSERT_EQ(Lines().size(), 3u);
        EXPECT_EQ(Lines()[1].rfind("ADD PROJECTILE PID ", 0), 0u);
        EXPECT_EQ(Lines()[2].rfind("GETPROJECTILE PID ", 0), 0u);
        // Entry 44 and the counts are as they were.
        EXPECT_EQ(table.Get(1, 44), at44);
        EXPECT_EQ(table.GetCount(1), 1);
        for (int32_t id = 2; id <= ProjectileTable::kPlayers; ++id) EXPECT_EQ(table.GetCount(id), 0);
    }
    // The firing side's Add refuses a bad id with -1 and says nothing.
    ProjectileTable table;
    net::ClearLogLines();
    EXPECT_EQ(table.Add(0, 5, Make()), -1);
    EXPECT_EQ(table.Add(33, 5, Make()), -1);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ProjectileTableTest, APeerCannotFloodTheLog) {
    ProjectileTable table;
    for (int i = 0; i < 1000; ++i) {
        table.Remove(0, i);
        table.Get(40, i);
        table.AddAt(1, 5, 150 + i, Make());
    }
    // One line of each kind within the second; the rest are only counted.
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(table.GetSuppressedLines(), 2997u);
}

TEST_F(ProjectileTableTest, ClearedWholeOrOnePlayerAtATime) {
    ProjectileTable table;
    for (int32_t id : {1, 2, 32})
        for (int i = 0; i < 3; ++i) table.Add(id, 5, Make());
    table.ClearPlayer(2);
    EXPECT_EQ(table.GetCount(2), 0);
    EXPECT_EQ(table.GetCursor(2), 0);
    EXPECT_EQ(table.Get(2, 0), nullptr);
    EXPECT_EQ(table.GetCount(1), 3);
    table.Clear();
    for (int32_t id : {1, 32}) {
        EXPECT_EQ(table.GetCount(id), 0);
        EXPECT_EQ(table.GetCursor(id), 0);
        EXPECT_EQ(table.GetValue(id, 0), 0);
    }
}

TEST_F(ProjectileTableTest, TheGameStartsEachRoundWithAnEmptyTable) {
    MultiplayerServerGame game;
    EXPECT_EQ(game.GetProjectileTable().GetCount(1), 0);
    ASSERT_EQ(game.GetProjectileTable().Add(1, 5, Make()), 0);
    game.StartRound();
    EXPECT_EQ(game.GetProjectileTable().GetCount(1), 0);
    EXPECT_EQ(game.GetProjectileTable().Add(1, 5, Make()), 0);
}

}  // namespace
