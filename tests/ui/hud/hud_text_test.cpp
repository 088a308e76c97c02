// The HUD's text boxes and the objectives panel: which operation feeds which box, the panel's
// layout, and where speech goes while the panel is open or in the demonstration build.
#include <memory>

#include "Multiplayer/MultiplayerGame.h"
#include "render/screen/TextElement.h"
#include "resources/TextLine.h"
#include "tests/ui/hud/HUDFixture.h"
#include "ui/TextBox.h"

namespace {

using HUDTextTest = HUDFixture;

// Every line has the same colour and the same last argument, so the tests tell lines apart by
// their text alone.
TextLine Line(const wchar_t* text) { return TextLine(text, 255, 255, 255, 255, 5.0); }

// The box must hold a line, as front() of an empty list is undefined. The reference points into
// that line's element and is good only while the line lives.
const std::wstring& FirstText(const TextBox* box) { return box->GetLines().front()->GetElement()->text; }

TEST_F(HUDTextTest, EachOperationFeedsItsBox) {
    const HUDLevelElements& e = Elements();
    // A different text for each box, so a line sent to the wrong one is noticed. The caption is
    // given twice to show that the second replaces the first.
    HUD().SetUserInfoText(Line(L"Press to climb"));
    HUD().AddSessionMessage(Line(L"Saved"));
    HUD().AddTextMessage(Line(L"The gate is open"));
    HUD().AddNetworkMessage(Line(L"Ossery joined"));
    HUD().AddSubtitle(Line(L"Down the shaft"));
    HUD().ShowCaption(Line(L"First line"));
    HUD().ShowCaption(Line(L"Second line"));
    EXPECT_EQ(FirstText(e.userInfoBox), L"Press to climb");
    EXPECT_EQ(FirstText(e.statusBox), L"Saved");
    EXPECT_EQ(FirstText(e.messagesBox), L"The gate is open");
    EXPECT_EQ(FirstText(e.networkBox), L"Ossery joined");
    EXPECT_EQ(FirstText(e.subtitleBox), L"Down the shaft");
    // The caption box holds exactly the latest line, for good.
    ASSERT_EQ(e.captionBox->GetLines().size(), 1u);
    EXPECT_EQ(FirstText(e.captionBox), L"Second line");
    EXPECT_TRUE(e.captionBox->GetLines().front()->permanent);
    Pass(60.0f);
    EXPECT_EQ(e.captionBox->GetLines().size(), 1u);

    HUD().ClearTextBoxes();
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (const TextBox* box : {static_cast<const TextBox*>(e.userInfoBox), static_cast<const TextBox*>(e.statusBox),
                               static_cast<const TextBox*>(e.captionBox)})
        EXPECT_TRUE(box->GetLines().empty());

    // The demonstration build shows no speech.
    demoBuild = true;
    // Both boxes are empty by now, so finding them empty below means the new lines were refused.
    HUD().AddSubtitle(Line(L"Down the shaft"));
    HUD().ShowCaption(Line(L"First line"));
    EXPECT_TRUE(e.subtitleBox->GetLines().empty());
    EXPECT_TRUE(e.captionBox->GetLines().empty());
}

TEST_F(HUDTextTest, ThePanelListsTheObjectivesAndPutsTheCaptionUnderThem) {
    // The first entry is the global objective, the rest form the list; the flag marks one as done,
    // which greys it. The two blank entries are skipped and take up no height: the listed lines
    // stand 19.5 apart, at 300, 319.5 and 339.
    objectives = {{L"Hold the ridge", false}, {L"Reach the gate", true}, {L"", false}, {L"Light the beacon", false},
                  {L"", true},              {L"Wake the miners", false}};
    // The banner is switched on first so that opening the panel can be seen to hide it.
    HUD().SetBannerVisible(true);
    HUD().ShowObjectivesPanel(true);
    EXPECT_TRUE(HUD().IsObjectivesPanelShown());
    EXPECT_FALSE(HUD().IsBannerVisible());
    const struct {
        const wchar_t* text;
        float y;
        bool grey;
    } lines[] = {
        {L"[HUD_MISSION_OBJECTIVES]", 150, false},
        {L"[HUD_OBJECTIVEGLOBAL]", 180, false},
        {L"Hold the ridge", 210, false},
        {L"[HUD_OBJECTIVELIST]", 270, false},
        {L"Reach the gate", 300, true},
        {L"Light the beacon", 319.5f, false},
        {L"Wake the miners", 339, false},
    };
    const auto& texts = HUD().GetPanelTexts();
    ASSERT_EQ(texts.size(), std::size(lines));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i]->text, lines[i].text);
        EXPECT_EQ(texts[i]->x, 40.0f);
        EXPECT_FLOAT_EQ(texts[i]->y, lines[i].y);
        EXPECT_EQ(texts[i]->flags, 0x51u);
        EXPECT_FLOAT_EQ(texts[i]->green, lines[i].grey ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(texts[i]->alpha, lines[i].grey ? 0.75f : 1.0f);
    }
    // A bullet beside the global objective and each listed one, coloured as its line.
    const auto& bullets = HUD().GetPanelBullets();
    ASSERT_EQ(bullets.size(), 4u);
    // The y of the objective lines, without the title and the two headings. At x 32 and 8 wide, a
    // bullet ends at 40, where the text begins.
    const float bulletYs[] = {210, 300, 319.5f, 339};
    for (size_t i = 0; i < bullets.size(); ++i) {
        EXPECT_EQ(bullets[i]->x, 32.0f);
        EXPECT_FLOAT_EQ(bullets[i]->y, bulletYs[i]);
        EXPECT_EQ(bullets[i]->width, 8.0f);
    }
    EXPECT_FLOAT_EQ(bullets[1]->green, 0.5f);
    const TextBox* caption = Elements().captionBox;
    EXPECT_EQ(caption->left, 40);
    // The caption follows the length of the list: its top is 49 below the last line at 339. Its
    // left edge is that of the texts.
    EXPECT_EQ(caption->top, 388);
    EXPECT_EQ(caption->right, 984);
    EXPECT_EQ(caption->bottom, 428);

    // Closed, its elements go; the caption box stays where it was put.
    const size_t texts0 = HUD().GetTexts().size();
    HUD().ShowObjectivesPanel(false);
    EXPECT_FALSE(HUD().IsObjectivesPanelShown());
    EXPECT_TRUE(HUD().GetPanelTexts().empty());
    EXPECT_EQ(HUD().GetTexts().size(), texts0 - std::size(lines));
    EXPECT_EQ(caption->top, 388);

    // Without objectives only the title.
    objectives.clear();
    // The headings depend on there being objectives, so an empty list leaves neither of them.
    HUD().ShowObjectivesPanel(true);
    EXPECT_EQ(HUD().GetPanelTexts().size(), 1u);
    EXPECT_TRUE(HUD().GetPanelBullets().empty());
}

