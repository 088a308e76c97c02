/*
 * Holds the working parts that an animated door or lift is assembled from: actions per state,
 * sounds, a two-clip travel, notice to nearby objects and a quick-save group. The owner keeps the
 * state and a factor from 0 to 1; the travel steps that factor and turns it into a clip time.
 * Properties go through Declare, Read and Write, after which the owner calls ComputeTimes and
 * MakePlayables to make the clips and sounds that were read usable. Action lists and nearby
 * objects are looked up in the registry before each use, and playables are watched, because other
 * code may delete them.
 */
#include "objectives/AIMechanism.h"

#include <cmath>

#include "ai/AIActionList.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "game/objects/Processable.h"
#include "models/animation/Animation.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"

namespace mechanism {

namespace {

const char* const kStateActions = "StateActions";
const char* const kSoundEffects = "SoundEffects";

PQVariableSet* Group(const PQVariableSet& owner, const char* name) {
    return owner.FindAs<PQVariableSet>(name);
}

// The reference's target as that class while it lives; none otherwise.
template <class T>
T* Target(const PQVariableSet* set, const char* name) {
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(name) : nullptr;
    return reference ? reference->GetTargetAs<T>() : nullptr;
}

void Show(PQVariableSet* set, const char* name, Abstract* object) {
    // An empty field leaves the property alone, so a name that resolved to nothing is not wiped by
    // the next write.
    if (!set || !object) return;
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(name)) reference->Set(object, true);
}

bool ReadingQuickSave() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ;
}

bool WritingQuickSave() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE;
}

// A position factor from a saved state, kept on its travel: below 0 (or no number) 0, above 1 1.
float OnTravel(float factor) {
    // Written as a negation because NaN fails every comparison and so ends up here.
    if (!(factor >= 0.0f)) return 0.0f;
    return factor <= 1.0f ? factor : 1.0f;
}

}  // namespace

bool InPlay() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING;
}

double FrameStep() {
    return GameTime::GetSessionStep();
}

int32_t CheckedState(int32_t read, int32_t held) {
    // Both mechanisms number their states 0 to 3. A read value of 7 with 2 held gives 2.
    return read >= 0 && read < 4 ? read : held;
}

void AddBool(PQVariableSet& set, const char* name, bool* field) {
    auto* variable = new PQVariableBool(name, *field);
    // The variable keeps the field's address, so the field must live as long as the set uses it.
    variable->Bind(field);
    set.Add(variable);
}

void AddInt(PQVariableSet& set, const char* name, int32_t* field) {
    auto* variable = new PQVariableInt(name, *field);
    variable->Bind(field);
    set.Add(variable);
}

void AddFloat(PQVariableSet& set, const char* name, float* field) {
    auto* variable = new PQVariableFloat(name, *field);
    variable->Bind(field);
    set.Add(variable);
}

// ---- State actions ------------------------------------------------------------------------------

void MechanismStateActions::Declare(PQVariableSet& owner) const {
    auto* set = new PQVariableSet(kStateActions);
    owner.Add(set);
    // A name's position is its state number, so the names must stand in the order of the state
    // enum.
    for (const char* name : m_Names) set->Add(new PQVariableAbstractRef(name));
}

void MechanismStateActions::Read(const PQVariableSet& owner) {
    const PQVariableSet* set = Group(owner, kStateActions);
    for (size_t i = 0; i < m_Names.size(); ++i) m_Lists[i] = Target<AIActionList>(set, m_Names[i]);
}

void MechanismStateActions::Write(PQVariableSet& owner) const {
    PQVariableSet* set = Group(owner, kStateActions);
    for (size_t i = 0; i < m_Names.size(); ++i) Show(set, m_Names[i], Get(int32_t(i)));
}

AIActionList* MechanismStateActions::Get(int32_t state) const {
    if (state < 0 || state >= int32_t(m_Lists.size())) return nullptr;
    // The stored pointer may outlast its list, so it is handed out only if the registry still
    // knows it as an action list.
    return ObjectRegistry::Instance().FindLiveAs<AIActionList>(m_Lists[size_t(state)]);
}

void MechanismStateActions::Run(int32_t state) const {
    if (AIActionList* list = Get(state)) list->Run(nullptr);
}

// ---- Sounds -----------------------------------------------------------------------------------

MechanismSounds::MechanismSounds(std::initializer_list<const char*> names) {
    // A name's position becomes the index that Play and Stop take. The pointers are kept without
    // copying the text, so the names must outlive this object, as string literals do; names beyond
    // kMaxSounds are dropped.
    for (const char* name : names)
        if (m_Count < kMaxSounds) m_Slots[m_Count++].name = name;
}

