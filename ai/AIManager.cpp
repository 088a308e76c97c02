/*
 * Keeps raw pointers to objects it does not own and guards them in different ways. Players are
 * looked up in ObjectRegistry on each GetPlayer, dead bodies are watched so that their destruction
 * unlists them, and usable objects hold an iterator with which they unlist themselves. A dead
 * entity enters through ClearUpDeadBodies, which either fades it at once or lists it and, when the
 * list is too long, lets ChooseBodyToRemove pick one to fade. The rumble functions combine
 * reported changes with a timed ramp, and the quick save functions store the body list and ramp
 * fields.
 */
#include "ai/AIManager.h"

#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIEntity.h"
#include "ai/AIRules.h"
#include "ai/AIUsable.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "world/PlayerTransformList.h"
#include "world/WorldQueryManager.h"

namespace {

// Tuning values.
constexpr int kMaxDeadBodies = 1401;
constexpr int kRangeFactor = 1402;
constexpr int kAngleFactor = 1403;
constexpr int kAgeFactor = 1404;
constexpr int kOnFireFactor = 1405;
constexpr int kBodyFadeOutTime = 1407;
constexpr int kBigBodyFadeOutTime = 1408;
constexpr int kWarriorRumbleVolumeFactor = 1409;
constexpr int kGreatShotRadius = 984;
constexpr int kGreatShotMinInterval = 985;
constexpr int kGreatShotPersonalInterval = 986;

// ClearAllDeadBodies leaves the bodies this long, unfaded, before they go.
constexpr double kClearAllDelay = 5.0;

const char* const kManagerQuickSaveGroup = "AIManager";
const char* const kDeadBodyList = "m_DeadBodyList";
const char* const kRampStartTime = "m_RumbleVolMultStTime";
const char* const kRampEndTime = "m_RumbleVolMultEndTime";
const char* const kRampStartVolume = "m_RumbleVolMultStVol";

double s_LastGreatShotTime = 0.0;

using airules::Tuning;
using airules::Now;

// The big bugs whose bodies always fade and go at once.
constexpr eAITypeID kBigBodies[] = {AITYPEID_BUGRHINO, AITYPEID_BUGBABYTANKER, AITYPEID_BUGBABYPLASMA,
                                    AITYPEID_BUGROYAL};
// The warrior kinds whose bodies are listed in single player, so that only so many lie about.
constexpr eAITypeID kListedBodies[] = {AITYPEID_BUGWARRIORBASE, AITYPEID_BUGBLASTER, AITYPEID_BUGCHARIOT,
                                       AITYPEID_BUGFLYER,       AITYPEID_BUGCLIFFMITE, AITYPEID_BUGSENTINEL};

// N is deduced from the array, so a kind can be added to a list without changing a count.
template <size_t N>
bool IsAnyOf(const AIEntity& entity, const eAITypeID (&kinds)[N]) {
    return std::any_of(std::begin(kinds), std::end(kinds), [&](eAITypeID kind) { return entity.IsA(kind); });
}

AIManager*& Current() {
    static AIManager* current = nullptr;
    return current;
}

}  // namespace

AIManager::~AIManager() {
    // A usable object that outlives the manager must not reach into it when it goes.
    for (AIUsable* usable : m_Usables) usable->ForgetManager();
    // Unwatching first keeps a body that dies later from notifying a manager that is gone.
    for (AIEntity* body : m_DeadBodies) Unwatch(body);
    m_DeadBodies.clear();
    // Only the current manager clears the pointer, so destroying an old one after its successor
    // was installed leaves the successor in place.
    if (Current() == this) Current() = nullptr;
}

AIManager* AIManager::GetCurrent() {
    return Current();
}

AIEntity* AIManager::GetCurrentPlayer() {
    AIManager* manager = GetCurrent();
    return manager ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(manager->GetPlayer(0)) : nullptr;
}

void AIManager::SetCurrent(AIManager* manager) {
    Current() = manager;
}

// The entry's own iterator is the handle. It stays valid while other entries come and go, which a
// std::list guarantees and a vector would not.
AIManager::UsablePosition AIManager::RegisterUsable(AIUsable* usable) {
    m_Usables.push_front(usable);
    return m_Usables.begin();
}

// The position must come from RegisterUsable of this manager and can be used once, since erasing
// the entry invalidates it.
void AIManager::UnregisterUsable(UsablePosition position) {
    m_Usables.erase(position);
}

void AIManager::AddPlayer(Abstract* entity) {
    if (!entity || std::find(m_Players.begin(), m_Players.end(), entity) != m_Players.end()) return;
    m_Players.push_back(entity);
}

