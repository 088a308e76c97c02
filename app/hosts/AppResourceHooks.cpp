// The loaders below the application report their progress to its loading screen, find the
// string tables in its folder and report their failures on the standard error.

#include <cstdio>
#include <string>

#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "core/TextObjectReader.h"
#include "resources/ResourceHooks.h"

namespace {

// Gives the loaders free functions for progress, the string table folder and failure messages. The
// progress and folder functions ask GetHookedApp for the application at each call, so with none
// hooked, progress is dropped and the folder is empty. Failures need no application and go
// straight to stderr.
void ReportReaderProgress(const char* text, int kind, int value) {
    // A null text is passed on as an empty one.
    if (AppGame* app = GetHookedApp()) app->SetLoadingProgress(text ? text : "", kind, value);
}
void ReportResourceProgress(const std::string& text, int kind, int value) {
    if (AppGame* app = GetHookedApp()) app->SetLoadingProgress(text, kind, value);
}
std::string StringTableFolder() {
    AppGame* app = GetHookedApp();
    return app ? app->GetStringTableFolder() : std::string();
}
void ReportResourceFailure(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

// SetLoadingProgressHook has two overloads, one per kind of text argument. A bare nullptr would
// fit both, so each remover casts it to pick the hook it clears.
std::span<const AppHook> apphooks::Resources() {
    static const AppHook hooks[] = {
        {[](AppGame&) { SetLoadingProgressHook(&ReportReaderProgress); },
         [](AppGame&) { SetLoadingProgressHook(static_cast<void (*)(const char*, int, int)>(nullptr)); }},
        {[](AppGame&) { SetLoadingProgressHook(&ReportResourceProgress); },
         [](AppGame&) { SetLoadingProgressHook(static_cast<LoadingProgressFunction>(nullptr)); }},
        {[](AppGame&) { SetStringsFolderHook(&StringTableFolder); }, [](AppGame&) { SetStringsFolderHook(nullptr); }},
        {[](AppGame&) { SetResourceFailureHook(&ReportResourceFailure); },
         [](AppGame&) { SetResourceFailureHook(nullptr); }},
    };
    return hooks;
}
