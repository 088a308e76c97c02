/*
 * Carries out the console's cheat commands and turns each outcome into a reply string. A command
 * that acts on the player looks it up afresh on each run, so no object pointer is kept between
 * calls. It then changes the player through its text variables or through the installed hooks.
 * Speed, camera shake and render mode need no player and go straight to the session clock, the
 * shake switch and the view. Without installed hooks a default object stands in; its type tests
 * answer false, so the player commands find nobody.
 */
#include "app/ConsoleCommand.h"

#include <iterator>
#include <sstream>
#include <utility>

#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "render/scene/View.h"

namespace {

InterfaceHook<ConsoleGameHooks> g_Hooks("app/ConsoleCommand.h:SetConsoleGameHooks");

// The lookup key in the entity's variable set. It has to match the name the entity declares,
// spelling included, or the two functions below find no variable.
constexpr char kVulnerability[] = "Vunerability";
// Types are numbered from 0, so INEEDAMMO asks for types 0 to 7.
constexpr int32_t kAmmoTypeCount = 8;
constexpr int32_t kAmmoAmount = 1000;
// Equal to the highest speed SETSPEED accepts. SetSessionSpeed checks no range itself, so a value
// put here reaches the clock as it is.
constexpr double kBanzaiSpeed = 3.0;

// The standard stream format of a float: six significant digits, no trailing zeros.
std::string FormatFloat(float value) {
    // 0.5 gives "0.5", 1 gives "1" and 1234567 gives "1.23457e+06". A string stream can read all
    // of these back, which GetVulnerability relies on.
    std::ostringstream text;
    text << value;
    return text.str();
}

// Just these two spellings count. "On" is neither on nor off and falls to the calling command's
// third case, which toggles or answers a usage text.
bool IsOn(const std::string& text) {
    return text == "ON" || text == "on";
}

bool IsOff(const std::string& text) {
    return text == "OFF" || text == "off";
}

// The live object of the player's name that passes the type test; none otherwise.
Abstract* FindPlayerObject(bool (ConsoleGameHooks::*isA)(const Abstract*)) {
    // The name lookup is followed by the liveness check, and the hook's type test comes last, so
    // the hook is not called with a null object. Passing the test as a member pointer lets one
    // lookup serve both kinds of caller.
    Abstract* object = ObjectRegistry::Instance().FindByName(ConsoleCommand::kPlayerName);
    object = ObjectRegistry::Instance().FindLive(object);
    return object && (GetConsoleGameHooks().*isA)(object) ? object : nullptr;
}

// The entity test is enough for GODMODE, which works through the variable set; the evil-eye and
// ammunition hooks take a player, so their commands use the player test.
Abstract* FindPlayerEntity() {
    return FindPlayerObject(&ConsoleGameHooks::IsEntity);
}

Abstract* FindPlayer() {
    return FindPlayerObject(&ConsoleGameHooks::IsPlayer);
}

// The entity's "Vunerability" through its variable set, as text both ways.
float GetVulnerability(Abstract& entity) {
    // Brings the variable set up to date from the object's fields; without it the text could be an
    // older value.
    entity.WriteVariables();
    std::string text;
    // The answer when the variable is missing. A GODMODE toggle then computes 1 - 1 = 0.
    float value = 1.0f;
    if (Abstract::FindVariableText(entity.GetVariableSet(), kVulnerability, "", text)) {
        // Text that is not a number makes the extraction store 0, while empty text leaves the 1
        // from above.
        std::istringstream in(text);
        in >> value;
    }
    return value;
}

void SetVulnerability(Abstract& entity, float value) {
    // The whole set is refreshed first because ReadVariables below loads the object from it.
    // Without this step, changing one variable could put stale values back into the other fields.
    entity.WriteVariables();
    if (Abstract::SetVariableText(entity.GetVariableSet(), kVulnerability, FormatFloat(value), ""))
        entity.ReadVariables();
}

// The session clock's time scale, unless the clock runs with the fixed step.
void SetSessionSpeed(double scale) {
    GameTime* clock = GameTime::GetSessionClock();
    if (clock && !clock->IsFixedStep()) clock->SetScale(scale);
}

}  // namespace

void SetConsoleGameHooks(ConsoleGameHooks* hooks) {
    g_Hooks = hooks;
}

ConsoleGameHooks& GetConsoleGameHooks() {
    // One shared default object, made on the first call, so callers need no null check. The hooks
    // are asked for anew at each use, and a change of hooks therefore takes effect with the next
    // command.
    static ConsoleGameHooks none;
    return g_Hooks ? *g_Hooks : none;
}

// ---- ConsoleCommand ----------------------------------------------------------------------------

