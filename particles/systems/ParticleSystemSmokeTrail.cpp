/*
 * Lays a trail of puffs behind a moving attachment, then ages, moves, colours and drops them frame
 * by frame. Process drives it: LayPuffs fills the stretch between the last launch point and the
 * current nozzle point, and one walk over m_Puffs updates the survivors and their bounding box.
 * New puffs are copies of m_Template, so its fields must be set before AppendPuff runs, and
 * m_Puffs runs from oldest to newest. Once the front of the trail hits a solid object, a stop
 * plane holds later puffs back. A quick save keeps only three samples of the trail, from which
 * QuickLoad rebuilds a curved approximation.
 */
#include "particles/systems/ParticleSystemSmokeTrail.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "world/Atmospherics.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemSmokeTrail, 0);

namespace {

constexpr int kSmokeTrailParticleProcessGroup = 2;
// These strings are the lookup keys of the quick save group, shared by DeclareVariables, QuickSave
// and QuickLoad. A key that is not found is skipped without an error, so renaming one makes
// earlier saves lose that value.
const char* const kSmokeTrailResource = "m_rpParticleResource";
const char* const kSmokeTrailScale = "m_Scale";
const char* const kColourScale = "m_ColourScale";
const char* const kSmokeTrailLaunch = "m_bLaunch";
const char* const kSmokeTrailAutoDelete = "m_bAutoDelete";
const char* const kStopPlane = "m_bStopPlane";
const char* const kStopPlanePos = "m_StopPlanePos";
const char* const kStopPlaneNorm = "m_StopPlaneNorm";
const char* const kSmokeTrailLastPartTime = "m_LastPartTime";
const char* const kSmokeTrailLastLaunchPos = "m_LastLaunchPos";
const char* const kNumParticles = "NumParticles";
// In these three arrays index 0 is the oldest puff, 1 the mean over all puffs and 2 the newest.
const char* const kAges[3] = {"ParticleAge_0_", "ParticleAge_1_", "ParticleAge_2_"};
const char* const kPositions[3] = {"ParticlePos_0_", "ParticlePos_1_", "ParticlePos_2_"};
const char* const kVelocities[3] = {"ParticleVel_0_", "ParticleVel_1_", "ParticleVel_2_"};

// Multiplying by 2^-32 maps a 32-bit draw to the unit range: 0x80000000 gives 0.5.
float SharedUnit() { return float(double(RandomR250()) * (1.0 / 4294967296.0)); }

float SmokeTrailDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Start to end colour byte by byte: each byte, in place, weighted in double precision and cut
// back to its own bits. The bytes in place are kept as doubles once a frame; the blend is per puff.
constexpr uint32_t kColourBytes[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};

}  // namespace

ParticleSystemSmokeTrail::ParticleSystemSmokeTrail() {
    Init();
    // The resource has to be chosen before SetUpTemplate, which reads the particle type and render
    // target from it.
    m_Resource.SetByName(ResourceParticleSmokeTrail::kDefaultName);
    SetUpTemplate();
}

ParticleSystemSmokeTrail::ParticleSystemSmokeTrail(const ResourcePtr<ResourceParticleSmokeTrail>& resource) {
    Init();
    // An empty pointer may still carry a name, so the resource is then looked up by that name.
    if (resource.Get())
        m_Resource.Set(resource.Get());
    else
        m_Resource.SetByName(resource.GetKeptName());
    SetUpTemplate();
}

void ParticleSystemSmokeTrail::Init() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kSmokeTrailParticleProcessGroup);
    // This unit box stands until the first live puff; Process replaces it with the extent of the
    // puffs.
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
}

