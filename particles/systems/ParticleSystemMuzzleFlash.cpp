/*
 * Builds a muzzle flash from six quads: four petals that meet at the muzzle and two crossed side
 * flames along its axis. Start begins a flash or marks a running one as retriggered; Process then
 * alternates between Draw, which lays out the quads for a phase, and Rest, a blank frame that
 * moves on to the next texture cell and decides when to stop. CollectParticles sets the side
 * flames' alpha from the view, so it must run after Process. The phase times, the cell counter and
 * the stop flags are shared by all these steps.
 */
#include "particles/systems/ParticleSystemMuzzleFlash.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "render/scene/RenCamera.h"
#include "world/LightTypes.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(ParticleSystemMuzzleFlash, 0);

uint64_t ParticleSystemMuzzleFlash::s_TotalStarts = 0;

namespace {

// A row of the matrix is one of its axes in world space, with its scale.
Vec3 MuzzleFlashRow(const Matrix44& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// A light colour word as four channels of byte / 255.
Vec4 MuzzleFlashChannels(uint32_t argb) {
    return {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
            float(argb >> 24) / 255.0f};
}

void SetQuad(Particle3D& quad, const Vec3& position, const Vec3& c1, const Vec3& c2, const Vec3& c3) {
    quad.m_Position = position;
    quad.m_Corner1 = c1;
    quad.m_Corner2 = c2;
    quad.m_Corner3 = c3;
}

void SetColours(Particle3D& quad, uint32_t colour) {
    quad.m_Colour = quad.m_Colour1 = quad.m_Colour2 = quad.m_Colour3 = colour;
}

void SetRectangle(Particle3D& quad, float u0, float v0, float u1, float v1) {
    quad.m_U0 = u0;
    quad.m_V0 = v0;
    quad.m_U1 = u1;
    quad.m_V1 = v1;
}

}  // namespace

ParticleSystemMuzzleFlash::ParticleSystemMuzzleFlash() {
    SetStorageClass(STORAGE_TRANSIENT);
    for (Particle3D& record : m_Records) record.m_User = this;
    ResetBounds({-1, -1, -1});
    GrowBounds({1, 1, 1});
    SetResourceByName(ResourceParticleMuzzleFlash::kDefaultName);
}

ParticleSystemMuzzleFlash::~ParticleSystemMuzzleFlash() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    if (WorldObjectLight* light = GetLight()) delete light;
}

// Looks the light up among the live objects before handing it out, as it can be deleted without
// this system knowing; null means there is none.
WorldObjectLight* ParticleSystemMuzzleFlash::GetLight() const {
    return m_Light ? ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light) : nullptr;
}

void ParticleSystemMuzzleFlash::SetResourceByName(const std::string& name) {
    m_Resource.SetByName(name);
    const ResourceParticleMuzzleFlash* resource = m_Resource.Get();
    ParticleType* type = resource ? RenderTypeOf(resource->m_ParticleType) : nullptr;
    for (Particle3D& record : m_Records) record.m_Type = type;
    // An existing light is kept when the resource changes, so its colours stay those it was made
    // with; Draw takes the range from the resource bound at the time.
    if (!GetLight()) MakeFlashLight();
}

void ParticleSystemMuzzleFlash::MakeFlashLight() {
    const ResourceParticleMuzzleFlash* resource = m_Resource.Get();
    if (!resource || ParticleDynamicLights() == 0 || ParticlePipeline() == 0) return;
    auto* light = new WorldObjectLight;
    light->SetStorageClass(STORAGE_TRANSIENT);
    light->SetLight(LIGHT_POINT, {0, 0, 0}, {0, 0, 0}, resource->m_LightRange, 0.0f, MuzzleFlashChannels(resource->m_LightAmbient),
                    MuzzleFlashChannels(resource->m_LightDiffuse), MuzzleFlashChannels(resource->m_LightSpecular), false);
    light->SetOn(false);
    light->SetPosition({0, 0, 0});
    light->SetPriority(LIGHTPRIORITY_LOWEST);
    light->SetDynamic(true);
    light->SetInfluence(LIGHTINFLUENCE_BOTH);
    light->SetAttenuation(1.0f);
    light->SetEffectLight(true);
    m_Light = light;
}

// Also keeps the divisions and the catch-up loop in Rest going with a positive length; a NaN fails
// the comparison and gives 0.001 too.
float ParticleSystemMuzzleFlash::PhaseTime() const {
    const ResourceParticleMuzzleFlash* resource = m_Resource.Get();
    const float time = resource ? resource->m_Time : 0.0f;
    // A phase of no length would make a rest catch up for ever.
    return time > 0.0f ? time : 0.001f;
}

