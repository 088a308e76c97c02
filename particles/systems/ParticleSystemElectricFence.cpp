/*
 * Draws the arcs that leap from a fence's two posts to a victim, with a light where dynamic lights
 * are on. Reset loads the tuning and fills m_Template, from which the post lines and arc sections
 * are copied; BuildFromPosts then sets the four anchors, the post lines and the light, once. Zap
 * starts a strike by filling one list of sections per anchor, and Process ages, re-aims, fades and
 * erases them, ending the strike when none is left. Lines are handed to the renderer only while
 * m_Striking is set, and all sections share one m_Phase and one m_ArcLife.
 */
#include "particles/systems/ParticleSystemElectricFence.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/scene/RenLight.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenParticles.h"
#include "render/scene/View.h"
#include "world/Collidable.h"
#include "world/LightTypes.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(ParticleSystemElectricFence);

namespace {

// A value in (-0.5, 0.5] and a fraction in [0, 1), each a fresh draw.
float ElectricFenceSigned() { return 0.5f - ParticleRandomUnit(); }
float Fraction() { return ParticleRandomUnit(); }
Vec3 SignedVector() {
    const float x = ElectricFenceSigned();
    const float y = ElectricFenceSigned();
    const float z = ElectricFenceSigned();
    return {x, y, z};
}

// Mirrors a line's rectangle by one draw: bit 0 set keeps (u0, u1) in order, bit 1 (v0, v1).
void FlipTexture(ParticleLine& line, float u0, float v0, float u1, float v1) {
    // The two bits are independent, so one draw picks among four orientations. The corners come in
    // by value, which lets FlipOwnTexture pass the line's own fields while they are being
    // overwritten.
    const uint32_t bits = ParticleRandomR250();
    line.m_U0 = bits & 1u ? u0 : u1;
    line.m_U1 = bits & 1u ? u1 : u0;
    line.m_V0 = bits & 2u ? v0 : v1;
    line.m_V1 = bits & 2u ? v1 : v0;
}

void FlipOwnTexture(ParticleLine& line) { FlipTexture(line, line.m_U0, line.m_V0, line.m_U1, line.m_V1); }

// Whole passes of a count taken from data, within [0, kMaxRepeats].
int Passes(float value) {
    // The negated test also turns a NaN into 0. The cap is applied before the cast, so a huge
    // value cannot overflow the int; 2.7 gives 2.
    if (!(value > 0.0f)) return 0;
    return int(std::min(value, float(ParticleSystemElectricFence::kMaxRepeats)));
}

}  // namespace

ParticleSystemElectricFence::ParticleSystemElectricFence() {
    SetStorageClass(STORAGE_TRANSIENT);
    Reset();
}

ParticleSystemElectricFence::ParticleSystemElectricFence(const Vec3& /*position*/, const ElectricFencePosts& posts)
    : ParticleSystemElectricFence() {
    // The posts decide where it stands: the position is replaced by theirs.
    BuildFromPosts(posts);
}

ParticleSystemElectricFence::~ParticleSystemElectricFence() {
    // Outside the running phase the light is left alone and the registry is not asked for it.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    if (WorldObjectLight* light = GetLight()) delete light;
}

void ParticleSystemElectricFence::Reset() {
    // Puts the last flip and jitter far in the past, so at a rate of 10 a second (a gap of 0.1 s)
    // the first Process does both.
    m_LastTextureChange = m_LastJitter = -999.0;
    m_Current = {0, 0, 0};
    m_Victim = nullptr;
    m_Striking = false;
    m_Built = false;
    m_Phase = 2;
    m_LinesPerPost = 3.0f;
    for (auto& arcs : m_Arcs) arcs.clear();
    m_PostLines.clear();
    m_Template = ParticleLine{};
    // Copies of the template carry this pointer, type and render list with them, so these must be
    // set before any line is made.
    m_Template.m_User = this;
    m_Template.m_HalfWidth = 1.0f;
    m_Template.m_Colour = 0xFFFFFFFFu;
    ResetBounds({-1, -1, -1});
    GrowBounds({1, 1, 1});
    m_Resource.SetByName(kResourceName);
    const ResourceParticleElectricFence* resource = m_Resource.Get();
    m_Template.m_Type = resource ? RenderTypeOf(resource->m_ParticleType) : nullptr;
    m_Template.m_Time = 0.0f;
    const int target = resource ? resource->m_RenderTarget : PARTICLERENDERTARGET_SCREEN;
    m_Glow = target == PARTICLERENDERTARGET_GLOW;
    m_Distortion = target == PARTICLERENDERTARGET_DISTORT;
    // Glow draws in list 4, distortion in list 2, the screen in 0 (1 for an additive type).
    m_Template.m_RenderList = m_Glow ? 4 : m_Distortion ? 2 : 0;
}