// Runs again from QuickLoad, because the save may name another resource. The flags and render list
// are therefore reset first, so that nothing of the former resource lingers. Without a resource
// the template keeps its former type.
void ParticleSystemSmokeTrail::SetUpTemplate() {
    m_Template.m_User = this;
    m_Template.m_Time = 0.0f;
    m_Template.SetRotation(0.0f);
    m_bGlow = m_bDistort = false;
    m_Template.m_RenderList = 0;
    const ResourceParticleSmokeTrail* resource = m_Resource.Get();
    if (!resource) return;
    m_Template.m_Type = RenderTypeOf(resource->m_ParticleType);
    if (resource->m_RenderTarget == 1) {
        m_Template.m_RenderList = 4;
        m_bGlow = true;
    } else if (resource->m_RenderTarget == 2) {
        m_Template.m_RenderList = 2;
        m_bDistort = true;
    }
}

// Returns how many puffs LayPuffs and QuickLoad work to. Only quality 3 depends on the load: 0
// gives 1024, 0.5 gives 544, and 1 or more gives 64.
size_t ParticleSystemSmokeTrail::PuffLimit(int quality, float load) {
    switch (quality) {
        case 0:
            return 128;
        case 1:
            return 256;
        case 2:
            return 1024;
        case 3:
            return 64 + size_t(960.0f * (1.0f - std::clamp(load, 0.0f, 1.0f)));
        default:
            return 64;
    }
}

size_t ParticleSystemSmokeTrail::PuffLimit() { return PuffLimit(ParticleEffectQuality(), ParticleLoadFactor()); }

// Without an attachment the last launch point stands in, so EmitParticles still has a place to put
// its puffs.
Vec3 ParticleSystemSmokeTrail::GetNozzlePoint() const {
    if (!m_Attached) return m_LastLaunchPoint;
    Vec3 at;
    TransformPoint(m_Offset, *m_Attached, at);
    return at;
}

// Pushes a copy of m_Template to the newest end, so callers set position, velocity and age
// beforehand. Without a resource the texture coordinates of the previous puff are reused.
void ParticleSystemSmokeTrail::AppendPuff(const ResourceParticleSmokeTrail* r) {
    if (r) {
        // The mirroring of each puff: bit 0 keeps the u order, bit 1 the v order.
        const uint32_t bits = ParticleRandomR250();
        m_Template.m_U0 = bits & 1u ? r->m_MinU : r->m_MaxU;
        m_Template.m_U1 = bits & 1u ? r->m_MaxU : r->m_MinU;
        m_Template.m_V0 = bits & 2u ? r->m_MinV : r->m_MaxV;
        m_Template.m_V1 = bits & 2u ? r->m_MaxV : r->m_MinV;
    }
    m_Puffs.push_back(m_Template);
}

// Puts count puffs at rest, with age 0, on the nozzle point, and returns how many were not laid.
// The launch point moves along, so the next LayPuffs measures its stretch from here.
int ParticleSystemSmokeTrail::EmitParticles(int count) {
    m_LastLaunchPoint = GetNozzlePoint();
    m_Template.m_Position = m_LastLaunchPoint;
    m_Template.m_Velocity = {0, 0, 0};
    m_Template.m_Time = 0.0f;
    const ResourceParticleSmokeTrail* resource = m_Resource.Get();
    int laid = 0;
    for (; laid < count; ++laid) AppendPuff(resource);
    return count - laid;
}

// Both pointers are dereferenced and must not be null. The normal must have unit length, since
// Process uses a dot product with it as a distance. While the plane is set, Process neither tracks
// the front of the trail nor casts its ray.
void ParticleSystemSmokeTrail::SetStopPlane(const Vec3* point, const Vec3* normal) {
    m_bStopPlane = true;
    m_StopPlanePos = *point;
    m_StopPlaneNorm = *normal;
}

