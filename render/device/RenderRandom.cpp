/*
 * Keeps one generator, built and seeded on first use, for the renderer's draws; reseeding
 * overwrites it in place, so references handed out earlier stay valid.
 */
#include "render/device/RenderRandom.h"

namespace {

constexpr uint32_t kRenderSeed = 0x0DE5C0A7u;

RandomR250Generator Seeded() {
    RandomR250Generator generator;
    generator.SeedFixed(kRenderSeed);
    return generator;
}

}  // namespace

RandomR250Generator& RenderRandomGenerator() {
    static RandomR250Generator generator = Seeded();
    return generator;
}

void ReseedRenderRandom() {
    RenderRandomGenerator() = Seeded();
}

uint32_t RenderRandomR250() {
    return RenderRandomGenerator().Next();
}
