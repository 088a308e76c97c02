// UIScreenCredits: the credits as a slide show of full-screen pictures ("credits1.tga",
// "credits2.tga" ... of the interface's credits folder, up to the first number missing), each
// fading in over four seconds, shown for ten and cross-faded into the next, the last fading
// out, over the credits' own looping music. Select or back ends it at once; the main menu
// follows (from a game, through the menus' level).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "ui/UIScreen.h"
#include "ui/screens/UIScreenSound.h"

class UIWidgetTexturedQuad;

class UIScreenCredits : public UIScreen {
public:
    static constexpr int32_t kScreenId = 18;
    static constexpr const char* kMusic = "MusicCredits";
    static constexpr const char* kMenusLevel = "Level_UserInterface";
    // Alpha a second, and the seconds a picture is shown whole.
    static constexpr float kFadeRate = 0.25f;
    static constexpr float kShownSeconds = 10.0f;
    enum State { kFadingIn, kShowing, kCrossFading, kFadingOut, kFinished };

    UIScreenCredits();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;

    // The pictures folder + prefix + n + ".tga" for n from the first number on, up to the first
    // that is not there.
    void FindPictures(const std::string& prefix, const std::string& folder, int32_t first);

    State GetState() const { return m_State; }
    UIWidgetTexturedQuad* GetQuad(int slot) const { return slot == 0 ? m_QuadA : m_QuadB; }
    UIWidgetTexturedQuad* GetCurrent() const { return m_Current; }
    UIWidgetTexturedQuad* GetNext() const { return m_Next; }
    const std::deque<std::string>& GetPictures() const { return m_Pictures; }
    UIScreenSound& GetMusic() { return m_Music; }

private:
    // The next slot's quad with the first listed picture, or none when the list is empty.
    UIWidgetTexturedQuad* NextPicture();

    UIWidgetTexturedQuad* m_QuadA = nullptr;
    UIWidgetTexturedQuad* m_QuadB = nullptr;
    UIWidgetTexturedQuad* m_Current = nullptr;
    UIWidgetTexturedQuad* m_Next = nullptr;
    float m_Timer = 0.0f;
    int m_NextSlot = 1;
    State m_State = kFadingIn;
    std::deque<std::string> m_Pictures;
    UIScreenSound m_Music;
};