// Needs a resource and an attachment, both of which Process checks before the call. Puffs go at
// even spacing along the straight line from the last launch point to the nozzle, so their density
// follows distance and not frame rate.
void ParticleSystemSmokeTrail::LayPuffs(double now, float dt) {
    const ResourceParticleSmokeTrail& r = *m_Resource.Get();
    // After a gap of more than one second beyond this frame's step, the trail restarts at the
    // nozzle. Otherwise a long line of puffs would bridge the place where laying stopped and the
    // place where it resumed.
    if (now - double(dt) - 1.0 > m_LastPuffTime) {
        m_LastPuffTime = now;
        m_LastLaunchPoint = GetNozzlePoint();
        return;
    }
    const size_t limit = PuffLimit();
    const Vec3 d = GetNozzlePoint() - m_LastLaunchPoint;
    const double span = now - m_LastPuffTime;
    // The nozzle's velocity over the stretch, which new puffs inherit. A zero span keeps the
    // former value and avoids a division by zero.
    if (span > 0.0) m_EmitterVelocity = d * float(1.0 / span);
    float length = Vec3Length(d);
    // A rate of 0 (or less, or not a number) lays nothing.
    if (!(length * length > 0.0f) || !(r.m_Rate > 0.0f)) return;
    // A larger scale spreads the puffs out: scale 2 at rate 4 puts one every 0.5 units.
    float spacing = m_Scale / r.m_Rate;
    // A spacing that is zero, negative or not a number would keep the loop below from ending, and
    // a tiny one would flood the list. Both cases fall back to about a thousand puffs over the
    // stretch.
    if (!(spacing > 0.0f) || length / spacing > float(kMostPuffsPerFrame)) spacing = length * 0.001f;
    const Vec3 step = d * (spacing / length);
    const double timeStep = span * double(spacing / length);
    // Whatever is shorter than one spacing waits for the next frame. With length 1.2 and spacing
    // 0.5, puffs land at 0.5 and 1.0, and the remaining 0.2 is measured again next time because
    // the launch point stopped at 1.0.
    while (length > spacing) {
        // The oldest puff makes room for the new one.
        if (m_Puffs.size() > limit) m_Puffs.pop_front();
        length -= spacing;
        m_LastPuffTime += timeStep;
        m_LastLaunchPoint = m_LastLaunchPoint + step;
        // The jitter's three draws come from the game's generator, as they always have: the
        // campaign's recorded fights were played with them in the sequence.
        float u1, u2, u3;
        // The draws are separate statements so that their order is fixed; inside one expression
        // the order could vary. Own jitter leaves the shared sequence untouched.
        if (m_bOwnJitter) {
            u1 = ParticleRandomUnit();
            u2 = ParticleRandomUnit();
            u3 = ParticleRandomUnit();
        } else {
            u1 = SharedUnit();
            u2 = SharedUnit();
            u3 = SharedUnit();
        }
        m_Template.m_Position = m_LastLaunchPoint;
        // Each axis gets an offset within half of m_Random either way. The x axis takes the third
        // draw and z the first.
        m_Template.m_Velocity = m_EmitterVelocity + Vec3{0.5f - u3, 0.5f - u2, 0.5f - u1} * r.m_Random;
        // The puff starts with the age it would have had if laid when the nozzle passed this
        // point, so size and colour run smoothly between frames.
        m_Template.m_Time = float(now - m_LastPuffTime);
        AppendPuff(&r);
    }
}

