#include "app/AppScriptWaits.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <sstream>
#include <tuple>
#include <vector>

#include "app/AppGame.h"
#include "app/AppNetworkReport.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "app/Settings.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GlobalNames.h"
#include "game/PlayerProfile.h"
#include "ai/AIPickupItem.h"
#include "ai/RegisterManager.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "ai/bugs/AIMissileBabyPlasmaBolt.h"
#include "game/objects/GameTime.h"
#include "game/SaveGameManager.h"
#include "objectives/AISwitch.h"
#include "objectives/Objective.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "platform/os/Os.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIHandGrenadeFirstPerson.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIProjectileFlare.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "models/ResourceObjectAnimation.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"
#include "ui/UIWidget.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenLobby.h"
#include "render/screen/TextElement.h"
#include "ui/hud/HUDManager.h"
#include "world/Positionable.h"

namespace appwaits {

namespace {

using plat::headless_input::WaitAnswer;

bool Same(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

bool Number(const std::string& word, int& out) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

// A finite number, the whole word.
bool Real(const std::string& word, float& out) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

WaitAnswer Answer(bool holds) {
    return holds ? WaitAnswer::Holds : WaitAnswer::NotYet;
}

// The screen is current, shown and done fading in: a click now reaches its widgets.
bool ScreenShown(const UIManager& ui, int id) {
    return ui.IsVisible() && ui.GetCurrentScreenId() == id &&
           ui.GetState() == UIManager::kStateActive && !ui.GetDialog();
}

WaitAnswer Screen(const std::vector<std::string>& words, std::string& why) {
    int id = 0;
    if (words.size() != 2 || !Number(words[1], id)) {
        why = "\"screen\" takes one screen number";
        return WaitAnswer::Unknown;
    }
    const UIManager* ui = UIManager::FindInstance();
    if (!ui || !ui->FindScreen(id)) {
        why = "there is no screen " + words[1];
        return WaitAnswer::Unknown;
    }
    return Answer(ScreenShown(*ui, id));
}

// "dialog": a dialog waits for an answer over the current screen.
WaitAnswer Dialog(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 1) {
        why = "\"dialog\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    const UIManager* ui = UIManager::FindInstance();
    return Answer(ui && ui->IsVisible() && ui->GetDialog());
}

// "movie": a movie plays full screen (a scripted run's movies play until a key skips them).
WaitAnswer Movie(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 1) {
        why = "\"movie\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    const UIManager* ui = UIManager::FindInstance();
    return Answer(ui && ui->IsMoviePlaying());
}

// "widget <screen> <id>": the screen is shown and its widget can be chosen. A shown screen
// without that widget names nothing there is.
WaitAnswer Widget(const std::vector<std::string>& words, std::string& why) {
    int screen = 0, id = 0;
    if (words.size() != 3 || !Number(words[1], screen) || !Number(words[2], id)) {
        why = "\"widget\" takes a screen number and a widget number";
        return WaitAnswer::Unknown;
    }
    const WaitAnswer shown = Screen({"screen", words[1]}, why);
    if (shown != WaitAnswer::Holds) return shown;
    const UIManager& ui = *UIManager::FindInstance();
    for (const UIWidget* widget : ui.GetScreen()->GetWidgets())
        if (widget->GetId() == id) return Answer(!widget->disabled);
    why = "screen " + words[1] + " has no widget " + words[2];
    return WaitAnswer::Unknown;
}

// "level <name>": the level runs (its briefing may still show). A name no installed level has
// names nothing there is.
WaitAnswer Level(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 2) {
        why = "\"level\" takes one level name";
        return WaitAnswer::Unknown;
    }
    if (!Same(words[1], gnames::kUserInterfaceLevel) &&
        (!GameInfoManager::Instance() || !GameInfoManager::Instance()->FindByName(words[1]))) {
        why = "there is no level " + words[1];
        return WaitAnswer::Unknown;
    }
    const GameSession* session = GameSession::GetCurrent();
    return Answer(session && Same(session->GetLevelName(), words[1].c_str()));
}

// "playing": a level other than the menus' runs, its interface closed and its clock going.
WaitAnswer Playing(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 1) {
        why = "\"playing\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    GameSession* session = GameSession::GetCurrent();
    const UIManager* ui = UIManager::FindInstance();
    return Answer(session && !Same(session->GetLevelName(), gnames::kUserInterfaceLevel) &&
                  !session->GetClock().IsPaused() && !(ui && ui->IsVisible()));
}

// "hud": a level of play runs with its HUD shown over it, faded fully in (the level's scripts
// show and hide it; the settings may switch it off).
WaitAnswer HUDShown(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 1) {
        why = "\"hud\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    const HUDManager* hud = HUDManager::FindInstance();
    const Settings* settings = Settings::FindInstance();
    if (Playing(words, why) != WaitAnswer::Holds || !hud || !settings) return WaitAnswer::NotYet;
    return Answer(hud->IsEnabled() && settings->GetHUD() == 1 && HUDManager::GetFadeModifier() >= 1.0f);
}

// "objective <name> <phase>": the level's objective of that name is in that phase (preamble,
// main, success, partialfail, totalfail, complete; "ended": any of the last four). An object
// of no such name, or not an objective, names nothing there is.
WaitAnswer ObjectivePhase(const std::vector<std::string>& words, std::string& why) {
    static const struct {
        const char* word;
        int first, last;
    } kPhases[] = {{"preamble", OBJECTIVESTATE_PREAMBLE, OBJECTIVESTATE_PREAMBLE},
                   {"main", OBJECTIVESTATE_MAIN, OBJECTIVESTATE_MAIN},
                   {"success", OBJECTIVESTATE_SUCCESS, OBJECTIVESTATE_SUCCESS},
                   {"partialfail", OBJECTIVESTATE_PARTIALFAILURE, OBJECTIVESTATE_PARTIALFAILURE},
                   {"totalfail", OBJECTIVESTATE_TOTALFAILURE, OBJECTIVESTATE_TOTALFAILURE},
                   {"complete", OBJECTIVESTATE_COMPLETE, OBJECTIVESTATE_COMPLETE},
                   {"ended", OBJECTIVESTATE_SUCCESS, OBJECTIVESTATE_COMPLETE}};
    if (words.size() != 3) {
        why = "\"objective\" takes an objective's name and a phase";
        return WaitAnswer::Unknown;
    }
    const auto* phase = std::find_if(std::begin(kPhases), std::end(kPhases),
                                     [&](const auto& p) { return Same(words[2], p.word); });
    if (phase == std::end(kPhases)) {
        why = "an objective has no phase " + words[2];
        return WaitAnswer::Unknown;
    }
    const auto* objective =
        dynamic_cast<const Objective*>(ObjectRegistry::Instance().FindByName(words[1]));
    if (!objective) {
        why = "there is no objective " + words[1];
        return WaitAnswer::Unknown;
    }
    const int state =
        objective->GetState() ? objective->GetState()->GetId() : OBJECTIVESTATE_NOSTATE;
    return Answer(state >= phase->first && state <= phase->last);
}

// The words of a condition on a placed object and a point: "<condition> <object> <x> <z> <n>".
// The object, or none (`why` then says what is wrong).
const Positionable* PlacedAndPoint(const std::vector<std::string>& words, const char* last, float& x,
                                   float& z, float& number, std::string& why) {
    if (words.size() != 5 || !Real(words[2], x) || !Real(words[3], z) || !Real(words[4], number)) {
        why = "\"" + words[0] + "\" takes an object's name, a point's x and z and " + last;
        return nullptr;
    }
    const auto* placed =
        dynamic_cast<const Positionable*>(ObjectRegistry::Instance().FindByName(words[1]));
    if (!placed) why = "there is no placed object " + words[1];
    return placed;
}

// "near <object> <x> <z> <distance>": the object stands within the distance of the point,
// across the ground (height aside); "away ...": at the distance or farther. An object of no such
// name, or one without a place, names nothing there is.
WaitAnswer Near(const std::vector<std::string>& words, std::string& why) {
    float x = 0.0f, z = 0.0f, distance = 0.0f;
    const Positionable* placed = PlacedAndPoint(words, "a distance", x, z, distance, why);
    if (!placed) return WaitAnswer::Unknown;
    const Vec3 at = placed->GetPosition();
    const float dx = at.x - x, dz = at.z - z;
    const bool within = dx * dx + dz * dz <= distance * distance;
    return Answer(Same(words[0], "near") ? within : !within);
}

// "past <object> <x> <z> <heading>": the object has reached or crossed the line through the point
// square to the heading (degrees, 0 along +z, 90 along +x), on the side the heading points to: a
// walk that way held until the player has got there, however far to either side it runs.
WaitAnswer Past(const std::vector<std::string>& words, std::string& why) {
    float x = 0.0f, z = 0.0f, heading = 0.0f;
    const Positionable* placed = PlacedAndPoint(words, "a heading", x, z, heading, why);
    if (!placed) return WaitAnswer::Unknown;
    const float radians = heading * 3.14159265f / 180.0f;
    const Vec3 at = placed->GetPosition();
    return Answer((at.x - x) * std::sin(radians) + (at.z - z) * std::cos(radians) >= 0.0f);
}

// "switch <name> on|off": the named switch (a lever) stands in that state. A name of no switch
// names nothing there is.
WaitAnswer SwitchState(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 3 || (!Same(words[2], "on") && !Same(words[2], "off"))) {
        why = "\"switch\" takes a switch's name and on or off";
        return WaitAnswer::Unknown;
    }
    const auto* lever = dynamic_cast<const AISwitch*>(ObjectRegistry::Instance().FindByName(words[1]));
    if (!lever) {
        why = "there is no switch " + words[1];
        return WaitAnswer::Unknown;
    }
    return Answer((lever->GetState() == SWITCHSTATE_ON) == Same(words[2], "on"));
}

// "shots <n>": the player's weapons have fired n rounds or more (by hit scan, this run);
// "hits <n>": n or more of them have struck an entity. Met, the line says both counts.
WaitAnswer Rounds(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count) || count < 0) {
        why = "\"" + words[0] + "\" takes a number of rounds";
        return WaitAnswer::Unknown;
    }
    const uint64_t fired = AIWeapon::GetPlayerRoundsFired(), hit = AIWeapon::GetPlayerRoundsHit();
    said = " (" + std::to_string(fired) + " rounds fired, " + std::to_string(hit) + " hits)";
    return Answer((Same(words[0], "shots") ? fired : hit) >= uint64_t(count));
}