MechanismSounds::~MechanismSounds() {
    ReleasePlayables();
}

PQVariableSet* MechanismSounds::Declare(PQVariableSet& owner) const {
    auto* set = new PQVariableSet(kSoundEffects);
    owner.Add(set);
    for (size_t i = 0; i < m_Count; ++i) set->Add(new PQVariableAbstractRef(m_Slots[i].name));
    // Returned so that the owner can add members of its own to the group, as the lift does with
    // its bone number.
    return set;
}

// Changes only which sounds are named. Playables already made stay in their slots until
// MakePlayables runs again.
void MechanismSounds::Read(const PQVariableSet& owner) {
    const PQVariableSet* set = Group(owner, kSoundEffects);
    for (size_t i = 0; i < m_Count; ++i) {
        auto* reference = set ? set->FindAs<PQVariableAbstractRef>(m_Slots[i].name) : nullptr;
        if (reference)
            m_Slots[i].sound.SetByName(reference->ToString());
        else
            m_Slots[i].sound.Set(nullptr);
    }
}

void MechanismSounds::Write(PQVariableSet& owner) const {
    PQVariableSet* set = Group(owner, kSoundEffects);
    for (size_t i = 0; i < m_Count; ++i) Show(set, m_Slots[i].name, m_Slots[i].sound.Get());
}

void MechanismSounds::MakePlayables(const Vec3& at) {
    // A repeated build gives the earlier playables back first; otherwise they would be overwritten
    // and never returned.
    ReleasePlayables();
    for (size_t i = 0; i < m_Count; ++i) {
        Slot& slot = m_Slots[i];
        ResourceSound* sound = slot.sound.Get();
        AudioPlayable* playable = sound ? sound->CreatePlayable() : nullptr;
        // The slot stays empty, and Play and Stop on it then do nothing.
        if (!playable) continue;
        slot.playable = playable;
        // The same object held for comparison, so OnWatchableDestroyed can match its argument
        // without using the dying playable.
        slot.watched = playable;
        slot.placed = playable->GetInterface3D();
        // A playable without a 3D interface has no position, and Place skips it too.
        if (slot.placed) slot.placed->SetPosition(at);
        Watch(playable);
    }
}

void MechanismSounds::ReleasePlayables() {
    for (size_t i = 0; i < m_Count; ++i) {
        Slot& slot = m_Slots[i];
        AudioPlayable* playable = slot.playable;
        if (!playable) continue;
        // The slot is emptied and the watch ended before the playable is handed on, so nothing
        // that happens to it during Stop or the return can reach this slot again.
        slot.playable = nullptr;
        slot.placed = nullptr;
        slot.watched = nullptr;
        Unwatch(playable);
        // Stopped first, so that it is not still sounding when its resource gets it back.
        AudioPlayableManager::Instance().Stop(playable);
        AudioPlayableManager::ReturnToResource(playable);
    }
}

void MechanismSounds::Place(const Vec3& at) {
    for (size_t i = 0; i < m_Count; ++i)
        if (m_Slots[i].placed) m_Slots[i].placed->SetPosition(at);
}

void MechanismSounds::Play(size_t index, uint32_t flags) const {
    if (AudioPlayable* playable = GetPlayable(index)) AudioPlayableManager::Instance().Play(playable, flags, nullptr, 0);
}

void MechanismSounds::Stop(size_t index) const {
    if (AudioPlayable* playable = GetPlayable(index)) AudioPlayableManager::Instance().Stop(playable);
}

// The playable is going away by another hand, so it is neither stopped nor returned here; the slot
// just forgets it and stays silent until the next MakePlayables.
void MechanismSounds::OnWatchableDestroyed(Watchable* watchable) {
    Unwatch(watchable);
    for (size_t i = 0; i < m_Count; ++i)
        if (m_Slots[i].watched == watchable) {
            m_Slots[i].playable = nullptr;
            m_Slots[i].placed = nullptr;
            m_Slots[i].watched = nullptr;
        }
}

// ---- Travel -----------------------------------------------------------------------------------

void MechanismTravel::Declare(PQVariableSet& owner) const {
    owner.Add(new PQVariableAbstractRef(m_ForwardName));
    owner.Add(new PQVariableAbstractRef(m_BackwardName));
}

// Leaves the travel times as they were; ComputeTimes has to follow before a move or a factor pose
// uses the new clips.
void MechanismTravel::Read(const PQVariableSet& owner) {
    // A reference to something that is no animation holds nothing.
    auto take = [&owner](ResourcePtr<ResourceObjectAnimation>& clip, const char* name) {
        auto* reference = owner.FindAs<PQVariableAbstractRef>(name);
        if (reference)
            clip.SetByName(reference->ToString());
        else
            clip.Set(nullptr);
    };
    take(m_Forward, m_ForwardName);
    take(m_Backward, m_BackwardName);
}

