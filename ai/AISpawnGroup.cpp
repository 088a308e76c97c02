/*
 * Decides when a set of spawners may create entities and refills the group as its members die.
 * StartSpawning turns the group on, and SpawnFromAllSpawners calls Spawn on the live spawners; a
 * new entity joins through AddMember, which may clear m_SpawnAllowed. A departure reaches
 * RemoveMember, which tests the count that is left and can queue an EventAIStartSpawn, leading
 * back to SpawnFromAllSpawners, and an EventAIGroupDeath, leading to the death actions. Groups,
 * spawners and triggerers are held by serial because they may die before a queued event runs.
 */
#include "ai/AISpawnGroup.h"

#include <cstdint>

#include "ai/AIBoxProperty.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIEntity.h"
#include "ai/AISpawnerBase.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "render/scene/RenderManager.h"

PQ_REGISTER_BUILDER(AISpawnGroup, 1);
PQ_REGISTER_BUILDER(EventAIStartSpawn, 0);
PQ_REGISTER_BUILDER(EventAIGroupDeath, 0);

namespace {

// Declaring, reading and writing share these keys, so renaming one keeps the three in step but no
// longer matches data stored under the former name. A value not found under its key is passed over
// without a report, and the member keeps what it had.
const char* const kGroupDeathAction = "GroupDeathAction";
const char* const kSpawning = "Spawning";
const char* const kSpawners = "Spawners";
const char* const kMaxActive = "Max_Number_Active";
const char* const kNumberInWave = "Number_in_Wave";
const char* const kRespawnMin = "Respawn_Delay_Min";
const char* const kRespawnMax = "Respawn_Delay_Max";
const char* const kMaxActiveLowFps = "Max_Number_Active_LowFPS";
const char* const kStartWaypoint = "StartWaypoint";
const char* const kQuickSave = "QUICKSAVE_AISpawnGroup";
const char* const kMemberNum = "m_MemberNum";
const char* const kNumInCurrWave = "m_NumInCurrWave";
const char* const kSpawningFlag = "m_bSpawning";
const char* const kSpawnAllowed = "m_bSpawnAllowed";
const char* const kSpawnedBySpot = "m_bSpawnedBySpot";
const char* const kSpawnGroupGroupRef = "m_pSpawnGroup";
const char* const kSpawnGroupTriggererRef = "m_pTriggerer";

// Without a renderer the factor is 0, which leaves the full limit in force.
float AdaptiveFactor() {
    RenderManager* renderer = RenderManager::FindInstance();
    return renderer ? renderer->GetStatistics().adaptiveFactor : 0.0f;
}

// Takes the result of FindMember directly, so a missing variable is simply skipped. No object is
// written as the text "_NULL_", which also replaces a reference left by an earlier write.
void SetReference(PQVariableAbstractRef* reference, Abstract* object) {
    if (!reference) return;
    if (object)
        reference->Set(object, true);
    else
        reference->FromString("_NULL_", true);
}

}  // namespace

// The comparison with this matters when another group lists the same spawner and has claimed it
// since: that link must stay.
AISpawnGroup::~AISpawnGroup() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    for (AISpawner* spawner : GetSpawners())
        if (spawner->GetSpawnGroup() == this) spawner->SetSpawnGroup(nullptr);
}

