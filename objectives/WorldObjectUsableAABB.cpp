/*
 * Lets an entity use an object when it is close enough, and reports that use to the
 * ObjectiveManager by name. IsUsable tests the region and, in a multiplayer game, the carried
 * item, and shows the matching prompt; Use then carries the use out. Without a running game Use
 * reports at once. In a multiplayer game a client only sends a request, while the server notes the
 * use, reports it and tells the clients. The network index given by RegisterWith ties these
 * messages to the object, so registration has to come before any multiplayer use.
 */
#include "objectives/WorldObjectUsableAABB.h"

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "ai/AIPickupItem.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelTerrain.h"
#include "objectives/ObjectiveManager.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"
#include "world/CollisionQuery.h"

PQ_REGISTER_BUILDER(WorldObjectUsableAABB, 1);

namespace {

const char* const kAABB = "AABB";
const char* const kMin = "Min";
const char* const kMax = "Max";
const char* const kTargetObject = "TargetObject";
const char* const kUsePrompt = "UsePrompt";
const char* const kCannotUsePrompt = "CannotUsePrompt";
const char* const kActiveArea = "ActiveArea";
const char* const kInvItem = "InvItem";
const char* const kCanBeUsed = "CanBeUsed";
// The HUD's standard white, on the 0 to 255 scale of its text lines.
constexpr float kWhite = 255.0f;

// The reference shows the object while it lives; otherwise it keeps the name it was given.
void ShowReference(PQVariableAbstractRef* reference, Abstract* object) {
    if (reference && object) reference->Set(object, true);
}

// Writes the prompt as table name, colon and key: table "Prompts" with key "OPEN" gives
// "Prompts:OPEN". Without a table the entry keeps the text it has.
void WritePrompt(PQVariableStringTableEntry* entry, const ResourcePtr<ResourceStringTable>& prompt) {
    ResourceStringTable* table = prompt.Get();
    if (entry && table) entry->FromString(table->GetName() + ":" + prompt.GetKey().GetText(), true);
}

// Null stands for single player throughout this code.
MultiplayerGame* RunningGame() {
    return MultiplayerGame::GetRunning();
}

}  // namespace

WorldObjectUsableAABB::WorldObjectUsableAABB() {
    SetStorageClass(STORAGE_INSTANCE);
}

WorldObjectUsableAABB::~WorldObjectUsableAABB() = default;

void WorldObjectUsableAABB::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* box = new PQVariableSet(kAABB);
    box->Add(new PQVariableSetVector3(kMin));
    box->Add(new PQVariableSetVector3(kMax));
    set->Add(box);
    set->Add(new PQVariableAbstractRef(kTargetObject));
    set->Add(new PQVariableStringTableEntry(kUsePrompt));
    set->Add(new PQVariableStringTableEntry(kCannotUsePrompt));
    set->Add(new PQVariableFloat(kActiveArea, m_ActiveArea));
    set->Add(new PQVariableAbstractRef(kInvItem));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kCanBeUsed, GetUsableFlag()));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    // Kept so that WriteVariables can unlock the group without searching for it.
    m_QuickSave = group;
    WriteVariables();
}

