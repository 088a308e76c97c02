// AIHuman's behaviour operations: what scripts, the squad, the states and the damage code call to
// change what a soldier does, and the speech rules with the timers all soldiers share so that
// lines of one kind are spaced out across the whole level.
#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIHotspot.h"
#include "ai/AIManager.h"
#include "ai/AIRules.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "world/WorldQueryManager.h"

namespace {

// Numbers handed to Tuning and Chance, not the tuned values themselves. The Min and Max pairs
// bound a random wait, computed as low + Fraction() * (high - low).
enum : int {
    kTuneLookPlayerMin = 899,
    kTuneLookPlayerMax = 900,
    kBehaviourTuneLookPlayerPersonal = 901,
    kTuneLookPlayerChance = 902,
    kTuneNoticePlayerDistance = 903,
    kTuneCelebrateChance = 904,
    kTuneKillWarrior = 952,
    kTuneKillTiger = 953,
    kTuneKillBig = 954,
    kTuneKillBlasterCliffmite = 955,
    kTuneKillSentinelChariot = 956,
    kTuneKillHopper = 957,
    kTuneHopperDuck = 961,
    kTuneCommentRange = 972,
    kTuneIdleComment = 973,
    kTuneCommentMin = 974,
    kTuneCommentMax = 975,
    kBehaviourTuneLowHealthPersonal = 976,
    kTuneLowHealth = 977,
    kTuneLowHealthHealth = 978,
    kBehaviourTuneMinTimeSinceAttack = 979,
    kBehaviourTuneMinTimeSinceHurt = 980,
    kTuneManDownMin = 981,
    kTuneManDownMax = 982,
    kTuneGreatShotInterval = 985,
    kTuneThankPlayerInterval = 989,
    kTuneBlindedInterval = 991,
};

constexpr uint32_t kPlayOnce = 9;  // play now, exclusive

// The class-wide speech timers, set when the first soldier's class data loads.
double s_dNextNoticePlayerTime = 0.0;
// Shared by the low health line and the idle chat, so either one holds back both for all soldiers.
double s_dNextCommentTime = 0.0;
// The earliest moment for the next man-down call, moved on by ScheduleManDown. The three Last
// timers below hold the time of the last line instead, so their reader has to compare the elapsed
// time with an interval.
double s_dNextManDownTime = 0.0;
double s_dLastThankPlayerTime = 0.0;
double s_dLastGreatShotTime = 0.0;
double s_dLastBlindedTime = 0.0;

using airules::Chance;
using airules::Fraction;
using airules::kPercent;
using airules::Now;
using airules::Tuning;

// Stops at the first type that matches; an empty list gives false. The entity is dereferenced
// without a check, so the caller must rule out null first.
bool IsAnyOf(const AIEntity* entity, std::initializer_list<eAITypeID> types) {
    for (eAITypeID type : types)
        if (entity->IsA(type)) return true;
    return false;
}

}  // namespace

// ---- Class data and the shared timers ---------------------------------------------------------------

void AIHuman::LoadClassData() {
    // The soldiers throw hand grenades: its model and sounds are loaded while soldiers exist.
    AIMissileHandGrenade::AddClassUser();
    const double now = Now();
    s_dNextNoticePlayerTime = now;
    s_dNextCommentTime = now;
    s_dNextManDownTime = now;
    // Dated back by a whole interval so the first line need not wait one out. With an interval of
    // 30 and a load at 100 this stores 70, and at 101 the elapsed time is already 31.
    s_dLastThankPlayerTime = now - Tuning(kTuneThankPlayerInterval);
    s_dLastGreatShotTime = now - Tuning(kTuneGreatShotInterval);
    s_dLastBlindedTime = now - Tuning(kTuneBlindedInterval);
}

