// Accelerator tables: a key with its modifiers turns into a command, first table first.
#include <gtest/gtest.h>

#include <vector>

#include "app/window/AcceleratorTable.h"
#include "app/window/Window.h"

namespace {

// Records the commands it receives.
struct CommandSink : Window {
    CommandSink()
        : Window(GetWindowClassRecord(WindowClassId::Window), "sink", 0, {0, 0, 100, 100}, nullptr,
                 0) {}
    // The whole wParam is kept, not just the command identifier, so tests can check its high word
    // too. Other messages leave no trace.
    bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam, plat::LResult*) override {
        if (message == plat::msg::Command) commands.push_back(wParam);
        return false;
    }
    std::vector<plat::WParam> commands;
};

constexpr uint16_t kKeyS = 'S';
constexpr uint16_t kKeyF5 = 0x74;
constexpr uint8_t kVirt = plat::kAccelVirtualKey;

class AcceleratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetWindowSystem();
        sink = new CommandSink;
        // Plain F5 is in both tables with different commands, 7002 here and 7102 in table 102, so
        // the command received tells which table answered. 'X' is only in table 102. The 'q' entry
        // lacks the virtual-key flag and so matches a character, not a key.
        plat::RegisterAcceleratorResource(101, {{kVirt | plat::kAccelControl, kKeyS, 7001},
                                                {kVirt, kKeyF5, 7002},
                                                {kVirt | plat::kAccelAlt, kKeyF5, 7003},
                                                {0, 'q', 7004}});
        plat::RegisterAcceleratorResource(102, {{kVirt, kKeyF5, 7102}, {kVirt, 'X', 7103}});
    }
    void TearDown() override {
        DestroyAllWindows();
        // Modifier state belongs to the platform layer, not to the fixture, so a Ctrl, Shift or
        // Alt left down would carry over into later tests.
        plat::SetModifierKeys(false, false, false);
        plat::ResetWindowSystem();
    }
    plat::WindowMessage Key(uint32_t message, plat::WParam key) const {
        return {sink->GetHandle(), message, key, 0};
    }
    CommandSink* sink = nullptr;
};

}  // namespace

TEST_F(AcceleratorTest, KeyAndModifiersPickTheCommand) {
    AcceleratorTable table = AcceleratorTable::Load(101, nullptr);
    ASSERT_NE(table.GetHandle(), nullptr);
    // Modifiers must match exactly for key entries: Ctrl+S gives 7001, but S alone or Ctrl+Shift+S
    // gives nothing. Alt can come from either side: SysKeyDown counts as Alt even with the alt
    // flag false, and KeyDown counts when the flag is true.
    struct Case {
        bool shift, control, alt;
        uint32_t message;
        plat::WParam key;
        int command;  // 0: no translation
    } cases[] = {
        {false, true, false, plat::msg::KeyDown, kKeyS, 7001},
        {false, false, false, plat::msg::KeyDown, kKeyS, 0},  // Ctrl missing
        {true, true, false, plat::msg::KeyDown, kKeyS, 0},    // Shift too many
        {false, false, false, plat::msg::KeyDown, kKeyF5, 7002},
        {false, false, false, plat::msg::SysKeyDown, kKeyF5, 7003},  // typed with Alt
        {false, false, true, plat::msg::KeyDown, kKeyF5, 7003},
        {false, false, false, plat::msg::KeyUp, kKeyF5, 0},  // releases never translate
        {false, false, false, plat::msg::Char, 'q', 7004},
        {true, false, false, plat::msg::Char, 'q', 7004},   // a character ignores Shift
        {false, false, false, plat::msg::KeyDown, 'Q', 0},  // a character entry is no key
    };
    for (const Case& c : cases) {
        sink->commands.clear();
        // Set before Translate, since the message itself carries no modifier state.
        plat::SetModifierKeys(c.shift, c.control, c.alt);
        bool translated = table.Translate(sink->GetHandle(), Key(c.message, c.key));
        EXPECT_EQ(translated, c.command != 0) << c.key << " " << c.message;
        if (c.command) {
            ASSERT_EQ(sink->commands.size(), 1u);
            // As in Win32, a high word of 1 marks a command that came from an accelerator.
            EXPECT_EQ(sink->commands[0], plat::MakeWParam(c.command, 1));
        } else {
            EXPECT_TRUE(sink->commands.empty());
        }
    }
    table.Destroy();
    EXPECT_EQ(table.GetHandle(), nullptr);
}

TEST_F(AcceleratorTest, FirstTableOfTheChainWins) {
    AcceleratorTable second = AcceleratorTable::Load(102, nullptr);
    // The second table is handed over by pointer, so it is loaded first and stays alive while the
    // first one translates.
    AcceleratorTable first = AcceleratorTable::Load(101, &second);
    EXPECT_TRUE(first.Translate(sink->GetHandle(), Key(plat::msg::KeyDown, kKeyF5)));
    // One entry only: once 7002 is sent, the next table's 7102 must not follow.
    EXPECT_EQ(sink->commands, std::vector<plat::WParam>{plat::MakeWParam(7002, 1)});
    sink->commands.clear();
    // Table 101 has no 'X', so the message falls through to table 102.
    EXPECT_TRUE(first.Translate(sink->GetHandle(), Key(plat::msg::KeyDown, 'X')));
    EXPECT_EQ(sink->commands, std::vector<plat::WParam>{plat::MakeWParam(7103, 1)});
    first.Destroy();
    second.Destroy();
}

TEST_F(AcceleratorTest, MissingResourcePassesTheMessageOn) {
    AcceleratorTable second = AcceleratorTable::Load(102, nullptr);
    AcceleratorTable missing = AcceleratorTable::Load(999, &second);
    EXPECT_EQ(missing.GetHandle(), nullptr);
    // A table without a handle still hands the message to its successor, so F5 arrives as 7102 and
    // not 7002.
    EXPECT_TRUE(missing.Translate(sink->GetHandle(), Key(plat::msg::KeyDown, kKeyF5)));
    EXPECT_EQ(sink->commands, std::vector<plat::WParam>{plat::MakeWParam(7102, 1)});
    AcceleratorTable alone = AcceleratorTable::Load(999, nullptr);
    // With neither entries nor a next table, false tells the caller that the message was not used.
    EXPECT_FALSE(alone.Translate(sink->GetHandle(), Key(plat::msg::KeyDown, kKeyF5)));
    second.Destroy();
}
