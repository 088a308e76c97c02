// What the menu screens read of the application above them, through hooks the application
// installs: the level chosen to play and whether a player is there to read the screens.
#pragma once

#include <functional>

class GameInfo;

struct UIScreenHooks {
    // The game info of the level chosen to play, or none.
    std::function<GameInfo*()> currentGameInfo;
    // True in a run without a player (a headless run that ends by itself): screens that wait for
    // the player go on by themselves, as they do in the stress test.
    std::function<bool()> isUnattended;
};

void SetUIScreenHooks(UIScreenHooks hooks);
const UIScreenHooks& GetUIScreenHooks();

// Through the hooks; none and false while they are not installed.
GameInfo* CurrentGameInfo();
bool IsUnattendedRun();
