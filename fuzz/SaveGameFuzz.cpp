/*
 * Builds the surroundings of the save-game targets once per process and hands out the same object
 * on later calls. Folder and files come first, then the host with its profile, then the session,
 * and last the registry's running phase.
 */
#include "fuzz/SaveGameFuzz.h"

#include <filesystem>
#include <fstream>

#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"

namespace fuzz {

namespace {

class FuzzHost : public GameSessionHost {
public:
    PlayerProfile* GetCurrentProfile() override { return profile; }
    PlayerProfile* profile = nullptr;
};

}  // namespace

SaveGameWorld& SaveGameWorld::Get() {
    // Held by pointer and not deleted here, so no destructor takes the world down at exit.
    static SaveGameWorld* world = [] {
        auto* made = new SaveGameWorld;
        made->saves = Scratch() + "/Saves";
        made->outside = Scratch() + "/Keep";
        std::filesystem::create_directories(made->saves);
        std::ofstream(made->outside) << "keep";
        // With both names present, a change to either shows in its content.
        std::ofstream(made->outside + ".SAV") << "keep";
        SaveGameManager::Instance()->SetSavesFolder(made->saves);
        static FuzzHost host;
        host.profile = new PlayerProfile;
        host.profile->SetProfileName("Mara");
        GameSession::SetHost(&host);
        new GameSession;
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        return made;
    }();
    return *world;
}

}  // namespace fuzz