// "fired": met at once; the line says how long ago, in milliseconds of game time, each shot of
// the player's weapons the run remembers was fired (the oldest first), so a run can look for
// each of its rounds in its capture at the frame the game fired it.
WaitAnswer Fired(const std::vector<std::string>& words, std::string& why, std::string& said) {
    if (words.size() != 1) {
        why = "\"fired\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    const double now = GameTime::GetSessionGameTime();
    said = " (shots fired:";
    for (const double shot : AIWeapon::GetPlayerShotTimes())
        if (shot <= now) said += " " + std::to_string(std::lround((now - shot) * 1000.0));
    said += " ms ago)";
    return WaitAnswer::Holds;
}

// "flares <n>": exactly n of the level's illumination flares are coming down: past the top of
// their flight, sinking onto where the player stood, their light (flickering on and off) reaches
// some sixty metres round them, over the whole of a town's square; rising, it lights no more than
// a few metres round the flare. "flares" alone is met at once. Met, the line gives each flare in
// flight: where it is, rising or coming down, and its light's range now (0 while it is off).
WaitAnswer Flares(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = -1;
    if (words.size() > 2 || (words.size() == 2 && (!Number(words[1], count) || count < 0))) {
        why = "\"flares\" takes a number of flares coming down, or nothing";
        return WaitAnswer::Unknown;
    }
    const double now = GameTime::GetSessionGameTime();
    int down = 0;
    said = " (flares:";
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects()) {
        const auto* flare = dynamic_cast<const AIProjectileFlare*>(object);
        if (!flare || flare->IsDeletionQueued() || now >= flare->GetEndTime()) continue;
        const bool coming = now >= flare->GetTopTime();
        down += coming;
        const Vec3 at = flare->GetPosition();
        char text[96];
        std::snprintf(text, sizeof text, " %s at %.1f %.1f %.1f light %.1f m;", coming ? "coming down" : "rising",
                      double(at.x), double(at.y), double(at.z), double(flare->GetLightRange()));
        said += text;
    }
    said += " " + std::to_string(down) + " coming down)";
    return count < 0 ? WaitAnswer::Holds : Answer(down == count);
}

