// The player's records and quick-save members.
//
// BM_PlayerQuickSave: a player's 20 quick-save members written into their group and read back,
// as a quick save and a quick load do, against the same 20 members in a bare set given each
// value and read back (the peer), in the same run. Counter "x_peer" = player / peer.
//
// BM_PlayerRecordsReadControls: 32 records, each with its soldier, filling the soldiers'
// controls from their controllers (Player::Update), against the controller questions of one
// read alone (32 with the torch locked), asked for each record (the floor), in the same run.
// Counter "x_floor" = records / floor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/Player.h"
#include "player/AIPlayer.h"

namespace {

// Gives every member a value and reads it back, as the player's copy does.
float Touch(PQVariableSet& set, float value) {
    float sum = 0.0f;
    for (PQVariable* member : set.GetMembers()) {
        if (auto* f = dynamic_cast<PQVariableFloat*>(member)) {
            f->SetValue(value);
            sum += f->Get();
        } else if (auto* i = dynamic_cast<PQVariableInt*>(member)) {
            i->SetValue(int32_t(value));
            sum += float(i->Get());
        } else if (auto* b = dynamic_cast<PQVariableBool*>(member)) {
            b->SetValue(value > 0.5f);
            sum += b->Get() ? 1.0f : 0.0f;
        } else if (auto* e = dynamic_cast<PQVariableEnumBase*>(member)) {
            e->SetValue(int(value) & 1);
            sum += float(e->GetIndex());
        } else if (auto* v = dynamic_cast<PQVariableSetVector3*>(member)) {
            v->SetValue({value, value, value});
            sum += v->GetValue().x;
        } else if (auto* m = dynamic_cast<PQVariableSetMatrix*>(member)) {
            Matrix44 x;
            x.m[3][0] = value;
            m->SetValue(x);
            sum += m->GetValue().m[3][0];
        } else if (auto* r = dynamic_cast<PQVariableAbstractRef*>(member)) {
            r->Set(nullptr, true);
            sum += r->GetTargetAs<Abstract>() ? 1.0f : 0.0f;
        }
    }
    return sum;
}

void BM_PlayerQuickSave(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    constexpr int kPlayers = 1000;
    std::vector<std::unique_ptr<AIPlayer>> players;
    std::vector<std::unique_ptr<PQVariableSet>> peers;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<AIPlayer>());
        auto* group = players.back()->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AIPlayer");
        peers.emplace_back(static_cast<PQVariableSet*>(group->Clone()));
        peers.back()->SetLocked(0);
    }
    double playerTime = 0, peerTime = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (auto& player : players) {
            player->m_ViewPitch += 0.25f;
            player->WriteQuickSave();
            player->ReadQuickSave();
        }
        playerTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        float sum = 0.0f;
        for (auto& peer : peers) sum += Touch(*peer, 0.75f);
        peerTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["x_peer"] = peerTime > 0 ? playerTime / peerTime : 0;
    state.counters["ns_player"] =
        state.iterations() > 0 ? playerTime * 1e9 / (double(state.iterations()) * kPlayers) : 0;
}

// A controller that answers every question with a binding's 1 on every fourth action.
class Controller : public GameActionSource {
public:
    int32_t NotifyAction(eGameAction action, int32_t queryKind) const override {
        ++asked;
        return (int32_t(action) + queryKind) % 4 == 0 ? 1 : 0;
    }
    mutable int64_t asked = 0;
};

void BM_PlayerRecordsReadControls(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    Controller controller;
    std::vector<std::unique_ptr<AIPlayer>> soldiers;
    std::vector<std::unique_ptr<Player>> records;
    for (int n = 1; n <= Player::kRecords; ++n) {
        soldiers.push_back(std::make_unique<AIPlayer>());
        records.push_back(std::make_unique<Player>(&controller, n));
        records.back()->SetEntity(soldiers.back().get());
    }
    // The questions one read asks.
    controller.asked = 0;
    records[0]->Update();
    const int64_t questions = controller.asked;
    // The floor asks through the interface, as the read does (not the known class, which the
    // compiler would call directly); a round is 16 frames of every record, so that the clock's
    // own cost stays small beside it.
    const GameActionSource* source = &controller;
    benchmark::DoNotOptimize(source);
    constexpr int kFrames = 16;
    double recordTime = 0, floorTime = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
            for (auto& record : records) record->Update();
        recordTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        int32_t sum = 0;
        for (int frame = 0; frame < kFrames; ++frame)
            for (int r = 0; r < Player::kRecords; ++r)
                for (int64_t q = 0; q < questions; ++q)
                    sum += source->NotifyAction(eGameAction(q % ACTION_COUNT), int32_t(q & 3));
        floorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(sum);
    }
    for (auto& record : records) record->SetEntity(nullptr);
    state.counters["x_floor"] = floorTime > 0 ? recordTime / floorTime : 0;
    state.counters["questions"] = double(questions);
}

}  // namespace

BENCHMARK(BM_PlayerQuickSave)->Iterations(200);
BENCHMARK(BM_PlayerRecordsReadControls)->Iterations(2000);
