// AIPlayer's damage: everything that hurts it goes through its shield while the shield holds
// any charge, then its health, per damage type at that type's toughness; the hit screen effect,
// the view shake of a health loss, the flash of a blinding light, and death onto the end screens.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "ai/RegisterManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/GameMode.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXHuman.h"
#include "particles/effects/ResourceObjectSFXPlayer.h"
#include "particles/materials/ResourceMaterial.h"
#include "platform/math/Math.h"
#include "player/AIPlayer.h"
#include "player/PlayerBodyAnimator.h"
#include "player/PlayerHooks.h"
#include "player/weapons/AIWeapon.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessManager.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDBar.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

namespace {

// The host of a network game runs with the one-hit option: any hit empties shield and health.
bool OneHitGameOnHost() {
    const MultiplayerServerGame* server = MultiplayerServerGame::Get();
    return server && server->GetSettings().hitOption;
}

// The player's damage tuning, by index: health toughness per type from 1058, shield from 1069.
enum : int {
    kTuneCrouchBlast = 1050,
    kTuneHealthToughness = 1058,
    kTuneShieldToughness = 1069,
    kTuneRechargeDelay = 1080,
    kTuneRechargeRate = 1081,
    kTuneHitShakeLength = 1084,
    kTuneHitShakeAngleX = 1085,
    kTuneFlashFalloffMin = 431,
    kTuneFlashCutoffMax = 432,
};
constexpr int kSonic = 10;
constexpr float kDegrees = 0.017452007f;
// The hit effect as the first player makes it: its strength and red tint, blend 0.5.
constexpr float kHitEffectStrength = 0.004f;
constexpr float kHitEffectBlend = 0.5f;
// A spit hit shows the second set of side pictures.
constexpr int kSpitSideOffset = 6;
constexpr int kPunchSide = 5;

PostProcessEffectHit* s_HitEffect = nullptr;
int s_HitEffectUsers = 0;

using airules::Tuning;

using airules::Now;

bool Multiplayer() {
    return GetMultiplayerMode() != MULTIPLAYER_NONE;
}

// Without the application the settings are on, as they are by default.
bool PostProcessing() {
    const auto setting = GetPlayerHooks().postProcessingSetting;
    return !setting || setting() == 1;
}
bool GunVisible() {
    const auto setting = GetPlayerHooks().gunVisibilitySetting;
    return !setting || setting() != 0;
}

using aigeometry::Row;

// The aggressor of the last hit as an entity. A burst of hits comes from one aggressor, and the
// cast through its class tree was a quarter of a hit: a found entity is kept while no object has
// died since (a living object's type never changes; the address of one that died may hold
// another). What is not an entity is asked again each time.
AIEntity* LiveAggressor(const void* pointer) {
    static const void* s_From = nullptr;
    static AIEntity* s_Entity = nullptr;
    static uint64_t s_Deaths = 0;
    const uint64_t deaths = ObjectRegistry::DeathCount();
    if (s_Entity && pointer == s_From && deaths == s_Deaths) return s_Entity;
    s_From = pointer;
    s_Deaths = deaths;
    s_Entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(pointer);
    return s_Entity;
}

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------------

PlayerDamageTuning::PlayerDamageTuning() {
    shieldToughness.fill(180.0f);
    healthToughness.fill(180.0f);
    shieldToughness[DAMAGETYPE_LIGHT] = -1.0f;
    healthToughness[DAMAGETYPE_LIGHT] = -1.0f;
}

PlayerDamageTuning PlayerDamageTuning::FromTuning() {
    PlayerDamageTuning t;
    for (int i = 0; i < kTypes; ++i) {
        t.shieldToughness[size_t(i)] = Tuning(kTuneShieldToughness + i);
        t.healthToughness[size_t(i)] = Tuning(kTuneHealthToughness + i);
    }
    t.crouchBlast = Tuning(kTuneCrouchBlast);
    t.rechargeDelay = Tuning(kTuneRechargeDelay);
    t.rechargeRate = Tuning(kTuneRechargeRate);
    t.hitShakeLength = Tuning(kTuneHitShakeLength);
    for (int i = 0; i < 3; ++i) t.hitShakeAngles[size_t(i)] = Tuning(kTuneHitShakeAngleX + i);
    return t;
}

PlayerDamageTuning& AIPlayer::DamageTuning() {
    static PlayerDamageTuning tuning;
    return tuning;
}

void AIPlayer::InitDamageAndFeedback() {
    DamageTuning() = PlayerDamageTuning::FromTuning();
    CreateHUD();
    CreateSoundPlayables();
}

// ---- The shared hit effect -------------------------------------------------------------------------

AIPlayer::HitEffectUser::HitEffectUser() {
    if (s_HitEffectUsers++ > 0 && s_HitEffect) return;
    s_HitEffect = new PostProcessEffectHit(kHitEffectStrength, 1.0f, 0.0f, 0.0f, 1.0f);
    s_HitEffect->SetBlurAmount(kHitEffectBlend);
}

AIPlayer::HitEffectUser::~HitEffectUser() {
    if (--s_HitEffectUsers > 0 || !s_HitEffect) return;
    if (PostProcessManager* manager = PostProcessManager::FindInstance())
        for (int list = 0; list < PostProcessManager::kListCount; ++list) manager->GetList(list).remove(s_HitEffect);
    delete s_HitEffect;
    s_HitEffect = nullptr;
}

PostProcessEffectHit* AIPlayer::GetHitEffect() {
    return s_HitEffect;
}

void AIPlayer::SetHitColour(int colour) {
    ResourceObjectSFXPlayer* effects = ResourceObjectSFXPlayer::GetInstance();
    if (!s_HitEffect || !effects) return;
    const Vec4& c = effects->GetHitColourFloats(colour);
    s_HitEffect->SetColour(c.x, c.y, c.z, c.w);
}

void AIPlayer::StartHitEffect(int side) {
    const bool shown = PostProcessing() && m_bLocalPlayer;
    if (m_HitEffectTime == 0.0f && shown && s_HitEffect)
        PostProcessManager::Instance().AddEffect(s_HitEffect, PostProcessManager::kFinal);
    m_HitEffectTime = 1.0f;
    if (!shown) return;
    m_HitEffectSide = side;
    if (s_HitEffect) s_HitEffect->SetTextureIndex(side);
}

int AIPlayer::ChooseHitSide(const Matrix44& world, const Vec3& incoming, int axes) {
    const int count = axes >= 6 ? 6 : 4;
    const Vec3 right = Vec3Normalize(Row(world, 0));
    // The up axis is among the choices of six only.
    const Vec3 up = count == 6 ? Vec3Normalize(Row(world, 1)) : Vec3{};
    const Vec3 forward = Vec3Normalize(Row(world, 2));
    const Vec3 all[6] = {forward, right, -forward, -right, up, -up};
    const Vec3 dir = Vec3Normalize(incoming);
    // The smallest angle is the largest cosine (the arc cosine falls over the whole range), so
    // the cosines are compared; strictly larger: a tie keeps the lower index.
    int best = 0;
    float bestCosine = Vec3Dot(all[0], dir);
    for (int i = 1; i < count; ++i) {
        const float cosine = Vec3Dot(all[i], dir);
        if (cosine > bestCosine) {
            best = i;
            bestCosine = cosine;
        }
    }
    return best;
}

void AIPlayer::ShowHitFromPosition(const Vec3& position) {
    SetHitColour(m_ShieldVal > 0.0f ? ResourceObjectSFXPlayer::HIT_SHIELD : ResourceObjectSFXPlayer::HIT_HEALTH);
    StartHitEffect(ChooseHitSide(GetMatrix(), position - GetPosition(), 4));
}

// ---- Damage ----------------------------------------------------------------------------------------

void AIPlayer::TakeDamage(int type, float intensity, float damage) {
    TakeDamage(type, intensity, damage, m_ShieldVal > 0.0f);
}

void AIPlayer::TakeDamage(int type, float intensity, float damage, bool shield) {
    const PlayerDamageTuning& tuning = DamageTuning();
    const float toughness = (shield ? tuning.shieldToughness : tuning.healthToughness)[size_t(type)];
    // Tuning is outside data: a toughness of 0 or below would divide by nothing or heal; such a
    // type takes nothing, as the light always has.
    if (!(toughness > 0.0f)) return;
    const float amount = intensity * damage / toughness;
    if (shield)
        LoseShield(amount, 0);
    else
        LoseHealth(amount, 0);
}

void AIPlayer::ApplyDamage(DamageInfo& d) {
    if (!Multiplayer() && GetMode() == AIMODE_DEAD) return;
    const SerialPointer<AIPlayer> self(this);
    AIEntity* aggressor = LiveAggressor(d.m_pAggressor);
    const float* in = d.m_Intensity;
    const float bullet = in[DAMAGETYPE_PIERCESOFT] + in[DAMAGETYPE_PIERCEHARD];
    const bool spit = aggressor && aggressor->IsA(AITYPEID_BUGTIGERSPIT);
    // A computer-controlled soldier's shots are for show: the player takes nothing from them.
    if (aggressor && aggressor->IsA(AITYPEID_HUMAN) && !aggressor->IsA(AITYPEID_PLAYER)) return;
    SetHitColour(m_ShieldVal > 0.0f ? ResourceObjectSFXPlayer::HIT_SHIELD : ResourceObjectSFXPlayer::HIT_HEALTH);
    const Vec3 incoming = -d.m_Dir;
    const Matrix44 world = GetMatrix();
    const bool vulnerable = GetVulnerability() > 0.0f;
    const auto handled = [&](float intensity) { return intensity > 0.0f && vulnerable && self.Get(); };
    // The side among four and among six, each chosen once: a hit of several types asks again
    // with the same frame and direction.
    int sides[2] = {-1, -1};
    const auto side = [&](int axes) {
        int& chosen = sides[axes >= 6 ? 1 : 0];
        if (chosen < 0) chosen = ChooseHitSide(world, incoming, axes);
        return chosen;
    };
    // The aggressor names this hit only: a loss decided later (a fall, a crush) has none.
    struct ForgetAggressor {
        const SerialPointer<AIPlayer>& player;
        ~ForgetAggressor() {
            if (AIPlayer* p = player.Get()) p->m_NetAttackerId = 0;
        }
    } forget{self};
    if (Multiplayer()) NoteNetAggressor(aggressor);
    // A hit is decided on the machine of the player who struck: a client takes up only what its
    // own player (or nobody) did; another machine's player's replayed shot, or a warrior the host
    // runs, is that machine's to report, and the host tells everyone the outcome.
    if (!DecidedHere()) return;
    // In a one-hit game the host lets no shield stand in front of the health.
    if (OneHitGameOnHost() && m_ShieldVal > 0.0f) {
        m_ShieldVal = 0.0f;
        if (MultiplayerNetObject* object = GetNetObject())
            object->rpcAIPlayer_ApplyShieldDamage2Client(0.0f, {}, std::max(0, m_NetAttackerId));
    }

    if (handled(bullet)) {
        StartHitEffect(side(4));
        if (Multiplayer()) {
            m_HitPosition = d.m_Pos;
            m_bHitPositionPending = true;
        }
        // Both to the shield or both to the health, decided once.
        const bool shield = m_ShieldVal > 0.0f;
        for (int type : {int(DAMAGETYPE_PIERCESOFT), int(DAMAGETYPE_PIERCEHARD)})
            if (in[type] > 0.0f && self.Get()) TakeDamage(type, in[type], d.m_fDamage, shield);
        if (self.Get()) PlayDamageSound(in[DAMAGETYPE_PIERCESOFT] > 0.0f ? 0 : 1);
    }
    if (handled(in[DAMAGETYPE_SLASH])) {
        TakeDamage(DAMAGETYPE_SLASH, in[DAMAGETYPE_SLASH], d.m_fDamage);
        if (self.Get()) PlayDamageSound(DAMAGETYPE_SLASH);
    }
    if (handled(in[DAMAGETYPE_PUNCH])) {
        StartHitEffect(kPunchSide);
        TakeDamage(DAMAGETYPE_PUNCH, in[DAMAGETYPE_PUNCH], d.m_fDamage);
        if (self.Get()) PlayDamageSound(DAMAGETYPE_PUNCH);
    }
    float blast = in[DAMAGETYPE_BLAST];
    if (m_DuckVal > 0.0f) blast *= DamageTuning().crouchBlast;
    if (handled(blast)) {
        TakeDamage(DAMAGETYPE_BLAST, blast, d.m_fDamage);
        if (self.Get()) {
            PlayDamageSound(DAMAGETYPE_BLAST);
            if (in[DAMAGETYPE_HEAT] > 0.0f) {
                SoundSlot& flame = m_Sounds.effects[PSFXT_TANKERFLAMEATTACK];
                if (flame.position) flame.position->SetPosition(d.m_Pos);
                Play(flame, play_flags::kPlayBeside, 5, false);
            }
            StartHitEffect(side(6));
            if (IsHoldingForeignWeapon()) SwitchToWeapon(nullptr);
        }
    }
    if (handled(in[DAMAGETYPE_HEAT])) {
        StartHitEffect(side(6));
        TakeDamage(DAMAGETYPE_HEAT, in[DAMAGETYPE_HEAT], d.m_fDamage);
        if (self.Get()) PlayDamageSound(DAMAGETYPE_HEAT);
    }
    if (handled(in[DAMAGETYPE_CORROSIVE])) {
        int shown = side(6);
        if (spit && PostProcessing() && m_bLocalPlayer) {
            shown += kSpitSideOffset;
            SetHitColour(ResourceObjectSFXPlayer::HIT_GREEN);
            PostProcessEffectHit::SetSplat(true);
        }
        StartHitEffect(shown);
        TakeDamage(DAMAGETYPE_CORROSIVE, in[DAMAGETYPE_CORROSIVE], d.m_fDamage);
        if (self.Get()) PlayDamageSound(DAMAGETYPE_CORROSIVE);
    }
    for (int type : {int(DAMAGETYPE_ELECTRICITY), int(DAMAGETYPE_PSIOPS), kSonic}) {
        if (!handled(in[type])) continue;
        TakeDamage(type, in[type], d.m_fDamage);
        if (self.Get()) PlayDamageSound(type);
    }
    if (handled(in[DAMAGETYPE_LIGHT]) && aggressor) ApplyFlash(d, aggressor);
    if (!self.Get()) return;
    if (aggressor && aggressor->IsA(AITYPEID_BUGHOPPER) && m_bLocalPlayer) PlayHopperAttackSound();
}

float AIPlayer::FlashStrength(float facing, float distance, float falloffMin, float cutoffMax) {
    float strength = std::clamp(facing, 0.0f, 1.0f);
    // A cut-off at or inside the fall-off leaves no span to fade over: no fall-off at all.
    if (cutoffMax > falloffMin) {
        float f = (distance - falloffMin) / (cutoffMax - falloffMin);
        if (f < 1.0f) {
            f = std::max(f, 0.0f);
            strength *= 1.0f - f * f;
        }
    }
    return std::clamp(strength, 0.0f, 1.0f);
}

void AIPlayer::ApplyFlash(const DamageInfo& d, AIEntity* aggressor) {
    const SerialPointer<AIPlayer> self(this);
    const Vec3 from = aggressor->GetWorldBox().GetCentre();
    const Vec3 to = GetTargetPoint(0.0f);
    Collider sight;
    sight.m_Query.m_TypeMask = COLTYPE_SIGHT;
    sight.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    WorldObject* hit = WorldQueryManager::Instance().Collide(sight, this);
    if (hit && hit != this && hit != aggressor) return;
    TakeDamage(DAMAGETYPE_LIGHT, d.m_Intensity[DAMAGETYPE_LIGHT], d.m_fDamage);
    if (!self.Get()) return;
    PlayDamageSound(DAMAGETYPE_LIGHT);
    // The facing term: how squarely the eye looks at the light.
    const Vec3 eye = Row(m_ViewMatrix, 3);
    const Vec3 at = aggressor->GetPosition();
    const Vec3 toLight = at - eye;
    const float distance = Vec3Length(toLight);
    const float facing = std::max(0.0f, Vec3Dot(Vec3Normalize(Row(m_ViewMatrix, 2)), Vec3Normalize(toLight)));
    SpawnFlashParticles(FlashStrength(facing, distance, Tuning(kTuneFlashFalloffMin), Tuning(kTuneFlashCutoffMax)));
}

// ---- Shield and health -----------------------------------------------------------------------------

namespace {

// The damage effects of the soldiers' marauder material at the player: the shield's for a loss
// of shield, the plating's for a loss of health. The armour is the network game's: alone, the
// player wears none. An empty material, or no resource, shows nothing. The record holds one
// intensity of 10, as the network's damage messages do.
void ShowMarauderHit(const AIPlayer& player, bool shield) {
    if (!Multiplayer()) return;
    const ResourceObjectSFXHuman* effects = ResourceObjectSFXHuman::GetInstance();
    if (!effects) return;
    const ResourceMaterial* material =
        shield ? effects->GetMaterialMPMarauderShield() : effects->GetMaterialMPMarauder();
    if (!material) return;
    const Vec3 at = player.GetPosition();
    DamageInfo hit(at, {0.0f, 1.0f, 0.0f}, at, nullptr, 0.0f);
    hit.m_Intensity[0] = 10.0f;
    material->ApplyDamageEffects(hit);
}

}  // namespace

void AIPlayer::LoseShield(float amount, int flags) {
    if (!(amount > 0.0f) && !(flags & 2)) return;
    if (flags == 0 && Multiplayer() && !RouteNetworkShieldLoss(amount)) return;
    m_ShieldDamageTime = float(Now());
    // A reported loss comes with the reporter's armour factor already applied.
    m_ShieldVal = std::max(0.0f, m_ShieldVal - amount * (flags == 2 ? 1.0f : GetVulnerability()));
    // A loss the network applies shows its hit where it struck (the call's handler does it).
    if (amount > 0.0f && flags == 0) ShowMarauderHit(*this, true);
    // The host decided it: every client takes the new shield.
    if (flags != 0 || !MultiplayerServerGame::Get()) return;
    if (MultiplayerNetObject* object = GetNetObject()) {
        float at[3] = {m_HitPosition.x, m_HitPosition.y, m_HitPosition.z};
        object->rpcAIPlayer_ApplyShieldDamage2Client(
            m_ShieldVal, m_bHitPositionPending ? MultiplayerNetObject::PackHitPosition(at) : std::vector<int16_t>{},
            std::max(0, m_NetAttackerId));
    }
}

bool AIPlayer::RouteNetworkShieldLoss(float amount) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return true;
    if (!game->IsServer()) {
        // The client whose player struck reports what the victim's shield took, on the victim's
        // ghost; a loss nobody caused is reported by the machine of the player who took it. The
        // shield changes when the host's value comes back.
        MultiplayerNetObject* ghost = GetNetGhost();
        const int32_t local = game->GetLocalPlayerNumber();
        const bool ours = m_NetAttackerId == local || (m_NetAttackerId == 0 && IsLocalPlayerEntity(this, false));
        if (!ours || !ghost || local <= 0 || !std::isfinite(amount)) return false;
        float at[3] = {m_HitPosition.x, m_HitPosition.y, m_HitPosition.z};
        ghost->rpcAIPlayer_ApplyShieldDamage2Server(
            amount * GetVulnerability(),
            m_bHitPositionPending ? MultiplayerNetObject::PackHitPosition(at) : std::vector<int16_t>{}, local);
        if (m_bHitPositionPending) ShowMarauderHit(*this, true);
        return false;
    }
    // A client's player's hits arrive as its machine's reports; the host decides the rest.
    return m_NetAttackerId <= 1;
}