ConsoleCommand::ConsoleCommand(std::string name, std::string alias)
    : m_Name(std::move(name)), m_Alias(std::move(alias)) {}

ConsoleCommand::~ConsoleCommand() = default;

// A description that wants a gap after the bracket must bring its own blank, as GODMODE's does:
// "GODMODE (GOD) <ON/OFF>. Toggle godmode on/off."
std::string ConsoleCommand::MakeHelp(const char* description) const {
    return m_Name + " (" + m_Alias + ")" + description;
}

// ---- GODMODE -----------------------------------------------------------------------------------

ConsoleCommandGodMode::ConsoleCommandGodMode() : ConsoleCommand("GODMODE", "GOD") {
    // The base class starts a command as disabled, so a constructor that left this call out would
    // make IsDisabled answer true.
    Enable();
}

std::string ConsoleCommandGodMode::GetHelp() const {
    return MakeHelp(" <ON/OFF>. Toggle godmode on/off.");
}

std::string ConsoleCommandGodMode::Execute(const std::string& arguments) {
    Abstract* entity = FindPlayerEntity();
    // The empty reply tells the caller that no entity was found and nothing was changed.
    if (!entity) return std::string();
    float value = 0.0f;
    // The stored number runs opposite to the argument: ON stores 0 and OFF stores 1. Any other
    // text, an empty one included, mirrors the present value around one half: 1 becomes 0, 0
    // becomes 1 and 0.25 becomes 0.75.
    if (IsOn(arguments))
        value = 0.0f;
    else if (IsOff(arguments))
        value = 1.0f;
    else
        value = 1.0f - GetVulnerability(*entity);
    SetVulnerability(*entity, value);
    return GetName() + " : " + kPlayerName + " Vunerability set to " + FormatFloat(value);
}

// ---- INEEDAMMO ---------------------------------------------------------------------------------

ConsoleCommandPlayerUpAmmo::ConsoleCommandPlayerUpAmmo() : ConsoleCommand("INEEDAMMO", "AMMO") {
    Enable();
}

std::string ConsoleCommandPlayerUpAmmo::GetHelp() const {
    return MakeHelp("Give player more ammo");
}

std::string ConsoleCommandPlayerUpAmmo::Execute(const std::string&) {
    ConsoleGameHooks& hooks = GetConsoleGameHooks();
    Abstract* player = nullptr;
    // In a multiplayer game the fixed player name is not used; the hooks say which entity belongs
    // to the local player.
    if (hooks.GetMultiplayerMode() != 0) {
        // The local entity is checked like any object found by name: alive, and a player.
        player = ObjectRegistry::Instance().FindLive(hooks.GetLocalPlayerEntity());
        if (player && !hooks.IsPlayer(player)) player = nullptr;
    } else {
        player = FindPlayer();
    }
    if (!player) return "No player - command failed";
    // The amounts AddAmmo answers are dropped, so a player already at the maximum gets the same
    // reply.
    for (int32_t type = 0; type < kAmmoTypeCount; ++type) hooks.AddAmmo(player, type, kAmmoAmount);
    return "Player receives increased ammo";
}

// ---- SETSHAKE ----------------------------------------------------------------------------------

ConsoleCommandSetCameraShake::ConsoleCommandSetCameraShake() : ConsoleCommand("SETSHAKE", "SHAKE") {
    Enable();
}

std::string ConsoleCommandSetCameraShake::GetHelp() const {
    return MakeHelp("<ON/OFF> Turn all camera shaking on or off");
}

std::string ConsoleCommandSetCameraShake::Execute(const std::string& arguments) {
    if (IsOn(arguments)) {
        SetCameraShakeEnabled(true);
        return "Shaking on";
    }
    if (IsOff(arguments)) {
        SetCameraShakeEnabled(false);
        return "Shaking off";
    }
    // Unlike GODMODE and EVILEYE there is no toggle: any other text leaves the switch alone.
    return "specify ON or OFF";
}

// ---- RENDERMODE --------------------------------------------------------------------------------

ConsoleCommandRenderMode::ConsoleCommandRenderMode() : ConsoleCommand("RENDERMODE", "RM") {
    Enable();
}

std::string ConsoleCommandRenderMode::GetHelp() const {
    return MakeHelp(
        "<STANDARD/STANDARDANDLINES/LINES/LINESHIDDEN/NORMALS/NORMALSANDLINES>\n"
        "Set the render method to type specified\n"
        "Specify non for default (STANDARD)");
}