void ParticleSystemSmokeTrail::Process() {
    const ResourceParticleSmokeTrail* resource = m_Resource.Get();
    if (!resource) {
        // Without its tuning a puff has no life: the trail holds none, and an ended one goes.
        m_Puffs.clear();
        // Process may run again before the event takes effect, so the flag keeps a second delete
        // from being queued.
        if (m_bAutoDelete && !m_DeleteQueued) {
            m_DeleteQueued = true;
            new EventDeleteAbstract(this, 0.0);
        }
        return;
    }
    const ResourceParticleSmokeTrail& r = *resource;
    const double now = GameTime::GetSessionGameTime();
    const float dt = float(GameTime::GetSessionStep());
    // Laying comes before the motion, so new puffs are moved and coloured in this same frame. It
    // also sets m_EmitterVelocity, which is read just below.
    if (m_bLaunch && m_Attached) LayPuffs(now, dt);

    // Preparation.
    const float startSize = r.m_StartSize * m_Scale, endSize = r.m_EndSize * m_Scale;
    // Scale 2 doubles the life and halves the drag. Scale 0 gives life 0, which drops every puff
    // in this frame, and the check on drag avoids dividing by zero.
    const float life = r.m_Life * m_Scale;
    const float drag = m_Scale != 0.0f ? r.m_Drag / m_Scale : 0.0f;
    bool probe = false;
    Vec3 asideVelocity, asideFront;
    if (!m_bStopPlane) {
        // Sets aside the direction of travel and the last front point, then zeroes the members so
        // the walk can gather new ones. The direction is the nozzle velocity if LayPuffs has just
        // set it, else the sum of the puff velocities from the previous frame. A zero vector in
        // either means there is nothing to probe from yet.
        asideVelocity = m_EmitterVelocity;
        asideFront = m_FrontPoint;
        probe = SmokeTrailDot(asideVelocity, asideVelocity) > 0.0f && SmokeTrailDot(asideFront, asideFront) > 0.0f;
        m_EmitterVelocity = m_FrontPoint = {0, 0, 0};
    }
    if (r.m_FadeUpTime > 0.00001f) {
        m_bFadeUp = true;
        m_FadeUpTime = r.m_FadeUpTime;
    }
    if (r.m_RandomRotation > 0.00001f || r.m_ConstantRotation > 0.00001f) {
        m_bSpin = true;
        // Drawn anew each frame, so the speed varies between the constant part and the constant
        // plus the random part.
        m_SpinSpeed = r.m_ConstantRotation + ParticleRandomUnit() * r.m_RandomRotation;
    }
    const Atmospherics* air = m_bWind ? Atmospherics::Existing() : nullptr;
    RandomR250Generator& gusts = ParticleRandomGenerator();
    // The per-frame factors, worked out once; each is the same expression a puff used to take.
    const float fall = r.m_Gravity * dt * 10.0f;
    const float halfDt = 0.5f * dt;
    double startBytes[4], endBytes[4];
    for (int b = 0; b < 4; ++b) {
        startBytes[b] = double(r.m_StartColour & kColourBytes[b]);
        endBytes[b] = double(r.m_EndColour & kColourBytes[b]);
    }
    float bestFront = std::numeric_limits<float>::lowest();
    bool anyFront = false;
    bool first = true;
    // Puffs are laid in age order, so the ones that die are the oldest, at the front: they go
    // first, by the same test as the walk's, and the walk then moves a puff down only past one
    // that dies out of order. The walk goes by iterator, and the box grows in locals: copying
    // every puff down, indexing the list and growing the members each cost more than a puff's
    // motion.
    while (!m_Puffs.empty()) {
        const float time = m_Puffs.front().m_Time + dt;
        // The age test adds dt just as the walk will. A life of zero or less never breaks out, so
        // the list empties.
        if (life > 0.0f && time / life < 1.0f) break;
        m_Puffs.pop_front();
    }
    auto kept = m_Puffs.begin();
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    // What the walk sums and keeps, in locals for the same reason, stored once after it. The
    // motion is written out per axis: it runs for every live puff every frame, and the vector
    // operators are calls of their own where the build does not inline them.
    Vec3 emitterVelocity = m_EmitterVelocity, frontPoint = m_FrontPoint;
    float spinAngle = m_SpinAngle;
    for (auto it = m_Puffs.begin(); it != m_Puffs.end(); ++it) {
        ParticleMoving& puff = *it;
        puff.m_Time += dt;
        const float f = life > 0.0f ? puff.m_Time / life : 1.0f;
        // Written as a negation so that a value that is not a number also counts as dead. A
        // skipped puff is not copied down and goes with the erase after the walk.
        if (!(f < 1.0f)) continue;
        puff.m_Width = puff.m_Height = (1.0f - f) * startSize + f * endSize;
        Vec3 w{0, 0, 0};
        if (air) w = air->SampleWindAtHeight(puff.m_Position, gusts);
        const Vec3 u = puff.m_Velocity;
        const float ex = w.x - u.x, ey = w.y - u.y, ez = w.z - u.z;
        // Drag grows with the square of the speed relative to the wind. At a difference of 10,
        // drag 0.1 and step 0.02, k is 0.02 and the speed changes by 0.2. Without wind, w is zero
        // and the puff simply slows down.
        const float k = std::sqrt(ex * ex + ey * ey + ez * ez) * drag * dt;
        float ax = ex * k, ay = ey * k, az = ez * k;
        // The drag never carries a puff past the wind.
        if (ax * ax > ex * ex) ax = ex;
        if (ay * ay > ey * ey) ay = ey;
        if (az * az > ez * ez) az = ez;
        Vec3 v{u.x + ax, u.y + ay, u.z + az};
        v.y -= fall;
        const Vec3 q = puff.m_Position;
        // Moves by the mean of the old and new velocity over the step.
        Vec3 p{q.x + (u.x + v.x) * halfDt, q.y + (u.y + v.y) * halfDt, q.z + (u.z + v.z) * halfDt};
        if (m_bStopPlane) {
            // Negative means behind the plane. Only a puff that is behind it and still moving
            // inwards is stopped, so one on its way out is left alone.
            const float side = SmokeTrailDot(p - m_StopPlanePos, m_StopPlaneNorm);
            if (SmokeTrailDot(v, m_StopPlaneNorm) < 0.0f && side < 0.0f) {
                v = {0, 0, 0};
                // Lifts the puff back to the surface and 0.001 in front of it: with side -0.3 it
                // moves 0.301 along the normal.
                p = p - m_StopPlaneNorm * side + m_StopPlaneNorm * 0.001f;
            }
        } else {
            // How far the puff lies beyond the former front, measured along the direction of
            // travel. The puff with the greatest value becomes the new front.
            const float reach = (p.x - asideFront.x) * asideVelocity.x + (p.y - asideFront.y) * asideVelocity.y +
                                (p.z - asideFront.z) * asideVelocity.z;
            if (!anyFront || reach > bestFront) {
                bestFront = reach;
                frontPoint = p;
                anyFront = true;
            }
            emitterVelocity = {emitterVelocity.x + v.x, emitterVelocity.y + v.y, emitterVelocity.z + v.z};
        }
        const double keep = double(1.0f - f), take = double(f);
        uint32_t colour = 0;
        // The mask cuts off the fraction that spills into the byte below. Green 0x0000FF00 fading
        // to 0 is 0x00007F80 halfway and becomes 0x00007F00.
        for (int b = 0; b < 4; ++b)
            colour += (uint32_t(startBytes[b] * keep) + uint32_t(endBytes[b] * take)) & kColourBytes[b];
        if (m_ColourScale < 0.99f) {
            // The scale as a fraction of 256: 0.5 gives 128. It stays at 253 or less here, so the
            // products below fit in 32 bits.
            const uint32_t k = uint32_t(std::max(m_ColourScale, 0.0f) * 256.0f);
            // Alpha is shifted down before the multiplication, since in its top position the
            // product would overflow. The other bytes have room and are shifted afterwards.
            const uint32_t alpha = ((colour >> 8) * k) & 0xFF000000u;
            const uint32_t red = (((colour & 0x00FF0000u) * k) >> 8) & 0x00FF0000u;
            const uint32_t green = (((colour & 0x0000FF00u) * k) >> 8) & 0x0000FF00u;
            const uint32_t blue = (((colour & 0x000000FFu) * k) >> 8) & 0x000000FFu;
            colour = alpha | red | green | blue;
        }
        if (m_bFadeUp && puff.m_Time < m_FadeUpTime && m_FadeUpTime > 0.0f) {
            // Alpha rises in proportion to age: halfway through the fade an alpha of 200 becomes
            // 100.
            const uint32_t alpha = uint32_t((puff.m_Time / m_FadeUpTime) * float(colour >> 24));
            colour = (colour & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
        }
        puff.m_Colour = colour;
        if (m_bSpin) {
            // One running angle is shared by the whole trail and carried over to the next frame.
            // Each puff is turned one step further than the one before it, so neighbours do not
            // line up.
            spinAngle += dt * m_SpinSpeed;
            puff.SetRotation(spinAngle);
        }
        puff.m_Position = p;
        puff.m_Velocity = v;
        // The first live puff seeds the box; growing it from the initial zeros would always take
        // in the world origin. The box covers puff centres, not their widths.
        if (first) {
            lo = hi = p;
        } else {
            // As std::min and std::max choose, without their calls.
            if (p.x < lo.x) lo.x = p.x;
            if (p.y < lo.y) lo.y = p.y;
            if (p.z < lo.z) lo.z = p.z;
            if (hi.x < p.x) hi.x = p.x;
            if (hi.y < p.y) hi.y = p.y;
            if (hi.z < p.z) hi.z = p.z;
        }
        first = false;
        // Until a puff has been dropped, both iterators are equal and no copy is needed.
        if (kept != it) *kept = puff;
        ++kept;
    }
    m_Puffs.erase(kept, m_Puffs.end());
    m_EmitterVelocity = emitterVelocity;
    m_FrontPoint = frontPoint;
    m_SpinAngle = spinAngle;
    // With no live puff the former box stays.
    if (!first) {
        m_BoxMinimum = lo;
        m_BoxMaximum = hi;
    }
    // The launch flag is not consulted: with m_bAutoDelete set, the first frame that ends without
    // puffs queues the delete, even if none was ever laid.
    if (m_Puffs.empty()) {
        if (m_bAutoDelete && !m_DeleteQueued) {
            m_DeleteQueued = true;
            new EventDeleteAbstract(this, 0.0);
        }
        return;
    }
    // The frame count advances only in frames with live puffs, so the bounds are reset once, at
    // the first puff that appears.
    if (m_FrameCount == 0) ResetBounds(m_Puffs.front().m_Position);
    ++m_FrameCount;
    if (m_bGlow) ParticleGlowPassWanted = true;
    if (m_bDistort) ParticleDistortPassWanted = true;
    // The head of the trail ran into something solid that is not a creature: puffs stop there.
    if (!m_bStopPlane && probe && anyFront) {
        Collider ray;
        // The ray runs from the former front to the new one, covering just the path of this frame.
        // A creature leaves the plane unset, so the next frames probe again.
        ray.m_Query.Set(asideFront, m_FrontPoint, 0.0f, 1.0f, 1.0f, 1.0f);
        ray.m_Query.m_TypeMask = COLTYPE_OBJECT;
        if (WorldObject* hit = WorldQueryManager::Instance().Collide(ray, nullptr))
            if (!AIEntity::From(hit)) SetStopPlane(&ray.m_Query.m_Contact, &ray.m_Query.m_Normal);
    }
}

// Hands out pointers into m_Puffs, which hold only until the list next changes. All puffs share
// the template's render list and type, so one lookup serves the whole trail.
void ParticleSystemSmokeTrail::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    ParticleBucket& list = lists[ParticleType::ListFor(m_Template.m_RenderList, m_Template.m_Type)];
    for (ParticleMoving& puff : m_Puffs) list.push_back(&puff);
}

