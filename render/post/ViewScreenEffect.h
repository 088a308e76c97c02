// ViewScreenEffect: a view's timed tint and blur of the whole picture. It fades from colour A to
// colour B over 4.25 s / speed (the blur easing off as it goes), holds the end for a while, may play
// back to colour A once, and then stops. It draws through a blur of its own in the post-process
// manager's final list, made on its first update and gone when the fade ends or the effect does.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/MathTypes.h"
#include "render/scene/View.h"

class PostProcessEffectBlur;

class ViewScreenEffect : public ViewEffect {
public:
    static constexpr float kBaseDuration = 4.25f;

    ViewScreenEffect();
    // Leaves its view; its blur leaves the final list at once.
    ~ViewScreenEffect() override;

    // Colours as 32-bit ARGB; the fade lasts 4.25 s / speed (a speed that is not above zero, or
    // not a number, ends it on its first frame).
    void Init(uint32_t colourA, uint32_t colourB, float speed, bool active, float blurAmount, bool playBack,
              float hold);
    // Time 0, not finished.
    void Restart();
    void SetView(View* view) override { m_View = view; }
    // One frame by the game's time step.
    void Update(const Matrix44& view) override;
    // One frame of the given step (seconds).
    void Step(float seconds);

    bool IsActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }
    bool IsFinished() const { return m_Finished; }
    bool IsPlayBack() const { return m_PlayBack; }
    float GetTime() const { return m_Time; }
    float GetDuration() const { return m_Duration; }
    const Vec4& GetColourA() const { return m_ColourA; }
    const Vec4& GetColourB() const { return m_ColourB; }
    // The blur while the effect runs, else null.
    PostProcessEffectBlur* GetBlur() const { return m_Blur.get(); }

private:
    void StopBlur();

    Vec4 m_ColourA;
    Vec4 m_ColourB;
    float m_Time = 0.0f;
    float m_Duration = kBaseDuration;
    float m_BlurAmount = 0.0f;
    bool m_Active = false;
    bool m_Finished = false;
    bool m_PlayBack = false;
    float m_Hold = 0.0f;
    std::unique_ptr<PostProcessEffectBlur> m_Blur;
    View* m_View = nullptr;
};
