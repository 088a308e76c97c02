/*
 * Plays one animation clip on a model and runs its sounds alongside. Process starts or stops the
 * sounds, advances the clip time, may leave early for a model that was not drawn, then moves the
 * sounds and refreshes the model. UpdateBounds evaluates the clip at that time into the instance's
 * matrices and takes the world box from the result. A clip that does not loop ends at its length,
 * either held there or with the object made inactive. Simple properties are bound to their script
 * variables and travel with Store and Fetch, while references and the clip time are copied by
 * hand.
 */
#include "models/ModelAnimated.h"

#include <algorithm>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EntityFrameCounters.h"
#include "game/objects/GameTime.h"
#include "models/ModelHooks.h"
#include "models/animation/Animation.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/scene/RenderManager.h"

PQ_REGISTER_BUILDER(ModelAnimated);

namespace {

const char* const kSpeed = "AnimationSpeed";
const char* const kLoop = "Loop";
const char* const kAnimation = "Animation";
const char* const kPlaySound = "PlaySound";
const char* const kSound = "Sound";
const char* const kSoundList = "Sound List";
const char* const kSoundBone = "SoundBone";
const char* const kLoopOnAnim = "LoopOnAnim";
const char* const kMaterialEffects = "MaterialEffects";
const char* const kMovable = "Movable";
const char* const kEntity = "AIEntity";
const char* const kQuickSaveGroup = "QUICKSAVE_ModelAnimated";
const char* const kQuickSaveTime = "m_fAnimationTime";
// Below this the renderer's frame stamps are still being counted in.
constexpr uint32_t kFirstDrawnFrames = 5;

double Now() {
    return GameTime::GetSessionGameTime();
}

// Makes a variable that starts with the field's current value and binds it to the field, which
// must therefore stay valid as long as the variable uses it. The bool properties are bound by hand
// in the same way, through PQVariableBool.
template <class T>
T* Bound(PQVariableSet* set, const char* name, T* field) {
    auto* variable = new PQVariableTemplate<T>(name, *field);
    variable->Bind(field);
    set->Add(variable);
    return field;
}

EntityFrameCounters& Counters() {
    return EntityFrameCounters::Get();
}

// Process counts here before it may leave early, and in CountRefreshed only when it brings the
// model up to date; the gap between the two is the work that throttling and holding avoided.
void CountProcessed() {
    ++Counters().processed[EntityFrameCounters::ANIMATED_MODELS];
}

void CountRefreshed() {
    ++Counters().animated[EntityFrameCounters::ANIMATED_MODELS];
}

}  // namespace

ModelAnimated::ModelAnimated() {
    SetStorageClass(2);
    m_Movable = false;
}

ModelAnimated::~ModelAnimated() {
    // Sounds still playing when "PlaySound" went off go with the object all the same.
    StopSounds();
}

// ---- Properties -----------------------------------------------------------------------------

void ModelAnimated::DeclareVariables() {
    ModelDetailDynamic::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    Bound(set, kSpeed, &m_Speed);
    auto* loop = new PQVariableBool(kLoop, m_Looping);
    loop->Bind(&m_Looping);
    set->Add(loop);
    set->Add(new PQVariableAbstractRef(kAnimation));
    auto* play = new PQVariableBool(kPlaySound, m_PlaySound);
    play->Bind(&m_PlaySound);
    set->Add(play);
    set->Add(new PQVariableAbstractRef(kSound));
    set->Add(new PQVariableListAbstractRef(kSoundList));
    Bound(set, kSoundBone, &m_SoundBone);
    auto* loopOnAnim = new PQVariableBool(kLoopOnAnim, m_LoopOnAnim);
    loopOnAnim->Bind(&m_LoopOnAnim);
    set->Add(loopOnAnim);
    auto* effects = new PQVariableBool(kMaterialEffects, m_MaterialEffects);
    effects->Bind(&m_MaterialEffects);
    set->Add(effects);
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableFloat(kQuickSaveTime, m_AnimationTime));
    group->SetLocked(kVariableValueLocked);
    set->Add(group);
    // Both quick-save paths use this pointer and test it first, since it is set only here.
    m_QuickSaveGroup = group;
    // Has to come last: it finds the variables by name and fills them from the fields.
    WriteVariables();
}

