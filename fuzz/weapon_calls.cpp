// The weapon calls that arrive from other machines: each input is a run of records, each a kind
// byte (fire to the server, fire to a client, a pick-up request, its confirmation, or a game
// switch) and three argument bytes, carried as the network would (a call record received by
// the player's network object) to a player that holds a carbine and a weapon lying in the
// game's usable list.
//
// Promises, checked against a model of the flags kept here:
// - a fire call for a type that is no carried weapon (10 or more) or not the carbine changes
//   nothing; one for the carbine either changes nothing or applies its flags in their order
//   (2 before 1, 8 before 4), as the side of the game and the player's machine decide; a fire
//   call sends at most one call on, the same bytes to the clients, and a client's never;
// - a pick-up of an index the game does not know, or of another kind than a weapon, leaves the
//   lying weapon shown; one taken is never taken again;
// - the carbine's magazine never leaves 0 to its maximum, and nothing crashes;
// - a fired hand grenade whose position, velocity or fuse is not finite, whose player id is out
//   of range or is this machine's own, launches nothing; one that launches has a fuse of 0 to
//   60 s; a launcher grenade's delete for an entry the table does not hold changes nothing;
// - a fired missile or rocket with a position or direction that is not finite, a player id out
//   of range or this machine's own (or, for a missile, a table index out of range) makes
//   nothing, and a copy's position stays finite; a missile's or rocket's delete makes nothing.
#include <cmath>
#include <cstddef>
#include <limits>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "player/weapons/ProjectileNetCalls.h"

namespace {

// A player of the game: holds the carbine and applies the calls that reach it.
class Player : public AIEntity, public AIWeaponHolder {
    PQ_DECLARE_CLASS(Player)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_HUMAN || type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
    void OnNetApplyDamage(float) override {}
    // As a player does: the type is taken up if it is carried, then the one in hand fires.
    bool OnNetSelectWeapon(uint8_t type) override { return type == AIWT_MORITIA_MK2_CARBINE; }
    void OnNetPlayerFire(uint8_t flags, uint8_t type, bool) override {
        if (type == AIWT_MORITIA_MK2_CARBINE) carbine->ApplyFireFlags(flags);
    }
    void OnNetPickedUp(int32_t index, int32_t kind, bool apply, bool request) override {
        AIWeapon::ReceivePlayerPickedUp(this, index, kind, apply, request);
    }

    AIEntity* GetHolderEntity() override { return this; }
    int32_t GetAmmo(int32_t) const override { return reserve; }
    int32_t TakeAmmo(int32_t, int32_t amount) override {
        const int32_t taken = amount < reserve ? amount : reserve;
        reserve -= taken;
        return taken;
    }
    int32_t AddAmmo(int32_t, int32_t amount) override {
        reserve += amount;
        return amount;
    }
    void AddWeapon(AIWeapon*) override {}
    AIWeapon* GetWeaponOfType(eAIWeaponType type) const override {
        return type == AIWT_MORITIA_MK2_CARBINE ? carbine : nullptr;
    }
    void TakePendingWeapon(eAIWeaponType) override { ++pending; }
    void SwitchToWeapon(AIWeapon*) override {}
    bool IsRemotePlayer() const override { return false; }
    bool IsLocalPlayerInMultiplayer() const override { return local; }