bool AIPlayer::DecidedHere() const {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game || game->IsServer()) return true;
    return m_NetAttackerId == 0 || m_NetAttackerId == game->GetLocalPlayerNumber();
}

void AIPlayer::LoseHealth(float amount, int flags) {
    if (GetMode() == AIMODE_DEAD) return;
    if (Multiplayer() && GetMode() == AIMODE_DYING) return;
    const SerialPointer<AIPlayer> self(this);
    const float before = GetHealth();
    bool died = false;
    float lost = 0.0f;
    if (flags == 0 && Multiplayer() && !RouteNetworkHealthLoss(amount)) return;
    const bool scoredHere = flags == 0 && Multiplayer();
    if (!(flags & 1)) {
        if (amount > 0.0f && flags == 0) ShowMarauderHit(*this, false);
        // The host's rules of a one-hit game already made the loss all the health.
        if (!(scoredHere && OneHitGameOnHost())) amount = amount * 3.0f * GetVulnerability();
        // A loss so large that its scaling, or the health it leaves, overflows takes all the
        // health, never past a number: a player not yet falling can take two such losses. (A loss
        // that is no number leaves none.)
        if (!std::isfinite(GetHealth() - amount)) amount = std::max(0.0f, GetHealth()) + 1.0f;
        SubtractHealth(amount);
        if (!self.Get()) return;
        died = !(GetHealth() > 0.0f) && GetHealth() + amount > 0.0f;
        m_ShieldDamageTime = float(Now());
        lost = amount;
    } else {
        if (GetHealth() - amount > 0.0f) m_ShieldDamageTime = float(Now());
        SetHealth(amount);
        if (!self.Get()) return;
        died = !(amount > 0.0f);
        lost = before - amount;
    }
    if (scoredHere) {
        // The host decided this loss: every client takes the new health; a kill by the host's
        // own player (or a warrior) is scored here, the clients' kills come by their reports.
        MultiplayerServerGame* server = MultiplayerServerGame::Get();
        MultiplayerNetObject* object = GetNetObject();
        if (object && self.Get()) {
            float at[3] = {m_HitPosition.x, m_HitPosition.y, m_HitPosition.z};
            const std::vector<int16_t> packed =
                m_bHitPositionPending ? MultiplayerNetObject::PackHitPosition(at) : std::vector<int16_t>{};
            m_bHitPositionPending = false;
            object->rpcAIPlayer_ApplyDamage2Client(died ? 0.0f : std::max(0.0f, GetHealth()), packed,
                                                   std::max(0, m_NetAttackerId));
        }
        if (died) {
            const int32_t victim = object ? object->GetPlayerId() : 0;
            Die();
            // The host's own player downed by nobody's hand (a fall, its own blast) counts as
            // its own doing: a suicide.
            const bool byHost = m_NetAttackerId == 1 || m_NetAttackerId == kWarriorAttacker ||
                                (m_NetAttackerId == 0 && victim == 1);
            if (server && victim > 0 && byHost) server->ScoreKill(1, victim);
            return;
        }
    }
    if (died) {
        Die();
        return;
    }
    // Outside a network game the player on this machine is the one set up for play.
    if (!(Multiplayer() ? IsLocalPlayerEntity(this, false) : m_bLocalPlayer)) return;
    const double now = Now();
    const float s = lost * kDegrees;
    const PlayerDamageTuning& tuning = DamageTuning();
    CameraShakerRotate::Start(now, now + tuning.hitShakeLength,
                              {tuning.hitShakeAngles[0] * s, tuning.hitShakeAngles[1] * s, tuning.hitShakeAngles[2] * s},
                              {0, 0, 0}, true, false, false, true);
}