void ModelAnimated::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    // Never Movable, whatever the script says.
    if (auto* movable = set->FindAs<PQVariableBool>(kMovable)) movable->SetValue(false);
    // Movable is put right before Store and the base class's read, so neither sees the script's
    // value. Store is also what fills the bound fields, which is why speed, loop and the sound
    // bone are not read one by one below.
    set->Store();
    ModelDetailDynamic::ReadVariables();
    if (auto* animation = set->FindAs<PQVariableAbstractRef>(kAnimation)) m_Animation.SetByName(animation->ToString());
    auto* single = set->FindAs<PQVariableAbstractRef>(kSound);
    if (single) m_Sound.SetByName(single->ToString());
    m_SoundList.clear();
    auto* list = set->FindAs<PQVariableListAbstractRef>(kSoundList);
    bool listed = false;
    if (list)
        for (const PQVariableAbstractRef& element : list->GetElements()) {
            auto* sound = dynamic_cast<ResourceSound*>(element.GetTarget());
            // An element that names no sound, or something else, is left out of the list.
            if (!sound) continue;
            if (sound == m_Sound.Get()) listed = true;
            m_SoundList.emplace_back(sound);
        }
    // StartOrStopSounds plays m_SoundList alone, so the single sound has to be in it. Sound A with
    // the list B, C gives B, C, A; with the list A, B nothing is added. The variable gets the name
    // too, so that it agrees with the field.
    if (ResourceSound* sound = m_Sound.Get(); sound && !listed) {
        m_SoundList.emplace_back(sound);
        if (list) list->Append(single->ToString(), true);
    }
    UpdateContext();
    set->RemoveByName(kEntity);
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && m_QuickSaveGroup) {
        if (auto* time = m_QuickSaveGroup->FindAs<PQVariableFloat>(kQuickSaveTime)) m_AnimationTime = time->Get();
        // The pose is set from the restored time at once, without waiting for the next Process,
        // and the context is updated again because the earlier update came before that time was
        // known.
        if (Animation* playback = GetPlayback()) playback->Evaluate(*GetRenderInstance(), m_AnimationTime);
        UpdateContext();
    }
}

void ModelAnimated::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    ModelDetailDynamic::WriteVariables();
    // A clip or sound that is gone leaves its variable as it was, so the name in it is not lost.
    if (auto* animation = set->FindAs<PQVariableAbstractRef>(kAnimation))
        if (ResourceObjectAnimation* clip = m_Animation.Get()) animation->Set(clip, true);
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSound))
        if (ResourceSound* single = m_Sound.Get()) sound->Set(single, true);
    // Unlike the single references above, the list is rebuilt from the sounds that are still live.
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kSoundList)) {
        list->Clear();
        for (const ResourcePtr<ResourceSound>& sound : m_SoundList)
            if (ResourceSound* live = sound.Get()) list->Append(live->GetName(), true);
    }
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && m_QuickSaveGroup) {
        // The group's value is locked, so it is opened for this one write and locked again
        // straight after.
        m_QuickSaveGroup->SetLocked(0);
        if (auto* time = m_QuickSaveGroup->FindAs<PQVariableFloat>(kQuickSaveTime)) time->SetValue(m_AnimationTime);
        m_QuickSaveGroup->SetLocked(kVariableValueLocked);
    }
}

// ---- Playing --------------------------------------------------------------------------------

Animation* ModelAnimated::GetPlayback() const {
    // Null without a clip or while the clip is not loaded, so callers must test it. The playback
    // belongs to the clip and not to this model, which is why the time is kept in m_AnimationTime
    // and handed to Evaluate.
    ResourceObjectAnimation* clip = m_Animation.Get();
    return clip && clip->IsLoaded() ? &clip->GetPlayback() : nullptr;
}

// Does nothing for a model that is or has been controlled. Null restarts the present clip from
// zero. The hold must be released here, because Process returns early as long as m_Held is set.
void ModelAnimated::PlayAnimation(ResourceObjectAnimation* animation) {
    if (IsBeingControlled() || HasBeenControlled()) return;
    if (animation) m_Animation.Set(animation);
    m_AnimationTime = 0.0f;
    m_Held = false;
    SetActive(true);
}

// MaterialEffects switches only the base class's damage; blast and heat are applied either way.
void ModelAnimated::ApplyDamage(DamageInfo& damage) {
    if (m_MaterialEffects) WorldObjectModel::ApplyDamage(damage);
    ApplyBlastAndHeat(damage);
}

// The time one pass of the clip takes at the present speed: a length of 3 at speed 1.5 gives 2. A
// speed of zero or less gives 1, which avoids a division by zero and a negative period. Without a
// clip the old period stays.
void ModelAnimated::SetSoundPeriod() {
    ResourceObjectAnimation* clip = m_Animation.Get();
    if (!clip) return;
    const float length = GetPlayback() ? GetPlayback()->GetLength() : clip->GetLength();
    m_SoundPeriod = m_Speed > 0.0f ? length / m_Speed : 1.0f;
}

// Runs for both directions of the change and starts a new sound period, so that time spent
// inactive does not count as a period gone by.
void ModelAnimated::OnProcessActiveChanged(bool) {
    if (!m_Animation.Get()) return;
    m_SoundStartTime = Now();
    SetSoundPeriod();
}

