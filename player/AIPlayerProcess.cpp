// AIPlayer's frame: what kind of frame it is (dead, remote, manning a gun, driving, on a
// ladder, on foot), the controls smoothed before anything reads them, the shield, the meters
// and their warnings, the fading hit effect, the movement, the kill plane, the torch, the
// screenshot, the use of what is in reach, and last the controls cleared for the next read.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIManager.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIUsable.h"
#include "ai/AvoidanceVolume.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ModelAnimated.h"
#include "particles/effects/ResourceObjectSFXPlayer.h"
#include "platform/math/Math.h"
#include "platform/os/Os.h"
#include "player/AIPlayer.h"
#include "player/PlayerHooks.h"
#include "player/weapons/AIWeapon.h"
#include "render/device/RenderDevice.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessManager.h"
#include "render/screen/ScreenSprite.h"
#include "ui/hud/HUDBar.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldObjectLightTorch.h"
#include "world/WorldQueryManager.h"

using aigeometry::Row;

namespace {

// The meters' warning pulse: the sprite's flash of this period, run for this long and started
// again while the warning lasts.
constexpr float kPulsePeriod = 0.1f;
constexpr float kPulseDuration = 0.5f;
constexpr int32_t kWarningPriority = 5;
constexpr uint32_t kPlayerProcessLoopNow = 0x109;
// The kill plane is off at its default height of 1.
constexpr float kKillPlaneOffLow = 0.999f;
constexpr float kKillPlaneOffHigh = 1.001f;
// The gaze's reach and its damage per second; the collision types it lists.
constexpr float kGazeLength = 1000.0f;
constexpr float kGazeDamageRate = 100.0f;
constexpr uint32_t kGazeTypes = 12;
// Where the torch sits in the eye's space.
const Vec3 kTorchOffset{0.25f, 0.125f, 0.125f};
// The point of the body other entities steer round.
const Vec3 kAvoidancePoint{0.0f, 1.0f, 0.0f};
constexpr double kAvoidanceLookAhead = 1.0;
// How far the crosshair looks for a player to name.
constexpr float kCrosshairReach = 100.0f;
// The view of a soldier lying on its side, its eye a quarter up.
constexpr float kDeadEyeHeight = 0.25f;

// Without the application the settings are on, as they are by default.
bool PlayerProcessPostProcessing() {
    const auto setting = GetPlayerHooks().postProcessingSetting;
    return !setting || setting() == 1;
}
bool HUDShown() {
    const auto setting = GetPlayerHooks().hudSetting;
    return !setting || setting() == 1;
}

ScreenSprite* MeterSprite(HUDBar* meter) {
    return meter ? meter->GetFill() : nullptr;
}

void Pulse(HUDBar* meter, bool on) {
    ScreenSprite* sprite = MeterSprite(meter);
    if (!sprite) return;
    if (!on) {
        if (sprite->flags & ScreenSprite::kFlashing) sprite->StopRotate();
        return;
    }
    // A pulse that runs is not started again.
    sprite->RotateTo(kPulsePeriod, kPulseDuration);
}

// The chat line this machine's player types: only the local player's frame reaches it.
struct ChatTyping {
    bool active = false;
    bool team = false;
    std::wstring message;
};
ChatTyping& Chat() {
    static ChatTyping chat;
    return chat;
}

// Opens the chat line on the chat keys, then types into it until Enter sends the message (to
// everyone, or the player's team) or Escape drops it. True while the line has the keys. The
// chat line is the HUD's: with the HUD switched off the chat keys do nothing, and a line being
// typed is dropped.
bool TypeChatLine(MultiplayerGame& game, HUDManager& hud, ControlInput& input) {
    ChatTyping& chat = Chat();
    if (!HUDShown()) {
        input.chat = input.teamChat = false;
        chat = ChatTyping{};
        hud.SetChatLineVisible(false);
        return false;
    }
    if (!chat.active) {
        if (!input.chat && !input.teamChat) return false;
        chat = ChatTyping{};
        chat.active = true;
        chat.team = input.teamChat && !input.chat;
        HUDManager::ResetChatCursor();
        hud.SetChatLineVisible(true);
        // The key that opened the line types nothing.
        return true;
    }
    const std::wstring prefix = GetUIText(chat.team ? "UI_MP_CHAT_TEAM" : "UI_MP_CHAT_ALL");
    if (!hud.UpdateChatInput(chat.message, &prefix)) return true;
    hud.SetChatLineVisible(false);
    chat.active = false;
    if (!chat.message.empty()) {
        const auto& profile = GetMultiplayerHost().lastUsedProfile;
        game.SendChatLine(profile ? profile() : std::string(), plat::WideToNarrow1252(chat.message), chat.team);
    }
    return true;
}

}  // namespace

