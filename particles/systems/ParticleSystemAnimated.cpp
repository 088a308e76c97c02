/*
 * Plays a grid texture as overlapping sprites at one point and asks for its own deletion once the
 * last has faded. Start sets the place, size and times, BuildFrames gives every grid cell a sprite
 * with its own time window, and after that Process only turns the game time into each sprite's
 * alpha. The colour carries that result to the collecting methods, which pass over a sprite of
 * colour 0, and m_bCulled carries the distance test to CollectParticles. A quick save holds the
 * inputs of BuildFrames instead of the sprites, so reading restores those inputs before it
 * rebuilds.
 */
#include "particles/systems/ParticleSystemAnimated.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/scene/View.h"

PQ_REGISTER_BUILDER(ParticleSystemAnimated, 1);

namespace {

const char* const kIsActive = "GetIsActive";
const char* const kAnimatedResource = "m_rpParticleResource";
const char* const kStartTime = "m_StartTime";
const char* const kEndTime = "m_EndTime";
const char* const kAnimatedPos = "m_Pos";
const char* const kAnimatedSize = "m_Size";
const char* const kFlipX = "m_bFlipX";
const char* const kFlipY = "m_bFlipY";

bool InPhase(int phase) {
    return ObjectRegistry::Instance().GetPhase() == phase;
}

}  // namespace

// Until Start runs there are no frames and the end time is 0, so a system processed before that
// ends at once at any game time from 0 up.
ParticleSystemAnimated::ParticleSystemAnimated() {
    SetStorageClass(STORAGE_INSTANCE);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    m_Resource.SetByName(kDefaultResource);
}

// Null keeps the present resource. Frames already built keep the old grid and timing until
// BuildFrames runs again, so a new resource belongs before Start.
void ParticleSystemAnimated::SetResource(ResourceParticleExplosion* resource) {
    if (resource) m_Resource.Set(resource);
}

void ParticleSystemAnimated::Start(const Vec3& position, float size, bool allowFlipX, bool allowFlipY) {
    m_Pos = position;
    m_Size = size;
    // A flip that is not allowed takes no draw, so the flags also decide how far the shared
    // generator moves on.
    m_bFlipX = allowFlipX && (ParticleRandomR250() & 1u);
    m_bFlipY = allowFlipY && (ParticleRandomR250() & 1u);
    // BuildFrames only ever raises the end time, so it is brought back to now first. With no
    // resource it stays there, and the next Process ends the system.
    m_StartTime = m_EndTime = GameTime::GetSessionGameTime();
    m_bEnding = false;
    BuildFrames();
}

void ParticleSystemAnimated::BuildFrames() {
    // The box is a cube of side |m_Size| around the point; a size that is not finite shrinks it to
    // the point itself instead of spreading NaN into the corners.
    const float half = std::isfinite(m_Size) ? std::fabs(m_Size) * 0.5f : 0.0f;
    m_BoxMinimum = m_Pos - Vec3{half, half, half};
    m_BoxMaximum = m_Pos + Vec3{half, half, half};
    m_Frames.clear();
    const ResourceParticleExplosion* resource = m_Resource.Get();
    const int32_t n = resource ? resource->GetFramesPerRow() : 0;
    // A grid of 0 would divide by zero below.
    if (n < 1) return;
    ParticleMoving frame;
    frame.m_Type = RenderTypeOf(resource->m_FlameType);
    frame.m_User = this;
    frame.m_Position = m_Pos;
    frame.m_Width = resource->m_FlameEndSize * m_Size;
    frame.m_Height = m_Size;
    frame.m_Colour = 0;
    // With n = 4 and a life of 1.6 the step is 0.1: frame 5 runs from 0.5 to 0.7 after the start,
    // and the last, 15, from 1.5 to 1.7. The whole animation thus lasts one step longer than the
    // life.
    const double step = double(resource->m_FlameLife) / double(n * n);
    const float flipX = m_bFlipX ? 1.0f : 0.0f;
    const float flipY = m_bFlipY ? 1.0f : 0.0f;
    const float cells = float(n);
    m_Frames.reserve(size_t(n * n));
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = j * n + i;
            const float start = float(m_StartTime + double(k) * step);
            const float end = float(double(start) + 2.0 * step);
            frame.m_Velocity = {start, 0.0f, end};
            // A flip swaps the two edges of the cell, not the cells. For i = 1 and n = 4, u runs
            // from 0.25 to 0.5, or from 0.5 to 0.25 when flipped.
            frame.m_U0 = (float(i) + flipX) / cells;
            frame.m_U1 = (float(i) + 1.0f - flipX) / cells;
            frame.m_V0 = (float(j) + 1.0f - flipY) / cells;
            frame.m_V1 = (float(j) + flipY) / cells;
            m_Frames.push_back(frame);
            if (double(end) > m_EndTime) m_EndTime = double(end);
        }
}

