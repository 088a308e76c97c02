// The soldiers' animation slots against a listing typed out independently, and the table's
// cells: rows and columns checked, clearing that keeps the filled flags.
#include <gtest/gtest.h>

#include <string>

#include "ai/humans/AIHumanAnimationTable.h"
#include "resources/ResourceManager.h"

namespace {

// A run of consecutive slots, first and last both included, that share pose, flags and psiOps. A
// slot differing in any of these needs a row of its own: 8 to 9 and 10 to 11 are split only by
// psiOps.
struct Range {
    int first, last;
    // Holds last - first + 1 names in slot order with exactly one blank between them. Where a list
    // is built from several literals, each piece but the last must end in a blank, or two names
    // run together.
    const char* names;  // blank-separated
    eAIHumanStandardPose pose;
    int32_t flags;
    bool psiOps;
};

// Typed from the design's table of slots, one row per run of slots.
const Range kListing[] = {
    {0, 0, "Static_Idle_Basic", STANDARD_POSE_IDLE, 0, true},
    {1, 1, "Static_Idle_Attract", STANDARD_POSE_IDLE, 1, true},
    {2, 3, "Static_Idle_Turn_Left Static_Idle_Turn_Right", STANDARD_POSE_IDLE, 0, true},
    {4, 4, "Static_Idle_Blinded", STANDARD_POSE_IDLE_BLIND, 0, false},
    {5, 5, "Static_Idle_Salute", STANDARD_POSE_IDLE, 0, false},
    {6, 6, "Static_Alert_Basic", STANDARD_POSE_ALERT, 0, true},
    {7, 7, "Static_Alert_Attract", STANDARD_POSE_ALERT, 1, true},
    {8, 9, "Static_Alert_Turn_Left Static_Alert_Turn_Right", STANDARD_POSE_ALERT, 0, true},
    {10, 11, "Static_Alert_Look_Left Static_Alert_Look_Right", STANDARD_POSE_ALERT, 0, false},
    {12, 12, "Static_Alert_Blinded", STANDARD_POSE_ALERT_BLIND, 0, false},
    {13, 13, "Static_Alert_Salute", STANDARD_POSE_ALERT, 0, false},
    {14, 14, "Kneeling_Alert_Basic", STANDARD_POSE_ALERT_KNEELING, 0, true},
    {15, 15, "Kneeling_Alert_Attract", STANDARD_POSE_ALERT_KNEELING, 1, true},
    {16, 17, "Kneeling_Alert_Turn_Left Kneeling_Alert_Turn_Right", STANDARD_POSE_ALERT_KNEELING, 0, true},
    {18, 18, "Kneeling_Blinded", STANDARD_POSE_KNEELING_BLIND, 0, false},
    {19, 25,
     "Fire_Stood_Mid Fire_Stood_Left Fire_Stood_Right Fire_Stood_Up Fire_Stood_Down "
     "Fire_Stood_Turn_Left Fire_Stood_Turn_Right",
     STANDARD_POSE_FIRE_STOOD, 0, true},
    {26, 27, "Fire_Stood_Look_Left Fire_Stood_Look_Right", STANDARD_POSE_FIRE_STOOD_ATTRACT, 0, false},
    {28, 29, "Fire_Stood_Celebrate Fire_Stood_Attract", STANDARD_POSE_FIRE_STOOD_ATTRACT, 1, false},
    {30, 30, "Fire_Stood_Throw_Grenade", STANDARD_POSE_FIRE_STOOD_GRENADE, 1, false},
    {31, 31, "Fire_Stood_HopperDuck", STANDARD_POSE_DUCK, 2, false},
    {32, 38,
     "Fire_Kneeling_Mid Fire_Kneeling_Left Fire_Kneeling_Right Fire_Kneeling_Up Fire_Kneeling_Down "
     "Fire_Kneeling_Turn_Left Fire_Kneeling_Turn_Right",
     STANDARD_POSE_FIRE_KNEELING, 0, true},
    {39, 39, "Fire_Kneeling_Attract", STANDARD_POSE_FIRE_STOOD_ATTRACT, 1, false},
    {40, 40, "Fire_Kneeling_Throw_Grenade", STANDARD_POSE_FIRE_STOOD_GRENADE, 1, false},
    {41, 44, "Die_Forwards Die_Backwards Die_Left Die_Right", STANDARD_POSE_DIE, 1, true},
    {45, 48, "Die_Fire_Forwards Die_Fire_Backwards Die_Fire_Left Die_Fire_Right", STANDARD_POSE_DIE, 1, false},
    {49, 50, "Die_Flying Die_Flying_Land", STANDARD_POSE_DIE_FLYING, 1, false},
    {51, 54, "Hurt_FromBack Hurt_FromFront Hurt_FromLeft Hurt_FromRight", STANDARD_POSE_HURT_STAND, 0, true},
    {55, 58, "Hurt_Kneel_FromBack Hurt_Kneel_FromFront Hurt_Kneel_FromLeft Hurt_Kneel_FromRight",
     STANDARD_POSE_HURT_STAND, 0, false},
    {59, 67,
     "StaticGun_Fire_DownLeft StaticGun_Fire_Left StaticGun_Fire_UpLeft StaticGun_Fire_Up "
     "StaticGun_Fire_UpRight StaticGun_Fire_Right StaticGun_Fire_DownRight StaticGun_Fire_Down "
     "StaticGun_Fire_Centre",
     STANDARD_POSE_STATICGUN_FIRE, 0, false},
    {68, 79,
     "Walk_Level_Idle Walk_Up_Idle Walk_Down_Idle Walk_Level_Alert Walk_Up_Alert Walk_Down_Alert "
     "Run_Level_Idle Run_Up_Idle Run_Down_Idle Run_Level_Alert Run_Up_Alert Run_Down_Alert",
     STANDARD_POSE_NONE, 2, true},
    {80, 81, "Dropship_Getoff_Left Dropship_Getoff_Right", STANDARD_POSE_OUTOFPLACE_DO_NOT_USE, 0, false},
    {82, 85, "Dropship_Fall_Left Dropship_Fall_Right Dropship_Land_Left Dropship_Land_Right",
     STANDARD_POSE_DROPSHIPFALL, 0, false},
};

TEST(HumanAnimationTableTest, TheEightySixSlotsMatchTheListing) {
    // The slot at which the next row has to start. Comparing it with first catches gaps and
    // overlaps between rows: after the row for 2 to 3 it is 4.
    int next = 0;
    for (const Range& range : kListing) {
        ASSERT_EQ(range.first, next);
        std::string names = range.names;
        size_t at = 0;
        for (int slot = range.first; slot <= range.last; ++slot) {
            // Cuts one name per slot. For slots 2 and 3 the blank is found at 21, so the first
            // name is characters 0 to 20 and at moves to 22; the second search finds no blank and
            // takes the rest, leaving at on 44, the length.
            const size_t end = names.find(' ', at);
            const std::string name = names.substr(at, end == std::string::npos ? end : end - at);
            // Stopping at the length, not past it, matters when a row has too few names: substr
            // then gives an empty string instead of throwing, and the slot shows up as a plain
            // mismatch.
            at = end == std::string::npos ? names.size() : end + 1;
            const AIHumanAnimationSlot& s = kHumanAnimationSlots[slot];
            // The left side is a std::string, so the text is compared, not addresses. The slot
            // number is printed with each failure because a row can cover many slots.
            EXPECT_EQ(name, s.name) << slot;
            EXPECT_EQ(range.pose, s.pose) << slot;
            EXPECT_EQ(range.flags, s.flags) << slot;
            EXPECT_EQ(range.psiOps, s.psiOps) << slot;
        }
        // Catches the opposite slip, a row with more names than slots, which would leave at short
        // of the end.
        EXPECT_EQ(at, names.size()) << range.first;
        next = range.last + 1;
    }
    // The last row ends at 85, so next is 86 here. A slot added to the end of the table without a
    // row in the listing fails at this point.
    EXPECT_EQ(next, AIHUMAN_ANIM_SLOT_COUNT);
}

TEST(HumanAnimationTableTest, CellsOutsideTheTableReadEmptyAndCannotBeSet) {
    // 12 rows by 86 columns: valid rows are 0 to 11 and valid columns 0 to 85, so the cell at 2,
    // 85 used below lies in the last column.
    AIHumanAnimationTable table(12, 86);
    // The test owns this set and deletes it near the end. The table only refers to it, and it has
    // to outlive ClearCells because it is put into a cell again afterwards.
    auto* set = new ResourceObjectAnimationSet;
    table.SetCell(2, 85, set, STANDARD_POSE_DIE, 1);
    EXPECT_EQ(table.GetAnimationSet(2, 85), set);
    EXPECT_EQ(table.GetPose(2, 85), STANDARD_POSE_DIE);
    EXPECT_EQ(table.GetFlags(2, 85), 1);
    // Each pair breaks a single bound by one step while its other index is valid, so every one of
    // the four checks is tested by itself.
    const int bad[][2] = {{-1, 0}, {12, 0}, {0, -1}, {0, 86}};
    for (const auto& cell : bad) {
        // Pose and flags are given as 3, not 0, so a pose of 0 read back shows that the write was
        // refused and not merely stored.
        table.SetCell(cell[0], cell[1], set, 3, 3);
        EXPECT_EQ(table.GetAnimationSet(cell[0], cell[1]), nullptr);
        EXPECT_EQ(table.GetPose(cell[0], cell[1]), 0);
    }
    // The rows' filled flags have the same bounds: setting one outside is ignored and it reads as
    // false.
    for (int row : {-1, 12}) {
        table.SetRowFilled(row, true);
        EXPECT_FALSE(table.IsRowFilled(row));
    }
    // Set before the clearing to show that the filled flags survive it while the cells go back to
    // null and 0. Row 3, which was not marked, shows that the flag belongs to a single row.
    table.SetRowFilled(2, true);
    table.ClearCells();
    EXPECT_EQ(table.GetAnimationSet(2, 85), nullptr);
    EXPECT_EQ(table.GetFlags(2, 85), 0);
    EXPECT_TRUE(table.IsRowFilled(2));
    EXPECT_FALSE(table.IsRowFilled(3));

    // A set that died with its model reads as none.
    table.SetCell(2, 0, set, STANDARD_POSE_IDLE, 0);
    // The cell is left as it is, so the table itself must notice that the set is gone; handing out
    // the stored address would give callers a dangling pointer.
    delete set;
    EXPECT_EQ(table.GetAnimationSet(2, 0), nullptr);
    // Comes after the set has been deleted, and keeps the shared manager from carrying over into
    // later tests.
    ResourceManager::DestroyInstance();
}

}  // namespace
