// UIScreenExtras: the extras the current profile has earned, by their display texts. A picture
// extra fills the screen until select or back; a movie extra plays full-screen. With the
// developer option the screen also offers a masked code field whose three codes open every
// campaign level (as level-start saves), every level-attack level, or every extra, for the
// current profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIScreen.h"

class UIUnlockableExtra;
class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTextEdit;
class UIWidgetTexturedQuad;
class UIWidgetVScrollList;

class UIScreenExtras : public UIScreen {
public:
    static constexpr int32_t kScreenId = 17;
    static constexpr int32_t kCodeLength = 15;
    // The campaign's levels the codes open, and the difficulties.
    static constexpr int32_t kLastCodeLevel = 11;

    UIScreenExtras();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;

    void RebuildList();
    void UpdateViewButton();
    void ViewSelected();
    void ShowPicture(const std::string& fileName);
    void PlayMovie(const std::string& fileName);
    // Compares the text with the codes (in any case) and applies the one it is; anything else
    // does nothing.
    void ApplyCheatCode(const std::string& text);

    UIWidgetVScrollList* GetList() const { return m_List; }
    UIWidgetTextButton* GetViewButton() const { return m_View; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    UIWidgetTextEdit* GetCheatField() const { return m_Cheat; }
    UIWidgetTexturedQuad* GetViewer() const { return m_Viewer; }
    bool IsViewing() const;
    const std::vector<UIUnlockableExtra*>& GetShownExtras() const { return m_Shown; }

private:
    void Forget();
    // The first of the folders' files that exists, or none.
    static std::string FindFile(const std::string& fileName, const std::vector<std::string>& folders);

    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetVScrollList* m_List = nullptr;
    UIWidgetTextButton* m_View = nullptr;
    UIWidgetTextEdit* m_Cheat = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetTexturedQuad* m_Viewer = nullptr;
    std::vector<UIUnlockableExtra*> m_Shown;  // not owned; checked live before use
};
