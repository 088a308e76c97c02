// The enumeration name tables: every table in full against a listing written here from the
// data format (not from the code), the reads that scripts depend on, and tables that exist
// before anyone asks, whatever order the program's static initialisers run in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIStates.h"
#include "ai/AITypes.h"
#include "ai/bugs/AIBugSpecialModes.h"
#include "ai/humans/AIHumanTypes.h"
#include "app/ControllerAction.h"
#include "audio/HumanSpeechSet.h"
#include "audio/ResourceSound.h"
#include "core/PQVariableEnum.h"
#include "game/ChatLine.h"
#include "game/GameInfo.h"
#include "models/AnimationMethods.h"
#include "objectives/ObjectiveStates.h"
#include "particles/systems/ParticleRenderTarget.h"
#include "render/scene/RenModelType.h"
#include "render/shaders/RenShader.h"
#include "ui/UIUnlockableTypes.h"
#include "world/AITypeID.h"
#include "world/Collidable.h"
#include "world/LightTypes.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

// Read while the program's static initialisers run, before main and before the tables' own
// source files may have run theirs.
const int g_EarlyActionCount = EnumTableOf<eGameAction>().GetCount();
// The last name is looked up as well as the count, so a table that has its size but not yet its
// texts would be noticed too. With 51 names counted from 0, the answer has to be 50.
const int g_EarlyLastAction = EnumTableOf<eGameAction>().Find("ACTION_MPTEAMCHAT");
// A second table, asked for its last name. The blank at the end belongs to the text: it is the
// 26th name, so the answer has to be 25.
const int g_EarlyBlankName = EnumTableOf<eEnvironmentalFXPreset>().Find("Unused ");

// One table as it should be. The expected side is the count and the names, both typed by hand; the
// table itself is what gets checked against them.
struct Listing {
    const char* enumeration;
    // A reference, so the checks read the very table that EnumTableOf hands out and not a copy. It
    // is bound while kListings is initialised, which is also before main.
    const PQEnumTable& table;
    // Stated apart from the names so that the two check each other. If a bar is forgotten where
    // two string pieces meet, the compiler joins two names into one and the split gives one name
    // fewer than this.
    int count;
    // The position is the value: the first name stands for 0 and there are no gaps. A name may
    // hold blanks, even at its end, but not a bar.
    const char* names;  // in value order, joined by '|'
};

// Cuts at each bar and keeps everything between, blanks included. For "Terrain|Models|Both" the
// bars are at 7 and 14: the loop takes 7 characters from 0, then 6 from 8, and the last name is
// what follows from 15. An empty text gives one empty name, not an empty list.
std::vector<std::string> Split(const std::string& joined) {
    std::vector<std::string> names;
    size_t start = 0;
    // The condition sets bar before the body and the step read it, so it needs no initial value.
    // The step moves start past the bar; without the + 1 the same bar would be found again without
    // end.
    for (size_t bar; (bar = joined.find('|', start)) != std::string::npos; start = bar + 1)
        names.push_back(joined.substr(start, bar - start));
    // The last name has no bar after it, so the loop leaves it behind. A text that ended in a bar
    // would add an empty name here and fail the count.
    names.push_back(joined.substr(start));
    return names;
}

