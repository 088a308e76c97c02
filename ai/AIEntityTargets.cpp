// AIEntity: targets, health and damage.
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "ai/AIEntityHealthAction.h"
#include "ai/AIManager.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/WorldQueryManager.h"

// ---- Targets ----------------------------------------------------------------------------------

void AIEntity::SetTarget(AIEntity* target, bool canSee) {
    // The watch moves only when the target changes, so repeated calls with the same target leave a
    // single watch in place. The old target is unwatched before m_Target is overwritten, since its
    // pointer is gone afterwards.
    if (target != m_Target) {
        Unwatch(m_Target);
        m_Target = target;
        Watch(target);
    }
    m_CanSeeTarget = canSee;
    // Refreshed only while the target is seen. Once sight is lost, m_LastTargetPosition keeps the
    // place where it was last visible.
    if (m_Target && canSee) m_LastTargetPosition = m_Target->GetPosition();
}

void AIEntity::SetAggressor(AIEntity* aggressor) {
    if (aggressor == m_Aggressor) return;
    Unwatch(m_Aggressor);
    m_Aggressor = aggressor;
    Watch(aggressor);
}

void AIEntity::RegisterAsTarget() {
    WorldObjectContext* context = GetContext();
    // m_ListedIn doubles as the "already listed" flag. A second registration would overwrite
    // m_AIPosition, and the first entry could no longer be removed.
    if (!m_Targettable || !IsActive() || !context || m_ListedIn) return;
    m_AIPosition = context->AddAIEntity(this);
    m_ListedIn = context;
}

void AIEntity::UnregisterAsTarget() {
    if (!m_ListedIn) return;
    // Removal goes to the context that handed out m_AIPosition rather than to GetContext(),
    // because the position has a meaning only in the list it came from.
    m_ListedIn->RemoveAIEntity(m_AIPosition);
    m_ListedIn = nullptr;
}

void AIEntity::SetTargettable(bool targettable) {
    if (targettable == m_Targettable) return;
    // The flag has to change before RegisterAsTarget runs, as that method returns early while
    // m_Targettable is false.
    m_Targettable = targettable;
    if (targettable)
        RegisterAsTarget();
    else
        UnregisterAsTarget();
}

Vec3 AIEntity::GetTargetPoint(float) {
    return GetWorldBox().GetCentre();
}

AIEntity* AIEntity::FindTarget(float minimumRange, float maximumRange, float chance,
                               int32_t coneExponent, bool sightNeededNear) {
    if (m_StickToWaypoints) return nullptr;
    // A forced target skips the range, chance and sight tests. It is still looked up in the
    // registry, so a target that is no longer live comes back as null.
    if (m_ForcedTarget) return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_Target);
    // Row 3 of the view matrix serves as the eye position and row 2 as the viewing direction. Both
    // search passes share them.
    const Matrix44 view = GetViewMatrix(false);
    const Vec3 eye{view.m[3][0], view.m[3][1], view.m[3][2]};
    const Vec3 forward{view.m[2][0], view.m[2][1], view.m[2][2]};
    auto sight = [&](float nearRange, float farRange) {
        ColliderTargetSight collider(this, nearRange, farRange, chance, coneExponent,
                                     !sightNeededNear);
        collider.m_Eye = eye;
        collider.m_Forward = forward;
        collider.m_Query.Set(eye, eye, farRange, 1, 1, 1);
        return collider;
    };
    ColliderTargetSight search = sight(minimumRange, maximumRange);
    WorldQueryManager::Instance().CollideAIEntities(search, this);
    if (auto* found = ObjectRegistry::Instance().FindLiveAs<AIEntity>(search.m_Accepted))
        return found;

    AIEntity* player = AIManager::GetCurrentPlayer();
    const float factor = GetSightRangeFactor();
    // The second pass is for a player with a lit torch and runs only when the first found nobody.
    // Written as !(factor > 1), the test also turns away a NaN factor.
    if (!player || !player->IsTorchLit() || !(factor > 1.0f)) return nullptr;
    // Both ends of the range are scaled: with a factor of 1.5, a range of 2 to 20 becomes 3 to 30.
    // The player is the only candidate, so it is visited by hand between Begin and End instead of
    // through a world query.
    ColliderTargetSight torch = sight(minimumRange * factor, maximumRange * factor);
    torch.Begin();
    torch.Visit(player);
    torch.End();
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(torch.m_Accepted);
}

// ---- Health -------------------------------------------------------------------------------------

void AIEntity::SetHealth(float health) {
    const float old = m_Health;
    // The new value is stored before the actions run, because OnHealthChanged hands them m_Health
    // as the current health and gets only the old value as an argument.
    m_Health = health;
    const SerialPointer<AIEntity> self(this);
    OnHealthChanged(old);
    // A health action may have deleted the entity.
    if (self.Get() && !(m_Health > 0.0f)) RemoveHealthBar();
}

void AIEntity::SubtractHealth(float amount) {
    // Going through SetHealth lets the health actions see the loss. There is no floor: 0.2 less
    // 0.5 leaves -0.3.
    SetHealth(m_Health - amount);
}

