#include "particles/systems/ParticleSystemElectricFence.h"

#include <cstdlib>
#include <string>

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleElectricFence.h"
#include "platform/math/Math.h"
#include "resources/ResourceObject.h"

PQ_REGISTER_BUILDER(ParticleSystemElectricFence);

namespace {

// Particle systems run in the group after the player, so that they follow what it did.
constexpr int kParticleProcessGroup = 2;

}  // namespace

ParticleSystemElectricFence::ParticleSystemElectricFence() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kParticleProcessGroup);
    Reset();
}

ParticleSystemElectricFence::ParticleSystemElectricFence(const Vec3& /*position*/, const ElectricFencePosts& posts)
    : ParticleSystemElectricFence() {
    // The posts decide where it stands: the position is replaced by theirs.
    BuildFromPosts(posts);
}

ParticleSystemElectricFence::~ParticleSystemElectricFence() = default;

void ParticleSystemElectricFence::Reset() {
    m_Current = {0, 0, 0};
    m_Victim = nullptr;
    m_Striking = false;
    m_Built = false;
    m_StrikeStart = -999.0;
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    m_Resource.SetByName(kResourceName);
}

float ParticleSystemElectricFence::GetArcLife() const {
    const auto* resource = dynamic_cast<const ResourceParticleElectricFence*>(m_Resource.GetResource());
    if (!resource) return kDefaultArcLife;
    const float life = resource->m_ArcLife;
    // The fade needs the whole strike to expire at once: a shorter life than the fade (or none
    // at all) is raised.
    return life >= kFadeTime ? life : kDefaultArcLife;
}

AIEntity* ParticleSystemElectricFence::GetVictim() const {
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_Victim);
}

void ParticleSystemElectricFence::BuildFromPosts(const ElectricFencePosts& posts) {
    if (m_Built) return;
    m_Built = true;
    const float height = posts.GetPostHeight();
    bool first = true;
    for (int post = 0; post < 2; ++post) {
        Vec3 foot{0, 0, 0};
        posts.GetPostOrigin(post, foot);
        const Vec3 top = foot + Vec3{0, height, 0};
        m_Current = foot;
        m_Anchors[size_t(2 * post)] = foot;
        m_Anchors[size_t(2 * post + 1)] = top;
        for (const Vec3& point : {foot, top}) {
            if (first) {
                m_BoxMinimum = m_BoxMaximum = point;
                first = false;
            }
            m_BoxMinimum = Vec3Minimize(m_BoxMinimum, point);
            m_BoxMaximum = Vec3Maximize(m_BoxMaximum, point);
        }
    }
    SetActive(true);
}

bool ParticleSystemElectricFence::Zap(const ElectricFencePosts& posts, WorldObject* hit) {
    if (m_Striking) return false;
    m_Victim = ObjectRegistry::Instance().FindLiveAs<AIEntity>(hit);
    if (!m_Victim) return false;
    // A strike leaps from each post's foot and from a point a little over half way up it.
    const float rise = kStrikeHeightShare * posts.GetPostHeight();
    for (int post = 0; post < 2; ++post) {
        Vec3 foot = m_Anchors[size_t(2 * post)];
        posts.GetPostOrigin(post, foot);
        m_Anchors[size_t(2 * post)] = foot;
        m_Anchors[size_t(2 * post + 1)] = foot + Vec3{0, rise, 0};
    }
    m_Current = m_Anchors[3];
    m_ArcLife = GetArcLife();
    m_StrikeStart = GameTime::GetSessionGameTime();
    m_Striking = true;
    ++m_StrikeCount;
    SetActive(true);
    return true;
}

void ParticleSystemElectricFence::Process() {
    if (!m_Striking) return;
    // A victim that went away leaves the arcs where they were until they fade.
    if (m_Victim && !GetVictim()) m_Victim = nullptr;
    const double age = GameTime::GetSessionGameTime() - m_StrikeStart;
    if (age >= double(m_ArcLife) + double(kFadeTime)) {
        m_Striking = false;
        m_Victim = nullptr;
    }
}
