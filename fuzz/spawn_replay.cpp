// The spawns a client replays from the server's records: the input is cut into 260-byte
// records (a template index, little-endian, then a name of 256 bytes), which a client's spawner
// with two templates replays in order; a short tail is no record.
//
// Promises, checked against a model that knows only the record layout:
// - A refused record (an index outside the two templates, or a name that does not end within
//   its bytes or is empty) creates nothing and leaves the spawner's count.
// - An accepted record creates one entity in the spawner's group and lowers the count by one;
//   the copy carries the received name unless another living object already holds it.
// - The replay list is empty afterwards, and nothing is queued (a client schedules nothing).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIEntity.h"
#include "ai/AISpawnGroup.h"
#include "ai/AISpawnerBase.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"

namespace {

// A template entity that copies itself.
class Mite : public AIEntity {
    PQ_DECLARE_CLASS(Mite)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
    AIEntity* Clone() override { return new Mite; }
};

void Check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    MultiplayerClientGame client;
    auto* group = new AISpawnGroup;
    auto* spawner = new AISpawner;
    Mite* templates[2] = {new Mite, new Mite};
    templates[0]->SetName("Fuzz_Mite_A");
    templates[1]->SetName("Fuzz_Mite_B");
    for (Mite* mite : templates) spawner->AddTemplate(mite);
    spawner->SetSpawnGroup(group);
    group->AddSpawner(spawner);
    spawner->SetTotalNumber(1000000);

    constexpr size_t kRecord = 4 + SpawnReplayRecord::kNameBytes;
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        SpawnReplayRecord record;
        Check(record.Read(data + at, kRecord), "a whole record reads");
        // The model: the index and the first zero byte of the name.
        const int32_t index = int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                                      uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24);
        const uint8_t* name = data + at + 4;
        const void* end = std::memchr(name, 0, SpawnReplayRecord::kNameBytes);
        const bool accepted = index >= 0 && index < 2 && end && end != name;
        const std::string wanted = end ? std::string(reinterpret_cast<const char*>(name),
                                                     static_cast<const uint8_t*>(end) - name)
                                       : std::string();
        const bool nameFree = accepted && !ObjectRegistry::Instance().FindByName(wanted);

        const size_t membersBefore = group->GetMembers().size();
        const int32_t countBefore = spawner->GetTotalNumber();
        spawner->AddReplayRecord(record);
        spawner->ReplaySpawns();
        Check(spawner->GetReplayCount() == 0, "the replay list is emptied");
        if (!accepted) {
            Check(group->GetMembers().size() == membersBefore, "a refused record creates nothing");
            Check(spawner->GetTotalNumber() == countBefore, "a refused record leaves the count");
            continue;
        }
        Check(group->GetMembers().size() == membersBefore + 1, "an accepted record creates one entity");
        Check(spawner->GetTotalNumber() == countBefore - 1, "an accepted record lowers the count");
        if (nameFree) Check(group->GetMembers().back()->GetName() == wanted, "the copy carries its name");
    }
    Check(EventQueue::Instance().IsEmpty(), "a client queues nothing");

    delete group;  // in play it deletes its members
    delete spawner;
    for (Mite* mite : templates) delete mite;
    return 0;
}