void ParticleSystemSmokeTrail::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& puff : m_Puffs) list.push_back(&puff);
}

// ---- Quick save ------------------------------------------------------------------------------------

void ParticleSystemSmokeTrail::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    const auto vector = [group](const char* name, const Vec3& value) {
        auto* v = new PQVariableSetVector3(name);
        v->SetValue(value);
        group->Add(v);
    };
    group->Add(new PQVariableAbstractRef(kSmokeTrailResource));
    group->Add(new PQVariableFloat(kSmokeTrailScale, m_Scale));
    group->Add(new PQVariableFloat(kColourScale, m_ColourScale));
    group->Add(new PQVariableBool(kSmokeTrailLaunch, m_bLaunch));
    group->Add(new PQVariableBool(kSmokeTrailAutoDelete, m_bAutoDelete));
    group->Add(new PQVariableBool(kStopPlane, m_bStopPlane));
    vector(kStopPlanePos, m_StopPlanePos);
    vector(kStopPlaneNorm, m_StopPlaneNorm);
    group->Add(new PQVariableFloat(kSmokeTrailLastPartTime, float(m_LastPuffTime)));
    vector(kSmokeTrailLastLaunchPos, m_LastLaunchPoint);
    // Zero makes QuickLoad build nothing unless a quick save has filled in the samples.
    group->Add(new PQVariableInt(kNumParticles, 0));
    for (const char* name : kAges) group->Add(new PQVariableFloat(name, 0.0f));
    for (const char* name : kPositions) vector(name, {0, 0, 0});
    for (const char* name : kVelocities) vector(name, {0, 0, 0});
    set->Add(group);
    // Locked only after everything has been added; WriteVariables opens it for the moment of
    // writing.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void ParticleSystemSmokeTrail::ReadVariables() {
    GameObject::ReadVariables();
    // Puffs are rebuilt only during a quick save read and only into an empty trail, so a second
    // read cannot lay them twice.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || !m_Puffs.empty()) return;
    if (PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup)) QuickLoad(group);
}

