// The program's sound device: opened through the start-up choice once the render device exists,
// there while levels play, released in the shut-down.
#include <gtest/gtest.h>

#include "app/AppGameSound.h"
#include "platform/audio/HeadlessAudio.h"
#include "tests/app/AppRunSupport.h"

namespace {

class AppSoundTest : public AppRunFixture {
protected:
    void SetUp() override {
        AppRunFixture::SetUp();
        snd::HeadlessConfig sound;
        snd::SetDeviceFactory(snd::HeadlessDeviceFactory(sound, &made));
    }
    void TearDown() override {
        snd::SetDeviceFactory({});
        AppRunFixture::TearDown();
    }

    snd::Ref<snd::HeadlessDevice> made;
};

}  // namespace

TEST_F(AppSoundTest, TheRunOpensTheDeviceAtStartUpAndReleasesItInTheShutDown) {
    RunApp app(log);
    app.Services().documents = Docs();
    app.SetUnattendedRun({2, false, "", ""});
    snd::Device* duringLevel = nullptr;
    bool beforeRenderDevice = false;
    app.SetStepObserver([&](const std::string& step) {
        log.push_back(step);
        if (step == "CreateD3D") beforeRenderDevice = AppSoundDevice() != nullptr;
        if (step == "Level.Loop") duringLevel = AppSoundDevice();
    });
    app.Run("");

    ASSERT_TRUE(made);
    EXPECT_FALSE(beforeRenderDevice);
    EXPECT_EQ(duringLevel, made.Get());
    // Only this test holds it now.
    EXPECT_EQ(AppSoundDevice(), nullptr);
    EXPECT_EQ(made->RefCount(), 1u);
    EXPECT_EQ(made->Log().Entries(), std::vector<std::string>{"CreateDevice"});
}

TEST_F(AppSoundTest, ARunThatEndsBeforeStartUpOpensNoDevice) {
    config.adapters[0].caps.pixelShaderVersion = 0;
    RunApp app(log);
    app.Services().documents = Docs();
    app.Run("");
    EXPECT_FALSE(made);
    EXPECT_EQ(AppSoundDevice(), nullptr);
}
