// What the audio layer asks of the settings, the keyboard, the window, the AI and the HUD.

#include "ai/AIEntity.h"
#include "ai/AIEntityNonPhysicalPresence.h"
#include "ai/AIManager.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "app/AppGame.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "app/input/DirectInput.h"
#include "audio/AudioHost.h"
#include "game/GameSession.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"

namespace {

// Builds a table of callbacks through which the audio layer reads and changes state held
// elsewhere. Each getter looks its value up when called, so a changed setting shows at the next
// call with no need to install the host again. The keyboard, window and rumble volume callbacks
// hold the application by reference, so it must outlive their last call. They ask it for the
// session anew each time, since a kept pointer could outlast its session.
AudioHost MakeAudioHost(AppGame& app) {
    AudioHost host;
    host.useOggSound = [] { return Settings::Instance()->GetUseOggSound(); };
    host.soundEnabled = [] { return Settings::Instance()->GetAudioEnabled(); };
    host.soundFXVolume = [] { return Settings::Instance()->GetSoundFXVolume(); };
    host.musicVolume = [] { return Settings::Instance()->GetMusicVolume(); };
    host.speechVolume = [] { return Settings::Instance()->GetSpeechVolume(); };
    host.audioQuality = [] { return Settings::Instance()->GetAudioQuality(); };
    host.audioProvider = [] { return Settings::Instance()->GetAudioProvider(); };
    host.subtitles = [] { return Settings::Instance()->GetSubtitles(); };
    host.tweakerMenus = [] { return Settings::Instance()->GetTweakerMenus(); };
    // Without a keyboard device every key reads as not pressed.
    host.keyPressed = [&app](int key) {
        DIDevice* keyboard = app.GetKeyboard();
        return keyboard && keyboard->KeyPressed(key);
    };
    host.mainWindow = [&app] { return reinterpret_cast<void*>(app.GetMainWindow()); };
    // The AI manager is the running session's; without one there is no rumble to tune.
    host.rumbleVolume = [&app] {
        GameSession* session = app.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        return ai ? ai->GetRumbleVolume() : AudioHost::kDefaultRumbleVolume;
    };
    // With no session or no AI manager the new volume is dropped, not kept for later: the getter
    // goes on answering the default.
    host.setRumbleVolume = [&app](float volume) {
        GameSession* session = app.GetSession();
        if (AIManager* ai = session ? session->GetAIManager() : nullptr) ai->SetRumbleVolume(volume);
    };
    host.rumbleVolumeFactor = [&app] {
        GameSession* session = app.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        return ai ? ai->GetRumbleVolumeFactor() : AudioHost::kDefaultRumbleVolumeFactor;
    };
    // These two distances are static members of the class, so they can be read and set without a
    // session, and a set value holds until it is next written.
    host.bugRumbleMaxDistance = [] { return AIBugWarriorBase::ms_fRumbleMaxDist; };
    host.setBugRumbleMaxDistance = [](float distance) { AIBugWarriorBase::ms_fRumbleMaxDist = distance; };
    host.bugRumbleCutoffDistance = [] { return AIBugWarriorBase::ms_fRumbleCutoffDist; };
    host.setBugRumbleCutoffDistance = [](float distance) { AIBugWarriorBase::ms_fRumbleCutoffDist = distance; };
    // The cast gives null for a null speaker or one of another kind, and both count as not dead.
    // The comparison relies on the order of the modes: AIMODE_DEAD and whatever ranks after it
    // count as dead.
    host.speakerDead = [](Abstract* speaker) {
        const auto* entity = dynamic_cast<AIEntity*>(speaker);
        return entity && entity->GetMode() >= AIMODE_DEAD;
    };
    host.speakerBodiless = [](Abstract* speaker) {
        return dynamic_cast<AIEntityNonPhysicalPresence*>(speaker) != nullptr;
    };
    // The text of the speaker's character-name entry; none for kinds without one.
    host.speakerName = [](Abstract* speaker) {
        const auto* entity = dynamic_cast<AIEntity*>(speaker);
        return entity ? entity->GetCharacterNameText() : std::wstring();
    };
    // The colour is split into bytes passed as floats from 0 to 255, the top byte last: 0x80FF4000
    // gives 255, 64, 0, 128.
    host.addSubtitle = [](const std::wstring& text, uint32_t colour, float seconds) {
        HUDManager::Instance().AddSubtitle(TextLine(text, float(colour >> 16 & 0xFF), float(colour >> 8 & 0xFF),
                                                    float(colour & 0xFF), float(colour >> 24), seconds));
    };
    // Takes the colour apart in the same byte order as addSubtitle.
    host.showCaption = [](const std::wstring& text, uint32_t colour, float seconds) {
        HUDManager::Instance().ShowCaption(TextLine(text, float(colour >> 16 & 0xFF), float(colour >> 8 & 0xFF),
                                                    float(colour & 0xFF), float(colour >> 24), seconds));
    };
    return host;
}

}  // namespace

std::span<const AppHook> apphooks::Audio() {
    // Static because the returned span only points at the array, which must outlive this call. The
    // entry's second function puts a default-made host in place of the one that refers to the
    // application.
    static const AppHook hooks[] = {
        {[](AppGame& app) { SetAudioHost(MakeAudioHost(app)); }, [](AppGame&) { SetAudioHost({}); }},
    };
    return hooks;
}
