/*
 * Keeps corner quads, segments and kick-up particles in three vectors and steps them against the
 * session clock. Start and AddEmitter fill the first two from a shared template that Reinitialise
 * takes from the resource; Process waits out the start delay and calls Simulate, which emits,
 * ages, places and removes, and the collect methods then hand pointers into the vectors to the
 * renderer. Delays are measured from m_StartTime plus m_StartDelay, so resetting the start time
 * shifts everything still waiting. Matrices in the slots are read anew at each step, which is why
 * they must outlive their use here.
 */
#include "particles/systems/ParticleSystemSimple3D.h"

#include <algorithm>
#include <cmath>

#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "world/WorldObjectLight.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenCamera.h"
#include "render/scene/View.h"

PQ_REGISTER_BUILDER(ParticleSystemSimple3D, 1);

uint64_t ParticleSystemSimple3D::s_TotalQuads = 0;
uint64_t ParticleSystemSimple3D::s_Made = 0;
int32_t ParticleSystemSimple3D::s_Live = 0;
// Counts corner quads, segments and kick-up particles together, so each insertion or removal in
// any of the three vectors has to adjust it. The running total above counts only quads and
// segments and does not go down.
int32_t ParticleSystemSimple3D::s_LiveQuads = 0;

namespace {

constexpr int kSimple3DParticleProcessGroup = 2;

// The first three components of (p, 1) x m, without dividing by the fourth: the screen frame
// is not affine in its last column.
Vec3 TransformPoint(const Vec3& p, const Matrix44& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vec3 Simple3DCross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float CentredDraw() { return 0.5f - ParticleRandomUnit(); }

// Replaces the top byte and keeps the rest: colour 0xFF336699 with alpha 127 becomes 0x7F336699.
uint32_t WithAlpha(uint32_t colour, float alpha) {
    // A creator's alpha scale outside 0 to 255 (or none at all) must not spill into the colour.
    const float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 255.0f) : 0.0f;
    return (uint32_t(a) << 24) | (colour & 0x00FFFFFFu);
}

}  // namespace

// ---- The system -----------------------------------------------------------------------------------

ParticleSystemSimple3D::ParticleSystemSimple3D() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kSimple3DParticleProcessGroup);
    m_StartTime = GameTime::GetSessionGameTime();
    ++s_Made;
    ++s_Live;
}

// m_HasOwner remembers that an owner was given, because a null m_Owner alone cannot tell a system
// made without one from a system whose owner has died. As m_AutoDelete starts true, a system
// without a kick-up rate queues its deletion at the first step that finds no quads, so its creator
// must add them before the start delay is over.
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
    SetProcessGroup(kSimple3DParticleProcessGroup);
    Reinitialise();
    m_StartTime = GameTime::GetSessionGameTime();
    ++s_Made;
    ++s_Live;
    SetUpLight();
}

// Reads the colour as alpha, red, green, blue from the top byte down. The fade scales the three
// colour parts but not alpha: red 0x80 at fade 0.5 gives about 0.25.
static Vec4 LightColourOf(uint32_t colour, float fade) {
    return {float((colour >> 16) & 0xFFu) / 255.0f * fade, float((colour >> 8) & 0xFFu) / 255.0f * fade,
            float(colour & 0xFFu) / 255.0f * fade, float(colour >> 24) / 255.0f};
}

void ParticleSystemSimple3D::SetUpLight() {
    const ResourceParticleSimple3D* look = m_Resource.Get();
    if (!look || !look->m_LightOn) return;
    // A light that already exists is set up again rather than replaced, so a repeated call does
    // not leave a second one behind.
    if (!m_Light && ParticleDynamicLights() != 0) m_Light = new WorldObjectLight;
    if (!m_Light) return;
    m_Light->SetStorageClass(STORAGE_TRANSIENT);
    const Vec4 none{0, 0, 0, 0};
    // Under the arc fade the light starts black, and UpdateQuads raises and lowers its diffuse
    // colour with the quads.
    const Vec4 diffuse = look->m_FadeUsingArc ? Vec4{0, 0, 0, 0} : LightColourOf(look->m_LightColour, 1.0f);
    m_Light->SetLight(LIGHT_POINT, {0, 0, 0}, {0, 0, 0}, look->m_LightRange, 0.0f,
                      LightColourOf(look->m_LightAmbientColour, 1.0f), diffuse, none, false);
    m_Light->SetPriority(LIGHTPRIORITY_LOWEST);
    m_Light->SetDynamic(true);
    m_Light->SetInfluence(LIGHTINFLUENCE_BOTH);
    m_Light->SetAttenuation(1.0f);
    m_Light->SetMultiplier(std::fabs(look->m_LightMultiplier));
    m_Light->SetEffectLight(true);
}