double AIHuman::GetNextNoticePlayerTime() { return s_dNextNoticePlayerTime; }
double AIHuman::GetNextCommentTime() { return s_dNextCommentTime; }
// ApplyDamage asks this when a soldier without a squad dies, before it looks for a comrade to make
// the call.
double AIHuman::GetNextManDownTime() { return s_dNextManDownTime; }
double AIHuman::GetLastThankPlayerTime() { return s_dLastThankPlayerTime; }
double AIHuman::GetLastGreatShotTime() { return s_dLastGreatShotTime; }
double AIHuman::GetLastBlindedTime() { return s_dLastBlindedTime; }

// Draws the next allowed moment between the two tuned waits, counted from the given time. With
// waits of 10 and 20, a draw of 0.5 and a time of 100, the next call may come after 115.
void AIHuman::ScheduleManDown(double time) {
    const float low = Tuning(kTuneManDownMin);
    s_dNextManDownTime = time + low + float(Fraction()) * (Tuning(kTuneManDownMax) - low);
}

// ---- Modes and alert ------------------------------------------------------------------------------

void AIHuman::SetMode(eAIMode mode) {
    const eAIMode before = GetMode();
    // Dead is final, and dying can only lead to dead. A repeated request for the current mode is
    // dropped too, otherwise m_ePrevMode would be overwritten with the current mode and the way
    // back lost.
    if (before == AIMODE_DEAD || (before == AIMODE_DYING && mode != AIMODE_DEAD) || mode == before) return;
    AIEntity::SetMode(mode);
    // The base class may not have taken the mode, so the previous one is recorded only when the
    // change really happened.
    if (GetMode() == mode) m_ePrevMode = before;
}

void AIHuman::OnAlertChanging(eAIAlert alert) {
    // Runs while GetAlertState still gives the old state, which is how leaving attack is
    // recognised. Going to AIEntity::SetMode directly leaves m_ePrevMode as it was instead of
    // replacing it with the mode being left.
    if (alert == AIALERT_IGNORE && GetAlertState() == AIALERT_ATTACK) AIEntity::SetMode(m_ePrevMode);
}

void AIHuman::OnAlertChanged(eAIAlert alert) {
    if (AISquad* squad = GetSquad()) squad->OnMemberAlertChanged(m_nSquadMemberID, alert);
}

void AIHuman::IgnoreTemporarily(float seconds) {
    // Has to be read before SetAlertState below, or the backup would hold AIALERT_IGNORE and not
    // the state to return to.
    m_eBackupAlertState = GetAlertState();
    m_dTemporaryIgnoreTime = Now() + seconds;
    SetAlertState(AIALERT_IGNORE);
}

// ---- Kneeling and hot spots -----------------------------------------------------------------------

AIHotspot* AIHuman::GetHotSpot() const {
    return dynamic_cast<AIHotspot*>(m_pHotSpot.Get());
}

// A request that may be refused without notice, so callers must read the state back if they depend
// on it. The hot spot has the first word, then the personal chance, then the alert state. Chance
// and alert state restrict only kneeling down; standing up is stopped by nothing but the hot spot.
void AIHuman::SetKneeling(bool kneel) {
    AISquad* squad = GetSquad();
    // While the squad is in this mode the place it assigned to the member counts, not the
    // soldier's own m_pHotSpot.
    AIHotspot* place = squad && squad->GetMode() == AISQUADMODE_GOTOHOTSPOTS_DONTUSE
                           ? squad->GetMemberHotSpot(m_nSquadMemberID)
                           : GetHotSpot();
    // A place that wants kneeling refuses standing up, and one that wants standing refuses
    // kneeling. Without a place the remaining tests decide.
    if (place && place->GetKneeling() != kneel) return;
    if (kneel && !(double(m_fPersonalKneelChance) * kPercent > Fraction())) return;
    if (m_bKneeling == kneel) return;
    if (kneel && GetAlertState() == AIALERT_IDLE) return;
    // Reached only on a real change of posture, so repeated requests do not restart the timer.
    m_fKneelTimer = 0.0f;
    m_bKneeling = kneel;
}

