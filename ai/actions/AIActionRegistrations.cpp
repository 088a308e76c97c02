// The builders of the script-action classes, in one place and in the order the level tools list
// them, so that they come into being in that order at start-up (the linker would order builders
// spread over several files as it pleases) and go in the reverse order at exit. Every key is in
// place before the first level is read. Each builder's flag is 0.
//
// The action list, the three events the actions queue and the bug that the same tools list with
// them are registered beside their classes in ai/ and ai/bugs/, which sit below this folder.
// No other file of this folder registers a builder: a new class is entered here, at its place.
#include "ai/actions/AIActionsBugs.h"
#include "ai/actions/AIActionsControl.h"
#include "ai/actions/AIActionsEntity.h"
#include "ai/actions/AIActionsEnvironment.h"
#include "ai/actions/AIActionsHuman.h"
#include "ai/actions/AIActionsInterface.h"
#include "ai/actions/AIActionsMarker.h"
#include "ai/actions/AIActionsMechanism.h"
#include "ai/actions/AIActionsModel.h"
#include "ai/actions/AIActionsMounted.h"
#include "ai/actions/AIActionsObjectLife.h"
#include "ai/actions/AIActionsPlacement.h"
#include "ai/actions/AIActionsPlayer.h"
#include "ai/actions/AIActionsSound.h"
#include "ai/actions/AIActionsSpawning.h"
#include "ai/actions/AIActionsSquad.h"
#include "ai/actions/AIActionsVehicles.h"
#include "ai/actions/AIActionsView.h"
#include "ai/actions/AIConditional.h"
#include "core/Builder.h"