void AISpawnGroup::DeclareVariables() {
    AIGroup::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareMemberList(*set);
    AIActionRefList::Declare(*set, kGroupDeathAction);
    auto* spawning = new PQVariableSet(kSpawning);
    spawning->Add(new PQVariableListAbstractRef(kSpawners));
    // Left out, the numbers read as 0 (no limit, no waves, no delay); the low-rate limit as
    // -1, no reduction.
    spawning->Add(new PQVariableInt(kMaxActive));
    spawning->Add(new PQVariableInt(kNumberInWave));
    spawning->Add(new PQVariableFloat(kRespawnMin));
    spawning->Add(new PQVariableFloat(kRespawnMax));
    spawning->Add(new PQVariableInt(kMaxActiveLowFps, -1));
    set->Add(spawning);
    aibox::Declare(*set);
    set->Add(new PQVariableAbstractRef(kStartWaypoint));
    auto* quick = new PQVariableSet(kQuickSave);
    quick->Add(new PQVariableInt(kMemberNum));
    quick->Add(new PQVariableInt(kNumInCurrWave));
    quick->Add(new PQVariableBool(kSpawningFlag, false));
    quick->Add(new PQVariableBool(kSpawnAllowed, false));
    quick->Add(new PQVariableBool(kSpawnedBySpot, false));
    set->Add(quick);
    // Locked last, once its members are in place; WriteVariables opens it for its own values.
    quick->SetLocked(kVariableValueLocked);
}

// Settings are read in every phase, but the counters and flags only from a quicksave, so an
// ordinary read does not reset the progress of a group. The declared defaults win over the
// members' initial values: a group whose respawn delays are left out gets 0, not the 1 second it
// was constructed with.
void AISpawnGroup::ReadVariables() {
    AIGroup::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    ReadMemberList(set, SIZE_MAX);
    m_DeathActions.Read(*set, kGroupDeathAction);
    if (auto* spawning = FindMember<PQVariableSet>(set, kSpawning)) {
        // Cleared first, so that a second read replaces the list instead of adding to it.
        m_Spawners.clear();
        if (auto* spawners = FindMember<PQVariableListAbstractRef>(spawning, kSpawners))
            for (const PQVariableAbstractRef& element : spawners->GetElements()) {
                if (auto* spawner = element.GetTargetAs<AISpawner>()) {
                    // The link runs both ways: the spawner learns its group here and the
                    // destructor takes the link back. A spawner listed by two groups belongs to
                    // the one that read it last.
                    spawner->SetSpawnGroup(this);
                    m_Spawners.emplace_back(spawner);
                } else {
                    ReportAIDiagnostic("Trying to set spawner for unknown object: " + element.ToString());
                }
            }
        if (auto* v = FindMember<PQVariableInt>(spawning, kMaxActive)) m_MaxActive = v->Get();
        if (auto* v = FindMember<PQVariableInt>(spawning, kNumberInWave)) m_NumberInWave = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(spawning, kRespawnMin)) m_RespawnDelayMin = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(spawning, kRespawnMax)) m_RespawnDelayMax = v->Get();
        if (auto* v = FindMember<PQVariableInt>(spawning, kMaxActiveLowFps)) m_MaxActiveLowFps = v->Get();
    }
    aibox::Read(set, GetWorldBox());
    UpdateContext();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* quick = FindMember<PQVariableSet>(set, kQuickSave)) {
        if (auto* v = FindMember<PQVariableInt>(quick, kMemberNum)) m_MemberNum = v->Get();
        if (auto* v = FindMember<PQVariableInt>(quick, kNumInCurrWave)) m_NumInCurrWave = v->Get();
        if (auto* v = FindMember<PQVariableBool>(quick, kSpawningFlag)) m_Spawning = v->Get();
        if (auto* v = FindMember<PQVariableBool>(quick, kSpawnAllowed)) m_SpawnAllowed = v->Get();
        if (auto* v = FindMember<PQVariableBool>(quick, kSpawnedBySpot)) m_SpawnedBySpot = v->Get();
    }
}

