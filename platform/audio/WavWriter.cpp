#include "platform/audio/WavWriter.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace snd {

namespace {

void PutU16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 44-byte header of a PCM file holding `dataBytes`.
void MakeHeader(uint8_t (&h)[44], uint16_t channels, uint32_t rate, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, channels);
    PutU32(h + 24, rate);
    PutU32(h + 28, rate * channels * 2u);
    PutU16(h + 32, static_cast<uint16_t>(channels * 2));
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, dataBytes);
}

}  // namespace

void WavWriter::RemoveLeftovers(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = "." + name + ".tmp-";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string found = entry->d_name;
        if (found.size() != prefix.size() + 6 || found.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = (folder.back() == '/' ? folder : folder + "/") + found;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

WavWriter::~WavWriter() { Close(); }

void WavWriter::Fail(const char* what) {
    if (m_Failed) return;
    m_Failed = true;
    std::fprintf(stderr, "Sound capture %s: %s; the rest of the mix is not recorded\n", m_Path.c_str(), what);
}

bool WavWriter::Open(const std::string& path, uint16_t channels, uint32_t rate) {
    Close();
    m_Path = path;
    m_Channels = channels;
    m_Rate = rate;
    m_Frames = 0;
    m_Failed = false;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        Fail("not a file name");
        return false;
    }
    // The capture is renamed over its target when it closes: a FIFO, a link or a device in its
    // place would be replaced by a plain file, so one is refused.
    struct stat target {};
    if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        Fail(S_ISLNK(target.st_mode)    ? "is a symbolic link, not a file"
             : S_ISFIFO(target.st_mode) ? "is a FIFO, not a file"
             : S_ISDIR(target.st_mode)  ? "is a folder, not a file"
                                        : "is a device or socket, not a file");
        return false;
    }
    // What a run that was killed left of its capture goes first.
    RemoveLeftovers(folder.empty() ? std::string(".") : folder, name);
    m_Temporary = folder + "." + name + ".tmp-XXXXXX";
    const int fd = mkstemp(m_Temporary.data());
    if (fd < 0 || !(m_File = fdopen(fd, "wb"))) {
        if (fd >= 0) ::close(fd);
        Fail(std::strerror(errno));
        m_Temporary.clear();
        return false;
    }
    uint8_t header[44];
    MakeHeader(header, channels, rate, 0);
    if (std::fwrite(header, 1, sizeof header, m_File) != sizeof header) Fail(std::strerror(errno));
    return !m_Failed;
}

void WavWriter::Write(const int16_t* samples, size_t frames) {
    if (!m_File || m_Failed || frames == 0) return;
    const uint64_t frameBytes = m_Channels * 2u;
    if ((m_Frames + frames) * frameBytes > kMaxDataBytes) {
        Fail("the file would pass the 4 GB a WAV file can hold");
        return;
    }
    // Samples are little-endian in the file, as they are in memory here.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    const size_t count = frames * m_Channels;
    if (std::fwrite(samples, sizeof(int16_t), count, m_File) != count) {
        Fail(std::strerror(errno));
        return;
    }
    m_Frames += frames;
}

bool WavWriter::Close() {
    if (!m_File) return false;
    // What reached the file is kept, whatever failed since (a full disk, a size limit): the
    // whole frames on disk, under a header that says how many.
    if (std::fflush(m_File) != 0) Fail(std::strerror(errno));
    const uint64_t frameBytes = m_Channels * 2u;
    struct stat written {};
    uint64_t frames = m_Frames;
    if (::fstat(fileno(m_File), &written) == 0 && written.st_size >= 44)
        frames = std::min<uint64_t>(m_Frames, (uint64_t(written.st_size) - 44) / frameBytes);
    uint8_t header[44];
    MakeHeader(header, m_Channels, m_Rate, static_cast<uint32_t>(frames * frameBytes));
    bool ok = ::ftruncate(fileno(m_File), off_t(44 + frames * frameBytes)) == 0 &&
              std::fseek(m_File, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, m_File) == sizeof header &&
              std::fflush(m_File) == 0 && ::fsync(fileno(m_File)) == 0;
    if (!ok) Fail(std::strerror(errno));
    ok = std::fclose(m_File) == 0 && ok;
    m_File = nullptr;
    // mkstemp makes the file private; the capture gets the usual permissions.
    ok = ok && ::chmod(m_Temporary.c_str(), 0644) == 0 && std::rename(m_Temporary.c_str(), m_Path.c_str()) == 0;
    if (!ok) {
        if (!m_Failed) Fail(std::strerror(errno));
        ::unlink(m_Temporary.c_str());
    }
    m_Temporary.clear();
    return ok;
}

}  // namespace snd
