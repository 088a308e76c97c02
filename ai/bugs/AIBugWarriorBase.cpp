/*
 * Stores what scripts set on a warrior, turns its jump and animation requests into a special mode,
 * and adds the royal kinds' hit materials, roars and flame spray. A request fills m_PendingSpecial
 * and calls Decide(), which moves it into m_SpecialMode in the same call. The roars are such
 * requests too, made with a null animation. The royal X's spray is created in BuildCollidables,
 * activated in StartInPlay and released in the destructor.
 */
#include "ai/bugs/AIBugWarriorBase.h"

#include "ai/bugs/AIBugWarriorRoyal.h"
#include "ai/bugs/AITankerBugSpray.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "particles/effects/ResourceObjectSFXWarrior.h"
#include "world/CollisionInfo.h"
#include "particles/resources/ResourceParticleSystemDescriptor.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

namespace {

const char* const kWaypointsNarrow = "Waypoints_Narrow";
const char* const kOverrideAnimSet = "Override_AnimSet";
const char* const kMovingZigZag = "Moving_ZigZag";
const char* const kAllowFastRun = "Allow_Fast_Run";
const char* const kWarriorBaseSpecialMode = "Special_Mode";

// What a royal's hit on the part shows: the bared death bone's material, a shield's, the eyes';
// the glance's when none of them held a material. Read at each hit, so a reloaded resource is
// seen at the next one.
template <class Effects>
void ShowRoyalHit(const Effects* effects, int32_t part, bool deathBoneBared, const DamageInfo& info) {
    // Without the effect resource the hit shows nothing, not even the glance.
    if (!effects) return;
    const ResourceMaterial* shown = nullptr;
    if (deathBoneBared && part == RoyalParts::kDeathBone) shown = effects->GetMaterialDeathBone();
    // Each test runs only while no material has been found, so a bared death bone whose material
    // is missing goes on through the later tests and ends at the ricochet material.
    if (!shown && (part == RoyalParts::kShields[0] || part == RoyalParts::kShields[1]))
        shown = effects->GetMaterialShields();
    if (!shown && part == RoyalParts::kEyes) shown = effects->GetMaterialEyes();
    if (!shown) shown = effects->GetMaterialRicochet();
    AIBug::ShowDamage(shown, info);
}

}  // namespace

bool AIBugWarriorBase::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGWARRIORBASE || AIBug::IsA(type);
}

void AIBugWarriorBase::DeclareVariables() {
    AIBug::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kWaypointsNarrow, m_MoveWPTight));
    // Declared without a target; WriteVariables fills it in from m_OverrideAnimSet.
    set->Add(new PQVariableAbstractRef(kOverrideAnimSet));
    set->Add(new PQVariableBool(kMovingZigZag, m_MoveZigZag));
    set->Add(new PQVariableTemplate<int32_t>(kAllowFastRun, m_AllowFastRun));
    set->Add(new PQVariableEnum<eAIBugSpecialMode>(kWarriorBaseSpecialMode, m_SpecialMode));
}

void AIBugWarriorBase::ReadVariables() {
    AIBug::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = set->FindAs<PQVariableBool>(kWaypointsNarrow)) m_MoveWPTight = v->Get();
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kOverrideAnimSet))
        m_OverrideAnimSet.Set(v->GetTargetAs<ResourceObjectAnimationSet>());
    // Goes through the setter because m_ZigzagWeight must follow the flag: true makes it 1.0,
    // false 0.0.
    if (auto* v = set->FindAs<PQVariableBool>(kMovingZigZag)) SetZigzag(v->Get());
    // The setter filters the stored value: 1 or 2 is taken, while a 0 or 3 leaves the present
    // speed mode as it is.
    if (auto* v = set->FindAs<PQVariableTemplate<int32_t>>(kAllowFastRun)) SetMaxSpeed(v->Get());
    if (auto* v = set->FindAs<PQVariableEnum<eAIBugSpecialMode>>(kWarriorBaseSpecialMode)) m_SpecialMode = v->Get();
}

void AIBugWarriorBase::WriteVariables() {
    AIBug::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableBool>(kWaypointsNarrow)) v->SetValue(m_MoveWPTight);
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kOverrideAnimSet)) {
        // With no set held, the null text is written, so the property does not go on naming a set
        // the warrior has since dropped.
        if (ResourceObjectAnimationSet* animSet = m_OverrideAnimSet.Get())
            v->Set(animSet, true);
        else
            v->FromString("_NULL_", true);
    }
    if (auto* v = set->FindAs<PQVariableBool>(kMovingZigZag)) v->SetValue(m_MoveZigZag);
    if (auto* v = set->FindAs<PQVariableTemplate<int32_t>>(kAllowFastRun)) v->SetValue(m_AllowFastRun);
    if (auto* v = set->FindAs<PQVariableEnum<eAIBugSpecialMode>>(kWarriorBaseSpecialMode)) v->Set(m_SpecialMode);
}

// The waypoint test comes first, so a refused jump changes neither the pending action nor the
// decision count.
void AIBugWarriorBase::Jump() {
    if (!GetNextWaypoint()) return;
    m_PendingSpecial = AIBUGSM_JUMP;
    Decide();
}

