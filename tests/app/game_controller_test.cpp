// Controller actions and the game controller over the headless keyboard and mouse: the values
// each binding answers per query kind, descriptions and input codes, the default table, the
// profile's bindings (applied through the profile list), removal, refused input codes and
// bindings read from text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ControllerAction.h"
#include "app/GameController.h"
#include "app/ProfileList.h"
#include "core/PQVariableEnum.h"
#include "core/TextObjectReader.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "platform/os/Os.h"
#include "tests/app/HeadlessKeyboardSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// A keyboard binding takes these codes and reports them back as its input code: 17 is described as
// W and 36 as J.
constexpr int kKeyW = 17;
constexpr int kKeyR = 19;
constexpr int kKeyJ = 36;

// Runs the tests against controller zero of the manager, with the default bindings already in
// place. A test feeds events through Poll, then asks NotifyAction what an action answers for that
// poll. The pointer is borrowed from the manager, which TearDown destroys, and tests that want
// only their own bindings call ClearBindings first.
class GameControllerTest : public HeadlessKeyboardTest {
protected:
    void SetUp() override {
        HeadlessKeyboardTest::SetUp();
        ControllerManager::Instance().CreateDefaultControllers();
        controller = ControllerManager::Instance().GetController(0);
        // A fatal failure here keeps the test body from running, and the bodies use the pointer
        // without checking it again.
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        ControllerManager::DestroyInstance();
        LoadedObjectList().clear();
    }

    // The answers of one query over a run of polls.
    std::vector<int> Over(const std::vector<std::string>& polls, eGameAction action, int kind) {
        std::vector<int> values;
        for (const std::string& events : polls) {
            // An empty string still polls once, which is what turns a fresh press into a held one.
            Poll(events);
            values.push_back(controller->NotifyAction(action, kind));
        }
        return values;
    }

    GameController* controller = nullptr;
};

}  // namespace

