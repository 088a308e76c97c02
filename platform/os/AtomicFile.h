// Replacing a whole file so that a crash or a full disk mid-write leaves either the old file or
// the new one, never a cut one: the bytes go to a temporary file beside it, are flushed to
// disk, and the temporary file is then renamed over the target.
#pragma once

#include <string>

namespace plat {

// The target is a Linux path whose folder exists. False, with the target untouched and no
// temporary file left behind, when any step fails.
bool WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace plat
