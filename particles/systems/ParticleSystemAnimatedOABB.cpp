/*
 * Fills boxes with short-lived particles, either the component boxes of a body or a fixed launch
 * box when there is none. Process follows the body, takes up a late resource, moves the sound,
 * emits, updates, burns the player and lastly handles the ways to stop. Particles live in world
 * space in m_Burning, and the bounds Update draws around them serve the sound, the distance test
 * and the damage. Switching off, running out of lifetime and losing the body are separate endings:
 * the first lets the particles die and goes idle, the other two delete the system through End.
 */
#include "particles/systems/ParticleSystemAnimatedOABB.h"

#include <algorithm>
#include <cmath>

#include "ai/AIManager.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "models/ModelDetailDynamic.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/scene/View.h"
#include "world/Atmospherics.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "world/WorldObject.h"

PQ_REGISTER_BUILDER(ParticleSystemAnimatedOABB, 1);

namespace {

const char* const kParticleResource = "ParticleResource";
const char* const kTargetModel = "TargetModel";
const char* const kRateFactor = "RateFactor";
const char* const kLifeTime = "LifeTime";
const char* const kActive = "Active";
const char* const kAnimatedOABBQuickSaveGroup = "QUICKSAVE_ParticleSystemAnimatedOABB";
const char* const kLaunchMin = "m_LaunchBox_MIN";
const char* const kLaunchMax = "m_LaunchBox_MAX";
const char* const kDamageTime = "m_fDamageTime";
const char* const kType = "m_eType";
const char* const kModelRefValid = "m_bModelRefValid";
const char* const kScaleRate = "m_ScaleRate";
const char* const kScaleSize = "m_ScaleSize";
constexpr int kAnimatedOABBParticleProcessGroup = 2;

bool AnimatedOABBInPhase(int phase) {
    return ObjectRegistry::Instance().GetPhase() == phase;
}

// Without a tuning manager the damage interval and amount are both 0, so BurnPlayer checks every
// frame but deals no heat.
float Tuning(int index) {
    TuningDataManager* tuning = TuningDataManager::Instance();
    return tuning ? tuning->GetValue(index) : 0.0f;
}

// A word's four bytes as floats, lowest first: taken apart once a frame, not for each particle.
struct ByteFloats {
    float bytes[4];
    explicit ByteFloats(uint32_t word) {
        // For 0x80FF0040 the four floats are 64, 0, 255 and 128.
        for (int k = 0; k < 4; ++k) bytes[k] = float((word >> (8 * k)) & 0xFFu);
    }
};

// Each byte of the two words blended at t.
inline uint32_t Blend(const ByteFloats& start, const ByteFloats& end, float t) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const float x = start.bytes[k] * (1.0f - t) + end.bytes[k] * t;
        // The clamp keeps a byte from spilling into its neighbour. From 255 to 0 at t = 0.25 the
        // blend is 191.25, stored as 191.
        const float clamped = std::isfinite(x) ? std::clamp(x, 0.0f, 255.0f) : 0.0f;
        out |= uint32_t(clamped) << (8 * k);
    }
    return out;
}

// The box extents' product, the first box skipped when there are more.
float BodyVolume(ModelDetailDynamic& model) {
    const size_t count = model.GetComponentBoxCount();
    float volume = 0.0f;
    // CollectSources skips the same box; the two must agree, or SetModel would scale the rate for
    // a volume other than the one that emits.
    for (size_t i = count > 1 ? 1 : 0; i < count; ++i) {
        Vec3 lo, hi;
        model.GetComponentBox(i, lo, hi);
        const Vec3 d = hi - lo;
        volume += d.x * d.y * d.z;
    }
    return volume;
}

}  // namespace

