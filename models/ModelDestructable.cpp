/*
 * Takes a placed object from its first hit to its remains. Reading the properties or setting a
 * resource ends in ApplyResource, which picks the look by the health and copies the resource's
 * body settings onto the dynamic model. Hits enter through ApplyDamage: the base class reacts
 * first, then the health drops, and at 0 or below Destroy swaps the look and makes the pieces, the
 * sound and the bonus ammunition. While the object burns, Process sends heat through the same
 * ApplyDamage, so fire and shots destroy it by one path.
 */
#include "models/ModelDestructable.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "models/ModelHooks.h"
#include "platform/math/Math.h"
#include "world/AITypeID.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ModelDestructable);

namespace {

const char* const kResource = "DestructableObjectResource";
const char* const kBonusAmmo = "BonusAmmoPickupResource";
const char* const kBonusAmmoNum = "BonusAmmoNum";
const char* const kHealth = "Health";
// DeclareVariables below does not add this one; ApplyResource only reads it and takes its absence
// as true.
const char* const kRender = "Render";
constexpr float kPi = 3.14159265f;

// A uniform draw in [-pi, pi).
float RandomAngle() {
    // A draw of 0.75 gives (1.5 - 1) * pi, a quarter turn.
    return (RandomUnitR250() * 2.0f - 1.0f) * kPi;
}

}  // namespace

ModelDestructable::ModelDestructable() { SetActive(false); }

// ---- Properties -----------------------------------------------------------------------------

void ModelDestructable::DeclareVariables() {
    ModelDetailDynamic::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kResource));
    set->Add(new PQVariableAbstractRef(kBonusAmmo));
    set->Add(new PQVariableInt(kBonusAmmoNum, m_BonusAmmoNum));
    set->Add(new PQVariableFloat(kHealth, m_Health));
}

void ModelDestructable::ReadVariables() {
    ModelDetailDynamic::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* resource = set->FindAs<PQVariableAbstractRef>(kResource)) m_Resource.SetByName(resource->ToString());
    if (auto* ammunition = set->FindAs<PQVariableAbstractRef>(kBonusAmmo))
        m_BonusAmmo.Set(ammunition->GetTargetAs<ResourceObject>());
    if (auto* count = set->FindAs<PQVariableInt>(kBonusAmmoNum)) SetBonusAmmoNum(count->Get());
    if (auto* health = set->FindAs<PQVariableFloat>(kHealth)) m_Health = health->Get();
    // Comes last: the look depends on the health just read, and the resource's Movable, Density,
    // Flamable and Explosive must replace those the base class read.
    ApplyResource();
}

void ModelDestructable::WriteVariables() {
    ModelDetailDynamic::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* resource = set->FindAs<PQVariableAbstractRef>(kResource)) resource->Set(m_Resource.Get(), true);
    if (auto* ammunition = set->FindAs<PQVariableAbstractRef>(kBonusAmmo)) ammunition->Set(m_BonusAmmo.Get(), true);
    if (auto* count = set->FindAs<PQVariableInt>(kBonusAmmoNum)) count->SetValue(m_BonusAmmoNum);
    if (auto* health = set->FindAs<PQVariableFloat>(kHealth)) health->SetValue(m_Health);
}

void ModelDestructable::SetDestructable(ResourceDestructableObject* resource) {
    m_Resource.Set(resource);
    ApplyResource();
}

void ModelDestructable::SetBonusAmmoNum(int32_t count) {
    // A count of -3 becomes 0 and 100 becomes 64, so the loop in ScatterAmmunition stays bounded
    // whatever a script asks for.
    m_BonusAmmoNum = std::clamp(count, int32_t(0), kMostBonusAmmo);
}

void ModelDestructable::ApplyResource() {
    ResourceDestructableObject* resource = m_Resource.Get();
    // Without a resource the look and the body settings stay as they were.
    if (!resource) return;
    // An object read with health 0 or less starts in its dead look. A resource of another class
    // casts to none and is handled as no model.
    auto* shown = dynamic_cast<ResourceObjectModel*>(m_Health > 0.0f ? resource->GetModelWhole() : resource->GetModelDead());
    SetModel(shown);
    RenModelInstance* instance = GetRenderInstance();
    if (shown && instance->GetModel()) {
        const auto* render = FindVariableSet() ? FindVariableSet()->FindAs<PQVariableBool>(kRender) : nullptr;
        SetRender(render ? render->Get() : true);
    } else {
        // Emptied and hidden, so that no earlier look stays on screen; being hidden also makes
        // ApplyDamage ignore hits.
        instance->SetModel(nullptr);
        instance->SetVisible(false);
    }
    m_DeadModel.Set(dynamic_cast<ResourceObjectModel*>(resource->GetModelDead()));
    m_PiecesModel.Set(dynamic_cast<ResourceObjectModel*>(resource->GetModelPieces()));
    // One setting feeds both: Explosive lets a blast light the body, Flamable lets heat do it.
    SetExplosive(resource->m_FlamingBits);
    SetFlamable(resource->m_FlamingBits);
    SetMovable(resource->m_Dynamic);
    SetDensity(resource->m_PieceDensity);
}

