// UIHost: what the menus need of the application above them, in one record. The application
// installs its own at start-up (app/AppGameServices.cpp); tests install theirs. A question left
// unanswered gets the default written beside it: no devices, no session, nothing to pump, the
// flags of a plain run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DIDevice;

struct UIHost {
    // The keyboard and the mouse of the main window (either may be missing).
    std::function<DIDevice*()> keyboard;
    std::function<DIDevice*()> mouse;
    // The setting "UIMouseSensitivity": a mouse count moves the pointer by a fifth of it.
    std::function<int()> mouseSensitivity;
    // Pauses or resumes the running session's game clock (with picture: the frame is kept as a
    // saved game's picture); nothing without a session.
    std::function<void(bool pause, bool picture)> setGamePaused;
    // The level the application runs next; an empty name goes back to the menus' own level.
    std::function<void(const std::string& level)> setNextLevelName;
    // Ends the running session after this frame (the level loop then ends).
    std::function<void()> finishSession;
    // Ends the program once the running level has ended.
    std::function<void()> quit;
    // The player closed the window (or the program is ending): loops of the menus' own stop.
    std::function<bool()> quitRequested;
    // Drains the window's messages, for the loops that draw frames themselves (the movies).
    std::function<void()> pumpMessages;
    // The run's flags: "-d", "-skipmov", "-stresstest"; unattended: a run without a player or a
    // script, whose menus go on by themselves.
    std::function<bool()> demoMode;
    std::function<bool()> skipMovies;
    std::function<bool()> stressTest;
    std::function<bool()> unattended;
    // The program's version ("1.0.0.0"), or "Unknown".
    std::function<std::string()> versionString;
    // Full paths ending in a separator: the global scripts folder, and the language's movie
    // folder of the user interface.
    std::function<std::string()> scriptsFolder;
    std::function<std::string()> localisedMoviesFolder;
    // Takes an input code (a scan code, or 1000 to 1002 for the mouse buttons) from every action
    // of the game's controller, as a binding row takes it for its own action.
    std::function<void(int32_t code)> unbindInput;

    static constexpr int kDefaultMouseSensitivity = 5;
};

// Replaces every answer at once.
void SetUIHost(const UIHost& host);
const UIHost& GetUIHost();

// The answers, through the host or the default.
namespace uihost {
DIDevice* Keyboard();
DIDevice* Mouse();
int MouseSensitivity();
void SetGamePaused(bool pause, bool picture);
void SetNextLevelName(const std::string& level);
void FinishSession();
void Quit();
bool QuitRequested();
void PumpMessages();
bool DemoMode();
bool SkipMovies();
bool StressTest();
bool Unattended();
std::string VersionString();
std::string ScriptsFolder();
std::string LocalisedMoviesFolder();
void UnbindInput(int32_t code);
}  // namespace uihost