ParticleSystemAnimatedOABB::ParticleSystemAnimatedOABB() {
    SetStorageClass(STORAGE_INSTANCE);
    // Starts switched off, so nothing is processed until something makes it active.
    SetActive(false);
    SetProcessGroup(kAnimatedOABBParticleProcessGroup);
    m_LaunchBox.Set({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    m_BoxMinimum = {-0.5f, -0.5f, -0.5f};
    m_BoxMaximum = {0.5f, 0.5f, 0.5f};
    m_DamageInterval = Tuning(kDamageIntervalTuning);
    m_DamageAmount = Tuning(kDamageAmountTuning);
    // The first burn comes one full interval after the start, not at once.
    m_DamageTime = m_DamageInterval;
    m_Template.m_User = this;
    // A new system burns until it is told its kind.
    m_Resource.SetByName(GetResourceName(0));
    ApplyResource();
    UpdateContext();
}

ParticleSystemAnimatedOABB::~ParticleSystemAnimatedOABB() {
    // The sound goes in every phase, while the body is told only in the running phase.
    ReleaseSound();
    if (AnimatedOABBInPhase(PHASE_RUNNING))
        if (ModelDetailDynamic* model = GetModel()) {
            // Only the body that still counts this system as its own forgets it.
            if (m_Type == ModelAttachedParticles::kFlames && model->GetFlames() == this)
                model->OnFlamesEnded();
            else if (m_Type == ModelAttachedParticles::kSmoke && model->GetSmoke() == this)
                model->OnSmokeEnded();
        }
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemAnimatedOABB::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kParticleResource, m_Resource.GetKeptName()));
    set->Add(new PQVariableAbstractRef(kTargetModel));
    auto* rate = new PQVariableFloat(kRateFactor, m_RateFactor);
    // A bound variable is tied to its field: Store copies the property into the field when
    // reading, and Fetch copies the field back when writing. The resource name, the active flag
    // and the launch corners are not bound and are moved by hand.
    rate->Bind(&m_RateFactor);
    set->Add(rate);
    auto* life = new PQVariableFloat(kLifeTime, m_LifeTime);
    life->Bind(&m_LifeTime);
    set->Add(life);
    set->Add(new PQVariableBool(kActive, IsActive()));
    auto* group = new PQVariableSet(kAnimatedOABBQuickSaveGroup);
    group->Add(new PQVariableSetVector3(kLaunchMin));
    group->Add(new PQVariableSetVector3(kLaunchMax));
    auto* damage = new PQVariableFloat(kDamageTime, m_DamageTime);
    damage->Bind(&m_DamageTime);
    group->Add(damage);
    auto* type = new PQVariableInt(kType, m_Type);
    type->Bind(&m_Type);
    group->Add(type);
    auto* valid = new PQVariableBool(kModelRefValid, m_ModelRefValid);
    valid->Bind(&m_ModelRefValid);
    group->Add(valid);
    auto* scaleRate = new PQVariableFloat(kScaleRate, m_ScaleRate);
    scaleRate->Bind(&m_ScaleRate);
    group->Add(scaleRate);
    auto* scaleSize = new PQVariableFloat(kScaleSize, m_ScaleSize);
    scaleSize->Bind(&m_ScaleSize);
    group->Add(scaleSize);
    group->SetLocked(kVariableValueLocked);
    set->Add(group);
}

void ParticleSystemAnimatedOABB::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* name = set->FindAs<PQVariableString>(kParticleResource))
        if (!name->Get().empty() && name->Get() != m_Resource.GetKeptName()) {
            m_Resource.SetByName(name->Get());
            ApplyResource();
        }
    if (auto* rate = set->FindAs<PQVariableFloat>(kRateFactor)) rate->Store();
    if (auto* life = set->FindAs<PQVariableFloat>(kLifeTime)) life->Store();
    // A name that is no body leaves the body it burns on as it was.
    if (auto* target = set->FindAs<PQVariableAbstractRef>(kTargetModel))
        if (auto* model = target->GetTargetAs<ModelDetailDynamic>()) {
            m_Model = model;
            m_ModelRefValid = true;
        }
    if (auto* active = set->FindAs<PQVariableBool>(kActive)) SetActive(active->Get());
    if (AnimatedOABBInPhase(PHASE_QUICKSAVE_READ))
        if (auto* group = set->FindAs<PQVariableSet>(kAnimatedOABBQuickSaveGroup)) {
            // Store overwrites m_Type with whatever the save holds, so the old kind is kept aside
            // and put back if the new one is out of range.
            const int32_t type = m_Type;
            group->Store();
            if (m_Type < ModelAttachedParticles::kFlames || m_Type > kElectric) m_Type = type;
            auto* lo = group->FindAs<PQVariableSetVector3>(kLaunchMin);
            auto* hi = group->FindAs<PQVariableSetVector3>(kLaunchMax);
            // The box is replaced only when both corners are there; one alone could give a mixed
            // box.
            if (lo && hi) m_LaunchBox.Set(lo->GetValue(), hi->GetValue());
        }
}

