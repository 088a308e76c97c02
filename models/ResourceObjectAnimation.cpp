/*
 * Turns an animation resource's properties into a playable clip inside the playback animation it
 * owns, and keeps that clip in step when the properties or the model change. ReadVariables fills
 * the members and sets the flag that Load waits for. Load then takes the compiled bytes through
 * LoadCompiled and Read, or imports the source through LoadFromSource, which writes the compiled
 * file through SaveCompiled and Write. Unload empties the playback animation but keeps the object
 * itself. Multiplayer games are handed that object as a raw pointer, so it leaves their tables
 * before its contents are dropped.
 */
#include "models/ResourceObjectAnimation.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "Multiplayer/MultiplayerGame.h"
#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/HookRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "core/Paths.h"
#include "models/AnimationMethods.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "packages/CompiledFiles.h"
#include "platform/os/Os.h"
#include "resources/ResourceHooks.h"

PQ_REGISTER_BUILDER(ResourceObjectAnimation, 0);

namespace {

// Property names double as lookup keys: DeclareVariables creates each variable under one of these,
// and ReadVariables and WriteVariables find it again by the same constant.
const char* const kFileName = "FileName";
const char* const kLength = "Length";
const char* const kSoundProbability = "SoundProbability";
const char* const kResourceObjectAnimationSound = "Sound";
const char* const kResourceObjectAnimationSoundList = "Sound List";
const char* const kResourceObjectAnimationSoundBone = "SoundBone";
const char* const kAnimationSet = "Animation Set";
const char* const kBoneNameExtension = "Bone Name Extension";
const char* const kCompression = "Compression";
const char* const kScaleTolerance = "Scale Tolerance";
const char* const kRotateTolerance = "Rotate Tolerance";
const char* const kPositionTolerance = "Position Tolerance";
const char* const kMethod = "AnimationMethod";
const char* const kInterpolation = "Interpolation";
const char* const kSampleRate = "SampleRate";


// The compiled file's header: the tag with its NUL, then kind and version characters.
constexpr char kTag[] = "qma";
constexpr uint8_t kKindFrames = '0';
constexpr uint8_t kKindSkeletal = '1';
// Read accepts exactly these versions. A change to a record's layout needs a new character here,
// so that files in the old layout are refused and Load falls back to the source.
constexpr uint8_t kVersionFrames = '3';
constexpr uint8_t kVersionSkeletal = '5';

// A function-local static is built at the first call, so it exists even when the hooks are
// installed during another file's static initialization.
PlaybackAnimationHooks& ResourceObjectAnimationHooks() {
    static PlaybackAnimationHooks hooks;
    return hooks;
}

const HookTableDeclaration<PlaybackAnimationHooks> kPlaybackHooks(
    "models/ResourceObjectAnimation.h:SetPlaybackAnimationHooks", &ResourceObjectAnimationHooks,
    {
        {"make", &PlaybackAnimationHooks::make, &CountPointerHook<[]() -> auto& { return ResourceObjectAnimationHooks().make; }>},
        {"setSounds", &PlaybackAnimationHooks::setSounds, &CountPointerHook<[]() -> auto& { return ResourceObjectAnimationHooks().setSounds; }>},
    });

// The AI's playback animation when its maker is installed; a plain one otherwise.
Animation* MakePlayback(ResourceObjectAnimation* owner, bool& fromHook) {
    // The flag stays false when no maker is installed and also when the maker returns null.
    // ReadVariables then does not pass a plain Animation to setSounds, which expects one that make
    // built.
    fromHook = false;
    if (ResourceObjectAnimationHooks().make)
        if (Animation* made = ResourceObjectAnimationHooks().make(owner)) {
            fromHook = true;
            return made;
        }
    return new Animation;
}

}  // namespace

// Replaces both hooks together. The maker is consulted in the resource's constructor, so resources
// that already exist keep the playback animation they have, while setSounds is looked up afresh at
// each property read.
void SetPlaybackAnimationHooks(const PlaybackAnimationHooks& hooks) {
    ResourceObjectAnimationHooks() = hooks;
}

const PlaybackAnimationHooks& GetPlaybackAnimationHooks() {
    return ResourceObjectAnimationHooks();
}

