/*
 * Adds shared models, two contrails and bomb dropping to a flying vehicle. A user count ties the
 * shared resources to the living bombers: the first constructor names them and the last destructor
 * lets them go. Contrails are made in BuildCollidables or found again by ReadVariables in a
 * quick-save read, and the destructor releases them. DropBomb needs no stored velocity, as it
 * takes one from the flight curve.
 */
#include "ai/vehicles/AIBomber.h"

#include "ai/AIDiagnostic.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "ai/vehicles/AIMissileBomberBomb.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "models/ResourceObjectModel.h"
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"
#include "particles/resources/ResourceParticleConTrail.h"

PQ_REGISTER_BUILDER(AIBomber);

const Vec3 AIBomber::kConTrailOffsets[AIBomber::kConTrailCount] = {{-5.4f, -0.7f, 0.5f}, {5.4f, -0.7f, 0.5f}};

namespace {

// The name a reference to nothing carries: releasing by it leaves no name waiting.
const char* const kNoResource = "_NULL_";
const char* const kConTrailNames[AIBomber::kConTrailCount] = {"m_pConTrail_1", "m_pConTrail_2"};

struct ClassData {
    int users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceObjectModel> bombModel;
    ResourcePtr<ResourceParticleConTrail> conTrail;
};

ClassData& Data() {
    // Never destroyed: the references outlive every bomber.
    static ClassData* data = new ClassData;
    return *data;
}

}  // namespace

AIBomber::AIBomber() {
    // Must come before the model is used: for the first bomber this call is what names it. Inside
    // a constructor the call runs this class's version, even when a derived object is being built.
    AddClassUser();
    WearModel(Data().model.Get(), true);
}

AIBomber::~AIBomber() {
    for (auto& trail : m_pConTrail) {
        // The trail is released rather than deleted, because its vapour outlasts the bomber.
        if (ParticleSystemConTrail* live = trail.Get()) live->Release();
        trail.Set(nullptr);
    }
    RemoveClassUser();
}

int AIBomber::GetClassUserCount() {
    return Data().users;
}

void AIBomber::AddClassUser() {
    if (++Data().users == 1) LoadClassData();
}

void AIBomber::RemoveClassUser() {
    ClassData& data = Data();
    // From 2 the count falls to 1 and the data stays; from 1 it falls to 0 and the data is freed.
    // At 0 an extra call returns before counting, so the count never goes negative.
    if (data.users <= 0 || --data.users > 0) return;
    FreeClassData();
}

void AIBomber::LoadClassData() {
    ClassData& data = Data();
    data.model.SetByName(kModelName);
    data.bombModel.SetByName(kBombModelName);
    data.conTrail.SetByName(kConTrailName);
}

void AIBomber::FreeClassData() {
    ClassData& data = Data();
    // The references themselves stay in place, so a bomber made later can name them again through
    // LoadClassData.
    data.model.SetByName(kNoResource);
    data.bombModel.SetByName(kNoResource);
    data.conTrail.SetByName(kNoResource);
}

bool AIBomber::IsA(eAITypeID type) const {
    return type == AITYPEID_BOMBER || AIFlyingVehicle::IsA(type);
}

AIEntity* AIBomber::Clone() {
    // The constructor counts the copy as a class user of its own, which its destructor later takes
    // back.
    auto* copy = new AIBomber;
    CopyStateTo(copy);
    return copy;
}

void AIBomber::SetFlightSpeed(int32_t speed) {
    if (speed < 1 || speed > 3) return;
    // Speed 1 reads tuning 1380, 2 reads 1381 and 3 reads 1382, so the three speed entries must
    // stay consecutive and in this order.
    SetDesiredSpeed(airules::Tuning(TUNE_SPEED_SLOW + speed - 1));
}

float AIBomber::GetRotationRate() const {
    // The tuning is in degrees and the result in radians: 90 would come back as about 1.571.
    return airules::Tuning(TUNE_ROTATION_RATE) / kDegreesPerRadian;
}

