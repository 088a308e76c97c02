/*
 * Checks the current view, a static shared by the whole program, and what depends on it: the debug
 * render mode, the window that Present goes to and how viewports draw. Probe views are made
 * current in nested scopes, and the effect is read back through the view, the device or the
 * recorded log. A view's end has to clear the static, or the next test would start with a dangling
 * one. The two tests that use the render device call Start before they ask for it.
 */
#include "render/scene/View.h"

#include <gtest/gtest.h>

#include "../DeviceFixture.h"
#include "core/Abstract.h"
#include "render/scene/Viewport.h"

namespace {

class ProbeView : public View {
public:
    explicit ProbeView(gfx::WindowHandle window = nullptr) { SetWindowHandle(window); }
    void UpdateCamera() override {}
};

class ViewTest : public DeviceFixture {
protected:
    void TearDown() override {
        DeviceFixture::TearDown();
        // The source is static and would carry over into the next test, so it is set back to null.
        RenderDevice::SetPresentWindowSource(nullptr);
    }
};

TEST_F(ViewTest, TheCurrentViewGoesWithIt) {
    EXPECT_EQ(View::Current(), nullptr);
    {
        ProbeView first, second;
        first.MakeCurrent();
        EXPECT_EQ(View::Current(), &first);
        second.MakeCurrent();
        EXPECT_EQ(View::Current(), &second);
    }
    EXPECT_EQ(View::Current(), nullptr);
    ProbeView other;
    {
        ProbeView current;
        current.MakeCurrent();
    }
    // `other` is alive but was never made current, so the end of `current` has to leave null and
    // not pick another living view.
    EXPECT_EQ(View::Current(), nullptr);  // not the other view either
}

TEST_F(ViewTest, RenderModeGoesToTheCurrentViewWithinItsRange) {
    View::SetRenderMode(View::kLines);  // no current view: nothing
    ProbeView view;
    view.MakeCurrent();
    struct Case {
        int mode;
        int expected;
    };
    // The cases share one view, so their order matters: 7 and -1 lie outside 0 to 6 and must leave
    // the 6 set just before them.
    const Case cases[] = {{View::kDepth, 6}, {7, 6}, {-1, 6}, {View::kStandard, 0}, {View::kNormalsWithLines, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        View::SetRenderMode(c.mode);
        EXPECT_EQ(view.GetDebugViewMode(), c.expected);
    }
}

TEST_F(ViewTest, PresentGoesToTheCurrentViewsWindow) {
    Start();
    RenderDevice& device = RenderDevice::Instance();
    ProbeView windowless;
    windowless.MakeCurrent();
    EXPECT_TRUE(device.Present());
    ProbeView game(kGameWindow);
    game.MakeCurrent();
    EXPECT_TRUE(device.Present());
    EXPECT_EQ(system->Log().Only({"Present"}), (std::vector<std::string>{"Present", "Present 0x5a5a"}));
}

}  // namespace

namespace {

TEST_F(ViewTest, ADisabledViewportLeavesTheDeviceViewportAsItWas) {
    Start();
    gfx::Device* device = RenderDevice::Instance().GetDevice();
    const gfx::Viewport before{10, 20, 300, 200, 0.0f, 1.0f};
    device->SetViewport(before);
    ::Viewport viewport;
    // Fractions are cut, not rounded (1.9 gives 1, 640.7 gives 640), and the negative height
    // becomes 0 instead of wrapping round as an unsigned number.
    viewport.SetFromSize(1.9f, 2.5f, 640.7f, -3.0f, 0.25f, 0.75f);
    EXPECT_EQ(viewport.GetDeviceViewport().x, 1u);
    EXPECT_EQ(viewport.GetDeviceViewport().y, 2u);
    EXPECT_EQ(viewport.GetDeviceViewport().width, 640u);
    EXPECT_EQ(viewport.GetDeviceViewport().height, 0u);
    viewport.Render();  // never enabled
    gfx::Viewport after;
    device->GetViewport(after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.width, before.width);
}

// An owner with a model of its own: the model is shown or hidden while the viewport draws from
// the owner's eyes, as the viewport says, and then has its own visibility back.
class ModelOwner : public Abstract, public ViewportOwnerModel {
    PQ_DECLARE_CLASS(ModelOwner)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    bool IsOwnerModelShown() const override { return shown; }
    void ShowOwnerModel(bool show) override { shown = show; }
    bool shown = true;
};

TEST_F(ViewTest, AViewportShowsOrHidesItsOwnersModelOnlyWhileItDraws) {
    ProbeView view;
    view.MakeCurrent();
    // The callback captures nothing, so the owner and the record it fills are static locals.
    static ModelOwner* s_Owner = nullptr;
    static std::vector<bool> s_SeenShown;
    ::Viewport::SetSceneRenderer([](View& drawn) {
        s_SeenShown.push_back(s_Owner->shown);
        EXPECT_EQ(drawn.GetSubject(), s_Owner);
    });
    ModelOwner owner;
    s_Owner = &owner;
    ::Viewport viewport;
    viewport.SetOwner(&owner);
    viewport.SetActive(true);
    for (const bool before : {true, false})
        for (const bool showOwner : {false, true}) {
            SCOPED_TRACE(::testing::Message() << before << showOwner);
            owner.shown = before;
            viewport.SetShowOwner(showOwner);
            s_SeenShown.clear();
            viewport.Render();
            // One entry, equal to `showOwner` whatever `before` was, also proves that the scene
            // was drawn exactly once.
            EXPECT_EQ(s_SeenShown, std::vector<bool>{showOwner});
            EXPECT_EQ(owner.shown, before);
        }
    ::Viewport::SetSceneRenderer(nullptr);
    s_Owner = nullptr;
}

}  // namespace
