// What the network does to the players: each input is a run of 14-byte records, an operation
// byte and 13 argument bytes, applied to this machine's player and to another machine's player
// (whose body the network moves), on a host or, after a switch, on a client:
// - the player entry points (a health or shield value or loss in each of the three modes, a
//   weapon type taken up, a hit position as it travels packed, a placing, a revival);
// - a player-state message (raw kind 21) as the host takes it, from any sender;
// - the body's own fields as the ghost updates write them, its events and its frames.
//
// Promises: nothing crashes; health stays a number and the shield a number in 0..1;
// the body's heading and turn stay within half a turn and its position finite; a weapon type
// outside 0..8 takes nothing up and changes the weapon in hand not at all; a loss that is not a
// positive number (modes 0 and 2) and any value that is not finite change neither health nor
// shield; a state naming another player than its sender, or this machine's own, leaves the body
// where it was.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/ObjectRegistry.h"
#include "game/GameSessionNetwork.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "player/AIPlayer.h"
#include "player/PlayerBodyAnimator.h"
#include "player/weapons/AIWeapon.h"

namespace {

constexpr size_t kRecord = 14;
constexpr float kHalfTurn = 3.14159265f + 1e-3f;

float FloatAt(const uint8_t* at) {
    float f;
    std::memcpy(&f, at, 4);
    return f;
}

void CheckPlayer(const AIPlayer& player) {
    const float health = player.GetHealth();
    FUZZ_CHECK(std::isfinite(health));
    FUZZ_CHECK(std::isfinite(player.m_ShieldVal) && player.m_ShieldVal >= 0.0f && player.m_ShieldVal <= 1.0f);
}

void CheckBody(const PlayerBodyAnimator& body) {
    FUZZ_CHECK(std::fabs(body.GetHeading()) <= kHalfTurn);
    FUZZ_CHECK(std::fabs(body.GetHeadingRate()) <= kHalfTurn);
    const Vec3& at = body.GetPosition();
    FUZZ_CHECK(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
}

struct Pair {
    AIPlayer* own = nullptr;
    AIPlayer* other = nullptr;
    std::vector<std::unique_ptr<MultiplayerNetObject>> ghosts;
};

// The game of the side, the two players (ids 1 and 2 on the host; 2 and 3 on a client whose own
// player is 2) linked through objects or ghosts.
std::unique_ptr<MultiplayerGame> MakeGame(bool server, Pair& p) {
    p.own->DeleteNetObject();
    p.other->DeleteNetObject();
    p.own->SetNetGhost(nullptr);
    p.other->SetNetGhost(nullptr);
    p.ghosts.clear();
    const int32_t ownId = server ? 1 : 2, otherId = server ? 2 : 3;
    MultiplayerHost hooks;
    AIPlayer* own = p.own;
    AIPlayer* other = p.other;
    hooks.findPlayerEntity = [=](int32_t id) -> Abstract* { return id == ownId ? own : id == otherId ? other : nullptr; };
    SetMultiplayerHost(hooks);
    std::unique_ptr<MultiplayerGame> game;
    if (server) {
        auto* host = new MultiplayerServerGame;
        game.reset(host);
        host->AddHostSlot("Ovel");
        host->BindLinkToSlot(nullptr, "Lusk");
        for (auto [player, id] : {std::pair{own, ownId}, std::pair{other, otherId}}) {
            player->CreateNetObject(0, player->GetSerialNumber(), 0, 1);
            player->GetNetObject()->SetPlayerId(id);
        }
    } else {
        auto* client = new MultiplayerClientGame;
        game.reset(client);
        client->SetLocalPlayerNumber(ownId);
        for (auto [player, id] : {std::pair{own, ownId}, std::pair{other, otherId}}) {
            PlayerSlot& slot = client->GetPlayerSlot(size_t(id - 1));
            slot.playerId = id;
            slot.flags = PlayerSlot::kInUse;
            auto& ghost = p.ghosts.emplace_back(std::make_unique<MultiplayerNetObject>());
            ghost->SetEntity(player);
            ghost->SetPlayerId(id);
            player->SetNetGhost(ghost.get());
        }
    }
    game->SetLocalPlayerEntity(own);
    return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GameObjectList objects;
    GameObjectList::SetCurrent(&objects);
    GameTime clock;
    clock.Reset(0.0);
    GameTime::SetSessionClock(&clock);
    Pair p;
    p.own = new AIPlayer;
    p.other = new AIPlayer;
    p.own->m_bLocalPlayer = true;
    p.other->m_pBodyAnimator = std::make_unique<PlayerBodyAnimator>(p.other);
    PlayerBodyAnimator& body = *p.other->m_pBodyAnimator;
    bool server = true;
    std::unique_ptr<MultiplayerGame> game = MakeGame(server, p);
    double now = 0.0;
    for (size_t at = 0; at + kRecord <= size && at < 64 * kRecord; at += kRecord) {
        const uint8_t op = data[at] % 12;
        const uint8_t* a = data + at + 1;
        AIPlayer* target = (a[0] & 1) ? p.other : p.own;
        const float value = FloatAt(a + 1);
        const float health = target->GetHealth();
        const float shield = target->m_ShieldVal;
        switch (op) {
            case 0:
            case 1: {
                const int mode = a[5] % 3;
                if (op == 0)
                    target->OnNetLoseHealth(value, mode);
                else
                    target->OnNetLoseShield(value, mode);
                const bool refused = !std::isfinite(value) || (mode != 1 && !(value > 0.0f));
                if (refused) FUZZ_CHECK(target->GetHealth() == health && target->m_ShieldVal == shield);
                break;
            }
            case 2: {
                AIWeapon* held = target->GetActiveWeapon();
                const uint8_t type = a[1];
                const bool taken = target->OnNetSelectWeapon(type);
                if (type > 8) FUZZ_CHECK(!taken && target->GetActiveWeapon() == held);
                if (taken) FUZZ_CHECK(target->GetActiveWeapon() && int(target->GetActiveWeapon()->GetWeaponType()) == type);
                break;
            }
            case 3: {
                // A hit position as it travels, then placed and revived.
                std::vector<int16_t> packed(a[1] % 5);
                for (size_t i = 0; i < packed.size(); ++i)
                    packed[i] = int16_t(uint16_t(a[2 + 2 * i]) | uint16_t(a[3 + 2 * i]) << 8);
                float where[3];
                if (MultiplayerNetObject::UnpackHitPosition(packed, where)) {
                    FUZZ_CHECK(packed.size() >= 3);
                    for (float w : where) FUZZ_CHECK(std::isfinite(w) && std::fabs(w) <= 512.0f);
                    target->OnNetSetHitPosition(where);
                }
                break;
            }
            case 4: {
                const float where[3] = {value, FloatAt(a + 5), FloatAt(a + 9)};
                const Vec3 before = target->GetPosition();
                target->OnNetPlaceAt(where);
                if (!std::isfinite(where[0]) || !std::isfinite(where[1]) || !std::isfinite(where[2])) {
                    const Vec3 after = target->GetPosition();
                    FUZZ_CHECK(std::memcmp(&before, &after, sizeof before) == 0);
                }
                break;
            }
            case 5:
                target->OnNetReincarnate();
                FUZZ_CHECK(target->GetHealth() == 1.0f);
                break;
            case 6: {
                // The state message, as the session takes it: sender and number from the bytes.
                std::vector<uint8_t> message(12 + PlayerStateRecord::kSize, 0);
                message[1] = 21;
                const uint32_t length = PlayerStateRecord::kSize;
                std::memcpy(message.data() + 4, &length, 4);
                const int32_t sender = a[0] % 4;
                std::memcpy(message.data() + 8, &sender, 4);
                std::memcpy(message.data() + 12, a + 1, 12);
                message[12] = a[0] >> 4;  // the number the state names
                for (size_t i = 25; i < message.size(); ++i) message[i] = a[(i - 12) % 13];
                const Vec3 before = body.GetPosition();
                HandleNetworkMessage(message.data(), message.size());
                const bool speaks = server && message[12] == sender && sender == 2;
                if (!speaks) {
                    const Vec3 after = body.GetPosition();
                    FUZZ_CHECK(std::memcmp(&before, &after, sizeof before) == 0);
                }
                break;
            }
            case 7: {
                // The body's fields as a ghost update writes them.
                const float v[3] = {value, FloatAt(a + 5), FloatAt(a + 9)};
                switch (a[0] >> 5) {
                    case 0: body.SetNetPosition(v); break;
                    case 1: body.SetVelocity(v); break;
                    case 2: body.SetHeading(value); break;
                    case 3: body.SetPitch(value); break;
                    case 4: body.SetDucking(a[5] & 1); break;
                    default: body.MarkFresh(); break;
                }
                break;
            }
            case 8:
                if (a[0] & 2)
                    p.other->OnNetStartThrow();
                else
                    body.StartDeath(now);
                break;
            case 9: {
                // A frame of the other machine's player: the step from the bytes, finite or not.
                const float step = std::isfinite(value) ? std::fmod(std::fabs(value), 1.0f) : value;
                now += std::isfinite(step) ? double(step) : 0.0;
                clock.Reset(now);
                p.other->UpdateRemoteBody(now, step);
                break;
            }
            case 10:
                target->Kill();
                break;
            default:
                server = !server;
                game.reset();
                game = MakeGame(server, p);
                break;
        }
        CheckPlayer(*p.own);
        CheckPlayer(*p.other);
        CheckBody(body);
    }
    game.reset();
    p.own->DeleteNetObject();
    p.other->DeleteNetObject();
    p.own->SetNetGhost(nullptr);
    p.other->SetNetGhost(nullptr);
    p.ghosts.clear();
    SetMultiplayerHost({});
    delete p.own;
    delete p.other;
    objects.DestroyAll();
    GameObjectList::SetCurrent(nullptr);
    GameTime::SetSessionClock(nullptr);
    return 0;
}
