#include "app/AppScriptWaits.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "app/AppGame.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GlobalNames.h"
#include "objectives/Objective.h"
#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"
#include "ui/UIWidget.h"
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

// "near <object> <x> <z> <distance>": the object stands within the distance of the point,
// across the ground (height aside); "away ...": at the distance or farther. An object of no such
// name, or one without a place, names nothing there is.
WaitAnswer Near(const std::vector<std::string>& words, std::string& why) {
    float x = 0.0f, z = 0.0f, distance = 0.0f;
    const auto real = [](const std::string& word, float& out) {
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
        return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
    };
    if (words.size() != 5 || !real(words[2], x) || !real(words[3], z) ||
        !real(words[4], distance)) {
        why = "\"" + words[0] + "\" takes an object's name, a point's x and z and a distance";
        return WaitAnswer::Unknown;
    }
    const auto* placed =
        dynamic_cast<const Positionable*>(ObjectRegistry::Instance().FindByName(words[1]));
    if (!placed) {
        why = "there is no placed object " + words[1];
        return WaitAnswer::Unknown;
    }
    const Vec3 at = placed->GetPosition();
    const float dx = at.x - x, dz = at.z - z;
    const bool within = dx * dx + dz * dz <= distance * distance;
    return Answer(Same(words[0], "near") ? within : !within);
}

WaitAnswer Conditions(const std::string& condition, std::string& why) {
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
    if (Same(words[0], "objective")) return ObjectivePhase(words, why);
    if (Same(words[0], "near") || Same(words[0], "away")) return Near(words, why);
    why = "no such condition: " + words[0];
    return WaitAnswer::Unknown;
}

// Each wait met is a stage of the run: said in one line, in the order met, with the script's clock
// then (which the frames move, as they move the sound's).
WaitAnswer Judge(const std::string& condition, std::string& why) {
    const WaitAnswer answer = Conditions(condition, why);
    if (answer == WaitAnswer::Holds)
        AppGame::Instance()->Report("Input script: %s at %u ms", condition.c_str(),
                                    plat::InputMilliseconds());
    return answer;
}

// The platform layer cannot name the registry: the hook is declared here, where it is filled.
const HookDeclaration kWaitJudgeHook("platform/input/HeadlessInput.h:SetWaitJudge", [] {
    return plat::headless_input::GetWaitJudge() != nullptr;
});

}  // namespace

void Install() {
    plat::headless_input::SetWaitJudge(&Judge);
}

void Uninstall() {
    plat::headless_input::SetWaitJudge(nullptr);
}

}  // namespace appwaits
