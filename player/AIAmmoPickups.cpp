#include "player/AIAmmoPickups.h"

#include <cmath>
#include <cstdint>

#include "ai/AIManager.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "player/weapons/AIWeaponHolder.h"

PQ_REGISTER_BUILDER(AIAmmoBox, 1);
PQ_REGISTER_BUILDER(AIAmmoBundle, 1);

namespace {

const char* const kActive = "Active";
const char* const kTotalAmmo = "TotalAmmo";
const char* const kAmmoPickupType = "AmmoPickupType";
const char* const kRespawnTime = "RespawnTime";
const char* const kNextCheckTime = "m_NextCheckTime";
const char* const kResourceRef = "ResourceRef";

float AmmoPickupsTuning(int index) {
    const TuningDataManager* tuning = TuningDataManager::Instance();
    return tuning ? tuning->GetValue(index) : 0.0f;
}

// A serving size from the tuning value, truncated; a value past the integer range (or not a
// number) is held at its end rather than left undefined.
int32_t WholeAmount(float value) {
    if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return int32_t(value);
}

// What a player of the session's list is as an object in the world and as a holder of
// ammunition. Every pickup asks after the same few players every frame, and the two casts
// through the players' deep class trees were most of a pickup's frame: they are kept per list
// place while no object has died since (a living object's type never changes, and the address
// of one that died may hold another).
struct PlayerCasts {
    const Abstract* player = nullptr;
    uint64_t deaths = 0;
    WorldObject* object = nullptr;
    AIWeaponHolder* holder = nullptr;
    bool holderKnown = false;
};
constexpr int kKeptPlayerCasts = 8;

PlayerCasts& KeptCasts(int index) {
    static PlayerCasts kept[kKeptPlayerCasts];
    return kept[index % kKeptPlayerCasts];
}

PlayerCasts& CastsOf(Abstract* player, int index) {
    PlayerCasts& casts = KeptCasts(index);
    const uint64_t deaths = ObjectRegistry::DeathCount();
    if (casts.player != player || casts.deaths != deaths || !casts.player)
        casts = {player, deaths, dynamic_cast<WorldObject*>(player), nullptr, false};
    return casts;
}

// Calls serve(holder) for every live player of the session's list, in list order, whose
// position lies nearer than the radius to the point; players that hold no ammunition are
// skipped.
template <class Serve>
void ForEachPlayerInReach(const Vec3& centre, float radius, Serve serve) {
    AIManager* ai = AIManager::GetCurrent();
    if (!ai) return;
    const int count = ai->GetPlayerCount();
    for (int i = 0; i < count; ++i) {
        // The manager answers only players that live; a player this place kept is still alive
        // while nothing has died since, and then the registry need not be asked.
        Abstract* live = ai->GetPlayerEntry(i);
        const PlayerCasts& kept = KeptCasts(i);
        if (!live || live != kept.player || kept.deaths != ObjectRegistry::DeathCount())
            live = ai->GetPlayer(i);
        if (!live) continue;
        PlayerCasts& casts = CastsOf(live, i);
        WorldObject* player = casts.object;
        if (!player) continue;
        const Vec3 offset = player->GetPosition() - centre;
        if (!(radius > std::sqrt(Vec3LengthSq(offset)))) continue;
        if (!casts.holderKnown) {
            casts.holder = dynamic_cast<AIWeaponHolder*>(player);
            casts.holderKnown = true;
        }
        // Serving may kill objects (a bundle's deletion is queued, but a holder's own steps may
        // not be): the kept holder is used for this call and asked again after any death.
        if (AIWeaponHolder* holder = casts.holder) serve(*holder);
    }
}

// The quick-save group with its one member, locked against validation.
PQVariableSet* DeclareCheckTimeGroup(PQVariableSet* set, const char* name, double nextCheckTime) {
    auto* group = new PQVariableSet(name);
    group->Add(new PQVariableFloat(kNextCheckTime, float(nextCheckTime)));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    return group;
}

void ReadCheckTimeGroup(PQVariableSet* set, const char* name, double& nextCheckTime) {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* v = FindMember<PQVariableFloat>(FindMember<PQVariableSet>(set, name), kNextCheckTime)) nextCheckTime = v->Get();
}

void WriteCheckTimeGroup(PQVariableSet* group, double nextCheckTime) {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !group) return;
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableFloat>(group, kNextCheckTime)) v->SetValue(float(nextCheckTime));
    group->SetLocked(kVariableValueLocked);
}

// A level that names no model keeps the one the constructor chose.
void ShowModel(PQVariableSet* set, ResourceObjectModel* model) {
    if (auto* reference = FindMember<PQVariableAbstractRef>(set, kResourceRef); reference && model)
        reference->Set(model, true);
}

}  // namespace

// ---- AIAmmoBox ----------------------------------------------------------------------------------

AIAmmoBox::AIAmmoBox() {
    SetStorageClass(2);
    SetModel(ObjectRegistry::Instance().FindLiveAs<ResourceObjectModel>(
        ObjectRegistry::Instance().FindByName(kDefaultModel)));
}

AIAmmoBox::~AIAmmoBox() = default;

void AIAmmoBox::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    ShowModel(set, GetModel());
    set->Add(new PQVariableBool(kActive, IsActive()));
    set->Add(new PQVariableInt(kTotalAmmo, m_TotalAmmo));
    m_QuickSave = DeclareCheckTimeGroup(set, kQuickSaveGroup, m_NextCheckTime);
}

void AIAmmoBox::ReadVariables() {
    WorldObjectModel::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableInt>(set, kTotalAmmo)) m_TotalAmmo = v->Get();
    ReadCheckTimeGroup(set, kQuickSaveGroup, m_NextCheckTime);
}

