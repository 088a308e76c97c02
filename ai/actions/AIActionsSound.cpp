/*
 * Turns script settings into calls on the music manager, the playable manager, the attached sound
 * manager and the ambient emitters. Plain values are bound straight to members, while references
 * to sounds and objects are carried over by ReadVariables and WriteVariables. The actions that
 * name a sound share one holder, whose refused flag their Execute tests before anything else. The
 * one-shot sound makes its playable while reading and only plays it in Execute, so it stays silent
 * until it has been read.
 */
#include "ai/actions/AIActionsSound.h"

#include "ai/AttachedSoundManager.h"
#include "audio/AmbientSoundObject.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/MusicManager.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/BoundVariable.h"
#include "models/WorldObjectModel.h"

namespace {

const char* const kSoundTarget = "Target";
const char* const kLooping = "Looping";
const char* const kTargetVolume = "TargetVolume";
const char* const kFadeTime = "FadeTime";
const char* const kSoundBone = "SoundBone";
const char* const kAmbientEffects = "Ambient Effects";

}  // namespace

// ---- AIActionSound ----------------------------------------------------------------------------

void AIActionSound::Declare(PQVariableSet& set) const {
    set.Add(new PQVariableAbstractRef(kSoundTarget));
}

void AIActionSound::Read(const PQVariableSet& set) {
    auto* reference = set.FindAs<PQVariableAbstractRef>(kSoundTarget);
    // A set without the variable leaves the earlier sound and the refused flag as they were.
    if (!reference) return;
    // Fetched as a plain object first and cast afterwards, so that two cases stay apart: nothing
    // bound gives no sound and no refusal, while an object of another kind gives no sound and a
    // refusal.
    Abstract* object = reference->GetTargetAs<Abstract>();
    auto* sound = dynamic_cast<ResourceSound*>(object);
    m_Sound.Set(sound);
    m_Refused = object && !sound;
}

void AIActionSound::Write(PQVariableSet& set) const {
    // A refused object keeps the name the level gave it.
    if (m_Refused) return;
    if (auto* reference = set.FindAs<PQVariableAbstractRef>(kSoundTarget)) reference->Set(m_Sound.Get(), true);
}

// ---- The music ---------------------------------------------------------------------------------

AIA_MusicStart::AIA_MusicStart() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_MusicStart::DeclareVariables() {
    AIAction::DeclareVariables();
    m_Track.Declare(*GetVariableSet());
    AddBoundVariable(GetVariableSet(), kLooping, &m_Looping);
}

void AIA_MusicStart::ReadVariables() {
    AIAction::ReadVariables();
    if (PQVariableSet* set = FindVariableSet()) m_Track.Read(*set);
}

void AIA_MusicStart::WriteVariables() {
    AIAction::WriteVariables();
    m_Track.Write(*GetVariableSet());
}

void AIA_MusicStart::Execute(Abstract*) {
    // Without this test a target of the wrong kind would reach the manager as an empty track and
    // stop the music, which only a truly empty target may do.
    if (m_Track.IsRefused()) return;
    // The track's copy holds its own count while the manager takes it.
    MusicManager::Instance().PlayTrack(MusicTrack(m_Track.Get(), m_Looping));
}

void AIA_MusicStop::Execute(Abstract*) {
    MusicManager::Instance().Stop();
}

void AIA_MusicVolume::DeclareVariables() {
    AIAction::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kTargetVolume, &m_TargetVolume);
}

void AIA_MusicVolume::Execute(Abstract*) {
    MusicManager::Instance().SetVolume(m_TargetVolume);
}

void AIA_MusicFadeTo::DeclareVariables() {
    AIAction::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kTargetVolume, &m_TargetVolume);
    AddBoundVariable(GetVariableSet(), kFadeTime, &m_FadeTime);
}

void AIA_MusicFadeTo::Execute(Abstract*) {
    // A fade of no time is no fade: the level stays where it is (not a number included).
    if (!(m_FadeTime > 0.0f)) return;
    MusicManager::Instance().FadeTo(m_TargetVolume, m_FadeTime);
}

void AIA_MusicCrossfade::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Track.Declare(*set);
    AddBoundVariable(set, kLooping, &m_Looping);
    AddBoundVariable(set, kTargetVolume, &m_TargetVolume);
    AddBoundVariable(set, kFadeTime, &m_FadeTime);
}

void AIA_MusicCrossfade::ReadVariables() {
    AIAction::ReadVariables();
    if (PQVariableSet* set = FindVariableSet()) m_Track.Read(*set);
}

void AIA_MusicCrossfade::WriteVariables() {
    AIAction::WriteVariables();
    m_Track.Write(*GetVariableSet());
}

void AIA_MusicCrossfade::Execute(Abstract*) {
    // Leaves before the manager is touched, so a refused target neither fades nor stops the
    // playing track.
    if (m_Track.IsRefused()) return;
    MusicManager& music = MusicManager::Instance();
    const MusicTrack track(m_Track.Get(), m_Looping);
    if (music.GetCurrentPlayable()) {
        // Time comes before volume here, the reverse of FadeTo below; both are floats, so a swap
        // would compile unnoticed.
        music.PlayTrackEx(track, m_FadeTime, m_TargetVolume);
        return;
    }
    // Into silence the track starts as a music start starts it, at full level, and then moves to
    // the volume (the manager's own cross-fade would raise it from nothing). No time: at once.
    music.PlayTrack(track);
    // With a volume of 0.4 and a time of 2, the track starts at full level and falls to 0.4 in two
    // seconds; with a time of 0 it goes to 0.4 at once. A time that is not a number fails the
    // comparison and takes the second way too.
    if (m_FadeTime > 0.0f)
        music.FadeTo(m_TargetVolume, m_FadeTime);
    else
        music.SetVolume(m_TargetVolume);
}

