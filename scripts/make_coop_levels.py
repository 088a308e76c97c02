#!/usr/bin/env python3
"""Writes the co-operative pair, data/OV/MP_Quellmoor_1 and data/OV/MP_Quellmoor_2.

Usage: make_coop_levels.py [<data folder>]

Quellmoor is a marsh outpost the players hold together against the bugs, in two levels played
one after the other: when the first is won, the host's continue takes every player to the second.
Both stand on the arena Vessrigg's deck: its resources (the deck's model, the network soldier's
body with its 96 animation sets), its static scripts (the context, the light, the deck) and its
statistics are copied under each level's name, so the pair follows the arena when its look
changes. What makes them co-operative levels is their own:

- the game info: the multiplayer list's co-operative kind (2), numbers 5101 and 5102 in a row,
  which is how the results screen finds the level that follows the first;
- the instances: each machine's own player with the carbine, the missile launcher and the
  rocket launcher, spawn points for everyone (the first two face each other across the gate), a
  royal warrior standing guard, a burrow that sends warriors down the deck toward the gate once
  the level starts, a supply crate (a generic entity whose health the host decides) and the
  objective that ends the level: hold the outpost for a while, then the mission is won;
- the arena's bodies for the other players and its racks of launchers (rockets, missiles, the
  grenade launcher), copied from its instances;
- the warriors' body and walk: the sample's one large bug body (the baby plasma bug's model and
  sway) under the names every warrior looks for.

The build never runs this script; its output is committed. Run it again after changing the
arena's scripts.
"""

import sys
from pathlib import Path

SOURCE = "MP_Vessrigg"
# (folder, number, display key, seconds the outpost is held before the level is won)
LEVELS = [
    ("MP_Quellmoor_1", 5101, "UI_LEVEL_QUELLMOOR_1", 8),
    ("MP_Quellmoor_2", 5102, "UI_LEVEL_QUELLMOOR_2", 240),
]

GAME_INFO = """\
// {name}: a co-operative level in the multiplayer list; the level numbered one more follows it
// when it is won.
class_GameInfo:
{{
\t__GUID: {{ "GameInfo_{short}" }}
\tGameInfoType: {{ "GITYPE_MULTIPLAYER" }}
\tID: {{ "{number}" }}
\tMULTIPLAYERGAMETYPE: {{ "2" }}
\tDisplayString: {{ "UIStringTable:{key}" }}
\tAllowedInLevelAttack: {{ "0" }}
\tPlayableInDemo: {{ "0" }}
\tFilesDirs:
\t{{
\t\tDirectory: {{ "OV\\\\{name}" }}
\t\tPreviewImage: {{ "" }}
\t}}
}}
"""

SPAWN = """\
class_AIMarkerBox:
{{
\t__GUID: {{ "{short}_Spawn_{n}" }}
\tType: {{ "AIBMT_MULTIPLAYERSPAWNPOINT" }}
\tMin_X: {{ "{x0}" }}
\tMin_Y: {{ "0" }}
\tMin_Z: {{ "-0.5" }}
\tMax_X: {{ "{x1}" }}
\tMax_Y: {{ "2" }}
\tMax_Z: {{ "0.5" }}
\tAngle: {{ "{angle}" }}
\tOn: {{ "1" }}
}}
"""
# The spawn points' centres along the gate and their headings: the first two twelve apart, facing
# each other, the others behind them.
SPAWN_POINTS = [(1, 90), (13, 270), (3, 90), (11, 270)]

# The arena's objects the pair takes as they are: the bodies of the other players and the racks
# of launchers.
ARENA_CLASSES = ("class_AIPlayer", "class_AIWeaponRocket", "class_AIWeaponMissile", "class_AIWeaponMoritiaMk2Grenade")