// MakePlayback writes m_AIPlayback while m_Playback is being initialized. This works because
// m_AIPlayback is declared first; declared after m_Playback, its default initializer would run
// later and reset the flag to false.
ResourceObjectAnimation::ResourceObjectAnimation() : m_Playback(MakePlayback(this, m_AIPlayback)) {
    m_KeyName = InternedName("Animation");
    m_Playback->SetName(GetName());
}

ResourceObjectAnimation::~ResourceObjectAnimation() {
    // Must run while m_Playback still exists: the multiplayer tables hold its raw pointer, and
    // members are destroyed after this body.
    Unload();
}

// ---- Properties -----------------------------------------------------------------------------

void ResourceObjectAnimation::DeclareVariables() {
    // Two kinds of variable are declared. Bound ones carry a member's address and are moved by
    // Store and Fetch; the others get at most a starting value here, so ReadVariables and
    // WriteVariables copy them by hand.
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFileName(kFileName));
    AddBoundVariableAs<PQVariableFloat>(set, kLength, &m_Length);
    AddBoundVariableAs<PQVariableFloat>(set, kSoundProbability, &m_SoundProbability);
    auto* sound = new PQVariableAbstractRef(kResourceObjectAnimationSound);
    sound->SetLockState(kVariableValueLocked);
    set->Add(sound);
    set->Add(new PQVariableListAbstractRef(kResourceObjectAnimationSoundList));
    AddBoundVariableAs<PQVariableInt>(set, kResourceObjectAnimationSoundBone, &m_SoundBone);
    set->Add(new PQVariableAbstractRef(kAnimationSet));
    set->Add(new PQVariableString(kBoneNameExtension, m_BoneNameExtension));
    // The three tolerances sit in a nested set, yet they are bound to members like the length is.
    auto* compression = new PQVariableSet(kCompression);
    AddBoundVariableAs<PQVariableFloat>(compression, kScaleTolerance, &m_ScaleTolerance);
    AddBoundVariableAs<PQVariableFloat>(compression, kRotateTolerance, &m_RotateTolerance);
    AddBoundVariableAs<PQVariableFloat>(compression, kPositionTolerance, &m_PositionTolerance);
    set->Add(compression);
    // The leading colons pick the global enum; inside this class the bare name would mean the
    // nested eAnimationMethod. The chosen index goes straight into m_Method, so the global enum's
    // order has to agree with METHOD_FRAMES = 0 and METHOD_SKELETAL = 1.
    auto* method = new PQVariableEnum<::eAnimationMethod>(kMethod);
    method->SetValue(m_Method);
    set->Add(method);
    auto* interpolation = new PQVariableEnum<eInterpolationMethod>(kInterpolation);
    interpolation->SetValue(m_Interpolation);
    set->Add(interpolation);
    auto* rate = new PQVariableFloat(kSampleRate, m_SampleRate);
    set->Add(rate);
}

