// Variables that hold plain values: numbers, colours, flags and texts.
//
// Text rules (reading skips leading white space, takes the longest leading part that forms a
// value and ignores the rest; text that forms no value leaves the value unchanged and answers
// false):
//   float, double   written in general notation with six significant digits ("%g"); read as
//                   sign, digits with an optional point, optional exponent (either width)
//   int             decimal with an optional sign ("12.7" reads 12)
//   unsigned int    decimal
//   colour          a packed 32-bit colour, decimal ("4294967295")
//   bool            written 1/0; the bare template reads only the numbers 0 and 1
//   string          the bare template reads the first word only
// PQVariableBool (every class's flag) reads "0" and "False" as false and any other text as
// true; PQVariableString (every class's text) keeps the whole text, blanks included.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/PQVariable.h"

// A packed 32-bit colour, kept apart from unsigned int so that it carries its own type name.
enum class PQColour : uint32_t {};

// Text conversion per value type.
namespace pqtext {
std::string Format(float value);
std::string Format(double value);
std::string Format(int32_t value);
std::string Format(uint32_t value);
std::string Format(PQColour value);
std::string Format(bool value);
std::string Format(const std::string& value);
bool Parse(const std::string& text, float& value);
bool Parse(const std::string& text, double& value);
bool Parse(const std::string& text, int32_t& value);
bool Parse(const std::string& text, uint32_t& value);
bool Parse(const std::string& text, PQColour& value);
bool Parse(const std::string& text, bool& value);
bool Parse(const std::string& text, std::string& value);  // the first word

template <class T>
const char* TypeName();
template <>
inline const char* TypeName<float>() {
    return "float";
}
template <>
inline const char* TypeName<double>() {
    return "double";
}
template <>
inline const char* TypeName<int32_t>() {
    return "int";
}
template <>
inline const char* TypeName<uint32_t>() {
    return "unsigned int";
}
template <>
inline const char* TypeName<PQColour>() {
    return "colour";
}
template <>
inline const char* TypeName<bool>() {
    return "bool";
}
template <>
inline const char* TypeName<std::string>() {
    return "string";
}
}  // namespace pqtext

template <class T>
class PQVariableTemplate : public PQVariable {
public:
    PQVariableTemplate() = default;
    // Names are taken by value and moved, so a name given as text is built once.
    explicit PQVariableTemplate(std::string name) : PQVariable(std::move(name)) {}
    PQVariableTemplate(std::string name, const T& value)
        : PQVariable(std::move(name)), m_Value(value) {}
    PQVariableTemplate(const PQVariableTemplate&) = default;
    PQVariableTemplate& operator=(const PQVariableTemplate&) = default;

    std::string GetTypeName() const override { return pqtext::TypeName<T>(); }
    std::string ToString() const override { return pqtext::Format(m_Value); }
    void WriteValue(std::ostream& out) const override { out << pqtext::Format(m_Value); }
    // Ignores force and the lock state.
    bool FromString(const std::string& text, bool) override { return pqtext::Parse(text, m_Value); }
    // Same name and value, same lock state; unbound, write flag set.
    PQVariable* Clone() const override {
        auto* copy = new PQVariableTemplate<T>(GetName());
        CopyValueInto(*copy);
        return copy;
    }
    void Store() override {
        if (m_Bound) *m_Bound = m_Value;
    }
    void Fetch() override {
        if (m_Bound) m_Value = *m_Bound;
    }

    virtual void SetValue(const T& value) { m_Value = value; }  // no lock test
    virtual T* GetValue() { return &m_Value; }
    virtual void Bind(T* field) { m_Bound = field; }
    virtual void Unbind() { m_Bound = nullptr; }

    const T& Get() const { return m_Value; }

protected:
    void CopyValueInto(PQVariableTemplate<T>& copy) const {
        copy.SetValue(m_Value);
        copy.SetLockState(GetLockState());
    }

private:
    T m_Value{};  // numbers start at zero rather than unset
    T* m_Bound = nullptr;
};

class PQVariableBool : public PQVariableTemplate<bool> {
public:
    PQVariableBool() = default;
    explicit PQVariableBool(std::string name) : PQVariableTemplate<bool>(std::move(name)) {}
    PQVariableBool(std::string name, bool value)
        : PQVariableTemplate<bool>(std::move(name), value) {}

    // Refused (false, no exception) when locked against validation and not forced; otherwise
    // exactly "0" and "False" give false and every other text true.
    bool FromString(const std::string& text, bool force) override;
    PQVariable* Clone() const override;
};

class PQVariableString : public PQVariableTemplate<std::string> {
public:
    PQVariableString() = default;
    explicit PQVariableString(std::string name)
        : PQVariableTemplate<std::string>(std::move(name)) {}
    PQVariableString(std::string name, const std::string& value)
        : PQVariableTemplate<std::string>(std::move(name), value) {}

    // Takes the whole text; ignores force and the lock state.
    bool FromString(const std::string& text, bool force) override;
    PQVariable* Clone() const override;
};

using PQVariableFloat = PQVariableTemplate<float>;
using PQVariableDouble = PQVariableTemplate<double>;
using PQVariableInt = PQVariableTemplate<int32_t>;
using PQVariableUInt = PQVariableTemplate<uint32_t>;
using PQVariableColour = PQVariableTemplate<PQColour>;

extern template class PQVariableTemplate<float>;
extern template class PQVariableTemplate<double>;
extern template class PQVariableTemplate<int32_t>;
extern template class PQVariableTemplate<uint32_t>;
extern template class PQVariableTemplate<PQColour>;
extern template class PQVariableTemplate<bool>;
extern template class PQVariableTemplate<std::string>;