// "kills <kind> <n>": the level's register counts n or more kills of that kind of bug by the
// player (or by nobody); the kinds are the level records' names (BabyPlasma, Blaster, ...). Met,
// the line says every kind counted.
WaitAnswer Kills(const std::vector<std::string>& words, std::string& why, std::string& said) {
    static const struct {
        const char* kind;
        RegisterManager::eKillCounter counter;
    } kKinds[] = {{"Warrior", RegisterManager::KILLS_WARRIOR},
                  {"Tiger", RegisterManager::KILLS_TIGER},
                  {"TigerShard", RegisterManager::KILLS_TIGERSHARD},
                  {"TigerSpit", RegisterManager::KILLS_TIGERSPIT},
                  {"Hopper", RegisterManager::KILLS_HOPPER},
                  {"HopperRippler", RegisterManager::KILLS_RIPPLER},
                  {"HopperFirefly", RegisterManager::KILLS_FIREFLY},
                  {"Plasma", RegisterManager::KILLS_PLASMA},
                  {"BabyPlasma", RegisterManager::KILLS_BABYPLASMA},
                  {"Tanker", RegisterManager::KILLS_TANKER},
                  {"TankerBaby", RegisterManager::KILLS_BABYTANKER},
                  {"Rhino", RegisterManager::KILLS_RHINO},
                  {"Chariot", RegisterManager::KILLS_CHARIOT},
                  {"Sentinel", RegisterManager::KILLS_SENTINEL},
                  {"CliffMite", RegisterManager::KILLS_CLIFFMITE},
                  {"Blaster", RegisterManager::KILLS_BLASTER},
                  {"MindBug", RegisterManager::KILLS_MIND},
                  {"Royal", RegisterManager::KILLS_ROYAL},
                  {"RoyalX", RegisterManager::KILLS_ROYALX}};
    int count = 0;
    const auto* kind = words.size() == 3 ? std::find_if(std::begin(kKinds), std::end(kKinds),
                                                        [&](const auto& k) { return Same(words[1], k.kind); })
                                         : std::end(kKinds);
    if (words.size() != 3 || kind == std::end(kKinds) || !Number(words[2], count) || count < 0) {
        why = "\"kills\" takes a kind of bug and a number";
        return WaitAnswer::Unknown;
    }
    const RegisterManager& kills = *RegisterManager::Instance();
    said = " (kills:";
    for (const auto& k : kKinds)
        if (const uint32_t n = kills.GetKills(k.counter)) said += std::string(" ") + k.kind + " " + std::to_string(n);
    said += ")";
    return Answer(kills.GetKills(kind->counter) >= uint32_t(count));
}

// "bolts <metres>": met at once; the line says how long ago, in milliseconds of game time, each
// of the bugs' plasma bolts the level remembers burst within that many metres of the nearest
// player, and how near, so a run can look for those bursts in its capture at the times the game
// made them. "bolts <metres> <ms>" holds until one has burst that near within the last <ms> of
// game time: a player kept where the bugs fire at him until a bolt has come.
WaitAnswer Bolts(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int metres = 0, span = -1;
    if (words.size() < 2 || words.size() > 3 || !Number(words[1], metres) || metres < 0 ||
        (words.size() == 3 && (!Number(words[2], span) || span < 0))) {
        why = "\"bolts\" takes a distance in metres and, to wait for a burst, a span in milliseconds";
        return WaitAnswer::Unknown;
    }
    const double now = GameTime::GetSessionGameTime();
    bool recent = false;
    said = " (bolts burst within " + std::to_string(metres) + " m:";
    for (const AIMissileBabyPlasmaBolt::BurstRecord& burst : AIMissileBabyPlasmaBolt::GetBurstRecords())
        if (burst.playerDistance >= 0.0f && burst.playerDistance <= float(metres) && burst.time <= now) {
            char text[64];
            std::snprintf(text, sizeof text, " %ld ms ago at %.1f m", std::lround((now - burst.time) * 1000.0),
                          double(burst.playerDistance));
            said += text;
            recent = recent || (now - burst.time) * 1000.0 <= double(span);
        }
    said += ")";
    return span < 0 ? WaitAnswer::Holds : Answer(recent);
}

// The local player of the running level, or none (between levels, in the menus). A network
// level holds a player for every machine: this machine's is the network game's own.
AIPlayer* ThePlayer() {
    GameSession* session = GameSession::GetCurrent();
    if (!session) return nullptr;
    if (const MultiplayerGame* game = MultiplayerGame::GetRunning())
        if (auto* own = dynamic_cast<AIPlayer*>(
                ObjectRegistry::Instance().FindLive(const_cast<Abstract*>(game->GetLocalPlayerEntity()))))
            return own;
    return session->GetLastPlayerEntity();
}

