// UIUnlockableExtra: a picture, a movie or a level that the player earns and then finds on the
// extras screen. Extras are data objects of the global package "Global_Unlockables"; each one
// joins the interface manager's list while it lives, and a profile records those it has earned
// by their identifiers ("UnlockedItemIDs"). What earns one is data too: a kind of achievement, a
// level (its game info's "ID") and a value.
#pragma once

#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "resources/ResourceStringTable.h"
#include "ui/UIUnlockableTypes.h"

class UIUnlockableExtra : public GameObject {
    PQ_DECLARE_CLASS(UIUnlockableExtra)
public:
    static constexpr const char* kPackageName = "Global_Unlockables";

    // The defaults below; in "Global_Unlockables", storage class 0; listed by the manager.
    UIUnlockableExtra();
    ~UIUnlockableExtra() override;

    // "UnlockableExtraID", "UnlockableExtraType", "Filename", "DisplayString",
    // "UnlockingLevelID", "UnlockableHow", "UnlockValue".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    int32_t GetExtraId() const { return m_Id; }
    eUIUnlockableExtraType GetType() const { return m_Type; }
    const std::string& GetFileName() const { return m_FileName; }
    // The text the extras list shows; the key in square brackets without a table.
    std::wstring GetDisplayText() const { return m_DisplayString.GetText(); }
    int32_t GetUnlockingLevelId() const { return m_UnlockingLevelId; }
    eUIUnlockableHow GetHow() const { return m_How; }
    int32_t GetUnlockValue() const { return m_UnlockValue; }

private:
    int32_t m_Id = -1;
    eUIUnlockableExtraType m_Type = UIUNLOCKABLE_TYPE_NONE;
    std::string m_FileName;
    ResourcePtr<ResourceStringTable> m_DisplayString;
    int32_t m_UnlockingLevelId = -1;
    eUIUnlockableHow m_How = UIUNLOCKABLE_UNLOCKBYNONE;
    int32_t m_UnlockValue = -1;
};