void WorldObjectUsableAABB::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A variable that is not found leaves its field unchanged, here and for the others below.
    if (auto* box = FindMember<PQVariableSet>(set, kAABB)) {
        if (auto* v = FindMember<PQVariableSetVector3>(box, kMin)) m_Box.SetMin(v->GetValue());
        if (auto* v = FindMember<PQVariableSetVector3>(box, kMax)) m_Box.SetMax(v->GetValue());
    }
    if (auto* target = FindMember<PQVariableAbstractRef>(set, kTargetObject)) {
        m_Target = target->GetTargetAs<WorldObject>();
        // Reset on each read, so that a target that is no longer terrain does not keep the box
        // test of an earlier one.
        m_BoxFromTerrain = false;
        // Terrain is used by its extent, not by a point: its world box replaces the "Min" and
        // "Max" read above, which is why this comes after them. The corners are taken over now and
        // are not refreshed until the next read.
        if (auto* terrain = target->GetTargetAs<ModelTerrain>()) {
            const AABoundingBox& world = terrain->GetWorldBox();
            m_Box.Set(world.GetMin(), world.GetMax());
            m_BoxFromTerrain = true;
        }
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kActiveArea)) m_ActiveArea = v->Get();
    if (auto* v = FindMember<PQVariableStringTableEntry>(set, kUsePrompt)) m_UsePrompt.SetFromEntry(*v);
    if (auto* v = FindMember<PQVariableStringTableEntry>(set, kCannotUsePrompt)) m_CannotUsePrompt.SetFromEntry(*v);
    if (auto* item = FindMember<PQVariableAbstractRef>(set, kInvItem)) {
        // Becomes null when the variable names no such item, which drops an earlier requirement.
        m_RequiredItem = item->GetTargetAs<AIPickupItem>();
        if (m_RequiredItem) ObjectiveManager::Instance().AddInventoryItem(m_RequiredItem->GetName());
    }
    UpdateContext();
    // The usable flag is taken from the group only during a quick load; any other read leaves it
    // as it is.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* v = FindMember<PQVariableBool>(FindMember<PQVariableSet>(set, kQuickSaveGroup), kCanBeUsed))
        SetUsableFlag(v->Get());
}

void WorldObjectUsableAABB::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* box = FindMember<PQVariableSet>(set, kAABB)) {
        if (auto* v = FindMember<PQVariableSetVector3>(box, kMin)) v->SetValue(m_Box.GetMin());
        if (auto* v = FindMember<PQVariableSetVector3>(box, kMax)) v->SetValue(m_Box.GetMax());
    }
    ShowReference(FindMember<PQVariableAbstractRef>(set, kTargetObject), GetTargetObject());
    ShowReference(FindMember<PQVariableAbstractRef>(set, kInvItem), GetRequiredItem());
    if (auto* v = FindMember<PQVariableFloat>(set, kActiveArea)) v->SetValue(m_ActiveArea);
    WritePrompt(FindMember<PQVariableStringTableEntry>(set, kUsePrompt), m_UsePrompt);
    WritePrompt(FindMember<PQVariableStringTableEntry>(set, kCannotUsePrompt), m_CannotUsePrompt);
    // Beyond this point only the quick-save group is written: it is unlocked, given the flag and
    // locked again.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kCanBeUsed)) v->SetValue(GetUsableFlag());
    m_QuickSave->SetLocked(kVariableValueLocked);
}

// m_Target is a plain pointer that may outlive its object, so the registry is asked each time;
// null once the object is gone. GetRequiredItem works the same way.
WorldObject* WorldObjectUsableAABB::GetTargetObject() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObject>(m_Target);
}

AIPickupItem* WorldObjectUsableAABB::GetRequiredItem() const {
    return ObjectRegistry::Instance().FindLiveAs<AIPickupItem>(m_RequiredItem);
}

// Two shapes of region. A live target that is not terrain gives a sphere of radius m_ActiveArea
// around its position, and m_Box plays no part. Terrain, no target or a target that is gone gives
// m_Box, grown by m_ActiveArea on every side.
bool WorldObjectUsableAABB::IsInRegion(const AIEntity& user) {
    const AABoundingBox& userBox = user.GetWorldBox();
    WorldObject* target = m_BoxFromTerrain ? nullptr : GetTargetObject();
    if (target) {
        CollisionQuery sphere;
        sphere.Init();
        const Vec3 centre = target->GetPosition();
        sphere.Set(centre, centre, m_ActiveArea, 1.0f, 1.0f, 1.0f);
        return sphere.TestAABB(userBox, false);
    }
    const Vec3 margin{m_ActiveArea, m_ActiveArea, m_ActiveArea};
    AABoundingBox grown;
    // A box from 0 to 4 with an area of 1 becomes -1 to 5 on that axis; with an area of 0 it stays
    // as it is.
    grown.Set(m_Box.GetMin() - margin, m_Box.GetMax() + margin);
    return BoxesOverlap(grown, userBox);
}

