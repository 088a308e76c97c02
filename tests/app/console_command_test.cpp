// The seven console commands, each family driven by lines typed on the headless keyboard: their
// replies word for word, what they change on the player, the session clock, the camera-shake
// switch and the render mode, and what they do without a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Abstract.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "models/CameraShake.h"
#include "render/scene/View.h"
#include "tests/app/ConsoleTestSupport.h"

namespace {

// Stand-ins for the entity and player classes: the "Vunerability" property, the evil eye and
// ammunition counts with a maximum per type.
class ConsoleTestEntity : public Abstract {
    // The derived player class is registered separately, so an object of either class answers to
    // the property bound below, while the evil eye and the ammunition exist on the player alone.
    PQ_DECLARE_CLASS(ConsoleTestEntity)
public:
    ConsoleTestEntity() : Abstract(false) {}
    void DeclareVariables() override {
        auto* variable = new PQVariableFloat("Vunerability");
        // Bound by address, so the float a test assigns directly is the one the property stands
        // for. The object therefore has to stay where it is while its variable set is in use.
        variable->Bind(&vulnerability);
        GetVariableSet()->Add(variable);
        WriteVariables();
    }
    void ReadVariables() override { GetVariableSet()->Store(); }
    void WriteVariables() override { GetVariableSet()->Fetch(); }
    float vulnerability = 1.0f;
};

class ConsoleTestPlayer : public ConsoleTestEntity {
    PQ_DECLARE_CLASS(ConsoleTestPlayer)
public:
    // The ceiling AddAmmo clips to. It lies above one helping of 1000 and below two, so one
    // command leaves an empty type at 1000 and a second one reaches the limit.
    static constexpr int32_t kMaximum = 1500;
    bool evilEye = false;
    std::array<int32_t, 9> ammo{};  // one more than the command fills
};

// An object of another class.
class ConsoleTestCrate : public Abstract {
    PQ_DECLARE_CLASS(ConsoleTestCrate)
public:
    ConsoleTestCrate() : Abstract(false) {}
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

// Answers the commands' questions about the game from the test classes. The type checks come first
// in importance: AddAmmo and the evil eye methods cast without checking, so they may be given an
// object only if it really is a ConsoleTestPlayer.
class TestHooks : public ConsoleGameHooks {
public:
    bool IsEntity(const Abstract* object) override {
        // A null pointer or a crate gives null and so false. A ConsoleTestPlayer passes as well,
        // since it derives from the entity class.
        return dynamic_cast<const ConsoleTestEntity*>(object);
    }
    bool IsPlayer(const Abstract* object) override {
        return dynamic_cast<const ConsoleTestPlayer*>(object);
    }
    int GetMultiplayerMode() override { return multiplayerMode; }
    Abstract* GetLocalPlayerEntity() override { return localEntity; }
    int32_t AddAmmo(Abstract* player, int32_t type, int32_t amount) override {
        // A reference, so the addition below changes the player's own count. at() throws for a
        // type outside 0 to 8 instead of writing past the array.
        int32_t& count =
            static_cast<ConsoleTestPlayer*>(player)->ammo.at(static_cast<size_t>(type));
        // Adds no more than the room left and returns what was really added: with 900 held and
        // 1000 offered the room is 600, so 600 go in; at 1500 the result is 0.
        const int32_t added = std::min(amount, ConsoleTestPlayer::kMaximum - count);
        count += added;
        return added;
    }
    bool IsEvilEyeOn(const Abstract* player) override {
        return static_cast<const ConsoleTestPlayer*>(player)->evilEye;
    }
    void SetEvilEyeOn(Abstract* player, bool on) override {
        static_cast<ConsoleTestPlayer*>(player)->evilEye = on;
    }

