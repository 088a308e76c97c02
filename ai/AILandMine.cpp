/*
 * Runs a proximity mine on two timers. Process is throttled by m_NextCheckTime, while m_WarnTime
 * is kNever as long as the warning zone is empty and otherwise holds the time of the check that
 * first found it occupied. A contact that is close enough, or a warning that has lasted long
 * enough, leads to Explode, which switches the mine off, passes the blast to the sound, effect and
 * damage systems and queues the deletion. The explosion's sound is given up through
 * ReleasePlayable, or through SoundWatch when it is destroyed elsewhere first.
 */
#include "ai/AILandMine.h"

#include <cmath>
#include <utility>

#include "ai/AIRules.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ModelHooks.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AILandMine, 1);

namespace {

// Tuning values of "TDS_LandMine".
constexpr int kWarningRadius = 1395;
constexpr int kInstantRadius = 1396;
constexpr int kWarningTime = 1397;
constexpr int kBlastForce = 1398;
constexpr int kBlastHotspot = 1399;
constexpr int kBlastFalloff = 1400;

const char* const kLandMineActive = "Active";
const char* const kLandMinePos[3] = {"PosX", "PosY", "PosZ"};
const char* const kLandMineNextCheckTime = "m_NextCheckTime";
const char* const kLastWarnTime = "m_LastWarnTime";

// The check point stands this far above the mine.
constexpr float kCheckHeight = 1.0f;

using airules::Tuning;

// Any index other than 0 or 1 gives z, so callers keep to 0..2.
float LandMineAxis(const Vec3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// A function-local static is built on first use, so an installer that runs during the static
// initialisation of another source file finds it ready. Until something is installed it is empty
// and HasNuclearBlast returns false.
AILandMine::NuclearBlast& Blast() {
    static AILandMine::NuclearBlast blast;
    return blast;
}

const HookDeclaration kBlastHook("ai/AILandMine.h:SetNuclearBlast", &Blast);

}  // namespace

void AILandMine::SetNuclearBlast(NuclearBlast blast) {
    Blast() = std::move(blast);
}

bool AILandMine::HasNuclearBlast() {
    return static_cast<bool>(Blast());
}

AILandMine::AILandMine() {
    SetStorageClass(STORAGE_INSTANCE);
    m_Sound.SetByName(kSoundName);
    m_ModelName.SetByName(kModelName);
    if (ResourceObjectModel* model = m_ModelName.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    GetWorldBox().SetCentreSize({0, 0, 0}, {8, 8, 8});
}

AILandMine::~AILandMine() {
    ReleasePlayable();
}

// Clears m_Playable and ends the watch before the sound is destroyed, so the destruction does not
// come back through OnWatchableDestroyed. Without a sound it does nothing, so Explode and the
// destructor can both call it freely.
void AILandMine::ReleasePlayable() {
    AudioPlayable* playable = m_Playable;
    if (!playable) return;
    m_Playable = nullptr;
    m_SoundWatch.Unwatch(playable);
    AudioPlayableManager::Instance().Stop(playable);
    // A playable goes back to the resource that made it; one without a creator is deleted
    // directly.
    if (ResourceSound* maker = playable->GetCreator())
        maker->DestroyPlayable(playable);
    else
        delete playable;
}

// The comparison keeps a notice about another sound from clearing the pointer to the present one.
void AILandMine::SoundWatch::OnWatchableDestroyed(Watchable* watchable) {
    Unwatch(watchable);
    if (static_cast<Watchable*>(mine.m_Playable) == watchable) mine.m_Playable = nullptr;
}

void AILandMine::DeclareVariables() {
    // None of the bases' properties: a mine is only its switch, its place and its timers.
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kLandMineActive, IsActive()));
    const Vec3 at = GetPosition();
    for (int i = 0; i < 3; ++i) set->Add(new PQVariableFloat(kLandMinePos[i], LandMineAxis(at, i)));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    // The timers are doubles in play but floats in the save; kNever, -999, survives the conversion
    // exactly.
    group->Add(new PQVariableFloat(kLandMineNextCheckTime, static_cast<float>(m_NextCheckTime)));
    group->Add(new PQVariableFloat(kLastWarnTime, static_cast<float>(m_WarnTime)));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

// The timers are taken from a quick save only. They are read after the switch because activation
// can set m_NextCheckTime through OnProcessActiveChanged, and the saved time has to win.
void AILandMine::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableBool>(set, kLandMineActive)) SetActive(v->Get());
    // Starting from the present position lets an axis missing from the set keep its value.
    Vec3 at = GetPosition();
    float* axes[3] = {&at.x, &at.y, &at.z};
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kLandMinePos[i])) *axes[i] = v->Get();
    SetPosition(at);
    UpdateContext();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (auto* v = FindMember<PQVariableFloat>(group, kLandMineNextCheckTime)) m_NextCheckTime = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(group, kLastWarnTime)) m_WarnTime = v->Get();
}