Abstract* ModelDestructable::GetIgniter() const {
    return ObjectRegistry::Instance().FindLive(m_Igniter);
}

// ---- Damage ---------------------------------------------------------------------------------

void ModelDestructable::ApplyDamage(DamageInfo& hit) {
    const RenModelInstance* instance = GetRenderInstance();
    if (instance && !instance->IsVisible()) return;
    // Runs before the health test, so remains that are still visible go on reacting to blasts and
    // heat after the object is destroyed.
    ModelDetailDynamic::ApplyDamage(hit);
    ResourceDestructableObject* resource = m_Resource.Get();
    // Keeps the destruction from happening twice. Written as a negation, it also turns away an
    // undefined health.
    if (!(m_Health > 0.0f) || !resource) return;
    float damage = resource->ComputeDamage(hit);
    // A hit that does not add up (an infinite or undefined figure) does no damage.
    if (!std::isfinite(damage)) damage = 0.0f;
    // Lowered before Destroy runs, so a blast from the pieces that comes back to this object finds
    // no health left and stops at the test above.
    m_Health -= damage;
    // The fire is lit before the remaining health is tested, so a killing hit can light it too;
    // Destroy then switches the per-frame work off again.
    if (damage > 0.0f && resource->m_SetOnFireAtHealthPercent && !GetFlames()) {
        UpdateAttachedParticles(0, 1.0f, 1.0f);
        SetActive(true);
        // Only the player is credited with the fire's damage.
        Abstract* aggressor = ObjectRegistry::Instance().FindLive(hit.m_pAggressor);
        auto* entity = dynamic_cast<WorldObject*>(aggressor);
        ColliderHost* host = GetColliderHost();
        // Assigned for each new fire, so a fire lit by anybody else, or with no collider host to
        // ask, clears an earlier igniter.
        m_Igniter = entity && host && host->IsA(entity, AITYPEID_PLAYER) ? aggressor : nullptr;
    }
    if (m_Health > 0.0f) return;
    Destroy(hit);
}

void ModelDestructable::Destroy(const DamageInfo& hit) {
    SetActive(false);
    // Taken once before the look changes, so the sound and the ammunition both start where the
    // whole object stood.
    const Vec3 deathPoint = GetWorldBox().GetCentre();
    const ModelHooks& hooks = GetModelHooks();
    if (hooks.countDestroyedObject) hooks.countDestroyedObject(this);
    RenModel* dead = m_DeadModel.Get() ? m_DeadModel.Get()->GetRenderModel() : nullptr;
    if (dead) {
        RenModelInstance* instance = GetRenderInstance();
        instance->SetModel(dead);
        instance->SetVisible(true);
        // The remains carry the same collision flag as the thrown pieces.
        GetCollisionInfo().SetFlags(COLTYPE_BULLET);
    } else {
        // Deleted when the event queue next runs, not inside the hit that destroyed it.
        new EventDeleteAbstract(this, 0.0);
    }
    // These calls still read the object's members, which works without a dead look too, because
    // the deletion is only queued.
    ThrowPieces(hit);
    PlayDeathSound(deathPoint);
    ScatterAmmunition(deathPoint);
}