// The stored pointer is looked up afresh on each call, because a strike lasts over many frames and
// the victim may go in the meantime. Callers must expect null.
AIEntity* ParticleSystemElectricFence::GetVictim() const {
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_Victim);
}

WorldObjectLight* ParticleSystemElectricFence::GetLight() const {
    return m_Light ? ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light) : nullptr;
}

size_t ParticleSystemElectricFence::GetSectionCount() const {
    size_t count = 0;
    for (const auto& arcs : m_Arcs) count += arcs.size();
    return count;
}

void ParticleSystemElectricFence::SetLightRange(float range) {
    if (WorldObjectLight* light = GetLight()) light->SetRange(range);
}

void ParticleSystemElectricFence::MakeLight() {
    if (WorldObjectLight* old = GetLight()) delete old;
    m_Light = nullptr;
    auto* light = new WorldObjectLight;
    light->SetStorageClass(STORAGE_TRANSIENT);
    light->SetLight(LIGHT_POINT, {0, -1, 0}, {0, 1000, 0}, kLightRange, 0.0f, {0.05f, 0.05f, 0.1f, 0.0f},
                    {1.0f, 1.0f, 1.0f, 0.0f}, {64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 0.0f}, false);
    if (RenLight* render = light->GetRenLight()) {
        // The render light is changed between leaving and re-entering the context, so it is not
        // altered while it is part of it.
        light->OnLeaveContext();
        render->SetDetailLevel(0);
        render->SetFlag(true);
        render->SetMode(2);
        light->OnEnterContext();
    }
    light->SetAttenuation(1.0f);
    light->SetEffectLight(true);
    m_Light = light;
}

void ParticleSystemElectricFence::BuildFromPosts(const ElectricFencePosts& posts) {
    // The posts are read for the lines once only; until Reset clears the flag, a further call
    // changes nothing.
    if (m_Built) return;
    m_Built = true;
    const ResourceParticleElectricFence* resource = m_Resource.Get();
    const float height = posts.GetPostHeight();
    Vec3 feet[2] = {{0, 0, 0}, {0, 0, 0}};
    for (int post = 0; post < 2; ++post) {
        SetActive(true);
        posts.GetPostOrigin(post, feet[post]);
        const Vec3 foot = feet[post];
        const Vec3 top = foot + Vec3{0, height, 0};
        m_Current = foot;
        m_ArcLife = 1000000.0f;
        if (post == 0) ResetBounds(foot);
        GrowBounds(foot);
        GrowBounds(top);
        // Anchors go in pairs: 0 and 1 are the foot and top of the first post, 2 and 3 those of
        // the second. Odd indices are therefore the upper ends, which Process relies on.
        m_Anchors[size_t(2 * post)] = foot;
        m_Anchors[size_t(2 * post + 1)] = top;
        m_Template.m_Position = foot;
        m_Template.m_End = top;
        m_Template.m_Direction = Vec3Normalize(foot - top);
        m_Template.m_Colour = 0xFFFFFFFFu;
        m_Template.m_HalfWidth = 1.0f;
        for (int line = 0; line < int(m_LinesPerPost); ++line) {
            if (resource) FlipTexture(m_Template, resource->m_MinU, resource->m_MinV, resource->m_MaxU, resource->m_MaxV);
            m_PostLines.push_back(m_Template);
        }
    }
    // With dynamic lights off there is no light at all, which is why each use of GetLight tests
    // for null.
    if (ParticleDynamicLights() != 0) MakeLight();
    // Midway between the feet and one post height up: feet at (0, 0, 0) and (4, 0, 0) with a
    // height of 3 give (2, 3, 0). UpdatePostLines flickers the light upward from this point.
    m_LightBase = (feet[0] + feet[1]) * 0.5f + Vec3{0, height, 0};
    if (WorldObjectLight* light = GetLight()) light->SetPosition(m_LightBase);
    UpdateContext();
}