bool ParticleSystemAnimated::IsCulled() {
    m_bCulled = false;
    const ResourceParticleExplosion* resource = m_Resource.Get();
    if (m_Frames.empty() || !resource) return false;
    const Vec3 centre = (m_BoxMinimum + m_BoxMaximum) * 0.5f;
    const Vec3 d = centre - View::GetCameraPosition();
    const float reach = resource->m_DontDrawProcessDist;
    // Squares are compared to spare the root: at a reach of 100, a centre 120 away gives 14400 >
    // 10000 and is culled.
    m_bCulled = d.x * d.x + d.y * d.y + d.z * d.z > reach * reach;
    return m_bCulled;
}

uint32_t ParticleSystemAnimated::FrameColour(float t, float start, float end) {
    // Also catches a window of no length, which would otherwise divide by zero.
    if (!(start < t && t < end)) return 0;
    const float u = (t - start) / (end - start);
    // The curve is 0 at both ends and 1 in the middle. A quarter of the way in, w is 0.75 and w *
    // w is 0.5625, which gives an alpha byte of 143.
    const float w = 4.0f * u * (1.0f - u);
    const double alpha = double(w * w) * 4278190080.0;
    return (uint32_t(alpha) & 0xFF000000u) | 0x00FFFFFFu;
}

bool ParticleSystemAnimated::EndIfDone() {
    if (GameTime::GetSessionGameTime() < m_EndTime) return false;
    // The flag keeps later frames from queueing a second delete event. Deletion goes through an
    // event because a derived Process goes on using the members after this one returns.
    if (!m_bEnding) {
        m_bEnding = true;
        new EventDeleteAbstract(this, 0.0);
    }
    return true;
}

void ParticleSystemAnimated::Process() {
    // A far animation is neither drawn nor brought up to date, but it ends on time: one that
    // stayed alive while far would keep its system (and its light) for the rest of the level.
    if (EndIfDone()) return;
    if (IsCulled()) return;
    const float t = float(GameTime::GetSessionGameTime());
    for (ParticleMoving& frame : m_Frames) {
        // Close to the ends of its window a frame can come back as white with an alpha byte of 0.
        // The collectors test the whole colour, so that case is turned into a plain 0.
        const uint32_t colour = FrameColour(t, frame.m_Velocity.x, frame.m_Velocity.z);
        // A frame of no alpha at all is not drawn.
        frame.m_Colour = colour & 0xFF000000u ? colour : 0;
    }
}

int ParticleSystemAnimated::FrameList() const {
    const ResourceParticleExplosion* resource = m_Resource.Get();
    const ParticleType* type = resource ? RenderTypeOf(resource->m_FlameType) : nullptr;
    // A frame with no render type is drawn with the blended ones.
    return ParticleType::ListFor(0, type);
}