// "thrown": a hand grenade the player threw is out of the hand and not yet blown; "blown": the
// last one thrown has gone off (its remains last a few seconds, so a wait polled each frame sees
// it). Met, the line says the hand grenades the player has left.
WaitAnswer Grenade(const std::vector<std::string>& words, std::string& why, std::string& said) {
    if (words.size() != 1) {
        why = "\"" + words[0] + "\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    AIPlayer* player = ThePlayer();
    const auto* hand = player ? dynamic_cast<const AIHandGrenadeFirstPerson*>(player->m_pHandGrenade.Get()) : nullptr;
    const AIMissileHandGrenade* last = hand ? hand->GetLastThrown() : nullptr;
    if (!last) return WaitAnswer::NotYet;
    said = " (" + std::to_string(player->GetAmmo(AIAT_HANDGRENADE)) + " hand grenades left)";
    return Answer(last->HasExploded() == Same(words[0], "blown"));
}

// "hurt": the player's shield or health stands below full (the shield grows back, so the wait
// must be asked while the blows land). Met, the line says both, as shares of full.
WaitAnswer Hurt(const std::vector<std::string>& words, std::string& why, std::string& said) {
    if (words.size() != 1) {
        why = "\"hurt\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    const AIPlayer* player = ThePlayer();
    if (!player) return WaitAnswer::NotYet;
    char text[64];
    std::snprintf(text, sizeof text, " (health %.2f, shield %.2f)", double(player->GetHealth()),
                  double(player->m_ShieldVal));
    said = text;
    return Answer(player->GetHealth() < 1.0f || player->m_ShieldVal < 1.0f);
}

// "sparks <name> <n>": the placed generic particle system of that name has n or more live
// particles: a picture of a system that runs in fits taken while it throws. A name of no such
// system names nothing there is. Met, the line says the count.
WaitAnswer Sparks(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 3 || !Number(words[2], count) || count < 0) {
        why = "\"sparks\" takes a particle system's name and a number";
        return WaitAnswer::Unknown;
    }
    const auto* system = dynamic_cast<const ParticleSystemGeneric*>(ObjectRegistry::Instance().FindByName(words[1]));
    if (!system) {
        why = "there is no generic particle system " + words[1];
        return WaitAnswer::Unknown;
    }
    said = " (" + std::to_string(system->GetLiveCount()) + ")";
    return Answer(system->GetLiveCount() >= size_t(count));
}

// "flames <n>": the flames of the bugs' burning sprays have blasted n times or more since the
// program began. Met, the line says the count.
WaitAnswer Flames(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count) || count < 0) {
        why = "\"flames\" takes a number";
        return WaitAnswer::Unknown;
    }
    const uint64_t blasts = ParticleSystemFireflySpray::GetBlastCount();
    said = " (" + std::to_string(blasts) + " blasts)";
    return Answer(blasts >= uint64_t(count));
}

// "ammo <kind> <n>": the player carries n or more rounds of that kind in reserve (Bullet,
// Grenade, Shotgun, Rocket, Missile, Slug, HandGrenade): a walk over a pickup held until it has
// been taken. Met, the line says the count.
WaitAnswer Ammo(const std::vector<std::string>& words, std::string& why, std::string& said) {
    // The kinds are the ammunition types' names without their "AIAT_".
    const PQEnumTable& types = EnumTableOf<eAIAmmoType>();
    int kind = AIAT_NUM, count = 0;
    for (int type = AIAT_NONE + 1; type < AIAT_NUM && words.size() == 3; ++type)
        if (Same("AIAT_" + words[1], types.GetText(type).c_str())) kind = type;
    if (words.size() != 3 || kind == AIAT_NUM || !Number(words[2], count) || count < 0) {
        why = "\"ammo\" takes a kind of ammunition and a number";
        return WaitAnswer::Unknown;
    }
    const AIPlayer* player = ThePlayer();
    if (!player) return WaitAnswer::NotYet;
    const int32_t carried = player->GetAmmo(kind);
    said = " (" + std::to_string(carried) + " carried)";
    return Answer(carried >= count);
}

// "holding <kind>": the player has the weapon of that kind in hand, its switch done (the kinds
// are the weapon types' names without their "AIWT_": MORITIA_MK2_SHOTGUN, ROCKET_LAUNCHER, ...),
// so that a shot fired after it is that weapon's. Met, the line says the rounds in its magazine
// for each fire mode, so that two lines show what was fired between them.
WaitAnswer Holding(const std::vector<std::string>& words, std::string& why, std::string& said) {
    const PQEnumTable& types = EnumTableOf<eAIWeaponType>();
    int kind = AIWT_NUM;
    for (int type = 0; type < AIWT_NUMCARRIEDWEAPS && words.size() == 2; ++type)
        if (Same("AIWT_" + words[1], types.GetText(type).c_str())) kind = type;
    if (words.size() != 2 || kind == AIWT_NUM) {
        why = "\"holding\" takes a kind of carried weapon";
        return WaitAnswer::Unknown;
    }
    const AIPlayer* player = ThePlayer();
    const AIWeapon* held = player && !player->GetSwitchWeapon() ? player->GetActiveWeapon() : nullptr;
    if (!held || held->GetWeaponType() != kind || held->GetMode() == AIWEAPMODE_STOWED ||
        held->GetMode() == AIWEAPMODE_NOOWNER)
        return WaitAnswer::NotYet;
    said = " (" + std::to_string(held->GetAmmo(0)) + " and " + std::to_string(held->GetAmmo(1)) + " in the magazine)";
    return WaitAnswer::Holds;
}

// "outcome success|failure|recalled": the mission's end screen shown for that outcome, as it
// reads it from the register (the mission won; lost by a death or an objective; or the player
// recalled, failed by an objective that court-martials). Shown for another outcome, the
// script stops on a line that says which.
WaitAnswer Outcome(const std::vector<std::string>& words, std::string& why) {
    static const char* const kOutcomes[] = {"success", "recalled", "failure"};
    const auto* wanted = words.size() == 2 ? std::find_if(std::begin(kOutcomes), std::end(kOutcomes),
                                                          [&](const char* o) { return Same(words[1], o); })
                                           : std::end(kOutcomes);
    if (wanted == std::end(kOutcomes)) {
        why = "\"outcome\" takes success, failure or recalled";
        return WaitAnswer::Unknown;
    }
    const UIManager* ui = UIManager::FindInstance();
    if (!ui || !ScreenShown(*ui, UIManager::kMissionEndScreen)) return WaitAnswer::NotYet;
    const RegisterManager& results = *RegisterManager::Instance();
    const char* shown = results.GetCampaignWon() ? kOutcomes[0] : results.GetFailed() ? kOutcomes[1] : kOutcomes[2];
    if (Same(words[1], shown)) return WaitAnswer::Holds;
    why = std::string("the mission's end shows ") + shown;
    return WaitAnswer::Unknown;
}

