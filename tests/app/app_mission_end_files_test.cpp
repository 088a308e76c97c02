// Each campaign level of the sample at its mission's end, in a level run through the
// application's own services: for every outcome (won, lost, recalled) the mission end shows the
// level's outcome picture, loops its outcome movie in its frame and speaks the outcome's words,
// all from files the sample holds; none of it is black or silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/RegisterManager.h"
#include "game/GameSession.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenMissionEnd.h"
#include "ui/UIWidgetText.h"

namespace {

using MissionEndFilesTest = AppSampleLevelTest;

}  // namespace

TEST_F(MissionEndFilesTest, EveryOutcomeOfEachCampaignLevelHasItsPictureMovieAndWords) {
    struct Case {
        const char* level;
        const char* outcome;
        bool won, failed;  // the register's result
    } cases[] = {
        {"Level_CommandShip", "won", true, false},     {"Level_CommandShip", "lost", false, false},
        {"Level_CommandShip", "recalled", false, true}, {"Level_Cinderholt", "won", true, false},
        {"Level_Cinderholt", "lost", false, false},     {"Level_Cinderholt", "recalled", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + ", " + c.outcome);
        m_Level = c.level;
        SelectLevelBehindBriefing(c.level);
        bool shown = false, picture = false, playing = false, speaking = false;
        std::string movie;
        int frames = 0;
        ::testing::internal::CaptureStderr();
        RunSteppedSampleLevel(300, [&](GameSession& session, double) {
            UIManager& ui = UIManager::Instance();
            ++frames;
            if (frames == 5) {
                // As the level's end opens it.
                RegisterManager::Instance()->SetCampaignWon(c.won);
                RegisterManager::Instance()->SetFailed(c.failed);
                ui.ShowScreen(UIManager::kMissionEndScreen);
                return;
            }
            if (frames < 5) return;
            // The interface fades on its own clock of real time: it is moved on a tenth of a
            // second a frame here, so that its fade-in is a count of frames too.
            if (ui.GetState() != UIManager::kStateActive) ui.Update(0.1f);
            if (ui.GetCurrentScreenId() != UIScreenMissionEnd::kScreenId || ui.GetState() != UIManager::kStateActive)
                return;
            const auto* end = dynamic_cast<const UIScreenMissionEnd*>(ui.GetScreen());
            if (!end) return;
            shown = true;
            picture = end->GetBackdrop() && end->GetBackdrop()->GetQuad().GetTexture() != nullptr;
            movie = end->GetMoviePath();
            // The movie's file read and playing in the frame.
            if (const UIWidgetTexturedQuad* frame = end->GetMovieFrame())
                if (const TextureHandle* texture = frame->GetQuad().GetTexture())
                    if (const auto* video = dynamic_cast<const RenTextureVideoResource*>(texture->GetTexture()))
                        playing = video->playing == 1;
            speaking = end->GetSpeech().IsPlaying();
            session.SetFinished(true);
        });
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(shown) << said;
        EXPECT_TRUE(picture) << said;
        EXPECT_FALSE(movie.empty()) << said;
        EXPECT_TRUE(playing) << movie << "\n" << said;
        EXPECT_TRUE(speaking) << said;
        UIManager::Instance().CloseUI(0);
    }
}
