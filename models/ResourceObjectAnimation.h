// ResourceObjectAnimation: one skeletal animation clip as a resource. It names the ".x" file
// that holds the clip's key frames, belongs to the model whose skeleton it drives (given by its
// animation set) and carries the clip's sound events. The clip itself lives in the playback
// animation the resource owns, which the AI plays and blends.
//
// A clip imported from its ".x" file is written at once to a compiled file (".qma" under
// "CompiledAssets"), which later loads read while it is newer than the source:
//   "qma" and its NUL, the kind '1' (skeletal; '0' frame-sampled), the version '5' (skeletal;
//   '3' frame-sampled), then the playback animation's record.
// The compiled file's name is made of the source's name, the bone name extension and ".x", so
// two clips that read different bones of one file compile to two files.
//
// The playback animation is the AI's (AIAnimation, which knows the clip's sounds and its owner),
// whose layer sits above this one: the AI's maker is installed at start-up
// (SetPlaybackAnimationHooks); without it a plain Animation plays the clip and the sounds stay
// with the resource.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/ResourceSound.h"
#include "core/Serializable.h"
#include "packages/CompiledFiles.h"
#include "resources/ResourcePtr.h"

class Animation;
class ResourceObjectAnimationSet;
class ResourceObjectModel;
class Skeleton;
class ResourceObjectAnimation;

using AnimationSoundList = std::vector<ResourcePtr<ResourceSound>>;

// The AI's playback animation, made for and owned by one resource.
struct PlaybackAnimationHooks {
    // A new playback animation whose owner is the resource.
    Animation* (*make)(ResourceObjectAnimation* owner) = nullptr;
    // Hands the clip's sounds to a playback animation that make made.
    void (*setSounds)(Animation& playback, const AnimationSoundList* sounds, float probability,
                      int32_t bone) = nullptr;
};
void SetPlaybackAnimationHooks(const PlaybackAnimationHooks& hooks);
const PlaybackAnimationHooks& GetPlaybackAnimationHooks();

class ResourceObjectAnimation : public ResourceObject, public Serializable {
    PQ_DECLARE_CLASS(ResourceObjectAnimation)
public:
    // The two kinds of clip: skeletal unless "AnimationMethod" asks for stored frames
    // ("STANDARD"), sampled at "SampleRate" frames a second and played at the nearest frame or
    // blended linearly ("Interpolation").
    enum eAnimationMethod : int32_t { METHOD_FRAMES = 0, METHOD_SKELETAL = 1 };

    ResourceObjectAnimation();
    // Unloads (leaving the multiplayer tables), then the playback animation goes.
    ~ResourceObjectAnimation() override;

    void DeclareVariables() override;
    // Sounds, length, file name, bone name extension, tolerances; a new file name, extension
    // or tolerance reloads a loaded clip from source, a new length stretches it in place.
    void ReadVariables() override;
    void WriteVariables() override;
    std::string GetKeyName() const override { return "Animation"; }
    void CollectAssetFiles(CompiledAssetList&) override {}

    // After the properties were read and while the model is loaded and animated: the compiled
    // file when current, else the source. Anything else leaves the clip unloaded, to be tried
    // again at the next Load.
    void Load() override;
    void Unload() override;
    bool LoadCompiled() override;
    // Writes the compiled file whole, into the installation or the user's copy (compiledfiles);
    // false when the clip has no compiled path or cannot be written out (a file that nothing
    // can take is said once by compiledfiles, and the clip in memory serves the run).
    bool SaveCompiled();
    // What the compiled file is made from: the animation's ".x" file.
    compiledfiles::Sources CompiledSources() const;
    // Reads the clip's key frames from its ".x" file through the model's source import and
    // builds them against the model's skeleton; the key frames read are dropped afterwards
    // whatever happened.
    bool LoadFromSource();

    // The compiled file. Read refuses (false, the clip unchanged) a wrong tag, a kind or version
    // that does not match the clip's method (an unknown kind included) and a damaged record.
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;
    // Empty when the source is not below the data root (or there is no file name).
    std::string GetCompiledPath();

    // Takes the model and, when it differs from the one it had and the clip is loaded, loads
    // again. The model is not counted: the set that gives it keeps it.
    void SetModel(ResourceObjectModel* model);
    ResourceObjectModel* GetModel() const;
    void SetSet(ResourceObjectAnimationSet* set) { m_Set = set; }
    ResourceObjectAnimationSet* GetSet() const;

    Animation& GetPlayback() const { return *m_Playback; }
    float GetLength() const { return m_Length; }
    float GetSampleRate() const { return m_SampleRate; }
    const std::string& GetFileName() const { return m_FileName; }
    const AnimationSoundList& GetSoundList() const { return m_SoundList; }
    ResourceSound* GetSound() const { return m_Sound.Get(); }
    float GetSoundProbability() const { return m_SoundProbability; }
    int32_t GetSoundBone() const { return m_SoundBone; }
    int32_t GetMethod() const { return m_Method; }
    // As the properties set them, for a clip made by code; before the clip loads.
    void SetMethod(int32_t method) { m_Method = method; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int32_t GetInterpolation() const { return m_Interpolation; }
    const std::string& GetBoneNameExtension() const { return m_BoneNameExtension; }
    float GetScaleTolerance() const { return m_ScaleTolerance; }
    float GetRotateTolerance() const { return m_RotateTolerance; }
    float GetPositionTolerance() const { return m_PositionTolerance; }
    // How many times the clip was built from its source; reloads show here.
    unsigned GetSourceLoadCount() const { return m_SourceLoads; }

    // An extension becomes part of a file name: one holding a path separator, ':' or ".." is
    // refused.
    static bool IsValidBoneNameExtension(const std::string& extension);

private:
    void ReadSounds(PQVariableSet* set);
    // The skeleton of the model's render model, or null.
    Skeleton* GetModelSkeleton() const;
    // The playback animation enters or leaves the running multiplayer game's table.
    void EnterMultiplayerTables();
    void LeaveMultiplayerTables();

    bool m_AIPlayback = false;  // made by the AI's maker: it takes the sounds
    float m_Length = 0.0f;
    float m_SampleRate = 60.0f;
    std::string m_FileName;  // as the property stores it
    std::string m_FilePath;  // the full path
    std::unique_ptr<Animation> m_Playback;
    ResourceObjectModel* m_Model = nullptr;  // not counted
    ResourceObjectAnimationSet* m_Set = nullptr;  // not counted
    float m_SoundProbability = 1.0f;
    ResourcePtr<ResourceSound> m_Sound;
    AnimationSoundList m_SoundList;
    int32_t m_SoundBone = 0;
    int32_t m_Method = METHOD_SKELETAL;
    int32_t m_Interpolation = 0;
    std::string m_BoneNameExtension;
    float m_ScaleTolerance = 0.01f;
    float m_RotateTolerance = 0.1f;
    float m_PositionTolerance = 0.001f;
    // The key under which the playback animation sits in the multiplayer tables; the name may
    // change while it is there.
    bool m_InTables = false;
    uint32_t m_TableKey = 0;
    unsigned m_SourceLoads = 0;
};