void ParticleSystemAnimatedOABB::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* name = set->FindAs<PQVariableString>(kParticleResource)) name->SetValue(m_Resource.GetKeptName());
    if (auto* rate = set->FindAs<PQVariableFloat>(kRateFactor)) rate->Fetch();
    if (auto* life = set->FindAs<PQVariableFloat>(kLifeTime)) life->Fetch();
    if (auto* active = set->FindAs<PQVariableBool>(kActive)) active->SetValue(IsActive());
    if (AnimatedOABBInPhase(PHASE_QUICKSAVE_WRITE))
        if (auto* group = set->FindAs<PQVariableSet>(kAnimatedOABBQuickSaveGroup)) {
            // Fetch and the two corners need the group open; it is locked again right after.
            group->SetLocked(0);
            group->Fetch();
            if (auto* lo = group->FindAs<PQVariableSetVector3>(kLaunchMin)) lo->SetValue(m_LaunchBox.GetMin());
            if (auto* hi = group->FindAs<PQVariableSetVector3>(kLaunchMax)) hi->SetValue(m_LaunchBox.GetMax());
            group->SetLocked(kVariableValueLocked);
        }
}

// ---- Setting up ----------------------------------------------------------------------------------

void ParticleSystemAnimatedOABB::SetType(int type) {
    if (type < ModelAttachedParticles::kFlames || type > kElectric) return;
    m_Type = type;
    m_Resource.SetByName(GetResourceName(type));
    ApplyResource();
}

const char* ParticleSystemAnimatedOABB::GetResourceName(int type) {
    static const char* const kNames[] = {"AnimatedOABB_Fire_Resource", "AnimatedOABB_Smoke_Resource",
                                         "AnimatedOABB_Electric_Resource"};
    // The kind itself is the index, so the names must stay in the order of the kinds.
    return type >= ModelAttachedParticles::kFlames && type <= kElectric ? kNames[type] : "";
}

void ParticleSystemAnimatedOABB::ApplyResource() {
    const ResourceParticleAnimatedOABB* r = m_Resource.Get();
    // Noted even when null, so that Process sees a difference as soon as the resource turns up and
    // calls this again.
    m_Applied = r;
    if (!r) return;
    m_Template.m_Type = RenderTypeOf(r->m_ParticleType);
    m_Template.m_User = this;
    m_Template.m_Time = 0.0f;
    // The size scale is left out here; Update sets the scaled size in the same frame, before a new
    // particle is drawn.
    m_Template.m_Width = m_Template.m_Height = r->m_StartSize;
    m_Template.m_Colour = r->m_StartColour;
    // The old playable goes before m_Sound changes, and only flames get a new one.
    ReleaseSound();
    if (m_Type == ModelAttachedParticles::kFlames)
        m_Sound.SetByName(kFireSound);
    else
        m_Sound.Release();
    if (ResourceSound* sound = m_Sound.Get()) m_Playable = sound->CreatePlayable();
}

// The playable may already be gone, so it is looked up among the live ones instead of being used
// directly. It is stopped before it is destroyed, and the sound that made it destroys it when
// there is one.
void ParticleSystemAnimatedOABB::ReleaseSound() {
    AudioPlayable* playable = AudioPlayable::FindLive(m_Playable);
    m_Playable = nullptr;
    if (!playable) return;
    AudioPlayableManager::Instance().Stop(playable);
    if (ResourceSound* maker = playable->GetCreator())
        maker->DestroyPlayable(playable);
    else
        delete playable;
}

