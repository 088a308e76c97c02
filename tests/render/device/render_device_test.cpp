/*
 * Runs RenderDevice against a recording system that can be told which modes, adapters, losses and
 * failures to show, and checks both its state and the order of the calls it makes. A test puts its
 * settings into system->Config() before CreateD3D or Start, since the mode table and the device
 * are built there. Probes stand in for resources and write init, restore, invalidate and delete
 * into the same log as the device calls, so one list of strings proves how the two interleave. The
 * log is usually cleared after the set-up, leaving just the step under test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../DeviceFixture.h"

using gfx::DisplayMode;
using Strings = std::vector<std::string>;

namespace {

// Enumeration lists modes of the first two formats and leaves the third out. The back buffer is
// made as A8 even when the chosen mode is X8.
constexpr uint32_t A8 = gfx::kFmtA8R8G8B8;
constexpr uint32_t X8 = gfx::kFmtX8R8G8B8;
constexpr uint32_t R565 = gfx::kFmtR5G6B5;

class RenderDeviceTest : public DeviceFixture {};

// ---- Enumeration ----------------------------------------------------------------------------------

TEST_F(RenderDeviceTest, EnumerationListsUsableModesAndChoosesTheDesktopOrTheNearest) {
    // names is the table in the device's own order, not the order of modes; current is an index
    // into that table, or -1 when it is empty.
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        DisplayMode desktop;
        Strings names;
        int current;
    };
    // In the first case 640x400 and 600x480 go while 640x480 stays, so both sides have a minimum;
    // the A8 mode moves to index 0 and pushes the desktop to 2. In the second, three modes share
    // height 768, two of them also width 1024, and 75 Hz is 3 away from 72 where 60 is 12 away,
    // giving index 2.
    const Case cases[] = {
        {"small modes dropped, alpha modes first, desktop found",
         {{640, 400, 60, X8}, {600, 480, 60, X8}, {640, 480, 60, X8}, {1024, 768, 60, X8}, {800, 600, 60, A8}},
         {1024, 768, 60, X8},
         {"800x600 32bit @ 60Hz", "640x480 32bit @ 60Hz", "1024x768 32bit @ 60Hz"},
         2},
        {"desktop rate not listed: nearest by height, width, then rate",
         {{1024, 768, 60, X8}, {1280, 768, 85, X8}, {1024, 768, 75, X8}, {1280, 1024, 70, X8}},
         {1024, 768, 72, X8},
         {"1024x768 32bit @ 60Hz", "1280x768 32bit @ 85Hz", "1024x768 32bit @ 75Hz", "1280x1024 32bit @ 70Hz"},
         2},
        {"only modes of another format than the desktop's",
         {{1024, 768, 60, X8}, {800, 600, 60, X8}},
         {800, 600, 60, R565},
         {"1024x768 32bit @ 60Hz", "800x600 32bit @ 60Hz"},
         0},
        {"the nearest of the desktop's format, alpha modes not counted",
         {{800, 600, 60, A8}, {640, 480, 60, X8}, {1600, 1200, 60, X8}},
         {1024, 768, 60, X8},
         {"800x600 32bit @ 60Hz", "640x480 32bit @ 60Hz", "1600x1200 32bit @ 60Hz"},
         1},
        {"every mode too small", {{320, 240, 60, X8}}, {1024, 768, 60, X8}, {}, -1},
    };
    // The third case falls to index 0 although index 1 has the desktop's exact size, because no
    // listed mode has its format. In the fourth, 800x600 would be closest in height but is A8, so
    // 640x480 (288 lines away) beats 1600x1200 (432 away).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system->Config().adapters[0].modes = c.modes;
        system->Config().adapters[0].desktop = c.desktop;
        RenderDevice& device = RenderDevice::Instance();
        ASSERT_TRUE(device.CreateD3D());
        Strings names;
        device.GetModeNames(0, names);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(device.GetCurrentModeIndex(), c.current);
        EXPECT_EQ(device.GetCurrentAdapter(), 0);
        // The instance keeps its table, so it has to go before the next case can enumerate the new
        // modes.
        RenderDevice::DestroyInstance();
    }
}

// Adapter 1 holds the mode that matches 1024x768 and adapter 0 does not, yet adapter 0 stays
// current. Adapter numbers outside the list give an empty description and an empty mode list, not
// a failure.
TEST_F(RenderDeviceTest, OnlyAdapterZeroChoosesTheMode) {
    gfx::RecordingAdapter second = system->Config().adapters[0];
    second.identifier.description = "Second Test Adapter";
    second.modes = {{1024, 768, 60, X8}};
    system->Config().adapters[0].modes = {{800, 600, 60, X8}};
    system->Config().adapters.push_back(second);
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    EXPECT_EQ(device.GetAdapterCount(), 2);
    EXPECT_EQ(device.GetCurrentAdapter(), 0);
    EXPECT_EQ(device.GetCurrentModeIndex(), 0);
    EXPECT_EQ(device.GetAdapterDescription(1), "Second Test Adapter");
    EXPECT_EQ(device.GetAdapterDescription(2), "");
    EXPECT_TRUE(device.GetModes(-1).empty());
    // The list goes in with an entry already in it, which shows that GetModeNames empties its
    // output even for an adapter that does not exist.
    Strings names{"stale"};
    device.GetModeNames(7, names);
    EXPECT_TRUE(names.empty());
}

TEST_F(RenderDeviceTest, ModeNamesSayWhichAreSixteenBit) {
    // The enumeration never lists a 16-bit mode; a table that holds one still names it so.
    system->Config().adapters[0].modes = {{1024, 768, 85, X8}};
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    // GetModes returns a reference to the device's own table, so the cast lets the test add an
    // entry that enumeration would have dropped, and GetModeNames then reads it.
    auto& modes = const_cast<std::vector<DisplayMode>&>(device.GetModes(0));
    modes.push_back({640, 480, 60, R565});
    Strings names;
    device.GetModeNames(0, names);
    EXPECT_EQ(names, (Strings{"1024x768 32bit @ 85Hz", "640x480 16bit @ 60Hz"}));
}

TEST_F(RenderDeviceTest, FindDisplayMode) {
    // The A8 mode is already first, so enumeration keeps this order and the expected indexes can
    // be read straight off the list, 0 to 3.
    system->Config().adapters[0].modes = {{800, 600, 75, A8}, {1024, 768, 85, X8}, {1024, 768, 60, X8},
                                          {800, 600, 60, X8}};
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    struct Case {
        const char* name;
        int adapter, width, height, refresh, format, expected;
    };
    // The search returns the first match in table order. Size 1024x768 with rate 0 stops at index
    // 1 (85 Hz), while asking for 60 goes on to 2. For 800x600 at 75 Hz in X8, index 0 has the
    // rate but not the format and index 3 the format but not the rate, so the answer is -1.
    const Case cases[] = {
        {"refresh 0 takes the first of any rate", 0, 1024, 768, 0, X8, 1},
        {"exact rate", 0, 1024, 768, 60, X8, 2},
        {"format 0 takes either 32-bit format", 0, 800, 600, 0, 0, 0},
        {"format 0 with a rate", 0, 800, 600, 60, 0, 3},
        {"a given format must match", 0, 800, 600, 75, X8, -1},
        {"unknown size", 0, 1280, 1024, 0, 0, -1},
        {"unknown rate", 0, 1024, 768, 70, X8, -1},
        {"unknown adapter", 4, 1024, 768, 0, 0, -1},
        {"negative adapter", -1, 1024, 768, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(device.FindDisplayMode(c.adapter, c.width, c.height, c.refresh, c.format), c.expected);
    }
}

// A bad index must leave the earlier choice alone, not clamp it or reset it to 0. Index 3 is
// chosen first so that either mistake would show, and the bad adapter 2 comes with a mode index
// that would be good elsewhere.
TEST_F(RenderDeviceTest, SelectModeIgnoresIndexesThatNameNoMode) {
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    device.SelectMode(0, 3);
    EXPECT_EQ(device.GetCurrentModeIndex(), 3);
    device.SelectMode(0, 99);
    device.SelectMode(2, 0);
    device.SelectMode(0, -1);
    EXPECT_EQ(device.GetCurrentModeIndex(), 3);
    EXPECT_EQ(device.GetCurrentAdapter(), 0);
}

TEST_F(RenderDeviceTest, NoSystemAndNoAdapters) {
    // A factory that yields an empty Ref makes CreateD3D fail. The instance is then destroyed so
    // that the second half starts from a new one with the working factory.
    gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(); });
    EXPECT_FALSE(RenderDevice::Instance().CreateD3D());
    RenderDevice::DestroyInstance();

    system->Config().adapters.clear();
    gfx::SetSystemFactory([this] { return gfx::Ref<gfx::System>(system); });
    RenderDevice& device = RenderDevice::Instance();
    // Having no adapters does not fail CreateD3D. It shows later: the shader version is zero under
    // the mask, the current mode is a default DisplayMode, and CreateForWindow leaves no device,
    // after which Present must return false without one.
    ASSERT_TRUE(device.CreateD3D());
    EXPECT_EQ(device.GetCaps().pixelShaderVersion & 0xFFF0, 0u);  // the application refuses to start
    EXPECT_EQ(device.GetCurrentMode(), DisplayMode{});
    device.CreateForWindow(kGameWindow);
    EXPECT_EQ(device.GetDevice(), nullptr);
    EXPECT_FALSE(device.Present());
}

// ---- Creation and change --------------------------------------------------------------------------

TEST_F(RenderDeviceTest, CreateForWindowUsesTheFullScreenParameters) {
    system->Config().adapters[0].modes = {{800, 600, 60, X8}, {1024, 768, 75, X8}};
    system->Config().adapters[0].desktop = {1024, 768, 75, X8};
    // Both probes exist before the device does, so CreateForWindow has to initialise them itself,
    // in the order they were registered.
    Probe a(*this, "a"), b(*this, "b");
    Start();
    const gfx::PresentParameters& p = RenderDevice::Instance().GetPresentParameters();
    EXPECT_EQ(p.backBufferWidth, 1024u);
    EXPECT_EQ(p.backBufferHeight, 768u);
    EXPECT_EQ(p.backBufferFormat, A8);
    EXPECT_EQ(p.backBufferCount, 0u);
    EXPECT_EQ(p.multiSampleType, 0u);
    EXPECT_EQ(p.swapEffect, uint32_t{gfx::kSwapDiscard});
    EXPECT_EQ(p.deviceWindow, kGameWindow);
    EXPECT_FALSE(p.windowed);
    EXPECT_TRUE(p.enableAutoDepthStencil);
    EXPECT_EQ(p.autoDepthStencilFormat, uint32_t{gfx::kFmtD24S8});
    EXPECT_EQ(p.flags, 0u);
    // The desktop is the second mode, so its size and its 75 Hz both have to reach the parameters.
    // A full-screen device takes its rate from here.
    EXPECT_EQ(p.fullScreenRefreshRateInHz, 75u);
    EXPECT_EQ(p.presentationInterval, gfx::kPresentIntervalImmediate);
    // What the device keeps must equal what the system was given, because later resets build on
    // the kept copy.
    EXPECT_EQ(Rec().GetPresentParameters(), p);
    // On first creation each resource gets init and restore together before the next one starts. A
    // change of adapter differs: there every init comes before the first restore.
    EXPECT_EQ(Story(Entries()), (Strings{"CreateDevice 0 0x52", "Clear 0 7 0x00000000 1 0", "a init", "a restore",
                                         "b init", "b restore"}));
}

TEST_F(RenderDeviceTest, CreationFallsBackToSoftwareThenGivesUp) {
    // Without hardware vertex processing the adapter refuses flags 0x52, and the second attempt
    // with 0x22 is the one that succeeds.
    system->Config().adapters[0].hardwareVertexProcessing = false;
    Start();
    EXPECT_EQ(Rec().GetCreationFlags(), 0x22u);
    EXPECT_EQ(system->Log().Only({"CreateDevice"}),
              (Strings{"CreateDevice 0 0x52 = notavailable", "CreateDevice 0 0x22"}));
    RenderDevice::DestroyInstance();

    system->Config().adapters[0].creationFails = true;
    system->Log().Clear();
    Probe a(*this, "a");
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    device.CreateForWindow(kGameWindow);
    EXPECT_EQ(device.GetDevice(), nullptr);
    // When both attempts are refused the probe is left untouched: no init and no restore reaches a
    // resource without a device.
    EXPECT_EQ(Story(Entries()), (Strings{"CreateDevice 0 0x52 = notavailable", "CreateDevice 0 0x22 = notavailable"}));
}

TEST_F(RenderDeviceTest, CreateForWindowWithoutAWindowStops) {
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    // Cleared after CreateD3D so that the empty log below speaks for CreateForWindow alone:
    // without a window it does not even try to create a device.
    system->Log().Clear();
    device.CreateForWindow(nullptr);
    EXPECT_EQ(device.GetDevice(), nullptr);
    EXPECT_TRUE(Entries().empty());
}

// The value -1 stands for the current adapter or mode. Naming the current ones outright must come
// to the same thing: success, with no reset and no call to any resource.
TEST_F(RenderDeviceTest, ChangeDeviceToTheCurrentModeDoesNothingAtAll) {
    Probe a(*this, "a");
    Start();
    system->Log().Clear();
    EXPECT_TRUE(RenderDevice::Instance().ChangeDevice(-1, -1, nullptr));
    const int mode = RenderDevice::Instance().GetCurrentModeIndex();
    EXPECT_TRUE(RenderDevice::Instance().ChangeDevice(0, mode, nullptr));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(RenderDeviceTest, ChangeDeviceOnTheSameAdapterResets) {
    system->Config().adapters[0].modes = {{800, 600, 60, X8}, {1024, 768, 60, X8}};
    // The flag puts post at the front of the registry. Resources are released from the back, so it
    // goes last, and it is the first to be restored.
    Probe flagged(*this, "post", 1), a(*this, "a"), b(*this, "b");
    Start();
    system->Log().Clear();
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.ChangeDevice(-1, 0, nullptr));
    // All resources let go before Reset, which cannot succeed while one still holds a target. The
    // first loading number is the resource count plus one, 4 for three probes here.
    // TestCooperativeLevel runs before each restore so that a new loss stops the walk.
    EXPECT_EQ(Story(Entries()),
              (Strings{"loading 4 1", "tick", "loading done", "b invalidate", "a invalidate", "post invalidate",
                       "Reset 800x600 A8R8G8B8", "Clear 0 7 0x00000000 1 0", "loading 4 1", "tick",
                       "TestCooperativeLevel", "post restore", "tick", "TestCooperativeLevel", "a restore", "tick",
                       "TestCooperativeLevel", "b restore", "GetBackBuffer 0", "loading done"}));
    EXPECT_EQ(device.GetCurrentMode(), (DisplayMode{800, 600, 60, X8}));
    EXPECT_EQ(device.GetPresentParameters().backBufferWidth, 800u);
    EXPECT_EQ(device.GetPresentParameters().fullScreenRefreshRateInHz, 60u);
}

TEST_F(RenderDeviceTest, AFailedResetLeavesEverythingReleasedAndTheModeAsItWas) {
    system->Config().adapters[0].modes = {{800, 600, 60, X8}, {1024, 768, 60, X8}};
    Probe a(*this, "a");
    Start();
    RenderDevice& device = RenderDevice::Instance();
    const int before = device.GetCurrentModeIndex();
    // The failure comes after the resources were released, so the mode and the parameters have to
    // go back to 1024x768. Otherwise the recovery below would reset to the size that was refused.
    Rec().FailNextResets(1);
    EXPECT_FALSE(device.ChangeDevice(-1, 0, nullptr));
    EXPECT_EQ(device.GetCurrentModeIndex(), before);
    EXPECT_EQ(device.GetPresentParameters().backBufferWidth, 1024u);
    EXPECT_FALSE(a.HasTarget());
    // The next frame finds the device not reset and brings everything back.
    system->Log().Clear();
    EXPECT_TRUE(device.Present());
    EXPECT_TRUE(a.HasTarget());
    // The probe is told to invalidate again although it already let go when the reset failed, so a
    // resource must accept that call with nothing left to release.
    EXPECT_EQ(system->Log().Only({"Present", "TestCooperativeLevel", "Reset", "a"}),
              (Strings{"Present = lost", "TestCooperativeLevel = notreset", "a invalidate", "Reset 1024x768 A8R8G8B8",
                       "TestCooperativeLevel", "a restore"}));
}

TEST_F(RenderDeviceTest, ChangeDeviceToAnotherAdapterMakesANewDevice) {
    gfx::RecordingAdapter second = system->Config().adapters[0];
    // A copy of the first adapter, so its mode list is the same and only the adapter number tells
    // the two devices apart.
    system->Config().adapters.push_back(second);
    Probe a(*this, "a"), b(*this, "b");
    Start();
    system->Log().Clear();
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.ChangeDevice(1, 0, nullptr));
    EXPECT_EQ(device.GetCurrentAdapter(), 1);
    EXPECT_EQ(Rec().GetAdapter(), 1u);
    // Another adapter needs a new device, not a reset. Every resource is invalidated, then every
    // one deleted, both back to front, and the old device is released before the new one is
    // created. The inits then run for all, followed by the restores under the loading screen.
    EXPECT_EQ(Story(Entries()),
              (Strings{"loading 3 1", "tick", "loading done", "b invalidate", "a invalidate", "b delete", "a delete",
                       "ReleaseDevice", "CreateDevice 1 0x52", "Clear 0 7 0x00000000 1 0", "a init", "b init",
                       "loading 3 1", "tick", "TestCooperativeLevel", "a restore", "tick", "TestCooperativeLevel",
                       "b restore", "GetBackBuffer 0", "loading done"}));
}

TEST_F(RenderDeviceTest, SetDisplayModeFindsTheModeAndResetsToItsSize) {
    system->Config().adapters[0].modes = {{800, 600, 60, X8}, {1024, 768, 60, X8}};
    Start();
    RenderDevice& device = RenderDevice::Instance();
    // A size that is not in the table fails without changing the mode. The -1 values leave the
    // adapter and the rest of the mode open, so 800x600 is found by size alone.
    EXPECT_FALSE(device.SetDisplayMode(nullptr, -1, 640, 480, -1, -1));
    ASSERT_TRUE(device.SetDisplayMode(nullptr, -1, 800, 600, -1, -1));
    EXPECT_EQ(device.GetCurrentMode().width, 800u);
    EXPECT_EQ(Rec().GetPresentParameters().backBufferWidth, 800u);
    EXPECT_EQ(Rec().GetPresentParameters().backBufferHeight, 600u);
}

// ---- Loss and recovery ----------------------------------------------------------------------------

TEST_F(RenderDeviceTest, LossPausesSilencesReleasesResetsAndRestores) {
    Probe flagged(*this, "post", 1), a(*this, "a"), b(*this, "b");
    Start();
    RenderDevice& device = RenderDevice::Instance();
    EXPECT_TRUE(device.Present());
    // One lost answer: the first frame below hears lost and can only wait, the second hears
    // notreset and can recover.
    Rec().InjectLoss(1);
    system->Log().Clear();

    EXPECT_FALSE(device.Present());  // lost: the first lost frame pauses and silences
    EXPECT_TRUE(device.IsDeviceLost());
    EXPECT_TRUE(gamePaused);
    EXPECT_EQ(audioSwitches, 7u);
    // Sound is switched off before the game is paused, and recovery undoes this in reverse: the
    // pause is lifted first and the saved switches, 2, come back last.
    EXPECT_EQ(Story(Entries()), (Strings{"Present = lost", "audio 7", "app pause 1 0",
                                         "TestCooperativeLevel = lost"}));
    system->Log().Clear();

    EXPECT_TRUE(device.Present());  // not reset: released back to front, reset, restored front to back
    EXPECT_FALSE(device.IsDeviceLost());
    EXPECT_FALSE(gamePaused);
    EXPECT_EQ(audioSwitches, 2u);
    // Unlike a change of mode, this recovery has no Clear after the Reset. The game resumes only
    // after the last restore and the end of the loading screen, so it does not run on
    // half-restored resources.
    EXPECT_EQ(Story(Entries()),
              (Strings{"Present = lost", "TestCooperativeLevel = notreset", "loading 4 1", "tick",
                       "loading done", "b invalidate", "a invalidate", "post invalidate", "Reset 1024x768 A8R8G8B8",
                       "loading 4 1", "tick", "TestCooperativeLevel", "post restore", "tick", "TestCooperativeLevel",
                       "a restore", "tick", "TestCooperativeLevel", "b restore", "GetBackBuffer 0", "loading done", "app pause 0 0",
                       "audio 2"}));
}

// TryRecoverDevice repairs the device but leaves the pause to Present. The next good Present must
// therefore notice that the device was lost before, and lift the pause and the silence even though
// it had nothing to recover itself.
TEST_F(RenderDeviceTest, ARecoveryMadeOutsidePresentStillResumesTheGame) {
    Start();
    RenderDevice& device = RenderDevice::Instance();
    Rec().InjectLoss(1);
    EXPECT_FALSE(device.Present());
    EXPECT_TRUE(gamePaused);
    Rec().TestCooperativeLevel();  // the lost answer is used up
    ASSERT_TRUE(device.TryRecoverDevice());
    EXPECT_TRUE(device.Present());
    EXPECT_FALSE(device.IsDeviceLost());
    EXPECT_FALSE(gamePaused);
    EXPECT_EQ(audioSwitches, 2u);
}

TEST_F(RenderDeviceTest, ALossWhileAlreadyPausedStaysPausedAndSilent) {
    Probe a(*this, "a");
    Start();
    // The pause was there before the loss and does not belong to the device, so recovery may not
    // lift it. The sound stays at 7 as well, while the old value 2 stays readable through
    // GetSavedAudioSwitches. No pause call is made in either direction.
    gamePaused = true;
    Rec().InjectLoss(1);
    RenderDevice& device = RenderDevice::Instance();
    EXPECT_FALSE(device.Present());
    EXPECT_FALSE(device.IsPausedByDevice());
    EXPECT_TRUE(device.Present());
    EXPECT_TRUE(gamePaused);
    EXPECT_EQ(audioSwitches, 7u);
    EXPECT_EQ(device.GetSavedAudioSwitches(), 2u);
    EXPECT_EQ(system->Log().Only({"app"}), Strings{});
}

TEST_F(RenderDeviceTest, ALossDuringTheRestoreStopsItAndTheNextRecoveryRedoesEverything) {
    Probe a(*this, "a"), b(*this, "b"), c(*this, "c");
    Start();
    RenderDevice& device = RenderDevice::Instance();
    // Makes the second loss happen once. Without it every restore of b would lose the device again
    // and c would never be reached.
    bool loseAgain = true;
    b.onRestore = [&] {
        if (loseAgain) Rec().InjectLoss(2);
        loseAgain = false;
    };
    Rec().InjectLoss(0);  // not-reset after one lost answer
    EXPECT_FALSE(device.Present());
    system->Log().Clear();

    // The restore stops before c: a second loss came while b restored.
    EXPECT_TRUE(device.Present());
    // The check before c answers lost, so c gets no restore. Present still returns true for this
    // frame, so its result alone does not prove that every resource is back.
    EXPECT_EQ(system->Log().Only({"a", "b", "c", "Reset", "TestCooperativeLevel"}),
              (Strings{"TestCooperativeLevel = notreset", "c invalidate", "b invalidate", "a invalidate",
                       "Reset 1024x768 A8R8G8B8", "TestCooperativeLevel", "a restore", "TestCooperativeLevel",
                       "b restore", "TestCooperativeLevel = lost"}));
    EXPECT_FALSE(c.HasTarget());
    system->Log().Clear();

    // The next frames see the loss and redo the whole release and restore.
    EXPECT_FALSE(device.Present());
    EXPECT_TRUE(device.Present());
    // The walk starts over with all three, not just with c. That means c is invalidated again
    // without having been restored, and a and b give up what they had just made.
    EXPECT_EQ(system->Log().Only({"a", "b", "c", "Reset"}),
              (Strings{"c invalidate", "b invalidate", "a invalidate", "Reset 1024x768 A8R8G8B8", "a restore",
                       "b restore", "c restore"}));
    EXPECT_TRUE(a.HasTarget() && b.HasTarget() && c.HasTarget());
    EXPECT_FALSE(gamePaused);
    EXPECT_EQ(audioSwitches, 2u);
}

TEST_F(RenderDeviceTest, AResourceThatKeepsItsTargetHoldsTheResetBack) {
    Probe a(*this, "a");
    Start();
    // A target that is still held makes Reset answer invalid, and the device goes on counting as
    // lost. It retries on later frames, so recovery succeeds as soon as the probe lets go.
    a.keepTarget = true;
    RenderDevice& device = RenderDevice::Instance();
    Rec().InjectLoss(0);
    EXPECT_FALSE(device.Present());
    EXPECT_FALSE(device.Present());
    EXPECT_EQ(system->Log().Only({"Reset"}).back(), "Reset 1024x768 A8R8G8B8 = invalid");
    EXPECT_TRUE(device.IsDeviceLost());
    a.keepTarget = false;
    EXPECT_TRUE(device.Present());
    EXPECT_FALSE(device.IsDeviceLost());
}

TEST_F(RenderDeviceTest, TryRecoverDevice) {
    Probe a(*this, "a");
    RenderDevice& device = RenderDevice::Instance();
    EXPECT_FALSE(device.TryRecoverDevice());  // no device
    Start();
    system->Log().Clear();
    // A device that is not lost gets a complete reset.
    EXPECT_TRUE(device.TryRecoverDevice());
    EXPECT_EQ(system->Log().Only({"a", "Reset"}), (Strings{"a invalidate", "Reset 1024x768 A8R8G8B8", "a restore"}));
    // A driver error and a lost device give up at once without releasing anything.
    system->Log().Clear();
    Rec().InjectDriverError();
    EXPECT_FALSE(device.TryRecoverDevice());
    Rec().InjectLoss(1);
    EXPECT_FALSE(device.TryRecoverDevice());
    // Nothing may be released before a reset is possible; otherwise each failed attempt would cost
    // the resources for no gain.
    EXPECT_EQ(system->Log().Only({"a", "Reset"}), Strings{});
}

TEST_F(RenderDeviceTest, APresentFromTheLoadingScreenDuringARestoreStartsNoSecondRecovery) {
    Probe a(*this, "a"), b(*this, "b");
    Start();
    RenderDevice& device = RenderDevice::Instance();
    a.onRestore = [&] { Rec().InjectLoss(2); };
    // The tick runs inside the recovery, so this Present is nested in an outer Present. It meets a
    // lost device and must not begin a reset of its own while the outer walk is still under way.
    onTick = [&] { device.Present(); };  // the loading screen draws a frame
    Rec().InjectLoss(0);
    EXPECT_FALSE(device.Present());
    system->Log().Clear();
    device.Present();
    // One reset only; b is not restored because the device was lost again during a's restore.
    EXPECT_EQ(system->Log().Only({"a", "b", "Reset"}),
              (Strings{"b invalidate", "a invalidate", "Reset 1024x768 A8R8G8B8", "a restore"}));
    // Both hooks have to go first: a would otherwise lose the device again at each restore, and
    // the last two frames could not bring it back.
    a.onRestore = nullptr;
    onTick = nullptr;
    EXPECT_FALSE(device.Present());
    EXPECT_TRUE(device.Present());
    EXPECT_TRUE(a.HasTarget() && b.HasTarget());
}

// ---- Registry -------------------------------------------------------------------------------------

TEST_F(RenderDeviceTest, FlaggedResourcesGoToTheFront) {
    Probe a(*this, "a"), flagged(*this, "post", 1), b(*this, "b");
    RenderDevice& device = RenderDevice::Instance();
    // A plain resource joins at the back and a flagged one at the front, so post passes a although
    // it was made later. A newer flagged one goes ahead of the older, as late does below, and
    // leaves the list when its scope ends.
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&flagged, &a, &b}));
    {
        Probe late(*this, "late", 2);
        EXPECT_EQ(device.GetResources().front(), &late);
    }
    EXPECT_EQ(device.GetResourceCount(), 3u);
}

TEST_F(RenderDeviceTest, AResourceMadeAfterTheDeviceCreatesAtOnceAndJoinsResets) {
    Probe a(*this, "a");
    Start();
    system->Log().Clear();
    Probe late(*this, "late", 0, true);
    // With a device in place there is no later creation step to wait for, so init and restore both
    // run while the probe is being constructed.
    EXPECT_EQ(Story(Entries()), (Strings{"late init", "late restore"}));
    EXPECT_TRUE(late.HasTarget());
    system->Log().Clear();
    EXPECT_TRUE(RenderDevice::Instance().TryRecoverDevice());
    EXPECT_EQ(system->Log().Only({"a", "late"}),
              (Strings{"late invalidate", "a invalidate", "a restore", "late restore"}));
}

TEST_F(RenderDeviceTest, AResourceMadeWhileLostIsRestoredAtTheNextReset) {
    Start();
    RenderDevice& device = RenderDevice::Instance();
    Rec().InjectLoss(1);
    EXPECT_FALSE(device.Present());
    Probe late(*this, "late", 0, true);
    EXPECT_TRUE(device.Present());
    EXPECT_TRUE(late.HasTarget());
    // Two restores: one when the probe was made, although the device was lost, and one after the
    // reset, which had to release the first target.
    EXPECT_EQ(late.restores, 2);
}

TEST_F(RenderDeviceTest, AResourceDestroyedDuringAWalkIsNeverVisited) {
    auto a = std::make_unique<Probe>(*this, "a");
    auto b = std::make_unique<Probe>(*this, "b");
    auto c = std::make_unique<Probe>(*this, "c");
    Start();
    // Walking back to front, c's release destroys b, which comes next, and makes a new one,
    // which is restored with the others once the reset is done.
    std::unique_ptr<Probe> made;
    // The registry goes from a, b, c to a, c, made while the walk stands at c. The walk must go on
    // to a without touching the freed b, and made gets its init at once but its restore only after
    // the reset, in its turn at the back.
    c->onInvalidate = [&] {
        b.reset();
        if (!made) made = std::make_unique<Probe>(*this, "made", 0, true);
    };
    system->Log().Clear();
    ASSERT_TRUE(RenderDevice::Instance().TryRecoverDevice());
    EXPECT_EQ(system->Log().Only({"a", "b", "c", "made"}),
              (Strings{"c invalidate", "made init", "a invalidate", "a restore", "c restore", "made restore"}));
    EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), 3u);

    // Destroying the resource being walked and the one after it, front to back.
    c->onInvalidate = nullptr;
    // The same danger in the other direction: the walk stands at a and everything after it
    // disappears, so it has to end there and leave one resource registered.
    a->onRestore = [&] {
        c.reset();
        made.reset();
    };
    system->Log().Clear();
    ASSERT_TRUE(RenderDevice::Instance().TryRecoverDevice());
    EXPECT_EQ(system->Log().Only({"a", "b", "c", "made"}),
              (Strings{"made invalidate", "c invalidate", "a invalidate", "a restore"}));
    EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), 1u);
}

TEST_F(RenderDeviceTest, ShutDownDestroysBackToFrontAndLaterResourcesHaveNothingToLeave) {
    auto a = std::make_unique<Probe>(*this, "a");
    auto flagged = std::make_unique<Probe>(*this, "post", 1);
    Start();
    system->Log().Clear();
    RenderDevice::DestroyInstance();
    // At shutdown each resource is deleted and then invalidated before the next one's turn,
    // whereas a change of adapter invalidates them all first. The device is released last, when
    // nothing depends on it any more.
    EXPECT_EQ(Story(Entries()), (Strings{"a delete", "a invalidate", "post delete", "post invalidate", "ReleaseDevice"}));
    EXPECT_EQ(RenderDevice::Existing(), nullptr);
    // The probes outlive the device, and their destructors must neither reach into the old
    // registry nor bring a new instance to life, which the last check confirms.
    a.reset();  // no device: nothing to unregister from
    flagged.reset();
    EXPECT_EQ(RenderDevice::Existing(), nullptr);
}

TEST_F(RenderDeviceTest, AResourceIsFiledOnceAndLeavesOnlyItsOwnPlace) {
    Probe a(*this, "a"), flagged(*this, "post", 1), b(*this, "b");
    RenderDevice& device = RenderDevice::Instance();
    // Filed twice: still one place, where it was.
    device.RegisterResource(&a);
    device.RegisterResource(&flagged);
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&flagged, &a, &b}));
    // Taken out by hand, twice: the second finds nothing; filed again it goes where a new one
    // would (the back, or the front when flagged).
    device.UnregisterResource(&a);
    device.UnregisterResource(&a);
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&flagged, &b}));
    device.RegisterResource(&a);
    device.UnregisterResource(&flagged);
    device.RegisterResource(&flagged);
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&flagged, &b, &a}));
    {
        // Taken out by hand, then destroyed: its destructor takes out nothing of the others.
        Probe gone(*this, "gone");
        device.UnregisterResource(&gone);
    }
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&flagged, &b, &a}));
    // Filed again during a walk it counts as made then: the walk leaves it out.
    Start();
    // The list is post, b, a when b is restored, and a leaves and rejoins at the back. The walk
    // counts a as new and skips it, so a ends this recovery invalidated but not restored, although
    // the order of the list looks unchanged.
    b.onRestore = [&] {
        device.UnregisterResource(&a);
        device.RegisterResource(&a);
    };
    system->Log().Clear();
    ASSERT_TRUE(device.TryRecoverDevice());
    EXPECT_EQ(system->Log().Only({"a", "b", "post"}),
              (Strings{"a invalidate", "b invalidate", "post invalidate", "post restore", "b restore"}));
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&flagged, &b, &a}));
}

TEST_F(RenderDeviceTest, AResourceThatOutlivedItsDeviceLeavesNothingOfTheNext) {
    // The next device is often made where the last one was: a resource that still took the new
    // registry for the one it joined would take another's place with it.
    auto old = std::make_unique<Probe>(*this, "old");
    RenderDevice::DestroyInstance();
    // These two join the registry of a new instance, while old still belongs to the one just
    // destroyed.
    Probe a(*this, "a"), b(*this, "b");
    RenderDevice& device = RenderDevice::Instance();
    old.reset();
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&a, &b}));
    device.UnregisterResource(&a);
    EXPECT_EQ(device.GetResources(), (std::vector<RenResource*>{&b}));
}

TEST_F(RenderDeviceTest, UnregisteringAnUnknownResourceChangesNothing) {
    Probe a(*this, "a");
    RenderDevice::Instance().UnregisterResource(nullptr);
    // This address is just past the probe and holds no resource, so it may be compared but not
    // followed. The lookup has to find nothing by address alone.
    RenderDevice::Instance().UnregisterResource(reinterpret_cast<RenResource*>(&a + 1));
    EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), 1u);
}

}  // namespace

// ---- Render targets ---------------------------------------------------------------------------

// Back to the back buffer: the saved surface becomes render target 0 again and the texture
// target is forgotten; nothing was saved, nothing happens. A reset forgets the saved surface
// with the device's others, so it cannot hold the reset up.
TEST_F(RenderDeviceTest, RestoringTheBackBufferMakesTheSavedSurfaceCurrentAgain) {
    Start();
    RenderDevice& device = RenderDevice::Instance();
    // A made-up address that is stored and compared but never followed.
    auto* target = reinterpret_cast<RenTexRenderTarget*>(0x10);
    device.SetCurrentTextureTarget(target);
    system->Log().Clear();
    // With no saved surface the call makes no device call and keeps the texture target too.
    device.RestoreBackBuffer();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(device.GetCurrentTextureTarget(), target);

    gfx::Ref<gfx::Surface> back;
    ASSERT_FALSE(gfx::Failed(device.GetDevice()->GetBackBuffer(0, back)));
    gfx::Ref<gfx::Texture> texture;
    gfx::Ref<gfx::Surface> textureSurface;
    ASSERT_FALSE(gfx::Failed(device.GetDevice()->CreateTexture(
        64, 64, 1, gfx::kUsageRenderTarget, A8, gfx::kPoolDefault, texture)));
    texture->GetSurfaceLevel(0, textureSurface);
    device.SetSavedBackBuffer(back.Get());
    // Render target 0 now differs from the saved surface, so the switch back can be seen both in
    // the log and in the surface read back afterwards.
    device.GetDevice()->SetRenderTarget(0, textureSurface.Get());
    system->Log().Clear();
    device.RestoreBackBuffer();
    EXPECT_EQ(Entries(), Strings{"SetRenderTarget 0 backbuffer"});
    EXPECT_EQ(device.GetCurrentTextureTarget(), nullptr);
    gfx::Ref<gfx::Surface> current;
    device.GetDevice()->GetRenderTarget(0, current);
    EXPECT_EQ(current.Get(), back.Get());

    // The test's own references have to go before the reset, since a default-pool texture or a
    // back buffer still held would make it fail. What remains is the device's saved surface, which
    // the recovery must drop by itself.
    current = nullptr;
    textureSurface = nullptr;
    texture = nullptr;
    back = nullptr;
    EXPECT_TRUE(device.TryRecoverDevice());
    EXPECT_EQ(device.GetSavedBackBuffer(), nullptr);
}
