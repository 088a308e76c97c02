/*
 * Runs a timed fade through a blur that this object owns and the post-process manager's final list
 * only points to. Init sets the colours and times; Update passes the session clock's step to Step,
 * which makes the blur on demand, moves it along and ends the effect. The blur has to leave the
 * list before it is destroyed, which is what StopBlur sees to.
 */
#include "render/post/ViewScreenEffect.h"

#include <cmath>
#include <utility>

#include "platform/math/Math.h"

#include "game/objects/GameTime.h"
#include "render/post/PostProcessFilters.h"
#include "render/post/PostProcessManager.h"

namespace {

// 0x80FF0000 gives (1, 0, 0, 0.502): alpha, the top byte, lands in w.
Vec4 FromArgb(uint32_t argb) {
    return Vec4{static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

}  // namespace

ViewScreenEffect::ViewScreenEffect() = default;

ViewScreenEffect::~ViewScreenEffect() {
    if (m_View) m_View->ForgetScreenEffect(this);
    StopBlur();
}

void ViewScreenEffect::Init(uint32_t colourA, uint32_t colourB, float speed, bool active, float blurAmount,
                            bool playBack, float hold) {
    m_ColourA = FromArgb(colourA);
    m_ColourB = FromArgb(colourB);
    m_Duration = speed > 0.0f && std::isfinite(speed) ? kBaseDuration / speed : 0.0f;
    m_Active = active;
    m_BlurAmount = blurAmount;
    m_PlayBack = playBack;
    m_Hold = std::isfinite(hold) ? hold : 0.0f;
    m_Time = 0.0f;
    m_Finished = false;
    StopBlur();
    m_View = nullptr;
}

// Leaves m_Active alone, so an effect that has ended also needs SetActive(true) before Step moves
// it again.
void ViewScreenEffect::Restart() {
    m_Time = 0.0f;
    m_Finished = false;
}

void ViewScreenEffect::StopBlur() {
    if (!m_Blur) return;
    if (PostProcessManager* manager = PostProcessManager::FindInstance())
        manager->GetList(PostProcessManager::kFinal).remove(m_Blur.get());
    m_Blur.reset();
}

void ViewScreenEffect::Update(const Matrix44&) {
    const GameTime* clock = GameTime::GetSessionClock();
    Step(clock ? static_cast<float>(clock->GetStep()) : 0.0f);
}

void ViewScreenEffect::Step(float seconds) {
    if (!m_Active) return;
    if (!m_Blur) {
        m_Blur = std::make_unique<PostProcessEffectBlur>();
        m_Blur->SetAmount(m_BlurAmount);
        m_Blur->colour = m_ColourA;
        PostProcessManager::Instance().AddEffect(m_Blur.get(), PostProcessManager::kFinal);
    }
    if (std::isfinite(seconds)) m_Time += seconds;
    // At speed 2 the duration is 2.125 s; at 0.85 s t is 0.4, so the colour is 40% of the way to B
    // and the amount is 0.6.
    if (m_Time < m_Duration) {
        const float t = m_Time / m_Duration;
        m_Blur->colour = m_ColourA + (m_ColourB - m_ColourA) * t;
        m_Blur->SetAmount(1.0f - t);
        return;
    }
    if (m_Time <= m_Duration + m_Hold) return;
    if (m_PlayBack) {
        // With the colours exchanged the same forward fade runs back; clearing m_PlayBack makes
        // the next end final.
        std::swap(m_ColourA, m_ColourB);
        m_Time = 0.0f;
        m_PlayBack = false;
        return;
    }
    m_Active = false;
    StopBlur();
    m_Finished = true;
}
