/*
 * Builds a dialog from heap-allocated widgets and passes updates and draws on to them: the quads
 * first, then the caption, the lines and, in the derived dialogs, the buttons. The base owns the
 * quads, caption and lines; each derived class owns its buttons and turns their activated flag
 * into the result. Adding a line takes nextLineY and advances it, moves the buttons below, then
 * measures everything to fit the frame.
 */
#include "ui/UIDialog.h"

#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"

namespace {

// Half the label colour of the widgets, fading out towards the frame's other two corners.
constexpr float kFrameRed = 0.355f, kFrameGreen = 0.395f, kFrameBlue = 0.415f;
constexpr int32_t kFrameAtlas[4] = {1, 1, 14, 14};
constexpr int32_t kTopLeftAtlas[4] = {512, 256, 64, 64};
constexpr int32_t kBottomRightAtlas[4] = {576, 256, 64, 64};

// The full-screen rectangle is provisional for the frame and corners: LayoutAround replaces it, at
// the latest when a line is added. The caller takes ownership of the widget.
UIWidgetTexturedQuad* AtlasPiece(int32_t id, const int32_t (&atlas)[4]) {
    auto* widget = new UIWidgetTexturedQuad(id);
    UIQuad& quad = widget->GetQuad();
    quad.SetAtlasRect(atlas);
    quad.SetRect(0.0f, 0.0f, 1024.0f, 768.0f, 0.0f);
    quad.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    widget->FinishSetup();
    return widget;
}

UIWidgetTextButton* MakeButton(const char* key, float x, float y) {
    auto* button = new UIWidgetTextButton(UIDialog::kContentId, GetUIText(key), UIDialog::kTextFlags);
    button->label.SetPosition(x, y, 0.0f);
    button->label.scale = UIDialog::kLineScale;
    button->SetTargetScreen(0);
    button->FinishSetup();
    return button;
}

}  // namespace

// ---- UIDialog -------------------------------------------------------------------------------

UIDialog::UIDialog(const std::wstring& captionText) {
    caption = new UIWidgetStaticText(kCaptionId, L"<DIALOG CAPTION>", kTextFlags);
    caption->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    caption->text.SetPosition(captionX, captionY, 0.0f);
    caption->text.scale = 1.0f;
    caption->firstFont = true;
    caption->FinishSetup();

    backdrop = new UIWidgetTexturedQuad(kBackdropId);
    UIQuad& picture = backdrop->GetQuad();
    picture.SetTextureByName(GetBackdropTextureName(0));
    picture.SetRect(0.0f, 0.0f, 1024.0f, 768.0f, 0.0f);
    picture.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    // Only v from 0 to 0.75 is used: 768 / 1024 = 0.75, so a square texture is not squashed on the
    // screen.
    picture.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, 0.0f, 0.75f);
    backdrop->FinishSetup();
    // The order in quads is the draw order, so the backdrop must go in first or it would cover the
    // frame.
    quads.push_back(backdrop);

    frame = AtlasPiece(kFrameId, kFrameAtlas);
    UIQuad& box = frame->GetQuad();
    for (int corner = 0; corner < 4; ++corner)
        box.SetCornerColour(corner, kFrameRed, kFrameGreen, kFrameBlue, corner % 2 == 0 ? 1.0f : 0.0f);
    quads.push_back(frame);
    topLeftCorner = AtlasPiece(kTopLeftCornerId, kTopLeftAtlas);
    quads.push_back(topLeftCorner);
    bottomRightCorner = AtlasPiece(kBottomRightCornerId, kBottomRightAtlas);
    quads.push_back(bottomRightCorner);

    caption->SetText(captionText);
    // The level is hidden behind a dialog, and shown again after it.
    UIManager& ui = UIManager::Instance();
    // Saved before it is overwritten: a dialog made while the level is already hidden saves false,
    // and its destructor then leaves the flag alone.
    m_LevelWasBehind = ui.showLevelBehind;
    ui.showLevelBehind = false;
}

// The quads are freed once, through the vector; the named quad pointers only refer to the same
// widgets. A derived destructor has already deleted its buttons by now.
UIDialog::~UIDialog() {
    for (UIWidgetStaticText* line : lines) delete line;
    lines.clear();
    DeleteQuads();
    delete caption;
    if (m_LevelWasBehind)
        if (UIManager* ui = UIManager::FindInstance()) ui->showLevelBehind = true;
}

int32_t UIDialog::Update() {
    for (UIWidgetTexturedQuad* quad : quads) quad->Update();
    caption->Update();
    for (UIWidgetStaticText* line : lines) line->Update();
    return 0;
}

void UIDialog::Draw() {
    for (UIWidgetTexturedQuad* quad : quads) quad->Draw();
    caption->Draw();
    for (UIWidgetStaticText* line : lines) line->Draw();
}