void AIPlayer::Die() {
    PostProcessEffectHit::SetSplat(false);
    SetHealth(0.0f);
    UnregisterAsTarget();
    if (Multiplayer()) {
        m_NetDeathTime = Now();
        // The multiplayer death (kill bookkeeping, the dropped objective) is the network game's.
        // Another machine's player falls with its body, which lays it down dead when the fall
        // has played; without a body it is down and waiting at once (the host takes its
        // machine's request to come back only from a waiting player).
        if (m_pBodyAnimator) {
            SetMode(AIMODE_DYING);
            m_pBodyAnimator->StartDeath(Now());
            return;
        }
        SetMode(AIMODE_DEAD);
        if (m_bLocalPlayer)
            if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->DropObjectiveOnDeath(this);
        return;
    }
    SetMode(AIMODE_DEAD);
    // A screen that shows already (a script's menu, the end of the level) is left alone.
    if (const UIManager* ui = UIManager::FindInstance(); ui && ui->IsVisible()) return;
    const eGameMode mode = GetGameMode();
    if (mode != GAMEMODE_CAMPAIGN && mode != GAMEMODE_LEVELATTACK) return;
    // The result screen tells a death from an objective lost.
    RegisterManager::Instance()->ClearResultOnDeath(mode);
    UIManager::Instance().ShowScreen(mode == GAMEMODE_CAMPAIGN ? UIManager::kMissionEndScreen
                                                       : UIManager::kLevelAttackScoreScreen);
}

