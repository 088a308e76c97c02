#include "resources/ResourceStringTable.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "core/Builder.h"
#include "core/DirectoryNode.h"
#include "core/PQVariableTemplate.h"
#include "core/Paths.h"
#include "core/StringUtil.h"
#include "packages/File.h"
#include "platform/os/Os.h"
#include "resources/ResourceHooks.h"

PQ_REGISTER_BUILDER(ResourceStringTable, 1);

namespace {

const char* const kFilenameVariable = "Filename";

// A damaged table is said once for the run, however many objects read it and however often.
void SayDamaged(const std::string& path, const std::string& problem, const char* whatWasDone) {
    static std::set<std::string> said;
    if (said.insert(path).second)
        plat::ReportDamagedFile("String table", path, problem, whatWasDone);
}

constexpr size_t kMaxKeyLength = 255;
constexpr size_t kMaxTextLength = 1023;
constexpr size_t kMaxPlaceholderKey = 253;

// Keys take the low byte as a signed byte: 0x80 to 0xFF stand for U+FF80 to U+FFFF.
wchar_t SignedByteChar(uint8_t byte) {
    return wchar_t(uint16_t(int16_t(int8_t(byte))));
}

bool KeyLess(const InternedName& a, const InternedName& b) {
    return a < b;
}

}  // namespace

const wchar_t* const ResourceStringTable::kNoEntryText = L"No String Table Entry Found";

ResourceStringTable::ResourceStringTable() {
    m_KeyName = InternedName("StringTable");
}

ResourceStringTable::~ResourceStringTable() = default;

void ResourceStringTable::DeclareVariables() {
    ResourceObject::DeclareVariables();
    auto* fileName = new PQVariableString(kFilenameVariable);
    fileName->SetValue(m_FileName);
    GetVariableSet()->Add(fileName);
}

void ResourceStringTable::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (auto* fileName = set ? set->FindAs<PQVariableString>(kFilenameVariable) : nullptr) {
        if (fileName->Get() != m_FileName) {
            m_FileName = fileName->Get();
            ClearLoadFailure();  // another file: an earlier failure says nothing about it
            Load();
        } else if (!m_bLoaded) {
            Load();
        }
    }
    m_bPropertiesRead = true;
}

void ResourceStringTable::WriteVariables() {
    ResourceObject::WriteVariables();
    if (auto* fileName = GetVariableSet()->FindAs<PQVariableString>(kFilenameVariable))
        fileName->SetValue(m_FileName);
}

void ResourceStringTable::CollectAssetFiles(CompiledAssetList& assets) {
    const std::string folder = DataRootNode().GetFullPath() + "strings" + kPathSeparator;
    const std::string file = GetPathFileName(m_FileName, false);
    CompileAssetFile(folder + file, 1, 0, assets);
    // The language folders are found by listing, so that every one shipped is included.
    for (const plat::FoundFile& found : plat::FindFiles(folder + "*.*")) {
        if (!found.isFolder || found.name.empty() || found.name[0] == '.') continue;
        const std::string path = folder + found.name + kPathSeparator + file;
        if (FileExistsOnDisk(path)) CompileAssetFile(path, 1, 0, assets);
    }
}

void ResourceStringTable::Load() {
    const std::string path = GetStringsFolder() + GetPathFileName(m_FileName, false);
    Unload();
    FileDataRef file;
    file.Open(path);
    m_nMemorySize = 0;
    if (!file) return;
    if (file->GetSize() == 0) {
        SayDamaged(path, "is empty", "its texts show as their keys");
        return;
    }

    const uint8_t* data = file->GetData();
    const uint32_t size = file->GetSize();
    if (file->LoadFailed() || size < 2 || data[0] != 0xFF || data[1] != 0xFE) {
        SayDamaged(path, "is not a UTF-16 text", "its texts show as their keys");
        return;
    }

    // Only the low byte of each unit counts; a last odd byte is no unit.
    const uint32_t units = (size - 2) / 2;
    auto low = [data](uint32_t unit) { return data[2 + 2 * size_t(unit)]; };

    m_Entries.reserve(size / 16);
    std::wstring key;
    std::wstring text;
    uint32_t at = 0;
    // A whole file ends with its last record's CR LF: one that stops short of them (or in half a
    // unit) was cut, and its last line is read as far as it goes.
    bool cut = false, ended = false;
    while (at < units) {
        key.clear();
        while (at < units && key.size() < kMaxKeyLength) {
            const uint8_t byte = low(at);
            if (byte == '\t' || byte == ' ') break;
            key.push_back(SignedByteChar(byte));
            ++at;
        }
        if (key.empty()) {
            // A line that starts with a blank ends the table; what follows is never read.
            SayDamaged(path, "is cut short at line " + std::to_string(m_Entries.size() + 1),
                       "the texts after it show as their keys");
            ended = true;
            break;
        }
        at = std::min(at + 1, units);  // the separator

        text.clear();
        while (at < units && text.size() < kMaxTextLength) {
            const uint8_t byte = low(at);
            if (byte == '\r') break;
            text.push_back(wchar_t(byte));
            ++at;
        }
        if (at + 2 > units) cut = true;
        at = std::min(at + 2, units);  // CR LF

        m_Entries.push_back(Entry{InternedName(WideToNarrow(key)), text});
        m_nMemorySize += int32_t(2 * key.size());
    }
    if (!ended && (cut || (size - 2) % 2 != 0))
        SayDamaged(path, "ends inside line " + std::to_string(m_Entries.size() + (cut ? 0 : 1)),
                   "that line is read as far as it goes");

    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const Entry& a, const Entry& b) { return KeyLess(a.key, b.key); });
    m_bLoaded = true;
}

void ResourceStringTable::Unload() {
    m_Entries.clear();
    m_Entries.shrink_to_fit();
    m_bLoaded = false;
}

const wchar_t* ResourceStringTable::Lookup(const InternedName& key) const {
    auto found = std::lower_bound(
        m_Entries.begin(), m_Entries.end(), key,
        [](const Entry& entry, const InternedName& wanted) { return KeyLess(entry.key, wanted); });
    if (found != m_Entries.end() && found->key == key) return found->text.c_str();
    return kNoEntryText;
}

// ---- ResourcePtr<ResourceStringTable> ----------------------------------------------------------

void ResourcePtr<ResourceStringTable>::SetFromEntry(PQVariableStringTableEntry& entry) {
    m_Key = InternedName(entry.ResolveKey());
    Set(dynamic_cast<ResourceStringTable*>(entry.GetTableObject()));
}

const wchar_t* ResourcePtr<ResourceStringTable>::GetText() const {
    if (ResourceStringTable* table = Get()) return table->Lookup(m_Key);

    static wchar_t placeholder[kMaxPlaceholderKey + 3];
    const std::string& key = m_Key.GetText();
    const size_t length = std::min(key.size(), kMaxPlaceholderKey);
    placeholder[0] = L'[';
    for (size_t i = 0; i < length; ++i) placeholder[1 + i] = SignedByteChar(uint8_t(key[i]));
    placeholder[1 + length] = L']';
    placeholder[2 + length] = L'\0';
    return placeholder;
}
