// One round of the sample level's player in the running program, in the order a player would
// play it: it starts with the carbine in hand, takes up the sight rifle lying on the overlook and
// brings it to hand by its key, raises its sight and shoots the standing stone through it, takes
// the carbine by its key, fires it at the stone (the shots at the carbine's rate, each one out of the magazine,
// the stone, of rock in the sample data, showing every hit on its rock), reloads from its reserve, walks over the carbine lying by
// the well and takes its rounds, throws a hand grenade onto the open ground and steps aside (the
// fuse's five seconds, the blast once nobody stands near, shown on the stone brought beside it), walks into the shaft's fence and is
// struck, lets its shield recharge, works the shaft's winch, which takes the current from the
// fence, and walks through the fence unharmed; at last a script's three kicks kill it and the
// campaign's result screen opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/AITypes.h"
#include "ai/actions/AIActionsModel.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/WorldObjectUsableAABB.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "platform/math/Math.h"
#include "player/weapons/AIElectricFence.h"
#include "world/WorldObjectLight.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIHandGrenadeFirstPerson.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIWeapon.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/UIManager.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "resources/ResourceObject.h"
#include "world/MaterialAccess.h"
#include "models/WorldObjectModel.h"
#include "world/WorldQueryManager.h"

namespace {

// Every hit a material was asked to show, as the weapons and blasts hand it over.
struct MaterialHit {
    Vec3 at;
    bool bullet;
    const ResourceMaterial* material;
};
std::vector<MaterialHit>& MaterialHits() {
    static std::vector<MaterialHit> hits;
    return hits;
}
void (*g_ShowHit)(const ResourceMaterial*, DamageInfo&) = nullptr;

// Counts the hits, then shows them as the application does: made once the application has
// filled the table in.
class CountedMaterialHits {
public:
    CountedMaterialHits() : m_Saved(GetMaterialAccess()) {
        MaterialHits().clear();
        g_ShowHit = m_Saved.applyDamageEffects;
        MaterialAccess access = m_Saved;
        access.applyDamageEffects = [](const ResourceMaterial* material, DamageInfo& damage) {
            MaterialHits().push_back({damage.m_Pos,
                                      damage.m_Intensity[DAMAGETYPE_PIERCESOFT] > 0.0f ||
                                          damage.m_Intensity[DAMAGETYPE_PIERCEHARD] > 0.0f,
                                      material});
            if (g_ShowHit) g_ShowHit(material, damage);
        };
        SetMaterialAccess(access);
    }
    ~CountedMaterialHits() { SetMaterialAccess(m_Saved); }

private:
    MaterialAccess m_Saved;
};

// Bullet hits (or the others: blasts) on the object's box (a little widened: a contact lies on its
// surface), shown by its own material.
int HitsOn(WorldObject& object, bool bullets = true) {
    const ResourceMaterial* own = object.GetCollisionInfo().GetOwnMaterial();
    AABoundingBox box = object.GetWorldBox();
    const Vec3 low = box.GetMin() - Vec3{0.1f, 0.1f, 0.1f};
    const Vec3 high = box.GetMax() + Vec3{0.1f, 0.1f, 0.1f};
    int hits = 0;
    for (const MaterialHit& hit : MaterialHits())
        if (hit.bullet == bullets && hit.material == own && hit.at.x > low.x && hit.at.y > low.y && hit.at.z > low.z &&
            hit.at.x < high.x && hit.at.y < high.y && hit.at.z < high.z)
            ++hits;
    return hits;
}

float PlayerRoundDistance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The heading from one point to another on the ground.
float HeadingTo(const Vec3& from, const Vec3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

AIMissileHandGrenade* NewestGrenade(const std::vector<AIMissileHandGrenade*>& known) {
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (auto* grenade = dynamic_cast<AIMissileHandGrenade*>(object))
            if (std::find(known.begin(), known.end(), grenade) == known.end()) return grenade;
    return nullptr;
}

struct Round : RunFindings {
    enum Stage { TAKING_SIGHT, ZOOMING, ZOOMED_SHOT, LOWERING, WAITING, FIRING, RELOADING, TO_CARBINE, THROWING, BACKING_OFF, IN_FENCE, RECHARGING, TO_WINCH,
                 WINCHED, THROUGH_FENCE, KICKED, DONE };
    static constexpr const char* kStageNames[] = {"taking the sight rifle", "zooming", "zoomed shot", "lowering", "waiting", "firing", "reloading",
                                                  "to the carbine", "throwing", "backing off", "in the fence", "recharging",
                                                  "to the winch", "winched", "through the fence", "kicked", "done"};
    Stage stage = TAKING_SIGHT;
    // The frames played, and how many of the last ones the game clock stood still.
    int frames = 0, stillFrames = 0;
    double lastNow = -1.0;
    double since = 0.0;
    int32_t magazine = 0, reserve = 0, grenades = 0;
    uint64_t flashes = 0, blasts = 0;
    int shots = 0, stoneHits = 0, stoneBlasts = 0;
    bool thrownModeSeen = false;
    std::vector<AIMissileHandGrenade*> knownGrenades;
    SerialPointer<AIMissileHandGrenade> grenade;
    SerialPointer<ParticleSystemNuclearBlast> blast;
    int blastStages = 0;  // the most stages of the grenade's blast seen to have emitted
    double thrownAt = 0.0;
    float wellbeing = 0.0f, shield = 0.0f;
    int kicks = 0;
    bool carbineGoes = false, carbineChecked = false, sightAsked = false, stoneMoved = false;
};

// Shield and health together: what any hit takes first.
float PlayerRoundWellbeing(const AIPlayer& player) { return player.m_ShieldVal + player.GetHealth(); }

void Place(AIPlayer& player, const Vec3& feet, float heading) {
    player.SetPosition(feet);
    // Level: the pod's burst leaves the view pitched down.
    player.m_ViewPitch = 0.0f;
    player.SetRotation(0.0f, heading, 0.0f);
    player.UpdateContext();
}

// The sound mixes on the run's stopwatch, as the game clock counts: the opening's speech, which
// holds the view until it ends, lasts as long in frames as it does in play.
class PlayerRoundTest : public AppRecordedLevelTest {
protected:
    PlayerRoundTest() : AppRecordedLevelTest(1) {}
};

}  // namespace

TEST_F(PlayerRoundTest, ThePlayerShootsReloadsTakesACarbineThrowsAGrenadeAndMeetsTheFenceAndTheWinch) {
    constexpr double kFireFor = 1.0;
    // Two minutes of play, in frames of a thirtieth of a second: every stage's own time-out fits.
    constexpr int kMostFrames = 120 * 30;
    // The clock stands still while the game is paused (a death opens the result screen and
    // pauses it): a stage waiting on game time would then wait for ever.
    constexpr int kMostStillFrames = 30;
    const Vec3 kFiringSpot{23.0f, 0.0f, 24.0f};
    std::unique_ptr<CountedMaterialHits> counted;
    Round round;
    RunSteppedSampleLevel(kMostFrames + 1, [&](GameSession& session, double now) {
        if (round.stage == Round::DONE) return;
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        auto fail = [&](const std::string& why) {
            std::string where;
            if (player)
                where = " (the player at " + std::to_string(player->m_Position.x) + ", " +
                        std::to_string(player->m_Position.y) + ", " + std::to_string(player->m_Position.z) + ")";
            round.Expect(false, why + " while " + Round::kStageNames[round.stage] + where);
            round.stage = Round::DONE;
            session.SetFinished(true);
        };
        round.stillFrames = now == round.lastNow ? round.stillFrames + 1 : 0;
        round.lastNow = now;
        if (++round.frames >= kMostFrames) return fail("the round is not over in " + std::to_string(kMostFrames) + " frames");
        if (round.stillFrames > kMostStillFrames)
            return fail("the game clock stopped at " + std::to_string(now) + " s");
        if (player && player->GetMode() == AIMODE_DEAD && round.stage != Round::KICKED) return fail("the player died");
        auto* stone = Named<WorldObject>("Cinderholt_Cairnstone");
        if (!player || !stone || session.GetMasterViewportOwner() != player) return;
        if (!counted) {
            counted = std::make_unique<CountedMaterialHits>();
            // The sample stone's model is of the rock, so that its hits show.
            const ResourceMaterial* rock = AsMaterial(Named<ResourceObject>("ResourceMaterial_Rock"));
            round.Expect(rock != nullptr, "the rock material is loaded");
            round.Expect(rock != nullptr && stone->GetCollisionInfo().GetOwnMaterial() == rock,
                         "the stone is of the rock material");
        }
        AIWeapon* carbine = player->GetActiveWeapon();
        ControlInput& controls = player->m_ControlInput;
        auto next = [&](Round::Stage stage) {
            round.stage = stage;
            round.since = now;
        };
        auto stop = [&](bool holds, const std::string& what) {
            round.Expect(holds, what);
            round.stage = Round::DONE;
            session.SetFinished(true);
        };
        const double since = now - round.since;
        // The grenade's staged blast, while it runs: how many of its stages have emitted.
        if (ParticleSystemNuclearBlast* blast = round.blast.Get()) {
            int stages = 0;
            for (int i = 0; i < ParticleSystemNuclearBlast::kStageCount; ++i) stages += blast->GetEmittedCount(i) > 0;
            round.blastStages = std::max(round.blastStages, stages);
        }
        switch (round.stage) {
            case Round::TAKING_SIGHT: {
                // The carbine, the player's one start weapon, is in hand from the start; the
                // sight rifle (whose type is the lower) lies on the overlook. Set down on it, the
                // player takes it up onto the back, the carbine staying in hand.
                auto* lying = Named<AIWeapon>("Cinderholt_OverlookRifle");
                if (round.since == 0.0) {
                    round.Expect(carbine && carbine->GetWeaponType() == AIWT_MORITIA_MK2_CARBINE,
                                 "the carbine is in hand at the start");
                    round.Expect(!player->HasWeaponOfType(AIWT_MORITIA_MK2_ZOOM), "no sight rifle carried at the start");
                    if (!lying) return stop(false, "a sight rifle lies on the overlook");
                    const Vec3 at = lying->GetPosition();
                    Place(*player, Vec3{at.x, 0.0f, at.z}, 0.0f);
                    return next(Round::TAKING_SIGHT);
                }
                if (!player->HasWeaponOfType(AIWT_MORITIA_MK2_ZOOM)) {
                    if (since > 5.0) stop(false, "the sight rifle at the player's feet is taken up");
                    return;
                }
                round.Expect(player->GetWeaponOfType(AIWT_MORITIA_MK2_ZOOM) == lying, "the lying rifle is the one taken");
                round.Expect(carbine && carbine->GetWeaponType() == AIWT_MORITIA_MK2_CARBINE,
                             "the carbine stays in hand as the sight rifle is taken up");
                MaterialHits().clear();
                return next(Round::ZOOMING);
            }
            case Round::ZOOMING: {
                // The sight rifle's key brings it to hand: its sight raised, a shot at the stone.
                AIWeapon* sight = carbine;
                const bool sightInHand = sight && sight->GetWeaponType() == AIWT_MORITIA_MK2_ZOOM;
                if (!round.sightAsked && (!sightInHand || sight->GetMode() != AIWEAPMODE_INHAND)) {
                    if (!sightInHand) controls.weapon[AIWT_MORITIA_MK2_ZOOM] = true;
                    if (since > 10.0) stop(false, "the sight rifle's key brings it to hand");
                    return;
                }
                Place(*player, kFiringSpot, HeadingTo(kFiringSpot, stone->GetWorldBox().GetCentre()));
                if (sight->GetMode() != AIWEAPMODE_INHAND2) {
                    // One press raises it once (held, it would go up and down).
                    if (!round.sightAsked) controls.fireSecondary = round.sightAsked = true;
                    if (since > 10.0) stop(false, "the sight rifle's sight is raised");
                    return;
                }
                round.Expect(std::fabs(player->GetViewZoom().factor - 3.0f) < 0.01f, "the raised sight zooms three times");
                round.magazine = sight->GetAmmo(0);
                controls.firePrimary = true;
                return next(Round::ZOOMED_SHOT);
            }
            case Round::ZOOMED_SHOT:
                if (since < 0.5) return;
                round.Expect(carbine && carbine->GetAmmo(0) == round.magazine - 1, "one zoomed shot");
                round.Expect(HitsOn(*stone) == 1, "the zoomed shot shows on the stone's rock");
                controls.fireSecondary = true;  // the sight down again
                return next(Round::LOWERING);
            case Round::LOWERING:
                if (carbine && carbine->GetMode() != AIWEAPMODE_INHAND) {
                    if (since > 5.0) stop(false, "the sight is lowered");
                    return;
                }
                round.Expect(player->GetViewZoom().factor == 1.0f, "the view unzoomed with the sight down");
                return next(Round::WAITING);
            case Round::WAITING: {
                // The carbine's key takes the carbine.
                if (!carbine || carbine->GetWeaponType() != AIWT_MORITIA_MK2_CARBINE ||
                    carbine->GetMode() != AIWEAPMODE_INHAND) {
                    controls.weapon[AIWT_MORITIA_MK2_CARBINE] = true;
                    if (since > 10.0) stop(false, "the carbine's key brings the carbine to hand");
                    return;
                }
                // South of the well, facing the standing stone.
                Place(*player, kFiringSpot, HeadingTo(kFiringSpot, stone->GetWorldBox().GetCentre()));
                round.magazine = carbine->GetAmmo(0);
                round.reserve = player->GetAmmo(AIAT_BULLET);
                round.flashes = ParticleSystemMuzzleFlash::GetTotalStartCount();
                MaterialHits().clear();
                return next(Round::FIRING);
            }
            case Round::FIRING:
                if (since < kFireFor) {
                    controls.firePrimary = true;
                    return;
                }
                if (since < kFireFor + 0.5) return;  // the last shot's frame and the tail-off
                round.shots = int(round.magazine - carbine->GetAmmo(0));
                // 11 a second, to the frame: the first at the press.
                round.Expect(round.shots >= 11 && round.shots <= 12, "the carbine fires 11 shots a second: " +
                                                                         std::to_string(round.shots));
                round.Expect(ParticleSystemMuzzleFlash::GetTotalStartCount() - round.flashes == uint64_t(round.shots),
                             "a muzzle flash for every shot");
                round.stoneHits = HitsOn(*stone);
                round.Expect(round.stoneHits >= round.shots / 2,
                             "the stone shows the hits: " + std::to_string(HitsOn(*stone)) + " of " +
                                 std::to_string(round.shots));
                round.Expect(player->GetAmmo(AIAT_BULLET) == round.reserve, "the shots come out of the magazine alone");
                controls.reload = true;
                return next(Round::RELOADING);
            case Round::RELOADING:
                if (carbine->GetAmmo(0) != round.magazine) {
                    if (since > 5.0) stop(false, "the reload fills the magazine");
                    return;
                }
                round.Expect(player->GetAmmo(AIAT_BULLET) == round.reserve - round.shots,
                             "the reload takes the shots fired from the reserve");
                round.reserve = player->GetAmmo(AIAT_BULLET);
                // The carbine by the well lies straight ahead.
                if (auto* lying = Named<AIWeapon>("Cinderholt_WellCarbine"))
                    Place(*player, kFiringSpot, HeadingTo(kFiringSpot, lying->GetPosition()));
                else
                    return stop(false, "a carbine lies by the well");
                return next(Round::TO_CARBINE);
            case Round::TO_CARBINE: {
                controls.movement.z = 1.0f;
                auto* lying = Named<AIWeapon>("Cinderholt_WellCarbine");
                const bool taken = player->GetAmmo(AIAT_BULLET) > round.reserve;
                if (!taken) {
                    if (since > 5.0) stop(false, "walking over the carbine by the well takes its rounds");
                    return;
                }
                const int32_t room = player->GetMaxAmmo(AIAT_BULLET) - round.reserve;
                const int32_t gained = player->GetAmmo(AIAT_BULLET) - round.reserve;
                round.Expect(gained == std::min(room, 150), "the carbine's 150 rounds as far as they fit: " +
                                                                std::to_string(gained));
                // Taken whole only when every round fitted (it goes in a later frame); otherwise
                // it stays with the rest.
                round.carbineGoes = room >= 150;
                round.Expect(lying != nullptr, "the carbine lies there while it is taken");
                round.Expect(player->GetActiveWeapon() == carbine, "the carbine in hand stays in hand");
                controls.movement.z = 0.0f;
                // Facing the open ground south of the square, away from the wardens at the well
                // (a soldier in sight within the safe radius keeps a grenade from going off).
                Place(*player, kFiringSpot, kPi);
                round.grenades = player->GetAmmo(AIAT_HANDGRENADE);
                round.Expect(round.grenades == 2, "two hand grenades in reserve");
                round.knownGrenades.clear();
                for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                    if (auto* g = dynamic_cast<AIMissileHandGrenade*>(object)) round.knownGrenades.push_back(g);
                controls.grenade = true;
                return next(Round::THROWING);
            }
            case Round::THROWING: {
                if (auto* hand = dynamic_cast<AIHandGrenadeFirstPerson*>(player->m_pHandGrenade.Get()))
                    round.thrownModeSeen = round.thrownModeSeen || hand->GetMode() == AIHandGrenadeFirstPerson::MODE_THROW;
                AIMissileHandGrenade* thrown = NewestGrenade(round.knownGrenades);
                if (!thrown) {
                    if (since > 5.0) stop(false, "the grenade key throws a hand grenade");
                    return;
                }
                round.Expect(player->GetAmmo(AIAT_HANDGRENADE) == round.grenades - 1, "the throw takes one grenade");
                round.Expect(round.thrownModeSeen, "the grenade in hand plays its throw");
                round.grenade.Set(thrown);
                round.blasts = ParticleSystemNuclearBlast::GetTotalTriggerCount();
                round.thrownAt = now;
                MaterialHits().clear();
                return next(Round::BACKING_OFF);
            }
            case Round::BACKING_OFF: {
                if (since > 0.5 && !round.carbineChecked) {
                    round.carbineChecked = true;
                    round.Expect((Named<AIWeapon>("Cinderholt_WellCarbine") == nullptr) == round.carbineGoes,
                                 "the carbine goes when all its rounds are taken, else it stays");
                }
                AIMissileHandGrenade* thrown = round.grenade.Get();
                if (thrown && !thrown->HasExploded()) {
                    // The wardens stand within a soldier's safe radius of the stone by the well,
                    // where their being near keeps a grenade waiting: the stone is brought to
                    // the grenade once it lies still, on its side away from the player.
                    if (auto* model = dynamic_cast<WorldObjectModel*>(stone);
                        model && !round.stoneMoved && since > 0.5 && Vec3Length(thrown->GetVelocity()) < 0.5f) {
                        round.stoneMoved = true;
                        model->SetPosition(thrown->GetPosition() + Vec3{-2.5f, -thrown->GetPosition().y, 0.0f});
                        model->UpdateContext();
                    }
                    // Aside from the grenade: the fuse waits while the player stands near.
                    controls.movement.x = 1.0f;
                    if (since > 15.0) stop(false, "the grenade explodes once the player has backed off");
                    return;
                }
                round.Expect(now - round.thrownAt >= 5.0, "the fuse runs five seconds");
                if (thrown)
                    round.Expect(PlayerRoundDistance(thrown->GetPosition(), player->m_Position) >= 12.0f,
                                 "nobody stands within the safe radius at the blast");
                round.Expect(ParticleSystemNuclearBlast::GetTotalTriggerCount() > round.blasts, "the blast's particles start");
                for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                    if (auto* blast = dynamic_cast<ParticleSystemNuclearBlast*>(object);
                        blast && thrown && PlayerRoundDistance(blast->GetLastStart().position, thrown->GetPosition()) < 1.0f)
                        round.blast.Set(blast);
                round.Expect(round.blast.Get() != nullptr, "the grenade's staged blast is in the level");
                round.Expect(round.stoneMoved, "the grenade came to rest");
                round.stoneBlasts = HitsOn(*stone, false);
                round.Expect(round.stoneBlasts >= 1, "the blast shows on the stone's rock");
                // Along the line between the shaft's fence posts.
                Place(*player, {59.0f, 0.0f, 50.0f}, kPi / 2.0f);
                round.wellbeing = PlayerRoundWellbeing(*player);
                return next(Round::IN_FENCE);
            }
            case Round::IN_FENCE:
                if (PlayerRoundWellbeing(*player) >= round.wellbeing) {
                    controls.movement.z = 1.0f;
                    if (since > 1.2) stop(false, "the fence strikes the player walking through it");
                    return;
                }
                {
                    // The strike shows: arcs from both posts, the fence light at the strike's range.
                    auto* fence = Named<AIElectricFence>("Cinderholt_ShaftFence");
                    ParticleSystemElectricFence* arcs = fence ? fence->GetArcEffect() : nullptr;
                    round.Expect(arcs && arcs->IsStriking() && !arcs->GetArcs(0).empty() && !arcs->GetArcs(2).empty(),
                                 "the fence's strike leaps from its posts");
                    const ResourceParticleElectricFence* look = arcs ? arcs->GetResourceRef().Get() : nullptr;
                    round.Expect(look && arcs->GetLight() && arcs->GetLight()->GetRange() == look->m_LightRangeEffect,
                                 "the fence light widens at the strike");
                }
                // Out of the fence, standing still.
                Place(*player, {59.0f, 0.0f, 44.0f}, kPi);
                round.shield = player->m_ShieldVal;
                return next(Round::RECHARGING);
            case Round::RECHARGING:
                if (player->m_ShieldVal <= round.shield) {
                    if (since > 10.0) stop(false, "the shield recharges after the strike");
                    return;
                }
                round.Expect(since >= 4.5, "no recharge within the delay: " + std::to_string(since));
                {
                    ObjectiveManager& objectives = ObjectiveManager::Instance();
                    objectives.AddCollectedItem("Cinderholt_CageKey");
                    // The objectives before the lift cage's are left with nothing to do.
                    if (Objective* current = objectives.GetCurrentObjective()) current->SetSubObjectives({});
                    objectives.JumpToObjective(3.0f, true);
                }
                return next(Round::TO_WINCH);
            case Round::TO_WINCH: {
                auto* winch = Named<WorldObjectUsableAABB>("Cinderholt_ShaftWinch");
                if (!winch || !winch->GetUsableFlag()) {
                    if (since > 10.0) stop(false, "the lift-cage objective allows the winch");
                    return;
                }
                const AABoundingBox& box = winch->GetBox();
                const Vec3 centre = (box.GetMin() + box.GetMax()) * 0.5f;
                Place(*player, {centre.x, 0.0f, centre.z}, 0.0f);
                controls.use = true;
                return next(Round::WINCHED);
            }
            case Round::WINCHED: {
                auto* west = Named<AIElectricFencePost>("Cinderholt_FencePostWest");
                auto* east = Named<AIElectricFencePost>("Cinderholt_FencePostEast");
                if (!west || !east) return stop(false, "the fence's posts stand");
                if (west->IsSwitchedOn() || east->IsSwitchedOn()) {
                    if (since < 1.0) controls.use = true;
                    if (since > 5.0) stop(false, "the winch takes the current from the fence");
                    return;
                }
                Place(*player, {59.0f, 0.0f, 50.0f}, kPi / 2.0f);
                round.wellbeing = PlayerRoundWellbeing(*player);
                return next(Round::THROUGH_FENCE);
            }
            case Round::THROUGH_FENCE:
                controls.movement.z = 1.0f;
                round.Expect(PlayerRoundWellbeing(*player) >= round.wellbeing - 0.0001f, "the fence switched off strikes nothing");
                round.wellbeing = std::max(round.wellbeing, PlayerRoundWellbeing(*player));
                if (since > 1.2) next(Round::KICKED);
                return;
            case Round::KICKED: {
                // A script's kicks, one a frame: the first two take the shield, the third the
                // health, and the campaign's result screen opens on the death.
                AIA_PhysicsKicker kick;
                kick.SetTarget(player);
                kick.SetKick({0.0f, 1.0f, -2.0f}, 0.0f, 150.0f, false);
                if (round.kicks == 0) player->m_ShieldVal = 1.0f;
                kick.Run(nullptr);
                ++round.kicks;
                if (round.kicks == 1)
                    round.Expect(std::fabs(player->m_ShieldVal - (1.0f - 150.0f / 180.0f)) < 1e-4f,
                                 "a kick takes its force over the shield's toughness");
                if (round.kicks < 3) return;
                round.Expect(player->GetHealth() <= 0.0f && player->GetMode() == AIMODE_DEAD, "the third kick kills");
                const UIManager* ui = UIManager::FindInstance();
                round.Expect(ui && ui->GetCurrentScreenId() == UIManager::kMissionEndScreen,
                             "the death opens the campaign's result screen");
                return stop(true, "");
            }
            case Round::DONE:
                return;
        }
    });
    EXPECT_EQ(round.stage, Round::DONE);
    EXPECT_TRUE(round.problems.empty()) << ::testing::PrintToString(round.problems);
    EXPECT_EQ(round.blastStages, 6) << "each of the grenade's six stages emits";
    std::printf("[ round    ] %d frames, %.2f s of play; %d shots, %d on the stone; the grenade's blast shown %d times on it\n",
                round.frames, round.lastNow, round.shots, round.stoneHits, round.stoneBlasts);
}
