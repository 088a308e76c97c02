/*
 * Sets off a flip-book explosion by two routes that meet in GoOff: Trigger for code, and
 * OnProcessActiveChanged for a placed one switched on during play. GoOff starts the inherited
 * animation and then asks for the flash light, which Process dims against the inherited start and
 * end times. The placed route adds damage and thrown-up ground, both centred on the exact
 * m_Position while the fireball is jittered. The property methods carry the same public fields to
 * and from the variable set, so what ReadVariables leaves in them is what the placed route uses.
 */
#include "particles/systems/ParticleSystemExplosion.h"

// The ground a placed charge throws up.
#include "particles/systems/ParticleSystemBlastCloud.h"

#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/GameTime.h"
#include "core/RandomR250.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldObjectLight.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemExplosion, 1);

namespace {

using bound_variables::BoundBool;
using bound_variables::BoundFloat;

const char* const kExplosionResource = "ExplosionParticleResource";
// The jitter: draws in [-0.5, 0.5) times this.
constexpr float kJitter = 0.1f;

// The jitter of an explosion set off in code is drawn from the game's generator: the recorded
// fights count on its three draws. A placed explosion's, and everything else an explosion draws,
// come from the particles' own.
float ExplosionCentred() {
    return RandomUnitR250() - 0.5f;
}

float CentredCosmetic() {
    return ParticleRandomUnit() - 0.5f;
}

bool ExplosionInPhase(int phase) {
    return ObjectRegistry::Instance().GetPhase() == phase;
}

}  // namespace

ParticleSystemExplosion::ParticleSystemExplosion() {
    m_Resource.SetByName(kDefaultResource);
}

ParticleSystemExplosion::~ParticleSystemExplosion() {
    // Outside the running phase the light is left alone. Get answers null for a light that has
    // already gone, so it is not deleted twice.
    if (ExplosionInPhase(PHASE_RUNNING))
        if (WorldObjectLight* light = m_Light.Get()) delete light;
}

WorldObjectLight* ParticleSystemExplosion::GetLight() const {
    return m_Light.Get();
}

void ParticleSystemExplosion::Trigger(const Vec3& position, float size) {
    // Each draw has its own statement, which fixes the order in which the generator is used. A
    // first draw of 0.75 gives a = 0.25 and moves z by 0.025.
    const float a = ExplosionCentred();
    const float b = ExplosionCentred();
    const float c = ExplosionCentred();
    GoOff(position + Vec3{c, b, a} * kJitter, size);
}

void ParticleSystemExplosion::GoOff(const Vec3& start, float size) {
    // Start comes first because BuildCollidables tests IsActive and places the light at
    // GetEffectPosition; the size is stored before that call because it becomes the light's range.
    Start(start, size, true, false);
    m_ExplosionSize = size;
    BuildCollidables();
}

void ParticleSystemExplosion::BuildCollidables() {
    // A light that still lives is kept, so calling this again makes no second one.
    if (!IsActive() || m_Light.Get() || ParticleDynamicLights() <= 0) return;
    auto* light = new WorldObjectLight;
    m_Light.Reset(light);
    const Vec3& at = GetEffectPosition();
    light->SetLight(LIGHT_POINT, {0, -1, 0}, at, m_ExplosionSize, 0.0f, {0.4f, 0.3f, 0.2f, 0.0f}, {0.9f, 0.9f, 0.6f, 0.0f},
                    {0, 0, 0, 0}, true);
    light->SetPriority(LIGHTPRIORITY_LOWEST);
    light->SetDynamic(true);
    light->SetInfluence(LIGHTINFLUENCE_BOTH);
    light->SetAttenuation(1.0f);
    light->SetEffectLight(true);
    light->SetOn(true);
    light->SetPosition(at);
    light->SetStorageClass(STORAGE_TRANSIENT);
}

void ParticleSystemExplosion::Process() {
    ParticleSystemAnimated::Process();
    WorldObjectLight* light = m_Light.Get();
    if (!light) return;
    const double span = m_EndTime - m_StartTime;
    // The share of the animation that has passed: from 10 to 12 seconds, at 10.5, f is 0.25 and a
    // size of 4 gives a range of 3. An empty or negative span gives 2, which falls outside 0 to 1
    // and puts the light out without a division by zero.
    const double f = span > 0.0 ? (GameTime::GetSessionGameTime() - m_StartTime) / span : 2.0;
    if (m_bLightOn && f >= 0.0 && f <= 1.0)
        light->SetRange(float(1.0 - f) * m_ExplosionSize);
    else
        light->SetOn(false);
}

