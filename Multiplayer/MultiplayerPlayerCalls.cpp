// The player calls of the networked object: a player's fire, weapon switches, team changes and
// screen hit effects, relayed by the host; and the host's rule over damage, shields, kills,
// scores and respawns. A client never changes a player's health itself: it reports the hits its
// own player scores, and every machine takes the host's values.
//
// Everything here arrives from a peer: ids, weapon types, teams, amounts and positions are
// checked before they are used, and a call that fails a check is skipped with a line.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "platform/net/NetConnection.h"
#include "platform/net/NetLog.h"
#include "platform/os/RefCounted.h"

namespace {

// The carried weapon types a call may name: 0 to 8.
constexpr uint8_t kLastCarriedWeaponType = 8;
// Modes from this value up count as dead: the damage and shield handlers test with >=, so the
// waiting mode 6 is covered too.
constexpr int32_t kDyingMode = 4;
// The one mode from which the host revives a player. A client's copy may also be revived from
// kDyingMode, because it can lag behind the host.
constexpr int32_t kWaitingMode = 6;
// Hit positions travel as 16-bit counts of 1/64 unit. This value and kUnpackScale (1/64 exactly)
// are inverses and must change together on every machine, or hits land at scaled positions.
constexpr float kPackedUnits = 64.0f;
constexpr float kUnpackScale = 0.015625f;

// Calls are addressed by index but looked up by name, so the senders here and the comparisons in
// ReceivePlayerCall agree as long as both spell the name alike.
size_t CallIndex(const char* name) {
    return size_t(FindNetCall(name));
}

// Reads one argument by its exact stored type, without conversion: an int32_t held at i does not
// answer for a uint8_t. A missing index or another type gives T{}, so 0 for the numeric types used
// here.
template <class T>
T Arg(const NetCallArgs& args, size_t i) {
    const T* v = i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
    return v ? *v : T{};
}

// Returns a reference, either into args or to the shared empty vector, so the result must not
// outlive args. The empty vector makes UnpackHitPosition fail, which the handlers treat as a hit
// without a position.
const std::vector<int16_t>& VecArg(const NetCallArgs& args, size_t i) {
    static const std::vector<int16_t> none;
    const auto* v = i < args.size() ? std::get_if<std::vector<int16_t>>(&args[i]) : nullptr;
    return v ? *v : none;
}

void MultiplayerPlayerCallsSkip(const std::string& what) {
    net::Log("player call skipped: " + what);
}

// Without a text hook the key itself is returned, so a message still shows something readable,
// such as "A UI_MP_KILLS B".
std::string MultiplayerPlayerCallsUiText(const char* key) {
    const auto& text = GetMultiplayerHost().uiText;
    return text ? text(key) : std::string(key);
}

// The pointer from the host's hook goes through the registry before use, and null comes back when
// there is no hook. Callers must expect null for an id that names a player with no live body.
Abstract* PlayerEntityOf(int32_t id) {
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    return find ? ObjectRegistry::Instance().FindLive(find(id)) : nullptr;
}

MultiplayerNetEntity* NetEntityOf(Abstract* entity) {
    return dynamic_cast<MultiplayerNetEntity*>(entity);
}

// A snapshot of a player at one moment. The damage handlers take one before and one after a loss,
// and derive the loss shown and the kill from the two.
struct PlayerState {
    float health = 0.0f;
    float shield = 0.0f;
    int32_t mode = 0;
};

// Accepts a null entity and returns false for it, so callers use this single test for both "no
// such entity" and "no player state". On false, out must not be relied on.
bool StateOf(const MultiplayerNetEntity* entity, PlayerState& out) {
    return entity && entity->OnNetGetPlayerState(out.health, out.shield, out.mode);
}

bool Finite3(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The unit direction from the hit towards the attacker (none when either point is unknown or
// they coincide).
void TowardAttacker(const float at[3], Abstract* attacker, float out[3]) {
    // Cleared first, so each early return below leaves a zero direction, and callers may pass a
    // null attacker and still hand the result on.
    out[0] = out[1] = out[2] = 0.0f;
    float from[3];
    const auto& where = GetMultiplayerHost().entityPosition;
    if (!attacker || !where || !where(attacker, from) || !Finite3(from)) return;
    const float d[3] = {from[0] - at[0], from[1] - at[1], from[2] - at[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as !(length > 0) so that a NaN is refused along with 0; the second test catches
    // squares that overflowed to infinity. For a hit at (0,0,0) and an attacker at (3,0,4) the
    // length is 5 and the result (0.6, 0, 0.8).
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    for (int i = 0; i < 3; ++i) out[i] = d[i] / length;
}

// A reported loss from a peer: refused when it is not a number or below 0; capped at what the
// victim has (no hit takes more than its health and shield).
bool ReportedLoss(float amount, const PlayerState& victim, float& out) {
    // The finite test is needed besides the sign test: a NaN compares false with 0 and would
    // otherwise pass.
    if (!std::isfinite(amount) || amount < 0.0f) return false;
    // Each part is floored at 0 on its own, so a negative health does not eat into the shield's
    // share. With health 30 and shield 0.5 a reported 100 becomes 30.5; a reported 12 stays 12.
    const float most = std::max(0.0f, victim.health) + std::max(0.0f, victim.shield);
    out = std::min(amount, most);
    return true;
}

}  // namespace

// ---- Hit positions --------------------------------------------------------------------------

std::vector<int16_t> MultiplayerNetObject::PackHitPosition(const float at[3]) {
    // An empty result is the agreed form of "no position": a null or non-finite point is sent that
    // way, and the receiver's unpacking then returns false.
    std::vector<int16_t> packed;
    if (!at || !Finite3(at)) return packed;
    for (int i = 0; i < 3; ++i) {
        // Cuts towards zero, so a coordinate loses less than 1/64 unit: 10.3 gives 659.2, is sent
        // as 659 and comes back as 10.296875.
        const float units = std::trunc(at[i] * kPackedUnits);
        // The clamp has to come before the cast, since converting a float outside the int16_t
        // range is undefined. Coordinates therefore saturate at -512 and about 511.98: 600 gives
        // 38400, is sent as 32767 and arrives as 511.984375.
        packed.push_back(int16_t(std::clamp(units, float(std::numeric_limits<int16_t>::min()),
                                            float(std::numeric_limits<int16_t>::max()))));
    }
    return packed;
}

// Leaves out untouched when it returns false, so callers must test the result before reading the
// point. Elements after the third are ignored, and a successful result is finite because it comes
// from 16-bit integers.
bool MultiplayerNetObject::UnpackHitPosition(const std::vector<int16_t>& packed, float out[3]) {
    if (packed.size() < 3) return false;
    for (int i = 0; i < 3; ++i) out[i] = float(packed[size_t(i)]) * kUnpackScale;
    return true;
}

// ---- Senders --------------------------------------------------------------------------------

void MultiplayerNetObject::LogCall(size_t call, const NetCallArgs& args, int32_t toPlayer) {
    // Drops the oldest entry before adding, so the log holds at most kSentCallsKept calls however
    // long the game runs.
    if (m_CallLog.size() >= kSentCallsKept) m_CallLog.pop_front();
    m_CallLog.push_back({call, args, toPlayer});
}

// Looks the entity up anew on each use because m_Entity may name an object that has since gone.
// Null means either that it is no longer live or that it does not implement the network interface;
// the handlers give up in both cases.
MultiplayerNetEntity* MultiplayerNetObject::LiveNetEntity() const {
    return NetEntityOf(ObjectRegistry::Instance().FindLive(m_Entity));
}

// The types inside the braces matter in this and the following senders: the receiver reads each
// argument with Arg<T> for exactly that type, so a widened value would be read as 0.
void MultiplayerNetObject::rpcPlayerSwitchWeapon_C2S(uint8_t weaponType) {
    Call(CallIndex("rpcPlayerSwitchWeapon_C2S"), {weaponType});
}

void MultiplayerNetObject::rpcPlayerSwitchWeapon_S2C(uint8_t weaponType) {
    Call(CallIndex("rpcPlayerSwitchWeapon_S2C"), {weaponType});
}

void MultiplayerNetObject::rpcPlayerSwitchedTeam_C2S(uint8_t team) {
    Call(CallIndex("rpcPlayerSwitchedTeam_C2S"), {team});
}

void MultiplayerNetObject::rpcPlayerSwitchedTeam_S2C(uint8_t team) {
    Call(CallIndex("rpcPlayerSwitchedTeam_S2C"), {team});
}

void MultiplayerNetObject::rpcPlayerHUDEffect_C2S(uint8_t flags, uint8_t kind, float amount) {
    Call(CallIndex("rpcPlayerHUDEffect_C2S"), {flags, kind, amount});
}

// Picks the route by where it runs. On a ghost, or without a server game, the effect goes up to
// the host; on the host's own object it goes down to the one player. rpcPlayerHUDEffect_C2S_remote
// calls back into this method on the host, where the second route is taken, so the call does not
// bounce.
void MultiplayerNetObject::SendHUDEffect(uint8_t flags, uint8_t kind, float amount) {
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    if (!server || isGhost()) {
        rpcPlayerHUDEffect_C2S(flags, kind, amount);
        return;
    }
    // Only the player concerned sees it: the event goes to that one connection.
    static const size_t down = CallIndex("rpcPlayerHUDEffect_S2C");
    const NetCallArgs args{flags, kind, amount};
    // The event is built by hand because Call takes no recipient. The Ref holds it until the
    // function ends, whether or not it is posted.
    plat::Ref<NetCallEvent> event(ConstructCall(down, args));
    const PlayerSlot* slot = server->FindPlayerSlot(m_PlayerId);
    const bool posted = event && slot && slot->connection;
    // Logged in either case; -1 as the recipient records that nothing was posted, because the
    // event, the slot or its connection was lacking.
    LogCall(down, args, posted ? m_PlayerId : -1);
    if (posted) slot->connection->postNetEvent(event.Get());
}

// Sent on the attacker's object and naming the victim, whereas the shield report below is sent on
// the victim's object and names the attacker. Swapping the two conventions would charge the hit to
// the wrong player.
void MultiplayerNetObject::rpcAIPlayer_ApplyDamage2Server(float damage, const std::vector<int16_t>& at,
                                                          int32_t victimId) {
    Call(CallIndex("rpcAIPlayer_ApplyDamage2Server"), {damage, at, victimId});
}

// Carries the health that is left, not the loss, so a client that missed an earlier hit is brought
// back in line by the next call.
void MultiplayerNetObject::rpcAIPlayer_ApplyDamage2Client(float health, const std::vector<int16_t>& at,
                                                          int32_t attackerId) {
    Call(CallIndex("rpcAIPlayer_ApplyDamage2Client"), {health, at, attackerId});
}

void MultiplayerNetObject::rpcAIPlayer_ApplyShieldDamage2Server(float damage, const std::vector<int16_t>& at,
                                                                int32_t attackerId) {
    Call(CallIndex("rpcAIPlayer_ApplyShieldDamage2Server"), {damage, at, attackerId});
}

void MultiplayerNetObject::rpcAIPlayer_ApplyShieldDamage2Client(float shield, const std::vector<int16_t>& at,
                                                                int32_t attackerId) {
    Call(CallIndex("rpcAIPlayer_ApplyShieldDamage2Client"), {shield, at, attackerId});
}

// The caller must supply eight values: player A's id, frags, deaths and score, then player B's id,
// frags and deaths, and a last value the receiver does not read. An A id of -1 asks for a reset of
// all slots in use.
void MultiplayerNetObject::rpcAIPlayerUpdateScores2Client(const int32_t record[8]) {
    NetCallArgs args;
    for (int i = 0; i < 8; ++i) args.emplace_back(record[i]);
    Call(CallIndex("rpcAIPlayerUpdateScores2Client"), std::move(args));
}

// The id is sent along, but the host's handler ignores it and revives the player to whom the
// receiving object belongs.
void MultiplayerNetObject::rpcAIPlayerReincarnateOnServer(int32_t playerId) {
    Call(CallIndex("rpcAIPlayerReincarnateOnServer"), {playerId});
}

void MultiplayerNetObject::rpcAIPlayerReincarnateOnClient(float x, float y, float z) {
    Call(CallIndex("rpcAIPlayerReincarnateOnClient"), {x, y, z});
}

// ---- Fire, weapon and team ------------------------------------------------------------------

namespace {

// The entity must not be null. False means either a type above 8, which is logged, or a refusal by
// the entity itself, which is not; 8 still passes and 9 does not.
bool SelectWeapon(MultiplayerNetEntity* entity, uint8_t weaponType) {
    if (weaponType > kLastCarriedWeaponType) {
        MultiplayerPlayerCallsSkip("weapon type " + std::to_string(weaponType) + " is no carried weapon");
        return false;
    }
    return entity->OnNetSelectWeapon(weaponType);
}

}  // namespace

// The fire handlers are not dispatched by ReceivePlayerCall, so they test the side themselves:
// this one runs only on the host's own object, its counterpart below only on a ghost or where
// there is no server game.
void MultiplayerNetObject::rpcPlayerFireToServer_remote(uint8_t flags, uint8_t weaponType) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    if (!entity || !MultiplayerServerGame::Get() || isGhost()) return;
    if (SelectWeapon(entity, weaponType)) entity->OnNetPlayerFire(flags, weaponType, true);
    // Passed on unchanged, selected or not: every client shows the same shot.
    rpcPlayerFireToClient(flags, weaponType);
}

void MultiplayerNetObject::rpcPlayerFireToClient_remote(uint8_t flags, uint8_t weaponType) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    if (!entity || (MultiplayerServerGame::Get() && !isGhost())) return;
    // The shooter's own machine ignores its echo, the weapon choice too: a late echo of the
    // weapon it just put away must not take that weapon up again.
    if (IsLocalPlayerEntity(ObjectRegistry::Instance().FindLive(m_Entity), false)) return;
    // The last argument tells the entity whether it fires as the host (true) or replays a shot the
    // host relayed (false).
    if (SelectWeapon(entity, weaponType)) entity->OnNetPlayerFire(flags, weaponType, false);
}

void MultiplayerNetObject::rpcPlayerSwitchWeapon_C2S_remote(uint8_t weaponType) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    // Unlike a shot, a weapon switch is relayed only after the host's own copy accepted it, so
    // clients are not told of a weapon the host refused.
    if (!entity || !SelectWeapon(entity, weaponType)) return;
    rpcPlayerSwitchWeapon_S2C(weaponType);
}

void MultiplayerNetObject::rpcPlayerSwitchWeapon_S2C_remote(uint8_t weaponType) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    if (!entity || IsLocalPlayerEntity(ObjectRegistry::Instance().FindLive(m_Entity), false)) return;
    SelectWeapon(entity, weaponType);
}

