/*
 * Decodes an Ogg Vorbis file to 16-bit samples on demand. Open picks a ByteSource, a pack entry in
 * memory where one can be used, else the file, and hands it to libvorbisfile, which reaches it
 * through four callbacks. The decoder moves into m_Decoder only after the stream's shape is
 * checked, and ReadRaw then decodes from it. It has one current position, shared by all who read
 * this stream, so ReadRaw compares it with the wanted one on each call.
 */
#include "audio/StreamDataVorbisFile.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/FileReader.h"
#include "packages/FileSystem.h"
#include "packages/FileSystemSource.h"
#include "packages/InputFile.h"

namespace {

constexpr int32_t kBytesPerSample = 2;
constexpr int32_t kMaxChannels = 2;

// What the decoder reads the file's bytes from: a pack entry in memory, or the file itself.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to count bytes; the count copied (0 at the end or on a failed read).
    virtual size_t Read(void* dest, size_t count) = 0;
    virtual uint32_t Size() const = 0;
    virtual uint32_t Tell() const = 0;
    virtual bool Seek(uint32_t position) = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(FileReader reader) : m_Reader(std::move(reader)) {}
    size_t Read(void* dest, size_t count) override {
        return m_Reader.ReadBytes(dest, uint32_t(std::min<size_t>(count, m_Reader.Size() - m_Reader.Tell())));
    }
    uint32_t Size() const override { return m_Reader.Size(); }
    uint32_t Tell() const override { return m_Reader.Tell(); }
    bool Seek(uint32_t position) override {
        m_Reader.Seek(position);
        return true;
    }

private:
    FileReader m_Reader;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(std::unique_ptr<InputFile> file) : m_File(std::move(file)) {}
    size_t Read(void* dest, size_t count) override {
        // The inner min keeps the subtraction from wrapping if the file stands past its end; n is
        // then 0 and nothing is read.
        const auto n = uint32_t(std::min<size_t>(count, Size() - std::min(Tell(), Size())));
        return n > 0 && m_File->Read(dest, n) ? n : 0;
    }
    uint32_t Size() const override { return m_File->GetSize(); }
    uint32_t Tell() const override { return m_File->Tell(); }
    bool Seek(uint32_t position) override { return m_File->Seek(position); }

private:
    std::unique_ptr<InputFile> m_File;
};

// The four callbacks of libvorbisfile over a ByteSource, which the decoder owns once open.
size_t ReadBytes(void* dest, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    // A product too large for size_t is cut to the largest multiple of size. The result counts
    // whole items, as fread does: 10 bytes read with size 4 give 2.
    const size_t bytes = count > SIZE_MAX / size ? SIZE_MAX / size * size : size * count;
    return static_cast<ByteSource*>(source)->Read(dest, bytes) / size;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence) {
    auto* bytes = static_cast<ByteSource*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = bytes->Tell();
    else if (whence == SEEK_END)
        base = bytes->Size();
    else if (whence != SEEK_SET)
        return -1;
    // Offsets from the file are kept within it: no wrap, no position past the end.
    if (offset < -int64_t(bytes->Size()) || offset > int64_t(bytes->Size())) return -1;
    // With size 1000, SEEK_END and -100 give 900. The end itself, 1000, is allowed: the library
    // seeks there and asks TellBytes to learn the size.
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(bytes->Size())) return -1;
    return bytes->Seek(uint32_t(target)) ? 0 : -1;
}

int CloseBytes(void* source) {
    delete static_cast<ByteSource*>(source);
    return 0;
}

long TellBytes(void* source) {
    return long(static_cast<ByteSource*>(source)->Tell());
}

// In the member order of ov_callbacks. The seek callback makes the stream seekable, which
// ov_pcm_total and ov_pcm_seek need.
const ov_callbacks kCallbacks = {ReadBytes, SeekBytes, CloseBytes, TellBytes};

}  // namespace

struct StreamDataVorbisFile::Decoder {
    OggVorbis_File file{};
    bool open = false;
    int currentSection = 0;