void ResourceObjectAnimation::ReadVariables() {
    // The old values are taken before anything is read, because Store overwrites the bound members
    // in place and the comparisons below decide between a reload, a stretch and nothing.
    const int32_t oldMethod = m_Method;
    const float oldLength = m_Length;
    const std::string oldExtension = m_BoneNameExtension;
    const float oldScale = m_ScaleTolerance, oldRotate = m_RotateTolerance, oldPosition = m_PositionTolerance;
    const float oldRate = m_SampleRate;
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) {
        m_Playback->SetName(GetName());
        return;
    }
    set->Store();  // length, sound probability, sound bone, tolerances
    // A clip of stored frames is asked for by its method; its rate must sample (above 0).
    if (auto* method = set->FindAs<PQVariableEnum<::eAnimationMethod>>(kMethod)) m_Method = method->GetIndex();
    if (auto* interpolation = set->FindAs<PQVariableEnum<eInterpolationMethod>>(kInterpolation))
        m_Interpolation = interpolation->GetIndex();
    // Interpolation affects how stored data is played, not what is stored, so it is applied
    // directly and left out of the reload test.
    m_Playback->SetInterpolation(m_Interpolation);
    // A zero, negative, infinite or NaN rate is ignored and the previous one stays, for example
    // the default 60.
    if (auto* rate = set->FindAs<PQVariableFloat>(kSampleRate))
        if (std::isfinite(rate->Get()) && rate->Get() > 0.0f) m_SampleRate = rate->Get();

    // Sounds are resolved before the hook call below, which passes the address of m_SoundList. The
    // list is a member, so that address holds for the resource's lifetime while its contents are
    // rebuilt at each read.
    ReadSounds(set);
    if (m_AIPlayback && ResourceObjectAnimationHooks().setSounds)
        ResourceObjectAnimationHooks().setSounds(*m_Playback, &m_SoundList, m_SoundProbability, m_SoundBone);

    // A refused extension leaves the earlier one in force, so it does not trigger a reload by
    // itself.
    if (auto* extension = set->FindAs<PQVariableString>(kBoneNameExtension)) {
        if (IsValidBoneNameExtension(extension->Get()))
            m_BoneNameExtension = extension->Get();
        else
            std::cerr << GetName() << " : Bone Name Extension refused (it would leave the compiled folder): \""
                      << extension->Get() << "\"\n";
    }
    // These values shape the extracted data, so a difference in one of them means building the
    // clip again. The length is absent because it can be changed in place.
    bool changed = m_BoneNameExtension != oldExtension || m_ScaleTolerance != oldScale ||
                   m_RotateTolerance != oldRotate || m_PositionTolerance != oldPosition || m_Method != oldMethod ||
                   m_SampleRate != oldRate;

    // A new length takes effect at once: the skeletal clip is stretched, nothing reloads.
    if (m_Length != oldLength) {
        // Length 0 means the clip's own length. With a clip of 1.5, setting Length to 2 stretches
        // it to 2. Without a skeletal clip only the playback length changes.
        SkeletalAnimation* clip = m_Playback->GetSkeletal();
        float length = m_Length;
        if (length == 0.0f && clip) length = clip->GetLength();
        m_Playback->SetLength(length);
        if (clip && length > 0.0f) clip->SetDuration(length);
    }

    if (auto* file = set->FindAs<PQVariableFileName>(kFileName)) {
        const std::string text = file->ToString();
        if (text != m_FileName) {
            changed = true;
            m_FileName = text;
        }
        // The full path is refreshed even when the text is unchanged; an empty name gives an empty
        // path, which both load routes refuse.
        m_FilePath = text.empty() ? std::string() : file->GetFullPath();
    }

    m_bPropertiesRead = true;
    if (changed && m_bLoaded) {
        // The reload skips the compiled file on purpose. CompiledSources names just the source
        // file, so a compiled file made with the old tolerances or sample rate could still count
        // as current. LoadFromSource then writes a new one.
        Unload();
        LoadFromSource();
    }
    m_Playback->SetName(GetName());
}

void ResourceObjectAnimation::ReadSounds(PQVariableSet* set) {
    auto* single = set->FindAs<PQVariableAbstractRef>(kResourceObjectAnimationSound);
    if (single) m_Sound.SetByName(single->ToString());
    // The list is rebuilt from the property each time. Clearing it first keeps repeated reads from
    // piling up duplicates.
    m_SoundList.clear();
    auto* list = set->FindAs<PQVariableListAbstractRef>(kResourceObjectAnimationSoundList);
    bool soundListed = false;
    if (list) {
        for (const PQVariableAbstractRef& element : list->GetElements()) {
            auto* sound = dynamic_cast<ResourceSound*>(element.GetTarget());
            if (!sound) {
                std::cerr << GetName() << " : Adding ResourceSound that doesnt exist: \"" << element.ToString()
                          << "\"\n";
                continue;
            }
            // Remembers whether the list already holds the single sound, which is then not added a
            // second time. With Sound A and a list of B and C the result is B, C, A; with a list
            // of A and B it stays A, B.
            if (sound == m_Sound.Get()) soundListed = true;
            m_SoundList.emplace_back(sound);
        }
    }
    // The single sound joins the list, and the property too, so that the script written next
    // lists it and a second read does not add it again.
    if (ResourceSound* sound = m_Sound.Get(); sound && !soundListed) {
        m_SoundList.emplace_back(sound);
        if (list) list->Append(single->ToString(), true);
    }
}