// A key's state answer is a set of flags: 1 for down, 2 for held and 4 for released, so a held key
// reads 1 + 2 = 3 and the poll that sees the release reads 4. A button's state answer is just 1
// while down and 0 otherwise, so its release shows only under QUERY_RELEASED. For pressed,
// released and held the two agree.
TEST_F(GameControllerTest, EachBindingAnswersByQueryKind) {
    // A press held over three polls, then released, then nothing.
    const std::vector<std::string> keyPolls = {Key(kKeyJ, true), "", "", Key(kKeyJ, false), ""};
    const std::vector<std::string> buttonPolls = {Button(4, true), "", "", Button(4, false), ""};
    struct Case {
        int kind;
        std::vector<int> key, button;
    } cases[] = {
        {QUERY_STATE, {1, 3, 3, 4, 0}, {1, 1, 1, 0, 0}},
        {QUERY_PRESSED, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {QUERY_RELEASED, {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}},
        {QUERY_HELD, {0, 1, 1, 0, 0}, {0, 1, 1, 0, 0}},
        // Beyond the four kinds a key answers 0 and a button as kind 0.
        {7, {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}},
    };
    controller->AddKeyboardBinding(kKeyJ, ACTION_TALKTOENTITY);
    controller->AddMouseButtonBinding(4, ACTION_OPENMENU);
    // Each sequence ends with a poll after the release, so the input is back at 0 when the next
    // kind replays it.
    for (const Case& c : cases) {
        EXPECT_EQ(Over(keyPolls, ACTION_TALKTOENTITY, c.kind), c.key) << "key, kind " << c.kind;
        EXPECT_EQ(Over(buttonPolls, ACTION_OPENMENU, c.kind), c.button)
            << "button, kind " << c.kind;
    }
}

TEST_F(GameControllerTest, AxesReadTheMovementOfThePollWhateverTheKind) {
    // Register enters a hand-built binding in its controller; construction alone does not. With
    // the last argument true the movement changes sign, so 5 is answered as -5.
    auto* negated = new ControllerActionMouseAxisY(Mouse(), ACTION_MENUUP, controller, true);
    negated->Register();
    controller->AddMouseAxisBinding(GameController::AXIS_Z, ACTION_MENUDOWN);
    for (int kind : {0, 1, 2, 3, 9}) {
        // The same movement arrives in every round and the answers do not grow: an axis reports
        // one poll's movement, not a running sum.
        Poll("0 mouse y 5\n0 mouse z -120\n");
        EXPECT_EQ(controller->NotifyAction(ACTION_MENUUP, kind), -5) << kind;
        EXPECT_EQ(controller->NotifyAction(ACTION_MENUDOWN, kind), -120) << kind;
    }
    Poll();
    EXPECT_EQ(controller->NotifyAction(ACTION_MENUUP, 0), 0);
    // Axis numbers other than 0 to 2 make nothing.
    controller->AddMouseAxisBinding(3, ACTION_MENULEFT);
    EXPECT_FALSE(controller->HasAction(ACTION_MENULEFT));
}

TEST_F(GameControllerTest, DescriptionsAndInputCodes) {
    // A key's code is its scan code, button n has -17 - n, so 5 gives -22, and all three axes
    // share -1. Axes can therefore be told apart only by description.
    const struct {
        ControllerAction* binding;
        const char* description;
        int code;
    } cases[] = {
        {new ControllerActionKeyboard(kKeyW, Keyboard(), ACTION_JUMP, controller), "W", kKeyW},
        {new ControllerActionKeyboard(0, Keyboard(), ACTION_JUMP, controller), "UNKNOWN", 0},
        {new ControllerActionMouseButton(0, Mouse(), ACTION_JUMP, controller), "Left Mouse Button",
         -17},
        {new ControllerActionMouseButton(1, Mouse(), ACTION_JUMP, controller), "Right Mouse Button",
         -18},
        {new ControllerActionMouseButton(2, Mouse(), ACTION_JUMP, controller),
         "Centre Mouse Button", -19},
        {new ControllerActionMouseButton(5, Mouse(), ACTION_JUMP, controller), "Mouse Button5",
         -22},
        {new ControllerActionMouseAxisX(Mouse(), ACTION_JUMP, controller, false), "Mouse Axis X",
         -1},
        {new ControllerActionMouseAxisY(Mouse(), ACTION_JUMP, controller, false), "Mouse Axis Y",
         -1},
        {new ControllerActionMouseAxisZ(Mouse(), ACTION_JUMP, controller, false), "Mouse Axis Z",
         -1},
    };
    // None of these bindings was registered, so no controller holds them and the loop has to
    // delete them itself.
    for (const auto& c : cases) {
        EXPECT_EQ(c.binding->GetDescription(), c.description);
        EXPECT_EQ(c.binding->GetInputCode(), c.code) << c.description;
        delete c.binding;
    }
}

TEST_F(GameControllerTest, DefaultsMoveForwardOnW) {
    EXPECT_EQ(ControllerManager::Instance().GetControllerCount(), 4u);
    EXPECT_EQ(Over({Key(kKeyW, true), "", Key(kKeyW, false), ""}, ACTION_MOVEFORWARD, 0),
              (std::vector<int>{1, 3, 4, 0}));
    EXPECT_EQ(controller->GetBindingCount(ACTION_TURBOBOOTS), 1);
    EXPECT_EQ(controller->GetBindingCount(ACTION_LAUNCHMENU), 1);
    // The second keys the table could offer for four actions never arrive.
    EXPECT_EQ(controller->GetBindingCount(ACTION_JUMP), 1);
    // With four controllers the last index is 3; one past it yields null.
    EXPECT_EQ(ControllerManager::Instance().GetController(4), nullptr);
}

TEST_F(GameControllerTest, DefaultRowsOnlyForActionsWithoutAnEntry) {
    // ClearBindings drops the entries as well as the bindings, which lets SetDefaultBindings fill
    // the actions in again. Jump gets an entry by hand first, so the table's jump row is skipped
    // and J stays its only key.
    controller->ClearBindings();
    controller->AddKeyboardBinding(kKeyJ, ACTION_JUMP);
    controller->SetDefaultBindings();
    std::vector<std::string> jump;
    controller->GetDescriptions(ACTION_JUMP, jump);
    EXPECT_EQ(jump, (std::vector<std::string>{"J"}));
    EXPECT_EQ(controller->GetBindingCount(ACTION_RELOAD), 1);
    EXPECT_EQ(controller->GetBindingCount(ACTION_WEAPON0), 1);
}

TEST_F(GameControllerTest, RemovingByCodeTakesKeysOnly) {
    // Grenade starts with G, so two more make three. R is also the only default key of reload, so
    // the one call below works on two entries: reload goes from 1 to 0 and grenade from 3 to 2.
    controller->AddKeyboardBinding(kKeyR, ACTION_GRENADE);
    controller->AddKeyboardBinding(kKeyR, ACTION_GRENADE);
    controller->RemoveBindingsByCode(kKeyR);
    EXPECT_EQ(controller->GetBindingCount(ACTION_RELOAD), 0);
    EXPECT_TRUE(controller->HasAction(ACTION_RELOAD));          // the entry stays, empty
    EXPECT_EQ(controller->GetBindingCount(ACTION_GRENADE), 2);  // one per entry: G and one R left
    // A mouse button reports -17 minus its number, so a profile's button code finds nothing.
    controller->RemoveBindingsByCode(1000);
    EXPECT_EQ(controller->GetBindingCount(ACTION_FIREPRIMARY), 1);
    // The match is on the reported code, whatever the binding's device: -17 - 0 is the left
    // button, so fire primary loses it.
    controller->RemoveBindingsByCode(-17);
    EXPECT_EQ(controller->GetBindingCount(ACTION_FIREPRIMARY), 0);
}

TEST_F(GameControllerTest, MouseLookAndTheWheelCannotBeRemoved) {
    // Starts the message list empty, so the three counted below come from the refusals alone.
    plat::ClearShownMessages();
    // Description and action together pick the binding. A refusal shows a message and leaves the
    // binding where it was.
    controller->RemoveBindingByDescription("Mouse Axis Y", ACTION_LOOKUP);
    controller->RemoveBindingByDescription("Mouse Axis X", ACTION_LOOKRIGHT);
    controller->RemoveBindingByDescription("Mouse Axis Z", ACTION_WEAPONSHIFT);
    EXPECT_EQ(controller->GetBindingCount(ACTION_LOOKUP), 1);
    EXPECT_EQ(controller->GetBindingCount(ACTION_WEAPONSHIFT), 1);
    ASSERT_EQ(plat::ShownMessages().size(), 3u);
    EXPECT_EQ(plat::ShownMessages()[0].text, "Cannot remove Mouse Look");
    EXPECT_EQ(plat::ShownMessages()[2].text, "Cannot remove Weapon Shift from Mouse Wheel");
    controller->RemoveBindingByDescription("Left Mouse Button", ACTION_FIREPRIMARY);
    EXPECT_EQ(controller->GetBindingCount(ACTION_FIREPRIMARY), 0);

    std::vector<std::string> texts;
    // GetDescriptions appends to the caller's list without emptying it. "NONE" goes in only when
    // the list would otherwise stay empty, so a list reused for several actions has to be cleared
    // between them.
    controller->GetDescriptions(ACTION_LOOKDOWN, texts);
    controller->GetDescriptions(ACTION_ISSUECOMMAND, texts);  // the list is not empty: no "NONE"
    EXPECT_EQ(texts, (std::vector<std::string>{"Mouse Axis Y"}));
    texts.clear();
    controller->GetDescriptions(ACTION_ISSUECOMMAND, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"NONE"}));
}

