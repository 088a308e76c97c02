// UIWidgetStaticTextCounter: a static text that counts a number from one value to another over
// a time (the score screens' totals), showing the running value truncated toward zero.
#pragma once

#include <cstdint>

#include "ui/UIWidgetText.h"

class UIWidgetStaticTextCounter : public UIWidgetStaticText {
public:
    // An empty text, counting nothing yet (it shows 0 from its first update).
    UIWidgetStaticTextCounter(int32_t id, uint32_t textFlags);

    // From start to end in so many seconds; no time at all (0 or less) shows the end at once.
    void StartCount(float start, float end, float seconds);
    int32_t Update() override;

    float GetCurrentValue() const { return m_Current; }
    bool IsCounting() const { return m_Counting; }
    float GetRate() const { return m_Rate; }

private:
    float m_Start = 0.0f;
    float m_End = 0.0f;
    float m_Current = 0.0f;
    float m_Rate = 0.0f;
    bool m_Counting = true;
};