void MultiplayerNetObject::rpcPlayerSwitchedTeam_C2S_remote(uint8_t team) {
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (!game || !LiveNetEntity()) return;
    // Tested before the cast to int8_t and before the relay: only teams 0 and 1 are stored or
    // passed on, while 200, say, would turn into a negative team.
    if (team > 1) {
        MultiplayerPlayerCallsSkip("team " + std::to_string(team) + " of player " + std::to_string(m_PlayerId));
        return;
    }
    if (PlayerSlot* slot = game->FindPlayerSlot(m_PlayerId)) slot->team = int8_t(team);
    rpcPlayerSwitchedTeam_S2C(team);
}

void MultiplayerNetObject::rpcPlayerSwitchedTeam_S2C_remote(uint8_t team) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game || !LiveNetEntity()) return;
    // The sender stored its own choice before it sent it.
    if (m_PlayerId == game->GetLocalPlayerNumber()) return;
    // Checked again on the client, which relies on its own test and not on the host having made
    // one.
    if (team > 1) {
        MultiplayerPlayerCallsSkip("team " + std::to_string(team) + " of player " + std::to_string(m_PlayerId));
        return;
    }
    if (PlayerSlot* slot = game->FindPlayerSlot(m_PlayerId)) slot->team = int8_t(team);
}

