// The conditions an input script's waits name (platform/input/HeadlessInput.h), answered from the
// program's own state, so that a scripted run goes on when the game has got there, whatever the
// frames it took:
//   screen <id>                    that menu screen shown, faded in, no dialog over it
//   dialog                         a dialog waiting for its answer
//   movie                          a movie playing full screen (until a key skips it)
//   widget <screen> <id>           that screen shown with that widget enabled
//   level <name>                   that level running (its briefing may still show)
//   playing                        a level of play running, its interface closed, its clock going
//   hud                            the same with the HUD shown over it, faded fully in
//   objective <name> <phase>       the objective in that phase (preamble, main, success,
//                                  partialfail, totalfail, complete; ended: any of the last four)
//   near <object> <x> <z> <distance>  the object within the distance of the point (across the
//                                  ground): a walk held until the player has got there
//   away <object> <x> <z> <distance>  the object at the distance from the point or farther
//   past <object> <x> <z> <heading>  the object on or beyond the line through the point square to
//                                  the heading (degrees, 0 along +z, 90 along +x), the side it
//                                  points to: a walk that way held until the player gets there
//   switch <name> on|off           that switch (a lever) in that state
//   kills <kind> <n>               n or more bugs of that kind (BabyPlasma, Blaster, ...) killed by
//                                  the player in this level, as its register counts them
//   bolts <metres> [<ms>]          met at once: the line says how long ago each bug's plasma bolt
//                                  the level remembers burst within that distance of a player;
//                                  with a span, held until one has burst that near within it
//   shots <n>                      the player's weapons have fired n rounds (pellets) or more
//   hits <n>                       n or more of the player's rounds have struck an entity
//   fired                          met at once: the line says how long ago each shot of the
//                                  player's weapons the run remembers was fired
//   thrown                         a hand grenade the player threw is out and not yet blown
//   blown                          the last hand grenade the player threw has gone off
//   hurt                           the player's shield or health below full
//   ammo <kind> <n>                the player carries n or more of that ammunition in reserve
//                                  (Bullet, Grenade, Shotgun, Rocket, Missile, Slug, HandGrenade)
//   sparks <name> <n>              that placed generic particle system has n or more live particles
//   flames <n>                     the bugs' burning sprays' flames have blasted n or more times
//   saved <n>                      the current profile has n or more whole saved games (a quick
//                                  save, the save screen's), each counted once its record is written
//   outcome success|failure|recalled  the mission's end shown for that outcome (another one shown
//                                  stops the script with a line that says it)
//   servers <n>                    the join screen's client game has n or more servers listed
//   players <n>                    the network game's player table holds n or more players
//   entered <n>                    n or more of them are in the running round
//   board <n>                      the HUD's scoreboard is up with n or more players' rows
// A condition that names a screen, widget, level, objective or object there is not ends the script
// with a line that names it (as does a wait not met within its limit), and the run fails.
#pragma once

namespace appwaits {

// Makes the headless input ask these conditions (the application's services do), and stops it.
void Install();
void Uninstall();

}  // namespace appwaits
