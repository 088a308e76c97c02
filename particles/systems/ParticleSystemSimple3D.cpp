#include "particles/systems/ParticleSystemSimple3D.h"

#include <algorithm>
#include <cmath>

#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"

PQ_REGISTER_BUILDER(ParticleSystemSimple3D, 1);

uint64_t ParticleSystemSimple3D::s_TotalQuads = 0;
uint64_t ParticleSystemSimple3D::s_Made = 0;
int32_t ParticleSystemSimple3D::s_Live = 0;
int32_t ParticleSystemSimple3D::s_LiveQuads = 0;

namespace {

constexpr int kParticleProcessGroup = 2;

// The first three components of (p, 1) x m, without dividing by the fourth: the screen frame
// is not affine in its last column.
Vec3 TransformPoint(const Vec3& p, const Matrix44& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

uint32_t WithAlpha(uint32_t colour, float alpha) {
    // A creator's alpha scale outside 0 to 255 (or none at all) must not spill into the colour.
    const float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 255.0f) : 0.0f;
    return (uint32_t(a) << 24) | (colour & 0x00FFFFFFu);
}

}  // namespace

// ---- The system -----------------------------------------------------------------------------------

ParticleSystemSimple3D::ParticleSystemSimple3D() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kParticleProcessGroup);
    m_StartTime = GameTime::GetSessionGameTime();
    ++s_Made;
    ++s_Live;
}

ParticleSystemSimple3D::ParticleSystemSimple3D(const ResourcePtr<ResourceParticleSimple3D>& resource,
                                               const AABoundingBox& kickUpBox, double kickUpRate,
                                               const Vec3& kickUpVelocity, float kickUpVariance, double timeActive,
                                               double startDelay, Abstract* owner)
    : m_Resource(resource),
      m_KickUpBox(kickUpBox),
      m_KickUpRate(kickUpRate),
      m_KickUpVelocity(kickUpVelocity),
      m_KickUpVariance(kickUpVariance),
      m_TimeActive(timeActive),
      m_StartDelay(startDelay),
      m_Owner(owner),
      m_HasOwner(owner != nullptr),
      m_AutoDelete(true) {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kParticleProcessGroup);
    Reinitialise();
    m_StartTime = GameTime::GetSessionGameTime();
    ++s_Made;
    ++s_Live;
}

ParticleSystemSimple3D::~ParticleSystemSimple3D() {
    --s_Live;
    s_LiveQuads -= static_cast<int32_t>(m_Quads.size());
}

void ParticleSystemSimple3D::Reinitialise() {
    if (const ResourceParticleSimple3D* resource = m_Resource.Get()) m_QuadColours.fill(resource->m_Colour);
}

void ParticleSystemSimple3D::SetAttachmentSlot(int slot, const Matrix44* matrix) {
    if (slot >= 0 && slot < kSlotCount) m_Slots[size_t(slot)] = matrix;
}

const Matrix44* ParticleSystemSimple3D::GetAttachmentSlot(int slot) const {
    return slot >= 0 && slot < kSlotCount ? m_Slots[size_t(slot)] : nullptr;
}

void ParticleSystemSimple3D::Start(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t slot,
                                   float delay) {
    Quad quad;
    quad.corners = {p0, p1, p2, p3};
    quad.slot = slot >= 0 && slot < kSlotCount ? slot : -1;
    quad.value = delay;
    quad.time = GameTime::GetSessionGameTime();
    quad.particle.SetCorners(quad.corners);
    quad.particle.SetColour(m_QuadColours[0]);
    if (const ResourceParticleSimple3D* resource = m_Resource.Get())
        quad.particle.m_Width = quad.particle.m_Height = resource->m_StartSize;
    if (m_Quads.size() >= kMaxQuads) {
        m_Quads.erase(m_Quads.begin());
        --s_LiveQuads;
    }
    m_Quads.push_back(quad);
    ++s_LiveQuads;
    ++m_QuadCount;
    ++s_TotalQuads;
}

const Matrix44* ParticleSystemSimple3D::GetCameraMatrix() {
    static Matrix44 s_Camera;
    Matrix44 world;
    if (const RenCamera* camera = RenCamera::Current(); camera && MatrixInverse(world, nullptr, camera->GetView()))
        s_Camera = world;
    else
        s_Camera = Matrix44();
    return &s_Camera;
}