// Later players move down by one index, so after player 0 is removed the next in the list becomes
// player 0.
void AIManager::RemovePlayer(Abstract* entity) {
    std::erase(m_Players, entity);
}

Abstract* AIManager::GetPlayer(int index) const {
    if (index < 0 || index >= GetPlayerCount()) return nullptr;
    return ObjectRegistry::Instance().FindLive(m_Players[static_cast<size_t>(index)]);
}

// Takes differences, not levels: a contributor that reported 0.5 and +1 has to report -0.5 and -1
// when it stops, or the sum and count stay off.
void AIManager::AddRumble(float volumeChange, int countChange) {
    m_RumbleSum += volumeChange;
    m_RumbleCount += countChange;
}

float AIManager::GetRumbleRampMultiplier() const {
    const float now = static_cast<float>(GameTime::GetSessionGameTime());
    if (now < m_RampStartTime) return m_RampStartVolume;
    // At the very start of a ramp of no length there is nothing to interpolate over: the ramp is
    // done, so its target holds (interpolating would divide 0 by 0).
    if (now > m_RampEndTime || m_RampEndTime <= m_RampStartTime) return m_RampEndVolume;
    // Linear interpolation: a ramp from 1 to 0 between times 10 and 14 gives 0.75 at time 11.
    return m_RampStartVolume +
           (now - m_RampStartTime) / (m_RampEndTime - m_RampStartTime) * (m_RampEndVolume - m_RampStartVolume);
}

// The multiplier in force is read before the ramp fields change, so a ramp that interrupts another
// starts at the level reached and the loudness does not jump. A negative duration counts as 0.
void AIManager::SetRumbleRamp(float targetVolume, float duration) {
    const float now = static_cast<float>(GameTime::GetSessionGameTime());
    m_RampStartVolume = GetRumbleRampMultiplier();
    m_RampEndVolume = targetVolume;
    m_RampStartTime = now;
    m_RampEndTime = now + std::max(duration, 0.0f);
}

float AIManager::GetRumbleVolumeFactor() {
    const float ramp = GetRumbleRampMultiplier();
    const float a = m_RumbleSum * 0.01f;
    // A sum of 0 or below skips the tuning factor and the cap: a sum of -20 with a ramp of 0.5
    // gives -0.1.
    if (a <= 0.0f) return ramp * a;
    const float c = std::min(static_cast<float>(m_RumbleCount) * 0.01f, 1.0f);
    if (c <= 0.0f) return 0.0f;  // contributions without contributors: nothing to ease by
    // The expression equals 2 - c, so a few contributors count almost double and 100 or more count
    // once. With a sum of 25 from 50 contributors, a is 0.25, c is 0.5 and the ease is 1.5, which
    // gives 0.375 at a tuning factor of 1.
    const float ease = (1.0f - (1.0f - c) * (1.0f - c)) / c;
    if (m_RumbleVolume < 0.0f)
        m_RumbleVolume = TuningDataManager::Instance()->GetValue(kWarriorRumbleVolumeFactor);
    // The cap applies before the ramp, so a ramp multiplier above 1 can still lift the result over
    // 1.
    return ramp * std::min(ease * m_RumbleVolume * a, 1.0f);
}

// ---- Dead bodies -----------------------------------------------------------------------------

void AIManager::RemoveBody(AIEntity* entity, float fadeTime) {
    entity->GetRenderInstance()->StartFade(fadeTime, true);
    new EventDeleteAbstract(entity, Now() + fadeTime);
}

// The pointer is looked up first because the entity may already be gone. A listed body is not
// unlisted here; the watch does that when it is destroyed.
void AIManager::FadeOutAndDelete(AIEntity* entity) {
    entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity);
    if (entity) RemoveBody(entity, Tuning(kBodyFadeOutTime));
}

// Appending keeps the list oldest first, which the age score relies on. Duplicates are not checked
// here, so the caller has to.
void AIManager::AddDeadBody(AIEntity* entity) {
    Watch(entity);
    m_DeadBodies.push_back(entity);
}

// The iterator is invalid afterwards, so a caller that still needs the body copies the pointer
// first.
void AIManager::RemoveDeadBody(BodyList::iterator entry) {
    Unwatch(*entry);
    m_DeadBodies.erase(entry);
}

void AIManager::OnWatchableDestroyed(Watchable* watchable) {
    for (auto it = m_DeadBodies.begin(); it != m_DeadBodies.end(); ++it) {
        if (static_cast<Watchable*>(*it) != watchable) continue;
        // Returning at once matters, because the erase has invalidated the loop's iterator.
        RemoveDeadBody(it);
        return;
    }
}

