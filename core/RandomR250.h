// The one random-number generator of the game: the R250 shift-register generator (taps 250
// and 103), filled once from the C runtime's generator and then only advanced. The sequence is
// the same in every run.
//
// Callers: u * 2^-32 for a unit value in [0, 1); low bits for coin flips; u % n for an index.
#pragma once

#include <array>
#include <cstdint>

#include "platform/math/MathTypes.h"

class RandomR250Generator {
public:
    static constexpr int kSize = 250;

    // Fills the table from plat::CRand in the state that generator has now, conditions its
    // 30 lowest words and sets the index to 0.
    void Seed();
    // Fills the table from a fixed seed of the caller's with the same 15-bit step the C runtime's
    // generator uses, on a state of its own: a generator seeded so takes nothing from the game's
    // and gives the same sequence in every run.
    void SeedFixed(uint32_t seed);
    uint32_t Next();
    // Puts a state back (a copy's table and index); an index out of range counts as 0.
    void Restore(const std::array<uint32_t, kSize>& table, int index) {
        m_Table = table;
        m_Index = index >= 0 && index < kSize ? index : 0;
    }

    const std::array<uint32_t, kSize>& GetTable() const { return m_Table; }
    int GetIndex() const { return m_Index; }

private:
    void Condition();

    std::array<uint32_t, kSize> m_Table{};
    int m_Index = 0;
};

// The process-wide generator.
RandomR250Generator& GlobalRandomR250();

void SeedRandomR250();
// Puts the game's generator back where a run starts it: the C runtime's generator at its
// start state (1), then the table filled from it. For tests that need the run's sequence.
void ResetRandomR250ForTests();
uint32_t RandomR250();
// One draw as a unit value in [0, 1) and as a signed one in [-1, 1).
float RandomUnitR250();
float RandomSignedUnit();

// A point drawn uniformly from centre +- half on each axis; draws three values (x, y, z).
void RandomPointInBox(const Vec3& centre, const Vec3& half, Vec3& out);
void RandomPointInCube(const Vec3& centre, float half, Vec3& out);
