// The fixed names from which the application, the session and the pack code build every data
// and user path: folder names, file extensions, difficulty words and a few fixed object and
// level names. They never change while the program runs.
#pragma once

namespace gnames {

// ---- Folder names ----------------------------------------------------------------------------
// Installation folders (below the data root).
inline constexpr char kProductFolder[] = "OV";  // also the name of the pack root
inline constexpr char kGlobalsFolder[] = "Globals";
inline constexpr char kScriptsFolder[] = "Scripts";
inline constexpr char kNewLevelFolder[] = "NewLevel";
inline constexpr char kModelsFolder[] = "Models";
inline constexpr char kBackupFolder[] = "Backup";
inline constexpr char kTempFolder[] = "Temp";
inline constexpr char kQuicksaveFolder[] = "_Quicksave";
inline constexpr char kArtAssetsFolder[] = "ArtAssets";
inline constexpr char kTexturesFolder[] = "Textures";
inline constexpr char kUserInterfaceFolder[] = "UserInterface";
inline constexpr char kDecalsFolder[] = "Decals";
inline constexpr char kSettingOverridesFolder[] = "SettingOverrides";
// User folders (below the user's documents folder).
inline constexpr char kPublisherFolder[] = "Tolvenar";
inline constexpr char kUserProductFolder[] = "OVS";
inline constexpr char kProfilesFolder[] = "Profiles";
inline constexpr char kSavesFolder[] = "Saves";
inline constexpr char kSettingsFolder[] = "Settings";
inline constexpr char kScreenshotsFolder[] = "Screenshots";
inline constexpr char kMovieStillsFolder[] = "MovieStills";
// Stand-ins until the application knows the level and the user's documents folder.
inline constexpr char kLevelFolderPlaceholder[] = "<setleveldir>";
inline constexpr char kUserFolderPlaceholder[] = "<setuserdir>";

// Sub-folders used by the application's path builders.
inline constexpr char kStringsFolder[] = "strings";
inline constexpr char kLoadingFolder[] = "loading";
inline constexpr char kLevelsFolder[] = "levels";
inline constexpr char kMoviesFolder[] = "movies";
inline constexpr char kCreditsFolder[] = "credits";

// ---- File extensions -------------------------------------------------------------------------
inline constexpr char kInstancesStaticExt[] = ".instancesstatic";
inline constexpr char kInstancesExt[] = ".instances";
inline constexpr char kResourcesExt[] = ".resources";
inline constexpr char kStatsExt[] = ".stats";
inline constexpr char kLevelExt[] = ".level";
inline constexpr char kGameInfoExt[] = ".gameinfo";
inline constexpr char kPackExt[] = ".brsk";
// Declared beside the others; nothing in the game reads them.
inline constexpr char kSessionExt[] = ".session";
inline constexpr char kInstObjsExt[] = ".instobjs";
inline constexpr char kPQXExt[] = ".PQX";
inline constexpr char kPQTExt[] = ".PQT";
inline constexpr char kCompScrExt[] = ".compscr";
inline constexpr char kEditorName[] = "EDITOR";

// ---- Other names -----------------------------------------------------------------------------
inline constexpr char kEasyDifficulty[] = "easydiff";
inline constexpr char kMediumDifficulty[] = "mediumdiff";
inline constexpr char kHardDifficulty[] = "harddiff";
inline constexpr char kSettingsFileName[] = "global.settings";
inline constexpr char kDefaultProfileName[] = "DEFAULT";
inline constexpr char kUserInterfaceLevel[] = "Level_UserInterface";
inline constexpr char kCommonPackRoot[] = "OV\\Common";

// Display names of the mouse-axis input bindings and of an unbound entry.
inline constexpr char kMouseAxisX[] = "Mouse Axis X";
inline constexpr char kMouseAxisY[] = "Mouse Axis Y";
inline constexpr char kMouseAxisZ[] = "Mouse Axis Z";
inline constexpr char kUnboundInput[] = "NONE";

// The difficulty word of a profile's difficulty: "easydiff" for 0, "harddiff" for 2 and
// "mediumdiff" for any other value.
const char* DifficultyName(int difficulty);

}  // namespace gnames