// The light is looked up in the registry before it is deleted, because the session may already
// have removed it and left m_Light pointing at nothing.
ParticleSystemSimple3D::~ParticleSystemSimple3D() {
    // Outside play the session's clean-up takes the light with the rest.
    if (m_Light && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        if (WorldObjectLight* light = ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light)) delete light;
    m_Light = nullptr;
    --s_Live;
    // Takes back whatever the vectors still hold, so the shared count stays right when a system
    // goes before its quads have run out.
    s_LiveQuads -= static_cast<int32_t>(m_Quads.size() + m_Segments.size() + m_KickUps.size());
}

void ParticleSystemSimple3D::Reinitialise() {
    const ResourceParticleSimple3D* resource = m_Resource.Get();
    if (!resource) return;
    m_QuadColours.fill(resource->m_Colour);
    m_Template.m_Width = m_Template.m_Height = resource->m_StartSize;
    m_Template.m_Type = RenderTypeOf(resource->m_ParticleType);
    m_Template.SetColour(resource->m_Colour);
    m_Template.m_User = this;
    m_Template.m_Time = 0.0f;
    m_RenderTarget = resource->GetRenderTarget();
    // Once asked for, a pass stays asked for.
    if (m_RenderTarget == PARTICLERENDERTARGET_GLOW) m_Glow = true;
    if (m_RenderTarget == PARTICLERENDERTARGET_DISTORT) m_Distort = true;
    // Needs both the render target and the template's type, so it has to come after they are set.
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
}

void ParticleSystemSimple3D::Mirror(Particle& particle) const {
    const ResourceParticleSimple3D* resource = m_Resource.Get();
    if (!resource) return;
    // One draw decides both axes: bit 0 set runs u from min to max and clear runs it from max to
    // min, while bit 1 does the same for v, giving four orientations.
    const uint32_t r = ParticleRandomR250();
    particle.m_U0 = (r & 1u) ? resource->m_MinU : resource->m_MaxU;
    particle.m_U1 = (r & 1u) ? resource->m_MaxU : resource->m_MinU;
    particle.m_V0 = (r & 2u) ? resource->m_MinV : resource->m_MaxV;
    particle.m_V1 = (r & 2u) ? resource->m_MaxV : resource->m_MinV;
}

void ParticleSystemSimple3D::OnProcessActiveChanged(bool active) {
    ParticleSystemActor::OnProcessActiveChanged(active);
    // Restarts the start delay and the active time, and with them the delays of quads not yet
    // shown.
    m_StartTime = GameTime::GetSessionGameTime();
}

void ParticleSystemSimple3D::SetKickUpRate(double rate) {
    // Puts the clock back to its sentinel, so the next step only sets it and the higher rate is
    // not applied to time already gone by. A lower rate keeps the clock and the fraction it
    // carries.
    if (rate > m_KickUpRate) m_LastT = kUnlimited;
    m_KickUpRate = rate;
}

void ParticleSystemSimple3D::Emit(int32_t count) {
    // Bounded like every emitter's frame.
    count = std::clamp(count, 0, 4096);
    const Vec3 lo = m_KickUpBox.GetMin();
    const Vec3 hi = m_KickUpBox.GetMax();
    const Vec3 centre = (lo + hi) * 0.5f;
    const Vec3 size = hi - lo;
    for (int32_t i = 0; i < count; ++i) {
        Particle3D particle;
        particle.m_Type = m_Template.m_Type;
        particle.m_User = this;
        particle.m_Width = particle.m_Height = m_Template.m_Width;
        Mirror(particle);
        // Each draw scales the full box size around the centre: with centre 10, size 4 and a draw
        // of 0.25 the particle lands at 11. The velocity variance is likewise a full width, not a
        // distance to either side.
        const float dx = CentredDraw(), dy = CentredDraw(), dz = CentredDraw();
        particle.m_Position = {centre.x + dx * size.x, centre.y + dy * size.y, centre.z + dz * size.z};
        const float vx = CentredDraw(), vy = CentredDraw(), vz = CentredDraw();
        particle.m_Velocity = m_KickUpVelocity + Vec3{vx, vy, vz} * m_KickUpVariance;
        m_KickUps.push_back(particle);
    }
    s_LiveQuads += count;
}