// Picks the nearest unoccupied spot of the type and claims it. When none is free, the soldier's
// present hot spot is left as it is. Spots with an occupant are passed over, including one this
// soldier already holds.
void AIHuman::GoToHotSpots(eAIHotspotType type, float radius) {
    std::vector<HotSpotEntry*> found;
    WorldQueryManager::Instance().FindHotSpotsInSphere(found, type, GetPosition(), radius);
    AIHotspot* nearest = nullptr;
    float best = 3.4028235e38f;
    for (HotSpotEntry* entry : found) {
        auto* spot = dynamic_cast<AIHotspot*>(entry);
        if (!spot || spot->GetOccupant()) continue;
        // Squared lengths sort the same way as lengths, so no square root is needed.
        const float d = Vec3LengthSq(spot->GetPosition() - GetPosition());
        if (d < best) {
            best = d;
            nearest = spot;
        }
    }
    if (!nearest) return;
    // The link has two ends: the soldier remembers the spot, and the spot names its occupant so
    // that other soldiers skip it. StopGoToHotSpots undoes both.
    m_pHotSpot.Set(nearest);
    nearest->SetOccupant(this);
}

void AIHuman::StopGoToHotSpots() {
    // The occupant is cleared first, because GetHotSpot reads the pointer that the next line
    // drops.
    if (AIHotspot* spot = GetHotSpot()) spot->SetOccupant(nullptr);
    m_pHotSpot.Set(nullptr);
}

// ---- Riding, saluting, looped animations ---------------------------------------------------------

void AIHuman::SetAttachMatrixObject(Abstract* object) {
    // Kept by serial number and checked live at each use: a dropship that goes leaves none.
    m_pAttachMatrixObject.Set(ObjectRegistry::Instance().FindLive(object));
}

// Answers true once: success clears m_bDoSalute, so the next call gives false until the flag is
// set again. A missing or distant player leaves the flag set, and the soldier can still salute
// later.
bool AIHuman::CheckSalute() {
    if (!m_bDoSalute) return false;
    AIEntity* player = AIManager::GetCurrentPlayer();
    if (!player) return false;
    const Vec3 d = player->GetPosition() - GetPosition();
    // Squares are compared, so a radius of 5 needs a squared distance below 25. Exactly on the
    // radius is still outside.
    if (!(Vec3LengthSq(d) < m_fSaluteRadius * m_fSaluteRadius)) return false;
    m_bDoSalute = false;
    return true;
}

void AIHuman::DoSalute() {
    // Cleared here as well, so a salute ordered directly is not followed by another from
    // CheckSalute.
    m_bDoSalute = false;
    SetSpecialMode(AIHSM_LOOKPLAYER);
}

// Sets up a loop from a single animation or from a set; the animation wins when both are given. A
// positive maxTime wins over maxReps, and with neither the loop has no limit of its own.
void AIHuman::PlayAnimLoop(AIAnimation* animation, ResourceObjectAnimationSet* set, eAIHumanStandardPose pose,
                           double maxTime, int32_t maxReps, bool now) {
    // The old loop is wiped before any test, so a call that is then refused, for a dying soldier
    // or for lack of an animation, still forgets the earlier loop's data.
    m_dLoopAnimMaxTime = 0.0;
    m_pLoopAnim = nullptr;
    m_pLoopAnimSet.Set(nullptr);
    m_nLoopAnimMaxReps = m_nLoopAnimReps = 0;
    if (GetMode() >= AIMODE_DYING) return;
    if (animation)
        m_pLoopAnim = animation;
    else if (set)
        m_pLoopAnimSet.Set(set);
    else
        return;
    if (maxTime > 0.0)
        m_dLoopAnimMaxTime = maxTime;
    else if (maxReps >= 1)
        m_nLoopAnimMaxReps = maxReps;
    m_eLoopAnimStandardPose = pose;
    SetSpecialMode(AIHSM_PLAYANIMLOOP);
    if (now) {
        const double t = Now();
        m_dLoopAnimTimeStart = t;
        // If key 1 is already in the past, the keys move up. Otherwise the soldier is in the
        // middle of a move, and its present place becomes key 0 so that it carries on from there
        // without a jump.
        if (t > GetKeyTime(1)) {
            ShiftKeys();
        } else {
            Matrix44 at;
            Evaluate(at, t);
            SetKey(0, t, at, IsKeyMoving(1));
        }
        const double end =
            m_pLoopAnim ? m_pAnimationQueue->PlayNow(m_pLoopAnim, pose, 0, 0.25f, 0.0f, 1.0f, 0.0)
                        : m_pAnimationQueue->PlayNowVariant(set, -1, pose, 0, 0.25f, 0.0f, 1.0f, 0.0);
        // Key 1 is moved to the end of the animation, and key 2 is pushed along if it would come
        // before it, because the keys must stay in time order.
        SetKeyTime(1, end);
        if (GetKeyTime(2) < end) SetKeyTime(2, end);
    } else {
        // Without now the running key is left to finish, and the loop's time counts from its end.
        m_dLoopAnimTimeStart = GetKeyTime(1);
    }
    m_bShouldUsePelvisPos = true;
}