// Gives a world position on the victim, or false when it has no bone boxes. Except for the player,
// each call draws a new bone, so sections aimed one after another spread over the body.
bool ParticleSystemElectricFence::AimPoint(const AIEntity& victim, Vec3& out) const {
    // The player is struck about its chest, whatever its body.
    if (victim.IsA(AITYPEID_PLAYER)) {
        out = victim.GetPosition() + Vec3{0, 1, 0};
        return true;
    }
    const AnimatedBoneBoxes* bones = victim.GetAnimatedBoneBoxes();
    if (!bones || bones->boxes.empty()) return false;
    // A random bone past the root; a body of one bone has only the root to offer.
    const size_t n = bones->boxes.size();
    // With 5 boxes a fraction of 0 gives bone 1 and 0.99 gives 1 + 3 = 4. The clamp below covers a
    // product rounded up to n - 1, which would index one past the end.
    size_t b = n > 1 ? 1 + size_t(Fraction() * float(n - 1)) : 0;
    b = std::min(b, n - 1);
    const AABoundingBox& box = bones->boxes[b];
    const Vec3 centre = (box.GetMin() + box.GetMax()) * 0.5f;
    // The box centre is in the bone's own space. There may be fewer matrices than boxes, and a
    // bone without one uses the victim's matrix.
    if (b < bones->matrices.size()) TransformPoint(centre, bones->matrices[b], out);
    else TransformPoint(centre, victim.GetMatrix(), out);
    return true;
}