TEST_F(HUDTextTest, OnlyTheCooperativeGameOfMultiplayerHasThePanel) {
    objectives = {{L"Hold the ridge", false}};
    auto game = std::make_unique<MultiplayerClientGame>();
    // The cooperative type comes last, so the panel is still closed when the other two ask for it
    // and must stay so.
    for (int32_t type : {MultiplayerGame::kDeathmatch, MultiplayerGame::kTeamDeathmatch, MultiplayerGame::kCooperative}) {
        game->SetGameType(type);
        HUD().ShowObjectivesPanel(true);
        EXPECT_EQ(HUD().IsObjectivesPanelShown(), type == MultiplayerGame::kCooperative) << type;
    }
}

TEST_F(HUDTextTest, SpeechGivesWayToTheOpenPanel) {
    const HUDLevelElements& e = Elements();
    const struct {
        const char* what;
        int subtitles;
        bool panel;
        bool hud;
        size_t draws;   // text batches: the subtitle box, the caption box, the panel's texts
        int32_t subtitleLeft;
    } cases[] = {
        {"panel closed: the subtitles", 1, false, true, 1, 225},
        {"panel open: its texts and the caption under them", 1, true, true, 2, 225},
        {"panel open, subtitles 2: its texts alone", 2, true, true, 1, 225},
        {"subtitles off: nothing", 0, false, true, 0, 225},
        {"HUD off: the subtitles alone, across", 1, true, false, 1, 153},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        subtitlesSetting = c.subtitles;
        hudSetting = c.hud ? 1 : 0;
        objectives = {{L"Hold the ridge", false}};
        HUD().ShowObjectivesPanel(c.panel);
        // Lines left by the case before would add to this one's draws.
        HUD().ClearTextBoxes();
        // Both kinds of speech are offered in every case, so the number of draws depends on the
        // settings and the panel alone.
        HUD().AddSubtitle(Line(L"Down the shaft"));
        HUD().ShowCaption(Line(L"Down the shaft"));
        // Empties the log, so that what is counted below comes from this one pass.
        TakeDraws();
        Pass(0.1f);
        size_t texts = 0;
        // The blank after the name keeps out calls whose names merely begin with DrawPrimitive.
        for (const std::string& draw : TakeDraws())
            if (draw.rfind("DrawPrimitive ", 0) == 0) ++texts;
        EXPECT_EQ(texts, c.draws);
        if (c.subtitles) {
            EXPECT_EQ(e.subtitleBox->left, c.subtitleLeft);
            EXPECT_EQ(e.subtitleBox->right, 870);
        }
    }
    // Without the radar the subtitles start further left.
    hudSetting = 1;
    subtitlesSetting = 1;
    radarSetting = 0;
    Pass(0.1f);
    EXPECT_EQ(e.subtitleBox->left, 153);
}

}  // namespace
