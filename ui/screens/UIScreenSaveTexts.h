// The texts the save and load screens build from a saved game's record. A record comes from a
// file of the user's folder and may hold anything: every text is bounded whatever its fields
// say (a name of its field's width, a date of eighteen characters, a percentage of 0 to 100).
#pragma once

#include <cstdint>
#include <string>

struct SaveGameInfo;

namespace uiscreens {

// The widest text SaveDateText gives: "dd/mm/yyyy - hh:mm".
constexpr size_t kSaveDateLength = 18;

// The whole per cent of a health fraction, guarded against 0.99999 showing 99: 0.995 is 99,
// 1 is 100, 0.75 is 75. A fraction outside 0..1 (or not a number) is held to that range.
int32_t HealthPercent(float health);
// "dd/mm/yyyy - hh:mm", zero-filled; each field held to what its digits can show.
std::wstring SaveDateText(const SaveGameInfo& info);
// The record's name as the list shows it: its narrow text widened, at most its field's width.
std::wstring SaveListName(const SaveGameInfo& info);
// The key of the difficulty's name ("UI_DIFFICULTY_EASY", _NORMAL, _HARD), none for another.
const char* DifficultyKey(int32_t difficulty);

}  // namespace uiscreens