std::string ConsoleCommandRenderMode::Execute(const std::string& arguments) {
    // Mode 5's word lacks the final S the help line shows; that longer word gives mode 0.
    static const char* const kModes[] = {"STANDARD", "STANDARDANDLINES", "LINES", "LINESHIDDEN",
                                         "NORMALS",  "NORMALSANDLINE",   "DEPTH"};
    // The mode number is the word's index in the table, so the order of the words matters: "LINES"
    // gives 2 and "DEPTH" gives 6. The comparison is exact, and empty, unknown or lower-case text
    // keeps this 0, the standard mode.
    int32_t mode = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kModes)); ++i) {
        if (arguments == kModes[i]) {
            mode = i;
            break;
        }
    }
    View::SetRenderMode(mode);
    return "mode changed";
}

// ---- BANZAI ------------------------------------------------------------------------------------

ConsoleCommandBanzai::ConsoleCommandBanzai() : ConsoleCommand("BANZAI", "BANZAI") {
    Enable();
}

std::string ConsoleCommandBanzai::GetHelp() const {
    return GetName() + ": Ninja mode! Combines godmode, evil eye and speed 3. Get some.";
}

std::string ConsoleCommandBanzai::Execute(const std::string&) {
    // The two player cheats are skipped when no player is found, but the speed below is still
    // requested. Running the command again undoes nothing; GODMODE OFF, EVILEYE OFF and SETSPEED 1
    // reverse the three parts.
    if (Abstract* player = FindPlayer()) {
        SetVulnerability(*player, 0.0f);
        GetConsoleGameHooks().SetEvilEyeOn(player, true);
    }
    SetSessionSpeed(kBanzaiSpeed);
    return "BANZAIIIIIIIIIIIIIIIIIIIII!!!!!!!!!!!!!!!";
}

// ---- EVILEYE -----------------------------------------------------------------------------------

ConsoleCommandPlayerEvilEye::ConsoleCommandPlayerEvilEye() : ConsoleCommand("EVILEYE", "EVILEYE") {
    Enable();
}

std::string ConsoleCommandPlayerEvilEye::GetHelp() const {
    return MakeHelp("Allows player to kill bugs just by looking at them)");
}

std::string ConsoleCommandPlayerEvilEye::Execute(const std::string& arguments) {
    std::string reply = "Player Evil Eye ";
    Abstract* player = FindPlayer();
    // Without a player the reply is the bare prefix, with neither "Enabled" nor "Disabled" after
    // it.
    if (!player) return reply;
    ConsoleGameHooks& hooks = GetConsoleGameHooks();
    bool on = false;
    // Text other than on or off toggles. The present state is asked of the hooks, since the
    // command remembers nothing itself.
    if (IsOn(arguments))
        on = true;
    else if (IsOff(arguments))
        on = false;
    else
        on = !hooks.IsEvilEyeOn(player);
    hooks.SetEvilEyeOn(player, on);
    return reply + (on ? "Enabled" : "Disabled");
}

// ---- SETSPEED ----------------------------------------------------------------------------------

ConsoleCommandSetSpeed::ConsoleCommandSetSpeed() : ConsoleCommand("SETSPEED", "SPEED") {
    Enable();
}

std::string ConsoleCommandSetSpeed::GetHelp() const {
    return MakeHelp("<N> Set the game speed to N times normal, defaults to 1");
}

std::string ConsoleCommandSetSpeed::Execute(const std::string& arguments) {
    if (arguments.empty()) return "not set";
    // The stream takes the leading number and ignores what follows, so "1.5 fast" gives 1.5.
    std::istringstream in(arguments);
    float value = 0.0f;
    // Typed text that is no number must not become a speed: the usage line answers it.
    if (!(in >> value)) return GetHelp();
    // Both ends are included: 3 is applied, while 0 or 5 leaves the clock's scale as it was.
    if (value >= kMinimumSpeed && value <= kMaximumSpeed) SetSessionSpeed(value);
    return "Speed set to " + FormatFloat(value);
}

// ---- ConsoleCommandList ------------------------------------------------------------------------

ConsoleCommandList::ConsoleCommandList() {
    // The vector owns the commands, so pointers taken from GetCommands are invalid once the list
    // is destroyed.
    m_Commands.push_back(std::make_unique<ConsoleCommandGodMode>());
    m_Commands.push_back(std::make_unique<ConsoleCommandPlayerUpAmmo>());
    m_Commands.push_back(std::make_unique<ConsoleCommandSetCameraShake>());
    m_Commands.push_back(std::make_unique<ConsoleCommandRenderMode>());
    m_Commands.push_back(std::make_unique<ConsoleCommandBanzai>());
    m_Commands.push_back(std::make_unique<ConsoleCommandPlayerEvilEye>());
    m_Commands.push_back(std::make_unique<ConsoleCommandSetSpeed>());
}
