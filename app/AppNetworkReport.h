// The stage lines of a network game, one when its state changes: hosting, a player joining or
// leaving, this machine joined, the round started, and online each status the matchmaker
// reaches. A scripted run of two processes waits on them.
#pragma once

class AppGame;

namespace appnet {

// Once a frame: says what changed since the last frame (nothing outside a network game).
void ReportNetworkChanges(AppGame& app);
// Forgets what was said (a new level, a new game).
void ResetNetworkReport();

}  // namespace appnet
