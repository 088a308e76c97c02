// What the profile list and the settings file ask of the settings and the application.

#include <memory>

#include "app/AppGame.h"
#include "app/GameController.h"
#include "app/ProfileList.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "app/hosts/AppHookList.h"
#include "game/PlayerProfile.h"
#include "ui/hud/HUDManager.h"

namespace {

// Connects the profile list and the settings-file code to the application through two pairs of
// install and remove functions. The first pair keeps one host object in s_Host and lends it to the
// settings' profile list as a raw pointer. The second hands over two callbacks that look up the
// settings at each call and hold no state.
class ProfileHost : public ProfileListHost {
public:
    explicit ProfileHost(AppGame& app) : m_App(app) {}
    void SetLastUsedProfile(const std::string& name) override {
        Settings::Instance()->SetLastUsedPlayerProfile(name);
    }
    void ApplyHUDOpacity(float alpha, float crosshairAlpha) override {
        HUDManager::Instance();
        HUDManager::SetHUDAlphaModifier(alpha);
        HUDManager::SetCrosshairAlphaModifier(crosshairAlpha);
    }
    void SaveSettingsWithoutProfiles() override { m_App.SaveSettings(false); }

private:
    AppGame& m_App;
};

std::unique_ptr<ProfileHost> s_Host;

}  // namespace

std::span<const AppHook> apphooks::Profiles() {
    static const AppHook hooks[] = {
        {[](AppGame& app) {
             s_Host = std::make_unique<ProfileHost>(app);
             Settings::Instance()->GetProfileList().SetHost(s_Host.get());
         },
         [](AppGame&) {
             // The list lets go of the host before the reset destroys it, or it would keep a
             // dangling pointer. FindInstance may give null, and then there is no list to detach.
             if (Settings* settings = Settings::FindInstance()) settings->GetProfileList().SetHost(nullptr);
             s_Host.reset();
         }},
        {[](AppGame&) {
             SettingsFileHooks fileHooks;
             fileHooks.saveAllProfiles = [] { Settings::Instance()->SaveAllProfiles(); };
             fileHooks.applyProfileBindings = [] {
                 // Without a profile in slot 0 the controller's bindings stay as they are.
                 if (PlayerProfile* profile = Settings::Instance()->GetProfile(0))
                     ApplyProfileToFirstController(*profile);
             };
             SetSettingsFileHooks(fileHooks);
         },
         [](AppGame&) { SetSettingsFileHooks({}); }},
    };
    return hooks;
}
