// File, folder and texture names. Each is kept relative to the data root when it lies below
// it, so that data files do not depend on where the game is installed:
//   "file"     PQVariableFileName   GetValue gives the full path (the root put back)
//   "dir"      PQVariableDirName    the same, for folders
//   "texture"  PQVariableTexture    GetValue gives the stored, relative name
// A name that comes from data may still be absolute or climb out of the root with "..": code
// that writes a file through such a name asks GetWritePath, which refuses those.
#pragma once

#include <string>
#include <utility>

#include "core/PQVariable.h"

// The full path of a stored name: the data root followed by it, unless it is absolute (a drive
// letter, or on Linux a leading '/'), which is given unchanged.
std::string RootedDataName(const std::string& stored);

class PQVariablePathBase : public PQVariable {
public:
    PQVariablePathBase() = default;
    explicit PQVariablePathBase(std::string name) : PQVariable(std::move(name)) {}

    std::string ToString() const override { return m_Value; }
    void WriteValue(std::ostream& out) const override { out << m_Value; }
    // Stores the text, cut below the data root when it begins with the root (letter case and
    // the kind of separator do not matter), with doubled backslashes collapsed. Throws
    // "Variable locked - cannot assign by validation\n" when locked and not forced.
    bool FromString(const std::string& text, bool force) override;

    virtual std::string GetValue() const = 0;
    // The same as FromString; throws "Variable locked - cannot assign value\n" when locked.
    virtual void SetValue(const std::string& text);

    // The Linux path to write the file at: false when the name is absolute outside the data
    // root or climbs above it.
    bool GetWritePath(std::string& out) const;

    const std::string& GetStoredValue() const { return m_Value; }

protected:
    PQVariablePathBase(const PQVariablePathBase&) = default;
    // The value and the lock state of this variable into the other.
    void CopyValueInto(PQVariablePathBase& copy) const;
    // The data root followed by the stored value, unless the value is absolute.
    std::string GetRootedValue() const;

    std::string m_Value;

private:
    void Take(const std::string& text);
};

// File and folder names can be bound to a string field of their class.
class PQVariableBoundPath : public PQVariablePathBase {
public:
    PQVariableBoundPath() = default;
    explicit PQVariableBoundPath(std::string name) : PQVariablePathBase(std::move(name)) {}

    std::string GetValue() const override { return GetRootedValue(); }
    // The names the game's own code uses for the two operations above.
    std::string GetFullPath() const { return GetValue(); }
    void SetFullPath(const std::string& path) { SetValue(path); }
    void Store() override;  // the stored value to the bound field
    void Fetch() override;  // the bound field to the stored value, as it stands
    virtual void Bind(std::string* field) { m_Bound = field; }
    virtual void Unbind() { m_Bound = nullptr; }

private:
    std::string* m_Bound = nullptr;
};

class PQVariableFileName : public PQVariableBoundPath {
public:
    PQVariableFileName() = default;
    explicit PQVariableFileName(std::string name) : PQVariableBoundPath(std::move(name)) {}
    std::string GetTypeName() const override { return "file"; }
    PQVariable* Clone() const override;
};

class PQVariableDirName : public PQVariableBoundPath {
public:
    PQVariableDirName() = default;
    explicit PQVariableDirName(std::string name) : PQVariableBoundPath(std::move(name)) {}
    std::string GetTypeName() const override { return "dir"; }
    PQVariable* Clone() const override;
};

class PQVariableTexture : public PQVariablePathBase {
public:
    PQVariableTexture() = default;
    explicit PQVariableTexture(std::string name) : PQVariablePathBase(std::move(name)) {}
    std::string GetTypeName() const override { return "texture"; }
    std::string GetValue() const override { return m_Value; }
    PQVariable* Clone() const override;
};