void ParticleSystemSimple3D::KickUpAt(int32_t count, const Vec3& centre, const Vec3& size, const Vec3& velocity,
                                      float variance) {
    // Emit reads the box, velocity and variance from the members, so they are swapped for the call
    // and put back after it.
    const AABoundingBox box = m_KickUpBox;
    const Vec3 keptVelocity = m_KickUpVelocity;
    const float keptVariance = m_KickUpVariance;
    m_KickUpBox.SetCentreSize(centre, size);
    m_KickUpVelocity = velocity;
    m_KickUpVariance = variance;
    Emit(count);
    m_KickUpBox = box;
    m_KickUpVelocity = keptVelocity;
    m_KickUpVariance = keptVariance;
}

void ParticleSystemSimple3D::AgeKickUps(float dt) {
    // They are never drawn: they age out at the quads' life and move by their velocity.
    const float life = m_Resource.Get() ? m_Resource.Get()->m_LifeTime : 0.0f;
    // Compacts in place: kept can't pass the element being read, so survivors are moved down
    // without overwriting unread ones and stay in order.
    size_t kept = 0;
    for (Particle3D& particle : m_KickUps) {
        particle.m_Time += dt;
        // Written as a negated test so that a life of 0, as used without a resource, removes every
        // particle.
        if (!(particle.m_Time < life)) continue;
        particle.m_Position += particle.m_Velocity * dt;
        m_KickUps[kept++] = particle;
    }
    // Must come before the resize, while size() still gives the old count.
    s_LiveQuads -= int32_t(m_KickUps.size() - kept);
    m_KickUps.resize(kept);
}

void ParticleSystemSimple3D::AddEmitter(int32_t first, int32_t second, float delay) {
    Quad quad;
    quad.particle = m_Template;
    // The stored corners are those the template holds: the latest corner quad's.
    quad.corners = m_Template.Corners();
    Mirror(quad.particle);
    // The slots are stored unchecked; GetAttachmentSlot returns null for one out of range, and
    // UpdateSegments then uses the stored corners.
    quad.slot = first;
    quad.slot2 = second;
    quad.value = delay;
    quad.time = GameTime::GetSessionGameTime();
    // Colour 0 marks a segment as not yet shown: the collect methods skip it until UpdateSegments
    // gives it a colour after its delay.
    quad.particle.SetColour(0);
    // Segments and corner quads are limited separately, each to kMaxQuads. The front of the vector
    // is the oldest, as new ones are added at the back.
    if (m_Segments.size() >= kMaxQuads) {
        m_Segments.erase(m_Segments.begin());
        --s_LiveQuads;
    }
    m_Segments.push_back(quad);
    ++s_LiveQuads;
    ++m_QuadCount;
    ++s_TotalQuads;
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
    // Turning a slot out of range into -1 lets UpdateQuads index m_Slots directly after testing
    // only for a negative slot.
    quad.slot = slot >= 0 && slot < kSlotCount ? slot : -1;
    quad.value = delay;
    quad.time = GameTime::GetSessionGameTime();
    // Also leaves these corners in the template, where AddEmitter picks them up as a segment's
    // fallback.
    m_Template.SetCorners(quad.corners);
    quad.particle = m_Template;
    Mirror(quad.particle);
    quad.particle.SetColour(m_QuadColours[0]);
    quad.particle.m_Colour1 = m_QuadColours[1];
    quad.particle.m_Colour2 = m_QuadColours[2];
    quad.particle.m_Colour3 = m_QuadColours[3];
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
    // Static so that its address stays the same: slots hold the pointer, and each call rewrites
    // the matrix behind it for all systems that use it.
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
    // Nothing at all runs during the delay, the kick-up clock included. Started at 10 with a delay
    // of 2, the system takes its first step at 12.
    if (now - m_StartTime < m_StartDelay) return;
    Simulate(now, float(GameTime::GetSessionStep()));
}

