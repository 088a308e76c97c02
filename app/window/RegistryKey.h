// Registry keys: named, typed values kept for the current user, below key paths such as
// "Streams\Error". The store is one small text file in the user's settings folder
// (<documents>/Tolvenar/OVS/Settings/registry.values), rewritten whole on every change through a
// temporary file and a rename, so a crash mid-write leaves the previous file intact.
#pragma once

#include <cstdint>
#include <string>

class RegistryKey {
public:
    // Value kinds answered by ValueType.
    static constexpr int32_t kMissing = 0;
    static constexpr int32_t kInteger = 1;
    static constexpr int32_t kString = 2;
    static constexpr int32_t kBinary = 3;
    static constexpr size_t kMaxStringLength = 2047;

    // Opens the key, made when missing; out is a new key owned by the caller, or null when the
    // store cannot be written.
    static void Open(const std::string& path, RegistryKey*& out);
    static void OpenSubKey(const std::string& basePath, const std::string& subPath,
                           RegistryKey*& out);
    // Opens the path less its last `levels` parts; leaves out as it was when the path has fewer.
    static void OpenParent(const std::string& path, int levels, RegistryKey*& out);

    // Where the values are kept.
    static std::string StorePath();

    RegistryKey(std::string path, bool open);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    const std::string& GetPath() const { return m_Path; }
    // A key below this one (the caller deletes it).
    void OpenSubKey(const std::string& subPath, RegistryKey*& out) const;
    void Close() { m_Open = false; }

    bool HasValue(const std::string& name) const;
    int32_t ValueType(const std::string& name) const;

    bool WriteInt(const std::string& name, int32_t value);
    bool WriteBool(const std::string& name, bool value);
    bool WriteString(const std::string& name, const std::string& value);
    bool WriteBinary(const std::string& name, const void* bytes, size_t size);

    int32_t ReadInt(const std::string& name, int32_t defaultValue) const;
    bool ReadBool(const std::string& name, bool defaultValue) const;
    // The default for a missing value, another kind, or a text longer than kMaxStringLength.
    std::string ReadString(const std::string& name, const std::string& defaultValue) const;
    // Copies a text value with its terminating zero into the caller's buffer and answers the
    // bytes stored; on failure sets the caller's pointer to null and answers 0.
    int32_t ReadStringInto(const std::string& name, char** buffer, size_t bufferSize) const;

private:
    std::string m_Path;
    bool m_Open;
};

// The text without backslashes at either end.
std::string TrimBackslashes(const std::string& text);