// At least 1, because AdvanceFrame wraps when its counter, already raised by one, equals this
// number; it could never equal 0.
int32_t ParticleSystemMuzzleFlash::FrameCount() const {
    const ResourceParticleMuzzleFlash* resource = m_Resource.Get();
    return resource ? std::max(resource->m_NumAnims, 1) : 1;
}

// The brightness for a flash's first frame after a rest. Frames longer than a phase dim it: a
// phase of 0.05 s at a step of 0.1 s gives 192, while a step no longer than the phase gives 255.
float ParticleSystemMuzzleFlash::SustainAlpha(float time, float step) {
    if (!(step > 0.0f)) return 255.0f;
    return std::min(255.0f, (time / step) * 128.0f + 128.0f);
}

void ParticleSystemMuzzleFlash::Start(const Matrix44* matrix, const Vec3& offset, bool typeA) {
    m_Matrix = matrix;
    m_Offset = offset;
    m_TypeA = typeA;
    const double now = GameTime::GetSessionGameTime();
    // A fresh flash resets the whole cycle and shows cell 0 at once. The wrap reported by
    // AdvanceFrame is not needed here, since stopping is decided in Rest.
    if (!m_Flashing) {
        m_StartTime = now;
        m_EndTime = now + double(PhaseTime());
        m_FirstFrame = true;
        m_Retriggered = false;
        m_Flashing = true;
        m_SustainAlpha = 255.0f;
        m_StopRequested = false;
        m_StopArmed = false;
        m_PreviousFrame = 0;
        m_FrameCounter = 0;
        m_LastRestTime = m_LastFrameTime = now;
        AdvanceFrame();
    } else {
        // The running cycle goes on unchanged: neither its times, its cells nor a stop already
        // requested are reset. The mark raises the alpha that Draw fades towards from 220 to 255.
        m_Retriggered = true;
    }
    if (WorldObjectLight* light = GetLight()) {
        light->SetOn(false);
        light->SetOn(true);
    }
    SetActive(true);

    // The record keeps the world position at this moment, whereas Draw carries the offset through
    // the matrix again each frame.
    Flash flash;
    if (matrix) TransformPoint(offset, *matrix, flash.position);
    else flash.position = offset;
    flash.offset = offset;
    flash.typeA = typeA;
    flash.time = now;
    m_Last = flash;
    ++m_StartCount;
    ++s_TotalStarts;
}

// Sets the texture rectangles for the current cell, then moves the counter on. Returns true when
// the counter wraps, which Rest takes as the end of the cycle. Each call takes one random draw,
// whose two low bits mirror the petals.
bool ParticleSystemMuzzleFlash::AdvanceFrame() {
    const int32_t k = m_FrameCounter;
    const uint32_t mirror = ParticleRandomR250();
    // Four cells to a row: cell 5 is in column 1, so U runs from 0.25 to 0.5 before mirroring.
    float uA = float(k % 4) * 0.25f, uB = uA + 0.25f;
    if (mirror & 1u) std::swap(uA, uB);
    float vA = float(k / 4) * 0.25f, vB = 0.5f;
    if (mirror & 2u) std::swap(vA, vB);
    const float left = uB, right = uA, top = vB, bottom = vA;
    const float midU = 0.5f * (left + right), midV = 0.5f * (top + bottom);
    // The petals take one quarter each of the same cell, so the middle of the picture falls where
    // they meet.
    SetRectangle(m_Records[PETAL1], left, top, midU, midV);
    SetRectangle(m_Records[PETAL2], midU, top, right, midV);
    SetRectangle(m_Records[PETAL3], left, midV, midU, bottom);
    SetRectangle(m_Records[PETAL4], midU, midV, right, bottom);
    // The side flames use the same column but are not mirrored; a width of 0.24 stops short of the
    // next cell.
    const float g = float(k % 4) * 0.25f;
    SetRectangle(m_Records[SIDE1], g, 1.0f, g + 0.24f, 0.5f);
    SetRectangle(m_Records[SIDE2], g, 1.0f, g + 0.24f, 0.5f);
    m_FrameCounter = k + 1;
    if (m_FrameCounter == FrameCount()) {
        m_FrameCounter = 0;
        return true;
    }
    return false;
}

void ParticleSystemMuzzleFlash::SetAlphaOfRecords(uint32_t colour) {
    for (Particle3D& record : m_Records) SetColours(record, colour);
}

void ParticleSystemMuzzleFlash::Process() {
    if (!m_Resource.Get()) return;
    const double now = GameTime::GetSessionGameTime();
    const float step = float(GameTime::GetSessionStep());
    // The first-frame flag makes sure each phase is drawn at least once, even when a frame
    // outlasts the whole phase.
    if (now < m_EndTime || m_FirstFrame) {
        Draw(now);
        return;
    }
    if (m_Flashing) Rest(now, step);
}

