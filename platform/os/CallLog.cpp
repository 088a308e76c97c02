/*
 * Filters the log by comparing each entry's text before its first space, as a whole and
 * case-sensitively, with the given words; an entry without a space is compared whole.
 */
#include "platform/os/CallLog.h"

#include <algorithm>

namespace plat {

std::vector<std::string> CallLog::Only(const std::vector<std::string>& words) const {
    std::vector<std::string> result;
    for (const std::string& entry : m_Entries) {
        const std::string first = entry.substr(0, entry.find(' '));
        if (std::find(words.begin(), words.end(), first) != words.end()) result.push_back(entry);
    }
    return result;
}

}  // namespace plat
