/*
 * Stores three function pointers that the application may set, and routes the resource layer's
 * progress reports, strings-folder queries and failure messages through them. Each pointer sits in
 * its own accessor function, shared by the setter, the caller and the hook's declaration.
 */
#include "resources/ResourceHooks.h"

#include "core/DirectoryNode.h"
#include "core/HookRegistry.h"
#include "core/Language.h"

namespace {

// Returns a reference, so that the setter can assign through it. The pointer is initialised to
// null, which is a constant, so it is valid even when another file's start-up code comes here
// first.
LoadingProgressFunction& ProgressHook() {
    static LoadingProgressFunction hook = nullptr;
    return hook;
}

StringsFolderFunction& FolderHook() {
    static StringsFolderFunction hook = nullptr;
    return hook;
}

ResourceFailureFunction& FailureHook() {
    static ResourceFailureFunction hook = nullptr;
    return hook;
}

const HookDeclaration kProgressHook("resources/ResourceHooks.h:SetLoadingProgressHook",
                                    [] { return ProgressHook() != nullptr; },
    &CountPointerHook<[]() -> auto& { return ProgressHook(); }>);
const HookDeclaration kFolderHook("resources/ResourceHooks.h:SetStringsFolderHook",
                                  [] { return FolderHook() != nullptr; },
    &CountPointerHook<[]() -> auto& { return FolderHook(); }>);
const HookDeclaration kFailureHook("resources/ResourceHooks.h:SetResourceFailureHook",
                                   [] { return FailureHook() != nullptr; },
    &CountPointerHook<[]() -> auto& { return FailureHook(); }>);

}  // namespace

void SetLoadingProgressHook(LoadingProgressFunction hook) {
    ProgressHook() = hook;
}

void ReportLoadingProgress(const std::string& text, int kind, int value) {
    if (LoadingProgressFunction hook = ProgressHook()) hook(text, kind, value);
}

void SetStringsFolderHook(StringsFolderFunction hook) {
    FolderHook() = hook;
}

std::string GetStringsFolder() {
    if (StringsFolderFunction hook = FolderHook()) return hook();
    return DataRootNode().GetFullPath() + "strings" + kPathSeparator + Language::GetDefaultName() +
           kPathSeparator;
}

void SetResourceFailureHook(ResourceFailureFunction hook) {
    FailureHook() = hook;
}

void ReportResourceLoadFailure(const std::string& resourceName) {
    // The message is put together only when a hook is there to receive it.
    if (ResourceFailureFunction hook = FailureHook())
        hook("Resource " + resourceName + " failed to load");
}

void ReportResourceLoadFailure(const std::string& resourceName, const std::string& detail) {
    if (ResourceFailureFunction hook = FailureHook())
        hook("Resource " + resourceName + " failed to load: " + detail);
}
