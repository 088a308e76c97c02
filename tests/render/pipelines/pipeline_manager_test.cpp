// The pipeline manager: pipelines kept in the order offered when the adapter runs them, one
// active at a time, switched by index or by the "GraphicsPipeline" setting, and asked for their
// targets again after a device reset.
#include <gtest/gtest.h>

#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/render/FakePipeline.h"

namespace {

// The hooks and the fake pipelines write to the same log, so one list shows the order of events
// across both: a switch reads as deactivate, activate, then the setting written.
class PipelineManagerTest : public ::testing::Test {
protected:
    void SetUp() override { InstallSettings(); }
    // The manager goes first because deleting its pipelines still writes to log. The hooks capture
    // this fixture, so they must be cleared before it is destroyed.
    void TearDown() override {
        RenPipelineManager::DestroyInstance();
        SetRenderSettingsHooks({});
    }
    void InstallSettings() {
        RenderSettingsHooks hooks;
        hooks.graphicsPipeline = [this] { return graphicsPipeline; };
        hooks.setGraphicsPipeline = [this](int32_t index) {
            graphicsPipeline = index;
            log.push_back("setting " + std::to_string(index));
        };
        SetRenderSettingsHooks(hooks);
    }
    // The manager takes ownership. With supported false the pipeline is deleted inside
    // AddPipeline, so the pointer returned here already dangles and must not be used.
    FakePipeline* Offer(const std::string& name, bool supported = true) {
        auto* pipeline = new FakePipeline(name, log, supported);
        RenPipelineManager::Instance().AddPipeline(pipeline);
        return pipeline;
    }

    std::vector<std::string> log;
    // Starts at 1 rather than 0, so that selecting the first pipeline shows up as a written
    // "setting 0".
    int32_t graphicsPipeline = 1;
};

TEST_F(PipelineManagerTest, TheFirstPipelineKeptIsSelectedAndUnsupportedOnesGo) {
    RenPipelineManager& manager = RenPipelineManager::Instance();
    EXPECT_EQ(manager.GetActive(), nullptr);  // none held: "GraphicsPipeline" 1 names nothing
    FakePipeline* sm1 = Offer("SM1");
    Offer("SM2", false);
    FakePipeline* sm15 = Offer("SM1.5");
    manager.AddPipeline(sm1);  // held already
    manager.AddPipeline(nullptr);
    // SM1.5 leaves no entry: it is kept but not activated, as SM1 already is. Offering SM1 again
    // or null adds nothing either.
    EXPECT_EQ(log, (std::vector<std::string>{"SM1 activate", "setting 0", "SM2 deleted"}));
    EXPECT_EQ(manager.GetPipelineCount(), 2);
    EXPECT_EQ(manager.GetPipeline(0), sm1);
    EXPECT_EQ(manager.GetPipeline(1), sm15);
    EXPECT_EQ(manager.GetPipeline(2), nullptr);
    EXPECT_EQ(manager.GetPipeline(-1), nullptr);
    EXPECT_EQ(manager.GetActive(), sm1);
}

TEST_F(PipelineManagerTest, SelectIgnoresTheActiveIndexAndIndexesPastThePipelines) {
    FakePipeline* sm1 = Offer("SM1");
    FakePipeline* sm15 = Offer("SM1.5");
    RenPipelineManager& manager = RenPipelineManager::Instance();
    log.clear();
    // With two pipelines held, 0 is the active one, -1 and 2 lie just outside the range and 7 well
    // past it.
    for (int index : {0, -1, 2, 7}) manager.Select(index);
    EXPECT_TRUE(log.empty());
    manager.Select(1);
    EXPECT_EQ(log, (std::vector<std::string>{"SM1 deactivate", "SM1.5 activate", "setting 1"}));
    EXPECT_EQ(manager.GetActive(), sm15);

    // A changed setting switches at the next GetActive; one naming no pipeline is ignored.
    log.clear();
    graphicsPipeline = 0;
    EXPECT_EQ(manager.GetActive(), sm1);
    graphicsPipeline = 5;
    EXPECT_EQ(manager.GetActive(), sm1);
    // Only the change to 0 is logged. The 5 is neither acted on nor written over, so the active
    // index stays 0 while the setting still reads 5.
    EXPECT_EQ(log, (std::vector<std::string>{"SM1.5 deactivate", "SM1 activate", "setting 0"}));
    EXPECT_EQ(manager.GetActiveIndex(), 0);
}

TEST_F(PipelineManagerTest, WithoutSettingsTheManagerKeepsItsOwnIndex) {
    SetRenderSettingsHooks({});
    Offer("SM1");
    FakePipeline* sm15 = Offer("SM1.5");
    RenPipelineManager::Instance().Select(1);
    EXPECT_EQ(RenderSettings::GraphicsPipeline(), 1);
    EXPECT_EQ(RenPipelineManager::Instance().GetActive(), sm15);
}

TEST_F(PipelineManagerTest, TargetsAreAcquiredByTheActivePipelineOnly) {
    // Must come before any call to Instance(), which would create the manager.
    RenPipelineManager::AcquireActiveTargets();
    EXPECT_EQ(RenPipelineManager::Existing(), nullptr);  // not made for that
    Offer("SM1");
    Offer("SM1.5");
    log.clear();
    RenPipelineManager::AcquireActiveTargets();
    EXPECT_EQ(log, (std::vector<std::string>{"SM1 targets"}));
    RenPipelineManager::DestroyInstance();
    // Pipelines are deleted in the order kept, so the last one offered ends the log. TearDown then
    // calls DestroyInstance again, with no manager left.
    EXPECT_EQ(log.back(), "SM1.5 deleted");
}

class PipelineTargetsAfterResetTest : public DeviceFixture {};

TEST_F(PipelineTargetsAfterResetTest, TheDevicesRestoreHasTheActivePipelineTakeItsTargets) {
    std::vector<std::string> log;
    // Starts from the hooks already set, so that replacing one keeps the others.
    RenderDeviceHooks hooks = RenderDevice::GetHooks();
    hooks.acquirePipelineTargets = [this] {
        Log("acquire");
        RenPipelineManager::AcquireActiveTargets();
    };
    RenderDevice::SetHooks(hooks);
    Start();
    RenPipelineManager::Instance().AddPipeline(new FakePipeline("SM2", log));
    // Drops the entries from start-up, leaving only the recovery in the story.
    system->Log().Clear();
    ASSERT_TRUE(RenderDevice::Instance().TryRecoverDevice());
    const std::vector<std::string> story = Story(Entries());
    ASSERT_FALSE(story.empty());
    // Last in the restore: after the resources, before the loading screen goes.
    EXPECT_EQ(story[story.size() - 2], "acquire");
    EXPECT_EQ(story.back(), "loading done");
    EXPECT_EQ(log.back(), "SM2 targets");
    // The log is local to this test and the pipeline writes to it when deleted, so the manager
    // must go before the test returns.
    RenPipelineManager::DestroyInstance();
}

}  // namespace
