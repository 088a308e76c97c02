// A remote procedure call's arguments from any bits: the first byte picks the call (modulo the
// 50 of the catalogue), the rest is what the call's event reads after its header.
//
// Promises: nothing crashes; a read that succeeds gives values of the call's declared types, no
// text or vector longer than 255, and writing them back and reading again gives them again. The
// values then reach the game's handlers of the match's calls, on a server game (from a client's
// player) and on a client game (from the server): no list or slot is made or lost, a slot
// changes only through the join, enter and leave calls on a client, an item once present is never
// taken by a call, and the landed calls' records are rebuilt from fitting values only. The
// player calls then run on the same object against a model player: its health and shield stay
// numbers in range, no weapon past the carried ones is selected, no respawn point is no number,
// and one call on the host scores at most one kill.
//
// The warriors' calls then run on a model warrior: the handlers hand it only whole damage
// records of numbers, hit materials and detail levels it has, finite health, at most ten
// animation channels of numbers; its detail level is its own again after each call; a call
// credits at most one bug kill, and only for a warrior it killed. The projectile calls' ids and
// indexes then reach the projectile table, against a model of it (each player's entries, count
// and cursor), in the way the projectile handlers use it: a fired missile stored, a fired
// launcher grenade's entry taken, an end found and freed.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "core/Abstract.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/BitStream.h"

namespace {

bool Same(const NetCallArgs& a, const NetCallArgs& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].index() != b[i].index()) return false;
        if (const auto* text = std::get_if<net::StringPtr>(&a[i])) {
            if (text->str() != std::get<net::StringPtr>(b[i]).str()) return false;
        } else if (const auto* f = std::get_if<float>(&a[i])) {
            // Compared by their bits: a NaN read is a NaN written.
            const float g = std::get<float>(b[i]);
            if (std::memcmp(f, &g, sizeof g) != 0) return false;
        } else if (const auto* v = std::get_if<std::vector<float>>(&a[i])) {
            const auto& w = std::get<std::vector<float>>(b[i]);
            if (v->size() != w.size() || (!v->empty() && std::memcmp(v->data(), w.data(), v->size() * sizeof(float)) != 0))
                return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

class Stand : public Abstract {
    PQ_DECLARE_CLASS(Stand)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

// A player as the player calls see it: health, shield and mode, changed only as the calls say.
class Body : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Body)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    bool OnNetSelectWeapon(uint8_t type) override {
        FUZZ_CHECK(type <= 8);  // no call selects past the carried weapons
        return true;
    }
    bool OnNetGetPlayerState(float& h, float& s, int32_t& m) const override {
        h = health;
        s = shield;
        m = mode;
        return true;
    }
    void OnNetLoseHealth(float amount, int how) override {
        FUZZ_CHECK(std::isfinite(amount) && amount >= 0.0f);
        health = how == 1 ? amount : health - amount;
        if (!(health > 0.0f)) {
            health = 0.0f;
            mode = 4;
        }
    }
    void OnNetLoseShield(float amount, int how) override {
        FUZZ_CHECK(std::isfinite(amount) && amount >= 0.0f);
        shield = how == 1 ? amount : std::max(0.0f, shield - amount);
    }
    void OnNetReincarnate() override {
        health = shield = 1.0f;
        mode = 1;
    }
    void OnNetPlaceAt(const float at[3]) override {
        FUZZ_CHECK(std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2]));
    }
    float health = 0.5f, shield = 0.5f;
    int32_t mode = 1;
};

int64_t ScoreSum(MultiplayerGame& game) {
    int64_t sum = 0;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& s = game.GetPlayerSlot(i);
        sum += std::abs(int64_t(s.frags)) + std::abs(int64_t(s.deaths));
    }
    return sum;
}

struct SlotView {
    std::string name;
    uint8_t flags;
    int32_t id;
    int8_t team;
    bool operator==(const SlotView&) const = default;
};

std::vector<SlotView> Slots(MultiplayerGame& game) {
    std::vector<SlotView> out;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& s = game.GetPlayerSlot(i);
        out.push_back({s.name, s.flags, s.playerId, s.team});
    }
    return out;
}

