// Particle: one live particle of a system, a plain record its system keeps in a container, and
// its kinds: ParticleMoving (a velocity and a time), ParticleMovingLife (and a life time),
// Particle3D (a quad of four given corners and colours) and ParticleLine (a camera-facing ribbon
// from its position to an end point). The renderer has a run of them write itself as quads
// through the one WriteQuads, which handles each particle by its flags, not by its class: a
// line when the line flag is set, else a 3-D quad when the 3-D flag is, else a billboard.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/math/MathTypes.h"
#include "render/scene/RenParticles.h"

class ParticleType;

// The vertex as the particle vertex layout reads it (40 bytes).
struct ParticleVertex {
    Vec3 position;    // a billboard's centre, else the corner itself
    uint32_t colour;  // alpha, red, green, blue bytes
    Vec2 texCoord;
    Vec2 corner;    // a billboard corner's offset from the centre; zero for lines and quads
    Vec2 rotation;  // a billboard's (sine, minus cosine) of its rotation
};
static_assert(sizeof(ParticleVertex) == ParticleQuadWriter::kVertexSize);

class Particle : public RenParticle {
public:
    Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;
    virtual ~Particle() = default;

    RenParticleType* GetParticleType() const override;
    // Writes this and the following particles of the writer's run as quads while they fit: true
    // when the next quad would reach a limit, false at the end of the run.
    bool WriteQuads(ParticleQuadWriter& writer) override;
    // The four vertices of this particle's quad, seen from the eye (lines face it).
    void FillQuad(ParticleVertex* quad, const Vec3& eye) const;
    // The four vertices as the current camera sees them.
    void FillQuad(ParticleVertex* quad) const;

    // The depth: the squared distance from the current camera.
    void ComputeDepth();
    // The billboard's rotation by an angle in radians.
    void SetRotation(float angle) {
        m_RotationSine = std::sin(angle);
        m_RotationMinusCosine = -std::cos(angle);
    }

    Vec3 m_Position;
    bool m_IsLine = false;
    bool m_Is3D = false;
    int32_t m_RenderList = 0;  // 0 blended, 1 additive, 2 distortion, 3 not drawn, 4 glow
    float m_Depth = 0.0f;
    ParticleType* m_Type = nullptr;  // not owned
    void* m_User = nullptr;          // the owning system's; never read here
    float m_Width = 1.0f, m_Height = 1.0f;
    // The texture rectangle: left u, top v, right u, bottom v.
    float m_U0 = 0.0f, m_V0 = 0.0f, m_U1 = 1.0f, m_V1 = 1.0f;
    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_RotationSine = 0.0f, m_RotationMinusCosine = -1.0f;
    float m_Scale = 1.0f;  // the system's own factor; not drawn
};

// Sorts far particles first.
inline bool CompareParticleDepth(const Particle* a, const Particle* b) {
    return a->m_Depth > b->m_Depth;
}

class ParticleMoving : public Particle {
public:
    // Mirrors the texture rectangle by one draw of the shared generator: bit 0 set keeps the
    // first u on the left (clear swaps), bit 1 the first v at the top.
    void RandomFlipTexture(float u0, float v0, float u1, float v1);
    // The same mirror by the bits of a draw the caller made (of its own generator).
    void FlipTexture(uint32_t bits, float u0, float v0, float u1, float v1);

    Vec3 m_Velocity{0.0f, 0.0f, 0.0f};
    float m_Time = 0.0f;  // the age in most systems
};

class ParticleMovingLife : public ParticleMoving {
public:
    float m_Life = 0.0f;
};

class Particle3D : public ParticleMovingLife {
public:
    Particle3D() { m_Is3D = true; }

    // The corners after the position, in quad order, and their colours after m_Colour.
    Vec3 m_Corner1, m_Corner2, m_Corner3;
    uint32_t m_Colour1 = 0xFFFFFFFFu, m_Colour2 = 0xFFFFFFFFu, m_Colour3 = 0xFFFFFFFFu;
};

class ParticleLine : public ParticleMovingLife {
public:
    ParticleLine() { m_IsLine = true; }

    float m_Extra0 = 0.0f, m_Extra1 = 0.0f;  // the owning system's; not drawn
    float m_HalfWidth = 0.0f;
    Vec3 m_Direction;
    Vec3 m_End;
};