// "saved <n>": the current profile has n or more whole saved games in the saves folder (the quick
// save's and the save screen's: a level-start record is no saved game), read from the folder as
// the load screen reads it, but leaving the manager's list alone. A save is listed once its
// record is written, its last file. Met, the line says the newest one's name.
WaitAnswer Saved(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count) || count < 0) {
        why = "\"saved\" takes a number of saved games";
        return WaitAnswer::Unknown;
    }
    const PlayerProfile* profile = GameSession::GetHost().GetCurrentProfile();
    const SaveGameManager& saves = *SaveGameManager::Instance();
    if (!profile || saves.GetSavesFolder().empty()) return Answer(count == 0);
    std::string pattern = saves.GetSavesFolder();
    if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += std::string("*") + SaveGameManager::kRecordExtension;
    int whole = 0;
    SaveGameInfo newest;
    const auto stamp = [](const SaveGameInfo& r) {
        return std::make_tuple(r.year, r.month, r.day, r.hour, r.minute, r.second);
    };
    for (const plat::FoundFile& found : plat::FindFiles(pattern)) {
        SaveGameInfo record;
        if (found.isFolder || !saves.ReadSaveInfo(record, found.name)) continue;
        if (record.kind != 1 || record.profileName != profile->GetName()) continue;
        if (whole++ == 0 || stamp(record) > stamp(newest)) newest = record;
    }
    said = " (" + std::to_string(whole) + " saved" + (whole ? ", the newest \"" + newest.displayName + "\"" : "") + ")";
    return Answer(whole >= count);
}

// "servers <n>": the running client game's network interface lists n servers or more (the join
// screen shows them as it refreshes). "players <n>": the running network game's player table
// holds n players or more; "entered <n>": n or more of them are in the running round. Without a
// network game none holds yet. "scores <n>": as "players", and the line gives each one's frags
// and deaths too, so that the scores of several machines compare once a round is over;
// "tallies <n>": as "scores", with each one's bug kills after its deaths.
// "board <n>": the HUD's scoreboard is up with n or more rows (met, the line lists each
// player's name, frags and deaths in the board's order).
WaitAnswer NetworkCount(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count)) {
        why = "\"" + words[0] + "\" takes one number";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    int have = 0;
    if (Same(words[0], "servers")) {
        const MultiplayerNetInterface* in = MultiplayerClientGame::Get() ? game->GetNetInterface() : nullptr;
        have = in ? static_cast<int>(in->GetServerCount()) : 0;
    } else if (Same(words[0], "board")) {
        const HUDManager* hud = HUDManager::FindInstance();
        if (hud && hud->IsScoreboardShown())
            for (const HudTextElement* text : hud->GetScoreboardTexts())
                // A row is four texts; the headers are the texts in the header colour.
                have += text->red == 1.0f || text->blue == 1.0f ? 1 : 0;
        have /= 4;
        // The rows as the board orders them, so that boards of several machines compare.
        if (game && have > 0) {
            std::string rows;
            for (const PlayerSlot* slot : HUDManager::ScoreboardOrder(*game, -1, true))
                rows += (rows.empty() ? "" : ", ") + slot->name + " " + std::to_string(slot->frags) + "/" +
                        std::to_string(slot->deaths);
            said = " (" + std::to_string(have) + ": " + rows + ")";
            return Answer(have >= count);
        }
    } else if (game) {
        // In use, or (entered) in the running round too.
        const uint8_t wanted = Same(words[0], "entered") ? PlayerSlot::kInRound : PlayerSlot::kInUse;
        const bool tallies = Same(words[0], "tallies");
        const bool scores = tallies || Same(words[0], "scores");
        std::string names;
        for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i)
            if (const PlayerSlot& slot = game->GetPlayerSlot(i);
                (slot.flags & (wanted | PlayerSlot::kInUse)) == (wanted | PlayerSlot::kInUse)) {
                ++have;
                names += (names.empty() ? ": " : ", ") + std::to_string(slot.playerId) + " " + slot.name;
                if (scores) names += " " + std::to_string(slot.frags) + "/" + std::to_string(slot.deaths);
                if (tallies) names += "/" + std::to_string(slot.score);
            }
        // Met, the line names them in slot order, so that the tables of several machines compare.
        said = " (" + std::to_string(have) + names + ")";
        return Answer(have >= count);
    }
    said = " (" + std::to_string(have) + ")";
    return Answer(have >= count);
}

