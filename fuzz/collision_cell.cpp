// Stored collision cells, as terrain records carry them: the checks are in CollisionCellChecks,
// shared with the world unit tests.
#include <cstdio>
#include <string>

#include "fuzz/CollisionCellChecks.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string broken = CheckCollisionCellRecord(data, size);
    if (!broken.empty()) fuzz::Broken(broken.c_str(), __FILE__, __LINE__);
    return 0;
}
