// The display-mode dialog driven by messages over the headless window layer, as a player
// would drive it: the wait of its modal loop plays the player's part.
#include "app/ScreenModeSelect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/window/Controls.h"
#include "game/PlayerProfile.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/window/NativeControls.h"
#include "platform/window/NativeDialog.h"
#include "render/device/RenderDevice.h"
#include "tests/support/TempFolder.h"

namespace {

// The host names index 1 as current, so a selection that merely fell back to the first entry would
// be noticed. The same holds for index 2 among the modes.
const std::vector<std::string> kAdapters{"Brightwater Vector 9", "Pallid Raster 2"};
const std::vector<std::string> kModes{"640x480 32bit @ 60Hz", "800x600 32bit @ 60Hz", "1024x768 32bit @ 75Hz"};

// Gives fixed lists and indices, so the dialog needs no render device. A save is recorded by its
// sensitivity and writes no file.
struct FakeHost : ScreenModeHost {
    std::vector<std::string> GetAdapterDescriptions() override { return kAdapters; }
    int32_t GetCurrentAdapter() override { return 1; }
    std::vector<std::string> GetCurrentModeNames() override { return kModes; }
    int32_t GetCurrentMode() override { return 2; }
    void SaveProfile(PlayerProfile& profile) override { saved.push_back(profile.GetMouseSensitivity()); }
    std::vector<int32_t> saved;
};

using Act = std::function<void(ScreenModeSelect&)>;

// Each test starts with an empty window layer, settings at their defaults and the fake host in
// place. The host is a member of the fixture and is taken out again before it goes.
class ScreenModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetWindowSystem();
        Settings::DestroyInstance();
        SetScreenModeHost(&host);
    }
    void TearDown() override {
        // The hook goes first, because its function refers to locals of Run that no longer exist;
        // a wait after this point must not call it.
        plat::SetMessageWaitHook(nullptr);
        SetScreenModeHost(nullptr);
        // Windows are destroyed while the window layer still knows their handles, and the layer is
        // reset after that.
        DestroyAllWindows();
        plat::ResetWindowSystem();
        Settings::DestroyInstance();
    }

    // With a parent the dialog is one of its children; without one it is a top-level window and is
    // searched for by handle. Gives null if there is none.
    static ScreenModeSelect* FindDialog(Window* parent) {
        if (parent) {
            for (Window* child : parent->GetChildren())
                if (auto* d = dynamic_cast<ScreenModeSelect*>(child)) return d;
            return nullptr;
        }
        for (plat::WindowHandle h : plat::TopLevelZOrder())
            if (auto* d = dynamic_cast<ScreenModeSelect*>(Window::FromHandle(h))) return d;
        return nullptr;
    }

    // Runs the dialog; once it waits for the player, `act` plays the player's part.
    void Run(int32_t& adapter, int32_t& mode, const Act& act, Window* parent = nullptr, const std::string& title = "") {
        acted = false;
        // The modal loop calls this hook when it has no message left. The first call acts for the
        // player, and a later one returns without adding a message, which ends the wait.
        plat::SetMessageWaitHook([&] {
            if (acted) return;
            // Set before the act, so a wait that starts while the act is still running does not
            // play it a second time.
            acted = true;
            ScreenModeSelect* dialog = FindDialog(parent);
            // An ASSERT inside the lambda returns from the lambda alone. The dialog's loop then
            // finds no message and ends, so a failure here does not hang the test.
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        // Returns when the dialog has closed. Both indices go in as the wanted selection and come
        // back as the result.
        ScreenModeSelect::Run(title, parent, adapter, mode);
        // Without this check, a dialog that never waited would skip every expectation inside the
        // act and the test would pass.
        EXPECT_TRUE(acted);
        plat::SetMessageWaitHook(nullptr);
    }

    // Sent, not posted: the button handles the click before this returns, so the act can look at
    // its effect on the next line.
    static void Click(plat::WindowHandle button) { plat::SendNativeMessage(button, plat::bm::Click, 0, 0); }
    static void PressOk(ScreenModeSelect& d) { Click(d.GetDlgItem(plat::kIdOk)); }

    FakeHost host;
    bool acted = false;
};

}  // namespace

