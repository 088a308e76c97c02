/*
 * Runs a slide show on two full-screen quads that take turns, one holding the picture on show
 * while the other receives the next. Enter puts the first picture on quad A and picks the starting
 * state. Update then advances a state machine by the frame time and asks NextPicture for the idle
 * quad when a picture's time is up. Fade progress is kept in the quads' own alpha. Playing
 * consumes the picture list, so Enter rebuilds it on every visit.
 */
#include "ui/screens/UIScreenCredits.h"

#include <algorithm>

#include "packages/FileSystem.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

namespace {

float Alpha(const UIWidgetTexturedQuad* quad) {
    return quad->GetQuad().alpha[0];
}

void SetAlpha(UIWidgetTexturedQuad* quad, float alpha) {
    quad->GetQuad().SetColour(1.0f, 1.0f, 1.0f, alpha);
}

}  // namespace

UIScreenCredits::UIScreenCredits() : UIScreen(kScreenId) {
    showCursor = false;
    playMusic = false;
}

// A gap ends the list: with pictures 1, 2 and 4 present and first at 1, only 1 and 2 are taken.
// Numbers are not padded with zeros.
void UIScreenCredits::FindPictures(const std::string& prefix, const std::string& folder, int32_t first) {
    m_Pictures.clear();
    for (int32_t n = first;; ++n) {
        const std::string path = folder + prefix + std::to_string(n) + ".tga";
        if (!FileSystem::HasFile(path)) break;
        m_Pictures.push_back(path);
    }
}

void UIScreenCredits::Enter() {
    m_QuadA = m_QuadB = m_Current = m_Next = nullptr;
    m_Music.Stop();
    FindPictures("credits", uiscreens::CreditsFolder(), 1);
    UIScreen::Enter();
    auto a = uiscreens::MakeFullScreenQuad(1001, 0.0f);
    if (!m_Pictures.empty()) a->GetQuad().SetTexture(m_Pictures.front());
    a->FinishSetup();
    m_QuadA = Add(std::move(a));
    auto b = uiscreens::MakeFullScreenQuad(1002, 0.0f);
    b->FinishSetup();
    b->SetDisabled(true);
    b->visible = false;
    m_QuadB = Add(std::move(b));
    m_Timer = 0.0f;
    // Slot 1 is quad B. Quad A already holds the first picture, so the next one must go to B.
    m_NextSlot = 1;
    m_Current = m_QuadA;
    // Without a first picture there is no show: the screen is left at once.
    m_State = m_Pictures.empty() ? kFinished : kFadingIn;
    // The first picture is on quad A by now; left in the list it would be shown a second time.
    if (!m_Pictures.empty()) m_Pictures.pop_front();
    if (m_Music.Take(kMusic)) m_Music.PlayHeld(UIManager::kMusicPlayFlags);
}

UIWidgetTexturedQuad* UIScreenCredits::NextPicture() {
    if (m_Pictures.empty()) return nullptr;
    UIWidgetTexturedQuad* quad = m_NextSlot == 0 ? m_QuadA : m_QuadB;
    UIQuad& picture = quad->GetQuad();
    picture.SetTexture(m_Pictures.front());
    picture.SetColour(1.0f, 1.0f, 1.0f, 0.0f);
    // Maps only the first three quarters of the texture's height, for example 768 rows of 1024.
    picture.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, 0.0f, 0.75f);
    m_NextSlot = 1 - m_NextSlot;
    m_Pictures.pop_front();
    return quad;
}

int32_t UIScreenCredits::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    // At 0.25 alpha a second, a frame of 0.02 s gives a step of 0.005, so a full fade takes 200
    // such frames, or 4 s.
    const float step = kFadeRate * ui.GetFrameDelta();
    // The show ends on the frame after the one that finished it (the last fade's black shown).
    const bool finished = m_State == kFinished;
    switch (m_State) {
        case kFadingIn: {
            const float alpha = Alpha(m_Current) + step;
            SetAlpha(m_Current, std::min(alpha, 1.0f));
            if (alpha >= 1.0f) {
                m_State = kShowing;
                m_Timer = 0.0f;
            }
            break;
        }
        case kShowing:
            m_Timer += ui.GetFrameDelta();
            if (m_Timer >= kShownSeconds) {
                m_Timer = 0.0f;
                m_Next = NextPicture();
                if (m_Next) {
                    m_State = kCrossFading;
                    m_Next->SetDisabled(false);
                    m_Next->visible = true;
                } else {
                    m_State = kFadingOut;
                }
            }
            break;
        case kCrossFading:
            if (!m_Current || !m_Next) {
                m_State = kFadingOut;
                break;
            }
            SetAlpha(m_Current, std::max(Alpha(m_Current) - step, 0.0f));
            // Taken from the alpha just lowered, so the two add up to 1: with the old picture at
            // 0.3 the new one is at 0.7, and it is exactly 1 when the old one reaches 0.
            SetAlpha(m_Next, 1.0f - Alpha(m_Current));
            if (Alpha(m_Current) <= 0.0f) {
                m_Current = m_Next;
                m_Next = nullptr;
                // The timer was zeroed before the cross-fade and does not run during it, so the
                // new picture gets its full time.
                m_State = kShowing;
            }
            break;
        case kFadingOut: {
            const float alpha = Alpha(m_Current) - step;
            SetAlpha(m_Current, std::max(alpha, 0.0f));
            if (alpha <= 0.0f) m_State = kFinished;
            break;
        }
        case kFinished:
            break;
    }
    const UIInput* input = ui.GetInput();
    const bool leave = (input && (input->back || input->select)) || uihost::StressTest();
    if (leave || finished) {
        if (ui.mode == UIManager::kModeFrontEnd) return UIManager::kMainMenuScreen;
        ui.StopSounds(false);
        ui.mode = UIManager::kModeFrontEnd;
        ui.StartLevel(kMenusLevel, UIManager::kMainMenuScreen);
        return result;
    }
    return result;
}

void UIScreenCredits::Leave() {
    m_Pictures.clear();
    m_Music.Stop();
    m_QuadA = m_QuadB = m_Current = m_Next = nullptr;
    UIScreen::Leave();
}