    int multiplayerMode = 0;
    // Not owned: a test points it at an object on its own stack and sets it back to null.
    Abstract* localEntity = nullptr;
};

// The empty camera update is all this view supplies; the render mode test looks at nothing but its
// debug view mode.
class ConsoleTestView : public View {
public:
    void UpdateCamera() override {}
};

class ConsoleCommandTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The hooks are in place before the console opens, so the first typed line already finds
        // them.
        SetConsoleGameHooks(&hooks);
        OpenConsole();
    }
    void TearDown() override {
        // The console was given the address of a fixture member, so it has to let go of it before
        // the fixture is destroyed.
        SetConsoleGameHooks(nullptr);
        // The switch is reached through free functions and outlives the fixture, so a test that
        // ends with shaking off would otherwise affect the ones after it.
        SetCameraShakeEnabled(true);
        ConsoleTest::TearDown();
    }
    // Names the object as the level's player.
    static void MakePlayer(Abstract& object) {
        // A failed ASSERT returns from this helper only, and the calling test goes on with an
        // object that may lack the name.
        ASSERT_TRUE(object.SetName(ConsoleCommand::kPlayerName));
    }

    TestHooks hooks;
};

}  // namespace

// A toggle gives one minus the present value, which the 0.25 row shows by ending at 0.75; ON gives
// 0 and OFF gives 1 whatever was there before.
TEST_F(ConsoleCommandTest, GodModeSetsOrTogglesTheVulnerability) {
    ConsoleTestPlayer player;
    MakePlayer(player);
    EXPECT_EQ(Reply("god"), "GODMODE : AIPlayer_0001 Vunerability set to 0");
    EXPECT_EQ(player.vulnerability, 0.0f);
    EXPECT_EQ(Reply("godmode"), "GODMODE : AIPlayer_0001 Vunerability set to 1");
    EXPECT_EQ(player.vulnerability, 1.0f);
    const struct {
        float before;
        const char* line;
        float after;
        const char* shown;
    } cases[] = {
        {1.0f, "god ON", 0.0f, "0"},
        {1.0f, "god on", 0.0f, "0"},
        {0.0f, "GOD OFF", 1.0f, "1"},
        {0.0f, "god off", 1.0f, "1"},
        {0.0f, "god On", 1.0f, "1"},  // neither word: a toggle
        {0.25f, "god", 0.75f, "0.75"},
        {1.0f, "god on please", 0.0f, "0"},  // extra words: a toggle as well
    };
    for (const auto& c : cases) {
        // Each row starts from its own value, so the rows do not depend on their order.
        player.vulnerability = c.before;
        EXPECT_EQ(Reply(c.line),
                  std::string("GODMODE : AIPlayer_0001 Vunerability set to ") + c.shown)
            << c.line;
        EXPECT_EQ(player.vulnerability, c.after) << c.line;
    }
    // Any entity will do for GODMODE.
    player.SetName("Vanner_Ness");
    ConsoleTestEntity entity;
    // The first player has just been given another name, which leaves this entity as the one the
    // command finds.
    MakePlayer(entity);
    EXPECT_EQ(Reply("god"), "GODMODE : AIPlayer_0001 Vunerability set to 0");
}

TEST_F(ConsoleCommandTest, WithoutAPlayerEachCommandSaysSoItsOwnWay) {
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"god", ""},
        {"ammo", "No player - command failed"},
        {"evileye", "Player Evil Eye "},
        {"banzai", "BANZAIIIIIIIIIIIIIIIIIIIII!!!!!!!!!!!!!!!"},
    };
    // No object of the player's name, then one of a class that is no entity.
    for (bool named : {false, true}) {
        ConsoleTestCrate crate;
        if (named) MakePlayer(crate);
        for (const auto& c : cases) {
            // Counted beforehand because an empty reply could not otherwise be told from no reply
            // at all.
            const size_t before = Lines().size();
            EXPECT_EQ(Reply(c.line), c.reply) << c.line;
            EXPECT_EQ(Lines().size(), before + 1) << c.line;  // an empty reply is a line too
        }
    }
    // BANZAI sets the speed all the same.
    EXPECT_EQ(sessionClock.GetScale(), 3.0);

    // An entity that is not the player: GODMODE takes it, the player's commands do not.
    ConsoleTestEntity entity;
    MakePlayer(entity);
    EXPECT_EQ(Reply("god"), "GODMODE : AIPlayer_0001 Vunerability set to 0");
    EXPECT_EQ(Reply("ammo"), "No player - command failed");
    EXPECT_EQ(Reply("evileye"), "Player Evil Eye ");
}

