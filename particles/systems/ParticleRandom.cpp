#include "particles/systems/ParticleRandom.h"

#include <array>
#include <cstddef>

namespace {

// The same 15-bit linear congruential step the game's table is filled with, on a state of its
// own, so that filling this table takes nothing from the game's.
constexpr uint32_t kParticleSeed = 0x5EED0D57u;

std::array<uint32_t, RandomR250Generator::kSize> FilledTable() {
    uint32_t state = kParticleSeed;
    const auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFFu;
    };
    std::array<uint32_t, RandomR250Generator::kSize> table{};
    for (int i = RandomR250Generator::kSize - 1; i >= 0; --i) {
        const uint32_t r1 = next(), r2 = next(), r3 = next();
        table[size_t(i)] = (r1 << 30) | (r2 << 15) | r3;
    }
    // Linearly independent words, as the game's generator conditions its table.
    for (int k = 29; k >= 0; --k) {
        const uint32_t bit = 1u << (31 - k);
        uint32_t& word = table[size_t(k)];
        word = (word & (bit - 1)) | bit;
    }
    return table;
}

RandomR250Generator Seeded() {
    RandomR250Generator generator;
    generator.Restore(FilledTable(), 0);
    return generator;
}

}  // namespace

RandomR250Generator& ParticleRandomGenerator() {
    static RandomR250Generator generator = Seeded();
    return generator;
}

void ReseedParticleRandom() {
    ParticleRandomGenerator() = Seeded();
}

uint32_t ParticleRandomR250() {
    return ParticleRandomGenerator().Next();
}

float ParticleRandomUnit() {
    return float(double(ParticleRandomR250()) / 4294967296.0);
}
