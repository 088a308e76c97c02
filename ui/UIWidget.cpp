/*
 * Turns the manager's frame time and input into the widgets' shared rules. The two alpha fades
 * step one float and report whether it has arrived; the text and quad fades set the resting colour
 * and pass their alphas through them, so all parts of a widget fade at one pace.
 */
#include "ui/UIWidget.h"

#include <algorithm>

#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"

bool UIWidget::FadeAlphaIn(float& alpha, float resting) {
    // The cap makes the last step land exactly: at 0.9 with a 0.1 s frame, 1.3 becomes 1. An alpha
    // already above the resting one drops to it at once.
    alpha = std::min(alpha + kFadeRate * UIManager::Instance().GetFrameDelta(), resting);
    return alpha >= resting;
}

bool UIWidget::FadeAlphaOut(float& alpha) {
    alpha -= kFadeRate * UIManager::Instance().GetFrameDelta();
    // Written as a negation so that an alpha that is not a number also becomes 0 and the fade can
    // end.
    if (!(alpha > 0.0f)) alpha = 0.0f;
    return alpha == 0.0f;
}

bool UIWidget::PointerIsOver(const FloatRect& bounds) {
    const UIInput* input = UIManager::Instance().GetInput();
    return input && RectContainsPoint(bounds, input->cursorX, input->cursorY);
}

bool UIWidget::PointerIsOver(const UIQuad& quad) {
    FloatRect bounds;
    quad.GetBounds(bounds);
    return PointerIsOver(bounds);
}

void UIWidget::Paint(TextElement& text, const UIColour& colour) {
    text.SetColour(colour.red, colour.green, colour.blue, colour.alpha);
}

void UIWidget::Paint(UIQuad& quad, const UIColour& colour) {
    quad.SetColour(colour.red, colour.green, colour.blue, colour.alpha);
}

bool UIWidget::FadeTextIn(TextElement& text, const UIColour& resting) {
    text.red = resting.red;
    text.green = resting.green;
    text.blue = resting.blue;
    return FadeAlphaIn(text.alpha, resting.alpha);
}

bool UIWidget::FadeQuadIn(UIQuad& quad, const UIColour& resting) {
    float alpha = quad.alpha[0];
    const bool done = FadeAlphaIn(alpha, resting.alpha);
    quad.SetColour(resting.red, resting.green, resting.blue, alpha);
    return done;
}

bool UIWidget::FadeQuadOut(UIQuad& quad) {
    bool done = true;
    // The fade call stands before the && so that every corner still steps after one has reported
    // false.
    for (float& alpha : quad.alpha) done = FadeAlphaOut(alpha) && done;
    return done;
}
