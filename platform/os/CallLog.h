// The call log of a headless device: one line per call, in order, so that tests compare the
// sequence a caller made with the one it should have made.
#pragma once

#include <string>
#include <vector>

namespace plat {

class CallLog {
public:
    void Add(std::string entry) { m_Entries.push_back(std::move(entry)); }
    const std::vector<std::string>& Entries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }
    // The entries that start with one of the given words, in order.
    std::vector<std::string> Only(const std::vector<std::string>& words) const;

private:
    std::vector<std::string> m_Entries;
};

}  // namespace plat
