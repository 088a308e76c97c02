/*
 * Makes the four channels together on first use and hands each out by its fixed position in one
 * shared list, so the list's order and the accessors' indexes have to change together.
 */
#include "core/DebugStreams.h"

const std::vector<DebugStream*>& AllDebugStreams() {
    // Made together, in their fixed order, whichever is asked for first.
    static DebugStream info("Info");
    static DebugStream warning("Warning");
    static DebugStream error("Error");
    static DebugStream debug("Debug");
    static const std::vector<DebugStream*> all = {&info, &warning, &error, &debug};
    return all;
}

DebugStream& InfoStream() {
    return *AllDebugStreams()[0];
}
DebugStream& WarningStream() {
    return *AllDebugStreams()[1];
}
DebugStream& ErrorStream() {
    return *AllDebugStreams()[2];
}
DebugStream& DebugMessageStream() {
    return *AllDebugStreams()[3];
}

namespace {
const std::string& GetEmptyString() {
    static const std::string empty;
    return empty;
}
}  // namespace

std::string DebugStream::StreamsKeyName() {
    std::string name = std::string("Streams\\") + GetEmptyString();
    // Trims backslashes at both ends and keeps inner ones: "\A\B\" would give "A\B". Text of
    // nothing but backslashes gives an empty name.
    size_t first = name.find_first_not_of('\\');
    if (first == std::string::npos) return {};
    size_t last = name.find_last_not_of('\\');
    return name.substr(first, last - first + 1);
}