// The game's handlers of one call, on a game with two players, one item of each list present and
// one taken.
void RunOnGame(bool server, size_t call, const NetCallArgs& args, uint8_t data0) {
    Body player;
    Stand weapon, taken, kit, key;
    MultiplayerHost host;
    host.findPlayerEntity = [&player](int32_t id) -> Abstract* { return id >= 1 && id <= 3 ? &player : nullptr; };
    host.dropCarriedObjective = [](Abstract*) { return int32_t(1); };
    SetMultiplayerHost(host);
    MultiplayerGame* game = server ? static_cast<MultiplayerGame*>(new MultiplayerServerGame)
                                   : static_cast<MultiplayerGame*>(new MultiplayerClientGame);
    if (server) game->AddHostSlot("Vell");
    game->BindLinkToSlot(nullptr, "Arno");
    game->BindLinkToSlot(nullptr, "Sefa");
    game->RegisterWeapon(&weapon);
    game->RegisterWeapon(&taken);
    game->ScheduleWeaponRespawn(1, false);
    game->RegisterPickup(&kit, false);
    game->RegisterPickup(&key, true);
    game->SchedulePickupRespawn(1, false);
    MultiplayerNetObject through;
    through.SetEntity(&player);
    through.SetPlayerId(2);
    std::vector<SlotView> before = Slots(*game);
    const int32_t count = game->GetPlayerCount();
    game->HandleMatchCall(call, args, &through, nullptr);
    FUZZ_CHECK(game->GetWeaponList().Size() == 2 && game->GetPickupList().Size() == 2);
    FUZZ_CHECK(game->GetPlayerCount() == count);
    FUZZ_CHECK(game->GetWeaponList().IsPresent(0) && game->GetPickupList().IsPresent(0));
    // The player calls, under an independent model: health and shield stay numbers in range, a
    // host's call scores at most one kill (two counters move by one each).
    const int64_t scoresBefore = ScoreSum(*game);
    const float lo[3] = {0, 0, 0}, hi[3] = {2, 0, 2};
    if (server) static_cast<MultiplayerServerGame*>(game)->GetSpawnPoints().Add(lo, hi, 0.0f, 0);
    player.mode = data0 >> 5;  // 0 to 7: alive, dying, dead and waiting, ...
    through.ReceivePlayerCall(call, args);
    FUZZ_CHECK(std::isfinite(player.health) && player.health >= 0.0f);
    FUZZ_CHECK(std::isfinite(player.shield) && player.shield >= 0.0f && player.shield <= 1.0f);
    if (server) FUZZ_CHECK(ScoreSum(*game) - scoresBefore <= 2);
    const std::string name = GetNetCallInfo(call)->name;
    const bool slotCall = name == "rpcPlayerJoinedGame" || name == "rpcPlayerEntered_S2C" || name == "rpcPlayerLeftGame";
    // A team change stores a team of 0 or 1 in a slot; nothing else of a slot moves.
    const bool teamCall = name == "rpcPlayerSwitchedTeam_C2S" || name == "rpcPlayerSwitchedTeam_S2C";
    if (teamCall)
        for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
            const int8_t team = game->GetPlayerSlot(i).team;
            FUZZ_CHECK(team == before[i].team || team == 0 || team == 1);
            before[i].team = team;
        }
    if (server || !slotCall) FUZZ_CHECK(Slots(*game) == before);
    through.SetEntity(nullptr);
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
}

// ---- The warriors' calls and the projectile table --------------------------------------------