// "team <id> <1|2>": in the running network game the player of that id is on that team in
// this machine's table (the lobby's rows and team totals read it), and when the scoreboard is
// up it lists the player on that team's side. An id outside 1-32 or another team names nothing.
WaitAnswer Team(const std::vector<std::string>& words, std::string& why) {
    int id = 0, team = 0;
    if (words.size() != 3 || !Number(words[1], id) || !Number(words[2], team) || id < 1 ||
        id > int(MultiplayerGame::kPlayerSlots) || (team != 1 && team != 2)) {
        why = "\"team\" takes a player's number (1 to 32) and a team (1 or 2)";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    const PlayerSlot* slot = game ? game->FindPlayerSlot(id) : nullptr;
    if (!slot || slot->team != team - 1) return WaitAnswer::NotYet;
    const HUDManager* hud = HUDManager::FindInstance();
    if (!hud || !hud->IsScoreboardShown()) return WaitAnswer::Holds;
    for (const PlayerSlot* row : HUDManager::ScoreboardOrder(*game, team - 1, true))
        if (row == slot) return WaitAnswer::Holds;
    return WaitAnswer::NotYet;
}

// "chat <text ...>": a network message holding the text (a chat line, a join, a kill) was
// shown on this machine.
WaitAnswer Chat(const std::vector<std::string>& words, std::string& why) {
    if (words.size() < 2) {
        why = "\"chat\" takes the text of a line";
        return WaitAnswer::Unknown;
    }
    std::string text = words[1];
    for (size_t i = 2; i < words.size(); ++i) text += " " + words[i];
    return Answer(appnet::WasLineShown(text));
}

// "frags <id> <n>", "deaths <id> <n>", "bugkills <id> <n>": in the running network game the
// player of that id has n or more of them in this machine's table (a kill line's score, or a
// bug's kill credited, has come). Met, the line gives its frags, deaths and bug kills. An id
// outside 1-32 names nothing.
WaitAnswer Tally(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int id = 0, count = 0;
    if (words.size() != 3 || !Number(words[1], id) || !Number(words[2], count) || id < 1 ||
        id > int(MultiplayerGame::kPlayerSlots)) {
        why = "\"" + words[0] + "\" takes a player's number (1 to 32) and a number";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    const PlayerSlot* slot = game ? game->FindPlayerSlot(id) : nullptr;
    if (!slot) return WaitAnswer::NotYet;
    said = " (" + slot->name + " " + std::to_string(slot->frags) + "/" + std::to_string(slot->deaths) + "/" +
           std::to_string(slot->score) + ")";
    const int32_t have = Same(words[0], "frags") ? slot->frags : Same(words[0], "deaths") ? slot->deaths : slot->score;
    return Answer(have >= count);
}

// "teamscores <n>": the lobby of a team deathmatch is shown and one of its two team scores reads
// n or more. Met, the line gives both as the lobby shows them, so that the lobbies of several
// machines compare and show which team reached the limit. A lobby without team scores (another
// game type) names nothing there is.
WaitAnswer TeamScores(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count)) {
        why = "\"teamscores\" takes one number";
        return WaitAnswer::Unknown;
    }
    const UIManager* ui = UIManager::FindInstance();
    if (!ui || !ScreenShown(*ui, UIScreenLobby::kScreenId)) return WaitAnswer::NotYet;
    const auto* lobby = dynamic_cast<const UIScreenLobby*>(ui->GetScreen());
    if (!lobby || !lobby->GetTeamScore(0) || !lobby->GetTeamScore(1)) {
        why = "the lobby shows no team scores";
        return WaitAnswer::Unknown;
    }
    int32_t shown[2] = {0, 0};
    for (int t = 0; t < 2; ++t) {
        const std::wstring& text = lobby->GetTeamScore(t)->text.text;
        shown[t] = int32_t(std::wcstol(text.c_str(), nullptr, 10));
    }
    said = " (team 1 " + std::to_string(shown[0]) + ", team 2 " + std::to_string(shown[1]) + ")";
    return Answer(shown[0] >= count || shown[1] >= count);
}

// "bodies <n>": n or more other players of the running network game stand in this machine's
// level as bodies the network moves: set up with their animated body, carried by a networked
// object, shown, and out of the waiting place far below the level. Met, the line names each
// body's player and where it stands.
WaitAnswer Bodies(const std::vector<std::string>& words, std::string& why, std::string& said) {
    // The host keeps a joiner's body a thousand units down until it enters the round.
    constexpr float kWaitingBelow = -500.0f;
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count)) {
        why = "\"bodies\" takes one number";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    int have = 0;
    std::string names;
    for (size_t i = 0; game && find && i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& slot = game->GetPlayerSlot(i);
        if (!(slot.flags & PlayerSlot::kInUse) || slot.playerId == game->GetLocalPlayerNumber()) continue;
        const auto* body = dynamic_cast<AIPlayer*>(ObjectRegistry::Instance().FindLive(find(slot.playerId)));
        if (!body || !body->GetBodyAnimator() || !body->IsOwnerModelShown() ||
            !(game->IsServer() ? body->GetNetObject() : body->GetNetGhost()))
            continue;
        const Vec3 at = body->GetPosition();
        if (!(at.y > kWaitingBelow)) continue;
        ++have;
        char where[64];
        std::snprintf(where, sizeof where, " at %.0f %.0f %.0f", double(at.x), double(at.y), double(at.z));
        names += (names.empty() ? ": " : ", ") + std::to_string(slot.playerId) + " " + slot.name + where;
    }
    said = " (" + std::to_string(have) + names + ")";
    return Answer(have >= count);
}