TEST_F(GameControllerTest, ProfileBindingsReplaceTheDefaults) {
    PlayerProfile profile;
    // In a profile, codes from 1000 up mean mouse button code - 1000, so 1000 is button 0, and
    // lower ones are scan codes. A second code of 0 binds nothing.
    profile.SetBindFirePrimary(1000, kKeyR);
    profile.SetBindLookLeft(kKeyJ, 0);
    // ApplyProfileBindings adds to what is there, so without this the defaults would go on
    // answering beside the profile's keys.
    controller->ClearBindings();
    controller->ApplyProfileBindings(profile);
    // Either input fires; the button is asked first.
    EXPECT_EQ(Over({Button(0, true), Button(0, false), Key(kKeyR, true), Key(kKeyR, false)},
                   ACTION_FIREPRIMARY, QUERY_PRESSED),
              (std::vector<int>{1, 0, 1, 0}));
    // The mouse's movement first; without movement the profile's key.
    Poll("0 mouse x 7\n0 keyboard 36 press\n");
    // J is down as well and would answer 1, but the first binding with an answer other than 0
    // wins, here the movement of 7. In the next poll the movement is 0, so J is reached and
    // answers 3, being held by then.
    EXPECT_EQ(controller->NotifyAction(ACTION_LOOKLEFT, 0), 7);
    Poll();
    EXPECT_EQ(controller->NotifyAction(ACTION_LOOKLEFT, 0), 3);
    ReleaseKey(kKeyJ);
    // Only the default table binds these two.
    EXPECT_FALSE(controller->HasAction(ACTION_TURBOBOOTS));
    EXPECT_FALSE(controller->HasAction(ACTION_LAUNCHMENU));
    EXPECT_EQ(controller->GetBindingCount(ACTION_WEAPON0), 1);
    EXPECT_EQ(controller->GetBindingCount(ACTION_TOGGLETORCH), 1);  // F, the new profile's torch

    // Applied twice without clearing: every binding doubles, the answers stay.
    const int32_t before = controller->GetBindingCount(ACTION_MOVEFORWARD);
    controller->ApplyProfileBindings(profile);
    EXPECT_EQ(controller->GetBindingCount(ACTION_MOVEFORWARD), 2 * before);
    // Two bindings on W still give 1, 3, 4 because one answer is returned, not the sum of all.
    EXPECT_EQ(Over({Key(kKeyW, true), "", Key(kKeyW, false)}, ACTION_MOVEFORWARD, 0),
              (std::vector<int>{1, 3, 4}));
}