void MultiplayerNetObject::rpcPlayerHUDEffect_C2S_remote(uint8_t flags, uint8_t kind, float amount) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    // An amount that is NaN or infinite is dropped before it can be relayed or reach the screen
    // effect.
    if (!entity || !std::isfinite(amount)) return;
    // When the player concerned sits at this machine the effect is shown directly and no event is
    // sent. Otherwise the host passes it to that player's connection.
    if (IsLocalPlayerEntity(ObjectRegistry::Instance().FindLive(m_Entity), false)) {
        entity->OnNetShowHitScreenEffect(flags, kind, amount);
        return;
    }
    if (MultiplayerServerGame::Get()) SendHUDEffect(flags, kind, amount);
}

void MultiplayerNetObject::rpcPlayerHUDEffect_S2C_remote(uint8_t flags, uint8_t kind, float amount) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    // No test for the local player is needed, since SendHUDEffect posts this call to the concerned
    // player's connection alone.
    if (entity && std::isfinite(amount)) entity->OnNetShowHitScreenEffect(flags, kind, amount);
}

// ---- Damage and shields ---------------------------------------------------------------------

void MultiplayerNetObject::rpcAIPlayer_ApplyDamage2Server_remote(float damage, const std::vector<int16_t>& packed,
                                                                 int32_t victimId) {
    // This object is the attacker's: a client reports only the hits its own player scores.
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    // Kept as the plain entity, since the attacker is needed here for its position and as the
    // source of the hit. A report whose attacker is no longer live is dropped without a log line.
    Abstract* attacker = ObjectRegistry::Instance().FindLive(m_Entity);
    if (!game || !attacker) return;
    PlayerSlot* victimSlot = game->FindPlayerSlot(victimId);
    PlayerSlot* attackerSlot = game->FindPlayerSlot(m_PlayerId);
    if (!victimSlot || !attackerSlot) {
        MultiplayerPlayerCallsSkip("damage by player " + std::to_string(m_PlayerId) + " to player " + std::to_string(victimId));
        return;
    }
    Abstract* victimBody = PlayerEntityOf(victimId);
    MultiplayerNetEntity* victim = NetEntityOf(victimBody);
    PlayerState before;
    // This test also keeps a death from being scored twice: a second report that arrives after the
    // killing one ends here and does not reach ScoreKill.
    if (!StateOf(victim, before) || before.mode >= kDyingMode) return;  // already dead: nothing more
    float amount = 0.0f;
    if (!ReportedLoss(damage, before, amount)) {
        MultiplayerPlayerCallsSkip("damage " + std::to_string(damage) + " to player " + std::to_string(victimId));
        return;
    }
    MultiplayerNetObject* victimObject = game->GetPlayerNetObject(victimId);
    // The links, and the hit position further down, are set before the loss is applied, so they
    // are in place when the entity handles it. victimObject may be null here.
    victim->OnNetSetDamageLinks(this, victimObject);
    const MultiplayerSettings& rules = game->GetSettings();
    const bool teamHit = rules.gameType == MultiplayerGame::kTeamDeathmatch && victimSlot->team == attackerSlot->team;
    // The factor applies only between members of one team in a team deathmatch. With 0.5 a hit of
    // 20 takes 10, with 0 or a negative factor it takes nothing, and a factor that is not finite
    // leaves the amount as it was.
    if (teamHit && std::isfinite(rules.friendlyFire)) amount *= std::max(0.0f, rules.friendlyFire);
    float at[3];
    const bool hasPosition = UnpackHitPosition(packed, at);
    if (hasPosition) victim->OnNetSetHitPosition(at);
    // The one-hit game: any hit empties the shield and takes all the health.
    if (rules.hitOption) {
        // Replaces the amount worked out so far, including the friendly fire factor, by the whole
        // of the victim's health.
        amount = std::max(0.0f, before.health);
        if (before.shield > 0.0f) {
            // With 1 as the second argument the first is the value left, here an empty shield;
            // with 2, as in the health call below, it is the amount to take away.
            victim->OnNetLoseShield(0.0f, 1);
            if (victimObject) victimObject->rpcAIPlayer_ApplyShieldDamage2Client(0.0f, {}, m_PlayerId);
        }
    }
    victim->OnNetLoseHealth(amount, 2);
    // The state is read again because the entity decides what the loss really did. The health sent
    // to the clients, the loss shown and the kill all come from this second reading, not from the
    // reported amount.
    PlayerState after;
    if (!StateOf(victim, after)) return;  // the victim is gone
    const bool killed = after.mode >= kDyingMode;
    // Packing the unpacked point again gives the same three numbers, since counts of 1/64 are
    // exact in a float. A hit without a position is passed on with an empty vector.
    const std::vector<int16_t> sent = hasPosition ? PackHitPosition(at) : std::vector<int16_t>{};
    // Sent on the victim's object, so it reaches the victim's ghosts, which set their own copy's
    // health.
    if (victimObject) victimObject->rpcAIPlayer_ApplyDamage2Client(after.health, sent, m_PlayerId);
    if (hasPosition) {
        float toward[3];
        TowardAttacker(at, attacker, toward);
        victim->OnNetShowHit(false, at, toward, before.health - after.health, attacker);
        // The host's own player is number 1 and gets its feedback here, because ReceivePlayerCall
        // drops calls to the clients on the host's own objects. Other victims get theirs from
        // rpcAIPlayer_ApplyDamage2Client_remote.
        if (victimId == 1) victim->OnNetShowHitFeedback(toward);
    }
    // Comes last because ScoreKill may end the round; by then the victim's health has been sent
    // and the hit shown.
    if (killed) game->ScoreKill(m_PlayerId, victimId);
}

