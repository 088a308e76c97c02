#include "game/PackFileSet.h"

#include "core/Language.h"
#include "core/Paths.h"
#include "packages/PackFile.h"

std::string PackFileNameOfKind(const std::string& base, int kind) {
    // The pack builder never writes a kind 9, but a set names it like the main pack.
    if (kind == 9) return base + ".brsk";
    // Language index 4 + 5 and up has no language: the builder's naming then gives nothing.
    if (kind < 0 || kind > 12) return {};
    return CompileTexturePacks(base, kind);
}

PackFile* OpenPackOfKind(const std::string& basePath, const std::string& mountRoot, int kind,
                         bool preload) {
    const std::string name = PackFileNameOfKind(basePath, kind);
    if (name.empty() || !FileExistsOnDisk(name)) return nullptr;
    return OpenPackFile(name, mountRoot, preload);
}

PackFile* OpenOtherLanguagePack(const std::string& basePath, const std::string& mountRoot, int kind,
                                bool preload) {
    if (Language::Instance().GetIndex() == Language::GetDefaultIndex()) return nullptr;
    return OpenPackOfKind(basePath, mountRoot, kind, preload);
}

PackFileSet* OpenPackFileSet(const std::string& basePath, const std::string& mountRoot,
                             bool preload) {
    auto* set = new PackFileSet;
    set->m_Main = OpenPackOfKind(basePath, mountRoot, PackFileSet::kMainKind, preload);
    set->m_HighDetail =
        OpenPackOfKind(basePath, mountRoot, PackFileSet::kHighDetailTextureKind, preload);
    // The default language backs up the selected one; it is never preloaded.
    set->m_DefaultLanguage = OpenOtherLanguagePack(
        basePath, mountRoot, PackFileSet::kFirstLanguageKind + Language::GetDefaultIndex(), false);
    set->m_Language =
        OpenPackOfKind(basePath, mountRoot,
                       PackFileSet::kFirstLanguageKind + Language::Instance().GetIndex(), preload);
    if (!set->m_Main && !set->m_HighDetail && !set->m_Language) {
        delete set;
        return nullptr;
    }
    return set;
}

PackFileSet::~PackFileSet() {
    // Deleting a pack closes it and takes it out of the file system.
    delete m_Main;
    delete m_HighDetail;
    delete m_Language;
    delete m_DefaultLanguage;
}

void PackFileSet::UnloadPreloaded() {
    for (PackFile* pack : {m_Main, m_HighDetail, m_Language})
        if (pack) pack->UnloadPreloaded();
}