void ParticleSystemMuzzleFlash::Rest(double now, float step) {
    const float T = PhaseTime();
    const int32_t N = FrameCount();
    const double e = now - m_LastFrameTime;
    m_EndTime = now;
    m_FirstFrame = true;
    bool wrapped = false;
    // Counts whole phases since the last change: with T = 0.05 and e = 0.125, x goes 0.075, 0.025,
    // -0.025, so two cells pass. The new phase then starts from now and drops the remainder.
    if (e >= double(T)) {
        // One cell per phase that passed; a counter bounds the loop whatever the numbers.
        double x = e - double(T);
        int64_t guard = 0;
        do {
            wrapped |= AdvanceFrame();
            x -= double(T);
        } while (x >= 0.0 && ++guard < 4096);
        m_EndTime = now + double(T);
        m_LastFrameTime = now;
    }
    if (step >= T) {
        // When a frame is at least a phase long, cells are jumped instead of stepped. With N = 8,
        // a previous cell of 2 leads to cell 7, which wraps and so requests the stop; a previous
        // cell of 3 leads to cell 0.
        m_FrameCounter = m_PreviousFrame + 1 >= N / 2 ? 0 : N - 1;
        wrapped |= AdvanceFrame();
    }
    m_SustainAlpha = SustainAlpha(T, step);
    if (wrapped) m_StopRequested = true;
    // Stopping takes two rests: the first arms it and leaves one more phase to be drawn, the
    // second puts out the light and ends the flash. Clearing m_Flashing lets the next Start begin
    // a fresh cycle.
    if (m_StopRequested) {
        if (m_StopArmed) {
            if (WorldObjectLight* light = GetLight()) {
                light->SetRange(0.0f);
                light->SetOn(false);
            }
            SetActive(false);
            m_Flashing = false;
        }
        m_StopArmed = true;
    }
    // The counter already points to the next cell, so the one on show is one less; a counter of 0
    // means the last cell, N - 1.
    m_PreviousFrame = m_FrameCounter - 1;
    if (m_PreviousFrame < 0) m_PreviousFrame += N;
    m_LastRestTime = now;
    // Nothing shows in a rest frame, the side flames (whose alpha the view sets) included.
    m_Alpha = 0.0f;
    SetAlphaOfRecords(0u);
}