void AISpawnGroup::WriteVariables() {
    AIGroup::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    WriteMemberList(set);
    m_DeathActions.Write(*set, kGroupDeathAction);
    if (auto* spawning = FindMember<PQVariableSet>(set, kSpawning)) {
        if (auto* v = FindMember<PQVariableInt>(spawning, kMaxActive)) v->SetValue(m_MaxActive);
        if (auto* v = FindMember<PQVariableInt>(spawning, kNumberInWave)) v->SetValue(m_NumberInWave);
        if (auto* v = FindMember<PQVariableFloat>(spawning, kRespawnMin)) v->SetValue(m_RespawnDelayMin);
        if (auto* v = FindMember<PQVariableFloat>(spawning, kRespawnMax)) v->SetValue(m_RespawnDelayMax);
        if (auto* v = FindMember<PQVariableInt>(spawning, kMaxActiveLowFps)) v->SetValue(m_MaxActiveLowFps);
        if (auto* spawners = FindMember<PQVariableListAbstractRef>(spawning, kSpawners)) {
            spawners->Clear();
            // Spawners are stored by name. One that has died is written as "NULL" and keeps its
            // place in the list.
            for (const SerialPointer<AISpawner>& kept : m_Spawners)
                spawners->AppendFromString(std::string(), kept.Get() ? kept.Get()->GetName() : "NULL", true);
        }
    }
    aibox::Write(set, GetWorldBox());
    SetReference(FindMember<PQVariableAbstractRef>(set, kStartWaypoint), nullptr);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    if (auto* quick = FindMember<PQVariableSet>(set, kQuickSave)) {
        // The set stays locked from its declaration on, so it is opened for these values and
        // closed again after the last one.
        quick->SetLocked(0);
        if (auto* v = FindMember<PQVariableInt>(quick, kMemberNum)) v->SetValue(m_MemberNum);
        if (auto* v = FindMember<PQVariableInt>(quick, kNumInCurrWave)) v->SetValue(m_NumInCurrWave);
        if (auto* v = FindMember<PQVariableBool>(quick, kSpawningFlag)) v->SetValue(m_Spawning);
        if (auto* v = FindMember<PQVariableBool>(quick, kSpawnAllowed)) v->SetValue(m_SpawnAllowed);
        if (auto* v = FindMember<PQVariableBool>(quick, kSpawnedBySpot)) v->SetValue(m_SpawnedBySpot);
        quick->SetLocked(kVariableValueLocked);
    }
}

// Moves from maxActive at factor 0 to maxActiveLowFps at factor 1. The cut is truncated: limits 10
// and 4 at factor 0.25 give 6 * 0.25 = 1.5, a cut of 1 and a limit of 9. Unless both limits are
// above 0, maxActive comes back unchanged.
int32_t AISpawnGroup::EffectiveLimit(int32_t maxActive, int32_t maxActiveLowFps, float adaptiveFactor) {
    if (maxActive > 0 && maxActiveLowFps > 0)
        return maxActive - int32_t(float(maxActive - maxActiveLowFps) * adaptiveFactor);
    return maxActive;
}

int32_t AISpawnGroup::GetEffectiveLimit() const {
    return EffectiveLimit(m_MaxActive, m_MaxActiveLowFps, AdaptiveFactor());
}

void AISpawnGroup::StartSpawning(bool bySpot) {
    // A start while the group is on changes nothing, so a spot during a scripted start does not
    // set m_SpawnedBySpot.
    if (m_Spawning) return;
    if (bySpot && m_SpawnedBySpot) return;
    m_Spawning = true;
    m_SpawnAllowed = true;
    if (bySpot) m_SpawnedBySpot = true;
    const int32_t limit = GetEffectiveLimit();
    const size_t count = AIGroup::GetMembers().size();
    // The flags are already set at this point, so a group that starts with living members is on
    // and waits: RemoveMember queues the spawn once the last of them has left.
    if (m_NumberInWave > 0 && count > 0) return;
    // With a limit of 5 and 5 members nothing spawns now; the next departure leaves 4 and queues a
    // spawn.
    if (limit > 0 && count >= size_t(limit)) return;
    SpawnFromAllSpawners();
}

// m_SpawnedBySpot doubles as the bar to later starts by spotting; a start with bySpot false
// ignores it. m_SpawnAllowed keeps its value, so that flag alone does not tell whether the group
// is on.
void AISpawnGroup::StopSpawning() {
    m_Spawning = false;
    m_SpawnedBySpot = true;
}