void MultiplayerNetObject::rpcAIPlayer_ApplyDamage2Client_remote(float health, const std::vector<int16_t>& packed,
                                                                 int32_t attackerId) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    PlayerState before;
    if (!StateOf(entity, before)) return;
    if (!std::isfinite(health)) {
        MultiplayerPlayerCallsSkip("health of player " + std::to_string(m_PlayerId) + " is not a number");
        return;
    }
    // Scripts may raise a player above full health: only the floor is enforced.
    health = std::max(0.0f, health);
    float at[3];
    const bool hasPosition = UnpackHitPosition(packed, at);
    // The 1 marks health as the value to set. A copy that is already dying or waiting keeps its
    // state, but the hit below is still shown on it.
    if (before.mode < kDyingMode) entity->OnNetLoseHealth(health, 1);
    if (!hasPosition || attackerId <= 0) return;
    Abstract* attacker = PlayerEntityOf(attackerId);
    if (!attacker) return;
    float toward[3];
    TowardAttacker(at, attacker, toward);
    // The loss is taken against this machine's own previous value: a copy at 80 that is told 55
    // shows a hit of 25.
    entity->OnNetShowHit(false, at, toward, before.health - health, attacker);
    entity->OnNetShowHitFeedback(toward);
}

void MultiplayerNetObject::rpcAIPlayer_ApplyShieldDamage2Server_remote(float damage, const std::vector<int16_t>& packed,
                                                                       int32_t attackerId) {
    // This object is the victim's: the machine whose player struck reports what the shield took
    // (the object's check made the attacker that machine's player).
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    MultiplayerNetEntity* entity = LiveNetEntity();
    PlayerState before;
    if (!game || !StateOf(entity, before)) return;
    float amount = 0.0f;
    if (!ReportedLoss(damage, before, amount)) {
        MultiplayerPlayerCallsSkip("shield damage " + std::to_string(damage) + " of player " + std::to_string(m_PlayerId));
        return;
    }
    float at[3];
    const bool hasPosition = UnpackHitPosition(packed, at);
    if (hasPosition) entity->OnNetSetHitPosition(at);
    // The attacker's link is empty at first and is filled in below, once the hit is known to have
    // a position and an attacker.
    entity->OnNetSetDamageLinks(nullptr, this);
    if (before.mode >= kDyingMode) return;
    entity->OnNetLoseShield(amount, 2);
    PlayerState after;
    if (!StateOf(entity, after)) return;
    // The shield runs from 0 to 1, unlike health, which has no upper bound here. The clamped value
    // goes out; the loss shown below uses the unclamped reading.
    const float shield = std::clamp(after.shield, 0.0f, 1.0f);
    // The attacker is sent as 0, so the receiving clients set the shield and stop before the hit
    // effect.
    rpcAIPlayer_ApplyShieldDamage2Client(shield, hasPosition ? PackHitPosition(at) : std::vector<int16_t>{}, 0);
    if (!hasPosition || attackerId == 0) return;
    MultiplayerNetObject* attackerObject = game->GetPlayerNetObject(attackerId);
    entity->OnNetSetDamageLinks(attackerObject, this);
    Abstract* attacker = PlayerEntityOf(attackerId);
    float toward[3];
    // The attacker may have no live body by now; the direction is then zero and the shield hit is
    // still shown.
    TowardAttacker(at, attacker, toward);
    entity->OnNetShowHit(true, at, toward, before.shield - after.shield, attacker);
    if (m_PlayerId == 1) entity->OnNetShowHitFeedback(toward);
}