// The place of the model now shown in its detail set, found by comparing pointers: with B shown
// out of A, B, C it is 1. It is -1 without a model or a set, and Process then has nothing to hold.
int32_t ModelAnimated::ModelIndex() const {
    const RenModel* model = GetRenderInstance()->GetModel();
    const RenModelDetailSet* set = model ? model->GetDetailSet() : nullptr;
    if (!set) return -1;
    for (size_t i = 0; i < set->GetCount(); ++i)
        if (set->Get(uint32_t(i)) == model) return int32_t(i);
    return -1;
}

void ModelAnimated::Process() {
    RenModelInstance* instance = GetRenderInstance();
    if (!instance->GetModel()) {
        SetActive(false);
        return;
    }
    CountProcessed();
    StartOrStopSounds(IsActive());
    const GameTime* clock = GameTime::GetSessionClock();
    // Time advances before the throttling test, so a model that is not drawn keeps pace and has
    // the right time when it is seen again. A step of 0.02 at speed 1.5 adds 0.03; without a clock
    // nothing is added.
    m_AnimationTime += float(clock ? clock->GetStep() : 0.0) * m_Speed;
    const ModelHooks& hooks = GetModelHooks();
    if (hooks.modelUpdateThrottling && hooks.modelUpdateThrottling() == kThrottleUndrawn) {
        // A stamp of 0 to 4 is raised by one and the update goes on, so a model never drawn still
        // gets five updates. From 5 on the stamp must equal the current frame, or the update ends
        // before the sounds are moved and the clip's end is tested.
        const uint32_t drawn = instance->GetLastDrawnFrame();
        if (drawn < kFirstDrawnFrames)
            instance->SetLastDrawnFrame(drawn + 1);
        else if (drawn != RenderManager::Instance().GetFrameNumber())
            return;
    }
    UpdateSounds();
    Animation* playback = GetPlayback();
    if (m_Held) {
        // Held at its end: the clock never passes the length.
        if (playback) m_AnimationTime = playback->GetLength();
        // A new level of detail needs the held pose again.
        const int32_t index = ModelIndex();
        if (index != m_HeldModelIndex) {
            CountRefreshed();
            if (playback) playback->Evaluate(*instance, playback->GetLength());
            m_HeldModelIndex = index;
        }
        return;
    }
    // Reaching the length exactly counts as the end: with a length of 2.0, a time of 2.0 ends the
    // clip and 1.99 does not. The time of a looping clip is not cut back here, so Evaluate
    // receives it beyond the length.
    if (playback && !(playback->GetLength() > m_AnimationTime) && !m_Looping) {
        m_AnimationTime = playback->GetLength();
        // A model in a detail set stays active, so that later calls can pose another level of
        // detail. One without a set goes inactive below, after a last refresh at the clamped time.
        if (ModelIndex() >= 0) {
            m_Held = true;
            m_HeldModelIndex = ModelIndex();
            CountRefreshed();
            UpdateContext();
            return;
        }
        SetActive(false);
    }
    CountRefreshed();
    UpdateContext();
}

// With a rag doll the matrices are left as they are. Without a loaded clip each part is placed
// relative to matrix 0, so matrices[3] is parts[2] times matrices[0]; the loop stops at the
// shorter of the two lists.
void ModelAnimated::UpdateBounds() {
    RenModelInstance* instance = GetRenderInstance();
    if (!GetRagDoll()) {
        if (Animation* playback = GetPlayback()) {
            playback->Evaluate(*instance, m_AnimationTime);
        } else if (RenModel* model = instance->GetModel()) {
            std::vector<Matrix44>& matrices = instance->GetMatrices();
            const std::vector<Matrix44>& parts = model->GetPartTransforms();
            for (size_t i = 1; i < matrices.size() && i - 1 < parts.size(); ++i)
                matrices[i] = MatrixMultiply(parts[i - 1], matrices[0]);
        }
    }
    // The box is taken only after the matrices are set, and is written in place through the
    // reference.
    AABoundingBox& box = GetWorldBox();
    GetWorldBounds(box);
    box.Set(box.GetMin(), box.GetMax());
    InvalidateRender();
}

// ---- Sounds ---------------------------------------------------------------------------------

