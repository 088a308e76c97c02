// The player's damage and weapon step.
//
// Numbers shown:
// - BM_DamageOverFloor/T "ratio": 1,000 hits of damage type T alone (T from 0 to 10; 11: all
//   eleven together) through AIPlayer::ApplyDamage, sounds silent (no playables), over the
//   floor of what each hit must do: copying the same 1,000 damage records, one division per
//   type present, the side of the hit effect for the types that show one (a bullet among the
//   player's four unit axes, a blast, heat or corrosive hit among six: the axes and the
//   incoming direction made unit, a dot product each), timed in interleaved batches in the
//   same run, and for a light hit the sight test from the light to the player that a flash
//   needs (one segment query). Goal: at most 3. "over_division": over the floor without the
//   side (the earlier floor, which left out the side every such hit must choose).
// - BM_WeaponStepOverWeaponFrame "ratio": the player's weapon step of a frame (the carbine in
//   hand, the fire control held) over the carbine's own per-frame step, interleaved in the
//   same run. Goal: at most 1.5.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "player/AIPlayer.h"
#include "player/PlayerHooks.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "ai/AIEntity.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;

constexpr int kHits = 1000;
constexpr int kAllTypes = 11;

// A flashing creature for the light hits: an entity of no other kind.
class Glower : public AIEntity {
    PQ_DECLARE_CLASS(Glower)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY || type == AITYPEID_BUGSENTINEL; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

// A running level's clock, object list and empty world; one player, the local one.
struct Field {
    Field() {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        clock.Reset(1.0);
        GameTime::SetSessionClock(&clock);
        root = new WorldObjectContext;
        AABoundingBox world;
        world.Set({-500, -100, -500}, {500, 100, 500});
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        // The hit effect stays out of the post-processing lists.
        PlayerHooks hooks;
        hooks.postProcessingSetting = [] { return 0; };
        SetPlayerHooks(hooks);
        player = new AIPlayer;
        player->m_bLocalPlayer = true;
        glower = new Glower;
        glower->SetMatrixPosition({0, 1, 20});
    }
    ~Field() {
        delete glower;
        delete player;
        SetPlayerHooks({});
        WorldObjectContextGroup::DeleteAll();
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        objects.DestroyAll();
        GameTime::SetSessionClock(nullptr);
        GameObjectList::SetCurrent(nullptr);
    }
    GameObjectList objects;
    GameTime clock;
    WorldObjectContext* root = nullptr;
    AIPlayer* player = nullptr;
    Glower* glower = nullptr;
};

std::vector<DamageInfo> Hits(int type, Abstract* aggressor) {
    std::vector<DamageInfo> hits;
    for (int i = 0; i < kHits; ++i) {
        DamageInfo d({0.0f, 1.0f, float(i % 7)}, {0, 0, -1}, {0.0f, 1.0f, 20.0f}, aggressor, 1.0f);
        for (int t = 0; t < kAllTypes; ++t)
            if (t == type || type == kAllTypes) d.m_Intensity[t] = 0.001f * float(1 + i % 5);
        hits.push_back(d);
    }
    return hits;
}

void BM_DamageOverFloor(benchmark::State& state) {
    Field field;
    const int type = int(state.range(0));
    const std::vector<DamageInfo> hits = Hits(type, field.glower);
    std::vector<DamageInfo> copies(hits.size());
    const PlayerDamageTuning& tuning = AIPlayer::DamageTuning();
    Collider sight;
    double damageSeconds = 0.0, floorSeconds = 0.0, divisionSeconds = 0.0;
    float sink = 0.0f;
    int sides = 0;
    // The side rule: the axis at the smallest angle to the incoming direction, among four or six.
    const auto side = [](const Matrix44& world, const Vec3& incoming, int count) {
        const Vec3 right = Vec3Normalize({world.m[0][0], world.m[0][1], world.m[0][2]});
        const Vec3 forward = Vec3Normalize({world.m[2][0], world.m[2][1], world.m[2][2]});
        const Vec3 up = count == 6 ? Vec3Normalize({world.m[1][0], world.m[1][1], world.m[1][2]}) : Vec3{};
        const Vec3 axes[6] = {forward, right, -forward, -right, up, -up};
        const Vec3 dir = Vec3Normalize(incoming);
        int best = 0;
        float bestCosine = Vec3Dot(axes[0], dir);
        for (int i = 1; i < count; ++i)
            if (Vec3Dot(axes[i], dir) > bestCosine) {
                best = i;
                bestCosine = Vec3Dot(axes[i], dir);
            }
        return best;
    };
    // Each hit's record, division and sight test; with the side, or without (the earlier floor).
    const auto floor = [&](bool withSide) {
        for (size_t i = 0; i < hits.size(); ++i) {
            copies[i] = hits[i];
            const float* in = copies[i].m_Intensity;
            for (int t = 0; t < kAllTypes; ++t)
                if (in[t] > 0.0f) sink += in[t] * copies[i].m_fDamage / tuning.shieldToughness[size_t(t)];
            if (withSide) {
                const Matrix44& world = field.player->GetMatrix();
                const Vec3 incoming = -copies[i].m_Dir;
                if (in[DAMAGETYPE_PIERCESOFT] + in[DAMAGETYPE_PIERCEHARD] > 0.0f) sides += side(world, incoming, 4);
                if (in[DAMAGETYPE_BLAST] > 0.0f || in[DAMAGETYPE_HEAT] > 0.0f || in[DAMAGETYPE_CORROSIVE] > 0.0f)
                    sides += side(world, incoming, 6);
            }
            if (in[DAMAGETYPE_LIGHT] > 0.0f) {
                sight.m_Query.m_TypeMask = COLTYPE_SIGHT;
                sight.m_Query.Set(field.glower->GetWorldBox().GetCentre(), field.player->GetTargetPoint(0.0f), 0.0f,
                                  1.0f, 1.0f, 1.0f);
                benchmark::DoNotOptimize(WorldQueryManager::Instance().Collide(sight, field.player));
            }
        }
    };
    for (auto _ : state) {
        field.player->m_ShieldVal = 1.0f;
        field.player->SetHealth(1.0f);
        double t0 = ThreadSeconds();
        for (const DamageInfo& hit : hits) {
            DamageInfo d = hit;
            field.player->ApplyDamage(d);
        }
        damageSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        floor(true);
        floorSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        floor(false);
        divisionSeconds += ThreadSeconds() - t0;
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(sides);
        benchmark::DoNotOptimize(copies.data());
    }
    state.counters["ratio"] = floorSeconds > 0.0 ? damageSeconds / floorSeconds : 0.0;
    state.counters["over_division"] = divisionSeconds > 0.0 ? damageSeconds / divisionSeconds : 0.0;
}
BENCHMARK(BM_DamageOverFloor)->DenseRange(0, kAllTypes)->Unit(benchmark::kMillisecond);

void BM_WeaponStepOverWeaponFrame(benchmark::State& state) {
    Field field;
    auto* carbine = new AIWeaponMoritiaMk2Carbine;
    carbine->BuildCollidables();
    field.player->SetCarriedWeapon(AIWT_MORITIA_MK2_CARBINE, carbine);
    field.player->SwitchToWeapon(carbine);
    field.player->SetMaxAmmo(AIAT_BULLET, 100000);
    field.player->AddAmmo(AIAT_BULLET, 100000);
    double now = 1.0;
    const float step = 1.0f / 30.0f;
    double stepSeconds = 0.0, frameSeconds = 0.0;
    for (auto _ : state) {
        for (int frame = 0; frame < 100; ++frame) {
            now += step;
            field.clock.Reset(now);
            field.player->m_ControlInput = ControlInput{};
            field.player->m_ControlInput.firePrimary = true;
            field.player->m_ControlInput.look = {0.01f, 0.02f, 0.0f};
            field.player->m_ControlInput.movement = {0.0f, 0.0f, 1.0f};
            double t0 = ThreadSeconds();
            field.player->UpdateWeapon(now, step);
            stepSeconds += ThreadSeconds() - t0;
            t0 = ThreadSeconds();
            carbine->Process();
            frameSeconds += ThreadSeconds() - t0;
        }
    }
    state.counters["ratio"] = frameSeconds > 0.0 ? stepSeconds / frameSeconds : 0.0;
    field.player->SetActiveWeapon(nullptr);
    delete carbine;
}
BENCHMARK(BM_WeaponStepOverWeaponFrame)->Unit(benchmark::kMillisecond);

}  // namespace
