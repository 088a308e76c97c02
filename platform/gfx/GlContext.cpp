/*
 * Makes and drives OpenGL 3.3 core contexts behind one base class, in two kinds: surfaceless on a
 * shared EGL display, and on an SDL window. The Make functions probe the platform, create a
 * context, wrap it, make it current and check its version before handing it out. The base class
 * handles currency and renewal and leaves the platform calls to DoMakeCurrent and DoRenew. The
 * thread-local t_Current ties this together: MakeCurrent skips the platform when it already names
 * the context, so whatever unbinds or destroys a context has to clear it.
 */
#include "platform/gfx/GlContext.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace gfx::gl {

namespace {

// Does not own the context. Forget clears it before the object goes, since a later context at the
// same address would otherwise pass for current.
thread_local Context* t_Current = nullptr;

// The EGL display of the process: made once, kept until the process ends (terminating it would
// take every context of every device with it).
EGLDisplay SurfacelessDisplay(std::string& error) {
    // The first call's outcome is kept, a failure included: later calls skip the probing and hand
    // back the same display or the same message.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            failure = "no EGL display could be opened";
            display = EGL_NO_DISPLAY;
        } else if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) {
            failure = "the EGL display has no surfaceless contexts";
            display = EGL_NO_DISPLAY;
        } else if (!eglBindAPI(EGL_OPENGL_API)) {
            failure = "the EGL display offers no desktop OpenGL";
            display = EGL_NO_DISPLAY;
        }
    }
    error = failure;
    return display;
}

// A 3.3 core context on the display, robust (lost on a reset, which the device then sees) when
// asked; EGL_NO_CONTEXT when the driver makes none.
EGLContext MakeEglContext(EGLDisplay display, bool robust) {
    // The six fixed entries, two robust ones and the closing EGL_NONE fit with room to spare; the
    // end lands at index 6, or at 8 when robust.
    EGLint attributes[16] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
    int n = 6;
    if (robust) {
        attributes[n++] = EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT;
        attributes[n++] = EGL_LOSE_CONTEXT_ON_RESET_EXT;
    }
    attributes[n] = EGL_NONE;
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

// SDL reads these when a window or context is made, so they are set before either, and again by
// DoRenew.
void SetWindowContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

class SurfacelessContext : public Context {
public:
    SurfacelessContext(EGLDisplay display, EGLContext context, bool robust) : m_Display(display), m_Context(context) {
        m_Robust = robust;
    }
    ~SurfacelessContext() override {
        // The pointer goes first, then the binding: EGL merely marks a context that is still
        // current for deletion.
        Forget();
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
    }

protected:
    bool DoMakeCurrent() override {
        // The bound API is per-thread state in EGL, and SurfacelessDisplay bound it on the thread
        // that opened the display.
        eglBindAPI(EGL_OPENGL_API);
        return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context);
    }
    bool DoRenew(std::string& error) override {
        // Made before the old context is destroyed, so a failure leaves m_Context as it was.
        const EGLContext fresh = MakeEglContext(m_Display, m_Robust);
        if (fresh == EGL_NO_CONTEXT) {
            error = "EGL made no new OpenGL context";
            return false;
        }
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
        m_Context = fresh;
        return true;
    }

private:
    EGLDisplay m_Display;
    EGLContext m_Context;
};