void UIDialog::AddLine(const std::wstring& text) {
    auto* line = new UIWidgetStaticText(kContentId, text, kTextFlags);
    line->text.SetPosition(lineX, nextLineY, 0.0f);
    line->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    line->text.scale = kLineScale;
    line->FinishSetup();
    lines.push_back(line);
    nextLineY += kLineSpacing;
}

// The vector is emptied before Layout, which would otherwise measure deleted widgets. Layout is
// virtual, so the derived dialog refits its frame to the caption and buttons.
void UIDialog::DeleteLines() {
    for (UIWidgetStaticText* line : lines) delete line;
    lines.clear();
    Layout();
}

// Nulling the named pointers lets LayoutAround skip the missing pieces instead of writing to
// deleted widgets.
void UIDialog::DeleteQuads() {
    for (UIWidgetTexturedQuad* quad : quads) delete quad;
    quads.clear();
    backdrop = frame = topLeftCorner = bottomRightCorner = nullptr;
}

void UIDialog::LayoutAround(const std::vector<const UIWidgetTextButton*>& buttons) {
    caption->GetBounds(bounds);
    FloatRect part;
    for (const UIWidgetStaticText* line : lines) {
        // The part starts as the bounds so far, so a widget whose GetBounds leaves it untouched
        // does not change the union.
        part = bounds;
        line->GetBounds(part);
        bounds.Union(part);
    }
    for (const UIWidgetTextButton* button : buttons) {
        part = bounds;
        button->GetBounds(part);
        bounds.Union(part);
    }
    // Contents from x 400 to 624 give a frame from 380 to 644; the top-left piece then spans 380
    // to 444 and the bottom-right one 580 to 644.
    bounds.left -= kMargin;
    bounds.top -= kMargin;
    bounds.right += kMargin;
    bounds.bottom += kMargin;
    if (frame) frame->GetQuad().SetRect(bounds.left, bounds.top, bounds.right, bounds.bottom, 0.0f);
    if (topLeftCorner)
        topLeftCorner->GetQuad().SetRect(bounds.left, bounds.top, bounds.left + kCornerSize, bounds.top + kCornerSize,
                                         0.0f);
    if (bottomRightCorner)
        bottomRightCorner->GetQuad().SetRect(bounds.right - kCornerSize, bounds.bottom - kCornerSize, bounds.right,
                                             bounds.bottom, 0.0f);
}

// Only the label moves; Layout must run afterwards for the frame to follow.
void UIDialog::PlaceButton(UIWidgetTextButton& button, float x, float y) {
    button.label.SetPosition(x, y, 0.0f);
}

// ---- UIDialogContinue -----------------------------------------------------------------------

UIDialogContinue::UIDialogContinue(const std::wstring& captionText) : UIDialog(captionText) {
    button = MakeButton("UI_CONTINUE", lineX, nextLineY);
}

UIDialogContinue::~UIDialogContinue() {
    delete button;
}

int32_t UIDialogContinue::Update() {
    UIDialog::Update();
    button->Update();
    return (button->flags & UIWidget::kActivated) ? -1 : 0;
}

void UIDialogContinue::Draw() {
    UIDialog::Draw();
    button->Draw();
}

// The base call comes first because it advances nextLineY: after the first line it is 305, so the
// button lands at 315, and after the second at 340.
void UIDialogContinue::AddLine(const std::wstring& text) {
    UIDialog::AddLine(text);
    PlaceButton(*button, lineX, nextLineY + kButtonGap);
    Layout();
}

void UIDialogContinue::Layout() {
    LayoutAround({button});
}

// ---- UIDialogYesNo --------------------------------------------------------------------------

UIDialogYesNo::UIDialogYesNo(const std::wstring& captionText, int32_t yes, int32_t no)
    : UIDialog(captionText), yesResult(yes), noResult(no) {
    yesButton = MakeButton("UI_YES", lineX - kButtonSpread, nextLineY);
    noButton = MakeButton("UI_NO", lineX + kButtonSpread, nextLineY);
}

UIDialogYesNo::~UIDialogYesNo() {
    delete yesButton;
    delete noButton;
}

// Both buttons are updated before either is tested, and yes wins if both are activated.
int32_t UIDialogYesNo::Update() {
    UIDialog::Update();
    yesButton->Update();
    noButton->Update();
    if (yesButton->flags & UIWidget::kActivated) return yesResult;
    if (noButton->flags & UIWidget::kActivated) return noResult;
    return 0;
}

void UIDialogYesNo::Draw() {
    UIDialog::Draw();
    yesButton->Draw();
    noButton->Draw();
}

// Both buttons get the same y, at x 487 and 537, and must be in place before Layout measures them.
void UIDialogYesNo::AddLine(const std::wstring& text) {
    UIDialog::AddLine(text);
    PlaceButton(*yesButton, lineX - kButtonSpread, nextLineY + kButtonGap);
    PlaceButton(*noButton, lineX + kButtonSpread, nextLineY + kButtonGap);
    Layout();
}

void UIDialogYesNo::Layout() {
    LayoutAround({yesButton, noButton});
}
