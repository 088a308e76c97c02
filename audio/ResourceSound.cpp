/*
 * Turns a sound's script properties into a data stream and hands out playables that sound it.
 * ReadVariables fills the fields, calls Load to open the stream and settles the sound group;
 * CreatePlayable then builds a playable on that stream, loading first if need be. The resource
 * that made a playable owns it: Keep records it in m_Playables and as its creator, and
 * DestroyPlayable and GiveBack lead back to that creator for the deletion. What is left over is
 * deleted with the resource.
 */
#include "audio/ResourceSound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/AudioHost.h"
#include "audio/AudioPlayableManager.h"
#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/StreamData.h"
#include "audio/StreamDataVorbisFile.h"
#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/FileManager.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "platform/os/Os.h"
#include "resources/ResourceHooks.h"

PQ_REGISTER_BUILDER(ResourceSound, 1);

PQ_ENUM_NAMES(eSoundGroupName, "Special FX", "Music", "Speech");

namespace {

const char* const kFilename = "Filename";
const char* const kType = "Type";
const char* const kStreaming = "Streaming";
const char* const kPositional3D = "Positional_3D";
const char* const kStereo = "Stereo";
const char* const kOggVorbis = "OggVorbis";
const char* const kLimit = "Limit";
const char* const kPriority = "Priority";
const char* const k3DParameters = "Default3DParameters";
const char* const kMinDistance = "MinDistance";
const char* const kMaxDistance = "MaxDistance";
const char* const kCullByDistance = "CullByDistance";
const char* const kSemitoneShift = "SemitoneShift";
const char* const kRandom = "Random";
const char* const kFrontEndSound = "FrontEndSound";
const char* const kStartDelay = "StartDelay";
const char* const kVolume = "Default Volume";

// The folders that put a sound in a group whatever its "Type" says, in the order tried.
struct FolderGroup {
    // Matched anywhere in the file name, with its backslashes and in this letter case, so only a
    // whole folder name counts: Sounds\Music\a.wav matches the music rule, while
    // Sounds\MusicOld\a.wav does not.
    const char* folder;
    eSoundGroupName group;
};
constexpr FolderGroup kFolderGroups[] = {
    {"\\FX\\", SOUNDGROUP_SPECIALFX},
    {"\\Music\\", SOUNDGROUP_MUSIC},
    {"\\Speech\\", SOUNDGROUP_SPEECH},
};
// A speech sound left at this maximum distance is heard to the speech distance instead.
constexpr float kShortSpeechDistance = 50.0f;
constexpr float kSpeechDistance = 100.0f;

}  // namespace

ResourceSound::ResourceSound() {
    m_KeyName = InternedName("Sound");
}

ResourceSound::~ResourceSound() {
    std::vector<AudioPlayable*> survivors;
    // A playable leaves its creator's list as it is deleted. Moving the list out and clearing each
    // creator keeps that from erasing entries of the vector being walked, or from calling into a
    // resource that is half destroyed.
    survivors.swap(m_Playables);
    for (AudioPlayable* playable : survivors) {
        playable->m_Creator = nullptr;
        delete playable;
    }
}

// ---- Properties ----------------------------------------------------------------------------

void ResourceSound::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The file name and the type are not bound to fields as the others are; ReadVariables and
    // WriteVariables carry them across by hand.
    set->Add(new PQVariableFileName(kFilename));
    set->Add(new PQVariableEnum<eSoundGroupName>(kType));
    AddBoundVariable(set, kStreaming, &m_bStreaming);
    AddBoundVariable(set, kPositional3D, &m_bPositional3D);
    AddBoundVariable(set, kStereo, &m_bStereo);
    AddBoundVariable(set, kOggVorbis, &m_bOggVorbis);
    AddBoundVariable(set, kLimit, &m_Limit);
    AddBoundVariable(set, kPriority, &m_bPriority);
    auto* parameters = new PQVariableSet(k3DParameters);
    set->Add(parameters);
    AddBoundVariable(parameters, kMinDistance, &m_MinDistance);
    AddBoundVariable(parameters, kMaxDistance, &m_MaxDistance);
    AddBoundVariable(parameters, kCullByDistance, &m_bCullByDistance);
    AddBoundVariable(set, kSemitoneShift, &m_SemitoneShift);
    AddBoundVariable(set, kRandom, &m_bRandom);
    AddBoundVariable(set, kFrontEndSound, &m_bFrontEndSound);
    AddBoundVariable(set, kStartDelay, &m_StartDelay);
    AddBoundVariable(set, kVolume, &m_DefaultVolume);
    // Comes last, once all the properties exist, so that each starts out showing its field's value
    // and a script need only name what it changes.
    WriteVariables();
}