TEST_F(GameControllerTest, InputCodesNoDeviceHasAreRefused) {
    PlayerProfile profile;
    // A scan code past 255, a negative one and buttons the mouse does not have.
    profile.SetBindJump(300, 1008);
    profile.SetBindCrouch(1000 + 255, -4);
    // 999 is below 1000, so it counts as a scan code and is refused; 1007 is button 7, the highest
    // there is.
    profile.SetBindReload(999, 1000 + 7);
    controller->ClearBindings();
    controller->ApplyProfileBindings(profile);
    EXPECT_FALSE(controller->HasAction(ACTION_JUMP));
    EXPECT_FALSE(controller->HasAction(ACTION_DUCK));
    EXPECT_EQ(controller->GetBindingCount(ACTION_RELOAD), 1);  // button 7 only
    controller->AddKeyboardBinding(256, ACTION_MENUUP);
    controller->AddMouseButtonBinding(-1, ACTION_MENUUP);
    EXPECT_FALSE(controller->HasAction(ACTION_MENUUP));

    // Set later, a code out of range leaves the binding as it was.
    ControllerActionKeyboard key(kKeyJ, Keyboard(), ACTION_JUMP, nullptr);
    key.SetInput(4096);
    EXPECT_EQ(key.GetInputCode(), kKeyJ);
    ControllerActionMouseButton button(1, Mouse(), ACTION_JUMP, nullptr);
    button.SetInput(8);
    EXPECT_EQ(button.GetInputCode(), -18);
}