void ParticleSystemSimple3D::Process() {
    if (!IsActive() || !m_Resource.Get()) return;
    const double now = GameTime::GetSessionGameTime();
    if (now - m_StartTime < m_StartDelay) return;
    Simulate(now, float(GameTime::GetSessionStep()));
}

void ParticleSystemSimple3D::Simulate(double t, float dt) {
    // An owner that died takes its lent matrices with it.
    if (m_HasOwner && !m_Owner.Get()) {
        m_HasOwner = false;
        m_Attached = false;
    }
    if (m_TimeActive != kUnlimited && t - m_StartTime > m_StartDelay + m_TimeActive) {
        m_KickUpRate = 0.0;
        m_AutoDelete = true;
    }
    UpdateQuads(t, dt);
    if (m_AutoDelete && m_Quads.empty() && !(m_KickUpRate > 0.0) && !m_DeleteQueued) {
        m_DeleteQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}

void ParticleSystemSimple3D::UpdateQuads(double t, float dt) {
    if (m_Quads.empty()) return;
    const ResourceParticleSimple3D& look = *m_Resource.Get();
    const double startBase = m_StartTime + m_StartDelay;
    const Vec3 drift = m_Velocity * dt;
    // The frame a quad with a slot is placed in: the camera's, turned by the system's angle;
    // slot 0's for all; else (left open by the resource) each quad's own slot's.
    Matrix44 frame;
    bool oneFrame = false;
    if (look.m_AlignToScreen) {
        const RenCamera* camera = RenCamera::Current();
        frame = MatrixTranspose((camera ? camera->GetView() : Matrix44()) * MatrixRotationZ(m_Angle));
        const Vec3 eye = camera ? camera->GetPosition() : Vec3{0, 0, 0};
        frame.m[3][0] += eye.x;
        frame.m[3][1] += eye.y;
        frame.m[3][2] += eye.z;
        m_Angle += look.m_QuadRotZAngInc;
        oneFrame = true;
    } else if (look.m_OneMatrixForAllQuads && m_Slots[0]) {
        frame = *m_Slots[0];
        oneFrame = true;
    }
    // Quads lent the camera follow it as it is now.
    GetCameraMatrix();

    bool boxed = false;
    const auto grow = [&](const Vec3& p) {
        if (!boxed) {
            m_BoxMinimum = m_BoxMaximum = p;
            boxed = true;
            return;
        }
        m_BoxMinimum = {std::min(m_BoxMinimum.x, p.x), std::min(m_BoxMinimum.y, p.y), std::min(m_BoxMinimum.z, p.z)};
        m_BoxMaximum = {std::max(m_BoxMaximum.x, p.x), std::max(m_BoxMaximum.y, p.y), std::max(m_BoxMaximum.z, p.z)};
    };
    for (auto quad = m_Quads.begin(); quad != m_Quads.end();) {
        const float age = quad->age + dt;
        if (!(age < look.m_LifeTime)) {
            quad = m_Quads.erase(quad);
            --s_LiveQuads;
            continue;
        }
        if (double(quad->value) + startBase > t) {
            ++quad;
            continue;
        }
        quad->started = true;
        quad->age = age;
        float f = age / look.m_LifeTime;
        if (look.m_FadeUsingArc) f = 4.0f * (f - 0.5f) * (f - 0.5f);
        quad->particle.SetColour(WithAlpha(quad->particle.m_Colour, std::trunc((1.0f - f) * m_AlphaScale)));
        const Matrix44* slot = oneFrame ? &frame : quad->slot >= 0 ? m_Slots[size_t(quad->slot)] : nullptr;
        if (quad->slot != -1 && m_Attached && slot) {
            std::array<Vec3, 4> placed;
            for (size_t i = 0; i < 4; ++i) placed[i] = TransformPoint(quad->corners[i], *slot);
            quad->particle.SetCorners(placed);
            grow(placed[3]);
        } else {
            grow(quad->corners[0]);
            quad->particle.SetCorners(quad->corners);
            for (Vec3& corner : quad->corners) corner += drift;
        }
        ++quad;
    }
}

void ParticleSystemSimple3D::CollectParticles(ParticleBucket* lists, int32_t /*zero*/) {
    if (!m_Visible) return;
    for (Quad& quad : m_Quads)
        if (quad.started) lists[ListOf(m_RenderTarget, quad.particle.m_Type)].push_back(&quad.particle);
}