void ParticleSystemMuzzleFlash::Draw(double now) {
    // Dereferenced without a test: Process has already returned if there is no resource.
    const ResourceParticleMuzzleFlash& r = *m_Resource.Get();
    const double span = m_EndTime - m_StartTime;
    // The fraction counts from the Start that began the flash, as Rest moves the end time but not
    // m_StartTime.
    const float f = span > 0.0 ? float((now - m_StartTime) / span) : 0.0f;
    const float base = m_Retriggered ? 255.0f : 220.0f;
    // Fades from the sustain alpha to the base: from 255 towards 220, halfway gives 237.5. The
    // first frame of a phase takes the sustain alpha whole.
    m_Alpha = m_FirstFrame ? m_SustainAlpha : base * f + m_SustainAlpha * (1.0f - f);
    m_Alpha = std::min(m_Alpha, 255.0f);
    m_FirstFrame = false;
    const uint32_t alpha = m_Alpha > 0.0f ? uint32_t(m_Alpha) : 0u;
    SetAlphaOfRecords((alpha << 24) | 0x00FFFFFFu);

    static const Matrix44 kIdentity;
    const Matrix44& m = m_Matrix ? *m_Matrix : kIdentity;
    const float s = r.m_Size;
    // The axes are scaled by the size once, so the lengths, heights and shifts below are multiples
    // of m_Size.
    const Vec3 Xs = MuzzleFlashRow(m, 0) * s, Ys = MuzzleFlashRow(m, 1) * s, Zs = MuzzleFlashRow(m, 2) * s;

    // The four draws of a frame, in this order: the roll, the petals' reach, the two flames.
    const float theta = ParticleRandomUnit() * 0.5f;
    // Two arms about a quarter turn apart in the matrix's XY plane, rolled by theta radians; at
    // theta 0 they point along -Y and +X. They are turned as vectors, without the translation,
    // which enters through C alone.
    const Vec3 a{std::sin(theta) * s, -std::cos(theta) * s, 0.0f};
    const Vec3 b{std::sin(theta + 1.57f) * s, -std::cos(theta + 1.57f) * s, 0.0f};
    Vec3 A, B;
    TransformVector(a, m, A);
    TransformVector(b, m, B);
    Vec3 C;
    TransformPoint(m_Offset, m, C);
    const float pf = r.m_PetalFwdScale + ParticleRandomUnit() * r.m_PetalFwdScaleVariance;
    Vec3 T0 = C + Zs * pf;
    const float z1 = m_TypeA ? r.m_TypeAZAdjust1 : r.m_TypeBZAdjust1;
    T0 = T0 + Zs * z1;
    C = C + Zs * z1;
    // C is a different corner in each petal, so all four meet there while their outer corners lie
    // around T0, further along Z: the flash opens forward like a cup. The corner order has to
    // match the texture quarters set in AdvanceFrame.
    SetQuad(m_Records[PETAL1], T0 + A - B, T0 - B, T0 + A, C);
    SetQuad(m_Records[PETAL2], T0 - B, T0 - A - B, C, T0 - A);
    SetQuad(m_Records[PETAL3], T0 + A, C, T0 + A + B, T0 + B);
    SetQuad(m_Records[PETAL4], C, T0 - A, T0 + B, T0 - A + B);

    const float L1 = r.m_MuzzleFlash1Len + ParticleRandomUnit() * r.m_MuzzleFlash1Variance;
    const float z2 = r.m_TypeAZAdjust2;
    // The petals are already placed, so this second shift affects the side flames, the bounds and
    // the light.
    T0 = T0 + Zs * z2;
    C = C + Zs * z2;
    const Vec3 E1 = C + Zs * L1, H1 = Ys * r.m_MuzzleFlash1Hgt;
    // SIDE1 stands in the YZ plane and SIDE2 in the XZ plane, crossing along the axis. The height
    // is applied to both sides, so a flame is twice as high as its resource value.
    SetQuad(m_Records[SIDE1], C - H1, E1 - H1, C + H1, E1 + H1);
    const float L2 = r.m_MuzzleFlash2Len + ParticleRandomUnit() * r.m_MuzzleFlash2Variance;
    const Vec3 E2 = C + Zs * L2, H2 = Xs * r.m_MuzzleFlash2Hgt;
    SetQuad(m_Records[SIDE2], C - H2, E2 - H2, C + H2, E2 + H2);

    ResetBounds(T0 - Vec3{0.25f, 0.25f, 0.25f});
    GrowBounds(T0 + Vec3{0.25f, 0.25f, 0.25f});
    if (WorldObjectLight* light = GetLight()) {
        light->SetRange((1.0f - f) * r.m_LightRange);
        light->SetPosition(T0);
    }
    ++m_DrawnFrames;
}

void ParticleSystemMuzzleFlash::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!IsActive()) return;
    // SetResourceByName gives all six quads one type, so the list found for the first petal serves
    // them all.
    ParticleBucket& list = lists[ParticleType::ListFor(m_Records[PETAL1].m_RenderList, m_Records[PETAL1].m_Type)];
    for (int i = PETAL1; i <= PETAL4; ++i) list.push_back(&m_Records[size_t(i)]);
    // The side flames show as the view looks across them and vanish edge-on.
    const RenCamera* camera = RenCamera::Current();
    Vec3 F{0, 0, 1};
    if (camera) {
        const Matrix44& view = camera->GetView();
        F = {view.m[0][2], view.m[1][2], view.m[2][2]};
    }
    static const Matrix44 kIdentity;
    const Matrix44& m = m_Matrix ? *m_Matrix : kIdentity;
    const auto dot = [](const Vec3& p, const Vec3& q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
    // The X axis is the normal of SIDE1 and the Y axis that of SIDE2. With unit axes, an alpha of
    // 200 and a view straight along X, SIDE1 gets 200 and SIDE2 gets 0.
    const float k[2] = {std::fabs(dot(MuzzleFlashRow(m, 0), F)), std::fabs(dot(MuzzleFlashRow(m, 1), F))};
    for (int i = 0; i < 2; ++i) {
        Particle3D& side = m_Records[size_t(SIDE1 + i)];
        const float scaled = m_Alpha * k[i];
        const uint32_t alpha = scaled > 0.0f ? std::min(uint32_t(scaled), 255u) : 0u;
        // Computed afresh from m_Alpha and not from the quad's old alpha, so collecting several
        // times in a frame does not fade the flames further.
        SetColours(side, (side.m_Colour & 0x00FFFFFFu) | (alpha << 24));
        list.push_back(&side);
    }
}

void ParticleSystemMuzzleFlash::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!IsActive()) return;
    // Colours go out as they stand: the side flames keep the alpha from the last CollectParticles,
    // or the petals' alpha if Draw has run since.
    for (Particle3D& record : m_Records) list.push_back(&record);
}
