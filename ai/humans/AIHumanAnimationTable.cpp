/*
 * Stores a grid of animation cells and supplies the soldiers' constant slot list. The grid's size
 * is fixed at construction, and its cells live in one flat vector beside a separate vector of row
 * flags. Reads go through At, which answers with a shared empty cell when the position is outside
 * the grid, so the getters need no checks of their own. Writes go through SetCell, which drops
 * such positions silently. Cells and row flags are independent: filling a row takes both the
 * SetCell calls and SetRowFilled, and neither checks the other. In kHumanAnimationSlots the
 * position of an entry is its slot number, so its order is part of the interface.
 */
#include "ai/humans/AIHumanAnimationTable.h"

#include <algorithm>

// Negative sizes count as zero, giving a grid where no position is valid. Both factors are widened
// to size_t before the multiplication, so the product is not formed in int. For 3 rows and 86
// columns this makes 258 cells and 3 flags, all flags false.
AIHumanAnimationTable::AIHumanAnimationTable(int rows, int columns)
    : m_Columns(std::max(columns, 0)),
      m_Cells(static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(columns, 0))),
      m_Filled(static_cast<size_t>(std::max(rows, 0)), false) {}

// The row is multiplied by the column count, so with 86 columns row 2, column 5 is cell 177. The
// result is a reference, either into m_Cells or to the static empty cell, and is never dangling
// while the table lives, since the vector is not resized after construction.
const AIHumanAnimationTable::Cell& AIHumanAnimationTable::At(int row, int column) const {
    // Static because a reference to it is returned; a plain local would be gone by the time the
    // caller reads it.
    static const Cell kEmpty;
    return Valid(row, column) ? m_Cells[size_t(row) * size_t(m_Columns) + size_t(column)] : kEmpty;
}

// Overwrites all three parts of the cell together, so no old pose or flags stay behind with a new
// set. The row's filled flag is left alone; whoever fills the row must set it afterwards.
void AIHumanAnimationTable::SetCell(int row, int column, ResourceObjectAnimationSet* set,
                                    int32_t pose, int32_t flags) {
    if (!Valid(row, column)) return;
    Cell& cell = m_Cells[size_t(row) * size_t(m_Columns) + size_t(column)];
    cell.set.Set(set);
    cell.pose = pose;
    cell.flags = flags;
}

// A row outside the table counts as not filled, so a caller that fills on false must have checked
// the row number itself.
bool AIHumanAnimationTable::IsRowFilled(int row) const {
    return row >= 0 && row < GetRowCount() && m_Filled[size_t(row)];
}

void AIHumanAnimationTable::SetRowFilled(int row, bool filled) {
    if (row >= 0 && row < GetRowCount()) m_Filled[size_t(row)] = filled;
}

// Assigns a fresh Cell to each position and keeps the vector's size, so indexes remain valid.
// Since the row flags stay, a row can still report itself filled while its cells read as none;
// resetting it for a new fill takes SetRowFilled(row, false) as well.
void AIHumanAnimationTable::ClearCells() {
    std::fill(m_Cells.begin(), m_Cells.end(), Cell{});
}

