/*
 * Keeps one program-wide 32-bit state that wraps on overflow; from state 1 the first CRand gives
 * 41.
 */
#include "platform/os/CRand.h"

#include <cstdint>

namespace plat {

namespace {
uint32_t g_State = 1;
}

int CRand() {
    g_State = g_State * 214013u + 2531011u;
    return static_cast<int>((g_State >> 16) & 0x7FFF);
}

void CSrand(unsigned int seed) {
    g_State = seed;
}

}  // namespace plat