void ParticleSystemSimple3D::Simulate(double t, float dt) {
    // An owner that died takes its lent matrices with it.
    if (m_HasOwner && !m_Owner.Get()) {
        m_HasOwner = false;
        m_Attached = false;
    }
    // The kick-up emission by rate, the fraction carried in the clock; the first frame after a
    // restart of the clock only sets it.
    if (m_LastT > 0.0 && m_KickUpRate > 0.0 && IsSwitchedOn()) {
        // At 30 a second and 0.05 s since the last emission, 1.5 are due: one is emitted and the
        // clock moves on by 1/30 s, leaving half a particle for later. The cap matches Emit's, so
        // the clock advances by what was really emitted and a longer backlog is spread over the
        // following steps.
        const double due = std::min((t - m_LastT) * m_KickUpRate, 4096.0);
        const int32_t n = due > 0.0 ? int32_t(due) : 0;
        Emit(n);
        m_LastT += double(n) / m_KickUpRate;
    } else {
        // While the rate is 0 or the system is switched off the clock follows the time, so
        // switching on again brings no burst for the pause.
        m_LastT = t;
    }
    // With a start delay of 1 and an active time of 3 this holds from just after 4 seconds.
    // Clearing the rate is needed for the deletion below, which waits while a rate is set.
    if (m_TimeActive != kUnlimited && t - m_StartTime > m_StartDelay + m_TimeActive) {
        SetKickUpRate(0.0);
        m_AutoDelete = true;
    }
    AgeKickUps(dt);
    // Has to be cleared before both updates, so that the first point either of them adds empties
    // the last step's box.
    m_Boxed = false;
    UpdateSegments(t, dt);
    UpdateQuads(t, dt);
    // Kick-up particles are never drawn, so they never keep the system alive.
    if (m_AutoDelete && m_Quads.empty() && m_Segments.empty() && !(m_KickUpRate > 0.0) && !m_DeleteQueued) {
        // The flag keeps later steps from queuing a second event. Deletion goes through the event
        // queue because this method is still running on the object.
        m_DeleteQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}

WorldObjectLight* ParticleSystemSimple3D::LiveLight() {
    // The session may have cleared the light away with the level.
    if (m_Light && !ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light)) m_Light = nullptr;
    return m_Light;
}