class Fighter : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Fighter)
public:
    static constexpr int32_t kLevels = 2;
    static constexpr int32_t kMaterials = 3;
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    bool OnNetGetWarriorState(WarriorNetState& out) const override {
        out.health = health;
        out.mode = mode;
        out.detailLevel = detail;
        out.detailLevels = kLevels;
        out.materialCount = kMaterials;
        return true;
    }
    void OnNetSetDetailLevel(int32_t level) override {
        FUZZ_CHECK(level >= 0 && level < kLevels);
        detail = level;
    }
    void OnNetApplyDamageTypes(const NetDamageRecord& damage, int32_t material) override {
        FUZZ_CHECK(material >= -1 && material < kMaterials);
        for (float v : damage.ToValues()) FUZZ_CHECK(std::isfinite(v));
        float loss = 0.0f;
        for (float i : damage.intensity) loss += i * damage.damage * 0.01f;
        if (loss > 0.0f) health -= loss;
        if (!(health > 0.0f) && mode < 4) mode = 6;
    }
    void OnNetSetHealth(float value) override {
        FUZZ_CHECK(std::isfinite(value));
        health = value;
    }
    void OnNetApplyAnims(const WarriorAnimRecord& record) override {
        FUZZ_CHECK(!record.entries.empty() && record.entries.size() <= WarriorAnimRecord::kMostChannels);
        for (const auto& e : record.entries)
            for (float v : e.values) FUZZ_CHECK(std::isfinite(v));
    }
    float health = 0.5f;
    int32_t mode = 1;
    int32_t detail = 1;
};

int64_t BugKills(MultiplayerGame& game) {
    int64_t sum = 0;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) sum += game.GetPlayerSlot(i).score;
    return sum;
}

void RunOnWarrior(bool server, size_t call, const NetCallArgs& args, uint8_t data0) {
    MultiplayerGame* game = server ? static_cast<MultiplayerGame*>(new MultiplayerServerGame)
                                   : static_cast<MultiplayerGame*>(new MultiplayerClientGame);
    if (server) game->AddHostSlot("Vell");
    game->BindLinkToSlot(nullptr, "Arno");
    Fighter warrior;
    warrior.mode = (data0 & 0x80) ? 6 : 1;
    MultiplayerNetObject through;
    through.SetEntity(&warrior);
    const int64_t kills = BugKills(*game);
    const bool wasAlive = warrior.mode < 4;
    through.ReceiveEntityCall(call, args, nullptr);
    FUZZ_CHECK(warrior.detail == 1);
    const int64_t credited = BugKills(*game) - kills;
    FUZZ_CHECK(credited == 0 || (credited == 1 && server && wasAlive && warrior.mode >= 4));
    through.SetEntity(nullptr);
    DestroyMultiplayerGames();
}

// The table as the projectile handlers should leave it: per player its entries (value and
// kind), count and cursor.
struct TableModel {
    struct Entry {
        int32_t value = 0, kind = -1;
        bool operator==(const Entry&) const = default;
    };
    std::map<std::pair<int32_t, int32_t>, Entry> used;
    std::array<int32_t, 33> cursor{};
    static bool Named(int32_t id, int32_t index) { return id >= 1 && id <= 32 && index >= 0 && index < 150; }
    int32_t Count(int32_t id) const {
        int32_t n = 0;
        for (const auto& [key, entry] : used) n += key.first == id;
        return n;
    }
};

void CheckTable(ProjectileTable& table, const TableModel& model) {
    for (int32_t id = 1; id <= 32; ++id) {
        FUZZ_CHECK(table.GetCount(id) == model.Count(id));
        FUZZ_CHECK(table.GetCursor(id) == model.cursor[size_t(id)]);
    }
    for (int32_t id = 1; id <= 32; ++id)
        for (int32_t i = 0; i < 150; ++i) {
            const auto found = model.used.find({id, i});
            FUZZ_CHECK(table.IsInUse(id, i) == (found != model.used.end()));
            if (found != model.used.end()) {
                FUZZ_CHECK(table.GetValue(id, i) == found->second.value);
                FUZZ_CHECK(table.GetKind(id, i) == found->second.kind);
            }
        }
}

