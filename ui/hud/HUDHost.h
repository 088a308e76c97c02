// What the HUD reads of the layers above it, through one record the application installs: the
// settings that switch its parts, the game mode and the build, whether the console is open, what
// the running session counts in level attack, the objectives panel's lines, the view-zoom record
// of what the view follows, and where the local player's entity stands. Every member may be left
// empty; the HUD then takes the answer noted beside it (the settings' own defaults).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/post/ViewZoom.h"
#include "ui/hud/ObjectiveMarker.h"

class Player;

// One line of the objectives panel: the first is the mission's global objective, each further
// one an objective with its text (empty: it takes no line) and whether it is done.
struct HUDObjectiveEntry {
    std::wstring text;
    bool completed = false;
};

struct HUDHost {
    std::function<int()> hudSetting;         // "HUD"; 1
    std::function<int()> radarSetting;       // "HUDRadar"; 1
    std::function<int()> weaponNameSetting;  // "HUDWeaponName"; 1
    std::function<int()> subtitlesSetting;   // "Subtitles"; 0
    std::function<bool()> demoBuild;         // false
    std::function<bool()> consoleOpen;       // false
    // Whether a game session runs, its level-attack time limit in seconds of game time and the
    // level-attack score it counts; none, no limit, 0.
    std::function<bool()> hasSession;
    std::function<double()> levelAttackTimeLimit;
    std::function<int()> levelAttackScore;
    // The objective manager's panel lines; none.
    std::function<std::vector<HUDObjectiveEntry>()> objectiveEntries;
    // The view-zoom record of the entity the current view follows; false (nothing zooms) when
    // the view follows none.
    std::function<bool(ViewZoomRecord&)> viewZoom;
    // Where the player's entity stands; false when the player has none, or when it is not the
    // local player's in a multiplayer game (the HUD then does nothing that frame).
    std::function<bool(Player*, HUDPlayerView&)> playerView;
};

void SetHUDHost(HUDHost host);
const HUDHost& GetHUDHost();

// Through the record, with the defaults above.
namespace hudhost {
int HUDSetting();
int RadarSetting();
int WeaponNameSetting();
int SubtitlesSetting();
bool DemoBuild();
bool ConsoleOpen();
bool HasSession();
double LevelAttackTimeLimit();
int LevelAttackScore();
std::vector<HUDObjectiveEntry> ObjectiveEntries();
bool ViewZoom(ViewZoomRecord& record);
bool PlayerView(Player* player, HUDPlayerView& view);
}  // namespace hudhost