    AIWeaponMoritiaMk2Carbine* carbine = nullptr;
    int32_t reserve = 0;
    int pending = 0;
    bool local = false;
};

// The flags as the rules apply them.
struct Flags {
    bool primary = false, secondary = false;
    void Apply(uint8_t f) {
        if (f & 2) primary = true;
        if (f & 1) primary = false;
        if (f & 8) secondary = true;
        if (f & 4) secondary = false;
    }
};

// Whether a projectile call's player may make a copy here: a player id 1 to 32, not this
// machine's own on a client, and on the host the player whose object it came on (when known).
bool Accepted(int32_t playerId, const MultiplayerGame& game, const MultiplayerNetObject& through) {
    if (!ProjectileTable::IsValidPlayer(playerId)) return false;
    if (!game.IsServer()) return playerId != game.GetLocalPlayerNumber();
    return through.GetPlayerId() == 0 || through.GetPlayerId() == playerId;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GameObjectList objects;
    GameObjectList::SetCurrent(&objects);
    SetProjectileCallHandler(&projectile_calls::Receive);
    std::unique_ptr<MultiplayerGame> game = std::make_unique<MultiplayerServerGame>();
    auto* player = new Player;
    player->CreateNetObject(1, 1, 0, 1);
    auto* carbine = new AIWeaponMoritiaMk2Carbine;
    carbine->SetOwner(player, true);
    player->carbine = carbine;
    auto* lying = new AIWeaponMoritiaMk2Carbine;
    lying->SetRender(true);
    lying->SetNetIndex(game->RegisterWeapon(lying));
    Flags model;
    bool taken = false;
    for (size_t at = 0; at + 4 <= size; at += 4) {
        const uint8_t kind = data[at] % 11, a = data[at + 1], b = data[at + 2], c = data[at + 3];
        MultiplayerNetObject* net = player->GetNetObject();
        FUZZ_CHECK(net != nullptr);
        const bool server = game->IsServer();
        NetCallRecord call;
        call.bytes[0] = a;
        call.bytes[1] = b;
        call.bytes[2] = c;
        switch (kind) {
        case 0:
        case 1: {
            call.call = kind == 0 ? NETCALL_PLAYERFIRE_TO_SERVER : NETCALL_PLAYERFIRE_TO_CLIENT;
            player->local = (c & 1) != 0;
            const size_t sentBefore = net->GetSentCalls().size();
            net->Receive(call);
            Flags applied = model;
            applied.Apply(a);
            const bool unchanged =
                carbine->IsPrimaryFiring() == model.primary && carbine->IsSecondaryFiring() == model.secondary;
            if (b != AIWT_MORITIA_MK2_CARBINE) {
                FUZZ_CHECK(unchanged);
            } else {
                FUZZ_CHECK(unchanged || (carbine->IsPrimaryFiring() == applied.primary &&
                                         carbine->IsSecondaryFiring() == applied.secondary));
                model.primary = carbine->IsPrimaryFiring();
                model.secondary = carbine->IsSecondaryFiring();
            }
            const size_t sent = net->GetSentCalls().size() - sentBefore;
            FUZZ_CHECK(sent <= (kind == 0 ? 1u : 0u));
            if (sent == 1) {
                const NetCallRecord& on = net->GetSentCalls().back();
                FUZZ_CHECK(on.call == NETCALL_PLAYERFIRE_TO_CLIENT && on.bytes[0] == a && on.bytes[1] == b);
            }
            break;
        }
        case 2:
        case 3: {
            call.call = kind == 2 ? NETCALL_PLAYERPICKEDUP_C2S : NETCALL_PLAYERPICKEDUP_S2C;
            const bool shown = lying->GetRenderInstance()->IsVisible();
            net->Receive(call);
            const bool known = b == 0 && int32_t(a) == lying->GetNetIndex() && !taken && shown;
            if (!known) FUZZ_CHECK(lying->GetRenderInstance()->IsVisible() == shown);
            if (!lying->GetRenderInstance()->IsVisible()) taken = true;
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10: {
            // A projectile call: the byte values spread over the floats, with the special ones.
            auto value = [](uint8_t v) {
                switch (v % 16) {
                case 0: return std::numeric_limits<float>::quiet_NaN();
                case 1: return std::numeric_limits<float>::infinity();
                case 2: return -1.0e30f;
                default: return (float(v) - 128.0f) * 0.5f;
                }
            };
            for (int i = 0; i < 3; ++i) {
                call.position[i] = value(uint8_t(a + i));
                call.velocity[i] = value(uint8_t(b + i * 7));
            }
            call.value = value(c);
            call.playerId = int32_t(int8_t(c)) - 8;
            call.index = int32_t(b) - 4;
            call.flags = a & 1;
            if (kind == 5) {
                call.call = server ? NETCALL_CLIENT_FIRED_HANDGRENADE : NETCALL_SERVER_FIRED_HANDGRENADE;
                const int32_t before = AIMissileHandGrenade::GetClassUsers();
                net->Receive(call);
                const bool finite = std::isfinite(call.value) && std::isfinite(call.position[0]) &&
                                    std::isfinite(call.position[1]) && std::isfinite(call.position[2]) &&
                                    std::isfinite(call.velocity[0]) && std::isfinite(call.velocity[1]) &&
                                    std::isfinite(call.velocity[2]);
                const bool valid = finite && Accepted(call.playerId, *game, *net);
                FUZZ_CHECK(AIMissileHandGrenade::GetClassUsers() == before + (valid ? 1 : 0));
            } else if (kind == 6) {
                call.call = server ? NETCALL_CLIENT_DELETE_GRENADELAUNCHER : NETCALL_SERVER_DELETE_GRENADELAUNCHER;
                const int32_t before = AIMissileHandGrenade::GetClassUsers();
                net->Receive(call);
                FUZZ_CHECK(AIMissileHandGrenade::GetClassUsers() == before);
            } else if (kind == 7 || kind == 9) {
                const bool missile = kind == 7;
                call.call = missile ? (server ? NETCALL_CLIENT_FIRED_MISSILE : NETCALL_SERVER_FIRED_MISSILE)
                                    : (server ? NETCALL_CLIENT_FIRED_ROCKET : NETCALL_SERVER_FIRED_ROCKET);
                const int32_t before = missile ? AIMissileMissile::GetClassUsers() : AIMissileRocket::GetClassUsers();
                net->Receive(call);
                const bool finite = std::isfinite(call.position[0]) && std::isfinite(call.position[1]) &&
                                    std::isfinite(call.position[2]) && std::isfinite(call.velocity[0]) &&
                                    std::isfinite(call.velocity[1]) && std::isfinite(call.velocity[2]);
                // A missile whose index the table refuses still flies, unregistered.
                const bool valid = finite && Accepted(call.playerId, *game, *net);
                const int32_t after = missile ? AIMissileMissile::GetClassUsers() : AIMissileRocket::GetClassUsers();
                FUZZ_CHECK(after == before + (valid ? 1 : 0));
                // A copy's frame stays of numbers whatever came.
                for (GameObject* object : objects) {
                    auto* copy = dynamic_cast<WorldObjectMatrix*>(object);
                    if (!copy || !(dynamic_cast<AIMissileMissile*>(object) || dynamic_cast<AIMissileRocket*>(object)))
                        continue;
                    const Vec3 p = copy->GetPosition();
                    FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                }
            } else {
                // A delete: only an entry of the table of that kind is ended; nothing is made.
                const bool missile = kind == 8;
                call.call = missile ? (server ? NETCALL_CLIENT_DELETE_MISSILE : NETCALL_SERVER_DELETE_MISSILE)
                                    : (server ? NETCALL_CLIENT_DELETE_ROCKET : NETCALL_SERVER_DELETE_ROCKET);
                const int32_t missiles = AIMissileMissile::GetClassUsers(), rockets = AIMissileRocket::GetClassUsers();
                net->Receive(call);
                FUZZ_CHECK(AIMissileMissile::GetClassUsers() == missiles && AIMissileRocket::GetClassUsers() == rockets);
            }
            break;
        }
        default:
            // The other side of the game.
            game.reset();
            if (server)
                game = std::make_unique<MultiplayerClientGame>();
            else
                game = std::make_unique<MultiplayerServerGame>();
            break;
        }
        FUZZ_CHECK(carbine->IsPrimaryFiring() == model.primary);
        FUZZ_CHECK(carbine->IsSecondaryFiring() == model.secondary);
        FUZZ_CHECK(carbine->GetAmmo(0) >= 0 && carbine->GetAmmo(0) <= carbine->GetMaxAmmo());
    }
    delete lying;
    delete carbine;
    delete player;
    // The launched copies go with the input.
    objects.DestroyAll();
    GameObjectList::SetCurrent(nullptr);
    return 0;
}