TEST_F(GameControllerTest, TheProfileListRebuildsControllerZero) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/Profiles");
    // Drops an instance an earlier test may have left, so the next one starts fresh with its saves
    // under the temporary folder.
    SaveGameManager::DestroyInstance();
    SaveGameManager::Instance()->SetSavesFolder(folder.Path() + "/Saves");
    {
        // The inner scope ends the list before the save game manager is destroyed and the
        // temporary folder goes.
        ProfileList list;  // the default host
        list.SetProfilesFolder(folder.Path() + "/Profiles");
        ASSERT_EQ(list.CreateProfile("Orla Vantries", false), ProfileList::CREATE_OK);
        EXPECT_FALSE(controller->HasAction(ACTION_TURBOBOOTS));  // the defaults are gone
        PlayerProfile* profile = list.GetProfile(0);
        profile->SetBindJump(kKeyJ, 0);
        // Saving also rebuilds controller zero from the profile: jump then lists J alone, so its
        // earlier bindings were replaced and not added to.
        EXPECT_TRUE(list.SaveProfile(profile));
        std::vector<std::string> jump;
        controller->GetDescriptions(ACTION_JUMP, jump);
        EXPECT_EQ(jump, (std::vector<std::string>{"J"}));

        list.ClearProfiles();
        controller->ResetBindings();
        // The list was emptied, so the profile has to come from its folder. Loading applies its
        // bindings too.
        ASSERT_TRUE(list.LoadProfile("Orla Vantries"));
        EXPECT_FALSE(controller->HasAction(ACTION_TURBOBOOTS));
        EXPECT_EQ(controller->GetBindingCount(ACTION_JUMP), 1);
        list.ClearProfiles();
    }
    SaveGameManager::DestroyInstance();
}

TEST_F(GameControllerTest, BindingsReadFromTextEnterTheirControllerOnce) {
    // Must come before the objects are reflected, since each binding finds its controller by this
    // name.
    ASSERT_TRUE(controller->SetName("Controller_Harrow"));
    auto binding = [](const std::string& guid, const std::string& body) {
        return "class_ControllerActionKeyboard:\n{\n\t__GUID: { \"" + guid + "\" }\n" + body +
               "}\n";
    };
    const std::string text =
        binding("Bind_Kettle",
                "\tAction: { \"ACTION_MENUSELECT\" }\n\tController: { \"Controller_Harrow\" }\n"
                "\tKey: { \"36\" }\n") +
        // A scan code no keyboard has: never entered.
        binding("Bind_Wide",
                "\tAction: { \"ACTION_MENUSELECT\" }\n\tController: { \"Controller_Harrow\" }\n"
                "\tKey: { \"300\" }\n") +
        // Naming an object that is no controller: never entered.
        binding("Bind_Astray",
                "\tAction: { \"ACTION_MENUSELECT\" }\n\tController: { \"Bind_Kettle\" }\n"
                "\tKey: { \"37\" }\n") +
        "class_ControllerActionMouseAxisX:\n{\n\t__GUID: { \"Bind_Drift\" }\n\tAction: { "
        "\"ACTION_MENUCANCEL\" }\n"
        "\tController: { \"Controller_Harrow\" }\n\tNegate: { \"1\" }\n}\n";
    ASSERT_TRUE(LoadScriptText("bindings.txt", text));
    // A copy, because the shared list is emptied below while the objects are still needed.
    std::vector<Abstract*> loaded = LoadedObjectList();
    ReflectLoadedObjects(false);  // two passes: each binding reads its variables twice
    LoadedObjectList().clear();
    for (Abstract* object : loaded) object->ReadVariables();  // and once more
    // Each binding has read its variables three times by now and is still entered once. Of the
    // three for menu select only Bind_Kettle counts.
    EXPECT_EQ(controller->GetBindingCount(ACTION_MENUSELECT), 1);
    EXPECT_EQ(controller->GetBindingCount(ACTION_MENUCANCEL), 1);
    Poll("0 keyboard 36 press\n0 mouse x 4\n");
    EXPECT_EQ(controller->NotifyAction(ACTION_MENUSELECT, QUERY_PRESSED), 1);
    EXPECT_EQ(controller->NotifyAction(ACTION_MENUCANCEL, 0), -4);
    ReleaseKey(36);
    // The two that were never entered are nobody's: delete them here.
    for (Abstract* object : loaded) {
        // A registered binding is held by its controller, and deleting it here would leave a dead
        // pointer there.
        auto* action = dynamic_cast<ControllerAction*>(object);
        if (action && !action->IsRegistered()) delete action;
    }

    // Written back, a binding names its action and controller.
    ObjectSet objects;
    controller->CollectBindings(objects);
    // The set holds the controller's other bindings too, so the loop picks one by name, and this
    // flag keeps the test from passing when none matched.
    bool found = false;
    for (Abstract* object : objects.GetObjects()) {
        if (object->GetName() != "Bind_Kettle") continue;
        found = true;
        EXPECT_EQ(object->GetVariableText("Action", ""), "ACTION_MENUSELECT");
        EXPECT_EQ(object->GetVariableText("Controller", ""), "Controller_Harrow");
        EXPECT_EQ(object->GetVariableText("Key", ""), "36");
    }
    EXPECT_TRUE(found);
}