// Spellings are part of the data and must not be tidied: eAIMarkerBoxType mixes AIMBT_ with
// AIBMT_, and scripts have to use the one listed. Closing names such as AIWT_NUM are ordinary
// entries and are counted. The same text may stand in several tables, with different values:
// "Generic" is 19 in eEnvironmentalFXPreset and 0 in eRenModelType. A new table needs a row here
// and a higher row count in the test below.
const Listing kListings[] = {
    {"eAIAlert", EnumTableOf<eAIAlert>(), 4,
     "AIALERT_IDLE|AIALERT_ALERT|AIALERT_ATTACK|AIALERT_IGNORE"},
    {"eAIMode", EnumTableOf<eAIMode>(), 8,
     "AIMODE_STILL|AIMODE_MOVING|AIMODE_FIGHTING|AIMODE_IMMOBILE|AIMODE_DYING|"
     "AIMODE_RAGDOLL|AIMODE_DEAD|AIMODE_DESTROYED"},
    {"eAITypeID", EnumTableOf<eAITypeID>(), 39,
     "AITYPEID_NULL|AITYPEID_ENTITY|AITYPEID_CAMERA|AITYPEID_HUMAN|AITYPEID_PLAYER|"
     "AITYPEID_VEHICLE|AITYPEID_FLYINGVEHICLE|AITYPEID_BOMBER|AITYPEID_DROPSHIP|"
     "AITYPEID_DROPSHIPGRUNT|AITYPEID_DROPSHIPMARAUDER|AITYPEID_DROPSHIPCARGO|"
     "AITYPEID_BUG|AITYPEID_BUGWALKER|AITYPEID_BUGWARRIORBASE|AITYPEID_BUGWARRIOR|"
     "AITYPEID_BUGTIGER|AITYPEID_BUGTIGERSHARD|AITYPEID_BUGTIGERSPIT|"
     "AITYPEID_BUGROYAL|AITYPEID_BUGROYALX|AITYPEID_BUGRHINO|AITYPEID_BUGBABYTANKER|"
     "AITYPEID_BUGBABYPLASMA|AITYPEID_BUGBLASTER|AITYPEID_BUGCHARIOT|"
     "AITYPEID_BUGFLYER|AITYPEID_BUGHOPPER|AITYPEID_BUGHOPPERFIREFLY|"
     "AITYPEID_BUGHOPPERRIPPLER|AITYPEID_BUGTANKER|AITYPEID_BUGPLASMA|"
     "AITYPEID_BUGCLIFFMITE|AITYPEID_BUGSENTINEL|AITYPEID_BUGMIND|"
     "AITYPEID_FAKETARGET|AITYPEID_ENTITYGENERIC|AITYPEID_NONPHYSICALENTITY|"
     "AITYPEID_NUM"},
    {"eAIHotspotType", EnumTableOf<eAIHotspotType>(), 4,
     "AIHST_NONE|AIHST_ANY|AIHST_KELTANDEFEND|AIHST_KELTANATTACK"},
    {"eAIMarkerBoxType", EnumTableOf<eAIMarkerBoxType>(), 11,
     "AIMBT_NONE|AIMBT_PLAYERWALL|AIMBT_LADDER|AIMBT_AVOIDANCE|AIMBT_BASEWALL|"
     "AIMBT_NOGRENADE|AIBMT_BUGFLYERZONE|AIBMT_FIREPRIORITY|"
     "AIBMT_MULTIPLAYERSPAWNPOINT|AIBMT_MULTIPLAYERTEAMSPAWNPOINT_1|"
     "AIBMT_MULTIPLAYERTEAMSPAWNPOINT_2"},
    {"eAIProjectileLaunchType", EnumTableOf<eAIProjectileLaunchType>(), 11,
     "AIPROJ_BABYPLASMABOLT|AIPROJ_BABYTANKERFIREBALL|AIPROJ_PLASMABOLT|"
     "AIPROJ_FLARE|AIPROJ_BOMB|AIPROJ_NAPALM|AIPROJ_TIGERSHARD|AIPROJ_TIGERSPIT|"
     "AIPROJ_BLASTER|AIPROJ_CLIFFMITE|AIPROJ_NUM"},
    {"eAIBugSpecialMode", EnumTableOf<eAIBugSpecialMode>(), 5,
     "AISM_NONE|AISM_PLAYANIM|AISM_OUTOFGROUND|AISM_JUMP|AISM_BEENHIT"},
    {"eAIBabyPlasmaBugSpecialMode", EnumTableOf<eAIBabyPlasmaBugSpecialMode>(), 3,
     "NONE|OUTOFGROUND|MULTIWAYPOINT_NETWORK"},
    {"eAIBabyTankerBugSpecialMode", EnumTableOf<eAIBabyTankerBugSpecialMode>(), 2,
     "NONE|MULTIWAYPOINT_NETWORK"},
    {"eAIPlasmaBugSpecialMode", EnumTableOf<eAIPlasmaBugSpecialMode>(), 3,
     "AIPBSM_COWER|AIPBSM_FIREPROJECTILE|AIPBSM_TRACKPLAYER"},
    {"eAIFlyingVehicleSpecialMode", EnumTableOf<eAIFlyingVehicleSpecialMode>(), 13,
     "AIFVSM_NONE|AIFVSM_OLDLANDING|AIFVSM_OLDLANDED|AIFVSM_OLDTAKEOFF|"
     "AIFVSM_OLDFLYTOHOVER|AIFVSM_OLDHOVER|AIFVSM_OLDHOVERTOLAND|AIFVSM_DECEL|"
     "AIFVSM_DESCEND|AIFVSM_LOITER|AIFVSM_LOITERMOVE|AIFVSM_ASCEND|AIFVSM_ACCEL"},
    {"eAIHumanType", EnumTableOf<eAIHumanType>(), 13,
     "AIHUMAN_NOTYPE|AIHUMAN_PLAYER|AIHUMAN_KELTAN_GRUNT|AIHUMAN_KELTAN_MARAUDER|"
     "AIHUMAN_KELTAN_MEDIC|AIHUMAN_KELTAN_MECHANIC|AIHUMAN_KELTAN_SERGEANT|"
     "AIHUMAN_KELTAN_PSYOP|AIHUMAN_KELTAN_COMMS|AIHUMAN_PILOT|AIHUMAN_ACTOR|"
     "AIHUMAN_MULTIPLAYER__DO_NOT_USE|AIHUMAN_MAX_TYPES__DO_NOT_USE"},
    {"eAIHumanSpecialMode", EnumTableOf<eAIHumanSpecialMode>(), 10,
     "AIHSM_NONE|AIHSM_PLAYANIM|AIHSM_PLAYANIMLOOP|AIHSM_THROWGRENADE|"
     "AIHSM_MANSTATICGUN|AIHSM_FLYING|AIHSM_DROPSHIP|AIHSM_SENTRY|AIHSM_TURN|"
     "AIHSM_LOOKPLAYER"},
    {"eAIHumanSpeed", EnumTableOf<eAIHumanSpeed>(), 3, "AIHS_STATIONARY|AIHS_WALK|AIHS_RUN"},
    {"eAIHumanStandardPose", EnumTableOf<eAIHumanStandardPose>(), 24,
     "STANDARD_POSE_NONE|STANDARD_POSE_OUTOFPLACE_DO_NOT_USE|STANDARD_POSE_IDLE|"
     "STANDARD_POSE_IDLE_BLIND|STANDARD_POSE_ALERT|STANDARD_POSE_ALERT_BLIND|"
     "STANDARD_POSE_ALERT_KNEELING|STANDARD_POSE_KNEELING_BLIND|"
     "STANDARD_POSE_FIRE_STOOD|STANDARD_POSE_FIRE_TURN|"
     "STANDARD_POSE_FIRE_STOOD_ATTRACT|STANDARD_POSE_FIRE_STOOD_GRENADE|"
     "STANDARD_POSE_FIRE_KNEELING|STANDARD_POSE_FIRE_KNEELING_TURN|"
     "STANDARD_POSE_FIRE_KNEELING_ATTRACT|STANDARD_POSE_FIRE_KNEELING_GRENADE|"
     "STANDARD_POSE_STATICGUN_FIRE|STANDARD_POSE_DUCK|STANDARD_POSE_HURT_STAND|"
     "STANDARD_POSE_HURT_KNEEL|STANDARD_POSE_DIE|STANDARD_POSE_DIE_FLYING|"
     "STANDARD_POSE_DROPSHIPFALL|STANDARD_POSE_ANIMLOOP"},
    {"eAISquadMode", EnumTableOf<eAISquadMode>(), 7,
     "AISQUADMODE_STILL|AISQUADMODE_MOVING|AISQUADMODE_FOLLOWONPATH|"
     "AISQUADMODE_FOLLOWFREE|AISQUADMODE_MEMBERSFOLLOWPATHS|"
     "AISQUADMODE_GOTOHOTSPOTS_DONTUSE|AISQUADMODE_DISEMBARK"},
    {"eAISquadFormation", EnumTableOf<eAISquadFormation>(), 7,
     "AISQUADFORMATION_ARROWHEAD|AISQUADFORMATION_DIAMOND|"
     "AISQUADFORMATION_SINGLEFILE|AISQUADFORMATION_LINE|"
     "AISQUADFORMATION_GRUNTDROPSHIP_ON|AISQUADFORMATION_GRUNTDROPSHIP_OFF|"
     "AISQUADFORMATION_NUMTYPES__DO_NOT_USE"},
    {"eHumanSpeechSet", EnumTableOf<eHumanSpeechSet>(), 49,
     "GRUNT_AVOIDHOPPER|GRUNT_BLINDED|GRUNT_CEASEFIRE|GRUNT_COMBATCRAZY|"
     "GRUNT_CONTACT|GRUNT_DIE|GRUNT_FRIENDLYFIRE|GRUNT_KILLHOPPER|GRUNT_KILLWARRIOR|"
     "GRUNT_LOOKPLAYER|GRUNT_LOOKPLAYERATTACK|GRUNT_LOWHEALTH|GRUNT_OPENFIRE|"
     "GRUNT_THROWFRAG|GRUNT_WOUNDED|GRUNT_MANDOWN|GRUNT_IDLECHAT|"
     "GRUNT_GETOUTOFDROPSHIP|GRUNT_GREATSHOT|GRUNT_THANKPLAYER|GRUNT_SALUTE|"
     "GRUNT_OVERRUN|GRUNT_SUSPENSE|GRUNT_INCOMING_FIRE|GRUNT_WARN_LEFT|"
     "GRUNT_WARN_RIGHT|GRUNT_WARN_FRONT|GRUNT_WARN_REAR|GRUNT_WARN_BLASTER|"
     "GRUNT_WARN_CHARIOT|GRUNT_WARN_CLIFFMITES|GRUNT_WARN_HOPPER|GRUNT_WARN_PLASMA|"
     "GRUNT_WARN_RHINO|GRUNT_WARN_RIPPLER|GRUNT_WARN_FIREFLY|GRUNT_WARN_SENTINELS|"
     "GRUNT_WARN_SHARD|GRUNT_WARN_SPIT|GRUNT_WARN_TANKER|GRUNT_WARN_TIGER|"
     "LEADER_COMEONYOUAPES|PSIOPS_FEELTHEFORCE|COMMANDER_HAVEAMEDALSONNY|"
     "SEXYDROPSHIP_WANTCOFFEE|MARAUDER_GETSOME|MEDIC_HAVESOMEMORPHINE|"
     "MECHANIC_SEENMYHUGETOOL|COMMS_TESTING"},
    {"eAIWeaponType", EnumTableOf<eAIWeaponType>(), 16,
     "AIWT_MORITIA_MK4|AIWT_MORITIA_MK2_SHOTGUN|AIWT_MORITIA_MK2_GRENADE|"
     "AIWT_HEAVY_SHOTGUN|AIWT_MORITIA_MK2_ZOOM|AIWT_MORITIA_MK2_CARBINE|"
     "AIWT_ROCKET_LAUNCHER|AIWT_RAILGUN|AIWT_MISSILE_LAUNCHER|AIWT_PSIOP_FAKE|"
     "AIWT_NUMCARRIEDWEAPS|AIWT_STATIC_SINGLE|AIWT_STATIC_DOUBLE|AIWT_STATIC_NUKE|"
     "AIWT_NONE|AIWT_NUM"},
    {"eAIWeapMode", EnumTableOf<eAIWeapMode>(), 19,
     "AIWEAPMODE_NOOWNER|AIWEAPMODE_PICKUP|AIWEAPMODE_INHAND|AIWEAPMODE_FIRE1|"
     "AIWEAPMODE_FIRE2|AIWEAPMODE_MODE12|AIWEAPMODE_INHAND2|AIWEAPMODE_MODE21|"
     "AIWEAPMODE_RELOAD|AIWEAPMODE_OFFSCREEN1|AIWEAPMODE_OFFSCREEN2|"
     "AIWEAPMODE_OFFSCREEN3|AIWEAPMODE_PUTONBACK|AIWEAPMODE_STOWED|"
     "AIWEAPMODE_TAKEOFFBACK|AIWEAPMODE_THROWAWAY|AIWEAPMODE_OBSTRUCTED_PUTONBACK|"
     "AIWEAPMODE_OBSTRUCTED_STOWED|AIWEAPMODE_OBSTRUCTED_TAKEOFFBACK"},
    {"eDoorState", EnumTableOf<eDoorState>(), 5,
     "DOORSTATE_CLOSED|DOORSTATE_OPENING|DOORSTATE_OPENED|DOORSTATE_CLOSING|"
     "DOORSTATE_NUM"},
    {"eLiftState", EnumTableOf<eLiftState>(), 5,
     "LIFTSTATE_AT_BOTTOM|LIFTSTATE_GOING_UP|LIFTSTATE_AT_TOP|LIFTSTATE_GOING_DOWN|"
     "LIFTSTATE_NUM"},
    {"eSwitchState", EnumTableOf<eSwitchState>(), 5,
     "SWITCHSTATE_OFF|SWITCHSTATE_SWITCHINGON|SWITCHSTATE_ON|"
     "SWITCHSTATE_SWITCHINGOFF|SWITCHSTATE_NUM"},
    {"eObjectiveState", EnumTableOf<eObjectiveState>(), 7,
     "No state|Preamble|Main|Success|Partial failure|Total failure|Complete"},
    {"ePositionTarget", EnumTableOf<ePositionTarget>(), 3, "None|WorldPosition|WorldObject"},
    {"eGameAction", EnumTableOf<eGameAction>(), 51,
     "ACTION_MOVEFORWARD|ACTION_MOVEBACKWARD|ACTION_STRAFELEFT|ACTION_STRAFERIGHT|"
     "ACTION_MOVEUP|ACTION_MOVEDOWN|ACTION_LOOKUP|ACTION_LOOKDOWN|ACTION_LOOKLEFT|"
     "ACTION_LOOKRIGHT|ACTION_JUMP|ACTION_DUCK|ACTION_FIREPRIMARY|"
     "ACTION_FIRESECONDARY|ACTION_RELOAD|ACTION_WEAPON1|ACTION_WEAPON2|"
     "ACTION_WEAPON3|ACTION_WEAPON4|ACTION_WEAPON5|ACTION_WEAPON6|ACTION_WEAPON7|"
     "ACTION_WEAPON8|ACTION_WEAPON9|ACTION_WEAPON0|ACTION_NEXTWEAPON|"
     "ACTION_PREVWEAPON|ACTION_GRENADE|ACTION_TOGGLETORCH|ACTION_ISSUECOMMAND|"
     "ACTION_TALKTOENTITY|ACTION_ACTIVATEOBJECT|ACTION_OPENMENU|ACTION_MENUUP|"
     "ACTION_MENUDOWN|ACTION_MENURIGHT|ACTION_MENULEFT|ACTION_MENUSELECT|"
     "ACTION_MENUCANCEL|ACTION_TOGGLEY|ACTION_PAUSEGAME|ACTION_TURBOBOOTS|"
     "ACTION_LAUNCHMENU|ACTION_FRAMEADVANCE|ACTION_PAUSENOMENU|ACTION_WEAPONSHIFT|"
     "ACTION_USEITEM|ACTION_SHOWINFO|ACTION_TAKESCREENSHOT|ACTION_MPCHAT|"
     "ACTION_MPTEAMCHAT"},
    {"eGameInfoType", EnumTableOf<eGameInfoType>(), 5,
     "GITYPE_SINGLEPLAYER|GITYPE_MULTIPLAYER|GITYPE_SINGLEPLAYER_EXTRAS|"
     "GITYPE_MULTIPLAYER_EXTRAS|GITYPE_NUM_TYPES"},
    {"eSpeechPriority", EnumTableOf<eSpeechPriority>(), 3,
     "Low Priority|Medium Priority|High Priority"},
    {"eUIUnlockableExtraType", EnumTableOf<eUIUnlockableExtraType>(), 5,
     "UIUNLOCKABLE_TYPE_NONE|UIUNLOCKABLE_TYPE_IMAGE|UIUNLOCKABLE_TYPE_MOVIE|"
     "UIUNLOCKABLE_TYPE_LEVEL|UIUNLOCKABLE_TYPE_NUM_TYPES"},
    {"eUIUnlockableHow", EnumTableOf<eUIUnlockableHow>(), 13,
     "UIUNLOCKABLE_UNLOCKBYNONE|UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE|"
     "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_EASY|"
     "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_NORMAL|"
     "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_HARD|"
     "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE|"
     "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_EASY|"
     "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_NORMAL|"
     "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_HARD|"
     "UIUNLOCKABLE_UNLOCKBYCAMPAIGNSCORE|UIUNLOCKABLE_UNLOCKBYLEVELATTACKSCORE|"
     "UIUNLOCKABLE_UNLOCKBYAIACTION|UIUNLOCKABLE_UNLOCKBY_NUM_METHODS"},
    {"eEnvironmentalFXPreset", EnumTableOf<eEnvironmentalFXPreset>(), 26,
     "None|Plain|Padded Cell|Room|Bathroom|Living Room|Stone Room|Auditorium|"
     "Concert Hall|Cave|Arena|Hangar|Hallway|Stone Corridor|Alley|Forest|City|"
     "Mountains|Quarry|Generic|SewerPipe|Underwater|Drugged|Dizzy|Psychotic|Unused "},
    {"eLightPriority", EnumTableOf<eLightPriority>(), 5, "Lowest|Low|Normal|High|Highest"},
    {"eLightInfluence", EnumTableOf<eLightInfluence>(), 3, "Terrain|Models|Both"},
    {"eRenModelType", EnumTableOf<eRenModelType>(), 4, "Generic|Terrain|Instanced|FirstPerson"},
    {"eShaderRenderMode", EnumTableOf<eShaderRenderMode>(), 3, "Disable|Lines|Normal"},
    {"eParticleRenderTargets", EnumTableOf<eParticleRenderTargets>(), 3, "SCREEN|GLOW|DISTORT"},
    {"eSoundGroupName", EnumTableOf<eSoundGroupName>(), 3, "Special FX|Music|Speech"},
    {"eAIAmmoType", EnumTableOf<eAIAmmoType>(), 9,
     "AIAT_NONE|AIAT_BULLET|AIAT_GRENADE|AIAT_SHOTGUN|AIAT_ROCKET|AIAT_MISSILE|"
     "AIAT_SLUG|AIAT_HANDGRENADE|AIAT_NUM"},
    {"eAISpecialMode", EnumTableOf<eAISpecialMode>(), 12,
     "AISM_NONE|AISM_PLAYANIM|AISM_OUTOFGROUND|AISM_JUMP|AISM_BEENHIT|"
     "AISM_TANKERBUGL2|AISM_VEHICLELAND|AISM_VEHICLETAKEOFF|AISM_DROPSHIPFLYTOHOVER|"
     "AISM_DROPSHIPHOVER|AISM_DROPSHIPHOVERTOLAND|AISM_MANSTATICGUN"},
    {"eAnimationMethod", EnumTableOf<eAnimationMethod>(), 2, "STANDARD|SKELETAL"},
    {"eInterpolationMethod", EnumTableOf<eInterpolationMethod>(), 2, "NEAREST_KEY|LINEAR"},

    {"eCollidableType", EnumTableOf<eCollidableType>(), 4,
     "COLLIDABLE_NONE|COLLIDABLE_BOUNDINGBOX|COLLIDABLE_BONEBOXES|COLLIDABLE_POLYGON"},
};

