// The stage lines of a network game, one when its state changes: hosting, a player joining or
// leaving, this machine joined, the round started, and online each status the matchmaker
// reaches. A scripted run of two processes waits on them.
#pragma once

#include <cstddef>
#include <string>

class AppGame;

namespace appnet {

// Once a frame: says what changed since the last frame (nothing outside a network game).
void ReportNetworkChanges(AppGame& app);
// Forgets what was said (a new level, a new game).
void ResetNetworkReport();

// The network game's messages shown on this machine (joins, leaves, kills, chat lines), the
// last kLineCount of them in the order shown: a script waits on a line arriving.
inline constexpr size_t kLineCount = 64;
void NoteShownLine(const std::string& text);
// True when a line shown holds the text.
bool WasLineShown(const std::string& text);

}  // namespace appnet
