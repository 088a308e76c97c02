// The flat hash tables under the live-object registry and the name index, driven through long
// random runs of entries and removals (runs of neighbouring keys that collide and wrap around
// the table included) against ordered containers as the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/ObjectNameIndex.h"
#include "core/PointerSet.h"
#include "objmodel_support.h"

namespace {

TEST(PointerSet, FollowsAnOrderedSetThroughRandomChurn) {
    // Keys two bytes apart (the least a flagged key may be), a cache line and a page apart.
    std::vector<uint16_t> arena(1 << 20);
    for (size_t stride : {size_t(1), size_t(32), size_t(2048)}) {
        PointerSet<uint16_t> set;
        std::map<uint16_t*, bool> model;
        std::mt19937 random{uint32_t(stride)};
        const size_t keys = std::min<size_t>(3000, arena.size() / stride);
        for (int step = 0; step < 60000; ++step) {
            uint16_t* key = &arena[(random() % keys) * stride];
            const bool flag = random() % 2;
            switch (random() % 3) {
                case 0:
                case 1: {
                    const bool inserted = set.Insert(key, flag);
                    EXPECT_EQ(inserted, model.emplace(key, flag).second);
                    break;
                }
                default:
                    EXPECT_EQ(set.Erase(key), model.erase(key) == 1);
                    break;
            }
            if (step % 997 == 0) {
                ASSERT_EQ(set.Size(), model.size());
                for (size_t k = 0; k < keys; ++k) {
                    uint16_t* probe = &arena[k * stride];
                    auto found = model.find(probe);
                    ASSERT_EQ(set.Find(probe), found == model.end() ? -1 : int(found->second));
                }
                std::vector<uint16_t*> ordered;
                for (auto& entry : model) ordered.push_back(entry.first);
                ASSERT_EQ(set.Sorted(), ordered);
            }
        }
        set.Clear();
        EXPECT_TRUE(set.Empty());
        EXPECT_FALSE(set.Contains(&arena[0]));
    }
}

// A level's objects come by the thousand from pools and consecutive blocks, one size apart.
// Every object size that is a whole number of 16-byte units up to 2 KB, 20,000 objects each in a
// row: a look-up reads about one slot. A hash that only multiplies sent such rows (288-byte
// objects among them) into runs of a hundred neighbouring slots.
TEST(PointerSet, RowsOfObjectsOfOneSizeSpreadOverTheTable) {
    constexpr uintptr_t kBase = 0x7f3a52c01040;  // never dereferenced
    constexpr size_t kObjects = 20000;
    for (uintptr_t size = 16; size <= 2048; size += 16) {
        PointerSet<uint16_t> set;
        auto at = [&](size_t i) { return reinterpret_cast<uint16_t*>(kBase + i * size); };
        for (size_t i = 0; i < kObjects; ++i) ASSERT_TRUE(set.Insert(at(i)));
        size_t probes = 0, longest = 0;
        for (size_t i = 0; i < kObjects; ++i) {
            const size_t length = set.ProbeLength(at(i));
            probes += length;
            longest = std::max(longest, length);
        }
        EXPECT_LT(double(probes) / kObjects, 2.0) << "objects of " << size << " bytes";
        EXPECT_LT(longest, 40u) << "objects of " << size << " bytes";
        // Absent keys between the members end their search as soon.
        size_t missProbes = 0;
        for (size_t i = 0; i < kObjects; ++i) missProbes += set.ProbeLength(at(i) + 1);
        EXPECT_LT(double(missProbes) / kObjects, 3.0) << "objects of " << size << " bytes";
    }
}

// The hash takes names in whole words, the last ones overlapping: names of every length up to
// three words, and each with only its first or its last letter changed, are all told apart.
TEST(ObjectNameIndex, NamesOfEveryLengthAreToldApart) {
    ObjectNameIndex& index = ObjectNameIndex::Instance();
    const size_t before = index.GetSize();
    std::vector<std::string> names;
    for (size_t length = 1; length <= 24; ++length) {
        std::string base(length, 'q');
        for (size_t i = 0; i < length; ++i) base[i] = char('a' + (i * 7) % 26);
        names.push_back(base);
        std::string lastChanged = base;
        lastChanged.back() = 'Z';
        names.push_back(lastChanged);
        std::string firstChanged = base;
        firstChanged.front() = 'Y';
        if (length > 1) names.push_back(firstChanged);
    }
    std::vector<std::unique_ptr<TestThing>> things(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        things[i] = std::make_unique<TestThing>();
        ASSERT_TRUE(index.Add(names[i], things[i].get())) << names[i];
    }
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(index.Find(names[i]), things[i].get()) << names[i];
    for (const std::string& name : names) index.Erase(name);
    EXPECT_EQ(index.GetSize(), before);
    for (const std::string& name : names) EXPECT_EQ(index.Find(name), nullptr) << name;
}

TEST(ObjectNameIndex, FollowsAMapThroughRandomChurn) {
    ObjectNameIndex& index = ObjectNameIndex::Instance();
    const size_t before = index.GetSize();
    std::vector<std::unique_ptr<TestThing>> things(64);
    for (auto& thing : things) thing = std::make_unique<TestThing>();
    std::map<std::string, Abstract*> model;
    std::mt19937 random(5);
    auto name = [&](uint32_t k) {
        // Short names live inside an entry, long ones do not.
        return (k % 2 ? "ChurnName_with_a_long_tail_" : "Ch") + std::to_string(k);
    };
    for (int step = 0; step < 50000; ++step) {
        const std::string key = name(random() % 2500);
        Abstract* object = things[random() % things.size()].get();
        if (random() % 5 < 3) {
            EXPECT_EQ(index.Add(key, object), model.emplace(key, object).second);
        } else {
            index.Erase(key);
            model.erase(key);
        }
        if (step % 1009 == 0) {
            ASSERT_EQ(index.GetSize(), before + model.size());
            for (uint32_t k = 0; k < 2500; ++k) {
                auto found = model.find(name(k));
                ASSERT_EQ(index.Find(name(k)), found == model.end() ? nullptr : found->second);
            }
        }
    }
    for (auto& entry : model) index.Erase(entry.first);
    EXPECT_EQ(index.GetSize(), before);
    EXPECT_FALSE(index.Add("NoOne", nullptr)) << "an entry always names an object";
}

}  // namespace
