/*
 * Implements a level pickup through one per-frame test in Process, which splits into three routes.
 * In single player the item calls Apply itself and then hides or starts a cooldown. A server calls
 * PickUp and announces the result, while a client only sends a request and waits for OnNetPickedUp
 * to bring the answer back to PickUp. The hidden flag gates all three routes, because a hidden
 * item returns before any range test. The set of collected names is reached through two
 * installable callbacks, which may be empty.
 */
#include "ai/AIPickupItem.h"

#include <utility>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "ui/hud/HUDManager.h"
#include "world/CollisionQuery.h"

PQ_REGISTER_BUILDER(AIPickupItemHealth, 1);
PQ_REGISTER_BUILDER(AIPickupItemObjective, 1);

// The names stand in the order of the ePickupType values, 0 to 4, because ReadVariables casts the
// stored index straight to the enum. A new kind must take the same place in both lists, or saved
// types would read back as another kind.
PQ_ENUM_NAMES(ePickupType, "PICKUP_HEALTH", "PICKUP_POWERCELL", "PICKUP_KEYCARD", "PICKUP_MINELAYERS",
              "PICKUP_EXPLOSIVES");

namespace {

const char* const kReActivateTime = "ReActivateTime";
const char* const kPickupItemActive = "Active";
const char* const kTimeHidden = "TimeHidden";
const char* const kNeverHide = "NeverHide";
const char* const kOnceOnly = "OnceOnly";
const char* const kPickupRadius = "PickupRadius";
const char* const kPickupItemType = "Type";
const char* const kNextPickupTime = "m_NextPickupTime";
const char* const kHiddenFlag = "m_bHidden";

// A function-local static is built on first call, so the callback exists even when another file's
// static initialiser reaches it first. It starts empty, and callers test it before calling, since
// calling an empty std::function throws.
AIPickupItem::CollectedItemRemover& Remover() {
    static AIPickupItem::CollectedItemRemover remover;
    return remover;
}

const HookDeclaration kRemoverHook("ai/AIPickupItem.h:SetCollectedItemRemover", &Remover);

AIPickupItem::CollectedItemAdder& Adder() {
    static AIPickupItem::CollectedItemAdder adder;
    return adder;
}

const HookDeclaration kAdderHook("ai/AIPickupItem.h:SetCollectedItemAdder", &Adder);

const char* const kMessage = "Message";
// The tuning value "HealthPickup" (group "Misc").
constexpr int kHealthPickup = 1082;
// The kind of pickup the pickup calls carry for a pickup item.
constexpr int32_t kPickupItemCall = 1;

}  // namespace

AIPickupItem* AIPickupCarrier::GetCarriedItem() const {
    return ObjectRegistry::Instance().FindLiveAs<AIPickupItem>(m_CarriedItem);
}

void AIPickupItem::SetCollectedItemRemover(CollectedItemRemover remover) {
    Remover() = std::move(remover);
}

bool AIPickupItem::HasCollectedItemRemover() {
    return static_cast<bool>(Remover());
}

void AIPickupItem::SetCollectedItemAdder(CollectedItemAdder adder) {
    Adder() = std::move(adder);
}

bool AIPickupItem::HasCollectedItemAdder() {
    return static_cast<bool>(Adder());
}

void AIPickupItem::AddCollectedItem(const std::string& itemName) {
    if (Adder()) Adder()(itemName);
}

AIPickupItem::AIPickupItem() {
    SetStorageClass(STORAGE_INSTANCE);
}

AIPickupItem::~AIPickupItem() = default;

// Every member declared here needs its partner in ReadVariables and WriteVariables, which find it
// again by the same name and exact variable type. A mismatch raises no error: the lookup gives
// nothing and the field is skipped.
void AIPickupItem::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableDouble(kReActivateTime, m_ReActivateTime));
    set->Add(new PQVariableBool(kPickupItemActive, IsActive()));
    set->Add(new PQVariableDouble(kTimeHidden, m_TimeHidden));
    set->Add(new PQVariableBool(kNeverHide, m_NeverHide));
    set->Add(new PQVariableBool(kOnceOnly, m_OnceOnly));
    set->Add(new PQVariableFloat(kPickupRadius, m_PickupRadius));
    set->Add(new PQVariableEnum<ePickupType>(kPickupItemType, m_Type));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableDouble(kNextPickupTime, m_NextPickupTime));
    group->Add(new PQVariableBool(kHiddenFlag, m_Hidden));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    // Kept so that WriteVariables can unlock the group without looking it up again. While it is
    // null, the quick-save part of a write is skipped.
    m_QuickSave = group;
}

