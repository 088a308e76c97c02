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
