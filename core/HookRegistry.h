// Every hook through which a lower layer calls up into a higher one declares itself here, next
// to where the hook is kept, with a test of whether something has been installed in it. The
// application installs the hooks in one place (app/AppGameServices.cpp); its test walks this
// list, so a hook added later and left empty is found, not silently skipped by the program.
//
// A hook is named by the header that offers its setter and the setter's name, as
// "game/GameSession.h:SetHost"; a setter that fills several hooks at once names each as
// "render/device/RenderDevice.h:SetHooks.isGamePaused".
#pragma once

#include <string>
#include <vector>

struct DeclaredHook {
    std::string name;
    bool (*isInstalled)();
};

// Adds the hook to the list; a name declared twice keeps its first entry.
void DeclareHook(const std::string& name, bool (*isInstalled)());
// Every hook declared so far, in declaration order.
const std::vector<DeclaredHook>& GetDeclaredHooks();

// Declares a hook while the program starts: one constant per hook, beside the hook's storage.
struct HookDeclaration {
    HookDeclaration(const char* name, bool (*isInstalled)()) { DeclareHook(name, isInstalled); }
};