// Checks each table in both directions, value to name and name to value, and then just outside
// both ends.
TEST(EnumTables, EveryTableInFull) {
    // Notices a row lost from or added to the listing, which the loop below could not tell, since
    // it goes through whatever rows there are.
    EXPECT_EQ(std::size(kListings), 42u);  // the 41 tables of scripts, and the collidable types
    for (const Listing& listing : kListings) {
        // Puts the enumeration's name into the message of each failure below, which would
        // otherwise show just a value and two texts.
        SCOPED_TRACE(listing.enumeration);
        const std::vector<std::string> names = Split(listing.names);
        // Both counts are ASSERTs because the loop indexes names up to listing.count, and a
        // shorter list would be read past its end. A failure here ends the whole test, so the
        // tables after it are not checked in that run.
        ASSERT_EQ(int(names.size()), listing.count);
        ASSERT_EQ(listing.table.GetCount(), listing.count);
        for (int i = 0; i < listing.count; ++i) {
            // Compared as exact text, so letter case and the blank that ends "Unused " count.
            EXPECT_EQ(listing.table.GetText(i), names[size_t(i)]) << "value " << i;
            // The interned form has to be the same name as the one made here from the listing's
            // text.
            EXPECT_EQ(listing.table.GetName(i), InternedName(names[size_t(i)]));
            // The way back from name to value. It can hold for every i only while no name appears
            // twice in one table, since Find gives a single value for a text.
            EXPECT_EQ(listing.table.Find(names[size_t(i)]), i);
        }
        // One past the last value and one before the first both have to give an empty text. For
        // eLightInfluence, with 3 names, these are the values 3 and -1.
        EXPECT_EQ(listing.table.GetText(listing.count), "");
        EXPECT_EQ(listing.table.GetText(-1), "");
    }
}

