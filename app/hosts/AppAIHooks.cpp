// What the AI asks above it: the mines' staged blasts, the objective items collected, the
// projectiles its launchers fire, and what the soldiers read of the running level.

#include <array>

#include "ai/AIEntity.h"
#include "ai/AILandMine.h"
#include "ai/AIPickupItem.h"
#include "ai/AIProjectileLauncher.h"
#include "ai/AIRegistrations.h"
#include "ai/humans/HumanHooks.h"
#include "ai/vehicles/AIMissileBomberBomb.h"
#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "game/GameInfo.h"
#include "objectives/ObjectiveManager.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "player/weapons/AIProjectileFlare.h"

std::span<const AppHook> apphooks::AI() {
    static const AppHook hooks[] = {
        // The AI's shared effect references wait for their resources from the first script on.
        {[](AppGame&) { aieffects::GetLandMineEffects(); }, [](AppGame&) {}},
        // A mine's explosion: a staged blast at the point from its control and six stages.
        {[](AppGame&) {
             AILandMine::SetNuclearBlast(
                 [](const Vec3& at, const std::array<ResourceBasePtr, aieffects::kLandMineEffectCount>& effects) {
                     ParticleSystemNuclearBlast::Spawn(effects.data(), int(effects.size()), at);
                 });
         },
         [](AppGame&) { AILandMine::SetNuclearBlast({}); }},
        // An objective item given back to the world is no longer collected.
        {[](AppGame&) {
             AIPickupItem::SetCollectedItemRemover(
                 [](const std::string& item) { ObjectiveManager::Instance().RemoveCollectedItem(item); });
         },
         [](AppGame&) { AIPickupItem::SetCollectedItemRemover(nullptr); }},
        // An objective item taken joins the items the objectives wait for.
        {[](AppGame&) {
             AIPickupItem::SetCollectedItemAdder(
                 [](const std::string& item) { ObjectiveManager::Instance().AddCollectedItem(item); });
         },
         [](AppGame&) { AIPickupItem::SetCollectedItemAdder(nullptr); }},
        // The launchers' projectiles: the illumination flare, the bomber's bombs and napalm so far;
        // a kind nobody makes yet launches nothing.
        {[](AppGame&) {
             AIProjectileLauncher::SetProjectileMaker([](const ProjectileLaunch& launch) {
                 if (launch.type == AIPROJ_FLARE) {
                     (new AIProjectileFlare)->Launch(launch.from, launch.to, launch.angleDegrees);
                     return true;
                 }
                 if (launch.type != AIPROJ_BOMB && launch.type != AIPROJ_NAPALM) return false;
                 (new AIMissileBomberBomb)->Launch(launch.from, launch.velocity, launch.napalm, launch.target);
                 return true;
             });
         },
         [](AppGame&) { AIProjectileLauncher::SetProjectileMaker(nullptr); }},
        // What the soldiers read of the running level and the application.
        {[](AppGame&) {
             HumanHooks humans;
             humans.levelId = [] {
                 AppGame* game = AppGame::FindInstance();
                 const GameInfo* info = game ? game->GetCurrentGameInfo() : nullptr;
                 return info ? info->GetID() : int32_t{-1};
             };
             humans.isDemonstration = [] {
                 AppGame* game = AppGame::FindInstance();
                 return game && game->IsDemoMode();
             };
             SetHumanHooks(humans);
         },
         [](AppGame&) { SetHumanHooks({}); }},
    };
    return hooks;
}
