// What the save-game targets share: a "Saves" folder in the scratch folder, a host with a
// current profile, and a running session the state files are read into.
#pragma once

#include <string>

class GameSession;

namespace fuzz {

// Made on first use: the folder, the host, the profile "Mara" and a running session.
struct SaveGameWorld {
    std::string saves;    // the "Saves" folder (Linux path)
    std::string outside;  // a file beside it that no save operation may touch
    static SaveGameWorld& Get();
};

}  // namespace fuzz