TEST_F(GameControllerTest, AControllerReadFromTextJoinsTheManagerOnce) {
    // Removes the default controllers, so the count of 1 below can only be the one from the text.
    // The fixture's pointer is not used after this.
    ControllerManager::Instance().Clear();
    ASSERT_TRUE(LoadScriptText("controller.txt",
                               "class_GameController:\n{\n\t__GUID: { \"Controller_Pell\" }\n}\n"));
    std::vector<Abstract*> loaded = LoadedObjectList();
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();
    loaded[0]->ReadVariables();
    EXPECT_EQ(ControllerManager::Instance().GetControllerCount(), 1u);
    // Comparing pointers shows that the manager holds the loaded object itself, not a copy.
    EXPECT_EQ(ControllerManager::Instance().GetController(0), loaded[0]);
}

TEST(GameActionNamesTest, TheTextFormNamesEachActionByItsNumber) {
    const struct {
        const char* name;
        eGameAction action;
    } cases[] = {
        {"ACTION_MOVEFORWARD", ACTION_MOVEFORWARD}, {"ACTION_LOOKRIGHT", ACTION_LOOKRIGHT},
        {"ACTION_WEAPON0", ACTION_WEAPON0},         {"ACTION_NEXTWEAPON", ACTION_NEXTWEAPON},
        {"ACTION_TOGGLEY", ACTION_TOGGLEY},         {"ACTION_WEAPONSHIFT", ACTION_WEAPONSHIFT},
        {"ACTION_MPTEAMCHAT", ACTION_MPTEAMCHAT},
    };
    // The numbers start at 0, so the last action is 50 when the count is 51. An action inserted in
    // the middle would shift those after it and break these checks.
    EXPECT_EQ(ACTION_COUNT, 51);
    EXPECT_EQ(ACTION_WEAPON0, 24);
    EXPECT_EQ(ACTION_MPTEAMCHAT, 50);
    for (const auto& c : cases) {
        // Starts from jump, which no case uses, so a FromString that left the value alone would
        // fail the comparison.
        PQVariableEnum<eGameAction> variable("Action", ACTION_JUMP);
        EXPECT_TRUE(variable.FromString(c.name, false)) << c.name;
        EXPECT_EQ(variable.Get(), c.action) << c.name;
        variable.Set(c.action);
        EXPECT_EQ(variable.ToString(), c.name);
    }
    EXPECT_EQ(PQVariableEnum<eGameAction>("Action", ACTION_JUMP).GetCount(), 51);
}