INSTANCES = """\
// {name}: each machine's own player at the outpost's gate with the carbine, the missile
// launcher and the rocket launcher; the lobby moves each player to a spawn point.
class_AIPlayer:
{{
\t__GUID: {{ "AIPlayer_0001" }}
\tPosition:
\t{{
\t\tx: {{ "0" }}
\t\ty: {{ "0" }}
\t\tz: {{ "0" }}
\t}}
\tAngle:
\t{{
\t\tHeading: {{ "90" }}
\t}}
\tAIEntity:
\t{{
\t\tActive: {{ "1" }}
\t}}
\tStartWeapons:
\t{{
\t\tStartWeapon_Slot_1: {{ "AIWT_MORITIA_MK2_CARBINE" }}
\t\tStartWeapon_Slot_2: {{ "AIWT_MISSILE_LAUNCHER" }}
\t\tStartWeapon_Slot_3: {{ "AIWT_ROCKET_LAUNCHER" }}
\t}}
\tAmmoStowed:
\t{{
\t\tBullet: {{ "100" }}
\t\tRocket: {{ "10" }}
\t\tMissile: {{ "4" }}
\t\tHandGrenade: {{ "2" }}
\t}}
\tStartInDropPod: {{ "0" }}
\tDropPodJustEnd: {{ "0" }}
\tDisableWeapon: {{ "0" }}
}}

// Spawn points along the gate: in a co-operative game every player is on one side.
{spawns}
// A warrior standing guard at the deck's far end: the host runs it, every client's copy follows
// the host's keys and health.
class_AIBugWarriorRoyal:
{{
\t__GUID: {{ "{short}_Warrior" }}
\tPosition:
\t{{
\t\tx: {{ "24" }}
\t\ty: {{ "0" }}
\t\tz: {{ "0" }}
\t}}
\tAngle:
\t{{
\t\tHeading: {{ "270" }}
\t}}
\tAIEntity:
\t{{
\t\tActive: {{ "1" }}
\t}}
}}

// The pattern the marsh's burrow copies; a spawner's template takes no part in play.
class_AIBugWarriorRoyal:
{{
\t__GUID: {{ "{short}_WarriorPattern" }}
\tPosition:
\t{{
\t\tx: {{ "30" }}
\t\ty: {{ "-30" }}
\t\tz: {{ "0" }}
\t}}
}}

// The warriors' path from the burrow: toward the starboard wall, then down the middle of the
// deck to a halt short of the second spawn point. A warrior's body is wider than the deck
// between its walls: one walking on to the gate would push the player on that point before it.
class_AIWaypoint:
{{
\t__GUID: {{ "{short}_Path_1" }}
\tPos:
\t{{
\t\tx: {{ "25" }}
\t\ty: {{ "0" }}
\t\tz: {{ "-2" }}
\t}}
\tNextWaypoint: {{ "{short}_Path_2" }}
}}

class_AIWaypoint:
{{
\t__GUID: {{ "{short}_Path_2" }}
\tPos:
\t{{
\t\tx: {{ "20" }}
\t\ty: {{ "0" }}
\t\tz: {{ "0" }}
\t}}
}}

// The burrow at the deck's far end: warriors crawl out of it, one at a time, once the level's
// objective starts its group.
class_AISpawnGroup:
{{
\t__GUID: {{ "{short}_BurrowGroup" }}
\tSpawning:
\t{{
\t\tSpawners: {{ [ "{short}_Burrow" ] }}
\t\tNumber_in_Wave: {{ "1" }}
\t\tRespawn_Delay_Min: {{ "20" }}
\t\tRespawn_Delay_Max: {{ "30" }}
\t}}
\tAABB:
\t{{
\t\tMin:
\t\t{{
\t\t\tx: {{ "26" }}
\t\t\ty: {{ "0" }}
\t\t\tz: {{ "-3" }}
\t\t}}
\t\tMax:
\t\t{{
\t\t\tx: {{ "32" }}
\t\t\ty: {{ "3" }}
\t\t\tz: {{ "3" }}
\t\t}}
\t}}
}}

class_AISpawner:
{{
\t__GUID: {{ "{short}_Burrow" }}
\tSpawnGroup: {{ "{short}_BurrowGroup" }}
\tSpawnEntities: {{ [ "{short}_WarriorPattern" ] }}
\tNext_Waypoint: {{ "{short}_Path_1" }}
\tTotal_Number: {{ "4" }}
\tSpawn_Delay_Min: {{ "1" }}
\tSpawn_Delay_Max: {{ "2" }}
\tSpawn_Angle:
\t{{
\t\tHeading: {{ "270" }}
\t}}
\tSpawn_Angle_Range:
\t{{
\t\tHeading: {{ "30" }}
\t}}
\tAABB:
\t{{
\t\tMin:
\t\t{{
\t\t\tx: {{ "28" }}
\t\t\ty: {{ "0" }}
\t\t\tz: {{ "-2" }}
\t\t}}
\t\tMax:
\t\t{{
\t\t\tx: {{ "31" }}
\t\t\ty: {{ "1" }}
\t\t\tz: {{ "2" }}
\t\t}}
\t}}
}}

// The burrow's start, which the objective's opening runs: the first warrior comes out forty
// seconds into the level, once the players have found their feet.
class_AIA_SpawnGroup_StartSpawning:
{{
\t__GUID: {{ "{short}_BurrowStart" }}
\tDelay_Min: {{ "40" }}
\tTarget: {{ "{short}_BurrowGroup" }}
}}

// The outpost's supply crate: rounds and blasts wear it down, as the host counts them.
class_AIEntityGeneric:
{{
\t__GUID: {{ "{short}_SupplyCrate" }}
\tResourceRef: {{ "{short}_Crate_Model" }}
\tPosition:
\t{{
\t\tx: {{ "8" }}
\t\ty: {{ "0" }}
\t\tz: {{ "3" }}
\t}}
\tDamageType:
\t{{
\t\tPierceBulletHard: {{ "100" }}
\t\tBlast: {{ "10" }}
\t}}
}}

// The one objective: hold the outpost; {hold} seconds on, the mission is won on every machine
// and the results screen waits for the host to go on.
class_Objective:
{{
\t__GUID: {{ "{short}_Objective_Hold" }}
\tNumber: {{ "0" }}
\tPreamble:
\t{{
\t\tActions: {{ [ "{short}_Hold_Actions" ] }}
\t}}
}}

class_ObjectiveActionAIAction:
{{
\t__GUID: {{ "{short}_Hold_Actions" }}
\tActions: {{ [ "{short}_HoldList" ] }}
}}
"""