void ResourceSound::DeclareLimit() {
    // Adds the limit alone. DeclareVariables already binds the same field under the same name, so
    // a set built by it does not need this call.
    AddBoundVariable(GetVariableSet(), kLimit, &m_Limit);
}

void ResourceSound::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    bool reload = true;
    // The name as the script gives it (below the data root), so that the folder rule below sees
    // the sound's own folders and not those the installation happens to lie in.
    auto* file = set->FindAs<PQVariableFileName>(kFilename);
    const std::string fileName = file ? file->GetStoredValue() : std::string();
    // Only a changed name, or a sound not loaded yet, leads to a load. Reading the same properties
    // again keeps the open stream.
    if (fileName != m_FileName)
        m_FileName = fileName;
    else if (m_bLoaded)
        reload = false;
    if (auto* type = set->FindAs<PQVariableEnum<eSoundGroupName>>(kType)) m_Group = type->Get();
    // Set before Load, which looks at it to tell a sound whose properties are still to come from
    // one that was read and names no file.
    m_bPropertiesRead = true;
    if (reload) Load();
    for (const FolderGroup& rule : kFolderGroups) {
        if (m_FileName.find(rule.folder) == std::string::npos) continue;
        m_Group = rule.group;
        // Only a distance of exactly 50 is raised, to 100; a speech sound given 49 or 60 keeps it.
        if (rule.group == SOUNDGROUP_SPEECH && m_MaxDistance == kShortSpeechDistance)
            m_MaxDistance = kSpeechDistance;
        break;
    }
}

void ResourceSound::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (auto* file = set->FindAs<PQVariableFileName>(kFilename)) file->FromString(m_FileName, true);
    if (auto* type = set->FindAs<PQVariableEnum<eSoundGroupName>>(kType)) type->Set(m_Group);
}

// ---- Loading -------------------------------------------------------------------------------

std::string ResourceSound::OggSiblingName(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t separator = fileName.find_last_of("\\/");
    // A dot counts only after the last separator, so a dot in a folder name is not taken for an
    // extension: music\theme.wav becomes music\theme.ogg, and v1.2\theme becomes v1.2\theme.ogg.
    const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (hasExtension ? fileName.substr(0, dot) : fileName) + ".ogg";
}

std::string ResourceSound::GetFullPath() const { return RootedDataName(m_FileName); }

void ResourceSound::Load() {
    Unload();
    // A sound counted before its properties are read (a reference bound as soon as a script
    // names the sound, as when a restarted level's kept music action finds it again) has
    // nothing to load yet, which is no failure: the properties load it when they come.
    m_bLoadsNothing = m_FileName.empty() && !m_bPropertiesRead;
    if (m_FileName.empty()) return;
    const std::string fullPath = GetFullPath();
    if (AudioUseOggSound() == 1) {
        const std::string ogg = OggSiblingName(fullPath);
        FileManager& files = FileManager::Instance();
        // The .ogg is taken only when it is newer than the sound's own file, so a file replaced
        // since is heard instead of its outdated copy.
        if (files.FileExists(ogg) && files.IsNewer(ogg, fullPath)) {
            auto stream = std::make_shared<StreamDataVorbisFile>();
            // If the .ogg does not open, loading goes on below with the sound's own file. When it
            // does open, the memory size stays at the 0 Unload gave it.
            if (stream->Open(ogg)) {
                m_Stream = std::move(stream);
                m_bLoaded = true;
                return;
            }
        }
    }
    ReportLoadingProgress("Sound Load: " + GetName(), 1, 0);
    std::shared_ptr<StreamData> stream;
    if (!m_bStreaming)
        stream = std::make_shared<StreamDataMemoryWAV>();
    else if (!m_bOggVorbis)
        stream = std::make_shared<StreamDataDisc>();
    if (stream) {
        // A file that cannot be read still leaves its (empty) stream: the sound is silent.
        if (!stream->Open(fullPath))
            ReportResourceLoadFailure(GetName(),
                                      plat::ResolvePath(fullPath) +
                                          (FileManager::Instance().FileExists(fullPath)
                                               ? " does not read as a sound this resource can play"
                                               : " is missing"));
        m_nMemorySize = stream->GetLength();
        m_Stream = std::move(stream);
    }
    // Set even when the file did not open, so CreatePlayable does not load again and repeat the
    // failure report for every playable.
    m_bLoaded = true;
}