// Queues one more round. With m_nLoopAnimMaxReps at 3, the third call still queues its animation,
// then the count reaches 3 and the special mode ends. At 0 the rounds are not counted. A set that
// has died queues nothing, yet the round counts.
void AIHuman::PlayLoopAnimRepetition() {
    if (m_pLoopAnim)
        m_pAnimationQueue->PushAnimation(m_pLoopAnim, m_eLoopAnimStandardPose, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
    else if (auto* set = dynamic_cast<ResourceObjectAnimationSet*>(m_pLoopAnimSet.Get()))
        m_pAnimationQueue->Push(set, -1, m_eLoopAnimStandardPose, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
    m_bShouldUsePelvisPos = true;
    if (m_nLoopAnimMaxReps <= 0) return;
    if (++m_nLoopAnimReps >= m_nLoopAnimMaxReps) SetSpecialMode(AIHSM_NONE);
}

// ---- Sounds and speech ----------------------------------------------------------------------------

void AIHuman::ReleaseEffectSound() {
    // The playable is destroyed through the resource that created it. If that resource is gone,
    // only the pointers are cleared. m_pEffectSound3D is the same object under a second name and
    // must be cleared along with it.
    if (!m_pEffectSound) return;
    if (ResourceSound* resource = m_EffectSoundResource.Get()) resource->DestroyPlayable(m_pEffectSound);
    m_pEffectSound = m_pEffectSound3D = nullptr;
}

void AIHuman::PlaySound(ResourceSound* resource, int32_t rank, double delay) {
    // Only one delayed sound is held, so a later request replaces an earlier one. The sound now
    // playing goes on.
    if (delay > 0.0) {
        m_DelayedSFX_Resource.Set(resource);
        m_DelayedSFX_Rank = rank;
        m_DelayedSFX_Time = Now() + delay;
        return;
    }
    // Must come before m_EffectSoundResource changes, since the old playable is destroyed through
    // that resource. The old sound therefore stops even when the new resource turns out not to be
    // live.
    ReleaseEffectSound();
    if (!ObjectRegistry::Instance().FindLiveAs<ResourceSound>(resource)) return;
    m_EffectSoundResource.Set(resource);
    m_pEffectSound = resource->CreatePlayable();
    if (!m_pEffectSound) return;
    if (resource->IsPositional3D())
        if (AudioPlayable3DExtended* positional = m_pEffectSound->GetInterface3D()) {
            m_pEffectSound3D = m_pEffectSound;
            // The place is set before Play, so a positional sound does not start from somewhere
            // else.
            positional->SetPosition(GetPosition());
        }
    AudioPlayableManager::Instance().Play(m_pEffectSound, kPlayOnce, nullptr, rank);
}

void AIHuman::TryNoticePlayer(double now) {
    if (m_eHumanType == AIHUMAN_KELTAN_PSYOP || !GetCharacter() || !IsAlive()) return;
    AIEntity* player = AIManager::GetCurrentPlayer();
    if (!player) return;
    // Two waits must both be over: the soldier's own, so that one man does not repeat himself, and
    // the shared one, so that a group does not speak at once. Neither is moved by a failed roll or
    // a distant player, so the next call may try again.
    if (!(now - m_dLastPlayerLookTime > Tuning(kBehaviourTuneLookPlayerPersonal)) || !(now > s_dNextNoticePlayerTime)) return;
    if (!(Chance(kTuneLookPlayerChance) * kPercent > Fraction())) return;
    const float range = Tuning(kTuneNoticePlayerDistance);
    if (!(Vec3LengthSq(player->GetPosition() - GetPosition()) < range * range)) return;
    m_dLastPlayerLookTime = now;
    const float low = Tuning(kTuneLookPlayerMin);
    s_dNextNoticePlayerTime = now + low + float(Fraction()) * (Tuning(kTuneLookPlayerMax) - low);
    Say(GetAlertState() == AIALERT_ATTACK ? SPEECHSET_GRUNT_LOOKPLAYERATTACK : SPEECHSET_GRUNT_LOOKPLAYER);
}

void AIHuman::TryIdleComment(double now) {
    if (!GetCharacter() || !IsAlive() || !(now > s_dNextCommentTime)) return;
    // m_dLastLowHealthTime is set below after either line, so this personal wait covers the idle
    // chat too.
    if (!(now - m_dLastLowHealthTime > Tuning(kBehaviourTuneLowHealthPersonal))) return;
    if (!(Chance(kTuneIdleComment) * kPercent > Fraction())) return;
    AIEntity* player = AIManager::GetCurrentPlayer();
    if (!player) return;
    const float range = Tuning(kTuneCommentRange);
    if (!(Vec3LengthSq(player->GetPosition() - GetPosition()) < range * range)) return;
    // The roll is part of the condition, so a wounded soldier who fails it goes on to the idle
    // chat branch and its calm-down tests.
    if (GetHealth() < Tuning(kTuneLowHealthHealth) && Chance(kTuneLowHealth) * kPercent > Fraction()) {
        Say(SPEECHSET_GRUNT_LOWHEALTH);
    } else {
        AISquad* squad = GetSquad();
        // No small talk while another squad member is attacking. This return and the next leave
        // the timers untouched.
        if (squad && squad->GetHighestAlertOfOthers(m_nSquadMemberID) == AIALERT_ATTACK) return;
        if (!(now - m_dLastHurtTime > Tuning(kBehaviourTuneMinTimeSinceHurt)) ||
            !(now - m_dLastAttackTime > Tuning(kBehaviourTuneMinTimeSinceAttack)))
            return;
        Say(SPEECHSET_GRUNT_IDLECHAT);
    }
    const float low = Tuning(kTuneCommentMin);
    s_dNextCommentTime = now + low + float(Fraction()) * (Tuning(kTuneCommentMax) - low);
    m_dLastLowHealthTime = now;
}

void AIHuman::OnEntityNear(AIEntity* other) {
    if (!IsAlive() || !other || !other->IsA(AITYPEID_BUGHOPPER)) return;
    // The psi-ops type is left out here, in line with the slot table, where the hopper duck is
    // marked as missing from its row.
    if (m_eHumanType != AIHUMAN_KELTAN_PSYOP) PlayAnimSlotNow(AIHUMAN_ANIM_FIRE_STOOD_HOPPERDUCK, -1, 0.1f);
    // A tenth of the percentage, unlike the other lines.
    if (GetCharacter() && IsAlive() && Chance(kTuneHopperDuck) * double(0.001f) > Fraction()) Say(SPEECHSET_GRUNT_AVOIDHOPPER);
}

// Takes the entity as a kill: a matching line may be spoken, then the soldier may celebrate. One
// that celebrates returns early and keeps its target; otherwise the target is dropped and
// m_bForceToSpot is set. The last two steps also happen for a soldier that is not alive or when no
// entity is given.
void AIHuman::OnEntitySighted(AIEntity* killed) {
    if (IsAlive()) {
        if (GetCharacter() && killed) {
            struct KillLine {
                std::initializer_list<eAITypeID> kinds;
                int tuning;
                int32_t line;
            };
            const KillLine lines[] = {
                {{AITYPEID_BUGWARRIOR}, kTuneKillWarrior, SPEECHSET_GRUNT_KILLWARRIOR},
                {{AITYPEID_BUGTIGER, AITYPEID_BUGTIGERSHARD, AITYPEID_BUGTIGERSPIT}, kTuneKillTiger,
                 SPEECHSET_GRUNT_KILLWARRIOR},
                {{AITYPEID_BUGRHINO, AITYPEID_BUGBABYTANKER, AITYPEID_BUGBABYPLASMA}, kTuneKillBig,
                 SPEECHSET_GRUNT_KILLWARRIOR},
                {{AITYPEID_BUGBLASTER, AITYPEID_BUGCLIFFMITE}, kTuneKillBlasterCliffmite, SPEECHSET_GRUNT_KILLWARRIOR},
                {{AITYPEID_BUGSENTINEL, AITYPEID_BUGCHARIOT}, kTuneKillSentinelChariot, SPEECHSET_GRUNT_KILLWARRIOR},
                {{AITYPEID_BUGHOPPER, AITYPEID_BUGHOPPERFIREFLY, AITYPEID_BUGHOPPERRIPPLER}, kTuneKillHopper,
                 SPEECHSET_GRUNT_KILLHOPPER},
            };
            // The first row that matches ends the search, even when its roll fails, so one kill
            // gives at most one line.
            for (const KillLine& row : lines) {
                if (!IsAnyOf(killed, row.kinds)) continue;
                // At least the fraction, not strictly greater, for the kill lines.
                if (Chance(row.tuning) * kPercent >= Fraction()) Say(row.line);
                break;
            }
        }
        if (m_eHumanType != AIHUMAN_KELTAN_PSYOP && !m_bKneeling && Chance(kTuneCelebrateChance) > Fraction()) {
            // The weapon is asked back into the hand before the full-body animation starts.
            if (AIWeapon* weapon = GetActiveWeapon()) weapon->SetDesiredMode(AIWEAPMODE_INHAND);
            PlayAnimSlotNow(AIHUMAN_ANIM_FIRE_STOOD_CELEBRATE, -1, 0.1f);
            return;
        }
    }
    SetTarget(nullptr, true);
    m_bForceToSpot = true;
}

// ---- Health, stuck, stowing -----------------------------------------------------------------------

bool AIHuman::LoseHealth(float amount, float strength) {
    // Strength divides the damage: an amount of 50 with strength 2 and vulnerability 0.5 costs
    // 12.5 health. Zero strength means no division, which also avoids dividing by zero, and a
    // negative one blocks this kind of damage entirely.
    if (strength >= 0.0f) {
        const float loss = (strength == 0.0f ? amount : amount / strength) * GetVulnerability();
        SubtractHealth(loss);
    }
    // Reports the state of the health and not the effect of this hit, so it is true for a soldier
    // already at zero.
    return GetHealth() <= 0.0f;
}

// Switches drawing and activity off twice, on the object and in its variable set, so that the two
// agree. A variable that does not exist is skipped.
void AIHuman::Stow() {
    SetRender(false);
    PQVariableSet* set = GetVariableSet();
    if (auto* render = set ? set->FindAs<PQVariableBool>("Render") : nullptr) render->SetValue(false);
    SetActive(false);
    PQVariableSet* entity = set ? set->FindAs<PQVariableSet>("AIEntity") : nullptr;
    if (auto* active = entity ? entity->FindAs<PQVariableBool>("Active") : nullptr) active->SetValue(false);
}

void AIHuman::LeaveDropship() {
    SetSpecialMode(AIHSM_DROPSHIP);
    SetActive(true);
    SetRender(true);
    // Saved before the zero is written, so the real value can be restored. At zero, LoseHealth
    // subtracts nothing and Kill returns at once.
    m_fBackupVulnerability = GetVulnerability();
    SetVulnerability(0.0f);
}
