// String tables: the file is read as the format describes, worked out here independently; every
// key the file holds finds one of the texts given for it, and a file without the byte-order mark
// leaves the table empty and not loaded.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/Language.h"
#include "core/PQVariableTemplate.h"
#include "core/StringUtil.h"
#include "fuzz/FuzzSupport.h"
#include "platform/os/Os.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceStringTable.h"

namespace {

// Key (as the table names it) to every text the file gives for it.
using Expected = std::map<std::string, std::set<std::wstring>>;

bool ExpectedEntries(const uint8_t* data, size_t size, Expected& out, size_t& records) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xFE) return false;
    const size_t units = (size - 2) / 2;
    auto low = [&](size_t unit) { return data[2 + 2 * unit]; };
    size_t at = 0;
    while (at < units) {
        std::wstring key;
        while (at < units && key.size() < 255 && low(at) != '\t' && low(at) != ' ')
            key.push_back(wchar_t(uint16_t(int16_t(int8_t(low(at++))))));
        if (key.empty()) break;
        at = std::min(at + 1, units);
        std::wstring text;
        while (at < units && text.size() < 1023 && low(at) != '\r') text.push_back(wchar_t(low(at++)));
        at = std::min(at + 2, units);
        // A key is a name up to its first zero character, a text is read up to its first.
        out[WideToNarrow(key)].insert(text.substr(0, text.find(L'\0')));
        ++records;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        DataRootNode().SetName(fuzz::Scratch());
        const std::string path = fuzz::Scratch() + "/strings/" + std::string(Language::GetDefaultName());
        plat::CreateFolderTree(path);
        return path;
    }();
    const std::string name = "fuzz_table.txt";
    fuzz::WriteScratchFile(std::string("strings/") + Language::GetDefaultName() + "/" + name, data, size);

    Expected expected;
    size_t records = 0;
    const bool marked = ExpectedEntries(data, size, expected, records);

    auto* table = new ResourceStringTable;
    table->GetVariableSet()->FindAs<PQVariableString>("Filename")->SetValue(name);
    table->ReadVariables();
    FUZZ_CHECK(table->IsLoaded() == (marked && size > 0));
    if (!table->IsLoaded()) {
        FUZZ_CHECK(table->GetEntryCount() == 0);
    } else {
        FUZZ_CHECK(table->GetEntryCount() == records);
        for (const auto& [key, texts] : expected) {
            if (key.empty()) continue;  // the empty name finds nothing
            const wchar_t* text = table->Lookup(InternedName(key));
            FUZZ_CHECK(text != nullptr);
            FUZZ_CHECK(texts.count(text) == 1);
        }
    }
    if (!expected.count("\x01no such key"))
        FUZZ_CHECK(table->Lookup(InternedName("\x01no such key")) ==
                   std::wstring(ResourceStringTable::kNoEntryText));

    // Unloading leaves nothing; loading again reads the same.
    const size_t count = table->GetEntryCount();
    table->Unload();
    FUZZ_CHECK(table->GetEntryCount() == 0 && !table->IsLoaded());
    table->Load();
    FUZZ_CHECK(table->GetEntryCount() == count);
    delete table;
    ResourceManager::DestroyInstance();
    return 0;
}
