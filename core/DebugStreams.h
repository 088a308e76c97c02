// The four named message channels of the program and their settings switches. Nothing sends
// text to them yet; the settings read and write the switches like any other setting.
#pragma once

#include <string>
#include <vector>

class DebugStream {
public:
    explicit DebugStream(std::string name) : m_Name(std::move(name)) {}
    const std::string& GetName() const { return m_Name; }

    // The stream's switches under a registry key, in the subkey "Streams" (made when missing)
    // with the values "File" and "DebugOutput". No stream field holds them: saving writes false
    // to both, loading reads them (false when missing) and drops them. The stream's part of the
    // subkey name is the shared empty text, so every stream uses the one subkey "Streams".
    // Key is the window library's registry key, which lives above this layer; it provides
    // OpenSubKey(name, Key*& out) (out null on failure; the caller closes and deletes it),
    // ReadBool(value, default), WriteBool(value, bool) and Close().
    template <class Key>
    static void SaveSettings(Key& key, const DebugStream& stream) {
        Key* sub = OpenStreamsKey(key, stream);
        if (!sub) return;
        sub->WriteBool("File", false);
        sub->WriteBool("DebugOutput", false);
        sub->Close();
        delete sub;
    }
    template <class Key>
    static void LoadSettings(Key& key, const DebugStream& stream) {
        Key* sub = OpenStreamsKey(key, stream);
        if (!sub) return;
        sub->ReadBool("File", false);
        sub->ReadBool("DebugOutput", false);
        sub->Close();
        delete sub;
    }

private:
    // "Streams", a backslash and the stream's part, without backslashes at the ends.
    static std::string StreamsKeyName();
    template <class Key>
    static Key* OpenStreamsKey(Key& key, const DebugStream&) {
        Key* sub = nullptr;
        key.OpenSubKey(StreamsKeyName(), sub);
        return sub;
    }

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
