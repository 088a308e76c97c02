/*
 * Lets a screen hold one sound at a time and play it through the audio manager. Take drops what
 * was held, finds the resource and makes a playable; PlayHeld starts it, and Play does both. The
 * playable is kept as a bare pointer that others may delete, so later uses reach it through
 * GetPlayable, which looks it up among the living.
 */
#include "ui/screens/UIScreenSound.h"

#include <cstdio>
#include <set>
#include <utility>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "ui/UIManager.h"

UIScreenSound::~UIScreenSound() {
    Stop();
}

void UIScreenSound::Play(const std::string& resourceName) {
    if (Take(resourceName)) PlayHeld(UIManager::kEffectPlayFlags);
}

bool UIScreenSound::Take(const std::string& resourceName) {
    Stop();
    if (resourceName.empty()) return false;
    m_Resource.SetByName(resourceName);
    ResourceSound* resource = m_Resource.Get();
    if (!resource) {
        uiscreens::SayMissingOnce("sound", resourceName);
        return false;
    }
    // If this gives nothing the resource stays held until Stop, so IsHeld is true although no
    // sound can play.
    m_Playable = resource->CreatePlayable();
    if (!m_Playable) return false;
    // Heard while the game's groups are muted behind the menus.
    m_Playable->SetFrontEndSound(true);
    return true;
}

void UIScreenSound::PlayHeld(uint32_t flags) {
    if (AudioPlayable* playable = GetPlayable()) AudioPlayableManager::Instance().Play(playable, flags, nullptr, 0);
}

void UIScreenSound::Stop() {
    if (AudioPlayable* playable = GetPlayable()) {
        // Without a manager there is nothing to stop, but the playable still goes back.
        if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(playable);
        ResourceSound::GiveBack(playable);
    }
    m_Playable = nullptr;
    m_Resource.Set(nullptr);
}

bool UIScreenSound::IsHeld() const {
    return m_Resource.Get() != nullptr || GetPlayable() != nullptr;
}

bool UIScreenSound::IsPlaying() const {
    AudioPlayable* playable = GetPlayable();
    return playable && playable->IsPlaying();
}

AudioPlayable* UIScreenSound::GetPlayable() const {
    return AudioPlayable::FindLive(m_Playable);
}

namespace uiscreens {

void SayMissingOnce(const char* what, const std::string& name) {
    static std::set<std::pair<std::string, std::string>> said;
    // Only the first insertion of a pair reports true, which limits the line to one.
    if (said.emplace(what, name).second)
        std::fprintf(stderr, "Interface: the level's %s \"%s\" is not there; it stays %s\n", what, name.c_str(),
                     std::string(what) == "sound" ? "silent" : "black");
}

}  // namespace uiscreens