// "beside <n> <distance>": this machine's player stands within the distance of player n's body,
// across the ground (height aside): a walk up to another player held until it is there, wherever
// that one stands. Met, the line says how far apart they stand. An id outside 1-32, or a distance
// that is no finite number of zero or more, names nothing.
WaitAnswer Beside(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int id = 0;
    float distance = 0.0f;
    if (words.size() != 3 || !Number(words[1], id) || id < 1 || id > int(MultiplayerGame::kPlayerSlots) ||
        !Real(words[2], distance) || distance < 0.0f) {
        why = "\"beside\" takes a player's number (1 to 32) and a distance";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    const AIPlayer* own = game ? ThePlayer() : nullptr;
    if (!own || !find || id == game->GetLocalPlayerNumber()) return WaitAnswer::NotYet;
    const auto* body = dynamic_cast<const AIPlayer*>(ObjectRegistry::Instance().FindLive(find(id)));
    if (!body) return WaitAnswer::NotYet;
    const Vec3 a = own->GetPosition(), b = body->GetPosition();
    const float dx = b.x - a.x, dz = b.z - a.z, apart = std::sqrt(dx * dx + dz * dz);
    char text[48];
    std::snprintf(text, sizeof text, " (%.2f apart)", double(apart));
    said = text;
    return Answer(apart <= distance);
}

// "alone": the running network game's player table holds no player but this machine's own, as
// a host's does once every client has gone (a host leaving before them would take each one still
// in the lobby to the lost connection's screen). Without a network game it does not hold.
WaitAnswer Alone(const std::vector<std::string>& words, std::string& why, std::string& said) {
    if (words.size() != 1) {
        why = "\"alone\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return WaitAnswer::NotYet;
    int have = 0;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i)
        if (game->GetPlayerSlot(i).flags & PlayerSlot::kInUse) ++have;
    said = " (" + std::to_string(have) + " in the game)";
    return Answer(have <= 1);
}

// "fallen": this machine's player in a network game is dead and waits to come back (the fire
// control then asks for it); "standing": it is alive again. Outside a network game neither holds.
WaitAnswer Fallen(const std::vector<std::string>& words, std::string& why) {
    if (words.size() != 1) {
        why = "\"" + words[0] + "\" takes nothing more";
        return WaitAnswer::Unknown;
    }
    const AIPlayer* player = MultiplayerGame::GetRunning() ? ThePlayer() : nullptr;
    if (!player) return WaitAnswer::NotYet;
    const bool dead = player->GetMode() == AIMODE_DEAD;
    return Answer(Same(words[0], "fallen") ? dead : player->GetMode() < AIMODE_DYING);
}

// "taken <n>": n or more of the running network game's pickups are taken on this machine (hidden
// until they come back, or carried). Met, the line names them.
WaitAnswer Taken(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count)) {
        why = "\"taken\" takes one number";
        return WaitAnswer::Unknown;
    }
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    int have = 0;
    std::string names;
    for (size_t i = 0; game && i < game->GetPickupCount(); ++i) {
        auto* item =
            dynamic_cast<AIPickupItem*>(ObjectRegistry::Instance().FindLive(game->GetPickupEntry(int32_t(i))));
        if (!item || !item->IsHidden()) continue;
        ++have;
        names += (names.empty() ? ": " : ", ") + item->GetName();
    }
    said = " (" + std::to_string(have) + names + ")";
    return Answer(have >= count);
}