void AILandMine::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableBool>(set, kLandMineActive)) v->SetValue(IsActive());
    const Vec3 at = GetPosition();
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kLandMinePos[i])) v->SetValue(LandMineAxis(at, i));
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The group is unlocked just for these two writes and locked again right after them.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kLandMineNextCheckTime)) v->SetValue(static_cast<float>(m_NextCheckTime));
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kLastWarnTime)) v->SetValue(static_cast<float>(m_WarnTime));
    m_QuickSave->SetLocked(kVariableValueLocked);
}

void AILandMine::StartInPlay() {
    // The model may have loaded after the mine was made.
    if (!GetModel())
        if (ResourceObjectModel* model = m_ModelName.Get()) SetModel(model);
    WorldObjectModel::StartInPlay();
}

void AILandMine::OnProcessActiveChanged(bool active) {
    // Process returns early only while now is below this time, so setting it to now drops any wait
    // left from before.
    if (active) m_NextCheckTime = GameTime::GetSessionGameTime();
}

void AILandMine::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (now < m_NextCheckTime) return;
    GetRenderInstance()->SetVisible(false);
    const Vec3 at = GetPosition() + Vec3{0, kCheckHeight, 0};
    ColliderLandMineCheck check;
    // Start and end are the same point, so the query tests the space around it without sweeping
    // along a path.
    check.m_Query.Set(at, at, Tuning(kWarningRadius), 1.0f, 1.0f, 1.0f);
    if (!WorldQueryManager::Instance().CollideAIEntities(check, this)) {
        // An empty zone forgets the warning, so the next visitor gets the full warning time again.
        m_WarnTime = kNever;
    } else {
        // The distance is measured to the contact the query reports, not to the entity's origin.
        const Vec3 d = check.m_Query.m_Contact - at;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The instant radius is tested first, so a close contact needs no earlier warning. Farther
        // out the first check only stamps the time: with a stamp of 10.0 and a warning time of
        // 1.5, the first check later than 11.5 explodes. The stamp belongs to the zone and not to
        // one entity, so it runs on while anyone is found inside.
        if (Tuning(kInstantRadius) > distance)
            Explode(at, now);
        else if (m_WarnTime < 0.0)
            m_WarnTime = now;
        else if (m_WarnTime + Tuning(kWarningTime) < now)
            Explode(at, now);
    }
    // For a random value from 0 to 1 the wait is 0.1875 to 0.3125 s, which spreads the checks of
    // many mines over different frames.
    m_NextCheckTime = now + (0.75 + 0.5 * static_cast<double>(RandomUnitR250())) * 0.25;
}

void AILandMine::Explode(const Vec3& at, double now) {
    SetActive(false);
    SetBlocked(true);  // scripts and groups can never re-arm it
    m_Exploded = true;
    if (ResourceSound* sound = m_Sound.Get()) {
        ReleasePlayable();
        m_Playable = sound->CreatePlayable();
        if (m_Playable) {
            m_SoundWatch.Watch(m_Playable);
            // The sound is placed at the mine itself, whereas the blast and the damage start from
            // the check point above it.
            if (AudioPlayable3DExtended* placed = m_Playable->GetInterface3D()) placed->SetPosition(GetPosition());
            AudioPlayableManager::Instance().Play(m_Playable, play_flags::kPlayBeside, nullptr, 0);
        }
    }
    if (Blast()) Blast()(at, aieffects::GetLandMineEffects());
    const float falloff = Tuning(kBlastFalloff);
    const ModelHooks& hooks = GetModelHooks();
    if (hooks.triggerExplosion) hooks.triggerExplosion(at, 4.0f * falloff);
    DamageInfo damage(at, {0, 1, 0}, at, nullptr, 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = Tuning(kBlastForce);
    ColliderBlast blast(damage, Tuning(kBlastHotspot), falloff, this, true, true);
    WorldQueryManager::Instance().Collide(blast, this);
    // The delay leaves the sound time to play, since the destructor stops whatever is still
    // playing.
    new EventDeleteAbstract(this, now + kDeleteDelay);
}
