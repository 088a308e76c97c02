// The pipeline manager made with the frame pipelines on recording adapters of each shader class:
// which pipelines it keeps, which is active after it is made, what "ShaderQuality" and "DisableSM2"
// change, and the profiles it chooses first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/RecordingGfx.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/FramePipelines.h"
#include "tests/render/pipelines/FramePipelineFixture.h"

namespace {

using Profile = gfx::RecordingShaderProfile;

class PipelineOfferTest : public frametest::PipelineFixture {
protected:
    void SetUp() override {
        PipelineFixture::SetUp();
        InstallFramePipelines();
    }
    void TearDown() override {
        PipelineFixture::TearDown();
        RenPipelineManager::ForgetShaderProfiles();
    }
    void StartWith(Profile profile, uint32_t vendor = 0x1234) {
        RenPipelineManager::DestroyInstance();
        RenPipelineManager::ForgetShaderProfiles();
        RenderDevice::DestroyInstance();
        system = gfx::Ref<gfx::RecordingSystem>(
            new gfx::RecordingSystem(gfx::RecordingProfileConfig(profile, vendor)));
        Start();
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        RenPipelineManager& manager = RenPipelineManager::Instance();
        for (int i = 0; i < manager.GetPipelineCount(); ++i)
            names.push_back(manager.GetPipeline(i)->GetName());
        return names;
    }
};

TEST_F(PipelineOfferTest, PipelinesByAdapter) {
    const struct {
        const char* what;
        Profile profile;
        int32_t disable;
        std::vector<std::string> names;
        int activeAfterMaking;
        int activeAfterQuality3;
    } cases[] = {
        {"1.1 / 1.1", Profile::kShaders11, 0, {"SM1"}, 0, 0},
        {"2.0 / 1.4", Profile::kVertex20Pixel14, 0, {"SM1", "SM1.5"}, 1, 1},
        {"2.0 / 2.0", Profile::kShaders20, 0, {"SM1", "SM1.5", "SM2"}, 1, 2},
        {"2.0 / 2.0, DisableSM2", Profile::kShaders20, 1, {"SM1", "SM1.5"}, 1, 1},
        {"no pixel programs", Profile::kNoPixelPrograms, 0, {}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        disableSM2 = c.disable;
        graphicsPipeline = 1;
        StartWith(c.profile);
        EXPECT_EQ(Names(), c.names);
        RenPipelineManager& manager = RenPipelineManager::Instance();
        EXPECT_EQ(manager.GetActiveIndex(), c.activeAfterMaking);
        // The options offer a quality for each index that has a pipeline: two without SM2.
        EXPECT_EQ(manager.GetPipeline(2) != nullptr, c.names.size() == 3);
        // "ShaderQuality" 3 as the frame driver applies it; an index with no pipeline is ignored.
        manager.Select(2);
        EXPECT_EQ(manager.GetActiveIndex(), c.activeAfterQuality3);
        if (c.names.empty())
            EXPECT_EQ(manager.GetActive(), nullptr);
        else
            EXPECT_EQ(graphicsPipeline, c.activeAfterQuality3);
        // An out-of-range "GraphicsPipeline" is ignored.
        graphicsPipeline = 7;
        manager.GetActive();
        EXPECT_EQ(manager.GetActiveIndex(), c.activeAfterQuality3);
    }
}

TEST_F(PipelineOfferTest, TheProfilesOfTheAdapterTheManagerIsMadeOn) {
    const struct {
        uint32_t vendor;
        const char* pixel;
    } cases[] = {{0x10DE, "ps_2_a"}, {0x1002, "ps_2_b"}, {0x5AD0, "ps_2_0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        StartWith(Profile::kShaders20, c.vendor);
        RenPipelineManager::Instance();
        EXPECT_EQ(RenPipelineManager::GetPixelProfile(), c.pixel);
        EXPECT_EQ(RenPipelineManager::GetVertexProfile(), "vs_2_0");
    }
}

}  // namespace
