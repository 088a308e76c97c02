/*
 * Carries a decal request from the moment an effect makes it to the moment it is due. Setup fills
 * the fields and queues the event, and Execute later spawns the world decal or drops the request
 * without a trace. The variable methods move the same four values through a locked group of their
 * own, which only the two quick-save phases touch.
 */
#include "particles/systems/EventDecal.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "particles/systems/ParticleRandom.h"
#include "render/effects/ResourceDecal.h"
#include "render/scene/RenderManager.h"
#include "world/WorldObjectDecal.h"

PQ_REGISTER_BUILDER(EventDecal, 0);

namespace {

const char* const kQuickSaveGroup = "m_pPQVS_QUICKSAVE";
const char* const kResource = "m_pResource";
const char* const kPosition = "m_Pos";
const char* const kDirection = "m_Dir";
const char* const kSize = "m_Size";
constexpr int kAdaptiveEffects = 3;

}  // namespace

void EventDecal::Setup(double time, ResourceDecal* decal, const Vec3& position, const Vec3& normal, float size) {
    m_pResource = decal;
    m_Pos = position;
    m_Dir = normal;
    m_Size = size;
    // Queued last, when the fields already hold the values Execute will use.
    Schedule(time);
}

bool EventDecal::PlacesDecal(int effectQuality, unsigned framesPerSecond) {
    // At quality 3 a rate of 30 gives false and 31 gives true; at quality 2 even a rate of 10
    // gives true.
    return !(effectQuality == kAdaptiveEffects && framesPerSecond <= kAdaptiveFrameRateFloor);
}

void EventDecal::Execute() {
    RenderManager* renderer = RenderManager::FindInstance();
    // Without a renderer the rate counts as 0, so quality 3 places nothing while other qualities
    // are unaffected.
    const unsigned rate = renderer ? renderer->GetStatistics().framesPerSecond : 0u;
    if (!PlacesDecal(WorldObjectDecal::GetEffectQuality(), rate)) return;
    // A level change may have deleted the decal since the event was made.
    ResourceDecal* decal = ObjectRegistry::Instance().FindLiveAs<ResourceDecal>(m_pResource);
    if (!decal) return;
    // A negative size asks for the decal's random size, drawn here from the particles' own
    // generator: a splat is cosmetic and must not move the game's sequence.
    float size = m_Size;
    // Average 2 and range 1 give 2.5 for a draw of 0, 2 for 0.5, and close to 1.5 as the draw
    // nears 1. A size of exactly 0 is not negative and is passed on as it is.
    if (size < 0.0f) size = decal->m_SizeAverage + decal->m_SizeRange * (0.5f - ParticleRandomUnit());
    WorldObjectDecal::Spawn(decal, m_Pos, m_Dir, size);
}

void EventDecal::DeclareVariables() {
    Event::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    GetVariableSet()->Add(group);
    group->Add(new PQVariableAbstractRef(kResource));
    group->Add(new PQVariableSetVector3(kPosition));
    group->Add(new PQVariableSetVector3(kDirection));
    group->Add(new PQVariableFloat(kSize));
    // Locked once its members are in; WriteVariables lifts the lock around its own updates.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void EventDecal::ReadVariables() {
    Event::ReadVariables();
    if (!m_QuickSave || ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    // A variable that is not found leaves its field as it was, here and in the three lines below.
    if (auto* v = m_QuickSave->FindAs<PQVariableAbstractRef>(kResource)) m_pResource = v->GetTargetAs<ResourceDecal>();
    if (auto* v = m_QuickSave->FindAs<PQVariableSetVector3>(kPosition)) m_Pos = v->GetValue();
    if (auto* v = m_QuickSave->FindAs<PQVariableSetVector3>(kDirection)) m_Dir = v->GetValue();
    if (auto* v = m_QuickSave->FindAs<PQVariableFloat>(kSize)) m_Size = v->Get();
}

void EventDecal::WriteVariables() {
    Event::WriteVariables();
    if (!m_QuickSave || ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    m_QuickSave->SetLocked(0);
    // The pointer may have outlived its decal, so it is looked up among the live objects before
    // the reference takes it.
    if (auto* v = m_QuickSave->FindAs<PQVariableAbstractRef>(kResource))
        v->Set(ObjectRegistry::Instance().FindLiveAs<ResourceDecal>(m_pResource), true);
    if (auto* v = m_QuickSave->FindAs<PQVariableSetVector3>(kPosition)) v->SetValue(m_Pos);
    if (auto* v = m_QuickSave->FindAs<PQVariableSetVector3>(kDirection)) v->SetValue(m_Dir);
    if (auto* v = m_QuickSave->FindAs<PQVariableFloat>(kSize)) v->SetValue(m_Size);
    // Every path that lifted the lock reaches this line, as nothing returns in between.
    m_QuickSave->SetLocked(kVariableValueLocked);
}
