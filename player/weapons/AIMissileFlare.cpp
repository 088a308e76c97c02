/*
 * Carries a burning flare through the world: each update adds gravity, tests the path ahead,
 * reflects the velocity on a hit and stores the new position. The particle system holds a pointer
 * to this object's matrix, so moving the object moves the flame with no copy per frame. MakeFlare
 * and ReadVariables both hand over that pointer when they take on a particle system, and the
 * destructor deletes the system or cuts the pointer. Once the particle system reports itself
 * finished, Process queues the deletion of the object.
 */
#include "player/weapons/AIMissileFlare.h"

#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "particles/systems/ParticleSystemFlare.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"
#include "resources/ResourcePtr.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileFlare, 0);

namespace {

constexpr int kFlareProcessGroup = 2;
const char* const kPos[3] = {"PosX", "PosY", "PosZ"};
const char* const kVel[3] = {"VelX", "VelY", "VelZ"};
const char* const kFlare = "Flare";

float& Component(Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

ParticleSystemFlare* AIMissileFlare::GetFlare() const { return m_Flare.Get(); }

AIMissileFlare::AIMissileFlare() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kFlareProcessGroup);
    ResourcePtr<ResourceObjectModel> model;
    model.SetByName(kModelName);
    if (ResourceObjectModel* found = model.Get()) SetModel(found);
    model.Release();
    GetRenderInstance()->SetVisible(true);
    GetCollisionInfo().SetFlags(0);
}

AIMissileFlare::~AIMissileFlare() {
    ParticleSystemFlare* flare = m_Flare.Get();
    // The particle system points at a matrix that dies with this object, so a live one must not be
    // left as it is: both branches below end that link.
    if (!flare) return;
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        delete flare;
    else
        flare->SetMatrix(nullptr);  // a level torn down deletes it; it must not follow this matrix
}

void AIMissileFlare::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    const Vec3 position = GetPosition();
    for (int i = 0; i < 3; ++i) set->Add(new PQVariableFloat(kPos[i], i == 0 ? position.x : (i == 1 ? position.y : position.z)));
    for (int i = 0; i < 3; ++i) set->Add(new PQVariableFloat(kVel[i], Component(m_Velocity, i)));
    set->Add(new PQVariableAbstractRef(kFlare));
}

void AIMissileFlare::ReadVariables() {
    WorldObjectModel::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Starts from the position the base class left, so a coordinate the data omits keeps its
    // value: with only "PosY" found, x and z stay.
    Vec3 position = GetPosition();
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kPos[i])) Component(position, i) = v->Get();
    SetPosition(position);
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kVel[i])) Component(m_Velocity, i) = v->Get();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kFlare))
        if (auto* flare = v->GetTargetAs<ParticleSystemFlare>()) {
            m_Flare.Reset(flare);
            flare->SetMatrix(&GetMatrix());
        }
}

void AIMissileFlare::WriteVariables() {
    WorldObjectModel::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    Vec3 position = GetPosition();
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kPos[i])) v->SetValue(Component(position, i));
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kVel[i])) v->SetValue(Component(m_Velocity, i));
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kFlare)) v->Set(m_Flare.Get(), true);
}

// Replaces what m_Flare points at without deleting it, so both callers first check that no live
// flare is there.
void AIMissileFlare::MakeFlare() {
    auto* flare = new ParticleSystemFlare;
    flare->SetMatrix(&GetMatrix());
    m_Flare.Reset(flare);
}

void AIMissileFlare::Launch(const Vec3& position, const Vec3& velocity) {
    SetPosition(position);
    m_Velocity = velocity;
    if (!m_Flare.Get()) MakeFlare();
}

void AIMissileFlare::Process() {
    if (!m_Flare.Get()) MakeFlare();
    const float dt = float(GameTime::GetSessionStep());
    // The velocity changes before it is used, so the new speed carries the whole step: from rest
    // with a step of 0.1 the velocity becomes -1 and the drop is 0.1.
    m_Velocity.y -= kGravity * dt;
    const Vec3 from = GetPosition();
    Vec3 to = from + m_Velocity * dt;
    // At rest there is no direction to reach along: the test covers the flare's own place.
    const Vec3 reach = Vec3LengthSq(m_Velocity) > 0.0f ? Vec3Normalize(m_Velocity) * kReach : Vec3{0, 0, 0};
    Collider path;
    path.m_Query.Set(from - reach, to + reach, 0.0f, 1.0f, 1.0f, 1.0f);
    if (WorldQueryManager::Instance().Collide(path, nullptr)) {
        const Vec3 normal = path.m_Query.m_Normal;
        // Stops kReach short of the contact, back along the incoming direction, so reach must be
        // taken before the velocity is reflected. Falling straight down onto y = 0, the flare
        // stops at y = 0.1.
        to = path.m_Query.m_Contact - reach;
        // Mirrors the velocity about the normal, then halves it: (4, -6, 0) on a floor with normal
        // (0, 1, 0) becomes (4, 6, 0), then (2, 3, 0).
        m_Velocity = (m_Velocity - normal * (2.0f * Vec3Dot(m_Velocity, normal))) * 0.5f;
    }
    SetPosition(to);
    if (!m_DeletionQueued && m_Flare.Get() && m_Flare.Get()->IsFinished()) {
        // Deletion comes through an event, so Process may run again before it; the flag keeps a
        // second event from being queued.
        m_DeletionQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}