void AIPickupItem::ReadVariables() {
    WorldObjectModel::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A variable that is not found leaves its field as it was, so the defaults survive a set that
    // lacks some names.
    if (auto* v = FindMember<PQVariableDouble>(set, kReActivateTime)) m_ReActivateTime = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kPickupItemActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableDouble>(set, kTimeHidden)) m_TimeHidden = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kNeverHide)) m_NeverHide = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kOnceOnly)) m_OnceOnly = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kPickupRadius)) m_PickupRadius = v->Get();
    if (auto* v = FindMember<PQVariableEnum<ePickupType>>(set, kPickupItemType)) m_Type = static_cast<ePickupType>(v->GetIndex());
    // The cooldown and the hidden flag are state of a running game. Any phase other than a
    // quick-save read stops here and keeps the current values.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (auto* v = FindMember<PQVariableDouble>(group, kNextPickupTime)) m_NextPickupTime = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kHiddenFlag)) m_Hidden = v->Get();
}

void AIPickupItem::WriteVariables() {
    WorldObjectModel::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // A hidden item saves its comeback time here.
    if (auto* v = FindMember<PQVariableDouble>(set, kReActivateTime)) v->SetValue(m_ReActivateTime);
    if (auto* v = FindMember<PQVariableBool>(set, kPickupItemActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableDouble>(set, kTimeHidden)) v->SetValue(m_TimeHidden);
    if (auto* v = FindMember<PQVariableBool>(set, kNeverHide)) v->SetValue(m_NeverHide);
    if (auto* v = FindMember<PQVariableBool>(set, kOnceOnly)) v->SetValue(m_OnceOnly);
    if (auto* v = FindMember<PQVariableFloat>(set, kPickupRadius)) v->SetValue(m_PickupRadius);
    if (auto* v = FindMember<PQVariableEnum<ePickupType>>(set, kPickupItemType)) v->Set(m_Type);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The group stays locked outside this short stretch, so the two values are written between
    // unlocking and locking again. An early return added in between would leave it open.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableDouble>(m_QuickSave, kNextPickupTime)) v->SetValue(m_NextPickupTime);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kHiddenFlag)) v->SetValue(m_Hidden);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

// The timed comeback, called from Process. Unlike SetAvailable, it does not call the remover, so a
// name already in the collected set stays there.
void AIPickupItem::Reactivate() {
    if (GetModel()) SetRender(true);
    m_Hidden = false;
}

void AIPickupItem::SetAvailable(bool available) {
    m_Hidden = !available;
    // Only the way back to available calls the remover; hiding an item leaves the collected set
    // alone. The name passed is the same GetName that the objective item adds in Apply, so
    // renaming an item between the two calls would leave the old name behind.
    if (available && Remover()) Remover()(GetName());
    SetRender(available);
}

// The shared end of both multiplayer routes. The item hides even when the player is gone or Apply
// refuses, so a health pack reached by a player at full health is still used up.
void AIPickupItem::PickUp(AIEntity* player, bool apply) {
    // The pointer is looked up among the live objects before use. When the lookup finds nothing,
    // the carrier is null too, and the steps below that need a player are skipped.
    player = ObjectRegistry::Instance().FindLiveAs<AIEntity>(player);
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    auto* carrier = dynamic_cast<AIPickupCarrier*>(player);
    if (apply && game && player) {
        Apply(player);  // the server decided: the answer does not matter
        // The carried pointer is set only where the effect is applied, while the carried index
        // below is set on each machine that runs this with a game and a carrier.
        if (carrier && IsCarried()) carrier->SetCarriedItem(this);
    }
    if (game) {
        game->SchedulePickupRespawn(m_PickupIndex, false);
        if (game->IsObjectivePickup(m_PickupIndex) && carrier) carrier->SetCarriedIndex(m_PickupIndex);
    }
    // Ends the wait that Process began on a client, so the item can be asked for again once it
    // comes back.
    m_RequestPending = false;
    m_Hidden = true;
    SetRender(false);
}

void AIPickupItem::StartInPlay() {
    WorldObjectModel::StartInPlay();
    // The index is still -1 only before the first registration, so starting in play again does not
    // enter the item in the table twice.
    if (MultiplayerGame* game = MultiplayerGame::GetRunning(); game && m_PickupIndex < 0)
        m_PickupIndex = game->RegisterPickup(this, IsCarried());
}

// The cheap box overlap is tried first. Otherwise a sphere of the pickup radius, swept from the
// item's position to that same position and so standing still, is tested against the player's box.
// With the default radius of 0.001 this second test adds almost nothing; a larger "PickupRadius"
// lets the player take the item from a distance.
bool AIPickupItem::IsInRange(AIEntity* player) const {
    const AABoundingBox& box = player->GetWorldBox();
    if (box.Overlaps(GetWorldBox())) return true;
    CollisionQuery sphere;
    const Vec3 at = GetPosition();
    sphere.Set(at, at, m_PickupRadius, 1.0f, 1.0f, 1.0f);
    return sphere.TestAABB(box, false);
}

int AIPickupItem::NoticeKind(ePickupType type) {
    switch (type) {
    case PICKUP_HEALTH: return 0;
    case PICKUP_POWERCELL: return 7;
    case PICKUP_KEYCARD: return 9;
    case PICKUP_MINELAYERS: return 8;
    case PICKUP_EXPLOSIVES: return 10;
    }
    return 7;  // a kind the table does not name shows the first objective notice
}

void AIPickupItem::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (m_Hidden) {
        // A hidden time of exactly 0 means the item never returns by itself. Any other value waits
        // for m_ReActivateTime to pass.
        if (m_TimeHidden == 0.0)
            SetRender(false);  // gone for good
        else if (now > m_ReActivateTime)
            Reactivate();
        return;
    }
    AIEntity* player = AIManager::GetCurrentPlayer();
    // The comparison covers the dead mode and every mode numbered after it, so the order of the
    // mode enum matters here.
    if (!player || player->GetMode() >= AIMODE_DEAD) return;
    if (!IsInRange(player)) {
        m_RequestPending = false;  // the next approach asks again
        return;
    }
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) {
        auto* carrier = dynamic_cast<AIPickupCarrier*>(player);
        // A player whose carried item is still alive takes nothing more in a multiplayer game,
        // health packs included.
        if (carrier && carrier->GetCarriedItem()) return;
        if (!game->IsServer()) {
            // One request per approach: the server's answer, or leaving, ends the wait.
            if (m_RequestPending || game->GetPickupById(m_PickupIndex) != this) return;
            if (MultiplayerNetObject* ghost = player->GetNetGhost()) {
                ghost->rpcPlayerPickedup_C2S(m_PickupIndex, kPickupItemCall);
                // Set only after a request really went out. Without a ghost the flag stays clear,
                // and the next frame tries again.
                m_RequestPending = true;
            }
            return;
        }
        if (game->GetPickupById(m_PickupIndex) != this) return;
        // Copied before PickUp runs, so the announcement names the entry that was taken whatever
        // PickUp does to the item.
        const int32_t index = m_PickupIndex;
        // The server's own player gets the effect here, so the message that follows carries apply
        // as false. A client's request works the other way round: OnNetPickedUp calls PickUp
        // without the effect and answers with true.
        PickUp(player, true);
        if (MultiplayerNetObject* net = player->GetNetObject())
            net->rpcPlayerPickedup_S2C(index, kPickupItemCall, false);
        return;
    }
    if (!(now > m_NextPickupTime)) return;
    // A refusal leaves the item shown and starts no cooldown, so it is offered again on the next
    // frame in range.
    if (!Apply(player)) return;
    // The health item already shows its notice inside Apply, so a second one is avoided here. For
    // other items a kind of 0 means no notice.
    if (!dynamic_cast<AIPickupItemHealth*>(this))
        if (const int kind = NoticeKind(m_Type)) HUDManager::Instance().AddPickupNotice(kind, 1);
    if (!m_NeverHide) {
        SetRender(false);
        m_Hidden = true;
        // m_ReActivateTime holds a point in time here but a duration in the other branch. With a
        // hidden time of 30, an item taken at 100 returns once the clock passes 130.
        m_ReActivateTime = now + m_TimeHidden;
        m_NextPickupTime = 0.0;
    } else {
        // An item that never hides uses m_ReActivateTime as its cooldown. With a value of 5, an
        // item taken at 100 can be taken again only after 105.
        m_NextPickupTime = now + m_ReActivateTime;
    }
}