void MultiplayerNetObject::rpcAIPlayer_ApplyShieldDamage2Client_remote(float shield, const std::vector<int16_t>& packed,
                                                                       int32_t attackerId) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    PlayerState before;
    if (!StateOf(entity, before)) return;
    if (!std::isfinite(shield)) {
        MultiplayerPlayerCallsSkip("shield of player " + std::to_string(m_PlayerId) + " is not a number");
        return;
    }
    shield = std::clamp(shield, 0.0f, 1.0f);
    float at[3];
    const bool hasPosition = UnpackHitPosition(packed, at);
    if (before.mode < kDyingMode) entity->OnNetLoseShield(shield, 1);
    // A packet without a position or an attacker, as in the one-hit game or the host's answer to a
    // shield report, changes the shield and shows nothing.
    if (!hasPosition || attackerId == 0) return;
    Abstract* attacker = PlayerEntityOf(attackerId);
    float toward[3];
    TowardAttacker(at, attacker, toward);
    entity->OnNetShowHit(true, at, toward, before.shield - shield, attacker);
    entity->OnNetShowHitFeedback(toward);
}

// ---- Scores ---------------------------------------------------------------------------------

std::string MultiplayerGame::KillLine(const std::string& killer, const std::string& victim) {
    return killer + " " + MultiplayerPlayerCallsUiText("UI_MP_KILLS") + " " + victim;
}

