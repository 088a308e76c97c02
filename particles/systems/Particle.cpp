/*
 * Turns particle records into vertices and indices, and gathers neighbours of one type into
 * batches. WriteQuads walks the writer's run, fetching the eye once and calling FillQuad for each
 * particle, which picks the line, 3-D or billboard layout by the record's flags. The writer
 * carries the state between calls, so a run cut short by a full buffer can go on from where it
 * stopped. The depth and texture helpers only change the record itself.
 */
#include "particles/systems/Particle.h"

#include "core/RandomR250.h"
#include "particles/systems/ParticleType.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenCamera.h"

namespace {

Vec3 EyePosition() {
    const RenCamera* camera = RenCamera::Current();
    return camera ? camera->GetPosition() : Vec3{};
}

}  // namespace

RenParticleType* Particle::GetParticleType() const {
    return m_Type;
}

void Particle::FillQuad(ParticleVertex* quad, const Vec3& eye) const {
    const Vec2 none{0.0f, 0.0f};
    if (m_IsLine) {
        // The cast rests on the flag alone, so m_IsLine may be set only on a record that really is
        // a ParticleLine; the same holds for m_Is3D and Particle3D below.
        const auto& line = static_cast<const ParticleLine&>(*this);
        const Vec3& d = line.m_Direction;
        const Vec3 v{m_Position.x - eye.x, m_Position.y - eye.y, m_Position.z - eye.z};
        // The cross product of the line's direction and the eye-to-particle vector is square to
        // both, so the ribbon widens across the view. Direction (1,0,0) seen from 5 units along z
        // gives (0,-5,0), length 5; a half width of 0.5 makes the scale 0.1 and the offset
        // (0,-0.5,0). The direction need not have unit length.
        Vec3 w{d.y * v.z - d.z * v.y, d.z * v.x - d.x * v.z, d.x * v.y - d.y * v.x};
        const float length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        // An eye on the line (or a line of no direction) has no side: the ribbon has no width.
        const float scale =
            length > 0.0f && std::isfinite(length) ? line.m_HalfWidth / length : 0.0f;
        w = {w.x * scale, w.y * scale, w.z * scale};
        const Vec3& e = line.m_End;
        // The position end takes the right u and the far end the left u; v runs across the width.
        quad[0] = {{m_Position.x + w.x, m_Position.y + w.y, m_Position.z + w.z},
                   m_Colour,
                   {m_U1, m_V1},
                   none,
                   none};
        quad[1] = {{e.x + w.x, e.y + w.y, e.z + w.z}, m_Colour, {m_U0, m_V1}, none, none};
        quad[2] = {{m_Position.x - w.x, m_Position.y - w.y, m_Position.z - w.z},
                   m_Colour,
                   {m_U1, m_V0},
                   none,
                   none};
        quad[3] = {{e.x - w.x, e.y - w.y, e.z - w.z}, m_Colour, {m_U0, m_V0}, none, none};
        return;
    }
    if (m_Is3D) {
        const auto& q = static_cast<const Particle3D&>(*this);
        // Corners go top left, top right, bottom left, bottom right in texture terms, the order
        // the index pattern in WriteQuads relies on.
        quad[0] = {m_Position, m_Colour, {m_U0, m_V0}, none, none};
        quad[1] = {q.m_Corner1, q.m_Colour1, {m_U1, m_V0}, none, none};
        quad[2] = {q.m_Corner2, q.m_Colour2, {m_U0, m_V1}, none, none};
        quad[3] = {q.m_Corner3, q.m_Colour3, {m_U1, m_V1}, none, none};
        return;
    }
    const float w = m_Width * 0.5f, h = m_Height * 0.5f;
    const Vec2 rotation{m_RotationSine, m_RotationMinusCosine};
    // All four vertices share the centre and differ in their offset: width 4 and height 2 give
    // (-2,-1) to (2,1). The rotation travels with the vertex and is not applied here.
    quad[0] = {m_Position, m_Colour, {m_U0, m_V0}, {-w, -h}, rotation};
    quad[1] = {m_Position, m_Colour, {m_U1, m_V0}, {w, -h}, rotation};
    quad[2] = {m_Position, m_Colour, {m_U0, m_V1}, {-w, h}, rotation};
    quad[3] = {m_Position, m_Colour, {m_U1, m_V1}, {w, h}, rotation};
}

void Particle::FillQuad(ParticleVertex* quad) const {
    FillQuad(quad, EyePosition());
}

