// The kit's lines: written on the error output and kept (the last few) for tests to read.
#pragma once

#include <string>
#include <vector>

namespace net {

void Log(const std::string& line);
std::vector<std::string> RecentLogLines();
void ClearLogLines();

}  // namespace net
