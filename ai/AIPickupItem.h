// AIPickupItem: a model placed in a level that the local player takes by walking up to it: a
// health pack or an objective item (a power cell, a key card...) that objectives wait for. It is
// abstract: each kind gives its effect to the player in Apply. An item is available (shown) or
// hidden; dropped and respawned items come back through SetAvailable.
//
// Each frame the item tests whether the local player's box touches it; in single player it then
// applies itself, shows a HUD notice and hides for a while or for good; in a multiplayer game
// it hands the decision to the server, which applies it on the taker's machine and hides it
// everywhere. A client asks the server once per approach, not every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/PQEnumTable.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"

class AIEntity;
class AIPickupItem;

// What the player who takes an objective item plays; the player implements it.
class AIPickupSoundPlayer {
public:
    virtual ~AIPickupSoundPlayer() = default;
    virtual void PlayPickupSound() = 0;
};

// The kind of a pickup ("Type").
enum ePickupType : int32_t {
    PICKUP_HEALTH = 0,
    PICKUP_POWERCELL = 1,
    PICKUP_KEYCARD = 2,
    PICKUP_MINELAYERS = 3,
    PICKUP_EXPLOSIVES = 4,
};
PQ_ENUM_TABLE(ePickupType);

// What an entity that can carry an objective item holds: the item (its current item) and the
// item's pickup index in the multiplayer game's pickup table (-1 when none). The soldiers and the
// player derive from it. The item is kept as a plain pointer and checked alive when read.
class AIPickupCarrier {
public:
    virtual ~AIPickupCarrier() = default;
    // The carried item while it lives, else none.
    AIPickupItem* GetCarriedItem() const;
    void SetCarriedItem(AIPickupItem* item) { m_CarriedItem = item; }
    int32_t GetCarriedIndex() const { return m_CarriedIndex; }
    void SetCarriedIndex(int32_t index) { m_CarriedIndex = index; }

private:
    AIPickupItem* m_CarriedItem = nullptr;
    int32_t m_CarriedIndex = -1;
};

class AIPickupItem : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIPickupItem)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIPickupItem";

    // The HUD's notices for the kinds of item.
    static constexpr int kNoticeHealth = 11;

    // Storage class 2, shown, type "PICKUP_POWERCELL", radius 0.001.
    AIPickupItem();
    ~AIPickupItem() override;

    // After WorldObjectModel's: "ReActivateTime", "Active", "TimeHidden", "NeverHide",
    // "OnceOnly", "PickupRadius", "Type", then the quick-save group ("m_NextPickupTime",
    // "m_bHidden"), locked except while a quick save is written.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // In a multiplayer game the item takes its place in the game's pickup table.
    void StartInPlay() override;
    // The range test and the taking, each frame while active.
    void Process() override;
    void PostProcess() override {}

    // Gives the item's effect to the player; false when the player refuses it.
    virtual bool Apply(AIEntity* player) = 0;
    // Shows the model again and clears the hidden flag.
    virtual void Reactivate();
    // Whether a player who takes the item in a multiplayer game carries it away (an objective
    // item); a health item is used up instead.
    virtual bool IsCarried() const { return true; }

    bool IsHidden() const { return m_Hidden; }
    // hidden = not available; an available item leaves the objective manager's collected set.
    void SetAvailable(bool available);
    // The player takes the item: with apply in a multiplayer game the item's effect is given
    // and an objective item becomes the player's current item; the game's table marks the
    // entry taken (and an objective entry carried by the player); the item hides.
    void PickUp(AIEntity* player, bool apply);
    // Whether the player's box touches the item: the boxes overlap, or the pickup radius
    // around the item's position reaches the player's box.
    bool IsInRange(AIEntity* player) const;
    // A client's request to the server waits for its answer.
    bool IsRequestPending() const { return m_RequestPending; }
    // The HUD notice kind of a taken item that is no health item (none: 0).
    static int NoticeKind(ePickupType type);

    // The pickup calls that reach a player's network object: on the server a client's request
    // (checked against the table, answered to every client, taken for the player), on every
    // machine the server's answer (taken for the local player, applied when told to).
    static void OnNetPickedUp(AIEntity* player, int32_t index, int32_t kind, bool apply, bool request);

    // The index under which the multiplayer game registered the item (-1: none).
    int32_t GetPickupIndex() const { return m_PickupIndex; }
    void SetPickupIndex(int32_t index) { m_PickupIndex = index; }

    double GetNextPickupTime() const { return m_NextPickupTime; }
    double GetReActivateTime() const { return m_ReActivateTime; }
    double GetTimeHidden() const { return m_TimeHidden; }
    bool GetNeverHide() const { return m_NeverHide; }
    bool GetOnceOnly() const { return m_OnceOnly; }
    ePickupType GetType() const { return m_Type; }
    float GetPickupRadius() const { return m_PickupRadius; }

    // What an item given back needs of the objective manager, which lives above it: its name
    // leaves the set of collected items. The application installs it; without it the set is
    // not touched.
    using CollectedItemRemover = std::function<void(const std::string& itemName)>;
    static void SetCollectedItemRemover(CollectedItemRemover remover);
    static bool HasCollectedItemRemover();
    // The other way: an objective item taken adds its name to the set.
    using CollectedItemAdder = std::function<void(const std::string& itemName)>;
    static void SetCollectedItemAdder(CollectedItemAdder adder);
    static bool HasCollectedItemAdder();
    static void AddCollectedItem(const std::string& itemName);

private:
    double m_NextPickupTime = 0.0;
    double m_ReActivateTime = 0.0;
    double m_TimeHidden = 0.0;
    bool m_Hidden = false;
    bool m_NeverHide = false;
    bool m_OnceOnly = true;
    ePickupType m_Type = PICKUP_POWERCELL;
    float m_PickupRadius = 0.001f;
    int32_t m_PickupIndex = -1;
    bool m_RequestPending = false;
    PQVariableSet* m_QuickSave = nullptr;
};

// A health pack: a player below full health takes it.
class AIPickupItemHealth : public AIPickupItem {
    PQ_DECLARE_CLASS(AIPickupItemHealth)
public:
    // The player (in a multiplayer game anyone but a bug) below full health gains the tuning
    // value "HealthPickup", clamped to 1, and the HUD shows notice 11; others refuse it.
    bool Apply(AIEntity* player) override;
    bool IsCarried() const override { return false; }
};

// An item an objective waits for (a power cell, a key card, mine layers, explosives): taken,
// its name joins the objective manager's collected items.
class AIPickupItemObjective : public AIPickupItem {
    PQ_DECLARE_CLASS(AIPickupItemObjective)
public:
    // After the item's own: "Message", a string-table entry kept for the file's sake.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    bool Apply(AIEntity* player) override;
    const std::string& GetMessageTable() const { return m_MessageTable; }
    const std::string& GetMessageKey() const { return m_MessageKey; }

private:
    std::string m_MessageTable;
    std::string m_MessageKey;
};