void ParticleSystemAnimatedOABB::SetBox(const AABoundingBox& box) {
    m_LaunchBox.Set(box.GetMin(), box.GetMax());
}

// Sets the emitting body and scales for its volume. m_ModelRefValid is left as it is; while that
// is false, a body that dies does not end the system, which falls back to the launch box.
void ParticleSystemAnimatedOABB::SetModel(ModelDetailDynamic* model) {
    m_Model = model;
    m_ScaleRate = m_ScaleSize = 1.0f;
    if (!model || model->GetComponentBoxCount() == 0) return;
    // A body of no volume (or a broken one) keeps the scales at 1: no endless rate.
    const float twice = 2.0f * BodyVolume(*model);
    if (!(twice > 0.0f) || !std::isfinite(twice)) return;
    // A volume of 0.5 keeps both scales at 1. A volume of 8 gives twice = 16, a size scale of 2
    // and a rate scale of 0.25. Emission is volume times rate, so a body 16 times as large sends
    // up only 4 times the particles, each with 4 times the area.
    m_ScaleSize = std::pow(twice, 0.25f);
    m_ScaleRate = 1.0f / std::sqrt(twice);
}

// m_Model may point at a body that has died, so every use goes through this lookup, which gives
// null in that case.
ModelDetailDynamic* ParticleSystemAnimatedOABB::GetModel() const {
    return ObjectRegistry::Instance().FindLiveAs<ModelDetailDynamic>(m_Model);
}

AABoundingBox ParticleSystemAnimatedOABB::GetParticleWorldBox() const {
    if (ModelDetailDynamic* model = GetModel()) return model->GetWorldBox();
    return m_LaunchBox;
}

// Safe to call again: one delete event is queued, and Process does nothing from then on.
void ParticleSystemAnimatedOABB::End() {
    if (m_Ending) return;
    m_Ending = true;
    new EventDeleteAbstract(this, 0.0);
}

void ParticleSystemAnimatedOABB::OnProcessActiveChanged(bool active) {
    ParticleSystemActor::OnProcessActiveChanged(active);
    if (active) {
        // A switch-on from outside cancels the fading out, whereas the one made below must not;
        // m_Reactivating tells them apart.
        if (!m_Reactivating) m_SwitchedOff = false;
        return;
    }
    // With no particles left the switch-off simply stands. Process relies on this when it turns
    // the system off after the last particle.
    if (m_Burning.empty()) return;
    // Off with particles alive: it stays on, without emitting, until they are gone.
    m_SwitchedOff = true;
    m_Reactivating = true;
    SetActive(true);
    m_Reactivating = false;
}

// ---- Per frame -------------------------------------------------------------------------------------

int ParticleSystemAnimatedOABB::EmitCount(float volume, float rate, float step) {
    // The whole part is emitted for certain and the rest by chance: n = 2.3 gives two particles
    // and a third in about 30 of 100 frames. Small boxes thus keep their average rate, where
    // rounding down would give them nothing.
    float n = volume * rate * step;
    if (!(n > 0.0f)) return 0;
    // The cap also protects the loop: subtracting 1 from an infinite or very large float leaves it
    // unchanged, and the loop would never finish.
    if (n >= float(kMaxEmittedPerBox)) return kMaxEmittedPerBox;
    int count = 0;
    while (n > 0.0f) {
        if (n >= 1.0f || ParticleRandomUnit() < n) ++count;
        n -= 1.0f;
    }
    return count;
}

void ParticleSystemAnimatedOABB::CollectSources(std::vector<Source>& out) const {
    out.clear();
    ModelDetailDynamic* model = GetModel();
    if (!model) {
        // With no body the launch box counts as world space, hence no matrix.
        out.push_back({m_LaunchBox.GetMin(), m_LaunchBox.GetMax(), nullptr});
        return;
    }
    const size_t count = model->GetComponentBoxCount();
    const std::vector<Matrix44>* matrices = model->GetComponentMatrices();
    for (size_t i = count > 1 ? 1 : 0; i < count; ++i) {
        Source source{};
        model->GetComponentBox(i, source.minimum, source.maximum);
        // A box without a matrix of its own is taken as it stands. The pointer leads into the
        // body's own list, so sources are collected anew for each use and not kept.
        source.matrix = matrices && i < matrices->size() ? &(*matrices)[i] : nullptr;
        out.push_back(source);
    }
}