void ParticleSystemAnimated::CollectFrames(ParticleBucket* lists) {
    const int list = FrameList();
    // The lists receive addresses inside m_Frames, so they hold only until BuildFrames fills the
    // vector again.
    for (ParticleMoving& frame : m_Frames)
        if (frame.m_Colour != 0) lists[list].push_back(&frame);
}

void ParticleSystemAnimated::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible || m_bCulled) return;
    CollectFrames(lists);
}

void ParticleSystemAnimated::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& frame : m_Frames)
        if (frame.m_Colour != 0) list.push_back(&frame);
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemAnimated::DeclareVariables() {
    GameObject::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kIsActive, IsActive()));
    group->Add(new PQVariableAbstractRef(kAnimatedResource));
    group->Add(new PQVariableDouble(kStartTime, m_StartTime));
    group->Add(new PQVariableDouble(kEndTime, m_EndTime));
    group->Add(bound_variables::Vector(kAnimatedPos, m_Pos));
    group->Add(new PQVariableFloat(kAnimatedSize, m_Size));
    group->Add(new PQVariableBool(kFlipX, m_bFlipX));
    group->Add(new PQVariableBool(kFlipY, m_bFlipY));
    group->SetLocked(kVariableValueLocked);
    GetVariableSet()->Add(group);
}

void ParticleSystemAnimated::ReadVariables() {
    GameObject::ReadVariables();
    if (!InPhase(PHASE_QUICKSAVE_READ)) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kAnimatedResource); v && !v->GetKeptName().empty())
        m_Resource.SetByName(v->GetKeptName());
    // Values that are not finite leave the field as it was; an infinite end time, for one, would
    // keep the system alive for good.
    const auto finite = [](double value) { return std::isfinite(value); };
    if (auto* v = FindMember<PQVariableDouble>(group, kStartTime); v && finite(v->Get())) m_StartTime = v->Get();
    if (auto* v = FindMember<PQVariableDouble>(group, kEndTime); v && finite(v->Get())) m_EndTime = v->Get();
    Vec3 pos = m_Pos;
    bound_variables::ReadVector(group, kAnimatedPos, pos);
    if (std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z)) m_Pos = pos;
    if (auto* v = FindMember<PQVariableFloat>(group, kAnimatedSize); v && std::isfinite(v->Get())) m_Size = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kFlipX)) m_bFlipX = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kFlipY)) m_bFlipY = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kIsActive)) SetActive(v->Get());
    // The start time, place, size, flips and resource must all be in place by now, since
    // BuildFrames works from them.
    if (IsActive()) {
        // The frames end where they ended before the save, whatever the resource says now.
        const double end = m_EndTime;
        BuildFrames();
        m_EndTime = std::max(m_EndTime, end);
    }
}

void ParticleSystemAnimated::WriteVariables() {
    GameObject::WriteVariables();
    if (!InPhase(PHASE_QUICKSAVE_WRITE)) return;
    PQVariableSet* group = FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup);
    if (!group) return;
    // The group stays locked between saves and is opened only while the values are filled in.
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(group, kIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kAnimatedResource)) {
        // A resource that is not there at the moment is still saved by its name, so the binding
        // outlives the save.
        if (ResourceObject* held = m_Resource.GetResource())
            v->Set(held, true);
        else
            v->FromString(m_Resource.GetKeptName(), true);
    }
    if (auto* v = FindMember<PQVariableDouble>(group, kStartTime)) v->SetValue(m_StartTime);
    if (auto* v = FindMember<PQVariableDouble>(group, kEndTime)) v->SetValue(m_EndTime);
    bound_variables::WriteVector(group, kAnimatedPos, m_Pos);
    if (auto* v = FindMember<PQVariableFloat>(group, kAnimatedSize)) v->SetValue(m_Size);
    if (auto* v = FindMember<PQVariableBool>(group, kFlipX)) v->SetValue(m_bFlipX);
    if (auto* v = FindMember<PQVariableBool>(group, kFlipY)) v->SetValue(m_bFlipY);
    group->SetLocked(kVariableValueLocked);
}
