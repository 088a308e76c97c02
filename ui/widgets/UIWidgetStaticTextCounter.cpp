/*
 * Moves a float toward a target at a fixed rate and writes its whole part into the text.
 * StartCount only sets the state; Update advances it by the frame time and changes the text.
 */
#include "ui/widgets/UIWidgetStaticTextCounter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/UIManager.h"

namespace {
constexpr float kSameValue = 0.0001f;
}  // namespace

UIWidgetStaticTextCounter::UIWidgetStaticTextCounter(int32_t id, uint32_t textFlags)
    : UIWidgetStaticText(id, std::wstring(), textFlags) {}

void UIWidgetStaticTextCounter::StartCount(float start, float end, float seconds) {
    m_Start = start;
    m_End = end;
    m_Current = start;
    m_Counting = true;
    // Written as a negation so that a NaN duration also ends here.
    if (!(seconds > 0.0f)) {
        // A count of no time would divide by zero: it is over before it starts.
        m_Current = end;
        m_Rate = 0.0f;
        m_Counting = false;
        return;
    }
    // The rate carries no sign; Update picks the direction. From 0 to 500 in 2 seconds gives 250 a
    // second.
    m_Rate = std::fabs(end - start) / seconds;
    if (std::fabs(end - start) < kSameValue) m_Counting = false;
}

int32_t UIWidgetStaticTextCounter::Update() {
    const float step = UIManager::Instance().GetFrameDelta() * m_Rate;
    if (m_Counting && m_Start < m_End) {
        m_Current += step;
        // Landing exactly on the end keeps the count running until a later step passes it.
        if (m_Current > m_End) {
            m_Current = m_End;
            m_Rate = 0.0f;
            m_Counting = false;
        }
    } else if (m_Counting && m_Start > m_End) {
        m_Current -= step;
        if (m_Current < m_End) {
            m_Current = m_End;
            m_Rate = 0.0f;
            m_Counting = false;
        }
    }
    // Formatted only when the shown number changes.
    const double shown = std::clamp(std::trunc(static_cast<double>(m_Current)), -2147483648.0, 2147483647.0);
    text.SetNumber(static_cast<int32_t>(shown));
    return 0;
}