void WorldObjectUsableAABB::ShowPrompt(const ResourcePtr<ResourceStringTable>& prompt) {
    // A prompt with neither table nor key was never set, so the text on the HUD is left alone.
    if (!prompt.Get() && prompt.GetKey().GetText().empty()) return;
    HUDManager::Instance().SetUserInfoText(TextLine(prompt, kWhite, kWhite, kWhite, kWhite, kPromptSeconds));
}

// More than a question: a yes turns the use icon on and shows the use prompt, and a missing item
// shows the other prompt. Call it only where the HUD may change.
bool WorldObjectUsableAABB::IsUsable(AIEntity* user) {
    // The order matters: the user is tested for null before being dereferenced for the region
    // test.
    if (!GetUsableFlag() || !user || !IsInRegion(*user)) return false;
    // The required item is checked whatever the shape of the region: a box that skipped it
    // would be usable without the item, and its use would count on the server all the same.
    if (RunningGame()) {
        // A required item that no longer exists comes back as null and stops being a condition.
        if (AIPickupItem* required = GetRequiredItem()) {
            auto* carrier = dynamic_cast<AIPickupCarrier*>(user);
            // The very same item object has to be carried; another one of the same kind does not
            // count. A user that cannot carry items is refused as well.
            if (!carrier || carrier->GetCarriedItem() != required) {
                ShowPrompt(m_CannotUsePrompt);
                return false;
            }
        }
    }
    HUDManager::Instance().SetUseIconVisible(true);
    ShowPrompt(m_UsePrompt);
    return true;
}

// Region and usable flag are tested in IsUsable and not again here, so that should have answered
// true first.
void WorldObjectUsableAABB::Use(AIEntity* user) {
    MultiplayerGame* game = RunningGame();
    if (!game) {
        ObjectiveManager::Instance().SetObjectUsed(GetName());
        return;
    }
    auto* carrier = dynamic_cast<AIPickupCarrier*>(user);
    // The cast of a null user also gives null, so from here on the user can be dereferenced.
    if (!carrier) return;
    if (game->GetUsableById(m_NetworkIndex) != this) return;
    // The request to the server and the server's answer to the clients travel with the
    // network layer; what happens on this machine does not wait for them.
    AIPickupItem* required = GetRequiredItem();
    // The item is used up on client and server alike, which is why this stands before the two part
    // ways.
    if (required && carrier->GetCarriedItem() == required) carrier->SetCarriedItem(nullptr);
    // A client does not report the use to its ObjectiveManager here; it sends the request and
    // leaves.
    if (!game->IsServer()) {
        if (MultiplayerNetObject* ghost = user->GetNetGhost()) ghost->rpcPlayerPickedup_C2S(m_NetworkIndex, 2);
        return;
    }
    // Server only: the use is noted in the game's list and reported locally before the clients are
    // told.
    game->GetUsableList().NoteUse(m_NetworkIndex);
    OnUsedRemotely(user, true);
    if (MultiplayerNetObject* object = user->GetNetObject()) object->rpcPlayerPickedup_S2C(m_NetworkIndex, 2, false);
}

// A user that is no AIEntity becomes null, which does no harm because OnUsedRemotely does not read
// it.
void WorldObjectUsableAABB::OnNetUsed(Abstract* user, bool give) {
    OnUsedRemotely(dynamic_cast<AIEntity*>(user), give);
}

void WorldObjectUsableAABB::OnUsedRemotely(AIEntity*, bool) {
    // A report that comes in after the game has ended changes nothing.
    if (RunningGame()) ObjectiveManager::Instance().SetObjectUsed(GetName());
}

bool WorldObjectUsableAABB::OnUseReported(int32_t index, AIEntity* user) {
    MultiplayerGame* game = RunningGame();
    if (!game) return false;
    // An index that leads to nothing, or to a usable of another class, ends in null and the answer
    // false.
    auto* usable = dynamic_cast<WorldObjectUsableAABB*>(game->GetUsableById(index));
    if (!usable) return false;
    usable->OnUsedRemotely(user, true);
    return true;
}

void WorldObjectUsableAABB::RegisterWith(MultiplayerGame& game) {
    // Use compares the entry under this index with the object itself and does nothing when they
    // differ.
    m_NetworkIndex = game.RegisterUsable(this);
}
