// The kit's shared, reference-counted text and its vector type.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace net {

// An immutable string shared by reference; a null one reads as empty.
class StringPtr {
public:
    StringPtr() = default;
    StringPtr(const char* text) : m_Text(text ? std::make_shared<const std::string>(text) : nullptr) {}
    StringPtr(std::string text) : m_Text(std::make_shared<const std::string>(std::move(text))) {}
    bool isNull() const { return !m_Text; }
    const std::string& str() const {
        static const std::string empty;
        return m_Text ? *m_Text : empty;
    }
    const char* getString() const { return str().c_str(); }
    long useCount() const { return m_Text.use_count(); }
    bool operator==(const StringPtr& other) const { return str() == other.str(); }

private:
    std::shared_ptr<const std::string> m_Text;
};

template <class T>
using Vector = std::vector<T>;

}  // namespace net