void ParticleSystemExplosion::OnProcessActiveChanged(bool active) {
    ParticleSystemAnimated::OnProcessActiveChanged(active);
    // A change of state while a level is built or loaded sets nothing off.
    if (!active || !ExplosionInPhase(PHASE_RUNNING)) return;
    const float a = CentredCosmetic();
    const float b = CentredCosmetic();
    const float c = CentredCosmetic();
    GoOff(m_Position + Vec3{c, b, a} * kJitter, m_ExplosionSize);
    Blast();
    // A placed charge throws up the ground it lies on: a blast cloud as wide as its damage.
    if (m_DamageRadius > 0.0f) (new ParticleSystemBlastCloud)->Start(m_Position.x, m_Position.y, m_Position.z, m_DamageRadius);
}

void ParticleSystemExplosion::Blast() {
    // Written as a negated test so that a NaN radius or value also deals nothing. The blast cloud
    // asks for the radius alone, so a radius of 5 with a value of 0 still throws up ground.
    if (!(m_DamageRadius > 0.0f && m_DamageValue > 0.0f)) return;
    DamageInfo damage(m_Position, {0, 1, 0}, m_Position, nullptr, 1.0f);
    // Both kinds get the full value, not a share: 50 means 50 of blast and 50 of heat.
    damage.m_Intensity[DAMAGETYPE_BLAST] = m_DamageValue;
    damage.m_Intensity[DAMAGETYPE_HEAT] = m_DamageValue;
    ColliderBlast blast(damage, m_DamageRadius, m_ExplosionSize, nullptr, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemExplosion::DeclareVariables() {
    ParticleSystemAnimated::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kExplosionResource));
    auto* position = new PQVariableSet("Position");
    set->Add(position);
    // These variables are bound to the fields' addresses, so storing one writes straight into its
    // field. The read and write methods look them up by the same names and skip a name they don't
    // find.
    position->Add(BoundFloat("PosX", &m_Position.x));
    position->Add(BoundFloat("PosY", &m_Position.y));
    position->Add(BoundFloat("PosZ", &m_Position.z));
    set->Add(BoundFloat("Size", &m_ExplosionSize));
    set->Add(BoundFloat("DamageRadius", &m_DamageRadius));
    set->Add(BoundFloat("DamageValue", &m_DamageValue));
    set->Add(BoundBool("LightOn", &m_bLightOn));
}

void ParticleSystemExplosion::ReadVariables() {
    ParticleSystemAnimated::ReadVariables();
    // Done before the set is looked for, so an explosion without properties waits too.
    if (ExplosionInPhase(PHASE_BUILDING) || ExplosionInPhase(PHASE_PACKAGE)) SetActive(false);
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Copies taken before the stores below overwrite the fields; they are what a bad value falls
    // back to.
    const Vec3 position = m_Position;
    const float size = m_ExplosionSize, radius = m_DamageRadius, value = m_DamageValue;
    if (auto* group = FindMember<PQVariableSet>(set, "Position")) group->StoreAll();
    for (const char* name : {"Size", "DamageRadius", "DamageValue", "LightOn"})
        if (PQVariable* v = set->Find(name)) v->Store();
    // A value that is no number keeps the one before.
    const auto keep = [](float& field, float before) {
        // Infinity is turned away as well as NaN, but negative numbers pass. Each field is judged
        // alone: a bad PosY restores y and leaves the new x and z.
        if (!std::isfinite(field)) field = before;
    };
    keep(m_Position.x, position.x), keep(m_Position.y, position.y), keep(m_Position.z, position.z);
    keep(m_ExplosionSize, size), keep(m_DamageRadius, radius), keep(m_DamageValue, value);
    // A quick load has the resource from the flip-book's own group.
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kExplosionResource);
        v && !ExplosionInPhase(PHASE_QUICKSAVE_READ) && !v->GetKeptName().empty() && v->GetKeptName() != "_NULL_")
        m_Resource.SetByName(v->GetKeptName());
    UpdateContext();
}

void ParticleSystemExplosion::WriteVariables() {
    ParticleSystemAnimated::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* group = FindMember<PQVariableSet>(set, "Position")) group->FetchAll();
    for (const char* name : {"Size", "DamageRadius", "DamageValue", "LightOn"})
        if (PQVariable* v = set->Find(name)) v->Fetch();
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kExplosionResource)) {
        // Without a resource object at hand the kept name is written instead, so the choice of
        // resource survives the save.
        if (ResourceObject* held = m_Resource.GetResource())
            v->Set(held, true);
        else
            v->FromString(m_Resource.GetKeptName(), true);
    }
}
