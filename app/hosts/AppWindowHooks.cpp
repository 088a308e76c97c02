// Where an activated window finds the devices to acquire again.

#include <memory>

#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "app/window/Window.h"

namespace {

// Lets the window code reach the mouse and keyboard through an adaptor that asks the application
// at each call, so a device replaced meanwhile is found.
class InputSource : public WindowInputSource {
public:
    explicit InputSource(AppGame& app) : m_App(app) {}
    DIDevice* GetMouse() override { return m_App.GetMouse(); }
    DIDevice* GetKeyboard() override { return m_App.GetKeyboard(); }

private:
    AppGame& m_App;
};

std::unique_ptr<InputSource> s_Input;

}  // namespace

std::span<const AppHook> apphooks::Window() {
    static const AppHook hooks[] = {
        {[](AppGame& app) {
             s_Input = std::make_unique<InputSource>(app);
             SetWindowInputSource(s_Input.get());
         },
         [](AppGame&) {
             // The pointer is withdrawn first, so the window code never holds a destroyed source.
             SetWindowInputSource(nullptr);
             s_Input.reset();
         }},
    };
    return hooks;
}
