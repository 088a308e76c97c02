// List variables: ordered elements, each a full variable of class T, written as
//     Name: { [ "a" , "b" ] }
// and always written, even empty ("{ [  ] }"). Values cross between lists as text, so each
// element is re-read by the target list's element class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"

class PQVariableList : public PQVariable {
public:
    PQVariableList() = default;
    explicit PQVariableList(const std::string& name) : PQVariable(name) {}

    virtual size_t GetCount() const = 0;
    // A new element of that name read from the text (not forced); false when refused.
    virtual bool AppendFromString(const std::string& elementName, const std::string& text,
                                  bool force) = 0;
    virtual bool Append(const std::string& text, bool force) = 0;
    virtual void Clear() = 0;
    virtual std::vector<std::unique_ptr<PQVariable>> CopyValues() const = 0;
    // Replaces the target's elements by this list's, element by element as text.
    virtual void CopyTo(PQVariableList& target, bool force) const = 0;
    // The text of one element (empty outside the list).
    virtual std::string GetElementText(size_t index) const = 0;
    virtual std::string GetElementName(size_t index) const = 0;
    PQVariableList* AsList() override { return this; }
};

template <class T>
class PQVariableListTemplate : public PQVariableList {
public:
    PQVariableListTemplate() : m_TypeName(MakeTypeName()) {}
    explicit PQVariableListTemplate(const std::string& name)
        : PQVariableList(name), m_TypeName(MakeTypeName()) {}

    std::string GetTypeName() const override { return m_TypeName; }
    std::string ToString() const override { return std::string(); }
    void WriteValue(std::ostream&) const override {}
    bool FromString(const std::string&, bool) override { return false; }
    PQVariable* Clone() const override {
        auto* copy = new PQVariableListTemplate<T>(GetName());
        CopyElementsInto(*copy);
        return copy;
    }
    void WriteText(std::ostream& out, int depth) const override {
        for (int i = 0; i < depth; ++i) out << '\t';
        out << GetName() << ": { [ ";
        for (size_t i = 0; i < m_Elements.size(); ++i) {
            if (i) out << " , ";
            out << '"';
            m_Elements[i].WriteValue(out);
            out << '"';
        }
        out << " ] }\n";
    }
    void SetOwner(Abstract* owner) override { m_Owner = owner; }
    Abstract* GetOwner() const override { return m_Owner; }
    void NotifyOwner() override {
        if (m_Owner) m_Owner->ReadVariables();
    }

    size_t GetCount() const override { return m_Elements.size(); }
    bool AppendFromString(const std::string& elementName, const std::string& text, bool) override {
        T element(elementName);
        if (!element.FromString(text, false)) return false;
        m_Elements.push_back(element);
        return true;
    }
    bool Append(const std::string& text, bool) override {
        T element;
        if (!element.FromString(text, false)) return false;
        m_Elements.push_back(element);
        return true;
    }
    void Clear() override { m_Elements.clear(); }
    std::vector<std::unique_ptr<PQVariable>> CopyValues() const override {
        std::vector<std::unique_ptr<PQVariable>> copies;
        copies.reserve(m_Elements.size());
        for (const T& element : m_Elements) copies.emplace_back(new T(element));
        return copies;
    }
    void CopyTo(PQVariableList& target, bool force) const override {
        if (&target == this) return;
        target.Clear();
        for (const T& element : m_Elements) {
            target.AppendFromString(element.GetName(), element.ToString(), force);
        }
    }
    std::string GetElementText(size_t index) const override {
        return index < m_Elements.size() ? m_Elements[index].ToString() : std::string();
    }
    std::string GetElementName(size_t index) const override {
        return index < m_Elements.size() ? m_Elements[index].GetName() : std::string();
    }

    T& At(size_t index) { return m_Elements.at(index); }
    const T& At(size_t index) const { return m_Elements.at(index); }
    const std::vector<T>& GetElements() const { return m_Elements; }

protected:
    void CopyElementsInto(PQVariableListTemplate<T>& copy) const {
        copy.m_Elements = m_Elements;
        copy.SetLockState(GetLockState());
    }
    std::vector<T>& Elements() { return m_Elements; }

private:
    static std::string MakeTypeName() { return "PQVariableList<" + T().GetTypeName() + ">"; }

    std::vector<T> m_Elements;
    std::string m_TypeName;
    Abstract* m_Owner = nullptr;
};

// A list of references holds each name once when appended through Append.
class PQVariableListAbstractRef : public PQVariableListTemplate<PQVariableAbstractRef> {
public:
    PQVariableListAbstractRef() = default;
    explicit PQVariableListAbstractRef(const std::string& name)
        : PQVariableListTemplate<PQVariableAbstractRef>(name) {}

    // Throws "PQVariableListAbstractRef::Append - list locked\n" when locked against
    // validation and not forced; false for "_NULL_" and for a name already in the list.
    bool Append(const std::string& text, bool force) override;
    PQVariable* Clone() const override;
};

using PQVariableListString = PQVariableListTemplate<PQVariableString>;
using PQVariableListBool = PQVariableListTemplate<PQVariableBool>;
using PQVariableListInt = PQVariableListTemplate<PQVariableTemplate<int32_t>>;