void AISpawnGroup::SpawnFromAllSpawners() {
    if (!m_Spawning) return;
    // Opens the gate again after a full wave or a reached limit. The limit is not tested here:
    // AddMember closes the gate as entities join.
    m_SpawnAllowed = true;
    const SerialPointer<AISpawnGroup> self(this);
    // GetSpawners returns a separate list, so a spawn that changes m_Spawners does not disturb the
    // loop. Its pointers are raw, which is why each is looked up again before use.
    for (AISpawner* spawner : GetSpawners()) {
        // A spawn may end the group or a spawner of the list.
        if (!self.Get()) return;
        if (ObjectRegistry::Instance().FindLiveAs<AISpawner>(spawner)) spawner->Spawn();
    }
}

void AISpawnGroup::AddMember(AIEntity* entity) {
    entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity);
    // A repeated join is ignored, so it neither uses up an id nor counts twice in the wave.
    if (!entity || IsMember(entity)) return;
    // Joins before the limit test below, so that the size read there includes the new member.
    AIGroup::AddMember(entity);
    entity->SetGroupAndMemberId(this, m_MemberNum);
    ++m_MemberNum;
    // With waves, only the number of joins closes the gate, and deaths do not lower it. For waves
    // of 3 the members with ids 0, 1 and 2 fill the first, and the next wave starts at id 3.
    if (m_NumberInWave > 0) {
        ++m_NumInCurrWave;
        if (m_NumInCurrWave >= m_NumberInWave) m_SpawnAllowed = false;
        return;
    }
    const int32_t limit = GetEffectiveLimit();
    if (limit > 0 && AIGroup::GetMembers().size() >= size_t(limit)) m_SpawnAllowed = false;
}

// Expects the member to be off the list already: it removes nothing itself and reads the count as
// what is left.
void AISpawnGroup::RemoveMember(AIEntity* entity) {
    const double now = GameTime::GetSessionGameTime();
    const size_t count = AIGroup::GetMembers().size();
    if (m_Spawning) {
        const int32_t limit = GetEffectiveLimit();
        const bool waveDead = m_NumberInWave > 0 && count == 0;
        const bool belowLimit = limit > 0 && count < size_t(limit);
        // Either condition is enough. With neither waves nor a limit set, a death never queues a
        // refill.
        if (waveDead || belowLimit) {
            m_NumInCurrWave = 0;
            double due = now;
            if (m_RespawnDelayMin > 0.0f || m_RespawnDelayMax > 0.0f) {
                // The draw lies between 0 and 1, and the largest values round up to 1 in a float,
                // so the maximum delay can occur. For delays of 2 and 6 seconds, a draw of 0.25
                // gives 2 + 0.25 * 4 = 3 seconds.
                const float u = float(double(RandomR250()) * (1.0 / 4294967296.0));
                const float delay = m_RespawnDelayMin + u * (m_RespawnDelayMax - m_RespawnDelayMin);
                due = double(float(now + double(delay)));
            }
            // The member is leaving inside its own destruction: the spawn waits for the queue.
            new EventAIStartSpawn(this, due);
        }
    }
    // Stands outside the spawning test, so a group that was switched off still gets its death
    // actions. Without actions no event is queued.
    if (m_DeathActions.GetCount() > 0 && IsUsedUp()) new EventAIGroupDeath(this, entity, now);
}

bool AISpawnGroup::IsUsedUp() const {
    if (!AIGroup::GetMembers().empty()) return false;
    // Any total other than 0, a negative one included, means the spawner is not spent. A group
    // without live spawners is used up as soon as it is empty.
    for (AISpawner* spawner : GetSpawners())
        if (spawner->GetTotalNumber() != 0) return false;
    return true;
}

void AISpawnGroup::RunGroupDeathActions(Abstract* triggerer) {
    m_DeathActions.RunAll(ObjectRegistry::Instance().FindLive(triggerer));
}

// Only adds to the list: unlike ReadVariables it does not set the spawner's link to this group,
// and it does not look for duplicates.
void AISpawnGroup::AddSpawner(AISpawner* spawner) {
    if (ObjectRegistry::Instance().FindLiveAs<AISpawner>(spawner)) m_Spawners.emplace_back(spawner);
}

