#include "ui/hud/HUDHost.h"

#include <limits>

#include "core/HookRegistry.h"

namespace {

HUDHost& Slot() {
    static HUDHost host;
    return host;
}

#define HUD_HOOK(member) \
    const HookDeclaration k_##member{"ui/hud/HUDHost.h:SetHUDHost." #member, [] { return bool(Slot().member); }}
HUD_HOOK(hudSetting);
HUD_HOOK(radarSetting);
HUD_HOOK(weaponNameSetting);
HUD_HOOK(subtitlesSetting);
HUD_HOOK(gameMode);
HUD_HOOK(demoBuild);
HUD_HOOK(consoleOpen);
HUD_HOOK(hasSession);
HUD_HOOK(levelAttackTimeLimit);
HUD_HOOK(levelAttackScore);
HUD_HOOK(objectiveEntries);
HUD_HOOK(viewZoom);
HUD_HOOK(playerView);
#undef HUD_HOOK

template <class T, class F>
T Ask(const F& member, T otherwise) {
    return member ? member() : otherwise;
}

}  // namespace

void SetHUDHost(HUDHost host) { Slot() = std::move(host); }

const HUDHost& GetHUDHost() { return Slot(); }

namespace hudhost {

int HUDSetting() { return Ask(Slot().hudSetting, 1); }
int RadarSetting() { return Ask(Slot().radarSetting, 1); }
int WeaponNameSetting() { return Ask(Slot().weaponNameSetting, 1); }
int SubtitlesSetting() { return Ask(Slot().subtitlesSetting, 0); }
int GameMode() { return Ask(Slot().gameMode, 0); }
bool DemoBuild() { return Ask(Slot().demoBuild, false); }
bool ConsoleOpen() { return Ask(Slot().consoleOpen, false); }
bool HasSession() { return Ask(Slot().hasSession, false); }
double LevelAttackTimeLimit() {
    return Ask(Slot().levelAttackTimeLimit, std::numeric_limits<double>::infinity());
}
int LevelAttackScore() { return Ask(Slot().levelAttackScore, 0); }
std::vector<HUDObjectiveEntry> ObjectiveEntries() {
    return Ask(Slot().objectiveEntries, std::vector<HUDObjectiveEntry>());
}
bool ViewZoom(ViewZoomRecord& record) {
    return Slot().viewZoom && Slot().viewZoom(record);
}
bool PlayerView(Player* player, HUDPlayerView& view) {
    return Slot().playerView && Slot().playerView(player, view);
}

}  // namespace hudhost
