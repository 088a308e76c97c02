// The screen base: the furniture numbered from the screen's counter, the help line shown only
// while the screen is active, the version line that every screen shares and none deletes in its
// Leave, the group of toggled widgets, and fresh widgets at every visit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"

namespace {

// A screen with the furniture of the given kinds and one button with a help line.
class FurnishedScreen : public UIScreen {
public:
    FurnishedScreen(int32_t screenId, bool withTitle) : UIScreen(screenId), m_Title(withTitle) {}
    void Enter() override {
        UIScreen::Enter();
        int32_t counter = 1001;
        const std::wstring title = L"Hollowmere";
        AddScreenDecor(counter, m_Title ? &title : nullptr, true, true, true);
        auto button = std::make_unique<UIWidgetTextButton>(counter++, L"Go", 0x52);
        button->label.SetPosition(512.0f, 400.0f, 0.0f);
        button->tooltip = L"Go on";
        button->FinishSetup();
        AddWidget(std::move(button));
        nextId = counter;
    }
    int32_t nextId = 0;

private:
    bool m_Title;
};

class UIScreenTest : public UIFixture {
protected:
    std::vector<int32_t> Ids(const UIScreen& screen) const {
        std::vector<int32_t> ids;
        for (const UIWidget* widget : screen.GetWidgets()) ids.push_back(widget->GetId());
        return ids;
    }
};

}  // namespace

TEST_F(UIScreenTest, TheFurnitureIsNumberedFromTheCounter) {
    struct Case {
        bool title;
        std::vector<int32_t> ids;
        int32_t next;
    } cases[] = {
        // The version line, then header 1001, footer 1002, badge shadow 1003, badge 1004.
        {false, {UIScreen::kVersionLineId, 1001, 1002, 1003, 1004, 1005}, 1006},
        {true, {UIScreen::kVersionLineId, 1001, 1002, 1003, 1004, 1005, 1006}, 1007},
    };
    int32_t id = 40;
    for (const Case& c : cases) {
        auto screen = std::make_unique<FurnishedScreen>(id++, c.title);
        screen->Enter();
        EXPECT_EQ(Ids(*screen), c.ids);
        EXPECT_EQ(screen->nextId, c.next);
        screen->Leave();
    }
    FurnishedScreen screen(50, true);
    screen.Enter();
    const auto* title = static_cast<const UIWidgetStaticText*>(screen.FindWidget(1001));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->firstFont);
    EXPECT_EQ(title->text.flags, UIScreen::kTitleFlags);
    EXPECT_FLOAT_EQ(title->text.x, 930.0f);
    EXPECT_FLOAT_EQ(title->text.alpha, 0.0f);
    const auto quadOf = [&screen](int32_t widgetId) -> const UIQuad& {
        return static_cast<const UIWidgetTexturedQuad*>(screen.FindWidget(widgetId))->GetQuad();
    };
    FloatRect bounds;
    quadOf(1002).GetBounds(bounds);  // the header bar
    EXPECT_EQ(bounds, (FloatRect{-2.5f, -2.5f, 110.5f, 1025.5f}));
    EXPECT_FLOAT_EQ(quadOf(1002).v[2], (64.0f + 111.0f) / 512.0f);
    quadOf(1004).GetBounds(bounds);  // the badge's shadow, a unit down and right
    EXPECT_EQ(bounds, (FloatRect{80.5f, 20.5f, 84.5f, 336.5f}));
    EXPECT_FLOAT_EQ(quadOf(1004).red[0], 0.0f);
    quadOf(1005).GetBounds(bounds);
    EXPECT_EQ(bounds, (FloatRect{79.5f, 19.5f, 83.5f, 335.5f}));
    EXPECT_FLOAT_EQ(quadOf(1005).red[0], 1.0f);
    EXPECT_EQ(screen.FindWidget(4242), nullptr);
    screen.Leave();
}

