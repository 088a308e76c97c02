#include "ui/UIWidget.h"

#include <algorithm>

#include "render/screen/ScreenSprite.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"

bool UIWidget::FadeAlphaIn(float& alpha, float resting) {
    alpha = std::min(alpha + kFadeRate * UIManager::Instance().GetFrameDelta(), resting);
    return alpha >= resting;
}

bool UIWidget::FadeAlphaOut(float& alpha) {
    alpha -= kFadeRate * UIManager::Instance().GetFrameDelta();
    if (!(alpha > 0.0f)) alpha = 0.0f;
    return alpha == 0.0f;
}

bool UIWidget::PointerIsOver(const FloatRect& bounds) {
    const UIInput* input = UIManager::Instance().GetInput();
    return input && RectContainsPoint(bounds, input->cursorX, input->cursorY);
}