ResourceSound* AIBomber::GetFlyBySound() const {
    ResourceObjectSFXBomber* set = ResourceObjectSFXBomber::GetInstance();
    return set ? set->GetSoundFlyBy() : nullptr;
}

ParticleSystemConTrail* AIBomber::GetConTrail(int index) const {
    return index >= 0 && index < kConTrailCount ? m_pConTrail[index].Get() : nullptr;
}

void AIBomber::BuildCollidables() {
    AIFlyingVehicle::BuildCollidables();
    // The model reference may have been empty when the constructor ran, so it is tried again here
    // and in ReadVariables. A model already worn is kept.
    if (!GetModel()) WearModel(Data().model.Get(), true);
    for (int i = 0; i < kConTrailCount; ++i) {
        ParticleSystemConTrail* trail = m_pConTrail[i].Get();
        // An existing trail is kept, so calling this again adds no more trails and only attaches
        // the same ones anew.
        if (!trail) {
            trail = new ParticleSystemConTrail(Data().conTrail);
            m_pConTrail[i].Set(trail);
        }
        trail->Follow(&GetMatrix(), kConTrailOffsets[i]);
    }
}

void AIBomber::Process() {
    // Tried on each call until a sound set exists, and before the base class runs so that it can
    // use the set in the same step.
    if (!GetEffectResource()) SetEffectResource(ResourceObjectSFXBomber::GetInstance());
    AIFlyingVehicle::Process();
}

AIMissileBomberBomb* AIBomber::DropBomb(bool napalm, WorldObject* target) {
    const double now = airules::Now();
    Matrix44 here, ahead;
    Evaluate(here, now, false);
    Evaluate(ahead, now + 0.001, false);
    const Vec3 position = aigeometry::Row(here, 3);
    // The velocity is the distance between two points on the curve 0.001 seconds apart, scaled to
    // one second: a shift of 0.05 gives about 50.
    const Vec3 velocity = (aigeometry::Row(ahead, 3) - position) * 999.99994f;
    // Written as a negation so that a NaN length also counts as at rest. The flag is not cleared
    // afterwards, so a bomber reports this once however often it is asked.
    if (!(Vec3Length(velocity) > 0.0f)) {
        if (!m_ToldAtRest) ReportAIDiagnostic("AIBomber " + GetName() + ": at rest, no bomb dropped");
        m_ToldAtRest = true;
        return nullptr;
    }
    auto* bomb = new AIMissileBomberBomb(Data().bombModel);
    bomb->Launch(position, velocity, napalm, target);
    return bomb;
}

// ---- Properties -----------------------------------------------------------------------------------

void AIBomber::DeclareVariables() {
    AIFlyingVehicle::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    GetVariableSet()->Add(group);
    for (const char* name : kConTrailNames) group->Add(new PQVariableAbstractRef(name));
    group->SetLocked(kVariableValueLocked);
}

void AIBomber::ReadVariables() {
    AIFlyingVehicle::ReadVariables();
    if (!GetModel()) WearModel(Data().model.Get(), true);
    // In other phases, and for dummies, the saved trail references are ignored and the current
    // trails stay.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || IsDummy()) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    // A reference that leads to no live contrail empties its slot, and the next BuildCollidables
    // fills it with a new trail.
    for (int i = 0; i < kConTrailCount; ++i)
        if (auto* v = FindMember<PQVariableAbstractRef>(group, kConTrailNames[i]))
            m_pConTrail[i].Set(ObjectRegistry::Instance().FindLiveAs<ParticleSystemConTrail>(v->GetTargetAs<Abstract>()));
}

void AIBomber::WriteVariables() {
    AIFlyingVehicle::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || IsDummy()) return;
    PQVariableSet* group = FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup);
    if (!group) return;
    // The group is locked except during these writes. Both early returns come before the
    // unlocking, so neither can leave it open.
    group->SetLocked(0);
    for (int i = 0; i < kConTrailCount; ++i)
        if (auto* v = FindMember<PQVariableAbstractRef>(group, kConTrailNames[i])) v->Set(m_pConTrail[i].Get(), true);
    group->SetLocked(kVariableValueLocked);
}