void RunOnTable(size_t call, const NetCallArgs& args) {
    NetCallRecord record;
    if (!NetCallRecordFromArgs(call, args, record) || !MultiplayerNetObject::IsProjectileCall(record.call)) return;
    ProjectileTable table;
    TableModel model;
    std::vector<std::unique_ptr<Stand>> shells;
    auto shell = [&shells] {
        shells.push_back(std::make_unique<Stand>());
        return shells.back().get();
    };
    // In flight before the call: the caller's player's missiles at 0 and 1, its reserved grenade
    // at 2, another player's missile at 149.
    const int32_t id = record.playerId;
    const int32_t mine = TableModel::Named(id, 0) ? id : 4;
    for (int i = 0; i < 3; ++i) table.Add(mine, i < 2 ? 5 : 0, shell(), i < 2 ? 1 : 2);
    for (int i = 0; i < 3; ++i) model.used[{mine, i}] = {i < 2 ? 5 : 0, i < 2 ? 1 : 2};
    model.cursor[size_t(mine)] = 3;
    table.AddAt(mine == 7 ? 8 : 7, 5, 149, shell(), 1);
    model.used[{mine == 7 ? 8 : 7, 149}] = {5, 1};
    switch (record.call) {
    case NETCALL_CLIENT_FIRED_MISSILE:
    case NETCALL_SERVER_FIRED_MISSILE: {
        const bool stored = table.AddAt(id, 5, record.index, shell(), 1);
        FUZZ_CHECK(stored == TableModel::Named(id, record.index));
        if (stored) model.used[{id, record.index}] = {5, 1};
        break;
    }
    case NETCALL_CLIENT_FIRED_GRENADELAUNCHER:
    case NETCALL_SERVER_FIRED_GRENADELAUNCHER: {
        // The firing side's own grenade: the next free entry from the cursor.
        const int32_t at = table.Add(id, 0, shell(), 2);
        if (TableModel::Named(id, 0)) {
            int32_t expect = model.cursor[size_t(id)];
            while (model.used.count({id, expect})) expect = (expect + 1) % 150;
            FUZZ_CHECK(at == expect);
            model.used[{id, at}] = {0, 2};
            model.cursor[size_t(id)] = at + 1;
        } else {
            FUZZ_CHECK(at == -1);
        }
        break;
    }
    default: {
        // An end: found only under its own pair, with a value and of the missile kind, then
        // freed; every other entry stays.
        const auto found = model.used.find({id, record.index});
        const bool findable = found != model.used.end() && found->second.value != 0 && found->second.kind == 1;
        Abstract* got = table.Get(id, record.index, 1);
        FUZZ_CHECK((got != nullptr) == findable);
        if (got) {
            table.Remove(id, record.index);
            model.used.erase(found);
        }
        break;
    }
    }
    CheckTable(table, model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t call = data[0] % kNetCallCount;
    net::BitStream in(data + 1, size - 1);
    NetCallArgs args;
    if (!ReadNetCallArgs(call, in, args)) return 0;
    FUZZ_CHECK(NetCallArgsFit(call, args));
    for (const NetArgValue& value : args) {
        if (const auto* text = std::get_if<net::StringPtr>(&value)) FUZZ_CHECK(text->str().size() <= 255);
        if (const auto* v = std::get_if<std::vector<int16_t>>(&value)) FUZZ_CHECK(v->size() <= kMaxVectorArg);
        if (const auto* v = std::get_if<std::vector<float>>(&value)) FUZZ_CHECK(v->size() <= kMaxVectorArg);
        if (const auto* v = std::get_if<std::vector<uint32_t>>(&value)) FUZZ_CHECK(v->size() <= kMaxVectorArg);
    }
    net::BitStream out(4096);
    FUZZ_CHECK(WriteNetCallArgs(call, args, out));
    net::BitStream again(out.getBuffer(), out.getBytePosition());
    NetCallArgs back;
    FUZZ_CHECK(ReadNetCallArgs(call, again, back));
    FUZZ_CHECK(Same(args, back));
    // A landed call's record comes only from values that fit it.
    NetCallRecord record;
    if (NetCallRecordFromArgs(call, args, record)) {
        size_t again = 0;
        NetCallArgs carried;
        FUZZ_CHECK(NetCallRecordToArgs(record, again, carried) && again == call);
    }
    RunOnGame(true, call, args, data[0]);
    RunOnGame(false, call, args, data[0]);
    RunOnWarrior(true, call, args, data[0]);
    RunOnWarrior(false, call, args, data[0]);
    RunOnTable(call, args);
    return 0;
}