TEST_F(ConsoleCommandTest, AmmoFillsEveryTypeUpToItsMaximum) {
    ConsoleTestPlayer player;
    MakePlayer(player);
    // One type already full and one at 900 test the clipping: the first stays at 1500, the second
    // gains 600. The ninth count must stay 0, since the command stops after eight types.
    player.ammo[3] = ConsoleTestPlayer::kMaximum;
    player.ammo[5] = 900;
    EXPECT_EQ(Reply("ineedammo"), "Player receives increased ammo");
    EXPECT_EQ(player.ammo,
              (std::array<int32_t, 9>{1000, 1000, 1000, 1500, 1000, 1500, 1000, 1000, 0}));
    EXPECT_EQ(Reply("AMMO"), "Player receives increased ammo");
    EXPECT_EQ(player.ammo[0], ConsoleTestPlayer::kMaximum);

    // In multiplayer the local player's entity takes it, whatever the name.
    ConsoleTestPlayer local;
    // The named player still exists, so the 1000 found in local shows that the name was passed
    // over.
    hooks.multiplayerMode = 2;
    hooks.localEntity = &local;
    EXPECT_EQ(Reply("ammo"), "Player receives increased ammo");
    EXPECT_EQ(local.ammo[7], 1000);
    // Still in multiplayer, with no local entity: the command fails and does not fall back on the
    // named player.
    hooks.localEntity = nullptr;
    EXPECT_EQ(Reply("ammo"), "No player - command failed");
}

// The switch carries over from row to row, so the order matters: "shake On" comes after an OFF and
// the bare "shake" after an ON, each showing that a refused line leaves the state alone.
TEST_F(ConsoleCommandTest, ShakeTakesOnlyTheOnAndOffWords) {
    const struct {
        const char* line;
        const char* reply;
        bool enabled;
    } cases[] = {
        {"shake off", "Shaking off", false},    {"shake On", "specify ON or OFF", false},
        {"shake ON", "Shaking on", true},       {"shake", "specify ON or OFF", true},
        {"setshake OFF", "Shaking off", false}, {"shake on", "Shaking on", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reply(c.line), c.reply) << c.line;
        EXPECT_EQ(IsCameraShakeEnabled(), c.enabled) << c.line;
    }
}

TEST_F(ConsoleCommandTest, RenderModeKeywordsAreExact) {
    const struct {
        const char* line;
        int32_t mode;
    } cases[] = {
        {"rm STANDARD", 0},        {"rm STANDARDANDLINES", 1},
        {"rm LINES", 2},           {"rm LINESHIDDEN", 3},
        {"rm NORMALS", 4},         {"rendermode NORMALSANDLINE", 5},
        {"RM DEPTH", 6},           {"rm lines", 0},
        {"rm NORMALSANDLINES", 0}, {"rm", 0},
    };
    ConsoleTestView view;
    view.MakeCurrent();
    for (const auto& c : cases) {
        // No keyword gives -1, so a result of 0 proves that the command set it. Wrong case, an
        // unknown word and no word all end at 0, with the same reply as a good keyword.
        view.SetDebugViewMode(-1);
        EXPECT_EQ(Reply(c.line), "mode changed") << c.line;
        EXPECT_EQ(view.GetDebugViewMode(), c.mode) << c.line;
    }
}

TEST_F(ConsoleCommandTest, BanzaiCombinesGodModeEvilEyeAndSpeedThree) {
    ConsoleTestPlayer player;
    MakePlayer(player);
    EXPECT_EQ(Reply("banzai"), "BANZAIIIIIIIIIIIIIIIIIIIII!!!!!!!!!!!!!!!");
    EXPECT_EQ(player.vulnerability, 0.0f);
    EXPECT_TRUE(player.evilEye);
    EXPECT_EQ(sessionClock.GetScale(), 3.0);

    // A clock with the fixed step keeps its speed.
    GameTime fixed(true);
    // The session clock now points at a local object, so it must be put back before the test ends.
    // The checks in between are EXPECTs, which let the test run on to that line even when they
    // fail.
    GameTime::SetSessionClock(&fixed);
    Reply("BANZAI");
    EXPECT_EQ(fixed.GetScale(), 1.0);
    // The reply names the speed asked for even though this clock stays at 1.0.
    EXPECT_EQ(Reply("speed 2"), "Speed set to 2");
    EXPECT_EQ(fixed.GetScale(), 1.0);
    GameTime::SetSessionClock(&sessionClock);
}

