// The call log of a headless device: one line per call, in order, so that tests compare the
// sequence a caller made with the one it should have made.
#pragma once

#include <string>
#include <vector>

namespace plat {

class CallLog {
public:
    // Entries are kept only while the log is on; callers test On() before they build one.
    bool On() const { return m_On; }
    void SetOn(bool on) { m_On = on; }
    void Add(std::string entry) {
        if (m_On) m_Entries.push_back(std::move(entry));
    }
    const std::vector<std::string>& Entries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }
    // The entries that start with one of the given words, in order.
    std::vector<std::string> Only(const std::vector<std::string>& words) const;

private:
    std::vector<std::string> m_Entries;
    bool m_On = true;
};

}  // namespace plat