// Static because the call arrives at the player, not at the item, which must first be found
// through its index. The request flag tells a client's question from the server's answer.
void AIPickupItem::OnNetPickedUp(AIEntity* player, int32_t index, int32_t kind, bool apply, bool request) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    player = ObjectRegistry::Instance().FindLiveAs<AIEntity>(player);
    if (!game || !player || kind != kPickupItemCall) return;
    // The index came from the network: the table answers only for its own available entries.
    auto* item = dynamic_cast<AIPickupItem*>(game->GetPickupById(index));
    if (!item) return;
    if (request) {
        // Only the server may act on a request; elsewhere it is dropped before anything changes.
        if (!game->IsServer()) return;
        item->PickUp(player, false);
        if (MultiplayerNetObject* net = player->GetNetObject())
            net->rpcPlayerPickedup_S2C(index, kind, true);
        return;
    }
    // The server's answer reaches the taker's entity on every machine; only the taker's own
    // machine gives the effect.
    item->PickUp(player, apply && player == AIManager::GetCurrentPlayer());
}

// ---- AIPickupItemHealth -----------------------------------------------------------------------

bool AIPickupItemHealth::Apply(AIEntity* player) {
    if (!player) return false;
    const bool qualifies = player->IsA(AITYPEID_PLAYER) || (MultiplayerGame::GetRunning() && !player->IsA(AITYPEID_BUG));
    // Health runs up to 1.0 for full. Refusing here is what leaves the pack in place in single
    // player.
    if (!qualifies || player->GetHealth() >= 1.0f) return false;
    player->AddHealth(TuningDataManager::Instance()->GetValue(kHealthPickup), true);
    // Shown from Apply rather than from Process, so the multiplayer route, which never reaches the
    // notice code there, shows it too.
    HUDManager::Instance().AddPickupNotice(kNoticeHealth, 1);
    return true;
}