// State carries over here too: "EVILEYE ON" follows a row that left it on, so staying enabled
// shows a set and not a toggle, while "oN" follows an OFF and toggles it back on. SETSHAKE refuses
// such mixed case instead.
TEST_F(ConsoleCommandTest, EvilEyeSetsOrToggles) {
    ConsoleTestPlayer player;
    MakePlayer(player);
    const struct {
        const char* line;
        const char* reply;
        bool on;
    } cases[] = {
        {"evileye", "Player Evil Eye Enabled", true},
        {"evileye", "Player Evil Eye Disabled", false},
        {"evileye on", "Player Evil Eye Enabled", true},
        {"EVILEYE ON", "Player Evil Eye Enabled", true},
        {"evileye off", "Player Evil Eye Disabled", false},
        {"evileye oN", "Player Evil Eye Enabled", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reply(c.line), c.reply) << c.line;
        EXPECT_EQ(player.evilEye, c.on) << c.line;
    }
}

// Outside the range the reply still repeats the number but the clock keeps its scale: 3 is taken
// and 3.5 is not, 0.01 is taken and 0.001 is not. The expected 0.01 and 0.1 are widened from float
// because the exact comparison would fail against the double literals.
TEST_F(ConsoleCommandTest, SpeedAppliesWithinItsRangeAndRefusesWhatIsNoNumber) {
    const struct {
        const char* line;
        const char* reply;
        double scale;  // the clock's scale afterwards, from 1.0
    } cases[] = {
        {"speed 3", "Speed set to 3", 3.0},
        {"speed 3.5", "Speed set to 3.5", 1.0},
        {"speed 0.001", "Speed set to 0.001", 1.0},
        {"speed 0.01", "Speed set to 0.01", static_cast<double>(0.01f)},
        {"setspeed 1e-1", "Speed set to 0.1", static_cast<double>(0.1f)},
        {"speed 2.5x", "Speed set to 2.5", 2.5},
        {"speed", "not set", 1.0},
        // Not a number: the usage line, and nothing changes.
        {"speed fast", "SETSPEED (SPEED)<N> Set the game speed to N times normal, defaults to 1",
         1.0},
        {"speed .", "SETSPEED (SPEED)<N> Set the game speed to N times normal, defaults to 1", 1.0},
    };
    for (const auto& c : cases) {
        // Back to normal speed before each row, so a scale of 1.0 afterwards means the line
        // changed nothing.
        sessionClock.SetScale(1.0);
        EXPECT_EQ(Reply(c.line), c.reply) << c.line;
        EXPECT_EQ(sessionClock.GetScale(), c.scale) << c.line;
    }
}

TEST(ConsoleCommandListTest, CommandsInTheirOrderDeletedThroughTheBase) {
    // Drops whatever earlier tests left; the list read next holds all seven commands again.
    ConsoleCommandList::Clear();
    std::vector<std::string> names, aliases;
    for (const auto& command : ConsoleCommandList::Instance().GetCommands()) {
        names.push_back(command->GetName());
        aliases.push_back(command->GetAlias());
        EXPECT_FALSE(command->IsDisabled());
    }
    // The order is behaviour, not just presentation: when a line names two commands, the earlier
    // one in this list runs, as AMMO does before SPEED in "ammo -speed 2".
    EXPECT_EQ(names, (std::vector<std::string>{"GODMODE", "INEEDAMMO", "SETSHAKE", "RENDERMODE",
                                               "BANZAI", "EVILEYE", "SETSPEED"}));
    EXPECT_EQ(aliases, (std::vector<std::string>{"GOD", "AMMO", "SHAKE", "RM", "BANZAI", "EVILEYE",
                                                 "SPEED"}));
    // The list owns them as the base class; the sanitizer build checks that each whole object goes.
    static_assert(std::has_virtual_destructor_v<ConsoleCommand>);
    ConsoleCommandList::Clear();
}