// Returns true only when a new strike begins. A call during a strike neither extends nor re-aims
// it, though the template is flipped even then; lines already made are copies and do not change.
bool ParticleSystemElectricFence::Zap(const ElectricFencePosts& posts, WorldObject* hit) {
    const ResourceParticleElectricFence* resource = m_Resource.Get();
    if (resource) FlipTexture(m_Template, m_Template.m_U0, m_Template.m_V0, m_Template.m_U1, m_Template.m_V1);
    if (m_Striking) return false;
    m_Victim = ObjectRegistry::Instance().FindLiveAs<AIEntity>(hit);
    Vec3 aim;
    // The aim point is only a test that the victim can be aimed at. The arcs below are laid toward
    // the middle of the posts, and Process moves them onto the victim.
    if (!m_Victim || !resource || !AimPoint(*m_Victim, aim)) {
        m_Victim = nullptr;
        return false;
    }
    m_Striking = true;
    ++m_StrikeCount;
    // The first Process then measures its step from the strike. Otherwise the idle time before it
    // would be added to the new sections' age and could end them at once.
    m_LastProcessTime = GameTime::GetSessionGameTime();
    SetActive(true);
    SetLightRange(resource->m_LightRangeEffect);

    // Arcs per spark are cut and sparks rounded up: 2.7 and 0.4 give 2 x 1 = 2 rounds of four
    // arcs. If either count is 0 the strike has no sections, and the next Process ends it.
    const int bursts = Passes(std::trunc(resource->m_ArcsPerSpark));
    const int sparks = resource->m_SparksPerSec > 0.0f ? std::max(1, Passes(std::ceil(resource->m_SparksPerSec))) : 0;
    for (int round = 0; round < bursts * sparks; ++round) {
        // A strike leaps from each post's foot and from a point a little over half way up it.
        const float rise = kStrikeHeightShare * posts.GetPostHeight();
        for (int post = 0; post < 2; ++post) {
            // The feet are read again each round, so the arcs follow posts that have moved. The
            // upper anchors now replace the tops set by BuildFromPosts, and UpdatePostLines uses
            // the new ones.
            Vec3 foot = m_Anchors[size_t(2 * post)];
            posts.GetPostOrigin(post, foot);
            m_Anchors[size_t(2 * post)] = foot;
            m_Anchors[size_t(2 * post + 1)] = foot + Vec3{0, rise, 0};
        }
        // The shift is at most 0.25 on each axis and is drawn anew each round, so rounds do not
        // lie on top of each other.
        const Vec3 centre = (m_Anchors[0] + m_Anchors[1] + m_Anchors[2] + m_Anchors[3]) * 0.25f + SignedVector() * 0.5f;
        const Vec3 up = m_Anchors[1] - m_Anchors[0];
        for (int anchor = 0; anchor < kAnchorCount; ++anchor) {
            const Vec3 from = m_Anchors[size_t(anchor)];
            const Vec3 d = centre - from;
            m_Template.m_Direction = Vec3Normalize(d);
            float sections = resource->m_SectionsPerArc;
            const Vec3 step = d * (1.0f / sections);
            const float texStep = (m_Template.m_U1 - m_Template.m_U0) / sections;
            // The double cross product is perpendicular to the arc and lies in the plane of the
            // arc and the post, so the zigzag runs up and down instead of sideways.
            const Vec3 side = Vec3Normalize(Vec3Cross(d, Vec3Cross(d, up))) * resource->m_SectionsVariance;
            // Longer arcs keep their step, so they end short of the centre.
            sections = std::min(sections, float(kMaxSections));
            std::array<Vec3, kMaxSections + 1> points;
            std::array<float, kMaxSections + 1> us;
            points[0] = from;
            us[0] = m_Template.m_U0;
            Vec3 running = from;
            int k = 1;
            // Three sections give points 0 to 3. A count of 2.5 also makes three sections, the
            // last passing the centre, since its third point lies at 3 / 2.5 = 1.2 of the way. The
            // running point stays on the straight line, so the side shifts do not add up.
            for (; k <= kMaxSections && float(k) < sections + 1.0f; ++k) {
                running = running + step;
                points[size_t(k)] = (k & 1) ? running - side : running + side;
                us[size_t(k)] = us[size_t(k - 1)] + texStep;
            }
            const float v0 = m_Template.m_V0;
            const float v1 = m_Template.m_V1;
            for (int s = 0; s + 1 < k && float(s) < sections; ++s)
                AddArcSection(anchor, resource->m_ArcLife, points[size_t(s)], points[size_t(s + 1)], us[size_t(s)],
                              v0, us[size_t(s + 1)], v1);
        }
    }
    // The last strike's fade left the post lines nearly transparent, so they are made opaque
    // again.
    for (ParticleLine& line : m_PostLines) line.m_Colour = 0xFFFFFFFFu;
    return true;
}

// The section takes its direction, type and age from the template, so the caller must set
// m_Template.m_Direction first. Each call puts the phase back to 2 and sets the life for all
// sections, not just this one.
void ParticleSystemElectricFence::AddArcSection(int anchor, float life, const Vec3& start, const Vec3& end, float u0,
                                                float v0, float u1, float v1) {
    SetActive(true);
    m_ArcLife = life;
    m_Striking = true;
    m_Current = start;
    m_Phase = 2;
    const ResourceParticleElectricFence* resource = m_Resource.Get();
    m_Template.m_Position = start;
    m_Template.m_End = end;
    m_Template.m_HalfWidth = resource ? resource->m_Size : 1.0f;
    m_Template.m_U0 = u0;
    m_Template.m_V0 = v0;
    m_Template.m_U1 = u1;
    m_Template.m_V1 = v1;
    m_Arcs[size_t(anchor & 3)].push_back(m_Template);
    UpdateContext();
}