// ---- AIA_PlaySound ----------------------------------------------------------------------------

AIA_PlaySound::AIA_PlaySound() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

AIA_PlaySound::~AIA_PlaySound() {
    ReleasePlayable();
}

AudioPlayable3DExtended* AIA_PlaySound::GetPlayable3D() const {
    // Null both for a sound that is not positional and when no playable is held.
    return dynamic_cast<AudioPlayable3DExtended*>(m_Playable.Get());
}

void AIA_PlaySound::ReleasePlayable() {
    AudioPlayable* playable = m_Playable.Take();
    // Nothing held is a normal case: this runs in the destructor and at each reading, the first
    // included.
    if (!playable) return;
    // The manager must not follow a playable that is about to be deleted.
    if (AttachedSoundManager* manager = AttachedSoundManager::FindInstance())
        manager->Detach(dynamic_cast<AudioPlayable3DExtended*>(playable));
    ResourceSound::GiveBack(playable);
}

void AIA_PlaySound::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Sound.Declare(*set);
    m_Source.Declare(*set);
    AddBoundVariable(set, kSoundBone, &m_SoundBone);
}

void AIA_PlaySound::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    m_Sound.Read(*set);
    m_Source.Read(*this, *set);
    // The old playable must go through here before the new one is set, so that it is detached and
    // given back. This also happens when the sound is now none, which leaves the action without a
    // playable.
    ReleasePlayable();
    if (ResourceSound* sound = m_Sound.Get()) m_Playable.Set(sound->CreatePlayable());
}

void AIA_PlaySound::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Sound.Write(*set);
    m_Source.Write(*set);
}

void AIA_PlaySound::Execute(Abstract*) {
    if (m_Sound.IsRefused() || !m_Sound.Get()) return;
    AudioPlayable* playable = m_Playable.Get();
    if (!playable) return;
    // A source that is gone looks the same as one never named: the sound still plays, but is
    // neither placed nor attached. Only a live object of the wrong kind stops the run.
    Abstract* named = ObjectRegistry::Instance().FindLive(m_Source.GetPointer());
    auto* source = dynamic_cast<WorldObjectMatrix*>(named);
    if (named && !source) return;  // the level named something that cannot carry a sound
    if (AudioPlayable3DExtended* side = GetPlayable3D(); side && source) {
        // The object's own position stands unless a component is asked for and the source is a
        // model that has one loaded.
        Vec3 position = source->GetPosition();
        const auto* model = dynamic_cast<const WorldObjectModel*>(source);
        if (model && m_SoundBone != 0 && model->GetRenderInstance()->GetModel()) {
            const size_t count = model->GetRenderInstance()->GetMatrices().size();
            // With 12 matrices, a SoundBone of 5 gives component 5, while -1 or 12 falls back to
            // component 0.
            const size_t component =
                m_SoundBone < 0 || size_t(m_SoundBone) >= count ? 0 : size_t(m_SoundBone);
            AttachedSoundManager::ComponentCentre(*model, component, position);
        }
        // Placed and attached before the play call, so the sound does not begin at the position of
        // an earlier run.
        side->SetPosition(position);
        // The index as the level gave it: the manager clamps its own copy every frame.
        AttachedSoundManager::Instance().Attach(side, source, m_SoundBone);
    }
    // Reached with or without placement. Runs between two readings all use the same playable.
    AudioPlayableManager::Instance().Play(playable, kPlayFlags, nullptr, kPlayPriority);
}

// ---- AIA_AmbientSoundObject_Start, _Stop ------------------------------------------------------

void AIActionAmbientSounds::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableListAbstractRef(kAmbientEffects));
}

void AIActionAmbientSounds::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    auto* list = set ? set->FindAs<PQVariableListAbstractRef>(kAmbientEffects) : nullptr;
    if (!list) return;
    // Cleared only once the list is found, so a missing variable keeps the earlier emitters and a
    // new reading replaces them instead of adding to them.
    m_Emitters.clear();
    for (const PQVariableAbstractRef& element : list->GetElements())
        if (Abstract* object = element.GetTargetAs<Abstract>()) m_Emitters.push_back(object);
}

void AIActionAmbientSounds::WriteVariables() {
    AIAction::WriteVariables();
    auto* list = GetVariableSet()->FindAs<PQVariableListAbstractRef>(kAmbientEffects);
    if (!list) return;
    // Rebuilt from the emitters still alive, by name and in order: of three with the second gone,
    // two are written.
    list->Clear();
    for (Abstract* object : m_Emitters)
        if (Abstract* live = ObjectRegistry::Instance().FindLive(object))
            list->AppendFromString(std::string(), live->GetName(), true);
}

void AIActionAmbientSounds::Execute(Abstract*) {
    // Starting an emitter cannot delete another, but the list is walked by copy all the same.
    const std::vector<Abstract*> emitters = m_Emitters;
    for (Abstract* object : emitters) {
        // Looked up at its own turn in the loop, so an object deleted since the reading, or one of
        // another class, is skipped and the rest still run.
        auto* emitter = ObjectRegistry::Instance().FindLiveAs<AmbientSoundObject>(object);
        if (!emitter) continue;
        if (m_Start)
            emitter->StartSound();
        else
            emitter->StopSound();
    }
}