void ParticleSystemAnimatedOABB::Emit(const Source& source, float rate, float step,
                                      const ResourceParticleAnimatedOABB& r) {
    const Vec3 d = source.maximum - source.minimum;
    // Written as a negation so that a box with NaN corners is refused along with one that is too
    // large.
    if (!(Vec3Length(d) < kMaxBoxExtent)) return;
    const int count = EmitCount(d.x * d.y * d.z, rate, step);
    const float s = r.m_Random;
    for (int i = 0; i < count; ++i) {
        // The reference holds only for this pass of the loop, since the next emplace_back may move
        // the vector.
        ParticleMoving& p = m_Burning.emplace_back(m_Template);
        const float r1 = ParticleRandomUnit();
        const float r2 = ParticleRandomUnit();
        const float r3 = ParticleRandomUnit();
        // A random point of the box in its own space. Once placed in the world, the particle no
        // longer follows the body.
        const Vec3 local = source.minimum + Vec3{r3 * d.x, r2 * d.y, r1 * d.z};
        if (source.matrix)
            TransformPoint(local, *source.matrix, p.m_Position);
        else
            p.m_Position = local;
        const float r4 = ParticleRandomUnit();
        const float r5 = ParticleRandomUnit();
        const float r6 = ParticleRandomUnit();
        // Each axis gets a speed between -s / 2 and s / 2, so the cloud has no drift of its own;
        // gravity and wind supply that in Update.
        p.m_Velocity = {(0.5f - r6) * s, (0.5f - r5) * s, (0.5f - r4) * s};
        // Two bits mirror the texture in u and v, so neighbours differ without further draws.
        const uint32_t bits = ParticleRandomR250();
        p.m_U0 = bits & 1u ? r.m_MinU : r.m_MaxU;
        p.m_U1 = bits & 1u ? r.m_MaxU : r.m_MinU;
        p.m_V0 = bits & 2u ? r.m_MinV : r.m_MaxV;
        p.m_V1 = bits & 2u ? r.m_MaxV : r.m_MinV;
    }
}

void ParticleSystemAnimatedOABB::Update(float step, const ResourceParticleAnimatedOABB& r) {
    const float s0 = r.m_StartSize * m_ScaleSize;
    const float s1 = r.m_EndSize * m_ScaleSize;
    const float life = r.m_Life;
    const Atmospherics* air = Atmospherics::Existing();
    // The tuning taken once: each store into a particle could alias it, so read in the loop it
    // was read again for every particle.
    const float fall = r.m_Gravity * step * 10.0f;
    const float pull = step * r.m_Drag;
    const ByteFloats startColour(r.m_StartColour), endColour(r.m_EndColour);
    bool first = true;
    // Living particles are moved down over dead ones in a single pass, so they keep their order
    // and the vector is cut once at the end.
    size_t kept = 0;
    for (size_t i = 0; i < m_Burning.size(); ++i) {
        ParticleMoving& p = m_Burning[i];
        // Particles emitted this frame are aged by the full step as well.
        p.m_Time += step;
        const float t = p.m_Time / life;
        // A life of 0 (or none at all) ends the particle at once.
        if (!(t < 1.0f)) continue;
        const float f = 1.0f - t;
        // The size changes fast at first and then levels off: from 1 to 3 at t = 0.5 it is already
        // 1 + 0.75 * 2 = 2.5.
        p.m_Width = p.m_Height = s0 + (1.0f - f * f) * (s1 - s0);
        p.m_Velocity.y -= fall;
        const Vec3 wind = air ? air->SampleWindAtHeight(p.m_Position, ParticleRandomGenerator()) : Vec3{0, 0, 0};
        // Drag pulls the velocity toward the wind by the fraction pull: 0.1 closes a tenth of the
        // gap. With no atmosphere the wind is 0, and drag only slows the particle.
        p.m_Velocity += (wind - p.m_Velocity) * pull;
        p.m_Position += p.m_Velocity * step;
        p.m_Colour = Blend(startColour, endColour, t);
        // The first living particle starts the box afresh, so it can shrink again and does not
        // keep last frame's corners.
        if (first) ResetBounds(p.m_Position);
        GrowBounds(p.m_Position);
        first = false;
        if (kept != i) m_Burning[kept] = p;
        ++kept;
    }
    m_Burning.resize(kept);
    if (first) {
        // Nothing alive: the box shrinks to the middle of where it burns.
        const AABoundingBox where = GetParticleWorldBox();
        ResetBounds((where.GetMin() + where.GetMax()) * 0.5f);
    }
}

