// String tables: the localised texts the player reads, looked up by key. A table is a resource
// declared in a resource script with the name of its file ("Filename"), read from the strings
// folder of the language in use, and found by its object name. Objects that show a localised
// text hold a ResourcePtr<ResourceStringTable> with an entry key and ask it for the text.
//
// The file: 16-bit little-endian code units after the byte-order mark FF FE, of which only the
// low byte counts. Records follow one another while data remains:
//   key   up to the first TAB or blank, at most 255 characters (CR and LF belong to it);
//   one unit skipped (the separator);
//   text  up to the first CR, at most 1023 characters, Latin-1 (U+0152 reads as U+0052);
//   two units skipped (the CR LF).
// An empty key (a line that starts with a TAB or blank) ends the table. There are no comments
// and no escapes. Keys are compared exactly, letter case included.
#pragma once

#include <string>
#include <vector>

#include "core/InternedName.h"
#include "core/PQVariableStringTableEntry.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

class ResourceStringTable : public ResourceObject, public StringTableAccess {
    PQ_DECLARE_CLASS(ResourceStringTable)
public:
    // What a lookup of a key that the table lacks gives.
    static const wchar_t* const kNoEntryText;

    ResourceStringTable();  // key name "StringTable"
    ~ResourceStringTable() override;

    // "Package", then "Filename" (the file; only its file-name part is used).
    void DeclareVariables() override;
    // Loads the table when "Filename" changed, or when it is not loaded yet.
    void ReadVariables() override;
    void WriteVariables() override;

    // The file under "strings", and the file of that name in every language folder there.
    void CollectAssetFiles(CompiledAssetList& assets) override;
    // Reads the file from the strings folder. A missing or empty file, or one without the
    // byte-order mark, leaves the table empty and not loaded.
    void Load() override;
    void Unload() override;

    // The entry's text, or kNoEntryText; never null. Valid until the table is unloaded.
    const wchar_t* Lookup(const InternedName& key) const;

    // What a string-table entry property holds the table by.
    void HoldTable() override { AddRef(); }
    void ReleaseTable() override { Release(); }

    const std::string& GetFileName() const { return m_FileName; }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    struct Entry {
        InternedName key;
        std::wstring text;
    };

    std::string m_FileName;
    std::vector<Entry> m_Entries;  // sorted by key handle after each load
};

// A reference to a string table with an entry key: the localised text of one object.
template <>
class ResourcePtr<ResourceStringTable> : public TypedResourcePtr<ResourceStringTable> {
public:
    ResourcePtr() = default;  // no table, empty key
    explicit ResourcePtr(ResourceStringTable* table, const InternedName& key = InternedName())
        : TypedResourcePtr(table), m_Key(key) {}
    explicit ResourcePtr(std::string tableName) : TypedResourcePtr(std::move(tableName)) {}
    ResourcePtr(const ResourcePtr& other) : TypedResourcePtr(other), m_Key(other.m_Key) {}
    ResourcePtr& operator=(const ResourcePtr& other) {
        if (this != &other) {
            TypedResourcePtr::operator=(other);
            m_Key = other.m_Key;
        }
        return *this;
    }

    const InternedName& GetKey() const { return m_Key; }
    void SetKey(const InternedName& key) { m_Key = key; }
    // Takes the table and the key of a string-table entry property ("Table:Key").
    void SetFromEntry(PQVariableStringTableEntry& entry);

    // The table's text for the key; without a table, "[" + key + "]" built in one buffer
    // shared by every reference (valid until the next such call). Never null.
    const wchar_t* GetText() const;

private:
    InternedName m_Key;
};
