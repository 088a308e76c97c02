// Sound files built byte by byte for the tests: WAV (little-endian RIFF chunks) and AIFF
// (big-endian FORM chunks), whole or damaged on purpose, and a fixture whose data root is a
// fresh folder to write them in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioHost.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableList.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "packages/FileSystem.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace sound_test {

using Bytes = std::vector<uint8_t>;

inline void PutLE(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
inline void PutBE(Bytes& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}
inline void PutText(Bytes& out, const char* text) {
    out.insert(out.end(), text, text + 4);
}
// 16-bit samples all at one level.
inline Bytes Level(size_t samples, int16_t level) {
    Bytes out;
    for (size_t i = 0; i < samples; ++i) PutLE(out, uint16_t(level), 2);
    return out;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A chunk: id, the size it declares (the data's own unless given), the data, and the padding
// byte after data of odd size unless left out.
inline Bytes ChunkLE(const char* id, const Bytes& data, bool pad = true, int64_t declared = -1) {
    Bytes out;
    PutText(out, id);
    PutLE(out, declared < 0 ? uint32_t(data.size()) : uint32_t(declared), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (pad && data.size() % 2) out.push_back(0);
    return out;
}
inline Bytes ChunkBE(const char* id, const Bytes& data, bool pad = true, int64_t declared = -1) {
    Bytes out;
    PutText(out, id);
    PutBE(out, declared < 0 ? uint32_t(data.size()) : uint32_t(declared), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (pad && data.size() % 2) out.push_back(0);
    return out;
}

// ---- WAV -----------------------------------------------------------------------------------

// The "fmt " data: tag, channels, rate, average bytes per second, block alignment, bits, and
// extra bytes after the 16 (an 18-byte chunk carries a 2-byte extension size).
inline Bytes WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
    Bytes out;
    PutLE(out, tag, 2);
    PutLE(out, channels, 2);
    PutLE(out, rate, 4);
    PutLE(out, rate * channels * bits / 8, 4);
    PutLE(out, uint32_t(channels * bits / 8), 2);
    PutLE(out, bits, 2);
    out.resize(out.size() + extra, 0);
    return out;
}
// "RIFF", its size, "WAVE", then the chunks.
inline Bytes Riff(const Bytes& chunks, const char* form = "WAVE") {
    Bytes out;
    PutText(out, "RIFF");
    PutLE(out, uint32_t(chunks.size() + 4), 4);
    PutText(out, form);
    return out + chunks;
}
// A plain PCM file of those samples' bytes.
inline Bytes Wave(const Bytes& samples, uint16_t channels = 1, uint32_t rate = 44100, uint16_t bits = 16) {
    return Riff(ChunkLE("fmt ", WaveFormat(1, channels, rate, bits)) + ChunkLE("data", samples));
}

// ---- AIFF ----------------------------------------------------------------------------------

// An 80-bit extended number holding a whole rate.
inline Bytes Extended(uint32_t rate) {
    Bytes out;
    if (rate == 0) return Bytes(10, 0);
    int top = 31;
    while (!(rate >> top)) --top;
    PutBE(out, uint32_t(16383 + top), 2);
    PutBE(out, rate << (31 - top), 4);
    PutBE(out, 0, 4);
    return out;
}
inline Bytes AiffCommon(int16_t channels, uint32_t frames, int16_t bits, const Bytes& rate) {
    Bytes out;
    PutBE(out, uint16_t(channels), 2);
    PutBE(out, frames, 4);
    PutBE(out, uint16_t(bits), 2);
    return out + rate;
}
// "SSND" data: offset, block size, offset bytes of padding, the samples.
inline Bytes AiffSound(const Bytes& samples, uint32_t offset = 0) {
    Bytes out;
    PutBE(out, offset, 4);
    PutBE(out, 0, 4);
    out.resize(out.size() + offset, 0xEE);
    return out + samples;
}
inline Bytes Form(const Bytes& chunks, const char* form = "AIFF") {
    Bytes out;
    PutText(out, "FORM");
    PutBE(out, uint32_t(chunks.size() + 4), 4);
    PutText(out, form);
    return out + chunks;
}
// A mono 16-bit file of those (big-endian) sample bytes.
inline Bytes Aiff(const Bytes& samples, uint32_t rate = 44100, int16_t channels = 1, int16_t bits = 16,
                  uint32_t offset = 0) {
    return Form(ChunkBE("COMM", AiffCommon(channels, uint32_t(samples.size() / 2), bits, Extended(rate))) +
                ChunkBE("SSND", AiffSound(samples, offset)));
}

// n bytes of a pattern that no two neighbouring bytes share.
inline Bytes Pattern(size_t n, uint8_t seed = 1) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(seed + i * 7 + (i >> 8));
    return out;
}

// ---- Resources -----------------------------------------------------------------------------

using Properties = std::vector<std::pair<std::string, std::string>>;

// Gives the object's properties (found in nested groups too) those texts.
inline void SetProperties(Abstract& object, const Properties& properties) {
    for (const auto& [key, value] : properties)
        EXPECT_TRUE(Abstract::SetVariableText(object.GetVariableSet(), key, value, "")) << key;
}
// Appends the names to the object's list of references of that name.
inline void SetList(Abstract& object, const std::string& key, const std::vector<std::string>& names) {
    auto* list = object.GetVariableSet()->FindAs<PQVariableListAbstractRef>(key);
    ASSERT_NE(list, nullptr) << key;
    for (const std::string& name : names) list->Append(name, false);
}
// A resource of class T named so, with those properties read as a script would give them.
template <class T = ResourceSound>
T* MakeResource(const std::string& name, const Properties& properties = {}) {
    auto* resource = new T;
    resource->SetName(name);
    SetProperties(*resource, properties);
    resource->ReadVariables();
    return resource;
}

// ---- Fixture -------------------------------------------------------------------------------

// A data root of its own, files found on disk first, and no resource manager, playable manager,
// session clock or audio host left from before.
class SoundTest : public ::testing::Test {
protected:
    SoundTest() : m_Guard(m_Root.Path()) {}

    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResourceManager::DestroyInstance();
        AudioPlayableManager::DestroyInstance();
        SetAudioHost(AudioHost());
        SetResourceFailureHook(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameObjectList::SetCurrent(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        PackageManager::DestroyInstance();
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
    }

    // Writes the bytes at the path below the data root ('/' or '\' between folders) and gives
    // the file's data name.
    std::string Write(const std::string& relative, const Bytes& bytes) const {
        std::string linux = relative;
        for (char& c : linux)
            if (c == '\\') c = '/';
        const std::filesystem::path path = std::filesystem::path(m_Root.Path()) / linux;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
        return Name(relative);
    }
    // The data name of a path below the root.
    static std::string Name(const std::string& relative) {
        std::string name = relative;
        for (char& c : name)
            if (c == '/') c = '\\';
        return DataRootNode().GetFullPath() + name;
    }
    std::filesystem::path PathOf(const std::string& relative) const {
        std::string linux = relative;
        for (char& c : linux)
            if (c == '\\') c = '/';
        return std::filesystem::path(m_Root.Path()) / linux;
    }

    TempFolder m_Root{"sound"};
    DataRootGuard m_Guard;
};

}  // namespace sound_test