TEST_F(ScreenModeTest, ListsShowTheAdaptersAndTheCurrentAdaptersModes) {
    // Minus one for both asks for the device's current choice, which the fake host gives as
    // adapter 1 and mode 2.
    int32_t adapter = -1, mode = -1;
    Run(adapter, mode, [](ScreenModeSelect& d) {
        EXPECT_EQ(plat::GetNativeClassName(d.GetHandle()), "PQDialog");
        EXPECT_EQ(d.GetText(), "Select Display Mode");
        EXPECT_TRUE(d.IsVisible());
        EXPECT_EQ(plat::GetListItems(d.GetAdapterList()->GetHandle()), kAdapters);
        EXPECT_EQ(plat::GetListItems(d.GetModeList()->GetHandle()), kModes);
        // An index of -1 stands for the device's current one.
        EXPECT_EQ(d.GetAdapterList()->GetSelection(), 1);
        EXPECT_EQ(d.GetModeList()->GetSelection(), 2);
        EXPECT_EQ(plat::GetNativeWindowText(d.GetDlgItem(plat::kIdOk)), "OK");
        EXPECT_EQ(plat::GetNativeWindowText(d.GetDlgItem(plat::kIdCancel)), "Cancel");
        PressOk(d);
    });
    EXPECT_EQ(adapter, 1);
    EXPECT_EQ(mode, 2);
    // The dialog and all its controls are gone once Run returns, so the caller has nothing to
    // delete.
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(ScreenModeTest, EachWayOfLeavingGivesItsIndices) {
    struct Case {
        const char* name;
        Act act;
        int32_t adapter, mode;
    };
    // All cases start from adapter 1 and mode 0. OK and the return key give the selected indices,
    // cancel and the escape key give -2 for both, and the close button gives -1 for both, so the
    // caller can tell the three endings apart.
    const Case cases[] = {
        {"ok as chosen",
         [](ScreenModeSelect& d) {
             d.GetAdapterList()->SetSelection(0);
             d.GetModeList()->SetSelection(1);
             PressOk(d);
         },
         0, 1},
        {"ok unchanged", [](ScreenModeSelect& d) { PressOk(d); }, 1, 0},
        {"cancel", [](ScreenModeSelect& d) { Click(d.GetDlgItem(plat::kIdCancel)); }, -2, -2},
        {"close button", [](ScreenModeSelect& d) { plat::PostNativeMessage(d.GetHandle(), plat::msg::Close, 0, 0); },
         -1, -1},
        {"return key",
         [](ScreenModeSelect& d) {
             d.GetModeList()->SetSelection(2);
             // The key is posted to a child control, not to the dialog, so the message loop itself
             // has to recognise it and act for the whole dialog. The escape case does the same
             // through the mode list.
             plat::PostNativeMessage(d.GetTextureDividerEdit()->GetHandle(), plat::msg::KeyDown, plat::kKeyReturn, 0);
         },
         1, 2},
        {"escape key",
         [](ScreenModeSelect& d) {
             plat::PostNativeMessage(d.GetModeList()->GetHandle(), plat::msg::KeyDown, plat::kKeyEscape, 0);
         },
         -2, -2},
    };
    for (const Case& c : cases) {
        int32_t adapter = 1, mode = 0;
        Run(adapter, mode, c.act);
        EXPECT_EQ(adapter, c.adapter) << c.name;
        EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(LiveWindowCount(), 0u) << c.name;
    }
}

TEST_F(ScreenModeTest, QuitMessageEndsTheLoopAndTheDialog) {
    int32_t adapter = -1, mode = 0;
    Run(adapter, mode, [](ScreenModeSelect&) { plat::PostQuit(0); });
    // The quit message is no choice, so neither -1 nor -2 is reported as a result. The adapter is
    // 1 because the -1 passed in was already replaced by the current one.
    EXPECT_EQ(adapter, 1);  // replaced, never chosen
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(ScreenModeTest, PlayerWhoDoesNothingEndsTheWait) {
    int32_t adapter = 0, mode = 0;
    // An act that posts nothing leaves the loop with nothing to wait for; it ends and the indices
    // stay as they were passed.
    Run(adapter, mode, [](ScreenModeSelect&) {});
    EXPECT_EQ(adapter, 0);
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(ScreenModeTest, ParentIsDisabledWhileTheDialogRuns) {
    // Never deleted here: the windows go with DestroyAllWindows in TearDown.
    auto* main = new Window(GetWindowClassRecord(WindowClassId::Window), "Main", 0, {0, 0, 800, 600}, nullptr, 0);
    auto* other = new PushButton(main, {0, 0, 40, 20}, "Other");
    int32_t adapter = 0, mode = 0;
    Run(
        adapter, mode,
        [&](ScreenModeSelect& d) {
            EXPECT_FALSE(main->IsEnabled());
            // Only the parent's own state changes. Its child button still reports itself enabled.
            EXPECT_TRUE(other->IsEnabled());
            EXPECT_EQ(d.GetText(), "Pick a Mode");
            EXPECT_EQ(d.GetParent(), main);
            PressOk(d);
        },
        main, "Pick a Mode");
    EXPECT_TRUE(main->IsEnabled());
    // The dialog was a child of this window while it ran; one child left means that it took itself
    // out again.
    EXPECT_EQ(main->GetChildren().size(), 1u);
}

TEST_F(ScreenModeTest, ControlsTakeTheDialogsFont) {
    int32_t adapter = 0, mode = 0;
    Run(adapter, mode, [](ScreenModeSelect& d) {
        auto font = reinterpret_cast<uintptr_t>(d.GetFont());
        // Checked first, because controls without a font would otherwise compare equal to a dialog
        // without one.
        ASSERT_NE(font, 0u);
        EXPECT_EQ(plat::GetControlFont(d.GetAdapterList()->GetHandle()), font);
        EXPECT_EQ(plat::GetControlFont(d.GetTextureDividerEdit()->GetHandle()), font);
        EXPECT_EQ(plat::GetControlFont(d.GetShadowsBox()->GetHandle()), font);
        PressOk(d);
    });
}

TEST_F(ScreenModeTest, TextureDividerIsClampedWhenShownAndWhenAccepted) {
    struct Shown {
        int32_t setting;
        const char* text;
    };
    // The dialog shows a divider of 1 to 4, or 8. Settings below 1 show as "1", and 5 shows as
    // "8".
    for (Shown c : {Shown{0, "1"}, Shown{1, "1"}, Shown{2, "2"}, Shown{4, "4"}, Shown{5, "8"}, Shown{-3, "1"}}) {
        Settings::Instance()->SetTextureQuality(c.setting);
        int32_t adapter = 0, mode = 0;
        Run(adapter, mode, [&](ScreenModeSelect& d) {
            EXPECT_EQ(d.GetTextureDividerEdit()->GetText(), c.text) << c.setting;
            // Cancel, so that the corrected text is not taken into the settings.
            Click(d.GetDlgItem(plat::kIdCancel));
        });
    }
    struct Typed {
        const char* text;
        int32_t setting;
    };
    // Accepting applies the same limits: 3 stays 3, 5 and 6 become 8, and empty text counts as 1.
    // SetText gets past the digit filter, so "-5" arrives with its sign and gives 1. The last text
    // is too large for 32 bits and must end at 8, not wrap around.
    const Typed typed[] = {{"3", 3}, {"6", 8}, {"0", 1}, {"4", 4}, {"5", 8}, {"", 1}, {"-5", 1}, {"99999999999", 8}};
    for (Typed c : typed) {
        int32_t adapter = 0, mode = 0;
        Run(adapter, mode, [&](ScreenModeSelect& d) {
            d.GetTextureDividerEdit()->SetText(c.text);
            PressOk(d);
        });
        EXPECT_EQ(Settings::Instance()->GetTextureQuality(), c.setting) << '"' << c.text << '"';
    }
}

TEST_F(ScreenModeTest, TypingIntoTheTextureDividerTakesDigitsOnly) {
    int32_t adapter = 0, mode = 0;
    Run(adapter, mode, [](ScreenModeSelect& d) {
        plat::WindowHandle edit = d.GetTextureDividerEdit()->GetHandle();
        d.GetTextureDividerEdit()->SetText("");
        // Characters go in one by one as messages, since the filter works on typing. The cast
        // keeps a char above 127 from becoming negative. "x" is dropped and "3" remains.
        for (char c : std::string("x3")) plat::SendNativeMessage(edit, plat::msg::Char, static_cast<uint8_t>(c), 0);
        PressOk(d);
    });
    EXPECT_EQ(Settings::Instance()->GetTextureQuality(), 3);
}

TEST_F(ScreenModeTest, ShadowsBoxTogglesTheSettingAndShowsIt) {
    Settings::Instance()->SetShadows(1);
    int32_t adapter = 0, mode = 0;
    Run(adapter, mode, [](ScreenModeSelect& d) {
        CheckBox* box = d.GetShadowsBox();
        EXPECT_TRUE(box->IsChecked());
        Click(box->GetHandle());
        // The click changes the setting at once and does not wait for OK, which is why Cancel
        // cannot undo it.
        EXPECT_EQ(Settings::Instance()->GetShadows(), 0);
        EXPECT_FALSE(box->IsChecked());
        Click(box->GetHandle());
        // Switching on stores 5 and not the 1 the test began with; the box shows both of them as
        // checked.
        EXPECT_EQ(Settings::Instance()->GetShadows(), 5);
        EXPECT_TRUE(box->IsChecked());
        PressOk(d);
    });
    EXPECT_EQ(Settings::Instance()->GetShadows(), 5);

    Settings::Instance()->SetShadows(0);
    Run(adapter, mode, [](ScreenModeSelect& d) {
        EXPECT_FALSE(d.GetShadowsBox()->IsChecked());
        PressOk(d);
    });
    EXPECT_EQ(Settings::Instance()->GetShadows(), 0);
    // Cancel keeps what a click already changed.
    Run(adapter, mode, [](ScreenModeSelect& d) {
        Click(d.GetShadowsBox()->GetHandle());
        Click(d.GetDlgItem(plat::kIdCancel));
    });
    EXPECT_EQ(Settings::Instance()->GetShadows(), 5);
}

TEST_F(ScreenModeTest, MouseSensitivityNeedsAFirstProfile) {
    int32_t adapter = 0, mode = 0;
    Run(adapter, mode, [](ScreenModeSelect& d) {
        // The fresh settings hold no profile, so the dialog makes no slider, and OK must cope
        // without one.
        EXPECT_EQ(d.GetMouseSlider(), nullptr);
        PressOk(d);
    });
    EXPECT_TRUE(host.saved.empty());

    struct Case {
        int32_t stored, shown;
    };
    // Values from 1 to 10 are shown as stored; those outside, here 0, 11 and -2, are shown as 5.
    // The stored value itself is left alone until the player accepts.
    for (Case c : {Case{7, 7}, Case{1, 1}, Case{10, 10}, Case{0, 5}, Case{11, 5}, Case{-2, 5}}) {
        // Removes the profile of the round before, so that the new one becomes the first, which is
        // the one the dialog edits.
        Settings::DestroyInstance();
        auto* profile = new PlayerProfile();
        profile->SetMouseSensitivity(c.stored);
        Settings::Instance()->AddProfile(profile);
        Run(adapter, mode, [&](ScreenModeSelect& d) {
            ASSERT_NE(d.GetMouseSlider(), nullptr);
            EXPECT_EQ(d.GetMouseSlider()->GetPosition(), c.shown) << c.stored;
            Click(d.GetDlgItem(plat::kIdCancel));
        });
        // The profile is still alive here because the settings hold it.
        EXPECT_EQ(profile->GetMouseSensitivity(), c.stored);  // cancelled: unchanged
    }
    EXPECT_TRUE(host.saved.empty());

    Run(adapter, mode, [](ScreenModeSelect& d) {
        plat::ControlRange range = plat::GetControlRange(d.GetMouseSlider()->GetHandle());
        EXPECT_EQ(range.low, 1);
        EXPECT_EQ(range.high, 10);
        // The profile left by the last round stores -2; accepting writes the slider's 8 over it
        // and saves it once.
        d.GetMouseSlider()->SetPosition(8);
        PressOk(d);
    });
    EXPECT_EQ(Settings::Instance()->GetProfile(0)->GetMouseSensitivity(), 8);
    EXPECT_EQ(host.saved, (std::vector<int32_t>{8}));

    // Without a host of its own the dialog saves the changed profile through the settings.
    TempFolder profiles("screenmodeprofiles");
    Settings::Instance()->GetProfileList().SetProfilesFolder(profiles.Path());
    // The name is also the file name under which the profile is looked for below.
    Settings::Instance()->GetProfile(0)->SetProfileName("Corvin Ash");
    SetScreenModeHost(nullptr);
    gfx::SetSystemFactory(nullptr);
    // With no host the dialog takes its adapters and modes from the render device, so the device
    // has to exist before the dialog runs.
    ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
    Run(adapter, mode, [](ScreenModeSelect& d) {
        d.GetMouseSlider()->SetPosition(3);
        PressOk(d);
    });
    std::ifstream file(profiles.Path() + "/Corvin Ash");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("MouseSensitivity: { \"3\" }"), std::string::npos) << text.str();
    RenderDevice::DestroyInstance();
}

TEST_F(ScreenModeTest, BannerIsShownAtItsOwnSize) {
    TempFolder folder("screenmode");
    // The picture is looked up relative to the working directory, so the test moves into its own
    // folder and has to move back.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    auto writeBanner = [](const std::vector<unsigned char>& bytes) {
        std::filesystem::create_directories("textures");
        std::ofstream("textures/Banner.BMP", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // A file header, then an information header of 40 bytes: 300 wide, 64 high, bottom-up.
    std::vector<unsigned char> bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    // The width is stored low byte first: 300 is 1 * 256 + 44, so byte 18 holds 44 and byte 19
    // holds 1.
    bmp[18] = 300 & 0xFF;
    bmp[19] = 300 >> 8;
    bmp[22] = 64;
    writeBanner(bmp);
    int32_t adapter = 0, mode = 0;
    Run(adapter, mode, [](ScreenModeSelect& d) {
        ASSERT_NE(d.GetBannerImage(), nullptr);
        EXPECT_EQ(d.GetBanner()->SendMessage(plat::stm::GetImage, 0, 0),
                  reinterpret_cast<plat::LResult>(d.GetBannerImage()));
        // The picture starts at x 10 and is not stretched: 10 + 300 gives the right edge 310, and
        // the height of 64 gives the bottom edge.
        EXPECT_EQ(d.GetBanner()->GetStoredRect(), (plat::WinRect{10, 0, 310, 64}));
        PressOk(d);
    });
    bmp[1] = 'X';  // no bitmap: no picture, and the dialog still works
    writeBanner(bmp);
    Run(adapter, mode, [](ScreenModeSelect& d) {
        EXPECT_EQ(d.GetBannerImage(), nullptr);
        PressOk(d);
    });
    // Done before the temporary folder is removed at the end of the scope, so the process does not
    // stand in a deleted folder.
    std::filesystem::current_path(previous);
}

TEST_F(ScreenModeTest, WithoutAHostTheRenderDeviceNamesTheModes) {
    gfx::RecordingConfig config = gfx::DefaultRecordingConfig();
    // A copy of the first adapter under another description, so the two entries in the list can be
    // told apart.
    gfx::RecordingAdapter second = config.adapters[0];
    second.identifier.description = "Pallid Raster 2";
    config.adapters.push_back(second);
    gfx::Ref<gfx::RecordingSystem> system(new gfx::RecordingSystem(config));
    // The factory hands out the one system made above and refers to a local of this test, so it is
    // reset at the end.
    gfx::SetSystemFactory([&] { return gfx::Ref<gfx::System>(system); });
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    std::vector<std::string> names;
    device.GetModeNames(device.GetCurrentAdapter(), names);
    // Mode 1 is selected next, and that index exists only when at least two modes do.
    ASSERT_GE(names.size(), 2u);
    // Neither the dialog's arguments nor a host name this mode, so finding it selected shows that
    // the device was asked.
    device.SelectMode(0, 1);
    SetScreenModeHost(nullptr);
    int32_t adapter = -1, mode = -1;
    Run(adapter, mode, [&](ScreenModeSelect& d) {
        EXPECT_EQ(plat::GetListItems(d.GetAdapterList()->GetHandle()),
                  (std::vector<std::string>{device.GetAdapterDescription(0), "Pallid Raster 2"}));
        EXPECT_EQ(plat::GetListItems(d.GetModeList()->GetHandle()), names);
        EXPECT_EQ(d.GetModeList()->GetSelection(), 1);
        PressOk(d);
    });
    EXPECT_EQ(adapter, 0);
    EXPECT_EQ(mode, 1);
    RenderDevice::DestroyInstance();
    gfx::SetSystemFactory(nullptr);
}
