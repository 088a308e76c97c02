// Particle: one live particle of a system: its centre, colour, size, texture rectangle and two
// further values for the vertex program (its spin, and a spare), and its type. The particle
// renderer has the particles write themselves as camera-facing quads.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"
#include "render/scene/RenParticles.h"

class ParticleType;

// The vertex as the particle vertex layout reads it.
struct ParticleVertex {
    Vec3 position;    // the centre
    uint32_t colour;  // alpha, red, green, blue bytes
    Vec2 texCoord;
    Vec2 corner;  // the corner's offset from the centre: plus or minus half the width and height
    Vec2 extra;   // spin (radians), spare
};
static_assert(sizeof(ParticleVertex) == ParticleQuadWriter::kVertexSize);

class Particle : public RenParticle {
public:
    Particle() = default;
    virtual ~Particle() = default;

    RenParticleType* GetParticleType() const override;
    // Writes this and the following particles of the writer's run as quads while they fit.
    bool WriteQuads(ParticleQuadWriter& writer) override;
    // The four vertices of this particle's quad.
    void FillQuad(ParticleVertex* quad) const;

    Vec3 m_Position;
    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_Width = 1.0f, m_Height = 1.0f;
    float m_U0 = 0.0f, m_V0 = 0.0f, m_U1 = 1.0f, m_V1 = 1.0f;
    float m_Spin = 0.0f;
    ParticleType* m_Type = nullptr;  // not owned
};
