/*
 * Produces pseudo-random words from a 250-word table: each draw XORs two entries, stores the
 * result over the first and steps the index. Seeding has to come before the first draw, because a
 * table of zeros yields only zeros. The free functions share one generator, so a draw by one
 * caller shifts the sequence the others see.
 */
#include "core/RandomR250.h"

#include <cstddef>

#include "platform/os/CRand.h"

void RandomR250Generator::Seed() {
    for (int i = kSize - 1; i >= 0; --i) {
        uint32_t r1 = static_cast<uint32_t>(plat::CRand());
        uint32_t r2 = static_cast<uint32_t>(plat::CRand());
        uint32_t r3 = static_cast<uint32_t>(plat::CRand());
        m_Table[static_cast<std::size_t>(i)] = (r1 << 30) | (r2 << 15) | r3;
    }
    Condition();
}

void RandomR250Generator::SeedFixed(uint32_t seed) {
    uint32_t state = seed;
    const auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFFu;
    };
    for (int i = kSize - 1; i >= 0; --i) {
        // The initialisers run left to right, which fixes which draw lands in which bits: r3 fills
        // bits 0 to 14, r2 bits 15 to 29, and only the low two bits of r1 survive, as bits 30 and
        // 31.
        const uint32_t r1 = next(), r2 = next(), r3 = next();
        m_Table[static_cast<std::size_t>(i)] = (r1 << 30) | (r2 << 15) | r3;
    }
    Condition();
}

void RandomR250Generator::Condition() {
    // Make the words linearly independent: word k (29 down to 0) gets bit 31 - k set and
    // every bit above it cleared, a diagonal from bit 2 (word 29) up to bit 31 (word 0).
    for (int k = 29; k >= 0; --k) {
        uint32_t bit = 1u << (31 - k);
        uint32_t& word = m_Table[static_cast<std::size_t>(k)];
        word = (word & (bit - 1)) | bit;
    }
    m_Index = 0;
}

uint32_t RandomR250Generator::Next() {
    int i = m_Index;
    // The partner lies 103 places ahead, wrapped at 250: index 146 pairs with 249, and 147 with 0.
    int j = i >= 147 ? i - 147 : i + 103;
    uint32_t value = m_Table[static_cast<std::size_t>(i)] ^ m_Table[static_cast<std::size_t>(j)];
    m_Table[static_cast<std::size_t>(i)] = value;
    m_Index = i == kSize - 1 ? 0 : i + 1;
    return value;
}

RandomR250Generator& GlobalRandomR250() {
    static RandomR250Generator generator;
    return generator;
}

void SeedRandomR250() {
    GlobalRandomR250().Seed();
}

void ResetRandomR250ForTests() {
    // This must precede the refill, which takes 750 values from the C runtime's generator,
    // wherever that then stands.
    plat::CSrand(1);
    GlobalRandomR250().Seed();
}

uint32_t RandomR250() {
    return GlobalRandomR250().Next();
}

float RandomUnitR250() {
    return static_cast<float>(RandomR250()) * 2.3283064e-10f;  // 2^-32
}

float RandomSignedUnit() {
    return (RandomUnitR250() - 0.5f) * 2.0f;
}

void RandomPointInBox(const Vec3& centre, const Vec3& half, Vec3& out) {
    const float kUnit = 2.3283064e-10f;  // 2^-32
    // Read the inputs before writing: out may be one of them.
    Vec3 c = centre, h = half;
    // A draw of 0 gives c + h and a draw of 2^31 gives the centre. Separate statements keep the
    // draw order x, y, z.
    float x = (1.0f - 2.0f * static_cast<float>(RandomR250()) * kUnit) * h.x + c.x;
    float y = (1.0f - 2.0f * static_cast<float>(RandomR250()) * kUnit) * h.y + c.y;
    float z = (1.0f - 2.0f * static_cast<float>(RandomR250()) * kUnit) * h.z + c.z;
    out = {x, y, z};
}

void RandomPointInCube(const Vec3& centre, float half, Vec3& out) {
    RandomPointInBox(centre, {half, half, half}, out);
}