// Restores the settings, then lays puffs along a parabola through the saved samples. The resource
// comes first, because the template and the texture coordinates depend on it. Missing entries
// leave the present values in place.
void ParticleSystemSmokeTrail::QuickLoad(PQVariableSet* group) {
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kSmokeTrailResource); v && !v->ToString().empty())
        if (v->ToString() != m_Resource.GetKeptName()) m_Resource.SetByName(v->ToString());
    SetUpTemplate();
    const auto finite = [](float x, float fallback) { return std::isfinite(x) ? x : fallback; };
    const auto vector = [group](const char* name, Vec3& out) {
        if (auto* v = FindMember<PQVariableSetVector3>(group, name)) out = v->GetValue();
    };
    if (auto* v = FindMember<PQVariableFloat>(group, kSmokeTrailScale)) m_Scale = finite(v->Get(), m_Scale);
    if (auto* v = FindMember<PQVariableFloat>(group, kColourScale)) m_ColourScale = finite(v->Get(), m_ColourScale);
    if (auto* v = FindMember<PQVariableBool>(group, kSmokeTrailLaunch)) m_bLaunch = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kSmokeTrailAutoDelete)) m_bAutoDelete = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kStopPlane)) m_bStopPlane = v->Get();
    vector(kStopPlanePos, m_StopPlanePos);
    vector(kStopPlaneNorm, m_StopPlaneNorm);
    if (auto* v = FindMember<PQVariableFloat>(group, kSmokeTrailLastPartTime)) m_LastPuffTime = v->Get();
    vector(kSmokeTrailLastLaunchPos, m_LastLaunchPoint);
    int32_t n = 0;
    if (auto* v = FindMember<PQVariableInt>(group, kNumParticles)) n = v->Get();
    // A saved count beyond what the trail may hold is clamped to the limit.
    n = int32_t(std::min<size_t>(size_t(std::max(n, 0)), PuffLimit()));
    // Two puffs are the least that span a curve, and n - 1 is a divisor below.
    if (n < 2) return;
    float ages[3] = {0, 0, 0};
    Vec3 positions[3], velocities[3];
    for (int i = 0; i < 3; ++i) {
        if (auto* v = FindMember<PQVariableFloat>(group, kAges[i])) ages[i] = finite(v->Get(), 0.0f);
        vector(kPositions[i], positions[i]);
        vector(kVelocities[i], velocities[i]);
    }
    // The term K * (m - m * m) is zero at both ends and averages K / 6 over the trail, so this
    // factor brings the rebuilt mean close to the saved one. On one axis, ends 0 and 10 with mean
    // 6 give K = 6, and the middle puff lands at 5 + 1.5 = 6.5.
    const Vec3 K = (positions[1] - (positions[0] + positions[2]) * 0.5f) * 6.0f;
    const ResourceParticleSmokeTrail* resource = m_Resource.Get();
    for (int j = 0; j < n; ++j) {
        // Runs from 0 at the oldest puff to 1 at the newest, which keeps the age order Process
        // relies on. A clamped count still covers the full length, only with wider gaps.
        const float m = float(j) / float(n - 1);
        // Ages are spread evenly: 4 to 0 over five puffs gives 4, 3, 2, 1, 0.
        m_Template.m_Time = (1.0f - m) * ages[0] + m * ages[2];
        m_Template.m_Position = positions[0] * (1.0f - m) + positions[2] * m + K * (m - m * m);
        m_Template.m_Velocity = velocities[0] * (1.0f - m) + velocities[2] * m;
        AppendPuff(resource);
    }
}