void ParticleSystemSimple3D::UpdateSegments(double t, float dt) {
    if (m_Segments.empty()) return;
    // Read without a check: Process has made sure of a resource, and whoever calls Simulate
    // directly must do so too while there are segments.
    const ResourceParticleSimple3D& look = *m_Resource.Get();
    const Vec3 camera = View::GetCameraPosition();
    const double startBase = m_StartTime + m_StartDelay;
    if (m_Glow) ParticleGlowPassWanted = true;
    if (m_Distort) ParticleDistortPassWanted = true;
    // A speed of 0 never flips (1 / 0 is never exceeded).
    const bool flip = look.m_UVRandomSpeed > 0.0f && t - m_LastFlipTime > 1.0 / double(look.m_UVRandomSpeed);
    if (flip) m_LastFlipTime = t;
    const uint32_t alpha = look.m_Colour & 0xFF000000u;
    for (auto quad = m_Segments.begin(); quad != m_Segments.end();) {
        const float age = quad->age + dt;
        // A life of 0 ends here as well, so the division by the life below does not meet a zero.
        if (!(age < look.m_LifeTime)) {
            quad = m_Segments.erase(quad);
            --s_LiveQuads;
            continue;
        }
        // The new age is stored after this test, so a waiting segment does not grow older. With a
        // base of 12 and a delay of 0.5 it shows from 12.5.
        if (double(quad->value) + startBase > t) {
            ++quad;
            continue;
        }
        quad->age = age;
        const float f = age / look.m_LifeTime;
        const double a = std::min(double(1.0f - f * f), 1.0);
        // The alpha is scaled while still in the top byte, and the mask drops the fraction that
        // falls into the colour bits: 0xFF000000 at f = 0.5 becomes 0xBF400000 and then
        // 0xBF000000.
        const uint32_t faded = uint32_t(std::max(double(alpha) * a, 0.0)) & 0xFF000000u;
        quad->particle.SetColour(faded | (look.m_Colour & 0x00FFFFFFu));
        const Matrix44* from = GetAttachmentSlot(quad->slot);
        const Matrix44* to = GetAttachmentSlot(quad->slot2);
        // Slots outside the ten or not lent fall back to the stored corners.
        if (m_Attached && from && to) {
            Vec3 A{from->m[3][0], from->m[3][1], from->m[3][2]};
            Vec3 B{to->m[3][0], to->m[3][1], to->m[3][2]};
            const Vec3 M = (A + B) * 0.5f;
            if (look.m_LineLengthScale > 1.01f) {
                // Stretches both ends about the midpoint: ends at 0 and 4 with a scale of 2 move
                // to -2 and 6.
                const Vec3 half = (A - M) * look.m_LineLengthScale;
                A = M + half;
                B = M - half;
            }
            const Vec3 v = Vec3Normalize(M - camera);
            const Vec3 along = Vec3Normalize(B - A);
            // Perpendicular to both the segment and the view, which turns the broad side to the
            // camera. It is added on both sides, so a width scale of 0.5 seen side-on gives a
            // strip 1 unit wide; seen nearly end-on the cross product, and so the strip, becomes
            // narrow.
            const Vec3 w = Simple3DCross(along, v) * look.m_LineWidthScale;
            quad->particle.SetCorners({B + w, A + w, B - w, A - w});
        } else {
            quad->particle.SetCorners(quad->corners);
        }
        if (flip) Mirror(quad->particle);
        Grow(quad->particle.m_Position);
        ++quad;
    }
}

