// ResourceSound: a sound the game plays, read from a resource script. It names a sound file,
// how the file is read (whole into memory, streamed from disk, or decoded from its Ogg Vorbis
// sibling), the sound group it plays in and the settings every instance starts with. Nothing
// plays the resource itself: whoever wants to hear it asks for a playable (CreatePlayable),
// plays that through the AudioPlayableManager and gives it back (DestroyPlayable) when done.
//
// The kinds: ResourceSoundPitched (another sound at a pitch of its own), ResourceSoundRandomised
// (one of several sounds at random on each play) and ResourceSoundFolio (sounds chosen over time,
// ResourceSoundFolio.h). A ResourcePtr<ResourceSound> may hold any of them.
//
// The file is read as soon as the properties are read, and read again only when "Filename"
// changes. Playables share the opened stream with the resource: one made before the file
// changed, or before the resource was unloaded, plays on from the old stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PQEnumTable.h"
#include "resources/ResourceObject.h"

class AudioPlayable;
class StreamData;

// The mixer group a sound plays in ("Type"); the kinds of the playable manager's sound groups.
enum eSoundGroupName : int32_t {
    SOUNDGROUP_SPECIALFX = 0,
    SOUNDGROUP_MUSIC = 1,
    SOUNDGROUP_SPEECH = 2,
};
PQ_ENUM_TABLE(eSoundGroupName);

class ResourceSound : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceSound)
public:
    static constexpr int32_t kDefaultLimit = 5;
    // The limit of the kinds made of other sounds.
    static constexpr int32_t kCompoundLimit = 15;
    static constexpr float kDefaultVolume = 0.5f;
    // A semitone step of the pitch shift: 2^(1/11) in single precision, not a tempered
    // semitone's 2^(1/12); the shifts start from the output rate, not the stream's.
    static constexpr double kPitchStep = 1.0650410652160645;

    ResourceSound();
    // Deletes the playables it made that were not given back.
    ~ResourceSound() override;

    // "Filename", "Type", "Streaming", "Positional_3D", "Stereo", "OggVorbis", "Limit",
    // "Priority", "Default3DParameters" ("MinDistance", "MaxDistance", "CullByDistance"),
    // "SemitoneShift", "Random", "FrontEndSound", "StartDelay", "Default Volume".
    void DeclareVariables() override;
    // Loads when "Filename" changed (or the sound is not loaded); then the folder rule: a file
    // in an "\FX\", "\Music\" or "\Speech\" folder (the first found, letter case as written)
    // plays in that group, and a speech sound whose maximum distance is 50 hears to 100.
    void ReadVariables() override;
    void WriteVariables() override;
    void CollectAssetFiles(CompiledAssetList&) override {}
    // Opens the stream: the Ogg Vorbis sibling when "UseOggSound" is 1 and the sibling is not
    // older than the file; otherwise the file in memory, or from disk for a streaming sound (a
    // streaming sound flagged "OggVorbis" has no other file). A file that cannot be read is
    // reported; the sound still counts as loaded and its playables play silence.
    void Load() override;
    void Unload() override;

    // ---- Operations every kind answers ----------------------------------------------------------
    // A new playable carrying this sound, owned by the caller until given back; none when the
    // sound cannot be played (no file, properties not read).
    virtual AudioPlayable* CreatePlayable();
    // Deletes a playable this resource made, after giving back what it plays through. One made
    // by another resource goes back to that one; none, or one no resource made, is ignored.
    virtual void DestroyPlayable(AudioPlayable* playable);
    // Clamped to 0..1.
    virtual void SetVolume(float volume);
    virtual float GetVolume() const { return m_DefaultVolume; }
    virtual void SetSemitoneShift(float shift) { m_SemitoneShift = shift; }
    virtual float GetSemitoneShift() const { return m_SemitoneShift; }
    virtual void SetRandom(bool random) { m_bRandom = random; }
    virtual bool GetRandom() const { return m_bRandom; }
    virtual void SetFrontEndSound(bool frontEnd) { m_bFrontEndSound = frontEnd; }

    // The rate a shift of that many steps gives: trunc(44100 x kPitchStep^shift). Rates a voice
    // cannot play (above 200,000 Hz) are left to the voices to hold within theirs.
    static int32_t PitchedFrequency(float shift);
    // A computed rate truncated to whole hertz: held within the 32-bit range, the output rate
    // for no number.
    static int32_t ClampedFrequency(double hertz);
    // Gives a live playable back to the resource that made it; nothing for another.
    static void GiveBack(AudioPlayable* playable);
    // The Ogg Vorbis sibling of a file name: the extension (the text from the last '.' of the
    // file's own name) replaced by ".ogg", or ".ogg" appended to a name without one.
    static std::string OggSiblingName(const std::string& fileName);

    // ---- Settings -------------------------------------------------------------------------------
    // The file name as the script gives it, and the path it is read from.
    const std::string& GetFileName() const { return m_FileName; }
    std::string GetFullPath() const;
    bool IsPositional3D() const { return m_bPositional3D; }
    bool IsStreaming() const { return m_bStreaming; }
    bool IsStereo() const { return m_bStereo; }
    bool IsOggVorbis() const { return m_bOggVorbis; }
    bool GetCullByDistance() const { return m_bCullByDistance; }
    bool IsPriority() const { return m_bPriority; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    int32_t GetLimit() const { return m_Limit; }
    // Instances the voice pool plays now.
    int32_t GetPlayingCount() const { return m_PlayingCount; }
    // The voice pool counts an instance in (+1, never above the limit) or out (-1, never below 0).
    void ChangePlayingCount(int32_t delta) {
        if (delta > 0 && m_PlayingCount < m_Limit) ++m_PlayingCount;
        if (delta < 0 && m_PlayingCount > 0) --m_PlayingCount;
    }
    bool IsFrontEndSound() const { return m_bFrontEndSound; }
    eSoundGroupName GetGroup() const { return m_Group; }
    double GetStartDelay() const { return m_StartDelay; }

    // The opened sound data; none before loading or for a sound that has no file to read.
    const std::shared_ptr<StreamData>& GetStream() const { return m_Stream; }
    // Playables made and not yet given back.
    size_t GetPlayableCount() const { return m_Playables.size(); }

protected:
    // Records the playable as made here (so that it is given back here, and deleted with the
    // resource if it never is); returns it.
    AudioPlayable* Keep(AudioPlayable* playable);
    // Declares "Limit", bound to the limit (the kinds that declare few properties).
    void DeclareLimit();
    // Gives back what the playable plays through, before DestroyPlayable deletes it; nothing for
    // a plain sound.
    virtual void ReleaseInner(AudioPlayable& playable) { (void)playable; }

    int32_t m_Limit = kDefaultLimit;
    bool m_bPositional3D = false;

private:
    friend class AudioPlayable;  // leaves the list when deleted
    void ForgetPlayable(const AudioPlayable* playable);

    std::string m_FileName;
    bool m_bStreaming = false;
    bool m_bStereo = false;
    bool m_bOggVorbis = false;
    bool m_bCullByDistance = true;
    bool m_bPriority = false;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 1000000000.0f;
    int32_t m_PlayingCount = 0;
    bool m_bRandom = false;
    float m_SemitoneShift = 0.0f;
    bool m_bFrontEndSound = false;
    float m_DefaultVolume = kDefaultVolume;
    std::shared_ptr<StreamData> m_Stream;
    eSoundGroupName m_Group = SOUNDGROUP_SPECIALFX;
    double m_StartDelay = 0.0;
    std::vector<AudioPlayable*> m_Playables;  // made here, alive
};