void AIPlayer::Kill() {
    LoseShield(m_ShieldVal + 0.1f, 0);
    LoseHealth(GetHealth() + 0.1f, 0);
}

void AIPlayer::FallAtRoundEnd() {
    if (GetMode() >= AIMODE_DYING) return;
    // Not a loss of the network's damage road: that would score the host's own player's end as
    // a suicide, credit the last player who struck, or, for a client's player last struck by
    // another client, wait for a report that never comes.
    m_NetAttackerId = 0;
    m_bHitPositionPending = false;
    m_ShieldVal = 0.0f;
    SetHealth(0.0f);
    if (MultiplayerServerGame::Get())
        if (MultiplayerNetObject* object = GetNetObject()) {
            object->rpcAIPlayer_ApplyShieldDamage2Client(0.0f, {}, 0);
            object->rpcAIPlayer_ApplyDamage2Client(0.0f, {}, 0);
        }
    Die();
}

// ---- The network's player calls ----------------------------------------------------------------

bool AIPlayer::OnNetGetPlayerState(float& health, float& shield, int32_t& mode) const {
    health = GetHealth();
    shield = m_ShieldVal;
    mode = int32_t(GetMode());
    return true;
}

void AIPlayer::OnNetLoseHealth(float amount, int mode) {
    // What the network says of a player already falling or down is late: it is ignored.
    if (!std::isfinite(amount) || GetMode() >= AIMODE_DYING) return;
    if (mode == 1) {
        LoseHealth(std::max(0.0f, amount), 1);
        return;
    }
    if (amount > 0.0f) LoseHealth(amount, mode);
}

