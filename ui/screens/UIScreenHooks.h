// What the menu screens read of the application above them, through hooks the application
// installs: the level chosen to play. (What the framework reads comes through ui/UIHost.h.)
#pragma once

#include <functional>

class GameInfo;

struct UIScreenHooks {
    // The game info of the level chosen to play, or none.
    std::function<GameInfo*()> currentGameInfo;
};

void SetUIScreenHooks(UIScreenHooks hooks);
const UIScreenHooks& GetUIScreenHooks();

// Through the hook; none while it is not installed.
GameInfo* CurrentGameInfo();
