// The Win32 C runtime's random generator, reproduced exactly: a 15-bit linear
// congruential generator. The engine fills its R250 table from it, so the game's random
// sequence depends on this exact generator, not on the host's rand.
#pragma once

namespace plat {

inline constexpr int kCRandMax = 0x7FFF;

// The next value, 0 to 32767: state = state * 214013 + 2531011, value = bits 16 to 30.
int CRand();
// Sets the state; the state at program start is 1.
void CSrand(unsigned int seed);

}  // namespace plat