std::string MultiplayerGame::SuicideLine(const std::string& name) {
    return name + " " + MultiplayerPlayerCallsUiText("UI_MP_SUICIDE");
}

// Runs on the host, and needs both slots. The victim gains a death in every case; a suicide costs
// the victim a frag, a team kill in team deathmatch costs the attacker one, and another kill earns
// one except in a cooperative game. Frags can go negative: a suicide at 0 gives -1.
void MultiplayerGame::ScoreKill(int32_t attackerId, int32_t victimId) {
    PlayerSlot* victim = FindPlayerSlot(victimId);
    PlayerSlot* attacker = FindPlayerSlot(attackerId);
    if (!IsServer() || !victim || !attacker) return;
    m_ScoresChanged = true;
    std::string line;
    ++victim->deaths;
    if (attackerId == victimId) {
        --victim->frags;
        line = SuicideLine(victim->name);
    } else if (m_Settings.gameType == kTeamDeathmatch && attacker->team == victim->team) {
        --attacker->frags;  // a team kill: the host shows an empty line
    } else if (m_Settings.gameType != kCooperative) {
        ++attacker->frags;
        line = KillLine(attacker->name, victim->name);
    }
    // The line is still empty after a team kill or a cooperative kill.
    ShowCenterMessage(line, true);
    // The record travels on player 1's object whoever was involved, as the receiver goes by the
    // ids in the record. Without that object the scores change on the host alone.
    if (MultiplayerNetObject* host = GetPlayerNetObject(1)) {
        // Totals are sent, not changes, so a repeated record does no harm. If player 2 with 4
        // frags and 1 death kills player 3 with 2 frags and 3 deaths, it begins 2, 5, 1 and its
        // second half begins 3, 2, 4. In a suicide both halves name the same player with equal
        // values.
        const int32_t record[8] = {attackerId,       attacker->frags, attacker->deaths, attacker->score,
                                   victimId,         victim->frags,   victim->deaths,   0};
        host->rpcAIPlayerUpdateScores2Client(record);
    }
    // Tested after the scores are sent, so clients hold the deciding kill before the round ends.
    if (CheckRoundEnd()) EndRound();
}

void MultiplayerNetObject::rpcAIPlayerUpdateScores2Client_remote(const int32_t record[8]) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return;
    // The reset form: the remaining seven values are not read, and slots not in use are left
    // alone.
    if (record[0] == -1) {
        for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
            PlayerSlot& slot = game->GetPlayerSlot(i);
            if (!(slot.flags & PlayerSlot::kInUse)) continue;
            slot.frags = slot.deaths = slot.score = slot.counter = 0;
        }
        game->SetScoresChanged(true);
        return;
    }
    // Each half is written only where its slot exists (ids are looked up before anything is
    // written); B's id 0 is a score change with no victim.
    PlayerSlot* a = game->FindPlayerSlot(record[0]);
    PlayerSlot* b = record[4] == 0 ? nullptr : game->FindPlayerSlot(record[4]);
    if (!a && !b) {
        MultiplayerPlayerCallsSkip("scores of players " + std::to_string(record[0]) + " and " + std::to_string(record[4]));
        return;
    }
    if (a) {
        a->frags = record[1];
        a->deaths = record[2];
        a->score = record[3];
    }
    if (b) {
        b->frags = record[5];
        b->deaths = record[6];
    }
    // Each client builds the line from its own slot names, so no text is sent. Equal ids mean a
    // suicide; a record with a missing half shows no line.
    if (a && record[0] == record[4])
        game->ShowCenterMessage(MultiplayerGame::SuicideLine(a->name), true);
    else if (a && b)
        game->ShowCenterMessage(MultiplayerGame::KillLine(a->name, b->name), true);
    game->SetScoresChanged(true);
}