TEST_F(UIScreenTest, ToggledFurnitureStartsHiddenAndShowsWithItsGroup) {
    UIScreen screen(40);
    screen.Enter();
    int32_t counter = 1001;
    screen.AddScreenDecor(counter, nullptr, true, true, false, true);
    ASSERT_EQ(screen.GetToggled().size(), 3u);
    for (const UIWidget* widget : screen.GetToggled()) EXPECT_FALSE(widget->visible);
    screen.GetToggled().front()->SetDisabled(true);
    screen.SetToggledWidgetsVisible(true);
    std::vector<bool> shown;
    for (const UIWidget* widget : screen.GetToggled()) shown.push_back(widget->visible);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
    screen.ClearToggledList();
    EXPECT_TRUE(screen.GetToggled().empty());
    EXPECT_EQ(screen.GetWidgets().size(), 4u);
    // Removing takes the widget out without deleting it.
    UIWidget* header = screen.FindWidget(1001);
    screen.RemoveWidget(header);
    EXPECT_EQ(screen.FindWidget(1001), nullptr);
    delete header;
    screen.Leave();
}

TEST_F(UIScreenTest, TheHelpLineShowsOnlyWhileTheScreenIsActive) {
    UI().AddScreen(std::make_unique<FurnishedScreen>(40, false));
    UI().ShowScreen(40);
    UIScreen* screen = UI().GetScreen();
    auto* button = static_cast<UIWidgetTextButton*>(screen->FindWidget(1005));
    FloatRect bounds;
    button->GetBounds(bounds);
    const float x = (bounds.left + bounds.right) / 2, y = (bounds.top + bounds.bottom) / 2;
    const auto helpQueued = [] {
        for (const TextElement* text : UI().GetQueuedTexts(UIManager::kSecondFont))
            if (text->text == L"Go on") return true;
        return false;
    };
    // Entering: the pointer over the button, but no update of the widgets and no help line.
    Frame(0.1f);
    screen->Draw();
    EXPECT_FALSE(helpQueued());
    UI().Render();
    for (int i = 0; i < 5 && UI().GetState() != UIManager::kStateActive; ++i) Frame(0.1f);
    PointAt(x, y);
    Frame(0.1f);
    ASSERT_NE(screen->tooltip, nullptr);
    screen->Draw();
    EXPECT_TRUE(helpQueued());
    const TextElement& help = screen->GetTooltipText();
    EXPECT_FLOAT_EQ(help.x, 910.0f);
    EXPECT_FLOAT_EQ(help.y, 680.0f);
    EXPECT_FLOAT_EQ(help.scale, 0.5f);
    EXPECT_EQ(help.flags, 84u);
    UI().Render();
    // Leaving: the help line is gone with the fade.
    UI().CloseUI(0);
    Frame(0.1f);
    screen->Draw();
    EXPECT_FALSE(helpQueued());
    // The pointer elsewhere: the next update clears it.
    UI().Render();
}

TEST_F(UIScreenTest, OneVersionLineIsSharedAndGoesWithTheLastScreen) {
    // The fixture's manager made the start screen, which made the line.
    UIWidgetStaticText* line = UIScreen::GetVersionLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text.text, L"1.2.3.4");
    EXPECT_FLOAT_EQ(line->text.x, 50.0f);
    EXPECT_FLOAT_EQ(line->text.y, 680.0f);
    EXPECT_FLOAT_EQ(line->text.scale, 0.5f);
    EXPECT_EQ(line->text.flags, 82u);
    EXPECT_EQ(line->GetId(), UIScreen::kVersionLineId);
    {
        UIScreen other(40);
        EXPECT_EQ(UIScreen::GetVersionLine(), line);
        // Each visit has it, and its Leave keeps it; the widgets are made afresh.
        for (int visit = 0; visit < 2; ++visit) {
            other.Enter();
            EXPECT_EQ(other.FindWidget(UIScreen::kVersionLineId), line);
            other.Leave();
            EXPECT_TRUE(other.GetWidgets().empty());
            EXPECT_EQ(UIScreen::GetVersionLine(), line);
        }
        // A screen deleted while it shows the line leaves it to the others.
        other.Enter();
    }
    EXPECT_EQ(UIScreen::GetVersionLine(), line);
    // The manager's screens go: the last one deletes it; a new screen makes a new one.
    UI().ReleaseResources();
    EXPECT_EQ(UIScreen::GetVersionLine(), nullptr);
    UIScreen again(41);
    ASSERT_NE(UIScreen::GetVersionLine(), nullptr);
    EXPECT_EQ(UIScreen::GetVersionLine()->text.text, L"1.2.3.4");
}
