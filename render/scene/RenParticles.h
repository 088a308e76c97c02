// What the particle renderer reads of the particle systems, their particles and the particles'
// types. The particle classes live above the renderer and implement these interfaces; the
// renderer owns the buffers, the depth buckets, the batching and the order of drawing.
#pragma once

#include <cstdint>
#include <vector>

class ParticleManager;
class RenParticle;

// The particle lists by where they are drawn: 0 the screen (destination blend other than ONE),
// 1 the screen with destination blend ONE, 2 the distortion target, 3 filled by no particle
// kind, 4 the glow target.
inline constexpr int kParticleListCount = 5;
using ParticleBucket = std::vector<RenParticle*>;

// A run of consecutive quads of one particle type, drawn with one call.
struct ParticleBatch {
    RenParticle* firstParticle = nullptr;  // its type is the batch's type
    int32_t baseVertexIndex = 0;           // always 0
    uint32_t minVertexIndex = 0;
    uint32_t vertexCount = 0;
    uint32_t startIndex = 0;
    uint32_t primitiveCount = 0;
};

// How a particle type sets up the batches of its particles.
class RenParticleType {
public:
    // The type's blend factors, texture, pixel program and constants; false when the batch is
    // not to be drawn.
    virtual bool BeginBatch(bool fogged) = 0;

protected:
    ~RenParticleType() = default;
};

// The state a fill hands from particle to particle: the write positions and their limits, the
// open batch and the run of particles being written. WriteQuads advances all of it.
struct ParticleQuadWriter {
    static constexpr uint32_t kVertexSize = 40;
    static constexpr uint32_t kVerticesPerQuad = 4;
    static constexpr uint32_t kIndicesPerQuad = 6;

    uint32_t vertexCount = 0;        // vertices written since the buffers were locked
    ParticleBatch* batch = nullptr;  // the open batch
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    RenParticle* const* position = nullptr;  // the next particle of the run
    RenParticle* const* end = nullptr;
    const uint8_t* vertexLimit = nullptr;
    const uint16_t* indexLimit = nullptr;
    ParticleManager* manager = nullptr;
    bool firstList = false;
    int32_t list = 0;

    // The device's reset count when the buffers were locked, and the live one: a reset in the
    // middle of a fill takes the locked buffers away.
    uint32_t epoch = 0;
    const uint32_t* deviceEpoch = nullptr;

    // Whether the next quad's vertices or indices would reach the limits, or the buffers are gone.
    bool IsFull() const {
        if (deviceEpoch && *deviceEpoch != epoch) return true;
        return vertices + kVerticesPerQuad * kVertexSize >= vertexLimit || indices + kIndicesPerQuad >= indexLimit;
    }
    // Takes the next particle of the run into the batches (extending the open batch while the
    // type stays the same, else closing it into the manager's list and opening the next after
    // it), writes its six indices, and returns where its four vertices go; every position and
    // count moves on. The caller checks IsFull first.
    uint8_t* TakeQuad(RenParticle* particle);
};

// A particle as the renderer sees it.
class RenParticle {
public:
    virtual RenParticleType* GetParticleType() const = 0;
    // Writes consecutive particles of the writer's run from this one on, four vertices and six
    // indices each; true, without taking the next particle, when it would reach either limit,
    // false at the end of the run.
    virtual bool WriteQuads(ParticleQuadWriter& writer) = 0;

protected:
    ~RenParticle() = default;
};

// A particle system as the renderer sees it.
class RenParticleSystem {
public:
    // The world box's corners.
    virtual void GetWorldBox(float minimum[3], float maximum[3]) const = 0;
    // Appends each live particle to the bucket of its list (`lists` holds five); may add nothing.
    // The pass is always 0.
    virtual void CollectParticles(ParticleBucket* lists, int32_t pass) = 0;
    // Appends the particles of the system's second pass (the distortion post-process asks with
    // flag 1) to one list, with no bucket and no choice of list.
    virtual void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) = 0;
    // The manager the system is registered with is being destroyed; it holds the system no more.
    virtual void OnParticleManagerGone(ParticleManager* /*manager*/) {}

protected:
    ~RenParticleSystem() = default;
};