// ---- The frame --------------------------------------------------------------------------------------

void AIPlayer::Process() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    Process(clock->GetGameTime(), float(clock->GetStep()));
}

void AIPlayer::Process(double now, float dt) {
    m_Now = now;
    m_Step = dt;
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) {
        // Another player the network does not carry takes no part in the game: it stops and
        // hides until the network gives it its object (its set-up then starts it again). This
        // machine's own player waits for its object in play.
        if (!m_bLocalPlayer && !(game->IsServer() ? GetNetObject() : GetNetGhost())) {
            SetActive(false);
            SetRender(false);
            if (AIWeapon* weapon = GetActiveWeapon()) weapon->SetRender(false);
            GetCollisionInfo().SetFlags(0);
            return;
        }
        if (ModelAnimated* body = GetDeadBody();
            body && m_DeadBodyShownTime > 0.0 && now - m_DeadBodyShownTime > kDeadBodyShownFor) {
            body->SetRender(false);
            m_DeadBodyShownTime = -1.0;
        }
    }
    if (GetMode() == AIMODE_DEAD) {
        ProcessDeadFrame();
        return;
    }
    // Another machine's player: its body follows the network. A game without a network has
    // only the local player.
    if (!IsLocalPlayerEntity(this, false)) {
        UpdateRemoteBody(now, dt);
        return;
    }

    RegenerateShield(true, now, dt);
    UpdateMetersAndWarnings(now);
    FadeHitEffect(dt);
    SmoothControls(dt);

    HUDManager& hud = HUDManager::Instance();
    if (hud.IsObjectivesPanelShown() != m_ControlInput.showInfo) hud.ShowObjectivesPanel(m_ControlInput.showInfo);
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) {
        // The same key holds up the scoreboard; a chat line being typed takes the controls.
        if (hud.IsScoreboardShown() != m_ControlInput.showScores) hud.ShowScoreboard(m_ControlInput.showScores);
        if (TypeChatLine(*game, hud, m_ControlInput)) m_ControlInput.ClearActions();
    }

    // A manned gun takes the controls until it lets go of its gunner.
    if (AIWeapon* weapon = GetActiveWeapon()) {
        const eAIWeaponType type = weapon->GetWeaponType();
        if (type == AIWT_STATIC_DOUBLE || type == AIWT_STATIC_NUKE) {
            if (weapon->GetMode() != AIWEAPMODE_NOOWNER) return;
            SwitchToWeapon(nullptr);
        }
    }

    if (GetMarauder()) {
        // The vehicle takes the controls.
        UpdateWeapon(now, dt);
        return;
    }
    // A fall, a crush, a burning floor, the kill plane or a use may kill the player, and a
    // death's actions may delete it.
    const SerialPointer<AIPlayer> self(this);
    if (m_pDropPod.Get())
        UpdateDropPod(now, dt);
    else if (m_pLadder.Get())
        ClimbLadder(now, dt);
    else
        MoveAndCollide(now, dt);
    if (!self.Get()) return;

    const MovementTuning& t = Movement();
    const float killPlane = t.killPlaneHeight;
    if ((killPlane < kKillPlaneOffLow || killPlane > kKillPlaneOffHigh) && m_Position.y < killPlane) {
        LoseShield(m_ShieldVal + 0.1f, 0);
        LoseHealth(GetHealth() + 0.1f, 0);
        if (!self.Get()) return;
    }

    if (WorldObjectLightTorch* torch = m_pTorch.Get(); torch && IsTorchOn()) {
        torch->SetPosition(Vec3TransformCoord(kTorchOffset, m_ViewMatrix));
        torch->SetDirection(Row(m_ViewMatrix, 2));
    }
    if (m_ControlInput.torch != s_bLastTorchControl) {
        if (m_ControlInput.torch)
            if (WorldObjectLightTorch* torch = m_pTorch.Get()) torch->Toggle();
        s_bLastTorchControl = m_ControlInput.torch;
    }

    if (m_ControlInput.screenshot) RenderDevice::Instance().SetScreenshotRequest(1);

    if (AvoidanceVolume* volume = GetAvoidance(0)) {
        const Vec3 point = Vec3TransformCoord(kAvoidancePoint, GetMatrix());
        volume->SetPath(point, now, point, now + kAvoidanceLookAhead);
    }

    UseUsables();
    if (!self.Get()) return;
    m_ControlInput.ClearActions();

    if (MultiplayerGame::GetRunning()) NameTargetPlayer();

    if (m_bEvilEyeOn) UpdateEvilEye(dt);
    if (!self.Get()) return;

    for (SoundSlot& slot : m_Sounds.effects)
        if (slot.position) slot.position->SetPosition(m_Position);
}

