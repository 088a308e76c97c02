#include "ui/UILoadingScreen.h"

#include <algorithm>

uint32_t& LoadingPosition() {
    static uint32_t position = 0;
    return position;
}

int32_t& LoadingCap() {
    static int32_t cap = 0;
    return cap;
}

UILoadingScreenBase::UILoadingScreenBase(GameSession* session, uint32_t total)
    : m_Session(session), m_Total(total) {}

int32_t UILoadingScreenBase::GetShownPercent() const {
    // A screen without units shows only the cap.
    if (m_Total == 0) return LoadingCap();
    const uint64_t percent = uint64_t{LoadingPosition()} * 100 / m_Total;
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(percent), LoadingCap()));
}

void UILoadingScreenBase::Redraw() {
    ++m_Redraws;
    m_LastDrawn = GetShownPercent();
}
