// Viewport: a rectangle of the back buffer that shows the scene as an owner entity sees it
// (a player's view, or a scripted camera's over the whole screen). An inactive viewport draws
// nothing; one without an owner is inactive.
#pragma once

#include "platform/gfx/GfxTypes.h"

class Abstract;
class View;

// An owner that a viewport looks out of and that shows a model of its own: while the viewport
// draws, the model is shown or hidden as the viewport's show-owner flag says, then given back the
// visibility it had. The model objects implement it.
class ViewportOwnerModel {
public:
    virtual bool IsOwnerModelShown() const = 0;
    virtual void ShowOwnerModel(bool shown) = 0;

protected:
    ~ViewportOwnerModel() = default;
};

class Viewport {
public:
    Viewport() = default;
    virtual ~Viewport() = default;
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    // Draws the scene into the rectangle for the current view, unless inactive: shows or hides
    // the owner's own model (ViewportOwnerModel) as GetShowOwner says, sets the device viewport,
    // lets the current view follow the owner, hands the view to the scene renderer, and gives
    // the owner's model back the visibility it had.
    virtual void Render();

    // The rectangle (right and bottom excluded) and the depth range.
    void Set(int left, int top, int right, int bottom, float minZ, float maxZ);
    // The rectangle from a corner and a size, each truncated to whole pixels (a negative or
    // non-finite value counts as 0).
    void SetFromSize(float x, float y, float width, float height, float minZ, float maxZ);
    const gfx::Viewport& GetDeviceViewport() const { return m_DeviceViewport; }

    // The owner is kept as given; users check that it still lives before they follow it.
    Abstract* GetOwner() const { return m_Owner; }
    // No owner makes the viewport inactive.
    void SetOwner(Abstract* owner);
    bool IsActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }
    bool GetShowOwner() const { return m_ShowOwner; }
    void SetShowOwner(bool show) { m_ShowOwner = show; }

    // What draws the scene for a view (the game session installs it).
    using SceneRenderer = void (*)(View& view);
    static void SetSceneRenderer(SceneRenderer renderer);

private:
    Abstract* m_Owner = nullptr;
    bool m_Active = false;
    bool m_ShowOwner = false;
    gfx::Viewport m_DeviceViewport;
};