void ResourceObjectAnimation::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // Fetch covers the bound members; the lines after it copy the rest by hand, mirroring
    // ReadVariables.
    set->Fetch();
    if (auto* file = set->FindAs<PQVariableFileName>(kFileName)) file->FromString(m_FileName, true);
    // Without a live set the property keeps whatever reference it held.
    if (auto* owner = set->FindAs<PQVariableAbstractRef>(kAnimationSet))
        if (ResourceObjectAnimationSet* animationSet = GetSet()) owner->Set(animationSet, true);
    if (auto* extension = set->FindAs<PQVariableString>(kBoneNameExtension))
        extension->SetValue(m_BoneNameExtension);
    if (auto* method = set->FindAs<PQVariableEnum<::eAnimationMethod>>(kMethod)) method->SetValue(m_Method);
    if (auto* interpolation = set->FindAs<PQVariableEnum<eInterpolationMethod>>(kInterpolation))
        interpolation->SetValue(m_Interpolation);
    if (auto* rate = set->FindAs<PQVariableFloat>(kSampleRate)) rate->SetValue(m_SampleRate);
}

// Plain text such as "_arm" or "a.b" passes, and so does an empty extension; "../arm" and "c:arm"
// do not.
bool ResourceObjectAnimation::IsValidBoneNameExtension(const std::string& extension) {
    return extension.find_first_of("/\\:") == std::string::npos && extension.find("..") == std::string::npos;
}

// ---- Loading --------------------------------------------------------------------------------

void ResourceObjectAnimation::Load() {
    // Before the properties are read there is no file name to load from.
    if (!m_bPropertiesRead) return;
    // Unloading comes before the model check, so a call made while the model is not ready also
    // drops the clip that was loaded.
    Unload();
    ResourceObjectModel* model = GetModel();
    // Waiting for a loaded, animated model is not a failure: the next Load tries again.
    m_bLoadsNothing = !model || !model->IsLoaded() || !model->IsAnimated();
    if (m_bLoadsNothing) return;
    if (!LoadCompiled()) LoadFromSource();
}

void ResourceObjectAnimation::Unload() {
    // The tables go first, while the playback animation still has its contents. The Animation
    // object survives, so references from GetPlayback stay valid across reloads.
    LeaveMultiplayerTables();
    m_Playback->DeleteSkeletal();
    m_Playback->ClearFrames();
    m_bLoaded = false;
}

std::string ResourceObjectAnimation::GetCompiledPath() {
    if (m_FilePath.empty()) return std::string();
    // The extension goes between the stem and ".x": "walk.x" with "_arm" asks for the compiled
    // path of "walk_arm.x".
    const std::string name = StripExtension(m_FilePath) + m_BoneNameExtension + ".x";
    return FileManager::Instance().GetCompiledAssetPath(name, GetPackageName(), "qma");
}

bool ResourceObjectAnimation::LoadCompiled() {
    const std::string installed = GetCompiledPath();
    if (installed.empty()) return false;
    // Only a compiled file whose record matches the source as it stands (the user's copy first).
    std::vector<uint8_t> bytes;
    std::string why;
    // A stale file is reported just when the source is gone too, since otherwise Load rebuilds it
    // from the source without a word.
    const compiledfiles::Found found =
        compiledfiles::ReadCurrent(installed, CompiledSources(), bytes, &why);
    if (found == compiledfiles::Found::kStale && !FileManager::Instance().FileExists(m_FilePath))
        std::cerr << "Animation \"" << GetName()
                  << "\": " << plat::ResolvePath(compiledfiles::PathToRead(installed)) << " " << why
                  << ", and its source " << plat::ResolvePath(m_FilePath)
                  << " is missing; the animation is not loaded\n";
    if (found != compiledfiles::Found::kCurrent) return false;
    FileReader reader = FileReader::FromBytes(std::move(bytes));
    // A file that is current but does not fit the clip's method, or is damaged, also ends in false
    // and sends Load to the source.
    if (!Read(reader)) return false;
    m_bLoaded = true;
    m_nMemorySize = int32_t(m_Playback->GetMemoryUsage());
    if (m_Method == METHOD_SKELETAL) EnterMultiplayerTables();
    return true;
}

compiledfiles::Sources ResourceObjectAnimation::CompiledSources() const {
    compiledfiles::Sources sources;
    sources.files.push_back(m_FilePath);
    return sources;
}

