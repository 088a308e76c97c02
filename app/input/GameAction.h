// The game's actions, as the bindings name them, and the one question the game asks of a
// player's controller. The soldier reads its controls through GameActionSource, so it never
// needs the devices, the bindings or the application that owns them.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// What a player can do. The numbers are the order of the name table (GameAction.cpp), which
// gives the text form of a binding's "Action" property; stored files rely on them.
enum eGameAction : int32_t {
    ACTION_MOVEFORWARD,
    ACTION_MOVEBACKWARD,
    ACTION_STRAFELEFT,
    ACTION_STRAFERIGHT,
    ACTION_MOVEUP,
    ACTION_MOVEDOWN,
    ACTION_LOOKUP,
    ACTION_LOOKDOWN,
    ACTION_LOOKLEFT,
    ACTION_LOOKRIGHT,
    ACTION_JUMP,
    ACTION_DUCK,
    ACTION_FIREPRIMARY,
    ACTION_FIRESECONDARY,
    ACTION_RELOAD,
    ACTION_WEAPON1,
    ACTION_WEAPON2,
    ACTION_WEAPON3,
    ACTION_WEAPON4,
    ACTION_WEAPON5,
    ACTION_WEAPON6,
    ACTION_WEAPON7,
    ACTION_WEAPON8,
    ACTION_WEAPON9,
    ACTION_WEAPON0,
    ACTION_NEXTWEAPON,
    ACTION_PREVWEAPON,
    ACTION_GRENADE,
    ACTION_TOGGLETORCH,
    ACTION_ISSUECOMMAND,
    ACTION_TALKTOENTITY,
    ACTION_ACTIVATEOBJECT,
    ACTION_OPENMENU,
    ACTION_MENUUP,
    ACTION_MENUDOWN,
    ACTION_MENURIGHT,
    ACTION_MENULEFT,
    ACTION_MENUSELECT,
    ACTION_MENUCANCEL,
    ACTION_TOGGLEY,
    ACTION_PAUSEGAME,
    ACTION_TURBOBOOTS,
    ACTION_LAUNCHMENU,
    ACTION_FRAMEADVANCE,
    ACTION_PAUSENOMENU,
    ACTION_WEAPONSHIFT,
    ACTION_USEITEM,
    ACTION_SHOWINFO,
    ACTION_TAKESCREENSHOT,
    ACTION_MPCHAT,
    ACTION_MPTEAMCHAT,
    ACTION_COUNT
};
PQ_ENUM_TABLE(eGameAction);

// Anything that answers how much of an action there is this frame (the game controller).
class GameActionSource {
public:
    virtual ~GameActionSource() = default;
    // The first non-zero answer of the action's bindings to the query kind, or 0.
    virtual int32_t NotifyAction(eGameAction action, int32_t queryKind) const = 0;
};
