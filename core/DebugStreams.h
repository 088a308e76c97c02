// The four named message channels of the program and their settings switches. Nothing sends
// text to them yet; the settings read and write the switches like any other setting.
#pragma once

#include <string>
#include <vector>

class DebugStream {
public:
    explicit DebugStream(std::string name) : m_Name(std::move(name)) {}
    const std::string& GetName() const { return m_Name; }

private:
    std::string m_Name;
};

// The streams, made on first use in the order "Info", "Warning", "Error", "Debug".
DebugStream& InfoStream();
DebugStream& WarningStream();
DebugStream& ErrorStream();
DebugStream& DebugMessageStream();
const std::vector<DebugStream*>& AllDebugStreams();

// The integer setting that switches debug output as a whole (default 1).
inline constexpr char kDebugOutputSetting[] = "DebugOutput";
inline constexpr int kDebugOutputDefault = 1;

// Per stream: the setting names of its log-file and debugger-output switches, and defaults.
struct DebugStreamSwitches {
    const char* stream;
    const char* logSetting;
    int logDefault;
    const char* outputSetting;
    int outputDefault;
};
inline constexpr DebugStreamSwitches kDebugStreamSwitches[] = {
    {"Error", "ErrorStreamLog", 1, "ErrorStreamOutput", 1},
    {"Warning", "WarningStreamLog", 1, "WarningStreamOutput", 1},
    {"Info", "InfoStreamLog", 1, "InfoStreamOutput", 1},
    {"Debug", "DebugStreamLog", 0, "DebugStreamOutput", 1},
};
