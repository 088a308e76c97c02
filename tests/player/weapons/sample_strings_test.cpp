// The sample installation's string tables hold the texts the weapons ask for: every weapon's
// name on the HUD ("hud.txt") and the prompts the mounted weapons show while the player looks at
// them ("use.txt").
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "player/weapons/AIStaticGunDouble.h"
#include "player/weapons/AIStaticNukeLauncher.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "player/weapons/AIWeaponMoritiaMk2Grenade.h"
#include "player/weapons/AIWeaponMoritiaMk2Shotgun.h"
#include "player/weapons/AIWeaponMoritiaMk2Zoom.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "player/weapons/AIWeaponRailgun.h"
#include "player/weapons/AIWeaponRocket.h"
#include "player/weapons/AIWeaponShotgun.h"

namespace {

// The keys of a table file of the sample: UTF-16 little-endian after its mark, one key and its
// text a line, split by a tab (the keys are plain ASCII).
std::set<std::string> TableKeys(const std::string& file) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/strings/lang_english/" + file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
    std::set<std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) keys.insert(line.substr(0, line.find('\t')));
    return keys;
}

TEST(SampleStringsTest, EveryWeaponsHUDNameAndTheMountedWeaponsPromptsAreInTheTables) {
    const std::set<std::string> hud = TableKeys("hud.txt");
    // (The missile launcher's header needs the AI's classes whole; its key is written out.)
    EXPECT_TRUE(hud.count("HUD_WEAPONNAME_MISSILE_LAUNCHER"));
    for (const char* key :
         {AIStaticGunDouble::kHUDNameKey, AIStaticNukeLauncher::kHUDNameKey,
          AIWeaponMoritiaMk2Carbine::kHUDNameKey, AIWeaponMoritiaMk2Grenade::kHUDNameKey,
          AIWeaponMoritiaMk2Shotgun::kHUDNameKey, AIWeaponMoritiaMk2Zoom::kHUDNameKey, AIWeaponMoritiaMk4::kHUDNameKey,
          AIWeaponRailgun::kHUDNameKey, AIWeaponRocket::kHUDNameKey, AIWeaponShotgun::kHUDNameKey})
        EXPECT_TRUE(hud.count(key)) << key;
    // The mounted gun and launcher show their prompts on the HUD as the player looks at them.
    const std::set<std::string> use = TableKeys("use.txt");
    for (const char* key : {"USEGENERIC", "USESTATICGUN", "USESTATICNUKE"}) EXPECT_TRUE(use.count(key)) << key;
}

}  // namespace
