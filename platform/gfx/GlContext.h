// OpenGL contexts of the GL backend: one on EGL without a surface, one on an SDL window. The
// backend's source files only; every GL call runs with its device's context made current.
#pragma once

#include <memory>
#include <string>

namespace gfx::gl {

class Context {
public:
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes this context the thread's current one (nothing to do when it is already).
    void MakeCurrent();
    // Shows the window's default framebuffer after the caller drew into it; nothing without one.
    virtual void Swap() {}
    // The window's drawable size; false without a window.
    virtual bool DrawableSize(int& width, int& height) const;
    // The SDL window (SDL_Window*) the context draws into, or null.
    virtual void* Window() const { return nullptr; }
    // Whether the driver reported a reset of the context (the context is then unusable).
    bool WasReset();
    // Makes WasReset answer true until the context is renewed, as a driver's reset would.
    void SimulateReset() { m_SimulatedReset = true; }
    // Puts a fresh context in place of this one, on the same display or window: the way back
    // from a reset. Every GL name of the old context is gone with it. False with `error` set
    // when no new context can be made.
    bool Renew(std::string& error);

protected:
    Context() = default;
    virtual bool DoMakeCurrent() = 0;
    // Drops the current GL context and makes a new one with the same settings.
    virtual bool DoRenew(std::string& error) = 0;
    // Called by a derived destructor: the thread forgets the context if it is the current one.
    void Forget();
    bool m_Robust = false;
    bool m_SimulatedReset = false;
};

// A 3.3 core context on EGL without a surface; null with `error` set when none can be made.
std::unique_ptr<Context> MakeSurfacelessContext(std::string& error);
// SDL's video is started; false with `error` set when it cannot be.
bool StartSdlVideo(std::string& error);
// A 3.3 core context on the SDL window (an SDL_Window* made with OpenGL), or on a hidden window
// of its own when `window` is null. Null with `error` set when none can be made.
std::unique_ptr<Context> MakeWindowContext(void* window, std::string& error);

}  // namespace gfx::gl
