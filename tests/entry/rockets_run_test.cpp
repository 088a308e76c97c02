// The rocket launcher's lock in the running program: in a headless run of a copy of the sample
// level whose player starts on foot twenty paces north of the square's chariots, the launcher in
// hand, facing them, and the first chariot awake (as the corner's trigger wakes it), the second
// fire held while the aim sweeps up and down over it locks its rocket-target zone; let go, the
// launcher sends one homing rocket at the lock, and it strikes. The save taken as the program
// leaves shows the rocket spent and the chariot hit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/entry/SavedLevelRun.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

// The number a property of the object's text holds; -1 when it has none.
double RocketsRunSavedNumber(const std::string& object, const std::string& property) {
    const std::string key = property + ": { \"";
    const size_t at = object.find(key);
    return at == std::string::npos ? -1.0 : std::stod(object.substr(at + key.size()));
}

}  // namespace

TEST(RocketsRunTest, TheLaunchersLockOnAChariotSendsAHomingRocketThatStrikesIt) {
    SampleDataCopy data("rocketsplay", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("rocketsplayhome");
    data.SilenceWardensChatter();
    // The player on foot north of the chariots' corner, facing south to them, the launcher its
    // only weapon.
    data.Replace(kSampleLevelInstances,
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }\n\t}"
                 "\n\tAngle:\n\t{\n\t\tHeading: { \"90\" }\n\t}",
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"-46\" }\n\t\ty: { \"0.3\" }\n\t\tz: { \"-22\" }\n\t}"
                 "\n\tAngle:\n\t{\n\t\tHeading: { \"180\" }\n\t}");
    data.SetPlayerStartWeapons("AIWT_ROCKET_LAUNCHER", "AIWT_NONE");
    data.Replace(kSampleLevelInstances, "StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }");
    data.Replace(kSampleLevelInstances, "Group: { \"Cinderholt_SquareChariots\" }\n\t\tMemberID: { \"0\" }\n\t\tActive: { \"0\" }",
                 "Group: { \"Cinderholt_SquareChariots\" }\n\t\tMemberID: { \"0\" }\n\t\tActive: { \"1\" }");
    // The briefing left by Return; once the view is the player's, the second fire (the right
    // button) held two seconds and let go; the rockets' flight then.
    std::string script = "600 keyboard 28 press\n650 keyboard 28 release\n1000 wait hud within 120000\n"
                         "4000 mouse 1 press\n";
    // The aim swept up and down through the chariots.
    for (int step = 0; step < 60; ++step)
        script += std::to_string(4100 + 40 * step) + (step < 20 ? " mouse y 4\n" : " mouse y -4\n");
    script += "7000 mouse 1 release\n14000 keyboard 57 release\n";
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), script);
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;
    // The player's launcher (the first-person one): one rocket gone, launched at the lock.
    std::string launcher;
    for (size_t at = state.find("class_AIWeaponRocket:"); at != std::string::npos && launcher.empty();
         at = state.find("class_AIWeaponRocket:", at + 1)) {
        const size_t end = state.find("\nclass_", at + 1);
        const std::string object = state.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (object.find("ResourceRef: { \"AIModel_RocketLauncher\" }") != std::string::npos) launcher = object;
    }
    ASSERT_FALSE(launcher.empty()) << "the player holds a launcher";
    EXPECT_EQ(RocketsRunSavedNumber(launcher, "AmmoRocket"), 49) << "one homing rocket for the lock held";
    // The chariot struck: worn down from its full health, or gone with it.
    const std::string chariot = SavedObject(state, "Cinderholt_SquareChariot_1");
    std::printf("[ rockets ] the launcher holds %g rockets; the chariot's health is %g\n",
                RocketsRunSavedNumber(launcher, "AmmoRocket"), RocketsRunSavedNumber(chariot, "Health"));
    EXPECT_LT(RocketsRunSavedNumber(chariot, "Health"), 1.0) << chariot;
}