void ParticleSystemSimple3D::UpdateQuads(double t, float dt) {
    if (m_Quads.empty()) return;
    const ResourceParticleSimple3D& look = *m_Resource.Get();
    const double startBase = m_StartTime + m_StartDelay;
    if (m_Glow) ParticleGlowPassWanted = true;
    if (m_Distort) ParticleDistortPassWanted = true;
    const Vec3 drift = m_Velocity * dt;
    const bool flip = look.m_UVRandomSpeed > 0.1f && t - m_LastFlipTime > 1.0 / double(look.m_UVRandomSpeed);
    if (flip) m_LastFlipTime = t;
    // The frame a quad with a slot is placed in: the camera's, turned by the system's angle;
    // slot 0's for all (turned to face the camera from its place with "AlignToScreenAtPos");
    // else (left open by the resource) each quad's own slot's.
    Matrix44 frame;
    bool oneFrame = false;
    if (look.m_AlignToScreen) {
        const RenCamera* camera = RenCamera::Current();
        // Transposing inverts the view's rotation but moves its translation into the fourth
        // column, which TransformPoint leaves out. The camera's place is therefore added to the
        // last row by hand.
        frame = MatrixTranspose((camera ? camera->GetView() : Matrix44()) * MatrixRotationZ(m_Angle));
        const Vec3 eye = camera ? camera->GetPosition() : Vec3{0, 0, 0};
        frame.m[3][0] += eye.x;
        frame.m[3][1] += eye.y;
        frame.m[3][2] += eye.z;
        // Advances by a fixed amount per step, not per second, and takes effect from the next
        // step.
        m_Angle += look.m_QuadRotZAngInc;
        oneFrame = true;
        if (WorldObjectLight* light = LiveLight()) light->SetPosition(eye);
    } else if (look.m_OneMatrixForAllQuads && m_Slots[0]) {
        frame = *m_Slots[0];
        oneFrame = true;
        if (look.m_AlignToScreenAtPos) {
            const Vec3 P{frame.m[3][0], frame.m[3][1], frame.m[3][2]};
            if (WorldObjectLight* light = LiveLight()) light->SetPosition(P);
            // The axes are built from the view direction d, with side kept horizontal. For d = (0,
            // 0, 1) side is (1, 0, 0) and up is (0, -1, 0). The frame's last row is left alone, so
            // the quads stay at slot 0's position.
            const Vec3 d = Vec3Normalize(P - View::GetCameraPosition());
            const Vec3 side{d.z, 0.0f, -d.x};
            const Vec3 up = Simple3DCross(side, d);
            const Vec3 rows[3] = {side, up, d};
            for (int r = 0; r < 3; ++r) {
                frame.m[r][0] = rows[r].x;
                frame.m[r][1] = rows[r].y;
                frame.m[r][2] = rows[r].z;
            }
        }
    }
    // Quads lent the camera follow it as it is now.
    GetCameraMatrix();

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
        // Lets the collect methods draw the quad; until its delay is over it stays out of the
        // lists.
        quad->started = true;
        quad->age = age;
        float f = age / look.m_LifeTime;
        if (look.m_FadeUsingArc) {
            // Bends f into a parabola that is 1 at both ends of the life and 0 in the middle, so
            // the quad and its light brighten to the halfway point and then fade again.
            f = 4.0f * (f - 0.5f) * (f - 0.5f);
            if (look.m_LightOn)
                if (WorldObjectLight* light = LiveLight()) light->SetDiffuse(LightColourOf(look.m_LightColour, 1.0f - f));
        }
        // The alpha is worked out afresh from the scale at each step and not from the last alpha,
        // so the fade does not compound: f = 0.25 at scale 255 gives 191.
        quad->particle.SetColour(WithAlpha(quad->particle.m_Colour, std::trunc((1.0f - f) * m_AlphaScale)));
        const Matrix44* slot = oneFrame ? &frame : quad->slot >= 0 ? m_Slots[size_t(quad->slot)] : nullptr;
        // A world-space quad (slot -1) ignores even a frame shared by all. Once m_Attached is
        // cleared the lent matrices are no longer read here, and quads with a slot stay on their
        // stored corners.
        if (quad->slot != -1 && m_Attached && slot) {
            // Straight into the particle: placed in a local array first, the corners were
            // written a float at a time and read back two at a time, which stalls each read.
            QuadParticle& placed = quad->particle;
            placed.m_Position = TransformPoint(quad->corners[0], *slot);
            placed.m_Corner1 = TransformPoint(quad->corners[1], *slot);
            placed.m_Corner2 = TransformPoint(quad->corners[2], *slot);
            placed.m_Corner3 = TransformPoint(quad->corners[3], *slot);
            Grow(placed.m_Corner3);
        } else {
            // Boxed and placed before the drift is added, so the quad is drawn where it stood and
            // the move shows at the next step.
            Grow(quad->corners[0]);
            quad->particle.SetCorners(quad->corners);
            for (Vec3& corner : quad->corners) corner += drift;
        }
        if (flip) Mirror(quad->particle);
        ++quad;
    }
    // On the system's first frame with corner quads its box is the first quad's stored corner 0
    // alone, taken after the drift (for a quad lent a slot, a point of that slot's frame); from
    // the next frame on the box holds the quads where they are drawn.
    if (!m_Quads.empty()) {
        if (m_FrameCounter == 0) {
            ResetBounds(m_Quads.front().corners[0]);
            m_Boxed = true;
        }
        ++m_FrameCounter;
    }
}

void ParticleSystemSimple3D::CollectParticles(ParticleBucket* lists, int32_t /*zero*/) {
    if (!m_Visible) return;
    // The lists receive pointers into the vectors. Start, AddEmitter and Simulate can move or
    // remove elements, so the lists must be used up before any of these runs again.
    for (Quad& quad : m_Segments)
        if (quad.particle.m_Colour != 0) lists[ListOf(m_RenderTarget, quad.particle.m_Type)].push_back(&quad.particle);
    for (Quad& quad : m_Quads)
        if (quad.started) lists[ListOf(m_RenderTarget, quad.particle.m_Type)].push_back(&quad.particle);
}

void ParticleSystemSimple3D::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (Quad& quad : m_Segments)
        if (quad.particle.m_Colour != 0) list.push_back(&quad.particle);
    for (Quad& quad : m_Quads)
        if (quad.started) list.push_back(&quad.particle);
}
