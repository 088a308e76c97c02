// What the multiplayer games read of the application: the player table, the profile and the
// objectives' record.

#include <cmath>
#include <span>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIFakeTarget.h"
#include "ai/AIManager.h"
#include "ai/AIPickupItem.h"
#include "ai/AISpawnerBase.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "ai/humans/AIHuman.h"
#include "player/weapons/AIWeapon.h"
#include "player/AIPlayer.h"
#include "app/AppGame.h"
#include "app/AppNetworkReport.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/Player.h"
#include "game/objects/GameObject.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/WorldObjectUsableAABB.h"
#include "platform/os/Os.h"
#include "resources/TextLine.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"
#include "world/Positionable.h"
#include "world/AABoundingBox.h"
#include "world/WorldObject.h"

namespace {

MultiplayerHost MakeMultiplayerHost(AppGame& app) {
    MultiplayerHost host;
    host.findPlayerEntity = [&app](int32_t id) -> Abstract* {
        // This machine's own player is the level's, on the first record, whatever its number.
        const Player* player = app.FindPlayer(PlayerRecordOf(id, GetLocalPlayerId()));
        return player ? static_cast<Abstract*>(player->GetEntity()) : nullptr;
    };
    host.entityPosition = [](const Abstract* entity, float out[3]) {
        const auto* object = dynamic_cast<const WorldObject*>(entity);
        if (!object) return false;
        const Vec3 at = object->GetPosition();
        out[0] = at.x;
        out[1] = at.y;
        out[2] = at.z;
        return true;
    };
    host.lastUsedProfile = [] { return Settings::Instance()->GetLastUsedPlayerProfile(); };
    host.writeCoopObjectives = [](uint8_t* message, size_t size) {
        ObjectiveManager::Instance().WriteObjectUseState(std::span<uint8_t>(message, size));
    };
    host.readCoopObjectives = [](const uint8_t* message, size_t size) {
        ObjectiveManager::Instance().ReadObjectUseState(std::span<const uint8_t>(message, size));
    };
    host.forEachSessionObject = [](const std::function<void(Abstract*)>& visit) {
        GameSession* session = GameSession::GetCurrent();
        if (!session) return;
        std::vector<GameObject*> objects;
        session->CopyObjectList(objects);
        for (GameObject* object : objects)
            if (Abstract* live = ObjectRegistry::Instance().FindLive(static_cast<Abstract*>(object))) visit(live);
    };
    host.setEntityPosition = [](Abstract* entity, const float at[3]) {
        if (auto* object = dynamic_cast<Positionable*>(entity)) object->SetPosition(Vec3(at[0], at[1], at[2]));
    };
    host.uiText = [](const std::string& key) { return plat::WideToNarrow1252(GetUIText(key)); };
    // Each line goes to the HUD's network list, white or (highlighted) with the third colour
    // component 0, for 5 seconds, and to the interface's message box.
    host.showCenterMessage = [&app](const std::string& text, bool highlight) {
        const std::wstring wide = plat::NarrowToWide1252(text);
        HUDManager::Instance().AddNetworkMessage(
            TextLine(wide, 255.0f, 255.0f, highlight ? 0.0f : 255.0f, 255.0f, 5.0));
        UIManager::Instance().AddMessageLine(wide);
        // Joins, leaves, kills and chat: a stage line each, kept for a script's waits.
        app.Report("Network: %s", text.c_str());
        appnet::NoteShownLine(text);
    };
    host.showScreen = [](int id) { UIManager::Instance().ShowScreen(id); };
    host.updateHudEffects = [] { HUDManager::Instance().UpdateEffectList(); };
    // In this order: a spawner that is also a human counts as a spawner.
    host.classifyNetEntity = [](const Abstract* entity) -> uint8_t {
        if (dynamic_cast<const AISpawnerBase*>(entity)) return NETKIND_SPAWNER;
        if (dynamic_cast<const AIHuman*>(entity)) return NETKIND_HUMAN;
        if (dynamic_cast<const AIBugWarriorBase*>(entity)) return NETKIND_WARRIOR;
        if (dynamic_cast<const AIWeapon*>(entity)) return NETKIND_WEAPON;
        if (dynamic_cast<const AIEntityGeneric*>(entity)) return NETKIND_GENERIC;
        return NETKIND_NONE;
    };
    host.dropCarriedObjective = [](Abstract* entity) -> int32_t {
        auto* carrier = dynamic_cast<AIPickupCarrier*>(entity);
        if (!carrier) return -1;
        const int32_t index = carrier->GetCarriedIndex();
        carrier->SetCarriedIndex(-1);
        carrier->SetCarriedItem(nullptr);
        return index;
    };
    // The local record (by the accepted player number) drives its soldier, which becomes this
    // machine's player and takes part in play: its own view, the HUD and the listener follow it.
    host.bindLocalController = [](Abstract* entity) {
        if (auto* player = dynamic_cast<AIPlayer*>(entity)) {
            player->m_bLocalPlayer = true;
            player->SetActive(true);
        }
        if (GameSession* session = GameSession::GetCurrent()) session->SetPlayerView(true);
    };
    host.cloneFromSpawner = [](Abstract* spawner, int32_t templateIndex, const std::string& name) -> Abstract* {
        auto* from = dynamic_cast<AISpawnerBase*>(spawner);
        return from ? static_cast<Abstract*>(from->CloneTemplate(templateIndex, name)) : nullptr;
    };
    host.fadeOutAndDelete = [](Abstract* entity) {
        if (AIManager* manager = AIManager::GetCurrent()) manager->FadeOutAndDelete(dynamic_cast<AIEntity*>(entity));
    };
    host.killPlayerEntity = [](Abstract* entity) {
        if (auto* player = dynamic_cast<AIPlayer*>(entity)) player->KillAtRoundEnd();
    };
    // A weapon is shown again; a pickup becomes available (and shown) again.
    host.showRespawnedItem = [](Abstract* item) {
        if (auto* pickup = dynamic_cast<AIPickupItem*>(item))
            pickup->SetAvailable(true);
        else if (auto* weapon = dynamic_cast<AIWeapon*>(item))
            weapon->SetRender(true);
    };
    // The reach of an item around its centre: a weapon's pick-up distance, a pickup's radius, a
    // usable box's active area, each beyond the item's own box, plus the taker's half size.
    host.itemReach = [](const Abstract* item, float at[3], float* reach) {
        constexpr float kTakerHalfSize = 1.0f;
        const auto halfDiagonal = [](const AABoundingBox& box) {
            const float dx = box.GetMax().x - box.GetMin().x, dy = box.GetMax().y - box.GetMin().y,
                        dz = box.GetMax().z - box.GetMin().z;
            return 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        const auto centreOf = [](const AABoundingBox& box) {
            return Vec3(0.5f * (box.GetMin().x + box.GetMax().x), 0.5f * (box.GetMin().y + box.GetMax().y),
                        0.5f * (box.GetMin().z + box.GetMax().z));
        };
        Vec3 centre;
        float distance = 0.0f;
        if (const auto* weapon = dynamic_cast<const AIWeapon*>(item)) {
            centre = weapon->GetPosition();
            distance = std::sqrt(AIWeapon::kPickUpDistanceSq);
        } else if (const auto* pickup = dynamic_cast<const AIPickupItem*>(item)) {
            centre = pickup->GetPosition();
            distance = pickup->GetPickupRadius() + halfDiagonal(pickup->GetWorldBox());
        } else if (const auto* usable = dynamic_cast<const WorldObjectUsableAABB*>(item)) {
            if (const WorldObject* target = usable->GetTargetObject()) {
                centre = target->GetPosition();
                distance = usable->GetActiveArea() + halfDiagonal(target->GetWorldBox());
            } else {
                centre = centreOf(usable->GetBox());
                distance = usable->GetActiveArea() + halfDiagonal(usable->GetBox());
            }
        } else {
            return false;
        }
        at[0] = centre.x;
        at[1] = centre.y;
        at[2] = centre.z;
        *reach = distance + kTakerHalfSize;
        return true;
    };
    return host;
}

}  // namespace

std::span<const AppHook> apphooks::Multiplayer() {
    static const AppHook hooks[] = {
        {[](AppGame& app) { SetMultiplayerHost(MakeMultiplayerHost(app)); },
         [](AppGame&) { SetMultiplayerHost({}); }},
    };
    return hooks;
}
