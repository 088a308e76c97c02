/*
 * Turns reported deaths and the level result into kill counters, HUD updates and final scores.
 * RegisterDeath classifies an entity through kKindTests, and the counter found there indexes
 * kCounters, which supplies both the saved name and the ScoreValues getter used for scoring. The
 * score methods recompute from the counters on each call and store nothing. Everything outside the
 * statistics goes through Services(), which falls back to a do-nothing default, so callers need no
 * null check. For saving, DeclareVariables has to create the group before WriteVariables or
 * ReadVariables can find it.
 */
#include "ai/RegisterManager.h"

#include <cmath>
#include <string>

#include "ai/CombatEntity.h"
#include "core/GameMode.h"
#include "core/HookRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "ai/ScoreValues.h"

namespace {

using ValueGetter = uint32_t (ScoreValues::*)() const;

// Per counter: its saved name and the kill value it scores with.
struct CounterInfo {
    const char* variable;
    ValueGetter value;
};
// Indexed by eKillCounter, so the rows must stay in the order of that enumeration. A counter added
// there needs a row here, or its name and getter would be null.
const CounterInfo kCounters[RegisterManager::KILL_COUNTER_COUNT] = {
    {"NumWarriorsKilled", &ScoreValues::GetWarriorScore},
    {"NumTigersKilled", &ScoreValues::GetTigerScore},
    {"NumTigerShardsKilled", &ScoreValues::GetTigerShardScore},
    {"NumTigerSpitsKilled", &ScoreValues::GetTigerSpitScore},
    {"NumHoppersKilled", &ScoreValues::GetHopperScore},
    {"NumRipplersKilled", &ScoreValues::GetHopperRipplerScore},
    {"NumFireflysKilled", &ScoreValues::GetHopperFireFly},
    {"NumPlasmasKilled", &ScoreValues::GetPlasmaScore},
    {"NumBabyPlasmasKilled", &ScoreValues::GetBabyPlasmaScore},
    {"NumTankersKilled", &ScoreValues::GetTankerScore},
    {"NumBabyTankersKilled", &ScoreValues::GetBabyTankerScore},
    {"NumRhinosKilled", &ScoreValues::GetRhinoScore},
    {"NumChariotsKilled", &ScoreValues::GetChariotScore},
    {"NumSentinelsKilled", &ScoreValues::GetSentinelScore},
    {"NumCliffMitesKilled", &ScoreValues::GetCliffMiteScore},
    {"NumBlastersKilled", &ScoreValues::GetBlasterScore},
    {"NumMindsKilled", &ScoreValues::GetMindBugScore},
    {"NumRoyalsKilled", &ScoreValues::GetRoyalScore},
    {"NumRoyalXsKilled", &ScoreValues::GetRoyalXXXScore},
};

// The order in which a death is classified; the first kind the entity is counts.
struct KindTest {
    eAITypeID type;
    RegisterManager::eKillCounter counter;
};
// Each row names its counter explicitly, so the order here is independent of the enumeration; it
// matters only for an entity that passes more than one test.
const KindTest kKindTests[] = {
    {AITYPEID_BUGWARRIOR, RegisterManager::KILLS_WARRIOR},
    {AITYPEID_BUGTIGER, RegisterManager::KILLS_TIGER},
    {AITYPEID_BUGTIGERSHARD, RegisterManager::KILLS_TIGERSHARD},
    {AITYPEID_BUGTIGERSPIT, RegisterManager::KILLS_TIGERSPIT},
    {AITYPEID_BUGHOPPER, RegisterManager::KILLS_HOPPER},
    {AITYPEID_BUGHOPPERFIREFLY, RegisterManager::KILLS_FIREFLY},
    {AITYPEID_BUGHOPPERRIPPLER, RegisterManager::KILLS_RIPPLER},
    {AITYPEID_BUGRHINO, RegisterManager::KILLS_RHINO},
    {AITYPEID_BUGBABYTANKER, RegisterManager::KILLS_BABYTANKER},
    {AITYPEID_BUGBABYPLASMA, RegisterManager::KILLS_BABYPLASMA},
    {AITYPEID_BUGBLASTER, RegisterManager::KILLS_BLASTER},
    {AITYPEID_BUGCHARIOT, RegisterManager::KILLS_CHARIOT},
    {AITYPEID_BUGTANKER, RegisterManager::KILLS_TANKER},
    {AITYPEID_BUGPLASMA, RegisterManager::KILLS_PLASMA},
    {AITYPEID_BUGCLIFFMITE, RegisterManager::KILLS_CLIFFMITE},
    {AITYPEID_BUGSENTINEL, RegisterManager::KILLS_SENTINEL},
    {AITYPEID_BUGMIND, RegisterManager::KILLS_MIND},
    {AITYPEID_BUGROYAL, RegisterManager::KILLS_ROYAL},
    {AITYPEID_BUGROYALX, RegisterManager::KILLS_ROYALX},
};

constexpr char kKeltansVariable[] = "NumKeltansKilled";
constexpr char kPlayerDeathsVariable[] = "NumPlayerDeaths";
constexpr char kTimePlayedVariable[] = "TimePlayed";
constexpr char kHealthLeftVariable[] = "HealthLeft";
constexpr char kDestroyedVariable[] = "NumDestroyedObjects";

// The part of the over-time ratio that goes unpunished, as the single-precision constant.
constexpr double kPenaltyAllowance = static_cast<double>(0.2f);
constexpr double kPenaltyFactor = 20.0;

// Toward zero, then wrapped to 32 bits; values no 64-bit integer holds give 0.
uint32_t TruncateWrapped(double value) {
    // The negated test also catches NaN. The limit lies just under 2^63, which keeps the cast to
    // int64_t defined, and going through the signed type lets negatives wrap: -1.5 becomes -1 and
    // then 4294967295.
    if (!(std::fabs(value) < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

RegisterServices& DefaultServices() {
    static RegisterServices services;
    return services;
}

// Counted where the services are handed out.
const HookUseCounter kServicesHook("ai/RegisterManager.h:SetServices",
                                   [] { return RegisterManager::Instance()->HasServices(); });

}  // namespace

// Since the object is never destroyed, code that runs during program exit can still reach it.
RegisterManager* RegisterManager::Instance() {
    static auto* manager = new RegisterManager();
    return manager;
}

// The const overload serves the score methods. Both overloads count a use only when installed
// services are handed out, not for the default.
const RegisterServices& RegisterManager::Services() const {
    if (!m_Services) return DefaultServices();
    kServicesHook.Count();
    return *m_Services;
}

RegisterServices& RegisterManager::Services() {
    if (!m_Services) return DefaultServices();
    kServicesHook.Count();
    return *m_Services;
}

// The destroyed-object count, difficulty, par time, end-of-level flags and time of the last thanks
// are left as they are.
void RegisterManager::Reset() {
    for (uint32_t& kills : m_Kills) kills = 0;
    m_NumKeltansKilled = 0;
    m_NumPlayerDeaths = 0;
    m_TimePlayed = 0.0f;
    m_HealthLeft = 0.0f;
}

void RegisterManager::SetLevelResult(float timePlayed, float healthLeft, float parTime,
                                     int32_t difficulty) {
    m_TimePlayed = timePlayed;
    m_HealthLeft = healthLeft;
    m_ParTime = parTime;
    m_Difficulty = difficulty;
}

void RegisterManager::RegisterDeath(CombatEntity* entity, CombatEntity* killer) {
    if (!entity) return;
    RegisterServices& services = Services();
    // Both calls run for every death, counted or not. The entity is still read further down, so an
    // implementation has to keep the object alive until this function returns.
    services.PassDeathToObjectives(entity, killer);
    services.ClearUpDeadBody(entity);

    const int multiplayerMode = services.GetMultiplayerMode();
    // In multiplayer every death counts, and so does one without a killer. Otherwise the killer
    // must carry the first player's object name, so a bug shot by another soldier is not counted,
    // nor is a bug with a killer while there is no player entity.
    bool counts = multiplayerMode != 0 || !killer;
    if (!counts) {
        const CombatEntity* player = services.GetFirstPlayerEntity();
        counts = player && killer->GetObjectName() == player->GetObjectName();
    }
    if (counts) {
        const Vec3 position = entity->GetPosition();
        uint32_t killValue = 0;
        // A death that matches no row changes no counter and keeps killValue at 0, yet the HUD
        // below is still refreshed.
        for (const KindTest& test : kKindTests) {
            if (!entity->IsA(test.type)) continue;
            ++m_Kills[test.counter];
            killValue = (ScoreValues::Instance()->*kCounters[test.counter].value)();
            break;
        }
        // The counter has already been raised, so the total and the score shown include this kill.
        // The time penalty is left out here.
        if (GetGameMode() == GAMEMODE_LEVELATTACK) {
            services.SetHUDKillCount(GetTotalKills());
            services.SetHUDScore(ComputeScore(false));
            services.ShowHUDScorePopup(killValue, position);
        }
        if (multiplayerMode == 0) MaybeThankPlayer(entity, services);
    }
    // The killer learns of the entity even when the death was not counted.
    if (killer) killer->OnEntitySighted(entity);
    if (entity->IsA(AITYPEID_HUMAN) && multiplayerMode == 0) ++m_NumKeltansKilled;
}

// The candidate is the soldier the dead entity was targeting. Each test returns early, and the
// time stamps change only once the speech event has been played.
void RegisterManager::MaybeThankPlayer(CombatEntity* entity, const RegisterServices& services) {
    if (entity->IsA(AITYPEID_BUGCLIFFMITE)) return;
    CombatEntity* soldier = entity->GetTarget();
    if (!soldier) return;
    if (!soldier->IsA(AITYPEID_HUMAN) || soldier->IsA(AITYPEID_PLAYER)) return;
    if (!soldier->HasSpeechSet()) return;
    if (soldier->GetMovementMode() > AIMODE_DYING) return;
    const RegisterServices::ThankTuning tuning = services.GetThankTuning();
    // Without a session the default services leave this at 0, so the interval tests fail and
    // nobody speaks.
    double now = 0.0;
    float unusedPar = 0.0f;
    services.GetSessionTimes(now, unusedPar);
    // With the default tuning, thanks spoken at game time 100 silence all soldiers until after 120
    // and the speaker until after 400.
    if (!(now - m_LastCommentTime > tuning.minInterval)) return;
    if (!(now - soldier->GetLastCommentTime() > tuning.personalInterval)) return;
    if (soldier->GetHealth() > tuning.maxHealth) return;
    const CombatEntity* player = services.GetAIPlayerEntity();
    if (!player) return;
    const Vec3 a = soldier->GetPosition(), b = player->GetPosition();
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Squared lengths avoid a square root, and the limit itself is excluded: an offset of (12, 0,
    // 16) gives 144 + 256 = 400, which is not below 20 * 20.
    if (!(dx * dx + dy * dy + dz * dz < tuning.radius * tuning.radius)) return;
    soldier->PlaySpeechEvent(kThanksSpeechEvent);
    m_LastCommentTime = now;
    soldier->SetLastCommentTime(now);
}

uint32_t RegisterManager::GetTotalKills() const {
    uint32_t total = 0;
    for (uint32_t kills : m_Kills) total += kills;
    return total;
}

uint32_t RegisterManager::ComputeScore(bool applyTimePenalty) const {
    const ScoreValues* values = ScoreValues::Instance();
    uint32_t score = 0;
    for (int counter = 0; counter < KILL_COUNTER_COUNT; ++counter)
        score += m_Kills[counter] * (values->*kCounters[counter].value)();
    if (!applyTimePenalty) return score;

    // The stored level result is only the fallback; a running session replaces both the time and
    // the par.
    float time = m_TimePlayed;
    float par = m_ParTime;
    double sessionTime = 0.0;
    float sessionPar = 0.0f;
    if (Services().GetSessionTimes(sessionTime, sessionPar)) {
        time = static_cast<float>(sessionTime);
        par = sessionPar;
    }
    // Without a par time there is nothing to be over.
    if (par == 0.0f) return score;
    const double over = static_cast<double>(time) - static_cast<double>(par);
    // Up to a fifth over par costs nothing. Beyond that the penalty grows faster than linearly,
    // because the ratio is multiplied by the overrun again. Time 180 against par 120 gives over 60
    // and a ratio just under 0.3, as the float constant is slightly above 0.2. The penalty is
    // therefore a hair below 360 and truncates to 359, turning a score of 1000 into 641.
    const double ratio = over / static_cast<double>(par) - kPenaltyAllowance;
    if (!(ratio > 0.0)) return score;
    const double penalty = ratio * over * kPenaltyFactor;
    // A penalty beyond what 32 bits hold is beyond every score too.
    if (!(penalty < 4294967296.0)) return 0;
    // A negative time below a negative par makes both factors' signs differ, and a negative double
    // must not reach the unsigned cast.
    if (penalty < 0.0) return score;
    const uint32_t taken = static_cast<uint32_t>(penalty);
    // Stops at 0, because the unsigned subtraction would otherwise wrap to a huge score.
    return taken <= score ? score - taken : 0;
}

uint32_t RegisterManager::GetCompletionBonus() const {
    const ScoreValues* values = ScoreValues::Instance();
    switch (m_Difficulty) {
        case 0: return values->GetEasyCompletionBonus();
        case 1: return values->GetNormalCompletionBonus();
        case 2: return values->GetHardCompletionBonus();
        default: return 0;
    }
}

uint32_t RegisterManager::GetParTimeBonus() const {
    if (!(m_TimePlayed < m_ParTime)) return 0;
    const uint32_t seconds = TruncateWrapped(m_ParTime) - TruncateWrapped(m_TimePlayed);
    return seconds * ScoreValues::Instance()->GetParTimeBonusScore();
}

uint32_t RegisterManager::ComputeTotalScore(bool applyTimePenalty) const {
    uint32_t total = ComputeScore(applyTimePenalty) + GetCompletionBonus();
    // Either win flag is enough, and the bonus is added once even when both are set.
    if (m_CampaignWon || m_ModeWon) total += GetParTimeBonus();
    return total;
}

void RegisterManager::DeclareVariables(PQVariableSet* set) {
    if (!set) return;
    auto* group = new PQVariableSet(kVariableGroup);
    set->Add(group);
    // The names come from the same table that ReadVariables and WriteVariables use, so a counter's
    // row covers declaring, loading and saving. These 19 and the five below make up the group.
    for (const CounterInfo& counter : kCounters) group->Add(new PQVariableUInt(counter.variable));
    group->Add(new PQVariableUInt(kKeltansVariable));
    group->Add(new PQVariableUInt(kPlayerDeathsVariable));
    group->Add(new PQVariableFloat(kTimePlayedVariable));
    group->Add(new PQVariableFloat(kHealthLeftVariable));
    group->Add(new PQVariableUInt(kDestroyedVariable));
}

namespace {

// T is deduced from the member, so the member's type must match the declared variable's, or the
// lookup asks for the wrong template. A variable that is not found leaves the member unchanged.
template <class T>
void ReadValue(PQVariableSet* group, const char* name, T& member) {
    if (auto* variable = group->FindAs<PQVariableTemplate<T>>(name)) member = variable->Get();
}

template <class T>
void WriteValue(PQVariableSet* group, const char* name, const T& member) {
    if (auto* variable = group->FindAs<PQVariableTemplate<T>>(name)) variable->SetValue(member);
}

}  // namespace

// Difficulty, par time and the end-of-level flags are not part of the group, so loading leaves
// them at their current values.
void RegisterManager::ReadVariables(PQVariableSet* set) {
    auto* group = set ? set->FindAs<PQVariableSet>(kVariableGroup) : nullptr;
    if (!group) return;
    for (int counter = 0; counter < KILL_COUNTER_COUNT; ++counter)
        ReadValue(group, kCounters[counter].variable, m_Kills[counter]);
    ReadValue(group, kKeltansVariable, m_NumKeltansKilled);
    ReadValue(group, kPlayerDeathsVariable, m_NumPlayerDeaths);
    ReadValue(group, kTimePlayedVariable, m_TimePlayed);
    ReadValue(group, kHealthLeftVariable, m_HealthLeft);
    ReadValue(group, kDestroyedVariable, m_NumDestroyedObjects);
}

// Fills variables that already exist and creates none; a name absent from the group is skipped.
void RegisterManager::WriteVariables(PQVariableSet* set) {
    auto* group = set ? set->FindAs<PQVariableSet>(kVariableGroup) : nullptr;
    if (!group) return;
    for (int counter = 0; counter < KILL_COUNTER_COUNT; ++counter)
        WriteValue(group, kCounters[counter].variable, m_Kills[counter]);
    WriteValue(group, kKeltansVariable, m_NumKeltansKilled);
    WriteValue(group, kPlayerDeathsVariable, m_NumPlayerDeaths);
    WriteValue(group, kTimePlayedVariable, m_TimePlayed);
    WriteValue(group, kHealthLeftVariable, m_HealthLeft);
    WriteValue(group, kDestroyedVariable, m_NumDestroyedObjects);
}