// ---- AIPickupItemObjective --------------------------------------------------------------------

void AIPickupItemObjective::DeclareVariables() {
    AIPickupItem::DeclareVariables();
    GetVariableSet()->Add(new PQVariableStringTableEntry(kMessage));
}

void AIPickupItemObjective::ReadVariables() {
    AIPickupItem::ReadVariables();
    if (auto* message = FindMember<PQVariableStringTableEntry>(FindVariableSet(), kMessage)) {
        // The entry is kept as two strings, table and key, which WriteVariables joins again with a
        // colon.
        m_MessageTable = message->GetTableReference().ToString();
        m_MessageKey = message->ResolveKey();
    }
}

void AIPickupItemObjective::WriteVariables() {
    AIPickupItem::WriteVariables();
    auto* message = FindMember<PQVariableStringTableEntry>(GetVariableSet(), kMessage);
    // An empty key writes nothing, so the entry keeps what it already holds instead of becoming a
    // bare table name with a colon.
    if (message && !m_MessageKey.empty()) message->FromString(m_MessageTable + ":" + m_MessageKey, true);
}

// Never refuses, and a null player is harmless: the cast then gives null and only the sound is
// skipped. The name is added even so.
bool AIPickupItemObjective::Apply(AIEntity* player) {
    AddCollectedItem(GetName());
    if (auto* sounds = dynamic_cast<AIPickupSoundPlayer*>(player)) sounds->PlayPickupSound();
    return true;
}

// ---- The pickup calls on an entity's network object --------------------------------------------

void AIEntity::OnNetPickedUp(int32_t index, int32_t kind, bool apply, bool request) {
    AIPickupItem::OnNetPickedUp(this, index, kind, apply, request);
}