#define SLOT(name, pose, flags, psi) {name, pose, flags, psi}
// Entries are found by position, so inserting or moving one shifts the numbers behind it. The
// numbers in eAIHumanAnimSlot and the private ones in AIHumanDamage.cpp must then follow:
// Fire_Stood_Mid is entry 19, Die_Forwards 41 and Hurt_FromBack 51. Too many entries fail to
// compile, but too few do so silently, leaving the tail with null names.
const AIHumanAnimationSlot kHumanAnimationSlots[AIHUMAN_ANIM_SLOT_COUNT] = {
    SLOT("Static_Idle_Basic", STANDARD_POSE_IDLE, 0, true),
    SLOT("Static_Idle_Attract", STANDARD_POSE_IDLE, 1, true),
    SLOT("Static_Idle_Turn_Left", STANDARD_POSE_IDLE, 0, true),
    SLOT("Static_Idle_Turn_Right", STANDARD_POSE_IDLE, 0, true),
    SLOT("Static_Idle_Blinded", STANDARD_POSE_IDLE_BLIND, 0, false),
    SLOT("Static_Idle_Salute", STANDARD_POSE_IDLE, 0, false),
    SLOT("Static_Alert_Basic", STANDARD_POSE_ALERT, 0, true),
    SLOT("Static_Alert_Attract", STANDARD_POSE_ALERT, 1, true),
    SLOT("Static_Alert_Turn_Left", STANDARD_POSE_ALERT, 0, true),
    SLOT("Static_Alert_Turn_Right", STANDARD_POSE_ALERT, 0, true),
    SLOT("Static_Alert_Look_Left", STANDARD_POSE_ALERT, 0, false),
    SLOT("Static_Alert_Look_Right", STANDARD_POSE_ALERT, 0, false),
    SLOT("Static_Alert_Blinded", STANDARD_POSE_ALERT_BLIND, 0, false),
    SLOT("Static_Alert_Salute", STANDARD_POSE_ALERT, 0, false),
    SLOT("Kneeling_Alert_Basic", STANDARD_POSE_ALERT_KNEELING, 0, true),
    SLOT("Kneeling_Alert_Attract", STANDARD_POSE_ALERT_KNEELING, 1, true),
    SLOT("Kneeling_Alert_Turn_Left", STANDARD_POSE_ALERT_KNEELING, 0, true),
    SLOT("Kneeling_Alert_Turn_Right", STANDARD_POSE_ALERT_KNEELING, 0, true),
    SLOT("Kneeling_Blinded", STANDARD_POSE_KNEELING_BLIND, 0, false),
    SLOT("Fire_Stood_Mid", STANDARD_POSE_FIRE_STOOD, 0, true),
    SLOT("Fire_Stood_Left", STANDARD_POSE_FIRE_STOOD, 0, true),
    SLOT("Fire_Stood_Right", STANDARD_POSE_FIRE_STOOD, 0, true),
    SLOT("Fire_Stood_Up", STANDARD_POSE_FIRE_STOOD, 0, true),
    SLOT("Fire_Stood_Down", STANDARD_POSE_FIRE_STOOD, 0, true),
    SLOT("Fire_Stood_Turn_Left", STANDARD_POSE_FIRE_STOOD, 0, true),
    SLOT("Fire_Stood_Turn_Right", STANDARD_POSE_FIRE_STOOD, 0, true),
    SLOT("Fire_Stood_Look_Left", STANDARD_POSE_FIRE_STOOD_ATTRACT, 0, false),
    SLOT("Fire_Stood_Look_Right", STANDARD_POSE_FIRE_STOOD_ATTRACT, 0, false),
    SLOT("Fire_Stood_Celebrate", STANDARD_POSE_FIRE_STOOD_ATTRACT, 1, false),
    SLOT("Fire_Stood_Attract", STANDARD_POSE_FIRE_STOOD_ATTRACT, 1, false),
    SLOT("Fire_Stood_Throw_Grenade", STANDARD_POSE_FIRE_STOOD_GRENADE, 1, false),
    SLOT("Fire_Stood_HopperDuck", STANDARD_POSE_DUCK, 2, false),
    SLOT("Fire_Kneeling_Mid", STANDARD_POSE_FIRE_KNEELING, 0, true),
    SLOT("Fire_Kneeling_Left", STANDARD_POSE_FIRE_KNEELING, 0, true),
    SLOT("Fire_Kneeling_Right", STANDARD_POSE_FIRE_KNEELING, 0, true),
    SLOT("Fire_Kneeling_Up", STANDARD_POSE_FIRE_KNEELING, 0, true),
    SLOT("Fire_Kneeling_Down", STANDARD_POSE_FIRE_KNEELING, 0, true),
    SLOT("Fire_Kneeling_Turn_Left", STANDARD_POSE_FIRE_KNEELING, 0, true),
    SLOT("Fire_Kneeling_Turn_Right", STANDARD_POSE_FIRE_KNEELING, 0, true),
    // The kneeling attract and throw play in the standing poses.
    SLOT("Fire_Kneeling_Attract", STANDARD_POSE_FIRE_STOOD_ATTRACT, 1, false),
    SLOT("Fire_Kneeling_Throw_Grenade", STANDARD_POSE_FIRE_STOOD_GRENADE, 1, false),
    SLOT("Die_Forwards", STANDARD_POSE_DIE, 1, true),
    SLOT("Die_Backwards", STANDARD_POSE_DIE, 1, true),
    SLOT("Die_Left", STANDARD_POSE_DIE, 1, true),
    SLOT("Die_Right", STANDARD_POSE_DIE, 1, true),
    SLOT("Die_Fire_Forwards", STANDARD_POSE_DIE, 1, false),
    SLOT("Die_Fire_Backwards", STANDARD_POSE_DIE, 1, false),
    SLOT("Die_Fire_Left", STANDARD_POSE_DIE, 1, false),
    SLOT("Die_Fire_Right", STANDARD_POSE_DIE, 1, false),
    SLOT("Die_Flying", STANDARD_POSE_DIE_FLYING, 1, false),
    SLOT("Die_Flying_Land", STANDARD_POSE_DIE_FLYING, 1, false),
    SLOT("Hurt_FromBack", STANDARD_POSE_HURT_STAND, 0, true),
    SLOT("Hurt_FromFront", STANDARD_POSE_HURT_STAND, 0, true),
    SLOT("Hurt_FromLeft", STANDARD_POSE_HURT_STAND, 0, true),
    SLOT("Hurt_FromRight", STANDARD_POSE_HURT_STAND, 0, true),
    // The kneeling hurts play in the standing hurt pose.
    SLOT("Hurt_Kneel_FromBack", STANDARD_POSE_HURT_STAND, 0, false),
    SLOT("Hurt_Kneel_FromFront", STANDARD_POSE_HURT_STAND, 0, false),
    SLOT("Hurt_Kneel_FromLeft", STANDARD_POSE_HURT_STAND, 0, false),
    SLOT("Hurt_Kneel_FromRight", STANDARD_POSE_HURT_STAND, 0, false),
    SLOT("StaticGun_Fire_DownLeft", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_Left", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_UpLeft", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_Up", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_UpRight", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_Right", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_DownRight", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_Down", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("StaticGun_Fire_Centre", STANDARD_POSE_STATICGUN_FIRE, 0, false),
    SLOT("Walk_Level_Idle", STANDARD_POSE_NONE, 2, true),
    SLOT("Walk_Up_Idle", STANDARD_POSE_NONE, 2, true),
    SLOT("Walk_Down_Idle", STANDARD_POSE_NONE, 2, true),
    SLOT("Walk_Level_Alert", STANDARD_POSE_NONE, 2, true),
    SLOT("Walk_Up_Alert", STANDARD_POSE_NONE, 2, true),
    SLOT("Walk_Down_Alert", STANDARD_POSE_NONE, 2, true),
    SLOT("Run_Level_Idle", STANDARD_POSE_NONE, 2, true),
    SLOT("Run_Up_Idle", STANDARD_POSE_NONE, 2, true),
    SLOT("Run_Down_Idle", STANDARD_POSE_NONE, 2, true),
    SLOT("Run_Level_Alert", STANDARD_POSE_NONE, 2, true),
    SLOT("Run_Up_Alert", STANDARD_POSE_NONE, 2, true),
    SLOT("Run_Down_Alert", STANDARD_POSE_NONE, 2, true),
    SLOT("Dropship_Getoff_Left", STANDARD_POSE_OUTOFPLACE_DO_NOT_USE, 0, false),
    SLOT("Dropship_Getoff_Right", STANDARD_POSE_OUTOFPLACE_DO_NOT_USE, 0, false),
    SLOT("Dropship_Fall_Left", STANDARD_POSE_DROPSHIPFALL, 0, false),
    SLOT("Dropship_Fall_Right", STANDARD_POSE_DROPSHIPFALL, 0, false),
    SLOT("Dropship_Land_Left", STANDARD_POSE_DROPSHIPFALL, 0, false),
    SLOT("Dropship_Land_Right", STANDARD_POSE_DROPSHIPFALL, 0, false),
};
#undef SLOT
