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
- the instances: the host's player, spawn points for everyone, a royal warrior standing guard,
  a spawner that keeps the warrior's pattern, a supply crate (a generic entity whose health the
  host decides) and the objective that ends the level: hold the outpost for a while, then the
  mission is won.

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
\tAngle: {{ "90" }}
\tOn: {{ "1" }}
}}
"""

INSTANCES = """\
// {name}: the host's player at the outpost's gate with the carbine; the lobby moves each player
// to a spawn point.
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
\t\tStartWeapon_Slot_2: {{ "AIWT_NONE" }}
\t\tStartWeapon_Slot_3: {{ "AIWT_NONE" }}
\t}}
\tAmmoStowed:
\t{{
\t\tBullet: {{ "100" }}
\t\tHandGrenade: {{ "0" }}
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

// The burrow at the deck's far end: warriors crawl out of it once a script starts its group.
class_AISpawnGroup:
{{
\t__GUID: {{ "{short}_BurrowGroup" }}
\tSpawning:
\t{{
\t\tSpawners: {{ [ "{short}_Burrow" ] }}
\t\tNumber_in_Wave: {{ "2" }}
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
\t\t\ty: {{ "3" }}
\t\t\tz: {{ "2" }}
\t\t}}
\t}}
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
\tActions: {{ [ "{short}_LaunchEnd" ] }}
}}

class_AIA_LaunchMenu:
{{
\t__GUID: {{ "{short}_LaunchEnd" }}
\tDelay_Min: {{ "{hold}" }}
\tMenuName: {{ "GameOverSuccess Menu" }}
}}
"""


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
        spawns = "\n".join(SPAWN.format(short=short, n=n, x0=0.5 + 2 * n, x1=1.5 + 2 * n) for n in range(4))
        (target / (name + ".gameinfo")).write_bytes((head + GAME_INFO.format(**fields)).encode("ascii"))
        (target / (name + ".instances")).write_bytes(
            (head + INSTANCES.format(spawns=spawns, **fields)).encode("ascii"))
        print(f"{name}: 6 scripts in {target}")


if __name__ == "__main__":
    main()