void ParticleSystemSmokeTrail::WriteVariables() {
    GameObject::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The group stays locked except during this write, so the lock has to be restored after
    // QuickSave.
    m_QuickSave->SetLocked(0);
    QuickSave();
    m_QuickSave->SetLocked(kVariableValueLocked);
}

// Reduces the trail to its oldest puff, its mean and its newest puff, so the save has the same
// size however many puffs are alive.
void ParticleSystemSmokeTrail::QuickSave() {
    PQVariableSet* group = m_QuickSave;
    const auto vector = [group](const char* name, const Vec3& value) {
        if (auto* v = FindMember<PQVariableSetVector3>(group, name)) v->SetValue(value);
    };
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kSmokeTrailResource)) {
        // With no resource held, the kept name is written instead, so the reference survives the
        // save.
        if (ResourceObject* held = m_Resource.GetResource())
            v->Set(held, true);
        else
            v->FromString(m_Resource.GetKeptName(), true);
    }
    if (auto* v = FindMember<PQVariableFloat>(group, kSmokeTrailScale)) v->SetValue(m_Scale);
    if (auto* v = FindMember<PQVariableFloat>(group, kColourScale)) v->SetValue(m_ColourScale);
    if (auto* v = FindMember<PQVariableBool>(group, kSmokeTrailLaunch)) v->SetValue(m_bLaunch);
    if (auto* v = FindMember<PQVariableBool>(group, kSmokeTrailAutoDelete)) v->SetValue(m_bAutoDelete);
    if (auto* v = FindMember<PQVariableBool>(group, kStopPlane)) v->SetValue(m_bStopPlane);
    vector(kStopPlanePos, m_StopPlanePos);
    vector(kStopPlaneNorm, m_StopPlaneNorm);
    if (auto* v = FindMember<PQVariableFloat>(group, kSmokeTrailLastPartTime)) v->SetValue(float(m_LastPuffTime));
    vector(kSmokeTrailLastLaunchPos, m_LastLaunchPoint);
    const size_t n = m_Puffs.size();
    // A single puff is saved as none, matching QuickLoad, which needs two.
    if (auto* v = FindMember<PQVariableInt>(group, kNumParticles)) v->SetValue(n < 2 ? 0 : int32_t(n));
    float meanAge = 0.0f;
    Vec3 meanPosition, meanVelocity;
    for (const ParticleMoving& puff : m_Puffs) {
        meanAge += puff.m_Time;
        meanPosition = meanPosition + puff.m_Position;
        meanVelocity = meanVelocity + puff.m_Velocity;
    }
    // Too few puffs to rebuild from: the samples are written empty.
    const ParticleMoving none;
    // Zero for a short trail clears the mean sample and avoids dividing by zero. The references
    // below then point at the blank puff, since front and back must not be called on an empty
    // list.
    const float inverse = n >= 2 ? 1.0f / float(n) : 0.0f;
    const ParticleMoving& oldest = n >= 2 ? m_Puffs.front() : none;
    const ParticleMoving& newest = n >= 2 ? m_Puffs.back() : none;
    const float ages[3] = {oldest.m_Time, meanAge * inverse, newest.m_Time};
    const Vec3 positions[3] = {oldest.m_Position, meanPosition * inverse, newest.m_Position};
    const Vec3 velocities[3] = {oldest.m_Velocity, meanVelocity * inverse, newest.m_Velocity};
    for (int i = 0; i < 3; ++i) {
        if (auto* v = FindMember<PQVariableFloat>(group, kAges[i])) v->SetValue(ages[i]);
        vector(kPositions[i], positions[i]);
        vector(kVelocities[i], velocities[i]);
    }
}
