// Program-wide constants and containers that exist from start-up to exit: the file names and
// layout numbers that the user interface reads, the start-up movies, a few tables of interned
// names, and the timer that paces the loading screens. Each file name is joined to its folder
// by the code that uses it. Other program-wide values live with their owners: the path
// separator is kPathSeparator (core/DirectoryNode.h) and the reader's list of built objects is
// LoadedObjectList() (core/TextObjectReader.h).
#pragma once

#include <string>
#include <vector>

#include "core/InternedName.h"

class Timer;

namespace startup {

// ---- File names of the user interface --------------------------------------------------------
// In the global scripts folder.
inline constexpr char kUIStringTableScript[] = "Global_UIStringTable.resources";
inline constexpr char kUIAudioScript[] = "Global_UIAudio.resources";
// In the user-interface folder.
inline constexpr char kUITextureAtlas[] = "ui01.tga";
inline constexpr char kUIMissingTexture[] = "missing_texture.dds";  // for names that do not resolve
inline constexpr char kUIBackgroundMovie[] = "uibackground.avi";    // the menus' looping backdrop
// Given to the fonts as they stand.
inline constexpr char kFont1Texture[] = "font01.dds";
inline constexpr char kFont1Glyphs[] = "font01.dat";
inline constexpr char kFont2Texture[] = "font02.dds";
inline constexpr char kFont2Glyphs[] = "font02.dat";
// In the language's movie folder.
inline constexpr char kIntroMovie[] = "intro.avi";  // after the difficulty of a new campaign
inline constexpr char kOutroMovie[] = "outro.avi";  // from the campaign score screen
// The name of the credits text.
inline constexpr char kCreditsName[] = "credits";

// ---- Save games ------------------------------------------------------------------------------
// In the saves folder: the frame shown when the game was paused, which a save takes its
// thumbnail from (deleted on resuming), and the extension of the save records.
inline constexpr char kSaveThumbnailName[] = "_SAVTMP_.DDS";
inline constexpr char kSaveExtension[] = ".SAV";

// ---- Start-up movies -------------------------------------------------------------------------
enum eMovieFolder {
    MOVIEFOLDER_USERINTERFACE = 0,  // the user-interface folder
    MOVIEFOLDER_LANGUAGE = 1,       // the current language's movie folder
};

struct StartupMovie {
    const char* fileName;
    eMovieFolder folder;
    bool inDemonstration;  // false: left out of the demonstration build
};

inline constexpr char kPublisherLogoMovie[] = "publisher_logo.avi";
inline constexpr char kCorporateMovie[] = "corporate.avi";
inline constexpr char kGraphicsVendorMovie[] = "chipmaker.avi";
inline constexpr char kStudioLogoMovie[] = "studio_logo.avi";
inline constexpr char kProductLogoMovie[] = "tolvenar_logo.avi";

// In playing order: publisher, corporate, graphics vendor, studio, product. Skipped as a whole
// when the command line asks for no movies.
inline constexpr int kStartupMovieCount = 5;
extern const StartupMovie kStartupMovies[kStartupMovieCount];

// ---- Layout numbers of the user interface ----------------------------------------------------
// In the 1024-unit-wide space of the user interface; the multiplayer lobby places its columns
// and rows with them. Each is 1024 times the float of the fraction in its name.
inline constexpr float kUIWidth = 1024.0f;
inline constexpr float kUIWidth006 = kUIWidth * 0.06f;    // 61.44
inline constexpr float kUIWidth026 = kUIWidth * 0.26f;    // 266.24
inline constexpr float kUIWidth0325 = kUIWidth * 0.325f;  // 332.8
inline constexpr float kUIWidth039 = kUIWidth * 0.39f;    // 399.36
inline constexpr float kUIWidth0445 = kUIWidth * 0.445f;  // 455.68
inline constexpr float kUIWidth0475 = kUIWidth * 0.475f;  // 486.4
inline constexpr float kUIWidth075 = kUIWidth * 0.75f;    // 768.0

// ---- Default texts of the user-interface widgets ---------------------------------------------
// Eight wide texts, all empty.
inline constexpr int kWidgetDefaultTextCount = 8;
const std::wstring& GetWidgetDefaultText(int index);  // the empty text for any index

// ---- Loading screens -------------------------------------------------------------------------
// The loading screens redraw at most this often, timed by the one timer below.
inline constexpr double kLoadingRedrawInterval = 0.1;  // seconds
Timer& GetLoadingRedrawTimer();

// ---- Shared property names -------------------------------------------------------------------
// Interned at start-up: an animation clip's "Compression" and a light's "Position".
const InternedName& GetCompressionName();
const InternedName& GetPositionName();

// ---- Interned-name tables --------------------------------------------------------------------
// Filled at start-up in this order; nothing in the game reads them.
const std::vector<InternedName>& GetLightKindNames();         // 3
const std::vector<InternedName>& GetCollisionKindNames();     // 4
const std::vector<InternedName>& GetTuningSetKindNames();     // 6
const std::vector<InternedName>& GetHUDProgressStateNames();  // 7
const std::vector<InternedName>& GetFireflyAttackNames();     // 2
const std::vector<InternedName>& GetChainStateNames();        // 5
const std::vector<InternedName>& GetBlendModeNames();         // 16

}  // namespace startup
