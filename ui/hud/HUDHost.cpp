/*
 * Keeps one record of callbacks and answers the HUD's questions through it, so the HUD needs no
 * direct link to the layers that know the answers. SetHUDHost fills the record, and the hudhost
 * functions look in it at the moment of the call, giving a fixed default when the member they need
 * is empty. A hook table declares the same record's members by name.
 */
#include "ui/hud/HUDHost.h"

#include <limits>

#include "core/HookRegistry.h"

namespace {

HUDHost& Slot() {
    // Built on first use, so a caller that runs during static initialisation still finds a
    // constructed record.
    static HUDHost host;
    return host;
}

const HookTableDeclaration<HUDHost> kHUDHooks("ui/hud/HUDHost.h:SetHUDHost", []() -> const HUDHost& { return Slot(); },
                                          {{"hudSetting", &HUDHost::hudSetting},
                                           {"radarSetting", &HUDHost::radarSetting},
                                           {"weaponNameSetting", &HUDHost::weaponNameSetting},
                                           {"subtitlesSetting", &HUDHost::subtitlesSetting},
                                           {"demoBuild", &HUDHost::demoBuild},
                                           {"consoleOpen", &HUDHost::consoleOpen},
                                           {"hasSession", &HUDHost::hasSession},
                                           {"levelAttackTimeLimit", &HUDHost::levelAttackTimeLimit},
                                           {"levelAttackScore", &HUDHost::levelAttackScore},
                                           {"objectiveEntries", &HUDHost::objectiveEntries},
                                           {"viewZoom", &HUDHost::viewZoom},
                                           {"playerView", &HUDHost::playerView}});

template <class T, class F>
T Ask(const F& member, T otherwise) {
    return member ? member() : otherwise;
}

}  // namespace

// Replaces the whole record: a member left empty in the new one falls back to its default even if
// the old one had it set.
void SetHUDHost(HUDHost host) { Slot() = std::move(host); }

const HUDHost& GetHUDHost() { return Slot(); }

namespace hudhost {

int HUDSetting() { return Ask(Slot().hudSetting, 1); }
int RadarSetting() { return Ask(Slot().radarSetting, 1); }
int WeaponNameSetting() { return Ask(Slot().weaponNameSetting, 1); }
int SubtitlesSetting() { return Ask(Slot().subtitlesSetting, 0); }
bool DemoBuild() { return Ask(Slot().demoBuild, false); }
bool ConsoleOpen() { return Ask(Slot().consoleOpen, false); }
bool HasSession() { return Ask(Slot().hasSession, false); }
double LevelAttackTimeLimit() {
    // Infinity compares above every finite time, so no elapsed time reaches it.
    return Ask(Slot().levelAttackTimeLimit, std::numeric_limits<double>::infinity());
}
int LevelAttackScore() { return Ask(Slot().levelAttackScore, 0); }
std::vector<HUDObjectiveEntry> ObjectiveEntries() {
    return Ask(Slot().objectiveEntries, std::vector<HUDObjectiveEntry>());
}
bool ViewZoom(ViewZoomRecord& record) {
    // With no callback the record stays as the caller passed it.
    return Slot().viewZoom && Slot().viewZoom(record);
}
bool PlayerView(Player* player, HUDPlayerView& view) {
    return Slot().playerView && Slot().playerView(player, view);
}

}  // namespace hudhost