void AIPlayer::OnNetLoseShield(float amount, int mode) {
    if (!std::isfinite(amount) || GetMode() >= AIMODE_DYING) return;
    if (mode == 1) {
        const float shield = std::clamp(amount, 0.0f, 1.0f);
        if (shield < m_ShieldVal) m_ShieldDamageTime = float(Now());
        m_ShieldVal = shield;
        return;
    }
    if (amount > 0.0f) LoseShield(amount, mode);
}

void AIPlayer::OnNetSetHitPosition(const float at[3]) {
    m_HitPosition = {at[0], at[1], at[2]};
    m_bHitPositionPending = true;
}

void AIPlayer::OnNetSetDamageLinks(MultiplayerNetObject* attacker, MultiplayerNetObject* victim) {
    m_NetAttackerId = attacker ? attacker->GetPlayerId() : 0;
    m_NetVictimId = victim ? victim->GetPlayerId() : 0;
}

void AIPlayer::OnNetShowHit(bool shield, const float at[3], const float toward[3], float lost, Abstract* attacker) {
    const ResourceObjectSFXHuman* effects = ResourceObjectSFXHuman::GetInstance();
    if (!effects) return;
    const ResourceMaterial* material =
        shield ? effects->GetMaterialMPMarauderShield() : effects->GetMaterialMPMarauder();
    if (!material) return;
    const Vec3 where{at[0], at[1], at[2]};
    const Vec3 direction{toward[0], toward[1], toward[2]};
    DamageInfo hit(where, direction, where, attacker,
                   std::isfinite(lost) ? std::max(0.0f, lost) : 0.0f);
    hit.m_Intensity[0] = 10.0f;
    material->ApplyDamageEffects(hit);
}

