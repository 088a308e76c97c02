/*
 * Keeps the four lists in one static array made on first use and reaches them by checked index, so
 * a bad index or group gives null instead of a list.
 */
#include "models/ModelDetailDynamicLists.h"

namespace {
constexpr int kGroups = 2;
}  // namespace

std::array<ModelDetailDynamicLists::List, ModelDetailDynamicLists::kListCount>&
ModelDetailDynamicLists::Lists() {
    static std::array<List, kListCount> lists;
    return lists;
}

ModelDetailDynamicLists::List* ModelDetailDynamicLists::Get(int index) {
    if (index < 0 || index >= kListCount) return nullptr;
    return &Lists()[static_cast<size_t>(index)];
}

ModelDetailDynamicLists::List* ModelDetailDynamicLists::Flames(int group) {
    return group >= 0 && group < kGroups ? Get(group) : nullptr;
}

ModelDetailDynamicLists::List* ModelDetailDynamicLists::Smoke(int group) {
    // Smoke follows the two flame lists: group 1 gives index 2 + 1 = 3, the last one.
    return group >= 0 && group < kGroups ? Get(kGroups + group) : nullptr;
}

void ModelDetailDynamicLists::ClearAll() {
    for (List& list : Lists()) list.clear();
}

size_t ModelDetailDynamicLists::GetTotalCount() {
    size_t total = 0;
    for (const List& list : Lists()) total += list.size();
    return total;
}
