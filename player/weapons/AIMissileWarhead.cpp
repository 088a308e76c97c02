/*
 * Moves a warhead one time step per frame and tests the stretch it covered, setting off a blast on
 * a hit or when its flight time runs out. Launch must come before the first Process, since it
 * supplies the owner, velocity and trail that the flight uses. Process hands the end point to
 * Explode, which raises m_Exploded and queues the deletion. The model and trail resource are
 * shared by all warheads through a user count kept by the constructor and destructor.
 */
#include "player/weapons/AIMissileWarhead.h"

#include <cmath>

#include "ai/AIEntity.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "platform/math/Math.h"
#include "player/weapons/ProjectileEffects.h"
#include "player/weapons/ProjectileTrail.h"
#include "render/models/RenModelInstance.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileWarhead, 0);

namespace {

constexpr int kWarheadProcessGroup = 2;

struct WarheadClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceParticleSmokeTrail> trail;
};

WarheadClassData& WarheadData() {
    // Allocated once and never deleted, so a warhead destroyed late in shutdown still finds its
    // count.
    static WarheadClassData* data = new WarheadClassData;
    return *data;
}

void AddClassUser() {
    WarheadClassData& data = WarheadData();
    // The test sees the count before the increment: the first user reads 0 and loads, the second
    // reads 1 and returns.
    if (data.users++ > 0) return;
    data.model.SetByName(AIMissileWarhead::kModelName);
    data.trail.SetByName(AIMissileWarhead::kTrailName);
}

void RemoveClassUser() {
    WarheadClassData& data = WarheadData();
    // A count already at zero stays there; going from 2 to 1 returns, and going from 1 to 0
    // releases.
    if (data.users <= 0 || --data.users > 0) return;
    // Released with their names, so that a level whose data lacks them leaves no wait behind.
    data.model.Release();
    data.trail.Release();
}

}  // namespace

int32_t AIMissileWarhead::GetClassUsers() { return WarheadData().users; }
AIEntity* AIMissileWarhead::GetOwner() const { return m_Owner.Get(); }
ParticleSystemSmokeTrail* AIMissileWarhead::GetTrail() const { return m_Trail.Get(); }

AIMissileWarhead::AIMissileWarhead() {
    AddClassUser();
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kWarheadProcessGroup);
    if (ResourceObjectModel* model = WarheadData().model.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    GetCollisionInfo().SetFlags(0);
}

AIMissileWarhead::~AIMissileWarhead() {
    // A warhead that never launched has no trail to let go of.
    EndTrail(m_Trail.Get());
    m_Trail.Reset(nullptr);
    RemoveClassUser();
}

void AIMissileWarhead::Launch(const Vec3& position, const Vec3& velocity, AIEntity* owner) {
    m_Owner.Reset(owner);
    m_Time = 0.0f;
    SetPosition(position);
    m_Velocity = velocity;
    if (ParticleSystemSmokeTrail* old = m_Trail.Get()) old->Release();
    auto* trail = new ParticleSystemSmokeTrail(WarheadData().trail);
    trail->SetAttachment(&GetMatrix(), {0, 0, 0});
    m_Trail.Reset(trail);
}

void AIMissileWarhead::Process() {
    // Gone off, it waits for its deletion at the next run of the event queue.
    if (m_Exploded) return;
    const float dt = float(GameTime::GetSessionStep());
    m_Time += dt;
    m_Velocity.y -= kGravity * dt;
    const float speed = Vec3Length(m_Velocity);
    // Gravity is added first, so drag acts on this frame's fall too. At speed 20 with a step of
    // 0.05 s the factor is 0.1 * 20 * 0.05 = 0.1, a tenth of the velocity.
    m_Velocity -= m_Velocity * (kDrag * speed * dt);
    const Vec3 from = GetPosition();
    Vec3 to = from + m_Velocity * dt;
    Collider path;
    // The query spans the whole step, not just its end, so a fast warhead cannot jump over a thin
    // object between two frames.
    path.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    path.m_Query.m_TypeMask = COLTYPE_OBJECT;
    if (WorldQueryManager::Instance().Collide(path, m_Owner.Get())) {
        // Unlike a rocket it stops on the surface itself.
        to = path.m_Query.m_Contact;
        Explode(to);
    } else if (m_Time > kLifetime) {
        Explode(to);
    }
    // Runs after an explosion as well, leaving the model at the blast point.
    SetPosition(to);
}

void AIMissileWarhead::Explode(const Vec3& at) {
    // Raised at once because the deletion is merely queued below; another Process before it would
    // otherwise explode again.
    m_Exploded = true;
    auto* explosion = new ParticleSystemExplosion;
    explosion->Trigger(at, kFallOffRadius);
    DamageInfo damage(at, {0, 1, 0}, at, m_Owner.Get(), 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = kBlastStrength;
    damage.m_Intensity[DAMAGETYPE_HEAT] = kHeatStrength;
    ColliderBlast blast(damage, kHotSpotRadius, kFallOffRadius, nullptr, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    new EventDeleteAbstract(this, 0.0);
}
