// WorldObjectUsableAABB: an invisible place in a level that the player can use: an axis-aligned
// box grown by "ActiveArea" on every side, or a sphere of radius "ActiveArea" around a target
// object (a terrain target lends its world box instead). While an objective allows it (the
// usable flag), a player standing in it sees the use icon and the use prompt on the HUD, and a
// use tells the objective manager that the object, by its name, has been used; objectives wait
// for exactly that. In a multiplayer game the user must carry the box's required item ("InvItem"),
// which the use consumes, and the server applies the use.
//
// It is a world model that never names a model: it shows nothing and builds no collision
// shapes. It lives beside the objective manager, which is the only reader of its uses.
#pragma once

#include <cstdint>

#include "Multiplayer/NetUsable.h"
#include "ai/AIUsable.h"
#include "models/WorldObjectModel.h"
#include "resources/ResourceStringTable.h"

class AIEntity;
class AIPickupItem;
class MultiplayerGame;

class WorldObjectUsableAABB : public WorldObjectModel, public AIUsable, public MultiplayerNetUsable {
    PQ_DECLARE_CLASS(WorldObjectUsableAABB)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_WorldObjectUsableAABB";
    // How long a prompt stays on the HUD: the player asks again every frame it stays.
    static constexpr double kPromptSeconds = 0.1;

    // A zero box, "ActiveArea" 1, no target, prompts or item; not usable; storage class 2.
    WorldObjectUsableAABB();
    ~WorldObjectUsableAABB() override;

    // After WorldObject's (not WorldObjectModel's): "AABB" ("Min" and "Max", each x, y, z),
    // "TargetObject", "UsePrompt", "CannotUsePrompt", "ActiveArea", "InvItem", then the
    // quick-save group with "CanBeUsed"; ends by writing the fields, so a fresh object shows
    // its first values.
    void DeclareVariables() override;
    // A "TargetObject" that is no world object and an "InvItem" that is no pickup item count as
    // none; a required item is announced to the objective manager. "CanBeUsed" is read only
    // from a quick save.
    void ReadVariables() override;
    // A box copied from a terrain target is written as the box. "CanBeUsed" is written only
    // into a quick save.
    void WriteVariables() override;

    // Whether the user stands in the region while the usable flag is set (in a multiplayer
    // game also holding the required item); shows the use icon and the use prompt when it
    // does, the cannot-use prompt when only the item is missing.
    bool IsUsable(AIEntity* user) override;
    // Single player: the objective manager hears of the use. Multiplayer: only a human user
    // (an entity that carries items) uses it, and only while the game lists the object; the
    // required item is used up; the server applies the use.
    void Use(AIEntity* user) override;
    // A use applied on behalf of another machine: the objective manager hears of it in a
    // multiplayer game; nothing in a single-player game.
    void OnUsedRemotely(AIEntity* user, bool flag);
    // A use that a peer reports by the object's index in the running game's usable list. It
    // counts only when the index names a live usable box; false otherwise.
    static bool OnUseReported(int32_t index, AIEntity* user);
    // The pick-up calls' use (the host's grant, or its answer on a client): as a use applied on
    // behalf of another machine.
    void OnNetUsed(Abstract* user, bool give) override;

    // Enters the object into the game's usable list and keeps the index it is known by.
    void RegisterWith(MultiplayerGame& game);
    int32_t GetNetworkIndex() const { return m_NetworkIndex; }

    const AABoundingBox& GetBox() const { return m_Box; }
    void SetBox(const Vec3& minimum, const Vec3& maximum) { m_Box.Set(minimum, maximum); }
    bool IsBoxFromTerrain() const { return m_BoxFromTerrain; }
    float GetActiveArea() const { return m_ActiveArea; }
    void SetActiveArea(float area) { m_ActiveArea = area; }
    // The target and the required item while they live; none otherwise.
    WorldObject* GetTargetObject() const;
    AIPickupItem* GetRequiredItem() const;
    const ResourcePtr<ResourceStringTable>& GetUsePrompt() const { return m_UsePrompt; }
    const ResourcePtr<ResourceStringTable>& GetCannotUsePrompt() const { return m_CannotUsePrompt; }

private:
    // Whether the user's box meets the region.
    bool IsInRegion(const AIEntity& user);
    // The prompt on the HUD's user-information box, in white for kPromptSeconds, when it gives
    // a text (a table or a key).
    static void ShowPrompt(const ResourcePtr<ResourceStringTable>& prompt);

    WorldObject* m_Target = nullptr;  // checked alive before use
    ResourcePtr<ResourceStringTable> m_UsePrompt;
    ResourcePtr<ResourceStringTable> m_CannotUsePrompt;
    AABoundingBox m_Box;
    bool m_BoxFromTerrain = false;
    float m_ActiveArea = 1.0f;
    AIPickupItem* m_RequiredItem = nullptr;  // checked alive before use
    int32_t m_NetworkIndex = -1;
    PQVariableSet* m_QuickSave = nullptr;
};
