// HUD effects: small objects that decide, frame by frame, whether a full-screen effect is drawn
// over the view. The HUD runs its list of them while it is drawn and then applies what they
// submitted, in submission order. The one in use is the zoom: while what the view follows looks
// through a magnifying sight, its view-zoom record goes into the zoom effect's parameters.
#pragma once

#include <memory>

class PostProcessEffect;
class PostProcessEffectZoom;

class HUDEffect {
public:
    virtual ~HUDEffect();
    HUDEffect(const HUDEffect&) = delete;
    HUDEffect& operator=(const HUDEffect&) = delete;

    // Once a frame; clears the active flag when the effect is done (the HUD then drops it).
    virtual void Process() {}
    bool IsActive() const { return m_Active; }

protected:
    HUDEffect() = default;

    bool m_Active = false;
    // The effect this one drives, deleted with it.
    std::unique_ptr<PostProcessEffect> m_Effect;
};

class HUDEffectZoom : public HUDEffect {
public:
    // Makes its zoom effect; active from the start, and for good.
    HUDEffectZoom();
    // When the view-zoom record of what the view follows is zooming at a factor above 1, the
    // record goes into the zoom effect, which is submitted for this frame.
    void Process() override;
    PostProcessEffectZoom* GetZoom() const;
};