bool ResourceObjectAnimation::SaveCompiled() {
    const std::string path = GetCompiledPath();
    if (path.empty()) return false;
    FileWriter writer;
    if (!Write(writer)) return false;
    const std::vector<uint8_t>& bytes = writer.GetBytes();
    // Whole or not at all, in the installation or the user's copy; when neither takes it the
    // animation read from its source serves this run (said once).
    compiledfiles::Write(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        CompiledSources());
    // True means the clip was serialized and handed over; the outcome of storing it is not passed
    // on.
    return true;
}

bool ResourceObjectAnimation::LoadFromSource() {
    if (m_FilePath.empty() || !FileManager::Instance().FileExists(m_FilePath)) return false;
    ResourceObjectModel* model = GetModel();
    XFileModel* source = model ? model->GetXFileModel() : nullptr;
    // The import runs through the model's own source file object, so a model without one cannot
    // build clips here.
    if (!source) return false;
    ReportLoadingProgress("Animation Load: " + GetName(), 1, 0);
    // Counted before the file is read, so an attempt that fails afterwards counts as well.
    ++m_SourceLoads;
    // The filter has to be in place before the animation file is read.
    source->SetNameFilter(m_BoneNameExtension.c_str());
    if (!source->ReadAnimationFile(m_FilePath, m_Method == METHOD_SKELETAL)) {
        std::cerr << "Animation \"" << GetName() << "\" not loaded: " << source->GetError() << "\n";
    } else {
        // Kind, rate and length are set before extraction, which receives this same playback
        // animation to fill.
        m_Playback->SetKind(m_Method);
        m_Playback->SetFrameRate(m_SampleRate);
        m_Playback->SetLength(m_Length);
        if (m_Method == METHOD_FRAMES) {
            // The model's bone slots posed at the sample rate; no skeleton is needed.
            if (source->ExtractAnimation(m_Playback.get(), nullptr, m_ScaleTolerance, m_RotateTolerance,
                                         m_PositionTolerance)) {
                m_nMemorySize = int32_t(m_Playback->GetMemoryUsage());
                m_bLoaded = true;
                if (!SaveCompiled()) std::cerr << "Animation \"" << GetName() << "\" not compiled\n";
            } else {
                std::cerr << "Animation \"" << GetName() << "\" not loaded: " << source->GetError() << "\n";
            }
        } else if (Skeleton* skeleton = GetModelSkeleton()) {
            source->ExtractAnimation(m_Playback.get(), skeleton, m_ScaleTolerance, m_RotateTolerance,
                                     m_PositionTolerance);
            if (SkeletalAnimation* clip = m_Playback->GetSkeletal()) {
                // A positive Length overrides the clip's own duration; at 0 the playback animation
                // takes the duration found in the source.
                if (m_Length > 0.0f)
                    clip->SetDuration(m_Length);
                else
                    m_Playback->SetLength(clip->GetLength());
                m_nMemorySize = int32_t(m_Playback->GetMemoryUsage());
                m_bLoaded = true;
                if (!SaveCompiled()) std::cerr << "Animation \"" << GetName() << "\" not compiled\n";
            }
        }
    }
    // The kept source model must not grow with each clip.
    source->ClearAnimations();
    // Load and ReadVariables both unload first, so for them true means that this call built the
    // clip.
    return m_bLoaded;
}