Vec3 ModelAnimated::SoundPosition() {
    RenModelInstance* instance = GetRenderInstance();
    const RenModel* model = instance->GetModel();
    if (m_SoundBone <= 0 || !model) return GetPosition();
    const std::vector<RenBounds>& boxes = model->GetBounds();
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    // A bone the model does not have sounds at the object.
    const size_t bone = size_t(m_SoundBone);
    if (bone >= boxes.size() || bone >= matrices.size()) return GetPosition();
    // The middle of the bone's box, carried along by the bone's matrix: corners (0,0,0) and
    // (2,4,2) give (1,2,1) before the transform.
    const Vec3 centre = (boxes[bone].minimum + boxes[bone].maximum) * 0.5f;
    return Vec3TransformCoord(centre, matrices[bone]);
}

// Process calls this each time, so a list that is not empty means the sounds have been started and
// nothing more is done. With PlaySound off it neither starts nor stops anything.
void ModelAnimated::StartOrStopSounds(bool start) {
    if (!m_PlaySound) return;
    if (!start) {
        StopSounds();
        return;
    }
    if (!m_Playing.empty()) return;
    for (const ResourcePtr<ResourceSound>& sound : m_SoundList) {
        ResourceSound* resource = sound.Get();
        AudioPlayable* playable = resource ? resource->CreatePlayable() : nullptr;
        if (!playable) continue;
        AudioPlayable3DExtended* placed = playable->GetInterface3D();
        if (placed) placed->SetPosition(SoundPosition());
        AudioPlayableManager::Instance().Play(playable, play_flags::kPlayBeside, nullptr, 0);
        // The second member is null for a sound without a 3D interface. The third keeps the
        // address as a Watchable, so that ForgetSound can compare it without touching an object
        // that is being destroyed.
        m_Playing.push_back({playable, placed, playable});
        m_SoundWatch.Watch(playable);
        m_SoundStartTime = Now();
    }
}

std::vector<AudioPlayable*> ModelAnimated::GetPlayingSounds() const {
    std::vector<AudioPlayable*> playing;
    for (const Playing& entry : m_Playing) playing.push_back(entry.playable);
    return playing;
}

void ModelAnimated::StopSounds() {
    // The list is moved out first, so that a call to ForgetSound during the loop cannot change the
    // list being walked.
    const std::vector<Playing> playing = std::move(m_Playing);
    m_Playing.clear();
    for (const Playing& entry : playing) {
        // Unwatched before it is destroyed, so that this deletion is not reported back. A playable
        // goes back to the resource that made it, and is deleted directly only when it has none.
        m_SoundWatch.Unwatch(entry.playable);
        AudioPlayableManager::Instance().Stop(entry.playable);
        if (ResourceSound* maker = entry.playable->GetCreator())
            maker->DestroyPlayable(entry.playable);
        else
            delete entry.playable;
    }
}

// Removes the entry only; the sound itself is already on its way out and must not be stopped or
// deleted here.
void ModelAnimated::ForgetSound(const Watchable* gone) {
    m_Playing.erase(std::remove_if(m_Playing.begin(), m_Playing.end(),
                                   [gone](const Playing& entry) { return entry.watched == gone; }),
                    m_Playing.end());
}

void ModelAnimated::SoundWatch::OnWatchableDestroyed(Watchable* watchable) {
    Unwatch(watchable);
    m_Owner.ForgetSound(watchable);
}

void ModelAnimated::UpdateSounds() {
    // The position is worked out once for all sounds, and only when at least one of them can be
    // placed.
    if (std::any_of(m_Playing.begin(), m_Playing.end(), [](const Playing& entry) { return entry.placed; })) {
        const Vec3 at = SoundPosition();
        for (const Playing& entry : m_Playing)
            if (entry.placed) entry.placed->SetPosition(at);
    }
    const double now = Now();
    // The new period starts at the present time, not at the end of the old one, so a late frame
    // does not cause several restarts in a row. Started at 10 with a period of 2, the restart
    // comes at the first update after 12. The period is worked out again to follow a changed
    // speed.
    if (now > m_SoundStartTime + double(m_SoundPeriod)) {
        m_Restart = true;
        m_SoundStartTime = now;
        SetSoundPeriod();
    }
    AudioPlayableManager& manager = AudioPlayableManager::Instance();
    for (const Playing& entry : m_Playing) {
        AudioPlayable* playable = entry.playable;
        if (m_LoopOnAnim) {
            // Each period restarts the first sound only.
            if (m_Restart) {
                manager.Stop(playable);
                manager.Play(playable, play_flags::kPlayBeside, nullptr, 0);
                // Clearing the flag inside the loop is what keeps the later entries from
                // restarting.
                m_Restart = false;
            }
        } else if (now - m_SoundStartTime > double(kRestartDelay) && playable->GetStatus() == 0) {
            // Here each sound is played again on its own when its status reads 0, but not before
            // kRestartDelay has passed since m_SoundStartTime, so one that was just started is not
            // started twice.
            manager.Play(playable, play_flags::kPlayBeside, nullptr, 0);
        }
    }
}