class WindowContext : public Context {
public:
    WindowContext(SDL_Window* window, SDL_GLContext context, bool ownWindow)
        : m_Window(window), m_Context(context), m_OwnWindow(ownWindow) {}
    ~WindowContext() override {
        Forget();
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        if (m_OwnWindow) SDL_DestroyWindow(m_Window);
    }
    void Swap() override { SDL_GL_SwapWindow(m_Window); }
    bool DrawableSize(int& width, int& height) const override {
        SDL_GL_GetDrawableSize(m_Window, &width, &height);
        return true;
    }
    // A window of its own is hidden and reported as null, so the device neither presents to it nor
    // watches its events.
    void* Window() const override { return m_OwnWindow ? nullptr : m_Window; }

protected:
    bool DoMakeCurrent() override { return SDL_GL_MakeCurrent(m_Window, m_Context) == 0; }
    bool DoRenew(std::string& error) override {
        // Here the old context goes before the new one is made, so after a failure m_Context is
        // null.
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        SetWindowContextAttributes();
        m_Context = SDL_GL_CreateContext(m_Window);
        if (!m_Context) {
            error = std::string("SDL made no new OpenGL context: ") + SDL_GetError();
            return false;
        }
        return true;
    }

private:
    SDL_Window* m_Window;
    SDL_GLContext m_Context;
    bool m_OwnWindow;
};

}  // namespace

Context::~Context() = default;

void Context::MakeCurrent() {
    if (t_Current == this) return;
    // When the platform refuses, t_Current keeps its value and the next call tries again.
    if (DoMakeCurrent()) t_Current = this;
}

void Context::Forget() {
    if (t_Current == this) t_Current = nullptr;
}

bool Context::DrawableSize(int&, int&) const { return false; }

bool Context::WasReset() {
    // A simulated reset is answered before GL is asked, so it also works on a context that is not
    // robust.
    if (m_SimulatedReset) return true;
    if (!m_Robust) return false;
    MakeCurrent();
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_KHR_robustness")) return false;
    return glGetGraphicsResetStatus() != GL_NO_ERROR;
}

bool Context::Renew(std::string& error) {
    // Making the new context unbinds whatever context the thread had.
    const bool renewed = DoRenew(error);
    // Cleared on both outcomes. If it still named this context, the MakeCurrent below would return
    // early and leave the fresh context unbound.
    t_Current = nullptr;
    if (!renewed) return false;
    m_SimulatedReset = false;
    MakeCurrent();
    return true;
}

std::unique_ptr<Context> MakeSurfacelessContext(std::string& error) {
    EGLDisplay display = SurfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    const bool robustness = epoxy_has_egl_extension(display, "EGL_EXT_create_context_robustness");
    // A robust context is tried first where the extension exists, then a plain one.
    for (bool robust : {robustness, false}) {
        EGLContext context = MakeEglContext(display, robust);
        if (context == EGL_NO_CONTEXT) continue;
        auto made = std::make_unique<SurfacelessContext>(display, context, robust);
        made->MakeCurrent();
        // The version can be asked only of a current context; on a refusal, `made` destroys the
        // context on return.
        if (epoxy_gl_version() >= 33) return made;
        error = "EGL's OpenGL is older than 3.3";
        return nullptr;
    }
    error = "EGL made no OpenGL 3.3 core context";
    return nullptr;
}

bool StartSdlVideo(std::string& error) {
    // Started once for the program, as the window layer does: stopping SDL's video unloads the
    // GL drivers, which leave memory behind.
    static bool started = false;
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL's video could not start: ") + SDL_GetError();
        return false;
    }
    SDL_GL_LoadLibrary(nullptr);
    started = true;
    return true;
}

std::unique_ptr<Context> MakeWindowContext(void* window, std::string& error) {
    if (!StartSdlVideo(error)) return nullptr;
    SDL_Window* target = static_cast<SDL_Window*>(window);
    const bool own = !target;
    SetWindowContextAttributes();
    if (own) target = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!target) {
        error = std::string("SDL made no window for OpenGL: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(target);
    if (!context) {
        error = std::string("SDL made no OpenGL 3.3 core context: ") + SDL_GetError();
        // No WindowContext owns the window yet, so it is destroyed by hand; from the next step on
        // the destructor does it.
        if (own) SDL_DestroyWindow(target);
        return nullptr;
    }
    auto made = std::make_unique<WindowContext>(target, context, own);
    made->MakeCurrent();
    if (epoxy_gl_version() < 33) {
        error = "the window's OpenGL is older than 3.3";
        return nullptr;
    }
    return made;
}

}  // namespace gfx::gl
