/*
 * Turns the fields of a saved game's record into text and numbers fit for display. The functions
 * share no state; they clamp, cut or match their input before using it, so a damaged record still
 * gives a short, well-formed result.
 */
#include "ui/screens/UIScreenSaveTexts.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "game/SaveGameManager.h"
#include "platform/os/Os.h"

namespace uiscreens {

namespace {

int32_t Held(int32_t value, int32_t last) {
    return std::clamp(value, 0, last);
}

}  // namespace

int32_t HealthPercent(float health) {
    // A fraction read from a file may be anything; converting one out of range would be
    // undefined.
    if (!(health >= 0.0f)) return 0;
    if (health >= 1.0f) return 100;
    // 0.99999 becomes 100.009 and is cut to 100, while 0.995 becomes 99.51 and stays 99.
    return static_cast<int32_t>((health + 0.0001f) * 100.0f);
}

std::wstring SaveDateText(const SaveGameInfo& info) {
    wchar_t text[kSaveDateLength + 1];
    std::swprintf(text, kSaveDateLength + 1, L"%02d/%02d/%04d - %02d:%02d", Held(info.day, 99), Held(info.month, 99),
                  Held(info.year, 9999), Held(info.hour, 99), Held(info.minute, 99));
    return text;
}

std::wstring SaveListName(const SaveGameInfo& info) {
    const std::string& name = info.displayName;
    // Without a NUL, find gives npos, the largest size_t, so the minimum falls to one of the other
    // two.
    const size_t end = std::min({name.find('\0'), name.size(), SaveGameInfo::kDisplayNameSize - 1});
    return plat::NarrowToWide1252(name.substr(0, end));
}

const char* DifficultyKey(int32_t difficulty) {
    switch (difficulty) {
        case 0:
            return "UI_DIFFICULTY_EASY";
        case 1:
            return "UI_DIFFICULTY_NORMAL";
        case 2:
            return "UI_DIFFICULTY_HARD";
        default:
            return nullptr;
    }
}

}  // namespace uiscreens