void ParticleSystemElectricFence::UpdatePostLines(bool flipTextures, bool jitter) {
    const ResourceParticleElectricFence* resource = m_Resource.Get();
    const float randomizer = resource ? resource->m_StartRandomizer : 0.0f;
    const Vec3 eye = View::GetCameraPosition();
    Vec3 h0 = Vec3Normalize(eye - m_Anchors[0]);
    Vec3 h2 = Vec3Normalize(eye - m_Anchors[2]);
    h0.y = 0.0f;
    h2.y = 0.0f;
    // The lines of a post are fanned out along the flattened direction to the camera: with three
    // of them the offsets are -0.25, 0.083 and 0.417 of it.
    Vec3 offsets[2] = {h0 * -0.25f, h2 * -0.25f};
    const Vec3 steps[2] = {h0 * (1.0f / m_LinesPerPost), h2 * (1.0f / m_LinesPerPost)};
    for (size_t k = 0; k < m_PostLines.size(); ++k) {
        ParticleLine& line = m_PostLines[k];
        if (flipTextures) FlipOwnTexture(line);
        if (!jitter) continue;
        // Odd lines go to the first post and even ones to the second, whichever post they were
        // built for. Both ends are rewritten here, so six lines still give three to each.
        const int post = (k & 1) ? 0 : 1;
        line.m_Position = m_Anchors[size_t(2 * post)] + offsets[post];
        line.m_End = m_Anchors[size_t(2 * post + 1)] + offsets[post];
        offsets[post] = offsets[post] + steps[post];
        // Each end moves by at most an eighth of the randomizer: 0.8 gives 0.1 up or down.
        line.m_Position.y += ElectricFenceSigned() * randomizer * 0.25f;
        line.m_End.y += ElectricFenceSigned() * randomizer * 0.25f;
        line.m_Direction = Vec3Normalize(line.m_Position - line.m_End);
    }
    // The light flickers up and down with the lines (once a jitter: every move re-places it).
    if (jitter) {
        if (WorldObjectLight* light = GetLight()) light->SetPosition(m_LightBase + Vec3{0, Fraction(), 0});
    }
}

