// Command states and handlers: who is told what, where a state is stored, and what runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/CommandRegistry.h"

namespace {

// Writes every state it is told into a shared log, prefixed by its name.
struct LogReceiver : PQW::StateReciever {
    // The log is held by reference and must outlive the receiver. Receivers that share one log
    // also show the order in which they were told.
    LogReceiver(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void SetDisabled(bool d) override { log.push_back(name + (d ? " disabled" : " enabled")); }
    void SetChecked(bool c) override { log.push_back(name + (c ? " checked" : " unchecked")); }
    std::string name;
    std::vector<std::string>& log;
};

struct CountEvent : PQW::Event {
    void Execute() override { ++runs; }
    int runs = 0;
};

constexpr int32_t kCmd = 4101;

}  // namespace

TEST(CommandRegistryTest, NewReceiverIsToldCheckedBeforeDisabled) {
    CommandRegistry registry;
    std::vector<std::string> log;
    // Both states are set while the command has neither handler nor receiver; the registry keeps
    // them and reports them when a receiver is added.
    registry.SetChecked(kCmd, true);
    registry.SetDisabled(kCmd, true);
    LogReceiver late("late", log), quiet("quiet", log);
    registry.AddReceiver(kCmd, &late);
    registry.AddReceiver(kCmd + 1, &quiet);  // enabled and unchecked: told nothing
    EXPECT_EQ(log, (std::vector<std::string>{"late checked", "late disabled"}));
}

TEST(CommandRegistryTest, SettingTheCurrentStateTellsNoOne) {
    CommandRegistry parent;
    CommandRegistry child(&parent);
    std::vector<std::string> log;
    LogReceiver r("r", log);
    child.AddReceiver(kCmd, &r);
    // A command never touched counts as enabled, so this changes nothing.
    child.SetDisabled(kCmd, false);
    parent.SetDisabled(kCmd, true);  // the child's receivers are not the parent's
    EXPECT_TRUE(log.empty());
    child.SetDisabled(kCmd, true);  // already disabled through the parent
    EXPECT_TRUE(log.empty());
    // The child looks through to its parent: the disabled state was set on the parent, yet the
    // child reports it.
    EXPECT_TRUE(child.IsDisabled(kCmd));
}

TEST(CommandRegistryTest, RemovingTheHandlerDisablesTheCommand) {
    CommandRegistry registry;
    std::vector<std::string> log;
    LogReceiver r("r", log);
    CountEvent handler;
    registry.AddHandler(kCmd, &handler);
    registry.AddReceiver(kCmd, &r);
    // Removal is by handler object; the registry finds the command it belongs to. Adding the
    // receiver logged nothing, as the command was enabled then, so the one log line comes from
    // this call.
    registry.RemoveHandler(&handler);
    EXPECT_TRUE(registry.IsDisabled(kCmd));
    EXPECT_FALSE(registry.HasHandler(kCmd));
    EXPECT_EQ(log, std::vector<std::string>{"r disabled"});
    {
        // A binding does the same when it goes.
        CommandBinding binding(&registry, kCmd + 1, new CountEvent);
        // Checked inside the block, because the binding's destructor takes the handler out again.
        EXPECT_TRUE(registry.HasHandler(kCmd + 1));
    }
    EXPECT_FALSE(registry.HasHandler(kCmd + 1));
    EXPECT_TRUE(registry.IsDisabled(kCmd + 1));
}

TEST(CommandRegistryTest, DisabledCommandAnswersTrueAndRunsNothing) {
    CommandRegistry registry;
    CountEvent handler;
    registry.AddHandler(kCmd, &handler);
    registry.SetDisabled(kCmd, true);
    // True means that a handler was found, not that it ran. Only a command without a handler
    // answers false.
    EXPECT_TRUE(registry.ExecuteCommand(kCmd));
    EXPECT_EQ(handler.runs, 0);
    registry.SetDisabled(kCmd, false);
    EXPECT_TRUE(registry.ExecuteCommand(kCmd));
    EXPECT_EQ(handler.runs, 1);
    EXPECT_FALSE(registry.ExecuteCommand(kCmd + 7));  // no handler anywhere
}

TEST(CommandRegistryTest, StateGoesToTheHandlerOwnerAndOnlyLocalReceiversAreTold) {
    CommandRegistry parent;
    CommandRegistry child(&parent);
    CountEvent handler;
    parent.AddHandler(kCmd, &handler);
    std::vector<std::string> log;
    LogReceiver inChild("child", log), inParent("parent", log);
    child.AddReceiver(kCmd, &inChild);
    parent.AddReceiver(kCmd, &inParent);

    // The child has no handler of its own, so the call goes up to the parent's.
    EXPECT_TRUE(child.ExecuteCommand(kCmd));
    EXPECT_EQ(handler.runs, 1);
    EXPECT_EQ(child.FindHandlerOwner(kCmd), &parent);

    // The state is stored where the handler is, in the parent, but the call notifies the child's
    // receivers alone. The parent's receiver logs nothing although its registry's state changed.
    child.SetDisabled(kCmd, true);
    EXPECT_EQ(log, std::vector<std::string>{"child disabled"});
    EXPECT_TRUE(parent.IsDisabled(kCmd));  // stored in the owner's set
    // Still true, but the count stays at 1: the child respects the disabled state stored in the
    // parent.
    EXPECT_TRUE(child.ExecuteCommand(kCmd));
    EXPECT_EQ(handler.runs, 1);
}

TEST(CommandRegistryTest, StateDisabledThroughAnAncestorThatDoesNotOwnItStays) {
    CommandRegistry parent;
    CommandRegistry child(&parent);
    parent.SetDisabled(kCmd, true);  // no handler anywhere: stored in the parent
    std::vector<std::string> log;
    LogReceiver r("r", log);
    // InsertReceiver does not report the current state: the command is already disabled through
    // the parent, yet the log will hold only the later "r enabled". AddReceiver would have
    // reported it.
    child.InsertReceiver(kCmd, &r);
    child.SetDisabled(kCmd, false);  // told, but the parent's set is not the child's to clear
    EXPECT_EQ(log, std::vector<std::string>{"r enabled"});
    // What a receiver was last told can therefore differ from IsDisabled(): it heard "enabled"
    // while the parent still disables the command.
    EXPECT_TRUE(child.IsDisabled(kCmd));
}

TEST(CommandRegistryTest, FirstHandlerStaysAndReceiversRemoveOneAtATime) {
    CommandRegistry registry;
    CountEvent first, second;
    registry.AddHandler(kCmd, &first);
    // A second handler for the same command is dropped; it neither replaces the first nor waits
    // behind it.
    registry.AddHandler(kCmd, &second);
    registry.ExecuteCommand(kCmd);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 0);
    EXPECT_FALSE(registry.HasHandlerObject(&second));

