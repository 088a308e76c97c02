// Modal dialogs: a question (UIDialogYesNo) or a notice (UIDialogContinue) over the whole
// screen. A screen makes one, adds its lines and hands it to UIManager::SetDialog, which owns it
// from then on; while it is installed the manager updates and draws only the dialog (the screen
// waits, the pointer shows) until its Update answers non-zero, which closes it and reaches the
// screen's OnDialogResult. A continue dialog answers -1; a yes/no dialog the two values it was
// made with (0 would keep it open).
//
// The contents stand one under the other from the caption down, centred on x 512, inside a frame
// 20 units wider than them on every side, with a corner piece at its top left and bottom right,
// over the generic backdrop picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/screen/ScreenSprite.h"

class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIDialog {
public:
    static constexpr int32_t kCaptionId = 2001;
    static constexpr int32_t kBackdropId = 2002;
    static constexpr int32_t kFrameId = 2003;
    static constexpr int32_t kTopLeftCornerId = 2004;
    static constexpr int32_t kBottomRightCornerId = 2005;
    static constexpr int32_t kContentId = 3001;
    static constexpr float kCaptionX = 512.0f, kCaptionY = 250.0f;
    static constexpr float kFirstLineY = 280.0f;
    static constexpr float kLineSpacing = 25.0f;
    static constexpr float kButtonGap = 10.0f;
    static constexpr float kButtonSpread = 25.0f;
    static constexpr float kMargin = 20.0f;
    static constexpr float kCornerSize = 64.0f;
    static constexpr uint32_t kTextFlags = 82;  // centred both ways, shadowed
    static constexpr float kLineScale = 0.75f;

    virtual ~UIDialog();
    UIDialog(const UIDialog&) = delete;
    UIDialog& operator=(const UIDialog&) = delete;

    // Every quad, the caption and every line; 0 (the dialog stays).
    virtual int32_t Update();
    virtual void Draw();
    // A body line under the previous one; the buttons move under it.
    virtual void AddLine(const std::wstring& text);
    // Fits the frame and the corners around the contents; nothing in the base.
    virtual void Layout() {}

    void DeleteLines();
    void DeleteQuads();

    UIWidgetStaticText* GetCaption() const { return caption; }
    const std::vector<UIWidgetStaticText*>& GetLines() const { return lines; }
    const std::vector<UIWidgetTexturedQuad*>& GetQuads() const { return quads; }
    UIWidgetTexturedQuad* GetFrame() const { return frame; }
    UIWidgetTexturedQuad* GetTopLeftCorner() const { return topLeftCorner; }
    UIWidgetTexturedQuad* GetBottomRightCorner() const { return bottomRightCorner; }
    const FloatRect& GetContentBounds() const { return bounds; }
    float GetNextLineY() const { return nextLineY; }

protected:
    explicit UIDialog(const std::wstring& captionText);
    // The contents' bounds (the caption, the lines, then the given buttons) widened by the
    // margin, and the frame and the corners placed on them.
    void LayoutAround(const std::vector<const UIWidgetTextButton*>& buttons);
    static void PlaceButton(UIWidgetTextButton& button, float x, float y);

    UIWidgetStaticText* caption = nullptr;
    std::vector<UIWidgetStaticText*> lines;
    UIWidgetTexturedQuad* backdrop = nullptr;
    UIWidgetTexturedQuad* frame = nullptr;
    UIWidgetTexturedQuad* topLeftCorner = nullptr;
    UIWidgetTexturedQuad* bottomRightCorner = nullptr;
    std::vector<UIWidgetTexturedQuad*> quads;  // owned: backdrop, frame, the two corners
    float captionX = kCaptionX, captionY = kCaptionY;
    float lineX = kCaptionX, nextLineY = kFirstLineY;
    FloatRect bounds;

private:
    bool m_LevelWasBehind = false;
};

// A notice with one button, "UI_CONTINUE"; answers -1 when it is chosen.
class UIDialogContinue : public UIDialog {
public:
    explicit UIDialogContinue(const std::wstring& captionText);
    ~UIDialogContinue() override;

    int32_t Update() override;
    void Draw() override;
    void AddLine(const std::wstring& text) override;
    void Layout() override;
    UIWidgetTextButton* GetButton() const { return button; }

private:
    UIWidgetTextButton* button = nullptr;
};

// A question with "UI_YES" and "UI_NO", answering the result of the button chosen.
class UIDialogYesNo : public UIDialog {
public:
    UIDialogYesNo(const std::wstring& captionText, int32_t yes, int32_t no);
    ~UIDialogYesNo() override;

    int32_t Update() override;
    void Draw() override;
    void AddLine(const std::wstring& text) override;
    void Layout() override;
    UIWidgetTextButton* GetYesButton() const { return yesButton; }
    UIWidgetTextButton* GetNoButton() const { return noButton; }

private:
    UIWidgetTextButton* yesButton = nullptr;
    UIWidgetTextButton* noButton = nullptr;
    int32_t yesResult;
    int32_t noResult;
};
