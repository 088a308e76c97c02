/*
 * Defines the start-up movie table and the name lists, texts and timer that the getters hand out
 * by reference. The lists are built once, during static initialisation, so another file's static
 * initialisers cannot rely on them being ready. After that the references stay valid until the
 * program's statics are destroyed, and callers need no copy of their own.
 */
#include "core/StartupConstants.h"

#include <string>

#include "core/Timer.h"

namespace startup {

// Keep the rows in step with kStartupMovieCount: an extra row fails to compile, but a missing one
// silently leaves a zeroed entry at the end.
const StartupMovie kStartupMovies[kStartupMovieCount] = {
    {kPublisherLogoMovie, MOVIEFOLDER_USERINTERFACE, true},
    {kCorporateMovie, MOVIEFOLDER_USERINTERFACE, true},
    {kGraphicsVendorMovie, MOVIEFOLDER_LANGUAGE, true},
    {kStudioLogoMovie, MOVIEFOLDER_USERINTERFACE, true},
    {kProductLogoMovie, MOVIEFOLDER_USERINTERFACE, false},
};

namespace {

const std::wstring s_WidgetDefaultTexts[kWidgetDefaultTextCount];
const InternedName s_Compression{"Compression"};
const InternedName s_Position{"Position"};
// The one object here that callers can change; the others are const.
Timer s_LoadingRedrawTimer;

const std::vector<InternedName> s_LightKinds = {"LIGHT_DIRECTIONAL", "LIGHT_POINT", "LIGHT_SPOT"};
const std::vector<InternedName> s_CollisionKinds = {"COLLIDABLE_NONE", "COLLIDABLE_BOUNDINGBOX",
                                                    "COLLIDABLE_BONEBOXES", "COLLIDABLE_POLYGON"};
// The closing TDSTYPE_NUM is an entry too, so size() is 6 although only five names stand before
// it.
const std::vector<InternedName> s_TuningSetKinds = {"TDSTYPE_GLOBALEASY", "TDSTYPE_GLOBALNORMAL",
                                                    "TDSTYPE_GLOBALHARD", "TDSTYPE_GLOBALVHARD",
                                                    "TDSTYPE_LEVEL",      "TDSTYPE_NUM"};
// HUD_PROGRESS_MAXREALSTATES sits at index 5, after the five states 0 to 4, and HUD_PROGRESS_OFF
// follows it at 6. Inserting a name shifts the position of each one after it.
const std::vector<InternedName> s_HUDProgressStates = {
    "HUD_PROGRESS_INITIALISE", "HUD_PROGRESS_MAIN",     "HUD_PROGRESS_PAUSED",
    "HUD_PROGRESS_RESET",      "HUD_PROGRESS_FINISHED", "HUD_PROGRESS_MAXREALSTATES",
    "HUD_PROGRESS_OFF"};
const std::vector<InternedName> s_FireflyAttacks = {"AIFIREFLY_FIRESPRAY", "AIFIREFLY_FIREBALL"};
const std::vector<InternedName> s_ChainStates = {
    "CHAIN_UNCHAINED", "CHAIN_CHAINSTART", "CHAIN_CHAINED", "CHAIN_CHAINEND", "CHAIN_UNKNOWN"};
// The placeholder at index 0 makes the modes count from one: BLEND_ZERO is 1 and
// BLEND_INVBLENDFACTOR is 15.
const std::vector<InternedName> s_BlendModes = {"__INVALID__",        "BLEND_ZERO",
                                                "BLEND_ONE",          "BLEND_SRCCOLOR",
                                                "BLEND_INVSRCCOLOR",  "BLEND_SRCALPHA",
                                                "BLEND_INVSRCALPHA",  "BLEND_DESTALPHA",
                                                "BLEND_INVDESTALPHA", "BLEND_DESTCOLOR",
                                                "BLEND_INVDESTCOLOR", "BLEND_SRCALPHASAT",
                                                "BLEND_BOTHSRCALPHA", "BLEND_BOTHINVSRCALPHA",
                                                "BLEND_BLENDFACTOR",  "BLEND_INVBLENDFACTOR"};

}  // namespace

const std::wstring& GetWidgetDefaultText(int index) {
    // An index outside the array, such as -1 or kWidgetDefaultTextCount itself, falls back to
    // entry 0, so the returned reference is valid for every input.
    if (index < 0 || index >= kWidgetDefaultTextCount) index = 0;
    return s_WidgetDefaultTexts[index];
}

// Callers share this one timer, so a change made through the reference is seen by all of them.
Timer& GetLoadingRedrawTimer() {
    return s_LoadingRedrawTimer;
}

const std::vector<InternedName>& GetLightKindNames() {
    return s_LightKinds;
}
const std::vector<InternedName>& GetCollisionKindNames() {
    return s_CollisionKinds;
}
const std::vector<InternedName>& GetTuningSetKindNames() {
    return s_TuningSetKinds;
}
const std::vector<InternedName>& GetHUDProgressStateNames() {
    return s_HUDProgressStates;
}
const std::vector<InternedName>& GetFireflyAttackNames() {
    return s_FireflyAttacks;
}
const std::vector<InternedName>& GetChainStateNames() {
    return s_ChainStates;
}
const std::vector<InternedName>& GetBlendModeNames() {
    return s_BlendModes;
}

const InternedName& GetCompressionName() {
    return s_Compression;
}

const InternedName& GetPositionName() {
    return s_Position;
}

}  // namespace startup