void AIPlayer::OnNetShowHitFeedback(const float toward[3]) {
    if (!IsLocalPlayerEntity(this, false)) return;
    const Vec3 direction{toward[0], toward[1], toward[2]};
    if (!(Vec3Dot(direction, direction) > 0.0f)) return;
    ShowHitFromPosition(GetPosition() + direction);
}

void AIPlayer::OnNetShowHitScreenEffect(uint8_t flags, uint8_t kind, float amount) {
    if (!(flags & 0x02) || !PostProcessing() || !std::isfinite(amount)) return;
    StartHitEffect(kind);
    if (s_HitEffect && m_bLocalPlayer) s_HitEffect->SetIntensity(amount);
}

void AIPlayer::Reincarnate() {
    SetHealth(1.0f);
    if (Multiplayer()) m_ShieldVal = 1.0f;
    m_bHitPositionPending = false;
    m_NetAttackerId = m_NetVictimId = 0;
    ReviveMode();
    RegisterAsTarget();
    const bool network = Multiplayer();
    // The gun in hand comes back as the settings show it.
    if (!network)
        if (AIWeapon* held = GetActiveWeapon()) held->SetRender(GunVisible());
    // The meter left empty at the death shows the revived health at once, not a frame later.
    if (m_bLocalPlayer && m_pHealthMeter) m_pHealthMeter->SetFraction(GetHealth());
    if (!network) return;
    // Another machine's player left its body when it was laid down; this machine's player
    // leaves it now, where it fell, and takes up what it started with.
    if (m_pBodyAnimator) {
        m_pBodyAnimator->Reset();
        return;
    }
    if (AIWeapon* held = GetActiveWeapon()) held->RefillAmmo();
    RestoreCarriedWeapons();
    LeaveDeadBody(Now());
}

