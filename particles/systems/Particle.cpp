#include "particles/systems/Particle.h"

#include "particles/systems/ParticleType.h"

RenParticleType* Particle::GetParticleType() const { return m_Type; }

void Particle::FillQuad(ParticleVertex* quad) const {
    const float w = m_Width * 0.5f, h = m_Height * 0.5f;
    // Corners in index order: the two triangles (0, 1, 2) and (2, 1, 3) cover the quad.
    quad[0] = {m_Position, m_Colour, {m_U0, m_V1}, {-w, -h}, {m_Spin, 0.0f}};
    quad[1] = {m_Position, m_Colour, {m_U0, m_V0}, {-w, h}, {m_Spin, 0.0f}};
    quad[2] = {m_Position, m_Colour, {m_U1, m_V1}, {w, -h}, {m_Spin, 0.0f}};
    quad[3] = {m_Position, m_Colour, {m_U1, m_V0}, {w, h}, {m_Spin, 0.0f}};
}

bool Particle::WriteQuads(ParticleQuadWriter& writer) {
    while (writer.position != writer.end) {
        if (writer.IsFull()) return true;
        // Every particle of a system's run is one of ours.
        auto* particle = static_cast<Particle*>(*writer.position);
        auto* quad = reinterpret_cast<ParticleVertex*>(writer.TakeQuad(particle));
        particle->FillQuad(quad);
    }
    return false;
}