RESOURCES_TAIL = """
// The warriors' body and walk: the sample's large bug body and its sway, under the names every
// warrior looks for.
class_ResourceObjectModel:
{{
\t__GUID: {{ "AIModel_Warrior" }}
\tFileName: {{ "ArtAssets\\\\Globals\\\\Models\\\\baby_plasma.x" }}
\tAnimated: {{ "1" }}
\tCollidableResource: {{ "CollidableInfo_DEFAULT" }}
}}

class_ResourceObjectAnimation:
{{
\t__GUID: {{ "AIAnim_Warrior_Walk" }}
\tFileName: {{ "ArtAssets\\\\Globals\\\\Models\\\\baby_plasma_sway.x" }}
\tLength: {{ "1.5" }}
}}

class_ResourceObjectAnimationSet:
{{
\t__GUID: {{ "AIAnimSet_Warrior_Walk" }}
\tAnimation Type: {{ "WalkSlow" }}
\tAnimations: {{ [ "AIAnim_Warrior_Walk" ] }}
\tRef_Model: {{ "AIModel_Warrior" }}
}}

// The supply crate's model: the sample level's crate (made by scripts/make_models.cpp).
class_ResourceObjectModel:
{{
\t__GUID: {{ "{short}_Crate_Model" }}
\tFileName: {{ "OV\\\\Level_Cinderholt\\\\Models\\\\supply_crate.x" }}
\tCollidableResource: {{ "CollidableInfo_DEFAULT" }}
}}
"""

STATIC_TAIL = """
// {name}'s end: the mission won once the outpost has been held.
class_AIActionList:
{{
\t__GUID: {{ "{short}_HoldList" }}
\tActions: {{ [ "{short}_BurrowStart", "{short}_LaunchEnd" ] }}
}}

class_AIA_LaunchMenu:
{{
\t__GUID: {{ "{short}_LaunchEnd" }}
\tDelay_Min: {{ "{hold}" }}
\tMenuName: {{ "GameOverSuccess Menu" }}
}}
"""


def ArenaObjects(text):
    """The arena's objects of ARENA_CLASSES but its first player (each level has its own), each
    with the comment lines just before it."""
    lines = text.split("\n")
    out, comment, i = [], [], 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("//"):
            comment.append(line)
            i += 1
            continue
        if line.startswith("class_"):
            end = i + 1
            while end < len(lines) and lines[end] != "}":
                end += 1
            block = lines[i:end + 1]
            if line.rstrip(":") in ARENA_CLASSES and not any('"AIPlayer_0001"' in b for b in block):
                out.append("\n".join(comment + block))
            i = end + 1
            comment = []
            continue
        if line.strip() == "":
            pass
        i += 1
    return "\n// The arena's, as it has them.\n" + "\n\n".join(out) + "\n"


def main():
    data = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data"
    source = data / "OV" / SOURCE / "Scripts"
    if not source.is_dir():
        sys.exit(f"make_coop_levels.py: no arena scripts in {source}")
    for name, number, key, hold in LEVELS:
        short = name.replace("MP_", "").replace("_", "")
        target = data / "OV" / name / "Scripts"
        target.mkdir(parents=True, exist_ok=True)
        for old in target.iterdir():
            if old.is_file():
                old.unlink()
        fields = dict(name=name, short=short, number=number, key=key, hold=hold)
        head = f"// Made by scripts/make_coop_levels.py: change that and run it again.\n"
        for suffix in (".resources", ".instancesstatic", ".stats", ".level"):
            text = (source / (SOURCE + suffix)).read_text(encoding="ascii")
            # The copies are this level's own objects, under its own names.
            text = text.replace("Vessrigg", short)
            if suffix == ".resources":
                text += RESOURCES_TAIL.format(**fields)
            if suffix == ".instancesstatic":
                text += STATIC_TAIL.format(**fields)
            (target / (name + suffix)).write_bytes((head + text).encode("ascii"))
        spawns = "\n".join(SPAWN.format(short=short, n=n, x0=x - 0.5, x1=x + 0.5, angle=angle)
                            for n, (x, angle) in enumerate(SPAWN_POINTS))
        (target / (name + ".gameinfo")).write_bytes((head + GAME_INFO.format(**fields)).encode("ascii"))
        arena = ArenaObjects((data / "OV" / SOURCE / "Scripts" / (SOURCE + ".instances")).read_text(encoding="ascii"))
        arena = arena.replace("Vessrigg", short)
        (target / (name + ".instances")).write_bytes(
            (head + INSTANCES.format(spawns=spawns, **fields) + arena).encode("ascii"))
        print(f"{name}: 6 scripts in {target}")


if __name__ == "__main__":
    main()
