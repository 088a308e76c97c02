/*
 * Picks the installation's language by testing which language folders exist under the product data
 * folder. Detect tries the indices from the last down to 0, so with folders for 0 and 2 it selects
 * 2.
 */
#include "core/Language.h"

#include "core/DirectoryNode.h"
#include "platform/os/Os.h"

namespace {

// The position is the language index. Raising kCount without adding a name leaves a null here,
// which FolderExists treats as no folder.
const char* const kFolderNames[Language::kCount] = {
    "lang_english", "lang_french", "lang_german", "lang_italian", "lang_spanish",
};

}  // namespace

Language& Language::Instance() {
    static Language instance;
    return instance;
}

const char* Language::GetNameAt(int32_t index) {
    if (index < 0 || index >= kCount) return nullptr;
    return kFolderNames[index];
}

void Language::SetIndex(int32_t index) {
    m_Index = (index < 0 || index >= kCount) ? 0 : index;
}

std::string Language::GetProductFolder() const {
    if (!m_ProductFolder.empty()) return m_ProductFolder;
    // Worked out on each call and not stored, so a folder set later takes effect.
    return DataRootNode().GetFullPath() + "OV" + kPathSeparator;
}

bool Language::FolderExists(int32_t index) const {
    const char* name = GetNameAt(index);
    if (!name) return false;
    std::string folder = GetProductFolder();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return plat::FolderExists(plat::ResolvePath(folder + name));
}

bool Language::Detect() {
    for (int32_t index = GetLastIndex(); index >= 0; --index) {
        if (FolderExists(index)) {
            m_Index = index;
            return true;
        }
    }
    return false;
}
