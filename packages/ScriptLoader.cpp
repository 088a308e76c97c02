#include "packages/ScriptLoader.h"

#include <algorithm>
#include <string_view>

#include "core/TextObjectReader.h"

bool LoadScript(const FileDataRef& file, ScriptDamage damage) {
    if (!file) return false;
    // A block of zeros in place of a text that could not be read would parse as an empty
    // script and pass for a successful load.
    if (file->LoadFailed()) return false;
    // Our own reference keeps the data block for the whole parse and build.
    const FileDataRef held(file);
    const auto* text = reinterpret_cast<const char*>(held->GetData());
    return LoadScriptText(held->GetName(), std::string_view(text, held->GetSize()), damage);
}

bool LoadScriptFile(const std::string& name, ScriptDamage damage) {
    FileDataRef file;
    file.Open(name);
    return LoadScript(file, damage);
}

bool IsBlankScriptFile(const std::string& name) {
    FileDataRef file;
    file.Open(name);
    if (!file || file->LoadFailed()) return false;
    const uint8_t* data = file->GetData();
    if (!data) return file->GetSize() == 0;
    return std::all_of(data, data + file->GetSize(),
                       [](uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}