void AIManager::ClearAllDeadBodies() {
    while (!m_DeadBodies.empty()) {
        AIEntity* body = m_DeadBodies.front();
        new EventDeleteAbstract(body, Now() + kClearAllDelay);
        // Unlisting each body as its deletion is queued ends the loop and keeps it from being
        // chosen for a fade in the meantime.
        RemoveDeadBody(m_DeadBodies.begin());
    }
}

// The order of the tests decides the treatment. A bug in full ragdoll leaves at once with the
// normal fade time, even if it is one of the big kinds; other big bugs use the big-body time.
// Kinds in neither array are left alone, and a server fades the listed kinds straight away without
// listing them.
void AIManager::ClearUpDeadBodies(AIEntity* entity) {
    entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity);
    if (!entity || GetMultiplayerMode() == MULTIPLAYER_CLIENT) return;
    if (entity->IsA(AITYPEID_BUG)) {
        if (RagDoll* ragDoll = entity->GetRagDoll(); ragDoll && ragDoll->IsFullRagdoll()) {
            RemoveBody(entity, Tuning(kBodyFadeOutTime));
            return;
        }
    }
    if (IsAnyOf(*entity, kBigBodies)) {
        RemoveBody(entity, Tuning(kBigBodyFadeOutTime));
        return;
    }
    if (!IsAnyOf(*entity, kListedBodies)) return;
    if (GetMultiplayerMode() == MULTIPLAYER_SERVER) {
        RemoveBody(entity, Tuning(kBigBodyFadeOutTime));
        return;
    }
    // A body already listed is not listed twice.
    if (std::find(m_DeadBodies.begin(), m_DeadBodies.end(), entity) == m_DeadBodies.end()) AddDeadBody(entity);
    // At most one body goes per call: with a maximum of 10, the eleventh body causes one removal.
    // The body just added can itself be the one chosen.
    if (static_cast<float>(m_DeadBodies.size()) <= Tuning(kMaxDeadBodies)) return;
    const auto chosen = ChooseBodyToRemove();
    if (chosen == m_DeadBodies.end()) return;
    AIEntity* body = *chosen;
    RemoveDeadBody(chosen);
    RemoveBody(body, Tuning(kBodyFadeOutTime));
}

// Multiplies four factors into a score and returns the highest, so a body strong in one respect
// can outweigh an older or farther one. The caller has just made sure that the list holds at least
// one body, so dividing by n is sound.
AIManager::BodyList::iterator AIManager::ChooseBodyToRemove() {
    // Without a player there is no view to score the bodies by: nothing goes.
    auto* player = ObjectRegistry::Instance().FindLiveAs<AIEntity>(GetPlayer(0));
    if (!player) return m_DeadBodies.end();
    const float n = static_cast<float>(m_DeadBodies.size());
    const float range = Tuning(kRangeFactor);
    const float angle = Tuning(kAngleFactor);
    const float age = Tuning(kAgeFactor) / n;
    const float fire = Tuning(kOnFireFactor);
    const Matrix44 view = player->GetViewMatrix(false);
    const PlayerTransformList& eyes = PlayerTransformList::Instance();
    auto best = m_DeadBodies.end();
    float bestScore = 0.0f;
    float k = 0.0f;
    // The rank k advances in the loop header, so a skipped body still counts and the others keep
    // their age rank.
    for (auto it = m_DeadBodies.begin(); it != m_DeadBodies.end(); ++it, k += 1.0f) {
        AIEntity* body = ObjectRegistry::Instance().FindLiveAs<AIEntity>(*it);
        if (!body) continue;
        AABoundingBox box = body->GetWorldBox();
        // Each unit of distance adds a hundredth of the range factor: with a factor of 2, a body
        // 50 units away gets 2.
        const float distance = 1.0f + 0.01f * range * eyes.MinDistanceToBox(box);
        Vec3 local;
        InverseTransformPoint(box.GetCentre(), view, local);
        const float length = std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z);
        // A body at the eye has no direction to be seen in: it cannot be scored.
        if (!(length > 0.0f)) continue;
        // The quotient is the cosine of the angle to the view's z axis: a body straight along it
        // gets 1, one directly opposite gets 1 + 2 * angle.
        const float facing = 1.0f + angle * (1.0f - local.z / length);
        // With 4 bodies and an age factor of 2, age is 0.5, and the factor falls from 3 for the
        // oldest to 1.5 for the newest.
        const float older = 1.0f + age * (n - k);
        // A body with flames gets the plain 1, so with a positive fire factor burning bodies tend
        // to stay longer.
        const float unburnt = body->GetFlames() ? 1.0f : 1.0f + fire;
        const float score = facing * older * unburnt * distance;
        // Ties keep the older body.
        if (best == m_DeadBodies.end() || score > bestScore) {
            best = it;
            bestScore = score;
        }
    }
    return best;
}