void AIPlayer::OnNetPlaceAt(const float at[3]) {
    if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) return;
    m_Vel = {0, 0, 0};
    SetPosition({at[0], at[1], at[2]});
    // Another machine's player is shown where its body stands: the body is placed with it.
    if (m_pBodyAnimator) {
        const float still[3] = {0.0f, 0.0f, 0.0f};
        m_pBodyAnimator->SetNetPosition(at);
        m_pBodyAnimator->SetVelocity(still);
        m_pBodyAnimator->MarkFresh();
    }
}

bool AIPlayer::OnNetGetPosition(float out[3]) const {
    const Vec3 at = GetPosition();
    out[0] = at.x;
    out[1] = at.y;
    out[2] = at.z;
    return true;
}

void AIPlayer::NoteNetAggressor(AIEntity* aggressor) {
    m_NetAttackerId = 0;
    if (!aggressor) return;
    if (aggressor->IsA(AITYPEID_BUGWARRIORBASE)) {
        m_NetAttackerId = kWarriorAttacker;
        return;
    }
    if (!aggressor->IsA(AITYPEID_PLAYER)) return;
    const MultiplayerNetObject* link =
        MultiplayerServerGame::Get() ? aggressor->GetNetObject() : aggressor->GetNetGhost();
    m_NetAttackerId = link ? link->GetPlayerId() : 0;
}