void MechanismTravel::Write(PQVariableSet& owner) const {
    Show(&owner, m_ForwardName, m_Forward.Get());
    Show(&owner, m_BackwardName, m_Backward.Get());
}

float MechanismTravel::Length(const ResourceObjectAnimation* clip) {
    if (!clip) return 0.0f;
    // A loaded clip is measured by its playback, the data that Pose evaluates; otherwise the
    // resource's own length serves.
    const float length = clip->IsLoaded() ? clip->GetPlayback().GetLength() : clip->GetLength();
    // A length that is no positive number makes a move that ends at once.
    return std::isfinite(length) && length > 0.0f ? length : 0.0f;
}

// Each direction takes its own clip's length and falls back on the other's. Clips of 2 s and 3 s
// give 2 and 3; a forward clip of 2 s alone gives 2 and 2; no clip gives 0 and 0, so a move ends
// in its first step.
void MechanismTravel::ComputeTimes() {
    const ResourceObjectAnimation* forward = m_Forward.Get();
    const ResourceObjectAnimation* backward = m_Backward.Get();
    m_ForwardTime = forward ? Length(forward) : Length(backward);
    m_BackwardTime = backward ? Length(backward) : Length(forward);
}

bool MechanismTravel::StepForward(float& factor, double step, float time) {
    // A zero time jumps past the end; 0 / 0 must not leave the factor undefined.
    factor = time > 0.0f ? float(double(factor) + step / double(time)) : 2.0f;
    // Arrival means passing 1, not touching it: with a time of 2 and steps of 0.5, a factor of
    // 0.75 becomes 1.0 and returns false, and the next step reaches 1.25, is cut to 1 and returns
    // true. The negated test also ends the move on NaN.
    if (!(factor <= 1.0f)) {
        factor = 1.0f;
        return true;
    }
    return false;
}

bool MechanismTravel::StepBackward(float& factor, double step, float time) {
    // The mirror of StepForward: 0.25 less 0.5 / 2 is 0 and still under way, and the following
    // step goes below 0 and arrives. A zero time gives -1, which arrives at once.
    factor = time > 0.0f ? float(double(factor) - step / double(time)) : -1.0f;
    if (!(factor >= 0.0f)) {
        factor = 0.0f;
        return true;
    }
    return false;
}

void MechanismTravel::Pose(RenModelInstance& instance, ResourceObjectAnimation* clip, float seconds) const {
    // Recorded even when the clip is not loaded; in that case the model keeps the pose it had.
    m_LastPosed = clip;
    m_LastPoseTime = seconds;
    if (clip && clip->IsLoaded()) clip->GetPlayback().Evaluate(instance, seconds);
}

// Without a forward clip the backward one is run from its end. For a 4 s clip and a factor of
// 0.25, the forward clip is posed at 1 s, but a lone backward clip at 3 s. The product stays
// within the clip because m_ForwardTime falls back to that same clip's length.
void MechanismTravel::PoseForward(RenModelInstance& instance, float factor) const {
    if (ResourceObjectAnimation* forward = m_Forward.Get())
        Pose(instance, forward, factor * m_ForwardTime);
    else if (ResourceObjectAnimation* backward = m_Backward.Get())
        Pose(instance, backward, (1.0f - factor) * m_ForwardTime);
}

// The factor still counts from the start of the travel, so a falling factor moves the backward
// clip on: at 4 s long it is posed at 0 s for factor 1 and at 3 s for 0.25. A lone forward clip is
// posed at 1 s for 0.25 and so runs in reverse.
void MechanismTravel::PoseBackward(RenModelInstance& instance, float factor) const {
    if (ResourceObjectAnimation* backward = m_Backward.Get())
        Pose(instance, backward, (1.0f - factor) * m_BackwardTime);
    else if (ResourceObjectAnimation* forward = m_Forward.Get())
        Pose(instance, forward, factor * m_BackwardTime);
}