void AISpawnGroup::RemoveSpawner(AISpawner* spawner) {
    if (!ObjectRegistry::Instance().FindLiveAs<AISpawner>(spawner)) return;
    const std::string& name = spawner->GetName();
    for (auto at = m_Spawners.begin(); at != m_Spawners.end(); ++at)
        if (AISpawner* listed = at->Get(); listed && listed->GetName() == name) {
            // Erasing invalidates the iterator, so the loop must end here.
            m_Spawners.erase(at);
            return;
        }
}

// Entries whose spawner has died are left out of the result but stay in m_Spawners.
std::vector<AISpawner*> AISpawnGroup::GetSpawners() const {
    std::vector<AISpawner*> live;
    for (const SerialPointer<AISpawner>& kept : m_Spawners)
        if (AISpawner* spawner = kept.Get()) live.push_back(spawner);
    return live;
}

// ---- EventAIStartSpawn ---------------------------------------------------------------------------

EventAIStartSpawn::EventAIStartSpawn(AISpawnGroup* group, double fireTime) {
    m_Group.Set(group);
    // The event schedules itself, so the code that creates it keeps no pointer. The default
    // constructor does not schedule; such an event gets its group from ReadVariables.
    Schedule(fireTime);
}

void EventAIStartSpawn::DeclareVariables() {
    Event::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSpawnGroupGroupRef));
}

void EventAIStartSpawn::ReadVariables() {
    Event::ReadVariables();
    if (auto* v = FindMember<PQVariableAbstractRef>(FindVariableSet(), kSpawnGroupGroupRef))
        m_Group.Set(v->GetTargetAs<AISpawnGroup>());
}

void EventAIStartSpawn::WriteVariables() {
    Event::WriteVariables();
    SetReference(FindMember<PQVariableAbstractRef>(GetVariableSet(), kSpawnGroupGroupRef), m_Group.Get());
}

void EventAIStartSpawn::Execute() {
    // SpawnFromAllSpawners tests m_Spawning itself, so an event that fires after a stop does
    // nothing.
    if (AISpawnGroup* group = m_Group.Get()) group->SpawnFromAllSpawners();
}

// ---- EventAIGroupDeath ---------------------------------------------------------------------------

EventAIGroupDeath::EventAIGroupDeath(AISpawnGroup* group, Abstract* triggerer, double fireTime) {
    m_Group.Set(group);
    // Inside the member's destruction the registry may still list it; the pointer is kept by
    // serial, so a dead member is none by the time the event runs.
    m_Triggerer.Set(ObjectRegistry::Instance().FindLive(triggerer));
    Schedule(fireTime);
}

void EventAIGroupDeath::DeclareVariables() {
    Event::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSpawnGroupGroupRef));
    GetVariableSet()->Add(new PQVariableAbstractRef(kSpawnGroupTriggererRef));
}

void EventAIGroupDeath::ReadVariables() {
    Event::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kSpawnGroupGroupRef)) m_Group.Set(v->GetTargetAs<AISpawnGroup>());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kSpawnGroupTriggererRef)) m_Triggerer.Set(v->GetTargetAs<Abstract>());
}

// A group or triggerer that died while the event was waiting is written as no reference.
void EventAIGroupDeath::WriteVariables() {
    Event::WriteVariables();
    SetReference(FindMember<PQVariableAbstractRef>(GetVariableSet(), kSpawnGroupGroupRef), m_Group.Get());
    SetReference(FindMember<PQVariableAbstractRef>(GetVariableSet(), kSpawnGroupTriggererRef), m_Triggerer.Get());
}

// Without its group the event does nothing, while a dead triggerer does not hold the actions back:
// they run with none.
void EventAIGroupDeath::Execute() {
    AISpawnGroup* group = m_Group.Get();
    // The group may have refilled meanwhile.
    if (group && group->IsUsedUp()) group->RunGroupDeathActions(m_Triggerer.Get());
}
