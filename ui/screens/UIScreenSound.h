// UIScreenSound: a sound a screen plays as its own for one visit (a briefing's speech, an
// outcome's music): the resource it names, held, and one playable of it, heard over the game's
// muted groups. Stopping gives the playable back to its resource before the resource is let go,
// and a playable a level's end has already deleted is never touched.
#pragma once

#include <cstdint>
#include <string>

#include "audio/ResourceSound.h"
#include "resources/ResourcePtr.h"

class AudioPlayable;

class UIScreenSound {
public:
    UIScreenSound() = default;
    ~UIScreenSound();
    UIScreenSound(const UIScreenSound&) = delete;
    UIScreenSound& operator=(const UIScreenSound&) = delete;

    // Holds the resource of that name and plays a new playable of it at once; silent when the
    // name gives no resource (said once a name) or the resource no playable.
    void Play(const std::string& resourceName);
    // Holds the resource and makes its playable without playing it (for a sound played again
    // and again, each time by PlayHeld); false when there is none.
    bool Take(const std::string& resourceName);
    // Plays the held playable (with the manager's play flags) when it still lives.
    void PlayHeld(uint32_t flags);
    // Stops the playable, hands it back, then lets the resource go.
    void Stop();
    // A resource or a playable is held (what keeps a screen from starting it twice).
    bool IsHeld() const;
    // The playable lives and sounds.
    bool IsPlaying() const;
    AudioPlayable* GetPlayable() const;
    ResourceSound* GetResource() const { return m_Resource.Get(); }

private:
    ResourcePtr<ResourceSound> m_Resource;
    AudioPlayable* m_Playable = nullptr;  // checked live before use
};

namespace uiscreens {
// One line on the error stream the first time a level names a file or a resource that is not
// there ("picture", "movie", "speech" ...): the screen shows black or stays silent instead.
void SayMissingOnce(const char* what, const std::string& name);
}  // namespace uiscreens