void AIPlayer::NameTargetPlayer() {
    // The name under the crosshair: a player the network carries shows its id, anything else
    // hides the name, and a look at nothing leaves it as it was.
    const Vec3 eye = Row(m_ViewMatrix, 3);
    Collider ray;
    ray.m_Query.Set(eye, eye + Row(m_ViewMatrix, 2) * kCrosshairReach, 0.0f, 1.0f, 1.0f, 1.0f);
    WorldObject* hit = WorldQueryManager::Instance().Collide(ray, this);
    if (!hit) return;
    auto* player = dynamic_cast<AIPlayer*>(hit);
    const MultiplayerNetObject* link =
        player ? (MultiplayerServerGame::Get() ? player->GetNetObject() : player->GetNetGhost()) : nullptr;
    if (HUDManager* hud = HUDManager::FindInstance()) hud->ShowTargetPlayerName(link ? link->GetPlayerId() : 0);
}

void AIPlayer::ProcessDeadFrame() {
    // Lying on its side: the eye turned a quarter round the forward axis, a quarter unit up.
    Matrix44 lying = MatrixIdentity();
    lying.m[0][0] = 0.0f;
    lying.m[0][1] = -1.0f;
    lying.m[1][0] = 1.0f;
    lying.m[1][1] = 0.0f;
    lying.m[3][1] = kDeadEyeHeight;
    m_ViewMatrix = lying * GetMatrix();
    if (AIWeapon* weapon = GetActiveWeapon()) {
        weapon->SetDesiredMode(AIWEAPMODE_INHAND);
        weapon->SetRender(false);
    }
    if (m_bLocalPlayer) {
        Pulse(m_pHealthMeter, false);
        Pulse(m_pShieldMeter, false);
        if (m_pHealthMeter) m_pHealthMeter->SetFraction(0.0f);
        if (m_pShieldMeter) m_pShieldMeter->SetFraction(0.0f);
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    // The dead keep the chat: a line begun before the death, or opened while waiting to come
    // back, is typed and sent, and the keys it takes ask for nothing else.
    if (game && m_bLocalPlayer && IsLocalPlayerEntity(this, false) &&
        TypeChatLine(*game, HUDManager::Instance(), m_ControlInput))
        m_ControlInput.ClearActions();
    // In a network game the dead player waiting to come back asks with the fire control.
    if (game && m_bLocalPlayer && m_ControlInput.firePrimary &&
        game->RequestRespawn(this, m_Now - m_NetDeathTime)) {
        m_ControlInput.firePrimary = m_ControlInput.fireSecondary = m_ControlInput.jump = false;
    }
}

void AIPlayer::UpdateMetersAndWarnings(double now) {
    if (m_bLocalPlayer) {
        if (m_pHealthMeter) m_pHealthMeter->SetFraction(GetHealth());
        if (m_pShieldMeter) m_pShieldMeter->SetFraction(m_ShieldVal);
    }
    SoundSlot& critical = m_Sounds.effects[PSFXT_HEALTHCRITICAL];
    if (Movement().criticalHealth > GetHealth()) {
        Pulse(m_pHealthMeter, true);
        if (critical.position) critical.position->SetPosition(m_Position);
        if (!m_bCriticalHealthSound) {
            m_bCriticalHealthSound = true;
            Play(critical, kPlayerProcessLoopNow, kWarningPriority, false);
        }
    } else {
        Pulse(m_pHealthMeter, false);
        if (m_bCriticalHealthSound) {
            m_bCriticalHealthSound = false;
            if (critical.playable) AudioPlayableManager::Instance().Stop(critical.playable);
        }
    }
    Pulse(m_pShieldMeter, now < double(m_ShieldDamageTime) + double(DamageTuning().rechargeDelay));
}

void AIPlayer::FadeHitEffect(float dt) {
    if (!(m_HitEffectTime > 0.0f)) return;
    m_HitEffectTime -= dt;
    PostProcessEffectHit* effect = GetHitEffect();
    if (m_HitEffectTime <= 0.0f) {
        PostProcessEffectHit::SetSplat(false);
        if (effect) effect->SetColour(1.0f, 0.0f, 0.0f, 1.0f);
        m_HitEffectTime = 0.0f;
        if (effect && PlayerProcessPostProcessing())
            if (PostProcessManager* manager = PostProcessManager::FindInstance())
                manager->GetList(PostProcessManager::kFinal).remove(effect);
        return;
    }
    if (effect) effect->SetTimeLeft(m_HitEffectTime);
    PostProcessEffectHit::SetClassTimeLeft(m_HitEffectTime);
}

void AIPlayer::SmoothControls(float dt) {
    const MovementTuning& t = Movement();
    Vec3& move = m_ControlInput.movement;
    // Diagonal movement is no faster than straight.
    const float squared = move.x * move.x + move.z * move.z;
    if (squared > 1.0f) {
        const float length = std::sqrt(squared);
        move.x /= length;
        move.z /= length;
    }
    // The look follows the input at the turn lag's rate; a frame of no time repeats the last.
    const float a = std::max(0.0f, 1.0f - t.turnLag * dt);
    Vec3& look = m_ControlInput.look;
    look.x = (1.0f - a) * look.x + a * m_PrevLook[0];
    look.y = (1.0f - a) * look.y + a * m_PrevLook[1];
    m_PrevLook[0] = look.x;
    m_PrevLook[1] = look.y;
    // The movement axes change at most at the move lag's rate.
    const float lag = t.moveLag * dt;
    move.x = std::clamp(move.x, m_PrevMove[0] - lag, m_PrevMove[0] + lag);
    move.z = std::clamp(move.z, m_PrevMove[1] - lag, m_PrevMove[1] + lag);
    m_PrevMove[0] = move.x;
    m_PrevMove[1] = move.z;
}

void AIPlayer::UseUsables() {
    AIManager* manager = AIManager::GetCurrent();
    if (!manager) return;
    // A use may add or remove usable objects (a switch that opens a door, a pickup that goes):
    // the walk is over a copy, each entry asked only while the manager still lists it.
    const std::vector<AIUsable*> usables(manager->GetUsables().begin(), manager->GetUsables().end());
    const SerialPointer<AIPlayer> self(this);
    for (AIUsable* usable : usables) {
        const auto& listed = manager->GetUsables();
        if (std::find(listed.begin(), listed.end(), usable) == listed.end()) continue;
        if (usable->IsUsable(this) && m_ControlInput.use) usable->Use(this);
        if (!self.Get()) return;
    }
}

void AIPlayer::UpdateEvilEye(float dt) {
    const Vec3 eye = Row(m_ViewMatrix, 3);
    const Vec3 reach = Row(m_ViewMatrix, 2) * kGazeLength;
    Vec3 end = eye + reach;
    Collider ray;
    ray.m_Query.Set(eye, end, 0.0f, 1.0f, 1.0f, 1.0f);
    if (WorldQueryManager::Instance().Collide(ray, nullptr)) end = ray.m_Query.m_Contact;

    ColliderGenerateList list;
    list.m_Query.Set(eye, end, 0.0f, 1.0f, 1.0f, 1.0f);
    list.m_Query.m_TypeMask = kGazeTypes;
    WorldQueryManager::Instance().Collide(list, nullptr);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const SerialPointer<AIPlayer> self(this);
    for (WorldObject* listed : list.m_Objects) {
        // An earlier victim's damage may have deleted this one.
        WorldObject* object = registry.FindLiveAs<WorldObject>(listed);
        if (!object) continue;
        CollisionQuery segment(eye, end, 0.0f, {1.0f, 1.0f, 1.0f});
        AABoundingBox box = object->GetWorldBox();
        if (!segment.TestAABB(box, false)) continue;
        DamageInfo damage(box.GetCentre(), -reach, eye, this, dt * kGazeDamageRate);
        damage.m_Intensity[DAMAGETYPE_PIERCEHARD] = 1.0f;
        object->ApplyDamage(damage);
        if (!self.Get()) return;
    }
}
