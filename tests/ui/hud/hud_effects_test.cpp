// The HUD's effects: the zoom follows the view-zoom record of what the view follows, only while
// the HUD is drawn, and the effects submitted in a frame are applied once each, in order.
#include <memory>
#include <string>
#include <vector>

#include "render/post/PostProcessFilters.h"
#include "tests/ui/hud/HUDFixture.h"
#include "ui/hud/HUDEffect.h"

namespace {

std::vector<std::string> g_Applied;

class NamedEffect : public PostProcessEffect {
public:
    explicit NamedEffect(std::string name) : m_Name(std::move(name)) {}
    void Apply(RenTargetHandle*) override { g_Applied.push_back(m_Name); }

private:
    std::string m_Name;
};

// An effect that submits the two effects it is given, then is done after a number of frames.
class SubmittingEffect : public HUDEffect {
public:
    SubmittingEffect(PostProcessEffect* first, PostProcessEffect* second, int frames)
        : m_First(first), m_Second(second), m_Frames(frames) {
        m_Active = true;
    }
    void Process() override {
        HUDManager::Instance().AddPostProcessEffect(m_First);
        HUDManager::Instance().AddPostProcessEffect(m_Second);
        if (--m_Frames <= 0) m_Active = false;
    }

private:
    PostProcessEffect* m_First;
    PostProcessEffect* m_Second;
    int m_Frames;
};

class HUDEffectTest : public HUDFixture {
protected:
    void SetUp() override {
        HUDFixture::SetUp();
        g_Applied.clear();
    }
};

TEST_F(HUDEffectTest, TheZoomAppliesOnlyAboveAFactorOfOneWithItsFlag) {
    PostProcessEffectZoom* zoom = Elements().zoom->GetZoom();
    const struct {
        const char* what;
        bool entity;
        float factor;
        uint8_t flag;
        int hud;
        bool enabled;
        bool submitted;
    } cases[] = {
        {"zooming at 2.5", true, 2.5f, 1, 1, true, true},
        {"a factor of 1 with the flag", true, 1.0f, 1, 1, true, false},
        {"a factor without the flag", true, 4.0f, 0, 1, true, false},
        {"no entity followed", false, 4.0f, 1, 1, true, false},
        {"the HUD setting 0", true, 4.0f, 1, 0, true, false},
        {"the HUD disabled", true, 4.0f, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        viewHasEntity = c.entity;
        zoom->record = {};
        this->zoom.factor = c.factor;
        this->zoom.active = c.flag;
        this->zoom.values[2] = 0.3f;
        hudSetting = c.hud;
        HUD().SetEnabled(c.enabled, false, 1.0f);
        const unsigned before = HUD().GetEffectUpdateCount();
        Pass();
        EXPECT_EQ(HUD().GetEffectUpdateCount(), before + (c.hud == 1 && c.enabled ? 1u : 0u));
        // A submitted zoom carries the record's six values.
        EXPECT_EQ(zoom->record.factor, c.submitted ? c.factor : 1.0f);
        EXPECT_EQ(zoom->record.values[2], c.submitted ? 0.3f : 1.0f);
    }
    // The zoom stays in the list, frame after frame.
    EXPECT_EQ(HUD().GetEffectCount(), 1u);
}

TEST_F(HUDEffectTest, EffectsSubmittedInAFrameApplyInOrderOnceEach) {
    NamedEffect first("first"), second("second");
    HUD().AddEffect(std::make_unique<SubmittingEffect>(&first, &second, 2));
    Pass();
    EXPECT_EQ(g_Applied, (std::vector<std::string>{"first", "second"}));
    g_Applied.clear();
    Pass();
    EXPECT_EQ(g_Applied, (std::vector<std::string>{"first", "second"}));
    // Done, it leaves the list; the zoom stays.
    EXPECT_EQ(HUD().GetEffectCount(), 1u);
    g_Applied.clear();
    Pass();
    EXPECT_TRUE(g_Applied.empty());
}

// The list's step outside the draw (a round's end): each effect runs once and a finished one
// leaves, but what they submit is not applied twice at the next draw.
TEST_F(HUDEffectTest, TheListsStepOutsideTheDrawRunsEachEffectAndKeepsNoSubmission) {
    NamedEffect first("first"), second("second");
    HUD().AddEffect(std::make_unique<SubmittingEffect>(&first, &second, 2));
    const unsigned draws = HUD().GetEffectUpdateCount();
    HUD().UpdateEffectList();
    EXPECT_EQ(HUD().GetEffectCount(), 2u);
    EXPECT_EQ(HUD().GetEffectUpdateCount(), draws);
    Pass();  // its last frame
    EXPECT_EQ(g_Applied, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(HUD().GetEffectCount(), 1u);
}

}  // namespace