void AIEntity::AddHealth(float amount, bool clamp) {
    // Writes the field directly, so a gain does not run the health actions. With clamp, 0.9 plus
    // 0.3 ends at 1.0; without it, at 1.2.
    m_Health += amount;
    if (clamp && m_Health > 1.0f) m_Health = 1.0f;
    if (!(m_Health > 0.0f)) RemoveHealthBar();
}

void AIEntity::OnHealthChanged(float oldHealth) {
    // A health action's actions may delete another health action, or this entity.
    const std::vector<SerialPointer<AIEntityHealthAction>> actions = m_HealthActions;
    const SerialPointer<AIEntity> self(this);
    for (const SerialPointer<AIEntityHealthAction>& kept : actions) {
        if (!self.Get()) return;
        // m_Health is read afresh for each action. If an earlier action changed the health, later
        // ones get the original old value with the newest current one.
        if (AIEntityHealthAction* action = kept.Get()) action->Check(oldHealth, m_Health, this);
    }
}

// The meaning of amount depends on fromServer: a loss to subtract when false, the new health
// itself when true. In single player, health 1.0 with amount 0.2 and vulnerability 0.5 ends at
// 0.9.
void AIEntity::ApplyHealthDamage(float amount, bool fromServer) {
    switch (GetMultiplayerMode()) {
        case MULTIPLAYER_NONE:
            SubtractHealth(amount * m_Vulnerability);
            return;
        case MULTIPLAYER_SERVER:
            if (fromServer) {
                SetHealth(amount);
                return;
            }
            SubtractHealth(amount * m_Vulnerability);
            if (MultiplayerNetObject* net = GetNetObject())
                net->rpcAIEntityGeneric_ApplyDamage_S2C(m_Health);
            return;
        case MULTIPLAYER_CLIENT:
            // A client waits for the server's value.
            if (fromServer) SetHealth(amount);
            return;
    }
}

void AIEntity::SetNextVulnerability(float vulnerability) {
    // The value waits here until ApplyNextVulnerability takes it over. A separate flag marks it as
    // pending, so 0 is a usable value, and a second call before then replaces the first.
    m_NextVulnerability = vulnerability;
    m_NextVulnerabilityIsSet = true;
}

void AIEntity::ApplyNextVulnerability() {
    if (!m_NextVulnerabilityIsSet) return;
    m_Vulnerability = m_NextVulnerability;
    m_NextVulnerabilityIsSet = false;
}

std::vector<AIEntityHealthAction*> AIEntity::GetHealthActions() const {
    std::vector<AIEntityHealthAction*> out;
    // The list may hold pointers to deleted actions. They are left out of the result but stay in
    // m_HealthActions.
    for (const SerialPointer<AIEntityHealthAction>& kept : m_HealthActions)
        if (AIEntityHealthAction* action = kept.Get()) out.push_back(action);
    return out;
}

void AIEntity::AddHealthAction(AIEntityHealthAction* action) {
    // Only an action the registry finds live is kept. Duplicates are not filtered, so an action
    // added twice is checked twice per health change.
    if (auto* live = ObjectRegistry::Instance().FindLiveAs<AIEntityHealthAction>(action))
        m_HealthActions.emplace_back(live);
}

// ---- Health bar ------------------------------------------------------------------------------

void AIEntity::AddHealthBar() {
    if (HasHealthBar()) return;
    HUDBar* bar = HUDManager::Instance().CreateMeter();
    bar->SetBackgroundFrame(480, 36, 32, 7);
    bar->SetBackgroundSize(32.0f, 7.0f);
    bar->SetBackgroundAnchor(72);
    bar->SetFillFrame(346, 36, 134, 12);
    bar->SetFillSize(30.0f, 5.0f);
    bar->SetFillAnchor(36);
    bar->SetScale(1.0f, 1.0f);
    bar->SetFillColour(1.0f, 1.0f, 1.0f, 1.0f);
    // The bar must be stored before PostProcess, which finds it through GetHealthBar. It is placed
    // and filled first and shown last, so it does not appear at a stale spot.
    m_HealthBar = bar;
    PostProcess();
    bar->SetVisible(true);
}

void AIEntity::RemoveHealthBar() {
    if (!m_HealthBar) return;
    // A manager made since the bar was handed out does not know it, and ignores it.
    if (HUDManager* hud = HUDManager::FindInstance()) hud->DestroyMeter(m_HealthBar);
    m_HealthBar = nullptr;
}

HUDBar* AIEntity::GetHealthBar() const {
    // The stored pointer is given out only while the present manager confirms that it owns the
    // meter. Callers therefore have to expect null even after AddHealthBar.
    HUDManager* hud = m_HealthBar ? HUDManager::FindInstance() : nullptr;
    return hud && hud->OwnsMeter(m_HealthBar) ? m_HealthBar : nullptr;
}

void AIEntity::PostProcess() {
    HUDBar* bar = GetHealthBar();
    if (!bar) return;
    const Vec3 position = GetPosition();
    // The bar sits 0.1 above the top of the world box and follows the entity's x and z. Health is
    // used directly as the fill fraction, so 1.0 is a full bar.
    bar->PlaceAtWorldPoint(position.x, GetWorldBox().GetMax().y + 0.1f, position.z);
    bar->SetFraction(m_Health);
}