void ResourceSound::Unload() {
    m_bLoaded = false;
    // Gives up this resource's share of the stream only; the playables in m_Playables are left
    // alone.
    m_Stream.reset();
    m_nMemorySize = 0;
}

// ---- Playables -----------------------------------------------------------------------------

int32_t ResourceSound::PitchedFrequency(float shift) {
    // Each semitone multiplies the rate by kPitchStep once more. A shift of 0 gives the output
    // rate itself, and a negative one lowers it.
    return ClampedFrequency(double(kAudioOutputRate) * std::pow(kPitchStep, double(shift)));
}

int32_t ResourceSound::ClampedFrequency(double hertz) {
    // A shift from data may be anything: a large one overflows the power to infinity, whose
    // conversion to an integer is undefined, so the rate is held within the 32-bit range; a
    // shift that is no number plays at the output rate.
    if (std::isnan(hertz)) return kAudioOutputRate;
    // Infinity becomes 2147483647 and a negative rate 0. The test for not-a-number has to come
    // first, because clamp would pass such a value through to the conversion.
    return int32_t(std::clamp(hertz, 0.0, double(std::numeric_limits<int32_t>::max())));
}

AudioPlayable* ResourceSound::Keep(AudioPlayable* playable) {
    playable->m_Creator = this;
    // The creator and the list entry belong together: the first leads a playable back here to be
    // deleted, the second lets the destructor find those never given back.
    m_Playables.push_back(playable);
    return playable;
}

void ResourceSound::ForgetPlayable(const AudioPlayable* playable) {
    auto found = std::find(m_Playables.begin(), m_Playables.end(), playable);
    // Only the address is compared, never the object behind it, and a playable not on the list is
    // ignored.
    if (found != m_Playables.end()) m_Playables.erase(found);
}

AudioPlayable* ResourceSound::CreatePlayable() {
    if (!m_bLoaded) {
        Load();
        // Still not loaded when the sound names no file, and then there is no playable.
        if (!m_bLoaded) return nullptr;
    }
    if (!m_bPropertiesRead) return nullptr;
    AudioPlayable* playable = nullptr;
    // Positional wins over stereo: a sound with both flags set gets the 3D playable.
    if (m_bPositional3D) {
        auto* placed = new AudioPlayablePooledStreaming3D(m_Stream);
        placed->SetMinDistance(m_MinDistance);
        placed->SetMaxDistance(m_MaxDistance);
        placed->SetInterface3D(placed);
        playable = placed;
    } else if (m_bStereo) {
        playable = new AudioPlayablePooledStreamingStereo(m_Stream);
    } else {
        playable = new AudioPlayablePooledStreaming(m_Stream);
    }
    // Recorded before it joins a group: a group's members may be deleted at a level's end, and the
    // playable needs its creator to leave m_Playables then.
    Keep(playable);
    AudioPlayableManager::Instance().AddToGroup(m_Group, playable);
    playable->SetVolume(GetVolume());
    // Read once, so the shift stored in the playable and the frequency worked out from it agree. A
    // shift of 0 leaves the frequency as the playable was built.
    const float shift = GetSemitoneShift();
    playable->SetSemitoneShift(shift);
    if (shift != 0.0f) playable->SetFrequency(PitchedFrequency(shift));
    playable->SetRandomPitch(GetRandom());
    playable->SetFrontEndSound(m_bFrontEndSound);
    playable->SetResource(this);
    return playable;
}

void ResourceSound::DestroyPlayable(AudioPlayable* playable) {
    // The pointer may be to a playable already deleted, so it is looked up among the live ones
    // before anything is read through it.
    if (!AudioPlayable::FindLive(playable)) return;
    ResourceSound* creator = playable->GetCreator();
    if (creator != this) {
        // Another resource's playable goes to the one that made it, since only the creator deletes
        // it. One without a creator is left alone.
        if (creator) creator->DestroyPlayable(playable);
        return;
    }
    // Has to come before the delete, as it works on the playable itself.
    ReleaseInner(*playable);
    delete playable;  // leaves m_Playables by itself
}

// For a caller that does not know which resource made the playable, as when the music manager lets
// go of a track.
void ResourceSound::GiveBack(AudioPlayable* playable) {
    if (!AudioPlayable::FindLive(playable)) return;
    if (ResourceSound* creator = playable->GetCreator()) creator->DestroyPlayable(playable);
}

void ResourceSound::SetVolume(float volume) {
    // Held to 0 to 1: 1.5 is stored as 1 and -0.2 as 0. Playables already made are not touched.
    m_DefaultVolume = volume > 1.0f ? 1.0f : volume < 0.0f ? 0.0f : volume;
}
