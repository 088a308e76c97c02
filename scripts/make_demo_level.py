#!/usr/bin/env python3
"""Writes the demonstration's level, data/OV/Level_Redoubt29_Demo, from the sample level's scripts.

Usage: make_demo_level.py [<data folder>]

The demonstration build ("-d") plays the level of this name. It is Cinderholt as the sample
installation has it: every script of data/OV/Level_Cinderholt/Scripts copied under the
demonstration's name, each with a first line saying where it came from. The copies keep naming
Cinderholt's models, sounds, pictures and string tables, which the two levels share, so only the
scripts are doubled.

The game info is the demonstration's own: the kind no list screen of the full game offers (as the
menus' level has it), so the full game's campaign, level lists and level attack never show it,
and the number 29, the one the soldiers' rules know as the demonstration's level.

The build never runs this script; its output is committed. Run it again after changing the
sample level's scripts.
"""

import sys
from pathlib import Path

SOURCE = "Level_Cinderholt"
DEMO = "Level_Redoubt29_Demo"

GAME_INFO = """\
// The demonstration's level: the sample level's scripts under the name the demonstration build
// opens. No menu of the full game lists it: its kind is one no list screen offers.
class_GameInfo:
{
\t__GUID: { "GameInfo_Redoubt29Demo" }
\tGameInfoType: { "GITYPE_MULTIPLAYER_EXTRAS" }
\tID: { "29" }
\tMULTIPLAYERGAMETYPE: { "0" }
\tDisplayString: { "UIStringTable:UI_LEVEL_CINDERHOLT" }
\tAllowedInLevelAttack: { "0" }
\tPlayableInDemo: { "1" }
\tFilesDirs:
\t{
\t\tDirectory: { "OV\\Level_Redoubt29_Demo" }
\t\tPreviewImage: { "levels\\cinderholt_preview.tga" }
\t}
}
"""


def main():
    data = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data"
    source = data / "OV" / SOURCE / "Scripts"
    target = data / "OV" / DEMO / "Scripts"
    if not source.is_dir():
        sys.exit(f"make_demo_level.py: no sample level scripts in {source}")
    target.mkdir(parents=True, exist_ok=True)
    # A script the sample level no longer has must not linger in the copy.
    for old in target.iterdir():
        if old.is_file():
            old.unlink()
    made = 0
    for script in sorted(source.iterdir()):
        if not script.is_file() or not script.name.startswith(SOURCE + "."):
            continue
        name = DEMO + script.name[len(SOURCE):]
        if script.suffix == ".gameinfo":
            text = GAME_INFO
        else:
            head = f"// Made by scripts/make_demo_level.py from {script.name}: change that and run it again.\n"
            text = head + script.read_text(encoding="ascii")
        (target / name).write_bytes(text.encode("ascii"))
        made += 1
    print(f"{made} scripts in {target}")


if __name__ == "__main__":
    main()