    std::vector<std::string> log;
    LogReceiver r("r", log);
    registry.AddReceiver(kCmd, &r);
    registry.AddReceiver(kCmd + 1, &r);
    // One call removes one registration, not all of them. The receiver is under kCmd and kCmd + 1;
    // the kCmd entry goes and the other stays.
    registry.RemoveReceiver(&r);
    EXPECT_TRUE(registry.HasReceiver(&r));
    registry.SetChecked(kCmd, true);  // the first registration (lowest identifier) went
    registry.SetChecked(kCmd + 1, true);
    // Two states were set but only one line was logged, from kCmd + 1.
    EXPECT_EQ(log, std::vector<std::string>{"r checked"});
    registry.RemoveReceiver(&r);
    registry.RemoveReceiver(&r);  // not registered any more: nothing happens
    EXPECT_FALSE(registry.HasReceiver(&r));
}

TEST(CommandRegistryTest, ToggleCommandFlipsAndRunsItsFollowUp) {
    CommandRegistry registry;
    CountEvent followUp;
    // The constructor registers the toggle as the command's handler, so no AddHandler call is
    // needed.
    PQW::ToggleCommand toggle(&registry, kCmd, &followUp);
    EXPECT_TRUE(registry.HasHandlerObject(&toggle));
    EXPECT_TRUE(registry.ExecuteCommand(kCmd));
    EXPECT_TRUE(toggle.IsChecked());
    EXPECT_EQ(followUp.runs, 1);
    toggle.SetState(true);  // the current state: nothing
    EXPECT_EQ(followUp.runs, 1);
    // A real change runs the follow-up in this direction too, so the count goes from 1 to 2.
    toggle.SetState(false);
    EXPECT_FALSE(toggle.IsChecked());
    EXPECT_EQ(followUp.runs, 2);
    toggle.SetChecked(true);  // no follow-up
    EXPECT_EQ(followUp.runs, 2);
    // The registry is declared before the toggle and outlives it, so the registration is taken out
    // while the toggle still exists.
    registry.RemoveHandler(&toggle);
}

TEST(CommandRegistryTest, ControlsAndBroadcastersPassStatesOn) {
    CommandRegistry registry;
    std::vector<std::string> log;
    LogReceiver a("a", log), b("b", log);
    PQW::StateBroadcaster broadcaster;
    EXPECT_TRUE(broadcaster.Add(&a));
    EXPECT_TRUE(broadcaster.Add(&b));
    // A duplicate is refused; otherwise "a checked" would be logged twice below.
    EXPECT_FALSE(broadcaster.Add(&a));
    // The registry sees one receiver; the broadcaster passes each state to its members in the
    // order they were added.
    registry.AddReceiver(kCmd, &broadcaster);
    PQW::CommandStateControl control(&registry, kCmd);
    // The control writes to the registry, which then tells the broadcaster, so both the log and
    // IsChecked() show the change.
    control.SetChecked(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a checked", "b checked"}));
    EXPECT_TRUE(registry.IsChecked(kCmd));

    CountEvent* event = new CountEvent;
    PQW::MessageEventPtr message(event);
    EXPECT_TRUE(message.Handle(0, 0));
    // Read through the raw pointer while the message object is still in scope.
    EXPECT_EQ(event->runs, 1);
}

TEST(CommandRegistryTest, MovedBindingKeepsTheOneRegistration) {
    CommandRegistry registry;
    auto* handler = new CountEvent;
    {
        CommandBinding first(&registry, kCmd, handler);
        // The move empties the first binding, so that only the second one stands for the
        // registration.
        CommandBinding second(std::move(first));
        EXPECT_EQ(second.GetHandler(), handler);
        EXPECT_EQ(first.GetHandler(), nullptr);
        registry.ExecuteCommand(kCmd);
        // One run shows that the handler is still registered after the move. It is read inside the
        // block, before the bindings go.
        EXPECT_EQ(handler->runs, 1);
    }
    EXPECT_FALSE(registry.HasHandler(kCmd));
}