// States the three highest counts a second time, apart from the listing, so that a change to one
// of these tables has to be made here as well as in its row.
TEST(EnumTables, TheLargestTables) {
    EXPECT_EQ(EnumTableOf<eGameAction>().GetCount(), 51);
    EXPECT_EQ(EnumTableOf<eHumanSpeechSet>().GetCount(), 49);
    EXPECT_EQ(EnumTableOf<eAITypeID>().GetCount(), 39);
}

// Looks at the numbers stored before main. Asking the tables again at this point would prove
// nothing about start-up, because by now all static initialisers have run. The stored values are
// constants, so a table that was empty when they were read would still show here.
TEST(EnumTables, ExistBeforeAnyoneAsks) {
    EXPECT_EQ(g_EarlyActionCount, 51);
    EXPECT_EQ(g_EarlyLastAction, 50);
    EXPECT_EQ(g_EarlyBlankName, 25);
}

// One read through a property of the enumeration: the value before, the text, whether it is
// taken, and the value after.
struct ReadCase {
    // Several rows share a description, so the trace in the loop adds the text that was read.
    const char* what;
    // Pointing to the common base lets properties of different enumerations stand in one list. The
    // objects are locals of the test, which outlive the list; nothing is owned here.
    PQVariableEnumBase* variable;
    // Where the text is taken this differs from after, so the change can be seen; where it is
    // refused the two are equal. The refused rows that start from 1 or 3 also tell a value left
    // alone from one reset to 0.
    int start;
    const char* text;
    bool taken;
    // The index of the name in its own table: "AIALERT_ATTACK" is the third name of eAIAlert, so
    // 2. A refused text must leave the start value in place.
    int after;
};