// Makes the script-action classes available for building by key, with one builder object per
// entry. The builders are constructed during static initialisation, from the top line to the
// bottom one, an order C++ promises only inside a single translation unit. The sequence follows
// the tools' list and not the grouping of the headers, so related classes can stand far apart. An
// entry needs its class declared by one of the headers included above.
PQ_REGISTER_BUILDER(AIA_Script);
PQ_REGISTER_BUILDER(AIA_Delete);
PQ_REGISTER_BUILDER(AIA_SetActive);
PQ_REGISTER_BUILDER(AIA_SetInactive);
// These two are for spawn groups. The pair for spawners, AIA_Spawner_StartSpawning and
// AIA_Spawner_StopSpawning, is made of separate classes with entries further down.
PQ_REGISTER_BUILDER(AIA_SpawnGroup_StartSpawning);
PQ_REGISTER_BUILDER(AIA_SpawnGroup_StopSpawning);
PQ_REGISTER_BUILDER(AIA_Entity_SetMode);
PQ_REGISTER_BUILDER(AIA_Entity_SetAlert);
PQ_REGISTER_BUILDER(AIA_Entity_SetWaypoint);
// The argument has to match the class name exactly as its header declares it, so the spelling
// can't be changed here alone.
PQ_REGISTER_BUILDER(AIA_Entity_SetVunerability);
PQ_REGISTER_BUILDER(AIA_Entity_SetAvoidance);
PQ_REGISTER_BUILDER(AIA_Entity_SetCheckGradient);
PQ_REGISTER_BUILDER(AIA_Entity_Jump);
PQ_REGISTER_BUILDER(AIA_Entity_ForcePos);
PQ_REGISTER_BUILDER(AIA_Entity_ForceAngle);
PQ_REGISTER_BUILDER(AIA_Entity_SetTarget);
// The counterpart, AIA_Entity_AddHealthBar, is entered much further down. Bringing the two
// together would move one of them in the construction order.
PQ_REGISTER_BUILDER(AIA_Entity_RemoveHealthBar);
PQ_REGISTER_BUILDER(AIA_Entity_SetStickToWaypoints);
PQ_REGISTER_BUILDER(AIA_Entity_Kill);
PQ_REGISTER_BUILDER(AIA_Entity_SetHealth);
PQ_REGISTER_BUILDER(AIA_Entity_SetTargettable);
// The five AIA_Warrior_ actions look for an AIBugWarriorBase, so one entry serves every kind of
// warrior and no kind needs a registration of its own.
PQ_REGISTER_BUILDER(AIA_Warrior_SetZigzag);
PQ_REGISTER_BUILDER(AIA_Warrior_SetWPNarrow);
PQ_REGISTER_BUILDER(AIA_Warrior_SetMaxSpeed);
PQ_REGISTER_BUILDER(AIA_Warrior_SetIgnoreRadius);
PQ_REGISTER_BUILDER(AIA_Warrior_SwitchOverrideAnimSet);
// The two roar actions differ in whom they accept: this one handles both AIBugWarriorRoyal and
// AIBugWarriorRoyalX, the next one only the former.
PQ_REGISTER_BUILDER(AIA_WarriorRoyal_SonicRoar);
PQ_REGISTER_BUILDER(AIA_WarriorRoyal_SonicRoarAttack);
// This class derives straight from AIAction and declares its own target property, unlike the
// warrior actions above. The base makes no difference to how it is registered.
PQ_REGISTER_BUILDER(AIA_PlasmaBug_SetSpecialMode);
PQ_REGISTER_BUILDER(AIA_PlayAnim);
PQ_REGISTER_BUILDER(AIA_CameraShake);
PQ_REGISTER_BUILDER(AIA_SetAsViewpoint);
PQ_REGISTER_BUILDER(AIA_SetViewFade);
PQ_REGISTER_BUILDER(AIA_ChatScriptStart);
PQ_REGISTER_BUILDER(AIA_PlaySound);
PQ_REGISTER_BUILDER(AIA_QueueSpeech);
PQ_REGISTER_BUILDER(AIA_LaunchMenu);
// The action accepts any AIBugFlyerBase, which is wider than the class name suggests.
PQ_REGISTER_BUILDER(AIA_Hopper_SetFlightSpeed);
PQ_REGISTER_BUILDER(AIA_Dropship_SetFlightSpeed);
PQ_REGISTER_BUILDER(AIA_Dropship_Takeoff);
PQ_REGISTER_BUILDER(AIA_Dropship_Landing);
PQ_REGISTER_BUILDER(AIA_Dropship_HoverMoveWP);
PQ_REGISTER_BUILDER(AIA_Model_SetRender);
PQ_REGISTER_BUILDER(AIA_SetPhysicsControlled);
PQ_REGISTER_BUILDER(AIA_PhysicsKicker);
PQ_REGISTER_BUILDER(AIA_Bomber_DropBomb);
// Its target is another action, whose percent chance it changes, and not an object in the world.
PQ_REGISTER_BUILDER(AIA_Action_SetChance);
PQ_REGISTER_BUILDER(AIA_Player_AddVelocity);
PQ_REGISTER_BUILDER(AIA_Player_SetVelFactor);
PQ_REGISTER_BUILDER(AIA_Player_SetLadder);
PQ_REGISTER_BUILDER(AIA_Human_SwitchWeapon);
PQ_REGISTER_BUILDER(AIA_Human_PlayAnimLoop);
PQ_REGISTER_BUILDER(AIA_Human_SetNextPointAccurate);
PQ_REGISTER_BUILDER(AIA_Human_SetKneeling);
PQ_REGISTER_BUILDER(AIA_Human_Gib);
// The squad has a class of its own for this, AIA_Squad_GoToHotSpots, with a separate entry below.
PQ_REGISTER_BUILDER(AIA_Human_GoToHotSpots);
PQ_REGISTER_BUILDER(AIA_Human_StopGoToHotSpots);
PQ_REGISTER_BUILDER(AIA_Human_SetMaxSpeed);
PQ_REGISTER_BUILDER(AIA_Human_SetCanBreakIgnore);
PQ_REGISTER_BUILDER(AIA_Human_SetGunState);
PQ_REGISTER_BUILDER(AIA_Human_SetPersonalGrenadeChance);
PQ_REGISTER_BUILDER(AIA_Human_SetPersonalAttractTurnChance);
PQ_REGISTER_BUILDER(AIA_Human_SetPersonalKneelChance);
PQ_REGISTER_BUILDER(AIA_Human_SetSentryMode);
PQ_REGISTER_BUILDER(AIA_Human_TurnToFaceAngle);
PQ_REGISTER_BUILDER(AIA_Human_TurnToFaceObject);
PQ_REGISTER_BUILDER(AIA_Human_DoSalute);
// Not to be confused with AIA_Switch_SwitchOn and AIA_Switch_SwitchOff below, which are different
// classes and the only ones here with a second key.
PQ_REGISTER_BUILDER(AIA_SwitchOnOff);
PQ_REGISTER_BUILDER(AIA_ClearUpDeadBodies);
PQ_REGISTER_BUILDER(AIA_MusicStart);
PQ_REGISTER_BUILDER(AIA_MusicStop);
PQ_REGISTER_BUILDER(AIA_MusicVolume);
PQ_REGISTER_BUILDER(AIA_MusicFadeTo);
PQ_REGISTER_BUILDER(AIA_MusicCrossfade);
PQ_REGISTER_BUILDER(AIA_StampedeRumble);
PQ_REGISTER_BUILDER(AIA_StampedeRumbleReqVolModifier);
PQ_REGISTER_BUILDER(AIA_Switch_SwitchOn);
// A second key for the class registered on the line before. A level that names the action by
// either key gets the same AIA_Switch_SwitchOn, so dropping this line would leave data that uses
// the SetStateOn key without a builder.
PQ_REGISTER_BUILDER_ALIAS(AIA_Switch_SwitchOn, "class_AIA_Switch_SetStateOn");
PQ_REGISTER_BUILDER(AIA_Switch_SwitchOff);
// The same arrangement for switching off: two keys, one class. The key string is matched against
// level data, so it has to stay exactly as it is.
PQ_REGISTER_BUILDER_ALIAS(AIA_Switch_SwitchOff, "class_AIA_Switch_SetStateOff");
PQ_REGISTER_BUILDER(AIA_Group_ApplyActions);
PQ_REGISTER_BUILDER(AIA_ObjectiveMarker_SetPos);
PQ_REGISTER_BUILDER(AIA_Player_EnableWeapon);
PQ_REGISTER_BUILDER(AIA_Player_DisableWeapon);
PQ_REGISTER_BUILDER(AIA_Player_SwitchTorch);
PQ_REGISTER_BUILDER(AIA_Player_EnableTorch);
PQ_REGISTER_BUILDER(AIA_StaticGun_SetDestroyed);
PQ_REGISTER_BUILDER(AIA_DustStorm);
PQ_REGISTER_BUILDER(AIA_HUDDisplay);
PQ_REGISTER_BUILDER(AIA_SetPosFromObject);
PQ_REGISTER_BUILDER(AIA_AmbientSoundObject_Start);
PQ_REGISTER_BUILDER(AIA_AmbientSoundObject_Stop);
// This class and the next share a property name but steer different bugs, each with its own set of
// special modes, so one can't stand in for the other.
PQ_REGISTER_BUILDER(AIA_BabyPlasma_UseMultiLinkWaypoints);
PQ_REGISTER_BUILDER(AIA_BabyTanker_UseMultiLinkWaypoints);
PQ_REGISTER_BUILDER(AIA_Counter_SetValue);
PQ_REGISTER_BUILDER(AIA_Counter_IncrementValue);
PQ_REGISTER_BUILDER(AIA_Counter_DecrementValue);
PQ_REGISTER_BUILDER(AIA_DeleteGroup);
PQ_REGISTER_BUILDER(AIA_Dropship_Descend);
PQ_REGISTER_BUILDER(AIA_Dropship_Ascend);
PQ_REGISTER_BUILDER(AIA_Dropship_Disembark);
PQ_REGISTER_BUILDER(AIA_Entity_AddHealthBar);
PQ_REGISTER_BUILDER(AIA_Lift_Up);
PQ_REGISTER_BUILDER(AIA_Lift_Down);
PQ_REGISTER_BUILDER(AIA_Light_On);
PQ_REGISTER_BUILDER(AIA_Light_Off);
PQ_REGISTER_BUILDER(AIA_Spawner_StartSpawning);
PQ_REGISTER_BUILDER(AIA_Spawner_StopSpawning);
PQ_REGISTER_BUILDER(AIA_Squad_AddMember);
PQ_REGISTER_BUILDER(AIA_Squad_RemoveMember);
// As with the other entries, the spelling here and in AIA_Squad_Detatch is that of the declared
// class.
PQ_REGISTER_BUILDER(AIA_Squad_AttatchOnPath);
PQ_REGISTER_BUILDER(AIA_Squad_Detatch);
PQ_REGISTER_BUILDER(AIA_Squad_GoToHotSpots);
PQ_REGISTER_BUILDER(AIA_Squad_SetFormation);
PQ_REGISTER_BUILDER(AIA_Squad_SetFormationSpacing);
PQ_REGISTER_BUILDER(AIA_Squad_SetWayPoint);
PQ_REGISTER_BUILDER(AIA_Squad_SetMode);
PQ_REGISTER_BUILDER(AIA_Squad_SaySpeechBank);
PQ_REGISTER_BUILDER(AIA_Door_Open);
PQ_REGISTER_BUILDER(AIA_Door_Close);
PQ_REGISTER_BUILDER(AIA_Door_LockOpen);
PQ_REGISTER_BUILDER(AIA_Door_LockClosed);
PQ_REGISTER_BUILDER(AIA_Conversation_Start);
PQ_REGISTER_BUILDER(AIA_Conversation_Stop);
PQ_REGISTER_BUILDER(AIA_StaticNukeLauncher_Fire);
PQ_REGISTER_BUILDER(AIA_Camera_SetSpeed);
PQ_REGISTER_BUILDER(AIA_EnableSpeechBank);
PQ_REGISTER_BUILDER(AIA_PortalOnOff);
PQ_REGISTER_BUILDER(AIA_LightUpdateContexts);
// The last four carry the prefix AIC_ instead of AIA_. AIA_Script takes an AIConditional for its
// IF_Conditional property and picks one of its two lists by the result.
PQ_REGISTER_BUILDER(AIC_Entity_IsAlive);
PQ_REGISTER_BUILDER(AIC_Counter_Equals);
PQ_REGISTER_BUILDER(AIC_Counter_LessThan);
PQ_REGISTER_BUILDER(AIC_Counter_MoreThan);