bool ResourceObjectAnimation::Read(FileReader& reader) {
    // The tag with its NUL, the kind and the version: six bytes, all present.
    uint8_t header[sizeof(kTag) + 2] = {};
    // kTag counts its NUL, so it takes 4 bytes: the kind is at index 4 and the version at index 5.
    // A file shorter than 6 bytes fails here.
    if (reader.ReadBytes(header, sizeof(header)) != sizeof(header)) return false;
    if (std::memcmp(header, kTag, sizeof(kTag)) != 0) return false;
    const uint8_t kind = header[sizeof(kTag)];
    const uint8_t version = header[sizeof(kTag) + 1];
    // An unknown kind is refused rather than taken for a clip without data.
    if (kind == kKindSkeletal) {
        // The kind must also match the method set by the properties. After a switch from skeletal
        // to frames, the old file is refused and the clip is imported again.
        if (m_Method != METHOD_SKELETAL || version != kVersionSkeletal) return false;
    } else if (kind == kKindFrames) {
        if (m_Method != METHOD_FRAMES || version != kVersionFrames) return false;
    } else {
        return false;
    }
    if (kind == kKindFrames) {
        if (!m_Playback->Read(reader)) {
            // A failed read may have filled part of the frames, so they are cleared before the
            // source is tried.
            m_Playback->ClearFrames();
            return false;
        }
        m_Playback->SetKind(METHOD_FRAMES);
        return true;
    }
    SkeletalAnimation* clip = m_Playback->CreateSkeletal(0);
    if (!clip || !clip->Read(reader)) {
        m_Playback->DeleteSkeletal();
        return false;
    }
    m_Playback->SetKind(METHOD_SKELETAL);
    // Same length rule as in LoadFromSource. It has to follow the clip's Read, since GetLength
    // depends on the loaded data.
    m_Playback->SetLength(m_Length > 0.0f ? m_Length : clip->GetLength());
    if (m_Length > 0.0f) clip->SetDuration(m_Length);
    // Binding is optional: without a skeleton the clip still counts as read.
    if (Skeleton* skeleton = GetModelSkeleton()) clip->Bind(skeleton);
    return true;
}

bool ResourceObjectAnimation::Write(FileWriter& writer) {
    // Field order and sizes must stay in step with Read, which checks these bytes against
    // m_Method. The kind is derived from m_Method here too, so a file written now matches the clip
    // it came from.
    writer.WriteBytes(kTag, sizeof(kTag));
    const bool skeletal = m_Method == METHOD_SKELETAL;
    writer.WriteU8(skeletal ? kKindSkeletal : kKindFrames);
    writer.WriteU8(skeletal ? kVersionSkeletal : kVersionFrames);
    m_Playback->Write(writer);
    return true;
}

// ---- Model, set, multiplayer ----------------------------------------------------------------

void ResourceObjectAnimation::SetModel(ResourceObjectModel* model) {
    // Setting the same model again costs nothing. A clip that is not loaded just remembers the new
    // model; a loaded one goes through Load, and if the new model is null or not ready it ends up
    // unloaded.
    if (model == m_Model) return;
    m_Model = model;
    if (m_bLoaded) Load();
}

ResourceObjectModel* ResourceObjectAnimation::GetModel() const {
    // m_Model is an uncounted pointer, so it is looked up in the registry on each use instead of
    // being dereferenced directly. Callers must handle null.
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectModel>(m_Model);
}

ResourceObjectAnimationSet* ResourceObjectAnimation::GetSet() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimationSet>(m_Set);
}

Skeleton* ResourceObjectAnimation::GetModelSkeleton() const {
    ResourceObjectModel* model = GetModel();
    RenModel* render = model ? model->GetRenderModel() : nullptr;
    return render ? dynamic_cast<Skeleton*>(render->GetSkeleton()) : nullptr;
}

void ResourceObjectAnimation::EnterMultiplayerTables() {
    // Leaving first removes an earlier entry under its old key before m_TableKey is overwritten.
    LeaveMultiplayerTables();
    m_TableKey = m_Playback->GetNameHash();
    bool entered = false;
    // Server and client games can both be present, and each one gets the entry. The casts give the
    // two pointers the common type that the braced list needs.
    for (MultiplayerGame* game : {static_cast<MultiplayerGame*>(MultiplayerServerGame::Get()),
                                  static_cast<MultiplayerGame*>(MultiplayerClientGame::Get())}) {
        if (!game) continue;
        game->AddAnimation(m_TableKey, m_Playback.get());
        entered = true;
    }
    // Stays false when no game is running, which makes the later leave a no-op.
    m_InTables = entered;
}

void ResourceObjectAnimation::LeaveMultiplayerTables() {
    // Makes repeated calls harmless, as when Unload runs before a load and again in the
    // destructor.
    if (!m_InTables) return;
    for (MultiplayerGame* game : {static_cast<MultiplayerGame*>(MultiplayerServerGame::Get()),
                                  static_cast<MultiplayerGame*>(MultiplayerClientGame::Get())})
        if (game) game->RemoveAnimation(m_TableKey, m_Playback.get());
    m_InTables = false;
}
