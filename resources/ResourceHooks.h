// What the resource layer needs of the application, which sits above it. The application fills
// these at start-up; until then loading progress goes nowhere and the strings folder is the one
// the installation's layout gives.
#pragma once

#include <string>

// Reports loading progress (text, kind, value); with kind 1 the application redraws its loading
// screen and pumps its window messages.
using LoadingProgressFunction = void (*)(const std::string& text, int kind, int value);
void SetLoadingProgressHook(LoadingProgressFunction hook);  // null: reports go nowhere
void ReportLoadingProgress(const std::string& text, int kind, int value);

// The folder that holds the string-table files of the language in use; ends in '\'.
using StringsFolderFunction = std::string (*)();
void SetStringsFolderHook(StringsFolderFunction hook);  // null: the installation's default
// The hook's folder, or the data root, "strings", the first language folder and '\'.
std::string GetStringsFolder();

// Told once per failed resource load, with the message "Resource <name> failed to load".
using ResourceFailureFunction = void (*)(const std::string& message);
void SetResourceFailureHook(ResourceFailureFunction hook);  // null: failures go nowhere
void ReportResourceLoadFailure(const std::string& resourceName);
// The same with what went wrong, as "Resource <name> failed to load: <detail>".
void ReportResourceLoadFailure(const std::string& resourceName, const std::string& detail);