// "gone <name>": the running network game's weapon or pickup of that name is taken on this
// machine (away from its place until it comes back); "returned <name> <n>": it has come back
// there n or more times (the host's respawn, a dropped objective). Met, "returned" says the count
// and how long the item was last away, in seconds of the game's respawn clock. Without a network
// game neither holds yet; an object the game did not register names nothing there is.
WaitAnswer Comebacks(const std::vector<std::string>& words, std::string& why, std::string& said) {
    const bool gone = Same(words[0], "gone");
    int count = 0;
    if (gone ? words.size() != 2 : words.size() != 3 || !Number(words[2], count)) {
        why = gone ? "\"gone\" takes a weapon's or pickup's name" : "\"returned\" takes a weapon's or pickup's name and a number";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return WaitAnswer::NotYet;
    for (RespawnList* list : {&game->GetWeaponList(), &game->GetPickupList()})
        for (size_t i = 0; i < list->Size(); ++i) {
            Abstract* item = list->GetEntry(int32_t(i));
            if (!item || item->GetName() != words[1]) continue;
            if (gone) return Answer(!list->IsPresent(int32_t(i)));
            char away[32];
            std::snprintf(away, sizeof away, "%.2f", list->GetLastAway(int32_t(i)));
            said = " (" + std::to_string(list->GetReturns(int32_t(i))) + ", last away " + away + " s)";
            return Answer(list->GetReturns(int32_t(i)) >= uint32_t(count));
        }
    why = "the network game has no weapon or pickup " + words[1];
    return WaitAnswer::Unknown;
}

// "copies <n>": n or more copies of other machines' projectiles were made on this machine.
// "projectiles <n>": the running network game's projectile table holds exactly n entries (0: every
// copy and every projectile of this machine that took an entry has ended).
WaitAnswer Projectiles(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 2 || !Number(words[1], count) || count < 0) {
        why = "\"" + words[0] + "\" takes one number";
        return WaitAnswer::Unknown;
    }
    if (Same(words[0], "copies")) {
        const size_t made = projectile_calls::CopiesMade();
        said = " (" + std::to_string(made) + ")";
        return Answer(made >= size_t(count));
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return WaitAnswer::NotYet;
    int32_t held = 0;
    for (int32_t id = 1; id <= ProjectileTable::kPlayers; ++id) held += game->GetProjectileTable().GetCount(id);
    said = " (" + std::to_string(held) + ")";
    return Answer(held == count);
}

// "warriors <n>": n or more warriors are in play on this machine (active or dead; a spawner's
// pattern is not), and with "near <x> <z>" after it (whole units), n or more of them stand
// within a unit of that point; "slain <n>": n or more of them are dead. Met, the line gives each one, by
// name: where it stands, its health, whether it is dead, how many animation requests it has
// been given and the last one's animation, so that the lines of several machines compare.
WaitAnswer Warriors(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0, x = 0, z = 0;
    const bool slain = Same(words[0], "slain");
    const bool near = words.size() == 5 && !slain && Same(words[2], "near");
    if ((words.size() != 2 && !near) || !Number(words[1], count) ||
        (near && (!Number(words[3], x) || !Number(words[4], z)))) {
        why = "\"" + words[0] + "\" takes one number" + (slain ? "" : ", then \"near\" and a point's x and z or nothing");
        return WaitAnswer::Unknown;
    }
    std::vector<AIBugWarriorBase*> warriors;
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (auto* warrior = dynamic_cast<AIBugWarriorBase*>(object);
            warrior && !warrior->IsDummy() && (warrior->IsActive() || warrior->GetMode() == AIMODE_DEAD))
            warriors.push_back(warrior);
    std::sort(warriors.begin(), warriors.end(),
              [](AIBugWarriorBase* a, AIBugWarriorBase* b) { return a->GetName() < b->GetName(); });
    int have = 0;
    std::string list;
    for (AIBugWarriorBase* warrior : warriors) {
        const bool dead = warrior->GetMode() == AIMODE_DEAD;
        const Vec3 at = warrior->GetPosition();
        const float dx = at.x - float(x), dz = at.z - float(z);
        have += slain ? dead : !near || dx * dx + dz * dz <= 1.0f;
        const auto& history = warrior->GetAnimationBlendSet().GetHistory();
        ResourceObjectAnimation* last = history.empty() ? nullptr : history.back().resource;
        char line[256];
        std::snprintf(line, sizeof line, "%s%s at %.2f %.2f %.2f health %g%s, %zu requests, last %s",
                      warrior->GetName().c_str(), warrior->GetNetGhost() ? " (copy)" : "", double(at.x),
                      double(at.y), double(at.z), double(warrior->GetHealth()), dead ? " dead" : "", history.size(),
                      last ? last->GetName().c_str() : "none");
        list += (list.empty() ? ": " : "; ") + std::string(line);
    }
    said = " (" + std::to_string(have) + list + ")";
    return Answer(have >= count);
}

// "used <object> <n>": the running network game's usable object of that name was reported used
// n or more times on this machine (its own use on the host, the host's grant or answer on a
// client). Met, the line gives the count.
WaitAnswer Used(const std::vector<std::string>& words, std::string& why, std::string& said) {
    int count = 0;
    if (words.size() != 3 || !Number(words[2], count)) {
        why = "\"used\" takes a usable object's name and a number";
        return WaitAnswer::Unknown;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return WaitAnswer::NotYet;
    for (size_t i = 0; i < game->GetUsableCount(); ++i) {
        Abstract* usable = ObjectRegistry::Instance().FindLive(game->GetUsableEntry(int32_t(i)));
        if (!usable || usable->GetName() != words[1]) continue;
        const uint32_t uses = game->GetUsableList().GetUses(int32_t(i));
        said = " (" + std::to_string(uses) + ")";
        return Answer(uses >= uint32_t(count));
    }
    return WaitAnswer::NotYet;
}

WaitAnswer Conditions(const std::string& condition, std::string& why, std::string& said) {
    std::istringstream in(condition);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return WaitAnswer::Unknown;
    if (Same(words[0], "screen")) return Screen(words, why);
    if (Same(words[0], "dialog")) return Dialog(words, why);
    if (Same(words[0], "movie")) return Movie(words, why);
    if (Same(words[0], "widget")) return Widget(words, why);
    if (Same(words[0], "level")) return Level(words, why);
    if (Same(words[0], "playing")) return Playing(words, why);
    if (Same(words[0], "hud")) return HUDShown(words, why);
    if (Same(words[0], "objective")) return ObjectivePhase(words, why);
    if (Same(words[0], "near") || Same(words[0], "away")) return Near(words, why);
    if (Same(words[0], "shots") || Same(words[0], "hits")) return Rounds(words, why, said);
    if (Same(words[0], "switch")) return SwitchState(words, why);
    if (Same(words[0], "past")) return Past(words, why);
    if (Same(words[0], "kills")) return Kills(words, why, said);
    if (Same(words[0], "fired")) return Fired(words, why, said);
    if (Same(words[0], "flares")) return Flares(words, why, said);
    if (Same(words[0], "bolts")) return Bolts(words, why, said);
    if (Same(words[0], "thrown") || Same(words[0], "blown")) return Grenade(words, why, said);
    if (Same(words[0], "hurt")) return Hurt(words, why, said);
    if (Same(words[0], "ammo")) return Ammo(words, why, said);
    if (Same(words[0], "holding")) return Holding(words, why, said);
    if (Same(words[0], "sparks")) return Sparks(words, why, said);
    if (Same(words[0], "flames")) return Flames(words, why, said);
    if (Same(words[0], "saved")) return Saved(words, why, said);
    if (Same(words[0], "outcome")) return Outcome(words, why);
    if (Same(words[0], "chat")) return Chat(words, why);
    if (Same(words[0], "team")) return Team(words, why);
    if (Same(words[0], "frags") || Same(words[0], "deaths") || Same(words[0], "bugkills"))
        return Tally(words, why, said);
    if (Same(words[0], "teamscores")) return TeamScores(words, why, said);
    if (Same(words[0], "bodies")) return Bodies(words, why, said);
    if (Same(words[0], "beside")) return Beside(words, why, said);
    if (Same(words[0], "alone")) return Alone(words, why, said);
    if (Same(words[0], "fallen") || Same(words[0], "standing")) return Fallen(words, why);
    if (Same(words[0], "taken")) return Taken(words, why, said);
    if (Same(words[0], "gone") || Same(words[0], "returned")) return Comebacks(words, why, said);
    if (Same(words[0], "copies") || Same(words[0], "projectiles")) return Projectiles(words, why, said);
    if (Same(words[0], "warriors") || Same(words[0], "slain")) return Warriors(words, why, said);
    if (Same(words[0], "used")) return Used(words, why, said);
    if (Same(words[0], "servers") || Same(words[0], "players") || Same(words[0], "entered") ||
        Same(words[0], "scores") || Same(words[0], "tallies") || Same(words[0], "board"))
        return NetworkCount(words, why, said);
    why = "no such condition: " + words[0];
    return WaitAnswer::Unknown;
}

// Each wait met is a stage of the run: said in one line, in the order met, with the script's clock
// then (which the frames move, as they move the sound's).
// The platform layer cannot name the registry: the hook is declared here, where it is filled,
// and the judge installed counts its own calls.
const HookUseCounter kWaitJudgeHook("platform/input/HeadlessInput.h:SetWaitJudge",
                                    [] { return plat::headless_input::GetWaitJudge() != nullptr; });

WaitAnswer Judge(const std::string& condition, std::string& why) {
    kWaitJudgeHook.Count();
    std::string said;
    const WaitAnswer answer = Conditions(condition, why, said);
    if (answer == WaitAnswer::Holds)
        AppGame::Instance()->Report("Input script: %s at %u ms%s", condition.c_str(),
                                    plat::InputMilliseconds(), said.c_str());
    else if (answer == WaitAnswer::NotYet && why.empty())
        why = said;
    return answer;
}


}  // namespace

void Install() {
    plat::headless_input::SetWaitJudge(&Judge);
}

void Uninstall() {
    plat::headless_input::SetWaitJudge(nullptr);
}

}  // namespace appwaits