// Each property looks texts up in the table of its own enumeration. "MULTIWAYPOINT_NETWORK"
// therefore gives 2 through babyPlasma and 1 through babyTanker, although both properties are
// called Special_Mode. "Normal" is a name in eLightPriority and eShaderRenderMode but not in
// eObjectiveState, so objective refuses it and stays at 3.
TEST(EnumTables, ReadsByExactName) {
    PQVariableEnum<eAIAlert> alert("Alert");
    PQVariableEnum<eEnvironmentalFXPreset> reverb("EnvironmentalFX");
    PQVariableEnum<eAIMarkerBoxType> marker("Type");
    PQVariableEnum<eAIWeaponType> weapon("WeaponType");
    PQVariableEnum<eDoorState> door("DoorState");
    PQVariableEnum<eAIBabyPlasmaBugSpecialMode> babyPlasma("Special_Mode");
    PQVariableEnum<eAIBabyTankerBugSpecialMode> babyTanker("Special_Mode");
    PQVariableEnum<eObjectiveState> objective("FailState");
    const ReadCase cases[] = {
        {"a name", &alert, 0, "AIALERT_ATTACK", true, 2},
        {"letter case counts", &alert, 1, "aialert_attack", false, 1},
        {"no number for a name", &alert, 1, "2", false, 1},
        {"no blank around a name", &alert, 1, " AIALERT_ATTACK", false, 1},
        {"a trailing blank is part of the name", &reverb, 3, "Unused ", true, 25},
        {"the name without its blank", &reverb, 3, "Unused", false, 3},
        {"a name with a blank inside", &reverb, 0, "Padded Cell", true, 2},
        {"the later marker spelling", &marker, 0, "AIBMT_BUGFLYERZONE", true, 6},
        {"the other spelling", &marker, 0, "AIMBT_BUGFLYERZONE", false, 0},
        {"a closing name", &weapon, 0, "AIWT_NUM", true, 15},
        {"the carried count", &weapon, 0, "AIWT_NUMCARRIEDWEAPS", true, 10},
        {"another closing name", &door, 0, "DOORSTATE_NUM", true, 4},
        {"one text in two tables", &babyPlasma, 2, "NONE", true, 0},
        {"one text in two tables", &babyTanker, 1, "NONE", true, 0},
        {"two values for one text", &babyPlasma, 0, "MULTIWAYPOINT_NETWORK", true, 2},
        {"two values for one text", &babyTanker, 0, "MULTIWAYPOINT_NETWORK", true, 1},
        {"a name of another table", &objective, 3, "Normal", false, 3},
        {"an empty text", &objective, 3, "", false, 3},
    };
    // The rows share variables, so each one first sets its own start value; that keeps a row's
    // result independent of the rows before it and lets them be reordered.
    for (const ReadCase& c : cases) {
        // The quotes make a blank at either end of the text visible in a failure message, which
        // matters for " AIALERT_ATTACK" and "Unused ".
        SCOPED_TRACE(std::string(c.what) + ": \"" + c.text + "\"");
        c.variable->SetValue(c.start);
        EXPECT_EQ(c.variable->FromString(c.text, false), c.taken);
        // Checked for refused texts as well, since a false result alone would not show that the
        // value was left untouched.
        EXPECT_EQ(c.variable->GetIndex(), c.after);
    }
    // And back: the value writes as its name.
    alert.Set(AIALERT_ATTACK);
    // The last row for alert leaves it at 1, so this name has to come from the Set just above and
    // not from a value that was already there.
    EXPECT_EQ(alert.ToString(), "AIALERT_ATTACK");
    reverb.Set(ENVFX_UNUSED);
    // The blank has to survive writing: "Unused" without it is refused when read, as a row above
    // shows, so a trimmed text could not be read back.
    EXPECT_EQ(reverb.ToString(), "Unused ");
}

}  // namespace
