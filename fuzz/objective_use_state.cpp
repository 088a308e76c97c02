// The objective manager's part of the multiplayer server's game-state record, as a client reads
// it: the first input bytes set up a manager with 0 to 7 inventory items (which of them were used
// at an awaited usable object, which of those objects count as used, which items are collected
// and which have a model in the level); the rest is the record as it arrives, of any length.
//
// Promises, checked against a model of the record written here from the layout alone:
// - A record shorter than 30 bytes changes nothing: the collected items, the used objects and
//   the models' visibility stay as they were.
// - Otherwise the collected items become exactly those of the first five, in name order, whose
//   byte at 20 + i is not 0; an awaited object where one of them was used becomes used when its
//   byte at 25 + i is not 0 and stays as it was otherwise; the model of each of the five is shown
//   exactly when it is not collected, and the models of later items are left alone.
// - Written back into a record, the bytes 20 + i and 25 + i of the first five items say what the
//   manager now holds, and no other byte changes.
#include <algorithm>
#include <array>
#include <map>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "models/WorldObjectModel.h"
#include "objectives/ObjectiveManager.h"

namespace {

// Invented names, added out of name order.
const char* const kItems[7] = {"Quill", "Brass", "Ember", "Anvil", "Tallow", "Cinder", "Moss"};
constexpr size_t kSetUpBytes = 5;

std::string HatchOf(const std::string& item) { return "Hatch_" + item; }

struct Models {
    Models() {
        for (const char* item : kItems) {
            auto* model = new WorldObjectModel;
            model->SetName(item);
            models.push_back(model);
        }
    }
    std::vector<WorldObjectModel*> models;  // live for the whole run
};

bool Shown(const WorldObjectModel* model) { return model->IsOwnerModelShown(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Models world;
    if (size < kSetUpBytes) return 0;
    const size_t count = data[0] % 8;
    const uint8_t usedAt = data[1], usedBefore = data[2], collectedBefore = data[3], withModel = data[4];
    const std::span<const uint8_t> record(data + kSetUpBytes, size - kSetUpBytes);

    ObjectiveManager::DestroyInstance();
    ObjectiveManager& manager = ObjectiveManager::Instance();
    std::vector<std::string> items;
    for (size_t i = 0; i < count; ++i) {
        const std::string item = kItems[i];
        items.push_back(item);
        manager.AddInventoryItem(item);
        if (usedAt >> i & 1) {
            manager.AwaitObjectUse(HatchOf(item));
            manager.SetItemUsedAt(item, HatchOf(item));
            if (usedBefore >> i & 1) manager.SetObjectUsed(HatchOf(item));
        }
        if (collectedBefore >> i & 1) manager.AddCollectedItem(item);
    }
    // Models stand for the items whose bit is set; the others are renamed out of the way.
    for (size_t i = 0; i < 7; ++i) {
        WorldObjectModel* model = world.models[i];
        model->SetName((withModel >> i & 1) ? std::string(kItems[i]) : std::string("Elsewhere_") + kItems[i]);
        model->SetRender((collectedBefore >> i & 1) == 0);
    }
    std::sort(items.begin(), items.end());

    const std::set<std::string> collectedThen = manager.GetCollectedItems();
    const std::map<std::string, bool> usedThen = manager.GetUsedObjects();
    std::array<bool, 7> shownThen{};
    for (size_t i = 0; i < 7; ++i) shownThen[i] = Shown(world.models[i]);

    manager.ReadObjectUseState(record);

    auto modelOf = [&](const std::string& item) {
        for (size_t i = 0; i < 7; ++i)
            if (item == kItems[i]) return i;
        __builtin_trap();
    };
    if (record.size() < ObjectiveManager::kRecordMinimumSize) {
        FUZZ_CHECK(manager.GetCollectedItems() == collectedThen);
        FUZZ_CHECK(manager.GetUsedObjects() == usedThen);
        for (size_t i = 0; i < 7; ++i) FUZZ_CHECK(Shown(world.models[i]) == shownThen[i]);
    } else {
        std::set<std::string> collected;
        std::map<std::string, bool> used = usedThen;
        for (size_t k = 0; k < items.size() && k < 5; ++k) {
            const bool taken = record[20 + k] != 0;
            if (taken) collected.insert(items[k]);
            const size_t i = modelOf(items[k]);
            if (usedAt >> i & 1 && record[25 + k] != 0) used[HatchOf(items[k])] = true;
            if (withModel >> i & 1)
                FUZZ_CHECK(Shown(world.models[i]) == !taken);
            else
                FUZZ_CHECK(Shown(world.models[i]) == shownThen[i]);
        }
        for (size_t k = 5; k < items.size(); ++k) {
            const size_t i = modelOf(items[k]);
            FUZZ_CHECK(Shown(world.models[i]) == shownThen[i]);
        }
        FUZZ_CHECK(manager.GetCollectedItems() == collected);
        FUZZ_CHECK(manager.GetUsedObjects() == used);
    }

    std::array<uint8_t, 40> written;
    written.fill(0xEE);
    manager.WriteObjectUseState(written);
    for (size_t at = 0; at < written.size(); ++at) {
        const bool collectedByte = at >= 20 && at < 25 && at - 20 < items.size();
        const bool usedByte = at >= 25 && at < 30 && at - 25 < items.size();
        if (collectedByte) {
            FUZZ_CHECK(written[at] == (manager.IsItemCollected(items[at - 20]) ? 1 : 0));
        } else if (usedByte) {
            const std::string& item = items[at - 25];
            const bool mapped = usedAt >> modelOf(item) & 1;
            FUZZ_CHECK(written[at] == (mapped && manager.IsObjectUsed(HatchOf(item)) ? 1 : 0));
        } else {
            FUZZ_CHECK(written[at] == 0xEE);
        }
    }
    ObjectiveManager::DestroyInstance();
    return 0;
}
