// A pack-file set: the pack files that belong to one name and are opened together, the main
// pack, its high-detail texture pack and the language packs. The set keeps its packs open and
// mounted in the file system until it is deleted.
#pragma once

#include <string>

class PackFile;

// The file name of one pack of a set, for a base path B (without extension) whose folder part
// (up to and including its last backslash) is F and whose file part is N:
//   0 and 9: B.brsk; 1: B_texlow.brsk; 2: B_texmed.brsk; 3: B_texhi.brsk;
//   4 to 12: F + L + "\" + N + "_" + L + ".brsk", L the folder name of language kind - 4;
//   the empty name for a language index without a language and for any other kind.
std::string PackFileNameOfKind(const std::string& base, int kind);

class PackFileSet {
public:
    static constexpr int kMainKind = 0;
    static constexpr int kHighDetailTextureKind = 3;
    static constexpr int kFirstLanguageKind = 4;  // language index i uses kind 4 + i

    PackFileSet() = default;
    // Closes the main pack, the high-detail texture pack, the selected language's pack and then
    // the default language's pack; closing takes a pack out of the file system.
    ~PackFileSet();
    PackFileSet(const PackFileSet&) = delete;
    PackFileSet& operator=(const PackFileSet&) = delete;

    // Gives back the preloaded data of the main, high-detail and selected-language packs; the
    // default-language pack keeps what it holds.
    void UnloadPreloaded();

    PackFile* GetMainPack() const { return m_Main; }
    PackFile* GetHighDetailPack() const { return m_HighDetail; }
    PackFile* GetDefaultLanguagePack() const { return m_DefaultLanguage; }
    PackFile* GetLanguagePack() const { return m_Language; }

private:
    friend PackFileSet* OpenPackFileSet(const std::string&, const std::string&, bool);

    PackFile* m_Main = nullptr;             // kind 0
    PackFile* m_HighDetail = nullptr;       // kind 3
    PackFile* m_DefaultLanguage = nullptr;  // only while another language is selected
    PackFile* m_Language = nullptr;         // the selected language
};

// Opens every pack of the set that exists under the base path; its entries appear under the
// mount root. Null (with nothing left open) when neither the main pack, the high-detail texture
// pack nor the selected language's pack opened: a default-language pack alone is no set.
PackFileSet* OpenPackFileSet(const std::string& basePath, const std::string& mountRoot,
                             bool preload);

// The pack of one kind, or null when no such file exists on disk or the reader refuses it.
PackFile* OpenPackOfKind(const std::string& basePath, const std::string& mountRoot, int kind,
                         bool preload);
// Null while the default language is selected, else OpenPackOfKind.
PackFile* OpenOtherLanguagePack(const std::string& basePath, const std::string& mountRoot, int kind,
                                bool preload);