// Takes clip lengths directly, so it works before ComputeTimes. The far end is the backward clip's
// first moment or the forward clip's last; the near end is the reverse. preferBackward decides
// only at the far end: when both clips exist, the near end uses the forward clip.
void MechanismTravel::PoseRest(RenModelInstance& instance, bool atEnd, bool preferBackward) const {
    ResourceObjectAnimation* forward = m_Forward.Get();
    ResourceObjectAnimation* backward = m_Backward.Get();
    if (atEnd) {
        if (preferBackward && backward)
            Pose(instance, backward, 0.0f);
        else if (forward)
            Pose(instance, forward, Length(forward));
        else if (backward)
            Pose(instance, backward, 0.0f);
        return;
    }
    if (preferBackward && !forward && backward)
        Pose(instance, backward, Length(backward));
    else if (forward)
        Pose(instance, forward, 0.0f);
    else if (backward)
        Pose(instance, backward, Length(backward));
}

bool MechanismTravel::PoseSaved(RenModelInstance& instance, float factor) const {
    // Outside a quick load nothing is posed, and false tells the caller there is no new pose to
    // pass on. During one, the forward pose is used whichever way the saved move was going.
    if (!ReadingQuickSave()) return false;
    PoseForward(instance, factor);
    return true;
}

// ---- Nearby objects ---------------------------------------------------------------------------

void MechanismNearby::BeforeMove(WorldObject& mover) {
    // Emptied before the early return, so that without a root AfterMove tells nobody instead of
    // the last frame's objects.
    m_Objects.clear();
    WorldObjectContext* root = WorldObjectContext::GetRoot();
    if (!root) return;
    const AABoundingBox& bounds = mover.GetWorldBox();
    const Vec3 margin{kNearbyMargin, kNearbyMargin, kNearbyMargin};
    AABoundingBox box;
    // Widened on every side, so objects standing just outside the bounds are told as well.
    box.Set(bounds.GetMin() - margin, bounds.GetMax() + margin);
    root->CollectObjectsInBox(m_Objects, box);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // A call may delete other collected objects: each is checked before its turn.
    for (WorldObject* object : m_Objects)
        if (WorldObject* live = registry.FindLiveAs<WorldObject>(object)) live->OnMoverPreMove(&mover);
}

void MechanismNearby::AfterMove(WorldObject& mover) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // AfterMove tells the objects BeforeMove collected, even those that have left the box since.
    // The list is moved to a local first, so a callback that changes m_Objects cannot disturb this
    // loop; the clear then makes the moved-from vector surely empty.
    const std::vector<WorldObject*> objects = std::move(m_Objects);
    m_Objects.clear();
    for (WorldObject* object : objects)
        if (WorldObject* live = registry.FindLiveAs<WorldObject>(object)) live->OnMoverPostMove(&mover);
}

// ---- Quick save -------------------------------------------------------------------------------

namespace {
const char* const kGetIsActive = "GetIsActive";
}  // namespace

void MechanismQuickSave::Declare(PQVariableSet& owner, bool active, float factor,
                                 std::initializer_list<PQVariable*> more) const {
    auto* group = new PQVariableSet(m_Group);
    owner.Add(group);
    group->Add(new PQVariableBool(kGetIsActive, active));
    group->Add(new PQVariableFloat(m_Factor, factor));
    for (PQVariable* member : more) group->Add(member);
    // Locked once filled. BeginWrite lifts the lock for a save and EndWrite puts it back.
    group->SetLocked(kVariableValueLocked);
}

const PQVariableSet* MechanismQuickSave::Read(const PQVariableSet& owner, Processable& object, float& factor) const {
    const PQVariableSet* group = Group(owner, m_Group);
    // On an ordinary level load the factor that the owner derived from its state stands. A
    // returned group lets the owner read its further members.
    if (!ReadingQuickSave() || !group) return nullptr;
    if (auto* active = group->FindAs<PQVariableBool>(kGetIsActive)) object.SetActive(active->Get());
    if (auto* saved = group->FindAs<PQVariableFloat>(m_Factor)) factor = saved->Get();
    // Comes after the read, so a saved 1.7 is brought to 1 before anything is posed from it.
    factor = OnTravel(factor);
    return group;
}

PQVariableSet* MechanismQuickSave::BeginWrite(PQVariableSet& owner, const Processable& object, float factor) const {
    PQVariableSet* group = Group(owner, m_Group);
    // Null outside the writing of a quick save, with the group still locked. After a non-null
    // return, EndWrite must follow or the group stays unlocked.
    if (!WritingQuickSave() || !group) return nullptr;
    group->SetLocked(0);
    if (auto* active = group->FindAs<PQVariableBool>(kGetIsActive)) active->SetValue(object.IsActive());
    if (auto* saved = group->FindAs<PQVariableFloat>(m_Factor)) saved->SetValue(factor);
    return group;
}

void MechanismQuickSave::EndWrite(PQVariableSet& group) {
    group.SetLocked(kVariableValueLocked);
}

}  // namespace mechanism
