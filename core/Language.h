// The language of the installation: chosen once at start-up from the language folders that
// the product data folder holds, and read by the code that builds paths of localised data.
#pragma once

#include <cstdint>
#include <string>

class Language {
public:
    static constexpr int32_t kCount = 5;

    static Language& Instance();

    // Selects the highest index whose folder exists; false (index unchanged) when none does.
    bool Detect();
    // True when the product data folder holds a folder (not a file) of that language's name.
    bool FolderExists(int32_t index) const;

    int32_t GetIndex() const { return m_Index; }
    // Indices outside 0 to 4 select the default language.
    void SetIndex(int32_t index);
    static int32_t GetDefaultIndex() { return 0; }
    static int32_t GetCount() { return kCount; }
    static int32_t GetLastIndex() { return kCount - 1; }

    const char* GetName() const { return GetNameAt(m_Index); }
    // The folder name of a language, or null for an index without one.
    static const char* GetNameAt(int32_t index);
    static const char* GetDefaultName() { return GetNameAt(0); }
    static bool UsesDefaultMovies() { return false; }

    // The folder that holds the language folders; the application sets it once its folder
    // tree is built. Until then it is the "OV" folder of the data root.
    void SetProductFolder(const std::string& path) { m_ProductFolder = path; }
    std::string GetProductFolder() const;

private:
    Language() = default;

    int32_t m_Index = 0;
    std::string m_ProductFolder;
};