// Needs the bounds of this frame, so it runs after Update. One check is made per interval whether
// or not the player is near, and the heat is a fixed amount per hit, so a shorter interval burns
// faster.
void ParticleSystemAnimatedOABB::BurnPlayer(float step, const ResourceParticleAnimatedOABB& r) {
    ModelDetailDynamic* model = GetModel();
    if (!(r.m_FireDamageFactor > 0.0f) || !model) return;
    m_DamageTime -= step;
    if (m_DamageTime > 0.0f) return;
    // An interval of 0 or less checks every frame.
    m_DamageTime = m_DamageInterval > 0.0f ? m_DamageTime + m_DamageInterval : 0.0f;
    AIManager* manager = AIManager::GetCurrent();
    auto* player = manager ? dynamic_cast<WorldObject*>(manager->GetPlayer(0)) : nullptr;
    if (!player) return;
    AABoundingBox mine;
    mine.Set(m_BoxMinimum, m_BoxMaximum);
    const AABoundingBox& theirs = player->GetWorldBox();
    // A cheap test against the whole cloud comes first; the separate boxes are tried only if it
    // overlaps the player.
    if (!theirs.Overlaps(mine)) return;
    const Vec3 middle = (m_BoxMinimum + m_BoxMaximum) * 0.5f;
    // m_Sources is shared with the emitting loop in Process, which has finished by now. It is
    // filled again because that loop is skipped when the system is switched off.
    CollectSources(m_Sources);
    for (const Source& source : m_Sources) {
        const Vec3 local = (source.minimum + source.maximum) * 0.5f;
        Vec3 centre = local;
        if (source.matrix) TransformPoint(local, *source.matrix, centre);
        CollisionQuery sphere;
        // A sphere that does not move, its radius the box's full diagonal: a box of 3 by 4 by 0
        // gets a radius of 5, so heat reaches past its sides.
        sphere.Set(centre, centre, Vec3Length(source.maximum - source.minimum), 1.0f, 1.0f, 1.0f);
        if (!sphere.TestAABB(theirs, false)) continue;
        const Vec3 away = centre - middle;
        const float length = Vec3Length(away);
        // The push points from the middle of the cloud to the box. When the two coincide there is
        // no direction to normalise, so it points straight up.
        DamageInfo info(centre, length > 0.0f ? away * (1.0f / length) : Vec3{0, 1, 0}, middle, nullptr, 1.0f);
        info.m_Intensity[DAMAGETYPE_HEAT] = r.m_FireDamageFactor * m_DamageAmount;
        player->ApplyDamage(info);
        // The first box that touches ends the search, so standing in several boxes does not
        // multiply the heat.
        return;
    }
}