bool Particle::WriteQuads(ParticleQuadWriter& writer) {
    // The writer's batching (ParticleQuadWriter::TakeQuad), here with the run's state in locals
    // and the types read from the records: this loop writes every particle of the frame.
    const Vec3 eye = EyePosition();
    RenParticle* const* position = writer.position;
    RenParticle* const* const end = writer.end;
    uint8_t* vertices = writer.vertices;
    uint16_t* indices = writer.indices;
    uint32_t count = writer.vertexCount;
    ParticleBatch* open = writer.batch;
    // An empty batch has no type yet; its first particle sets it in the loop.
    const RenParticleType* openType =
        open->vertexCount && open->firstParticle ? open->firstParticle->GetParticleType() : nullptr;
    constexpr size_t kQuadBytes = ParticleQuadWriter::kVerticesPerQuad * ParticleQuadWriter::kVertexSize;
    bool full = false;
    while (position != end) {
        // Tested before anything is written, so a stop leaves no half-written quad. The comparison
        // also refuses a quad that would end exactly at a limit: a quad is 160 bytes, so more than
        // 160 must remain. A changed device epoch stops the run in the same way.
        if ((writer.deviceEpoch && *writer.deviceEpoch != writer.epoch) || vertices + kQuadBytes >= writer.vertexLimit ||
            indices + ParticleQuadWriter::kIndicesPerQuad >= writer.indexLimit) {
            full = true;
            break;
        }
        // Every particle of a system's run is one of ours.
        auto* particle = static_cast<Particle*>(*position);
        const RenParticleType* type = particle->m_Type;
        if (open->vertexCount == 0) {
            // The batch opened for this very particle.
            open->firstParticle = particle;
            open->vertexCount = 4;
            open->primitiveCount = 2;
            openType = type;
        } else if (open->firstParticle && type == openType) {
            open->vertexCount += 4;
            open->primitiveCount += 2;
        } else {
            // Only neighbours share a batch, which keeps the order of the run: types A, A, B, A
            // make three batches.
            auto* next = new ParticleBatch;
            next->firstParticle = particle;
            // The new batch starts where the open one ends: after 8 vertices and 4 triangles from
            // zero, it begins at vertex 8 and index 12.
            next->minVertexIndex = open->minVertexIndex + open->vertexCount;
            next->startIndex = open->startIndex + 3 * open->primitiveCount;
            next->vertexCount = 4;
            next->primitiveCount = 2;
            // A batch is handed over only when its successor opens; the last one stays in the
            // writer, still open.
            writer.manager->AppendBatch(open);
            open = next;
            openType = type;
        }
        const auto first = static_cast<uint16_t>(count);
        // Two triangles share the edge between the second and third corners: a first vertex of 8
        // gives 8, 9, 10 and 10, 9, 11.
        indices[0] = first, indices[1] = uint16_t(first + 1), indices[2] = uint16_t(first + 2);
        indices[3] = uint16_t(first + 2), indices[4] = uint16_t(first + 1), indices[5] = uint16_t(first + 3);
        particle->FillQuad(reinterpret_cast<ParticleVertex*>(vertices), eye);
        indices += ParticleQuadWriter::kIndicesPerQuad;
        vertices += kQuadBytes;
        count += 4;
        ++position;
    }
    // After a stop this still points at the particle that did not fit, so the next call begins
    // with it.
    writer.position = position;
    writer.vertices = vertices;
    writer.indices = indices;
    writer.vertexCount = count;
    writer.batch = open;
    return full;
}

void Particle::ComputeDepth() {
    const Vec3 eye = EyePosition();
    const float x = m_Position.x - eye.x, y = m_Position.y - eye.y, z = m_Position.z - eye.z;
    // Left squared, since sorting by it gives the same order as the true distance without a square
    // root.
    m_Depth = x * x + y * y + z * z;
}

void ParticleMoving::RandomFlipTexture(float u0, float v0, float u1, float v1) {
    // Takes exactly one draw, using two of its bits.
    FlipTexture(RandomR250(), u0, v0, u1, v1);
}

void ParticleMoving::FlipTexture(uint32_t bits, float u0, float v0, float u1, float v1) {
    // Bits of 2 swap the u values and keep the v values; 3 keeps both and 0 swaps both.
    m_U0 = bits & 1u ? u0 : u1;
    m_U1 = bits & 1u ? u1 : u0;
    m_V0 = bits & 2u ? v0 : v1;
    m_V1 = bits & 2u ? v1 : v0;
}