void ParticleSystemElectricFence::Process() {
    const ResourceParticleElectricFence* resource = m_Resource.Get();
    const double t = GameTime::GetSessionGameTime();
    // The time since the last look: the frame step in play, and right for a clock set by hand.
    const float dt = float(std::max(0.0, t - m_LastProcessTime));
    m_LastProcessTime = t;
    bool flipTextures = false;
    bool jitter = false;
    if (resource) {
        // A speed of 20 means a flip every 0.05 s; a speed of 0 gives an infinite gap and so none.
        // Both timers run on between strikes as well.
        if (t - m_LastTextureChange > 1.0 / double(resource->m_UVRandomSpeed)) {
            flipTextures = true;
            m_LastTextureChange = t;
        }
        if (t - m_LastJitter > 1.0 / double(resource->m_PosRandomSpeed)) {
            jitter = true;
            m_LastJitter = t;
        }
    }
    if (!m_Striking) return;
    if (!resource) {
        // The tuning went away mid-strike: the strike ends.
        for (auto& arcs : m_Arcs) arcs.clear();
        m_Striking = false;
        return;
    }

    UpdatePostLines(flipTextures, jitter);
    ResetBounds(m_Anchors[0]);
    for (const Vec3& anchor : m_Anchors) GrowBounds(anchor);
    const int startPhase = m_Phase;
    // Phase 2 is the full strike, 1 the fade, and at 0 expired sections are erased. The phase is
    // read before the loop, so the pass that enters the fade does not yet colour sections by an
    // age that has not been reset.
    const bool fading = startPhase == 1;
    AIEntity* victim = GetVictim();
    if (!victim) m_Victim = nullptr;
    const float postShare = resource->m_TextureAlignAtPostPcent * 0.01f;
    const float endShare = resource->m_TextureAlignAtEndPcent * 0.01f;
    bool expiredThisPass = false;
    bool faded = false;
    uint32_t fadeColour = 0xFFFFFFFFu;
    for (int i = 0; i < kAnchorCount; ++i) {
        std::vector<ParticleLine>& arcs = m_Arcs[size_t(i)];
        size_t kept = 0;
        for (size_t n = 0; n < arcs.size(); ++n) {
            ParticleLine& section = arcs[n];
            section.m_Time += dt;
            const bool expired = !(section.m_Time < m_ArcLife);
            Vec3 aim;
            if (victim && AimPoint(*victim, aim)) {
                Vec3 s = m_Anchors[size_t(i)];
                Vec3 e = aim;
                const Vec3 d = e - s;
                // The line is drawn out past both ends by a share of its length: from 0 to 10 with
                // 10 and 20 percent it runs from -1 to 12. This replaces the zigzag ends from Zap,
                // so each section now spans from its anchor to the victim.
                s = s - d * postShare;
                e = e + d * endShare;
                if (flipTextures) FlipOwnTexture(section);
                if (jitter) e = e + SignedVector() * resource->m_EndRandomizer;
                const float lift = Fraction() * resource->m_StartRandomizer;
                // Feet are shifted up and upper anchors down, which keeps the starts toward the
                // middle of the post.
                s.y += (i & 1) ? -lift : lift;
                // A section that would be too long shrinks to a point at its start instead of
                // stretching after a distant victim.
                if (Vec3LengthSq(s - e) > kMaxSectionLength * kMaxSectionLength) e = s;
                section.m_Direction = Vec3Normalize(s - e);
                section.m_Position = e;
                section.m_End = s;
            }
            // A victim gone leaves the section on its last ends.
            GrowBounds(section.m_Position);
            GrowBounds(section.m_End);
            if (fading && m_Phase == 1) {
                // A quarter of the way through, the fade is 0.75 and the alpha 191, giving
                // 0xBFFFFFFF. The check below turns a division 0 / 0 into fully faded.
                float fade = 1.0f - section.m_Time / m_ArcLife;
                fade = std::isfinite(fade) ? std::clamp(fade, 0.0f, 1.0f) : 0.0f;
                fadeColour = (uint32_t(fade * 255.0f) << 24) | 0x00FFFFFFu;
                section.m_Colour = fadeColour;
                faded = true;
                if (WorldObjectLight* light = GetLight()) {
                    // Slides from the strike's range to the resting one: 10 and 2 at a fade of 0.5
                    // give 6.
                    light->SetRange(std::fabs(resource->m_LightRangePost +
                                              (resource->m_LightRangeEffect - resource->m_LightRangePost) * fade));
                    light->Refresh();
                }
            }
            bool erase = false;
            if (expired) {
                // The phase drops at most once a pass. Without this flag the second section to
                // expire would take it from 1 to 0 and be erased without a fade.
                if (!expiredThisPass && m_Phase > 0) --m_Phase;
                expiredThisPass = true;
                if (m_Phase <= 0) {
                    erase = true;
                } else if (m_Phase == 1) {
                    m_ArcLife = kFadeTime;
                    section.m_Time = 0.0f;
                }
            }
            if (!erase) {
                // Survivors slide down over erased sections in their old order. The write index
                // never passes the read index, so no section is lost before it is looked at.
                if (kept != n) arcs[kept] = section;
                ++kept;
            }
        }
        arcs.resize(kept);
    }
    if (fading) {
        // The post lines take the last alpha worked out for a section, so posts and arcs fade
        // together.
        for (ParticleLine& line : m_PostLines) line.m_Colour = faded ? fadeColour : 0xFFFFFFFFu;
    }
    if (GetSectionCount() > 0) {
        if (m_Glow) ParticleGlowPassWanted = true;
        if (m_Distortion) ParticleDistortPassWanted = true;
    } else {
        // No section is left: the light falls back to its resting range, and clearing m_Striking
        // lets Zap start again.
        SetLightRange(resource->m_LightRangePost);
        m_Striking = false;
        m_Victim = nullptr;
    }
    UpdateContext();
}

void ParticleSystemElectricFence::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Striking) return;
    ParticleBucket& list = lists[ParticleType::ListFor(m_Template.m_RenderList, m_Template.m_Type)];
    // The list receives addresses inside m_PostLines and m_Arcs. They hold only until Zap adds
    // sections or Process removes them, so the list must be used before either runs again.
    for (ParticleLine& line : m_PostLines) list.push_back(&line);
    for (auto& arcs : m_Arcs)
        for (ParticleLine& section : arcs) list.push_back(&section);
}

// The caller has already chosen the list here, so the template's render list and type play no
// part.
void ParticleSystemElectricFence::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!m_Striking) return;
    for (ParticleLine& line : m_PostLines) list.push_back(&line);
    for (auto& arcs : m_Arcs)
        for (ParticleLine& section : arcs) list.push_back(&section);
}