// ---- Respawns -------------------------------------------------------------------------------

bool MultiplayerGame::RequestRespawn(Abstract* entity, double secondsSinceDeath) {
    MultiplayerNetEntity* player = NetEntityOf(ObjectRegistry::Instance().FindLive(entity));
    PlayerState state;
    if (!StateOf(player, state) || state.mode != kWaitingMode) return false;
    if (!IsServer()) {
        MultiplayerNetObject* ghost = entity->GetNetGhost();
        if (!ghost) return false;
        // Nothing changes locally here. The copy stays in the waiting mode until the host answers
        // with rpcAIPlayerReincarnateOnClient.
        ghost->rpcAIPlayerReincarnateOnServer(GetLocalPlayerNumber());
        return true;
    }
    // Written as a negated comparison so that a NaN is refused too. Exactly kHostRespawnWait is
    // still too early.
    if (!(secondsSinceDeath > kHostRespawnWait)) return false;
    player->OnNetReincarnate();
    // The cast relies on the IsServer test above; a client game has already returned.
    auto* server = static_cast<MultiplayerServerGame*>(this);
    const PlayerSlot* slot = FindPlayerSlot(GetLocalPlayerNumber());
    if (const SpawnPointTable::Point* point = server->GetSpawnPoints().PickRandom(slot ? slot->team : 0)) {
        // Shifts the point by a small random offset along x and z, drawn separately, and leaves
        // the height alone. A draw of 2147483648 is half of 4294967296 and gives 0.1; the factor
        // 0.2 sets the width of the spread.
        const float at[3] = {point->x + float(double(RandomR250()) * (1.0 / 4294967296.0) * 0.2), point->y,
                             point->z + float(double(RandomR250()) * (1.0 / 4294967296.0) * 0.2)};
        player->OnNetPlaceAt(at);
    }
    // The position is read back from the player instead of taken from the spawn point, so clients
    // also get a place when the table had none to offer.
    float at[3];
    if (MultiplayerNetObject* object = entity->GetNetObject(); object && player->OnNetGetPosition(at))
        object->rpcAIPlayerReincarnateOnClient(at[0], at[1], at[2]);
    return true;
}

void MultiplayerNetObject::rpcAIPlayerReincarnateOnServer_remote(int32_t) {
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    MultiplayerNetEntity* entity = LiveNetEntity();
    PlayerState state;
    // Only a waiting player is revived, so a repeated request that arrives after the revival has
    // no effect.
    if (!game || !StateOf(entity, state) || state.mode != kWaitingMode) return;
    const PlayerSlot* slot = game->FindPlayerSlot(m_PlayerId);
    if (!slot) return;
    // Without a spawn point for the team the player is revived where it lies.
    if (const SpawnPointTable::Point* point = game->GetSpawnPoints().PickRandom(slot->team)) {
        const float at[3] = {point->x, point->y, point->z};
        entity->OnNetPlaceAt(at);
    }
    float at[3] = {0, 0, 0};
    // Read after the placing, so the clients get the spot the host's copy really took. If it is
    // unknown or not finite, no call goes down.
    const bool placed = entity->OnNetGetPosition(at) && Finite3(at);
    entity->OnNetReincarnate();
    if (placed) rpcAIPlayerReincarnateOnClient(at[0], at[1], at[2]);
}

void MultiplayerNetObject::rpcAIPlayerReincarnateOnClient_remote(float x, float y, float z) {
    MultiplayerNetEntity* entity = LiveNetEntity();
    PlayerState state;
    // The host revives a player only once its own copy lies waiting; this machine's copy began
    // its fall when the host's word of the death arrived, later, and may still be falling: the
    // host's word ends the fall, or the copy would stay down here for good.
    if (!StateOf(entity, state) || (state.mode != kWaitingMode && state.mode != kDyingMode)) return;
    // The copy is revived before the point is checked, so a bad position cannot keep it dead.
    entity->OnNetReincarnate();
    const float at[3] = {x, y, z};
    if (Finite3(at)) {
        entity->OnNetPlaceAt(at);
        return;
    }
    // A point that is no number: this machine's own spawn table (the host's) gives one, if any.
    MultiplayerPlayerCallsSkip("respawn point of player " + std::to_string(m_PlayerId) + " is not a number");
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    const PlayerSlot* slot = game ? game->FindPlayerSlot(m_PlayerId) : nullptr;
    if (server && slot)
        if (const SpawnPointTable::Point* point = server->GetSpawnPoints().PickRandom(slot->team)) {
            const float spawn[3] = {point->x, point->y, point->z};
            entity->OnNetPlaceAt(spawn);
        }
}