// Builds a separate dynamic model at this object's place, turns it into a rag doll and then
// strikes it, first with the resource's own blast, if it has one, and then with the hit that
// destroyed the object.
void ModelDestructable::ThrowPieces(const DamageInfo& hit) {
    ResourceObjectModel* model = m_PiecesModel.Get();
    // A model that did not load has no render model.
    RenModel* render = model ? model->GetRenderModel() : nullptr;
    ResourceDestructableObject* resource = m_Resource.Get();
    if (!render || !resource) return;
    auto* pieces = new ModelDetailDynamic;
    pieces->SetModel(model);
    RenModelInstance* instance = pieces->GetRenderInstance();
    instance->SetVisible(true);
    pieces->GetCollisionInfo().SetFlags(COLTYPE_BULLET);
    pieces->SetMatrix(GetMatrix());
    std::vector<Matrix44>& matrices = instance->GetMatrices();
    const std::vector<Matrix44>& parts = render->GetPartTransforms();
    // Matrix 0 is the root; matrix i takes rest transform i - 1 placed by the root. Four matrices
    // and three parts fill entries 1, 2 and 3, and the second test stops early when there are
    // fewer parts.
    for (size_t i = 1; i < matrices.size() && i - 1 < parts.size(); ++i)
        matrices[i] = MatrixMultiply(parts[i - 1], matrices[0]);
    pieces->SetDensity(resource->m_PieceDensity);
    // Set before the blows below, so that blast or heat in them can light the pieces.
    pieces->SetFlamable(resource->m_FlamingBits);
    pieces->SetExplosive(resource->m_FlamingBits);
    // With a rag doll already present, ApplyBlastAndHeat pushes it directly, without asking for
    // Movable or the breakout force.
    pieces->StartRagDoll();
    if (resource->m_BlastStrength > 0.0f) {
        DamageInfo blast(hit.m_Pos, hit.m_Normal, hit.m_Pos, ObjectRegistry::Instance().FindLive(hit.m_pAggressor), 1.0f);
        blast.m_Intensity[DAMAGETYPE_BLAST] = resource->m_BlastStrength;
        // Only an exploding resource sends the blast into the world around; otherwise it strikes
        // just the pieces.
        if (resource->m_BlastExplode) {
            const ModelHooks& hooks = GetModelHooks();
            if (hooks.triggerExplosion) hooks.triggerExplosion(hit.m_Pos, resource->m_BlastExplodeRadius);
            ColliderBlast around(blast, 0.0f, resource->m_BlastExplodeRadius, this, true, true);
            WorldQueryManager::Instance().Collide(around, nullptr);
        }
        pieces->ApplyDamage(blast);
    }
    // ApplyDamage takes a reference it may change, and the caller's hit is constant.
    DamageInfo copy = hit;
    pieces->ApplyDamage(copy);
}

void ModelDestructable::PlayDeathSound(const Vec3& at) {
    ResourceDestructableObject* resource = m_Resource.Get();
    ResourceSound* sound = resource ? resource->GetSoundDeath() : nullptr;
    AudioPlayable* playable = sound ? sound->CreatePlayable() : nullptr;
    if (!playable) return;
    if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) placed->SetPosition(at);
    // Handed back to its sound once it is over, rather than kept to the end of the level.
    AudioPlayableManager::Instance().Play(playable, play_flags::kPlayReleased, nullptr, 0);
}

void ModelDestructable::ScatterAmmunition(const Vec3& at) {
    ResourceObject* ammunition = m_BonusAmmo.Get();
    const ModelHooks& hooks = GetModelHooks();
    if (m_BonusAmmoNum <= 0 || !ammunition || !hooks.createAmmoBundle) return;
    // The fourth root makes speed grow slowly with the count: 1 bundle gives about 2.7 and 64 give
    // about 7.5.
    const float spread = std::pow(float(m_BonusAmmoNum) * 50.0f, 0.25f);
    for (int32_t item = 0; item < m_BonusAmmoNum; ++item) {
        ModelDetailDynamic* bundle = hooks.createAmmoBundle(ammunition);
        if (!bundle) continue;
        // Drawn into locals one by one, because C++ does not fix the order in which call arguments
        // are evaluated, and the random sequence would depend on it.
        const float yaw = RandomAngle();
        const float pitch = RandomAngle();
        const float roll = RandomAngle();
        Matrix44 placed = MatrixRotationYawPitchRoll(yaw, pitch, roll);
        placed.m[3][0] = at.x;
        placed.m[3][1] = at.y;
        placed.m[3][2] = at.z;
        bundle->SetMatrix(placed);
        bundle->StartRagDoll();
        if (RagDoll* ragDoll = bundle->GetRagDoll()) {
            const float u1 = RandomUnitR250();
            const float u2 = RandomUnitR250();
            const float u3 = RandomUnitR250();
            // Sideways speeds lie around 0 and the y part is never negative: with a spread of 2.7,
            // x and z run from -1.35 to 1.35 and y from 0 to 2.7.
            ragDoll->SetBoneVelocity({(u1 - 0.5f) * spread, u2 * spread, (u3 - 0.5f) * spread});
        }
    }
}

// ---- Burning --------------------------------------------------------------------------------

void ModelDestructable::Process() {
    ResourceDestructableObject* resource = m_Resource.Get();
    // Also ends the processing that the base class's "Active" property may have switched on for an
    // object that is not burning.
    if (!(m_Health > 0.0f) || !resource || !GetFlames()) {
        SetActive(false);
        return;
    }
    const Vec3 centre = GetWorldBox().GetCentre();
    DamageInfo heat(centre, {0, 1, 0}, centre, GetIgniter(), 1.0f);
    const GameTime* clock = GameTime::GetSessionClock();
    // Scaled by the step, so the burn rate does not depend on the frame rate: a step of 0.02 at 10
    // gives 0.2 a frame, 10 over a second. Without a clock the heat is 0.
    heat.m_Intensity[DAMAGETYPE_HEAT] = float(clock ? clock->GetStep() : 0.0) * resource->m_SelfDamageWhenOnFire;
    // This call may destroy the object from within its own Process; the queued deletion leaves it
    // alive until the call returns.
    ApplyDamage(heat);
}