void AIAmmoBox::WriteVariables() {
    WorldObjectModel::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableInt>(set, kTotalAmmo)) v->SetValue(m_TotalAmmo);
    WriteCheckTimeGroup(m_QuickSave, m_NextCheckTime);
}

void AIAmmoBox::OnProcessActiveChanged(bool active) {
    Processable::OnProcessActiveChanged(active);
    m_NextCheckTime = GameTime::GetSessionGameTime();
}

void AIAmmoBox::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (!(now > m_NextCheckTime)) return;
    const float radius = AmmoPickupsTuning(kCheckRadius);
    ForEachPlayerInReach(GetWorldBox().GetCentre(), radius, [this](AIWeaponHolder& holder) {
        // A box emptied by an earlier player of this look offers nothing more.
        int32_t amount = WholeAmount(AmmoPickupsTuning(kPickupNumber));
        if (m_TotalAmmo >= 0 && m_TotalAmmo < amount) amount = m_TotalAmmo;
        const int32_t added = holder.AddAmmo(AIAT_BULLET, amount);
        if (added < 1) return;
        if (m_TotalAmmo >= 0) {
            m_TotalAmmo -= added;
            if (m_TotalAmmo <= 0) {
                m_TotalAmmo = 0;
                SetActive(false);
            }
        }
        m_NextCheckTime += AmmoPickupsTuning(kTimePerPickup);
    });
    if (now > m_NextCheckTime) m_NextCheckTime += AmmoPickupsTuning(kCheckTime);
}

// ---- AIAmmoBundle -------------------------------------------------------------------------------

AIAmmoBundle::AIAmmoBundle() : AIAmmoBundle(nullptr) {
    m_PickupType.SetByName(kDefaultPickup);
    SetPickupType(m_PickupType.Get());
}

AIAmmoBundle::AIAmmoBundle(ResourceAmmoPickup* pickup) {
    SetStorageClass(2);
    SetPickupType(pickup);
}

AIAmmoBundle::~AIAmmoBundle() = default;

void AIAmmoBundle::SetPickupType(ResourceAmmoPickup* pickup) {
    m_PickupType.Set(pickup);
    if (!pickup) return;
    SetModel(dynamic_cast<ResourceObjectModel*>(pickup->GetModel()));
    GetRenderInstance()->SetVisible(true);
    UpdateBounds();
}

void AIAmmoBundle::DeclareVariables() {
    ModelDetailDynamic::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kAmmoPickupType));
    set->Add(new PQVariableFloat(kRespawnTime, float(m_RespawnTime)));
    m_QuickSave = DeclareCheckTimeGroup(set, kQuickSaveGroup, m_NextCheckTime);
    WriteVariables();
}

void AIAmmoBundle::ReadVariables() {
    ModelDetailDynamic::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* reference = FindMember<PQVariableAbstractRef>(set, kAmmoPickupType)) {
        // Only an ammunition pickup is taken; a name of anything else leaves the bundle empty.
        ObjectRegistry& registry = ObjectRegistry::Instance();
        auto* pickup = registry.FindLiveAs<ResourceAmmoPickup>(reference->GetTarget());
        if (!pickup && !reference->ToString().empty())
            pickup = registry.FindLiveAs<ResourceAmmoPickup>(registry.FindByName(reference->ToString()));
        SetPickupType(pickup);
        if (!m_PickupType.Get()) m_PickupType.Set(nullptr);
    }
    if (auto* render = FindMember<PQVariableBool>(set, "Render"); render && GetModel())
        GetRenderInstance()->SetVisible(render->Get());
    if (auto* v = FindMember<PQVariableFloat>(set, kRespawnTime)) m_RespawnTime = v->Get();
    ReadCheckTimeGroup(set, kQuickSaveGroup, m_NextCheckTime);
}

void AIAmmoBundle::WriteVariables() {
    ModelDetailDynamic::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    ShowModel(set, GetModel());
    if (auto* reference = FindMember<PQVariableAbstractRef>(set, kAmmoPickupType)) {
        if (ResourceAmmoPickup* pickup = m_PickupType.Get())
            reference->Set(pickup, true);
        else
            reference->FromString("", true);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kRespawnTime)) v->SetValue(float(m_RespawnTime));
    WriteCheckTimeGroup(m_QuickSave, m_NextCheckTime);
}

void AIAmmoBundle::OnProcessActiveChanged(bool active) {
    ModelDetailDynamic::OnProcessActiveChanged(active);
    m_NextCheckTime = GameTime::GetSessionGameTime();
}

void AIAmmoBundle::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (!(now > m_NextCheckTime)) return;
    // A bundle hidden for its respawn comes back here.
    GetRenderInstance()->SetVisible(true);
    bool taken = false;
    // Most looks find nobody in reach: the pickup type is asked for only once someone is.
    ForEachPlayerInReach(GetWorldBox().GetCentre(), AmmoPickupsTuning(kCheckRadius),
                         [this, &taken](AIWeaponHolder& holder) {
                             const ResourceAmmoPickup* pickup = m_PickupType.Get();
                             if (!pickup) return;
                             // Every player in reach is offered the full counts.
                             for (int type = 0; type < AIAT_NUM; ++type) {
                                 const int32_t count = pickup->GetPickupAmount(type);
                                 if (count > 0 && holder.AddAmmo(type, count) > 0) taken = true;
                             }
                         });
    if (!taken) {
        m_NextCheckTime += AmmoPickupsTuning(kCheckTime);
        return;
    }
    if (m_RespawnTime <= 0.0) {
        // Deleted when the event queue next runs, never under this call.
        new EventDeleteAbstract(this, 0.0);
        return;
    }
    GetRenderInstance()->SetVisible(false);
    m_NextCheckTime += m_RespawnTime;
}