    ~Decoder() {
        // Deletes the source too, through CloseBytes; without a successful open the decoder never
        // owned one.
        if (open) ov_clear(&file);
    }
    // Opens the decoder over the source, which it then owns; a refused source is deleted here.
    bool Open(std::unique_ptr<ByteSource> source) {
        // A failed open leaves the source to the caller, so the unique_ptr deletes it. After
        // success the release must follow, or CloseBytes would delete it a second time.
        if (ov_open_callbacks(source.get(), &file, nullptr, 0, kCallbacks) != 0) return false;
        source.release();
        open = true;
        return true;
    }
};

StreamDataVorbisFile::StreamDataVorbisFile() = default;

StreamDataVorbisFile::~StreamDataVorbisFile() = default;

bool StreamDataVorbisFile::Open(const std::string& name) {
    SetName(name);
    m_Decoder.reset();
    auto decoder = std::make_unique<Decoder>();
    bool opened = false;
    FileSystem& files = FileSystem::Instance();
    if (files.GetSourceMode() != FILESOURCE_DISK_ONLY) {
        Brask::File* entry = files.FindInPacks(name).second;
        if (entry && !IsStreamedEntryKind(entry->GetKind())) {
            FileReader reader = MakeFileReader(FileDataRef(entry));
            if (reader.Size() > 0) opened = decoder->Open(std::make_unique<MemorySource>(std::move(reader)));
        }
    }
    // Reached when the packs are not searched, when they hold no entry, a streamed kind or an
    // empty one, and when the decoder refused the entry's bytes.
    if (!opened) {
        auto input = std::make_unique<InputFile>();
        if (!input->Open(name)) return false;
        opened = decoder->Open(std::make_unique<FileSource>(std::move(input)));
    }
    if (!opened) return false;

    // One shape for the whole stream: each chained part as the first.
    OggVorbis_File* file = &decoder->file;
    const vorbis_info* first = ov_info(file, 0);
    if (!first || first->channels < 1 || first->channels > kMaxChannels || first->rate <= 0 ||
        first->rate > INT32_MAX)
        return false;
    // ReadRaw works with one frame size, so a later part with other channels or another rate
    // refuses the file.
    for (long link = 1; link < ov_streams(file); ++link) {
        const vorbis_info* info = ov_info(file, int(link));
        if (!info || info->channels != first->channels || info->rate != first->rate) return false;
    }
    const ogg_int64_t frames = ov_pcm_total(file, -1);
    const int64_t frameBytes = int64_t(kBytesPerSample) * first->channels;
    // Divides instead of multiplying, so nothing overflows: a stereo frame is 4 bytes, and
    // 536870911 frames are the most whose byte length fits an int32_t.
    if (frames < 0 || frames > INT32_MAX / frameBytes) return false;
    SetFormat(int32_t(frames * frameBytes), int32_t(first->rate), kBytesPerSample, first->channels);
    m_Decoder = std::move(decoder);
    return true;
}

uint32_t StreamDataVorbisFile::ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) {
    if (!m_Decoder) return 0;
    OggVorbis_File* file = &m_Decoder->file;
    const auto frameBytes = uint32_t(GetBytesPerSample() * GetChannels());
    const ogg_int64_t frame = position / frameBytes;
    // A read that goes on where the last one stopped skips the seek; a loop's wrap to 0 needs it.
    if (ov_pcm_tell(file) != frame && ov_pcm_seek(file, frame) != 0) return 0;
    // Whole frames only: the decoder gives no part of one.
    const uint32_t wanted = count - count % frameBytes;
    uint32_t delivered = 0;
    int errors = 0;
    while (delivered < wanted) {
        const int ask = int(std::min<uint32_t>(wanted - delivered, INT_MAX));
        const long n = ov_read(file, reinterpret_cast<char*>(dest + delivered), ask, 0, kBytesPerSample,
                               1, &m_Decoder->currentSection);
        // ov_read may give less than asked, so the loop goes on. 0 is the end of the stream; a
        // negative value is an error such as damaged data, passed over until this call has met
        // kMaxDecodeErrors of them. ReadFilled zeroes what is missing.
        if (n > 0)
            delivered += uint32_t(n);
        else if (n == 0 || ++errors >= kMaxDecodeErrors)
            break;
    }
    return delivered;
}