// ---- Dispatch -------------------------------------------------------------------------------

bool MultiplayerNetObject::ReceivePlayerCall(size_t call, const NetCallArgs& args) {
    // These indices are looked up once, on the first call, and compared as numbers afterwards. A
    // new player call needs an entry here, in the test for known calls and in the chain below.
    static const size_t switchUp = CallIndex("rpcPlayerSwitchWeapon_C2S");
    static const size_t switchDown = CallIndex("rpcPlayerSwitchWeapon_S2C");
    static const size_t teamUp = CallIndex("rpcPlayerSwitchedTeam_C2S");
    static const size_t teamDown = CallIndex("rpcPlayerSwitchedTeam_S2C");
    static const size_t effectUp = CallIndex("rpcPlayerHUDEffect_C2S");
    static const size_t effectDown = CallIndex("rpcPlayerHUDEffect_S2C");
    static const size_t damageUp = CallIndex("rpcAIPlayer_ApplyDamage2Server");
    static const size_t damageDown = CallIndex("rpcAIPlayer_ApplyDamage2Client");
    static const size_t shieldUp = CallIndex("rpcAIPlayer_ApplyShieldDamage2Server");
    static const size_t shieldDown = CallIndex("rpcAIPlayer_ApplyShieldDamage2Client");
    static const size_t scores = CallIndex("rpcAIPlayerUpdateScores2Client");
    static const size_t respawnUp = CallIndex("rpcAIPlayerReincarnateOnServer");
    static const size_t respawnDown = CallIndex("rpcAIPlayerReincarnateOnClient");
    const NetCallInfo* info = GetNetCallInfo(call);
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    // The arguments are matched against the call before any are read, so the zero defaults of Arg
    // and VecArg are a fallback and not the usual path.
    if (!info || !game || !NetCallArgsFit(call, args)) return false;
    const bool known = call == switchUp || call == switchDown || call == teamUp || call == teamDown ||
                       call == effectUp || call == effectDown || call == damageUp || call == damageDown ||
                       call == shieldUp || call == shieldDown || call == scores || call == respawnUp ||
                       call == respawnDown;
    if (!known) return false;
    // A call to the host runs on the host's own object; a call to the clients on a ghost (a
    // client game hears nothing but the host).
    const bool up = info->direction == net::ObjectDirection::ToGhostParent;
    // The conditional splits the whole test: a call to the host is dropped on a client or on a
    // ghost, a call to the clients is dropped on the host's own object. Dropping returns true,
    // since the call was recognised.
    if (up ? !game->IsServer() || isGhost() : game->IsServer() && !isGhost()) return true;
    if (call == switchUp) rpcPlayerSwitchWeapon_C2S_remote(Arg<uint8_t>(args, 0));
    else if (call == switchDown) rpcPlayerSwitchWeapon_S2C_remote(Arg<uint8_t>(args, 0));
    else if (call == teamUp) rpcPlayerSwitchedTeam_C2S_remote(Arg<uint8_t>(args, 0));
    else if (call == teamDown) rpcPlayerSwitchedTeam_S2C_remote(Arg<uint8_t>(args, 0));
    else if (call == effectUp) rpcPlayerHUDEffect_C2S_remote(Arg<uint8_t>(args, 0), Arg<uint8_t>(args, 1), Arg<float>(args, 2));
    else if (call == effectDown) rpcPlayerHUDEffect_S2C_remote(Arg<uint8_t>(args, 0), Arg<uint8_t>(args, 1), Arg<float>(args, 2));
    else if (call == damageUp) rpcAIPlayer_ApplyDamage2Server_remote(Arg<float>(args, 0), VecArg(args, 1), Arg<int32_t>(args, 2));
    else if (call == damageDown) rpcAIPlayer_ApplyDamage2Client_remote(Arg<float>(args, 0), VecArg(args, 1), Arg<int32_t>(args, 2));
    else if (call == shieldUp) rpcAIPlayer_ApplyShieldDamage2Server_remote(Arg<float>(args, 0), VecArg(args, 1), Arg<int32_t>(args, 2));
    else if (call == shieldDown) rpcAIPlayer_ApplyShieldDamage2Client_remote(Arg<float>(args, 0), VecArg(args, 1), Arg<int32_t>(args, 2));
    else if (call == scores) {
        int32_t record[8];
        // Copied into a plain array because the handler reads all eight places, whichever form of
        // the record arrived.
        for (size_t i = 0; i < 8; ++i) record[i] = Arg<int32_t>(args, i);
        rpcAIPlayerUpdateScores2Client_remote(record);
    } else if (call == respawnUp) rpcAIPlayerReincarnateOnServer_remote(Arg<int32_t>(args, 0));
    else rpcAIPlayerReincarnateOnClient_remote(Arg<float>(args, 0), Arg<float>(args, 1), Arg<float>(args, 2));
    return true;
}