bool AIPlayer::RouteNetworkHealthLoss(float& amount) {
    if (!std::isfinite(amount) || !(amount > 0.0f)) return false;
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return true;
    const int32_t local = game->GetLocalPlayerNumber();
    if (!game->IsServer()) {
        // Only the hits this machine's player scores go up, on its own ghost, and a loss no
        // player caused (a fall, a crush) to this machine's own player, which the host counts
        // as its own doing; the host answers with the victim's new health.
        const MultiplayerNetObject* own = GetNetGhost();
        Abstract* shooter = GetLocalPlayerEntity();
        MultiplayerNetObject* up = shooter ? shooter->GetNetGhost() : nullptr;
        const bool ours = m_NetAttackerId == local || (m_NetAttackerId == 0 && IsLocalPlayerEntity(this, false));
        if (ours && up && own && own->GetPlayerId() > 0) {
            float at[3] = {m_HitPosition.x, m_HitPosition.y, m_HitPosition.z};
            const std::vector<int16_t> packed =
                m_bHitPositionPending ? MultiplayerNetObject::PackHitPosition(at) : std::vector<int16_t>{};
            m_bHitPositionPending = false;
            up->rpcAIPlayer_ApplyDamage2Server(amount, packed, own->GetPlayerId());
        }
        return false;
    }
    // The clients' players' hits arrive as their reports.
    if (m_NetAttackerId > 1) return false;
    const MultiplayerNetObject* own = GetNetObject();
    const int32_t victim = own ? own->GetPlayerId() : 0;
    const MultiplayerSettings& rules = game->GetSettings();
    const PlayerSlot* attackerSlot = m_NetAttackerId == 1 ? game->FindPlayerSlot(1) : nullptr;
    const PlayerSlot* victimSlot = game->FindPlayerSlot(victim);
    if (rules.gameType == MultiplayerGame::kTeamDeathmatch && attackerSlot && victimSlot &&
        attackerSlot->team == victimSlot->team && std::isfinite(rules.friendlyFire))
        amount *= std::max(0.0f, rules.friendlyFire);
    if (rules.hitOption) amount = std::max(0.0f, GetHealth());
    return amount > 0.0f;
}