// A null animation is accepted: it replaces the one kept before, and the special mode still
// becomes AIBUGSM_PLAYANIM. The roars rely on this.
void AIBugWarriorBase::PlayScriptedAnimation(AIAnimation* animation, bool) {
    if (GetMode() >= AIMODE_DYING) return;
    m_ScriptedAnimation = animation;
    m_PendingSpecial = AIBUGSM_PLAYANIM;
    Decide();
}

void AIBugWarriorBase::SetZigzag(bool zigzag) {
    m_MoveZigZag = zigzag;
    m_ZigzagWeight = zigzag ? 1.0f : 0.0f;
}

void AIBugWarriorBase::SetMaxSpeed(int32_t mode) {
    if (mode == kSpeedNoFastRun || mode == kSpeedFastRun) m_AllowFastRun = mode;
}

void AIBugWarriorBase::SetIgnoreRadius(float radius, bool useDeltaY, float deltaY) {
    m_IgnoreRadius = radius;
    m_IgnoreUseDeltaY = useDeltaY;
    m_IgnoreDeltaY = deltaY;
}

// Each call is counted, even one that finds nothing pending; such a call leaves the special mode
// alone and does not reset it to none. After a jump request, for example, the mode is
// AIBUGSM_JUMP, the pending action is AIBUGSM_NONE and the count is one higher.
void AIBugWarriorBase::Decide() {
    ++m_Decisions;
    if (m_PendingSpecial == AIBUGSM_NONE) return;
    m_SpecialMode = m_PendingSpecial;
    m_PendingSpecial = AIBUGSM_NONE;
}

// ---- The royal warriors -------------------------------------------------------------------------

// Levels place the royal warriors (a co-operative level's guard and its spawner's pattern).
PQ_REGISTER_BUILDER(AIBugWarriorRoyal, 0);
PQ_REGISTER_BUILDER(AIBugWarriorRoyalX, 0);

bool AIBugWarriorRoyal::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGROYAL || AIBugWarriorBase::IsA(type);
}

// The base applies the damage before the material is shown. This kind passes false for the bared
// bone, so the death bone's material is never chosen here.
void AIBugWarriorRoyal::ApplyDamageTypes(const DamageInfo& damage, int32_t material) {
    AIBugWarriorBase::ApplyDamageTypes(damage, material);
    ShowRoyalHit(ResourceObjectSFXWarriorRoyal::GetInstance(), GetCollisionInfo().GetHitPart(), false, damage);
}

void AIBugWarriorRoyal::SonicRoar() {
    // PlayScriptedAnimation makes the same test, but it returns nothing to tell of a refusal;
    // without the test here, a dying royal's roar would still be counted.
    if (GetMode() >= AIMODE_DYING) return;
    PlayScriptedAnimation(nullptr, false);
    ++m_Roars;
}

void AIBugWarriorRoyal::SonicRoarAttack() {
    if (GetMode() >= AIMODE_DYING) return;
    PlayScriptedAnimation(nullptr, false);
    // Only this form of the roar sets the attack type; SonicRoar leaves whatever value is there.
    m_RoyalAttackType = 1;
    ++m_Roars;
}

// The fallback goes straight to the warrior base and bypasses AIBugWarriorRoyal's test, so code
// looking for either royal must ask for both types.
bool AIBugWarriorRoyalX::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGROYALX || AIBugWarriorBase::IsA(type);
}

void AIBugWarriorRoyalX::ApplyDamageTypes(const DamageInfo& damage, int32_t material) {
    AIBugWarriorBase::ApplyDamageTypes(damage, material);
    ShowRoyalHit(ResourceObjectSFXWarriorRoyalX::GetInstance(), GetCollisionInfo().GetHitPart(), m_DeathBoneBared,
                 damage);
}

AIBugWarriorRoyalX::~AIBugWarriorRoyalX() {
    // The spray is deleted only while the registry is in PHASE_RUNNING; in any other phase the
    // warrior just lets go of its reference.
    if (AITankerBugSpray* spray = m_FlameSpray.Get(); spray && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        delete spray;
    m_FlameSpray.Reset(nullptr);
}

AITankerBugSpray* AIBugWarriorRoyalX::GetFlameSpray() const {
    return m_FlameSpray.Get();
}

void AIBugWarriorRoyalX::BuildCollidables() {
    AIBugWarriorBase::BuildCollidables();
    // A spray still held is kept when the set-up runs again, so a second one is not created over
    // it.
    if (m_FlameSpray.Get()) return;
    // Looked up by name at each set-up: a level's scripts may have replaced the descriptor.
    const ResourcePtr<ResourceParticleSystemDescriptor> descriptor{
        std::string(ResourceParticleSystemDescriptor::kRoyalName)};
    m_FlameSpray.Reset(new AITankerBugSpray(descriptor));
}

void AIBugWarriorRoyalX::StartInPlay() {
    AIBugWarriorBase::StartInPlay();
    // The spray exists only once BuildCollidables has run; without one the warrior enters play all
    // the same. It is given the address of the warrior's matrix, not a copy.
    if (AITankerBugSpray* spray = m_FlameSpray.Get()) spray->Activate(&GetMatrix(), this);
}

void AIBugWarriorRoyalX::SonicRoar() {
    // Tested before the request for the same reason as in the other royal: a refused roar must not
    // raise the count.
    if (GetMode() >= AIMODE_DYING) return;
    PlayScriptedAnimation(nullptr, false);
    ++m_Roars;
}
