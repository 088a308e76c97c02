// What the world asks of the running game: the colliders' questions about the entities, the
// materials the particles layer keeps, the session's rag-doll list, and the settings the
// decals and the contexts follow.

#include <memory>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/RagDollList.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "particles/materials/MaterialManager.h"
#include "particles/systems/ParticleHost.h"
#include "render/device/RenderSettings.h"
#include "player/weapons/AIWeaponRailgun.h"
#include "world/Collider.h"
#include "world/MaterialAccess.h"
#include "world/MaterialServices.h"
#include "world/Positionable.h"
#include "world/RagDoll.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"

namespace {

// What the world's colliders ask of the running game. An object's kind, its worth as a target
// and the point to aim at are its entity's answers; the player is the AI manager's first.
class ColliderServices : public ColliderHost {
public:
    bool IsA(WorldObject* object, int type) override {
        const AIEntity* entity = AIEntity::From(object);
        return entity && entity->IsA(eAITypeID(type));
    }
    // How much the viewing entity wants the other; nothing that is no entity is a target.
    float GetTargetPriority(WorldObject* viewer, WorldObject* object) override {
        AIEntity* looking = AIEntity::From(viewer);
        AIEntity* seen = AIEntity::From(object);
        return looking && seen ? looking->GetTargetPriority(seen) : 0.0f;
    }
    // An entity's aim point without look-ahead; another object's box centre.
    Vec3 GetTargetPoint(WorldObject* object) override {
        if (AIEntity* entity = AIEntity::From(object)) return entity->GetTargetPoint(0.0f);
        return object ? object->GetWorldBox().GetCentre() : Vec3{};
    }
    bool IsSinglePlayer() override { return !MultiplayerServerGame::Get() && !MultiplayerClientGame::Get(); }
    // Player 0 of the running session's AI manager, while it lives.
    bool GetPlayerPosition(Vec3& out) override {
        AIManager* ai = AIManager::GetCurrent();
        auto* player = ai ? ObjectRegistry::Instance().FindLiveAs<WorldObject>(ai->GetPlayer(0)) : nullptr;
        if (!player) return false;
        out = player->GetPosition();
        return true;
    }
    double GetGameTime() override { return GameTime::GetSessionGameTime(); }
    // A blast's shake: a jitter at random over the span that fades out.
    void StartCameraShake(double start, double end, const Vec3& amplitudes) override {
        CameraShakerRotate::Start(start, end, amplitudes, Vec3{0, 0, 0}, true, false, false, true);
    }
    float Random() override { return RandomUnitR250(); }
    // Where the beam pierces an object: the railgun's impact on the next anchor of its ring.
    void RailGunHitEffect(const Vec3& point, const Vec3& normal) override { AIWeaponRailgun::SpawnHitEffect(point, normal); }
};

std::unique_ptr<ColliderServices> s_Colliders;

}  // namespace

std::span<const AppHook> apphooks::World() {
    static const AppHook hooks[] = {
        // The world, the models and the creatures reach the materials through these.
        {[](AppGame&) { SetMaterialServices(&MaterialManager::GetServices()); },
         [](AppGame&) { SetMaterialServices(nullptr); }},
        {[](AppGame&) { SetMaterialAccess(MaterialManager::GetAccess()); }, [](AppGame&) { SetMaterialAccess({}); }},
        // Rag-dolls read back from a saved state join the session's list, and leave it as they go.
        {[](AppGame&) {
             RagDollListHooks ragDolls;
             ragDolls.add = [](RagDoll* ragDoll) { RagDollList::Instance()->Add(ragDoll); };
             ragDolls.remove = [](RagDoll* ragDoll) { RagDollList::Instance()->RemoveRagDoll(ragDoll); };
             SetRagDollListHooks(ragDolls);
         },
         [](AppGame&) { SetRagDollListHooks({}); }},
        {[](AppGame&) {
             s_Colliders = std::make_unique<ColliderServices>();
             SetColliderHost(s_Colliders.get());
         },
         [](AppGame&) {
             SetColliderHost(nullptr);
             s_Colliders.reset();
         }},
        // The decals' lifetimes and the timed decals follow the effect quality of the session's host.
        {[](AppGame&) {
             WorldObjectDecal::SetEffectQualitySource([] { return GameSession::GetHost().GetEffectQuality(); });
         },
         [](AppGame&) { WorldObjectDecal::SetEffectQualitySource(nullptr); }},
        // The particle systems read the effect quality, the dynamic-lights level, the pipeline,
        // the renderer's load and where the first soldier stands from their host.
        {[](AppGame&) {
             SetParticleHost({[] { return GameSession::GetHost().GetEffectQuality(); },
                              [] { return int(RenderSettings::GraphicsDynamicLights()); },
                              [] { return int(RenderSettings::GraphicsPipeline()); },
                              [] { return GameSession::GetHost().GetAdaptiveFactor(); }});
             // The first player's soldier; a level run with no player records (an unattended
             // run) has its first soldier all the same.
             SetParticlePlayerPositionSource([](Vec3& position) {
                 ObjectRegistry& registry = ObjectRegistry::Instance();
                 auto* soldier = dynamic_cast<Positionable*>(registry.FindLive(GameSession::GetHost().GetFirstPlayerEntity()));
                 AIManager* manager = AIManager::GetCurrent();
                 if (!soldier && manager && manager->GetPlayerCount() > 0)
                     soldier = dynamic_cast<Positionable*>(registry.FindLive(manager->GetPlayer(0)));
                 if (!soldier) return false;
                 position = soldier->GetPosition();
                 return true;
             });
         },
         [](AppGame&) {
             SetParticleHost({});
             SetParticlePlayerPositionSource(nullptr);
         }},
        // The shadow settings reach the world's contexts through the session's host.
        {[](AppGame&) {
             WorldObjectContext::SetShadowSettingsSource([] {
                 GameSessionHost& host = GameSession::GetHost();
                 return ContextShadowSettings{host.GetShadows(), host.GetShadowDependencies()};
             });
         },
         [](AppGame&) { WorldObjectContext::SetShadowSettingsSource(nullptr); }},
    };
    return hooks;
}