void ParticleSystemAnimatedOABB::UpdateSound() {
    AudioPlayable* playable = AudioPlayable::FindLive(m_Playable);
    // A sound that came after the system makes its playable now.
    if (!playable && m_Type == ModelAttachedParticles::kFlames)
        if (ResourceSound* sound = m_Sound.Get()) m_Playable = playable = sound->CreatePlayable();
    if (!playable) return;
    const Vec3 middle = (m_BoxMinimum + m_BoxMaximum) * 0.5f;
    if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) placed->SetPosition(middle);
    // The fire is kept going by playing the sound again whenever it has finished, until
    // m_SoundStopped forbids it.
    if (playable->IsPlaying() || m_SoundStopped) return;
    // Each restart takes a new pitch; cosmetic, so from the particles' own generator.
    const double x = double(ParticleRandomUnit()) * 2.0 - 1.0;
    playable->SetFrequency(ResourceSound::ClampedFrequency(double(AudioManager::kSampleRate) * std::pow(kPitchStep, x)));
    AudioPlayableManager::Instance().Play(playable, kSoundFlags, nullptr, 0);
}

void ParticleSystemAnimatedOABB::Process() {
    if (m_Ending) return;
    // The level's property set (and the name's reference in it) is freed once the level has
    // loaded: the body named is followed through the registry, which knows when it died.
    if (m_ModelRefValid && !GetModel()) {
        m_RateFactor = 0.0f;
        m_Model = nullptr;
        End();
        return;
    }
    // A resource that came after the system is taken up now.
    if (m_Resource.Get() != m_Applied) ApplyResource();
    const ResourceParticleAnimatedOABB* r = m_Resource.Get();
    ModelDetailDynamic* model = GetModel();
    if (!r || (model && model->GetComponentBoxCount() == 0)) {
        SetActive(false);
        return;
    }
    // Comes before the distance test, so the sound is still placed and restarted while the
    // particles are frozen far away.
    UpdateSound();
    m_Culled = false;
    // An empty system skips the test, so it can emit its first particles at any distance. Once
    // culled with particles alive it stands still: no emission, no ageing and no countdown of
    // m_LifeTime.
    if (!m_Burning.empty()) {
        const Vec3 d = (m_BoxMinimum + m_BoxMaximum) * 0.5f - View::GetCameraPosition();
        const float reach = r->m_DontDrawProcessDist;
        m_Culled = Vec3Dot(d, d) > reach * reach;
        if (m_Culled) return;
    }
    const float dt = float(GameTime::GetSessionStep());
    // A switched-off system stops emitting here, while Update below lets its remaining particles
    // burn out.
    if ((m_LifeTime < kEndless || m_LifeTime > 0.0f) && !m_SwitchedOff) {
        const float rate = r->m_Rate * m_ScaleRate * m_RateFactor;
        CollectSources(m_Sources);
        for (const Source& source : m_Sources) Emit(source, rate, dt, *r);
    }
    Update(dt, *r);
    BurnPlayer(dt, *r);
    // Only a lifetime above kEndless counts down. Once it is used up, the system waits for its
    // last particle before it ends, so nothing vanishes in full view. A switched-off system goes
    // idle below instead of being deleted.
    if (m_LifeTime > kEndless) {
        if (m_LifeTime > 0.0f) {
            m_LifeTime -= dt;
        } else if (m_Burning.empty() && !m_SwitchedOff) {
            if (AudioPlayable* playable = AudioPlayable::FindLive(m_Playable)) AudioPlayableManager::Instance().Stop(playable);
            // Keeps UpdateSound from starting the stopped sound again.
            m_SoundStopped = true;
            End();
        }
    }
    if (m_Burning.empty() && m_SwitchedOff) {
        // With no particles left, OnProcessActiveChanged lets this switch-off stand instead of
        // turning the system back on.
        SetActive(false);
        m_SwitchedOff = false;
    }
    UpdateContext();
}

void ParticleSystemAnimatedOABB::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (m_Culled || !m_Visible) return;
    // All particles are copies of one template, so a single list serves them all. The list takes
    // addresses inside m_Burning, valid only until the next Emit or Update changes the vector.
    ParticleBucket& list = lists[ParticleType::ListFor(m_Template.m_RenderList, m_Template.m_Type)];
    for (ParticleMoving& p : m_Burning) list.push_back(&p);
}

void ParticleSystemAnimatedOABB::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& p : m_Burning) list.push_back(&p);
}
