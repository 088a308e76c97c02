// AIHumanAnimationTable: which animation set, standard pose and flags a soldier of a type plays
// for an animation slot. Soldiers ask for animations by slot (the idle, the left turn, the
// kneeling fire to the right), never by name; one table, shared by every soldier, holds a row
// per soldier type, filled once from the first model of that type. The player keeps a table of
// its own with one row.
//
// Rows and columns are checked: a cell outside the table reads as empty and cannot be set. A
// cell's set belongs to a model that may go before the table: it reads as none once it died.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/humans/AIHumanTypes.h"
#include "core/LivePointer.h"
#include "models/ResourceObjectAnimationSet.h"

class AIHumanAnimationTable {
public:
    struct Cell {
        SerialPointer<ResourceObjectAnimationSet> set;  // the model's; none when the slot is empty
        int32_t pose = 0;
        int32_t flags = 0;
    };

    AIHumanAnimationTable(int rows, int columns);

    int GetRowCount() const { return static_cast<int>(m_Filled.size()); }
    int GetColumnCount() const { return m_Columns; }

    ResourceObjectAnimationSet* GetAnimationSet(int row, int column) const { return At(row, column).set.Get(); }
    int32_t GetPose(int row, int column) const { return At(row, column).pose; }
    int32_t GetFlags(int row, int column) const { return At(row, column).flags; }
    const Cell& GetCell(int row, int column) const { return At(row, column); }
    void SetCell(int row, int column, ResourceObjectAnimationSet* set, int32_t pose, int32_t flags);
    bool IsRowFilled(int row) const;
    void SetRowFilled(int row, bool filled);
    // Every cell empty; the filled flags stay.
    void ClearCells();

private:
    bool Valid(int row, int column) const {
        return row >= 0 && row < GetRowCount() && column >= 0 && column < m_Columns;
    }
    const Cell& At(int row, int column) const;

    int m_Columns = 0;
    std::vector<Cell> m_Cells;  // row-major
    std::vector<bool> m_Filled;
};

// The soldiers' animation slots: the set name looked up in the model, its pose and flags, and
// whether the psi-ops row has it.
struct AIHumanAnimationSlot {
    const char* name;
    eAIHumanStandardPose pose;
    int32_t flags;
    bool psiOps;
};

// The slots the soldiers' states ask for by number.
enum eAIHumanAnimSlot : int32_t {
    AIHUMAN_ANIM_IDLE_BASIC = 0,
    AIHUMAN_ANIM_IDLE_ATTRACT = 1,
    AIHUMAN_ANIM_IDLE_TURN_LEFT = 2,
    AIHUMAN_ANIM_IDLE_TURN_RIGHT = 3,
    AIHUMAN_ANIM_ALERT_BASIC = 6,
    AIHUMAN_ANIM_FIRE_STOOD_MID = 19,
    AIHUMAN_ANIM_FIRE_STOOD_CELEBRATE = 28,
    AIHUMAN_ANIM_FIRE_STOOD_GRENADE = 30,
    AIHUMAN_ANIM_FIRE_STOOD_HOPPERDUCK = 31,
    AIHUMAN_ANIM_FIRE_KNEELING_MID = 32,
    AIHUMAN_ANIM_FIRE_KNEELING_GRENADE = 40,
    AIHUMAN_ANIM_STATICGUN_FIRST = 59,
    AIHUMAN_ANIM_WALK_LEVEL_IDLE = 68,
    AIHUMAN_ANIM_SLOT_COUNT = 86,
};

extern const AIHumanAnimationSlot kHumanAnimationSlots[AIHUMAN_ANIM_SLOT_COUNT];