// ---- Great shot ------------------------------------------------------------------------------

double AIManager::GetLastGreatShotTime() {
    return s_LastGreatShotTime;
}

void AIManager::SetLastGreatShotTime(double time) {
    s_LastGreatShotTime = time;
}

// Asks the cheap question first: until the shared interval has passed, no world query is made.
// Among the humans found, those who can speak, are alive, are not players and have waited out
// their own interval compete by distance.
void AIManager::GreatShotRemark() {
    auto* player = ObjectRegistry::Instance().FindLiveAs<AIEntity>(GetPlayer(0));
    if (!player) return;
    const double now = Now();
    if (!(now - s_LastGreatShotTime > Tuning(kGreatShotMinInterval))) return;
    const Vec3 centre = player->GetPosition();
    const float edge = Tuning(kGreatShotRadius);
    AABoundingBox box;
    box.SetCentreSize(centre, {edge, edge, edge});
    std::vector<WorldObject*> found;
    WorldQueryManager::Instance().GenerateObjectList(found, box, AITYPEID_HUMAN);
    const double personal = Tuning(kGreatShotPersonalInterval);
    AIGreatShotSpeaker* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (WorldObject* object : found) {
        auto* soldier = AIEntity::From(object);
        // The speaker interface is separate from the entity classes, so a cast at run time finds
        // out who implements it; the others give null and are skipped.
        auto* speaker = dynamic_cast<AIGreatShotSpeaker*>(object);
        if (!soldier || !speaker || soldier->IsA(AITYPEID_PLAYER) || !soldier->IsAlive()) continue;
        if (!speaker->CanSayGreatShot() || now - speaker->GetLastGreatShotTime() <= personal) continue;
        const Vec3 d = soldier->GetPosition() - centre;
        // The squared distance is enough to compare by and saves the root. On a tie the soldier
        // found first is kept.
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (nearest && !(distance < nearestDistance)) continue;
        nearest = speaker;
        nearestDistance = distance;
    }
    // Without a speaker neither time is stamped, so the next kill can try again at once.
    if (!nearest) return;
    nearest->SayGreatShot();
    s_LastGreatShotTime = now;
    nearest->SetLastGreatShotTime(now);
}

// ---- Quick save ------------------------------------------------------------------------------

void AIManager::DeclareQuickSave(PQVariableSet& set) {
    auto* group = new PQVariableSet(kManagerQuickSaveGroup);
    group->Add(new PQVariableListAbstractRef(kDeadBodyList));
    // Binds each variable to the address of a manager field, so the later Fetch and Store on the
    // group move the values, and the fields must live as long as the bindings are used.
    auto bind = [group](const char* name, float& field) {
        auto* variable = new PQVariableFloat(name);
        variable->Bind(&field);
        group->Add(variable);
    };
    bind(kRampStartTime, m_RampStartTime);
    bind(kRampEndTime, m_RampEndTime);
    bind(kRampStartVolume, m_RampStartVolume);
    set.Add(group);
}

void AIManager::WriteQuickSave(PQVariableSet& set) {
    auto* group = set.FindAs<PQVariableSet>(kManagerQuickSaveGroup);
    if (!group) return;
    if (auto* list = group->FindAs<PQVariableListAbstractRef>(kDeadBodyList)) {
        // Clearing first keeps a repeated save from piling up names. Bodies are written by name,
        // oldest first, and those no longer alive are left out.
        list->Clear();
        for (AIEntity* body : m_DeadBodies)
            if (ObjectRegistry::Instance().FindLive(body)) list->AppendFromString(std::string(), body->GetName(), true);
    }
    // Brings the bound variables up to date with the ramp fields.
    group->Fetch();
}

void AIManager::ReadQuickSave(PQVariableSet& set) {
    auto* group = set.FindAs<PQVariableSet>(kManagerQuickSaveGroup);
    if (!group) return;
    // The present bodies are unwatched and dropped first, so the list afterwards holds just what
    // the save names, in the saved order and with each body watched again.
    for (AIEntity* body : m_DeadBodies) Unwatch(body);
    m_DeadBodies.clear();
    if (auto* list = group->FindAs<PQVariableListAbstractRef>(kDeadBodyList)) {
        for (const PQVariableAbstractRef& element : list->GetElements())
            if (auto* body = element.GetTargetAs<AIEntity>()) AddDeadBody(body);
    }
    // The reverse of Fetch: copies the loaded ramp values into the bound fields.
    group->Store();
}
